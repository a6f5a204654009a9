// Empty runs, so that the entry module links into a plug-in module of its own for the export check.
#include "plugin/PluginMain.h"

void DoAbout() {}

void DoCompressor() {}

void DoFilter(void*) {}
