// Setup, Contacts: the contact-manager records a vendor is copied from and kept in step with.
#include "twkap/setup/windows/contact_windows.h"

#include <string>

#include "rt/text.h"
#include "twkap/setup/contact_setup.h"
#include "twkap/setup/windows/setup_window_kit.h"
#include "twkap/shared/files.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"

namespace twkap {

namespace {

namespace su = setup;

std::string ownerText(const CMMasterRecord& c) {
  const std::string type = rt::clip(c.EntityType.str()), id = rt::clip(c.EntityID.str());
  if (type == "V") return "Vendor " + id;
  if (type == "C") return "Customer " + id;
  return "";
}

class ContactForm : public setup_ui::SetupForm<CMMasterRecord> {
 public:
  ContactForm() : SetupForm("UpdateCMMaster", "Contact", CMM, su::saveContact) {
    auto& r = rec();
    win.entry("?CMM:Name", "Name:", ui::use(r.Name, "@s50"));
    win.entry("?CMM:Address", "Address:", ui::use(r.Address, "@s50"));
    win.entry("?CMM:Address2", "", ui::use(r.Address2, "@s50"));
    win.row("", "City, State, Zip:");
    win.entry("?CMM:City", "", ui::use(r.City, "@s30"));
    win.entry("?CMM:State", "", ui::use(r.State, "@s2")).upper();
    win.entry("?CMM:Zip", "", ui::use(r.Zip, "@s10"));
    win.end();
    win.entry("?CMM:Contact", "Contact:", ui::use(r.Contact, "@s40"));
    win.row("", "Phone, Fax:");
    win.entry("?CMM:Phone", "", ui::use(r.Phone, "@s20"));
    win.entry("?CMM:Fax", "", ui::use(r.Fax, "@s20"));
    win.end();
    win.entry("?CMM:Email", "Email:", ui::use(r.Email, "@s60"));
    win.entry("?CMM:WebSite", "Web Site:", ui::use(r.WebSite, "@s50"));
    win.row("", "Belongs To:");
    win.dropList("?CMM:EntityType", "", ui::use(r.EntityType, "@s10")).items({"No one", "Vendor", "Customer"}, {"", "V", "C"});
    win.entry("?CMM:EntityID", "Number:", ui::use(r.EntityID, "@s20")).width(50);
    win.end();
    setup_ui::okCancelHelp(*this);
    describedBy([](const CMMasterRecord& c) { return rt::clip(c.Name.str()); });
  }
};

setup_ui::ListPlan contactList() {
  setup_ui::ListPlan p;
  p.title = "Contacts";
  p.selectTitle = "Select a Contact";
  p.procedure = "Contacts";
  p.file = &Access_CMMaster;
  p.columns = {{"CMM:Name", "Name", [] { return CMM.Name.str(); }, 160},
               {"CMM:City", "City", [] { return CMM.City.str(); }, 80},
               {"CMM:Contact", "Contact", [] { return CMM.Contact.str(); }, 100},
               {"", "Belongs To", [] { return ownerText(CMM.rec()); }, 60}};
  p.order = {"UPPER(CMM:Name)", "CMM:RecordID"};
  p.locate = [](const std::string& t) {
    CMM.clear();
    CMM.Name = t;
  };
  p.form = [] { UpdateCMMaster(); };
  p.remove = [] { return su::removeContact(CMM); };
  p.deleteQuestion = [] { return "Delete the contact " + rt::clip(CMM.Name.str()) + "?"; };
  return p;
}

}  // namespace

void UpdateCMMaster() { setup_ui::runForm<ContactForm>(); }
void Contacts() { giveResponse(setup_ui::runList(contactList(), takeRequest())); }

TWKAP_EXPORT("&Setup", 52, "Co&ntacts", Contacts);
TWKAP_EXPORT("", 0, "", UpdateCMMaster);

}  // namespace twkap
