/*
 * Reports errors. start() decides once whether reports leave the process, and captureError() turns
 * each error into a JSON object that is always logged. The object is posted to the endpoint only
 * when start() accepted it. Before start(), sending_ is false, so reports are only logged.
 */
#include "QtCrashReporter.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>

#include "common/Json.h"
#include "common/WebAddress.h"
#include "foundation/LogService.h"

namespace quorvel {

void QtCrashReporter::start(const CrashReporterOptions& options) {
    // A second start() is ignored, even with different options, so the first endpoint and decision
    // stay.
    if (started_) return;
    started_ = true;
    endpoint_ = options.endpoint;
    if (endpoint_.empty()) {
        logInfo("Crash reporter started; this build names no endpoint, so reports are only logged", LogCategory::app);
        return;
    }
    // sending_ stays false for an empty endpoint or one that isSecureWebAddress rejects;
    // captureError checks only this flag.
    sending_ = isSecureWebAddress(endpoint_);
    if (!sending_) {
        logError("Crash reporter: the endpoint \"" + endpoint_ + "\" is not an https address; reports are only logged",
                 LogCategory::app);
        return;
    }
    logInfo("Crash reporter started", LogCategory::app);
}

void QtCrashReporter::captureError(const ReportedError& error) {
    const Json report = {{"domain", error.domain},
                         {"code", error.code},
                         {"description", error.description},
                         {"release", QUORVEL_VERSION},
                         {"build", QUORVEL_BUILD_NUMBER},
                         {"os", QSysInfo::prettyProductName().toStdString()}};
    const std::string body = dumpJson(report);
    if (!sending_) {
        logInfo("Crash reporter would send: " + body, LogCategory::app);
        return;
    }
    logInfo("Crash reporter sends: " + body, LogCategory::app);
    QNetworkRequest request(QUrl(QString::fromStdString(endpoint_)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(kTransferTimeout.count()));
    QNetworkReply* reply = network_.post(request, QByteArray::fromStdString(body));
    // The reply is both the connection context and its own cleanup: the lambda runs once when the
    // reply finishes, logs a failure and schedules the reply's deletion.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        if (reply->error() != QNetworkReply::NoError) {
            logWarning("Crash report not delivered: " + reply->errorString().toStdString(), LogCategory::app);
        }
        reply->deleteLater();
    });
}

}  // namespace quorvel
