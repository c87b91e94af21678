// Retention payment entry: the backcharge with its account, job and cost code, the insurance
// surcharge, and the vendor's insurance.
#include "twkap/invoices/windows/retention_form/retention_form.h"

namespace twkap::retention_form {
namespace {

// APIB:BackChargeAccount holds the job and the cost code (read back as splitBackchargeAccount finds
// them on file), or the account (12).
class BackchargePart : public RetentionPart {
 public:
  using RetentionPart::RetentionPart;

  void Build() override {
    auto& i = form.inv_;
    win.tab("?Tab:Backcharges", "&Backcharges");
    win.group("?StandardBackcharge", "Standard Backcharge");
    win.dropList("?APIB:BACKCHARGEACCOUNTTYPE", "Type", text(i.BackChargeAccountType)).items({"None", "Job", "G/L Account"});
    win.row("?BackchargeAccountRow", "Account");
    // The entries edit the private strings, not the invoice. Derive() fills them through split(),
    // and a typed value goes back to the invoice when its accepted handler reaches store().
    win.entry("?BACKCHARGEACCOUNT", "", ui::use(account_, "@s12")).upper();
    win.button("?CALLLOOKUP:2", "...", "Select an account");
    win.end();
    win.row("?BackchargeJobRow", "Job");
    win.entry("?BACKCHARGEJOB", "", ui::use(job_, "@s10")).upper();
    win.button("?CALLLOOKUP:3", "...", "Select a job");
    win.end();
    win.row("?BackchargeCostCodeRow", "Cost Code");
    win.entry("?BACKCHARGECOSTCODE", "", ui::use(costCode_, "@s14")).upper();
    win.button("?CALLLOOKUP:4", "...", "Select a cost code");
    win.end();
    win.entry("?APIB:BACKCHARGED", "Amount", ui::use(i.BackCharged, "@n-15.2"));
    win.end();
    win.group("?InsuranceSurcharge", "Insurance Surcharge");
    win.entry("?APIB:WCSURCHARGEAMOUNT", "Amount", ui::use(i.WCSurchargeAmount, "@n-15.2"));
    win.end();
    win.end();
  }

  void Wire() override {
    onAccepted("?APIB:BACKCHARGEACCOUNTTYPE", [this] {
      // The fields are switched first and then stored. store() passes all three strings whatever
      // the type is, so values in hidden fields are handed over too.
      showFields();
      store();
    });
    // The flag tells a typed value (false) from a press of the lookup button (true). The button
    // opens the list even when the value is already on file.
    onAccepted("?BACKCHARGEACCOUNT", [this] { accountAccepted(false); });
    onAccepted("?CALLLOOKUP:2", [this] { accountAccepted(true); });
    onAccepted("?BACKCHARGEJOB", [this] { jobAccepted(false); });
    onAccepted("?CALLLOOKUP:3", [this] { jobAccepted(true); });
    onAccepted("?BACKCHARGECOSTCODE", [this] { costCodeAccepted(false); });
    onAccepted("?CALLLOOKUP:4", [this] { costCodeAccepted(true); });
    // F2 in the account, job and cost code opens their lists
    for (auto [field, button] : {std::pair{"?BACKCHARGEACCOUNT", "?CALLLOOKUP:2"}, std::pair{"?BACKCHARGEJOB", "?CALLLOOKUP:3"},
                                 std::pair{"?BACKCHARGECOSTCODE", "?CALLLOOKUP:4"}}) {
      win[field].alert(ui::F2Key);
      const std::string b = button;
      onKey(field, ui::F2Key, [this, b] { press(b); });
    }
    // keypad 9 and 6 on the type choose "Job" and "G/L Account"
    for (auto [key, type] : {std::pair<int, const char*>{ui::Pad0Key + 9, "Job"}, {ui::Pad0Key + 6, "G/L Account"}})
      onKey("?APIB:BACKCHARGEACCOUNTTYPE", key, [this, type] {
        // This key handler writes to the invoice directly, so it has to keep a viewed record
        // unchanged itself.
        if (form.request == ui::ViewRecord) return;
        form.inv_.BackChargeAccountType = type;
        win["?APIB:BACKCHARGEACCOUNTTYPE"].display();
        // Assigning the type in code runs no handler, so the control is pressed to get
        // showFields() and store() as for a choice made by hand.
        press("?APIB:BACKCHARGEACCOUNTTYPE");
      });
    for (const char* amount : {"?APIB:BACKCHARGED", "?APIB:WCSURCHARGEAMOUNT"})
      onAccepted(amount, [this] {
        if (acceptingAll()) return;
        form.totals();
      });
  }

  // The backcharge's cost code needs its job first; its list offers every line of that job.
  void Selected() override {
    if (!field("?BACKCHARGECOSTCODE")) return;
    if (rt::clip(job_).empty()) return select("?BACKCHARGEJOB");
    // This is the same pair of globals that costCodeAccepted() sets before its browse. The filter
    // is emptied because the contract's own cost code lookup sets it to another value, which would
    // otherwise carry over.
    JobField = job_;
    ReportFilter = "";
  }

  void Opened() override { win["?APIB:BACKCHARGEACCOUNTTYPE"].alert(ui::Pad0Key + 9).alert(ui::Pad0Key + 6); }

  void Derive() override {
    // The order matters: the strings come from the invoice first, then both sets of fields are
    // hidden, and showFields() brings back the set the type needs. Because showFields() returns
    // early for "None", such an invoice opens with neither set showing.
    split();
    showAccountFields(false);
    showJobFields(false);
    showFields();
  }

  void Totals() override {
    const auto& i = form.inv_;
    // One amount is enough for bold: a backcharge of 0 with a surcharge of 25.00 gives weight 700.
    win["?Tab:Backcharges"].weight(rt::Decimal(i.BackCharged).isZero() && rt::Decimal(i.WCSurchargeAmount).isZero() ? 400 : 700);
  }

 private:
  std::string job_, costCode_, account_;

  void split() {
    // The two lengths tell the split where the job ends and how long the cost code is, so they
    // must agree with the way store() packs the field.
    const inv::BackchargeTarget t = inv::splitBackchargeAccount(form.inv_, JobIDLen, CostCodeLen);
    account_ = t.account;
    job_ = t.job;
    costCode_ = t.costCode;
  }

  void store() {
    // The order is job, cost code, account. All three are strings, so a swapped pair would still
    // compile.
    inv::setBackchargeAccount(form.inv_, {job_, costCode_, account_});
    win.displayAll();
  }

  // "G/L Account" shows the account, "Job" the job and cost code; "None" leaves them as they are.
  void showFields() {
    const std::string type = rt::clip(form.inv_.BackChargeAccountType.str());
    if (type != "Job" && type != "G/L Account") return;
    const bool gl = type == "G/L Account";
    showAccountFields(gl);
    showJobFields(!gl);
  }

  void showAccountFields(bool on) {
    // The row, its entry and its button are hidden together, so that no control is left without
    // its caption.
    for (const char* c : {"?BackchargeAccountRow", "?BACKCHARGEACCOUNT", "?CALLLOOKUP:2"}) win[c].hide(!on);
  }

  void showJobFields(bool on) {
    for (const char* c : {"?BackchargeJobRow", "?BACKCHARGEJOB", "?CALLLOOKUP:3", "?BackchargeCostCodeRow", "?BACKCHARGECOSTCODE",
                          "?CALLLOOKUP:4"})
      win[c].hide(!on);
  }

  void accountAccepted(bool button) {
    // Neither a pass over all fields nor a viewed record may open a list, so the strings are
    // stored as they stand.
    if (acceptingAll() || viewOnly()) return store();
    // The edited form of the number is the one looked up on file and stored, not the text as
    // typed.
    account_ = inv::EDITACCOUNTNUM(account_);
    const std::string account = rt::clip(account_);
    // An empty typed account skips the list and is stored, which is how a backcharge account is
    // removed. A typed account that is on file also goes straight to store().
    if (button || (!account.empty() && !accountOnFile(account))) {
      GLM.clear();
      // GLM carries the typed account into the browse and the chosen one back. GlobalRequest must
      // be set before the call, and GlobalResponse read straight after it.
      GLM.Account = account;
      GlobalRequest = ui::SelectRecord;
      BROWSEGLMASTER();
      if (GlobalResponse != ui::RequestCompleted) return select("?BACKCHARGEACCOUNT");
      account_ = rt::clip(GLM.Account.str());
    }
    store();
  }

  void jobAccepted(bool button) {
    if (acceptingAll() || viewOnly()) return store();
    if (!button && rt::clip(job_).empty()) return store();
    // With the button the text goes to the browse as typed. Otherwise chooseJob() works on it
    // first, and an empty result sends the user back to the field.
    std::string job = button ? rt::clip(job_) : inv::chooseJob(job_);
    if (!button && job.empty()) return select("?BACKCHARGEJOB");
    if (button || !jobOnFile(job)) {
      JCH.clear();
      JCH.JobID = job;
      GlobalRequest = ui::SelectRecord;
      BROWSEJCHEADER();
      if (GlobalResponse != ui::RequestCompleted) {
        // The comma puts both the clear and the store under the if. A job that is on file survives
        // a cancelled list.
        if (!jobOnFile(job_)) job_.clear(), store();   // nothing not on file is kept
        win.displayAll();
        return select("?BACKCHARGEJOB");
      }
      job = rt::clip(JCH.JobID.str());
    }
    // The inv:: prefix picks the shared check rather than this method of the same name. When the
    // job is refused, the local value is still stored and shown before focus returns to the field.
    if (!inv::jobAccepted(form.prompts_, job, inv::JobUse::Backcharge)) {
      job_ = job;
      store();
      return select("?BACKCHARGEJOB");
    }
    job_ = job;
    store();
  }

  void costCodeAccepted(bool button) {
    if (acceptingAll() || viewOnly()) return store();
    // These are set before the test for an empty code, so they match the current job on each path
    // that goes on from here.
    JobField = job_;
    ReportFilter = "";
    if (!button && rt::clip(costCode_).empty()) return store();
    // The completion rule is passed in as a function. The contract's own cost code uses a
    // different one, completeSubcontractCode(), so the two fields may complete the same text
    // differently.
    std::string code = completeCostCodeOnFile(job_, costCode_,
                                              [](const std::string& t) { return inv::completeCostCode(t, CostCodeLen, true); });
    // The code has to be a line of this backcharge job; one that exists only under another job
    // opens the list.
    if (button || !costCodeOnFile(job_, code)) {
      GlobalRequest = ui::SelectRecord;
      BROWSEJCCOST();
      if (GlobalResponse != ui::RequestCompleted) return select("?BACKCHARGECOSTCODE");
      code = rt::clip(JCC.EntryMask.str());   // the whole code: the short field holds ten characters
    }
    costCode_ = code;
    store();
    NamedRecords named;   // the backcharge's job and budget line as chosen here are the ones the invoice is saved with
    // This reads the target from the invoice, so it must follow store(), which has just put the
    // chosen job and code there.
    named.backcharge(form.inv_);
    readNamed(named, form.named_);
  }
};

// The vendor's insurance documents; the tab is bold when one carries a surcharge.
class InsurancePart : public RetentionPart {
 public:
  using RetentionPart::RetentionPart;

  void Build() override {
    win.tab("?Tab:Insurance", "&Insurance");
    // The object is created here and not in the constructor. Describe() uses it without a test, so
    // Build() must have run before.
    insurance_ = std::make_unique<inv::VendorInsurance>(form, inv::VendorInsurance::Controls{"?WCompLine", "?LiabLine", "?List:2"});
    win.end();
  }

  void Describe() override {
    // The reload comes first, so that the tab's weight is judged on the current vendor's documents
    // and not on the previous vendor's.
    insurance_->reload(form.inv_.VendorID);
    win["?Tab:Insurance"].weight(insurance_->surcharged() ? 700 : 400);
  }

 private:
  std::unique_ptr<inv::VendorInsurance> insurance_;
};

}  // namespace

// The part classes live in an unnamed namespace, so other source files can create them only
// through these functions.
std::unique_ptr<RetentionPart> makeBackchargePart(RetentionForm& f) { return std::make_unique<BackchargePart>(f); }
std::unique_ptr<RetentionPart> makeInsurancePart(RetentionForm& f) { return std::make_unique<InsurancePart>(f); }

}  // namespace twkap::retention_form
