#pragma once

class Fl_RGB_Image;

// The icons at the ends of the Compressor's curve frames: RGBA images, 20 pixels high, drawn once when
// the module is loaded. Host (toolkit) thread only, as every image a widget shows.
namespace orv {

/// A sine wave of one period over 21 × 20 pixels (the low-frequency end of the frequency curve).
Fl_RGB_Image& lowFrequencyIcon();
/// Two periods over 20 × 20 pixels (the high-frequency end).
Fl_RGB_Image& highFrequencyIcon();
/// An opaque black square of 20 × 20 (the dark end of the luminance curve).
Fl_RGB_Image& darkIcon();
/// An opaque white square of 20 × 20 (the light end).
Fl_RGB_Image& lightIcon();

} // namespace orv
