#include "library/UnknownMembers.h"

namespace quorvel {

UnknownMembers::UnknownMembers(Json members) {
    if (!members.empty()) members_ = std::make_shared<const Json>(std::move(members));
}

void UnknownMembers::addTo(Json& object) const {
    if (!members_) return;
    // What this version models wins, should a key ever be both.
    for (const auto& [key, value] : members_->items()) object.emplace(key, value);
}

bool UnknownMembers::operator==(const UnknownMembers& other) const {
    if (members_ == other.members_) return true;
    return members_ && other.members_ && *members_ == *other.members_;
}

}  // namespace quorvel
