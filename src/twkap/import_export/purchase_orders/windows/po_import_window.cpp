// "Import Purchase Orders": the import sources, a preview of what a source reads from its file with
// every refused row listed first, and the import of the good rows in one unit of work; the error
// list "Errors Were Encountered"; and "Purchase Order Export".
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rt/file_write.h"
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

// The column a layout item of the header part shows in the preview: heading, width, alignment
// and the text of the value the item fills.
struct ItemColumn {
  std::string heading;
  int width = 40;
  bool right = false;
  std::function<std::string(const pi::HeaderRow&)> text;
};

std::string idText(uint32_t id) { return id ? std::to_string(id) : std::string(); }
std::string amount(double d) { return money(rt::Decimal::fromDouble(d, 2)); }

std::optional<ItemColumn> itemColumn(const std::string& code) {
  using R = const pi::HeaderRow&;
  auto text = [](const char* heading, int width, auto get) {
    return ItemColumn{heading, width, false, [get](R r) { return clip(get(r)); }};
  };
  auto date = [](const char* heading, auto get) { return ItemColumn{heading, 40, true, [get](R r) { return dateText(get(r)); }}; };
  auto number = [](const char* heading, auto get) { return ItemColumn{heading, 40, true, [get](R r) { return money(get(r)); }}; };
  if (code == "PO") return ItemColumn{"PO ID", 25, true, [](R r) { return idText(r.fileId); }};
  if (code == "VI") return ItemColumn{"Vendor ID", 40, true, [](R r) { return idText(uint32_t(r.head.VendorID)); }};
  if (code == "EV") return ItemColumn{"Ext Vendor", 40, false, [](R r) { return r.externalVendor; }};
  if (code == "PB") return text("Prepared By", 40, [](R r) { return r.head.PreparedBy.str(); });
  if (code == "PD") return date("Prep Date", [](R r) { return int32_t(r.head.PreparedDate); });
  if (code == "PN") return text("PO Number", 45, [](R r) { return r.head.PONumber.str(); });
  if (code == "D1") return date("Issue Date", [](R r) { return int32_t(r.head.IssueDate); });
  if (code == "D2") return date("Deliver After", [](R r) { return int32_t(r.head.DeliverAfterDate); });
  if (code == "D3") return date("Delivery", [](R r) { return int32_t(r.head.DeliveryDate); });
  if (code == "D4") return date("Deliver By", [](R r) { return int32_t(r.head.DeadlineDate); });
  if (code == "PT") return number("Pre-tax Amount", [](R r) { return r.head.PreTaxAmount.value(); });
  if (code == "TR") return ItemColumn{"Tax Rate", 40, true, [](R r) { return amount(r.taxRateRead); }};
  if (code == "TA") return number("Tax Amount", [](R r) { return r.head.TaxAmount.value(); });
  if (code == "PA") return number("Total Amount", [](R r) { return r.head.POAmount.value(); });
  if (code == "ST") return text("Ship To", 40, [](R r) { return r.head.ShipToType.str(); });
  if (code == "SJ") return text("Ship To Job", 40, [](R r) { return r.head.ShipToJob.str(); });
  if (code == "SV") return ItemColumn{"Ship To Vendor", 40, true, [](R r) { return idText(uint32_t(r.head.ShipToVendor)); }};
  if (code == "SC") return ItemColumn{"Ship To Customer", 40, true, [](R r) { return idText(uint32_t(r.head.ShipToCustomer)); }};
  if (code == "SN") return text("Ship To Name", 40, [](R r) { return r.head.ShipToName.str(); });
  if (code == "S1") return text("Ship To Address 1", 40, [](R r) { return r.head.ShipToAddress1.str(); });
  if (code == "S2") return text("Ship To Address 2", 40, [](R r) { return r.head.ShipToAddress2.str(); });
  if (code == "SY") return text("Ship To City", 40, [](R r) { return r.head.ShipToCity.str(); });
  if (code == "SS") return text("Ship To State", 40, [](R r) { return r.head.ShipToState.str(); });
  if (code == "SZ") return text("Ship To Zip", 40, [](R r) { return r.head.ShipToZip.str(); });
  if (code == "SO") return text("Ship To Contact", 40, [](R r) { return r.head.ShipToContact.str(); });
  if (code == "VA") return text("Ship Via", 40, [](R r) { return r.head.ShipVia.str(); });
  if (code == "SI") return text("Shipping Instructions", 40, [](R r) { return r.head.ShipToInstructions.str(); });
  if (code == "FO") return text("FOB", 40, [](R r) { return r.head.FOB.str(); });
  if (code == "TM") return text("Terms", 40, [](R r) { return r.head.Terms.str(); });
  if (code == "id") return text("Item ID", 20, [](R r) { return r.item.ItemID.str(); });
  if (code == "de") return text("Description", 40, [](R r) { return r.item.Description.str(); });
  if (code == "qt") return number("Quantity", [](R r) { return r.item.QtyOrdered.value(); });
  if (code == "up") return ItemColumn{"Unit Price", 40, true, [](R r) { return amount(r.item.UnitPrice); }};
  if (code == "un") return text("Unit Name", 20, [](R r) { return r.item.UnitName.str(); });
  if (code == "ta") return number("Amount", [](R r) { return r.item.TotalAmount.value(); });
  if (code == "dt") return text("Detail Type", 20, [](R r) { return r.item.DetailType.str(); });
  if (code == "ac") return text("GL Account", 20, [](R r) { return r.item.Account.str(); });
  if (code == "jb") return text("Job ID", 20, [](R r) { return r.item.JobID.str(); });
  if (code == "co") return text("Cost Code", 20, [](R r) { return r.item.CostCode.str(); });
  if (code == "eq") return text("Equipment", 20, [](R r) { return r.item.EquipmentID.str(); });
  if (code == "ca") return text("Cost Category", 20, [](R r) { return r.item.CostCategory.str(); });
  if (code == "tx") return ItemColumn{"Text", 100, false, [](R r) { return rt::cutChars(clip(r.item.Text.str()), 100); }};
  return std::nullopt;   // the record type, unused items and codes in no table show no column
}

// The preview's columns for a source: one per item of its header part, in layout order (an item
// given twice shows once); a one-file source begins with the running PO ID, and a whole-PO source
// ends with the PO number and total when its layout does not give them.
std::vector<ItemColumn> previewColumns(const JCLimitsRecord& source, bool detailOnly) {
  std::vector<ItemColumn> out;
  std::vector<std::string> codes;
  const int fileType = int(source.Skip);
  if (!detailOnly && fileType == 1) codes.push_back("PO");
  for (const auto& it : pi::parseLayout(source.FieldLayout.str()).header)
    if (std::find(codes.begin(), codes.end(), it.code) == codes.end()) codes.push_back(it.code);
  if (!detailOnly) {
    if (std::find(codes.begin(), codes.end(), "PN") == codes.end()) codes.push_back("PN");
  }
  for (const auto& c : codes)
    if (auto col = itemColumn(c)) out.push_back(std::move(*col));
  // a file without the PO's total: the total of its lines, which the import gives the PO
  if (!detailOnly && fileType != 2 && std::find(codes.begin(), codes.end(), "PA") == codes.end())
    out.push_back({"Total Amount", 40, true, [](const pi::HeaderRow& r) { return money(r.detailTotal); }});
  return out;
}

// Room for every distinct item of a header part, each slot with a left- and a right-aligned column
// of which the item's alignment shows.
constexpr int kSlots = 48;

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
    for (int k = 0; k < 2 * kSlots; ++k)
      b.column("", "", shown([this, k] {
                 const std::size_t slot = std::size_t(k / 2);
                 return slot < columns_.size() && row_.row ? columns_[slot].text(*row_.row) : std::string();
               }), 0, k % 2 ? ui::Align::Right : ui::Align::Left);
    b.column("", "Status", shown([this] { return row_.row->refused() ? std::string("Not imported") : std::string(); }), 45);
    b.onPage(greenBar);

    onNewSelection("?Sources", [this] { columnsForHighlighted(); });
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
    sources_->resetFromStart();
    columnsForHighlighted();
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
  // The preview's columns follow the highlighted source; the rows already read stay.
  void columnsForHighlighted() {
    columns_.clear();
    if (!rows_.empty() && sources_->fetchSelected()) columns_ = previewColumns(source_, target_ != nullptr);
    if (columns_.size() > std::size_t(kSlots)) columns_.resize(std::size_t(kSlots));
    auto& b = *preview_;
    for (int k = 0; k < 2 * kSlots; ++k) {
      const std::size_t slot = std::size_t(k / 2);
      const int c = 2 + k;
      if (slot < columns_.size() && columns_[slot].right == (k % 2 == 1)) {
        const ItemColumn& col = columns_[slot];
        b.setHeaderText(c, col.heading);
        b.setColumnWidth(c, std::max(col.width, b.headerTextWidth(col.heading) + b.headerPadding() + 2));
      } else {
        b.setHeaderText(c, "");
        b.setColumnWidth(c, 0);
      }
    }
    previewSrc_.reset();
    b.resetFromStart();
  }
  void reload(uint32_t on) {
    rows_ = pi::sources(target_ != nullptr);
    sourceSrc_.reset();
    for (const auto& r : rows_)
      if (r.LimitID == on) {
        source_ = r;
        sources_->reposition();
        select("?Sources");
        columnsForHighlighted();
        return;
      }
    sources_->resetFromStart();
    select("?Sources");
    columnsForHighlighted();
  }
  void edit(bool isNew) {
    JCLimitsRecord s = pi::newSource(target_ != nullptr);
    if (!isNew) {
      if (!sources_->fetchSelected()) return;
      // the source as stored now: the form saves over this copy only
      if (!pi::readSource(source_.LimitID, s)) {
        reload(0);
        return;
      }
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
      // the new name is kept in the source, written over the source as the list read it: one
      // saved at another station since is refused (and told), and the list shows it as it is now
      const JCLimitsRecord asListed = source_;
      const bool kept = pi::saveSource(s, false, &asListed);
      reload(s.LimitID);
      if (!kept) return;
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
    columnsForHighlighted();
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
  std::vector<ItemColumn> columns_;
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
    // A link, a device or one of the company's own files is refused before anything is asked.
    if (const std::string why = rt::writeTargetProblem(path); !why.empty()) {
      ui::message(why, "Export Failed", ui::Icon::Exclamation);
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
      ui::message(std::to_string(r.missing.size()) +
                      (r.missing.size() == 1 ? " tagged purchase order is no longer on file and was not exported."
                                             : " tagged purchase orders are no longer on file and were not exported."),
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
