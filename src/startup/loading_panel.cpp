#include "startup/loading_panel.h"

#include <algorithm>

#include "core/coroutine_manager.h"
#include "platform/engine/texture.h"

namespace harbor {

namespace {

// Holds only a weak handle: a view disposed while the task waits is never touched again, and
// its background is never loaded after the view has given its resources back.
engine::Routine backgroundTask(engine::Ref<LoadingPanel> view, void (LoadingPanel::*show)()) {
  co_yield engine::wait::nextFrame();
  if (LoadingPanel* v = view.get()) (v->*show)();
}

}  // namespace

LoadingPanel::LoadingPanel(const engine::JsonNode& fields) {
  if (fields.contains("bgUrl")) bgUrl = fields.get("bgUrl").asString();
  eftUrl = fields.get("eftUrl").asString();
}

void LoadingPanel::setUp() {
  ui::Panel& p = *panel();
  barBg = p.findChild<ui::Image>("bgBar");
  bar = p.findChild<ui::Image>("loadingBar");
  txt = p.findChild<ui::TextField>("tip");
  ani = p.findChild("ani");
  if (ui::Element* copyRight = p.findChild("copyRight")) copyRight->setVisible(false);
  if (ani) aniStartX = ani->x();
  if (txt) txt->setText("");
  engine::Routine task = backgroundTask(engine::Ref<LoadingPanel>(this), &LoadingPanel::showBackground);
  if (CoroutineManager* scheduler = CoroutineManager::Singleton.get())
    scheduler->startCoroutine(std::move(task));
  else
    startRoutine(std::move(task));
  SetProgress(-1);
}

void LoadingPanel::showBackground() {
  m_bgRequested = true;
  std::shared_ptr<engine::Asset> asset = ResManager::Singleton().LoadObjSync<engine::Asset>(bgUrl);
  auto texture = std::dynamic_pointer_cast<engine::Texture>(asset);
  ui::Container* root = panel() ? panel()->ui() : nullptr;
  if (!texture || texture->width() == 0 || texture->height() == 0 || !root) {
    Debuger::Wrn("Failed to show background '" + bgUrl + "': it is no texture with a size.");
    return;
  }
  auto image = ui::Image::fromTexture(texture);
  const float scale = std::max(root->width() / static_cast<float>(texture->width()),
                               root->height() / static_cast<float>(texture->height()));
  image->setScale(scale);
  image->setPivot(0.5f, 0.5f, true);
  image->setPosition(root->width() / 2, root->height() / 2);
  root->addChildAt(std::move(image), 0);
}

void LoadingPanel::returnResources() {
  // Only what the background task asked for: returning a name never taken would release a
  // reference someone else holds.
  if (m_bgRequested) ResManager::Singleton().ReturnObj(bgUrl);
  if (!eftUrl.empty()) ResManager::Singleton().ReturnObj(eftUrl);
}

void LoadingPanel::SetProgress(float p) {
  if (!bar) return;
  const bool shown = p >= 0;
  bar->setVisible(shown);
  if (barBg) barBg->setVisible(shown);
  if (ani) ani->setVisible(shown);
  bar->setFillAmount(p);
  if (ani) ani->setX(aniStartX + bar->width() * p - ani->width() * ani->pivotX());
}

void LoadingPanel::ShowTip(const std::string& tip) {
  if (txt) txt->setText(tip);
}

}  // namespace harbor
