/*
 * Routes named notifications to observers through one signal per name, created on first
 * subscription and kept afterwards. Posting a name nobody has subscribed to returns at once.
 */
#include "common/NotificationCenter.h"

namespace quorvel {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

Connection NotificationCenter::addObserver(const std::string& name,
                                           std::function<void(const Notification&)> observer) {
    auto& signal = signals_[name];
    if (!signal) signal = std::make_unique<Signal<const Notification&>>();
    return signal->connect(std::move(observer));
}

Connection NotificationCenter::relay(const std::string& from, const std::string& to) {
    // The payload of `from` is dropped: `to` is posted on this same center with an empty object.
    return addObserver(from, [this, to](const Notification&) { post(to); });
}

void NotificationCenter::post(const std::string& name, std::any object) {
    const auto found = signals_.find(name);
    if (found == signals_.end()) return;
    found->second->emit(Notification{name, std::move(object)});
}

}  // namespace quorvel
