/*
 * Lets the user edit a curve by dragging its points on a ROOT pad inside an FLTK widget, and keeps
 * a spline through those points that eval() samples into a histogram. `points` is the master data,
 * in axis units and ordered by x; an edit changes it and then calls createSpline(), which rebuilds
 * the spline and asks for a redraw. Two x/y ranges are in play: the stored one, set by the
 * constructor and range(), and the pad's visible one, which subRange() can move without touching
 * the stored one. `selected` is an index into `points`, or -1, and links hovering, pressing,
 * dragging and releasing in handle().
 */
#include "toolkit/widgets/OrvCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "TCanvas.h"
#include "TH1.h"
#include "TSpline.h"

#include "image/utilities/json_spirit_helpers.h"
#include "toolkit/charts/TSpline1.h"
#include "toolkit/fltk/fl_draw_ext.h"

namespace {

// A point is hit when its pixel lies within this many pixels of the mouse on both axes.
constexpr int kHitDistance = 9;
// Growth of the inner area into the active area: the markers are 7 pixels wide, so a point on an
// edge can still be reached from just outside it.
constexpr int kActiveGrowLeftTop = 3;
// One more than the left and top value because eventInside() compares strictly on this side: both
// values reach three pixels past the edge coordinate, half a marker.
constexpr int kActiveGrowRightBottom = 4;
// Marker size of a point: a 7 × 7 pixel square.
constexpr float kMarkerSize = 0.8f;

// A ready-made curve, its points given as fractions of the stored range; curveType() scales them
// to axis units.
struct Preset {
    int linkage;
    std::vector<std::pair<double, double>> points;
};

// Several numbers share a shape, such as 4, 7, 10 and 13; curveType() keeps the number itself in
// `preset`, so they stay distinguishable. 6, 9 and 12 differ only in where the peak lies: at 0.2,
// 0.05 and 0.01 of the width.
Preset presetOf(int t)
{
    switch (t) {
    case 2:
        return {OrvCurves::kSpline, {{0.0, 0.0}, {1.0, 1.0}}};
    case 3:
        return {OrvCurves::kLine, {{0.0, 0.0}, {0.5, 1.0}, {1.0, 0.0}}};
    case 4:
    case 7:
    case 10:
    case 13:
        return {OrvCurves::kLine, {{0.0, 0.0}, {1.0, 1.0}}};
    case 5:
    case 8:
    case 11:
    case 14:
        return {OrvCurves::kLine, {{0.0, 1.0}, {1.0, 0.0}}};
    case 6:
        return {OrvCurves::kLine, {{0.0, 0.0}, {0.2, 1.0}, {1.0, 0.0}}};
    case 9:
        return {OrvCurves::kLine, {{0.0, 0.0}, {0.05, 1.0}, {1.0, 0.0}}};
    case 12:
        return {OrvCurves::kLine, {{0.0, 0.0}, {0.01, 1.0}, {1.0, 0.0}}};
    default: // 0, 1 and every value outside 0 … 14
        return {OrvCurves::kSpline, {{0.0, 1.0}, {1.0, 1.0}}};
    }
}

// The strict order also keeps the spans non-zero, which range() and subRange() rely on when they
// divide by the previous span. The finiteness tests catch infinite limits, which would pass the
// order test.
bool validRange(double x1, double y1, double x2, double y2)
{
    // Written so that NaN fails too.
    return x1 < x2 && y1 < y2 && std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) &&
           std::isfinite(y2);
}

} // namespace

// The marker style doubles as hover state: handle() compares it to decide whether a point gains or
// loses its highlight, so a new point has to start as normal.
DataPoint::DataPoint(double x, double y) : TMarker(x, y, kStyleNormal)
{
    SetMarkerColor(1);
    SetMarkerSize(kMarkerSize);
}

void OrvCurves::SplineDeleter::operator()(TSpline* s) const
{
    delete s; // TObject's operator delete: ROOT's allocator
}

OrvCurves::OrvCurves(int x, int y, int w, int h, const char* label) : Fl_TPad(x, y, w, h, label)
{
    SetFillStyle(0);
    box(FL_FLAT_BOX);
    // Has to come before curveType(), which resets the pad to the stored range and places the
    // preset's points in it.
    storedX1 = padX1();
    storedX2 = padX2();
    storedY1 = padY1();
    storedY2 = padY2();
    curveType(1);
    axis.SetNdivisions(510);
    axis.SetOption("+C");
    axis.SetLabelOffset(0.035f);
    axis.SetLabelSize(0.05f);
}

OrvCurves::~OrvCurves()
{
    // Leave no listed object behind in a pad that outlives this one's primitives.
    spline.reset();
}

double OrvCurves::padX1() const
{
    return PadtoX(GetUxmin());
}

double OrvCurves::padX2() const
{
    return PadtoX(GetUxmax());
}

double OrvCurves::padY1() const
{
    return PadtoY(GetUymin());
}

double OrvCurves::padY2() const
{
    return PadtoY(GetUymax());
}

void OrvCurves::paddings(int& top, int& right, int& bottom, int& left) const
{
    // Through the const overload: on a non-const object padding(int, …) with lvalues would pick
    // the setter and zero the paddings.
    Fl_TPad::padding(top, right, bottom, left);
}

// The size is made signed before 1 is taken off, so an empty curve gives -1 and not a huge
// unsigned number. Index -1 would then count as an end, so callers test `selected >= 0` first.
bool OrvCurves::isEnd(std::ptrdiff_t index) const
{
    return index == 0 || index == std::ptrdiff_t(points.size()) - 1;
}

// Uses the position of FLTK's current event. For a widget at x 0, 200 wide, with paddings of 20
// left and 10 right, event x from 17 to 193 counts as inside.
int OrvCurves::eventInside() const
{
    int top = 0, right = 0, bottom = 0, left = 0;
    paddings(top, right, bottom, left);
    const int ex = Fl::event_x();
    const int ey = Fl::event_y();
    const bool inside =
        x() + left - kActiveGrowLeftTop <= ex && ex < x() + w() - right + kActiveGrowRightBottom &&
        y() + top - kActiveGrowLeftTop <= ey && ey < y() + h() - bottom + kActiveGrowRightBottom;
    return inside ? 1 : 0;
}

// True while an inner point is selected and the mouse is outside the active area. The end points
// never qualify, so dragging cannot remove them.
bool OrvCurves::draggedOut() const
{
    return selected >= 0 && !isEnd(selected) && eventInside() == 0;
}

// The points that count at this moment: an inner point dragged out is skipped here but stays in
// `points` until the release, so bringing the mouse back restores it. The pointers refer into
// `points` and are invalid once it grows or shrinks. A single point is listed once.
std::vector<const DataPoint*> OrvCurves::activePoints() const
{
    std::vector<const DataPoint*> result;
    if (points.empty()) {
        return result;
    }
    const bool skipSelected = draggedOut();
    result.push_back(&points.front());
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        if (!(skipSelected && std::ptrdiff_t(i) == selected)) {
            result.push_back(&points[i]);
        }
    }
    if (points.size() > 1) {
        result.push_back(&points.back());
    }
    return result;
}

// Samples the spline at the bin centres: ten bins over [0, 1] are read at 0.05, 0.15 and so on up
// to 0.95. Underflow and overflow repeat their neighbouring bins, so lookups outside the axis
// continue the curve flat. Without a spline, h keeps its contents.
void OrvCurves::eval(TH1D& h) const
{
    if (!spline) {
        return;
    }
    const int n = h.GetNbinsX();
    for (int i = 1; i <= n; ++i) {
        h.SetBinContent(i, spline->Eval(h.GetBinCenter(i)));
    }
    h.SetBinContent(0, h.GetBinContent(1));
    h.SetBinContent(n + 1, h.GetBinContent(n));
}

// Normalised values are fractions of the visible range, not the stored one: with x limits -4 and
// 4, a point at 2 gives 0.75. A point currently dragged out is left out.
std::vector<DataPoint> OrvCurves::dataPoints(bool normalised) const
{
    std::vector<DataPoint> result;
    const double x1 = padX1(), x2 = padX2(), y1 = padY1(), y2 = padY2();
    for (const DataPoint* p : activePoints()) {
        result.push_back(*p);
        if (normalised) {
            result.back().SetX((p->GetX() - x1) / (x2 - x1));
            result.back().SetY((p->GetY() - y1) / (y2 - y1));
        }
    }
    return result;
}

// Takes the points in the given order without sorting, so the caller provides ascending x. The old
// selection index would point at an unrelated point and is dropped; `preset` becomes 0 because the
// curve no longer comes from a numbered shape.
void OrvCurves::dataPoints(const std::vector<DataPoint>& newPoints, bool normalised)
{
    const double x1 = padX1(), x2 = padX2(), y1 = padY1(), y2 = padY2();
    points.clear();
    for (const DataPoint& p : newPoints) {
        points.push_back(p);
        if (normalised) {
            points.back().SetX((x2 - x1) * p.GetX() + x1);
            points.back().SetY((y2 - y1) * p.GetY() + y1);
        }
    }
    selected = -1;
    preset = 0;
    createSpline();
}

void OrvCurves::pointLinkageType(PointLinkageType t)
{
    linkage = t;
    createSpline();
}

// Scales points and visible range by the same map from the old stored range to the new one, so a
// sub-range keeps its relative place. With stored x 0 to 10, visible 2 to 6 and a new range 0 to
// 20, the visible part becomes 4 to 12 and a point at 5 moves to 10. Invalid limits change
// nothing.
void OrvCurves::range(double x1, double y1, double x2, double y2)
{
    if (!validRange(x1, y1, x2, y2)) {
        return;
    }
    const double kx = (x2 - x1) / (storedX2 - storedX1);
    const double ky = (y2 - y1) / (storedY2 - storedY1);
    for (DataPoint& p : points) {
        p.SetX((p.GetX() - storedX1) * kx + x1);
        p.SetY((p.GetY() - storedY1) * ky + y1);
    }
    // Computed before Range() is called and before the stored limits are overwritten, because the
    // formulas need the old values of both.
    const double nx1 = (padX1() - storedX1) * kx + x1;
    const double nx2 = (padX2() - storedX1) * kx + x1;
    const double ny1 = (padY1() - storedY1) * ky + y1;
    const double ny2 = (padY2() - storedY1) * ky + y1;
    Range(nx1, ny1, nx2, ny2);
    axis.SetX1(nx2);
    axis.SetY1(ny1);
    axis.SetX2(nx2);
    axis.SetY2(ny2);
    axis.SetWmin(ny1);
    axis.SetWmax(ny2);
    storedX1 = x1;
    storedX2 = x2;
    storedY1 = y1;
    storedY2 = y2;
    createSpline();
}

void OrvCurves::rangeX(double x1, double x2)
{
    range(x1, padY1(), x2, padY2());
}

void OrvCurves::rangeY(double y1, double y2)
{
    range(padX1(), y1, padX2(), y2);
}

// Changes only the visible range and carries the points along in proportion. The stored range
// stays, so curveType() can return to it.
void OrvCurves::subRange(double x1, double y1, double x2, double y2)
{
    if (!validRange(x1, y1, x2, y2)) {
        return;
    }
    // Read before Range() replaces them; the points are mapped from these old limits.
    const double px1 = padX1(), px2 = padX2(), py1 = padY1(), py2 = padY2();
    for (DataPoint& p : points) {
        p.SetX((p.GetX() - px1) * (x2 - x1) / (px2 - px1) + x1);
        p.SetY((p.GetY() - py1) * (y2 - y1) / (py2 - py1) + y1);
    }
    Range(x1, y1, x2, y2);
    if (!points.empty()) {
        // Sets the ends exactly on the new limits, whatever rounding the mapping left and wherever
        // they were before.
        points.front().SetX(x1);
        points.back().SetX(x2);
    }
    // Just right of the world range, so that the axis line is not clipped away with the edge.
    axis.SetX1(x2 + 0.0001);
    axis.SetX2(x2 + 0.0001);
    createSpline();
}

// Replaces the points and ends any sub-range. With a stored x range of -4 to 4, the peak of preset
// 6 at 0.2 lands at 8 · 0.2 - 4 = -2.4.
void OrvCurves::curveType(CurveType t)
{
    preset = t;
    points.clear();
    const Preset p = presetOf(t);
    linkage = PointLinkageType(p.linkage);
    selected = -1;
    Range(storedX1, storedY1, storedX2, storedY2);
    for (const std::pair<double, double>& xy : p.points) {
        points.emplace_back((storedX2 - storedX1) * xy.first + storedX1,
                            (storedY2 - storedY1) * xy.second + storedY1);
    }
    createSpline();
}

void OrvCurves::loadParams(const json_spirit::Object& object, const std::string& key)
{
    const json_spirit::Value& value = json_spirit::find_value(object, key);
    if (value.is_null() || value.type() != json_spirit::array_type) {
        return;
    }
    const json_spirit::Array& array = value.get_array();
    // A curve needs two points, read in pairs; anything else is not a curve and is ignored whole.
    if (array.size() < 4 || array.size() % 2 != 0) {
        return;
    }
    // Collected apart from `points`, so that a bad entry found halfway leaves the present curve
    // untouched.
    std::vector<DataPoint> loaded;
    for (std::size_t i = 0; i < array.size(); i += 2) {
        const json_spirit::Value& vx = array[i];
        const json_spirit::Value& vy = array[i + 1];
        const bool numbers = (vx.type() == json_spirit::real_type || vx.type() == json_spirit::int_type) &&
                             (vy.type() == json_spirit::real_type || vy.type() == json_spirit::int_type);
        if (!numbers) {
            return;
        }
        // get_real() also converts an int value, so 1 and 1.0 load alike.
        const double x = vx.get_real();
        // Both splines need strictly ascending knots: equal x divide by zero.
        if (!loaded.empty() && !(loaded.back().GetX() < x)) {
            return;
        }
        loaded.emplace_back(x, vy.get_real());
    }
    dataPoints(loaded, true);
}

void OrvCurves::saveParams(json_spirit::Object& object, const std::string& key) const
{
    json_spirit::Array& array = json_spirit::add_array(object, key);
    // Stored as fractions in a flat list x, y, x, y, the layout loadParams() reads, so the shape
    // can be restored under other axis limits.
    for (const DataPoint& p : dataPoints(true)) {
        array.push_back(json_spirit::Value(p.GetX()));
        array.push_back(json_spirit::Value(p.GetY()));
    }
}

// Maps each point linearly from the first rectangle to the second; the first must have non-zero
// width and height. An x of 3 in 2 to 6 becomes 2 in 0 to 8.
void OrvCurves::transformDataPoints(std::vector<DataPoint>& pts, double x1, double y1, double x2, double y2,
                                    double nx1, double ny1, double nx2, double ny2)
{
    for (DataPoint& p : pts) {
        p.SetX((p.GetX() - x1) / (x2 - x1) * (nx2 - nx1) + nx1);
        p.SetY((p.GetY() - y1) / (y2 - y1) * (ny2 - ny1) + ny1);
    }
}

// The position must be that of the first point with a larger x, to keep the order. Inserting can
// move the whole vector, so the selection is kept as an index, taken from the returned iterator.
void OrvCurves::insertDataPoint(iterator position, double x, double y)
{
    const iterator inserted = points.insert(position, DataPoint(x, y));
    selected = inserted - points.begin();
}

// Must run after each change to the points, the linkage or the range. It takes its knots from
// activePoints(), so the curve already shows the effect of removing a point while it is dragged
// out. With fewer than two points there is no spline, and eval() and draw() skip it.
void OrvCurves::createSpline()
{
    std::vector<double> xs;
    std::vector<double> ys;
    for (const DataPoint* p : activePoints()) {
        xs.push_back(p->GetX());
        ys.push_back(p->GetY());
    }
    // The old spline leaves the pad's list before it is deleted.
    cd();
    Clear("");
    spline.reset();
    const int n = int(xs.size());
    if (n >= 2) {
        if (linkage == kSpline) {
            // "b2e2" with two zeros sets the second derivative to zero at both ends, giving a
            // natural spline.
            spline.reset(new TSpline3("Spline", xs.data(), ys.data(), n, "b2e2", 0, 0));
        } else {
            spline.reset(new TSpline1("Spline", xs.data(), ys.data(), n));
        }
    }
    GetCanvas()->cd();
    if (spline) {
        spline->SetMinimum(padY1());
        spline->SetMaximum(padY2());
        spline->SetNpx(w());
    }
    redraw();
}

void OrvCurves::draw()
{
    draw_label();
    draw_box();
    cd();
    // The pad lists objects by address, and edits can move the points in memory, so the list is
    // emptied and filled again on each draw. The order of the Draw() calls puts the markers above
    // the curve.
    Clear("");
    axis.Draw("");
    if (spline) {
        spline->Draw("same");
    }
    const std::vector<const DataPoint*> shown = activePoints();
    for (const DataPoint* p : shown) {
        // Draw() only lists the object; the pad never writes through the pointer.
        const_cast<DataPoint*>(p)->Draw();
    }
    Fl_TPad::draw();
    GetCanvas()->cd();
    // With free ends, the first and last point may lie away from the edges; horizontal lines at
    // their heights then join them to the inner area's sides. They are FLTK lines, so they come
    // after the pad has painted.
    if (!fixedEnds && !points.empty() && active_r()) {
        int top = 0, right = 0, bottom = 0, left = 0;
        paddings(top, right, bottom, left);
        const DataPoint& first = points.front();
        const DataPoint& last = points.back();
        fltk::fl_color(FL_BLACK, 255);
        fl_line(x() + left, y() + top + YtoPixel(first.GetY()), x() + left + XtoPixel(first.GetX()),
                y() + top + YtoPixel(first.GetY()));
        fl_line(x() + left + XtoPixel(last.GetX()), y() + top + YtoPixel(last.GetY()), x() + w() - right,
                y() + top + YtoPixel(last.GetY()));
    }
}

int OrvCurves::handle(int event)
{
    Fl_TPad::handle(event);
    int top = 0, right = 0, bottom = 0, left = 0;
    paddings(top, right, bottom, left);
    const double px1 = padX1(), px2 = padX2(), py1 = padY1(), py2 = padY2();
    const int mx = Fl::event_x() - x() - left;
    const int my = Fl::event_y() - y() - top;
    const double X = std::clamp(PixeltoX(mx), px1, px2);
    // PixeltoY() counts from the pad's bottom edge with negative values upwards, while `my` counts
    // down from the top. For a height of 100, `my` 0 becomes -100, the top. Clamping keeps edited
    // points within the visible range.
    const double Y = std::clamp(PixeltoY(my - int(GetWh())), py1, py2);
    // On the widget's own top window: the newest window need not be the one under the mouse.
    if (Fl_Window* win = window()) {
        if (eventInside()) {
            win->top_window()->cursor(FL_CURSOR_CROSS, FL_BLACK, FL_WHITE);
        } else {
            win->top_window()->cursor(FL_CURSOR_DEFAULT);
        }
    }

    switch (event) {
    case FL_ENTER:
        return 1;
    case FL_MOVE: {
        if (points.empty()) {
            return 1;
        }
        std::ptrdiff_t changed = -1;
        for (std::size_t i = 0; i < points.size(); ++i) {
            DataPoint& p = points[i];
            const int ppx = XtoPixel(p.GetX());
            const int ppy = YtoPixel(p.GetY());
            const bool hit = std::abs(ppx - mx) <= kHitDistance && std::abs(ppy - my) <= kHitDistance;
            if (hit && p.GetMarkerStyle() == DataPoint::kStyleNormal) {
                // At most one point is highlighted, the first hit in order. When the mouse jumps
                // from one point straight to another, this event only clears the old one and the
                // next move highlights the new one.
                if (selected < 0 && changed < 0) {
                    p.SetMarkerStyle(DataPoint::kStyleHighlighted);
                    changed = std::ptrdiff_t(i);
                }
            } else if (!hit && p.GetMarkerStyle() == DataPoint::kStyleHighlighted) {
                p.SetMarkerStyle(DataPoint::kStyleNormal);
                changed = std::ptrdiff_t(i);
            }
        }
        if (changed < 0) {
            return 1;
        }
        // If the changed point is the selected one, it has just lost its highlight and the
        // selection ends; otherwise it has just gained it.
        selected = selected == changed ? -1 : changed;
        redraw();
        sig_hover.emit();
        return 1;
    }
    case FL_PUSH: {
        if (points.empty()) {
            return 1;
        }
        if (selected >= 0) {
            DataPoint& p = points[std::size_t(selected)];
            const bool end = isEnd(selected);
            if (end) {
                // The range at the press is kept because each drag step of a fixed end changes the
                // visible range; measuring against the moving range would compound the shift.
                pressX1 = px1;
                pressX2 = px2;
            }
            p.SetY(Y);
            if (!(end && fixedEnds)) {
                p.SetX(X);
            }
            createSpline();
            sig_pointPressed.emit();
            return 1;
        }
        if (!(X > points.front().GetX())) {
            return 1;
        }
        // Finds the insertion place that keeps x ascending: with points at 0, 0.5 and 1, an X of
        // 0.7 goes before index 2. To the right of the last point nothing is found and nothing is
        // inserted.
        iterator p =
            std::find_if(points.begin() + 1, points.end(), [X](const DataPoint& q) { return X <= q.GetX(); });
        if (p != points.end()) {
            // A second point at the same x would give the spline two equal knots, so the existing
            // point is moved vertically instead.
            if (X == p->GetX()) {
                p->SetY(Y);
                selected = p - points.begin();
            } else {
                insertDataPoint(p, X, Y);
            }
            points[std::size_t(selected)].SetMarkerStyle(DataPoint::kStyleHighlighted);
        }
        createSpline();
        sig_pointPressed.emit();
        return 1;
    }
    case FL_DRAG: {
        if (selected < 0) {
            return 1;
        }
        const std::size_t i = std::size_t(selected);
        DataPoint& p = points[i];
        p.SetY(Y);
        const bool first = i == 0;
        const bool last = i + 1 == points.size();
        if (fixedEnds && (first || last)) {
            const int innerWidth = w() - left - right;
            if (innerWidth <= 0) {
                return 1;
            }
            const double s1 = pressX1, s2 = pressX2;
            // Uses the unclamped mouse position, so dragging outwards widens the range. With a
            // range of 0 to 10 at the press and 200 pixels, `mx` 40 gives f = 0.2 and a new left
            // limit of 2; for the right end, `mx` 240 gives 1.2 and a limit of 12.
            const double f = double(mx) / double(innerWidth);
            if (first) {
                const double m1 = s1 + f * (s2 - s1);
                if (m1 < s2) {
                    subRange(m1, py1, s2, py2);
                    sig_subRange.emit();
                }
            } else {
                const double m2 = s2 + (f - 1.0) * (s2 - s1);
                if (m2 > s1) {
                    subRange(s1, py1, m2, py2);
                    sig_subRange.emit();
                }
            }
            return 1;
        }
        // X must stay strictly between its neighbours, or the knots would lose their order; past a
        // neighbour, only y follows the mouse. The end points get a bound one unit beyond the
        // range, so they can still reach the limit itself.
        const double lo = first ? px1 - 1.0 : points[i - 1].GetX();
        const double hi = last ? px2 + 1.0 : points[i + 1].GetX();
        if (lo < X && X < hi) {
            p.SetX(X);
        }
        createSpline();
        sig_pointDragged.emit();
        return 1;
    }
    case FL_RELEASE:
        if (draggedOut()) {
            points.erase(points.begin() + selected);
            // Cleared before createSpline(): the mouse is still outside, so a leftover index would
            // make activePoints() skip the point that moved into the erased place.
            selected = -1;
        }
        preset = 0;
        createSpline();
        sig_editFinished.emit();
        return 1;
    case FL_LEAVE:
        if (selected >= 0) {
            points[std::size_t(selected)].SetMarkerStyle(DataPoint::kStyleNormal);
            selected = -1;
            redraw();
        }
        return 1;
    default:
        return 0;
    }
}
