#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// How a request ended: a transport error (no response at all), an HTTP status, or
// neither when the response was not HTTP; with the response's body, as it came.
struct HttpResult {
    std::optional<std::string> transportError;
    std::optional<int> statusCode;
    std::string body;
};

// Plain HTTP requests. The completion may run on any thread.
class HttpClient {
public:
    using Completion = std::function<void(HttpResult)>;

    virtual ~HttpClient() = default;

    // Starts a GET request of `url` without waiting for it.
    virtual void get(const std::string& url, Completion completion) = 0;
};

}  // namespace quorvel
