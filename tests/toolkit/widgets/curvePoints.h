#pragma once

#include <cstddef>
#include <ios>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/widgets/OrvCurves.h"

// Curve points as plain pairs, for the curve editor's tests.
namespace testutil {

using Points = std::vector<std::pair<double, double>>;

/// The curve's points (dataPoints) as (x, y) pairs.
inline Points pointsOf(const OrvCurves& curve, bool normalised)
{
    Points result;
    for (const DataPoint& p : curve.dataPoints(normalised)) {
        result.emplace_back(p.GetX(), p.GetY());
    }
    return result;
}

/// Compares the points exactly, printing mismatches in hexadecimal.
inline void expectPoints(const Points& actual, const Points& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_EQ(actual[i].first, expected[i].first) << std::hexfloat << actual[i].first;
        EXPECT_EQ(actual[i].second, expected[i].second) << std::hexfloat << actual[i].second;
    }
}

} // namespace testutil
