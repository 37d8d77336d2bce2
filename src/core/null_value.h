#pragma once
// What "null" means for the element types of the small containers: an empty pointer, handle,
// callback or std::any. Plain values are never null.

#include <any>
#include <type_traits>

namespace harbor::detail {

template <class T>
bool isNullValue(const T& v) {
  if constexpr (std::is_same_v<T, std::any>) return !v.has_value();
  else if constexpr (std::is_pointer_v<T>) return v == nullptr;
  else if constexpr (std::is_constructible_v<bool, const T&> && !std::is_arithmetic_v<T> && !std::is_enum_v<T>)
    return !static_cast<bool>(v);
  else return false;
}

}  // namespace harbor::detail
