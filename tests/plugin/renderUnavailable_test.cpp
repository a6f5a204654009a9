// Until the final render exists, Start must fail visibly instead of passing the document
// back untouched as if it had been rendered.

#include <string>

#include <gtest/gtest.h>

#include "host/Document.h"
#include "host/Driver.h"
#include "host/PluginLoader.h"
#include "host/Session.h"

namespace {

// Faults: Start reporting success (the host would write the input out as the result), or failing
// without saying why.
TEST(RenderUnavailableTest, StartSaysSoAndEndsWithBadParameters)
{
    {
        nimbrel::host::Document document(4, 3, 8);
        nimbrel::host::SessionOptions options;
        options.replay = true;
        options.playInfo = nimbrel::host::kPlayModeSilent;
        nimbrel::host::Session session(document, options);
        const auto entry =
            reinterpret_cast<PluginMainProc>(nimbrel::host::loadPluginMain(NIMBREL_PLUGIN_PATH));
        testing::internal::CaptureStderr();
        const std::int16_t result = nimbrel::host::runFilter(session, entry);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, kResultBadParameters);
        EXPECT_EQ(said, "nimbrel: the tone-mapping render is not built yet\n");
        EXPECT_EQ(session.samplesWritten(), 0u);
    }
}

} // namespace
