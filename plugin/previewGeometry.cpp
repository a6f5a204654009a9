#include "plugin/previewGeometry.h"
