/*
 * Helpers for the desktop and end-to-end tests: running command-line tools with a timeout,
 * injecting keys through XTest, querying windows through xdotool and Xlib, and driving three child
 * processes. TargetEditor starts the target editor, and tests read the editor's window ids, text
 * and key log from files in a temporary state folder. PrivateXServer starts Xvfb on a free
 * display, optionally with openbox. QuorvelProcess seeds preferences.json and prompts.json in a
 * private XDG_CONFIG_HOME, runs the program, and fails the test on any unexpected Qt warning line
 * in its output. QuorvelWithEditorTest combines QuorvelProcess with TargetEditor: it seeds and
 * starts both, then checks for a clean exit at teardown.
 */
#include "E2eHarness.h"

#include <iostream>

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSaveFile>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "X11Ewmh.h"

#include "support/QtWarningCheck.h"

namespace quorvel::e2e {

namespace {

// Both limits are polled through waitUntil; when one expires, the caller treats the step as
// failed.
constexpr std::chrono::milliseconds kCommandTimeout = 20s;
constexpr std::chrono::milliseconds kStartTimeout = 20s;
// How the program prints Qt's messages, so that its warnings can be told from its own lines.
constexpr const char* kQtMessagePattern = "qt-%{type}: %{message}";

}  // namespace

// Gives back the default CommandResult when the program cannot start or runs past kCommandTimeout.
// On a timeout the process is killed and its output dropped. Standard error is merged into output.
CommandResult runCommand(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    CommandResult result;
    if (!process.waitForStarted()) return result;
    const bool finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, kCommandTimeout);
    if (!finished) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.output = process.readAll();
    // A process ended by a signal reports -1, never its stale exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// A non-zero exit adds a non-fatal failure showing the arguments and the output, but the output is
// still returned for the caller to use.
QByteArray xdotool(const QStringList& arguments) {
    const CommandResult result = runCommand("xdotool", arguments);
    EXPECT_EQ(result.exitCode, 0) << "xdotool " << arguments.join(' ').toStdString() << ": "
                                  << result.output.toStdString();
    return result.output;
}

// Presses each keycode in order and never releases them, so they stay down until letGoOfKeycodes.
// XSync makes sure the server has the events before the call returns.
void holdKeycodes(const std::vector<unsigned int>& keycodes) {
    const X11Display display;
    for (const unsigned int keycode : keycodes) XTestFakeKeyEvent(display.get(), keycode, True, CurrentTime);
    XSync(display.get(), False);
}

void letGoOfKeycodes(const std::vector<unsigned int>& keycodes) {
    const X11Display display;
    // Releases run in reverse of the given order, so the list passed to holdKeycodes can be passed
    // here unchanged.
    for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend(); ++keycode) {
        XTestFakeKeyEvent(display.get(), *keycode, False, CurrentTime);
    }
    XSync(display.get(), False);
}

// Presses every key, then releases them in reverse, making one chord: {37, 38} gives 37 down, 38
// down, 38 up, 37 up.
void pressKeycodes(const std::vector<unsigned int>& keycodes) {
    const X11Display display;
    for (const unsigned int keycode : keycodes) XTestFakeKeyEvent(display.get(), keycode, True, CurrentTime);
    for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend(); ++keycode) {
        XTestFakeKeyEvent(display.get(), *keycode, False, CurrentTime);
    }
    XSync(display.get(), False);
}

namespace {

// An empty -option first clears the options set before.
void setKeyboardLayout(const QString& layout, const QString& options) {
    EXPECT_EQ(runCommand("setxkbmap", {"-layout", layout, "-option", "", "-option", options}).exitCode, 0);
}

}  // namespace

// Records the current layout and options from setxkbmap -query. The line prefixes "layout:" and
// "options:" are 7 and 8 characters long. It then switches to the requested layout, and the
// destructor restores the recorded one.
KeyboardLayout::KeyboardLayout(const QString& layout, const QString& options) {
    const CommandResult query = runCommand("setxkbmap", {"-query"});
    for (const QByteArray& line : query.output.split('\n')) {
        if (line.startsWith("layout:")) previous_ = QString::fromUtf8(line.mid(7).trimmed());
        if (line.startsWith("options:")) previousOptions_ = QString::fromUtf8(line.mid(8).trimmed());
    }
    // When no layout line was found, previous_ stays empty, so the destructor leaves the layout as
    // this constructor set it.
    EXPECT_FALSE(previous_.isEmpty()) << query.output.toStdString();
    setKeyboardLayout(layout, options);
}

KeyboardLayout::~KeyboardLayout() {
    if (!previous_.isEmpty()) setKeyboardLayout(previous_, previousOptions_);
}

// Unlike xdotool(), a failure here is not a test failure: it reads as 0, which callers take to
// mean no active window.
unsigned long activeWindow() {
    const CommandResult result = runCommand("xdotool", {"getactivewindow"});
    if (result.exitCode != 0) return 0;
    return result.output.trimmed().toULong();
}

QString windowName(unsigned long window) {
    // Window 0 means no window, so no command is run for it.
    if (window == 0) return {};
    return QString::fromUtf8(xdotool({"getwindowname", QString::number(window)})).trimmed();
}

// Takes the first visible match; when nothing matches, the empty output converts to 0.
unsigned long settingsWindow() {
    const CommandResult found = runCommand("xdotool", {"search", "--onlyvisible", "--name", "^Quorvel Settings$"});
    return found.output.trimmed().split('\n').first().toULong();
}

void clickSettingsTab(int index) {
    // The values describe a row of four 80-pixel buttons, 12 pixels apart and centred in a
    // 900-pixel window, whose vertical centre lies 35 pixels down. First left = (900 - 320 - 36) /
    // 2 = 272, so tab 1 is clicked at x = 272 + 92 + 40 = 404.
    constexpr int kWindowWidth = 900, kButtonWidth = 80, kButtonGap = 12, kButtonCount = 4, kCentreY = 10 + 50 / 2;
    constexpr int kFirstLeft = (kWindowWidth - kButtonCount * kButtonWidth - (kButtonCount - 1) * kButtonGap) / 2;
    const int centreX = kFirstLeft + index * (kButtonWidth + kButtonGap) + kButtonWidth / 2;
    // With --window, the coordinates are relative to the settings window, not to the screen.
    xdotool({"mousemove", "--window", QString::number(settingsWindow()), QString::number(centreX),
             QString::number(kCentreY), "click", "1"});
}

std::vector<unsigned long> stackingOrder() {
    const X11Display display;
    Display* x = display.get();
    // _NET_CLIENT_LIST_STACKING is the window manager's list of client windows on the root window;
    // without a window manager there may be nothing to read.
    return ewmh::cardinalProperty(x, DefaultRootWindow(x), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

bool isViewable(unsigned long window) {
    const X11Display display;
    XWindowAttributes attributes{};
    // A window that is gone makes the attribute request fail on this connection, and then the map
    // state is never consulted.
    return display.checked([&] { XGetWindowAttributes(display.get(), window, &attributes); }) &&
           attributes.map_state == IsViewable;
}

// Polls for up to 5 s for an active window that is neither 0 nor the given one. It returns 0 when
// the focus never moves away, whether the last reading was 0 or the given window.
unsigned long nextActiveWindowAfter(unsigned long window) {
    unsigned long next = 0;
    waitUntil([&] { return (next = activeWindow()) != 0 && next != window; }, 5s);
    return next == window ? 0 : next;
}

// A grab on a separate connection succeeds only while no other client holds the keyboard; the grab
// is released straight away, and the connection is closed.
bool keyboardIsFree() {
    Display* other = XOpenDisplay(nullptr);
    if (!other) return false;
    const bool grabbed =
        XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    XUngrabKeyboard(other, CurrentTime);
    XCloseDisplay(other);
    return grabbed;
}

// The window is created and destroyed, and XSync ensures the server has processed both. The
// returned id is therefore one the server no longer knows, and any request on it fails with an
// error.
unsigned long closedWindow(const X11Display& display) {
    Display* x = display.get();
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x, window);
    XSync(x, False);
    return window;
}

TargetEditor::TargetEditor(std::chrono::milliseconds pasteDelay) : pasteDelay_(pasteDelay) {
    // The editor's output goes straight to the test's own output rather than being buffered here.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
}

TargetEditor::~TargetEditor() { quit(); }

// Asks the editor to end, gives it 5 s, then kills it. It does nothing when no editor is running,
// so the destructor may call it after an explicit quit.
void TargetEditor::quit() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished();
}

// Waits only for the last window's id file, then reads every window's id. After a timeout, ids not
// yet written read as 0. Clearing windowIds_ lets a later start replace the ids.
bool TargetEditor::start(int windowCount) {
    if (!stateDirectory_.isValid()) return false;
    process_.start(QUORVEL_TARGET_EDITOR,
                   {stateDirectory_.path(), QString::number(pasteDelay_.count()), QString::number(windowCount)});
    if (!process_.waitForStarted()) return false;
    const bool shown = waitUntil([&] { return readState("window", windowCount).toULong() != 0; }, kStartTimeout);
    windowIds_.clear();
    for (int window = 1; window <= windowCount; ++window) windowIds_.push_back(readState("window", window).toULong());
    return shown;
}

bool TargetEditor::focus(int window) {
    const unsigned long id = windowId(window);
    // Skips xdotool when the window is already active, then polls for up to 5 s until it is.
    if (activeWindow() != id) xdotool({"windowactivate", "--sync", QString::number(id)});
    return waitUntil([&] { return activeWindow() == id; }, 5s);
}

QByteArray TargetEditor::text(int window) const { return readState("text", window); }

QStringList TargetEditor::keyLog(int window) const {
    // One entry per line; empty lines, including a trailing newline, give no entry.
    return QString::fromUtf8(readState("keys", window)).split('\n', Qt::SkipEmptyParts);
}

// The first window's files carry no number (see target_editor.cpp).
QByteArray TargetEditor::readState(const QString& name, int window) const {
    // A file the editor has not written yet reads as empty, which start turns into the id 0.
    QFile file(stateDirectory_.filePath(window == 1 ? name : name + "-" + QString::number(window)));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

PrivateXServer::PrivateXServer(QString screen) : screen_(std::move(screen)) {
    // Separate channels keep Xvfb's standard output, which carries only the display number, apart
    // from its log.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    windowManager_.setProcessChannelMode(QProcess::MergedChannels);
}

PrivateXServer::~PrivateXServer() {
    // display_, which start fills with the DISPLAY name, is released before the window manager and
    // the server are ended.
    display_.reset();
    stop();
}

namespace {

// The same ending as TargetEditor::quit: terminate, wait 5 s, kill if needed, then wait until the
// process has ended.
void endProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished();
}

// What the process printed; nothing for one that never started, whose output cannot be read.
QByteArray printed(QProcess& process) { return process.isOpen() ? process.readAll() : QByteArray(); }

// Why a process that should be running is not, or that it still runs.
std::string stateOf(const QProcess& process) {
    // The order matters: exit status and code mean nothing for a process that is still running or
    // never started.
    if (process.state() == QProcess::Running) return "it is running";
    if (process.error() == QProcess::FailedToStart) return "it did not start: " + process.errorString().toStdString();
    if (process.exitStatus() == QProcess::CrashExit) return "it was ended by a signal";
    return "it exited with status " + std::to_string(process.exitCode());
}

}  // namespace

void PrivateXServer::stop() {
    // The window manager is a client of the server, so it is ended first.
    endProcess(windowManager_);
    endProcess(process_);
}

bool PrivateXServer::startWindowManager() {
    windowManager_.start("openbox", {"--sm-disable"});
    // openbox is ready once it names the current desktop on the root window; one that
    // ended never will be.
    const auto readyOrEnded = [&] {
        // Stops waiting early when openbox has exited, so a crash does not cost the whole
        // kStartTimeout.
        return windowManager_.state() != QProcess::Running || runCommand("xdotool", {"get_desktop"}).exitCode == 0;
    };
    // Being ready also needs openbox to be still running, so an openbox that exited during the
    // wait counts as a failure.
    const bool ready = windowManager_.waitForStarted() && waitUntil(readyOrEnded, kStartTimeout) &&
                       windowManager_.state() == QProcess::Running;
    if (!ready) {
        ADD_FAILURE() << "openbox did not come up on " << qgetenv("DISPLAY").toStdString() << " (waited up to "
                      << kStartTimeout.count() << " ms): " << stateOf(windowManager_) << "; it printed:\n"
                      << printed(windowManager_).toStdString();
    }
    return ready;
}

// Starts only Xvfb; startWindowManager is a separate step, so a test can run without a window
// manager.
bool PrivateXServer::start() {
    // Xvfb picks a free display number and writes it to the given descriptor, here its output.
    process_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen_});
    if (!process_.waitForStarted()) return false;
    QByteArray number;
    const bool announced = waitUntil(
        [&] {
            // The number can arrive in several reads, so output is accumulated until the newline
            // appears; an output of "12\n" gives DISPLAY ":12".
            number += process_.readAllStandardOutput();
            return number.contains('\n') || process_.state() == QProcess::NotRunning;
        },
        kStartTimeout);
    // A timeout, or an Xvfb that exited before writing a full line, leaves DISPLAY unset.
    if (!announced || !number.contains('\n')) return false;
    display_.emplace("DISPLAY", ":" + number.trimmed().toStdString());
    return true;
}

// Builds a JSON library of one prompt with the given id, title and content, put in quick slot 1.
// All other fields are fixed defaults: no tags or variables, and insertion at the cursor with no
// extra lines.
std::string quickSlotOneLibrary(const std::string& id, const std::string& title, const std::string& content) {
    return R"([{"id": ")" + id + R"(", "title": ")" + title + R"(", "content": ")" + content + R"(",
  "tags": [],
  "defaultEnhancement": {"placement": "Cursor", "newlineAfter": false, "blankLineAfter": false,
                         "newlineBefore": false, "blankLineBefore": false, "wrapPrefix": "", "wrapSuffix": "",
                         "codeFenceLanguage": "", "transforms": [], "headerLevel": 1, "timestampFormat": ""},
  "variables": [], "isFavorite": false, "isArchived": false, "quickSlot": 1,
  "createdDate": 787000000.0, "lastUsedDate": 787000000.0, "usageCount": 0,
  "perAppEnhancements": {}, "displayOrder": 0}])";
}

QString quorvelBinary() { return QUORVEL_BINARY; }

// Merged channels let output() check Qt's messages, which go to standard error, together with
// everything else the program prints.
QuorvelProcess::QuorvelProcess() { process_.setProcessChannelMode(QProcess::MergedChannels); }

// The final output() call checks the last lines for Qt warnings even when the test never read the
// output.
QuorvelProcess::~QuorvelProcess() {
    if (isRunning()) stop();
    output();
}

// Replaces preferences.json with one whose prompt library is the base64 of the given JSON, plus
// the keys writeSettings always adds.
void QuorvelProcess::seedPreferences(const std::string& libraryJson) {
    const QByteArray library = QByteArray::fromStdString(libraryJson);
    writeSettings({{"com.quorvel.prompts", QJsonObject{{"data", QString::fromLatin1(library.toBase64())}}}});
}

void QuorvelProcess::seedLibraryFile(const std::string& libraryJson) {
    // Writes a preferences.json holding only the keys writeSettings adds, then writes the library
    // as prompts.json. QSaveFile replaces the file only on commit.
    writeSettings({});
    QSaveFile file(configurationFolder() + "/prompts.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(libraryJson));
    ASSERT_TRUE(file.commit());
}

// Needs a preferences.json written by an earlier seed call; a missing file is a fatal assertion.
// The shortcut table is merged into the file as base64 data, and every other key is kept.
void QuorvelProcess::seedShortcuts(const ShortcutMap& table) {
    QFile seeded(configurationFolder() + "/preferences.json");
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
    QJsonObject preferences = QJsonDocument::fromJson(seeded.readAll()).object();
    const QByteArray encoded = QByteArray::fromStdString(encodeShortcuts(table));
    preferences["keyboardShortcutsData"] = QJsonObject{{"data", QString::fromLatin1(encoded.toBase64())}};
    writeSettings(preferences);
}

void QuorvelProcess::seedSettings(const QJsonObject& settings) {
    QFile seeded(configurationFolder() + "/preferences.json");
    // Unlike seedShortcuts, a missing file here starts from an empty object. The result goes
    // through writePreferences, so the keys writeSettings adds are not forced.
    QJsonObject preferences =
        seeded.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(seeded.readAll()).object() : QJsonObject();
    for (auto setting = settings.begin(); setting != settings.end(); ++setting) {
        preferences[setting.key()] = setting.value();
    }
    writePreferences(preferences);
}

void QuorvelProcess::writeSettings(QJsonObject preferences) {
    // These three keys always override any values of the same name in the given object.
    preferences["hasCompletedOnboarding"] = true;
    preferences["onboardingVersion"] = 2;
    preferences["com.quorvel.prompts.defaultsVersion"] = 4;
    writePreferences(preferences);
}

void QuorvelProcess::writePreferences(const QJsonObject& preferences) {
    // Creates the quorvel folder under the private config home; ASSERT_TRUE in a void function
    // returns from it at the first failure.
    ASSERT_TRUE(QDir(configHomePath_).mkpath("quorvel"));
    QSaveFile file(configurationFolder() + "/preferences.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(preferences).toJson());
    ASSERT_TRUE(file.commit());
}

bool QuorvelProcess::start() {
    // Fails before launching when the temporary config home could not be created.
    if (!configHome_.isValid()) return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", configHomePath_);
    // Removing QT_QPA_PLATFORM stops a platform choice in the test's own environment from reaching
    // the program.
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("QT_MESSAGE_PATTERN", kQtMessagePattern);
    process_.setProcessEnvironment(environment);
    process_.start(quorvelBinary(), {});
    return process_.waitForStarted();
}

// The wait ends only when preferences.json contains anonymousUserId, which shows that the event
// loop has turned at least once.
bool QuorvelProcess::waitUntilRunning() {
    // The anonymous analytics identifier is created at start and saved on the first turn of the event loop.
    return waitUntil(
        [&] {
            QFile file(configurationFolder() + "/preferences.json");
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("anonymousUserId");
        },
        kStartTimeout);
}

// Returns the status from waitForExit: -1 if the program ignored the termination request for
// kStartTimeout or was ended by a signal. A program still running then is killed.
int QuorvelProcess::stop() {
    process_.terminate();
    const int status = waitForExit();
    if (isRunning()) {
        process_.kill();
        process_.waitForFinished();
    }
    return status;
}

int QuorvelProcess::waitForExit() {
    if (!waitUntil([&] { return process_.state() == QProcess::NotRunning; }, kStartTimeout)) return -1;
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

// The signal goes to the child's process id as QProcess reports it.
void QuorvelProcess::sendSignal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }

QByteArray QuorvelProcess::output() {
    const QByteArray fresh = printed(process_);
    unscanned_ += fresh;
    // While the program runs, only complete lines are checked, and a partial last line waits for
    // the next call. For example, "qt-warning: x\npart" checks 14 bytes and keeps "part". After
    // exit, everything left is checked.
    const qsizetype scanned = isRunning() ? unscanned_.lastIndexOf('\n') + 1 : unscanned_.size();
    for (const QByteArray& line : unscanned_.left(scanned).split('\n')) {
        for (const char* problem : {"qt-warning:", "qt-critical:", "qt-fatal:"}) {
            if (line.startsWith(problem) && !isExpectedQtWarning(QString::fromUtf8(line))) {
                ADD_FAILURE() << "quorvel printed " << line.toStdString();
            }
        }
    }
    unscanned_.remove(0, scanned);
    // Returns only the bytes read in this call, including any partial line, while unscanned_ keeps
    // the part not yet checked.
    return fresh;
}

// The preferences are seeded before the program starts so that it reads them at launch. The editor
// is focused last so it is the active window when the test begins.
void QuorvelWithEditorTest::SetUp() {
    quorvel.seedPreferences(libraryJson_);
    ASSERT_TRUE(quorvel.start());
    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(editor.focus());
}

void QuorvelWithEditorTest::TearDown() {
    // A non-zero or -1 status fails the test. Output is printed only after some failure, and
    // output() also checks the last lines for Qt warnings.
    EXPECT_EQ(quorvel.stop(), 0) << "quorvel did not quit cleanly";
    if (HasFailure()) {
        std::cerr << "--- quorvel output:\n"
                  << quorvel.output().toStdString() << "\n--- editor keys:\n"
                  << editor.keyLog().join('\n').toStdString() << "\n";
    }
}

}  // namespace quorvel::e2e
