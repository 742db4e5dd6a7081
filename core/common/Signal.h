#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel {

// Keeps a subscription alive: destroying or reassigning it disconnects the slot.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, nullptr)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            disconnect_ = std::exchange(other.disconnect_, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
        if (disconnect_) std::exchange(disconnect_, nullptr)();
    }
    bool isConnected() const { return static_cast<bool>(disconnect_); }

private:
    std::function<void()> disconnect_;
};

// A list of callbacks that observers join with connect(). Main thread only.
// A slot may disconnect itself or others while the signal is being emitted.
template <typename... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(Slot slot) {
        auto entry = std::make_shared<Entry>(Entry{std::move(slot), true});
        entries_->push_back(entry);
        std::weak_ptr<std::vector<std::shared_ptr<Entry>>> weakEntries = entries_;
        return Connection([weakEntries, entry] {
            entry->connected = false;
            if (auto entries = weakEntries.lock()) std::erase(*entries, entry);
        });
    }

    void emit(Args... args) const {
        const auto snapshot = *entries_;
        for (const auto& entry : snapshot) {
            if (entry->connected) entry->slot(args...);
        }
    }

    std::size_t connectionCount() const { return entries_->size(); }

private:
    struct Entry {
        Slot slot;
        bool connected;
    };
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> entries_ =
        std::make_shared<std::vector<std::shared_ptr<Entry>>>();
};

// An observable value: every set() publishes the new value, as a published
// property does, whether or not it changed.
template <typename T>
class Property {
public:
    explicit Property(T initial = T{}) : value_(std::move(initial)) {}

    const T& get() const { return value_; }
    void set(T value) {
        value_ = std::move(value);
        changed.emit(value_);
    }

    Signal<const T&> changed;

private:
    T value_;
};

}  // namespace quorvel
