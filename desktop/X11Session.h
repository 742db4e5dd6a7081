#pragma once

#include <functional>

namespace quorvel {

// True when $DISPLAY names an X server that accepts a connection.
bool x11DisplayAvailable();

// Runs `beforeExit` once when the process ends because a connection to the X server broke
// (the session ended, the server went away): from Xlib's I/O error handler, which then
// ends the process with status 1 instead of returning into Xlib, and from exit(), by
// which Qt ends the process when its own connection breaks. Call it once the
// QApplication exists (Qt installs an I/O error handler of its own); an empty function
// removes it and puts the previous handler back.
void setX11ConnectionLostHandler(std::function<void()> beforeExit);

}  // namespace quorvel
