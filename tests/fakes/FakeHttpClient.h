#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace quorvel {

// Keeps each request open until the test completes it, from whichever thread it likes.
class FakeHttpClient final : public HttpClient {
public:
    void get(const std::string& url, Completion completion) override {
        std::lock_guard lock(mutex_);
        requests_.push_back(Request{url, std::move(completion)});
    }

    std::vector<std::string> requestedUrls() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> urls;
        for (const Request& request : requests_) urls.push_back(request.url);
        return urls;
    }

    // Runs the completion of request `index` with `result`.
    void complete(std::size_t index, HttpResult result) {
        Completion completion;
        {
            std::lock_guard lock(mutex_);
            completion = requests_.at(index).completion;
        }
        completion(std::move(result));
    }

private:
    struct Request {
        std::string url;
        Completion completion;
    };

    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

}  // namespace quorvel
