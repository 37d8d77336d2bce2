#include "core/delegate_logger.h"

#include <mutex>

namespace harbor {
namespace {

std::mutex g_mutex;
std::function<void(const std::string&)> g_logger;

}  // namespace

void DelegateLogger::SetLogger(std::function<void(const std::string&)> logger) {
  std::lock_guard lock(g_mutex);
  g_logger = std::move(logger);
}

void DelegateLogger::Log(const std::string& text) {
  std::function<void(const std::string&)> logger;
  {
    std::lock_guard lock(g_mutex);
    logger = g_logger;
  }
  if (logger) logger(text);
}

}  // namespace harbor
