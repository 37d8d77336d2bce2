#pragma once
// A component's table of platform messages: method name -> member taking the message's text.
// A component answers SendMessageToObject through receiveFrom(table, *this, method, value).
// Main thread only.

#include <map>
#include <string>

namespace harbor::engine {

template <class T>
using MessageTable = std::map<std::string, void (T::*)(const std::string&), std::less<>>;

// Runs the member named `method` on self; false when the table has no such method.
template <class T>
bool receiveFrom(const MessageTable<T>& table, T& self, const std::string& method, const std::string& value) {
  auto it = table.find(method);
  if (it == table.end()) return false;
  (self.*(it->second))(value);
  return true;
}

}  // namespace harbor::engine
