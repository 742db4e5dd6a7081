#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "common/LifetimeGuard.h"
#include "common/Signal.h"
#include "platform/MainLoop.h"

namespace quorvel {

using Bytes = std::vector<std::uint8_t>;
using StringList = std::vector<std::string>;
using PreferenceValue = std::variant<std::string, std::int64_t, double, bool, Bytes, StringList>;

// The user's settings database: typed values under plain text keys. Main thread only.
// Every write announces itself through `changed`, emitted on the main loop at most
// once per loop turn, after the writes of that turn. The database may be shared with
// other programs: the keys whose values another program's version changed are announced
// through `changedElsewhere`, emitted just before `changed`. What another program stored
// is never written back: while `changedElsewhere` is emitted, writes to the keys it
// announces are dropped (those who read the keys again store in reaction what the database
// holds already, or an older value: a field not yet read again beside one that is); writes
// to other keys are kept.
class Preferences {
public:
    explicit Preferences(MainLoop& loop) : loop_(loop) {}
    virtual ~Preferences() = default;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    std::optional<PreferenceValue> value(const std::string& key) const { return readValue(key); }
    bool contains(const std::string& key) const { return readValue(key).has_value(); }

    // Typed readers give no value when the key is absent or holds another type;
    // integers and doubles convert into each other (a double beyond the 64-bit range reads
    // as no integer) and booleans read as 0 or 1.
    std::optional<std::string> string(const std::string& key) const;
    std::optional<std::int64_t> integer(const std::string& key) const;
    std::optional<double> number(const std::string& key) const;
    std::optional<bool> boolean(const std::string& key) const;
    std::optional<Bytes> data(const std::string& key) const;
    std::optional<StringList> stringList(const std::string& key) const;

    // Neither writes a key changed elsewhere while it is read again (see isReadingAgain()).
    void set(const std::string& key, PreferenceValue value);
    void remove(const std::string& key);
    // True while `changedElsewhere` is emitted: a setting changed now is one read again,
    // changed by another program and not by the user.
    bool isReadingAgain() const { return !keysReadAgain_.empty(); }

    // True when `key` holds a value that none of the types above can hold exactly (one
    // written by hand or by another program): it reads as no value and stays stored as it was.
    virtual bool holdsUnreadable(const std::string& key) const = 0;
    // Copies the settings into a new file, byte for byte as they were read at start: its
    // location, or none when no such copy can be made (`error` says why).
    virtual std::optional<std::string> keepCopyAsRead(std::string& error) = 0;

    Signal<> changed;
    // The keys another program gave other values (or removed) since the last emission, as
    // the database holds them now. Whoever keeps a setting in memory reads these keys again.
    Signal<const std::set<std::string>&> changedElsewhere;

protected:
    virtual std::optional<PreferenceValue> readValue(const std::string& key) const = 0;
    virtual void writeValue(const std::string& key, PreferenceValue value) = 0;
    virtual void removeValue(const std::string& key) = 0;
    // Emits `changed` once the writes of this loop turn are done.
    void announceChange();
    // Another program's version was read: emits `changedElsewhere`, with the change of this
    // loop turn, with the keys it gave other values than those held `before`, removed
    // ones and new ones included.
    void announceChangesElsewhere(const std::map<std::string, PreferenceValue>& before,
                                  const std::map<std::string, PreferenceValue>& after);

private:
    MainLoop& loop_;
    bool changeAnnouncementPending_ = false;
    std::set<std::string> keysChangedElsewhere_;
    // The keys being read again while `changedElsewhere` is emitted.
    std::set<std::string> keysReadAgain_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
