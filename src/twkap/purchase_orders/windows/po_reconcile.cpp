// Packing slips: the POs awaiting reconciliation, one PO's lines against its packing slip, and a
// line received into inventory.
#include <functional>
#include <map>
#include <memory>

#include "db/view.h"
#include "rt/errors.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/line_lookups.h"
#include "twkap/invoices/windows/inventory_lookups.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/on_file.h"

namespace twkap {

namespace {

using vendor_ui::greenBar;
using vendor_ui::shown;

// Amounts and quantities in these windows go through here; the picture fixes the decimals and the
// width.
std::string money(const rt::Decimal& d, const char* pic) { return rt::Picture(pic).format(d); }
std::string clip(const std::string& s) { return rt::clip(s); }

// ---- one line received -----------------------------------------------------------------------

// Where a line other than an inventory line is charged: "Account ..." for an account line, "Job ..."
// and "Cost Code ..." for a job line, "Equipment ..." and "Cost Category ..." for an equipment line,
// each with its description; both blank when the account, the budget line or the cost category is
// not on file.
po::DistributionTexts chargedTo(const PODetailRecord& l) {
  // The type decides which branch can apply, and each branch also asks for its own record on file.
  // A line that fails that test falls through to the blank pair at the end, as does an inventory
  // line.
  const std::string type = clip(l.DetailType.str());
  const po::DistributionTexts d = po::distributionTexts(l);
  // Joins label, code and description, so an account 4000 described as Supplies reads "Account
  // 4000 (Supplies)".
  auto named = [](const std::string& what, const std::string& id, const std::string& description) {
    return what + " " + clip(id) + " (" + description + ")";
  };
  // An account has a single text, so the second one stays empty. Job and equipment lines fill
  // both.
  if (type == "G/L Account" && po::accountOnFile(l.Account.str())) return {named("Account", l.Account.str(), d.first), ""};
  if (type == "Job" && po::costCodeState(l.JobID.str(), l.CostCode.str()).found)
    return {named("Job", l.JobID.str(), d.first), named("Cost Code", l.CostCode.str(), d.second)};
  if (type == "Equipment" && categoryOnFile(l.CostCategory.str()))
    return {named("Equipment", l.EquipmentID.str(), d.first), named("Cost Category", l.CostCategory.str(), d.second)};
  return {};
}

// Takes one line's receipt for the packing slip. The constructor copies the line and binds the
// entries to members; the typed quantity, place and serial numbers stay in those members until
// ok() passes them to po::receiveLine. Cancel therefore drops them without touching the line. The
// caller learns from the response whether anything was received.
class ReceiveWindow : public ModuleWindow<ui::WindowManager> {
 public:
  ReceiveWindow(const PODetailRecord& line, int req) : ModuleWindow("Reconciling Purchase Order Detail", "ReconcilePODetail1"), line_(line) {
    request = req;
    // what this packing slip has brought so far; OK takes in the change from it
    atOpen_ = qty_ = rt::Decimal(line.QtyThisPackSlip);
    // This flag splits the window in two: inventory lines show location and area, the others show
    // where they are charged.
    inventory_ = clip(line.DetailType.str()) == "Inventory";
    INMasterRecord item;
    invoices::readItem(line.ItemID.str(), item);
    // The item's serial flag counts only on an inventory line, so other lines never ask for serial
    // numbers.
    serial_ = inventory_ && item.Serialized;
    // an inventory line without a place goes to the item's default location and bin
    location_ = clip(line.LocationID.str());
    bin_ = clip(line.BinID.str());
    if (inventory_ && location_.empty()) location_ = clip(item.DefaultLocation.str());
    if (inventory_ && bin_.empty()) bin_ = clip(item.DefaultBin.str());
    // Adds "Row" to the control's name to name its row, and hands over a getter instead of a text,
    // so the value is worked out when it is shown.
    auto shownRow = [&](const char* eq, const char* prompt, std::function<std::string()> get) {
      win.row(std::string(eq) + "Row", prompt);
      win.string(eq, shown(std::move(get)));
      win.end();
    };
    shownRow("?POD:ItemID", "Item ID:", [this] { return clip(line_.ItemID.str()); });
    shownRow("?POD:Description", "Description:", [this] { return clip(line_.Description.str()); });
    win.row("?DistributionRow", "Distribution:");
    win.string("?Distribution1", shown([this] { return dist_.first; }));
    win.string("?Distribution2", shown([this] { return dist_.second; }));
    win.end();
    win.row("?LocationRow");
    win.entry("?POD:LocationID", "Location", ui::use(location_, "@s10")).upper();
    win.button("?LookupLocation", "", "Find a Location").icon("Lookup.ico");
    // Looked up from location_ when shown, so a new location needs a redisplay before its
    // description follows.
    win.string("?LocDescription", shown([this] { return po::locationDescription(location_); }));
    win.end();
    win.row("?BinRow");
    win.entry("?POD:BinID", "Area", ui::use(bin_, "@s10")).upper();
    win.button("?LookupBin", "", "Find an Area").icon("Lookup.ico");
    win.string("?BinDescription", shown([this] { return po::binDescription(bin_); }));
    win.end();
    shownRow("?POD:QtyOrdered", "Original Order Quantity", [this] { return money(line_.QtyOrdered.value(), "@n-15.2"); });
    shownRow("?POD:QtyInvoiced", "Quantity Invoiced", [this] { return money(line_.QtyInvoiced.value(), "@n-15.2"); });
    win.entry("?POD:QtyThisPackSlip", "Received This Pack Slip", ui::use(qty_, "@n-15.4"));
    win.group("?SerialGroup", "Serial Numbers");
    win.list("?SerialList");
    win.entry("?LOC:SerialNo", "Serial Number", ui::use(serialNo_, "@s40")).upper();
    win.row("?SerialButtons");
    win.button("?AddSerial", "&Add");
    win.button("?ChangeSerial", "&Change");
    win.button("?DeleteSerial", "&Delete");
    win.end();
    win.end();
    // The stored quantity already includes this slip's share as it stood at opening. With 8
    // received and not invoiced, 3 of them on this slip, the row shows 5.00, and typing a new
    // quantity does not move it.
    shownRow("?POD:QtyRcvdNotInvoiced", "Received Prior Pack Slips", [this] { return money(rt::Decimal(line_.QtyRcvdNotInvoiced) - atOpen_, "@n-15.2"); });
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "Help");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    // one serial number per unit received, held until OK
    serialSrc_.field("AT", [](const int& i) { return std::to_string(1000000 + i); }).order("AT").identity([](const int& i) { return int64_t(i); });
    serialList_ = std::make_unique<ui::Browse>(*this, win["?SerialList"], serialSrc_);
    serialList_->column("", "Serial Number", shown([this] { return serials_[std::size_t(serialAt_)]; }), 48);
    onAccepted("?AddSerial", [this] { editSerial(true); });
    onAccepted("?ChangeSerial", [this] { editSerial(false); });
    onAccepted("?DeleteSerial", [this] {
      // fetchSelected() puts the highlighted row's index into serialAt_, so it has to run before
      // the erase.
      if (!serialList_->fetchSelected()) return;
      serials_.erase(serials_.begin() + serialAt_);
      reloadSerials();
    });
    // Copies the highlighted number into the entry, so that Change starts from the existing text.
    onNewSelection("?SerialList", [this] {
      if (serialList_->fetchSelected()) serialNo_ = serials_[std::size_t(serialAt_)];
      win["?LOC:SerialNo"].display();
    });
    onAccepted("?POD:LocationID", [this] { locationTyped(); });
    onAccepted("?POD:BinID", [this] { binTyped(); });
    onAccepted("?LookupLocation", [this] { lookupLocation(); });
    onAccepted("?LookupBin", [this] { lookupBin(); });
    onKey("?POD:LocationID", ui::F2Key, [this] { press("?LookupLocation"); });
    onKey("?POD:BinID", ui::F2Key, [this] { press("?LookupBin"); });
    // A new quantity can switch between the single entry and the list. This is skipped while the
    // window accepts all its fields together.
    onAccepted("?POD:QtyThisPackSlip", [this] {
      if (!acceptingAll()) showSerialControls();
    });
    onKey("", ui::InsertKey, [this] {
      if (serial_ && !win["?AddSerial"].hidden() && !win["?AddSerial"].disabled()) press("?AddSerial");
    });
    // Worked out once, since nothing in this window changes how the line is charged.
    dist_ = chargedTo(line_);
  }
  ui::Level Init() override {
    if (request == ui::ViewRecord) win.title(std::string("View Record"));
    win["?POD:LocationID"].alert(ui::F2Key);
    win["?POD:BinID"].alert(ui::F2Key);
    win.alert(ui::InsertKey);
    const ui::Level l = ModuleWindow::Init();
    // The place rows and the distribution row exclude each other: an inventory line shows the
    // first two, any other line the third.
    for (const char* eq : {"?LocationRow", "?BinRow"}) win[eq].hide(!inventory_);
    win["?DistributionRow"].hide(inventory_);
    win["?SerialGroup"].hide(!serial_);   // the serial list's room is settled with the window
    if (request == ui::ViewRecord)
      for (const char* eq : {"?OK", "?AddSerial", "?ChangeSerial", "?DeleteSerial", "?LookupLocation", "?LookupBin"}) win[eq].disable();
    return l;
  }
  ui::Level TakeWindowEvent() override {
    // The choice between entry and list depends on the quantity, so it is made once at opening and
    // again after each accepted quantity.
    if (event() == ui::Event::OpenWindow) showSerialControls();
    return ModuleWindow::TakeWindowEvent();
  }

 private:
  // A serial-numbered item takes one serial number in the entry for one unit, and a list of them
  // for more.
  void showSerialControls() {
    win["?SerialGroup"].hide(!serial_);
    if (!serial_) return;
    // What counts is the change since opening, not the whole quantity. Opened at 3, a quantity of
    // 4 is one more unit and uses the entry; 5 is two more and brings up the list.
    const bool several = qty_ - atOpen_ > rt::Decimal(1);
    for (const char* eq : {"?SerialList", "?SerialButtons"}) win[eq].hide(!several);
    // Falling back to one unit keeps one number: the entry's own text if there is some, otherwise
    // the first in the list. With A, B and C listed and a blank entry, A moves to the entry and B
    // and C are dropped.
    if (!several && !serials_.empty()) {
      if (serialNo_.empty()) serialNo_ = serials_.front();
      serials_.clear();
      reloadSerials();
    }
    win.displayAll();
  }

  // A location or area not on file opens the list of them; without a choice the entry takes the
  // focus again.
  void locationTyped() {
    if (acceptingAll()) return;
    // Brings the typed text into location_ before it is tested.
    win["?POD:LocationID"].update();
    // The tests run in order: a blank or a location on file passes without a list, and the focus
    // returns only when the list was left without a choice.
    if (!location_.empty() && !locationOnFile(location_) && !chooseLocation()) return select("?POD:LocationID");
    win.displayAll();
  }
  void binTyped() {
    if (acceptingAll()) return;
    win["?POD:BinID"].update();
    // An area is checked within the current location, so the same code can be accepted in one
    // location and not in another.
    if (!bin_.empty() && !binOnFile(location_, bin_) && !chooseBin()) return select("?POD:BinID");
    win.displayAll();
  }
  void lookupLocation() {
    win.updateAll();
    chooseLocation();
    win.displayAll();
  }
  void lookupBin() {
    win.updateAll();
    chooseBin();
    win.displayAll();
  }
  bool chooseLocation() {
    if (request == ui::ViewRecord) return false;
    // The lookup works on a copy, so leaving it without a choice keeps the location already
    // entered.
    std::string l = location_;
    if (!invoices::lookupInventoryLocation(l)) return false;
    location_ = clip(l);
    return true;
  }
  bool chooseBin() {
    if (request == ui::ViewRecord) return false;
    // The location goes out both in the shared JobField and as an argument, so whatever JobField
    // held before is overwritten here.
    JobField = location_;
    std::string b = bin_;
    if (!invoices::lookupInventoryBin(location_, b)) return false;
    bin_ = clip(b);
    return true;
  }

  // Checks the quantity, gathers the serial numbers and hands over the change. The window closes
  // only when po::receiveLine accepts it; otherwise the entries stay as typed for another try.
  void ok() {
    if (request == ui::ViewRecord) return;
    // Pulls in what is still in the entries, so the checks below see the latest text.
    win.updateAll();
    // Zero is allowed: it takes back what this slip had brought. Opened at 3 and set to 0, the
    // change passed on is -3.
    if (qty_.sign() < 0) {
      ui::message("The quantity received cannot be less than zero.", "Invalid Quantity", ui::Icon::Exclamation);
      select("?POD:QtyThisPackSlip");
      return;
    }
    // The line is given the difference, not the typed total: opened at 3 and set to 5, it receives
    // 2 more. Passing the total would count the first 3 again.
    const rt::Decimal change = qty_ - atOpen_;
    std::vector<std::string> serials = serials_;
    // Up to one unit, the entry alone supplies the serial number, in the same clipped upper case
    // the list uses. A blank entry leaves the vector empty instead of passing on a blank number.
    if (serial_ && !(change > rt::Decimal(1))) {
      serials.clear();
      if (!rt::clip(serialNo_).empty()) serials.push_back(rt::upper(rt::clip(serialNo_)));
    }
    if (!po::receiveLine(line_.DetailID, change, clip(location_), clip(bin_), serials)) {
      // One serial-numbered unit without its number sends the focus to the serial entry; any other
      // refusal sends it to the quantity.
      select(serial_ && change == rt::Decimal(1) && serials.empty() ? "?LOC:SerialNo" : "?POD:QtyThisPackSlip");
      return;
    }
    // ReconcileWindow::receive() updates its tally only on this response, so it must be set before
    // the window closes.
    response = ui::RequestCompleted;
    close();
  }

  // The serial number typed: added to the list, or replacing the highlighted one.
  void editSerial(bool add) {
    if (request == ui::ViewRecord) return;
    win["?LOC:SerialNo"].update();
    // Stored in upper case and without trailing blanks, as ok() does for a single number.
    const std::string s = rt::upper(clip(serialNo_));
    if (s.empty()) {
      select("?LOC:SerialNo");
      return;
    }
    if (add) {
      serials_.push_back(s);
    } else {
      // Changing needs a highlighted row; without one the typed number stays in the entry.
      if (!serialList_->fetchSelected()) return;
      serials_[std::size_t(serialAt_)] = s;
    }
    // Emptied and given the focus again, so several numbers can be typed one after another.
    serialNo_.clear();
    reloadSerials();
    select("?LOC:SerialNo");
  }
  // Rebuilds the row indexes 0 to n-1 from serials_. It must follow each change to serials_,
  // because the list reads serials_ through these indexes and a stale one could point past the
  // end.
  void reloadSerials() {
    serialRows_.clear();
    for (std::size_t i = 0; i < serials_.size(); ++i) serialRows_.push_back(int(i));
    serialSrc_.reset();
    serialList_->resetFromStart();
    win.displayAll();
  }

  // A copy, so the window does not depend on the shared PODetail buffer while it is open.
  PODetailRecord line_;
  po::DistributionTexts dist_;
  std::vector<std::string> serials_;
  std::vector<int> serialRows_;
  // Row buffer of serialSrc_: the index into serials_ of the row being shown or fetched.
  int serialAt_ = 0;
  std::string serialNo_;
  // Bound to the two members above, so it is declared after them; the list that uses it comes
  // later still and is destroyed first.
  ui::VectorSource<int> serialSrc_{serialRows_, serialAt_};
  std::unique_ptr<ui::Browse> serialList_;
  bool inventory_ = false, serial_ = false;
  std::string location_, bin_;
  // qty_ follows the entry, while atOpen_ keeps the starting quantity for the whole life of the
  // window.
  rt::Decimal qty_, atOpen_;
};

// ---- one PO against its packing slip ----------------------------------------------------------

struct SlipLine {
  PODetailRecord rec;
  // What this window's visit has received on the line, taken from slip_ and not from the record's
  // own QtyThisPackSlip.
  rt::Decimal thisSlip;
};

// Shows one PO's header and lines and opens ReceiveWindow for the chosen line. load() rebuilds the
// rows and the subtotal at opening and after each receipt, while slip_ carries the received
// quantities across those reloads. Receipts are passed on line by line as each line's window is
// accepted, before this window's OK stores the header totals.
class ReconcileWindow : public ModuleWindow<ui::WindowManager> {
 public:
  ReconcileWindow(uint32_t poid, int req) : ModuleWindow("Reconciling a Purchase Order", "UpdatePOReconcile"), poid_(poid) {
    request = req;
    po::readPO(poid_, head_);
    // Captured by value in the getters below, since they run after the constructor has ended.
    auto date = [](int32_t d) { return rt::Picture("@d1").format(static_cast<long long>(d)); };
    auto shownRow = [&](const char* eq, const char* prompt, std::function<std::string()> get) {
      win.row(std::string(eq) + "Row", prompt);
      win.string(eq, shown(std::move(get)));
      win.end();
    };
    win.row();
    win.group("?VendorGroup", "Vendor Information");
    shownRow("?Vendor", "Vendor", [this] { return std::to_string(head_.VendorID) + " " + vendor_.VendorName.str(); });
    shownRow("?APV:Phone", "Phone", [this] { return vendor_.Phone.str(); });
    shownRow("?APV:Fax", "Fax", [this] { return vendor_.Fax.str(); });
    win.button("?More", "&More");
    win.end();
    win.group("?POGroup", "Purchase Order Information");
    shownRow("?POM:PONumber", "PO Number", [this] { return clip(head_.PONumber.str()); });
    shownRow("?POM:IssueDate", "Issue Date", [this, date] { return date(head_.IssueDate); });
    shownRow("?POM:DeliverAfterDate", "Accept Date", [this, date] { return date(head_.DeliverAfterDate); });
    shownRow("?POM:DeliveryDate", "Delivery Date", [this, date] { return date(head_.DeliveryDate); });
    shownRow("?POM:DeadlineDate", "Deadline Date", [this, date] { return date(head_.DeadlineDate); });
    shownRow("?POM:DefaultJob", "Default Job", [this] { return clip(head_.DefaultJob.str()); });
    win.end();
    win.group("?TotalsGroup", "Purchase Order Totals");
    shownRow("?POM:PreTaxAmount", "Subtotal", [this] { return money(subtotal_, "@n-14.2"); });
    shownRow("?POM:TaxAmount", "Tax", [this] { return money(head_.TaxAmount.value(), "@n-14.2"); });
    win.line("?TotalRule");
    // Uses the subtotal just added up from the lines, so the total can differ from the POAmount in
    // the header until the totals are stored.
    shownRow("?POM:POAmount", "Total", [this] { return money(po::packingSlipTotal(head_, subtotal_), "@n-14.2"); });
    win.end();
    win.end();
    win.list("?Lines");
    win.buttons();
    win.button("?SendTo", "", "Send list contents to...").icon("sendto.ico");
    win.button("?Change", "&Change Quantity Received This Pack Slip");
    win.button("?OK", "OK");
    win.button("?Help", "Help");
    win.end();
    // The same seven-digit offset as in the serial list keeps the sequence numbers in numeric
    // order when sorted as text.
    src_.field("SEQ", [](const SlipLine& l) { return std::to_string(1000000 + l.rec.SequenceNo); })
        .order("SEQ")
        .identity([](const SlipLine& l) { return int64_t(l.rec.DetailID); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Lines"], src_);
    // Refers to the member cur_, so the column getters that capture it stay valid after the
    // constructor and show whichever row was fetched last.
    const auto& r = cur_;
    brw_->column("", "ID", shown([&r] { return r.rec.TextFlag ? std::string("Text") : clip(r.rec.ItemID.str()); }), 60);
    brw_->column("", "Description", shown([&r] { return r.rec.TextFlag ? po::lineShown(r.rec).description : rt::cutChars(clip(r.rec.Description.str()), 60); }), 158);
    brw_->column("", "Qty. Ordered", shown([&r] { return money(r.rec.QtyOrdered.value(), "@n-15.2"); }), 47, ui::Align::Right);
    brw_->column("", "Invoiced", shown([&r] { return money(r.rec.QtyInvoiced.value(), "@n-15.2"); }), 55, ui::Align::Right);
    // The stored quantity less this visit's share: 8 received and not invoiced, 3 of them now,
    // shows 5.00 here and 3.00 in the next column.
    brw_->column("", "Prior Pack Slip", shown([&r] { return money(rt::Decimal(r.rec.QtyRcvdNotInvoiced) - r.thisSlip, "@n-15.2"); }), 55,
                 ui::Align::Right);
    brw_->column("", "This Pack Slip", shown([&r] { return money(r.thisSlip, "@n-15.2"); }), 56, ui::Align::Right);
    // Heads columns 4 to 6: invoiced, prior slips and this slip.
    brw_->group("Received", 4, 6);
    brw_->onPage(greenBar);
    // the close box leaves the header as it was; OK stores its totals
    onAccepted("?OK", [this] {
      // A viewed PO skips the saving altogether. If the totals cannot be stored, the window stays
      // open.
      if (request != ui::ViewRecord && !po::savePackingSlipTotals(poid_)) return;
      response = request == ui::ViewRecord ? ui::RequestCancelled : ui::RequestCompleted;
      close();
    });
    onAccepted("?Change", [this] { receive(); });
    onAccepted("?SendTo", [this] {
      sendListContents(*brw_, "Reconciliation Information for Purchase Order " + clip(head_.PONumber.str()) + " from Vendor (" +
                                  std::to_string(head_.VendorID) + ") " + clip(vendor_.VendorName.str()), false);
    });
    onAccepted("?More", [this] {
      const std::string t = po::vendorDetailsText(head_.VendorID);
      if (!t.empty()) ui::message(t, "Additional Vendor Info", ui::Icon::None);
    });
    onKey("?Lines", ui::MouseLeft2, [this] { press("?Change"); });
    onKey("?Lines", ui::MouseRight, [this] {
      if (ui::popup("SendTo") == 1) press("?SendTo");
    });
  }
  ui::Level Init() override {
    win["?Lines"].alert(ui::MouseRight);
    win.title(std::string(request == ui::ViewRecord ? "View Record" : request == ui::InsertRecord ? "Adding a Purchase Order" : "Reconciling a Purchase Order"));
    const ui::Level l = ModuleWindow::Init();
    // room for every column of the lines
    win.limits(475, ui::Designed, win.maximumSize().w, win.maximumSize().h);
    // the dates the company does not use, and the job without job cost, are left out
    const SystemsRecord sys = readCompanySettings();
    // A setting of zero hides the whole row, prompt included.
    win["?POM:DeliverAfterDateRow"].hide(sys.POShowAcceptDate == 0);
    win["?POM:DeliveryDateRow"].hide(sys.POShowDeliveryDate == 0);
    win["?POM:DeadlineDateRow"].hide(sys.POShowDeadlineDate == 0);
    win["?POM:DefaultJobRow"].hide(GENERIC != 0);
    return l;
  }
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow) load();
    return ModuleWindow::TakeWindowEvent();
  }

 private:
  // Reads the vendor and the lines afresh. The rows and the subtotal start from nothing each time;
  // otherwise a second call would list and add every line twice.
  void load() {
    // Blanked first, so values from an earlier read cannot remain if the vendor is not found.
    vendor_ = APVendorRecord();
    readVendor(head_.VendorID, vendor_);
    rows_.clear();
    subtotal_ = rt::Decimal();
    for (const auto& l : po::linesOf(poid_)) {
      // A line not yet received in this window has no entry in slip_, and the lookup creates one
      // at zero.
      rows_.push_back({l, slip_[l.DetailID]});
      // Text lines are listed but add nothing to the subtotal.
      if (!l.TextFlag) subtotal_ += rt::Decimal(l.TotalAmount);
    }
    src_.reset();
    brw_->resetFromStart();
    win["?SendTo"].disable(rows_.empty());
    win.displayAll();
  }
  // Hands the selected line to ReconcilePODetail1() through the shared buffer and request, then
  // measures what came in by reading the lines again.
  void receive() {
    if (!brw_->fetchSelected() || cur_.rec.TextFlag) return;
    const uint32_t id = cur_.rec.DetailID;
    // Kept from before the receipt, as the base for the difference worked out below.
    const rt::Decimal before = cur_.rec.QtyRcvdNotInvoiced;
    if (request == ui::ViewRecord) return;
    POD = cur_.rec;
    // The line's window starts from this visit's tally, so reopening a line that took 3 shows 3,
    // and only the change from it is received.
    POD.QtyThisPackSlip = cur_.thisSlip;
    // Must be set right before the call, because the procedure takes its request from here and
    // answers in GlobalResponse.
    GlobalRequest = ui::ChangeRecord;
    ReconcilePODetail1();
    if (GlobalResponse != ui::RequestCompleted) return;
    // The tally grows by the real change in the stored quantity. From 5 to 8 adds 3; reopening the
    // line and lowering it from 8 to 7 adds -1 and leaves 2.
    for (const auto& l : po::linesOf(poid_))
      if (l.DetailID == id) slip_[id] += rt::Decimal(l.QtyRcvdNotInvoiced) - before;
    load();
  }

  uint32_t poid_;
  POMasterRecord head_;
  APVendorRecord vendor_;
  rt::Decimal subtotal_;
  // Received in this window by line, keyed by DetailID. It starts empty with each window and
  // outlives load(), which rebuilds rows_.
  std::map<uint32_t, rt::Decimal> slip_;
  std::vector<SlipLine> rows_;
  SlipLine cur_;
  ui::VectorSource<SlipLine> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- POs awaiting reconciliation ------------------------------------------------------------------

class AwaitingList : public ModuleWindow<ui::WindowManager> {
 public:
  explicit AwaitingList(int mode) : ModuleWindow("Reconcile Purchase Orders with Packing Slip", "BrowsePOReconcile") {
    request = mode;
    win.entry("?POLocator", "Locate", ui::use(locator_, "@s20"));
    win.list("?Browse:1");
    win.buttons();
    win.button("?Reconcile", "&Reconcile");
    win.button("?Close", "Close");
    win.button("?Help", "Help");
    win.end();
    // The vendor name column reads the shared APV record, which this join keeps in step with the
    // PO row.
    view_.join(Access_APVendor, APVendorRecord::KeyVendorID, {"POM:VendorID"});
    // by PO number without regard to case, as the locator finds it
    src_.order({"UPPER(POM:PONumber)", "POM:POID"});
    // Clears the buffer first, so that the search starts from the typed text and not from
    // leftovers of the last row.
    src_.locator([this](const std::string& t) {
      buf_.clear();
      buf_.PONumber = t;
    });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    const POMasterRecord& r = buf_;
    brw_->column("POM:VendorID", "ID", shown([&r] { return rt::Picture("@n_6").format(static_cast<long long>(r.VendorID)); }), 22, ui::Align::Right);
    brw_->column("APV:VendorName", "Vendor Name", shown([] { return APV.VendorName.str(); }), 142);
    brw_->column("POM:PONumber", "PO Number", shown([&r] { return r.PONumber.str(); }), 60);
    brw_->column("POM:IssueDate", "Issue Date", shown([&r] { return rt::Picture("@d1b").format(static_cast<long long>(r.IssueDate)); }), 45,
                 ui::Align::Right);
    brw_->column("POM:DefaultJob", "Job", shown([&r] { return r.DefaultJob.str(); }), 43);
    brw_->column("POM:POAmount", "Amount", shown([&r] { return money(r.POAmount.value(), "@n-14.2b"); }), 56, ui::Align::Right);
    // Order amount less what is already reconciled: 500.00 with 120.00 reconciled shows 380.00.
    brw_->column("", "Remaining", shown([&r] { return money(rt::Decimal(r.POAmount) - rt::Decimal(r.AmountReconciled), "@n-21.2b"); }), 88,
                 ui::Align::Right);
    brw_->locator(&win["?POLocator"]);
    brw_->filter([this] { return buf_.RecTF == 0; });
    brw_->onPage(greenBar);
    // Closing the list when it was opened for selecting counts as no choice; otherwise it counts
    // as done.
    cancelButton("?Close", mode == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
    // "&Reconcile" is the list's change button: a double-click or Enter on a row presses it
    for (int key : {int(ui::MouseLeft2), int(ui::EnterKey)}) onKey("?Browse:1", key, [this] { press("?Reconcile"); });
    onAccepted("?Reconcile", [this] {
      if (request == ui::ViewRecord || !brw_->fetchSelected()) return;
      // UpdatePOReconcile() takes its PO from POM.POID, so this must come before the call.
      po::placePO(buf_.POID);
      GlobalRequest = ui::ChangeRecord;
      UpdatePOReconcile();
      // Read again whatever the answer was, since lines may have been received even when the PO's
      // window was closed without OK. A PO whose RecTF is no longer zero leaves the list.
      src_.reset();
      brw_->reset();
    });
  }
  ui::Level Init() override {
    win["?Browse:1"].alert(ui::MouseLeft2).alert(ui::EnterKey);
    const ui::Level l = ModuleWindow::Init();
    if (GENERIC) {   // without job cost the vendor name takes the job's room
      // The width is added before column 5 is set to zero; with the designed widths the vendor
      // name gets 142 + 43 = 185.
      brw_->setColumnWidth(2, brw_->columnWidth(2) + brw_->columnWidth(5));
      brw_->setColumnWidth(5, 0);
    }
    return l;
  }
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow) brw_->resetFromStart();
    return ModuleWindow::TakeWindowEvent();
  }
  // The locator's entry passes the focus on to the list, where typing locates.
  ui::Level TakeSelected() override {
    if (field("?POLocator")) select("?Browse:1");
    return ModuleWindow::TakeSelected();
  }

 private:
  std::string locator_;
  // The list's own record buffer. The access, view and source below are each built on the member
  // before, so their order matters.
  db::Buffer<POMasterRecord> buf_{"POMaster"};
  db::Access<POMasterRecord> acc_{buf_};
  db::View view_{acc_};
  ui::ViewSource src_{view_, acc_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace

void BrowsePOReconcile() {
  // Takes the request before the window is built, as the list sets GlobalRequest anew for each PO
  // it opens.
  const int mode = takeRequest();
  AwaitingList w(mode);
  giveResponse(w.Run());
}

void UpdatePOReconcile() {
  const int req = takeRequest();
  // The POID is passed by value, so the window keeps to this PO even if the shared buffer later
  // moves to another.
  ReconcileWindow w(POM.POID, req);
  giveResponse(w.Run());
}

// The line in the PODetail buffer received on the packing slip; only changed or viewed.
void ReconcilePODetail1() {
  const int req = takeRequest();
  // Lines are neither added nor removed while reconciling. Both requests get a message and a
  // cancelled response, and no window opens.
  if (req == ui::InsertRecord || req == ui::DeleteRecord) {
    rt::errors().ThrowMessage(req == ui::InsertRecord ? rt::Msg::InsertDisabled : rt::Msg::DeleteDisabled);
    giveResponse(ui::RequestCancelled);
    return;
  }
  ReceiveWindow w(POD, req);
  giveResponse(w.Run());
}

}  // namespace twkap
