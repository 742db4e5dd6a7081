#pragma once

#include <QNetworkAccessManager>

#include "platform/HttpClient.h"

namespace quorvel {

// HTTP requests on Qt Network. Completions run on the main thread.
class QtHttpClient final : public HttpClient {
public:
    // A request that has not finished by then ends with a transport error.
    static constexpr int transferTimeoutMilliseconds = 60'000;

    void get(const std::string& url, Completion completion) override;

private:
    QNetworkAccessManager network_;
};

}  // namespace quorvel
