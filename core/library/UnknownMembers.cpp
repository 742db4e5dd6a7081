/*
 * Keeps unknown members behind a shared pointer that stays null when there are none. This makes
 * empty() a null test, and copies share the map.
 */
#include "library/UnknownMembers.h"

#include "common/Json.h"

namespace quorvel {

UnknownMembers::UnknownMembers(std::map<std::string, std::string> members) {
    // An empty map leaves the pointer null, so empty() stays true.
    if (!members.empty()) members_ = std::make_shared<const std::map<std::string, std::string>>(std::move(members));
}

void UnknownMembers::addTo(std::string& objectText) const {
    if (members_) addMemberTexts(objectText, *members_);
}

bool UnknownMembers::operator==(const UnknownMembers& other) const {
    // The same pointer, including both null, means equal; otherwise both must hold equal maps.
    if (members_ == other.members_) return true;
    return members_ && other.members_ && *members_ == *other.members_;
}

void UnknownMembers::addToDigest(KeyedDigest& digest) const {
    // The member count goes in first, so no members and an empty name and text digest differently.
    digest.number(members_ ? members_->size() : 0);
    if (!members_) return;
    for (const auto& [name, text] : *members_) digest.text(name).text(text);
}

}  // namespace quorvel
