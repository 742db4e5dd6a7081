#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A folder of the program's own that only the user can enter, for files it hands to
// other applications (the exported debug log). Main thread only.
class PrivateFiles {
public:
    virtual ~PrivateFiles() = default;

    // Creates a new file `name` there, readable by the user only, with `contents`. Never
    // replaces or follows anything already at that name. Answers the path of the file
    // created, or none when it could not be written whole (nothing is left behind then).
    virtual std::optional<std::string> createFile(const std::string& name, std::string_view contents) = 0;
};

}  // namespace quorvel
