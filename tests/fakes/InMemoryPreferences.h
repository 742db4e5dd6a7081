#pragma once

#include <map>

#include "platform/Preferences.h"

namespace quorvel {

class InMemoryPreferences final : public Preferences {
public:
    using Preferences::Preferences;

    const std::map<std::string, PreferenceValue>& values() const { return values_; }

protected:
    std::optional<PreferenceValue> readValue(const std::string& key) const override {
        const auto found = values_.find(key);
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }
    void writeValue(const std::string& key, PreferenceValue value) override { values_[key] = std::move(value); }
    void removeValue(const std::string& key) override { values_.erase(key); }

private:
    std::map<std::string, PreferenceValue> values_;
};

}  // namespace quorvel
