#pragma once

#include <QNetworkAccessManager>
#include <QTimer>
#include <chrono>

#include "common/Json.h"
#include "platform/AnalyticsClient.h"

class QEventLoop;

namespace quorvel {

// The analytics client. When the build names an ingestion host and a project key it
// collects the captured events and posts them as one JSON batch to "<host>/batch/"
// 30 seconds after the first of them, when 20 are waiting, or at flush(); otherwise it
// only logs what it would send. The batch carries the project key, so the host must be
// https (plain http only to a loopback address), a redirect to another origin is not
// followed, and a batch not answered within the transfer timeout is given up.
// Main thread only.
class QtAnalyticsClient final : public AnalyticsClient {
public:
    static constexpr int maxBatchSize = 20;
    static constexpr std::chrono::milliseconds sendDelay{30'000};
    static constexpr std::chrono::milliseconds defaultTransferTimeout{30'000};

    explicit QtAnalyticsClient(std::chrono::milliseconds transferTimeout = defaultTransferTimeout);
    ~QtAnalyticsClient() override;

    void setup(const AnalyticsClientConfiguration& configuration) override;
    void identify(const std::string& distinctId, const AnalyticsProperties& userProperties) override;
    void capture(const std::string& event, const AnalyticsProperties& properties) override;
    void flush() override;

    // Runs the event loop until every batch sent so far has been answered, at most for
    // `bound`; the program calls it after the final flush so that the batch leaves.
    void waitForDeliveries(std::chrono::milliseconds bound);

private:
    bool isSending() const;
    void enqueue(Json event);
    void send();
    void finishDelivery();

    const std::chrono::milliseconds transferTimeout_;
    AnalyticsClientConfiguration configuration_;
    bool hostAccepted_ = false;
    std::string distinctId_;
    Json waiting_ = Json::array();
    int deliveriesInFlight_ = 0;
    QEventLoop* deliveryWait_ = nullptr;
    QTimer sendTimer_;
    // Last, so that requests still in flight end before the rest of the client.
    QNetworkAccessManager network_;
};

}  // namespace quorvel
