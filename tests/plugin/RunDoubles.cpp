// Doubles for the runs behind About and Start. Each logs which path ran, whether the channel-ports
// suite was in place and what the result cell held on entry, then stores 0 as the real runs do first.
#include <stdexcept>
#include <string>

#include "plugin/PluginMain.h"
#include "tests/plugin/FakeHost.h"

namespace {

void logRun(const std::string& what)
{
    plugintest::FakeHost& host = plugintest::FakeHost::current();
    const bool suiteOk = sPSChannelPortsSuite == &host.suite;
    host.log.push_back(what + " suite=" + (suiteOk ? "ok" : "missing") +
                       " result=" + std::to_string(*gResult));
    *gResult = kResultNoError;
    if (host.runThrows) {
        throw std::runtime_error("run double");
    }
}

} // namespace

void DoAbout()
{
    plugintest::FakeHost& host = plugintest::FakeHost::current();
    const char* basic = sSPBasic == &host.aboutBasicSuite ? "about"
                        : sSPBasic == &host.basicSuite    ? "filter"
                                                          : "other";
    host.log.push_back(std::string("DoAbout basic=") + basic);
}

void DoCompressor()
{
    logRun("DoCompressor");
}

void DoFilter(void* controller)
{
    logRun(controller == nullptr ? "DoFilter(null)" : "DoFilter(controller)");
}
