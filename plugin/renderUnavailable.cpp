// TEMPORARY: the dialog and the final render are not built yet. Until they are, Start reports that in
// one line and fails with the bad-parameters result, so no host ever takes an untouched document for
// a rendered one. This file goes away when the real DoCompressor and DoFilter land.

#include <cstdio>

#include "plugin/HostInterface.h"
#include "plugin/PluginMain.h"

namespace {

void renderUnavailable()
{
    std::fputs("nimbrel: the tone-mapping render is not built yet\n", stderr);
    *gResult = kResultBadParameters;
}

} // namespace

void DoCompressor()
{
    renderUnavailable();
}

void DoFilter(void*)
{
    renderUnavailable();
}
