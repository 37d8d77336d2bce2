#pragma once
// Test access to ABManager's records, throttle and writer.

#include <memory>
#include <mutex>

#include "resources/ab_manager.h"

namespace harbor {

struct ABManagerTestAccess {
  // Drops the instance (its writer finishes its jobs first) so the next Singleton() constructs it again.
  static void reset() { ABManager::instance().reset(); }
  // Saves run inside the call that asks for them, so a test sees them on disk when it returns.
  static void writeInline(ABManager& m) {
    m.thHandler->Stop();
    m.thHandler = std::make_unique<InlineRecordWriter>();
  }
  static engine::JsonNode& local(ABManager& m) { return m.jsonLocal; }
  static engine::JsonNode& server(ABManager& m) { return m.jsonServer; }
  static engine::JsonNode& changes(ABManager& m) { return m.jsonChange; }
  static engine::JsonNode& force(ABManager& m) { return m.jsonForce; }
  // The writer's copies.
  static engine::JsonNode localSaveCopy(const ABManager& m) {
    std::lock_guard lock(m.wirteLock);
    return m.jsonLocalSave;
  }
  // Requests waiting for their bundle.
  static const std::map<std::string, BundleCallbacks>& pendingCallbacks(const ABManager& m) { return m.callbackMap; }
  static bool flushArmed(const ABManager& m) { return m.m_flushArmed; }
};

}  // namespace harbor
