#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "common/KeyedDigest.h"

namespace quorvel {

// The members of a stored JSON object that this version does not model (a newer
// version's, a sync tool's), each as the JSON text it was read as, so that it is written
// back byte for byte. Holds nothing at all for an object without any; copies share the members.
class UnknownMembers {
public:
    UnknownMembers() = default;
    // Keeps `members`, values by their JSON text; none when it is empty.
    explicit UnknownMembers(std::map<std::string, std::string> members);

    bool empty() const { return members_ == nullptr; }
    // Adds the members to `objectText`, the compact stored form of what this version models.
    void addTo(std::string& objectText) const;

    bool operator==(const UnknownMembers& other) const;
    void addToDigest(KeyedDigest& digest) const;

private:
    std::shared_ptr<const std::map<std::string, std::string>> members_;
};

}  // namespace quorvel
