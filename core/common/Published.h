#pragma once

#include <atomic>
#include <cstddef>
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
// Whether one is still held is counted apart from the shared pointers: a snapshot let go,
// on whichever thread, counts down with release ordering once its last copy is gone, and a
// change reads the count with acquire ordering, so every read made through a snapshot
// happens before the value is changed in place.
template <typename T>
class Published {
public:
    explicit Published(Signal<>& willChange, T initial = T{})
        : willChange_(willChange), held_(std::make_shared<Held>(std::move(initial))) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return held_->value; }
    // The value as it is now, for any thread to read, kept as it is by later changes.
    std::shared_ptr<const T> snapshot() const {
        held_->snapshots.fetch_add(1, std::memory_order_relaxed);
        return {&held_->value, [held = held_](const T*) { held->snapshots.fetch_sub(1, std::memory_order_release); }};
    }

    void set(T value) {
        willChange_.emit();
        if (isShared()) {
            held_ = std::make_shared<Held>(std::move(value));
        } else {
            held_->value = std::move(value);
        }
        changed.emit(held_->value);
    }

    // Changes the value in place (one element of a list, say) as one announced change.
    template <typename Change>
    void modify(Change&& change) {
        willChange_.emit();
        if (isShared()) held_ = std::make_shared<Held>(held_->value);
        std::forward<Change>(change)(held_->value);
        changed.emit(held_->value);
    }

    Signal<const T&> changed;

private:
    struct Held {
        explicit Held(T initial) : value(std::move(initial)) {}
        T value;
        std::atomic<std::size_t> snapshots{0};  // snapshots still held
    };

    bool isShared() const { return held_->snapshots.load(std::memory_order_acquire) != 0; }

    Signal<>& willChange_;
    std::shared_ptr<Held> held_;
};

}  // namespace quorvel
