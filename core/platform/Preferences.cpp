/*
 * Typed reads and writes of the settings database, built on the subclass's raw readValue,
 * writeValue and removeValue. Readers take the stored variant and convert only between integer,
 * double and boolean. Writes skip keys now being read again, then queue one announcement for the
 * loop turn. announceChangesElsewhere collects into a pending set the keys that differ between two
 * versions, and the queued task hands that set to changedElsewhere before it emits changed.
 */
#include "platform/Preferences.h"

#include <utility>

namespace quorvel {

namespace {

// Gives the value only when the variant holds exactly T, with no conversion.
template <typename T>
std::optional<T> holding(const std::optional<PreferenceValue>& value) {
    if (value && std::holds_alternative<T>(*value)) return std::get<T>(*value);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Preferences::string(const std::string& key) const {
    return holding<std::string>(readValue(key));
}

std::optional<std::int64_t> Preferences::integer(const std::string& key) const {
    const auto stored = readValue(key);
    if (auto number = holding<std::int64_t>(stored)) return number;
    if (auto number = holding<double>(stored)) {
        // Converting a double outside the 64-bit range (or NaN) is undefined: such a value reads as none.
        constexpr double kTwoToThe63 = 9223372036854775808.0;
        // Written negated so that NaN, which fails every comparison, is refused. The upper bound
        // is exclusive because 2^63 is one past the largest int64. So 1e19 reads as none and -3.7
        // truncates to -3.
        if (!(*number >= -kTwoToThe63 && *number < kTwoToThe63)) return std::nullopt;
        return static_cast<std::int64_t>(*number);
    }
    if (auto flag = holding<bool>(stored)) return *flag ? 1 : 0;
    return std::nullopt;
}

std::optional<double> Preferences::number(const std::string& key) const {
    const auto stored = readValue(key);
    if (auto number = holding<double>(stored)) return number;
    if (auto number = holding<std::int64_t>(stored)) return static_cast<double>(*number);
    return std::nullopt;
}

std::optional<bool> Preferences::boolean(const std::string& key) const {
    const auto stored = readValue(key);
    if (auto flag = holding<bool>(stored)) return flag;
    // Any nonzero integer reads as true, so 2 gives true.
    if (auto number = holding<std::int64_t>(stored)) return *number != 0;
    return std::nullopt;
}

std::optional<Bytes> Preferences::data(const std::string& key) const { return holding<Bytes>(readValue(key)); }

std::optional<StringList> Preferences::stringList(const std::string& key) const {
    return holding<StringList>(readValue(key));
}

void Preferences::set(const std::string& key, PreferenceValue value) {
    if (keysReadAgain_.contains(key)) return;
    writeValue(key, std::move(value));
    announceChange();
}

void Preferences::remove(const std::string& key) {
    if (keysReadAgain_.contains(key)) return;
    removeValue(key);
    announceChange();
}

void Preferences::announceChange() {
    // The flag is cleared at the start of the posted task, so writes made by observers during
    // emission queue a fresh announcement for the next turn.
    if (changeAnnouncementPending_) return;
    changeAnnouncementPending_ = true;
    loop_.post(lifetime_.guard([this] {
        changeAnnouncementPending_ = false;
        // Those who read the keys again are done before observers of `changed` look at the settings.
        if (!keysChangedElsewhere_.empty()) {
            // Exchanging empties the pending set first, so keys found during emission wait for the
            // next announcement.
            keysReadAgain_ = std::exchange(keysChangedElsewhere_, {});
            changedElsewhere.emit(keysReadAgain_);
            keysReadAgain_.clear();
        }
        changed.emit();
    }));
}

void Preferences::announceChangesElsewhere(const std::map<std::string, PreferenceValue>& before,
                                           const std::map<std::string, PreferenceValue>& after) {
    for (const auto& [key, value] : before) {
        const auto found = after.find(key);
        // Covers keys that the other version removed or gave a different value.
        if (found == after.end() || found->second != value) keysChangedElsewhere_.insert(key);
    }
    for (const auto& [key, value] : after) {
        if (!before.contains(key)) keysChangedElsewhere_.insert(key);
    }
    announceChange();
}

}  // namespace quorvel
