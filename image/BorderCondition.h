#pragma once

namespace orv {

/// Pole condition of a pyramid level of a 360-degree panorama. The values act as bits: bit 0 says that
/// the level's top row is one point (the zenith), bit 1 that its bottom row is one point (the nadir).
///
/// Thread contract: a plain value.
enum BorderCondition : int {
    BorderNone = 0,
    BorderZenith = 1,
    BorderNadir = 2,
    BorderZenithNadir = 3,
};

} // namespace orv
