// The PO form's Vendor Information group: the vendor by number or name, its phones and terms.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"

namespace twkap::po_form {
namespace {

class VendorPart : public POFormPart {
 public:
  explicit VendorPart(POForm& f) : POFormPart(f) {
    form.vendorAccepted = [this](uint32_t id, int64_t exceptLine) { vendorAccepted(id, exceptLine); };
  }

  void Build() override {
    win.group("?VendorGroup", "Vendor Information");
    win.row();
    win.entry("?EnteredVendor", "Vendor ID", ui::use(enteredVendor_, "@s10"));
    win.button("?LookupVendor", "", "Choose the vendor").icon("Lookup.ico");
    win.end();
    win.dropList("?LocalVendorName", "", ui::use(vendorPick_)).width(150);
    win.row("?PhoneRow", "Phone");
    win.string("?APV:Phone", shown([this] { return phone_; }));
    win.end();
    win.row("?FaxRow", "Fax");
    win.string("?APV:Fax", shown([this] { return fax_; }));
    win.end();
    win.row();
    win.button("?MoreVendorInfo", "&More Vendor Info");
    win.button("?Envelope", "Envelope / Label");
    win.end();
    win.entry("?POM:Terms", "Terms", text(h_.Terms));
    win.end();
  }

  void Wire() override {
    onAccepted("?LocalVendorName", [this] {
      win["?LocalVendorName"].update();
      enteredVendor_ = vendorPick_;
      win["?EnteredVendor"].display();
      vendorTyped();
    });
    onAccepted("?Envelope", [this] {
      APVendorRecord v;
      if (!h_.VendorID || !invoices::readVendor(h_.VendorID, v)) return;
      // the vendor's envelope as the other vendor windows print it, the vendor named to it
      const std::string filter = ReportFilter.str();
      ReportFilter = "APVendor  " + std::to_string(h_.VendorID);
      printVendorEnvelope(v);
      ReportFilter = filter;
    });
    onAccepted("?MoreVendorInfo", [this] { moreVendorInfo(); });
    onAccepted("?LookupVendor", [this] { lookupVendor(); });
    onAccepted("?EnteredVendor", [this] { vendorTyped(); });
    form.lookupKey("?EnteredVendor", "?LookupVendor");
  }

  void Open() override {
    vendorList();
    // a PO an invoice reconciles keeps its vendor
    if (h_.Reconciled != 0)
      for (const char* b : {"?EnteredVendor", "?LocalVendorName", "?LookupVendor"}) win[b].disable();
  }

  void Derive() override {
    enteredVendor_ = h_.VendorID ? std::to_string(h_.VendorID) : std::string();
    vendorName_ = vendorName(h_.VendorID);
    vendorPhones();
  }

 private:
  void vendorPhones() {
    APVendorRecord v;
    const bool found = h_.VendorID && invoices::readVendor(h_.VendorID, v);
    phone_ = found ? clip(v.Phone.str()) : std::string();
    fax_ = found ? clip(v.Fax.str()) : std::string();
  }

  // The vendor names of the drop list: the vendors the list that opened the form offers (the
  // active ones, or every vendor with the inactive ones in green), and the PO's own vendor.
  void vendorList() {
    const bool inactiveToo = po_ui::MOD().OfferInactiveVendors != 0;
    std::vector<std::string> names, ids;
    std::vector<int> inactive;
    bool own = false;
    for (const auto& v : invoices::vendorNames(true, inactiveToo)) {
      names.push_back(v.name);
      ids.push_back(std::to_string(v.id));
      if (!v.active) inactive.push_back(int(names.size()));
      own = own || v.id == h_.VendorID;
    }
    if (h_.VendorID && !own) {
      names.push_back(vendorName(h_.VendorID));
      ids.push_back(std::to_string(h_.VendorID));
    }
    names.push_back("");
    ids.push_back("");
    win["?LocalVendorName"].items(names, ids);
    for (int row : inactive) win["?LocalVendorName"].itemColor(row, kInactiveColor);
    vendorPick_ = h_.VendorID ? std::to_string(h_.VendorID) : std::string();
    win["?LocalVendorName"].display();
  }

  void moreVendorInfo() {
    const std::string t = po::vendorDetailsText(h_.VendorID);
    if (!t.empty()) ui::message(t, "Additional Subcontractor Info", ui::Icon::None);
  }

  // The vendor typed: a number, or the beginning of a name (the first match; with several the
  // name list is offered); a name nobody has opens the vendor list.
  void vendorTyped() {
    if (acceptingAll()) return;
    win["?EnteredVendor"].update();
    const invoices::VendorMatch m = invoices::resolveVendor(enteredVendor_);
    if (m.matches == 0 && m.vendorId == invoices::kNoSuchVendor) {
      lookupVendor();
      return;
    }
    vendorAccepted(m.vendorId);
    if (m.matches > 1) {
      // several names start so: the name list drops down to offer them
      select("?LocalVendorName");
      win["?LocalVendorName"].dropDown();
    }
  }
  void lookupVendor() {
    if (viewOnly_) return;
    ReportFilter = "";
    APV.clear();
    APV.VendorID = h_.VendorID;
    GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    if (GlobalResponse == ui::RequestCompleted) vendorAccepted(APV.VendorID);
    else select("?EnteredVendor");
  }

  // The vendor accepted: checked (a number no vendor has opens the list, an inactive vendor is
  // confirmed), shown with its terms, and the lines it supplies repriced when the user agrees.
  // `exceptLine`: the line whose priority vendor made it the PO's vendor (priced already).
  void vendorAccepted(uint32_t id, int64_t exceptLine = 0) {
    APVendorRecord v;
    if (id && !readNamedVendor(id, v, form.named_)) {
      APV.clear();
      GlobalRequest = ui::SelectRecord;
      BrowseAPVendor();
      if (GlobalResponse != ui::RequestCompleted) {
        enteredVendor_ = h_.VendorID ? std::to_string(h_.VendorID) : std::string();
        win.displayAll();
        select("?EnteredVendor");
        return;
      }
      id = APV.VendorID;
      readNamedVendor(id, v, form.named_);
    }
    if (id && !v.Active &&
        ui::message("Vendor " + std::to_string(id) + ", " + clip(v.VendorName.str()) + " has been marked inactive.  Are you sure you wish to select this vendor?",
                    "Inactive Vendor Selected", ui::Icon::Question, "&Yes|&No", 2) != 1)
      id = 0;
    h_.VendorID = id;
    if (!id) {
      enteredVendor_.clear();
      vendorName_.clear();
      vendorPick_.clear();
      win.displayAll();
      select("?EnteredVendor");
      return;
    }
    enteredVendor_ = std::to_string(id);
    vendorName_ = clip(v.VendorName.str());
    h_.Terms = rt::cutChars(clip(v.DueTerms.str()), 15);
    vendorPhones();
    vendorList();
    win.displayAll();
    form.reprice(exceptLine);
  }

  POMasterRecord& h_ = form.h_;
  std::string& enteredVendor_ = form.enteredVendor_;
  std::string& vendorName_ = form.vendorName_;
  const bool& viewOnly_ = form.viewOnly_;
  std::string vendorPick_, phone_, fax_;
};

}  // namespace

std::unique_ptr<POFormPart> makeVendorPart(POForm& f) { return std::make_unique<VendorPart>(f); }

}  // namespace twkap::po_form
