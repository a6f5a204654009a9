// IN PROGRESS: the display colour transform.
#include "plugin/nimbrel_plugin.h"

void nimbrel_plugin::updateDisplayTransform(std::string) {}
void nimbrel_plugin::updateProfile(std::string) {}
