// The trade invoice form's vendor group: the vendor by number or the start of its name, the name
// list (the vendors a typed name matches, or all of them once dropped down), the vendor's lookup,
// its details, remit-to location and envelope.
#include "rt/ini.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/windows/trade_invoice_form/trade_invoice_form.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"

namespace twkap::trade_invoice_form {
namespace {

class VendorPart : public TradePart {
 public:
  using TradePart::TradePart;

  void Build() override {
    APInvBRecord& i = form.e_.inv;
    win.group("?VendorGroup", "Vendor Information");
    win.row("", "Vendor # (or name)");
    win.prompt("?RequiredVendor", "*");
    win.entry("?ENTEREDVENDOR", "", ui::use(form.enteredVendor_, "@s10")).width(52);   // a whole vendor number
    win.button("?CALLLOOKUP", "...", "Select a vendor");
    win.dropList("?LOCALVENDORNAME", "", ui::use(pickedVendor_, "@s10")).width(150);
    win.button("?VENDORINFO", "More");
    win.end();
    // the vendor's phone, fax and contact, each under its prompt
    win.row();
    win.prompt("?VPROMPT1", "Phone:");
    win.string("?VLINE1", ui::use(form.shownVendor_.line1, "@s20"));
    win.prompt("?VPROMPT2", "Fax:");
    win.string("?VLINE2", ui::use(form.shownVendor_.line2, "@s20"));
    win.prompt("?VPROMPT3", "Contact:");
    win.string("?VLINE3", ui::use(form.shownVendor_.line3, "@s30"));
    win.end();
    win.row();
    win.entry("?APIB:Terms", "Terms", text(i.Terms));
    win.button("?REMITTO", "Remit To Location");
    win.button("?ENVELOPE", "Envelope / Label");
    win.end();
    win.stretch();   // the group is as tall as the header beside it: the room left goes below
    win.end();
  }

  void Wire() override {
    form.hooks.showVendorName = [this] { showVendorName(); };
    form.hooks.vendorsDropped = [this] { return vendorsDropped(); };
    onAccepted("?ENTEREDVENDOR", [this] { vendorTyped(); });
    onAccepted("?CALLLOOKUP", [this] { lookupVendor(); });
    onAccepted("?LOCALVENDORNAME", [this] { vendorPicked(); });
    onKey("?ENTEREDVENDOR", ui::F2Key, [this] { press("?CALLLOOKUP"); });
    onAccepted("?VENDORINFO", [this] {
      if (!readVendor(form.e_.inv.VendorID, APV)) return;
      ViewVendorInfo();
    });
    onAccepted("?REMITTO", [this] { changeRemitTo(form, form.e_.inv); });
    onAccepted("?ENVELOPE", [this] {
      APVendorRecord v;
      if (readVendor(form.e_.inv.VendorID, v)) printVendorEnvelope(v);
    });
  }

  void Opened() override { win["?ENTEREDVENDOR"].alert(ui::F2Key); }

 private:
  // ---- the vendor-name list: the invoice's vendor, the vendors a typed name matches, or them all
  enum class VendorList { Current, Matches, All };
  static constexpr std::size_t kMostMatches = 500;

  // The whole list is read (once a session) when it is first dropped down.
  bool vendorsDropped() {
    if (vendorList_ == VendorList::All) return false;
    win.busy(true);
    const auto& all = vendorNames(InvoiceMOD().ListActiveVendors != 0, InvoiceMOD().ListInactiveVendors != 0);
    fillVendorList(all, VendorList::All);
    win.busy(false);
    return true;
  }

  void vendorTyped() {
    if (acceptingAll()) return;
    const VendorMatch m = resolveVendor(form.enteredVendor_);
    if (m.matches > 1) {
      // several active vendors' names start so: the first is taken, and the name list offers them all
      const auto named = activeVendorsNamed(form.enteredVendor_, kMostMatches);
      form.e_.inv.VendorID = m.vendorId;
      form.enteredVendor_ = std::to_string(m.vendorId);
      form.takeVendorDefaults(false);
      fillVendorList(named, VendorList::Matches);
      select("?LOCALVENDORNAME");
      return;
    }
    form.e_.inv.VendorID = m.vendorId;
    APVendorRecord v;
    // a number not on file, or a name no active vendor's name starts with, opens the vendor list
    // (never the vendor that may hold the number kept for "no such vendor")
    const std::string typed = rt::clip(form.enteredVendor_);
    const bool number = typed.find_first_not_of("0123456789 ") == std::string::npos;
    if ((!number && m.vendorId == kNoSuchVendor) || !readVendor(m.vendorId, v)) {
      APV.clear();
      if (number) APV.VendorID = m.vendorId;
      else APV.VendorName = typed;
      if (!pickFromVendorList() || !readVendor(APV.VendorID, v)) {
        form.e_.inv.VendorID = 0;
        form.shownVendor_ = VendorShown();
        showVendorName();
        select("?ENTEREDVENDOR");
        win.displayAll();
        return;
      }
      form.e_.inv.VendorID = v.VendorID;
    }
    form.enteredVendor_ = std::to_string(v.VendorID);
    form.takeVendorDefaults(true);
  }

  void fillVendorList(const std::vector<VendorName>& names, VendorList kind) {
    std::vector<std::string> shownNames, ids;
    shownNames.reserve(names.size());
    ids.reserve(names.size());
    int at = 0;
    for (const auto& n : names) {
      shownNames.push_back(n.name);
      ids.push_back(std::to_string(n.id));
      if (n.id == form.e_.inv.VendorID && !at) at = int(ids.size());
    }
    ui::Control& list = win["?LOCALVENDORNAME"];
    list.items(shownNames, ids);
    for (size_t k = 0; k < names.size(); ++k)
      if (!names[k].active) list.itemColor(int(k + 1), kInactiveColor);   // inactive vendors in green
    vendorList_ = kind;
    pickedVendor_ = at ? ids[size_t(at - 1)] : std::string();
    list.choose(at);
  }

  // The list shows the invoice's vendor (the whole list is read only when it is dropped down).
  void showVendorName() {
    if (vendorList_ == VendorList::All) {
      pickedVendor_ = std::to_string(form.e_.inv.VendorID);
      win["?LOCALVENDORNAME"].display();
      return;
    }
    std::vector<VendorName> one;
    if (form.e_.inv.VendorID && form.e_.inv.VendorID != kNoSuchVendor && !form.shownVendor_.name.empty())
      one.push_back({form.shownVendor_.name, form.e_.inv.VendorID, true});
    fillVendorList(one, VendorList::Current);
  }

  void vendorPicked() {
    if (acceptingAll() || form.request == ui::ViewRecord) return;
    const uint32_t id = uint32_t(std::strtoul(pickedVendor_.c_str(), nullptr, 10));
    if (!id) return;
    const bool again = id == form.e_.inv.VendorID && vendorList_ != VendorList::Matches;
    form.e_.inv.VendorID = id;
    form.enteredVendor_ = std::to_string(id);
    if (vendorList_ == VendorList::Matches) vendorList_ = VendorList::Current;
    if (!again) form.takeVendorDefaults(true);
  }

  void lookupVendor() {
    if (form.request == ui::ViewRecord) return;
    if (!pickFromVendorList()) return;
    form.e_.inv.VendorID = APV.VendorID;
    form.enteredVendor_ = std::to_string(APV.VendorID);
    form.takeVendorDefaults(true);
  }

  // The vendor list to pick from; true when a vendor was chosen (it is in APV).
  bool pickFromVendorList() {
    ReportFilter = "Invoice Entry";   // the vendor list knows it serves invoice entry
    GlobalRequest = ui::SelectRecord;
    BrowseAPVendor();
    const int answer = GlobalResponse;
    ReportFilter = "Invoice Entry";
    // the vendor list's active and inactive options are those of the name list too
    const std::string flags = rt::clip(rt::getIni(rt::iniPath("Tarnwick.ini", IniPath.str()).string(), "Kelvro Tarnwick", "APVendors"));
    auto& mod = InvoiceMOD();
    const uint8_t active = flags.empty() || flags[0] == '1', inactive = flags.empty() || (flags.size() > 1 && flags[1] == '1');
    if (active != mod.ListActiveVendors || inactive != mod.ListInactiveVendors) {
      mod.ListActiveVendors = active;
      mod.ListInactiveVendors = inactive;
      if (vendorList_ == VendorList::All) vendorList_ = VendorList::Current;
    }
    return answer == ui::RequestCompleted;
  }

  std::string pickedVendor_;
  VendorList vendorList_ = VendorList::Current;
};

}  // namespace

std::unique_ptr<FramePart> makeVendorPart(TradeInvoiceForm& f) { return std::make_unique<VendorPart>(f); }

}  // namespace twkap::trade_invoice_form
