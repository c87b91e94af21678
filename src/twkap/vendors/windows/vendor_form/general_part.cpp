// The vendor form's General tab: number, name, address, phones, contacts, and Copy From.
#include "rt/text.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_services.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"
#include "ui/services.h"

namespace twkap::vendor_form {
namespace {

using vendor_ui::text;

// the editors the form runs by number (Run(n, request))
constexpr int kPhoneProcedure = 20, kContactProcedure = 21;

// Fills the form's vendor record through bound controls. Lists and Wire look up by name the
// controls that Build makes, and VendorChanged uses the browses that Lists makes, so those steps
// have to come in that order. A new vendor's number comes through the pick list: Derive fills it
// from the form's free numbers and picked() writes the choice into the record.
class GeneralPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  void Build() override {
    auto& a = form.vendor();
    // a new vendor picks its number from the free ones, in the place of the number itself
    win.row("", "Vendor ID");
    // This entry and the drop list below it share one place, and Open, Derive and picked() switch
    // between them. The entry is bound to the number itself, while the list holds display text in
    // pick_, so a choice there reaches VendorID through picked().
    win.entry("?APV:VendorID", "", ui::use(a.VendorID, "@n_8b"));
    win.dropList("?VendorPickList", "Available", ui::use(pick_, "@s8"));
    win.button("?CopyFrom", "Copy From...");
    win.end();
    win.entry("?APV:ExternalID", "External ID", text(a.ExternalID));
    win.row("", "Vendor Name");
    win.entry("?APV:VendorName", "", text(a.VendorName)).required();
    win.prompt("?RequiredField1", "*").hide();
    win.end();
    win.row("", "Address");
    win.entry("?APV:Address", "", text(a.Address));
    win.button("?MapAddress", "", "View Map of Address");
    win.end();
    win.entry("?APV:Address2", "", text(a.Address2));
    // a Canadian company's vendors have a province and a postal code
    win.row("", canadianTaxes() ? "City Province Postal Code" : "City State Zip");
    win.entry("?APV:City", "", text(a.City));
    win.entry("?APV:State", "", text(a.State)).upper();
    win.entry("?APV:Zip", "", text(a.Zip));
    win.button("?PrintEnvelope", "Print Envelope/Label");
    win.end();
    win.entry("?APV:Country", "Country", text(a.Country));   // a payee abroad: the 1099 filing names it
    win.row("", "Phone / Ext.");
    win.entry("?APV:Phone", "", text(a.Phone));
    win.entry("?APV:Extension", "", text(a.Extension));
    win.end();
    win.entry("?APV:Fax", "Fax", text(a.Fax));
    win.entry("?APV:Contact", "Primary Contact", text(a.Contact));
    win.row("", "Email");
    win.entry("?APV:Email", "", text(a.Email));
    win.button("?SendEmail", "", "Send an Email Message");
    win.end();
    win.entry("?APV:WebSite", "Web Address", text(a.WebSite));
    win.row();
    // The ":2" names belong to the phones and the plain ones to the contacts. Lists finds the
    // controls by these same names, so a renamed control has to be renamed there too, and in
    // InsertButton for the phones' Add.
    childListGroup("?AdditionalPhones", "Additional Phone Numbers", "?List:2", "?Insert:2", "?Change:2", "?Delete:2");
    childListGroup("?AdditionalContacts", "Additional Contacts", "?List", "?Insert", "?Change", "?Delete");
    win.end();
  }

  void Lists() override {
    // The function given last sets the vendor number the rows are read for. It captures the form,
    // not the number, so a reset after the vendor changes reads the new vendor's phones.
    phones_ = childList(Access_Phone, PhoneRecord::KeyVendorID, 1,
                        std::vector<std::string>{"PHO:RecordID"}, [this] { PHO.VendorID = form.vendor().VendorID; });
    auto& hb = *(phones_->browse = std::make_unique<ui::Browse>(form, win["?List:2"], phones_->rows));
    addColumn(hb, "PHO:Type", "Type", [] { return PHO.Type.str(); }, 40);
    // The cut to 14 characters is for the column alone; the record keeps the full number.
    addColumn(hb, "PHO:Number", "Number", [] { return rt::cutChars(PHO.Number.str(), 14); }, 56, ui::Align::Right);
    // The procedure number ties these buttons to the editor that Wire registers under the same
    // constant.
    hb.updateButtons(&win["?Insert:2"], &win["?Change:2"], &win["?Delete:2"], kPhoneProcedure)
        .onPage(vendor_ui::greenBar);
    // The form gets a plain pointer here while phones_ stays the owner, so the list must not be
    // replaced once it is handed over.
    form.childButtons({"?List:2", "?Insert:2", "?Change:2", "?Delete:2", "phone numbers", phones_.get()});

    // Contacts run by last name, and the record number settles the order of two people with the
    // same one.
    contacts_ = childList(Access_Contact, ContactRecord::KeyVendorID, 1,
                          std::vector<std::string>{"CON:LastName", "CON:RecordID"},
                          [this] { CON.VendorID = form.vendor().VendorID; });
    auto& cb = *(contacts_->browse = std::make_unique<ui::Browse>(form, win["?List"], contacts_->rows));
    // The name is put together from three fields, so the column has no single field to be named
    // after.
    addColumn(cb, "", "Full Name",
              [] { return contactFullName(CON.FirstName.str(), CON.MiddleInitial.str(), CON.LastName.str()); }, 70);
    addColumn(cb, "CON:Phone", "Phone", [] { return rt::cutChars(CON.Phone.str(), 14); }, 56);
    addColumn(cb, "CON:Email", "E-mail", [] { return rt::clip(CON.Email.str()); }, 100);
    cb.updateButtons(&win["?Insert"], &win["?Change"], &win["?Delete"], kContactProcedure).onPage(vendor_ui::greenBar);
    form.childButtons({"?List", "?Insert", "?Change", "?Delete", "contacts", contacts_.get()});
  }

  void Wire() override {
    form.runProcedure(5, [] { BrowseAPVendorAlias(); });
    // A new phone gets its vendor number before the editor opens, which ties it to this vendor. On
    // a change the record's own number is left alone.
    form.runProcedure(kPhoneProcedure, [this] {
      if (GlobalRequest == InsertRecord) PHO.VendorID = form.vendor().VendorID;
      UPDATEPHONE();
    });
    form.runProcedure(kContactProcedure, [this] {
      if (GlobalRequest == InsertRecord) CON.VendorID = form.vendor().VendorID;
      UPDATECONTACT();
    });
    // Moving through the list and accepting it both end in picked(). Handling the same choice
    // twice does no harm, as it sets the same number again.
    form.onNewSelection("?VendorPickList", [this] { picked(); });
    onAccepted("?VendorPickList", [this] { picked(); });
    onAccepted("?CopyFrom", [this] { copyFrom(); });
    // With no address the map is not opened, but the focus goes to the address either way, ready
    // for it to be typed.
    onAccepted("?MapAddress", [this] {
      if (!form.vendor().Address.empty()) showVendorOnMap(form.vendor());
      select("?APV:Address");
    });
    onAccepted("?APV:Zip", [this] { edited("?APV:Zip", form.vendor().Zip, editZipCode(form.vendor().Zip.str())); });
    onAccepted("?APV:Phone", [this] { edited("?APV:Phone", form.vendor().Phone, editPhoneNumber(form.vendor().Phone.str())); });
    onAccepted("?APV:Fax", [this] { edited("?APV:Fax", form.vendor().Fax, editPhoneNumber(form.vendor().Fax.str())); });
    onAccepted("?SendEmail", [this] { emailVendorInternal(form.vendor()); });
    onAccepted("?PrintEnvelope", [this] { printVendorEnvelope(form.vendor()); });
  }

  // Adding hides the number entry and shows the pick list and Copy From. For any other request the
  // entry is visible but disabled, so the number can be read and not changed, and the other two
  // are hidden.
  void Open() override {
    const bool adding = request() == ui::InsertRecord;
    win["?APV:VendorID"].disable(!adding).hide(adding);
    win["?VendorPickList"].hide(!adding);
    win["?CopyFrom"].hide(!adding);
    win["?CopyFrom"].alert(ui::EnterKey);  // Enter moves on past "Copy From..." without pressing it
  }

  // Takes one key, Enter on Copy From, which reaches it because Open put an alert on that button.
  // Other keys return false.
  bool Key(int key) override {
    if (key == ui::EnterKey && field("?CopyFrom")) {
      form.furniture().MoveFocus(1);  // as a Tab would
      return true;
    }
    return false;
  }

  // A new vendor: the free numbers offered, the proposed one chosen.
  void Derive() override {
    // Without the form's list of free numbers there is nothing to offer, so the controls stay as
    // they are.
    if (request() != ui::InsertRecord || !form.numbersBuilt_) return;
    std::vector<std::string> shownRows;
    // The rows go in unfiltered and in the form's order, because picked() turns the position
    // chosen in the list back into an index of the same rows.
    for (const auto& r : form.numbers_.rows()) shownRows.push_back(r.display);
    win["?VendorPickList"].items(shownRows);
    // rowOf counts from 0, so 0 is a valid first row and a negative result means the proposed
    // number is not in the list. The choice is then blank.
    int at = form.numbers_.rowOf(form.vendor().VendorID);
    pick_ = at >= 0 ? form.numbers_.rows()[std::size_t(at)].display : "";
    win["?VendorPickList"].unhide();
    win["?APV:VendorID"].hide();
  }

  // Both lists start again from the top, since their rows and position belong to the vendor shown
  // before.
  void VendorChanged() override {
    phones_->browse->resetFromStart();
    contacts_->browse->resetFromStart();
  }

  const char* InsertButton() const override { return "?Insert:2"; }

 private:
  // Opens a group and a button row inside it, hence the two ends at the bottom. Dropping one would
  // leave later controls inside this group.
  void childListGroup(const char* group, const char* caption, const char* list, const char* ins, const char* chg,
                      const char* del) {
    win.group(group, caption);
    win.list(list);
    win.row();
    win.button(ins, "Add");
    win.button(chg, "Change");
    win.button(del, "Delete");
    win.end();
    win.end();
  }

  // The field's length is a template parameter, so the zip code and the phone numbers can share
  // this helper. The display puts the reformatted text in place of what the user typed.
  template <std::size_t N>
  void edited(const char* eq, rt::String<N>& f, const std::string& value) {
    f = value;
    win[eq].display();
  }

  void picked() {
    if (acceptingAll() || request() != ui::InsertRecord) return;   // a saved vendor's number is fixed
    // The choice counts from 1 and the rows from 0: choice 3 is rows()[2]. A choice of 0, or one
    // past the end, changes nothing.
    int n = win["?VendorPickList"].choice();
    if (n < 1 || std::size_t(n) > form.numbers_.rows().size()) return;
    const auto& row = form.numbers_.rows()[std::size_t(n - 1)];
    // A row with an id is a free number and goes straight into the record. The row with id 0
    // stands for no number: it swaps the list for the entry, so that the user can type one.
    if (row.id != 0) {
      form.vendor().VendorID = row.id;
      return;
    }
    win["?VendorPickList"].hide();
    win["?APV:VendorID"].unhide().enable();
    win["?APV:VendorID"].display();
    select("?APV:VendorID");
  }

  // Each file's browse is run to select, and leaves the chosen record in that file's shared
  // buffer, from which the fields are copied. Cancel is choice 4 and matches no branch. The
  // vendor's number is not touched.
  void copyFrom() {
    int which = ui::message("Copy name and address information from which file?", "Select File", ui::Icon::Question,
                            "Customer|Contact|Employee|Cancel");
    bool copied = false;
    if (which == 1) {
      GlobalRequest = SelectRecord;
      BROWSEARCUST();
      if (GlobalResponse == RequestCompleted) {
        // Blank fields are copied too, so what the vendor had in these fields is replaced even
        // where the customer has nothing.
        form.vendor().VendorName = ARC.CustomerName.str();
        form.vendor().Address = ARC.Address.str();
        form.vendor().Address2 = ARC.Address2.str();
        form.vendor().City = ARC.City.str();
        form.vendor().State = ARC.State.str();
        form.vendor().Zip = ARC.Zip.str();
        form.vendor().Phone = ARC.Phone.str();
        form.vendor().Fax = ARC.Fax.str();
        form.vendor().Email = ARC.Email.str();
        form.vendor().WebSite = ARC.WebSite.str();
        form.vendor().Contact = ARC.Contact.str();
        copied = true;
      }
    } else if (which == 2) {
      GlobalRequest = SelectRecord;
      ReportFilter = "Called From APVendor";
      BROWSECMMASTER();
      // Cleared before the response is looked at, so that a cancelled selection does not leave the
      // filter set for the next window.
      ReportFilter = "";
      if (GlobalResponse == RequestCompleted) {
        form.vendor().VendorName = CMM.Name.str();
        form.vendor().Address = CMM.Address.str();
        form.vendor().Address2 = CMM.Address2.str();
        form.vendor().City = CMM.City.str();
        form.vendor().State = CMM.State.str();
        form.vendor().Zip = CMM.Zip.str();
        form.vendor().Phone = CMM.Phone.str();
        form.vendor().Fax = CMM.Fax.str();
        form.vendor().Email = CMM.Email.str();
        form.vendor().WebSite = rt::cutChars(CMM.WebSite.str(), 40);
        form.vendor().Contact = CMM.Contact.str();
        copied = true;
      }
    } else if (which == 3) {
      // name, address and phones: bank accounts of another party are never copied to a vendor
      GlobalRequest = SelectRecord;
      BROWSEPREMP();
      if (GlobalResponse == RequestCompleted) {
        // The name is built from the whole employee record. Web address and contact are not copied
        // here and keep what the vendor had.
        form.vendor().VendorName = employeeVendorName(PRE);
        form.vendor().Address = PRE.Address.str();
        form.vendor().Address2 = PRE.Address2.str();
        form.vendor().City = PRE.City.str();
        form.vendor().State = PRE.State.str();
        form.vendor().Zip = PRE.Zip.str();
        form.vendor().Phone = PRE.Phone.str();
        form.vendor().Fax = PRE.Fax.str();
        form.vendor().Email = PRE.Email.str();
        copied = true;
      }
    }
    // Reset on each path, a cancelled one included, so that a later procedure does not take up
    // this request or response. The record was changed behind the window, hence the redisplay
    // after a copy.
    GlobalRequest = GlobalResponse = 0;
    if (copied) win.displayAll();
  }

  // The display text of the chosen row, not a number.
  std::string pick_;
  // Each holds both the rows and the browse that shows them; they are empty until Lists has run.
  std::unique_ptr<ChildList> phones_, contacts_;
};

}  // namespace

// The class is local to this file, so the form gets it through this function and sees just the
// base type.
std::unique_ptr<VendorFormPart> makeGeneralPart(VendorForm& f) { return std::make_unique<GeneralPart>(f); }

}  // namespace twkap::vendor_form
