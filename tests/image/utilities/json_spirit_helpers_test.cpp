#include "image/utilities/json_spirit_helpers.h"

#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "json_spirit_reader.h"
#include "json_spirit_writer.h"

namespace {

using json_spirit::Array;
using json_spirit::Object;
using json_spirit::Pair;
using json_spirit::Value;

TEST(JsonSpiritHelpersTest, ObjectLookupTakesTheFirstExactMatch)
{
    const Object options{Pair("Zenith", 1), Pair("Nadir", 0), Pair("Zenith", Value("second")),
                         Pair("Inner", Object{Pair("Deep", 3)})};
    struct Case {
        const char* what;
        const Object& object;
        const char* key;
        const Value* expected; // null: the lookup must give Value_impl::null itself
    };
    const Object empty;
    // A lookup that took the last duplicate, folded case, trimmed blanks or descended into
    // sections would read settings that were never written under that key.
    const Case cases[] = {
        {"empty object", empty, "Zenith", nullptr},
        {"duplicate key: the first wins", options, "Zenith", &options[0].value_},
        {"other case", options, "zenith", nullptr},
        {"trailing blank", options, "Zenith ", nullptr},
        {"empty key", options, "", nullptr},
        {"nested keys are not searched", options, "Deep", nullptr},
        {"second key", options, "Nadir", &options[1].value_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Value& found = json_spirit::find_value(c.object, c.key);
        EXPECT_EQ(&found, c.expected ? c.expected : &json_spirit::Value_impl::null);
    }
    EXPECT_TRUE(json_spirit::Value_impl::null.is_null());
}

TEST(JsonSpiritHelpersTest, SameNameComparesBytes)
{
    const Pair pair("Zenith", 1);
    EXPECT_TRUE(json_spirit::same_name(pair, "Zenith"));
    EXPECT_FALSE(json_spirit::same_name(pair, "Zenit"));
    EXPECT_FALSE(json_spirit::same_name(pair, std::string("Zenith\0", 7)));
}

TEST(JsonSpiritHelpersTest, ArrayLookupMatchesOnlyStrings)
{
    // The integer 5 prints as "5" too; a match by text would return it.
    const Array values{5, 5.0, Value("5"), Value("5")};
    EXPECT_EQ(&json_spirit::find_value(values, "5"), &values[2]);
    EXPECT_EQ(&json_spirit::find_value(values, "6"), &json_spirit::Value_impl::null);
    EXPECT_EQ(&json_spirit::find_value(Array{5}, "5"), &json_spirit::Value_impl::null);
}

TEST(JsonSpiritHelpersTest, AppendsNeverReplace)
{
    Object root{Pair("load", 1)};
    Object& a = json_spirit::add_child_obj(root, "A");
    EXPECT_TRUE(a.empty());
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(root.back().name_, "A");
    EXPECT_EQ(&json_spirit::find_value(root, "A").get_obj(), &a);
    a.emplace_back("first", 1);

    // A second section of the same key is appended; the first stays the one found and both are
    // written.
    json_spirit::add_child_obj(root, "A").emplace_back("second", 2);
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(json_spirit::find_value(root, "A"), Value(Object{Pair("first", 1)}));
    std::ostringstream os;
    json_spirit::write_formatted(root, os);
    EXPECT_NE(os.str().find("\"first\""), std::string::npos);
    EXPECT_NE(os.str().find("\"second\""), std::string::npos);

    Array& curve = json_spirit::add_array(root, "Curve");
    curve.push_back(0.25);
    EXPECT_EQ(root.back().name_, "Curve");
    EXPECT_EQ(root.back().value_, Value(Array{0.25}));

    Array list{1};
    json_spirit::add_child_obj(list).emplace_back("x", 2);
    EXPECT_EQ(list, (Array{1, Object{Pair("x", 2)}}));
}

TEST(JsonSpiritHelpersTest, ReadersTakeOnlyTheKindTheyExpect)
{
    // A hand-edited tree may hold any kind under a key. Faults caught: a reader that takes a string,
    // a boolean or null (or throws on it), reads an unsigned integer as its negative bit pattern,
    // accepts a real or another integer as a switch, or writes out when it reports absent; a section
    // lookup that gives anything but the object itself.
    const Object tree{Pair("real", 0.25),
                      Pair("int", -3),
                      Pair("big", Value(std::uint64_t(18446744073709551615u))),
                      Pair("zero", 0),
                      Pair("one", 1),
                      Pair("two", 2),
                      Pair("realOne", 1.0),
                      Pair("text", "1"),
                      Pair("flag", true),
                      Pair("none", Value()),
                      Pair("object", Object{Pair("one", 1)})};
    struct Case {
        const char* key;
        bool isNumber;
        double number;
        bool isSwitch;
        int flag;
    };
    const Case cases[] = {
        {"real", true, 0.25, false, 0},
        {"int", true, -3.0, false, 0},
        {"big", true, 18446744073709551615.0, false, 0},
        {"zero", true, 0.0, true, 0},
        {"one", true, 1.0, true, 1},
        {"two", true, 2.0, false, 0},
        {"realOne", true, 1.0, false, 0},
        {"text", false, 0.0, false, 0},
        {"flag", false, 0.0, false, 0},
        {"none", false, 0.0, false, 0},
        {"object", false, 0.0, false, 0},
        {"absent", false, 0.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        double number = 7.5;
        EXPECT_EQ(json_spirit::read_number(tree, c.key, number), c.isNumber);
        EXPECT_EQ(number, c.isNumber ? c.number : 7.5);
        int flag = 9;
        EXPECT_EQ(json_spirit::read_switch(tree, c.key, flag), c.isSwitch);
        EXPECT_EQ(flag, c.isSwitch ? c.flag : 9);
        const Object* section = json_spirit::find_object(tree, c.key);
        EXPECT_EQ(section, std::string(c.key) == "object" ? &tree.back().value_.get_obj() : nullptr);
    }
}

// The shape the controller writes: sections appended with the helpers, a duplicate key, integer
// switches beside real values, and a profile path in a legacy 8-bit encoding.
TEST(JsonSpiritHelpersTest, PreferencesTreeRoundTripsThroughTheFile)
{
    Object root;
    root.emplace_back("dialog_x", 40);
    root.emplace_back("dialog_w", 1000);
    root.emplace_back("load", 1);
    root.emplace_back("scale", 2.0);
    root.emplace_back("profile", "/home/j\xfcrgen/Farbprofile/AdobeRGB.icc");
    root.emplace_back("Zenith", 1);
    root.emplace_back("Zenith", 0);
    Object& nimbrel = json_spirit::add_child_obj(root, "Nimbrel");
    nimbrel.emplace_back("Active", "Receptor");
    Object& receptor = json_spirit::add_child_obj(nimbrel, "Receptor");
    Object& toneMapping = json_spirit::add_child_obj(receptor, "ToneMapping");
    toneMapping.emplace_back("Compression", 0.7);
    toneMapping.emplace_back("Brightness", -1.0);
    Object& post = json_spirit::add_child_obj(receptor, "PostProcessing");
    Array& points = json_spirit::add_array(post, "Curve");
    for (const double p : {0.0, 0.0, 0.1, 0.30000000000000004, 1.0, 1.0}) {
        points.push_back(p);
    }
    post.emplace_back("CurvePL", 1);

    std::ostringstream os;
    json_spirit::write_formatted(root, os);
    std::istringstream is(os.str());
    Value back;
    ASSERT_TRUE(json_spirit::read(is, back)) << os.str();
    ASSERT_EQ(back.type(), json_spirit::obj_type);
    EXPECT_EQ(back, Value(root)) << os.str();

    const Object& file = back.get_obj();
    EXPECT_EQ(json_spirit::find_value(file, "scale").type(), json_spirit::real_type);
    EXPECT_EQ(json_spirit::find_value(file, "load").type(), json_spirit::int_type);
    EXPECT_EQ(json_spirit::find_value(file, "Zenith").get_int(), 1);
    EXPECT_EQ(json_spirit::find_value(file, "profile").get_str(), "/home/j\xfcrgen/Farbprofile/AdobeRGB.icc");
    const Object& section =
        json_spirit::find_value(json_spirit::find_value(file, "Nimbrel").get_obj(), "Receptor").get_obj();
    EXPECT_EQ(json_spirit::find_value(section, "PostProcessing"), Value(post));
}

} // namespace
