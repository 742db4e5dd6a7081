#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Preferences.h"

namespace quorvel {

class InMemoryPreferences final : public Preferences {
public:
    using Preferences::Preferences;

    const std::map<std::string, PreferenceValue>& values() const { return values_; }

    // Keys that hold a value of no modelled type.
    std::set<std::string> unreadable;
    // While set, keeping a copy fails with this reason.
    std::optional<std::string> copyFailure;
    // Copies kept, each at "memory:preferences.json.unreadable-<number>".
    int copiesKept = 0;
    // The keys written or removed through set() and remove(), in order.
    std::vector<std::string> writes;

    // Another program's version of the settings taken in, as a shared database takes it:
    // the file as it is with each key given its value (none removes it), announced by the
    // database's own rule.
    void changeElsewhere(const std::map<std::string, std::optional<PreferenceValue>>& theirs) {
        const std::map<std::string, PreferenceValue> before = values_;
        for (const auto& [key, value] : theirs) {
            unreadable.erase(key);
            if (value) {
                values_[key] = *value;
            } else {
                values_.erase(key);
            }
        }
        announceChangesElsewhere(before, values_);
    }

    bool holdsUnreadable(const std::string& key) const override { return unreadable.contains(key); }
    std::optional<std::string> keepCopyAsRead(std::string& error) override {
        if (copyFailure) {
            error = *copyFailure;
            return std::nullopt;
        }
        return "memory:preferences.json.unreadable-" + std::to_string(++copiesKept);
    }

protected:
    std::optional<PreferenceValue> readValue(const std::string& key) const override {
        const auto found = values_.find(key);
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }
    void writeValue(const std::string& key, PreferenceValue value) override {
        writes.push_back(key);
        unreadable.erase(key);
        values_[key] = std::move(value);
    }
    void removeValue(const std::string& key) override {
        writes.push_back(key);
        unreadable.erase(key);
        values_.erase(key);
    }

private:
    std::map<std::string, PreferenceValue> values_;
};

}  // namespace quorvel
