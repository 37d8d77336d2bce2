// Bindings of the logging facade, the delegate logger and the level-masked logger.

#include <optional>
#include <string>
#include <vector>

#include "core/core_bindings.h"
#include "core/debuger.h"
#include "core/delegate_logger.h"
#include "core/logger.h"
#include "platform/script/binding.h"

namespace harbor {

namespace {

// The script's values joined as Debuger joins host values: "," between them, nil as the host's
// null text, numbers and booleans in the host's forms, anything else by its text form.
std::string joinValues(const script::Rest& rest) {
  // Nils count as values, so the number of commas is always one less than the number of arguments:
  // "a", nil, "b" gives three parts and two commas. No arguments give an empty string.
  lua_State* L = rest.L;
  std::string out;
  for (int i = 0; i < rest.count; ++i) {
    int index = rest.first + i;
    if (i > 0) out += ',';
    switch (lua_type(L, index)) {
      case LUA_TNIL:
        debuger_detail::append(out, nullptr);
        break;
      case LUA_TBOOLEAN:
        // The comparison turns Lua's int result into a bool, which selects the host's boolean form
        // instead of its integer form.
        debuger_detail::append(out, lua_toboolean(L, index) != 0);
        break;
      case LUA_TNUMBER:
        // The two number subtypes are kept apart so that a large integer is not rounded by a trip
        // through double.
        if (lua_isinteger(L, index)) debuger_detail::append(out, static_cast<long long>(lua_tointeger(L, index)));
        else debuger_detail::append(out, static_cast<double>(lua_tonumber(L, index)));
        break;
      default: {
        size_t size = 0;
        // Strings come this way too. luaL_tolstring pushes its result, and text points into that
        // pushed string, so it must be appended before the pop. Without the pop each such value
        // would leave a slot on the stack. Passing size keeps embedded zero bytes.
        const char* text = luaL_tolstring(L, index, &size);  // runs __tostring
        out.append(text, size);
        lua_pop(L, 1);
      }
    }
  }
  return out;
}

// Accepts any combination of the five lowest bits: 5 (bits 0 and 2) passes, 32 and -1 throw. The
// test comes before the cast because static_cast to an enum checks nothing.
Logger::Level checkLevel(int level) {
  if (level < 0 || level > 31) throw std::out_of_range("level " + std::to_string(level) + " is not a level mask");
  return static_cast<Logger::Level>(level);
}

// Lets a script's plain number through only as 0, 1 or 2; 3 throws before it can become a LogType.
engine::LogType checkLogType(int type) {
  if (type < 0 || type > 2) throw std::out_of_range("log type " + std::to_string(type) + " is not 0, 1 or 2");
  return static_cast<engine::LogType>(type);
}

}  // namespace

// Log, Wrn and Err differ only in the kind handed to record. The text is joined before record is
// entered, so the __tostring of each argument runs even while Enabled is false.
void bindCoreLogging(script::Domain& domain) {
  script::bindClass<Debuger>(domain, "Debuger")
      .staticProperty("Enabled", [] { return Debuger::Enabled(); }, [](bool value) { Debuger::Enabled(value); })
      .staticMethod("Log", [](script::Rest values) { Debuger::record(DebugKind::Log, joinValues(values)); })
      .staticMethod("Wrn", [](script::Rest values) { Debuger::record(DebugKind::Warning, joinValues(values)); })
      .staticMethod("Err", [](script::Rest values) { Debuger::record(DebugKind::Error, joinValues(values)); })
      .staticMethod("OnSystemLog",
                    [](const std::string& message, const std::string& stackTrace, int type) {
                      // checkLogType runs while the arguments are evaluated, so a bad type raises
                      // before OnSystemLog sees the message.
                      Debuger::OnSystemLog(message, stackTrace, checkLogType(type));
                    },
                    {"message", "stackTrace", "type"})
      // nil keeps the sequence, as an empty array does.
      .staticMethod("SetTrigger",
                    [](std::optional<std::vector<std::string>> trigger) {
                      Debuger::SetTrigger(trigger.value_or(std::vector<std::string>()));
                    },
                    {"trigger"})
      .staticMethod("AddTrigger", &Debuger::AddTrigger, {"gesture", "callback"})
      .staticMethod("IsWorking", &Debuger::IsWorking);

  // The scripts install the sink; nil removes it.
  script::bindClass<DelegateLogger>(domain, "DelegateLogger")
      .staticMethod("SetLogger", &DelegateLogger::SetLogger, {"logger"})
      .staticMethod("Log", &DelegateLogger::Log, {"text"});

  using TextLog = void (*)(std::string_view);
  using ListLog = void (*)(const std::vector<std::string>&);
  // Each name is bound twice, once for a single text and once for a list of texts, with the casts
  // picking the C++ overload. Setting CurLevel goes through checkLevel first, so a number outside
  // 0 to 31 raises and leaves the current level as it was.
  script::bindClass<Logger>(domain, "Logger")
      .staticMethod("log", static_cast<TextLog>(&Logger::log), {"text"})
      .staticMethod("log", static_cast<ListLog>(&Logger::log), {"texts"})
      .staticMethod("err", static_cast<TextLog>(&Logger::err), {"text"})
      .staticMethod("err", static_cast<ListLog>(&Logger::err), {"texts"})
      .staticMethod("wrn", static_cast<TextLog>(&Logger::wrn), {"text"})
      .staticMethod("wrn", static_cast<ListLog>(&Logger::wrn), {"texts"})
      .staticMethod("print", static_cast<TextLog>(&Logger::print), {"text"})
      .staticMethod("print", static_cast<ListLog>(&Logger::print), {"texts"})
      .staticProperty("CurLevel", [] { return static_cast<int>(Logger::CurLevel()); },
                      [](int level) { Logger::CurLevel(checkLevel(level)); });
}

}  // namespace harbor
