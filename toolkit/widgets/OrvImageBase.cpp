#include "toolkit/widgets/OrvImageBase.h"

#include <cmath>
#include <cstddef>

namespace orv::detail {

cmsUInt16Number displayLevel(double v, double lo, double hi)
{
    if (std::isnan(v) || v <= lo) {
        return 0;
    }
    if (v >= hi) {
        return 65535;
    }
    // lo < v < hi here, so the quotient lies in (0, 1) and the product below 65535.
    return static_cast<cmsUInt16Number>((v - lo) / (hi - lo) * 65535.0);
}

void displayBytes(const cmsUInt16Number q[3], lcms1::Transform* transform, GAMMATABLE* const* gammaTables,
                  uchar* out)
{
    if (transform != nullptr) {
        cmsUInt16Number transformed[3] = {0, 0, 0};
        cmsDoTransform(transform, q, transformed, 1);
        for (int c = 0; c < 3; ++c) {
            out[c] = static_cast<uchar>(transformed[c] >> 8);
        }
        return;
    }
    for (int c = 0; c < 3; ++c) {
        const std::size_t index = q[c] >> 8;
        // A table too short for the index (or missing) falls back to the plain level rather than
        // reading past its end.
        const GAMMATABLE* table = gammaTables != nullptr ? gammaTables[c] : nullptr;
        out[c] = table != nullptr && index < table->GammaTable.size()
                     ? static_cast<uchar>(table->GammaTable[index] >> 8)
                     : static_cast<uchar>(index);
    }
}

} // namespace orv::detail
