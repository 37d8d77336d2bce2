#pragma once
// Draws the live windows of the UI layer on a terminal, once a frame, and answers their
// questions: from the keyboard when interactive, else by a fixed policy. Main thread only.
//
// It reads only the UI layer's public state (Panel::Live() and the element trees) and presses
// buttons and list items as a player would; the views never know it exists.
//
// What it draws, from the top-most showing panel that has visible buttons (a question):
//   a window without a list (a pop-up):   "== <title> ==", its other texts, "[1] <button>  [2] ..."
//   a window with a list (a choice):      "== <title> ==", "  1. <item>" with "> " on the
//                                         selected one, then "[Enter] <first button>"
// and otherwise, from the lowest showing panel with text, one progress line:
//   "<tip> [#####---------------] 25%"   (the bar part only while a fillable image is visible)
// The progress line is redrawn in place on a TTY ("\r", erase to the end of line) and written
// as a plain line otherwise; with the tip unchanged, at most once per progressInterval on the
// injected clock. Every text from the windows has its control and escape bytes removed, and
// nothing but plain text and "\n" is written when the output is no TTY.
//
// Answers. Interactive: a digit presses that button (pop-up) or selects that item (choice);
// Enter presses a choice's button. Policy: a pop-up gets the answer of the options (confirm:
// the first visible button named in confirmNames, cancel: in cancelNames, the only button when
// there is one); after maxConfirmations confirmations of the same question it is cancelled
// instead and gaveUp() holds. A choice takes the item named by `language` (item data or title,
// any case), else the selected one, and presses its button. Each answer is written as
// "> <button>".

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/clock.h"
#include "platform/ui/panel.h"

namespace harbor::ui::terminal {

enum class Answer : uint8_t { Confirm, Cancel };

struct PresenterOptions {
  bool tty = false;          // output is a terminal
  bool interactive = false;  // answers come from the keys
  Answer answer = Answer::Confirm;
  int maxConfirmations = 3;
  std::string language;
  double progressInterval = 1.0;  // seconds
  int barWidth = 20;
  std::vector<std::string> confirmNames{"confirmBtn", "centerYes", "selectBtn"};
  std::vector<std::string> cancelNames{"cancelBtn", "close"};
};

// Keys typed since the last poll, without blocking.
class KeySource {
 public:
  virtual ~KeySource() = default;
  virtual std::optional<char> poll() = 0;
};

// The process's standard input, read without blocking (poll with no wait).
class StdinKeys final : public KeySource {
 public:
  std::optional<char> poll() override;
};

// Removes control bytes (C0, DEL, and the C1 range in UTF-8); tabs and line breaks become spaces.
std::string plainText(const std::string& text);

class TerminalPresenter {
 public:
  TerminalPresenter(PresenterOptions options, std::ostream& out, const engine::Clock& clock, KeySource* keys = nullptr);

  // Draws what changed and answers the question on screen, if any.
  void frame();
  // A question was cancelled after too many confirmations (an unreachable server).
  bool gaveUp() const { return m_gaveUp; }

 private:
  struct Shown;
  void showProgress(const std::vector<Panel*>& panels);
  void showQuestion(Panel& panel);
  void answer(const Shown& shown);
  void press(Button& button);
  void endProgressLine();
  void write(const std::string& line);

  PresenterOptions m_options;
  std::ostream& m_out;
  const engine::Clock& m_clock;
  KeySource* m_keys;

  std::string m_lastTip;
  std::string m_lastLine;
  double m_lastLineAt = -1e300;
  bool m_lineOpen = false;  // a TTY progress line without its line break yet

  Panel* m_questionPanel = nullptr;
  std::string m_lastQuestion;
  std::map<std::string, int> m_confirmations;
  bool m_answered = false;
  bool m_gaveUp = false;
};

}  // namespace harbor::ui::terminal
