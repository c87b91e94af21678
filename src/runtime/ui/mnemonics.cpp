// Alt letters: one letter per action in a window.
//
// A caption's "&X" makes Alt+X press it.  Two controls that can be reached at the same time with
// one letter make Alt+X ambiguous (Qt then only moves the focus between them), so when a window
// opens the clashes are settled: the standard buttons (OK, Cancel, Close, Help ...) keep their
// letters, any other caption takes the next free letter of its own text.  Controls on different
// tabs of one sheet are never reachable together and may share a letter.
#include <QAbstractButton>
#include <QTabWidget>
#include <algorithm>
#include <cctype>
#include <map>

#include "rt/text.h"
#include "ui/window_p.h"

namespace ui {

namespace {

bool takesAltLetter(Kind k) { return k == Kind::Button || k == Kind::Check || k == Kind::Radio || k == Kind::Tab; }

// The caption's Alt letter (upper case), 0 when none; "&&" is a plain ampersand.
char altLetter(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i)
    if (caption[i] == '&') {
      if (caption[i + 1] == '&') { ++i; continue; }
      return char(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
  return 0;
}

std::string plainCaption(const std::string& caption) {
  std::string r;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
    if (caption[i] == '&') ++i;
    r += caption[i];
  }
  return r;
}

// The tab pages a control lies on, each with its sheet, outermost last.
std::vector<std::pair<const QWidget*, const QWidget*>> tabsOf(const Control& c) {
  std::vector<std::pair<const QWidget*, const QWidget*>> out;
  const QWidget* self = c.widget();
  for (const QWidget* w = self ? self->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* sheet = qobject_cast<const QTabWidget*>(w)) {
      for (int i = 0; i < sheet->count(); ++i)
        if (sheet->widget(i) != self && sheet->widget(i)->isAncestorOf(self)) out.push_back({sheet, sheet->widget(i)});
    }
  return out;
}

// Whether the two can be reached at the same time: not on two different tabs of one sheet.
bool together(const Control& a, const Control& b) {
  const auto ta = tabsOf(a), tb = tabsOf(b);
  for (const auto& [sa, pa] : ta)
    for (const auto& [sb, pb] : tb)
      if (sa == sb && pa != pb) return false;
  return true;
}

bool standardCaption(const std::string& caption) {
  const std::string p = rt::lower(plainCaption(caption));
  for (const char* s : {"ok", "cancel", "close", "help", "yes", "no", "finish", "select"})
    if (p == s) return true;
  return false;
}

std::vector<Control*> lettered(const Window& w) {
  std::vector<Control*> out;
  for (const auto& c : w.controls())
    if (takesAltLetter(c->kind()) && altLetter(c->text())) out.push_back(c.get());
  return out;
}

}  // namespace

std::vector<std::string> altLetterClashes(const Window& w) {
  std::vector<std::string> out;
  const auto cs = lettered(w);
  for (size_t i = 0; i < cs.size(); ++i)
    for (size_t j = i + 1; j < cs.size(); ++j)
      if (altLetter(cs[i]->text()) == altLetter(cs[j]->text()) && together(*cs[i], *cs[j]))
        out.push_back(std::string("Alt+") + altLetter(cs[i]->text()) + ": " + cs[i]->equate() + " \"" +
                      plainCaption(cs[i]->text()) + "\" and " + cs[j]->equate() + " \"" +
                      plainCaption(cs[j]->text()) + "\"");
  return out;
}

void settleAltLetters(Window& w) {
  auto cs = lettered(w);
  // the standard buttons choose first, then the rest in the order they were declared
  std::stable_partition(cs.begin(), cs.end(), [](Control* c) { return standardCaption(c->text()); });
  std::vector<Control*> settled;
  for (Control* c : cs) {
    auto clashes = [&](char letter) {
      return std::any_of(settled.begin(), settled.end(),
                         [&](Control* o) { return altLetter(o->text()) == letter && together(*o, *c); });
    };
    const std::string caption = c->text();
    if (clashes(altLetter(caption))) {
      const std::string plain = plainCaption(caption);
      size_t chosen = plain.size();  // none free: no Alt letter at all
      for (size_t k = 0; k < plain.size() && chosen == plain.size(); ++k) {
        const unsigned char ch = static_cast<unsigned char>(plain[k]);
        if (std::isalnum(ch) && !clashes(char(std::toupper(ch)))) chosen = k;
      }
      std::string moved;
      for (size_t k = 0; k < plain.size(); ++k) {
        if (k == chosen) moved += '&';
        moved += plain[k] == '&' ? std::string("&&") : std::string(1, plain[k]);
      }
      c->text(moved);
    }
    settled.push_back(c);
  }
}

}  // namespace ui
