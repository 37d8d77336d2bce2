/*
 * Holds the process-wide application settings behind static accessors. Paths, names and the
 * platform sit in one State guarded by a mutex and are copied in and out, so callers never hold a
 * reference into it. The playing and quit flags are separate atomics, read without the lock; quit
 * records a request that the running code has to poll.
 */
#include "platform/engine/application.h"

#include <atomic>
#include <mutex>

namespace harbor::engine {
namespace {

struct State {
  std::filesystem::path package = "package";
  std::filesystem::path data = "data";
  std::filesystem::path persistent = "persistent";
  std::filesystem::path streaming;  // empty: package / "StreamingAssets"
  std::string identifier = "com.harbor.game";
  std::string version = "1.0.0";
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
};

std::mutex g_mutex;
State g_state;
std::atomic<bool> g_playing{false};
std::atomic<bool> g_quit{false};

// The member pointer picks the field, so one locked copy serves the plain getters.
template <class T>
T read(T State::*field) {
  std::lock_guard lock(g_mutex);
  return g_state.*field;
}
template <class T>
void write(T State::*field, T value) {
  std::lock_guard lock(g_mutex);
  g_state.*field = std::move(value);
}

}  // namespace

std::filesystem::path Application::packagePath() { return read(&State::package); }
void Application::setPackagePath(std::filesystem::path p) { write(&State::package, std::move(p)); }
std::filesystem::path Application::dataPath() { return read(&State::data); }
void Application::setDataPath(std::filesystem::path p) { write(&State::data, std::move(p)); }
std::filesystem::path Application::persistentDataPath() { return read(&State::persistent); }
void Application::setPersistentDataPath(std::filesystem::path p) { write(&State::persistent, std::move(p)); }
// Takes the lock itself so that both paths come from the same moment; calling packagePath() while
// holding it would deadlock. Setting an empty path brings the derived one back.
std::filesystem::path Application::streamingAssetsPath() {
  std::lock_guard lock(g_mutex);
  return g_state.streaming.empty() ? g_state.package / "StreamingAssets" : g_state.streaming;
}
void Application::setStreamingAssetsPath(std::filesystem::path p) { write(&State::streaming, std::move(p)); }
std::string Application::identifier() { return read(&State::identifier); }
void Application::setIdentifier(std::string id) { write(&State::identifier, std::move(id)); }
std::string Application::version() { return read(&State::version); }
void Application::setVersion(std::string v) { write(&State::version, std::move(v)); }
RuntimePlatform Application::platform() { return read(&State::platform); }
void Application::setPlatform(RuntimePlatform p) { write(&State::platform, p); }
bool Application::isPlaying() { return g_playing.load(); }
void Application::setPlaying(bool playing) { g_playing.store(playing); }
void Application::quit() { g_quit.store(true); }
bool Application::quitRequested() { return g_quit.load(); }

void Application::reset() {
  {
    std::lock_guard lock(g_mutex);
    // A fresh State restores the initialisers above, so a field added there is reset as well; the
    // two flags live outside it and are cleared separately.
    g_state = State{};
  }
  g_playing.store(false);
  g_quit.store(false);
}

}  // namespace harbor::engine
