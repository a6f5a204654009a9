#pragma once

#include <string>

namespace testutil {

/// Writes an 8-bit RGB image (`width` × `height`, rows top to bottom, 3 bytes per pixel) as a PNG
/// file, its pixel data in uncompressed deflate blocks. @returns false when the file cannot be written.
bool writePng(const std::string& path, const unsigned char* rgb, int width, int height);

} // namespace testutil
