#pragma once

#include <optional>
#include <string>

#include "common/Signal.h"
#include "foundation/ContactAddress.h"
#include "library/Prompt.h"

namespace quorvel {

class Alerts;
class AppSettings;
class PromptStore;
class Workspace;

// The last step of the onboarding: the two ways to use the program, each with the
// shortcut the user has now, and a link to the developer. It only reads the library and
// the shortcut table and follows their changes. Main thread only.
class ReadyPage {
public:
    static constexpr const char* kContactText = "Questions or ideas? Say hello to @quorvel";

    ReadyPage(PromptStore& store, AppSettings& settings, Workspace& workspace, Alerts& alerts);
    ReadyPage(const ReadyPage&) = delete;
    ReadyPage& operator=(const ReadyPage&) = delete;

    // Slot 1's prompt: the last holder in library order, archived prompts included.
    std::optional<Prompt> quickSlotPrompt() const;
    // The palette's and slot 1's shortcuts the Linux way ("Ctrl+Shift+.").
    std::string paletteShortcutText() const;
    // The key that leads the palette's shortcut ("Ctrl"), drawn on the palette card in the
    // place of the Command key symbol; empty for a shortcut without modifiers.
    std::string paletteModifierText() const;
    std::string quickSlotShortcutText() const;
    // "Instantly insert '<title>'", or "Instant prompt access" while slot 1 is empty.
    std::string quickSlotDescription() const;

    // Opens the developer's contact page in the browser; an alert gives its address when
    // nothing could open it.
    void openDeveloperContact();

    // The library or the shortcut table changed.
    Signal<> changed;

private:
    PromptStore& store_;
    AppSettings& settings_;
    Workspace& workspace_;
    Alerts& alerts_;
    Connection promptsObserver_;
    Connection shortcutsObserver_;
};

}  // namespace quorvel
