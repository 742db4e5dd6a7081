#pragma once

#include <QNetworkAccessManager>
#include <chrono>

#include "platform/CrashReporter.h"

namespace quorvel {

// The crash and error reporter. Every report is written to the in-app log; only when the
// build names an endpoint (https, or plain http to a loopback address) is it also posted
// there as JSON. A report holds the error, the program's version and the system's name,
// never anything about the user (no user or host name, no paths, no addresses), whatever
// the options ask. Main thread only.
class QtCrashReporter final : public CrashReporter {
public:
    static constexpr std::chrono::milliseconds kTransferTimeout{30'000};

    void start(const CrashReporterOptions& options) override;
    void captureError(const ReportedError& error) override;

private:
    bool started_ = false;
    bool sending_ = false;
    std::string endpoint_;
    QNetworkAccessManager network_;
};

}  // namespace quorvel
