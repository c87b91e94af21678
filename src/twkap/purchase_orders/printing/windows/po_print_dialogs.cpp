// Purchase-order printing's dialogs: the printing limits of a batch, the blank-PO dialog, and the PO
// list's choice between the tagged or highlighted POs and the limits.
#include <algorithm>
#include <cstdlib>

#include "db/file.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_print_records.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"
#include "twkap/shared/company_settings.h"

namespace twkap {

namespace {

namespace pp = po_print;

std::string clip(const std::string& s) { return rt::clip(s); }

// ---- the printing limits window --------------------------------------------------------------------

class LimitWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // The radio values given here are the codes that print() stores in the shared print state, so
  // "U", "P" and "All", or "B", "A" and "N", must stay as the print run expects them. The bound
  // fields get their opening values in Init, not here.
  LimitWindow() : ModuleWindow("Purchase Order Printing Limits", "LimitPrintPOs") {
    win.icon("print.ico");
    win.group("?RangeGroup", "Range");
    win.check("?POL:SelectedPONumbers", "Select PO Numbers", ui::use(selected_, "@n1"));
    win.row("?FromRow", "From");
    win.entry("?POL:POFrom", "", ui::use(from_, "@s12"));
    win.button("?LookupFrom", "...");
    win.end();
    win.row("?ToRow", "To");
    win.entry("?POL:POTo", "", ui::use(to_, "@s12"));
    win.button("?LookupTo", "...");
    win.end();
    win.end();
    win.option("?PRINTCONDITION", "Print Condition", ui::use(condition_));
    win.radio("?Unprinted", "Unprinted Purchase Orders Only", "U");
    win.radio("?Printed", "Printed Purchase Orders Only", "P");
    win.radio("?All", "All Purchase Orders", "All");
    win.end();
    win.check("?SETPRINTEDFLAG", "Flag POs as 'Printed' after Printing", ui::use(flag_, "@n1"));
    win.option("?ASSIGNPONUMBER", "Purchase Order Numbering", ui::use(assign_));
    win.radio("?AssignBlank", "Assign Numbers to Purchase Orders with a Blank PO # Field", "B");
    win.radio("?AssignAll", "Assign Numbers to All Purchase Orders (replace previous number)", "A");
    win.radio("?AssignNone", "Do Not Assign Any Purchase Order Numbers", "N");
    win.end();
    win.entry("?PONUMBER", "Beginning PO Number", ui::use(number_, "@N_12B"));
    win.buttons();
    win.button("?Dummy", "Print a Dummy PO");
    win.button("?Training", "", "Play training video").icon("training.ico");
    win.button("?OK", "Print");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "Help");
    win.end();
    // updateAll comes first so that selected_ holds the new tick before it is tested. Clearing
    // both ends when the tick is removed keeps print() from saving a range the user can no longer
    // edit.
    onAccepted("?POL:SelectedPONumbers", [this] {
      win.updateAll();
      if (!selected_) {
        from_.clear();
        to_.clear();
      }
      enableRange();
    });
    // Both ends of the range get the same handlers. The lambdas copy s, since they run long after
    // the loop has ended, and F2 in an entry does the same as pressing its "..." button.
    for (const char* side : {"From", "To"}) {
      const std::string s = side;
      const std::string entry = s == "From" ? "?POL:POFrom" : "?POL:POTo";
      onAccepted(entry, [this, s] { typed(s); });
      onAccepted("?Lookup" + s, [this, s] { lookup(s); });
      onKey(entry, ui::F2Key, [this, s] { press("?Lookup" + s); });
    }
    // DecimalVariable carries the request to PRINTPURCHASEORDERSERVER. This button neither saves
    // the limits nor closes the window, so the user can still print afterwards.
    onAccepted("?Dummy", [] {
      DecimalVariable = rt::Decimal(999999999);
      PRINTPURCHASEORDERSERVER();
    });
    onAccepted("?Training", [this] {
      playTraining("POPrint");
      select("?OK");
    });
    onAccepted("?OK", [this] { print(); });
    cancelButton("?Cancel");
  }
  // The window's fields and the shared print state are set to the same defaults together:
  // unprinted POs only, numbers for POs without one, and POs flagged after printing. Each opening
  // therefore starts afresh, whatever was chosen the time before.
  ui::Level Init() override {
    rec_ = pp::resetGenerateRange();
    pp::PrintState& st = pp::state();
    st.printCondition = condition_ = "U";
    st.assignPONumber = assign_ = "B";
    st.setPrintedFlag = true;
    flag_ = 1;
    number_ = rec_.RefFrom;
    // Both numbers start at RefFrom, but print() later overwrites only poNumber. They differ from
    // then on if the user typed another beginning number.
    st.poNumber = st.poNumberRead = rec_.RefFrom;
    selected_ = 0;
    from_.clear();
    to_.clear();
    const ui::Level l = ModuleWindow::Init();
    for (const char* e : {"?POL:POFrom", "?POL:POTo"}) win[e].alert(ui::F2Key);
    // replacing the POs' numbers is changing PO numbers, a right the user may not have
    if (!po::userMayChangePONumbers(UserID.str())) win["?AssignAll"].disable();
    enableRange();
    return l;
  }

 private:
  void enableRange() {
    for (const char* eq : {"?FromRow", "?ToRow", "?POL:POFrom", "?POL:POTo", "?LookupFrom", "?LookupTo"})
      win[eq].disable(!selected_);
    win.displayAll();
  }
  // Returns a reference, so typed() reads through it and lookup() assigns through it. Any text
  // other than "From" means the "To" end.
  std::string& side(const std::string& s) { return s == "From" ? from_ : to_; }
  // A number typed that no PO has opens the lookup; a blank one stands.
  void typed(const std::string& s) {
    win.updateAll();
    const std::string n = clip(side(s)).substr(0, 15);
    if (n.empty() || po::poIdOfNumber(n)) return;
    // When the lookup is given up, the focus goes back to the entry, which still holds the unknown
    // number.
    if (!lookup(s)) select(s == "From" ? "?POL:POFrom" : "?POL:POTo");
  }
  // The picker is told through GlobalRequest that it is to select, and answers through
  // GlobalResponse and the POM record. The range end changes only on a completed pick; otherwise
  // the result is false and what was typed stays.
  bool lookup(const std::string& s) {
    ui::GlobalRequest = ui::SelectRecord;
    PickPOMaster();
    if (ui::GlobalResponse != ui::RequestCompleted) return false;
    side(s) = clip(POM.PONumber.str());
    win.displayAll();
    return true;
  }
  // The choices go to the shared state before the question about renumbering. Answering No just
  // leaves the window open, and the next press of Print stores them all again.
  void print() {
    win.updateAll();
    pp::PrintState& st = pp::state();
    st.printCondition = condition_;
    st.assignPONumber = assign_;
    st.setPrintedFlag = flag_ != 0;
    st.poNumber = number_;
    if (assign_ == "A" &&
        ui::message("Every purchase order printed will be given a new number, replacing the number it has now.|"
                    "Are you sure you want to renumber them?",
                    "Replace PO Numbers?", ui::Icon::Question, "&Yes|&No", 2) != 1)
      return;
    // The edits go into a copy of the record Init received, so its other fields are saved
    // unchanged.
    POLimitsRecord edited = rec_;
    edited.SelectedPONumbers = selected_;
    edited.POFrom = from_;
    edited.POTo = to_;
    pp::saveGenerateRange(edited);
    // Zero asks for the batch chosen by the limits. It has to be set here, because a PO's id left
    // from an earlier print would print that single PO instead.
    DecimalVariable = rt::Decimal(0);
    PRINTPURCHASEORDERSERVER();
    // The server returns no result, so the window closes whether the run printed, was cancelled or
    // found nothing.
    close(ui::RequestCompleted);
  }
  POLimitsRecord rec_;
  uint8_t selected_ = 0, flag_ = 1;
  std::string from_, to_, condition_ = "U", assign_ = "B";
  uint32_t number_ = 0;
};

// ---- the blank-PO dialog ---------------------------------------------------------------------------

class BlankWindow : public ModuleWindow<ui::WindowManager> {
 public:
  BlankWindow() : ModuleWindow("Blank Purchase Order Printing", "ConfirmBlankPO") {
    win.icon("print.ico");
    win.prompt("?Intro", "This procedure will print a blank Purchase Order form.|If you desire, you may have the "
                         "system assign the next available Purchase Order number.");
    win.prompt("?SelectPrompt", "Please select an option below:");
    win.option("?MOD:AssignPONumber", "", ui::use(choice_));
    // Built hidden: Init shows this choice only when the company numbers its POs automatically.
    win.radio("?AssignNext", "Assign the next PO Number ", "0").hide();
    win.radio("?AssignTyped", "Use this PO Number", "1");
    win.radio("?AssignNone", "Print blank Purchase Order with no PO Number", "2");
    win.end();
    win.entry("?MOD:AssignedPONumber", "", ui::use(number_, "@s15"));
    win.buttons();
    win.button("?OK", "&Print");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "Help");
    win.end();
    onAccepted("?OK", [this] { print(); });
    cancelButton("?Cancel");
  }
  ui::Level Init() override {
    ui::GlobalRequest = ui::GlobalResponse = 0;
    // what the PO list hands over: the next number chosen, no number typed
    choice_ = "0";
    number_.clear();
    const ui::Level l = ModuleWindow::Init();
    const SystemsRecord sys = readCompanySettings();
    // The number in the label is worked out once, at opening. It is a proposal, and printing does
    // not read it back from here.
    if (sys.AutoNumberPOs) {
      // the number the form will carry: the counter's, past the numbers given already
      win["?AssignNext"].text("Assign the next PO Number (" + std::to_string(po::proposedPONumber()) + ")");
      win["?AssignNext"].unhide();
    } else {
      // Without automatic numbering choice "0" stays hidden, so the default moves to the form with
      // no number; otherwise a choice the user cannot see would be selected.
      choice_ = "2";
    }
    win.displayAll();
    return l;
  }

 private:
  void print() {
    win.updateAll();
    // Only choice "1" needs a typed number. A field of blanks counts as empty, and the window
    // stays open with the focus on the entry.
    if (choice_ == "1" && clip(number_).empty()) {
      ui::message("Please provide a PO Number.", "No PO Number Provided", ui::Icon::Information);
      select("?MOD:AssignedPONumber");
      return;
    }
    // The next number is taken by the print run itself, in the transaction that advances the
    // company's counter, so that two stations never print the same one.
    if (choice_ != "1") number_.clear();
    pp::PrintState& st = pp::state();
    // The radio codes "0", "1" and "2" become the numbers 0, 1 and 2. blankNumber is empty except
    // for choice 1.
    st.blankChoice = std::atoi(choice_.c_str());
    st.blankNumber = clip(number_);
    // This value is the request for the blank form. It is parsed from text because a binary double
    // cannot hold 0.99 exactly.
    DecimalVariable = *rt::Decimal::parse("0.99");
    PRINTPURCHASEORDERSERVER();
    close(ui::RequestCompleted);
  }
  std::string choice_ = "0", number_;
};

}  // namespace

// Tagged POs win over the highlighted one, which is used only when nothing is tagged. The answer
// is the button's position: 1 prints those POs, 2 opens the limits, and Cancel does neither.
void PrintFromPOList(const std::vector<uint32_t>& tagged, uint32_t highlighted) {
  const bool tags = !tagged.empty();
  const int choice =
      ui::message(tags ? "Would you like to print the tagged Purchase Orders,|or print Purchase Orders using a Limit Screen?"
                       : "Would you like to print the highlighted Purchase Order,|or print Purchase Orders using a Limit Screen?",
                  "Select Printing Preference", ui::Icon::Question,
                  tags ? "&Tagged|&Limit Screen|&Cancel" : "&Highlighted|&Limit Screen|&Cancel", 1);
  if (choice == 1) {
    // each PO once, in the order the list gives them
    const std::vector<uint32_t> ids = tags ? tagged : std::vector<uint32_t>{highlighted};
    for (uint32_t id : ids) {
      // A zero id must be skipped, not passed on: zero in DecimalVariable asks for the whole
      // batch. A list with no highlighted PO would otherwise start a batch run. Each remaining id
      // is a run of its own, so three tagged POs make three reports.
      if (!id) continue;
      DecimalVariable = rt::Decimal(static_cast<long long>(id));
      PRINTPURCHASEORDERSERVER();
    }
  } else if (choice == 2) {
    LimitPrintPOs();
  }
  // Reached after every answer, Cancel included, so a preview switched off for this print is on
  // again for the next one.
  if (!GLO.PrintPreview) GLO.PrintPreview = 1;
}

// The window object lives only for this call. What the user chose outlasts it in the shared print
// state and the saved range.
void LimitPrintPOs() {
  LimitWindow w;
  w.Run();
}

void ConfirmBlankPO() {
  BlankWindow w;
  w.Run();
}

TWKAP_EXPORT("&Purchase Orders", 40, "&Generate Purchase Orders", LimitPrintPOs);
TWKAP_EXPORT("&Purchase Orders", 42, "Print &Blank Purchase Order", ConfirmBlankPO);

}  // namespace twkap
