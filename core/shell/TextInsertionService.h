#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "common/LifetimeGuard.h"
#include "library/PlacementMode.h"
#include "platform/Date.h"
#include "platform/KeySynthesizer.h"
#include "platform/MainLoop.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "shell/InsertionMethod.h"

namespace quorvel {

class AccessibilityTrust;
class Clock;
class DateText;
class KeystrokeSynthesisFlag;
class Prompt;
class PromptStore;

// The rendered text of one insertion and how to paste it.
struct InsertionRequest {
    std::string content;
    PlacementMode placement = PlacementMode::cursor;
    std::string title;  // the prompt's title, for the log
    InsertionMethod method = InsertionMethod::palette;
    // Records the use in the library once the text was pasted.
    std::function<void()> recordUsage;
};

// Pastes text into another application: reads the user's clipboard (every format it
// holds, within a time and size bound), puts the text on the clipboard, brings the
// target to the front, moves the caret for a top or bottom placement, synthesizes the
// paste and puts the user's clipboard back once the target has fetched our text.
// Insertions run one at a time, in the order they were asked for, so a second
// insertion never mistakes the first one's text for the user's clipboard.
// Main thread only; every wait is a timer on the main loop or an answer of a port.
class TextInsertionService {
public:
    static constexpr Milliseconds kActivationCheckInterval{10};
    static constexpr int kMaxActivationChecks = 20;
    static constexpr Milliseconds kSettleDelay{30};
    static constexpr Milliseconds kCaretMoveDelay{10};
    // The clipboard goes back no earlier than this after the paste ...
    static constexpr Milliseconds kRestoreDelay{100};
    // ... and, while the target has not fetched our text, no later than this.
    static constexpr Milliseconds kFetchWaitLimit{1000};
    static constexpr Milliseconds kFetchPollInterval{10};
    // Reading the user's clipboard may take this long and this many bytes; content that
    // does not fit is not restored (the paste goes on).
    static constexpr Milliseconds kSnapshotTimeLimit{500};
    static constexpr std::size_t kSnapshotByteLimit = std::size_t{64} << 20;
    // Quitting lets a running insertion end for at most this long.
    static constexpr Milliseconds kQuitWaitLimit{1000};
    static constexpr const char* kBuiltInIdentifier = "brightmoor.Quorvel";

    // Called at the end of each insertion: `inserted` is false when no key could be
    // sent (accessibility permission missing) and the text was left on the clipboard.
    using Completion = std::function<void(bool inserted)>;

    struct Ports {
        Pasteboard& pasteboard;
        Workspace& workspace;
        KeySynthesizer& keys;
        AccessibilityTrust& accessibility;
        KeystrokeSynthesisFlag& synthesisFlag;
        MainLoop& loop;
        Clock& clock;
        const DateText& dateText;
    };

    TextInsertionService(PromptStore& promptStore, Ports ports);
    TextInsertionService(const TextInsertionService&) = delete;
    TextInsertionService& operator=(const TextInsertionService&) = delete;

    const std::optional<RunningApplication>& savedTargetApp() const { return savedTargetApp_; }
    // Remembers the target of the palette's insertions; none forgets it.
    void setPreviousApp(std::optional<RunningApplication> application);

    // Renders the prompt with its effective enhancement and inserts it; the use is
    // recorded in the library once the text was pasted.
    void performInsertion(const Prompt& prompt, InsertionMethod method, Completion completion);
    // Inserts already rendered text: now, or after the insertions already asked for.
    void insert(InsertionRequest request, Completion completion);

    std::optional<RunningApplication> resolveTargetApp(InsertionMethod method);
    bool isValidTarget(const RunningApplication& application) const;

    // An insertion is running or waiting.
    bool isBusy() const { return current_.has_value() || !queue_.empty(); }

    // Before the program quits: drops the insertions not started yet and refuses new
    // ones; lets the running one put the user's clipboard back and record its use, for
    // at most kQuitWaitLimit, then puts the clipboard back at once. `done` runs when
    // nothing is left, at once when nothing runs.
    void finishForQuit(std::function<void()> done);

private:
    struct Job {
        InsertionRequest request;
        Completion completion;
    };
    struct Running {
        Job job;
        Date startTime;
        bool readingClipboard = true;
        // None when it could not be read whole: then nothing is put back.
        std::optional<ClipboardSnapshot> originalClipboard{};
        std::int64_t ourChangeCount = 0;
        std::optional<RunningApplication> target{};
        int activationWaits = 0;
        Milliseconds waitedForFetch{0};  // since the paste
    };

    void startNext();
    void readOriginalClipboard();
    void snapshotTimedOut();
    void takeClipboard(std::optional<ClipboardSnapshot> original);
    void waitForActivation();
    void performPaste();
    void postKeyStroke(SynthesizedKey key);
    void finishPaste();
    void waitForFetch();
    void restoreClipboard();
    void endForQuit();
    void finish(bool inserted);
    void after(Milliseconds delay, void (TextInsertionService::*step)());

    PromptStore& promptStore_;
    Ports ports_;
    std::optional<RunningApplication> savedTargetApp_;
    std::deque<Job> queue_;
    std::optional<Running> current_;
    TimerHandle step_;
    // Tells the answer to the running insertion's snapshot request from a late one.
    std::uint64_t snapshotRequests_ = 0;
    bool quitting_ = false;
    std::function<void()> quitDone_;
    TimerHandle quitLimit_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
