#pragma once

#include <memory>

#include "common/Json.h"

namespace quorvel {

// The members of a stored JSON object that this version does not model (a newer
// version's, a sync tool's), kept so that they are written back as they were read.
// Holds nothing at all for an object without any; copies share the members.
class UnknownMembers {
public:
    UnknownMembers() = default;
    // Keeps `members`, a JSON object; none when it is empty.
    explicit UnknownMembers(Json members);

    bool empty() const { return members_ == nullptr; }
    // Adds the members to `object`, the stored form of what this version models.
    void addTo(Json& object) const;

    bool operator==(const UnknownMembers& other) const;

private:
    std::shared_ptr<const Json> members_;
};

}  // namespace quorvel
