#pragma once

#include <vector>

#include "platform/CrashReporter.h"

namespace quorvel {

// Keeps how it was started and every error it was handed.
class RecordingCrashReporter final : public CrashReporter {
public:
    void start(const CrashReporterOptions& options) override { starts.push_back(options); }
    void captureError(const ReportedError& error) override { errors.push_back(error); }

    std::vector<CrashReporterOptions> starts;
    std::vector<ReportedError> errors;
};

}  // namespace quorvel
