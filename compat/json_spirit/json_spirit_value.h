#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace json_spirit {

/// The kinds a value can hold, in the order the program tests them.
enum Value_type { obj_type, array_type, str_type, bool_type, int_type, real_type, null_type };

class Value_impl;
struct Pair_impl;

using Value = Value_impl;
using Pair = Pair_impl;

/// An object: pairs in insertion order. Several pairs may share a key; lookups take the first.
using Object = std::vector<Pair>;

/// An array: values in order.
using Array = std::vector<Value>;

/// One JSON value of any kind, held by value (copies are deep).
///
/// Integers and reals are distinct kinds: 2 is an integer, 2.0 a real, and readers that expect one
/// kind skip the other. An integer is 64 bits wide; values above the signed range are kept as
/// unsigned and flagged (is_uint64()).
///
/// Accessors of the wrong kind throw std::runtime_error; callers test type() first.
///
/// Thread contract: no shared state apart from the immutable `null`; one value may be read from
/// several threads while nobody writes it.
class Value_impl {
    struct Null {
        bool operator==(const Null&) const { return true; }
    };
    // The alternatives are in Value_type order, so index() is the kind.
    std::variant<Object, Array, std::string, bool, std::int64_t, double, Null> content;
    bool unsignedInteger = false;

public:
    /// The process-wide value of kind null that lookups return when nothing matches. Never modified.
    static const Value_impl null;

    /// A null value.
    Value_impl();
    Value_impl(const char* text);
    Value_impl(const std::string& text);
    Value_impl(std::string&& text);
    Value_impl(const Object& object);
    Value_impl(Object&& object);
    Value_impl(const Array& array);
    Value_impl(Array&& array);
    Value_impl(bool b);
    Value_impl(int i);
    Value_impl(std::int64_t i);
    /// Values up to INT64_MAX are ordinary integers; larger ones are flagged unsigned.
    Value_impl(std::uint64_t u);
    Value_impl(double d);

    Value_type type() const { return static_cast<Value_type>(content.index()); }
    bool is_null() const { return type() == null_type; }
    /// True for an integer read or built above INT64_MAX; get_uint64() gives its value.
    bool is_uint64() const { return unsignedInteger; }

    const Object& get_obj() const;
    /// The object in place, for filling it; the reference lives as long as this value keeps its kind.
    Object& get_obj();
    const Array& get_array() const;
    Array& get_array();
    const std::string& get_str() const;
    bool get_bool() const;
    /// The integer cast to int (the low bits of wider values).
    int get_int() const;
    std::int64_t get_int64() const;
    std::uint64_t get_uint64() const;
    /// The real, or an integer converted to double.
    double get_real() const;

    /// Same kind and same content; an integer never equals a real, nor a string its digits.
    bool operator==(const Value_impl& other) const;
    bool operator!=(const Value_impl& other) const { return !(*this == other); }
};

/// One member of an object: a key and its value.
struct Pair_impl {
    std::string name_;
    Value value_;

    Pair_impl() = default;
    Pair_impl(std::string name, Value value);

    bool operator==(const Pair_impl& other) const;
    bool operator!=(const Pair_impl& other) const { return !(*this == other); }
};

} // namespace json_spirit
