#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quorvel {

// How other programs write a file the program shares with them.

// An editor's or a shell's way: the file itself cut to nothing and written again.
inline void writeInPlace(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A sync tool's way: a new file written beside the file and renamed over it.
inline void renameOver(const std::filesystem::path& file, const std::string& text) {
    const std::filesystem::path incoming = file.string() + ".incoming";
    writeInPlace(incoming, text);
    std::filesystem::rename(incoming, file);
}

// `touch -r`, `cp -p` and `rsync --inplace -t`: written in place, the modification time put back.
inline void writeKeepingTheModificationTime(const std::filesystem::path& file, const std::string& text) {
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0) << file;
    writeInPlace(file, text);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

}  // namespace quorvel
