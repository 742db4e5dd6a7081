#pragma once

#include <QNetworkAccessManager>
#include <chrono>

#include "platform/HttpClient.h"

namespace quorvel {

// HTTP requests on Qt Network. A redirect to another origin (scheme, host and port) is
// not followed. Completions run on the main thread.
class QtHttpClient final : public HttpClient {
public:
    // A request that has not finished by then ends with a transport error.
    static constexpr std::chrono::milliseconds defaultTransferTimeout{30'000};

    explicit QtHttpClient(std::chrono::milliseconds transferTimeout = defaultTransferTimeout)
        : transferTimeout_(transferTimeout) {}

    void get(const std::string& url, Completion completion) override;

private:
    const std::chrono::milliseconds transferTimeout_;
    QNetworkAccessManager network_;
};

}  // namespace quorvel
