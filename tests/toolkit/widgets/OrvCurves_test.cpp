#include "toolkit/widgets/OrvCurves.h"

#include <cmath>
#include <ios>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TCanvas.h"
#include "TH1.h"
#include "curvePoints.h"
#include "json_spirit_value.h"

#include "image/utilities/json_spirit_helpers.h"
#include "toolkit/charts/Fl_TApplication.h"

// The curve model without a display: presets, evaluation, ranges and the parameter-tree format.

namespace {

using testutil::expectPoints;
using testutil::Points;
using testutil::pointsOf;

std::vector<DataPoint> dataPointsOf(const Points& points)
{
    std::vector<DataPoint> result;
    for (const std::pair<double, double>& p : points) {
        result.emplace_back(p.first, p.second);
    }
    return result;
}

class OrvCurvesTest : public ::testing::Test {
protected:
    OrvCurvesTest()
    {
        tapp.canvas()->cd();
        curve.reset(new OrvCurves(0, 0, 275, 200));
        curve->padding(10, 20, 20, 20);
    }
    ~OrvCurvesTest() override { tapp.canvas()->cd(); }

    std::unique_ptr<OrvCurves> curve;
};

struct PresetCase {
    const char* what;
    int type;
    Points points; // on the range x −6 … 3, y −8 … 2
    OrvCurves::PointLinkageType linkage;
};

// A wrong table row, a missing default for values outside 0 … 14, or points left in the unit square
// instead of mapped to the stored range each fail a row.
const PresetCase kPresets[] = {
    {"0: line at the top", 0, {{-6, 2}, {3, 2}}, OrvCurves::kSpline},
    {"1: line at the top", 1, {{-6, 2}, {3, 2}}, OrvCurves::kSpline},
    {"2: rising diagonal", 2, {{-6, -8}, {3, 2}}, OrvCurves::kSpline},
    {"3: tent", 3, {{-6, -8}, {-1.5, 2}, {3, -8}}, OrvCurves::kLine},
    {"4: rising line", 4, {{-6, -8}, {3, 2}}, OrvCurves::kLine},
    {"13: rising line", 13, {{-6, -8}, {3, 2}}, OrvCurves::kLine},
    {"5: falling line", 5, {{-6, 2}, {3, -8}}, OrvCurves::kLine},
    {"14: falling line", 14, {{-6, 2}, {3, -8}}, OrvCurves::kLine},
    {"6: peak at 0.2", 6, {{-6, -8}, {9 * 0.2 - 6, 2}, {3, -8}}, OrvCurves::kLine},
    {"9: peak at 0.05", 9, {{-6, -8}, {9 * 0.05 - 6, 2}, {3, -8}}, OrvCurves::kLine},
    {"12: peak at 0.01", 12, {{-6, -8}, {9 * 0.01 - 6, 2}, {3, -8}}, OrvCurves::kLine},
    {"15: outside the table", 15, {{-6, 2}, {3, 2}}, OrvCurves::kSpline},
    {"-1: outside the table", -1, {{-6, 2}, {3, 2}}, OrvCurves::kSpline},
};

TEST_F(OrvCurvesTest, PresetsAreMappedToTheStoredRange)
{
    curve->range(-6, -8, 3, 2);
    for (const PresetCase& c : kPresets) {
        SCOPED_TRACE(c.what);
        curve->pointLinkageType(c.linkage == OrvCurves::kLine ? OrvCurves::kSpline : OrvCurves::kLine);
        curve->curveType(c.type);
        expectPoints(pointsOf(*curve, false), c.points);
        EXPECT_EQ(curve->pointLinkageType(), c.linkage);
    }
}

TEST_F(OrvCurvesTest, SavedPresetIsInTheUnitSquare)
{
    // Saving the user coordinates instead of the unit square writes [-6, -8, 3, 2].
    curve->range(-6, -8, 3, 2);
    curve->curveType(2);
    json_spirit::Object object;
    curve->saveParams(object, "Curve");
    const json_spirit::Value& saved = json_spirit::find_value(object, "Curve");
    ASSERT_EQ(saved.type(), json_spirit::array_type);
    const json_spirit::Array expected = {json_spirit::Value(0.0), json_spirit::Value(0.0),
                                         json_spirit::Value(1.0), json_spirit::Value(1.0)};
    EXPECT_EQ(saved.get_array(), expected);
}

struct EvalCase {
    const char* what;
    int type;
    int bins;
    double lo, hi;
    std::vector<double> expected; // underflow, bins 1 … n, overflow
};

// The curve must be read at the bin centres (not the low edges), the underflow and overflow must
// copy the first and last bins (not stay 0 or take the curve beyond the range), and the straight
// linkage must extrapolate along its end segments.
const EvalCase kEvals[] = {
    {"diagonal spline, four bins", 2, 4, 0, 1, {0.125, 0.125, 0.375, 0.625, 0.875, 0.875}},
    {"tent of straight lines", 3, 4, 0, 1, {0.25, 0.25, 0.75, 0.75, 0.25, 0.25}},
    {"straight line beyond its ends", 4, 3, -1, 2, {-0.5, -0.5, 0.5, 1.5, 1.5}},
    {"flat line", 1, 2, 0, 1, {1, 1, 1, 1}},
};

TEST_F(OrvCurvesTest, EvalFillsBinCentresAndCopiesTheEnds)
{
    for (const EvalCase& c : kEvals) {
        SCOPED_TRACE(c.what);
        curve->curveType(c.type);
        TH1D h("eval", "", c.bins, c.lo, c.hi);
        curve->eval(h);
        for (int i = 0; i <= c.bins + 1; ++i) {
            SCOPED_TRACE("bin " + std::to_string(i));
            EXPECT_EQ(h.GetBinContent(i), c.expected[std::size_t(i)]) << std::hexfloat << h.GetBinContent(i);
        }
    }
}

TEST_F(OrvCurvesTest, SaveThenLoadKeepsThePoints)
{
    // Spans of 8 and 10 keep these unit-square values exact through the mapping both ways; a load
    // that skips the mapping, swaps x and y or drops a point fails.
    const Points unit = {{0, 0.25}, {0.125, 0.5}, {0.375, 0.875}, {1, 0.75}};
    curve->range(-6, -8, 2, 2);
    curve->dataPoints(dataPointsOf(unit), true);
    expectPoints(pointsOf(*curve, false), {{-6, -5.5}, {-5, -3}, {-3, 0.75}, {2, -0.5}});
    json_spirit::Object object;
    curve->saveParams(object, "Curve");

    tapp.canvas()->cd();
    OrvCurves other(0, 0, 275, 200);
    other.range(-6, -8, 2, 2);
    other.loadParams(object, "Curve");
    expectPoints(pointsOf(other, true), unit);
    expectPoints(pointsOf(other, false), pointsOf(*curve, false));
}

json_spirit::Array numbers(const std::vector<double>& values)
{
    json_spirit::Array array;
    for (double v : values) {
        array.push_back(json_spirit::Value(v));
    }
    return array;
}

struct RejectCase {
    const char* what;
    json_spirit::Value value;
};

TEST_F(OrvCurvesTest, ArraysThatAreNoCurveLeaveItUnchanged)
{
    // Each would give the splines fewer than two knots, a half point, a non-number read as 0 or a
    // throw, or knots that are not ascending (a division by zero in the splines).
    const RejectCase cases[] = {
        {"not an array", json_spirit::Value("0, 0, 1, 1")},
        {"empty", json_spirit::Value(json_spirit::Array())},
        {"one point", json_spirit::Value(numbers({0.5, 0.5}))},
        {"odd count", json_spirit::Value(numbers({0, 0, 1, 1, 0.5}))},
        {"a string element", json_spirit::Value(json_spirit::Array{0.0, 0.0, 1.0, "1"})},
        {"a null element", json_spirit::Value(json_spirit::Array{0.0, 0.0, json_spirit::Value(), 1.0})},
        {"a nested array", json_spirit::Value(json_spirit::Array{0.0, 0.0, numbers({1}), 1.0})},
        {"a boolean element", json_spirit::Value(json_spirit::Array{0.0, 0.0, 1.0, true})},
        {"equal x", json_spirit::Value(numbers({0.5, 0, 0.5, 1}))},
        {"descending x", json_spirit::Value(numbers({1, 0, 0, 1}))},
    };
    curve->range(-6, -8, 3, 2);
    curve->curveType(3);
    const Points before = pointsOf(*curve, false);
    for (const RejectCase& c : cases) {
        SCOPED_TRACE(c.what);
        json_spirit::Object object;
        object.emplace_back("Curve", c.value);
        curve->loadParams(object, "Curve");
        expectPoints(pointsOf(*curve, false), before);
        EXPECT_EQ(curve->pointLinkageType(), OrvCurves::kLine);
    }
    json_spirit::Object absent;
    absent.emplace_back("Other", json_spirit::Value(numbers({0, 0, 1, 1})));
    curve->loadParams(absent, "Curve");
    expectPoints(pointsOf(*curve, false), before);
}

TEST_F(OrvCurvesTest, IntegerElementsAreNumbers)
{
    // A hand-written file holds 0 and 1 as integers; refusing them would drop a valid curve.
    json_spirit::Object object;
    object.emplace_back("Curve", json_spirit::Value(json_spirit::Array{0, 1, 1, 0}));
    curve->range(-6, -8, 3, 2);
    curve->loadParams(object, "Curve");
    expectPoints(pointsOf(*curve, false), {{-6, 2}, {3, -8}});
}

TEST_F(OrvCurvesTest, RangeKeepsASubRangeAsTheSameFraction)
{
    curve->curveType(2);
    curve->subRange(0.25, 0, 0.75, 1);
    EXPECT_EQ(curve->GetUxmin(), 0.25);
    EXPECT_EQ(curve->GetUxmax(), 0.75);
    // Unit range → x 0 … 2, y 0 … 10: the sub-range 1/4 … 3/4 becomes 0.5 … 1.5.
    curve->range(0, 0, 2, 10);
    EXPECT_EQ(curve->GetUxmin(), 0.5);
    EXPECT_EQ(curve->GetUxmax(), 1.5);
    expectPoints(pointsOf(*curve, false), {{0.5, 0}, {1.5, 10}});
    // A preset shows the stored range again.
    curve->curveType(2);
    EXPECT_EQ(curve->GetUxmin(), 0.0);
    EXPECT_EQ(curve->GetUxmax(), 2.0);
    expectPoints(pointsOf(*curve, false), {{0, 0}, {2, 10}});
}

TEST_F(OrvCurvesTest, EmptyOrReversedRangesChangeNothing)
{
    // A division by a zero span would turn every point into NaN or infinity.
    curve->range(-6, -8, 3, 2);
    curve->curveType(3);
    const Points before = pointsOf(*curve, false);
    const struct {
        const char* what;
        double x1, y1, x2, y2;
    } cases[] = {
        {"empty x", 1, -8, 1, 2},
        {"reversed x", 3, -8, -6, 2},
        {"empty y", -6, 2, 3, 2},
        {"NaN", -6, -8, std::nan(""), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        curve->range(c.x1, c.y1, c.x2, c.y2);
        curve->subRange(c.x1, c.y1, c.x2, c.y2);
        expectPoints(pointsOf(*curve, false), before);
        EXPECT_EQ(curve->GetUxmin(), -6.0);
        EXPECT_EQ(curve->GetUxmax(), 3.0);
    }
    // The stored range stayed usable: a later range still rescales from it.
    curve->range(0, 0, 9, 10);
    expectPoints(pointsOf(*curve, false), {{0, 0}, {4.5, 10}, {9, 0}});
}

} // namespace
