-- The example game's entry: shows what it received from the host, waits for the server list and
-- the notice (they arrive as events, possibly after the entry), loads a bundle through the
-- resource cache, then fetches the background bundles during play and loads one of them, and
-- quits by itself after a few seconds.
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
  local loading = 0
  local function show(bundle, asset)
    loading = loading + 1
    host.ResManager.Singleton:Request(bundle, function(name)
      local text = host.ResManager.Singleton:GetLoadedObj(bundle, asset, engine.AssetType.Text)
      say("bundle " .. name .. " loaded: " .. tostring(text and text.text))
      loading = loading - 1
    end)
  end
  show("hero_skin", "skin")

  -- The background download: "idle" until start-up's lists have arrived, then "listing",
  -- "downloading" and "done".
  local back = host.BackFileList.Singleton
  local backState = debugMode and "done" or "idle"
  local total, shown = 0, -1
  local function backgroundReady(how)
    say("background bundles " .. how)
    backState = "done"
    show("map_forest", "map")
  end
  local function startBackground()
    backState = "listing"
    back:CheckUpdate(function()
      if back.downloadType ~= host.BackFileList.DownloadType_Back then
        say("background download left to the player (" .. tostring(back.downloadType) .. ")")
        backState = "done"
        return
      end
      total = back:totalSize()
      if back:isAllLoaded() then
        backgroundReady("up to date")
        return
      end
      back:BeginBackDownload()
      backState = "downloading"
    end, false)
  end
  local function watchBackground()
    local loaded = back:getLoadedSize()
    if loaded ~= shown then
      shown = loaded
      say(string.format("background download %d/%d bytes", loaded, total))
    end
    if back:isAllLoaded() then backgroundReady("downloaded") end
  end

  local timer = host.SimpleInterval.new(true)
  local ticks = 0
  timer:DoAction(0.5, function()
    ticks = ticks + 1
    if backState == "idle" and waiting <= 0 then startBackground() end
    if backState == "downloading" then watchBackground() end
    if (waiting <= 0 and backState == "done" and loading == 0 and ticks >= 4) or ticks >= 60 then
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
