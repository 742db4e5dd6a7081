/*
 * Batches analytics events and posts them as JSON to the configured host's /batch/ endpoint. setup
 * decides whether events are sent or only logged. identify sets the distinct id stamped on later
 * events. enqueue queues an event and sends when maxBatchSize is reached or when the single-shot
 * timer fires after sendDelay. Each post raises deliveriesInFlight_ until its reply finishes.
 * waitForDeliveries runs a local event loop until that count reaches zero or the time bound
 * passes.
 */
#include "QtAnalyticsClient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "common/WebAddress.h"
#include "foundation/LogService.h"

namespace quorvel {

namespace {

// Each variant alternative is assigned to the JSON member under its property name.
Json toJson(const AnalyticsProperties& properties) {
    Json object = Json::object();
    for (const auto& [name, value] : properties) {
        std::visit([&](const auto& each) { object[name] = each; }, value);
    }
    return object;
}

}  // namespace

QtAnalyticsClient::QtAnalyticsClient(std::chrono::milliseconds transferTimeout) : transferTimeout_(transferTimeout) {
    sendTimer_.setSingleShot(true);
    QObject::connect(&sendTimer_, &QTimer::timeout, [this] { send(); });
}

QtAnalyticsClient::~QtAnalyticsClient() = default;

bool QtAnalyticsClient::isSending() const {
    // Sending needs a host that setup accepted plus a non-empty host and project key.
    return hostAccepted_ && !configuration_.host.empty() && !configuration_.projectKey.empty();
}

void QtAnalyticsClient::setup(const AnalyticsClientConfiguration& configuration) {
    configuration_ = configuration;
    // An empty host is accepted here, but isSending then stays false, so events are only logged.
    hostAccepted_ = configuration.host.empty() || isSecureWebAddress(configuration.host);
    if (!hostAccepted_) {
        logError("Analytics events are only logged: the ingestion host \"" + configuration.host +
                     "\" is not an https address",
                 LogCategory::app);
    } else if (!isSending()) {
        logInfo("Analytics events are only logged: this build names no ingestion host and project key",
                LogCategory::app);
    }
}

void QtAnalyticsClient::identify(const std::string& distinctId, const AnalyticsProperties& userProperties) {
    distinctId_ = distinctId;
    // distinctId_ is set before enqueue, so this $identify event already carries the new id.
    enqueue(Json{{"event", "$identify"}, {"properties", Json{{"$set", toJson(userProperties)}}}});
}

void QtAnalyticsClient::capture(const std::string& event, const AnalyticsProperties& properties) {
    enqueue(Json{{"event", event}, {"properties", toJson(properties)}});
}

void QtAnalyticsClient::enqueue(Json event) {
    // The id is stamped when an event is queued; events queued earlier keep the id they had then.
    event["distinct_id"] = distinctId_;
    if (!isSending()) {
        logDebug("Analytics client would send: " + dumpJson(event), LogCategory::performance);
        return;
    }
    waiting_.push_back(std::move(event));
    // Reaching the batch size sends at once. Otherwise the first event of a batch starts the
    // timer, and later ones do not restart it.
    if (static_cast<int>(waiting_.size()) >= maxBatchSize) {
        send();
    } else if (!sendTimer_.isActive()) {
        sendTimer_.start(sendDelay);
    }
}

void QtAnalyticsClient::flush() { send(); }

void QtAnalyticsClient::send() {
    sendTimer_.stop();
    if (waiting_.empty()) return;
    Json batch = Json::array();
    // Swapping leaves waiting_ as an empty array for events queued during this send.
    batch.swap(waiting_);
    const std::size_t count = batch.size();

    std::string host = configuration_.host;
    while (!host.empty() && host.back() == '/') host.pop_back();
    QNetworkRequest request(QUrl(QString::fromStdString(host + "/batch/")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(transferTimeout_.count()));
    const std::string body = dumpJson(Json{{"api_key", configuration_.projectKey}, {"batch", std::move(batch)}});
    QNetworkReply* reply = network_.post(request, QByteArray::fromStdString(body));
    ++deliveriesInFlight_;
    // With the reply as context object, the handler is dropped if the reply is destroyed first.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, count] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->error() != QNetworkReply::NoError) {
            logWarning("Analytics batch of " + std::to_string(count) +
                           " events not delivered: " + reply->errorString().toStdString(),
                       LogCategory::performance);
        } else if (configuration_.debug) {
            logDebug("Analytics batch of " + std::to_string(count) + " events delivered (HTTP " +
                         std::to_string(status.toInt()) + ")",
                     LogCategory::performance);
        }
        reply->deleteLater();
        finishDelivery();
    });
}

void QtAnalyticsClient::finishDelivery() {
    --deliveriesInFlight_;
    // The local loop is stopped only once the last outstanding post has finished.
    if (deliveriesInFlight_ == 0 && deliveryWait_) deliveryWait_->quit();
}

void QtAnalyticsClient::waitForDeliveries(std::chrono::milliseconds bound) {
    if (deliveriesInFlight_ == 0) return;
    QEventLoop wait;
    // The timer is owned by the local loop, so its quit cannot reach a later wait.
    QTimer::singleShot(bound, &wait, &QEventLoop::quit);
    deliveryWait_ = &wait;
    // User input is held back while waiting. deliveryWait_ is cleared afterwards so finishDelivery
    // does not touch a destroyed loop.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    deliveryWait_ = nullptr;
}

}  // namespace quorvel
