#pragma once

#include <utility>

#include "common/Signal.h"

namespace quorvel {

// A published field of an observable object: every change first announces itself on
// the owner's will-change signal (the new value is not in place yet), then stores the
// value and emits it on `changed`. Main thread only.
template <typename T>
class Published {
public:
    explicit Published(Signal<>& willChange, T initial = T{}) : willChange_(willChange), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }

    void set(T value) {
        willChange_.emit();
        value_ = std::move(value);
        changed.emit(value_);
    }

    // Changes the value in place (one element of a list, say) as one announced change.
    template <typename Change>
    void modify(Change&& change) {
        willChange_.emit();
        std::forward<Change>(change)(value_);
        changed.emit(value_);
    }

    Signal<const T&> changed;

private:
    Signal<>& willChange_;
    T value_;
};

}  // namespace quorvel
