// Reads the input as preferences.json, then changes one value and saves, which writes
// back every value read, the unmodelled ones included.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "JsonFilePreferences.h"
#include "fakes/FakeMainLoop.h"
#include "foundation/LogService.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    // Each input gets an empty folder: an unreadable file is kept aside beside it.
    static const fs::path folder = [] {
        setDataProblemOutput([](const std::string&) {});
        return fs::temp_directory_path() / ("quorvel-fuzz-preferences-" + std::to_string(::getpid()));
    }();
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
