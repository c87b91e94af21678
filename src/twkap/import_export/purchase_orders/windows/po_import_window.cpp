// "Import Purchase Orders": the import sources, a preview of what a source reads from its file with
// every refused row listed first, and the import of the good rows in one unit of work; the error
// list "Errors Were Encountered"; and "Purchase Order Export".
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/import_export/purchase_orders/windows/po_import_windows.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {
namespace {

namespace pi = po_import;
using vendor_ui::greenBar;
using vendor_ui::shown;

std::string clip(const std::string& s) { return rt::clip(s); }
std::string money(const rt::Decimal& d) { return rt::Picture("@n-15.2b").format(d); }
std::string dateText(int32_t d) { return d ? rt::Picture("@d1b").format(rt::Decimal(d)) : std::string(); }

// ---- the error list ---------------------------------------------------------------------------

class ErrorList : public ModuleWindow<ui::WindowManager> {
 public:
  ErrorList(const std::vector<pi::Finding>& findings, int good)
      : ModuleWindow("Errors Were Encountered", "BrowseErrQuePO"), rows_(findings) {
    win.prompt("?Intro", "Some errors were encountered while reading the import file.  The errors are listed below:");
    win.list("?List").width(420);
    win.prompt("?Good", good == 0 ? "No row of the file can be imported as it stands."
                                  : good == 1 ? "Proceed imports the 1 row without errors; the rows listed are left out."
                                              : "Proceed imports the " + std::to_string(good) +
                                                    " rows without errors; the rows listed are left out.");
    win.prompt("?Question", "Do you wish to proceed with the import, or cancel and fix the problems in the import file?");
    win.buttons();
    win.button("?Proceed", "&Proceed");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();
    src_.field("N", [](const pi::Finding& f) { return std::to_string(f.line); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    brw_->column("", "Record #", shown([this] { return cur_.line ? std::to_string(cur_.line) : std::string(); }), 37, ui::Align::Right);
    brw_->column("", "Error Description", shown([this] { return cur_.text; }), 380);
    brw_->onPage(greenBar);
    good_ = good;
    onAccepted("?Proceed", [this] { close(ui::RequestCompleted); });
    // closing the list in any other way cancels the import
    cancelButton("?Cancel", ui::RequestCancelled);
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    win["?Proceed"].disable(good_ == 0);
    return l;
  }

 private:
  std::vector<pi::Finding> rows_;
  pi::Finding cur_;
  ui::VectorSource<pi::Finding> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
  int good_ = 0;
};

// ---- the import window ------------------------------------------------------------------------

// A row of the preview: a purchase order (whole-PO import) or a line (the lines of one PO).
struct PreviewRow {
  long line = 0;
  const pi::HeaderRow* row = nullptr;
};

class ImportWindow : public ModuleWindow<ui::WindowManager> {
 public:
  explicit ImportWindow(const POMasterRecord* target)
      : ModuleWindow(target ? "Import Purchase Order Details" : "Import Purchase Orders", "ImportPOMaster"), target_(target) {
    win.row();
    win.button("?Preview", "&Preview", "Read the highlighted source's file");
    win.button("?Help", "&Help");
    win.end();
    win.list("?PreviewList").width(640);
    win.group("?SourceGroup", "Source");
    win.list("?Sources").width(640);
    win.end();
    win.buttons();
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.button("?Import", "&Import");
    win.button("?Close", "&Close");
    win.end();

    sourceSrc_.field("TITLE", [](const JCLimitsRecord& r) { return rt::foldKey(clip(r.ReportTitle.str())); })
        .order("TITLE")
        .identity([](const JCLimitsRecord& r) { return int64_t(r.LimitID); });
    sources_ = std::make_unique<ui::Browse>(*this, win["?Sources"], sourceSrc_);
    sources_->column("", "Source", shown([this] { return clip(source_.ReportTitle.str()); }), 160);
    sources_->onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      for (const char* eq : {"?Change", "?Delete", "?Preview"}) win[eq].disable(rows.empty() || (std::string(eq) == "?Preview" && previewed_));
    });

    previewSrc_.field("LINE", [](const PreviewRow& r) { return std::to_string(1000000000 + r.line); }).order("LINE");
    preview_ = std::make_unique<ui::Browse>(*this, win["?PreviewList"], previewSrc_);
    auto& b = *preview_;
    b.column("", "Line", shown([this] { return std::to_string(row_.line); }), 25, ui::Align::Right);
    if (!target_) {
      b.column("", "PO ID", shown([this] { return std::to_string(row_.row->fileId); }), 25, ui::Align::Right);
      b.column("", "Vendor ID", shown([this] { return std::to_string(uint32_t(row_.row->head.VendorID)); }), 40, ui::Align::Right);
      b.column("", "PO Number", shown([this] { return clip(row_.row->head.PONumber.str()); }), 45);
      b.column("", "Prepared By", shown([this] { return clip(row_.row->head.PreparedBy.str()); }), 60);
      b.column("", "Issue Date", shown([this] { return dateText(row_.row->head.IssueDate); }), 40, ui::Align::Right);
      b.column("", "Ship To", shown([this] { return clip(row_.row->head.ShipToName.str()); }), 80);
      b.column("", "Lines", shown([this] { return std::to_string(row_.row->detailCount); }), 25, ui::Align::Right);
      b.column("", "Total Amount", shown([this] { return money(row_.row->head.POAmount); }), 50, ui::Align::Right);
    } else {
      b.column("", "Item ID", shown([this] { return clip(row_.row->item.ItemID.str()); }), 50);
      b.column("", "Description", shown([this] { return clip(row_.row->item.Description.str()); }), 110);
      b.column("", "Quantity", shown([this] { return rt::Picture("@n-15.4b").format(row_.row->item.QtyOrdered); }), 40, ui::Align::Right);
      b.column("", "Amount", shown([this] { return money(row_.row->item.TotalAmount); }), 45, ui::Align::Right);
      b.column("", "Detail Type", shown([this] { return clip(row_.row->item.DetailType.str()); }), 45);
      b.column("", "Job ID", shown([this] { return clip(row_.row->item.JobID.str()); }), 35);
      b.column("", "Cost Code", shown([this] { return clip(row_.row->item.CostCode.str()); }), 40);
      b.column("", "Text", shown([this] { return rt::cutChars(clip(row_.row->item.Text.str()), 60); }), 100);
    }
    b.column("", "Status", shown([this] { return row_.row->refused() ? std::string("Not imported") : std::string(); }), 45);
    b.onPage(greenBar);

    onAccepted("?Insert", [this] { edit(true); });
    onAccepted("?Change", [this] { edit(false); });
    onAccepted("?Delete", [this] { remove(); });
    onAccepted("?Preview", [this] { previewFile(); });
    onAccepted("?Import", [this] { importRows(); });
    cancelButton("?Close", ui::RequestCancelled);
  }

  ui::Level Init() override {
    GlobalRequest = 0;
    GlobalResponse = 0;
    pi::ensureBuiltInSource();
    rows_ = pi::sources(target_ != nullptr);
    const ui::Level l = ModuleWindow::Init();
    if (target_) helpTopic("html/PO_Import_Purchase_Orders.htm#import_purchase_order_details");
    win["?Import"].disable();
    win["?Sources"].alert(ui::InsertKey).alert(ui::MouseLeft2);
    return l;
  }
  ui::Level TakeEvent() override {
    if (event() == ui::Event::AlertKey && field("?Sources")) {
      post(ui::Event::Accepted, keyCode() == ui::InsertKey ? "?Insert" : "?Change");
      return ui::Level::Benign;
    }
    return ModuleWindow::TakeEvent();
  }

  std::vector<PODetailRecord> lines;   // the lines accepted for the target PO

 private:
  void reload(uint32_t on) {
    rows_ = pi::sources(target_ != nullptr);
    sourceSrc_.reset();
    for (const auto& r : rows_)
      if (r.LimitID == on) {
        source_ = r;
        sources_->reposition();
        select("?Sources");
        return;
      }
    sources_->resetFromStart();
    select("?Sources");
  }
  void edit(bool isNew) {
    JCLimitsRecord s = pi::newSource(target_ != nullptr);
    if (!isNew) {
      if (!sources_->fetchSelected()) return;
      s = source_;
    }
    if (UpdatePOMasterImport(s, isNew)) reload(s.LimitID);
  }
  void remove() {
    if (!sources_->fetchSelected()) return;
    if (pi::deleteRefused(source_)) {
      ui::message("This Import Type cannot be deleted", "Cannot Delete", ui::Icon::Information);
      return;
    }
    if (ui::message("Are you sure you want to delete the import source \"" + clip(source_.ReportTitle.str()) + "\"?", "Confirm Delete",
                    ui::Icon::Question, "&Yes|&No", 2) != 1)
      return;
    if (pi::deleteSource(source_)) reload(0);
  }

  void previewFile() {
    if (!sources_->fetchSelected()) return;
    JCLimitsRecord s = source_;
    const std::string name = clip(s.NameFrom.str());
    if (name.empty() || !std::filesystem::exists(pi::sourceFilePath(name))) {
      if (ui::message("The selected import file, " + name + " does not exist.  Do you wish to select a different file?", "Select New Filename",
                      ui::Icon::Question, "&Yes|&No", 1) != 1)
        return;
      std::string chosen = name;
      if (!ui::fileDialog("Select An Import File", chosen, "Text Files|*.txt;*.csv|All Files|*.*", ui::FileKeepDir)) return;
      s.NameFrom = chosen;
      pi::saveSource(s, false);   // the new name is kept in the source
      reload(s.LimitID);
    }
    std::unique_ptr<pi::ReadResult> read;
    {
      ui::BusyCursor busy(win);
      read = std::make_unique<pi::ReadResult>(pi::readSourceFiles(s, target_));
    }
    const int good = target_ ? int(pi::acceptedLines(*read).size()) : read->acceptedCount();
    if (!read->findings.empty()) {
      if (GLO.AudibleBeeps) ui::beep();
      if (!BrowseErrQuePO(read->findings, good)) return;
    }
    if (good == 0) {
      if (read->findings.empty()) ui::message("The file " + name + " holds nothing to import.", "Nothing to Import", ui::Icon::Information);
      return;
    }
    // the rows read, and the source as it was read with, are what Import writes
    read_ = std::move(read);
    preview_rows_.clear();
    for (const auto& r : read_->headers) preview_rows_.push_back({r.line, &r});
    previewSrc_.reset();
    preview_->resetFromStart();
    previewed_ = true;
    win["?Import"].enable();
    win["?Preview"].disable();
  }

  void importRows() {
    if (!read_) return;
    if (target_) {
      lines = pi::acceptedLines(*read_);
      close(ui::RequestCompleted);
      return;
    }
    bool done = false;
    {
      ui::BusyCursor busy(win);
      done = pi::importRows(*read_);
    }
    if (!done) return;   // nothing written; the message said why
    win["?Import"].disable();
    close(ui::RequestCompleted);
  }

  const POMasterRecord* target_;
  std::vector<JCLimitsRecord> rows_;
  JCLimitsRecord source_;
  ui::VectorSource<JCLimitsRecord> sourceSrc_{rows_, source_};
  std::unique_ptr<ui::Browse> sources_;
  std::unique_ptr<pi::ReadResult> read_;
  std::vector<PreviewRow> preview_rows_;
  PreviewRow row_;
  ui::VectorSource<PreviewRow> previewSrc_{preview_rows_, row_};
  std::unique_ptr<ui::Browse> preview_;
  bool previewed_ = false;
};

// ---- the export window ------------------------------------------------------------------------

class ExportWindow : public ModuleWindow<ui::WindowManager> {
 public:
  explicit ExportWindow(std::vector<uint32_t> tagged) : ModuleWindow("Purchase Order Export", "ExportPO"), tagged_(std::move(tagged)) {
    win.prompt("?Intro", "This will create a text file containing the tagged purchase orders.  Please indicate a filename for the export file.");
    win.row();
    win.entry("?ExportFilename", "Export File", ui::use(file_, "@s255")).width(260);
    win.button("?Lookup", "", "Choose the export file").icon("Lookup.ico");
    win.end();
    win.check("?PreviewFile", "Preview the text file before closing", ui::use(preview_));
    win.buttons();
    win.button("?Proceed", "&Proceed");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();
    onAccepted("?Lookup", [this] {
      win.updateAll();
      std::string chosen = file_;
      if (ui::fileDialog("Indicate an Export Filename", chosen, "Text Files|*.txt|All Files|*.*", ui::FileSave | ui::FileKeepDir)) {
        file_ = chosen;
        win.displayAll();
      }
    });
    onKey("?ExportFilename", ui::F2Key, [this] { press("?Lookup"); });
    onAccepted("?Proceed", [this] { proceed(); });
    cancelButton("?Cancel", ui::RequestCancelled);
  }
  bool exported = false;

 private:
  void proceed() {
    win.updateAll();
    const std::string path = clip(file_);
    if (path.empty()) {
      select("?ExportFilename");
      return;
    }
    if (std::filesystem::exists(path) &&
        ui::message("The file " + path + " already exists.  Do you wish to replace it?", "Replace File", ui::Icon::Question, "&Yes|&No", 2) != 1) {
      select("?ExportFilename");
      return;
    }
    pi::ExportResult r;
    {
      ui::BusyCursor busy(win);
      r = pi::exportPOs(tagged_, path);
    }
    if (!r.ok) {
      ui::message(r.error + "  Check the name and that the folder may be written to.", "Export Failed", ui::Icon::Exclamation);
      select("?ExportFilename");
      return;
    }
    if (!r.missing.empty())
      ui::message(std::to_string(r.missing.size()) + (r.missing.size() == 1 ? " tagged purchase order is" : " tagged purchase orders are") +
                      " no longer on file and was not exported.",
                  "Purchase Orders Not Found", ui::Icon::Information);
    if (const auto [text, title] = pi::reconciledMessage(r.reconciled); !text.empty()) ui::message(text, title, ui::Icon::Information);
    if (preview_) ui::openDocument(path);
    else ui::message("Export Process Complete");
    exported = true;
    tagged_.clear();   // a second run writes a file without purchase orders, as the tags are spent
  }

  std::vector<uint32_t> tagged_;
  std::string file_;
  uint8_t preview_ = 1;
};

}  // namespace

bool BrowseErrQuePO(const std::vector<po_import::Finding>& findings, int goodRows) {
  ErrorList w(findings, goodRows);
  return w.Run() == ui::RequestCompleted;
}

void ImportPOMaster() {
  ImportWindow w(nullptr);
  GlobalResponse = w.Run();
}

std::vector<PODetailRecord> ImportPODetails(const POMasterRecord& target) {
  ImportWindow w(&target);
  GlobalResponse = w.Run();
  return w.lines;
}

bool ExportPO(const std::vector<uint32_t>& tagged) {
  ExportWindow w(tagged);
  w.Run();
  return w.exported;
}

TWKAP_EXPORT("", 0, "Import Purchase Orders", ImportPOMaster);

}  // namespace twkap
