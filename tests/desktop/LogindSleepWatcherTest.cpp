/*
 * Checks that a LogindSleepWatcher turns a bool signal, sent on kPath with kInterface and kSignal
 * from the connection owning kService, into the workspace's willSleep when the argument is true
 * and didWake when it is false, and ignores the same signal name on another interface. The fixture
 * starts its own dbus-daemon and reads the address it prints. It opens two named connections to
 * that bus, one for the watcher and one sending as logind, and records each workspace
 * notification, in order, in `seen`. A second test gives the watcher a connection that failed and
 * expects exactly one debug line.
 */
#include "LogindSleepWatcher.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fakes/FakeWorkspace.h"
#include "fakes/TestEnvironment.h"
#include "support/QtPolling.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// A message bus of the test's own, standing in for the system bus, with a second
// connection that plays systemd-logind.
class LogindSleepWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        // --print-address makes the daemon write its bus address as its first line on stdout, and
        // --nofork keeps it as this QProcess so terminate reaches the daemon itself.
        daemon.start("dbus-daemon", {"--session", "--print-address", "--nofork"});
        ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon is needed (scripts/install-dependencies.sh)";
        // canReadLine is checked first because a line already buffered would not make
        // waitForReadyRead return true again.
        ASSERT_TRUE(waitUntil([&] { return daemon.canReadLine() || daemon.waitForReadyRead(100); }, 5s));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());

        // Separate named connections make the watcher and logind two peers on the bus, so the
        // watcher receives logind's signals as from another sender, and TearDown can drop each by
        // its name.
        watcherBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "watcher"));
        logind = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "logind"));
        ASSERT_TRUE(watcherBus->isConnected());
        ASSERT_TRUE(logind->isConnected());
        // Owning kService makes every signal sent on this connection come from that name.
        ASSERT_TRUE(logind->registerService(LogindSleepWatcher::kService));

        observers[0] = workspace.willSleep.connect([this] { seen.push_back("willSleep"); });
        observers[1] = workspace.didWake.connect([this] { seen.push_back("didWake"); });
    }

    void TearDown() override {
        // Both connections are dropped and disconnected before the daemon stops, so neither
        // outlives the bus it points at.
        watcherBus.reset();
        logind.reset();
        QDBusConnection::disconnectFromBus("watcher");
        QDBusConnection::disconnectFromBus("logind");
        daemon.terminate();
        daemon.waitForFinished(5000);
    }

    // Sends the signal from the logind connection with `start` as its only argument; the interface
    // defaults to the one the watcher expects.
    void prepareForSleep(bool start, const char* interface = LogindSleepWatcher::kInterface) {
        QDBusMessage signal =
            QDBusMessage::createSignal(LogindSleepWatcher::kPath, interface, LogindSleepWatcher::kSignal);
        signal << start;
        ASSERT_TRUE(logind->send(signal));
    }

    TestEnvironment env;
    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> watcherBus;
    std::unique_ptr<QDBusConnection> logind;
    FakeWorkspace workspace;
    std::vector<std::string> seen;
    Connection observers[2];
};

TEST_F(LogindSleepWatcherTest, PrepareForSleepBecomesWillSleepAndThenDidWake) {
    LogindSleepWatcher watcher{workspace, *watcherBus};

    // Another interface's signal of the same name is not logind's: only the last two count.
    prepareForSleep(true, "org.example.Other");
    prepareForSleep(true);
    // Had the signal on the other interface counted, `seen` would hold two willSleep entries and
    // the comparison below would fail.
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }, 5s));
    prepareForSleep(false);
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }, 5s));
    EXPECT_EQ(seen, (std::vector<std::string>{"willSleep", "didWake"}));
}

TEST(LogindSleepWatcherWithoutBusTest, LogsOneDebugLineAndNothingElse) {
    TestEnvironment env;
    FakeWorkspace workspace;
    // An empty search text matches every entry, so this counts all lines logged so far and the
    // check below sees only the watcher's.
    const std::size_t before = env.logEntriesContaining("").size();
    // A socket path that does not exist, so the connection is never made.
    const QDBusConnection noBus = QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "nobus");
    ASSERT_FALSE(noBus.isConnected());
    LogindSleepWatcher watcher{workspace, noBus};
    QDBusConnection::disconnectFromBus("nobus");

    const auto entries = env.logEntriesContaining("");
    // Exactly one new entry: the watcher logs once and nothing more.
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.back().level, LogLevel::debug);
    EXPECT_EQ(entries.back().message, "No D-Bus system bus: sleep and wake are not followed");
}

}  // namespace
}  // namespace quorvel
