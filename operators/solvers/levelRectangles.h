#pragma once

#include <cstddef>

#include "image/PyramidPreviewImage.h"

namespace orv::detail {

/// One dense rectangle of stored samples: one row run × one column run of a level. `origin` points at its
/// top-left sample and rows are `stride` samples apart. `T` is `float` or `const float`.
template <class T>
struct LevelRectangle {
    T* origin;
    std::ptrdiff_t stride;
    int rows;
    int columns;
    bool firstRowRun;
    bool lastRowRun;

    T* row(int y) const { return origin + std::ptrdiff_t(y) * stride; }
};

/// True when two levels have the same number of row runs and column runs with the same lengths, so that
/// rectangle k of one corresponds to rectangle k of the other.
bool sameRunStructure(const PyramidPreviewImage<float>& a, const PyramidPreviewImage<float>& b);

/// Number of row runs and column runs of a level.
std::size_t rowRunCount(const PyramidPreviewImage<float>& level);
std::size_t columnRunCount(const PyramidPreviewImage<float>& level);

/// Rectangle (rowRun, columnRun) of a level, both indices below the counts above.
/// Throws vigra::PreconditionViolation ("BasicImage::begin(): image must have non-zero size.") for a level
/// without stored samples.
LevelRectangle<float> levelRectangle(PyramidPreviewImage<float>& level, std::size_t rowRun,
                                     std::size_t columnRun);
LevelRectangle<const float> levelRectangle(const PyramidPreviewImage<float>& level, std::size_t rowRun,
                                           std::size_t columnRun);

/// Raises the image library's precondition violation for a level without stored samples.
void requireSamples(const PyramidPreviewImage<float>& level);

/// Pole bits of a level's condition.
bool hasZenith(const PyramidPreviewImage<float>& level);
bool hasNadir(const PyramidPreviewImage<float>& level);

} // namespace orv::detail
