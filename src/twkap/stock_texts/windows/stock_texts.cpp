// The stock-text list: the stock texts of one kind by heading, with a small form to add and
// change one, delete with a question, and Select when a form looks a text up.
#include "twkap/stock_texts/windows/stock_texts.h"

#include <memory>
#include <string>

#include "db/view.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/form.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap {
namespace {

namespace st = stock_texts;
using vendor_ui::greenBar;
using vendor_ui::shown;
using vendor_ui::text;

// Ties the list's update buttons to the procedure registered with runProcedure below; both must
// use the same number.
constexpr int kFormProcedure = 1;

// One stock text in the NOTE buffer: its heading and its text.
class StockTextForm : public ModuleWindow<ui::Form> {
 public:
  explicit StockTextForm(std::string kind) : ModuleWindow("", "UpdateStockText", "Stock Text"), kind_(std::move(kind)) {
    win.entry("?NOTE:Heading", "Heading", text(NOTE.Heading));
    win.text("?NOTE:Note", "Text", text(NOTE.Note)).width(260);
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    okButton("?OK");
    cancelButton("?Cancel");
  }
  // A cleared buffer is enough for a new text, since st::save fills in the id, file name, kind,
  // date and user.
  void PrimeFields() override { NOTE.clear(); }
  bool ValidateRecord() override {
    const std::string p = st::problem(NOTE.rec());
    if (p.empty()) return true;
    ui::message(p, "Stock Text", ui::Icon::Exclamation);
    // Follows the order in which st::problem checks: with heading and text both blank the message
    // is about the heading, so the heading gets the focus.
    select(rt::clip(NOTE.Heading.str()).empty() ? "?NOTE:Heading" : "?NOTE:Note");
    return false;
  }
  bool InsertAction() override { return saved(st::save(NOTE, kind_, true)); }
  bool ChangeAction() override { return saved(st::save(NOTE, kind_, false)); }

 private:
  // By the time the message appears st::save has put the buffer back, so NOTE still holds what the
  // user typed.
  static bool saved(const std::string& failure) {
    if (failure.empty()) return true;
    ui::message(failure, "Stock Text Not Saved", ui::Icon::Exclamation);
    return false;
  }
  std::string kind_;
};

// The list, its form and the deletion all work on the one global NOTE buffer: the highlighted row
// is read into it, the form edits it there, and a selected text is left in it for the caller.
class StockTextList : public ModuleWindow<ui::WindowManager> {
 public:
  StockTextList(int req, std::string kind)
      : ModuleWindow(req == ui::SelectRecord ? "Select a Stock Text" : "Stock Texts", "BROWSETEXT"),
        kind_(std::move(kind)), view_(Access_Notes), src_(view_, Access_Notes) {
    request = req;
    win.entry("?Locator", "Locate:", ui::use(loc_, "@s20"));
    win.list("?Browse:1").width(360);
    win.row();
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.end();
    win.buttons();
    win.button("?Select", "&Select");
    win.button("?Close", "Close");
    win.end();
    // The range is fixed on the first part of the key, the kind that prime() puts into NOTE below.
    view_.range(NotesRecord::KeyEntityID, 1);
    // The record id settles the order of texts whose headings are the same.
    src_.prime([this] { NOTE.EntityID = kind_; })
        .order({"UPPER(NOTE:Heading)", "NOTE:RecordID"})
        .locator([this](const std::string& t) {
          // Clearing the buffer also wipes the kind, which has to be set again or the search would
          // start outside the list's range.
          NOTE.clear();
          NOTE.EntityID = kind_;
          NOTE.Heading = t;
        });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column("NOTE:Heading", "Heading", shown([] { return NOTE.Heading.str(); }), 90);
    brw_->column("", "Text", shown([] { return rt::cutChars(rt::clip(NOTE.Note.str()), 255); }), 260);
    // The range looks at the kind only; this keeps out notes that carry the same EntityID but
    // belong to another file.
    brw_->filter([] { return rt::clip(NOTE.FileName.str()) == st::kStockTextFile; });
    brw_->locator(&win["?Locator"]).selectButton(win["?Select"]);
    brw_->updateButtons(&win["?Insert"], &win["?Change"], &win["?Delete"], kFormProcedure);
    brw_->onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      // With an empty page there is no row to work on, so Add is the only update button left
      // enabled.
      win["?Change"].disable(rows.empty());
      win["?Delete"].disable(rows.empty());
    });
    runProcedure(kFormProcedure, [this] {
      // A deletion is settled by a question alone and never opens the form.
      if (GlobalRequest == ui::DeleteRecord) return remove();
      StockTextForm f(kind_);   // takes its request from GlobalRequest
      GlobalResponse = uint8_t(f.Run());
    });
    cancelButton("?Close", ui::RequestCancelled);
  }

 private:
  // The answer is set to cancelled first, so a No and a failed deletion both leave it that way;
  // only a finished deletion changes it to completed.
  void remove() {
    GlobalRequest = 0;
    GlobalResponse = ui::RequestCancelled;
    // The buttons are counted from 1, so Yes is 1, and the last argument makes No the default.
    if (ui::message("Are you sure you want to delete the stock text \"" + rt::clip(NOTE.Heading.str()) + "\"?", "Confirm Delete",
                    ui::Icon::Question, "&Yes|&No", 2) != 1)
      return;
    const std::string failure = st::remove(NOTE);
    if (!failure.empty()) {
      ui::message(failure, "Stock Text Not Deleted", ui::Icon::Exclamation);
      return;
    }
    GlobalResponse = ui::RequestCompleted;
  }

  std::string kind_, loc_;
  // The order of these members matters: src_ is built on view_ and brw_ on src_, and they are
  // destroyed in reverse.
  db::View view_;
  ui::ViewSource src_;
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace

void BROWSETEXT() {
  const int req = takeRequest();
  StockTextList w(req, st::kindOf(ReportFilter.str()));
  giveResponse(w.Run());
}

// ReportFilter is shared with other callers, so its value is put back afterwards. GlobalRequest is
// zeroed so that the menu opens the plain list and not the selecting one.
void StockTexts() {
  const std::string before = ReportFilter.str();
  ReportFilter = st::kPOLineKind;
  GlobalRequest = 0;
  BROWSETEXT();
  ReportFilter = before;
}

TWKAP_EXPORT("&Setup", 60, "Stock &Texts", StockTexts);

}  // namespace twkap
