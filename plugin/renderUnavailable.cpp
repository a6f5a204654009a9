// TEMPORARY: the final render is not built yet. Until it is, the render that ends every Start reports
// that in one line and fails with the bad-parameters result, so no host ever takes an untouched
// document for a rendered one. This file goes away when the real DoFilter lands.

#include <cstdio>

#include "plugin/HostInterface.h"
#include "plugin/PluginMain.h"

void DoFilter(void*)
{
    std::fputs("nimbrel: the tone-mapping render is not built yet\n", stderr);
    *gResult = kResultBadParameters;
}
