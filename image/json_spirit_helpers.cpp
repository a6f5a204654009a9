/*
 * Finds and appends members of a JSON tree by linear search and insertion at the end, handing out
 * references into the tree instead of copies.
 */
#include "image/json_spirit_helpers.h"

#include <algorithm>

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
    // Wrapping the text in a Value makes the comparison cover the kind too: "1" does not match the
    // integer 1.
    const Value wanted(text);
    const Array::const_iterator found = std::find(array.begin(), array.end(), wanted);
    return found == array.end() ? Value_impl::null : *found;
}

Object& add_child_obj(Object& object, const std::string& name)
{
    object.emplace_back(name, Value(Object()));
    // Fetched after the insertion, since growing the vector may move its elements.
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

} // namespace json_spirit
