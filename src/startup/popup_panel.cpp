/*
 * Asks the player one question at a time and runs the callback that belongs to the answer. setUp
 * ties four buttons to two handlers, and ShowTip stores the callbacks and chooses which buttons
 * are visible. The window is reused, so each ShowTip replaces the texts and callbacks of the
 * question before.
 */
#include "startup/popup_panel.h"

#include "startup/language_config.h"

namespace harbor {

namespace {

// Elements missing from the window layout are null and are skipped.
void setVisible(ui::Element* e, bool visible) {
  if (e) e->setVisible(visible);
}

void setText(ui::Element* e, const std::string& text) {
  if (e) e->setText(text);
}

}  // namespace

void PopupPanel::setUp() {
  ui::Panel& p = *panel();
  m_close = p.findChild<ui::Button>("close");
  m_cancelBtn = p.findChild<ui::Button>("cancelBtn");
  m_confirmBtn = p.findChild<ui::Button>("confirmBtn");
  m_centerYes = p.findChild<ui::Button>("centerYes");
  m_tipLabel = p.findChild<ui::TextField>("tipLabel");
  m_txtTitle = p.findChild<ui::TextField>("txtTitle");
  for (ui::Button* b : {m_close, m_cancelBtn})
    if (b) b->on(ui::EventType::Click, [this](const ui::Event&) { onClose(); });
  for (ui::Button* b : {m_centerYes, m_confirmBtn})
    if (b) b->on(ui::EventType::Click, [this](const ui::Event&) { onYes(); });
  resetBtnText();
  p.hide();
}

void PopupPanel::resetBtnText() {
  setText(m_txtTitle, LanguageConfig::titleStr);
  setText(m_cancelBtn, LanguageConfig::cancelBtn);
  setText(m_centerYes, LanguageConfig::centerBtn);
  setText(m_confirmBtn, LanguageConfig::confirmBtn);
}

void PopupPanel::SetBtnText(const std::string& title, const std::string& yes, const std::string& centerYes,
                            const std::string& cancel) {
  if (!title.empty()) setText(m_txtTitle, title);
  if (!yes.empty()) setText(m_confirmBtn, yes);
  if (!centerYes.empty()) setText(m_centerYes, centerYes);
  if (!cancel.empty()) setText(m_cancelBtn, cancel);
}

void PopupPanel::ShowTip(const std::string& tip, Callback yes, Callback no) {
  // Clears texts left from an earlier question, so SetBtnText has an effect only when called after
  // ShowTip.
  resetBtnText();
  panel()->show();
  yesCb = std::move(yes);
  noCb = std::move(no);
  setText(m_tipLabel, tip);
  // An empty no callback means there is nothing to decide, so only the centre button is offered.
  const bool twoWays = static_cast<bool>(noCb);
  setVisible(m_close, twoWays);
  setVisible(m_cancelBtn, twoWays);
  setVisible(m_confirmBtn, twoWays);
  setVisible(m_centerYes, !twoWays);
}

void PopupPanel::onYes() {
  // Hidden before the callback runs; the other way round, a question asked by the callback would
  // be hidden at once.
  panel()->hide();
  if (Callback cb = yesCb) cb();  // a copy: the callback may ask the next question
}

void PopupPanel::onClose() {
  panel()->hide();
  if (Callback cb = noCb) cb();
}

}  // namespace harbor
