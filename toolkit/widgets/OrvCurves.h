#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <sigc++/sigc++.h>

#include "TGaxis.h"
#include "TMarker.h"
#include "json_spirit_value.h"

#include "toolkit/charts/Fl_TPad.h"

class TH1D;
class TSpline;

/// One control point of a curve, laid out and copied as a ROOT marker: x and y in the curve's user
/// coordinates, marker colour 1 (black), style 25 (open square; 21, filled, while highlighted) and
/// size 0.8 (a 7 × 7 pixel square). Drawing it puts its marker at (x, y) into the current pad.
///
/// Host thread only.
class DataPoint : public TMarker {
public:
    /// Marker style of a point at rest (open square).
    static constexpr int kStyleNormal = 25;
    /// Marker style of the highlighted point (filled square).
    static constexpr int kStyleHighlighted = 21;

    DataPoint() : DataPoint(0.0, 0.0) {}
    DataPoint(double x, double y);

    const char* ClassName() const override { return "DataPoint"; }
};

/// An interactive curve editor drawn by ROOT into a chart pad: control points (ascending x) joined
/// by a natural cubic spline or by straight segments, a vertical axis at the right edge, and mouse
/// editing (moving near a point highlights it; a press moves the highlighted point to the mouse or
/// inserts a new one; a drag moves it; a release outside the plotting area deletes an interior
/// point).
///
/// With `fixedEnds` the end points sit on the edges of the x range shown, and dragging one of them
/// shows another x range (a sub-range of the stored range) instead of moving it; without, the end
/// points move like interior points and horizontal lines continue the curve to both edges.
///
/// Active area (mouse tests): the inner area grown by 3 pixels at the left and top and 4 at the
/// right and bottom. While the selected point is an interior point and the mouse of the most recent
/// event lies outside it, the point is "dragged out": left out of the drawing, of the spline and of
/// dataPoints(bool), and deleted by the release.
///
/// Degenerate requests are refused and change nothing: range() and subRange() with an empty,
/// reversed or non-finite range (ROOT refuses such a pad range too).
///
/// Like every ROOT object it is allocated through TObject's allocator. Toolkit thread only.
class OrvCurves : public Fl_TPad {
public:
    /// How the points are linked; the values are those the panels save and show.
    enum PointLinkageType { kLine = 0, kSpline = 1 };
    /// A preset number, 0 to 14 (see curveType()); other values install preset 0.
    using CurveType = int;
    using iterator = std::vector<DataPoint>::iterator;

    /// The pad (x, y, w, h, label), hollow, box `FL_FLAT_BOX`, stored range (0, 1) × (0, 1), preset
    /// 1 (a horizontal line at the top, spline linkage), `fixedEnds` true; the axis has 510
    /// divisions, option "+C", label offset 0.035 and size 0.05, and gets its place at the first
    /// range() call. The shared canvas must be ROOT's current pad.
    OrvCurves(int x, int y, int w, int h, const char* label = nullptr);
    OrvCurves(const OrvCurves&) = delete;
    OrvCurves& operator=(const OrvCurves&) = delete;
    ~OrvCurves() override;

    const char* ClassName() const override { return "OrvCurves"; }

    /// Fills bins 1 … n of h with the curve's value at each bin centre, then the underflow with bin
    /// 1's content and the overflow with bin n's. Leaves h unchanged while the curve has fewer than
    /// two points (there is no spline then).
    void eval(TH1D& h) const;

    /// Copy of the points in order, without a dragged-out point; with normalised, mapped from the
    /// pad's current range to the unit square.
    std::vector<DataPoint> dataPoints(bool normalised) const;
    /// Replaces the points by a copy of points (ascending x expected), mapped from the unit square
    /// to the pad's current range when normalised; no selection, preset 0, spline rebuilt. Fewer
    /// than two points leave the curve without a spline (nothing drawn or evaluated).
    void dataPoints(const std::vector<DataPoint>& points, bool normalised);

    /// Sets the linkage and rebuilds the spline.
    void pointLinkageType(PointLinkageType t);
    PointLinkageType pointLinkageType() const { return linkage; }

    /// New full range: the points and the pad's range (so a sub-range too) are rescaled with it,
    /// the axis goes to the new right edge with values y1 … y2, the spline is rebuilt. Needs x1 <
    /// x2 and y1 < y2 (finite); otherwise nothing changes.
    void range(double x1, double y1, double x2, double y2);
    /// range(x1, py1, x2, py2) with the pad's current y range.
    void rangeX(double x1, double x2);
    /// range(px1, y1, px2, y2) with the pad's current x range.
    void rangeY(double y1, double y2);
    /// Shows the sub-range (x1, y1) … (x2, y2): the points are mapped from the pad's range into it,
    /// the end points get x1 and x2 exactly, the axis moves just right of x2; the stored range stays.
    /// Needs x1 < x2 and y1 < y2 (finite); otherwise nothing changes.
    void subRange(double x1, double y1, double x2, double y2);

    /// Installs preset t (points given in the unit square, mapped to the stored range, which the
    /// pad shows again), clears the selection and rebuilds the spline. The axis is not moved.
    void curveType(CurveType t);

    /// Reads the points from the flat array of numbers [x0, y0, x1, y1, …] (unit square of the
    /// pad's current range) under key. An absent key leaves the curve as it is; so does an array
    /// that is not a curve: not an array, fewer than two points, an odd count, an element that is
    /// not a number, or x not strictly ascending.
    void loadParams(const json_spirit::Object& object, const std::string& key);
    /// Appends under key the array [x0, y0, x1, y1, …] of dataPoints(true), as reals.
    void saveParams(json_spirit::Object& object, const std::string& key) const;

    /// 1 when the mouse position of the most recent event is inside the active area, else 0.
    int eventInside() const;
    /// Maps the points' x linearly from [x1, x2] to [nx1, nx2] and y from [y1, y2] to [ny1, ny2].
    static void transformDataPoints(std::vector<DataPoint>& points, double x1, double y1, double x2,
                                    double y2, double nx1, double ny1, double nx2, double ny2);
    /// Inserts a point (x, y) before position (an iterator into the points) and selects it.
    void insertDataPoint(iterator position, double x, double y);
    /// Rebuilds the spline from the points (a dragged-out point left out) and redraws.
    void createSpline();

    /// Mouse editing; returns 1 for `FL_ENTER`, `FL_MOVE`, `FL_PUSH`, `FL_DRAG`, `FL_RELEASE` and
    /// `FL_LEAVE`, 0 for every other event. Sets the cross-hair cursor on the widget's top window
    /// while the mouse is inside the active area, the default cursor otherwise.
    int handle(int event) override;

    /// When true (after construction), the end points keep their x on the edges of the x range and
    /// dragging one changes the x sub-range shown.
    bool fixedEnds = true;

    /// The highlight changed (a point lit or went out).
    sigc::signal<void> sig_hover;
    /// A press moved the selected point or inserted one.
    sigc::signal<void> sig_pointPressed;
    /// A drag moved a point (not emitted for a pinned end point).
    sigc::signal<void> sig_pointDragged;
    /// The mouse was released: the edit is complete.
    sigc::signal<void> sig_editFinished;
    /// A pinned end point was dragged: the x range shown changed.
    sigc::signal<void> sig_subRange;

protected:
    /// Label, box, then ROOT paints axis, spline and markers; without `fixedEnds`, black lines
    /// continue the curve to both edges of the inner area.
    void draw() override;

private:
    struct SplineDeleter {
        void operator()(TSpline* spline) const;
    };

    double padX1() const;
    double padX2() const;
    double padY1() const;
    double padY2() const;
    void paddings(int& top, int& right, int& bottom, int& left) const;
    bool isEnd(std::ptrdiff_t index) const;
    bool draggedOut() const;
    /// The points in the order the spline and the drawing take them: first, every interior point
    /// except a dragged-out one, last.
    std::vector<const DataPoint*> activePoints() const;

    std::vector<DataPoint> points;
    std::ptrdiff_t selected = -1; // index into points; −1: none
    CurveType preset = 0;
    PointLinkageType linkage = kSpline;
    std::unique_ptr<TSpline, SplineDeleter> spline;
    TGaxis axis;
    // The pad's x range when an end point was pressed.
    double pressX1 = 0.0;
    double pressX2 = 1.0;
    // The curve's full range in user coordinates.
    double storedX1 = 0.0;
    double storedX2 = 1.0;
    double storedY1 = 0.0;
    double storedY2 = 1.0;
};
