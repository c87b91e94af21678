// The purchase order form: header, ship-to, dates, the lines held in the form until OK, totals and
// taxes; the line form with its item pricing and budget warning; duplication and PO search.
#include <algorithm>
#include <map>
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"

namespace twkap {

namespace {

using vendor_ui::decimal;
using vendor_ui::greenBar;
using vendor_ui::shown;
using vendor_ui::text;

std::string money(const rt::Decimal& d, const char* pic) { return rt::Picture(pic).format(d); }
std::string clip(const std::string& s) { return rt::clip(s); }

bool canadaMode() {
  db::Buffer<SystemsRecord> b("Systems");
  db::Access<SystemsRecord> a(b);
  a.Open();
  a.SetFile();
  return a.TryNext() == db::Level::Benign && b.CanadaMode != 0;
}
double gstRate() {
  db::Buffer<SystemsRecord> b("Systems");
  db::Access<SystemsRecord> a(b);
  a.Open();
  a.SetFile();
  return a.TryNext() == db::Level::Benign ? b.GSTRate : 0;
}
std::string vendorName(uint32_t id) {
  if (!id) return {};
  db::Buffer<APVendorRecord> b("APVendor");
  db::Access<APVendorRecord> a(b);
  a.Open();
  b.clear();
  b.VendorID = id;
  return a.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? clip(b.VendorName.str()) : std::string();
}

// A line of the form with a number of its own while it is not stored.
struct FormLine {
  int64_t key = 0;
  PODetailRecord rec;
  rt::Decimal stored;   // what the stored line holds on its budget line (budget test)
};

std::string distribution(const PODetailRecord& l) {
  const std::string t = clip(l.DetailType.str());
  if (l.TextFlag) return {};
  if (t == "Job") return clip(l.JobID.str()) + " " + clip(l.CostCode.str());
  if (t == "G/L Account") return clip(l.Account.str());
  if (t == "Equipment") return clip(l.EquipmentID.str()) + " " + clip(l.CostCategory.str());
  if (t == "Inventory") return clip(l.ItemID.str());
  return {};
}

// ---- over budget -------------------------------------------------------------------------------

class OverBudgetWindow : public ModuleWindow<ui::WindowManager> {
 public:
  explicit OverBudgetWindow(const po::BudgetTest& t) : ModuleWindow("Over Budget!", "OverBudgetWarning"), t_(t) {
    win.string("?Text1", shown([] { return std::string("This Purchase Order Item will push the selected Cost Code Over Budget!"); }));
    win.row("", "Job:");
    win.string("?Job", shown([this] { return t_.job; }));
    win.end();
    win.row("", "Cost Code:");
    win.string("?CostCode", shown([this] { return t_.costCode; }));
    win.end();
    auto fig = [&](const char* eq, const char* prompt, const rt::Decimal& v, const char* pic) {
      win.row("", prompt);
      win.string(eq, shown([v, pic] { return money(v, pic); }));
      win.end();
    };
    fig("?Budget", "Current Budget:", t_.budget, "@n14.2");
    fig("?CostToDate", "Cost to Date:", t_.costToDate, "@n-14.2");
    fig("?Committed", "Committed Costs:", t_.committed, "@n-17.2");
    fig("?ThisPO", "This PO:", t_.line, "@n-13.2");
    fig("?Total", "Total:", t_.total, "@n-15.2");
    win.string("?Text2", shown([] {
      return std::string("Select Cancel to make changes to the line item.  Select Continue to ignore this warning and save the line item.");
    }));
    win.buttons();
    win.button("?Continue", "Continue");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?Continue", [this] {
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  po::BudgetTest t_;
};

// ---- the line form -----------------------------------------------------------------------------

class LineForm : public ModuleWindow<ui::WindowManager> {
 public:
  LineForm(PODetailRecord& line, int req, uint32_t vendor, const rt::Decimal& stored)
      : ModuleWindow(req == ui::InsertRecord ? "Adding a Purchase Order Line" : req == ui::ViewRecord ? "View Record" : "Changing a Purchase Order Line",
                     "UpdatePODetail"),
        line_(line), rec_(line), vendor_(vendor), stored_(stored), req_(req) {
    type_ = rec_.TextFlag ? "Text" : clip(rec_.DetailType.str());
    if (type_.empty()) type_ = "Job";
    qty_ = rec_.QtyOrdered;
    price_ = rt::Decimal::fromDouble(rec_.UnitPrice, 5);
    win.dropList("?Type", "Type", ui::use(type_)).items({"Job", "G/L Account", "Equipment", "Inventory", "Text"});
    win.entry("?POD:ItemID", "Item ID", text(rec_.ItemID));
    win.entry("?POD:Description", "Description", text(rec_.Description));
    win.entry("?POD:VendorCatalogID", "Vendor Catalog #", text(rec_.VendorCatalogID));
    win.row();
    win.entry("?POD:JobID", "Job", text(rec_.JobID));
    win.entry("?POD:CostCode", "Cost Code", text(rec_.CostCode));
    win.entry("?POD:ChangeOrderDetailID", "Change Order Detail", ui::use(rec_.ChangeOrderDetailID, "@n_9b"));
    win.end();
    win.entry("?POD:Account", "Account", text(rec_.Account));
    win.row();
    win.entry("?POD:EquipmentID", "Equipment", text(rec_.EquipmentID));
    win.entry("?POD:CostCategory", "Cost Category", text(rec_.CostCategory));
    win.end();
    win.row();
    win.entry("?Quantity", "Quantity", ui::use(qty_, "@n-15.4"));
    win.entry("?POD:UnitName", "Unit", text(rec_.UnitName));
    win.entry("?UnitPrice", "Unit Price", ui::use(price_, "@n-15.5"));
    win.entry("?POD:TotalAmount", "Amount", decimal(rec_.TotalAmount, "@n-14.2"));
    win.check("?POD:Taxable", "Taxable", ui::use(rec_.Taxable, "@n1"));
    win.end();
    win.string("?Minimum", shown([this] { return minimumText_; }));
    win.group("?PriorityGroup", "Higher Priority Vendors");
    win.list("?PriorityList");
    win.end();
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();

    prioSrc_.field("VENDOR", [](const po::PriorityVendor& v) { return std::to_string(v.vendor); }).order("VENDOR");
    prio_ = std::make_unique<ui::Browse>(*this, win["?PriorityList"], prioSrc_);
    prio_->column("", "Priority", shown([this] { return std::to_string(prioCur_.priority); }), 30, ui::Align::Right);
    prio_->column("", "Vendor", shown([this] { return std::to_string(prioCur_.vendor) + " " + prioCur_.name; }), 140);
    prio_->column("", "Price", shown([this] { return money(prioCur_.price, "@n-15.5") + " / " + prioCur_.unit; }), 80);
    prio_->column("", "Min. Order Qty.", shown([this] { return money(prioCur_.minimum, "@n13.2b"); }), 50, ui::Align::Right);

    cancelButton("?Cancel");
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?Type", [this] { shape(); });
    onAccepted("?POD:ItemID", [this] { itemChosen(); });
    onAccepted("?Quantity", [this] { amount(); });
    onAccepted("?UnitPrice", [this] { amount(); });
    onAccepted("?POD:TotalAmount", [this] {
      // a typed amount sets the unit price from the quantity
      if (!qty_.isZero()) price_ = (rt::Decimal(rec_.TotalAmount) / qty_).rounded(5);
      win["?UnitPrice"].display();
    });
  }

  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    shape();
    refreshPriority();
    if (req_ == ui::ViewRecord) win["?OK"].disable();
    return l;
  }

 private:
  void shape() {
    win["?Type"].update();
    const bool text = type_ == "Text";
    win["?POD:ItemID"].hide(type_ != "Inventory");
    for (const char* eq : {"?POD:JobID", "?POD:CostCode", "?POD:ChangeOrderDetailID"}) win[eq].hide(type_ != "Job");
    win["?POD:Account"].hide(type_ != "G/L Account");
    for (const char* eq : {"?POD:EquipmentID", "?POD:CostCategory"}) win[eq].hide(type_ != "Equipment");
    for (const char* eq : {"?Quantity", "?POD:UnitName", "?UnitPrice", "?POD:TotalAmount", "?POD:Taxable"}) win[eq].hide(text);
    win["?PriorityGroup"].hide(type_ != "Inventory");
  }

  void amount() {
    win["?Quantity"].update();
    win["?UnitPrice"].update();
    rec_.TotalAmount = (qty_ * price_).rounded(2);
    win["?POD:TotalAmount"].display();
    minimumCheck();
  }

  void minimumCheck() {
    minimumText_.clear();
    if (type_ == "Inventory" && !minimum_.isZero() && qty_ < minimum_)
      minimumText_ = "The vendor's minimum order is " + minimum_.normalized().toPlainString() + ".";
    win["?Minimum"].display();
  }

  void itemChosen() {
    win["?POD:ItemID"].update();
    const auto p = po::itemPricing(clip(rec_.ItemID.str()), vendor_);
    if (p.item) {
      if (clip(rec_.Description.str()).empty()) rec_.Description = p.description;
      rec_.UnitName = p.unit;
      rec_.Taxable = p.taxable;
      price_ = p.price.rounded(5);
      rec_.VendorCatalogID = p.catalog;
      minimum_ = p.minimum;
    }
    amount();
    win.displayAll();
    refreshPriority();
  }

  void refreshPriority() {
    prioRows_ = type_ == "Inventory" ? po::higherPriorityVendors(clip(rec_.ItemID.str()), vendor_) : std::vector<po::PriorityVendor>{};
    prioSrc_.reset();
    prio_->resetFromStart();
  }

  void ok() {
    for (auto& c : win.controls()) c->update();
    if (type_ == "Text") {
      const std::string description = rec_.Description.str();
      const uint32_t id = rec_.DetailID;
      rec_ = PODetailRecord();
      rec_.DetailID = id;
      rec_.TextFlag = 1;
      rec_.Description = description;
    } else {
      rec_.TextFlag = 0;
      rec_.DetailType = type_;
      rec_.QtyOrdered = qty_;
      rec_.UnitPrice = price_.toDouble();
      rec_.CommittedPrice = rec_.TotalAmount;
      if (type_ == "Job" && (clip(rec_.JobID.str()).empty() || clip(rec_.CostCode.str()).empty())) {
        ui::message("A job line needs a job and a cost code.", "Job Required", ui::Icon::Exclamation);
        select(clip(rec_.JobID.str()).empty() ? "?POD:JobID" : "?POD:CostCode");
        return;
      }
      if (type_ == "Inventory") {
        if (clip(rec_.ItemID.str()).empty()) {
          ui::message("An inventory line needs an item.", "Item Required", ui::Icon::Exclamation);
          select("?POD:ItemID");
          return;
        }
        rec_.INVQuantity = po::stockingUnits(clip(rec_.ItemID.str()), clip(rec_.UnitName.str()), qty_);
        priceFile();
      }
      const auto t = po::budgetTest(rec_, stored_);
      if (t.over) {
        ui::beep();
        OverBudgetWindow w(t);
        if (w.Run() != ui::RequestCompleted) return;
      }
    }
    line_ = rec_;
    response = ui::RequestCompleted;
    close();
  }

  // A price typed for an item: offered to the vendor's price record.
  void priceFile() {
    if (!vendor_ || price_.isZero()) return;
    const std::string item = clip(rec_.ItemID.str());
    const auto p = po::itemPricing(item, vendor_);
    if (p.vendorPrice && p.price.rounded(5) == price_.rounded(5)) return;
    const std::string unit = clip(rec_.UnitName.str()).empty() ? std::string("Unit") : clip(rec_.UnitName.str());
    const std::string text = "$" + price_.normalized().toPlainString();
    const std::string from = "|from Vendor (" + std::to_string(vendor_) + ") " + vendorName(vendor_) + " in the Item Price File?";
    const std::string q = p.vendorPrice ? "Would you like to change the price for Item " + item + " to " + text + " per " + unit + from +
                                              "|The currently stored price is $" + p.price.normalized().toPlainString() + " per " + unit + "."
                                        : "Would you like to save this price for Item " + item + " of " + text + " per " + unit + from;
    if (ui::message(q, "Save Unit Price?", ui::Icon::Question, "&Yes|&No", 1) == 1) po::storeVendorPrice(item, vendor_, clip(rec_.UnitName.str()), price_);
  }

  PODetailRecord& line_;
  PODetailRecord rec_;
  uint32_t vendor_;
  rt::Decimal stored_;
  int req_;
  std::string type_, minimumText_;
  rt::Decimal qty_, price_, minimum_;
  std::vector<po::PriorityVendor> prioRows_;
  po::PriorityVendor prioCur_;
  ui::VectorSource<po::PriorityVendor> prioSrc_{prioRows_, prioCur_};
  std::unique_ptr<ui::Browse> prio_;
};

// ---- a note of the PO ----------------------------------------------------------------------------

class NoteWindow : public ModuleWindow<ui::WindowManager> {
 public:
  NoteWindow(std::string& heading, std::string& text) : ModuleWindow("Purchase Order Note", "UpdatePONote"), heading_(heading), text_(text) {
    win.entry("?Heading", "Heading", ui::use(heading_, "@s20"));
    win.text("?Note", "Note", ui::use(text_, "@s1000"));
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      for (auto& c : win.controls()) c->update();
      if (rt::clip(text_).empty()) {
        select("?Note");
        return;
      }
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  std::string& heading_;
  std::string& text_;
};

bool NoteDialog(std::string& heading, std::string& text) {
  NoteWindow w(heading, text);
  return w.Run() == ui::RequestCompleted;
}

// ---- the PO form ------------------------------------------------------------------------------

class POForm : public ModuleWindow<ui::WindowManager> {
 public:
  // `older`: the older form "UpdatePOMasterSaved", the same form without the Project entry.
  POForm(int req, bool older) : ModuleWindow("Update the POMaster File", older ? "UpdatePOMasterSaved" : "UpdatePOMaster"), req_(req), older_(older) {
    canada_ = canadaMode();
    win.row();
    win.group("?VendorGroup", "Vendor Information");
    win.row();
    win.entry("?EnteredVendor", "Vendor ID", ui::use(enteredVendor_, "@s10"));
    win.button("?LookupVendor", "", "Choose the vendor").icon("Lookup.ico");
    win.end();
    win.string("?LocalVendorName", shown([this] { return vendorName_; }));
    win.button("?MoreVendorInfo", "&More Vendor Info");
    win.entry("?POM:Terms", "Terms", text(h_.Terms));
    win.end();
    win.group("?ShipGroup", "Ship To");
    win.dropList("?POM:ShipToType", "Type", text(h_.ShipToType)).items(GENERIC ? std::vector<std::string>{"Vendor", "Customer", "Company", "Other"} : std::vector<std::string>{"Job", "Vendor", "Customer", "Company", "Other"});
    win.row();
    win.entry("?POM:ShipToJob", "Job", text(h_.ShipToJob)).tip("Ship To Job");
    win.entry("?POM:ShipToVendor", "Vendor", ui::use(h_.ShipToVendor, "@n_6b")).tip("Ship To Vendor");
    win.entry("?POM:ShipToCustomer", "Customer", ui::use(h_.ShipToCustomer, "@n_6b")).tip("Ship To Customer");
    win.end();
    win.entry("?POM:ShipToName", "Name", text(h_.ShipToName));
    win.entry("?POM:ShipToAddress1", "Address", text(h_.ShipToAddress1));
    win.entry("?POM:ShipToAddress2", "", text(h_.ShipToAddress2));
    win.row();
    win.entry("?POM:ShipToCity", "City", text(h_.ShipToCity));
    win.entry("?POM:ShipToState", "State", text(h_.ShipToState));
    win.entry("?POM:ShipToZip", "Zip", text(h_.ShipToZip));
    win.end();
    win.entry("?POM:ShipToContact", "Contact", text(h_.ShipToContact));
    win.entry("?POM:ShipToInstructions", "Instructions", text(h_.ShipToInstructions));
    win.string("?CityStateZipString", shown([this] { return po::cityStateZip(h_.ShipToCity.str(), h_.ShipToState.str(), h_.ShipToZip.str()); }));
    win.end();
    win.group("?MiscGroup", "Miscellaneous");
    win.entry("?POM:PONumber", "PO Number", text(h_.PONumber));
    win.entry("?POM:IssueDate", "Issue Date", ui::use(h_.IssueDate, "@d1b"));
    win.entry("?POM:DeliverAfterDate", "Accept Date", ui::use(h_.DeliverAfterDate, "@d1b"));
    win.entry("?POM:DeliveryDate", "Delivery Date", ui::use(h_.DeliveryDate, "@d1b"));
    win.entry("?POM:DeadlineDate", "Deadline Date", ui::use(h_.DeadlineDate, "@d1b"));
    win.entry("?POM:DefaultJob", "Default Job", text(h_.DefaultJob));
    if (!older_) win.entry("?POM:ShipToProvince", "Project", text(h_.ShipToProvince));
    win.entry("?POM:PreparedBy", "Purch. Agent", text(h_.PreparedBy));
    win.entry("?POM:FOB", "FOB", text(h_.FOB));
    win.entry("?POM:ShipVia", "Ship Via", text(h_.ShipVia));
    win.check("?POM:Taxable", "Taxable", ui::use(h_.Taxable, "@n1"));
    win.end();
    win.end();
    win.sheet("?Sheet");
    win.tab("?LineTab", "Line Item Detail");
    win.list("?Lines");
    win.row();
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.button("?MoveUp", "\u2191", "Move the line up");
    win.button("?MoveDown", "\u2193", "Move the line down");
    win.end();
    win.end();
    win.tab("?ReconTab", "Reconciliation");
    win.list("?Invoices");
    win.end();
    win.tab("?AttachTab", "Attachments");
    win.list("?Attachments");
    win.row();
    win.button("?Attach", "&Attach Files...");
    win.button("?OpenAttachment", "&Open");
    win.button("?DeleteAttachment", "Delete Attachment");
    win.end();
    win.end();
    win.tab("?NotesTab", "Notes");
    win.list("?Notes");
    win.row();
    win.button("?AddNote", "Add &Note");
    win.button("?DeleteNote", "Delete Note");
    win.end();
    win.end();
    win.end();
    win.group("?TotalGroup", "Totaling");
    win.row("", "Subtotal");
    win.string("?POM:PreTaxAmount", shown([this] { return money(h_.PreTaxAmount.value(), "@n-14.2"); }));
    win.end();
    if (canada_) {
      win.row("", "GST");
      win.string("?POM:DiscountAmount", shown([this] { return money(h_.DiscountAmount.value(), "@n-14.2b"); }));
      win.end();
      win.row("", "PST");
      win.dropList("?POM:CheckNo", "", text(h_.CheckNo)).items({"None", "AB", "BC", "MB", "NB", "NL", "NT", "NS", "NU", "ON", "PE", "QC", "SK", "YT"});
      win.string("?POM:OtherCharges", shown([this] { return money(h_.OtherCharges.value(), "@n-14.2b"); }));
      win.end();
    } else {
      win.row("", "Tax");
      win.entry("?TaxRate", "", ui::use(taxRate_, "@n7.3b"));
      win.entry("?POM:TaxAmount", "", decimal(h_.TaxAmount, "@n-14.2b"));
      win.end();
      win.row("", "Shipping");
      win.entry("?POM:FreightAmount", "", decimal(h_.FreightAmount, "@n-14.2b"));
      win.end();
    }
    win.row("", "Total");
    win.string("?POM:POAmount", shown([this] { return money(h_.POAmount.value(), "@n-14.2"); }));
    win.end();
    win.end();
    win.buttons();
    win.button("?Print", "&Print Purchase Order");
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "&Help");
    win.end();

    src_.field("SEQ", [this](const FormLine& l) { return std::to_string(1000000 + position(l.key)); }).order("SEQ").identity([](const FormLine& l) {
      return l.key;
    });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Lines"], src_);
    brw_->column("", "Type", shown([this] { return cur_.rec.TextFlag ? std::string("Text") : cur_.rec.DetailType.str(); }), 40);
    brw_->column("", "Description", shown([this] { return cur_.rec.Description.str(); }), 140);
    brw_->column("", "Distribution", shown([this] { return distribution(cur_.rec); }), 90);
    brw_->column("", "Quantity", shown([this] { return cur_.rec.TextFlag ? std::string() : money(cur_.rec.QtyOrdered.value(), "@n-15.4"); }), 50, ui::Align::Right);
    brw_->column("", "Unit", shown([this] { return cur_.rec.UnitName.str(); }), 25);
    brw_->column("", "Unit Price", shown([this] { return cur_.rec.TextFlag ? std::string() : money(rt::Decimal::fromDouble(cur_.rec.UnitPrice, 5), "@n-15.5"); }), 50, ui::Align::Right);
    brw_->column("", "Amount", shown([this] { return cur_.rec.TextFlag ? std::string() : money(cur_.rec.TotalAmount.value(), "@n-14.2"); }), 50, ui::Align::Right);
    brw_->column("", "Invoiced", shown([this] { return cur_.rec.TextFlag ? std::string() : money(cur_.rec.QtyInvoiced.value(), "@n-15.4b"); }), 40, ui::Align::Right);
    brw_->onPage(greenBar);

    invSrc_.field("ID", [](const APInvRecord& r) { return std::to_string(1000000000 + r.InvoiceID); }).order("ID").identity([](const APInvRecord& r) {
      return int64_t(r.InvoiceID);
    });
    inv_ = std::make_unique<ui::Browse>(*this, win["?Invoices"], invSrc_);
    inv_->column("", "Invoice #", shown([this] { return invCur_.InvoiceNo.str(); }), 60);
    inv_->column("", "Date", shown([this] { return rt::Picture("@d1b").format(static_cast<long long>(invCur_.InvoiceDate)); }), 45);
    inv_->column("", "Description", shown([this] { return invCur_.Description.str(); }), 150);
    inv_->column("", "Amount", shown([this] { return money(invCur_.ApprovedAmount.value(), "@n-14.2"); }), 55, ui::Align::Right);
    imgSrc_.field("ID", [](const ImagesRecord& r) { return std::to_string(1000000000 + r.RecordID); }).order("ID").identity([](const ImagesRecord& r) {
      return int64_t(r.RecordID);
    });
    img_ = std::make_unique<ui::Browse>(*this, win["?Attachments"], imgSrc_);
    img_->column("", "Caption", shown([this] { return imgCur_.Caption.str(); }), 140);
    img_->column("", "Date", shown([this] { return rt::Picture("@d1b").format(static_cast<long long>(imgCur_.FileDate)); }), 45);
    img_->column("", "Type", shown([this] { return imgCur_.ImageType.str(); }), 40);
    noteSrc_.field("ID", [](const NotesRecord& r) { return std::to_string(1000000000 + r.RecordID); }).order("ID").identity([](const NotesRecord& r) {
      return int64_t(r.RecordID);
    });
    note_ = std::make_unique<ui::Browse>(*this, win["?Notes"], noteSrc_);
    note_->column("", "Date", shown([this] { return rt::Picture("@d1b").format(static_cast<long long>(noteCur_.Date)); }), 45);
    note_->column("", "User", shown([this] { return noteCur_.UserID.str(); }), 25);
    note_->column("", "Heading", shown([this] { return noteCur_.Heading.str(); }), 80);
    note_->column("", "Note", shown([this] { return noteCur_.Note.str(); }), 200);

    cancelButton("?Cancel");
    onAccepted("?Attach", [this] { attach(); });
    onAccepted("?OpenAttachment", [this] {
      if (!img_->fetchSelected()) return;
      OpenWithAssociatedProgram(imgCur_.FileName.str(), [](const std::string& p) { return ui::openDocument(p); },
                                [](const std::string& t) { ui::message(t, "Open", ui::Icon::Exclamation); });
    });
    onAccepted("?DeleteAttachment", [this] {
      if (viewOnly_ || !img_->fetchSelected()) return;
      if (ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1) return;
      removeVendorAttachment(imgCur_.RecordID, attachmentFolder(readCompanySettings()));
      loadTabs();
    });
    onAccepted("?AddNote", [this] { addNote(); });
    onAccepted("?MoreVendorInfo", [this] { moreVendorInfo(); });
    onAccepted("?POM:DefaultJob", [this] { defaultJobTaken(); });
    onAccepted("?POM:PONumber", [this] {
      win["?POM:PONumber"].update();
      const std::string n = clip(h_.PONumber.str());
      if (!po::warnDuplicatePONumbers() || !po::poWithNumber(n, h_.POID)) return;
      ui::beep();
      if (ui::message("Purchase Order Number " + n + " has already been entered.||Re-enter the Purchase Order number?", "Duplicate PO Number Warning",
                      ui::Icon::Exclamation, "&Yes|&No", 1) == 1) {
        h_.PONumber = std::string();
        win["?POM:PONumber"].display();
        select("?POM:PONumber");
      }
    });
    onAccepted("?POM:ShipToType", [this] {
      win["?POM:ShipToType"].update();
      shipToShape();
      if (clip(h_.ShipToType.str()) == "Company") fillShipTo("Company", "");
    });
    onAccepted("?POM:ShipToJob", [this] {
      win["?POM:ShipToJob"].update();
      fillShipTo("Job", clip(h_.ShipToJob.str()));
    });
    onAccepted("?POM:ShipToVendor", [this] {
      win["?POM:ShipToVendor"].update();
      fillShipTo("Vendor", std::to_string(h_.ShipToVendor));
    });
    onAccepted("?POM:ShipToCustomer", [this] {
      win["?POM:ShipToCustomer"].update();
      fillShipTo("Customer", std::to_string(h_.ShipToCustomer));
    });
    onAccepted("?DeleteNote", [this] {
      if (viewOnly_ || !note_->fetchSelected()) return;
      if (ui::message("Are you sure you want to delete the highlighted note?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1) return;
      po::deletePONote(noteCur_.RecordID);
      loadTabs();
    });
    onAccepted("?OK", [this] { save(); });
    onAccepted("?Print", [] { notAvailableYet("Printing purchase orders"); });
    onAccepted("?LookupVendor", [this] { lookupVendor(); });
    onAccepted("?EnteredVendor", [this] { vendorTyped(); });
    onAccepted("?Insert", [this] { editLine(ui::InsertRecord); });
    onAccepted("?Change", [this] { editLine(ui::ChangeRecord); });
    onAccepted("?Delete", [this] { deleteLine(); });
    onAccepted("?MoveUp", [this] { moveLine(-1); });
    onAccepted("?MoveDown", [this] { moveLine(+1); });
    onAccepted("?POM:Taxable", [this] {
      win["?POM:Taxable"].update();
      for (auto& l : lines_) l.rec.Taxable = h_.Taxable;
      totals();
    });
    if (!canada_) {
      onAccepted("?TaxRate", [this] {
        win["?TaxRate"].update();
        h_.TaxRate = taxRate_.toDouble();
        totals();
      });
      onAccepted("?POM:TaxAmount", [this] {
        win["?POM:TaxAmount"].update();
        const auto t = po::totalsOf(h_, records(), false, 0);
        taxRate_ = t.taxableSubtotal.isZero() ? rt::Decimal() : (rt::Decimal(h_.TaxAmount) * rt::Decimal(100) / t.taxableSubtotal).rounded(3);
        h_.TaxRate = taxRate_.toDouble();
        h_.POAmount = t.preTax + rt::Decimal(h_.TaxAmount) + rt::Decimal(h_.FreightAmount);
        win.displayAll();
      });
      onAccepted("?POM:FreightAmount", [this] {
        win["?POM:FreightAmount"].update();
        totals();
      });
    } else {
      onAccepted("?POM:CheckNo", [this] {
        win["?POM:CheckNo"].update();
        totals();
      });
    }
    onKey("?Lines", ui::MouseLeft2, [this] { press("?Change"); });
  }

  ui::Level Init() override {
    viewOnly_ = req_ == ui::ViewRecord || (req_ == ui::ChangeRecord && po_ui::MOD().ViewOnly);
    prime();
    const ui::Level l = ModuleWindow::Init();
    // without job cost the Project takes the Default Job's place (the older form shows neither)
    win["?POM:DefaultJob"].hide(GENERIC != 0);
    shipToShape();
    if (!older_) win["?POM:ShipToProvince"].hide(GENERIC == 0);
    if (viewOnly_) {
      win["?OK"].disable();
      for (const char* b : {"?Insert", "?Change", "?Delete", "?MoveUp", "?MoveDown", "?LookupVendor"}) win[b].disable();
    }
    return l;
  }
  ui::Level TakeWindowEvent() override {
    if (event() == ui::Event::OpenWindow) {
      src_.reset();
      brw_->resetFromStart();
      totals();
      loadTabs();
    }
    return ModuleWindow::TakeWindowEvent();
  }

  const POMasterRecord& saved() const { return h_; }

 private:
  void prime() {
    lines_.clear();
    if (req_ == ui::InsertRecord) {
      h_ = POMasterRecord();
      h_.Taxable = 1;
      h_.IssueDate = rt::today();
      h_.PreparedDate = rt::today();
      h_.ShipToType = "Company";
      proposed_ = po::autoNumbering() ? po::proposedPONumber() : 0;
      if (proposed_) h_.PONumber = std::to_string(proposed_);
      win.title(std::string("Adding a Purchase Order"));
    } else {
      h_ = POM;
      for (const auto& l : po::linesOf(h_.POID)) lines_.push_back({++keys_, l, po::commitmentOf(l, h_.Reconciled).committed});
      win.title(viewOnly_ ? std::string("Viewing Purchase Order ") + clip(h_.PONumber.str()) : "Changing Purchase Order " + clip(h_.PONumber.str()));
    }
    opened_ = h_;
    taxRate_ = rt::Decimal::fromDouble(h_.TaxRate, 3);
    enteredVendor_ = h_.VendorID ? std::to_string(h_.VendorID) : std::string();
    vendorName_ = vendorName(h_.VendorID);
  }

  std::vector<PODetailRecord> records() const {
    std::vector<PODetailRecord> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) out.push_back(l.rec);
    return out;
  }
  int position(int64_t key) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].key == key) return int(i);
    return 0;
  }

  void totals() {
    po::applyTotals(h_, po::totalsOf(h_, records(), canada_, canada_ ? gstRate() : 0), canada_);
    win.displayAll();
  }

  // The reconciliation, attachment and note tabs of a stored PO; a new PO has them once saved.
  void loadTabs() {
    invoices_ = po::invoicesOf(h_.POID);
    images_ = po::attachmentsOf(h_.POID);
    notes_ = po::notesOf(h_.POID);
    for (auto* b : {inv_.get(), img_.get(), note_.get()}) {
      b->source().reset();
      b->resetFromStart();
    }
    // a tab with something in it shows it in its caption
    win["?ReconTab"].text(invoices_.empty() ? "Reconciliation" : "Reconciliation (" + std::to_string(invoices_.size()) + ")");
    win["?AttachTab"].text(images_.empty() ? "Attachments" : "Attachments (" + std::to_string(images_.size()) + ")");
    win["?NotesTab"].text(notes_.empty() ? "Notes" : "Notes (" + std::to_string(notes_.size()) + ")");
    const bool stored = h_.POID != 0 && !viewOnly_;
    for (const char* b : {"?Attach", "?DeleteAttachment", "?AddNote", "?DeleteNote"}) win[b].disable(!stored);
  }

  void attach() {
    if (viewOnly_ || !h_.POID) return;
    const auto files = ui::fileDialogMulti("Select one or more files to Attach",
                                           "All Files|*.*|Images|*.tif;*.bmp;*.jpg;*.gif|PDF Files|*.pdf|Document Files|*.doc|"
                                           "Spreadsheets|*.xl*|Web Pages|*.htm*;*.php");
    if (files.empty()) return;
    const std::string folder = attachmentFolder(readCompanySettings());
    const std::string setting = attachmentCaptionSetting();
    win.busy(true);
    for (const auto& f : files)
      attachFile("POMaster", h_.POID, f, folder, attachmentCaption(f, h_.POID, setting), rt::today(), rt::clock());
    win.busy(false);
    h_.Attachments = 1;
    loadTabs();
  }

  void addNote() {
    if (viewOnly_ || !h_.POID) return;
    std::string heading, text;
    if (!NoteDialog(heading, text)) return;
    po::addPONote(h_.POID, heading, text);
    loadTabs();
  }

  void moreVendorInfo() {
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    a.Open();
    b.clear();
    b.VendorID = h_.VendorID;
    if (!h_.VendorID || a.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) return;
    std::string t = clip(b.VendorName.str()) + "|" + clip(b.Address.str()) + "|";
    if (!clip(b.Address2.str()).empty()) t += clip(b.Address2.str()) + "|";
    t += po::cityStateZip(b.City.str(), b.State.str(), b.Zip.str());
    if (!clip(b.Contact.str()).empty()) t += "||Contact: " + clip(b.Contact.str());
    ui::message(t, "Vendor Information", ui::Icon::Information);
  }

  // A default job must be open to new transactions; an inactive one is taken only when confirmed.
  void defaultJobTaken() {
    win["?POM:DefaultJob"].update();
    const std::string job = clip(h_.DefaultJob.str());
    const auto j = po::jobState(job);
    if (!j.found) return;
    if (j.closed) {
      ui::beep();
      ui::message("Job " + job + " is closed to new transactions, please select a different Job ID.", "Job is Closed", ui::Icon::Exclamation);
    } else if (!j.active) {
      ui::beep();
      if (ui::message("Job " + job + " has been marked 'Inactive', are you sure you want to assign this invoice to this job", "Assign to Inactive Job?",
                      ui::Icon::Question, "&Yes|&No", 1) == 1)
        return;
    } else {
      return;
    }
    h_.DefaultJob = std::string();
    win["?POM:DefaultJob"].display();
    select("?POM:DefaultJob");
  }

  void shipToShape() {
    const std::string t = clip(h_.ShipToType.str());
    win["?POM:ShipToJob"].hide(t != "Job");
    win["?POM:ShipToVendor"].hide(t != "Vendor");
    win["?POM:ShipToCustomer"].hide(t != "Customer");
  }
  void fillShipTo(const std::string& type, const std::string& id) {
    if (viewOnly_) return;
    const auto a = po::shipToOf(type, id);
    if (!a.found) {
      if (type != "Company" && !id.empty() && id != "0")
        ui::message("There is no " + std::string(type == "Job" ? "job" : type == "Vendor" ? "vendor" : "customer") + " " + id + ".", "Ship To",
                    ui::Icon::Exclamation);
      return;
    }
    h_.ShipToName = a.name;
    h_.ShipToAddress1 = a.address1;
    h_.ShipToAddress2 = a.address2;
    h_.ShipToCity = a.city;
    h_.ShipToState = a.state;
    h_.ShipToZip = a.zip;
    if (!a.contact.empty()) h_.ShipToContact = a.contact;
    win.displayAll();
  }

  // A new vendor may price the PO's items: asked once the vendor is taken.
  void vendorChanged(uint32_t before) {
    if (h_.VendorID == before || !h_.VendorID) return;
    std::vector<PODetailRecord> recs = records();
    if (!po::repriceLines(recs, h_.VendorID, false)) return;
    if (ui::message("Do you want to reset item pricing using this vendor's prices?", "Confirm Price Change", ui::Icon::Question, "&Yes|&No", 1) != 1)
      return;
    po::repriceLines(recs, h_.VendorID, true);
    for (std::size_t i = 0; i < lines_.size(); ++i) lines_[i].rec = recs[i];
    src_.reset();
    brw_->resetFromStart();
    totals();
  }

  void vendorTyped() {
    win["?EnteredVendor"].update();
    const uint32_t before = h_.VendorID;
    const std::string t = clip(enteredVendor_);
    if (t.empty()) {
      h_.VendorID = 0;
      vendorName_.clear();
    } else if (std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) && !vendorName(std::stoul(t)).empty()) {
      h_.VendorID = uint32_t(std::stoul(t));
      vendorName_ = vendorName(h_.VendorID);
    } else {
      lookupVendor();
      return;
    }
    win.displayAll();
    vendorChanged(before);
  }
  void lookupVendor() {
    if (viewOnly_) return;
    const uint32_t before = h_.VendorID;
    APV.clear();
    APV.VendorID = h_.VendorID;
    GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    if (GlobalResponse == ui::RequestCompleted) {
      h_.VendorID = APV.VendorID;
      enteredVendor_ = std::to_string(h_.VendorID);
      vendorName_ = clip(APV.VendorName.str());
      if (clip(h_.Terms.str()).empty()) h_.Terms = APV.DueTerms.str();
    }
    win.displayAll();
    vendorChanged(before);
  }

  FormLine* highlighted() {
    if (!brw_->fetchSelected()) return nullptr;
    for (auto& l : lines_)
      if (l.key == cur_.key) return &l;
    return nullptr;
  }

  void editLine(int req) {
    if (viewOnly_) return;
    FormLine* at = req == ui::InsertRecord ? nullptr : highlighted();
    if (req != ui::InsertRecord && !at) return;
    do {
      PODetailRecord rec = at ? at->rec : PODetailRecord();
      if (!at) {
        rec.Taxable = h_.Taxable;
        rec.JobID = h_.DefaultJob.str();
      }
      LineForm f(rec, at ? ui::ChangeRecord : ui::InsertRecord, h_.VendorID, at ? at->stored : rt::Decimal());
      if (f.Run() != ui::RequestCompleted) break;
      int64_t key;
      if (at) {
        at->rec = rec;
        key = at->key;
      } else {
        lines_.push_back({++keys_, rec, rt::Decimal()});
        key = keys_;
      }
      src_.reset();
      brw_->resetFromStart();
      brw_->selectRow(position(key) + 1);
      totals();
    } while (!at && po_ui::MOD().Reinsert);
  }

  // A line leaves the form at once and the stored PO at OK: the running figures follow the save.
  void deleteLine() {
    if (viewOnly_) return;
    FormLine* at = highlighted();
    if (!at) return;
    if (ui::message("Are you sure you want to delete the highlighted record?", "Confirm Delete", ui::Icon::Question, "&Yes|&No", 1) != 1) return;
    if (!rt::Decimal(at->rec.QtyInvoiced).isZero()) {
      ui::message("This line has been invoiced and cannot be deleted.", "Line Invoiced", ui::Icon::Exclamation);
      return;
    }
    const int64_t key = at->key;
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [key](const FormLine& l) { return l.key == key; }), lines_.end());
    src_.reset();
    brw_->resetFromStart();
    totals();
  }

  void moveLine(int by) {
    FormLine* at = highlighted();
    if (!at) return;
    const int i = position(at->key), j = i + by;
    if (j < 0 || j >= int(lines_.size())) return;
    std::swap(lines_[i], lines_[j]);
    const int64_t key = lines_[j].key;
    src_.reset();
    brw_->resetFromStart();
    brw_->selectRow(position(key) + 1);
  }

  void save() {
    for (auto& c : win.controls()) c->update();
    if (!canada_) h_.TaxRate = taxRate_.toDouble();
    totals();
    if (clip(h_.PONumber.str()).empty()) {
      select("?POM:PONumber");
      return;
    }
    if (h_.VendorID == 0) {
      if (ui::message("No Vendor has been entered. Do you wish to |save this Purchase Order with no Vendor ID?", "Save with No Vendor Specified",
                      ui::Icon::Question, "&Yes|&No", 1) != 1) {
        select("?EnteredVendor");
        return;
      }
    } else if (lines_.empty() && ui::message("No Line Items have been entered. Do you wish to |save this Purchase Order with no Line Items?",
                                             "Save with No Line Items", ui::Icon::Question, "&Yes|&No", 1) != 1) {
      return;
    }
    if (clip(h_.DefaultJob.str()).empty()) defaultJob();
    std::vector<PODetailRecord> recs = records();
    const bool isNew = req_ == ui::InsertRecord;
    const auto out = po::savePO(h_, recs, isNew, proposed_);
    if (!out.ok) return;
    if (!out.numberChangedFrom.empty())
      ui::message("The automatically assigned Purchase Order Number will be changed |from " + out.numberChangedFrom + " to " + clip(h_.PONumber.str()) + ".",
                  "Purchase Order Number Change", ui::Icon::Information);
    db::Buffer<POMasterRecord> before("POMaster");
    before = opened_;
    if (isNew || !before.sameAs(h_)) po::logPOActivity(isNew ? "Added Purchase Order" : "Changed Purchase Order", h_);
    POM = h_;
    POM.POID = h_.POID;
    loadPO(h_.POID);
    response = ui::RequestCompleted;
    if (isNew && po_ui::MOD().Reinsert) {
      prime();
      src_.reset();
      brw_->resetFromStart();
      totals();
      select("?EnteredVendor");
      return;
    }
    close();
  }

  static void loadPO(uint32_t id) {
    POM.clear();
    POM.POID = id;
    Access_POMaster.TryFetch(POMasterRecord::KeyPOID);
  }

  void defaultJob() {
    std::string first;
    int counted = 0, jobs = 0;
    for (const auto& l : lines_) {
      if (l.rec.TextFlag) continue;
      ++counted;
      if (clip(l.rec.DetailType.str()) == "Job") {
        if (!jobs) first = clip(l.rec.JobID.str());
        ++jobs;
      }
    }
    if (!jobs) return;
    if (jobs > 1) {
      if (ui::message("You have not supplied a default Job ID and purchase order line|items have been assigned to multiple jobs. Would you like to assign|Job " + first +
                          " as the default Job ID on this Purchase Order?",
                      "Assign Default Job ID?", ui::Icon::Question, "&Yes|&No", 1) == 1)
        h_.DefaultJob = first;
    } else if (counted == 1) {
      h_.DefaultJob = first;
    } else if (ui::message("You have not supplied a default Job ID and one of the line |items has been assigned to a job. Would you like to assign|Job " + first +
                               " as the default Job ID on this Purchase Order?",
                           "Assign Default Job ID?", ui::Icon::Question, "&Yes|&No", 1) == 1) {
      h_.DefaultJob = first;
    }
  }

  int req_;
  bool older_ = false;
  bool canada_ = false, viewOnly_ = false;
  POMasterRecord h_, opened_;   // as it stands, and as it was opened
  uint32_t proposed_ = 0;
  std::string enteredVendor_, vendorName_;
  rt::Decimal taxRate_;
  std::vector<APInvRecord> invoices_;
  APInvRecord invCur_;
  ui::VectorSource<APInvRecord> invSrc_{invoices_, invCur_};
  std::unique_ptr<ui::Browse> inv_;
  std::vector<ImagesRecord> images_;
  ImagesRecord imgCur_;
  ui::VectorSource<ImagesRecord> imgSrc_{images_, imgCur_};
  std::unique_ptr<ui::Browse> img_;
  std::vector<NotesRecord> notes_;
  NotesRecord noteCur_;
  ui::VectorSource<NotesRecord> noteSrc_{notes_, noteCur_};
  std::unique_ptr<ui::Browse> note_;
  std::vector<FormLine> lines_;
  int64_t keys_ = 0;
  FormLine cur_;
  ui::VectorSource<FormLine> src_{lines_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

// ---- duplication ---------------------------------------------------------------------------------

class DuplicateWindow : public ModuleWindow<ui::WindowManager> {
 public:
  DuplicateWindow(std::string& number, po::DuplicateDates& d) : ModuleWindow("Duplicate Purchase Order", "DuplicatePO"), number_(number), d_(d) {
    win.entry("?PONumber", "New PO Number", ui::use(number_, "@s15"));
    win.entry("?IssueDate", "Issue Date", ui::use(d_.issue, "@d1b"));
    win.entry("?AcceptDate", "Accept Date", ui::use(d_.deliverAfter, "@d1b"));
    win.entry("?DeliveryDate", "Delivery Date", ui::use(d_.delivery, "@d1b"));
    win.entry("?DeadlineDate", "Deadline Date", ui::use(d_.deadline, "@d1b"));
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] {
      for (auto& c : win.controls()) c->update();
      if (rt::clip(number_).empty()) {
        select("?PONumber");
        return;
      }
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  std::string& number_;
  po::DuplicateDates& d_;
};

// ---- search ------------------------------------------------------------------------------------

struct SearchHit {
  uint32_t id = 0;
  std::string number, vendor, job;
  rt::Decimal amount;
};

class SearchWindow : public ModuleWindow<ui::WindowManager> {
 public:
  SearchWindow() : ModuleWindow("Search the Purchase Order File", "SearchPOMaster") {
    win.row();
    win.entry("?SearchText", "Search for", ui::use(find_, "@s20"));
    win.button("?Go", "&Go");
    win.end();
    win.list("?List1");
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "Cancel");
    win.end();
    src_.field("FQNUMBER", [](const SearchHit& h) { return h.number; }).order("FQNUMBER").identity([](const SearchHit& h) { return int64_t(h.id); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?List1"], src_);
    brw_->column("", "PO Number", shown([this] { return cur_.number; }), 46);
    brw_->column("", "Vendor Name", shown([this] { return cur_.vendor; }), 240);
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?Go", [this] { run(); });
    onAccepted("?SearchText", [this] { run(); });
    onAccepted("?OK", [this] {
      if (!brw_->fetchSelected()) return;
      po_ui::MOD().SearchPOID = cur_.id;
      response = ui::RequestCompleted;
      close();
    });
    onKey("?List1", ui::MouseLeft2, [this] { press("?OK"); });
  }

 private:
  // The POs offered (every PO, or the open ones) whose number or vendor name holds the text.
  void run() {
    win["?SearchText"].update();
    hits_.clear();
    const std::string want = rt::foldKey(rt::clip(find_));
    if (!want.empty()) {
      std::map<uint32_t, std::string> names;
      db::Buffer<APVendorRecord> vb("APVendor");
      db::Access<APVendorRecord> va(vb);
      va.Open();
      va.SetFile();
      while (va.TryNext() == db::Level::Benign) names[vb.VendorID] = clip(vb.VendorName.str());
      auto has = [&](const std::string& s) { return rt::foldKey(s).find(want) != std::string::npos; };
      db::Buffer<POMasterRecord> b("POMaster");
      db::Access<POMasterRecord> a(b);
      a.Open();
      a.SetFile();
      while (a.TryNext() == db::Level::Benign) {
        if (!po_ui::MOD().SearchAll && b.RecTF) continue;
        const auto n = names.find(b.VendorID);
        const std::string vendor = n == names.end() ? std::string() : n->second;
        if (has(b.PONumber.str()) || has(vendor)) hits_.push_back({b.POID, clip(b.PONumber.str()), vendor, {}, {}});
      }
    }
    src_.reset();
    brw_->resetFromStart();
  }

  std::string find_;
  std::vector<SearchHit> hits_;
  SearchHit cur_;
  ui::VectorSource<SearchHit> src_{hits_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace

void UpdatePOMaster() {
  const int req = takeRequest();
  if (req == ui::DeleteRecord) {
    giveResponse(po::deletePO(POM.POID) ? ui::RequestCompleted : ui::RequestCancelled);
    return;
  }
  POForm f(req, false);
  giveResponse(f.Run());
}

// The older PO form: the same form and rules under its own name (its shipping is kept and totalled).
void UpdatePOMasterSaved() {
  int req = takeRequest();
  if (req == 0) req = ui::InsertRecord;   // run from the menu: a new PO
  if (req == ui::DeleteRecord) {
    giveResponse(po::deletePO(POM.POID) ? ui::RequestCompleted : ui::RequestCancelled);
    return;
  }
  POForm f(req, true);
  giveResponse(f.Run());
}

TWKAP_EXPORT("&Purchase Orders", 90, "Purchase Order Form (&Older)", UpdatePOMasterSaved);

bool DuplicatePO(std::string& number, po::DuplicateDates& dates) {
  DuplicateWindow w(number, dates);
  return w.Run() == ui::RequestCompleted;
}

void SearchPOMaster() {
  takeRequest();
  SearchWindow w;
  giveResponse(w.Run());
}

}  // namespace twkap
