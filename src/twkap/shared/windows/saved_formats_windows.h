// The windows every family of saved report formats shares: the list of a family's formats (Add,
// Change, Delete, favourites, duplicate, Print with its right-click menu, one-format mode), the
// small editor of a picked list, and the choice of the readability bars' colour.  The writes they
// start go through the family's rules (twkap/shared/saved_formats.h), which keep the owner's lock.
//
//   SavedFormatList<APLimitsRecord> list(look, runForm, print);
//   GlobalResponse = uint8_t(list.Run());
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/view.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/furniture.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/saved_formats.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"
#include "twkap/windows/exports.h"

namespace twkap {

struct SavedFormatListLook {
  const char* title;       // the window's title
  const char* procedure;   // the list's procedure name (window place, help, remembered entries)
  const char* prefix;      // the record's prefix in column and field names ("APL")
  saved_formats::Family family;
  int titleWidth = 134, userWidth = 44, dateWidth = 61;
  int locatorChars = 20;
  const char* tab = nullptr;   // a tab around the list, none when null
  const char* listTip = nullptr;    // the tips of the list and of Print, none when null
  const char* printTip = nullptr;
  const char* addTip = nullptr;     // the tips of Add, Change and Delete, none when null
  const char* changeTip = nullptr;
  const char* deleteTip = nullptr;
  bool copies = true;       // "Duplicate Highlighted Report"
  bool favourites = true;   // "Add to Favorite Reports", and the list opens on one format from a favourite
};

namespace saved_format_windows {
// The messages of the list, shared by every family.
void favourite(const saved_formats::Family& family, uint32_t limitId, const std::string& title);
void noFormatToPrint();
void refused(const std::string& text);
void failed(const std::string& error, const char* title);
ui::Use shown(std::function<std::string()> get);
std::string dateText(int32_t date);
}  // namespace saved_format_windows

// The lists that open on one format from the user's favourite reports, by the favourite's file and
// caption: a family's list registers itself with TWKAP_FAVOURITE_LIST.
bool registerFavouriteList(const saved_formats::Family& family, void (*list)());
// Opens the family's list on the one format of a favourite (GlobalReportLimit set for the call, 0
// after it); false when no list of the program keeps formats of that file and caption.
bool OpenFavourite(const std::string& file, const std::string& caption, uint32_t limitId);
// "Favorite Reports": the user's favourite reports, each opened on its one format (menu "&Reports").
void BrowseFavoriteReports();
#define TWKAP_FAVOURITE_LIST(family, fn) \
  static const bool TWKAP_EXPORT_CAT(twkapFavourite_, __LINE__) = ::twkap::registerFavouriteList(family, fn)

// The owners a format form offers: every user on file, and the format's own owner when that user
// is no longer on file.
std::vector<std::string> OwnerChoices(const std::string& owner);
// "Load Defaults": true when the user answers Yes to "Are you sure you want to replace the
// displayed|limits with default limits?".
bool AskLoadDefaults();
// A format form opened to delete: asks "Are you sure you want to delete the highlighted record?",
// then removes the format; a refusal is shown as "Report Cannot Be Deleted". True when deleted.
bool DeleteOnConfirm(const std::function<bool(std::string& error)>& remove);
// The colour box of the readability bars: filled with the colour, empty below 1.
void ShowBarColor(ui::Control& box, int32_t colour);

// The readability bars' colour: a pop-up of colours, the current one ticked.  Answers the colour
// chosen (0 no colour), -1 when the choice was cancelled.
int32_t PickBarColor(int32_t now);

// A list of values edited one a line.  `add` (optional) answers one more value from a lookup,
// blank when cancelled; `check` answers the reason a value is refused ("is not a job on file."),
// blank when it is taken.  Answers true with `values` replaced when the user pressed OK.
bool EditPickedValues(const std::string& title, const std::string& prompt, std::vector<std::string>& values,
                      std::function<std::string()> add, std::function<std::string(const std::string&)> check);

// The picked vendors of a format, as vendor numbers written one or more a line (blanks or commas
// between them), with the vendor list as the lookup.  Every number must be a vendor on file.
bool EditPickedVendors(const std::string& title, std::vector<uint32_t>& vendors);

template <class R>
class SavedFormatList : public ModuleWindow<ui::WindowManager> {
 public:
  // Runs the family's form with a request on the format; answers the form's response and leaves
  // the format as the form saved it.
  using RunForm = std::function<int(int request, R& format)>;
  // Prints a stored format through the family's printing procedure.
  using Print = std::function<void(const R& format)>;

  SavedFormatList(const SavedFormatListLook& look, RunForm runs, Print prints)
      : ModuleWindow(look.title, look.procedure), look_(look), runForm_(std::move(runs)), print_(std::move(prints)) {
    namespace w = saved_format_windows;
    request = GlobalRequest;
    only_ = look.favourites ? uint32_t(GlobalReportLimit) : 0;
    const std::string p = look.prefix;
    if (look.tab) {
      win.sheet("?Sheet");
      win.tab("?Tab:1", look.tab);
    }
    win.entry("?LOC:Locator", "Locate", ui::use(locator_, "@s" + std::to_string(look.locatorChars)));
    win.list("?Browse:1");
    if (look.listTip) win["?Browse:1"].tip(look.listTip);
    if (look.tab) {
      win.end();
      win.end();
    }
    win.buttons();
    win.button("?Insert", "&Add", look.addTip ? look.addTip : "");
    win.button("?Change", "&Change", look.changeTip ? look.changeTip : "");
    win.button("?Delete", "&Delete", look.deleteTip ? look.deleteTip : "");
    if (look.favourites) win.button("?Favorite", "", "Add to Favorite Reports").icon("favorite.ico");
    if (look.copies) win.button("?Copy", "", "Duplicate Highlighted Report").icon("copy.ico");
    win.button("?Print", "&Print", look.printTip ? look.printTip : "").icon("print.ico");
    win.button("?Close", "Close");
    win.button("?Help", "&Help");
    win.end();
    buf_.Report = look.family.report;
    src_.order({p + ":Report", "UPPER(" + p + ":ReportTitle)"});
    src_.locator([this](const std::string& t) {
      buf_.clear();
      buf_.Report = look_.family.report;
      buf_.ReportTitle = t;
    });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column(p + ":ReportTitle", "Report Title", w::shown([this] { return buf_.ReportTitle.str(); }), look.titleWidth);
    brw_->column(p + ":UserID", "User ID", w::shown([this] { return buf_.UserID.str(); }), look.userWidth);
    brw_->column(p + ":ModifyDate", "Modify Date", w::shown([this] { return w::dateText(buf_.ModifyDate); }), look.dateWidth);
    brw_->locator(&win["?LOC:Locator"]);
    brw_->range([this] { return rt::clip(buf_.Report.str()) == look_.family.report; });
    brw_->filter([this] { return only_ == 0 || buf_.LimitID == only_; });
    brw_->onPage([](std::vector<ui::Row>& rows) { ShadeRows(rows); });
    cancelButton("?Close", request == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onAccepted("?Insert", [this] { update(ui::InsertRecord); });
    onAccepted("?Change", [this] { update(ui::ChangeRecord); });
    onAccepted("?Delete", [this] { update(ui::DeleteRecord); });
    onAccepted("?Copy", [this] { copy(); });
    onAccepted("?Favorite", [this] {
      if (current()) w::favourite(look_.family, buf_.LimitID, buf_.ReportTitle.str());
    });
    onAccepted("?Print", [this] { this->print(); });
    onKey("", ui::InsertKey, [this] { press("?Insert"); });
    onKey("", ui::AltKey | 'I', [this] { press("?Insert"); });
    onKey("?Print", ui::MouseRight, [this] { printMenu(); });
  }

  ui::Level Init() override {
    win.alert(ui::InsertKey);
    win.alert(ui::AltKey | 'I');
    win["?Print"].alert(ui::MouseRight);
    if (only_)
      for (const char* b : {"?Insert", "?Delete", "?Favorite"})
        if (win.find(b)) win[b].hide();
    return ModuleWindow::Init();
  }

 private:
  bool current() { return brw_->selected() > 0 && brw_->fetchSelected(); }
  // The list on the format of that id again, read anew from the file.
  void reposition(uint32_t id) {
    if (!id) return;
    buf_.clear();
    buf_.LimitID = id;
    if (acc_.TryFetch(R::KeyLimitID) == db::Level::Benign) brw_->reposition();
  }
  // The form on the highlighted format (a new one for Add).  Afterwards the format added is
  // highlighted, and the format changed, or left alone by Cancel, stays highlighted.
  void update(int req) {
    if (req != ui::InsertRecord && !current()) return;
    if (req == ui::DeleteRecord && saved_formats::lockedAgainstMe(look_.family, buf_.rec())) {
      saved_format_windows::refused(saved_formats::lockedText(buf_.rec()));
      return;
    }
    const uint32_t was = req == ui::InsertRecord ? 0 : buf_.LimitID;
    R f = req == ui::InsertRecord ? R{} : buf_.rec();
    const int response = runForm_(req, f);
    brw_->resetFromStart();
    if (req == ui::DeleteRecord && response == ui::RequestCompleted) return;
    reposition(req == ui::InsertRecord && response == ui::RequestCompleted ? f.LimitID : was);
  }
  void copy() {
    if (!current()) return;
    std::string error;
    const uint32_t id = saved_formats::copy<R>(look_.family, buf_.LimitID, error);
    if (!id) {
      saved_format_windows::failed(error, "Duplicate Highlighted Report");
      return;
    }
    brw_->resetFromStart();
    reposition(id);
  }
  void print() {
    if (!current()) {
      saved_format_windows::noFormatToPrint();
      return;
    }
    R f = buf_.rec();
    std::string error;
    if (!saved_formats::number(look_.family, f, error)) {   // the report finds a format by its id
      saved_format_windows::failed(error, look_.title);
      return;
    }
    print_(f);
    if (GLO.PrintPreview == 0) GLO.PrintPreview = 1;   // a print straight to the printer is for once
  }
  void printMenu();

  SavedFormatListLook look_;
  RunForm runForm_;
  Print print_;
  uint32_t only_ = 0;
  std::string locator_;
  db::Buffer<R> buf_{look_.family.file};
  db::Access<R> acc_{buf_};
  db::View view_{acc_};
  ui::ViewSource src_{view_, acc_};
  std::unique_ptr<ui::Browse> brw_;
};

// The right-click menu of Print: preview, print straight to the default printer, cancel.
template <class R>
void SavedFormatList<R>::printMenu() {
  PrintMenu([this] { print(); });
}

// Runs the list of a family whose form is `Form` (constructed with the request) on the format in
// the record buffer `buffer`, and leaves the list's answer in GlobalResponse.
template <class R, class Form>
void RunSavedFormatList(const SavedFormatListLook& look, db::Buffer<R>& buffer, typename SavedFormatList<R>::Print print) {
  SavedFormatList<R> list(
      look,
      [&buffer](int request, R& f) {
        buffer = f;
        Form form(request);
        form.Run();
        f = buffer.rec();
        return form.response;
      },
      std::move(print));
  GlobalResponse = uint8_t(list.Run());
}

// The head of a saved format's form, on the row open in `win`: its title, its owner and its lock,
// named with the format file's prefix ("APL", "POL").
void FormatHead(ui::Window& win, const std::string& prefix, ui::Use title, ui::Use user, ui::Use locked);

// The choice of a selection of a format: "All" (0), "Range" (1) or "List" (2), the radios named
// `radios` followed by ":All", ":Range" and ":List".
void AllRangeList(ui::Window& win, const std::string& option, const std::string& caption, ui::Use use, const std::string& radios);

// A "From" or "To" row of a range: the entry with its lookup button.
ui::Control& RangeRow(ui::Window& win, const std::string& row, const std::string& caption, const std::string& entry, ui::Use use,
                      const std::string& button, const std::string& tip);

}  // namespace twkap
