#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel {

// Another program rewriting a file the plain way: it opens the file in place, cutting
// it to nothing, writes the first half of its text, pauses, and writes the rest through
// the same descriptor, whatever has happened to the file's name meanwhile.
class InPlaceWriter {
public:
    InPlaceWriter(const std::filesystem::path& file, std::string text)
        : fd_(::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)), text_(std::move(text)) {
        EXPECT_GE(fd_, 0) << file;
        writeAll(std::string_view(text_).substr(0, text_.size() / 2));
    }
    ~InPlaceWriter() { ::close(fd_); }
    InPlaceWriter(const InPlaceWriter&) = delete;
    InPlaceWriter& operator=(const InPlaceWriter&) = delete;

    void writeTheRest() { writeAll(std::string_view(text_).substr(text_.size() / 2)); }

private:
    void writeAll(std::string_view part) {
        while (!part.empty()) {
            const ssize_t written = ::write(fd_, part.data(), part.size());
            ASSERT_GT(written, 0);
            part.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    int fd_;
    std::string text_;
};

// When the writer writes the rest: after the program's first save, or before it.
struct InPlaceWriteCase {
    const char* name;
    bool restWrittenBeforeTheSave;
};
inline constexpr InPlaceWriteCase kInPlaceWriteCases[] = {
    {"the rest written after the defaults were saved", false},
    {"the rest written before the defaults are saved", true},
};

}  // namespace quorvel
