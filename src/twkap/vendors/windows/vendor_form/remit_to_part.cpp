// The vendor form's Remit To tab: the vendor's remit-to addresses and which one is the default.
#include <cstdlib>

#include "twkap/vendors/vendor_lookups.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"

namespace twkap::vendor_form {
namespace {

// Shows the vendor's remit-to addresses in a list and keeps which one is the default. The default
// lives in the vendor record as text, empty for the main address, otherwise the record id of one
// address. The option is derived from that text when the record loads; its handlers and the Set as
// Default button write the text back, and the list compares it with each row to pick the icon.
bool isDefaultRemit(const std::string& d, uint32_t recordId) {
  return !d.empty() && std::strtoul(d.c_str(), nullptr, 10) == recordId;
}

class RemitToPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  void Build() override {
    win.option("?RemitOption", "", ui::use(remitOption_, "@s1"));
    win.radio("?RemitOption:Radio1", "Default to main Vendor Address", "0");
    win.radio("?RemitOption:Radio2", "Default to one of the addresses below", "1");
    win.end();
    win.list("?List:5");
    win.row();
    win.button("?RemitToDefault", "Set as Default");
    win.button("?Insert:5", "&Add");
    win.button("?Change:5", "&Change");
    win.button("?Delete:5", "&Delete");
    win.end();
  }

  void Lists() override {
    remits_ = childList(Access_ARShipTo, ARShipToRecord::KeyVendorID, 1,
                        std::vector<std::string>{"ARS:RecordID"},
                        [this] { ARS.VendorID = form.vendor().VendorID; });
    auto& rb = *(remits_->browse = std::make_unique<ui::Browse>(form, win["?List:5"], remits_->rows));
    addColumn(rb, "", "Default", [] { return std::string(); }, 30).iconOnly = true;
    addColumn(rb, "ARS:Name", "Name", [] { return ARS.Name.str(); }, 140);
    addColumn(rb, "ARS:Address1", "Address", [] { return ARS.Address1.str(); }, 135);
    addColumn(rb, "ARS:City", "City", [] { return ARS.City.str(); }, 70);
    addColumn(rb, "ARS:State", "St", [] { return ARS.State.str(); }, 15);
    addColumn(rb, "ARS:Zip", "Zip", [] { return ARS.Zip.str(); }, 40);
    rb.icons({"~FULL.ICO", "~checkoff.ico"});
    rb.updateButtons(&win["?Insert:5"], &win["?Change:5"], &win["?Delete:5"], 11);
    form.childButtons({"?List:5", "?Insert:5", "?Change:5", "?Delete:5", "remit-to addresses", remits_.get()});
    rb.onRow([this](ui::Row& r) { r.cells[0].icon = isDefaultRemit(form.vendor().DefaultRemitTo.str(), ARS.RecordID) ? 1 : 2; });
    rb.onPage(vendor_ui::greenBar);
  }

  void Wire() override {
    // The number must match the one given to updateButtons in Lists, which ties the add, change
    // and delete buttons to this procedure.
    form.runProcedure(11, [] { UpdateRemitTo(); });
    onAccepted("?RemitOption:Radio1", [this] { remitOption_ = "0"; press("?RemitOption"); });
    onAccepted("?RemitOption:Radio2", [this] { remitOption_ = "1"; press("?RemitOption"); });
    onAccepted("?RemitOption", [this] { remitOptionChanged(); });
    onAccepted("?RemitToDefault", [this] {
      if (!remits_->browse->fetchSelected()) return;
      form.vendor().DefaultRemitTo = std::to_string(ARS.RecordID);
      // Set directly, not by pressing the option: remitOptionChanged would replace the row just
      // chosen with the first address.
      remitOption_ = "1";
      Reset(true);
    });
  }

  // A default of "125" gives option "1", an empty one "0".
  void Derive() override { remitOption_ = form.vendor().DefaultRemitTo.empty() ? "0" : "1"; }
  void VendorChanged() override { remits_->browse->resetFromStart(); }

  // A new remit-to address belongs to the vendor on the form.
  bool Accepted() override {
    if (field("?Insert:5")) {
      ReportFilter = "AP";
      // The frame's own check has already refused an add for an unsaved vendor, so this number is
      // that of a vendor on file.
      GlobalReportLimit = int32_t(form.vendor().VendorID);
    } else if (field("?Change:5")) {
      ReportFilter = "AP";
    }
    return true;
  }

  const char* InsertButton() const override { return "?Insert:5"; }

 private:
  void remitOptionChanged() {
    // When all controls are accepted in one pass nothing was chosen anew, and going on would
    // overwrite a chosen default with the first address.
    if (acceptingAll()) return;
    if (remitOption_ == "1") {
      // a vendor being added has no addresses yet
      const auto first = form.ownedVendor() ? firstRemitTo(form.ownedVendor()) : std::nullopt;
      if (first) form.vendor().DefaultRemitTo = std::to_string(*first);
      else remitOption_ = "0";
    }
    // Tested again, not an else: with no address found the option has just fallen back to "0", and
    // the default must then be empty too.
    if (remitOption_ != "1") form.vendor().DefaultRemitTo = "";
    Reset(true);
  }

  std::string remitOption_ = "0";
  std::unique_ptr<ChildList> remits_;
};

}  // namespace

std::unique_ptr<VendorFormPart> makeRemitToPart(VendorForm& f) { return std::make_unique<RemitToPart>(f); }

}  // namespace twkap::vendor_form
