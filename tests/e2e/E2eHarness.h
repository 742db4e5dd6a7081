#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "X11Display.h"
#include "foundation/KeyboardShortcut.h"
#include "support/QtPolling.h"
#include "support/ScopedEnvironmentVariable.h"

namespace quorvel::e2e {

using namespace std::chrono_literals;

struct CommandResult {
    int exitCode = -1;
    QByteArray output;
};
// Runs a command to its end (bounded), serving this process's events meanwhile.
CommandResult runCommand(const QString& program, const QStringList& arguments);
// xdotool on the test display; fails the current test when xdotool fails.
QByteArray xdotool(const QStringList& arguments);

// Presses the keys (X11 keycodes) one after the other and lets go of them in the reverse
// order, through XTest, with nothing between: for a physical key that xdotool, which goes
// by keysym, may not choose, such as the right Alt key as AltGr, whose keysym another key
// carries too, and for a chord tapped with no hold.
void pressKeycodes(const std::vector<unsigned int>& keycodes);
// The two halves of pressKeycodes: the keys pressed and held, then let go of in reverse.
void holdKeycodes(const std::vector<unsigned int>& keycodes);
void letGoOfKeycodes(const std::vector<unsigned int>& keycodes);

// Sets the keyboard layout of the test display (setxkbmap), with the XKB options given
// ("ctrl:swapcaps") and no others, while it lives; the layout and options before come back
// after.
class KeyboardLayout {
public:
    explicit KeyboardLayout(const QString& layout, const QString& options = {});
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

private:
    QString previous_;
    QString previousOptions_;
};

// The X11 id of the active window, from the window manager; 0 when there is none.
unsigned long activeWindow();
// The title of a window; empty for none.
QString windowName(unsigned long window);
inline constexpr const char* kPaletteTitle = "Quorvel Palette";
// The shown settings window of the program; 0 while there is none.
unsigned long settingsWindow();
// Clicks a button of the settings window's tab bar (0 General, 1 Organization, 2 Quick
// Slots, 3 Debug), which selects its tab and takes the keyboard focus. The bar's
// buttons are 80 x 50, 12 apart, centred in the 900-wide window, 10 below its top.
void clickSettingsTab(int index);

// The window manager's client windows from the bottom of the stack to its top.
std::vector<unsigned long> stackingOrder();
// Whether a window is mapped and every window it lies in too: drawn unless covered.
bool isViewable(unsigned long window);
// Waits until a window of ours other than `window` is the active one; answers it, or 0.
unsigned long nextActiveWindowAfter(unsigned long window);

// Whether a client of its own can take the keyboard now: a grab left behind would refuse
// it, and lock the keyboard of the whole desktop.
bool keyboardIsFree();

// The id of a window of that connection that was closed a moment ago: every
// request about it fails.
unsigned long closedWindow(const X11Display& display);

// The small editor of tests/e2e/target_editor.cpp, in its own process; with a paste
// delay it reads the clipboard that long after Ctrl+V. It shows one window, or
// several; they are numbered from 1 in the order they were opened.
class TargetEditor {
public:
    explicit TargetEditor(std::chrono::milliseconds pasteDelay = {});
    ~TargetEditor();

    // Starts the editor and waits until its windows are shown; false when they did not come up.
    bool start(int windowCount = 1);
    // Makes the window the active one and waits until the window manager says so.
    bool focus(int window = 1);

    unsigned long windowId(int window = 1) const { return windowIds_.at(window - 1); }
    qint64 pid() const { return process_.processId(); }
    // Ends the process and waits for it.
    void quit();
    QByteArray text(int window = 1) const;
    // One line per key event the window received (see target_editor.cpp).
    QStringList keyLog(int window = 1) const;

private:
    QByteArray readState(const QString& name, int window) const;

    QTemporaryDir stateDirectory_;
    QProcess process_;
    std::chrono::milliseconds pasteDelay_;
    std::vector<unsigned long> windowIds_;
};

// An X server of its own (Xvfb with one screen of `screen`, "WIDTHxHEIGHTxDEPTH"; no window
// manager until one is started) for one test; DISPLAY names it while the object lives, so
// that what the test starts meanwhile goes there.
class PrivateXServer {
public:
    explicit PrivateXServer(QString screen = "800x600x24");
    ~PrivateXServer();

    // False when the server did not come up.
    bool start();
    // Starts openbox on the server; false when it did not come up.
    bool startWindowManager();
    // Ends the server, as when the session ends.
    void stop();
    qint64 pid() const { return process_.processId(); }

private:
    QString screen_;
    QProcess process_;
    QProcess windowManager_;
    std::optional<ScopedEnvironmentVariable> display_;
};

// The path of the quorvel program built with the tests.
QString quorvelBinary();

// The real quorvel program with a configuration directory of its own, empty (a first
// launch) until seedPreferences writes into it.
class QuorvelProcess {
public:
    QuorvelProcess();
    ~QuorvelProcess();

    // Writes the preferences file the program reads at start: the settings of a user
    // who completed onboarding, plus the given library (the stored JSON array of prompts).
    void seedPreferences(const std::string& libraryJson);
    // The same settings, with the library in a file of its own as the program keeps it.
    void seedLibraryFile(const std::string& libraryJson);
    // Adds a table of shortcuts to the preferences seeded before.
    void seedShortcuts(const ShortcutMap& table);
    // Adds settings to the preferences seeded before; with none seeded, they are the whole
    // preferences of a first launch.
    void seedSettings(const QJsonObject& settings);
    // Runs with the configuration directory of `other` instead of its own.
    void shareConfigurationWith(const QuorvelProcess& other) { configHomePath_ = other.configHomePath_; }
    bool start();
    // Waits until the program has saved its preferences once: its event loop runs and it
    // handles signals. Needs freshly seeded preferences or none (no analytics identifier yet).
    bool waitUntilRunning();
    // Asks the program to quit (SIGTERM) and waits for it; answers its exit status.
    int stop();
    // Waits for the program to end by itself; answers its exit status, or -1 when it did
    // not end in time or was ended by a signal.
    int waitForExit();
    void sendSignal(int signal);
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    // What the program printed since the last call. A Qt warning among it fails the test.
    QByteArray output();
    // The program's own folder in the configuration directory.
    QString configurationFolder() const { return configHomePath_ + "/quorvel"; }

private:
    // Writes `preferences` with the settings of a user who completed onboarding.
    void writeSettings(QJsonObject preferences);
    void writePreferences(const QJsonObject& preferences);

    QTemporaryDir configHome_;
    QString configHomePath_ = configHome_.path();
    QProcess process_;
    // Printed output not looked at for Qt warnings yet: the end of a line still being written.
    QByteArray unscanned_;
};

// A stored library of one prompt, in quick slot 1, pasted as it is written.
std::string quickSlotOneLibrary(const std::string& id, const std::string& title, const std::string& content);

// The real program with a seeded library, and the target editor in front of it. On a
// failure the program's output and the keys the editor received are printed.
class QuorvelWithEditorTest : public testing::Test {
private:
    std::string libraryJson_;

protected:
    explicit QuorvelWithEditorTest(std::string libraryJson, std::chrono::milliseconds targetPasteDelay = {})
        : libraryJson_(std::move(libraryJson)), editor(targetPasteDelay) {}

    void SetUp() override;
    void TearDown() override;

    QuorvelProcess quorvel;
    TargetEditor editor;
};

}  // namespace quorvel::e2e
