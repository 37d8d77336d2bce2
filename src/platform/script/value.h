#pragma once
// A boxed argument or result of a call by name from host code into scripts: nil, a boolean, a
// 32- or 64-bit integer, a number, a text or a host object. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "platform/script/stack.h"

namespace harbor::script {

class Value {
 public:
  // A host object, pushed through its binding when the call is made.
  struct Object {
    std::function<void(lua_State*)> push;
  };
  using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, Object>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : m_value(v) {}
  Value(std::int32_t v) : m_value(v) {}
  Value(std::int64_t v) : m_value(v) {}
  Value(double v) : m_value(v) {}
  Value(std::string v) : m_value(std::move(v)) {}
  Value(const char* v) : m_value(std::string(v)) {}

  // A host object the caller keeps alive for the call (a raw pointer) or shares (shared_ptr).
  template <class T>
  static Value object(T* object) {
    Value v;
    v.m_value = Object{[object](lua_State* L) { script::push(L, object); }};
    return v;
  }
  template <class T>
  static Value object(std::shared_ptr<T> object) {
    Value v;
    v.m_value = Object{[object = std::move(object)](lua_State* L) { Stack<std::shared_ptr<T>>::push(L, object); }};
    return v;
  }

  const Storage& storage() const { return m_value; }
  bool isNil() const { return std::holds_alternative<std::monostate>(m_value); }
  template <class T>
  const T* get() const { return std::get_if<T>(&m_value); }

  void push(lua_State* L) const;
  // Reads a result: nil, boolean, integer (as 64-bit), number and string; other kinds read as nil.
  static Value from(lua_State* L, int index);

 private:
  Storage m_value;
};

}  // namespace harbor::script
