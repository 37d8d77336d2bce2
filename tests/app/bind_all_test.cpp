#include "app/bind_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

#include <lua.hpp>

#include "platform/engine/console_log.h"
#include "platform/engine/scene_object.h"
#include "platform/script/binding.h"
#include "platform/script/delegate_manager.h"
#include "platform/script/script_pack.h"
#include "platform/ui/element.h"
#include "sdk/orvex_types.h"
#include "sdk/store_bridges.h"
#include "support/virtual_world.h"

namespace harbor::scripthost {
struct ILScriptBinderTestAccess {
  static void reset() { ILScriptBinder::reset(); }
};
}  // namespace harbor::scripthost

namespace harbor::app {
namespace {

using scripthost::ILScriptBinder;
using scripthost::ILScriptBinderTestAccess;

class BindAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ILScriptBinderTestAccess::reset();
    InstallBindings();
    domain = std::make_shared<script::Domain>();
    ASSERT_TRUE(ILScriptBinder::Bind(domain));
  }
  void TearDown() override { ILScriptBinderTestAccess::reset(); }

  testing::VirtualWorld world;
  std::shared_ptr<script::Domain> domain;
};

struct Row {
  const char* path;     // the class table, "host.ServerList.Server"
  const char* members;  // space-separated
};

// Every class of the host API table that this host has, with its members.
const Row kHostApi[] = {
    {"host.CoroutineManager", "Singleton startCoroutine stopCoroutine pauseCoroutine resumeCoroutine delayedCall realTimeDelayCall"},
    {"host.SimpleInterval", "DoAction DoActionWithTimes DoUpdate ChangeInterval Kill IsRunning"},
    {"host.GameEvent", "EventId Data"},
    {"host.GameEventDispatcher", "addListener addListenerOnce removeListener dispatchEvent"},
    {"host.GED", "ED NED GuideED"},
    {"host.ObjectFactory", "create"},
    {"host.IClassCache", "FakeCtr FakeDtr"},
    {"host.Map", "add remove get Container clear ContainsKey"},
    {"host.ThreadHandler", "StopAll"},
    {"host.XBuffer", "ReadInt ReadByte ReadLong ReadShort ReadString ReadBool ReadFloat ReadDouble "
                     "WriteInt WriteByte WriteLong WriteShort WriteString WriteBool WriteFloat WriteDouble"},
    {"host.TimeUtils", "setServerTime currentMilliseconds currentServerDateTime currentServerDateTime2 "
                       "currentServerToLocalTime TimeToString TimeToStringFormat SecondsToMin SecondsToHour MinToHour "
                       "MinToDay HourToDay MinToMonth CalculateDelta FormatTime FormatTime2 FormatTime3 FormatTime4"},
    {"host.Debuger", "Enabled Log Wrn Err OnSystemLog SetTrigger AddTrigger IsWorking"},
    {"host.DelegateLogger", "Log"},
    {"host.Logger", "err log wrn print CurLevel"},
    {"host.LNumber", "Create Create_Row raw Floor Ceiling CompareTo ToString"},
    {"host.XNumber", ""},
    {"host.XVector2", ""},
    {"host.PathUtil", "GetABPath GetABBuildinPath GetWWWABBuildInPath GetServerPath GetBackABPath GetForceABPath "
                      "GetConfigPath IsInStreamFolder InitPath ClearForce ClearBack ClearConfigAndForceAndBack LoadBytes "
                      "Unzip Decode abSuffix bytesSuffix resLanguage BuildInVersionConfigName DllScriptBundleName "
                      "LuaScriptsBundleName ConfigBundleName BuildinDepConfName LanguageConfName BuildInFileListName "
                      "NameRefName UpdateLuaSuffix UpdateBeanSuffix UpdateDepSuffix UpdateLanguageSuffix "
                      "ForceFileListOutPath ForceFileTmpLoadedPath UpdatedConfPath BackLocalConfigPath "
                      "BackServerConfigPath codeOffset codeKey ByteCode"},
    {"host.ConfigManager", "Singleton GetData"},
    {"host.ResDepManager", "Singleton LoadDeps IsDefLanguage HasLanguage GetDependence"},
    {"host.ABManager", "Singleton UpdateForceFile GetForceFileMD5 SetServerVersion GetLocalVersion GetLocalMD5 "
                       "RemoveServerToLocal SaveVersionToDisk LoadAB"},
    {"host.ABLoader", "Singleton LoadAssetBundle LoadAssetBundleAsync"},
    {"host.BibManager", "Init Contains"},
    {"host.AbcManager", "Singleton GetDll GetBean GetDependence SetConfigName Init"},
    {"host.ObbManager", "Singleton LoadAssetBundle LoadAssetBundleAsync GetVersion"},
    {"host.ResManager", "Singleton SetGCPolicy Request UnitePriority IsResLoaded GetLoadedObj GetLoadedObjSync "
                        "LoadObjSync ReturnObj SetMaxCacheNum HasCache RecycleObj ClearCache AddConstRes RemoveConstRes "
                        "GCObj GCByName StepGC GC GCByTime DebugAllRefNow LoadEditorAsset"},
    {"host.ResPriority", "Sync Async Frame Slow"},
    {"host.GoLoader", "layer resName async"},
    {"host.ShaderList", "GetShader shaders"},
    {"host.WWWLoader", "Singleton UseCache ClearCache Download DownLoad MaxCacheFileSize MaxCacheDiskSize MaxCorNum TimeOut"},
    {"host.ABDownLoader", "Singleton SetDownLoadServers IsFree Load downloadEnable SetDownloadEnable ClearAll "
                          "OnWriteComplete MaxCoroutineNum WriteFileInBackThread"},
    {"host.LocalConfig", "Singleton FullPackage LocalAppVersion ConfigTag LocalForceResVersion IsNewApp IsOldApp BuildID "
                         "Init MakeUrlList MakeLoginUrlList GetChannelUrl SaveToLocal ConfigUrlList"},
    {"host.ChannelManager", "ChannelName"},
    {"host.BaseDownloader", "CheckUpdate Download Loaded"},
    {"host.VersionConfig", "Singleton AppVersion IsForceUpdateApp AppStoreUpdateApp AppStoreConfig BackResVersion "
                           "ForceResVersion ForceCheckForceVersion ServerListVersion NoticeVersion IsInAuditing doMarkCheck "
                           "ForceLanguage MultiLanguageList BackDownloadType MaintainDesc RepairJson CDNPath Download "
                           "AppUrlList BackResUrlList ForceResUrlList ServerListUrlList NoticeUrlList LoginUrlList "
                           "MarkUrlList ForceDownloadUrlList BackDownloadUrlList"},
    {"host.VersionConfigChecker", "Singleton AppVersion IsForceUpdateApp AppStoreUpdateApp ForceResVersion "
                                  "TipForceResInGame IsForceUpdateResInGame Content Success Download"},
    {"host.VersionCompare", "CompareVersion"},
    {"host.SpecialMarker", "Singleton ip auditing Content Download"},
    {"host.ForceFileList", "Singleton CheckUpdate Download SetDownloadUrl GetToDownloadLanguageFileList "
                           "ForceCheckVersion checkMD5"},
    {"host.BackFileList", "Singleton CheckUpdate Download GetToDownloadLanguageFileList IsDownloading SetDownloadUrl "
                          "BeginBackDownload IsFileListLoaded CancelDownload isAllLoaded totalSize getLoadedSize "
                          "DownloadType_Back DownloadType_hand DownloadType_Notice downloadType"},
    {"host.LanguageFileList", "Singleton ServerLanguageResSize Download"},
    {"host.ApplicationUpdater", "Singleton"},
    {"host.ServerList", "Singleton CloseDesc ServerGroups Content LastServer CurrentServer GetServer GetNewServers "
                        "GetServerGroup GetWeekVersion GetRandomServer Download"},
    {"host.ServerList.Server", "id ip port name state"},
    {"host.ServerList.ServerGroup", "language id name servers"},
    {"host.Notice", "Singleton Content Download"},
    {"host.HistoryServer", "Singleton RestartDownLoad GetHistoryServerList StartDownLoad GetHistoryInfoById"},
    {"host.HistoryServer.ServerHistoryInfo", "serverId level iconId"},
    {"host.LanguageConfig", "DefaultLanguage"},
    {"host.GameSDK", "Singleton DownloadAndSaveApp QuitGame GetURLFileSize InstallApp JoinQQGroup SetClipBoard "
                     "GetMetaValue GetStringValue JumpToAppStore InitLocalNotify IsDiskLowMemory GetNetworkType "
                     "GetBattery IsWifi"},
    {"host.AndroidBrigde", "Singleton GetCurrentActivity RefreshCurrentActivity"},
    {"host.AppsFlyer", "init setAppsFlyerKey setAppID trackAppLaunch trackRichEvent getConversionData"},
    {"host.InAppPurchase", "Singleton SetBuyResultListenter Restore Init Buy"},
    {"host.InAppPurchase.PurchaseItem", "productType coin id extraData store"},
    {"host.AppleStore", "IsProductAvailable"},
    {"host.HelpShiftBridge", "Singleton GetUnreadMsgCount UpdateUseInfo ShowConversation ShowFAQs ShowFQASection "
                             "ShowSingleFAQ"},
    {"host.InAppWebView", "Ins DisposeIns Show LoadUrl LoadLocal Close CallJS RegistJsInterfaceAction "
                          "UnregistJsInterfaceAction"},
    {"host.OrvexSDK", "Instance AndroidExtra"},
    {"host.OrvexAndroidPlatform", "GetChannelId GetChannelName"},
    {"host.OrvexUserInfo", "userName sdkUserId accessToken plat"},
    {"host.MessageHandle", "GetInstance"},
    {"host.GameMovePath", "EvaluatePosition m_Waypoints"},
    {"host.GamePathBase", "EvaluatePosition"},
    {"host.VirtualCameraMgr", "Singleton ChangeCamera Shake PlayCamEft SetCameraEase ToggleCameraCulling "
                              "ChangeToPlayerCamera GetCurCamera"},
    {"host.StageCameraView", "ChangeCamera"},
    {"host.SpawnerManager", "Singleton"},
    {"host.WayPointMgr", "Singleton playerPoint"},
    {"host.LoadWrapper", "WrapperAwakeAction WrapperDesroyAction"},
    {"host.MonoBehaviourHook", "extraData original"},
    {"host.BaseEffectMono", "RecycleDelay LowLevelHideObj"},
    {"host.CameraFilterPack_TV_WideScreenCircle", "FadeIn FadeOut TweenTime tweenEase"},
    {"host.ProjectorShadow", "shadowCamera projector"},
    {"host.GameObjectExtension", "GetOrAddComponent setLayer"},
    {"host.TransformExtension", "setY resetLocal setRotationY setScaleXYZ"},
    {"Vesk.Editor.EntitiesObserver", "AddLog AddEntity"},
    // The platform kinds, in their Lua form.
    {"engine.SceneObject", "name activeSelf activeInHierarchy SetActive layer tag transform"},
    {"engine.Component", "gameObject transform enabled"},
    {"engine.Transform", "parent childCount GetChild Find SetParent position localPosition rotation"},
    {"engine.Time", "time deltaTime timeScale frameCount realtimeSinceStartup"},
    {"engine.Screen", "width height sleepTimeout"},
    {"engine.Input", "touchCount GetTouch GetMouseButton mousePosition"},
    {"engine.PlayerPrefs", "GetInt GetFloat GetString SetInt SetFloat SetString HasKey DeleteKey DeleteAll Save"},
    {"engine.Application", "isPlaying platform version persistentDataPath Quit"},
    {"engine.WebRequest", "Get isDone progress error text"},
    {"engine.Bundle", "LoadFromMemory name LoadAsset Unload"},
    {"engine.Wait", ""},
    {"engine.GUILayout", "Button Label Space"},
    {"engine.JsonNode", "Parse Get At Count Keys AsString AsInt ToString"},
    {"ui.GObject", "name visible x y text icon alpha SetPosition Dispose On Off onClick"},
    {"ui.GComponent", "numChildren GetChildAt GetChild Find"},
    {"ui.GButton", "title FireClick"},
    {"ui.GList", "selectedIndex AddItemFromPool RemoveChildrenToPool"},
    {"ui.GLoader", "url"},
    {"ui.GProgressBar", "value max"},
    {"ui.GComboBox", "items selectedIndex"},
    {"ui.GLabel", ""},
    {"ui.GScrollBar", "scrollPercent"},
    {"ui.GImage", "fillAmount"},
    {"ui.EventType", "Click ClickItem Changed"},
    {"sys.JaroWinkler", "Similarity Distance"},
    {"sys.MD5", "ComputeHash Hex"},
    {"sys.SHA256", "ComputeHash Hex"},
    {"sys.RSA", "Encrypt Decrypt SignData VerifyData"},
    {"sys.Xml", "Parse"},
    {"sys.Regex", "IsMatch Match Replace Split"},
};

// Pushes the table at `path` ("host.ServerList.Server": host["ServerList"]["Server"]); false when missing.
bool pushPath(lua_State* L, const std::string& path) {
  size_t dot = path.find('.');
  lua_getglobal(L, path.substr(0, dot).c_str());
  while (dot != std::string::npos && lua_istable(L, -1)) {
    size_t next = path.find('.', dot + 1);
    std::string key = path.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
    lua_getfield(L, -1, key.c_str());
    lua_remove(L, -2);
    dot = next;
  }
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

// A member is reachable when the class table holds it (static functions, constants) or the bound
// type or a base has it as a method, a property or a static property. Looked up without calling
// anything, so no single instance is made.
bool hasMember(lua_State* L, const std::string& member) {
  using script::binding_detail::TypeSlot;
  lua_pushstring(L, member.c_str());
  lua_rawget(L, -2);
  bool found = !lua_isnil(L, -1);
  lua_pop(L, 1);
  for (const script::TypeInfo* type = script::binding_detail::hostTypeOf(L, -1); !found && type; type = type->base) {
    for (TypeSlot slot : {TypeSlot::Methods, TypeSlot::Getters, TypeSlot::StaticGetters}) {
      script::binding_detail::pushTypeTable(L, *type, slot);
      lua_pushstring(L, member.c_str());
      lua_rawget(L, -2);
      found = found || !lua_isnil(L, -1);
      lua_pop(L, 2);
    }
  }
  return found;
}

TEST_F(BindAllTest, EveryBoundClassAndMemberIsReachableByName) {
  lua_State* L = domain->state();
  for (const Row& row : kHostApi) {
    SCOPED_TRACE(row.path);
    ASSERT_TRUE(pushPath(L, row.path));
    std::istringstream members(row.members);
    for (std::string member; members >> member;) EXPECT_TRUE(hasMember(L, member)) << member;
    lua_pop(L, 1);
  }
}

// The whole hand-over with every binding: the pack's entry reaches host classes of each subsystem.
TEST_F(BindAllTest, HandOverWithEveryBindingRunsTheEntry) {
  std::string pack = script::buildScriptPack({
      {"game_manager",
       "local GameManager = class('GameManager')\n"
       "function GameManager.Initialize(launcher, debug)\n"
       "  seen = { debug = debug, launcher = launcher.name,\n"
       "           bundle = host.PathUtil.DllScriptBundleName,\n"
       "           newer = host.VersionCompare.CompareVersion('1.2.0', '1.10.0'),\n"
       "           digest = sys.MD5.Hex('abc'),\n"
       "           similar = sys.JaroWinkler.Similarity('harbor', 'harbour') > 0.9 }\n"
       "end\n"},
  });
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(pack.data()), pack.size());
  engine::LogCapture log;
  auto handed = ILScriptBinder::LoadAssembly(bytes);
  ASSERT_TRUE(handed);
  ASSERT_TRUE(ILScriptBinder::Bind(handed));
  EXPECT_TRUE(log.contains("Binding Wrap time > "));
  auto launcher = world.createObject("GameLauncher");
  ASSERT_TRUE(ILScriptBinder::InvokeEntry(script::Value::object(launcher.get()), true));
  EXPECT_TRUE(handed->run(
      "assert(seen.debug == true and seen.launcher == 'GameLauncher' and seen.bundle == 'ds_pkg_711_.bytes')\n"
      "assert(seen.newer < 0 and seen.digest == '900150983cd24fb0d6963f7d28e17f72' and seen.similar)"));
}

// The store's purchase result signature stands between the host's own and the publisher SDK's.
TEST_F(BindAllTest, ThePurchaseResultSignatureFollowsTheHostsAndPrecedesThePublisherSdks) {
  using Types = std::vector<std::type_index>;
  const auto& signatures = domain->delegateManager().signatures();
  auto at = std::find_if(signatures.begin(), signatures.end(),
                         [](const auto& s) { return s.types == Types{typeid(bool), typeid(sdk::PurchaseItem)}; });
  ASSERT_NE(at, signatures.end());
  ASSERT_NE(at, signatures.begin());
  ASSERT_NE(at + 1, signatures.end());
  EXPECT_EQ((at - 1)->types, (Types{typeid(std::string), typeid(ui::Container)}));
  EXPECT_EQ((at + 1)->types, (Types{typeid(sdk::OrvexSDKLoginInvalidResult), typeid(std::string)}));
}

// The application fills every one of Bind's 17 adapter slots, in the binder's order.
TEST_F(BindAllTest, EveryAdapterSlotIsFilled) {
  const std::vector<std::string> expected = {
      "ILCoroutineAdapter",  "ILMonoBehaviourAdapter", "ILPlayableAssetAdapter", "ILPlayableBehaviourAdapter",
      "ILBasePlayableBehaviourAdapter", "ILIMsgAdapter", "ILBaseMessageAdapter", "ILBaseBehaviourAdapter",
      "ILClassCacheAdapter", "ILGComponentAdapter",    "ILGLoaderAdapter",       "ILGScrollBarAdapter",
      "ILGButtonAdapter",    "ILGProgressBarAdapter",  "ILFGUIEvtDispatcherAdapter", "ILGComboxAdapter",
      "ILGLabelAdapter"};
  std::vector<std::string> filled;
  for (const scripthost::AdapterStep& adapter : scripthost::ILScriptBinder::adapters()) {
    if (adapter.reg) filled.push_back(adapter.name);
  }
  EXPECT_EQ(filled, expected);
}

// The attribution SDK's calls as games make them: accepted, and the developer key shown nowhere.
TEST_F(BindAllTest, AttributionCallsAreAcceptedAndShowNoKey) {
  engine::LogCapture log;
  ASSERT_TRUE(domain->run(
      "local af = host.AppsFlyer\n"
      "af.setAppsFlyerKey('dev-key-7f3a'); af.init('dev-key-7f3a'); af.init('dev-key-7f3a', 'Attribution')\n"
      "af.setAppID('id1234'); af.trackAppLaunch()\n"
      "af.trackRichEvent('af_level_achieved', { af_level = '3', af_score = '120' })\n"
      "af.getConversionData('Attribution')"));
  EXPECT_FALSE(log.contains("dev-key-7f3a"));
  EXPECT_EQ(log.count(engine::LogType::Error), 0u);
}

}  // namespace
}  // namespace harbor::app
