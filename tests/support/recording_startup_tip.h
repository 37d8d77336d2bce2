/*
 * Stores each tip as a Call in the order it arrives and shows or answers nothing itself. The code
 * under test passes its callbacks in; a test finds the Call through of() or last() and runs yes,
 * no or language when it wants the flow to go on.
 */
#pragma once
// A StartupTip that records every call and keeps the callbacks, so a test can answer a
// question later (press yes or no) or check what the player would have seen.

#include <string>
#include <vector>

#include "startup/startup_tip.h"

namespace harbor::test {

class RecordingStartupTip : public StartupTip {
 public:
  // One type serves all operations, so fields an operation does not pass keep their defaults;
  // DisposeView sets op alone.
  struct Call {
    std::string op{};  // the operation's name, e.g. "TipNoNetwork"
    std::string seg{};
    std::string text{};
    float progress = 0;
    std::int64_t size = 0;
    bool hideProgress = false;
    int curVer = 0, oldVer = 0;
    Callback yes{}, no{};
    LanguageCallback language{};
    engine::JsonNode languages{};
  };

  std::vector<Call> calls;

  // The calls of one operation, in order.
  std::vector<const Call*> of(const std::string& op) const {
    // The pointers lead into calls and go stale when a later tip makes the vector reallocate. Copy
    // a callback out before running it if it may record another tip.
    std::vector<const Call*> out;
    for (const auto& c : calls)
      if (c.op == op) out.push_back(&c);
    return out;
  }
  // Searches from the newest call back; null when the operation was not recorded. The pointer has
  // the same limits as those from of().
  const Call* last(const std::string& op) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->op == op) return &*it;
    return nullptr;
  }

  void ShowLanguageSelect(const engine::JsonNode& languages, LanguageCallback callback) override {
    Call c{.op = "ShowLanguageSelect"};
    c.languages = languages;
    c.language = std::move(callback);
    calls.push_back(std::move(c));
  }
  void TipForRestartGame(const std::string& tip, Callback callback) override {
    // The single callback is kept as yes, and no stays empty.
    calls.push_back(Call{.op = "TipForRestartGame", .text = tip, .yes = std::move(callback)});
  }
  void TipNoNetwork(const std::string& seg, Callback yes, Callback no) override {
    calls.push_back(Call{.op = "TipNoNetwork", .seg = seg, .yes = std::move(yes), .no = std::move(no)});
  }
  void TipWriteFileError(const std::string& seg, Callback yes, Callback no) override {
    calls.push_back(Call{.op = "TipWriteFileError", .seg = seg, .yes = std::move(yes), .no = std::move(no)});
  }
  void TipNewAppUpdate(int curVer, int oldVer, std::int64_t size, Callback yes, Callback no) override {
    calls.push_back(Call{.op = "TipNewAppUpdate", .size = size, .curVer = curVer, .oldVer = oldVer,
                         .yes = std::move(yes), .no = std::move(no)});
  }
  void TipProgress(const std::string& seg, float progress, std::int64_t totalSize, bool hideProgress) override {
    calls.push_back(Call{.op = "TipProgress", .seg = seg, .progress = progress, .size = totalSize,
                         .hideProgress = hideProgress});
  }
  void TipForceResUpdate(const std::string& title, const std::string& tip, std::int64_t size,
                         Callback callback) override {
    // The title goes into seg and the tip into text.
    calls.push_back(Call{.op = "TipForceResUpdate", .seg = title, .text = tip, .size = size, .yes = std::move(callback)});
  }
  void DisposeView() override { calls.push_back(Call{.op = "DisposeView"}); }
  // Only recorded, so the test process goes on.
  void quitGame() override { calls.push_back(Call{.op = "quitGame"}); }
};

}  // namespace harbor::test
