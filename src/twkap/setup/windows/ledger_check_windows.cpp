// Ledger check groups (Setup menu): a general-ledger transaction group paid by one check, its lines,
// and the printing of its check through PRINTAPCHECKS, called by name as the ledger calls it.
#include <string>
#include <vector>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "twkap/setup/ledger_checks.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/setup/windows/setup_window_kit.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/files.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"

namespace twkap {

// Keeps ledger check groups through a browse list, a group form with its own embedded list of
// lines, and a line form. The procedures meet in the global buffers GLTG and GLTB: list columns,
// locators and delete actions work on the record held there, and the line list leaves a group id
// in GLTB for the line form to pick up. Saving and removal go through the setup functions.
// Printing first saves the group, then hands the account and group number over in shared globals
// before calling the printing procedure by name.
void UpdateGLTransGroup();
void UpdateGLTransB();
void LedgerCheckGroups();

namespace {

namespace su = setup;
using setup_ui::EmbeddedList;
using setup_ui::ListPlan;
using setup_ui::ownedForm;
using setup_ui::shown;

std::string shownDate(int32_t d) { return d ? rt::formatPicture(std::to_string(d), "@d2") : ""; }
// The picture pads to a fixed width; left and clip take the blanks off, so the amount can stand
// inside a sentence such as the delete question.
std::string money(const rt::Decimal& v) { return rt::clip(rt::left(rt::formatPicture(v.toPlainString(), "@n-15.2"))); }

// Runs an exported procedure by its name, as the suite's other modules reach this one.
bool runByName(const std::string& name) {
  // The name must match exactly; the first match is run and the search ends there. False means
  // nothing was run.
  for (const auto& p : exportedProcedures())
    if (p.name == name) {
      p.run();
      return true;
    }
  return false;
}

// ---- lines ----------------------------------------------------------------------------------------------

class LineForm : public setup_ui::SetupForm<GLTransBRecord> {
 public:
  LineForm() : SetupForm("UpdateGLTransB", "Group Line", GLTB, su::saveLedgerLine) {
    auto& r = rec();
    win.entry("?GLTB:TransDate", "Date:", ui::use(r.TransDate, "@d2b"));
    win.entry("?GLTB:Reference", "Reference:", ui::use(r.Reference, "@s15"));
    win.entry("?GLTB:Description", "Description:", ui::use(r.Description, "@s60"));
    win.entry("?GLTB:Amount", "Amount:", ui::use(r.Amount, "@n-15.2"));
    win.prompt("?StubNote", "A line without a reference prints on the check's stub and adds to the check.");
    setup_ui::okCancelHelp(*this);
    // Of the given record, only the group id and the date are carried over. A zero date becomes
    // today, so a line opened without a check date still starts with one.
    primeWith([](const GLTransBRecord& given, GLTransBRecord& l) {
      l.GroupID = given.GroupID;
      l.TransDate = given.TransDate ? given.TransDate : rt::today();
    });
  }
};

// ---- groups ---------------------------------------------------------------------------------------------

class GroupForm : public setup_ui::SetupForm<GLTransGroupRecord> {
 public:
  GroupForm() : SetupForm("UpdateGLTransGroup", "Ledger Check Group", GLTG, su::saveLedgerGroup) {
    auto& r = rec();
    // Two parallel lists: what the user reads (account and name) and what is stored (the account
    // alone). They are paired by position, so both must keep the same order and length.
    std::vector<std::string> accounts = cashAccounts(), texts;
    for (const auto& a : accounts) texts.push_back(a + "  " + accountName(a));
    win.dropList("?GLTG:CheckingAccount", "Checking Account:", ui::use(r.CheckingAccount, "@s12")).items(texts, accounts);
    win.row("", "Check Number:");
    win.entry("?GLTG:CheckNo", "", ui::use(r.CheckNo, "@s15"));
    win.prompt("?DateLabel", "Check Date:");
    win.entry("?GLTG:CheckDate", "", ui::use(r.CheckDate, "@d2b"));
    win.end();
    win.entry("?GLTG:PayeeName", "Payee:", ui::use(r.PayeeName, "@s50"));
    win.entry("?GLTG:Address1", "Address:", ui::use(r.Address1, "@s40"));
    win.entry("?GLTG:Address2", "", ui::use(r.Address2, "@s40"));
    win.entry("?GLTG:Address3", "", ui::use(r.Address3, "@s40"));
    win.row("", "Payee Ids:");
    win.entry("?GLTG:PayeeID1", "", ui::use(r.PayeeID1, "@n_9b"));
    win.entry("?GLTG:PayeeID2", "", ui::use(r.PayeeID2, "@n_9b"));
    win.entry("?GLTG:PayeeID3", "", ui::use(r.PayeeID3, "@n_9b"));
    win.end();
    win.entry("?GLTG:AccountText", "Account Text:", ui::use(r.AccountText, "@s40"));
    win.group("?LinesGroup", "Lines");
    win.list("?Lines").width(330);
    win.row();
    win.button("?InsertLine", "&Add Line");
    win.button("?ChangeLine", "C&hange Line");
    win.button("?DeleteLine", "&Delete Line");
    win.end();
    // Worked out from the group's lines at display time and not kept in a field, so whatever
    // changes a line has to redisplay the window.
    win.string("?CheckAmount", shown([this] { return "Check amount: " + money(centsAmount(su::ledgerGroupCheckCents(rec().RecordID))); }));
    win.end();
    win.buttons();
    win.button("?PrintCheck", "&Print Check");
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "&Help");
    win.end();
    okButton("?OK");
    cancelButton("?Cancel");
    describedBy([](const GLTransGroupRecord& g) { return "Group " + std::to_string(g.RecordID) + ", check " + rt::clip(g.CheckNo.str()); });
    // The order matters: the offered check number is looked up by account, so the default account
    // must be in the record first.
    primeWith([](const GLTransGroupRecord&, GLTransGroupRecord& g) {
      g.CheckDate = rt::today();
      g.CheckingAccount = rt::clip(readCompanySettings().DefaultCheckingAccount.str());
      g.CheckNo = su::offeredGroupCheckNumber(g.CheckingAccount.str());
    });
    onAccepted("?PrintCheck", [this] { printCheck(); });
    // The choice is brought into the record before the number is looked up. A new group then gets
    // the number offered for the chosen account, replacing the one shown; a group already on file
    // keeps its check number.
    onAccepted("?GLTG:CheckingAccount", [this] {
      win["?GLTG:CheckingAccount"].update();
      if (adding()) rec().CheckNo = su::offeredGroupCheckNumber(rec().CheckingAccount.str());   // the account's own numbers
      win.displayAll();
    });

    ListPlan p;
    p.file = &Access_GLTransB;
    p.columns = {{"GLTB:TransDate", "Date", [] { return shownDate(GLTB.TransDate); }, 45},
                 {"GLTB:Reference", "Reference", [] { return GLTB.Reference.str(); }, 60},
                 {"GLTB:Description", "Description", [] { return GLTB.Description.str(); }, 160},
                 {"", "Amount", [] { return money(GLTB.Amount); }, 60}};
    // The record id settles the order of lines that share a date.
    p.order = {"GLTB:TransDate", "GLTB:RecordID"};
    // With one key part held fixed, the list stays within a single group; the prime step below
    // supplies that group's id in GLTB.
    p.range = &GLTransBRecord::KeyGroupID;
    p.rangeParts = 1;
    p.prime = [this] { GLTB.GroupID = rec().RecordID; };
    p.remove = [] { return su::removeLedgerLine(GLTB); };
    p.deleteQuestion = [] { return "Delete the line " + rt::clip(GLTB.Description.str()) + " of " + money(GLTB.Amount) + "?"; };
    p.form = [this] {
      ownedForm(*this, [this] {
        // Clearing GLTB keeps values of the line last read out of the new one. The group id and
        // check date set here are what the line form's priming takes over; with a zero check date
        // it falls back to today.
        GLTB.clear();
        GLTB.GroupID = rec().RecordID;
        GLTB.TransDate = rec().CheckDate;
      }, [this] {
        UpdateGLTransB();
        win.displayAll();   // the check amount follows the lines
      });
    };
    // Made last, because it refers by name to the list and buttons declared above. The plan is
    // moved in, so p must not be used after this.
    lines_ = std::make_unique<EmbeddedList>(*this, "?Lines", "?InsertLine", "?ChangeLine", "?DeleteLine", 2, std::move(p));
  }
  // The base Init runs first, as its result decides whether the window is usable. A group opened
  // for viewing cannot be printed, since printing saves the record.
  ui::Level Init() override {
    const ui::Level l = SetupForm::Init();
    if (l == ui::Level::Benign && request == ui::ViewRecord) win["?PrintCheck"].disable();
    return l;
  }

 private:
  // The group as the form shows it is saved first; its check is then printed as the ledger prints it.
  void printCheck() {
    // Brings what is typed on the screen into the record, so the saved group and the printed check
    // agree.
    win.updateAll();
    // The print run finds the group by its record id, so a new group has to be stored before it
    // has anything to print from. A group on file is validated and saved again. If either path
    // fails, the method returns before any of the shared globals is touched.
    if (adding()) {
      if (!savedFirst()) return;
    } else if (!ValidateRecord() || !setup_ui::told(su::saveLedgerGroup(buffer(), false), "Ledger Check Group Not Saved")) {
      return;
    }
    // These three globals are the arguments of the print procedure and must be set before the
    // call. For group 57, ReportFilter becomes "57".
    AccountField = rec().CheckingAccount.str();
    DecimalVariable = rt::Decimal(2);
    ReportFilter = std::to_string(rec().RecordID);
    runByName("PRINTAPCHECKS");
    lines_->refresh();
    win.displayAll();
  }
  // The plan's lambdas capture the form's this pointer, so the form owns the list and the list
  // must not outlive it.
  std::unique_ptr<EmbeddedList> lines_;
};

ListPlan groupList() {
  ListPlan p;
  p.title = "Ledger Check Groups";
  p.procedure = "LedgerCheckGroups";
  p.file = &Access_GLTransGroup;
  p.columns = {{"GLTG:RecordID", "Group", [] { return std::to_string(GLTG.RecordID); }, 35},
               {"GLTG:CheckNo", "Check", [] { return GLTG.CheckNo.str(); }, 50},
               {"GLTG:CheckDate", "Date", [] { return shownDate(GLTG.CheckDate); }, 45},
               {"GLTG:PayeeName", "Payee", [] { return GLTG.PayeeName.str(); }, 150},
               {"", "Amount", [] { return money(centsAmount(su::ledgerGroupCheckCents(GLTG.RecordID))); }, 60}};
  p.order = {"GLTG:RecordID"};
  p.locate = [](const std::string& t) {
    GLTG.clear();
    uint32_t n = 0;
    // Characters other than digits are skipped, so "No. 57" finds 57. The limit is tested before
    // multiplying: the largest value let through, 399999999, can grow to 3999999999 at most, which
    // still fits 32 bits. Digits after that are ignored, and text without digits gives 0.
    for (char c : t)
      if (c >= '0' && c <= '9' && n < 400000000u) n = n * 10 + uint32_t(c - '0');
    GLTG.RecordID = n;
  };
  p.form = [] { UpdateGLTransGroup(); };
  p.remove = [] { return su::removeLedgerGroup(GLTG); };
  p.deleteQuestion = [] {
    return "Delete ledger check group " + std::to_string(GLTG.RecordID) + " (check " + rt::clip(GLTG.CheckNo.str()) + ") and its lines?";
  };
  return p;
}

}  // namespace

void UpdateGLTransB() { setup_ui::runForm<LineForm>(); }

void UpdateGLTransGroup() { setup_ui::runForm<GroupForm>(); }

// The pending request is taken here and passed to the list, whose outcome is handed back to the
// caller.
void LedgerCheckGroups() { giveResponse(setup_ui::runList(groupList(), takeRequest())); }

TWKAP_EXPORT("&Setup", 3, "Le&dger Check Groups", LedgerCheckGroups);
TWKAP_EXPORT("", 0, "", UpdateGLTransGroup);
TWKAP_EXPORT("", 0, "", UpdateGLTransB);

}  // namespace twkap
