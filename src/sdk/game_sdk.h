#pragma once
// GameSDK: the facade through which the updater and the scripts ask the device for services
// (network type, battery, clipboard, application download and install, store page, low disk).
// Main thread only.
//
// On this Linux build the platform side is ours: DownloadAndSaveApp really downloads the
// package through the engine's web request (on the scheduler), writes it by temporary file
// and rename, and sends "progress:<done>+<total>", "complete:<done>+<total>" or
// "failed:<reason>" to the named scene object's method; InstallApp goes through the engine's
// URL opener, which records the request and starts nothing.

#include <cstdint>
#include <memory>
#include <string>

namespace harbor {

class GameSDK {
 public:
  static GameSDK& Singleton();

  void DownloadAndSaveApp(const std::string& url, const std::string& savePath, const std::string& gameObjName,
                          const std::string& func);
  void QuitGame();
  // -1 (unknown size), with its log line: the size is not asked of the server here.
  std::int32_t GetURLFileSize(const std::string& url);
  void InstallApp(const std::string& path);
  bool JoinQQGroup(const std::string& key);
  bool SetClipBoard(const std::string& text);
  std::string GetMetaValue(const std::string& key, const std::string& type);
  std::string GetStringValue(const std::string& key, const std::string& type);
  bool JumpToAppStore();
  void InitLocalNotify(const std::string& content);
  bool IsDiskLowMemory();
  // 1 over a local-area link (Wi-Fi), 2 over carrier data, 0 otherwise.
  std::int32_t GetNetworkType();
  float GetBattery();
  bool IsWifi();
};

}  // namespace harbor
