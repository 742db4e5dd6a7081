#pragma once

#include <mutex>
#include <random>

#include "platform/UuidSource.h"

namespace quorvel {

// Random (version 4) UUIDs in uppercase canonical text.
class RandomUuidSource final : public UuidSource {
public:
    RandomUuidSource();
    std::string newUuid() override;

private:
    std::mutex mutex_;
    std::mt19937_64 generator_;
};

}  // namespace quorvel
