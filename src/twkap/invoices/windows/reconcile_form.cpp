// "Reconcile Purchase Order Detail": how much of one purchase-order line the invoice being entered
// bills, compared with what was ordered, received and already invoiced.
#include <algorithm>
#include <memory>
#include <utility>

#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/line_lookups.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/invoices/windows/inventory_lookups.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "ui/keys.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/services.h"

namespace twkap {

namespace {

using vendor_ui::text;
namespace inv = invoices;

class ReconcileForm : public ModuleWindow<ui::WindowManager> {
 public:
  explicit ReconcileForm(int req) : ModuleWindow("Reconcile Purchase Order Detail", "ReconcilePODetail") {
    request = req;
    auto& d = line_;
    win.group("?General", "General Information");
    win.entry("?POD:ItemID", "Item ID:", text(d.ItemID)).readOnly();
    win.entry("?POD:Description", "Description:", text(d.Description)).readOnly();
    win.row("?LocationRow", "Location");
    win.entry("?POD:LocationID", "", text(d.LocationID)).upper();
    win.button("?LookupLocation", "...");
    win.string("?LocDescription", ui::use(locDescription_, "@s40"));
    win.end();
    win.row("?BinRow", "Area");
    win.entry("?POD:BinID", "", text(d.BinID)).upper();
    win.button("?LookupBin", "...");
    win.string("?BinDescription", ui::use(binDescription_, "@s40"));
    win.end();
    win.row("?DistributionRow", "Distribution:");
    win.string("?Distribution1", ui::use(distribution1_, "@s70"));
    win.end();
    win.row("?DistributionRow2", " ");
    win.string("?Distribution2", ui::use(distribution2_, "@s70"));
    win.end();
    win.entry("?POD:UnitName", "Unit Name:", text(d.UnitName)).readOnly();
    win.end();
    win.group("?Reconciliation", "Reconciliation Information");
    // four columns under their heads, the rows' figures in their columns
    constexpr int kColumn = 100;
    win.row("?ReconcileHeads", " ");
    for (auto [eq, head] : {std::pair{"?HeadOrdered", "Original Order"}, {"?HeadInvoiced", "Invoiced to Date"},
                            {"?HeadReceived", "Received by Packing Slip"}, {"?HeadThisInvoice", "This Invoice"}})
      win.prompt(eq, head).width(kColumn);
    win.end();
    win.row("?QuantityRow", "Quantity:");
    win.entry("?POD:QtyOrdered", "", ui::use(d.QtyOrdered, "@n-15.4")).readOnly().width(kColumn);
    win.entry("?TempQtyInvoiced", "", ui::use(invoiced_, "@n-15.4")).readOnly().width(kColumn);
    win.entry("?POD:QtyRcvdNotInvoiced", "", ui::use(d.QtyRcvdNotInvoiced, "@n-15.4")).readOnly().width(kColumn);
    win.entry("?POD:QtyThisInvoice", "", ui::use(d.QtyThisInvoice, "@n-15.4")).width(kColumn);
    win.end();
    win.row("?UnitCostRow", "Unit Cost:");
    win.entry("?POD:UnitPrice", "", ui::use(d.UnitPrice, "@n-15.5")).readOnly().width(kColumn);
    win.prompt("?UnitCostGap1", "").width(kColumn);   // nothing under "Invoiced to Date" and "Received by Packing Slip"
    win.prompt("?UnitCostGap2", "").width(kColumn);
    win.entry("?POD:PriceThisInvoice", "", ui::use(d.PriceThisInvoice, "@n-15.5")).width(kColumn);
    win.end();
    win.row("?TotalRow", "Total:");
    win.entry("?POD:TotalAmount", "", ui::use(d.TotalAmount, "@n-15.2")).readOnly().width(kColumn);
    win.prompt("?TotalGap1", "").width(kColumn);
    win.prompt("?TotalGap2", "").width(kColumn);
    win.entry("?POD:PreTaxThisInvoice", "", ui::use(d.PreTaxThisInvoice, "@n-15.2")).width(kColumn);
    win.end();
    win.row();
    win.check("?POD:Taxable", "Taxable", ui::use(d.Taxable, "@n1"));
    win.check("?LOC:GST", "GST", ui::use(gst_, "@n1"));
    win.check("?LOC:PST", "PST", ui::use(pst_, "@n1"));
    win.end();
    win.string("?LOC:ConversionText", ui::use(conversionText_, "@s100"));
    win.entry("?POD:TaxThisInvoice", "Tax Amount:", ui::use(d.TaxThisInvoice, "@n-15.2")).readOnly();
    win.entry("?POD:TotalThisInvoice", "Total Amount:", ui::use(d.TotalThisInvoice, "@n-15.2")).readOnly();
    win.entry("?POD:FreightAmount", "Shipping Amount:", ui::use(d.FreightAmount, "@n-15.2")).readOnly();
    win.end();
    win.entry("?LOC:SerialNo", "Serial No.", ui::use(serialNo_, "@s40")).upper();
    win.list("?SerialList");
    win.row("?SerialButtons", "");
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.end();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "Help");
    win.end();
    src_.field("PODS:SerialNo", [](const PODetSerRecord& r) { return r.SerialNo.str(); })
        .order("PODS:SerialNo")
        .identity([](const PODetSerRecord& r) { return int64_t(r.RecordID); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?SerialList"], src_);
    // the serial numbers are typed into the list itself: Add opens a new row's cell, Change the
    // highlighted one's; each number is kept as soon as its cell is left
    brw_->column("", "Serial Number", ui::use([this] { return cur_.SerialNo.str(); }, [](const std::string&) { return true; }), 160)
        .editable = true;
    brw_->onEdit([this](int, const std::string& typed) { return takeSerial(typed); });
    brw_->onEditEnd([this](int, int, ui::EditEnd how) {
      if (how == ui::EditEnd::Cancel) dropNewSerial();
      return true;   // every way out of the cell ends the editing
    });
    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?POD:QtyThisInvoice", [this] {
      if (acceptingAll()) return;
      sayReceived();
      inv::reconcileFigures(line_, POM.TaxRate);
      if (line_.DetailType.str() == "Inventory" && inv::itemSerialized(line_.ItemID.str())) {
        serialized_ = true;
        convert();
        serialArea();
      }
      win.displayAll();
    });
    onAccepted("?POD:PriceThisInvoice", [this] {
      if (acceptingAll()) return;
      inv::reconcileFigures(line_, POM.TaxRate);
      win.displayAll();
    });
    onAccepted("?POD:PreTaxThisInvoice", [this] {
      if (acceptingAll()) return;
      const rt::Decimal q = line_.QtyThisInvoice;
      if (!q.isZero()) line_.PriceThisInvoice = (rt::Decimal(line_.PreTaxThisInvoice) / q).toDouble();
      line_.TotalThisInvoice = rt::Decimal(line_.PreTaxThisInvoice) + rt::Decimal(line_.TaxThisInvoice);
      win.displayAll();
    });
    onAccepted("?LookupLocation", [this] {
      std::string l = line_.LocationID.str();
      if (inv::lookupInventoryLocation(l)) line_.LocationID = l;
      describeStock();
    });
    onAccepted("?LookupBin", [this] {
      std::string b = line_.BinID.str();
      if (inv::lookupInventoryBin(line_.LocationID.str(), b)) line_.BinID = b;
      describeStock();
    });
    // A location or area that is not on file opens its list; a cancelled list sends the user back.
    onAccepted("?POD:LocationID", [this] {
      JobField = line_.LocationID;
      if (!acceptingAll() && !line_.LocationID.str().empty() && !locationExists()) {
        std::string l = line_.LocationID.str();
        if (!inv::lookupInventoryLocation(l)) {
          select("?POD:LocationID");
          return;
        }
        line_.LocationID = l;
      }
      describeStock();
    });
    onAccepted("?POD:BinID", [this] {
      JobField = line_.LocationID;
      if (!acceptingAll() && !line_.BinID.str().empty() && !binExists()) {
        std::string b = line_.BinID.str();
        if (!inv::lookupInventoryBin(line_.LocationID.str(), b)) {
          select("?POD:BinID");
          return;
        }
        line_.BinID = b;
      }
      describeStock();
    });
    onAccepted("?Insert", [this] { addSerial(); });
    for (int k : {int(ui::InsertKey), ui::AltKey | ui::letterKey('I')})
      onKey("", k, [this] {
        if (!win["?Insert"].disabled() && !win["?SerialList"].hidden()) press("?Insert");
      });
    onAccepted("?Change", [this] {
      if (request != ui::ViewRecord && brw_->selected()) brw_->editCell(brw_->selected(), 1);
    });
    onAccepted("?Delete", [this] {
      if (request == ui::ViewRecord || !brw_->fetchSelected()) return;
      if (newSerial_ && cur_.RecordID == newSerial_) return dropNewSerial();
      if (held_) {
        if (auto it = heldRow(); it != rows_.end()) rows_.erase(it);
        showSerials();
        return;
      }
      inv::deleteLineSerial(prompts_, cur_.RecordID);
      loadSerials();
    });
  }

  ui::Level Init() override {
    if (request == ui::InsertRecord || request == ui::DeleteRecord) {
      ui::message(request == ui::InsertRecord ? "Adding a record is not allowed here." : "Deleting a record is not allowed here.",
                  "Reconcile Purchase Order Detail", ui::Icon::Exclamation);
      return ui::Level::Notify;
    }
    line_ = POD.rec();
    read_ = stampOf(POD);
    win.title(request == ui::ChangeRecord ? "Reconciling Purchase Order Detail" : "View Record");
    if (request == ui::ViewRecord)
      for (const auto& c : win.controls())
        if (c->equate() != "?Cancel" && c->equate() != "?Help") c->disable();
    win.alert(ui::InsertKey);
    win.alert(ui::AltKey | ui::letterKey('I'));
    const ui::Level l = ModuleWindow::Init();
    if (l != ui::Level::Benign) return l;
    Open();
    const std::string type = line_.DetailType.str();
    const bool stock = type == "Inventory";
    if (type == "G/L Account") {
      distribution1_ = "Account " + line_.Account.str() + " (" +
                       accountName(line_.Account.str()) + ")";
    } else if (type == "Job") {
      const std::string name = jobName(line_.JobID.str());
      distribution1_ = "Job " + line_.JobID.str() + " (" + name + ")";
      // the whole code names it: its digits and its cost type's letter
      const std::string code = rt::clip(line_.CostCode.str()), codeName = inv::costCodeName(code);
      distribution2_ = "Cost Code " + code + (codeName.empty() ? "" : " (" + codeName + ")");
    } else if (type == "Equipment") {
      distribution1_ = "Equipment " + line_.EquipmentID.str() + " (" +
                       inv::equipmentName(line_.EquipmentID.str()) + ")";
      distribution2_ = "Cost Category " + line_.CostCategory.str() + " (" +
                       inv::categoryName(line_.CostCategory.str()) + ")";
    } else if (stock) {
      if (INMasterRecord m; inv::readItem(line_.ItemID.str(), m)) {
        serialized_ = m.Serialized != 0;
        if (!m.DefaultLocation.str().empty() && line_.LocationID.str().empty()) {
          line_.LocationID = m.DefaultLocation;
          if (!m.DefaultBin.str().empty() && line_.BinID.str().empty()) line_.BinID = m.DefaultBin;
        }
      }
    }
    win["?LocationRow"].hide(!stock);
    win["?BinRow"].hide(!stock);
    for (const char* eq : {"?DistributionRow", "?Distribution1", "?DistributionRow2", "?Distribution2"}) win[eq].hide(stock);
    describeStock();
    const bool canada = canadianTaxes();
    bool g = false, p = false;
    inv::canadianTaxBoxes(line_.Taxable, g, p);
    gst_ = g, pst_ = p;
    win["?POD:Taxable"].hide(canada);
    win["?LOC:GST"].hide(!canada);
    win["?LOC:PST"].hide(!canada);
    invoiced_ = inv::invoicedToDate(line_, APIB.InvoiceID);
    if (rt::Decimal(line_.QtyThisInvoice).isZero()) {
      line_.QtyThisInvoice = rt::Decimal(line_.QtyOrdered) - invoiced_;
      const rt::Decimal remainingTax = LineFlags().RemainingPOTax;
      inv::reconcileFigures(line_, POM.TaxRate);
      if (line_.Taxable && !remainingTax.isZero()) {
        line_.TaxThisInvoice = remainingTax;
        line_.TotalThisInvoice = rt::Decimal(line_.PreTaxThisInvoice) + remainingTax;
      }
    }
    sayReceived();
    convert();
    if (serialized_ && converted_ == rt::Decimal(1)) serialNo_ = inv::serialNumberOf(line_.SerialID);
    if (held_ && serialNo_.empty()) serialNo_ = rt::clip(LineFlags().HeldSerialNo.str());
    serialArea();
    win.displayAll();
    select("?POD:QtyThisInvoice");
    return l;
  }

 private:
  // The quantity proposed is what was ordered and not yet invoiced; when the packing slips received
  // another quantity not yet billed, the entry says so beside it, so that goods not received are not
  // billed by accepting the proposal (a line nothing was received of says nothing).
  void sayReceived() {
    const rt::Decimal received = line_.QtyRcvdNotInvoiced;
    const rt::Decimal billed = line_.QtyThisInvoice;
    const auto quantity = [](const rt::Decimal& q) { return rt::clip(rt::left(rt::format(q, "@n-15.4"))); };
    win["?POD:QtyThisInvoice"].remark(
        received.isZero() || received == billed
            ? std::string()
            : quantity(received) + " received by packing slip and not yet billed; this invoice bills " + quantity(billed) + ".");
  }
  bool locationExists() { return locationOnFile(line_.LocationID.str()); }
  bool binExists() { return binOnFile(line_.LocationID.str(), line_.BinID.str()); }
  void describeStock() {
    locDescription_ = inv::locationName(line_.LocationID.str());
    binDescription_ = inv::binName(line_.LocationID.str(), line_.BinID.str());
    win.displayAll();
  }
  void convert() {
    if (!serialized_ && line_.DetailType.str() != "Inventory") {
      converted_ = line_.QtyThisInvoice;
      conversionText_.clear();
      return;
    }
    converted_ = inv::convertedQuantity(line_.ItemID.str(), line_.UnitName.str(), line_.QtyThisInvoice);
    conversionText_ = inv::conversionNote(converted_, line_.QtyThisInvoice);
  }
  // More than one unit: a list of serial rows; one unit or less: the single serial number, and the
  // rows go (the first one's serial kept as the line's for exactly one unit).
  void serialArea() {
    const bool many = serialized_ && converted_ > rt::Decimal(1);
    win["?SerialList"].hide(!many);
    win["?SerialButtons"].hide(!many);
    win["?LOC:SerialNo"].hide(!serialized_ || many);
    if (!serialized_) return;
    line_.SerialID = 0;
    if (held_) {   // the rows as the invoice form holds them; nothing written until its OK
      if (!heldRowsTaken_) {   // first time: the rows the invoice form holds, else those on file
        if (LineFlags().HeldSerialRowsGiven) rows_ = LineFlags().HeldSerialRows;
        else readSerials();
        LineFlags().HeldSerialRowsGiven = 1;
        heldRowsTaken_ = true;
      }
      if (!many) {
        if (!rows_.empty() && converted_ == rt::Decimal(1)) {
          line_.SerialID = rows_.front().SerialID;
          if (serialNo_.empty()) serialNo_ = rows_.front().SerialNo.str();
        }
        rows_.clear();
      }
      showSerials();
      return;
    }
    if (!many) {
      std::optional<PODetSerRecord> first;
      inv::dropLineSerials(prompts_, line_.DetailID, &first);
      if (first && converted_ == rt::Decimal(1)) {
        line_.SerialID = first->SerialID;
        if (serialNo_.empty()) serialNo_ = first->SerialNo.str();
      }
    }
    loadSerials();
  }
  void loadSerials() {
    if (!held_) readSerials();
    showSerials();
  }
  void readSerials() { rows_ = inv::lineSerialRows(line_.DetailID); }
  void showSerials() {
    src_.reset();
    brw_->resetFromStart();
  }
  // The held row the list's selection shows.
  std::vector<PODetSerRecord>::iterator heldRow() {
    return std::find_if(rows_.begin(), rows_.end(), [&](const PODetSerRecord& r) { return r.RecordID == cur_.RecordID; });
  }
  // A new row with a blank number, its cell open for the number; it is kept only once a number
  // is typed into it.
  void addSerial() {
    if (request == ui::ViewRecord || brw_->editing()) return;
    dropNewSerial();
    PODetSerRecord r;
    for (const auto& h : rows_) r.RecordID = std::max(r.RecordID, h.RecordID);
    ++r.RecordID;   // past the rows' numbers until the row is written (or the invoice's save renumbers it)
    r.DetailID = line_.DetailID;
    rows_.push_back(r);
    newSerial_ = r.RecordID;
    showSerials();
    cur_ = r;
    if (brw_->reposition()) brw_->editCell(brw_->selected(), 1);
  }
  void dropNewSerial() {
    if (!newSerial_) return;
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](const PODetSerRecord& r) { return r.RecordID == newSerial_; }),
                rows_.end());
    newSerial_ = 0;
    showSerials();
  }
  // The number typed into a row's cell (upper case): a blank one is not taken. Held rows wait
  // for the invoice's save; otherwise the row is written at once.
  bool takeSerial(const std::string& typed) {
    const std::string number = rt::upper(rt::clip(typed));
    auto it = heldRow();
    if (number.empty() || it == rows_.end()) return false;
    const bool fresh = newSerial_ && it->RecordID == newSerial_;
    if (held_) {
      it->SerialNo = number;
      newSerial_ = 0;
      showSerials();
      return true;
    }
    if (!inv::writeLineSerial(prompts_, line_.DetailID, fresh ? 0 : it->RecordID, number)) return false;
    newSerial_ = 0;
    loadSerials();
    return true;
  }

  void ok() {
    LineFlags().SelectTaxAfterLine = 1;
    dropNewSerial();   // a row added without a number is no serial number
    if (request == ui::ViewRecord) {
      close(ui::RequestCancelled);
      return;
    }
    if (!acceptAll()) return;
    switch (inv::reconcileQuestions(prompts_, line_)) {
      case inv::ReconcileField::Location: select("?POD:LocationID"); return;
      case inv::ReconcileField::Quantity: select("?POD:QtyThisInvoice"); return;
      case inv::ReconcileField::PreTax: select("?POD:PreTaxThisInvoice"); return;
      case inv::ReconcileField::Price: select("?POD:PriceThisInvoice"); return;
      case inv::ReconcileField::None: break;
    }
    if (canadianTaxes()) line_.Taxable = inv::canadianTaxCode(gst_, pst_);
    LineFlags().LineTaxChanged = 1;
    LineFlags().SpreadShipping = 1;
    if (serialized_) {
      convert();
      if (!inv::serialsComplete(prompts_, line_, converted_, rows_.size(), serialNo_, !held_)) {
        if (converted_ == rt::Decimal(1)) select("?LOC:SerialNo");
        return;
      }
    }
    if (held_) {   // the invoice form stores the order line and its reconciliation when it saves
      LineFlags().HeldSerialNo = serialized_ && converted_ == rt::Decimal(1) ? rt::clip(serialNo_) : std::string();
      LineFlags().HeldSerialRows = rows_;
      POD = line_;
      close(ui::RequestCompleted);
      return;
    }
    if (!inv::saveReconciledLine(prompts_, line_, read_)) return;   // refused: the window stays open, nothing written
    placeAsRead(POD, line_, read_);   // the caller's buffer on the row as now written
    close(ui::RequestCompleted);
  }

  PODetailRecord line_;
  ReadStamp read_;   // the order line's row as the window read it from the caller's buffer
  std::string locDescription_, binDescription_, distribution1_, distribution2_, conversionText_, serialNo_;
  rt::Decimal invoiced_, converted_;
  uint8_t gst_ = 0, pst_ = 0;
  bool serialized_ = false;
  const bool held_ = LineFlags().HoldLine != 0;   // called by an invoice form that writes on its own OK
  bool heldRowsTaken_ = false;
  std::vector<PODetSerRecord> rows_;
  PODetSerRecord cur_;
  uint32_t newSerial_ = 0;   // the row Add opened, until a number is typed into it
  ui::VectorSource<PODetSerRecord> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
  inv::WindowPrompts prompts_;
};

}  // namespace

void ReconcilePODetail() {
  const int req = takeRequest();
  ReconcileForm f(req);
  giveResponse(f.Run());
}

}  // namespace twkap
