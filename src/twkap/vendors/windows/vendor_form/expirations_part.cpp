// The vendor form's Expirations tab: the four insurance blocks, further expirations and the
// expiration warnings.
#include "suite/windows/window_kits.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"
#include "ui/services.h"

namespace twkap::vendor_form {
namespace {

using vendor_ui::decimal;
using vendor_ui::text;

// Edits four insurance blocks of the same layout, a list of further expiration records, and the
// warning options. The blocks are driven by the insurance_ table, whose references lead straight
// into the form's vendor record, so most controls edit that record directly. Compliance is the
// exception: the record holds a short code, the drop list shows a text from this list, and
// compliance_ holds that text in between. Derive fills it from the record and Complete writes it
// back. The further expirations are separate records, edited through UPDATEEXPIRE, and Lists must
// run before VendorChanged uses their list.
const std::vector<std::string> kCompliance = {"Not Used", "Compliant", "Compliant with minor deficiencies",
                                              "Compliant with waiver(s) applied", "Non compliant"};
// Lists gives this number to the list's buttons and Wire registers the handler under it. The two
// must agree, or the buttons would not reach UPDATEEXPIRE.
constexpr int kExpireProcedure = 22;

// One insurance block.
struct Insurance {
  // Forms the middle of the control names and is also the key into compliance_: "Liab" gives
  // "?APV:LiabFile" and "?LOC:LiabCompliance".
  const char* key;
  const char* caption;
  const char* calendar;
  // From here on the members are references to vendor fields, not copies, so the vendor record
  // must stay in place for as long as the part lives.
  uint8_t& onFile;
  uint8_t& additionalInsured;
  uint8_t& waiver;
  rt::String<30>& carrier;
  rt::String<20>& policy;
  int32_t& expire;
  rt::Dec<15, 2>& coverage;
  rt::Dec<5, 2>& surcharge;
  rt::String<1>& compliance;
};

class ExpirationsPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  void Build() override {
    // Taken by reference so that the check boxes below bind to the record itself; ticks made on a
    // copy would be lost.
    auto& a = form.vendor();
    // the insurance blocks two by two, so the tab stays about as tall as the others
    for (std::size_t n = 0; n < std::size(insurance_); n += 2) {
      win.row();
      insuranceBlock(insurance_[n]);
      // The loop takes the blocks as 0 and 1, then 2 and 3. The table must keep an even number of
      // entries, or n + 1 would run past its end.
      insuranceBlock(insurance_[n + 1]);
      win.end();
    }
    win.row();
    win.group("?AdditionalExpirations", "Additional Expirations");
    win.list("?List:3");
    win.row();
    win.button("?Insert:3", "&Add");
    win.button("?Change:3", "&Change");
    win.button("?Delete:3", "&Delete");
    win.end();
    win.end();
    win.group("?ExpirationWarnings", "Expiration Warnings");
    win.check("?APV:WarnInvoice", "Warn when entering invoices", ui::use(a.WarnInvoice, "@n1"));
    win.check("?APV:WarnAdvance", "Warn in advance", ui::use(a.WarnAdvance, "@n1"));
    win.check("?APV:ExpirationsOnStub", "Print Expirations on Standard Check Stub", ui::use(a.ExpirationsOnStub, "@n1"));
    win.check("?APV:ExpirationsOnSubStub", "Print Expirations on Stub with Subcontract Summary",
              ui::use(a.ExpirationsOnSubStub, "@n1"));
    win.end();
    win.end();
  }

  void Lists() override {
    expires_ = childList(Access_Expire, ExpireRecord::KeyVendorID, 1,
                         std::vector<std::string>{"EXP:RecordID"}, [this] { EXP.VendorID = form.vendor().VendorID; });
    auto& eb = *(expires_->browse = std::make_unique<ui::Browse>(form, win["?List:3"], expires_->rows));
    addColumn(eb, "EXP:Document", "Document", [] { return EXP.Document.str(); }, 55);
    // This column and the next two have no text; the row handler below gives them their icons.
    addColumn(eb, "", "C", [] { return std::string(); }, 12).iconOnly = true;
    addColumn(eb, "", "AI", [] { return std::string(); }, 12).iconOnly = true;
    addColumn(eb, "", "WS", [] { return std::string(); }, 12).iconOnly = true;
    addColumn(eb, "EXP:Carrier", "Carrier", [] { return EXP.Carrier.str(); }, 95);
    addColumn(eb, "EXP:PolicyNumber", "Policy Number", [] { return EXP.PolicyNumber.str(); }, 60);
    addColumn(eb, "EXP:EffectiveDate", "Effective", [] { return shortDate(EXP.EffectiveDate); }, 35, ui::Align::Right);
    addColumn(eb, "EXP:ExpireDate", "Expires", [] { return shortDate(EXP.ExpireDate); }, 35, ui::Align::Right);
    addColumn(eb, "EXP:Coverage", "Coverage", [] { return money(EXP.Coverage.value()); }, 54, ui::Align::Right);
    addColumn(eb, "EXP:Surcharge", "Surcharge", [] { return surchargeText(EXP.Surcharge.value()); }, 41,
              ui::Align::Right);
    eb.icons({"~checkoff.ico", "~checkon.ico"}).onPage(vendor_ui::greenBar);
    eb.updateButtons(&win["?Insert:3"], &win["?Change:3"], &win["?Delete:3"], kExpireProcedure);
    // Icons count from 1 in the order given above, so a flag of 1 shows icon 2, checkon, and any
    // other value shows icon 1, checkoff. The cells are found by position: a column added before
    // them would shift the indexes 1 to 3.
    eb.onRow([](ui::Row& r) {
      r.cells[1].icon = EXP.Certificate == 1 ? 2 : 1;
      r.cells[2].icon = EXP.AdditionalInsured == 1 ? 2 : 1;
      r.cells[3].icon = EXP.WaiverOfSubrogation == 1 ? 2 : 1;
    });
    // The form gets only a plain pointer; expires_ remains the owner of the list.
    form.childButtons({"?List:3", "?Insert:3", "?Change:3", "?Delete:3", "expirations", expires_.get()});
  }

  void Wire() override {
    form.runProcedure(kExpireProcedure, [this] {
      // A new record has no vendor yet, so it gets this one's ID before the update window opens.
      // For other requests the record's own VendorID is left alone.
      if (GlobalRequest == InsertRecord) EXP.VendorID = form.vendor().VendorID;
      UPDATEEXPIRE();
    });
    for (Insurance& i : insurance_) {
      // The handler runs long after this loop has ended, so it keeps a pointer to the vendor's
      // date field and writes the chosen date there.
      int32_t* date = &i.expire;
      onAccepted(i.calendar, [this, date] {
        // A zero from the calendar means no date to take, and the old one stays. Reset(true) runs
        // in either case.
        if (int d = ui::calendar(*date)) *date = d;
        Reset(true);
      });
      form.furniture().SetCalendarButton(std::string("?APV:") + i.key + "Expire", i.calendar);
    }
  }

  void Derive() override {
    // Without this step the drop lists would not follow the record's codes, since they are bound
    // to compliance_ and not to the vendor.
    for (Insurance& i : insurance_) compliance_[i.key] = complianceText(i.compliance.str());
  }

  // The reverse of Derive. Until it runs, a compliance choice exists only in compliance_ and the
  // vendor record still has the old code.
  void Complete() override {
    for (Insurance& i : insurance_) {
      char c = complianceCode(compliance_[i.key]);
      // A blank code is stored as an empty string, not as a space; any other code becomes a string
      // of that one character.
      i.compliance = c == ' ' ? std::string() : std::string(1, c);
    }
  }

  void VendorChanged() override { expires_->browse->resetFromStart(); }
  const char* InsertButton() const override { return "?Insert:3"; }

 private:
  void insuranceBlock(Insurance& i) {
    const std::string k = i.key;
    win.group("?Group:" + k, i.caption);
    win.row();
    win.check("?APV:" + k + "File", "Certificate on File", ui::use(i.onFile, "@n1"));
    win.check("?APV:" + k + "AdditionalInsured", "Additional Insured", ui::use(i.additionalInsured, "@n1"));
    win.check("?APV:" + k + "WaiverOfSubrogation", "Waiver of Subrogation", ui::use(i.waiver, "@n1"));
    win.end();
    win.row("", "Carrier");
    win.entry("?APV:" + k + "Carrier", "", text(i.carrier));
    win.entry("?APV:" + k + "Policy", "Policy", text(i.policy));
    win.end();
    win.row("", "Expires");
    win.entry("?APV:" + k + "Expire", "", ui::use(i.expire, "@d2b")).width(48);
    win.button(i.calendar, "...");
    // Indexing creates an empty entry for a key not yet present. The control stays bound to that
    // entry, which works because a std::map does not move its elements when the later blocks add
    // theirs.
    win.dropList("?LOC:" + k + "Compliance", "Compliance", ui::use(compliance_[k], "@s40")).items(kCompliance).width(110);
    win.end();
    win.row("", "Coverage");
    win.entry("?APV:" + k + "Coverage", "", decimal(i.coverage, "@n-15.2"));
    win.entry("?APV:" + k + "Surcharge", "Surcharge", decimal(i.surcharge, "@n-7.2"));
    win.end();
    win.end();
  }

  std::map<std::string, std::string> compliance_;
  // The values follow the member order of Insurance. Several neighbours share a type, such as the
  // three flags, so two swapped entries would still compile but tie a control to the wrong vendor
  // field. The initialiser can use form because the base class is constructed before the members.
  Insurance insurance_[4] = {
      {"WComp", "Workers Compensation", "?PopCalendar", form.vendor().WCompFile, form.vendor().WCompAdditionalInsured,
       form.vendor().WCompWaiverOfSubrogation, form.vendor().WCompCarrier, form.vendor().WCompPolicy, form.vendor().WCompExpire, form.vendor().WCompCoverage,
       form.vendor().WCompSurcharge, form.vendor().WCompCompliance},
      {"Liab", "General Liability", "?PopCalendar:2", form.vendor().LiabFile, form.vendor().LiabAdditionalInsured,
       form.vendor().LiabWaiverOfSubrogation, form.vendor().LiabCarrier, form.vendor().LiabPolicy, form.vendor().LiabExpire, form.vendor().LiabCoverage,
       form.vendor().LiabSurcharge, form.vendor().LiabCompliance},
      {"ExLiab", "Excess Liability", "?PopCalendar:3", form.vendor().ExLiabFile, form.vendor().ExLiabAdditionalInsured,
       form.vendor().ExLiabWaiverOfSubrogation, form.vendor().ExLiabCarrier, form.vendor().ExLiabPolicy, form.vendor().ExLiabExpire, form.vendor().ExLiabCoverage,
       form.vendor().ExLiabSurcharge, form.vendor().ExLiabCompliance},
      {"Auto", "Automobile Liability", "?PopCalendar:4", form.vendor().AutoFile, form.vendor().AutoAdditionalInsured,
       form.vendor().AutoWaiverOfSubrogation, form.vendor().AutoCarrier, form.vendor().AutoPolicy, form.vendor().AutoExpire, form.vendor().AutoCoverage,
       form.vendor().AutoSurcharge, form.vendor().AutoCompliance}};
  // Null until Lists fills it; it owns both the rows and the browse that shows them.
  std::unique_ptr<ChildList> expires_;
};

}  // namespace

std::unique_ptr<VendorFormPart> makeExpirationsPart(VendorForm& f) { return std::make_unique<ExpirationsPart>(f); }

}  // namespace twkap::vendor_form
