// The form of one saved report format, the same for every family: the head (title, owner, lock),
// the opening on a new or stored format, "Load Defaults", OK, Save and Print, the delete of a
// format with its confirmation, a format locked by another user shown on every tab but kept from
// editing, and the refusal of a format saved at another station since the form read it.  A family's
// form gives only what is its own: its controls (built with the pieces below), its defaults, its
// rules of what shows and its printing.
//
//   class AgingForm : public SavedFormatForm<APLimitsRecord> {
//     AgingForm(int req) : SavedFormatForm(kLook, kAgingFormats, APL, req) { ...controls...; finish(); }
//     void prime(APLimitsRecord& f) override { primeAgingFormat(f); }
//     ...
//   };
//
// The pieces every family shares: an All / Range / List selection with its lookups, typed-value
// checks and picked-list editor (`range`), a range behind a check box (`checkedRange`), the user
// defined tests (`tests`), radio choices (`choice`), the orientation and the readability bars.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/saved_formats.h"
#include "twkap/shared/windows/fiscal_period_list.h"
#include "twkap/shared/windows/format_lookups.h"
#include "twkap/shared/windows/saved_formats_windows.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

struct FormatFormLook {
  const char* title;       // the window's title until it opens ("Update the LimAPAging File")
  const char* procedure;   // "UpdateAPAgingLimits"
  const char* prefix;      // the record's prefix in the controls' names ("APL")
  const char* adding;      // the title of a new format ("Inserting a Posted Invoice Analysis  (New)")
  const char* changing;    // before "  (title)" of a format changed ("Changing a Posted Invoice Analysis")
  const char* deleting;    // before "  (title)" of a format deleted; null: as changing
  const char* messages;    // the caption of the form's messages
};

namespace format_form {

// A radio of a choice: its name, its text and the value it stands for.
struct Radio {
  const char* eq;
  const char* text;
  const char* value;
};

// The values a selection picks: the stored kind of its picked list, how a value is looked up and
// checked, and how a stored number is shown and typed (a PO's internal id as its number).
struct Kind {
  const char* listType;   // "VendorID", "JobID", "APAccounts" ...
  bool numbers = false;   // stored as numbers
  const char* prompt;     // the list editor's prompt
  std::function<std::string()> pick = {};                        // the lookup; blank when cancelled
  std::function<std::string(const std::string&)> refused = {};   // why a value is refused; blank when taken
  // A typed value found otherwise (job names): the value, "" when none is found, "\x01" when the
  // user chose none of several (the entry kept), "\x02" (the entry left blank).
  std::function<std::string(const std::string&)> byName = {};
  std::function<std::string(uint32_t)> shown = {};               // a stored number as the user types it
  std::function<uint32_t(const std::string&)> stored = {};       // and back
  const char* tip = "Select from the list";                      // the lookup button's tip
};
// The kinds of every family.
const Kind& vendors();
const Kind& jobs();
const Kind& costCodes();
const Kind& customers();
const Kind& equipment();
Kind accounts(const char* listType, const char* which, size_t length);
// The user-defined tests of vendors ("APVendorUD") or jobs ("JCHeaderUD"): "n=text" a line.
Kind tests(const char* listType);

// The picked list of one kind, edited in memory with its lookup and check; true when kept.
bool editPicked(const std::string& title, const Kind& kind, saved_formats::PickedLists& lists);

// A typed value once checked: the value to show, and whether the focus goes back to the entry
// (the lookup was cancelled).
struct Typed {
  std::string value;
  bool refocus = false;
};
Typed checkTyped(const Kind& kind, const std::string& typed);

// The controls of a form that a format locked against the user keeps from editing: every control
// that takes a value or acts, never a sheet, a tab or a group, so that every tab can be looked at.
bool editable(ui::Kind kind);

}  // namespace format_form

template <class R>
class SavedFormatForm;

// The form's procedure: the family's form opened with GlobalRequest, its answer in GlobalResponse.
template <class Form>
void RunFormatForm() {
  Form form(GlobalRequest);
  GlobalRequest = 0;
  GlobalResponse = uint8_t(form.Run());
}

template <class R>
class SavedFormatForm : public ModuleWindow<ui::WindowManager> {
 public:
  using Radio = format_form::Radio;
  using Kind = format_form::Kind;

  SavedFormatForm(const FormatFormLook& look, const saved_formats::Family& family, db::Buffer<R>& buffer, int req)
      : ModuleWindow(look.title, look.procedure), look_(look), family_(family), buffer_(buffer) {
    request = req;
    first_ = win.controls().size();
    win.group("?AllGroup", "");
    win.row();
    FormatHead(win, look.prefix, text(rec_.ReportTitle), text(rec_.UserID), ui::use(rec_.Locked, "@n1"));
    win.end();
  }

  ui::Level Init() override {
    const auto held = request == ui::InsertRecord ? std::nullopt : saved_formats::readHeld<R>(family_.file, buffer_.LimitID);
    if (request == ui::InsertRecord) {
      rec_ = R{};
      prime(rec_);
      win.title(look_.adding);
    } else {
      rec_ = held ? held->first : buffer_.rec();
      if (held) readAt_ = held->second;
      lists_ = saved_formats::readPicked(family_, rec_.LimitID);
      const std::string named = "  (" + rt::clip(rec_.ReportTitle.str()) + ")";
      const char* words = request == ui::DeleteRecord && look_.deleting ? look_.deleting : look_.changing;
      win.title(request == ui::ViewRecord ? std::string("View Record") : words + named);
    }
    fix(rec_);
    if (rt::clip(rec_.UserID.str()).empty()) rec_.UserID = UserID.str();
    win[std::string("?") + look_.prefix + ":UserID"].items(OwnerChoices(rec_.UserID.str()));
    toForm();
    opened();
    const ui::Level l = ModuleWindow::Init();
    apply();
    showBars();
    readOnly_ = request == ui::ViewRecord ||
                (request != ui::InsertRecord && saved_formats::lockedAgainstMe(family_, rec_.Locked, rec_.UserID.str()));
    if (readOnly_) {
      for (size_t i = first_; i < last_; ++i)
        if (format_form::editable(win.controls()[i]->kind())) win.controls()[i]->disable();
      win["?LoadDefaults"].disable();
    }
    if (request == ui::DeleteRecord) post(ui::Event::Accepted, "?OK");
    return l;
  }

 protected:
  // ---- what a family gives
  virtual void prime(R& f) = 0;              // a new format's values
  virtual void fix(R&) {}                    // values the form cannot show put right
  virtual void defaults(R& f) { prime(f); }  // "Load Defaults": a new format's values but the id and title
  virtual bool defaultsKeepLists() const { return false; }   // "Load Defaults" leaves the picked lists
  virtual void opened() {}                   // drop lists filled, controls of no use hidden
  virtual void toForm() {}                   // the form's own values from the format
  virtual void fromForm() {}                 // the form's own values into the format, before a write
  virtual void apply() { win.displayAll(); } // what shows and what can be changed
  virtual bool ready() { return true; }      // a last question before OK writes; false: the form stays
  virtual void print(const R& f) = 0;        // the family's report on the stored format
  // The family's writer; refused for a format locked against the user or saved elsewhere meanwhile.
  virtual bool store(R& f, const saved_formats::PickedLists& lists, const std::optional<saved_formats::ReadAt>& at,
                     std::string& error) {
    return saved_formats::save(family_, f, &lists, error, at);
  }

  // Ends the format's controls and adds the form's buttons: called last by the family's form.
  void finish() {
    win.end();   // ?AllGroup
    last_ = win.controls().size();
    win.buttons();
    win.button("?LoadDefaults", "Load Defaults");
    win.button("?OK", "&OK");
    win.button("?SaveAndPrint", "Save and &Print").icon("print.ico");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?SaveAndPrint", [this] { saveAndPrint(); });
    onAccepted("?LoadDefaults", [this] { loadDefaults(); });
    if (win.find("?BarColor")) onAccepted("?BarColor", [this] { pickBars(); });
  }

  // ---- the pieces
  static ui::Use text(auto& field) {
    return ui::use([&field] { return field.str(); }, [&field](const std::string& t) { field = t; return true; });
  }
  static ui::Use shown(std::function<std::string()> get) { return saved_format_windows::shown(std::move(get)); }
  static std::string clip(const std::string& s) { return rt::clip(s); }
  std::string name(const char* field) const { return std::string("?") + look_.prefix + ":" + field; }

  // An option of radios, inside a group of that caption when `group` is given.
  void choice(const std::string& eq, const std::string& caption, ui::Use use, std::initializer_list<Radio> radios,
              const char* group = nullptr) {
    if (group) win.group(group, caption);
    win.option(eq, group ? "" : caption, std::move(use));
    for (const Radio& r : radios) win.radio(r.eq, r.text, r.value);
    win.end();
    if (group) win.end();
    onAccepted(eq, [this] { apply(); });
  }
  // Check boxes of the format's flags, in a group of that caption.
  struct Flag {
    const char* field;
    const char* text;
    uint8_t* value;
  };
  void flags(const char* group, const char* caption, std::initializer_list<Flag> boxes) {
    win.group(group, caption);
    for (const Flag& b : boxes) win.check(name(b.field), b.text, ui::use(*b.value, "@n1"));
    win.end();
  }
  void orientation() {
    choice(name("Orientation"), "Orientation", text(rec_.Orientation),
           {{"?Orientation:P", "Portrait", "P"}, {"?Orientation:L", "Landscape", "L"}}, "?OrientationGroup");
  }
  void bars() {
    win.row();
    win.check(name("ColorBars"), "Readability Bars", ui::use(rec_.ColorBars, "@n1"));
    win.button("?BarColor", "      ", "Choose the colour of the bars");
    win.end();
  }
  // Dates behind a check box or a choice: "From" and "To" with the calendar.
  void dateRows(ui::Use from, ui::Use to, int32_t& fromDate, int32_t& toDate) {
    dateRow("?DateFromRow", name("DateFrom"), std::move(from), "?CalendarFrom", fromDate);
    dateRow("?DateToRow", name("DateTo"), std::move(to), "?CalendarTo", toDate);
    to_.push_back({name("DateTo"), name("DateFrom")});
  }

  // Fiscal periods behind a check box: "From" and "To" spins over the company's periods, each with
  // the period list and the period's name.
  template <class Period>
  void periods(const char* selection, const char* caption, uint8_t& selected, Period& from, Period& to,
               std::function<std::string(long long)> named) {
    win.check(name(selection), caption, ui::use(selected, "@n1"));
    onAccepted(name(selection), [this] { apply(); });
    periodRow("From", from, named);
    periodRow("To", to, named);
    checks_.push_back({name(selection), {"?FPFromRow", "?FPToRow"}, &selected});
  }
  // Rows behind a check box: usable only while it is ticked.
  void checked(const char* selection, uint8_t& selected, std::initializer_list<const char*> rows) {
    onAccepted(name(selection), [this] { apply(); });
    std::vector<std::string> r(rows.begin(), rows.end());
    checks_.push_back({name(selection), r, &selected});
  }

  // A selection of values of one kind: how it is chosen (an All / Range / List option, or a check
  // box when `check` is given), its "From" and "To" entries with their lookups, the button of its
  // picked list and, when `testsType` is given, the button of its user-defined tests.
  struct Range {
    const char* stem;          // "Vendor": ?VendorGroup, ?VendorFromRow, ?LookupVendorFrom, ?EditVendorList
    const char* caption;       // the group's caption
    const char* selection;     // the option's or the check box's field ("SelectedVendors"); null: none
    uint8_t* selected;
    const char* from;          // the entries' fields ("VendorFrom")
    const char* to;
    ui::Use fromUse, toUse;
    const Kind* kind;          // null: plain entries, no lookup
    const char* listTitle = nullptr;      // the picked list's editor; null: no list
    const char* listCaption = nullptr;    // its button ("Edit Vendor List")
    const char* testsType = nullptr;      // "APVendorUD" or "JCHeaderUD"
    const char* check = nullptr;          // the check box's caption instead of the option
    bool hides = true;                    // the rows not chosen are hidden (false: disabled)
    std::function<std::string(bool from)> named = {};   // the name shown beside an entry; none when null
    bool listBeforeRange = false;         // the radios "All", "List", "Range"
    bool fromFillsTo = false;             // an accepted "From" fills an empty "To" (it always does on entering "To")
  };
  void range(const Range& r) {
    const std::string stem = r.stem;
    win.group("?" + stem + "Group", r.caption);
    if (r.selection && r.check) win.check(name(r.selection), r.check, ui::use(*r.selected, "@n1"));
    else if (r.selection && r.listBeforeRange)
      choice(name(r.selection), "", ui::use(*r.selected, "@n1"),
             {{("?" + stem + "s:All").c_str(), "All", "0"}, {("?" + stem + "s:List").c_str(), "List", "2"},
              {("?" + stem + "s:Range").c_str(), "Range", "1"}});
    else if (r.selection) AllRangeList(win, name(r.selection), "", ui::use(*r.selected, "@n1"), "?" + stem + "s");
    to_.push_back({name(r.to), name(r.from)});
    rangeRow(r, "From", name(r.from), r.fromUse);
    rangeRow(r, "To", name(r.to), r.toUse);
    win.row();
    if (r.listTitle) win.button("?Edit" + stem + "List", r.listCaption);
    if (r.testsType) win.button("?" + stem + "UD", "User Defined", "User defined tests");
    win.end();
    if (r.selection) {   // without a selection of its own the family shows the rows
      ranges_.push_back({stem, r.selected, r.check != nullptr, r.hides, r.listTitle != nullptr});
      onAccepted(name(r.selection), [this] { apply(); });
    }
    if (r.listTitle) {
      const Kind* kind = r.kind;
      const std::string title = r.listTitle;
      onAccepted("?Edit" + stem + "List", [this, kind, title] { format_form::editPicked(title, *kind, lists_); });
    }
    if (r.testsType) {
      const std::string type = r.testsType;
      const std::string title = type == "JCHeaderUD" ? "User Defined Job Tests" : "User Defined Vendor Tests";
      onAccepted("?" + stem + "UD", [this, type, title] { format_form::editPicked(title, format_form::tests(type.c_str()), lists_); });
    }
  }
  // Closes the group a `range` opened, after the controls the family adds to it.
  void rangeEnd() { win.end(); }
  // The ranges' rows follow their choice: hidden or disabled but the one chosen; the rows behind a
  // check box follow it.
  void applyRanges() {
    for (const Checked& c : checks_)
      for (const auto& row : c.rows) win[row].disable(*c.selected != 1);
    for (const RangeState& r : ranges_) {
      const uint8_t sel = *r.selected;
      const bool rows = r.check ? sel == 1 : sel == 1;
      for (const std::string& row : {"?" + r.stem + "FromRow", "?" + r.stem + "ToRow"}) {
        if (r.hides && !r.check) win[row].hide(!rows);
        else win[row].disable(!rows);
      }
      if (r.list) {
        if (r.hides) win["?Edit" + r.stem + "List"].hide(sel != 2);
        else win["?Edit" + r.stem + "List"].disable(sel != 2);
      }
    }
  }
  // An empty "To" entry takes its "From" when it gets the focus, and when its "From" is accepted.
  void toTakesFrom(const std::string& to, const std::string& from) { to_.push_back({to, from}); }
  void copyIntoEmpty(const std::string& from) {
    for (const auto& [t, f] : to_)
      if (f == from && win.find(t)) {
        const std::string now = rt::clip(win[t].binding().get());
        if (now.empty() || now == "0") win[t].binding().set(win[f].binding().get());
      }
  }
  ui::Level TakeSelected() override {
    if (!readOnly_)
      for (const auto& [to, from] : to_)
        if (field(to) && win.find(to) && win.find(from)) {
          const ui::Use& t = win[to].binding();
          const std::string now = rt::clip(t.get());
          if (now.empty() || now == "0") {
            t.set(win[from].binding().get());
            win.displayAll();
          }
        }
    return ModuleWindow::TakeSelected();
  }

  // ---- the format, its lists and its state
  R rec_{};
  saved_formats::PickedLists lists_;   // written with the format at OK or Save and Print, never before
  bool readOnly_ = false;
  const FormatFormLook& look_;
  const saved_formats::Family& family_;

 private:
  struct Checked {
    std::string box;
    std::vector<std::string> rows;
    uint8_t* selected;
  };
  template <class Period>
  void periodRow(const char* which, Period& field, const std::function<std::string(long long)>& named) {
    const std::string w = which;
    win.row("?FP" + w + "Row", which);
    const FiscalPeriodBounds fp = fiscalPeriodBounds();
    win.spin(name(("FP" + w).c_str()), "", ui::use(field, "@n_4b"), fp.first, std::max(fp.first, fp.last));
    win.button("?LookupFP" + w, "...", "Select a fiscal period");
    win.string("?FP" + w + "Name", ui::use([&field, named] { return named((long long)field.value().scaledTo(0)); },
                                           [](const std::string&) { return true; }));
    win.end();
    onAccepted("?LookupFP" + w, [this, &field] {
      if (const int chosen = BROWSEGLFISCAL()) field = rt::Decimal(chosen);
      apply();
    });
    onKey(name(("FP" + w).c_str()), ui::F2Key, [this, w] { press("?LookupFP" + w); });
    onAccepted(name(("FP" + w).c_str()), [this] { apply(); });
    onNewSelection(name(("FP" + w).c_str()), [this] { win.displayAll(); });
  }
  std::vector<Checked> checks_;
  struct RangeState {
    std::string stem;
    uint8_t* selected;
    bool check, hides, list;
  };
  void rangeRow(const Range& r, const char* which, const std::string& entry, const ui::Use& use) {
    const std::string stem = r.stem;
    win.row("?" + stem + which + "Row", which);
    ui::Control& c = win.entry(entry, "", use);
    if (r.kind && (r.kind->listType == std::string("JobID") || r.kind->listType == std::string("CostCode") ||
                   r.kind->listType == std::string("Equipment") || r.kind->listType == std::string("APAccounts")))
      c.upper();
    if (!r.kind) {
      win.end();
      return;
    }
    const std::string button = "?Lookup" + stem + which;
    win.button(button, "...", r.kind->tip);
    if (r.named) {
      const auto named = r.named;
      const bool from = std::string(which) == "From";
      win.string("?" + stem + which + "Name", ui::use([named, from] { return named(from); }, [](const std::string&) { return true; }));
    }
    win.end();
    const Kind* kind = r.kind;
    const bool fills = r.fromFillsTo && std::string(which) == "From";
    onAccepted(button, [this, kind, entry] {
      const std::string v = kind->pick();
      if (!v.empty()) win[entry].binding().set(v);
      win.displayAll();
    });
    onKey(entry, ui::F2Key, [this, button] { press(button); });
    onAccepted(entry, [this, kind, entry, fills] {
      if (acceptingAll()) return;
      const format_form::Typed t = format_form::checkTyped(*kind, win[entry].binding().get());
      win[entry].binding().set(t.value);
      if (t.refocus) select(entry);
      else if (fills) copyIntoEmpty(entry);
      win.displayAll();
    });
  }
  void dateRow(const std::string& row, const std::string& entry, ui::Use use, const std::string& button, int32_t& date) {
    win.row(row, row == "?DateFromRow" ? "From" : "To");
    win.entry(entry, "", std::move(use));
    win.button(button, "...", "Select a Date");
    win.end();
    auto pick = [this, &date] {
      if (const int chosen = ui::calendar(date, "Select a Date")) date = chosen;
      win.displayAll();
    };
    onAccepted(button, pick);
    onKey(entry, ui::F2Key, pick);
  }

  void showBars() {
    if constexpr (requires { rec_.BarColor; })
      if (win.find("?BarColor")) ShowBarColor(win["?BarColor"], rec_.BarColor);
  }
  void pickBars() {
    if constexpr (requires { rec_.BarColor; }) {
      const int32_t c = PickBarColor(rec_.BarColor);
      if (c < 0) return;
      rec_.BarColor = c;
      showBars();
    }
  }
  void loadDefaults() {
    if (!AskLoadDefaults()) return;
    saved_formats::loadDefaults(rec_, [this](R& f) {
      const R kept = f;   // the id and the title stay whatever the defaults give
      defaults(f);
      f.LimitID = kept.LimitID;
      f.ReportTitle = kept.ReportTitle.str();
    });
    if (!defaultsKeepLists()) lists_ = {};   // emptied with the format when it is saved; Cancel keeps them
    toForm();
    apply();
    showBars();
  }
  bool write() {
    if (!acceptAll()) return false;
    fromForm();
    std::string error;
    R f = rec_;
    if (!store(f, lists_, readAt_, error)) {
      ui::message(error, look_.messages, ui::Icon::Exclamation);
      return false;
    }
    reread(f.LimitID);
    buffer_ = rec_;
    furniture().RememberSaved();   // the history key's copy of the format saved last
    return true;
  }
  // The format as stored now, with the row it was read from.
  void reread(uint32_t id) {
    if (const auto held = saved_formats::readHeld<R>(family_.file, id)) {
      rec_ = held->first;
      readAt_ = held->second;
    }
    toForm();
  }
  void ok() {
    if (request == ui::DeleteRecord) {
      const uint32_t id = rec_.LimitID;
      const bool gone = DeleteOnConfirm([&](std::string& e) { return saved_formats::remove<R>(family_, id, e); });
      close(gone ? ui::RequestCompleted : ui::RequestCancelled);
      return;
    }
    if (readOnly_) {
      close(ui::RequestCancelled);
      return;
    }
    if (!acceptAll() || !ready()) return;
    rec_.ModifyDate = rt::today();
    if (write()) close(ui::RequestCompleted);
  }
  // Save and Print: the format written, then printed as stored; a locked format prints unchanged.
  void saveAndPrint() {
    if (!readOnly_ && !write()) return;
    if (!rec_.LimitID) return;   // a new format not written: nothing to print
    print(rec_);
    reread(rec_.LimitID);   // the report may have written the format (new preset dates)
    apply();
  }

  db::Buffer<R>& buffer_;
  std::optional<saved_formats::ReadAt> readAt_;
  size_t first_ = 0, last_ = 0;
  std::vector<RangeState> ranges_;
  std::vector<std::pair<std::string, std::string>> to_;
};

}  // namespace twkap
