/*
 * Turns a value tree into indented JSON text. Writer picks the output by kind and calls itself for
 * the members of containers, so the call depth follows the nesting. Its level counter is shared by
 * these nested calls: a container raises it before its members and lowers it again before its
 * closing bracket. Strings and reals go through helpers that escape characters and keep the text
 * valid JSON.
 */
#include "json_spirit_writer.h"

#include <cmath>
#include <iomanip>
#include <ios>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace json_spirit {

namespace {

constexpr int kIndentWidth = 4;
// 17 significant digits identify every double.
constexpr int kRealPrecision = 17;

void writeString(const std::string& text, std::ostream& os)
{
    static const char kHex[] = "0123456789ABCDEF";
    os << '"';
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 is negative; uncast it would pass the test for
        // control characters and index kHex out of bounds.
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            os << "\\\"";
            break;
        case '\\':
            os << "\\\\";
            break;
        case '\b':
            os << "\\b";
            break;
        case '\f':
            os << "\\f";
            break;
        case '\n':
            os << "\\n";
            break;
        case '\r':
            os << "\\r";
            break;
        case '\t':
            os << "\\t";
            break;
        default:
            if (byte < 0x20) {
                os << "\\u00" << kHex[byte >> 4] << kHex[byte & 0xF];
            } else {
                os << c;
            }
        }
    }
    os << '"';
}

double finiteReal(double d)
{
    if (std::isnan(d)) {
        return 0.0;
    }
    if (std::isinf(d)) {
        return d > 0.0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    }
    return d;
}

void writeReal(double d, std::ostream& os)
{
    // A stream of its own keeps the caller's precision, flags and locale out of the digits, and
    // leaves them unchanged.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // showpoint keeps the point and the trailing zeros; without it 2.0 would print as 2 and be
    // read back as an integer.
    text << std::showpoint << std::setprecision(kRealPrecision) << finiteReal(d);
    std::string digits = text.str();
    // A value of 17 integer digits (1e16 up to 1e17) comes out as "10000000000000000.", which is
    // not JSON: a point needs a digit after it.
    if (digits.back() == '.') {
        digits += '0';
    }
    os << digits;
}

// Looks only at the pair's own value. A NaN inside an array or object held by the pair does not
// drop the pair; it is dealt with when that container is written.
bool writable(const Pair& pair)
{
    return pair.value_.type() != real_type || std::isfinite(pair.value_.get_real());
}

class Writer {
    std::ostream& os;
    int level = 0;

    void newLine() { os << '\n'; }
    void indent()
    {
        for (int i = 0; i < level * kIndentWidth; ++i) {
            os << ' ';
        }
    }

public:
    explicit Writer(std::ostream& os) : os(os) {}

    void write(const Value& value)
    {
        switch (value.type()) {
        case obj_type:
            write(value.get_obj());
            break;
        case array_type:
            write(value.get_array());
            break;
        case str_type:
            writeString(value.get_str(), os);
            break;
        case bool_type:
            os << (value.get_bool() ? "true" : "false");
            break;
        case int_type:
            // Read as signed, 18446744073709551615 would be printed as -1.
            if (value.is_uint64()) {
                os << value.get_uint64();
            } else {
                os << value.get_int64();
            }
            break;
        case real_type:
            writeReal(value.get_real(), os);
            break;
        case null_type:
            os << "null";
            break;
        }
    }

    void write(const Object& object)
    {
        os << '{';
        newLine();
        ++level;
        bool first = true;
        for (const Pair& pair : object) {
            if (!writable(pair)) {
                continue;
            }
            // The comma goes before a member, not after, as it is not yet known whether a later
            // pair will be skipped. With a = 1 and b = NaN only a is written, and no comma is left
            // dangling.
            if (!first) {
                os << ',';
                newLine();
            }
            first = false;
            indent();
            writeString(pair.name_, os);
            os << " : ";
            write(pair.value_);
        }
        // When no pair was written, the line break after the opening brace is already enough.
        if (!first) {
            newLine();
        }
        // Lowered before indenting, so that the brace lines up with the line that opened the
        // object.
        --level;
        indent();
        os << '}';
    }

    void write(const Array& array)
    {
        os << '[';
        newLine();
        ++level;
        for (std::size_t i = 0; i < array.size(); ++i) {
            indent();
            write(array[i]);
            // No element is ever skipped here, so the index alone decides on the comma.
            if (i + 1 < array.size()) {
                os << ',';
            }
            newLine();
        }
        --level;
        indent();
        os << ']';
    }
};

} // namespace

void write_formatted(const Value& value, std::ostream& os)
{
    Writer(os).write(value);
}

} // namespace json_spirit
