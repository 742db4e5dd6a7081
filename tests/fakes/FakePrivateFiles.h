#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PrivateFiles.h"

namespace quorvel {

// Keeps the files in memory under "/private/<name>"; fails every write while `failWrites`.
class FakePrivateFiles final : public PrivateFiles {
public:
    std::optional<std::string> createFile(const std::string& name, std::string_view contents) override {
        if (failWrites) return std::nullopt;
        const std::string path = "/private/" + name;
        files[path] = std::string(contents);
        return path;
    }

    bool failWrites = false;
    std::map<std::string, std::string> files;  // by path
};

}  // namespace quorvel
