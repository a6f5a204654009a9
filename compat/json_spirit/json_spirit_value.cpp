/*
 * Builds, reads and compares JSON values held in a variant whose index is the kind. A constructor
 * fixes the alternative; an accessor then has checkKind compare the kinds, which throws on a
 * mismatch, before it takes the content out. Unsigned values above the signed range share the
 * signed alternative and are told apart by a flag, which get_real and the comparison consult.
 */
#include "json_spirit_value.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace json_spirit {

namespace {

const char* kindName(Value_type kind)
{
    switch (kind) {
    case obj_type:
        return "an object";
    case array_type:
        return "an array";
    case str_type:
        return "a string";
    case bool_type:
        return "a bool";
    case int_type:
        return "an integer";
    case real_type:
        return "a real";
    case null_type:
        return "null";
    }
    return "unknown";
}

// The text is put together only on a mismatch: get_obj on a string throws
// "json_spirit::Value_impl::get_obj(): value is a string, not an object".
void checkKind(const char* function, Value_type actual, Value_type expected)
{
    if (actual != expected) {
        throw std::runtime_error(std::string("json_spirit::Value_impl::") + function + "(): value is " +
                                 kindName(actual) + ", not " + kindName(expected));
    }
}

} // namespace

const Value_impl Value_impl::null;

// Null has to be named: a default-constructed variant would hold its first alternative, an empty
// Object.
Value_impl::Value_impl() : content(std::in_place_type<Null>) {}
// Without this overload a string literal would become a bool, since pointer to bool is a built-in
// conversion and wins over one to std::string.
Value_impl::Value_impl(const char* text) : content(std::in_place_type<std::string>, text) {}
Value_impl::Value_impl(const std::string& text) : content(text) {}
Value_impl::Value_impl(std::string&& text) : content(std::move(text)) {}
Value_impl::Value_impl(const Object& object) : content(object) {}
Value_impl::Value_impl(Object&& object) : content(std::move(object)) {}
Value_impl::Value_impl(const Array& array) : content(array) {}
Value_impl::Value_impl(Array&& array) : content(std::move(array)) {}
Value_impl::Value_impl(bool b) : content(b) {}
Value_impl::Value_impl(int i) : content(std::in_place_type<std::int64_t>, i) {}
Value_impl::Value_impl(std::int64_t i) : content(i) {}
// The bits are kept and the flag records how to read them: 18446744073709551615 is stored as -1
// with the flag set, 5 as 5 with it clear.
Value_impl::Value_impl(std::uint64_t u)
    : content(std::in_place_type<std::int64_t>, static_cast<std::int64_t>(u)),
      unsignedInteger(u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
{}
Value_impl::Value_impl(double d) : content(d) {}

const Object& Value_impl::get_obj() const
{
    checkKind("get_obj", type(), obj_type);
    return std::get<Object>(content);
}

Object& Value_impl::get_obj()
{
    checkKind("get_obj", type(), obj_type);
    return std::get<Object>(content);
}

const Array& Value_impl::get_array() const
{
    checkKind("get_array", type(), array_type);
    return std::get<Array>(content);
}

Array& Value_impl::get_array()
{
    checkKind("get_array", type(), array_type);
    return std::get<Array>(content);
}

const std::string& Value_impl::get_str() const
{
    checkKind("get_str", type(), str_type);
    return std::get<std::string>(content);
}

bool Value_impl::get_bool() const
{
    checkKind("get_bool", type(), bool_type);
    return std::get<bool>(content);
}

int Value_impl::get_int() const
{
    checkKind("get_int", type(), int_type);
    return static_cast<int>(std::get<std::int64_t>(content));
}

std::int64_t Value_impl::get_int64() const
{
    checkKind("get_int64", type(), int_type);
    return std::get<std::int64_t>(content);
}

// Undoes the constructor's cast. The flag is not consulted, so a plain -1 also comes back as
// 18446744073709551615; is_uint64() tells the two apart.
std::uint64_t Value_impl::get_uint64() const
{
    checkKind("get_uint64", type(), int_type);
    return static_cast<std::uint64_t>(std::get<std::int64_t>(content));
}

double Value_impl::get_real() const
{
    if (type() == int_type) {
        // Converting the stored signed number directly would turn 18446744073709551615 into -1.0.
        return unsignedInteger ? static_cast<double>(get_uint64()) : static_cast<double>(get_int64());
    }
    checkKind("get_real", type(), real_type);
    return std::get<double>(content);
}

bool Value_impl::operator==(const Value_impl& other) const
{
    // The flag must take part, because -1 and 18446744073709551615 have the same stored content. A
    // NaN is unequal even to itself.
    return unsignedInteger == other.unsignedInteger && content == other.content;
}

Pair_impl::Pair_impl(std::string name, Value value) : name_(std::move(name)), value_(std::move(value)) {}

bool Pair_impl::operator==(const Pair_impl& other) const
{
    return name_ == other.name_ && value_ == other.value_;
}

} // namespace json_spirit
