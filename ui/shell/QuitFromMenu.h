#pragma once

#include "platform/Alerts.h"

namespace quorvel {

// "Quit Quorvel" from the menu: asks about every shown prompt editor that holds unsaved
// changes, each question over its editor. True when the program may quit now. Otherwise the window that had the
// keyboard before the first question gets it back: once a question closes, a window manager may hand the keyboard to
// any window of ours, even to one that a sheet blocks.
bool mayQuitFromMenu(Alerts& alerts);

}  // namespace quorvel
