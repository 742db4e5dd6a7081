#pragma once

class QRect;
class QWidget;

// Our windows on X11: focus for windows opened from a global shortcut, floating panels,
// and whether a compositing manager draws translucency. Main thread only. Without an X11
// connection (the offscreen platform of the tests) they fall back to plain Qt calls.
namespace quorvel {

// The X server time of the newest key press the global key monitor reported; 0 before the first.
unsigned long lastGlobalKeyPressTime();
void recordGlobalKeyPressTime(unsigned long serverTime);

// Shows `window` and gives it the keyboard focus as the answer to the user's key press at
// `userTime` (X server time), so that focus-stealing prevention lets it through: the time
// becomes the window's _NET_WM_USER_TIME and, once the window is mapped, the window manager
// is asked to activate it (_NET_ACTIVE_WINDOW, as an application acting on user input);
// without a window manager the input focus is set directly. Without a known time (0), Qt's
// own activation runs, with the time of the last event Qt saw.
void showAndActivate(QWidget& window, unsigned long userTime = lastGlobalKeyPressTime());

// Shows `window` and gives it the keyboard focus as the answer to something the user did
// in this program (a menu item, a key in one of its windows) or to a second launch: it
// asks for activation with the X server's time of this call, which is newer than the
// input that led to it. Used for the windows that are hidden and shown again (settings,
// prompt editor).
void showAndActivateNow(QWidget& window);

// True while a compositing manager runs (an owner of the _NET_WM_CM_Sn selection).
bool compositorRunning();

// Makes `window` a floating panel: a frameless tool window above the others, on every
// desktop, in neither the taskbar nor the pager. Call before it is first shown; the
// hints are given again at every show (a window manager drops them when a window is hidden).
void makeFloatingPanel(QWidget& window);

// Puts `window`, a top-level window before it is shown, with its frame centred on the
// available area of the primary screen; a window larger than that area is moved in as little
// as needed to keep the top-left corner of its frame, the title bar, inside. Its size stays.
// The frame's size is asked of the window manager (_NET_REQUEST_FRAME_EXTENTS).
void placeCentred(QWidget& window);

// Lets pointer input outside `area` (in the window's coordinates) fall through `window` to
// what lies beneath, as a transparent margin around a translucent window should.
void setInputArea(QWidget& window, const QRect& area);

}  // namespace quorvel
