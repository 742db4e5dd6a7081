#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quorvel {

// The bytes of `file` as they are on disk; empty when it cannot be read.
inline std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

}  // namespace quorvel
