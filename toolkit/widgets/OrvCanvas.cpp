/*
 * Defines the shared base's virtual destructor once, outside the header.
 */
#include "toolkit/widgets/OrvCanvas.h"

OrvCanvas::~OrvCanvas() = default;
