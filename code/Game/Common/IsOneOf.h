// Whether a value is one of a few codes: the tables of actions, orders, events and postures that
// the elements and the behaviour test against.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>

template <typename T, typename U, std::size_t N>
constexpr bool IsOneOf(T value, const U (&values)[N])
{
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

template <typename T, typename U>
constexpr bool IsOneOf(T value, std::initializer_list<U> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}
