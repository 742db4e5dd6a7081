#include "X11Ewmh.h"

#include <X11/Xatom.h>

namespace quorvel::ewmh {

std::vector<unsigned long> cardinalProperty(Display* display, Window window, const char* name, Atom type) {
    const Atom property = XInternAtom(display, name, False);
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &actualFormat, &count,
                           &bytesAfter, &data) == Success &&
        actualType == type && actualFormat == 32 && data) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

bool hasWindowManager(Display* display) {
    const auto check = cardinalProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty() || check.front() == None) return false;
    const auto confirm = cardinalProperty(display, check.front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !confirm.empty() && confirm.front() == check.front();
}

}  // namespace quorvel::ewmh
