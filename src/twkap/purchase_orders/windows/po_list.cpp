// "Purchase Orders": the list of purchase orders, the way into purchase-order entry; and the
// recalculation of committed costs.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <map>
#include <set>
#include <tuple>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/ini.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/import_export/purchase_orders/windows/po_import_windows.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "ui/browse.h"
#include "ui/browse_columns.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap {

namespace po_ui {
ModuleVariables& MOD() {
  static ModuleVariables mod;
  return mod;
}
}  // namespace po_ui

namespace {

using vendor_ui::greenBar;
using vendor_ui::shown;

constexpr int32_t kGrey = 8421504, kSilver = 12632256;

std::string money(const rt::Decimal& d, const char* pic) { return rt::Picture(pic).format(d); }
std::string setupIni() { return rt::iniPath("TKSetup.ini", IniPath.str()).string(); }

// The status of a row: 4 fully and 3 partly reconciled with invoices, 2 fully and 1 partly
// received on packing slips, 0 nothing yet.
int statusOf(const POMasterRecord& h) {
  if (h.Reconciled == 2) return 4;
  if (h.Reconciled == 1) return 3;
  rt::Decimal ordered, received;
  for (const auto& l : po::linesOf(h.POID)) {
    ordered += rt::Decimal(l.QtyOrdered);
    received += rt::Decimal(l.QtyRcvdNotInvoiced);
  }
  if (received.isZero()) return 0;
  return ordered > received ? 1 : 2;
}
constexpr int kStatusIcon[] = {4, 6, 2, 3, 1};

class POList : public ModuleWindow<ui::WindowManager> {
 public:
  // `sortable`: "BrowsePOMasterNew", the list sorted by any column's header, with the totals of the
  // amounts and remaining amounts under it, tags kept in the rows and no status icons.
  // `pick`: "PickPOMaster", the smaller list of PO printing's range, by PO number or vendor, which
  // refuses to change a PO an invoice is reconciling or has fully reconciled.
  POList(int mode, bool sortable, bool pick = false)
      : ModuleWindow("Purchase Orders", sortable ? "BrowsePOMasterNew" : pick ? "PickPOMaster" : "BrowsePOMaster"), sortable_(sortable), pick_(pick) {
    request = sortable ? 0 : mode;
    // the sortable list opens wide enough for every column up to Remaining
    if (sortable) win.size(487, 250);
    win.row();
    win.entry("?POLocator", "Locate", ui::use(locator_, "@s20"));
    win.button("?Search", "", "Search for a Purchase Order").icon("Lookup.ico");
    win.check("?ShowFullyReconciled", "Show Fully Reconciled POs", ui::use(showFull_, "@n1"));
    win.check("?RemainingNegative", "Overreconciled POs Show Negative Remaining", ui::use(negative_, "@n1"));
    win.end();
    if (pick_) {
      win.sheet("?OrderTabs");
      win.tab("?ByPONumber", "by PO Number");
      win.tab("?ByVendorID", "by Vendor ID");
      win.end();
      win.end();
    }
    win.list("?Browse:1");
    win.row("?TotalsRow", "Totals:");
    win.string("?TotalAmount", shown([this] { return totalsReady_ ? money(totalAmount_, "@n-15.2") : std::string(); }));
    win.string("?TotalOpenAmount", shown([this] { return totalsReady_ ? money(totalRemaining_, "@n-15.2") : std::string(); }));
    win.end();
    // the status icons, each beside what it stands for
    win.row("?LegendRow");
    win.prompt("?LegendCaption", "Reconciliation|Status Icons:");
    for (const auto& [eq, icon, meaning] : {std::tuple{"?LegendPartialSlip", "~partialg.ico", "Partial with Packing Slip"},
                                            std::tuple{"?LegendFullSlip", "~Fullg.ico", "Full with Packing Slip"},
                                            std::tuple{"?LegendPartialInvoice", "~Partial.ico", "Partial with Invoice"},
                                            std::tuple{"?LegendFullInvoice", "~Full.ico", "Full with Invoice"}}) {
      win.image(std::string(eq) + "Icon", icon);
      win.prompt(eq, meaning);
    }
    win.end();
    win.row();
    win.button("?Tag", "&Tag");
    win.button("?TagAll", "Tag &all");
    win.button("?UntagAll", "&Untag all");
    win.check("?Reinsert", "Repetitive Insert", ui::use(po_ui::MOD().Reinsert, "@n1"));
    win.button("?SendTo", "Send List Contents To...");
    win.button("?ResetList", "", "Reset column widths").icon("ResetList.ico");
    win.end();
    win.row();
    win.button("?Duplicate", "&Duplicate");
    win.button("?Print", "&Generate POs");
    win.button("?PrintBlank", "Print &Blank PO");
    win.button("?Import", "I&mport ");
    win.button("?Export", "E&xport Tagged");
    win.button("?Reconcile", "Reconcile/Unreconcile");
    win.button("?Awaiting", "Packing Slips...");
    win.end();
    win.buttons();
    win.button("?Select", "&Select");
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.button("?Training", "", "Play training video").icon("training.ico");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();

    view_.join(Access_APVendor, APVendorRecord::KeyVendorID, {"POM:VendorID"});
    // What is left to reconcile, never below 0.00: the sortable list orders by it.
    view_.compute("POM:Remaining", db::Expr::atLeastZero(db::Expr::field("POM:POAmount") - db::Expr::field("POM:AmountReconciled")));
    src_.order({pick_ ? "UPPER(POM:PONumber)" : "POM:PONumber", "POM:POID"});   // the lookup's numbers without regard to case
    if (pick_) src_.order({"POM:VendorID", "POM:PONumber", "POM:POID"});
    src_.locator([this](const std::string& text) {
      buf_.clear();
      buf_.PONumber = text;
      buf_.VendorID = uint32_t(std::strtoul(text.c_str(), nullptr, 10));
    });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    const POMasterRecord& r = buf_;
    auto col = [&](const char* field, const char* header, std::function<std::string()> get, int width,
                   ui::Align align = ui::Align::Left) -> ui::Column& {
      return brw_->column(field, header, shown(std::move(get)), width, align);
    };
    if (pick_) {
      // the smaller list: the vendor first, then number, date, job and amount
      col("POM:VendorID", "", [&r] { return r.VendorID ? std::to_string(r.VendorID) : std::string(); }, 19, ui::Align::Right);
      col("APV:VendorName", "", [&r] { return rt::clip(APV.VendorName.str()).substr(0, 35); }, 140);
      col("POM:PONumber", "PO Number", [&r] { return rt::clip(r.PONumber.str()).substr(0, 12); }, 57);
      col("POM:IssueDate", "Issue Date", [&r] { return rt::Picture("@d1b").format(static_cast<long long>(r.IssueDate)); }, 41,
          ui::Align::Right);
      col("POM:DefaultJob", GENERIC ? "" : "Job", [&r] { return r.DefaultJob.str(); }, 39);
      col("POM:POAmount", "Amount", [&r] { return money(r.POAmount.value(), "@n-14.2"); }, 56, ui::Align::Right);
      brw_->group("Vendor", 1, 2);
    } else {
      col("", "", [this, &r] { return std::string(tags_.count(r.POID) ? "*" : ""); }, 10).iconOnly = true;
      col("", "", [] { return std::string(); }, 10).iconOnly = true;
      col("POM:Attachments", "", [&r] { return r.Attachments ? std::to_string(r.Attachments) : std::string(); }, 10);
      col("POM:PONumber", "PO Number", [&r] { return r.PONumber.str(); }, 80);
      col("POM:VendorID", "ID", [&r] { return r.VendorID ? std::to_string(r.VendorID) : std::string(); }, 27, ui::Align::Right);
      col("APV:VendorName", "Vendor Name", [this, &r] { return sortable_ && (APV.VendorID == 0 || APV.VendorID != r.VendorID) ? std::string("Unknown Vendor") : APV.VendorName.str(); }, 125);
      col("POM:IssueDate", "Issue Date", [&r] { return rt::Picture("@d1b").format(static_cast<long long>(r.IssueDate)); }, 41);
      col("POM:DefaultJob", "Job", [&r] { return r.DefaultJob.str(); }, GENERIC ? ui::HiddenColumn : 54);
      col("POM:POAmount", "Amount", [&r] { return money(r.POAmount.value(), "@n-14.2"); }, 52, ui::Align::Right);
      col(sortable_ ? "POM:Remaining" : "", "Remaining", [this, &r] {
        rt::Decimal open = rt::Decimal(r.POAmount) - rt::Decimal(r.AmountReconciled);
        if ((sortable_ || !negative_) && open.sign() < 0) open = rt::Decimal();
        return money(open, "@n-21.2");
      }, 88, ui::Align::Right);
    }
    brw_->icons({"~Full.ico", "~Fullg.ico", "~Partial.ico", "~checkoff.ico", "~checkon.ico", "~partialg.ico"});
    brw_->locator(&win["?POLocator"]);
    if (pick_) brw_->ordersByTab(win["?OrderTabs"]);
    brw_->headerSort();
    brw_->filter([this] { return showFull_ || buf_.RecTF == 0; });
    brw_->resetOn(win["?ShowFullyReconciled"]).resetOn(win["?RemainingNegative"]);
    // the sortable list builds its rows afresh, untagged, when the check box changes
    onAccepted("?ShowFullyReconciled", [this] {
      if (!sortable_) return;
      tags_.clear();
      untagged_.clear();
      brw_->reset();
      if (totalsReady_) totals();   // and the totals of the rows listed now
    });
    brw_->onRow([this](ui::Row& row) {
      // the sortable list shows no tag picture on a row the user has not tagged or untagged yet
      if (!pick_) row.cells[0].icon = tags_.count(buf_.POID) ? 5 : !sortable_ || untagged_.count(buf_.POID) ? 4 : 0;
      if (!sortable_ && !pick_) row.cells[1].icon = kStatusIcon[statusOf(buf_)];
      if (buf_.Reconciled == 2) row.colors(kGrey, ui::NoColor, kSilver, ui::NoColor);
    });
    brw_->onPage([this](std::vector<ui::Row>& rows) {
      if (!sortable_) greenBar(rows);
      win["?SendTo"].disable(rows.empty() && !sortable_);
    });

    cancelButton("?Close", mode == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    onAccepted("?Select", [this] { choose(); });
    onAccepted("?Search", [this] { search(); });
    onAccepted("?Insert", [this] { add(); });
    onAccepted("?Change", [this] { change(); });
    onAccepted("?Delete", [this] { remove(); });
    onAccepted("?Tag", [this] { toggleTag(); });
    onAccepted("?TagAll", [this] { tagAll(); });
    onAccepted("?UntagAll", [this] {
      untagged_.insert(tags_.begin(), tags_.end());
      tags_.clear();
      brw_->reset();
    });
    onAccepted("?Duplicate", [this] { duplicate(); });
    onAccepted("?Print", [this] {
      PrintFromPOList(taggedInOrder(), current());
      brw_->reset();
    });
    onKey("?Print", ui::MouseRight, [this] {
      const int chosen = ui::popup(kPrintMenu);
      if (chosen == 2) GLO.PrintPreview = 0;
      if (chosen == 1 || chosen == 2) press("?Print");
    });
    onKey("?Browse:1", ui::MouseRight, [this] {
      if (ui::popup("SendTo") == 1) press("?SendTo");
    });
    // a click on a row's tag cell tags it
    onKey("?Browse:1", ui::MouseLeft, [this] {
      if (!pick_ && brw_->mouseColumn() == 1 && brw_->mouseRow() > 0) toggleTag();
    });
    onAccepted("?PrintBlank", [] { ConfirmBlankPO(); });
    onAccepted("?Import", [this] {
      ImportPOMaster();
      reload(current());
    });
    onAccepted("?Export", [this] {
      if (tags_.empty()) ui::message("No purchase orders are tagged for export.", "No Tagged POs", ui::Icon::Exclamation);
      else if (ExportPO({tags_.begin(), tags_.end()})) {   // the tags are spent
        untagged_.insert(tags_.begin(), tags_.end());
        tags_.clear();
        brw_->reset();
      }
    });
    onAccepted("?Reconcile", [this] { reconcile(); });
    onAccepted("?Awaiting", [this] {
      BrowsePOReconcile();
      reload(current());
    });
    onAccepted("?SendTo", [this] { sendListContents(*brw_, "Purchase Orders", false); });
    onAccepted("?ResetList", [this] { invoices::applyListFormat(*brw_, designed_); });
    onAccepted("?Training", [this] {
      playTraining("POEnt");
      select("?Close");   // the focus moves on, as a Tab would
    });
    onAccepted("?POLocator", [this] { select("?Browse:1"); });
    if (pick_) onNewSelection("?OrderTabs", [this] { select("?Browse:1"); });   // another order: the focus on the list
    onKey("", ui::F2Key, [this] {
      if (!pick_) press("?Search");
    });
    onKey("", ui::InsertKey, [this] { press("?Insert"); });
    onKey("", ui::CtrlKey | 'I', [this] { press("?Insert"); });
    onKey("?Browse:1", ui::SpaceKey, [this] {
      toggleTag();
      if (!sortable_) return;
      const int at = brw_->selected();
      if (at < int(brw_->rows().size())) brw_->selectRow(at + 1);
      else brw_->scroll(1);
    });
    if (sortable_) onKey("?Browse:1", ui::DeleteKey, [this] { press("?Delete"); });
    // a double-click or Enter on a row chooses it when the list was opened for a choice, else changes it
    for (int key : {int(ui::MouseLeft2), int(ui::EnterKey)})
      onKey("?Browse:1", key, [this, key] {
        if (key == ui::MouseLeft2 && !pick_ && brw_->mouseColumn() == 1) return;   // the tag cell tags
        press(request == ui::SelectRecord ? "?Select" : "?Change");
      });
  }

  ui::Level Init() override {
    DecimalVariable = rt::Decimal::fromScaled(9999, 2);
    // the vendors the PO form offers, read afresh when the form opens (not here: a list of 100,000
    // vendors takes seconds to read): the sortable list offers the inactive ones too
    po_ui::MOD().OfferInactiveVendors = sortable_ ? 1 : 0;
    invoices::forgetVendorNames();
    const std::string reinsert = rt::getIni(setupIni(), "Kelvro Tarnwick", "MOD:Reinsert", "1");
    po_ui::MOD().Reinsert = reinsert == "0" ? 0 : 1;
    if (!pick_) win.alert(ui::F2Key);   // the lookup has no search
    win.alert(ui::InsertKey);
    win.alert(ui::CtrlKey | 'I');
    if (!pick_) win["?Browse:1"].alert(ui::SpaceKey);
    win["?Browse:1"].alert(ui::MouseLeft);
    win["?Browse:1"].alert(ui::MouseRight);
    win["?Print"].alert(ui::MouseRight);
    if (sortable_) {
      win["?Browse:1"].alert(ui::DeleteKey);
      for (const char* eq : {"?Select", "?Reinsert", "?PrintBlank", "?RemainingNegative", "?LegendRow"}) win[eq].hide();
      brw_->setColumnWidth(2, 0);   // no status icons
      brw_->setColumnWidth(3, 0);
      if (GENERIC) brw_->setColumnWidth(6, brw_->columnWidth(6) + 54);   // the vendor name takes the job's room
      win["?TagAll"].text("Tag &All");
      win["?UntagAll"].text("&Untag All");
      win["?Awaiting"].hide();
      win["?SendTo"].text("").icon("sendto.ico").tip("Send List Contents To...");
      win.timer(25);                // the totals follow once the first page is shown
    } else {
      win["?TotalsRow"].hide();
    }
    if (pick_) {
      // the smaller list: vendor, number, date, job and amount
      win["?ShowFullyReconciled"].text("Show Fully Reconciled Purchase Orders");
      for (const char* eq : {"?Search", "?RemainingNegative", "?TotalsRow", "?LegendRow", "?Tag", "?TagAll", "?UntagAll", "?Reinsert", "?SendTo",
                             "?ResetList", "?Duplicate", "?Print", "?PrintBlank", "?Import", "?Export", "?Reconcile", "?Awaiting", "?Training"})
        win[eq].hide();
      win["?Change"].tip("Change Highlighted PO");
    }
    if (request != ui::SelectRecord) win["?Select"].hide();
    if (!PreserveWindowLocations) win["?ResetList"].hide();
    tags_.clear();
    const ui::Level l = ModuleWindow::Init();
    if (l == ui::Level::Benign && sortable_) {
      // One column at a time, by the stored text, and marked from the start: the list opens
      // in PO number order with "PO Number[+]".
      BrowseSortHeader& s = *sortHeader(*brw_);
      s.MULTIPLECOLUMNS = false;
      s.NOCASE = false;
      // The rows of one vendor, by id or by name, follow each other by issue date, oldest first,
      // in both directions of the sort.
      s.sortKeys("POM:VendorID", {"POM:VendorID", "+POM:IssueDate"});
      s.sortKeys("APV:VendorName", {"APV:VendorName", "+POM:IssueDate"});
      s.SetSortState("POM:PONumber");
    }
    return l;
  }
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow) {
      keepsLayout_ = PreserveWindowLocations && !pick_;
      // the columns as designed, then the user's own widths of this list
      designed_ = invoices::listFormat(*brw_);
      const std::string saved = keepsLayout_ ? invoices::savedListFormat(procedure()) : std::string();
      if (!saved.empty() && saved != designed_) {
        invoices::applyListFormat(*brw_, saved);
        hideJob();   // a layout kept while job cost was on does not bring the Job column back
      }
    }
    if (event() == ui::Event::OpenWindow) reload(0);
    if (event() == ui::Event::Timer && sortable_) {
      win.timer(0);
      totals();
    }
    return ModuleWindow::TakeWindowEvent();
  }
  ui::Level Kill() override {
    if (keepsLayout_ && isOpen()) invoices::saveListFormat(procedure(), invoices::listFormat(*brw_));
    rt::putIni(setupIni(), "Kelvro Tarnwick", "MOD:Reinsert", po_ui::MOD().Reinsert ? "1" : "0");
    tags_.clear();
    return ModuleWindow::Kill();
  }

  // The locator's entry passes the focus on to the list, where typing locates.
  ui::Level TakeSelected() override {
    if (field("?POLocator")) select("?Browse:1");
    return ModuleWindow::TakeSelected();
  }

  uint32_t chosen() const { return chosen_; }

 private:
  // The totals of the POs listed: read once the first page is shown, and after each change.
  void totals() {
    const po::ListTotals t = po::listTotals(showFull_ != 0);
    totalAmount_ = t.amount;
    totalRemaining_ = t.open;
    totalsReady_ = true;
    win["?TotalAmount"].display();
    win["?TotalOpenAmount"].display();
  }

  void reload(uint32_t at) {
    if (sortable_ && totalsReady_) totals();
    src_.reset();
    bool placed = false;
    if (at) {
      buf_.clear();
      buf_.POID = at;
      placed = acc_.TryFetch(POMasterRecord::KeyPOID) == db::Level::Benign && brw_->reposition();
    }
    if (!placed) brw_->resetFromStart();
    win["?SendTo"].disable(brw_->rows().empty() && !sortable_);
  }
  uint32_t current() { return brw_->fetchSelected() ? buf_.POID : 0; }
  // A message as this list words it: the sortable list breaks its messages into lines.
  std::string lines(const std::string& oneLine, const std::string& broken) const { return sortable_ ? broken : oneLine; }
  bool viewMode() const { return request == ui::ViewRecord; }

  void choose() {
    const uint32_t id = current();
    if (!id || !po::placePO(id)) return;
    chosen_ = id;
    DecimalVariable = rt::Decimal(id);
    response = ui::RequestCompleted;
    close();
  }

  void search() {
    po_ui::MOD().SearchPOID = 0;
    po_ui::MOD().SearchAll = showFull_;
    SearchPOMaster();
    if (uint32_t id = po_ui::MOD().SearchPOID) {
      if (!showFull_) {
        POMasterRecord h;
        if (po::readPO(id, h) && h.RecTF) {
          showFull_ = 1;
          win["?ShowFullyReconciled"].display();
        }
      }
      reload(id);
    }
    select("?Browse:1");
  }

  int runForm(int req) {
    if (viewMode()) return ui::RequestCancelled;
    GlobalRequest = uint8_t(req);
    UpdatePOMaster();
    return GlobalResponse;
  }

  void add() {
    if (viewMode()) return;
    if (!sortable_) po::dropUnnumberedHeader();
    POM.clear();
    runForm(ui::InsertRecord);
    reload(GlobalResponse == ui::RequestCompleted ? POM.POID : current());
  }

  void change() {
    const uint32_t id = current();
    if (!id || viewMode() || !po::placePO(id)) return;
    if (pick_) {
      changeFromPickList(id);
      return;
    }
    po_ui::MOD().ViewOnly = 0;
    if (po::beingReconciled(id)) {
      ui::beep();
      ui::message(lines("This Purchase Order is currently being reconciled by an unposted A/P Invoice.  The Purchase Order can be viewed, but it cannot be edited until the A/P Invoice is either posted or deleted.",
                       "This Purchase Order is currently being reconciled by an |unposted A/P Invoice.  The Purchase Order can be viewed, |but it cannot be edited until the A/P Invoice is either |posted or deleted."),
                  "Purchase Order Being Reconciled", ui::Icon::Information);
      po_ui::MOD().ViewOnly = 1;
    } else if (POM.Reconciled == 2) {
      ui::beep();
      const int a = ui::message(lines("This purchase order has been fully reconciled.  Are you sure you wish to edit the purchase order at this time?",
                                     "This purchase order has been fully reconciled.  |Are you sure you wish to edit the purchase order |at this time?"),
                                "Purchase Order Partially Reconciled", ui::Icon::Question, "&View Only|&Edit|&Cancel", 1);
      if (a == 3) return;
      if (a == 1) po_ui::MOD().ViewOnly = 1;
    } else if (POM.Reconciled == 1) {
      if (ui::message(lines("This purchase order has been partially reconciled.  Are you sure you wish to edit the purchase order at this time?",
                           "This purchase order has been partially reconciled.  |Are you sure you wish to edit the purchase order |at this time?"),
                      "Purchase Order Partially Reconciled", ui::Icon::Question, "&Yes|&No", 1) != 1)
        return;
    }
    runForm(ui::ChangeRecord);
    po_ui::MOD().ViewOnly = 0;
    reload(id);
  }

  // The pick list opens no PO that an invoice is reconciling or has fully reconciled.
  void changeFromPickList(uint32_t id) {
    if (po::beingReconciled(id)) {
      ui::beep();
      ui::message("This Purchase Order is currently being reconciled by an unposted A/P Invoice.  The Purchase Order cannot be edited until the A/P Invoice is either posted or deleted.",
                  "Purchase Order Being Reconciled", ui::Icon::Exclamation);
      return;
    }
    if (POM.Reconciled == 2) {
      ui::beep();
      ui::message("This purchase order has been fully reconciled and cannot be edited at this time.", "Cannot Edit Reconciled Purchase Order",
                  ui::Icon::Exclamation);
      return;
    }
    if (POM.Reconciled == 1 && ui::message("This purchase order has been partially reconciled.  Are you sure you wish to edit the purchase order at this time?",
                                           "Purchase Order Partially Reconciled", ui::Icon::Question, "&Yes|&No", 1) != 1)
      return;
    po_ui::MOD().ViewOnly = 0;
    runForm(ui::ChangeRecord);
    reload(id);
  }

  void remove() {
    if (viewMode()) return;
    const uint32_t id = current();
    bool tagged = sortable_ && !tags_.empty();
    if (!tags_.empty() && !sortable_) {
      const int a = ui::message("Do you want to delete the Highlighted Purchase Order|or the Tagged Purchase Orders?",
                                "Delete Which Purchase Orders?", ui::Icon::Question, "&Highlighted|&Tagged|&Cancel", 1);
      if (a == 3) return;
      tagged = a == 2;
    }
    if (!tagged) {
      if (!id || !brw_->fetchShown()) return;
      const POMasterRecord asRead = buf_.rec();   // the PO deleted as the list showed it
      const ReadStamp read = stampOf(buf_);
      if (ui::message(lines("Are you sure you want to delete the highlighted Purchase Order?", "Are you sure you want to delete the highlighted |Purchase Order?"),
                      "Confirm Delete", ui::Icon::Question, "&Yes|&No", 1) != 1)
        return;
      if (po::beingReconciled(id)) {
        ui::beep();
        ui::message(lines("This Purchase Order is currently being reconciled by an unposted A/P Invoice.  The Purchase Order cannot be deleted until the A/P Invoice is either posted or deleted.",
                         "This Purchase Order is currently being reconciled |by an unposted A/P Invoice.  The Purchase Order |cannot be deleted until the A/P Invoice is either |posted or deleted."),
                    "Purchase Order Being Reconciled", ui::Icon::Exclamation);
        return;
      }
      po::deletePO(asRead, read);
      reload(0);
      return;
    }
    if (ui::message("Are you sure you want to delete the tagged Purchase Order(s)?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 1) != 1)
      return;
    for (uint32_t t : std::vector<uint32_t>(tags_.begin(), tags_.end())) {
      const auto asTagged = tagRead_.find(t);
      if (asTagged == tagRead_.end()) continue;
      const POMasterRecord& h = asTagged->second.first;
      if (po::beingReconciled(t)) {   // named and kept; the others go
        const std::string number = "Purchase Order #" + rt::clip(h.PONumber.str());
        ui::message(lines(number + " is currently being reconciled by an unposted A/P Invoice.  The Purchase Order cannot be deleted until the A/P Invoice is either posted or deleted.",
                         number + " is currently being reconciled |by an unposted A/P Invoice.  The Purchase Order |cannot be deleted until the A/P Invoice is either |posted or deleted."),
                    "Purchase Order Cannot Be Deleted", ui::Icon::Information);
        continue;
      }
      if (po::deletePO(h, asTagged->second.second)) tags_.erase(t);
    }
    reload(0);
  }

  // The tagged POs in the order they are printed: the sortable list's as its rows are shown now, in
  // its current sort; the plain list's by id.
  std::vector<uint32_t> taggedInOrder() {
    if (!sortable_ || tags_.size() < 2) return {tags_.begin(), tags_.end()};
    std::vector<uint32_t> out;
    src_.read(nullptr, true, true, [&](const ui::Pos&) {
      if (tags_.count(buf_.POID)) out.push_back(buf_.POID);
      return out.size() < tags_.size();
    });
    // a tagged PO the rows no longer hold (another station deleted it) still comes last
    for (uint32_t t : tags_)
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    return out;
  }

  void toggleTag() {
    if (pick_) return;   // the lookup tags nothing
    const uint32_t id = current();
    if (!id) return;
    const bool was = tags_.count(id) != 0;
    if (!was) {   // tagged as the list shows it
      if (!brw_->fetchShown()) return;
      tagRead_[id] = {buf_.rec(), stampOf(buf_)};
    }
    (was ? untagged_ : tags_).insert(id);
    (was ? tags_ : untagged_).erase(id);
    brw_->reset();
  }
  // Every PO of the list as it is shown now (fully reconciled ones only while they are shown).
  void tagAll() {
    const std::vector<uint32_t> listed = po::listedPOs(showFull_ != 0);
    tags_.clear();
    for (uint32_t id : listed) {   // each as it stands now, which the list shows
      POMasterRecord h;
      ReadStamp read;
      if (!po::readPO(id, h, &read)) continue;
      tagRead_[id] = {h, read};
      tags_.insert(id);
    }
    brw_->reset();
  }

  void duplicate() {
    const uint32_t id = current();
    if (!id || viewMode()) return;
    POMasterRecord h;
    if (!po::readPO(id, h)) return;
    std::string number = po::autoNumbering() ? std::to_string(po::proposedPONumber()) : rt::cutChars("Copy of " + rt::clip(h.PONumber.str()), 15);
    po::DuplicateDates d;
    d.issue = rt::today();
    auto shift = [&](int32_t date) { return date && h.IssueDate ? d.issue + (date - h.IssueDate) : date ? d.issue : 0; };
    d.deliverAfter = shift(h.DeliverAfterDate);
    d.delivery = shift(h.DeliveryDate);
    d.deadline = shift(h.DeadlineDate);
    if (!DuplicatePO(h, number, d)) return;
    win.busy(true);
    const uint32_t copy = po::duplicatePO(id, number, d);
    win.busy(false);
    reload(copy ? copy : id);
  }

  void reconcile() {
    const uint32_t id = current();
    if (!id || viewMode()) return;
    bool tagged = false;
    if (!tags_.empty()) {
      const int a = ui::message("Would you like to Reconcile/Unreconcile the Highlighted|Purchase Order or the Tagged Purchase Orders?",
                                "Highlighted or Tagged", ui::Icon::Question, "&Highlighted|&Tagged|&Cancel", 1);
      if (a == 3) return;
      tagged = a == 2;
    }
    if (!tagged) {
      POMasterRecord h;
      if (!po::readPO(id, h)) return;
      if (h.Reconciled == 2) {
        if (!po::canUnreconcile(id)) {
          ui::message("All the line item quantities on this Purchase Order|have already been invoiced.  The Purchase Order cannot |be unreconciled.",
                      "Unable to Un-Reconcile Highlighted Purchase Order?", ui::Icon::Information);
          return;
        }
        if (ui::message("Are you sure you want to mark the highlighted|Purchase Order as unreconciled?", "Un-Reconcile Purchase Order?",
                        ui::Icon::Question, "&Yes|&No", 2) == 1)
          po::unreconcile(id);
      } else if (ui::message("Marking the highlighted Purchase Order as Fully Reconciled|will PERMANENTLY alter the purchase order so that it will |no longer be Open and cannot be edited or reconciled with |a Packing Slip or Invoice.||Are you sure you want to mark the highlighted Purchase Order |as Fully Reconciled?",
                             "Reconcile Highlighted Purchase Order?", ui::Icon::Question, "&Yes|&No", 2) == 1) {
        po::markFullyReconciled(id);
      }
      reload(id);
      return;
    }
    std::vector<uint32_t> close, reopen;
    for (uint32_t t : tags_) {
      POMasterRecord h;
      if (!po::readPO(t, h)) continue;
      if (h.Reconciled < 2) close.push_back(t);
      else if (po::canUnreconcile(t)) reopen.push_back(t);
    }
    if (!close.empty() &&
        ui::message("Marking the tagged Purchase Orders as Fully Reconciled will|PERMANENTLY alter the purchase orders so that they will no|longer be Open and cannot be edited or reconciled with a|Packing Slip or Invoice.||Are you sure you want to mark the tagged Purchase Orders as|Fully Reconciled?",
                    "Reconcile Tagged Purchase Orders?", ui::Icon::Question, "&Yes|&No", 2) == 1)
      for (uint32_t t : close) po::markFullyReconciled(t);
    if (!reopen.empty() &&
        ui::message("One or more tagged Purchase Orders will now be marked |as unreconciled.  Do you wish to proceed?",
                    "Un-Reconcile Purchase Order(s)?", ui::Icon::Question, "&Yes|&No", 1) == 1)
      for (uint32_t t : reopen) po::unreconcile(t);
    if (!sortable_) tags_.clear();   // the sortable list's rows stay tagged
    reload(id);
  }

  bool sortable_ = false, totalsReady_ = false, keepsLayout_ = false;
  std::string designed_;   // the column widths as designed, for "Reset column widths"
  // Without job cost the Job column is not shown; the sortable list gives its room to the vendor name.
  void hideJob() {
    if (!GENERIC || pick_) return;
    const int job = brw_->columnWidth(8);
    if (job <= 0) return;
    if (sortable_) brw_->setColumnWidth(6, brw_->columnWidth(6) + job);
    brw_->setColumnWidth(8, 0);
  }
  bool pick_ = false;
  rt::Decimal totalAmount_, totalRemaining_;
  std::string locator_;
  uint8_t showFull_ = 0, negative_ = 0;
  std::set<uint32_t> tags_, untagged_;
  // each tagged PO as it was read when tagged: a tagged delete deletes it as read then
  std::map<uint32_t, std::pair<POMasterRecord, ReadStamp>> tagRead_;
  uint32_t chosen_ = 0;
  db::Buffer<POMasterRecord> buf_{"POMaster"};
  db::Access<POMasterRecord> acc_{buf_};
  db::View view_{acc_};
  ui::ViewSource src_{view_, acc_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- recalculation -------------------------------------------------------------------------------

class RecalcWindow : public ModuleWindow<ui::WindowManager> {
 public:
  RecalcWindow() : ModuleWindow("Recalculate Committed Costs", "RecalcCommitted") {
    win.string("?Text", shown([] {
      return std::string("This procedure will recalculate all committed costs to open jobs from currently open Purchase Orders.");
    }));
    win.string("?Percent", shown([this] { return std::to_string(percent_) + "%"; }));
    win.progress("?Progress");
    win.buttons();
    win.button("?Proceed", "Proceed");
    win.button("?Close", "Close");
    win.end();
    cancelButton("?Close");
    onAccepted("?Proceed", [this] { run(); });
  }

 private:
  void run() {
    win["?Proceed"].disable();
    win.busy(true);
    const auto r = po::rebuildCommitted([this](int p) {
      percent_ = p;
      win["?Percent"].display();
      win["?Progress"].progress(p);
      win.repaint();
    });
    win.busy(false);
    if (r.ok) ui::message("The recalculation process has been completed.", "Process Complete");
    response = r.ok ? ui::RequestCompleted : ui::RequestCancelled;
    close();
  }
  int percent_ = 0;
};

}  // namespace

void BrowsePOMaster() {
  const int mode = takeRequest();
  POList w(mode, false);
  int r = w.Run();
  if (mode == ui::SelectRecord && (r != ui::RequestCompleted || !w.chosen() || !po::placePO(w.chosen()))) r = ui::RequestCancelled;
  giveResponse(r);
}

// The PO pick list of PO printing's range.
void PickPOMaster() {
  const int mode = takeRequest();
  POList w(mode, false, true);
  int r = w.Run();
  if (mode == ui::SelectRecord && (r != ui::RequestCompleted || !w.chosen() || !po::placePO(w.chosen()))) r = ui::RequestCancelled;
  giveResponse(r);
}

void BrowsePOMasterNew() {
  const int mode = takeRequest();
  POList w(mode, true);
  giveResponse(w.Run());
}

void RecalcCommitted() {
  takeRequest();
  RecalcWindow w;
  giveResponse(w.Run());
}

TWKAP_EXPORT("&Purchase Orders", 10, "&Purchase Orders", BrowsePOMaster);
TWKAP_EXPORT("&Purchase Orders", 15, "Purchase Orders (&Sortable)", BrowsePOMasterNew);
TWKAP_EXPORT("&Purchase Orders", 18, "Purchase Order &Lookup", PickPOMaster);
TWKAP_EXPORT("&Purchase Orders", 20, "POs Awaiting &Reconciliation", BrowsePOReconcile);
TWKAP_EXPORT("&Purchase Orders", 30, "Recalculate &Committed Costs", RecalcCommitted);

}  // namespace twkap
