#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Document.h"
#include "platform/hostapi/HostApi.h"

namespace nimbrel::host {

/// The code our host returns for a call it cannot carry out (bad port, level, plane or memory
/// description).
constexpr std::int32_t kHostParameterError = -50;

/// Outcome of one transfer, for the call log.
struct TransferResult {
    std::int32_t code = 0;
    std::uint64_t samples = 0; ///< samples moved (the part of the rectangle inside the document)
    std::string problem;       ///< why the call was refused or clipped; empty when neither
};

/// Moves the samples of `rect` of document plane `plane` (0..2, or 3 for alpha) to memory
/// (`toMemory`) or from memory into the document, with the memory description honoured exactly:
/// sample (x, y) of the rectangle lies at bit bitOffset + (y − top) × rowBits + (x − left) × colBits
/// from `memory.data`, `memory.depth` bits wide, in the machine's byte order.
///
/// Refused with kHostParameterError and nothing moved: a null data pointer, a depth other than the
/// document's, bit counts that are not whole bytes (rowBits, colBits, bitOffset multiples of 8), a
/// column step shorter than a sample (|colBits| < depth). The rectangle is clipped to the document;
/// memory of samples outside it is left alone (reads) or ignored (writes). An empty rectangle moves
/// nothing and succeeds.
///
/// Not thread-safe for one document: the caller serialises.
TransferResult transferPixels(Document& document, int plane, const Rect32& rect,
                              const PixelMemoryDesc& memory, bool toMemory);

/// The input buffer that advanceState fills: the samples of planes lo..hi (interleaved, lo first) over
/// `rect` of the document's grid reduced by `rate` (16.16 fixed point). Grid sample (gx, gy) reads the
/// document at (floor(gx × rate / 65536), floor(gy × rate / 65536)). Samples beyond the document are
/// padding: with `padding` in 0..255 the value padding (depth 8), round(padding × 32768 / 255)
/// (depth 16) or padding / 255 (depth 32); with any other `padding` the nearest edge sample.
/// Rows are `rowBytes` apart: the packed row rounded up to 8 bytes plus 8 more, so that a reader who
/// ignores inRowBytes goes wrong at once.
struct InputBuffer {
    std::vector<unsigned char> bytes;
    std::int32_t rowBytes = 0;
    std::uint64_t padded = 0; ///< samples that came from padding
};

/// Fills `buffer`. Returns 0, or kHostParameterError (buffer emptied) for planes outside 0..planes−1 or
/// lo > hi, a rate ≤ 0. An empty rectangle gives an empty buffer and 0.
std::int32_t fillInput(const Document& document, int planes, const Rect32& rect, int lo, int hi,
                       std::int32_t rate, std::int16_t padding, InputBuffer& buffer);

} // namespace nimbrel::host
