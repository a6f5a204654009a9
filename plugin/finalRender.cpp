// IN PROGRESS: the final render.
#include "plugin/nimbrel_plugin.h"

void nimbrel_plugin::processTile(const vigra::Size2D&, const vigra::Diff2D&, const vigra::Size2D&) {}
void nimbrel_plugin::writeImageData(int, int, vigra::BasicImage<vigra::RGBValue<float>>&) {}
