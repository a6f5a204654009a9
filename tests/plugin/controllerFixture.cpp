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

// Keeps the preferences file, the display-profile cache and the profile lists away from the user's own
// folders: a private home and cache for the whole test program. The display stays (the dialog needs it).
class PrivateFolders : public ::testing::Environment {
public:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() / ("nimbrel-controller-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "cache");
        std::filesystem::create_directories(root / "home");
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::unsetenv("NIMBREL_DISPLAY_PROFILE");
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

private:
    std::filesystem::path root;
};

const ::testing::Environment* const kPrivateFolders = ::testing::AddGlobalTestEnvironment(new PrivateFolders);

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
    std::error_code ignored;
    std::filesystem::remove(preferencesPath(), ignored);
}

HostedDocument::HostedDocument(int width, int height, int depth, nimbrel::host::SessionOptions options)
    : document(width, height, depth)
{
    session = std::make_unique<nimbrel::host::Session>(document, options);
    session->bigDocument().PluginUsing32BitCoordinates = 1;
    gFilterRecord = &session->record();
    sPSChannelPortsSuite = &session->channelPorts();
    gResult = &result;
}

HostedDocument::~HostedDocument()
{
    gFilterRecord = nullptr;
    sPSChannelPortsSuite = nullptr;
    gResult = nullptr;
}

void HostedDocument::fill(const std::function<double(int, int, int)>& value)
{
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < document.height; ++y) {
            for (int x = 0; x < document.width; ++x) {
                document.setSample(p, x, y, value(p, x, y));
            }
        }
    }
}

} // namespace controllertest
