#pragma once

#include <sigc++/sigc++.h>

#include "toolkit/fltk/Fl_Widget.h"
#include "toolkit/widgets/OrvCanvas.h"

/// The overview widget: the whole content fitted into the widget, with a selection box that marks the
/// part the preview shows. A left click places the box centred on the mouse; a right click inside the
/// box starts moving it (it then follows the mouse) and a second one ends the move; a right click
/// outside a shown box hides it. The scrolling canvas moves the box through selection_x(),
/// selection_y() and selection_size().
///
/// The widget does not draw the content: a subclass's draw() paints `contentArea` and calls
/// draw_selection_box() (after erase_selection_box() at its start).
///
/// Host thread only.
class OrvCanvasNavigator : public fltk::Fl_Widget, public OrvCanvas {
public:
    /// The selection in fractions of the content: left and top edge, width and height. Not clamped
    /// when it is set or emitted; draw_selection_box() clamps it.
    struct Selection {
        double left = 0.0;
        double top = 0.0;
        double width = 0.0;
        double height = 0.0;
    };

    /// The widget at (x, y) of size w × h, content size 0, not moving, no box shown, selection 0.
    OrvCanvasNavigator(int x, int y, int w, int h, const char* label = nullptr);
    ~OrvCanvasNavigator() override;

    /// Fits the content into the inner area (widget minus box insets), keeping its proportions in
    /// integer pixels, and centres it there. The argument is not used. Nothing without content
    /// (`contentWidth` 0). The owner calls it after setting the content size.
    void scale(double);

    /// Mouse handling: placing, moving and hiding the box, and the cursor (a hand over the content).
    /// \retval 1 for the mouse events it uses over the content area, else 0.
    int handle(int event) override;
    /// Moves and resizes the widget, re-centres `contentArea` keeping its size, emits `sig_resized`.
    void resize(int x, int y, int w, int h) override;

    /// Sets the selection's left edge; damages the widget when the value changes.
    void selection_x(double left);
    /// Sets the selection's top edge; damages the widget when the value changes.
    void selection_y(double top);
    /// Sets the selection's width and height; damages the widget when either changes.
    void selection_size(double w, double h);

    /// Clamps the stored selection (width and height to [0, 1], left to [0, 1 − width], top to
    /// [0, 1 − height]) and draws it as FLTK's overlay rectangle over `contentArea`, clipped to the
    /// inner area. Inside the window's own draw() it draws where the window is being drawn (for a
    /// double-buffered window, the back buffer that is copied to the screen afterwards); elsewhere
    /// it makes the window current first. Without a shown window it only clamps.
    void draw_selection_box();
    /// Removes the overlay rectangle, restoring what was under it (same drawing target as
    /// draw_selection_box()). Nothing without a shown window.
    void erase_selection_box();

protected:
    /// Paints the content into `contentArea`; provided by the picture widget.
    void draw() override = 0;

public:
    /// Where the content is drawn, in window coordinates; set by scale(), re-centred by resize().
    OrvCanvas::Area contentArea;
    /// True while the box follows the mouse (between two right clicks inside it).
    bool moving = false;

private:
    int pressedButton = 0; // the mouse button of the last press
    int mouseX = 0;        // the last mouse position, in window coordinates
    int mouseY = 0;

public:
    /// The selection, meaningful once the owner or the user has set it.
    Selection selection;
    /// True while the selection box is shown.
    bool boxShown = false;

    /// The box's left and top edge: when it is placed, at every step while it is moved and when a
    /// move ends.
    sigc::signal<void, double, double> sig_selectionMoved;
    /// When the box is placed.
    sigc::signal<void> sig_boxShown;
    /// When a right click outside the box hides it.
    sigc::signal<void> sig_boxHidden;
    /// At the end of resize().
    sigc::signal<void> sig_resized;
    /// When the box is placed and when a move ends: the user has chosen a new view.
    sigc::signal<void> sig_selectionDone;

private:
    /// Inner area (widget minus box insets).
    OrvCanvas::Area inner() const;
    /// Centres a content area of `contentArea`'s size in the inner area.
    void centreContent();
    /// Centres the box on the last mouse position.
    void centreBoxOnMouse();
    /// Sets the cursor of the widget's window, when it has a shown one.
    void setCursor(Fl_Cursor cursor);
    /// Makes the widget's window the drawing target unless it already is; false without a shown
    /// window.
    bool beginDrawing();
};
