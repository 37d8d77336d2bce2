#pragma once
// The host's own event ids, dispatched on GED::ED; all negative so they never meet the scripts'.

namespace harbor {

enum class BaseEventID : int {
  ServerListLoaded = -1000,  // the server list is loaded
  NoticeLoaded = -999,       // the notice is loaded
  MainCityDollyCmp = -998,   // offered to the scripts; the host does not dispatch it
  LoginHistory = -997,       // the recent-server history is loaded
};

}  // namespace harbor
