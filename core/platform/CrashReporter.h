#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// How the crash and error reporter is started, once per run.
struct CrashReporterOptions {
    // Where reports go, named by the build; empty: nothing leaves the machine.
    std::string endpoint;
    bool debug = false;
    // The user's name, address and similar details are attached to reports.
    bool sendDefaultPersonalData = false;
};

// An error handed to the reporter.
struct ReportedError {
    std::string domain;
    std::int64_t code = 0;
    std::string description;
};

// The crash and error reporting client. No result is read from it. Main thread only.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;

    virtual void start(const CrashReporterOptions& options) = 0;
    virtual void captureError(const ReportedError& error) = 0;
};

}  // namespace quorvel
