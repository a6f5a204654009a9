#pragma once

namespace fltk {

/// 1 while the user live-resizes a top-level window of the widget layer, 0 otherwise (0 at load).
/// Resize handlers that do expensive work return at once while it is 1; after the drag the window
/// lays itself out twice, one pixel narrower with the flag 1 and at the final size with the flag 0,
/// so exactly one full layout runs at the final size. Written only by the windows' event handling,
/// on the host thread; read on the host thread.
extern unsigned char e_size;

} // namespace fltk
