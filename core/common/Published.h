#pragma once

#include <memory>
#include <utility>

#include "common/Signal.h"

namespace quorvel {

// A published field of an observable object: every change first announces itself on
// the owner's will-change signal (the new value is not in place yet), then stores the
// value and emits it on `changed`. Main thread only.
//
// A snapshot shares the value until it next changes: only then is the value copied, so
// that the snapshot keeps what it was (a library handed to a save on another thread).
template <typename T>
class Published {
public:
    explicit Published(Signal<>& willChange, T initial = T{})
        : willChange_(willChange), value_(std::make_shared<T>(std::move(initial))) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return *value_; }
    // The value as it is now, for any thread to read, kept as it is by later changes.
    std::shared_ptr<const T> snapshot() const { return value_; }

    void set(T value) {
        willChange_.emit();
        if (value_.use_count() > 1) {
            value_ = std::make_shared<T>(std::move(value));
        } else {
            *value_ = std::move(value);
        }
        changed.emit(*value_);
    }

    // Changes the value in place (one element of a list, say) as one announced change.
    template <typename Change>
    void modify(Change&& change) {
        willChange_.emit();
        if (value_.use_count() > 1) value_ = std::make_shared<T>(*value_);
        std::forward<Change>(change)(*value_);
        changed.emit(*value_);
    }

    Signal<const T&> changed;

private:
    Signal<>& willChange_;
    std::shared_ptr<T> value_;
};

}  // namespace quorvel
