#pragma once
// A script pack whose types OrvexSDK and QuickSDK record every static call made on them by the
// host: Recorder.Take() gives the calls since the last Take, one line each, as
// "Method(arg, arg)" with texts quoted, nil as nil and numbers as Lua writes them.

#include <string>

namespace harbor::testing {

inline std::string recordingScripts() {
  return R"lua(
local calls = {}
local function show(v)
  if v == nil then return "nil" end
  if type(v) == "string" then return string.format("%q", v) end
  return tostring(v)
end
local function recorder(typeName, methods)
  local t = class(typeName)
  for _, m in ipairs(methods) do
    t[m] = function(...)
      local parts = {}
      for i = 1, select("#", ...) do parts[#parts + 1] = show((select(i, ...))) end
      calls[#calls + 1] = m .. "(" .. table.concat(parts, ", ") .. ")"
    end
  end
end
recorder("OrvexSDK", {"InitResult", "InitProjectResult", "AgreeSDKProtocol", "LoginResult",
                      "SwitchAccountResult", "LoginInvalid", "LogoutResult", "PayResult"})
recorder("QuickSDK", {"InitSuccess", "InitFail", "LoginSuccess", "SwitchAccountSuccess", "LoginFail",
                      "LogoutSuccess", "PayResult"})
local Recorder = class("Recorder")
function Recorder.Take()
  local out = table.concat(calls, "\n")
  calls = {}
  return out
end
)lua";
}

}  // namespace harbor::testing
