/*
 * Passes translated texts and the two linkage values to the shared radio row.
 */
#include "toolkit/widgets/OrvCurvePointLinkage.h"

#include <libintl.h>

OrvCurvePointLinkage::OrvCurvePointLinkage(int x, int y, int w, int h)
    : OrvRadioPairRow(x, y, w, h, gettext("Curve point linkage:"), gettext("Spline"), kSpline,
                      gettext("Line"), kLine)
{}
