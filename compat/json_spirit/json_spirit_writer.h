#pragma once

#include <ostream>

#include "json_spirit_value.h"

namespace json_spirit {

/// Writes value to os in the indented layout of the preferences file.
///
/// Layout: an object or array opens on the current line and puts each member on a line of its own,
/// indented by four blanks per level, with a comma after every member but the last, and closes on
/// a line of its own at the opening level (an empty one is "{" or "[", a line break, "}" or "]").
/// A pair is written as "key" : value. No line break follows the outermost value.
///
/// Numbers: integers in decimal; reals with 17 significant digits and always with a decimal point
/// (1.0000000000000000, 0.10000000000000001, 1.0000000000000000e+300), so they read back as the same
/// reals and never as integers. The output does not depend on the current locale.
///
/// Non-finite reals are never written, so that the file stays readable: an object leaves out a
/// pair whose value is NaN or an infinity (a reader then keeps its own setting, as for any absent
/// key); an array, whose positions carry meaning, and a top-level value write NaN as 0.0 and an
/// infinity as the largest finite double of its sign.
///
/// Strings: '"' and '\' and the control characters are escaped (\b \f \n \r \t, others as
/// \u00XX); every other byte is written unchanged, so paths that are not UTF-8 survive a round trip
/// through read().
///
/// Stream errors are left in the stream's state for the caller to test.
///
/// Thread contract: keeps no state; concurrent calls on different streams are safe.
void write_formatted(const Value& value, std::ostream& os);

} // namespace json_spirit
