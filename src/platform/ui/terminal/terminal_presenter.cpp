/*
 * Each frame() picks one panel from the live ones and turns its element tree into text, as either
 * a question or a progress line. A question is gathered into a Shown, rendered to one block and
 * then answered from the keys or by policy. The remembered panel, block, tip and line decide
 * whether anything is written again, so showing a question or pressing a button resets some of
 * them to force a fresh drawing.
 */
#include "platform/ui/terminal/terminal_presenter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <poll.h>
#include <unistd.h>

namespace harbor::ui::terminal {

namespace {

// Bytewise; the unsigned char parameter keeps bytes above 0x7F from reaching tolower as negative
// values.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Falls back to the element's name when its text is empty or holds nothing but removed control
// bytes.
std::string label(const Element& e) {
  std::string title = plainText(e.text());
  return title.empty() ? plainText(e.name()) : title;
}

// The first visible fillable image and non-empty text below `c`, in window order.
void findProgress(const Container& c, const Image*& bar, std::string& tip) {
  for (size_t i = 0; i < c.numChildren(); ++i) {
    const Element* e = c.childAt(i);
    // Skipping a hidden container skips its whole subtree.
    if (!e->visible()) continue;
    // bar and tip are shared by all levels of the recursion, so the first hit of the depth-first
    // walk stays.
    if (auto* image = dynamic_cast<const Image*>(e); image && image->fillable() && !bar) bar = image;
    if (dynamic_cast<const TextField*>(e) && tip.empty()) tip = plainText(e->text());
    if (auto* sub = dynamic_cast<const Container*>(e)) findProgress(*sub, bar, tip);
  }
}

}  // namespace

std::string plainText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Example: "a\tb\x1b[K" becomes "a b[K"; without its escape byte the rest of a sequence is
    // printed as ordinary text.
    if (c == '\t' || c == '\n' || c == '\r') {
      out += ' ';
    } else if (c < 0x20 || c == 0x7F) {
      continue;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      ++i;  // a C1 control (U+0080..U+009F), CSI among them
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<char> StdinKeys::poll() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  // The zero timeout makes this return at once, so a frame never waits for typing.
  if (::poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) return std::nullopt;
  char c = 0;
  // End of input reads 0 bytes and counts as no key, like an error.
  if (::read(STDIN_FILENO, &c, 1) != 1) return std::nullopt;
  return c;
}

// What a question window shows, in window order.
struct TerminalPresenter::Shown {
  std::vector<std::string> texts;  // the first one is the title
  std::vector<Button*> buttons;    // outside the list
  List* list = nullptr;
  std::string block;

  void collect(const Container& c) {
    for (size_t i = 0; i < c.numChildren(); ++i) {
      Element* e = c.childAt(i);
      if (!e->visible() || e->disposed()) continue;
      // Buttons and lists are matched before the general container case and not descended into, so
      // nothing inside a list item ends up in buttons or texts.
      if (auto* button = dynamic_cast<Button*>(e)) {
        buttons.push_back(button);
      } else if (auto* l = dynamic_cast<List*>(e)) {
        if (!list) list = l;
      } else if (dynamic_cast<TextField*>(e)) {
        std::string t = plainText(e->text());
        if (!t.empty()) texts.push_back(std::move(t));
      } else if (auto* sub = dynamic_cast<Container*>(e)) {
        collect(*sub);
      }
    }
  }
  // The block is both the text drawn and the identity of the question: showQuestion() compares it
  // to detect changes, and answer() counts confirmations under it.
  void render() {
    for (size_t i = 0; i < texts.size(); ++i) block += i == 0 ? "== " + texts[i] + " ==\n" : texts[i] + "\n";
    if (list) {
      for (size_t i = 0; i < list->numChildren(); ++i) {
        const Element* item = list->childAt(i);
        if (!item->visible()) continue;
        block += static_cast<int>(i) == list->selectedIndex() ? "> " : "  ";
        // Numbers follow the child index, hidden items included, because clickItem() takes that
        // index: with the second of three items hidden, the list shows 1 and 3, and key 3 selects
        // index 2.
        block += std::to_string(i + 1) + ". " + label(*item) + "\n";
      }
      if (!buttons.empty()) block += "[Enter] " + label(*buttons.front()) + "\n";
      return;
    }
    std::string row;
    for (size_t i = 0; i < buttons.size(); ++i)
      row += (i ? "  [" : "[") + std::to_string(i + 1) + "] " + label(*buttons[i]);
    block += row + "\n";
  }
};

// The stream, clock and key source are not owned and must outlive the presenter.
TerminalPresenter::TerminalPresenter(PresenterOptions options, std::ostream& out, const engine::Clock& clock,
                                     KeySource* keys)
    : m_options(std::move(options)), m_out(out), m_clock(clock), m_keys(keys) {}

void TerminalPresenter::frame() {
  std::vector<Panel*> panels;
  for (Panel* p : Panel::Live())
    if (p->showing()) panels.push_back(p);
  // The top-most question wins; panels come lowest sorting order first.
  for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
    Shown probe;
    probe.collect(*(*it)->ui());
    if (!probe.buttons.empty()) {
      showQuestion(**it);
      return;
    }
  }
  // Forgetting the last question lets the same one be drawn again if it returns after a frame
  // without any.
  m_questionPanel = nullptr;
  m_lastQuestion.clear();
  showProgress(panels);
}

void TerminalPresenter::showProgress(const std::vector<Panel*>& panels) {
  const Image* bar = nullptr;
  std::string tip;
  for (Panel* p : panels) {
    findProgress(*p->ui(), bar, tip);
    // Stops at the first panel that yields either part, so a bar is not paired with another
    // panel's tip.
    if (bar || !tip.empty()) break;
  }
  std::string line = tip;
  if (bar) {
    // Clamping alone would let NaN through to the integer casts; the range 0 to 1 also keeps the
    // filled part within barWidth. At 0.25 and width 20 this gives 5 '#', 15 '-' and 25%.
    const float fill = std::isfinite(bar->fillAmount()) ? std::clamp(bar->fillAmount(), 0.0f, 1.0f) : 0.0f;
    const int filled = static_cast<int>(std::floor(fill * static_cast<float>(m_options.barWidth)));
    const int percent = static_cast<int>(std::floor(fill * 100.0f));
    if (!line.empty()) line += ' ';
    line += '[' + std::string(static_cast<size_t>(filled), '#') +
            std::string(static_cast<size_t>(m_options.barWidth - filled), '-') + "] " + std::to_string(percent) + '%';
  }
  if (line.empty() || line == m_lastLine) return;
  const double now = m_clock.now();
  // A new tip is written at once; only changes of the bar under the same tip are held back.
  if (tip == m_lastTip && now - m_lastLineAt < m_options.progressInterval) return;
  m_lastTip = tip;
  m_lastLine = line;
  m_lastLineAt = now;
  if (m_options.tty) {
    m_out << '\r' << line << "\x1b[K" << std::flush;
    m_lineOpen = true;
  } else {
    m_out << line << '\n' << std::flush;
  }
}

void TerminalPresenter::showQuestion(Panel& panel) {
  Shown shown;
  shown.collect(*panel.ui());
  shown.render();
  // The panel is compared by address only, so a null m_questionPanel is enough to force a redraw.
  if (&panel != m_questionPanel || shown.block != m_lastQuestion) {
    endProgressLine();
    m_out << shown.block << std::flush;
    m_questionPanel = &panel;
    m_lastQuestion = shown.block;
    m_lastLine.clear();  // the progress line is drawn afresh after the question
    m_lastTip.clear();
  }
  if (!m_options.interactive) {
    answer(shown);
    return;
  }
  // Unusable keys are dropped until one acts or none is left. After a press or list click the loop
  // returns, because shown describes the windows as they were before it; further keys wait for the
  // next frame. Without a key source the question stays open.
  while (m_keys) {
    std::optional<char> key = m_keys->poll();
    if (!key) return;
    if (shown.list && (*key == '\n' || *key == '\r')) {
      if (!shown.buttons.empty()) press(*shown.buttons.front());
      return;
    }
    if (*key < '1' || *key > '9') continue;
    // Key '1' maps to index 0, so '3' picks the third button or list item.
    const size_t n = static_cast<size_t>(*key - '1');
    if (shown.list) {
      if (shown.list->clickItem(n)) m_questionPanel = nullptr;  // redraw with the new selection
      return;
    }
    if (n < shown.buttons.size()) {
      press(*shown.buttons[n]);
      return;
    }
  }
}

void TerminalPresenter::answer(const Shown& shown) {
  // Nothing here resets m_gaveUp, so once it is set the policy answers no further question.
  if (m_gaveUp) return;
  // The first visible button of the earliest name in `names`.
  auto first = [&](const std::vector<std::string>& names) -> Button* {
    // The order of names decides, not the order of buttons in the window.
    for (const std::string& name : names)
      for (Button* b : shown.buttons)
        if (b->name() == name) return b;
    return nullptr;
  };
  if (shown.list) {
    if (!m_options.language.empty()) {
      const std::string wanted = lower(m_options.language);
      for (size_t i = 0; i < shown.list->numChildren(); ++i) {
        const Element* item = shown.list->childAt(i);
        // Without a match no item is clicked and the current selection is confirmed.
        if (lower(item->data()) == wanted || lower(plainText(item->text())) == wanted) {
          shown.list->clickItem(i);
          break;
        }
      }
    }
    Button* confirm = first(m_options.confirmNames);
    // frame() passes on only panels with a visible button, so front() exists.
    press(confirm ? *confirm : *shown.buttons.front());
    return;
  }
  Button* confirm = first(m_options.confirmNames);
  Button* cancel = first(m_options.cancelNames);
  int& confirmed = m_confirmations[shown.block];
  // With maxConfirmations at 3, the same block is confirmed at counts 0, 1 and 2; its fourth
  // showing finds 3 and goes to the cancel path.
  const bool exhausted = confirmed >= m_options.maxConfirmations;
  if (m_options.answer == Answer::Confirm && !exhausted) {
    ++confirmed;
    press(confirm ? *confirm : *shown.buttons.front());
    return;
  }
  if (exhausted) m_gaveUp = true;
  if (cancel) {
    press(*cancel);
  } else if (!exhausted && shown.buttons.size() == 1) {
    press(*shown.buttons.front());  // the only answer there is
  } else {
    m_gaveUp = true;  // nothing to cancel with: left to the caller, which sees gaveUp()
  }
}

// State is reset before click(), and the button is not touched afterwards, since its handler may
// change the windows.
void TerminalPresenter::press(Button& button) {
  write("> " + label(button));
  m_questionPanel = nullptr;  // whatever shows next is drawn again
  button.click();
}

void TerminalPresenter::endProgressLine() {
  // Ends a line left open by the TTY branch of showProgress(), so that other output does not
  // continue on it.
  if (m_lineOpen) m_out << '\n';
  m_lineOpen = false;
}

void TerminalPresenter::write(const std::string& line) {
  endProgressLine();
  m_out << line << '\n' << std::flush;
}

}  // namespace harbor::ui::terminal
