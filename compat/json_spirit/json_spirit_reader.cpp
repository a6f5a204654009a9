#include "json_spirit_reader.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <rapidjson/istreamwrapper.h>
#include <rapidjson/reader.h>

namespace json_spirit {

namespace {

// strtod follows LC_NUMERIC, which the program sets from the user's environment; a German locale
// would stop "0.5" at the point. Reals are therefore converted in a C locale of their own.
locale_t classicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isReal(const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '.' || text[i] == 'e' || text[i] == 'E') {
            return true;
        }
    }
    return false;
}

// Converts a number that the tokenizer has already checked against the JSON grammar.
bool convertNumber(const char* text, std::size_t length, Value& out)
{
    const char* end = text + length;
    if (!isReal(text, length)) {
        std::int64_t i = 0;
        std::from_chars_result r = std::from_chars(text, end, i);
        if (r.ec == std::errc() && r.ptr == end) {
            out = Value(i);
            return true;
        }
        std::uint64_t u = 0;
        r = std::from_chars(text, end, u);
        if (r.ec == std::errc() && r.ptr == end) {
            out = Value(u);
            return true;
        }
        return false; // beyond 64 bits
    }
    const locale_t locale = classicLocale();
    if (locale == static_cast<locale_t>(nullptr)) {
        return false;
    }
    // The text comes from the tokenizer's buffer, which is not terminated where the number ends.
    const std::string terminated(text, length);
    char* stop = nullptr;
    const double d = strtod_l(terminated.c_str(), &stop, locale);
    if (stop != terminated.c_str() + terminated.size() || std::isinf(d)) {
        return false; // overflow; an underflow to zero or a subnormal is kept
    }
    out = Value(d);
    return true;
}

// Builds the tree from the tokenizer's events. Open containers sit on a stack of pointers into
// their parents: a parent never grows while its last child is open, so the pointers stay valid.
class TreeBuilder {
    Value root;
    bool haveRoot = false;
    std::vector<Value*> open;
    std::string key;

    bool add(Value&& v)
    {
        if (open.empty()) {
            root = std::move(v);
            haveRoot = true;
            return true;
        }
        Value& parent = *open.back();
        if (parent.type() == obj_type) {
            parent.get_obj().emplace_back(std::move(key), std::move(v));
            key.clear();
        } else {
            parent.get_array().push_back(std::move(v));
        }
        return true;
    }

    Value* lastAdded()
    {
        if (open.empty()) {
            return &root;
        }
        Value& parent = *open.back();
        return parent.type() == obj_type ? &parent.get_obj().back().value_ : &parent.get_array().back();
    }

    bool start(Value&& container)
    {
        if (open.size() >= static_cast<std::size_t>(kMaxNesting)) {
            return false;
        }
        add(std::move(container));
        open.push_back(lastAdded());
        return true;
    }

    bool end()
    {
        open.pop_back();
        return true;
    }

public:
    bool complete() const { return haveRoot && open.empty(); }
    Value& result() { return root; }

    bool Null() { return add(Value()); }
    bool Bool(bool b) { return add(Value(b)); }
    bool Int(int i) { return add(Value(i)); }
    bool Uint(unsigned u) { return add(Value(static_cast<std::int64_t>(u))); }
    bool Int64(std::int64_t i) { return add(Value(i)); }
    bool Uint64(std::uint64_t u) { return add(Value(u)); }
    bool Double(double d) { return add(Value(d)); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        Value v;
        return convertNumber(text, length, v) && add(std::move(v));
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return add(Value(std::string(text, length)));
    }
    bool StartObject() { return start(Value(Object())); }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        key.assign(text, length);
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return end(); }
    bool StartArray() { return start(Value(Array())); }
    bool EndArray(rapidjson::SizeType) { return end(); }
};

// Iterative: the tokenizer keeps its own stack instead of recursing once per nesting level.
// Numbers as text: the tokenizer alone cannot tell 2 from 2.0 once it has converted them.
// Stop when done: text after the first value is not examined.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                                 rapidjson::kParseStopWhenDoneFlag;

} // namespace

bool read(std::istream& is, Value& value)
{
    try {
        rapidjson::IStreamWrapper stream(is);
        TreeBuilder builder;
        rapidjson::Reader reader;
        const rapidjson::ParseResult ok = reader.Parse<kParseFlags>(stream, builder);
        if (!ok || !builder.complete()) {
            return false;
        }
        value = std::move(builder.result());
        return true;
    } catch (...) {
        // A stream with exceptions enabled, or memory running out.
        return false;
    }
}

} // namespace json_spirit
