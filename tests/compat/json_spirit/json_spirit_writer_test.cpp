/*
 * Checks the text that `json_spirit::write_formatted` produces and that the reader gets the same
 * tree back from it. Some tests compare the exact text, since layout and number format are part of
 * what is fixed here. Others write a tree, read it again and compare the two values, which brings
 * the reader into the test as well. Non-finite numbers are the exception to the round trip: they
 * are dropped or replaced, depending on where they stand.
 */
#include "json_spirit_writer.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "json_spirit_reader.h"

namespace {

using json_spirit::Array;
using json_spirit::Object;
using json_spirit::Pair;
using json_spirit::Value;

std::string written(const Value& v)
{
    std::ostringstream os;
    json_spirit::write_formatted(v, os);
    return os.str();
}

// Uses `EXPECT_TRUE` because the fatal `ASSERT` macros return without a value and do not compile
// in a function that returns one. After a failed read the caller gets a default `Value`, and its
// own comparison then fails too.
Value reread(const std::string& text)
{
    std::istringstream is(text);
    Value v;
    EXPECT_TRUE(json_spirit::read(is, v)) << text;
    return v;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(JsonSpiritWriterTest, WritesTheIndentedLayout)
{
    Object inner{Pair("Active", "Compressor"), Pair("Curve", Array{0.0, 1.0}), Pair("Empty", Object())};
    const Object root{Pair("dialog_x", 10),    Pair("load", true),     Pair("scale", 1.0),
                      Pair("profile", "/a b"), Pair("Nimbrel", inner), Pair("list", Array()),
                      Pair("none", Value())};
    // Reals carry 17 significant digits, so 1.0 has sixteen zeros after the point, while the
    // integer 10 has no point at all. Empty containers still put their closing bracket on a line
    // of its own.
    EXPECT_EQ(written(root), "{\n"
                             "    \"dialog_x\" : 10,\n"
                             "    \"load\" : true,\n"
                             "    \"scale\" : 1.0000000000000000,\n"
                             "    \"profile\" : \"/a b\",\n"
                             "    \"Nimbrel\" : {\n"
                             "        \"Active\" : \"Compressor\",\n"
                             "        \"Curve\" : [\n"
                             "            0.0000000000000000,\n"
                             "            1.0000000000000000\n"
                             "        ],\n"
                             "        \"Empty\" : {\n"
                             "        }\n"
                             "    },\n"
                             "    \"list\" : [\n"
                             "    ],\n"
                             "    \"none\" : null\n"
                             "}");
}

struct RealCase {
    const char* what;
    double value;
    const char* text;
};

// Without showpoint 1.0 would be written "1" and read back as an integer; with fewer than 17
// digits 0.1 + 0.2 would come back as a different double.
const RealCase kReals[] = {
    {"whole number", 2.0, "2.0000000000000000"},
    {"tenth", 0.1, "0.10000000000000001"},
    {"sum that needs 17 digits", 0.1 + 0.2, "0.30000000000000004"},
    {"large", 1e300, "1.0000000000000001e+300"},
    {"seventeen integer digits", 1e16, "10000000000000000.0"},
    {"just below the exponent form", 99999999999999984.0, "99999999999999984.0"},
    {"small", 2.5e-7, "2.4999999999999999e-07"},
    {"negative zero", -0.0, "-0.0000000000000000"},
    {"NaN at the top", kNaN, "0.0000000000000000"},
    {"infinity at the top", kInf, "1.7976931348623157e+308"},
};

// Each number is compared as text first, then read back. 1e16 already uses its 17 digits before
// the point, and the expected text still ends in ".0", without which the reader would return an
// integer.
TEST(JsonSpiritWriterTest, RealsKeepAPointAndEveryBit)
{
    for (const RealCase& c : kReals) {
        SCOPED_TRACE(c.what);
        const std::string text = written(Value(c.value));
        EXPECT_EQ(text, c.text);
        const Value back = reread(text);
        EXPECT_EQ(back.type(), json_spirit::real_type);
        // NaN and infinity are written as substitutes, 0 and the largest double, so equality with
        // the original is asked of finite values only. The kind must be real in either case.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(back.get_real(), c.value);
            // Needed besides the equality check because -0.0 == 0.0 is true, so a lost minus sign
            // would go unnoticed.
            EXPECT_EQ(std::signbit(back.get_real()), std::signbit(c.value));
        }
    }
}

TEST(JsonSpiritWriterTest, NeverWritesANonFiniteNumber)
{
    // An object drops the pair, so the reader keeps its own setting; an array keeps its length,
    // because curve points are read in pairs by position.
    const Object root{Pair("Black", kNaN),
                      Pair("White", 1.5),
                      Pair("High", kInf),
                      Pair("Low", -kInf),
                      Pair("Curve", Array{0.0, kNaN, kInf, -kInf}),
                      Pair("Last", kNaN)};
    const std::string text = written(root);
    // These searches work because no key or string in the tree contains "nan" or "inf" in lower
    // case.
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    // Of six pairs two remain. In the array, NaN became 0 and the infinities became the largest
    // double with their sign, so all four positions are still there.
    const Object expected{Pair("White", 1.5),
                          Pair("Curve", Array{0.0, 0.0, std::numeric_limits<double>::max(),
                                              -std::numeric_limits<double>::max()})};
    EXPECT_EQ(reread(text), Value(expected)) << text;

    // Dropping the only pair must leave a valid empty object, with no stray comma or blank entry.
    EXPECT_EQ(written(Object{Pair("Black", kNaN)}), "{\n}");
}

TEST(JsonSpiritWriterTest, EveryByteOfAStringSurvives)
{
    std::string bytes;
    // The counter is an `int` because an 8-bit one could never reach 256, and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    const std::string text = written(Value(bytes));
    EXPECT_NE(text.find("\\u0001"), std::string::npos) << "control bytes are escaped";
    EXPECT_NE(text.find("\\t\\n\\u000B\\f\\r"), std::string::npos);
    EXPECT_NE(text.find("\xe9"), std::string::npos) << "other bytes are written as they are";
    EXPECT_EQ(reread(text), Value(bytes));
}

// Uses a nested tree shaped like stored settings, with traits that are easily lost: "Zenith"
// twice, a Latin-1 byte and quotes in a path, negative integers, and whole-number reals next to
// integers.
TEST(JsonSpiritWriterTest, PreferencesTreeRoundTrips)
{
    Object postProcessing{
        Pair("Black", -3.25),       Pair("White", 4.0),
        Pair("Saturation", 1.0),    Pair("Curve", Array{0.0, 0.0, 0.5, 0.61803398874989479, 1.0, 1.0}),
        Pair("LeftAxisScaling", 1), Pair("CurvePL", 0)};
    Object compressor{Pair("ToneMapping", Object{Pair("Compression", 0.1), Pair("Smoothing", 12),
                                                 Pair("ContrastActive", "yes")}),
                      Pair("PostProcessing", postProcessing)};
    Object nimbrel{Pair("Active", "Compressor"),
                   Pair("Simplex", Object{Pair("PostProcessing", postProcessing)}),
                   Pair("Compressor", compressor)};
    const Object root{Pair("dialog_x", 120),
                      Pair("dialog_y", -4),
                      Pair("dialog_w", 1000),
                      Pair("dialog_h", 665),
                      Pair("load", 1),
                      Pair("scale", 2.0),
                      Pair("profile", "/home/r\xe9mi/My \"Profiles\"/sRGB.icc"),
                      Pair("360 Pano", 0),
                      Pair("Zenith", 1),
                      Pair("Nadir", 0),
                      Pair("Zenith", 2),
                      Pair("Nimbrel", nimbrel)};
    const std::string text = written(root);
    const Value back = reread(text);
    // Deep equality covers order, duplicates, kinds (2.0 stays a real, 1 an integer) and bytes.
    EXPECT_EQ(back, Value(root)) << text;
    // Writing the reread tree must reproduce the text exactly, so saving settings repeatedly does
    // not make them drift.
    EXPECT_EQ(written(back), text);
}

} // namespace
