/*
 * Builds the preferences file's path from HOME and writes, reads or removes that file whole, in
 * binary. The path is worked out anew on each call, so a test that changes HOME moves all of these
 * to another file.
 */
#include "tests/plugin/controllerFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/hostapi/HostInterface.h"

namespace controllertest {

namespace {

// The dialog needs the display; everything else stays in private folders.
const ::testing::Environment* const kPrivateFolders =
    ::testing::AddGlobalTestEnvironment(new documenttest::PrivateFolders("controller", true));

} // namespace

std::string preferencesPath()
{
    return std::string(std::getenv("HOME")) + "/.fltk/nimbrel.org/nimbrel 3.0.1.prefs";
}

void writePreferences(const std::string& bytes)
{
    const std::filesystem::path path = preferencesPath();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readPreferences()
{
    std::ifstream file(preferencesPath(), std::ios::binary);
    if (!file) {
        return "<none>";
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void removePreferences()
{
    // A missing file is no error here, so tests may call this before anything was saved.
    std::error_code ignored;
    std::filesystem::remove(preferencesPath(), ignored);
}

} // namespace controllertest
