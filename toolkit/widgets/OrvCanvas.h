#pragma once

/// The common base of the program's two picture widgets: the size of the content they show (for the
/// plug-in, the document's filter rectangle), set by the owner. A width of 0 means that there is no
/// content, and the widgets then ignore the mouse. Host thread only.
class OrvCanvas {
public:
    /// A rectangle in window coordinates: left, top, width and height in pixels.
    struct Area {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
    };

    OrvCanvas() = default;
    virtual ~OrvCanvas();
    OrvCanvas(const OrvCanvas&) = delete;
    OrvCanvas& operator=(const OrvCanvas&) = delete;

    /// Content size in content pixels; 0 × 0 until the owner sets it.
    int contentWidth = 0;
    int contentHeight = 0;
};
