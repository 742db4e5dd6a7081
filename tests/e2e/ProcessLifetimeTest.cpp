// How the real program starts and ends: one instance per configuration folder, the
// hang-up signal, the X server going away under it, a FIFO where a stored file should be,
// a library behind a byte-order mark and one another program is still writing at start,
// alone or shared by two through a symbolic link.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <set>
#include <thread>

#include <sys/stat.h>

#include "E2eHarness.h"
#include "common/Json.h"
#include "support/FileContents.h"
#include "support/InPlaceWriter.h"
#include "support/QtWarningCheck.h"

namespace quorvel::e2e {
namespace {

QByteArray preferencesOf(const QuorvelProcess& quorvel) {
    QFile file(quorvel.configurationFolder() + "/preferences.json");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ProcessLifetimeTest : public testing::Test {
protected:
    void SetUp() override { first.seedPreferences("[]"); }
    void TearDown() override {
        if (HasFailure()) std::cerr << "--- quorvel output:\n" << first.output().toStdString() << "\n";
    }

    QuorvelProcess first;
};

TEST_F(ProcessLifetimeTest, SecondLaunchWithTheSameConfigurationSaysSoInOneLineAndExitsZero) {
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitUntilRunning());

    QuorvelProcess second;
    second.shareConfigurationWith(first);
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.waitForExit(), 0);
    const QByteArray said = second.output();
    EXPECT_EQ(said, "quorvel: Quorvel is already running with the configuration in " +
                        first.configurationFolder().toUtf8() + "; its settings window is open now\n");
    EXPECT_TRUE(first.isRunning());

    // Another configuration folder is another instance of its own.
    QuorvelProcess other;
    other.seedPreferences("[]");
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(other.waitUntilRunning());
    EXPECT_TRUE(other.isRunning());
    EXPECT_EQ(other.stop(), 0);

    // The lock goes with the process: once the first has quit, a new launch runs.
    EXPECT_EQ(first.stop(), 0);
    QuorvelProcess third;
    third.shareConfigurationWith(first);
    third.seedPreferences("[]");
    ASSERT_TRUE(third.start());
    EXPECT_TRUE(third.waitUntilRunning());
    EXPECT_EQ(third.stop(), 0);
}

TEST_F(ProcessLifetimeTest, HangUpQuitsInOrderLikeTerminate) {
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitUntilRunning());
    first.sendSignal(SIGHUP);
    EXPECT_EQ(first.waitForExit(), 0) << "ended by the signal instead of quitting in order";
    EXPECT_TRUE(parseJson(preferencesOf(first).toStdString()).has_value());
}

TEST_F(ProcessLifetimeTest, QuittingBeforeTheFirstSaveFinishesMovingTheLibraryOutOfThePreferences) {
    // The library of an earlier version, kept in the preferences; the first save is due
    // half a second after start-up, and the quit comes before it.
    std::string library = quickSlotOneLibrary("0B6A3C52-2F4E-4C5A-9C1D-7E2B8F9A1D34", "Moved", "moved text");
    // Display orders all 0 would be renumbered and saved at once, before the first save.
    const std::string order = R"("displayOrder": 0)";
    library.replace(library.find(order), order.size(), R"("displayOrder": 1)");
    first.seedPreferences(library);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitUntilRunning());
    first.sendSignal(SIGTERM);
    EXPECT_EQ(first.waitForExit(), 0);
    EXPECT_FALSE(preferencesOf(first).contains("com.quorvel.prompts\"")) << "the moved library stayed behind";
    QFile file(first.configurationFolder() + "/prompts.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("moved text"));
}

TEST_F(ProcessLifetimeTest, LosingTheXServerEndsTheProgramWithStatusOneAndItsSettingsSaved) {
    PrivateXServer server;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitUntilRunning());
    const ExpectedQtWarning lostServer("The X11 connection broke");
    server.stop();
    EXPECT_EQ(first.waitForExit(), 1);
    first.output();  // looked at while the warning is expected
    EXPECT_TRUE(parseJson(preferencesOf(first).toStdString()).has_value());
}

// A library of the user's: one prompt holding a member this version does not model.
std::string librarySyncedElsewhere() {
    std::string library = quickSlotOneLibrary("0B6A3C52-2F4E-4C5A-9C1D-7E2B8F9A1D34", "Mine", "my text");
    library.insert(library.find("[{") + 2, R"("x-sync": {"rev": 3, "by": "phone"}, )");
    return library;
}

// What the program left of the library it started on: the file parses, holds the
// prompt with its member not modelled, and nothing was set aside or said.
void expectTheLibraryKept(QuorvelProcess& quorvel) {
    const QString folder = quorvel.configurationFolder();
    QFile file(folder + "/prompts.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto library = parseJson(file.readAll().toStdString());
    ASSERT_TRUE(library);
    ASSERT_EQ(library->size(), 1u) << library->dump();
    EXPECT_EQ(library->at(0).at("title"), "Mine");
    EXPECT_EQ(library->at(0).at("x-sync"), Json::parse(R"({"rev": 3, "by": "phone"})"));
    EXPECT_TRUE(QDir(folder).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
    EXPECT_FALSE(quorvel.output().contains("quorvel: "));
}

TEST_F(ProcessLifetimeTest, ALibraryBehindAByteOrderMarkIsSavedWithEveryMember) {
    first.seedLibraryFile("\xEF\xBB\xBF" + librarySyncedElsewhere());
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitUntilRunning());
    // The first save, half a second after start-up, writes the library in this version's form.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(first.stop(), 0);
    expectTheLibraryKept(first);
}

TEST_F(ProcessLifetimeTest, ALibraryAnotherProgramFinishesWritingJustAfterStartIsReadWhole) {
    first.seedLibraryFile(librarySyncedElsewhere());
    InPlaceWriter writer((first.configurationFolder() + "/prompts.json").toStdString(), librarySyncedElsewhere());
    ASSERT_TRUE(first.start());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writer.writeTheRest();
    ASSERT_TRUE(first.waitUntilRunning());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(first.stop(), 0);
    expectTheLibraryKept(first);
}

// A library of the user's: `count` prompts, the first on quick slot 1, ids A-0000... up.
Json userLibrary(int count) {
    const Json first = Json::parse(quickSlotOneLibrary("", "", "")).at(0);
    Json library = Json::array();
    for (int index = 0; index < count; ++index) {
        Json prompt = first;
        char id[37];
        std::snprintf(id, sizeof id, "0B6A3C52-2F4E-4C5A-9C1D-%012d", index);
        prompt["id"] = id;
        prompt["title"] = "Mine " + std::to_string(index);
        prompt["content"] = "the user's prompt " + std::to_string(index);
        prompt["displayOrder"] = index;
        if (index > 0) prompt["quickSlot"] = nullptr;
        library.push_back(std::move(prompt));
    }
    return library;
}

// The ids of the prompts a library file holds; none when it does not parse.
std::optional<std::set<std::string>> idsIn(const QString& file) {
    QFile stored(file);
    if (!stored.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto library = parseJson(stored.readAll().toStdString());
    if (!library || !library->is_array()) return std::nullopt;
    std::set<std::string> ids;
    for (const Json& prompt : *library) ids.insert(prompt.value("id", ""));
    return ids;
}

TEST_F(ProcessLifetimeTest, TwoQuorvelsSharingALibraryItsWriterPausesInAtStartKeepEveryPromptOfIt) {
    const Json library = userLibrary(40);
    std::set<std::string> users;
    for (const Json& prompt : library) users.insert(prompt.at("id").get<std::string>());
    first.seedLibraryFile(library.dump());
    const QString shared = first.configurationFolder() + "/prompts.json";
    QuorvelProcess second;
    second.seedLibraryFile("[]");
    const QString linked = second.configurationFolder() + "/prompts.json";
    ASSERT_TRUE(QFile::remove(linked));
    ASSERT_TRUE(QFile::link(shared, linked));
    TargetEditor editor;

    // Another program writes half of it, and the rest only once both have started.
    InPlaceWriter writer(shared.toStdString(), library.dump());
    const std::string half = contentsOf(shared.toStdString());
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(first.waitUntilRunning());
    ASSERT_TRUE(second.waitUntilRunning());
    EXPECT_EQ(contentsOf(shared.toStdString()), half) << "never written over while it may yet be finished";
    writer.writeTheRest();

    EXPECT_TRUE(waitUntil([&] { return idsIn(shared) == users; }, 30s)) << contentsOf(shared.toStdString());
    EXPECT_EQ(second.stop(), 0);
    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(editor.focus());
    for (int attempt = 0; attempt < 8 && editor.text().isEmpty(); ++attempt) {
        xdotool({"key", "ctrl+shift+1"});
        waitUntil([&] { return !editor.text().isEmpty(); }, 3s);
    }
    EXPECT_EQ(editor.text().toStdString(), "the user's prompt 0");
    EXPECT_EQ(first.stop(), 0);

    EXPECT_EQ(idsIn(shared), users) << "the writer's prompts, none deleted, no built-ins added";
    for (const QuorvelProcess* quorvel : {&first, &second}) {
        EXPECT_TRUE(QDir(quorvel->configurationFolder()).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
    }
}

// A FIFO waits for a writer when it is opened for a blocking read: the program must start
// without waiting, answer SIGTERM, and leave the FIFO as it is.
TEST(ProcessStartTest, AFifoInPlaceOfAStoredFileIsNeverWaitedOnAndTerminateIsAnswered) {
    const struct {
        const char* file;
        // The other file, and what it holds once the program runs.
        const char* written;
        const char* writtenHolds;
        int exitStatus;
        const char* said;
    } cases[] = {
        // A library that cannot be saved: status 1.
        {"prompts.json", "preferences.json", "anonymousUserId", 1,
         "/prompts.json (not a regular file); left it as it is, and changes to prompts will not be saved"},
        // No settings read: a first launch, which saves the built-in prompts; the settings it
        // stores cannot be saved while the FIFO is there: status 1.
        {"preferences.json", "prompts.json", "\"title\"", 1,
         "/preferences.json cannot be read (not a regular file); started from defaults, and the settings changed "
         "here are saved once it can be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QuorvelProcess quorvel;
        quorvel.seedLibraryFile("[]");
        const QString fifo = quorvel.configurationFolder() + "/" + c.file;
        ASSERT_TRUE(QFile::remove(fifo));
        ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);

        ASSERT_TRUE(quorvel.start());
        EXPECT_TRUE(waitUntil(
            [&] {
                QFile file(quorvel.configurationFolder() + "/" + c.written);
                return file.open(QIODevice::ReadOnly) && file.readAll().contains(c.writtenHolds);
            },
            20s))
            << "never came up";
        EXPECT_EQ(quorvel.stop(), c.exitStatus) << "did not quit in order";
        const QByteArray said = quorvel.output();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        struct stat info {};
        EXPECT_TRUE(::lstat(fifo.toLocal8Bit().constData(), &info) == 0 && S_ISFIFO(info.st_mode)) << "replaced";
    }
}

TEST(ProcessStartTest, WithoutAnAbsoluteConfigurationPlaceItRefusesInsteadOfUsingTheCurrentFolder) {
    QTemporaryDir workingFolder;
    ASSERT_TRUE(workingFolder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", "relative-config");
    environment.remove("HOME");
    environment.remove("QT_QPA_PLATFORM");
    QProcess quorvel;
    quorvel.setProcessEnvironment(environment);
    quorvel.setWorkingDirectory(workingFolder.path());
    quorvel.setProcessChannelMode(QProcess::MergedChannels);
    quorvel.start(quorvelBinary(), {});
    ASSERT_TRUE(quorvel.waitForFinished(20000));
    EXPECT_EQ(quorvel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quorvel.exitCode(), 1);
    EXPECT_EQ(quorvel.readAll(),
              "quorvel: cannot tell where to keep the settings: neither XDG_CONFIG_HOME nor HOME is set to an "
              "absolute path.\n");
    EXPECT_TRUE(QDir(workingFolder.path()).isEmpty());
}

}  // namespace
}  // namespace quorvel::e2e
