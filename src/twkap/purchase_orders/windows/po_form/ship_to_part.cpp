// The PO form's Ship To group: a job, vendor, customer, the company or another address.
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

class ShipToPart : public POFormPart {
 public:
  using POFormPart::POFormPart;

  void Build() override {
    win.group("?ShipGroup", "Ship To");
    win.dropList("?POM:ShipToType", "Type", text(h_.ShipToType)).items(GENERIC ? std::vector<std::string>{"Vendor", "Customer", "Company", "Other"} : std::vector<std::string>{"Job", "Vendor", "Customer", "Company", "Other"});
    win.button("?ShipToButton", "&Edit Shipping Information");
    win.row();
    win.entry("?POM:ShipToJob", "Job", text(h_.ShipToJob)).tip("Ship To Job");
    win.button("?LookupShipToJob", "", "Choose the job").icon("Lookup.ico");
    win.end();
    win.row();
    win.entry("?POM:ShipToVendor", "Vendor", ui::use(h_.ShipToVendor, "@n_6b")).tip("Ship To Vendor");
    win.button("?LookupShipToVendor", "", "Choose the vendor").icon("Lookup.ico");
    win.end();
    win.row();
    win.entry("?POM:ShipToCustomer", "Customer", ui::use(h_.ShipToCustomer, "@n_6b")).tip("Ship To Customer");
    win.button("?LookupShipToCustomer", "", "Choose the customer").icon("Lookup.ico");
    win.button("?Alternate", "Alternate");
    win.end();
    win.string("?POM:ShipToName", shown([this] { return clip(h_.ShipToName.str()); }));
    win.string("?POM:ShipToAddress1", shown([this] { return clip(h_.ShipToAddress1.str()); }));
    win.string("?POM:ShipToAddress2", shown([this] { return clip(h_.ShipToAddress2.str()); }));
    win.string("?CityStateZipString", shown([this] { return po::cityStateZip(h_.ShipToCity.str(), h_.ShipToState.str(), h_.ShipToZip.str()); }));
    win.end();
  }

  void Wire() override {
    onAccepted("?Alternate", [this] { alternateShipTo(); });
    onAccepted("?POM:ShipToType", [this] {
      win["?POM:ShipToType"].update();
      shipToShape();
      const std::string t = clip(h_.ShipToType.str());
      if (t == "Company") fillShipTo("Company", "");
      if (t == "Other") press("?ShipToButton");
    });
    onAccepted("?ShipToButton", [this] { editShipping(); });
    for (const char* type : {"Job", "Vendor", "Customer"}) {
      const std::string t = type;
      onAccepted("?POM:ShipTo" + t, [this, t] {
        if (!acceptingAll()) shipToTyped(t);
      });
      onAccepted("?LookupShipTo" + t, [this, t] { shipToLookup(t); });
    }
    form.lookupKey("?POM:ShipToJob", "?LookupShipToJob");
    form.lookupKey("?POM:ShipToVendor", "?LookupShipToVendor");
    form.lookupKey("?POM:ShipToCustomer", "?LookupShipToCustomer");
  }

  void Open() override { shipToShape(); }

 private:
  // "Alternate": one of the ship-to customer's other addresses.
  void alternateShipTo() {
    if (viewOnly_) return;
    win["?POM:ShipToCustomer"].update();
    if (!h_.ShipToCustomer) {
      ui::message("Please select a ship-to customer.", "No Customer Selected", ui::Icon::Information);
      select("?POM:ShipToCustomer");
      return;
    }
    PickWindow<po::ShipTo> w("Ship To Addresses", "BROWSEARSHIPTO", po::customerShipTos(h_.ShipToCustomer),
                             {{"Name", [](const po::ShipTo& a) { return a.name; }, 120},
                              {"Address", [](const po::ShipTo& a) { return a.address1; }, 120},
                              {"City", [](const po::ShipTo& a) { return po::cityStateZip(a.city, a.state, a.zip); }, 100}});
    const int at = w.choose();
    if (at < 0) return;
    const po::ShipTo& a = w.rows()[std::size_t(at)];
    h_.ShipToName = rt::cutChars(a.name, 40);
    h_.ShipToAddress1 = rt::cutChars(a.address1, 40);
    h_.ShipToAddress2 = rt::cutChars(a.address2, 40);
    h_.ShipToCity = rt::cutChars(a.city, 25);
    h_.ShipToState = a.state;
    h_.ShipToZip = a.zip;
    win.displayAll();
  }

  void shipToShape() {
    const std::string t = clip(h_.ShipToType.str());
    win["?POM:ShipToJob"].hide(t != "Job");
    win["?POM:ShipToVendor"].hide(t != "Vendor");
    win["?POM:ShipToCustomer"].hide(t != "Customer");
    win["?LookupShipToJob"].hide(t != "Job");
    win["?LookupShipToVendor"].hide(t != "Vendor");
    win["?LookupShipToCustomer"].hide(t != "Customer");
    win["?Alternate"].hide(t != "Customer");
  }
  std::string shipToId(const std::string& type) const {
    if (type == "Job") return clip(h_.ShipToJob.str());
    if (type == "Vendor") return h_.ShipToVendor ? std::to_string(h_.ShipToVendor) : std::string();
    if (type == "Customer") return h_.ShipToCustomer ? std::to_string(h_.ShipToCustomer) : std::string();
    return {};
  }

  // A ship-to job, vendor or customer typed: one that is not on file opens its list, and the
  // address follows the one found or chosen.
  void shipToTyped(const std::string& type) {
    win["?POM:ShipTo" + type].update();
    if (type == "Job") {
      // a job by part of its name; a short number filled with zeros
      h_.ShipToJob = invoices::chooseJob(h_.ShipToJob.str());
      win["?POM:ShipToJob"].display();
    }
    const std::string id = shipToId(type);
    if (id.empty()) return;
    if (!po::shipToOf(type, id).found && !shipToLookup(type)) {
      // nothing chosen: an id that is not on file is not kept
      if (type == "Job") h_.ShipToJob = std::string();
      else if (type == "Vendor") h_.ShipToVendor = 0;
      else h_.ShipToCustomer = 0;
      win.displayAll();
      select("?POM:ShipTo" + type);
      return;
    }
    fillShipTo(type, shipToId(type));
  }
  // The list of jobs, vendors or customers at the one typed; true when one was chosen.
  bool shipToLookup(const std::string& type) {
    if (viewOnly_) return false;
    GlobalRequest = ui::SelectRecord;
    if (type == "Job") {
      JCH.clear();
      JCH.JobID = h_.ShipToJob.str();
      BROWSEJCHEADER();
      if (GlobalResponse == ui::RequestCompleted) h_.ShipToJob = JCH.JobID.str();
    } else if (type == "Vendor") {
      APV.clear();
      APV.VendorID = h_.ShipToVendor;
      BrowseAPVendor();
      if (GlobalResponse == ui::RequestCompleted) h_.ShipToVendor = APV.VendorID;
    } else {
      ARC.clear();
      ARC.CustomerID = h_.ShipToCustomer;
      BROWSEARCUST();
      if (GlobalResponse == ui::RequestCompleted) h_.ShipToCustomer = ARC.CustomerID;
    }
    const bool chosen = GlobalResponse == ui::RequestCompleted;
    GlobalRequest = GlobalResponse = 0;
    if (chosen) fillShipTo(type, shipToId(type));
    win.displayAll();
    return chosen;
  }
  void fillShipTo(const std::string& type, const std::string& id) {
    if (viewOnly_) return;
    const auto a = po::shipToOf(type, id);
    if (!a.found) return;
    h_.ShipToName = a.name;
    h_.ShipToAddress1 = a.address1;
    h_.ShipToAddress2 = a.address2;
    h_.ShipToCity = a.city;
    h_.ShipToState = a.state;
    h_.ShipToZip = a.zip;
    if (type != "Company") h_.ShipToContact = a.contact;
    win.displayAll();
  }
  // "Shipping Information": the address, contact, instructions and carrier as the user types them.
  void editShipping() {
    if (viewOnly_) return;
    POMasterRecord copy = h_;
    if (!ShipToDialog(copy)) return;
    h_ = copy;
    win.displayAll();
  }

  POMasterRecord& h_ = form.h_;
  const bool& viewOnly_ = form.viewOnly_;
};

}  // namespace

std::unique_ptr<POFormPart> makeShipToPart(POForm& f) { return std::make_unique<ShipToPart>(f); }

}  // namespace twkap::po_form
