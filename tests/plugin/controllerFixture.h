#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/Document.h"
#include "host/Session.h"

namespace controllertest {

/// The preferences file of the controller under test ($HOME is a private folder for the whole
/// test program, set before main by this fixture's environment).
std::string preferencesPath();
/// Replaces the preferences file by `bytes` (creating its folder).
void writePreferences(const std::string& bytes);
/// The preferences file's bytes, or "<none>" when there is no such file.
std::string readPreferences();
/// Removes the preferences file.
void removePreferences();

/// An in-memory document in a session of our host, published to the plug-in's code (gFilterRecord,
/// sPSChannelPortsSuite, gResult) for as long as it lives. 32-bit rectangles are in use.
struct HostedDocument {
    nimbrel::host::Document document;
    std::unique_ptr<nimbrel::host::Session> session;
    std::int16_t result = 0;

    HostedDocument(int width, int height, int depth, nimbrel::host::SessionOptions options = {});
    ~HostedDocument();
    HostedDocument(const HostedDocument&) = delete;
    HostedDocument& operator=(const HostedDocument&) = delete;

    /// Every sample of plane p at (x, y) becomes value(p, x, y).
    void fill(const std::function<double(int, int, int)>& value);
};

} // namespace controllertest
