/*
 * Passes translated texts and the two axis scale values to the shared radio row.
 */
#include "toolkit/widgets/OrvHistogramAxisScaling.h"

#include <libintl.h>

OrvHistogramAxisScaling::OrvHistogramAxisScaling(int x, int y, int w, int h)
    : OrvRadioPairRow(x, y, w, h, gettext("Left axis scaling:"), gettext("Linear"), kLinear,
                      gettext("Logarithmic"), kLogarithmic)
{}
