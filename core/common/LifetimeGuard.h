#pragma once

#include <memory>
#include <utility>

namespace quorvel {

// Lets a closure queued on the main loop find out whether its owner still exists.
// Hold one as a member and wrap closures that capture `this` with guard().
class LifetimeGuard {
public:
    LifetimeGuard() = default;
    LifetimeGuard(const LifetimeGuard&) = delete;
    LifetimeGuard& operator=(const LifetimeGuard&) = delete;

    template <typename Function>
    auto guard(Function function) const {
        return [alive = std::weak_ptr<int>(alive_), function = std::move(function)](auto&&... args) {
            if (alive.lock()) function(std::forward<decltype(args)>(args)...);
        };
    }

    // As guard(), for a function with a result: `gone` is the answer once the owner is gone.
    template <typename Result, typename Function>
    auto guardOr(Result gone, Function function) const {
        return [alive = std::weak_ptr<int>(alive_), gone = std::move(gone),
                function = std::move(function)](auto&&... args) -> Result {
            if (!alive.lock()) return gone;
            return function(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quorvel
