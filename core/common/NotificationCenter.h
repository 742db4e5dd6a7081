#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/Signal.h"

namespace quorvel {

struct Notification {
    std::string name;
    std::any object;  // optional payload; empty when the poster sends none
};

// The in-process notification centre: observers subscribe to a name and are
// called synchronously, in subscription order, on the posting thread.
class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    [[nodiscard]] Connection addObserver(const std::string& name, std::function<void(const Notification&)> observer);
    // Posts `to`, with no object, each time `from` is posted, for as long as the connection lives.
    [[nodiscard]] Connection relay(const std::string& from, const std::string& to);
    void post(const std::string& name, std::any object = {});

private:
    std::map<std::string, std::unique_ptr<Signal<const Notification&>>> signals_;
};

}  // namespace quorvel
