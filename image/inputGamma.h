#pragma once

#include <array>

#include "lcms.h"

namespace orv {

/// Copies of the transform's three input tone curves (red, green, blue), as Little CMS 1 kept them:
/// the input tables of the input profile's device-to-PCS lut when it has one, else its three TRCs,
/// each with the red curve's number of entries. The display controller builds the encoded-to-linear
/// tables orv::gamma_ from them. The copies are the caller's; nothing needs freeing.
///
/// A transform without input curves (an 'mAB ' lut without A curves) gives three identity curves
/// of 2 entries, {0, 65535}, so that the tables derived from them are identities too.
/// After lineariseInputGamma the curves are identity ramps.
///
/// Throws OrvException when `transform` is null.
/// Host thread only, like the transform.
std::array<GAMMATABLE, 3> readInputGamma(lcms1::Transform* transform);

/// Replaces the transform's input tone curves by identity ramps in place, so that it takes linear
/// values: entry i of n becomes trunc(i × 65535.0 / (n − 1) + 0.5), the entry counts stay, and the
/// transform is rebuilt on identity input curves.
///
/// @returns 1, or 0 when the rebuilt transform could not be made (it then stays as it was).
/// Throws OrvException when `transform` is null. Host thread only.
int lineariseInputGamma(lcms1::Transform* transform);

/// Does the same on the transform's output side, so that it gives linear values: the display
/// profile's tone curves (its three TRCs, or the output curves at the end of its PCS-to-device lut)
/// become identities.
///
/// @returns 1, or 0 when the rebuilt transform could not be made (it then stays as it was).
/// Throws OrvException when `transform` is null. Host thread only.
int lineariseOutputGamma(lcms1::Transform* transform);

} // namespace orv
