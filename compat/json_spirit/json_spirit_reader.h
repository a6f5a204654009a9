#pragma once

#include <istream>

#include "json_spirit_value.h"

namespace json_spirit {

/// Deepest nesting of objects and arrays that read() accepts. A parameter tree is a few levels
/// deep; the bound keeps the recursive copy, destruction and writing of a hostile file's tree off
/// the end of the stack.
constexpr int kMaxNesting = 512;

/// Reads the first JSON value of the stream into value.
///
/// Leading white space is skipped and any kind of value is accepted at the top. The text after the
/// first complete value is left unread and ignored, so a file with trailing garbage still reads.
/// Numbers written without a fraction or exponent become integers (signed 64-bit, or unsigned
/// above INT64_MAX); all others become reals, converted independently of the current locale.
/// Strings keep their bytes as they stand in the text (bytes that are not UTF-8 included); escapes
/// are decoded, \uXXXX into UTF-8. Duplicate keys are kept in order.
///
/// @returns true on success. false on any error — empty or truncated text, a syntax error
/// (trailing commas, comments, NaN and Infinity are errors), an integer beyond the 64-bit range, a
/// real beyond the double range, nesting deeper than kMaxNesting, or a failing stream — in which
/// case value is left unchanged. Never throws.
///
/// Thread contract: keeps no state; concurrent calls on different streams are safe.
bool read(std::istream& is, Value& value);

} // namespace json_spirit
