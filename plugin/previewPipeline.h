#pragma once

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "plugin/previewGeometry.h"

class NimbrelUI;
class OrvMappingBase;
class OrvPSImage;

// The preview's thread teams and its resize into the display buffer, apart from the controller so that
// tests and benchmarks can run them with a chosen team size. The controller passes
// orv::get_num_procs().
namespace orv::preview {

/// Tone-maps `window` of the document's pyramid into `out` (resized to the window's extent) in the
/// blocks of teamBlocks() on a team of `threads` members, the calling thread being member 0: each block
/// gets a pyramid window of its own, with its own margins, and the active operator's plain pass
/// (`NimbrelUI::tonemapWindow`). Only reads the document and the operators. An empty window gives an
/// empty `out`. The first exception of a block is rethrown once the team has finished.
void tonemapBlocks(const OrvPSImage& document, const NimbrelUI& operators, const Window& window, int threads,
                   vigra::BasicImage<float>& out);

/// The colour stage of the preview into `out` (resized to `rgb`'s size), over the same blocks on a team of
/// `threads`, with the panel's saturation and lookup histogram, without updating the histogram.
/// Throws OrvException when the panel has no lookup histogram yet, and vigra::PreconditionViolation
/// when `lum` is not `rgb`'s size; `out` is left as it was then.
void colourBlocks(const OrvMappingBase& panel, const vigra::BasicImage<vigra::RGBValue<float>>& rgb,
                  const vigra::BasicImage<float>& lum, int threads,
                  vigra::BasicImage<vigra::RGBValue<float>>& out);

/// Nearest-neighbour resize of `src` onto the whole of `dest` as vigra::resizeImageNoInterpolation does
/// (first and last samples map onto each other), also where an axis of either image is one sample long,
/// which vigra's precondition refuses: a source sample repeats, a single destination sample takes the
/// first. Nothing for an empty `dest`; an empty `src` leaves `dest` black.
void resizeNearest(const vigra::BasicImage<vigra::RGBValue<float>>& src,
                   vigra::BasicImage<vigra::RGBValue<float>>& dest);

} // namespace orv::preview
