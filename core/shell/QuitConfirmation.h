#pragma once

#include <vector>

#include "platform/Alerts.h"

namespace quorvel {

class PromptEditorViewModel;

// "Quit Quorvel" asks first about every open prompt editor that holds changes the user
// has not saved: Save stores them, Discard drops them, Cancel keeps the program running.
// A signal or the end of the session quits without asking.
class QuitConfirmation {
public:
    static constexpr const char* kSaveButton = "Save";
    static constexpr const char* kDiscardButton = "Discard";
    static constexpr const char* kCancelButton = "Cancel";

    // True when the program may quit now: no editor holds unsaved changes, or the user
    // saved or discarded each one in turn. A save the library refuses keeps its editor
    // open with the reason shown, and the program running; so does Cancel or an alert
    // closed without a choice.
    static bool mayQuit(const std::vector<PromptEditorViewModel*>& openEditors, Alerts& alerts);
};

}  // namespace quorvel
