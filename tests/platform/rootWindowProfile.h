#pragma once

#include <cstdint>
#include <vector>

// Publishes bytes as the root window's _ICC_PROFILE, as a colour manager does. Kept apart from the
// tests because Xlib's macros (None, Status, ...) break GoogleTest's headers.
class RootWindowProfile {
public:
    RootWindowProfile();
    ~RootWindowProfile();
    RootWindowProfile(const RootWindowProfile&) = delete;
    RootWindowProfile& operator=(const RootWindowProfile&) = delete;

    /// True when a display could be opened.
    bool open() const { return display != nullptr; }
    /// Sets the property to `bytes`; empty bytes remove it.
    void publish(const std::vector<std::uint8_t>& bytes);

private:
    void* display;
};
