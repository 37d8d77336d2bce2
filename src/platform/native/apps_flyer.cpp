#include "platform/native/apps_flyer.h"

namespace harbor::native {

// No attribution service on this build: each operation is accepted and does nothing.
void AppsFlyer::init(const std::string&, const std::optional<std::string>&) {}
void AppsFlyer::setAppsFlyerKey(const std::string&) {}
void AppsFlyer::setAppID(const std::string&) {}
void AppsFlyer::trackAppLaunch() {}
void AppsFlyer::trackRichEvent(const std::string&, const std::map<std::string, std::string>&) {}
void AppsFlyer::getConversionData(const std::string&) {}

}  // namespace harbor::native
