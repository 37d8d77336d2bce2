#pragma once
// How the device reaches the network, as the engine reports it (the phone's connectivity
// service; here a value that the executable and tests set). Callable from any thread.

#include <atomic>

namespace harbor::engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Reachability {
 public:
  static NetworkReachability current() { return s_value.load(); }
  static void set(NetworkReachability value) { s_value = value; }

 private:
  static inline std::atomic<NetworkReachability> s_value{NetworkReachability::ReachableViaLocalAreaNetwork};
};

}  // namespace harbor::engine
