#include "library/UnknownMembers.h"

#include "common/Json.h"
#include "library/Hashing.h"

namespace quorvel {

UnknownMembers::UnknownMembers(std::map<std::string, std::string> members) {
    if (!members.empty()) members_ = std::make_shared<const std::map<std::string, std::string>>(std::move(members));
}

void UnknownMembers::addTo(std::string& objectText) const {
    if (members_) addMemberTexts(objectText, *members_);
}

bool UnknownMembers::operator==(const UnknownMembers& other) const {
    if (members_ == other.members_) return true;
    return members_ && other.members_ && *members_ == *other.members_;
}

std::size_t UnknownMembers::hashValue() const {
    std::size_t seed = 0;
    if (!members_) return seed;
    for (const auto& [name, text] : *members_) {
        hashCombineValue(seed, name);
        hashCombineValue(seed, text);
    }
    return seed;
}

}  // namespace quorvel
