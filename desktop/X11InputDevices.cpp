#include "X11InputDevices.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstring>

namespace quorvel {

std::vector<X11Keyboard> x11Keyboards(Display* display) {
    std::vector<X11Keyboard> keyboards;
    int deviceCount = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &deviceCount);
    if (!devices) return keyboards;
    for (int i = 0; i < deviceCount; ++i) {
        const XIDeviceInfo& info = devices[i];
        if (info.use != XISlaveKeyboard) continue;
        // The server names its XTEST devices "Virtual core XTEST keyboard" and the like.
        keyboards.push_back(X11Keyboard{info.deviceid, info.enabled != 0, std::strstr(info.name, "XTEST") != nullptr});
    }
    XIFreeDeviceInfo(devices);
    return keyboards;
}

}  // namespace quorvel
