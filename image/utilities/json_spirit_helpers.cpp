/*
 * Finds, appends and reads members of a json_spirit tree. Lookups scan from the front and fall
 * back to the shared null value, whose kind then fails the type tests of the typed readers, so a
 * missing key and a wrong kind take the same path.
 */
#include "image/utilities/json_spirit_helpers.h"

#include <algorithm>
#include <cstdint>

namespace json_spirit {

bool same_name(const Pair& pair, const std::string& name)
{
    return pair.name_ == name;
}

const Value& find_value(const Object& object, const std::string& name)
{
    const Object::const_iterator found = std::find_if(
        object.begin(), object.end(), [&name](const Pair& pair) { return same_name(pair, name); });
    return found == object.end() ? Value_impl::null : found->value_;
}

const Value& find_value(const Array& array, const std::string& text)
{
    const Value wanted(text);
    const Array::const_iterator found = std::find(array.begin(), array.end(), wanted);
    return found == array.end() ? Value_impl::null : *found;
}

Object& add_child_obj(Object& object, const std::string& name)
{
    // The reference is taken from back() after the append, because growing the object may move its
    // pairs.
    object.emplace_back(name, Value(Object()));
    return object.back().value_.get_obj();
}

Object& add_child_obj(Array& array)
{
    array.emplace_back(Object());
    return array.back().get_obj();
}

Array& add_array(Object& object, const std::string& name)
{
    object.emplace_back(name, Value(Array()));
    return object.back().value_.get_array();
}

const Object* find_object(const Object& object, const std::string& name)
{
    const Value& v = find_value(object, name);
    return v.type() == obj_type ? &v.get_obj() : nullptr;
}

bool read_number(const Object& object, const std::string& name, double& out)
{
    const Value& v = find_value(object, name);
    if (v.type() != real_type && v.type() != int_type) {
        return false;
    }
    // get_real() widens an integer, the unsigned ones by their unsigned value.
    out = v.get_real();
    return true;
}

bool read_switch(const Object& object, const std::string& name, int& out)
{
    const Value& v = find_value(object, name);
    // Values held as unsigned 64-bit are refused before get_int64 is asked for a signed one.
    if (v.type() != int_type || v.is_uint64()) {
        return false;
    }
    // Compared at full width: 4294967297 cut to 32 bits would pass for 1.
    const std::int64_t i = v.get_int64();
    if (i != 0 && i != 1) {
        return false;
    }
    out = int(i);
    return true;
}

} // namespace json_spirit
