/*
 * Checks what `json_spirit::read` accepts, what tree it builds and how it fails. The tests feed
 * text through a string stream and inspect the resulting `Value`, either one by one or over a
 * table of named cases. The accepted side covers number kinds and ranges, rounding, string bytes,
 * duplicate keys and where the stream stops. The rejected side checks that a failed read returns
 * false, leaves the caller's value as it was and lets no stream exception out.
 */
#include "json_spirit_reader.h"

#include <locale.h>

#include <cstdint>
#include <ios>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using json_spirit::Array;
using json_spirit::Object;
using json_spirit::Value;

// Gives each call a fresh stream, so no error state or leftover text carries over from one case to
// the next.
bool readText(const std::string& text, Value& value)
{
    std::istringstream is(text);
    return json_spirit::read(is, value);
}

struct KindCase {
    const char* what;
    const char* text;
    json_spirit::Value_type kind;
};

// A reader that converted every number to double would lose the int/real distinction that the
// settings readers test ("scale": 2 must not count as a real).
const KindCase kKinds[] = {
    {"integer", "2", json_spirit::int_type},
    {"negative zero integer", "-0", json_spirit::int_type},
    {"real with a point", "2.0", json_spirit::real_type},
    {"real with an exponent only", "2e0", json_spirit::real_type},
    {"real with a capital exponent", "5E-1", json_spirit::real_type},
    {"string", "\"2\"", json_spirit::str_type},
    {"true", "true", json_spirit::bool_type},
    {"null", "null", json_spirit::null_type},
    {"array at the top", " [1]", json_spirit::array_type},
    {"object after white space", "\n\t {}", json_spirit::obj_type},
};

TEST(JsonSpiritReaderTest, KeepsIntegersAndRealsApart)
{
    for (const KindCase& c : kKinds) {
        // Puts the case name into any failure message, as the assertions below are shared by the
        // whole table.
        SCOPED_TRACE(c.what);
        Value v;
        ASSERT_TRUE(readText(c.text, v));
        EXPECT_EQ(v.type(), c.kind);
    }
}

TEST(JsonSpiritReaderTest, IntegersUseTheFull64BitRange)
{
    Value v;
    // The three numbers are the smallest signed, the largest signed and the largest unsigned
    // 64-bit values. The middle one still fits the signed type and must not be flagged unsigned;
    // the last one fits only the unsigned type.
    ASSERT_TRUE(readText("[-9223372036854775808, 9223372036854775807, 18446744073709551615]", v));
    const Array& a = v.get_array();
    EXPECT_EQ(a[0].get_int64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(a[1].get_int64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(a[1].is_uint64());
    EXPECT_TRUE(a[2].is_uint64());
    EXPECT_EQ(a[2].get_uint64(), std::numeric_limits<std::uint64_t>::max());
}

TEST(JsonSpiritReaderTest, RealsAreCorrectlyRounded)
{
    Value v;
    // The first text is 0.1 with 17 digits and must give the very same double. 1e-400 lies below
    // the smallest subnormal and rounds to 0, while the third number is that smallest subnormal,
    // which a reader flushing small results to zero would lose.
    ASSERT_TRUE(readText("[0.10000000000000001, 1e-400, 4.9406564584124654e-324, -2.5e-7]", v));
    const Array& a = v.get_array();
    EXPECT_EQ(a[0].get_real(), 0.1) << std::hexfloat << a[0].get_real();
    EXPECT_EQ(a[1].get_real(), 0.0) << "an underflow reads as zero";
    EXPECT_EQ(a[2].get_real(), std::numeric_limits<double>::denorm_min()) << std::hexfloat << a[2].get_real();
    EXPECT_EQ(a[3].get_real(), -2.5e-7) << std::hexfloat << a[3].get_real();
}

TEST(JsonSpiritReaderTest, RealsIgnoreTheNumericLocale)
{
    // The program sets the locale from the user's environment; with a decimal comma, strtod would
    // stop at the point and read 0.5 as 0.
    const char* comma = nullptr;
    // Spellings of a locale name differ between systems, so several are tried. `setlocale` returns
    // null for one that is not installed and leaves the current locale alone.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if ((comma = setlocale(LC_NUMERIC, name)) != nullptr) {
            break;
        }
    }
    if (!comma) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    Value v;
    const bool ok = readText("[0.5]", v);
    // Restored before the first assertion, since a failing `ASSERT_TRUE` returns from the test and
    // would leave the decimal comma in force for the tests that follow.
    setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(ok);
    EXPECT_EQ(v.get_array()[0].get_real(), 0.5);
}

TEST(JsonSpiritReaderTest, ReadsOnlyTheFirstValue)
{
    Value v;
    // The bytes after the closing brace are not valid JSON, so the read succeeds only if the
    // reader does not look at them.
    ASSERT_TRUE(readText("{\"scale\": 2} garbage, \x01\xff", v));
    ASSERT_EQ(v.type(), json_spirit::obj_type);
    ASSERT_EQ(v.get_obj().size(), 1u);
    EXPECT_EQ(v.get_obj()[0].value_.type(), json_spirit::int_type);

    // The stream stops right after the value: what follows stays for the caller.
    std::istringstream is("[1] [2]");
    ASSERT_TRUE(json_spirit::read(is, v));
    // The second read has to skip the space left in the stream, and it replaces the value of the
    // first: the number found is 2, not 1.
    ASSERT_TRUE(json_spirit::read(is, v));
    EXPECT_EQ(v.get_array()[0].get_int(), 2);
}

TEST(JsonSpiritReaderTest, KeepsDuplicateKeysInOrder)
{
    Value v;
    ASSERT_TRUE(readText("{\"Zenith\": 1, \"Nadir\": 0, \"Zenith\": 2}", v));
    const Object& o = v.get_obj();
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].name_, "Zenith");
    EXPECT_EQ(o[0].value_.get_int(), 1);
    EXPECT_EQ(o[1].name_, "Nadir");
    EXPECT_EQ(o[2].name_, "Zenith");
    EXPECT_EQ(o[2].value_.get_int(), 2);
}

TEST(JsonSpiritReaderTest, KeepsStringBytesAndDecodesEscapes)
{
    Value v;
    // A Latin-1 file name (0xE9 alone is not UTF-8) must come back byte for byte.
    ASSERT_TRUE(
        readText("[\"/home/r\xe9mi/a.icc\", \"a\\\"b\\\\c\\/d\\n\\u0001\\u00e9\", \"nul\\u0000in\"]", v));
    const Array& a = v.get_array();
    EXPECT_EQ(a[0].get_str(), "/home/r\xe9mi/a.icc");
    EXPECT_EQ(a[1].get_str(), "a\"b\\c/d\n\x01\xc3\xa9");
    // The explicit length of 6 is needed because the constructor from a plain C string would stop
    // at the embedded zero and compare against "nul".
    EXPECT_EQ(a[2].get_str(), std::string("nul\0in", 6));
}

// The text is a `std::string`, unlike in `KindCase`, because one case contains a zero byte and
// others are built at run time.
struct MalformedCase {
    const char* what;
    std::string text;
};

// Builds balanced empty arrays: a depth of 2 gives "[[]]". Depth is then the one thing that can
// make the text unacceptable.
std::string nested(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// Each must fail cleanly: a reader that accepted one would hand a half-built tree to the settings
// readers; one that recursed per level would overflow the stack on the deep ones.
const MalformedCase kMalformed[] = {
    {"empty", ""},
    {"white space only", " \n\t "},
    {"truncated object", "{\"dialog_x\": 10, \"dialog_y\""},
    {"truncated string", "[\"abc"},
    {"truncated real", "[1."},
    {"truncated literal", "tru"},
    {"trailing comma in an object", "{\"a\": 1,}"},
    {"trailing comma in an array", "[1, 2,]"},
    {"missing colon", "{\"a\" 1}"},
    {"single quotes", "{'a': 1}"},
    {"comment", "// x\n{}"},
    {"NaN", "[NaN]"},
    {"Infinity", "[-Infinity]"},
    {"leading plus", "[+1]"},
    {"leading zero", "[01]"},
    {"raw control byte in a string", "[\"a\x01\"]"},
    {"lone surrogate", "[\"\\ud800\"]"},
    {"byte order mark", "\xef\xbb\xbf{}"},
    {"binary garbage", std::string("\x00\xff\xfe\x80{\x01", 6)},
    {"unbalanced close", "]"},
    {"integer beyond 64 bits", "[18446744073709551616]"},
    {"negative integer beyond 64 bits", "[-9223372036854775809]"},
    {"huge integer", "[" + std::string(400, '9') + "]"},
    {"real beyond the double range", "[1e400]"},
    {"negative real beyond the double range", "[-1.8e308]"},
    {"nesting one level too deep", nested(json_spirit::kMaxNesting + 1)},
    {"very deep nesting", nested(200000)},
    {"very deep unclosed nesting", std::string(200000, '{')},
};

TEST(JsonSpiritReaderTest, MalformedTextFailsAndLeavesTheValue)
{
    for (const MalformedCase& c : kMalformed) {
        SCOPED_TRACE(c.what);
        // A recognisable starting value shows whether a failed read has written to its output,
        // even after part of the text was parsed.
        Value v("untouched");
        EXPECT_FALSE(readText(c.text, v));
        EXPECT_EQ(v, Value("untouched"));
    }
}

// Pairs with the "one level too deep" case above: together they pin the limit to exactly
// `kMaxNesting`.
TEST(JsonSpiritReaderTest, AcceptsNestingUpToTheBound)
{
    Value v;
    EXPECT_TRUE(readText(nested(json_spirit::kMaxNesting), v));
}

TEST(JsonSpiritReaderTest, AFailingStreamIsAnErrorNotAnException)
{
    std::istringstream is("{\"a\": 1");
    // With this mask the stream throws when it reaches its end or fails. The object is never
    // closed, so the reader must run into the end and turn the exception into a false return.
    is.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
    Value v;
    // Starts as true so that the final check can pass only when `read` itself returned false.
    bool ok = true;
    EXPECT_NO_THROW(ok = json_spirit::read(is, v));
    EXPECT_FALSE(ok);
}

} // namespace
