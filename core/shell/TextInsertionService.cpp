/*
 * Inserts text into another application through the clipboard, one request at a time: requests
 * wait in queue_ while current_ holds the one in progress. Each runs as a chain of steps posted
 * through after(). The chain reads a snapshot of the user's clipboard, puts the text there,
 * activates the target app and waits for it, and optionally moves the caret. It then synthesizes
 * the paste chord, waits until the clipboard is fetched, restores the snapshot and finishes, which
 * starts the next request. step_ holds the single pending step. finishForQuit drops waiting
 * requests and gives the current one a bounded time to end.
 */
#include "shell/TextInsertionService.h"

#include <cstdio>
#include <utility>

#include "common/UnicodeText.h"
#include "foundation/LogService.h"
#include "library/Prompt.h"
#include "library/PromptStore.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "shell/KeystrokeSynthesisFlag.h"

namespace quorvel {
namespace {

// Applications without a name are logged as Unknown.
std::string displayName(const RunningApplication& application) { return application.name.value_or("Unknown"); }

}  // namespace

TextInsertionService::TextInsertionService(PromptStore& promptStore, Ports ports)
    : promptStore_(promptStore), ports_(ports) {}

// Kept for palette insertions, which prefer it over the frontmost app in resolveTargetApp.
void TextInsertionService::setPreviousApp(std::optional<RunningApplication> application) {
    if (application) logDebug("Saved target app: " + displayName(*application), LogCategory::app);
    savedTargetApp_ = std::move(application);
}

void TextInsertionService::performInsertion(const Prompt& prompt, InsertionMethod method, Completion completion) {
    // The effective enhancement transforms the rendered content and supplies the placement that
    // performPaste uses.
    const Enhancement enhancement = promptStore_.effectiveEnhancement(prompt);
    std::string content =
        enhancement.apply(prompt.renderedContent({}, ports_.dateText, ports_.clock), ports_.dateText, ports_.clock);
    // The lambda copies prompt, so it stays valid while queued. Only restoreClipboard calls it, so
    // usage is recorded only for an insertion that reached the paste, not for a refused or dropped
    // one.
    insert(InsertionRequest{std::move(content), enhancement.placement, prompt.title, method,
                            [this, prompt] { promptStore_.recordUsage(prompt); }},
           std::move(completion));
}

void TextInsertionService::insert(InsertionRequest request, Completion completion) {
    // After finishForQuit, new requests fail at once instead of queueing.
    if (quitting_) {
        logWarning("Quitting, insertion not started: " + request.title, LogCategory::textInsertion);
        if (completion) completion(false);
        return;
    }
    queue_.push_back(Job{std::move(request), std::move(completion)});
    // Only one insertion runs at a time; one queued behind a running one is started by finish.
    if (!current_) startNext();
}

bool TextInsertionService::isValidTarget(const RunningApplication& application) const {
    Workspace& workspace = ports_.workspace;
    // An app counts if it is active or has finished launching, and it is neither this program nor
    // kBuiltInIdentifier.
    if (!workspace.isActive(application) && !workspace.hasFinishedLaunching(application)) return false;
    if (application.identifier == workspace.ownIdentifier()) return false;
    return application.identifier != kBuiltInIdentifier;
}

std::optional<RunningApplication> TextInsertionService::resolveTargetApp(InsertionMethod method) {
    // Example: a palette insertion with a valid saved app returns it even when another app is
    // frontmost. A direct insertion always uses the frontmost app and saves it for later palette
    // insertions.
    if (method == InsertionMethod::palette && savedTargetApp_ && isValidTarget(*savedTargetApp_)) {
        return savedTargetApp_;
    }
    std::optional<RunningApplication> frontmost = ports_.workspace.frontmostApplication();
    if (!frontmost || !isValidTarget(*frontmost)) return std::nullopt;
    if (method == InsertionMethod::direct) savedTargetApp_ = frontmost;
    return frontmost;
}

void TextInsertionService::startNext() {
    if (queue_.empty()) return;
    // startTime is taken here, so the logged duration includes the clipboard read and every wait.
    current_.emplace(Running{std::move(queue_.front()), ports_.clock.now()});
    queue_.pop_front();
    const InsertionRequest& request = current_->job.request;

    if (!ports_.accessibility.isTrusted()) {
        // Keys would go nowhere: leave the text on the clipboard for the user to paste.
        if (!ports_.pasteboard.setString(request.content)) {
            logError("Failed to set clipboard content - insertion may fail", LogCategory::textInsertion);
        }
        logError("Accessibility permission not granted, prompt left on the clipboard: " + request.title,
                 LogCategory::textInsertion);
        // Besides reporting failure, finish starts the next queued request, which meets the same
        // check.
        finish(false);
        return;
    }

    startPerformanceTimer(std::string(performanceTimerName(request.method)));
    readOriginalClipboard();
}

void TextInsertionService::readOriginalClipboard() {
    // The owner of the clipboard answers when it likes, or never: the read runs beside
    // the main loop, so keys and timers go on, and the paste waits for it at most
    // kSnapshotTimeLimit.
    const std::uint64_t request = ++snapshotRequests_;
    ports_.pasteboard.readSnapshot({kSnapshotTimeLimit, kSnapshotByteLimit},
                                   lifetime_.guard([this, request](std::optional<ClipboardSnapshot> original) {
                                       // The answer is used only for the latest read while the
                                       // insertion still reads, so one arriving after the timeout
                                       // is dropped.
                                       if (request == snapshotRequests_ && current_ && current_->readingClipboard) {
                                           takeClipboard(std::move(original));
                                       }
                                   }));
    // This timeout is the pending step_. When the answer comes first, takeClipboard posts the next
    // step through after(), which replaces step_ and so drops the timeout.
    after(kSnapshotTimeLimit, &TextInsertionService::snapshotTimedOut);
}

void TextInsertionService::snapshotTimedOut() { takeClipboard(std::nullopt); }

void TextInsertionService::takeClipboard(std::optional<ClipboardSnapshot> original) {
    Running& running = *current_;
    // Cleared first, so a later answer is ignored.
    running.readingClipboard = false;
    const InsertionRequest& request = running.job.request;
    if (!original) {
        // Part of the content would be a different content: keep none of it.
        logWarning("Original clipboard content could not be read in full within " +
                       std::to_string(kSnapshotTimeLimit.count()) + " ms and " +
                       std::to_string(kSnapshotByteLimit >> 20) + " MB, it will not be restored",
                   LogCategory::textInsertion);
    } else if (original->empty()) {
        logWarning("Unable to read original clipboard content", LogCategory::textInsertion);
    }
    // For both nullopt and an empty snapshot, restoreClipboard later leaves the inserted text on
    // the clipboard.
    running.originalClipboard = std::move(original);
    logDebug("Starting " + std::string(rawValue(request.method)) +
                 " insertion: placement=" + std::string(rawValue(request.placement)) +
                 ", content=" + std::to_string(characterCount(request.content)) + " chars",
             LogCategory::textInsertion);
    if (!ports_.pasteboard.setString(request.content)) {
        logError("Failed to set clipboard content - insertion may fail", LogCategory::textInsertion);
    }
    // Taken right after our write; performPaste compares it to detect another writer in between.
    running.ourChangeCount = ports_.pasteboard.changeCount();

    running.target = resolveTargetApp(request.method);
    if (!running.target) {
        logWarning("No valid target app found, inserting anyway", LogCategory::textInsertion);
        // Without a target the paste goes to whatever has the focus, with no activation wait or
        // settle delay.
        after(Milliseconds(0), &TextInsertionService::performPaste);
        return;
    }
    // Asking again for the window already in front gains nothing, and may move the
    // focus out of the field inside it (without a window manager the focus is set on
    // the top-level window).
    if (!ports_.workspace.isActive(*running.target)) ports_.workspace.activate(*running.target);
    after(Milliseconds(0), &TextInsertionService::waitForActivation);
}

void TextInsertionService::waitForActivation() {
    Running& running = *current_;
    // After kMaxActivationChecks polls that failed, the paste goes ahead anyway, still after
    // kSettleDelay.
    if (running.activationWaits == kMaxActivationChecks) {
        logWarning("Failed to activate app: " + displayName(*running.target), LogCategory::textInsertion);
        after(kSettleDelay, &TextInsertionService::performPaste);
        return;
    }
    if (ports_.workspace.isActive(*running.target)) {
        after(kSettleDelay, &TextInsertionService::performPaste);
        return;
    }
    ++running.activationWaits;
    after(kActivationCheckInterval, &TextInsertionService::waitForActivation);
}

void TextInsertionService::performPaste() {
    Running& running = *current_;
    const InsertionRequest& request = running.job.request;
    Pasteboard& pasteboard = ports_.pasteboard;
    // A changed count or different text means something else wrote the clipboard since
    // takeClipboard; our text is put back, and the new count becomes the reference.
    if (pasteboard.changeCount() != running.ourChangeCount || pasteboard.string() != request.content) {
        logWarning("Clipboard changed, attempting to restore content", LogCategory::textInsertion);
        if (!pasteboard.setString(request.content)) {
            logError("Failed to restore clipboard content - paste may insert wrong content",
                     LogCategory::textInsertion);
        }
        running.ourChangeCount = pasteboard.changeCount();
    }
    // The user may still hold the chord that started this insertion.
    ports_.keys.releaseHeldModifiers();
    // top sends commandUp and any other non-cursor placement commandDown, then waits
    // kCaretMoveDelay before the paste.
    if (request.placement != PlacementMode::cursor) {
        postKeyStroke(request.placement == PlacementMode::top ? SynthesizedKey::commandUp
                                                              : SynthesizedKey::commandDown);
        after(kCaretMoveDelay, &TextInsertionService::finishPaste);
        return;
    }
    finishPaste();
}

void TextInsertionService::finishPaste() {
    // Only the target's read, which follows these keys, counts; a clipboard-history tool
    // has read our text before.
    ports_.pasteboard.countFetchesFromNow();
    postKeyStroke(SynthesizedKey::commandV);
    // Put back after the paste chord, so modifiers the user still holds take effect again.
    ports_.keys.restoreHeldModifiers();
    logSuccess("Inserted prompt: " + current_->job.request.title, LogCategory::textInsertion);
    // The first fetch poll comes kRestoreDelay after the paste, and the wait counts from there.
    current_->waitedForFetch = kRestoreDelay;
    after(kRestoreDelay, &TextInsertionService::waitForFetch);
}

void TextInsertionService::postKeyStroke(SynthesizedKey key) {
    // Every synthesized key goes through here, so markKeystroke always precedes it.
    ports_.synthesisFlag.markKeystroke();
    ports_.keys.postKeyStroke(key);
}

void TextInsertionService::waitForFetch() {
    // The target reads the clipboard only when it handles the paste: putting the
    // user's content back before that would paste the wrong text.
    Running& running = *current_;
    // Example: polls come every kFetchPollInterval after kRestoreDelay until waitedForFetch
    // reaches kFetchWaitLimit; after that the clipboard is restored even without a fetch.
    if (ports_.pasteboard.wasFetched() || running.waitedForFetch >= kFetchWaitLimit) {
        restoreClipboard();
        return;
    }
    running.waitedForFetch += kFetchPollInterval;
    after(kFetchPollInterval, &TextInsertionService::waitForFetch);
}

void TextInsertionService::restoreClipboard() {
    Running& running = *current_;
    const std::optional<ClipboardSnapshot>& original = running.originalClipboard;
    // Only a full, non-empty snapshot is restored; otherwise the inserted text stays on the
    // clipboard.
    if (!original || original->empty()) {
        logDebug("No original clipboard content to restore", LogCategory::textInsertion);
    } else if (ports_.pasteboard.restore(*original)) {
        logDebug("Restored original clipboard content", LogCategory::textInsertion);
    } else {
        logWarning("Failed to restore original clipboard content", LogCategory::textInsertion);
    }

    // secondsSince gives seconds, so 0.8426 s becomes 842.6 and is logged by %.0f as 843ms.
    const double elapsed = ports_.clock.now().secondsSince(running.startTime) * 1000.0;
    char milliseconds[32];
    std::snprintf(milliseconds, sizeof milliseconds, "%.0f", elapsed);
    logDebug("Insertion completed in " + std::string(milliseconds) + "ms", LogCategory::textInsertion);
    endPerformanceTimer(std::string(performanceTimerName(running.job.request.method)), "Insertion completed");
    // A request built outside performInsertion may have no recordUsage.
    if (running.job.request.recordUsage) running.job.request.recordUsage();
    finish(true);
}

void TextInsertionService::finishForQuit(std::function<void()> done) {
    // Set before the completions below run, so any of them that calls insert is refused instead of
    // queued.
    quitting_ = true;
    std::deque<Job> dropped;
    // Swapped out first, so completions that call back into the service see an empty queue.
    dropped.swap(queue_);
    if (!dropped.empty()) {
        logWarning("Quitting, " + std::to_string(dropped.size()) + " waiting insertions dropped",
                   LogCategory::textInsertion);
    }
    for (Job& job : dropped) {
        if (job.completion) job.completion(false);
    }
    // With nothing running, done is called at once. Otherwise finish calls it when the current
    // insertion ends, or endForQuit forces that end after kQuitWaitLimit.
    if (!current_) {
        if (done) done();
        return;
    }
    quitDone_ = std::move(done);
    quitLimit_ = ports_.loop.postAfter(kQuitWaitLimit, lifetime_.guard([this] { endForQuit(); }));
}

void TextInsertionService::endForQuit() {
    // Every step before the paste ends well within kQuitWaitLimit: what is left is the
    // wait for the target's fetch.
    static_assert(kSnapshotTimeLimit + kActivationCheckInterval * kMaxActivationChecks + kSettleDelay +
                      kCaretMoveDelay <
                  kQuitWaitLimit);
    // Skips the rest of the fetch wait: restoreClipboard puts the user's content back, and its
    // finish calls quitDone_.
    logWarning("Quitting before the target fetched the text: " + current_->job.request.title,
               LogCategory::textInsertion);
    restoreClipboard();
}

void TextInsertionService::finish(bool inserted) {
    // The completion is moved out and current_ cleared before calling it. A completion that calls
    // insert then starts its request at once, and the check below skips startNext.
    Completion completion = std::move(current_->job.completion);
    current_.reset();
    // No step of the finished insertion may run against the cleared current_.
    step_.cancel();
    if (completion) completion(inserted);
    if (!current_) startNext();
    if (quitDone_ && !isBusy()) {
        quitLimit_.cancel();
        // exchange clears quitDone_ before calling it, so done runs once.
        std::exchange(quitDone_, nullptr)();
    }
}

void TextInsertionService::after(Milliseconds delay, void (TextInsertionService::*step)()) {
    // Only one step is ever pending: assigning step_ replaces the previous handle.
    step_ = ports_.loop.postAfter(delay, lifetime_.guard([this, step] { (this->*step)(); }));
}

}  // namespace quorvel
