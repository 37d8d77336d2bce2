/*
 * Holds the element creators in one process-wide table and makes an element with the one that fits
 * a description. A creator registered for the "resource" URL comes before the loader creator, and
 * a null result tells the caller that neither applied.
 */
#include "platform/ui/element_factory.h"

#include <map>
#include <stdexcept>

namespace harbor::ui {

namespace {

struct Creators {
  std::map<std::string, ElementCreator, std::less<>> items;
  ElementCreator loader;
};

Creators& creators() {
  static Creators c;
  return c;
}

}  // namespace

void ElementFactory::setPackageItemExtension(const std::string& url, ElementCreator creator) {
  if (creator) {
    creators().items[url] = std::move(creator);
  } else {
    creators().items.erase(url);
  }
}

void ElementFactory::setLoaderExtension(ElementCreator creator) { creators().loader = std::move(creator); }

void ElementFactory::clear() { creators() = {}; }

std::unique_ptr<Element> ElementFactory::create(const engine::JsonNode& description, const std::string& type) {
  const std::string url = description.get("resource").asString();
  ElementCreator creator;
  // An empty URL never matches, even if a creator was registered under it. A loader whose URL has
  // its own creator gets that one instead of the loader creator.
  if (auto it = creators().items.find(url); !url.empty() && it != creators().items.end()) {
    creator = it->second;  // a copy: the creator may change the factory
  } else if (type == "loader" && creators().loader) {
    creator = creators().loader;
  } else {
    return nullptr;
  }
  std::unique_ptr<Element> element = creator(url);
  if (!element) throw std::runtime_error("the creator of '" + (url.empty() ? type : url) + "' gave no element");
  return element;
}

}  // namespace harbor::ui
