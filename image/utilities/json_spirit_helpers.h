#pragma once

#include <string>

#include "json_spirit_value.h"

// Lookups and appends on the parameter tree, in one place so that every reader and writer follows
// the same two rules: a lookup takes the first exact match and never descends; an append always
// adds a new last member and never replaces one.
//
// References returned by the appends point into the parent and stay valid only until the next
// insertion into that same parent (which may move its elements): fill one section completely
// before appending the next, or look it up again.
//
// Thread contract: no state of their own; lookups only read.
namespace json_spirit {

/// True when the pair's key equals name: the same bytes in the same order. Case-sensitive; no
/// trimming, normalisation or locale.
bool same_name(const Pair& pair, const std::string& name);

/// The value of the first pair of object whose key equals name (same_name), or Value_impl::null
/// when there is none. Nested objects are not searched. The kind of the result is not checked.
const Value& find_value(const Object& object, const std::string& name);

/// The first element of array that is a string equal to text, or Value_impl::null when there is
/// none. Elements of other kinds never match, even when they print the same text.
const Value& find_value(const Array& array, const std::string& text);

/// Appends a pair of name and a new, empty object to object and returns that object for filling in
/// place. An existing pair of that name is left as it is (it is still the one find_value gives).
/// On allocation failure the exception propagates and object is unchanged.
Object& add_child_obj(Object& object, const std::string& name);

/// Appends a new, empty object as the last element of array and returns it.
Object& add_child_obj(Array& array);

/// Appends a pair of name and a new, empty array to object and returns that array for filling in
/// place; like add_child_obj() otherwise.
Array& add_array(Object& object, const std::string& name);

// Readers of one setting, for trees that may have been edited by hand: a value of another kind than
// the one expected counts as absent, so the setting keeps what it had.

/// The object under name (find_value), or null when there is none or the value is not an object.
const Object* find_object(const Object& object, const std::string& name);

/// The number under name (find_value): a real, or an integer widened to double (one above the signed
/// range as its unsigned value). True when out was set; any other kind, or no such key, leaves out.
bool read_number(const Object& object, const std::string& name, double& out);

/// The switch under name: the integer 0 or 1 only. True when out was set; any other value or kind
/// (also a real 0.0 or 1.0), or no such key, leaves out.
bool read_switch(const Object& object, const std::string& name, int& out);

} // namespace json_spirit
