#pragma once
// The element factory: creators by which the game builds some of a package's elements with code
// of its own (a script class deriving from an element kind, for example). buildElement asks it
// first: a description whose "resource" names a package item with a creator is made by that
// creator, and every "loader" by the loader creator when one is set. The creator gives a new
// element that no tree owns yet; buildElement then constructs it from the description like any
// other element. A creator that gives no element or throws fails that element with an error.
// Main thread only.
//
//   ElementFactory::setPackageItemExtension("ui://Common/Star", [](const std::string&) {
//     return std::make_unique<StarButton>();
//   });

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/json_tree.h"
#include "platform/ui/element.h"

namespace harbor::ui {

// Makes the element of a package item, given the item's URL ("" for loaders).
using ElementCreator = std::function<std::unique_ptr<Element>(const std::string& url)>;

class ElementFactory {
 public:
  // The creator of the package item at `url`; an empty creator removes it.
  static void setPackageItemExtension(const std::string& url, ElementCreator creator);
  // The creator of every loader; an empty creator removes it.
  static void setLoaderExtension(ElementCreator creator);
  // Removes every creator.
  static void clear();

  // The element a creator makes for `description` of kind `type`; null when no creator applies.
  // Throws std::runtime_error when the creator gives none, and lets the creator's exceptions pass.
  static std::unique_ptr<Element> create(const engine::JsonNode& description, const std::string& type);
};

}  // namespace harbor::ui
