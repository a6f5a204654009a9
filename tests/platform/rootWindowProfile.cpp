/*
 * Sets or removes a profile property on the X root window over a connection held for the object's
 * lifetime.
 */
#include "tests/platform/rootWindowProfile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

RootWindowProfile::RootWindowProfile() : display(XOpenDisplay(nullptr)) {}

RootWindowProfile::~RootWindowProfile()
{
    if (display) {
        // The root window outlives this connection, so the property would otherwise stay behind
        // for later clients.
        publish({});
        XCloseDisplay(static_cast<Display*>(display));
    }
}

void RootWindowProfile::publish(const std::vector<std::uint8_t>& bytes)
{
    Display* x = static_cast<Display*>(display);
    const Atom property = XInternAtom(x, "_ICC_PROFILE", False);
    if (bytes.empty()) {
        XDeleteProperty(x, DefaultRootWindow(x), property);
    } else {
        XChangeProperty(x, DefaultRootWindow(x), property, XA_CARDINAL, 8, PropModeReplace, bytes.data(),
                        int(bytes.size()));
    }
    // Waits until the server has handled the request, so that a reader on another connection sees
    // the change.
    XSync(x, False);
}
