#pragma once
// What the engine knows of a C++ type by name: its full name ("harbor::Foo") and whether it is
// an interface. An interface is a type that derives from engine::Interface and is not itself a
// component; components take it on as a second base. Callable from any thread.

#include <string>
#include <type_traits>
#include <typeinfo>

namespace harbor::engine {

class Component;

// Base of interface types that components may implement.
class Interface {
 public:
  virtual ~Interface() = default;
};

// The demangled name of a type_info.
std::string demangledName(const std::type_info& info);

template <class T>
struct TypeInfo {
  static constexpr bool isInterface = std::is_base_of_v<Interface, T> && !std::is_base_of_v<Component, T>;
  static std::string fullName() { return demangledName(typeid(T)); }
};

}  // namespace harbor::engine
