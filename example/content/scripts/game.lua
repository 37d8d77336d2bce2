-- The example game's entry: shows what it received from the host, waits for the server list and
-- the notice (they arrive as events, possibly after the entry), loads a bundle through the
-- resource cache, and quits by itself after a few seconds.
local GameManager = class("GameManager")

local function say(text) print("[game] " .. text) end

function GameManager.Initialize(launcher, debugMode)
  say("GameManager.Initialize(" .. tostring(launcher and launcher.name) .. ", debugMode=" .. tostring(debugMode)
      .. ") scripts version " .. tostring(GAME_SCRIPT_VERSION))
  local items = host.ConfigManager.Singleton:GetData("item")
  say("table item: " .. (tostring(items):gsub("%s+$", "")))
  local ed = host.GED.ED
  local waiting = debugMode and 0 or 2
  local function arrived(what)
    say(what .. " arrived")
    waiting = waiting - 1
  end
  if not debugMode then
    ed:addListenerOnce(host.BaseEventID.ServerListLoaded, function() arrived("server list") end)
    ed:addListenerOnce(host.BaseEventID.NoticeLoaded, function() arrived("notice") end)
  end
  host.ResManager.Singleton:Request("hero_skin", function(name)
    local asset = host.ResManager.Singleton:GetLoadedObj("hero_skin", "skin", engine.AssetType.Text)
    say("bundle " .. name .. " loaded: " .. tostring(asset and asset.text))
  end)
  local timer = host.SimpleInterval.new(true)
  local ticks = 0
  timer:DoAction(0.5, function()
    ticks = ticks + 1
    if (waiting <= 0 and ticks >= 4) or ticks >= 20 then
      timer:Kill()
      if GAME_KEEP_RUNNING then
        say("running on (published with --keep-running)")
        return
      end
      say("quitting")
      engine.Application.Quit()
    end
  end, false)
end

return GameManager
