// Reads the input as preferences.json, then changes one value and saves, which writes
// back every value read, the unmodelled ones included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "JsonFilePreferences.h"
#include "fakes/FakeMainLoop.h"
#include "foundation/LogService.h"

namespace fs = std::filesystem;

namespace {
// Emptied for each input: an unreadable file is kept aside beside it.
const fs::path folder = fs::temp_directory_path() / ("quorvel-fuzz-preferences-" + std::to_string(::getpid()));
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Most inputs are unreadable files, each of which would print a line.
    quorvel::setDataProblemOutput([](const std::string&) {});
    std::atexit([] { fs::remove_all(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / JsonFilePreferences::fileName;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    FakeMainLoop loop;
    JsonFilePreferences preferences(loop, file);
    preferences.set("fuzz", std::string("saved"));
    preferences.flush();
    return 0;
}
