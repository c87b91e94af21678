// The invoice import window with its error list, and the export window: what the batch list's
// Import and Export buttons open.  The source form is in invoice_source_form.cpp.
#include "twkap/import_export/windows/invoice_import_windows.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/file_write.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/queue_source.h"
#include "ui/services.h"

namespace twkap {
namespace {

namespace ie = import_export;
using rt::clip;
using vendor_ui::greenBar;
using vendor_ui::shown;

// ---- the error list -----------------------------------------------------------------------------

struct ErrorRow {
  // The record number shown beside the error, as the reader of the file reported it.
  uint32_t line = 0;
  std::string text;
};

// Shows the errors and asks whether to go on. The answer is the window's response, which
// BrowseErrQue() turns into true or false.
class ErrorList : public ModuleWindow<ui::WindowManager> {
 public:
  explicit ErrorList(const std::vector<ie::ImportError>& errors)
      : ModuleWindow("Errors Were Encountered", "BrowseErrQue") {
    // The errors are copied into the window's own rows. An entry that did not refuse its record is
    // marked as a warning, so the user can tell which records will be left out.
    for (const auto& e : errors) rows_.push_back({e.line, (e.refused ? "" : "Warning: ") + e.text});
    win.prompt("?Prompt1", "Some errors were encountered while reading the import file.  The errors are listed below:");
    win.list("?List").width(330);
    win.prompt("?Prompt2", "Do you wish to proceed with the import, or cancel and fix the problems in the import file?");
    win.buttons();
    win.button("?Proceed", "&Proceed");
    win.button("?Cancel", "&Cancel");
    win.end();
    src_.field("LINE", [](const ErrorRow& r) { return std::to_string(r.line); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    brw_->column("", "Record #", shown([this] { return std::to_string(cur_.line); }), 37, ui::Align::Right);
    brw_->column("", "Error Description", shown([this] { return cur_.text; }), 280);
    brw_->onPage(greenBar);
    // closing the list any other way than Proceed cancels the import
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?Proceed", [this] {
      // The response is set before close(), which is given no result here.
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  std::vector<ErrorRow> rows_;
  ErrorRow cur_;
  // Refers to rows_ and cur_, so it must be declared after them.
  ui::VectorSource<ErrorRow> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- the import window --------------------------------------------------------------------------

constexpr int kPreviewColumns = 40;
constexpr const char* kBrowsing = "Browsing Records";
constexpr const char* kComplete = "Process Complete";

struct PreviewColumn {
  const char* header;
  // Zero means the code has no preview column, and columnsFor() then leaves the item out.
  int width;
  bool right;   // ids, dates and amounts stand at the right of their column
};
// The codes are case-sensitive: U is the due date but u the unit cost, and P is the purchase order
// but p the paid date. The codes marked as right-aligned are the same ones previewText() formats
// from the row's values, so a new amount or date code belongs in both.
PreviewColumn previewColumn(char code) {
  switch (code) {
    case '*': return {"HD", 20, false};
    case 'I': return {"Invoice ID", 40, true};
    case 'V': return {"Vendor ID", 39, true};
    case '#': return {"Invoice Number", 65, false};
    case 'D': return {"Inv. Date", 37, true};
    case 'U': return {"Due Date", 39, true};
    case 'p': return {"Paid Date", 39, true};
    case 'k': return {"Check #", 40, false};
    case 'a': return {"Checking Acct.", 30, false};
    case 'T': return {"Type", 23, false};
    case 'N': return {"Description", 100, false};
    case 'J': return {"Job ID", 40, false};
    case 'C': return {"Cost Code", 56, false};
    case 'Q': return {"Quantity", 40, true};
    case 'X': return {"Tax", 40, true};
    case 'S': return {"Discount", 49, true};
    case 'E': return {"Disc Exp", 40, true};
    case 'R': return {"Retention", 49, true};
    case 'P': return {"Purchase Order", 60, false};
    case 'A': return {"Total Amount", 60, true};
    case 'u': return {"Unit Cost", 40, true};
    case 'e': return {"Equipment ID", 40, false};
    case 'y': return {"Cost Category", 40, false};
    case 'G': return {"GL Account", 40, false};
    default: return {"", 0, false};
  }
}

// A header row's value under one item of the layout, as the preview shows it: ids, dates and
// amounts in their pictures (without the pictures' leading blanks: the column aligns them), texts as
// they were read.
std::string previewText(const ie::HeaderRow& h, char code, const std::string& read) {
  // Static, so the pictures are built once and not for each cell drawn.
  static const rt::Picture invoiceId("@n_6"), vendorId("@n_5"), dateShown("@d01b"), amount("@n-19.2");
  // For an all-blank text find_first_not_of returns npos, and the min with the size turns that
  // into erasing the whole text. Three blanks and 125.00 become 125.00.
  auto trimmed = [](std::string s) { return s.erase(0, std::min(s.size(), s.find_first_not_of(' '))); };
  auto money = [&](const rt::Decimal& d) { return trimmed(amount.format(d)); };
  // A date of zero means no date and shows as blank.
  auto day = [&](rt::Date d) { return d ? trimmed(dateShown.format(rt::Decimal(d))) : std::string(); };
  switch (code) {
    case 'I': return trimmed(invoiceId.format(static_cast<long long>(h.key)));
    case 'V': return trimmed(vendorId.format(static_cast<long long>(h.vendorId)));
    case 'D': return day(h.invoiceDate);
    case 'U': return day(h.dueDate);
    case 'p': return day(h.paidDate);
    case 'E': return day(h.discountExpires);
    case 'Q': return money(h.quantity);
    case 'X': return money(h.tax);
    case 'S': return money(h.discount);
    case 'R': return money(h.retention);
    case 'A': return money(h.total);
    case 'u': return money(h.unitCost);
    // Other codes have no converted value to show, so the text from the file is returned
    // unchanged.
    default: return read;
  }
}

// Choosing a source sets up the preview's columns, Preview reads its file into preview_ and lists
// the accepted rows, and Import writes from that same preview_. The Import button is enabled only
// while there are accepted rows, and Preview is disabled meanwhile, until an import attempt fails.
// Sources can be added, changed and deleted from the same window.
class ImportWindow : public ModuleWindow<ui::WindowManager> {
 public:
  ImportWindow() : ModuleWindow("Import AP Invoices", "ImportAPInv") {
    // Taken once when the window opens, so preview and import stay with this batch even if the
    // global record moves on.
    batch_ = APB.BatchID;
    win.row();
    win.button("?PREVIEW", "&Preview");
    win.button("?HELP", "&Help");
    win.end();
    win.list("?LIST1").width(700);
    win.row();
    win.progress("?Progress:Thermometer").width(200);
    win.prompt("?Progress:UserString", "").width(120);
    win.stretch();
    win.end();
    win.row();
    win.group("?SOURCEGROUP", "Source");
    win.list("?LIST").width(170);
    win.row();
    win.button("?INSERT", "&Add");
    win.button("?CHANGE", "&Change");
    win.button("?DELETE", "&Delete");
    win.end();
    win.end();
    win.stretch();
    win.buttons();
    win.button("?IMPORT", "&Import");
    win.button("?CLOSE", "&Close");
    win.end();
    win.end();

    sSrc_.field("TITLE", [](const ie::InvoiceSource& s) { return s.title; }).order("UPPER(TITLE)");
    sBrw_ = std::make_unique<ui::Browse>(*this, win["?LIST"], sSrc_);
    sBrw_->column("", "Source", shown([this] { return sCur_.title; }), 160);
    sBrw_->onPage(greenBar);

    pSrc_.field("LINE", [](const PreviewLine& r) { return std::to_string(r.line); });
    pBrw_ = std::make_unique<ui::Browse>(*this, win["?LIST1"], pSrc_);
    // the columns in use are the last ones of the list, so that the list's last column is the
    // source's last field (the columns before them are hidden); each place has a column aligned at
    // the left and one at the right, and shows the one its item's value takes
    for (int k = 0; k < 2 * kPreviewColumns; ++k)
      pBrw_->column("", "", shown([this, k] {
                      // Converts a browse column to an item. With 3 items shown, columns 74 and 75
                      // are place 37, and 37 - (40 - 3) = 0 is the first item; column 73 gives -1
                      // and stays blank. Both columns of a pair return the value, but columnsFor()
                      // gives only one of them a width.
                      const int v = k / 2 - (kPreviewColumns - int(shownColumns_.size()));
                      return v < 0 ? std::string() : shownOf(pCur_, std::size_t(v));
                    }), 40, k % 2 ? ui::Align::Right : ui::Align::Left);
    pBrw_->onPage(greenBar);

    cancelButton("?CLOSE", ui::RequestCompleted);
    onAccepted("?PREVIEW", [this] { preview(); });
    onAccepted("?IMPORT", [this] { import(); });
    onAccepted("?INSERT", [this] { maintain(ui::InsertRecord); });
    onAccepted("?CHANGE", [this] { maintain(ui::ChangeRecord); });
    onAccepted("?DELETE", [this] { remove(); });
    onNewSelection("?LIST", [this] { columnsFor(highlighted()); });
  }

  ui::Level Init() override {
    GlobalRequest = 0;
    GlobalResponse = 0;
    std::string problem;
    // Runs before the sources are read, so that the built-in one can be in the list. A failure is
    // reported and the window still opens.
    if (!ie::ensureBuiltInSource(problem)) ui::message(problem, "", ui::Icon::Exclamation);
    sources_ = ie::invoiceSources();
    const ui::Level l = ModuleWindow::Init();
    // There is nothing to import until a preview has produced accepted rows.
    win["?IMPORT"].disable();
    win["?Progress:Thermometer"].progress(0);
    sBrw_->resetFromStart();
    columnsFor(highlighted());
    return l;
  }

 private:
  // Returns a copy, so the caller may change it or reload the list without disturbing what it
  // holds. Empty when no row can be fetched.
  std::optional<ie::InvoiceSource> highlighted() {
    if (!sBrw_->fetchSelected()) return std::nullopt;
    return sCur_;
  }
  // Rereads the sources and, when an id is given, puts the selection back on it. The default 0
  // matches no source, so the list stays at its start.
  void reloadSources(uint32_t on = 0) {
    sources_ = ie::invoiceSources();
    sSrc_.reset();
    sBrw_->resetFromStart();
    for (std::size_t i = 0; i < sources_.size(); ++i)
      if (on && sources_[i].limitId == on) sBrw_->selectRow(int(i + 1));
    columnsFor(highlighted());
  }
  // The preview's columns: one per item of the source's header part.
  void columnsFor(const std::optional<ie::InvoiceSource>& s) {
    // Without a source there are no items, and the loop below then hides all the columns.
    const auto items = s ? ie::walkLayout(s->layout).header : std::vector<ie::LayoutItem>{};
    shownColumns_.clear();
    // What is kept is the item's place in the layout, counting those without a column, because a
    // row's read texts are indexed that way. If the second of three items has no column,
    // shownColumns_ becomes 0 and 2.
    for (std::size_t k = 0; k < items.size(); ++k)
      if (previewColumn(items[k].code).width > 0) shownColumns_.push_back(k);
    // Items beyond the 40 places are dropped from the preview only; the layout itself is not
    // touched.
    if (shownColumns_.size() > std::size_t(kPreviewColumns)) shownColumns_.resize(std::size_t(kPreviewColumns));
    shownCodes_.clear();
    // Filled after the cut, so the codes and the places have the same length and order.
    for (std::size_t k : shownColumns_) shownCodes_.push_back(items[k].code);
    // The number of unused places at the front. With 3 items it is 37, so place 38 takes item 0 in
    // browse columns 75 and 76, which are columns 74 and 75 in the constructor's count from 0.
    const int first = kPreviewColumns - int(shownColumns_.size());
    for (int place = 1; place <= kPreviewColumns; ++place) {
      const int left = 2 * place - 1, right = 2 * place;
      // Both columns of the pair are cleared first, so no heading or width remains from the source
      // shown before.
      pBrw_->setHeaderText(left, "").setColumnWidth(left, 0);
      pBrw_->setHeaderText(right, "").setColumnWidth(right, 0);
      if (place <= first) continue;
      const PreviewColumn pc = previewColumn(items[shownColumns_[std::size_t(place - 1 - first)]].code);
      const int c = pc.right ? right : left;
      pBrw_->setHeaderText(c, pc.header);
      // wide enough for the heading; the texts themselves are at most as wide as their fields
      const int heading = pBrw_->headerTextWidth(pc.header) + pBrw_->headerPadding() + 2;
      // The table's width counts for at most 20 here: Description has 100 and still gives 20. A
      // heading that needs more than that sets the width.
      pBrw_->setColumnWidth(c, std::max(heading, std::min(pc.width, 20)));
    }
    pSrc_.reset();
    pBrw_->resetFromStart();
  }
  // The preview's accepted rows, by their position in the preview
  struct PreviewLine {
    // The index is the row's place in preview_.headers, not in rows_, and the line is its record
    // number in the file.
    uint32_t index = 0, line = 0;
  };
  // The value of a preview row under a shown item, read back from the preview (the last row read is
  // kept: a row's columns are asked one after the other).
  std::string shownOf(const PreviewLine& r, std::size_t place) {
    // A copy of the last row is kept until another index is asked for. An index outside the
    // preview gives an empty row.
    if (shownIndex_ != r.index) {
      shownIndex_ = r.index;
      shownRow_ = r.index < preview_.headers.size() ? preview_.headers[r.index] : ie::HeaderRow{};
    }
    if (place >= shownColumns_.size() || place >= shownCodes_.size()) return {};
    const std::size_t item = shownColumns_[place];
    // A record may hold fewer texts than the layout has items; a missing one is passed as empty.
    return previewText(shownRow_, shownCodes_[place], item < shownRow_.shown.size() ? shownRow_.shown[item] : std::string());
  }

  // Adds or changes a source through the source form, which takes its request from GlobalRequest
  // and its record from JCL. Nothing happens when the window is open for viewing only.
  void maintain(int req) {
    if (request == ui::ViewRecord) return;
    if (req == ui::ChangeRecord) {
      auto s = highlighted();
      if (!s) return;
      JCL.clear();
      JCL.LimitID = s->limitId;
      // The highlighted entry is only a list copy, so the record itself is fetched for the form.
      // If that fails, for instance because the source is gone, the form is not opened.
      if (Access_JCLimits.TryFetch(JCLimitsRecord::KeyLimitID) != db::Level::Benign) return;
    }
    GlobalRequest = uint8_t(req);
    UpdateAPInvImport();
    // The list is reread only after a completed form, and the source whose id then stands in JCL
    // is selected.
    if (GlobalResponse == ui::RequestCompleted) reloadSources(JCL.LimitID);
  }
  void remove() {
    if (request == ui::ViewRecord) return;
    auto s = highlighted();
    if (!s) return;
    // The built-in source is recognised by its title and refused before the question is asked.
    if (ie::isBuiltInSource(s->title)) {
      ui::message("This Import Type cannot be deleted.", "Cannot Delete", ui::Icon::Exclamation);
      return;
    }
    if (ui::message("Are you sure you wish to delete the import source \"" + s->title + "\"?", "Confirm Delete",
                    ui::Icon::Question, "&Yes|&No", 2) != 1)
      return;
    ie::deleteInvoiceSource(s->limitId);
    reloadSources();
  }

  void preview() {
    auto s = highlighted();
    if (!s) return;
    std::error_code ec;
    // With the error_code a path that cannot be examined counts as a missing file instead of
    // throwing.
    if (!std::filesystem::is_regular_file(s->headerFile, ec)) {
      if (ui::message("The selected import file, " + s->headerFile + " does not exist.  Do you wish to select a different file?",
                      "Select New Filename", ui::Icon::Question, "&Yes|&No", 1) != 1)
        return;
      std::string path = s->headerFile;
      if (!ui::fileDialog("Select An Import File", path, kImportMask, ui::FileKeepDir)) return;
      // The new file name is stored with the source. If that fails the user is told, and this
      // preview still goes on with the chosen file, since the local copy is set next.
      if (const std::string problem = ie::setInvoiceSourceFile(s->limitId, path); !problem.empty())
        ui::message(problem, "", ui::Icon::Exclamation);
      s->headerFile = path;
      sources_ = ie::invoiceSources();
    }
    columnsFor(s);
    // the bar follows the file as it is read and checked
    auto& bar = win["?Progress:Thermometer"];
    auto& barText = win["?Progress:UserString"];
    bar.progress(0);
    barText.text(kBrowsing);
    win.repaint();
    win.busy(true);
    // The callback runs during the call and repaints the window itself, because this handler does
    // not return to the window's event loop until the file is read.
    preview_ = ie::previewInvoices(*s, batch_, [&](int percent) {
      bar.progress(percent);
      win.repaint();
    });
    win.busy(false);
    // A blocked preview leaves the bar empty and without the completion text.
    bar.progress(preview_.blocked ? 0 : 100);
    barText.text(preview_.blocked ? "" : kComplete);
    goodRowsChosen_ = false;
    bool proceed = true;
    if (!preview_.errors.empty()) {
      if (GLO.AudibleBeeps) ui::beep();
      // The list comes first in the condition, so the user sees the errors of a blocked preview
      // too, although Proceed cannot carry that one further.
      proceed = BrowseErrQue(preview_.errors) && !preview_.blocked;
      // True only when the user saw errors and chose to go on; a preview without errors leaves it
      // false. importInvoices() is given this answer along with the rows.
      goodRowsChosen_ = proceed;
    }
    rows_.clear();
    // Forgets the cached row. The new preview starts again at index 0, and without this the old
    // row 0 could be shown for it.
    shownIndex_ = UINT32_MAX;
    // Refused rows are skipped but the others keep their index: with row 1 of 0 to 3 refused, the
    // list holds 0, 2 and 3. When the user declined or the preview was blocked, the list stays
    // empty.
    if (proceed)
      for (std::size_t i = 0; i < preview_.headers.size(); ++i)
        if (!preview_.headers.refused(i)) rows_.push_back({uint32_t(i), preview_.headers.line(i)});
    pSrc_.reset();
    pBrw_->resetFromStart();
    const bool any = !rows_.empty();
    // Exactly one of the two buttons is enabled. With no accepted rows Preview stays available, so
    // the user can correct the file and read it again.
    win["?IMPORT"].disable(!any);
    win["?PREVIEW"].disable(any);
  }

  void import() {
    // the rows and the source of the preview, whatever is highlighted now
    ie::ImportOutcome o;
    {
      // The inner block ends the busy cursor before a message can appear.
      ui::BusyCursor busy(win);
      o = ie::importInvoices(prompts_, preview_, goodRowsChosen_);
    }
    // On failure the window stays open with Import still enabled, whereas success empties the list
    // and closes it.
    if (!o.written) {
      ui::message(o.problem, "Import AP Invoices", ui::Icon::Exclamation);
      // the rows stay for another try; Preview reads the file afresh (another user may have
      // imported part of it meanwhile)
      win["?PREVIEW"].enable();
      return;
    }
    rows_.clear();
    win["?IMPORT"].disable();
    win["?PREVIEW"].enable();
    response = ui::RequestCompleted;
    close();
  }

  uint16_t batch_ = 0;
  std::vector<ie::InvoiceSource> sources_;
  ie::InvoiceSource sCur_;
  // Holds references to the vector and the current record, so both are declared before it, as with
  // pSrc_ below.
  ui::VectorSource<ie::InvoiceSource> sSrc_{sources_, sCur_};
  std::unique_ptr<ui::Browse> sBrw_;
  std::vector<PreviewLine> rows_;
  PreviewLine pCur_;
  ui::VectorSource<PreviewLine> pSrc_{rows_, pCur_};
  // UINT32_MAX stands for no cached row.
  uint32_t shownIndex_ = UINT32_MAX;
  ie::HeaderRow shownRow_;
  std::vector<char> shownCodes_;   // the layout codes of the shown items, in the same order
  std::unique_ptr<ui::Browse> pBrw_;
  // Places of the shown items within the source's header layout, at most 40.
  std::vector<std::size_t> shownColumns_;
  ie::Preview preview_;
  bool goodRowsChosen_ = false;
  invoices::WindowPrompts prompts_;
};

// ---- the export window --------------------------------------------------------------------------

class ExportWindow : public ModuleWindow<ui::WindowManager> {
 public:
  ExportWindow() : ModuleWindow("Accounts Payable Invoice Export", "ExportAPInv") {
    batch_ = APB.BatchID;
    win.prompt("?Prompt", "This will create a text file containing the invoices in the highlighted batch.  Please indicate a "
                          "filename for the export file.");
    win.row();
    win.entry("?ExportFilename", "", ui::use(file_, "@s255")).width(220);
    win.button("?Lookup", "...", "Indicate an Export Filename");
    win.end();
    win.check("?PreviewFile", "Preview the text file before closing", ui::use(previewFile_, "@n1"));
    win.buttons();
    win.button("?Proceed", "&Proceed");
    win.button("?Cancel", "&Cancel");
    win.end();
    cancelButton("?Cancel", ui::RequestCompleted);
    onAccepted("?Lookup", [this] {
      win.updateAll();
      // The dialog works on a local path, so cancelling it keeps the name already entered.
      std::string path = file_;
      if (!ui::fileDialog("Indicate an Export Filename", path, "Text Files|*.txt|All Files|*.*", ui::FileSave | ui::FileKeepDir))
        return;
      file_ = path;
      win.displayAll();
    });
    onKey("?ExportFilename", ui::F2Key, [this] { press("?Lookup"); });
    onAccepted("?Proceed", [this] { proceed(); });
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    win["?ExportFilename"].alert(ui::F2Key);
    return l;
  }

 private:
  void proceed() {
    win.updateAll();
    // A blank name sends the user back to the entry without a message.
    if (clip(file_).empty()) {
      select("?ExportFilename");
      return;
    }
    // A link, a device or one of the company's own files is refused before anything is asked.
    if (const std::string why = rt::writeTargetProblem(clip(file_)); !why.empty()) {
      ui::message(why, "Export Failed", ui::Icon::Exclamation);
      select("?ExportFilename");
      return;
    }
    // If the path cannot be examined, exists() reports false through the error_code form and the
    // replace question is skipped; a failure to write is then reported from the export's outcome.
    std::error_code ec;
    if (std::filesystem::exists(file_, ec) &&
        ui::message("The file " + file_ + " exists already. Do you wish to replace it?", "Replace File", ui::Icon::Question,
                    "&Yes|&No", 2) != 1)
      return;
    ie::ExportOutcome o;
    {
      ui::BusyCursor busy(win);
      o = ie::exportInvoices(batch_, clip(file_));
    }
    if (!o.written) {
      ui::message(o.problem, "Export Failed", ui::Icon::Exclamation);
      return;
    }
    // Skipped pre-paid invoices are reported only after the file was written, with separate
    // wording for one and for several.
    if (o.skippedPrepaid == 1)
      ui::message("The export program skipped 1 invoice that was marked as pre-paid.", "Invoice Skipped", ui::Icon::Information);
    else if (o.skippedPrepaid > 1)
      ui::message("The export program skipped " + std::to_string(o.skippedPrepaid) + " invoices that were marked as pre-paid.",
                  "Invoices Skipped", ui::Icon::Information);
    // Opening the finished file takes the place of the completion message.
    if (previewFile_)
      ui::openDocument(clip(file_));
    else
      ui::message("Export Process Complete", "", ui::Icon::Information);
  }

  uint16_t batch_ = 0;
  std::string file_;
  // Ticked when the window opens.
  int previewFile_ = 1;
};

}  // namespace

bool BrowseErrQue(const std::vector<import_export::ImportError>& errors) {
  // Clears what an earlier window left in the request and response globals before the list opens.
  GlobalRequest = 0;
  GlobalResponse = 0;
  ErrorList w(errors);
  // Only the Proceed button gives RequestCompleted, so true means the user chose to go on.
  return w.Run() == ui::RequestCompleted;
}

void ImportAPInv() {
  ImportWindow w;
  // The window's result is handed on through giveResponse(), since the function itself returns
  // nothing.
  giveResponse(w.Run());
}

void ExportAPInv() {
  ExportWindow w;
  giveResponse(w.Run());
}

}  // namespace twkap
