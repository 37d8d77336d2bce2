/*
 * Shows a list of languages and reports the one the player confirms. Show fills the list in array
 * order, so the list's selected index is also the index into dataArray. Clicking an item re-words
 * the title and button from its entry, and the button starts a routine that hides the window and
 * then calls back.
 */
#include "startup/language_panel.h"

namespace harbor {

namespace {

bool inRange(int index, const engine::JsonNode& array) {
  return index >= 0 && static_cast<size_t>(index) < array.size();
}

}  // namespace

void LanguagePanel::setUp() {
  ui::Panel& p = *panel();
  list = p.findChild<ui::List>("list");
  titleText = p.findChild<ui::TextField>("txtTitle");
  yesBtn = p.findChild<ui::Button>("selectBtn");
  if (list) list->on(ui::EventType::ClickItem, [this](const ui::Event&) { updateView(); });
  if (yesBtn) yesBtn->on(ui::EventType::Click, [this](const ui::Event&) { onSelect(); });
}

void LanguagePanel::Show(const engine::JsonNode& array, SelectCallback callback, const std::string& defaultLanguage) {
  // Anything but an array counts as an empty one; entries and callback are stored even when the
  // window has no list.
  dataArray = array.isArray() ? array : engine::JsonNode::array();
  selectCb = std::move(callback);
  if (!list) return;
  list->removeChildrenToPool();
  int selected = 0;
  for (size_t i = 0; i < dataArray.size(); ++i) {
    const engine::JsonNode& entry = dataArray.at(i);
    ui::Button& item = list->addItemFromPool();
    item.setTitle(entry.get("desc").asString());
    item.setData(entry.get("lan").asString());
    if (entry.get("lan").asString() == defaultLanguage) selected = static_cast<int>(i);
  }
  list->setSelectedIndex(selected);
  panel()->show();
  // The preselection is made in code, so the texts are set here without waiting for an item click.
  updateView();
}

void LanguagePanel::updateView() {
  if (!list || !dataArray.isArray()) return;
  const int index = list->selectedIndex();
  if (!inRange(index, dataArray)) return;
  const engine::JsonNode& entry = dataArray.at(static_cast<size_t>(index));
  if (titleText) titleText->setText(entry.get("title").asString());
  if (yesBtn) yesBtn->setTitle(entry.get("select").asString());
}

void LanguagePanel::onSelect() { startRoutine(selectTask()); }

engine::Routine LanguagePanel::selectTask() {
  const int index = list ? list->selectedIndex() : -1;
  if (!inRange(index, dataArray)) co_return;
  // Copied before the wait, because a Show during that frame may replace dataArray.
  const std::string lan = dataArray.at(static_cast<size_t>(index)).get("lan").asString();
  panel()->hide();
  co_yield engine::wait::nextFrame();
  // The routine ends with this component, so `this` is alive here.
  if (SelectCallback cb = selectCb) cb(lan);
}

}  // namespace harbor
