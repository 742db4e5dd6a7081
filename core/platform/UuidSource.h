#pragma once

#include <string>

namespace quorvel {

// Source of new identifiers: uppercase canonical UUID text
// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"). Safe to call from any thread.
class UuidSource {
public:
    virtual ~UuidSource() = default;
    virtual std::string newUuid() = 0;
};

}  // namespace quorvel
