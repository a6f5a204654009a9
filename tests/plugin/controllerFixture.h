#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tests/image/documentTestSupport.h"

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

/// The controller's document: see documenttest::HostedDocument (it publishes gResult too).
using documenttest::HostedDocument;

} // namespace controllertest
