// The one base of every window of the module: a window manager (a list, a dialog) or a form with
// the furniture its procedure asks for (help on F1 and on its Help button, remembered entries,
// text cases, date keys, calculator, spell check, edit menu, Enter-key navigation, size and
// place), sort headers on its lists and column auto-fit on their header borders.
//
//   class VendorList : public ModuleWindow<ui::WindowManager> { ... };
//
// The procedure name given to the window manager chooses the furniture.  Each event goes first to
// the lists' sort headers, then to the furniture (edit menu, navigator, keys), then to the column
// auto-fit, and reaches the window's own handling only when none of them took it.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rt/text.h"
#include "twkap/frame/windows/browse_sort_header.h"
#include "twkap/frame/windows/column_autofit.h"
#include "twkap/frame/windows/furniture.h"
#include "ui/browse.h"
#include "ui/manager.h"

namespace twkap {

template <class Base>
class ModuleWindow : public Base {
 public:
  using Base::Base;

  WindowFurnitureKit& furniture() { return kit_; }
  // The sort header of a list of the window (after Init), null for a list that has none.
  BrowseSortHeader* sortHeader(const ui::Browse& list) {
    for (auto& s : sorts_)
      if (&s->browse() == &list) return s.get();
    return nullptr;
  }
  // The help topic set now (a window may change it, by tab for instance).
  void helpTopic(const std::string& topic) { kit_.help().SetTopic(topic); }
  const std::string& helpTopic() const { return const_cast<ModuleWindow*>(this)->kit_.help().Topic(); }

  ui::Level Init() override {
    kit_.Prepare();
    const ui::Level l = Base::Init();
    if (l != ui::Level::Benign) return l;
    for (ui::Browse* b : this->browses()) {
      // Lists sort by their headers here, not by the list's own header order.
      b->headerSort(false);
      auto s = std::make_unique<BrowseSortHeader>(*b);
      s->Init();
      sorts_.push_back(std::move(s));
      fit_.AddList(*b);
    }
    kit_.Open();
    return l;
  }

  ui::Level TakeEvent() override {
    for (auto& s : sorts_) {
      if (s->TakeEvents(*this)) return ui::Level::Notify;
      // Another of the list's own orders (a tab of orders): the header sort ends.
      const ui::Control* tabs = s->browse().orderTabs();
      if (tabs && this->event() == ui::Event::NewSelection && this->field(tabs->equate())) s->ClearSort();
    }
    if (kit_.TakeEvent()) return ui::Level::Notify;
    if (fit_.TakeEvents(*this)) return ui::Level::Notify;
    if (this->event() == ui::Event::Accepted && this->field("?Help")) {
      kit_.help().Show();
      return ui::Level::Notify;
    }
    return Base::TakeEvent();
  }

  // Close (its button, the close box, Escape) asks the window first: false keeps it open.
  ui::Level TakeAccepted() override {
    if (rt::lower(this->field()) == "?close" && !mayClose()) return ui::Level::Notify;
    return Base::TakeAccepted();
  }
  ui::Level TakeCloseEvent() override {
    if (this->event() == ui::Event::CloseWindow && !mayClose()) this->cantCloseNow();
    return Base::TakeCloseEvent();
  }

  ui::Level Kill() override {
    kit_.Close();
    for (auto& s : sorts_) s->Kill();
    fit_.Kill();
    return Base::Kill();
  }

 protected:
  // A window with typed changes or work left waiting says so here before it closes.
  virtual bool mayClose() { return true; }

 private:
  WindowFurnitureKit kit_{*this, this->procedure()};
  std::vector<std::unique_ptr<BrowseSortHeader>> sorts_;
  BrowseColumnAutoFit fit_;
};

}  // namespace twkap
