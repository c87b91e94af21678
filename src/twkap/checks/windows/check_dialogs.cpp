/*
 * Stops a check run where the user must act: to change paper, to choose how vouchers print, and to
 * say which checks came out badly. Each dialog is a local window object run by a plain function,
 * whose return value tells the caller how to go on. The windows hold the CheckRunState by
 * reference, and the voucher and reprint dialogs write their choices into it for the next printing
 * pass. The reprint dialog edits copies of the pay queue and also adds to the caller's list of
 * good checks, so that list has to be the same one through repeated reprints of a run.
 */
#include "twkap/checks/windows/check_dialogs.h"

#include <algorithm>
#include <memory>
#include <set>

#include "rt/picture.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/queue_source.h"
#include "ui/services.h"

namespace twkap::checks {

namespace {

using vendor_ui::greenBar;
using vendor_ui::shown;

std::string amountText(const rt::Decimal& d) { return rt::Picture("@n-15.2").format(d); }

constexpr const char* kPlainPrinterText = "Press the Print Setup button and switch to another printer which has plain paper for reports.";

// One window serves both directions of the paper change: PaperMode 'C' asks for check stock, and
// any other value asks for plain paper. In the plain case AlignmentCheck picks the wording for a
// test print instead of a finished run.
class SwapPaper : public ModuleWindow<ui::WindowManager> {
 public:
  explicit SwapPaper(CheckRunState& run)
      : ModuleWindow(run.PaperMode == 'C' ? "Switch to Check Stock!" : run.AlignmentCheck ? "Switch to Plain Paper?" : "Switch to Plain Paper!",
                     "SwapPaperWindow"),
        run_(run) {
    const bool plain = run.PaperMode != 'C';
    if (!plain) {
      win.prompt("?TEXT1", "Before printing checks make sure you do one of the following:");
      win.prompt("?TEXT2", "Insert blank checks into the printer for check printing");
      win.prompt("?TEXT3", "Press the Print Setup button and switch to another printer which has blank checks.");
    } else {
      win.prompt("?TEXT1", run.AlignmentCheck ? "If you do not intend to print real checks at this time, you must do one of the following:"
                                              : "Now that all checks have been printed, you must do one of the following:");
      win.prompt("?TEXT2", "Remove checks from the printer and replace them with plain paper for reports.");
      win.prompt("?TEXT3", kPlainPrinterText);
    }
    win.buttons();
    win.button("?CONTINUE", "Continue");
    win.button("?BUTTON1", "Print Setup").icon("print.ico");
    win.button("?CANCEL", "Cancel Check Run");
    win.end();
    onAccepted("?BUTTON1", [] { ui::printSetup(); });
    // Cancel is hidden only when plain paper is asked for after an alignment check; the other two
    // forms of the window keep it.
    if (plain && run.AlignmentCheck) win["?CANCEL"].hide();
    onAccepted("?CONTINUE", [this] { close(ui::RequestCompleted); });
    onAccepted("?CANCEL", [this] {
      // Only answer 1, Yes, cancels. With No the dialog stays open and cancelled_ keeps its false,
      // which SwapPaperWindow reports as "go on".
      if (ui::message("Do you really want to cancel the check run?", "Confirm Cancel", ui::Icon::Question, "&Yes|&No", 2) == 1) {
        cancelled_ = true;
        close(ui::RequestCancelled);
      }
    });
  }
  bool cancelled() const { return cancelled_; }

 private:
  CheckRunState& run_;
  bool cancelled_ = false;
};

// Works on its own copies of the voucher settings; take() checks them and stores them in the run,
// and both Continue and the close box go through it.
class VoucherPaper : public ModuleWindow<ui::WindowManager> {
 public:
  explicit VoucherPaper(CheckRunState& run) : ModuleWindow("Electronic Funds Transfer Vouchers", "EFTPaperWindow"), run_(run) {
    // A run without an earlier choice starts on check stock, so the number and address fields open
    // hidden.
    paper_ = run.VoucherPaper.empty() ? "Check" : run.VoucherPaper;
    number_ = run.VoucherNumber;
    address_ = run.VoucherCompanyAddress;
    win.prompt("?TEXT1", "The system will now print Electronic Funds Transfer Vouchers. To print on plain paper, do one of the following:");
    win.option("?VOUCHERPAPER", "Voucher Printing", ui::use(paper_, "@s5"));
    win.radio("?VOUCHERPAPER:1", "Print on Check Stock", "Check");
    win.radio("?VOUCHERPAPER:2", "Print on Blank Paper", "Blank");
    win.end();
    win.row();
    win.prompt("?VOUCHERNUMBERPROMPT", "Next Voucher Number");
    win.prompt("?EFTLABEL", "EFT");   // the vouchers' numbers: "EFT" and the number
    win.entry("?VOUCHERNUMBER", "", ui::use(number_, "@n-_11b"));
    win.end();
    win.row();   // a row of its own keeps its place while hidden
    win.check("?VOUCHERCOMPANYADDRESS", "Print Company Address on Voucher", ui::use(address_, "@n1"));
    win.end();
    win.prompt("?TEXT2", "Remove checks from the printer and replace them with plain paper for vouchers.");
    win.prompt("?TEXT3", kPlainPrinterText);
    win.buttons();
    win.button("?BUTTON1", "Print Setup");
    win.button("?CONTINUE", "Continue");
    win.end();
    // the voucher number shows only for blank paper, in a window of one height: Continue stays put
    for (const char* eq : {"?VOUCHERNUMBERPROMPT", "?VOUCHERNUMBER", "?EFTLABEL", "?VOUCHERCOMPANYADDRESS"}) win[eq].keepsPlace();
    onAccepted("?BUTTON1", [] { ui::printSetup(); });
    onAccepted("?VOUCHERPAPER", [this] {
      win["?VOUCHERPAPER"].update();
      showNumber();
    });
    onAccepted("?CONTINUE", [this] { finish(); });
  }
  ui::Level Init() override {
    ui::Level l = ModuleWindow::Init();
    showNumber();
    return l;
  }
  bool continued() const { return continued_; }

  // The close box closes as "Continue" does: blank paper without a voucher number stays open.
  ui::Level TakeCloseEvent() override {
    // Once take() has succeeded continued_ is set, and the close that Continue itself causes does
    // not check or store the choices a second time. When take() refuses, the close is held back.
    if (event() == ui::Event::CloseWindow && !continued_ && !take()) cantCloseNow();
    return ModuleWindow::TakeCloseEvent();
  }

 private:
  void showNumber() {
    const bool blank = paper_ == "Blank";
    for (const char* eq : {"?VOUCHERNUMBERPROMPT", "?VOUCHERNUMBER", "?EFTLABEL", "?VOUCHERCOMPANYADDRESS"}) win[eq].hide(!blank);
    win.displayAll();
  }
  void finish() {
    if (take()) close(ui::RequestCompleted);
  }
  // The choices go to the run; false (the number focused) for blank paper without a number.
  bool take() {
    // The two fields are read from the screen first, since the user may press Continue or the
    // close box with a typed value not yet taken over. The paper choice needs no such step: its
    // own handler updates it on each change.
    win["?VOUCHERNUMBER"].update();
    win["?VOUCHERCOMPANYADDRESS"].update();
    // Tested before anything is stored, so a refusal leaves the run as it was. On check stock a
    // zero number is accepted, because the number field is hidden there.
    if (paper_ == "Blank" && number_ == 0) {
      win["?VOUCHERNUMBER"].focus();
      return false;
    }
    run_.VoucherPaper = paper_;
    run_.VoucherNumber = number_;
    run_.VoucherCompanyAddress = address_;
    // Blank-paper vouchers have their own number series: with 205 typed, VoucherMode becomes "EFT"
    // and FirstCheck 205. On check stock the mode is cleared and FirstCheck stays as the run has
    // it.
    if (paper_ == "Blank") {
      run_.VoucherMode = "EFT";
      run_.FirstCheck = number_;
    } else {
      run_.VoucherMode.clear();
    }
    continued_ = true;
    return true;
  }
  CheckRunState& run_;
  std::string paper_;
  int64_t number_ = 0;
  bool address_ = false;
  bool continued_ = false;
};

// Splits the printed checks into those that stay and those that print again. In range mode the
// split comes from the last good number; in individual mode the user moves checks between the two
// lists. Whatever mode is used, the run is changed only by the three closing buttons.
class Reprint : public ModuleWindow<ui::WindowManager> {
 public:
  Reprint(CheckRunState& run, std::vector<PayEntry>& good) : ModuleWindow("Reprint Checks", "APCheckReprintWindow"), run_(run), good_(good) {
    // A copy, so that moving checks about leaves the run's PayQueue alone until a button puts a
    // result back.
    printed_ = run.PayQueue;
    sortByCheckNumber(printed_);
    win.option("?REPRINTTYPE", "", ui::use(type_, "@s1"));
    win.radio("?REPRINTTYPE:R", "&Range of Check Numbers", "R");
    win.radio("?REPRINTTYPE:I", "&Individual Checks", "I");
    win.end();
    win.entry("?LASTGOODCHECK", "Enter the number of the last check that printed properly", ui::use(lastGood_, "@n_15b"));
    win.entry("?NEXTBLANKCHECK", "Enter the number of the next available blank check form", ui::use(nextBlank_, "@n_15b"));
    win.row();
    win.group("?G1", "Checks Printed by System:");
    win.list("?LIST1").width(255);   // its columns and the scroll bar
    win.end();
    moveButtons(win);
    win.group("?G2", "Reprint the Following Checks:");
    win.list("?LIST2").width(215);
    win.end();
    win.end();
    win.entry("?NEXTBLANKCHECK:2", "Enter the number of the next available blank check form", ui::use(nextBlank_, "@n_15b"));
    win.buttons();
    win.button("?REPRINT", "&Reprint Now");
    win.button("?CONTINUE", "&Continue Without Reprinting");
    win.button("?CANCEL", "&Undo Check Run");
    win.button("?HELP", "&Help");
    win.end();
    list1_ = makeList("?LIST1", buf1_, src1_, true);
    list2_ = makeList("?LIST2", buf2_, src2_, false);
    // A double-click or a drag moves a check to the other list.
    win["?LIST1"].alert(ui::MouseLeft2);
    win["?LIST2"].alert(ui::MouseLeft2);
    list1_->dragId("FromList1").dropIds({"FromList2"});
    list2_->dragId("FromList2").dropIds({"FromList1"});
    onAccepted("?REPRINTTYPE", [this] {
      win["?REPRINTTYPE"].update();
      // Back in range mode the right-hand list is emptied, as its buttons are disabled and the
      // user could no longer take a check out of it.
      if (type_ == "R") moveAll(again_, printed_);
      enableType();
    });
    onAccepted("?ADD", [this] { moveOne(*list1_, buf1_, printed_, again_); });
    onAccepted("?DELETE", [this] { moveOne(*list2_, buf2_, again_, printed_); });
    onAccepted("?ADDALL", [this] { moveAll(printed_, again_); });
    onAccepted("?DELETEALL", [this] { moveAll(again_, printed_); });
    onAccepted("?REPRINT", [this] { reprint(); });
    onAccepted("?CONTINUE", [this] {
      // Both lists go back into the queue, so a check that was moved to the right but not
      // reprinted is still part of the run, with the number it had.
      run_.PayQueue = printed_;
      run_.PayQueue.insert(run_.PayQueue.end(), again_.begin(), again_.end());
      choice_ = ReprintChoice::ContinueWithoutReprinting;
      close(ui::RequestCompleted);
    });
    onAccepted("?CANCEL", [this] {
      // PayQueue is left untouched here; the undo itself is the caller's work, on the returned
      // choice.
      run_.ContinuationQueue.clear();
      choice_ = ReprintChoice::UndoCheckRun;
      close(ui::RequestCancelled);
    });
  }
  ui::Level Init() override {
    ui::Level l = ModuleWindow::Init();
    enableType();
    return l;
  }
  ReprintChoice choice() const { return choice_; }

  ui::Level TakeEvent() override {
    if (event() == ui::Event::AlertKey && keyCode() == ui::MouseLeft2) {
      if (field("?LIST1")) moveOne(*list1_, buf1_, printed_, again_);
      if (field("?LIST2")) moveOne(*list2_, buf2_, again_, printed_);
      return ui::Level::Notify;
    }
    if (event() == ui::Event::Dropped) {
      // The dragged row is selected first because moveOne acts on the list's selected row, not on
      // the one under the mouse.
      if (field("?LIST2") && dropped() == "FromList1" && list1_->selectRow(list1_->dragRow())) moveOne(*list1_, buf1_, printed_, again_);
      if (field("?LIST1") && dropped() == "FromList2" && list2_->selectRow(list2_->dragRow())) moveOne(*list2_, buf2_, again_, printed_);
      return ui::Level::Notify;
    }
    return ModuleWindow::TakeEvent();
  }

 private:
  // The columns read from `buf` by reference, so it must be the same buffer that `src` was built
  // with. The right-hand list shows no check number, since its checks are to get new ones.
  std::unique_ptr<ui::Browse> makeList(const char* eq, PayEntry& buf, ui::VectorSource<PayEntry>& src, bool withNumber) {
    auto b = std::make_unique<ui::Browse>(*this, win[eq], src);
    b->column("", "Vendor", shown([&buf] { return std::to_string(buf.vendorId); }), 30, ui::Align::Right);
    b->column("", "Name", shown([&buf] { return buf.vendorName; }), 90);
    b->column("", "Amount", shown([&buf] { return amountText(buf.amount); }), 75, ui::Align::Right);
    if (withNumber) b->column("", "Check #", shown([&buf] { return buf.checkNo; }), 40);
    b->keepColumnsInSight();   // a long name leaves the amount and the check number in sight
    b->onPage(greenBar);
    return b;
  }
  // Needed after every change to the two vectors: they are sorted first, then the sources are
  // reset, and only then are the lists read again from the start.
  void refresh() {
    sortByCheckNumber(printed_);
    sortByCheckNumber(again_);
    src1_.reset();
    src2_.reset();
    list1_->resetFromStart();
    list2_->resetFromStart();
    win.displayAll();
  }
  void moveOne(ui::Browse& list, PayEntry& buf, std::vector<PayEntry>& from, std::vector<PayEntry>& to) {
    // The mode is tested here as well as by disabling the lists, so a double-click or drag in
    // range mode moves nothing.
    if (type_ == "I" && list.fetchSelected() && moveCheck(from, to, buf)) refresh();
  }
  void moveAll(std::vector<PayEntry>& from, std::vector<PayEntry>& to) {
    moveChecks(from, to);
    refresh();
  }
  void enableType() {
    const bool range = type_ == "R";
    win["?LASTGOODCHECK"].disable(!range);
    win["?NEXTBLANKCHECK"].disable(!range);
    win["?NEXTBLANKCHECK:2"].disable(range);
    for (const char* eq : {"?LIST1", "?LIST2", "?ADD", "?ADDALL", "?DELETE", "?DELETEALL"}) win[eq].disable(range);
    win.displayAll();
  }
  void cannot(const std::string& text) {
    ui::beep();
    ui::message(text, "Cannot Continue", ui::Icon::Exclamation);
  }
  void reprint() {
    // The two next-blank entries share one number: take it from the one in use.
    if (type_ == "R") {
      win["?LASTGOODCHECK"].update();
      win["?NEXTBLANKCHECK"].update();
    } else {
      win["?NEXTBLANKCHECK:2"].update();
    }
    if (type_ == "R") {
      if (!lastGood_ || !nextBlank_) {
        cannot("In order to reprint a range of checks, you must enter both the number of the last check that printed properly and the "
               "number of the next available check in the printer.");
        return;
      }
      // Both lists are joined, so the split covers all checks of this printing wherever they
      // stand.
      std::vector<PayEntry> all = printed_;
      all.insert(all.end(), again_.begin(), again_.end());
      ReprintSplit s = reprintRange(all, lastGood_);
      // Checked before good_ or the queue changes: a refusal keeps the dialog open, and a second
      // try must not add the same checks to good_ twice.
      if (!numbersFree(s.again, s.good)) return;
      good_.insert(good_.end(), s.good.begin(), s.good.end());
      run_.PayQueue = s.again;
    } else {
      if (again_.empty() || !nextBlank_) {
        cannot("In order to reprint individual checks, you must move one or more of the printed checks into the 'Reprint the Following "
               "Checks' box and specify the number of the next available check in the printer.");
        return;
      }
      if (!numbersFree(again_, printed_)) return;
      good_.insert(good_.end(), printed_.begin(), printed_.end());
      // The old numbers are wiped only after numbersFree has passed; the checks are numbered anew
      // from FirstCheck.
      for (auto& e : again_) e.checkNo.clear();
      run_.PayQueue = again_;
    }
    run_.FirstCheck = nextBlank_;
    choice_ = ReprintChoice::ReprintNow;
    close(ui::RequestCompleted);
  }
  // The checks that print again are numbered from the next blank form on: none of those numbers
  // may be one of a check of this run that printed properly (`kept`, and those of earlier reprints)
  // nor one another check of the account holds. Told, and the dialog stays, before anything prints.
  bool numbersFree(const std::vector<PayEntry>& reprinted, const std::vector<PayEntry>& kept) {
    std::set<std::string> printedHere;
    // The cast gives both pointers one type, which the braced list needs. Vouchers on blank paper
    // are passed over, as they use up no check form.
    for (const std::vector<PayEntry>* list : {&kept, static_cast<const std::vector<PayEntry>*>(&good_)})
      for (const auto& e : *list)
        if (!(e.eft == 3 && e.blankVoucher)) printedHere.insert(e.checkNo);
    // Counts the forms the reprint will use. With 1051 as the next blank form and three entries,
    // one of them a blank-paper voucher, two forms are needed, and 1051 and 1052 are tested. If
    // all are such vouchers the loop does not run and the answer is true.
    const auto forms = std::count_if(reprinted.begin(), reprinted.end(), [](const PayEntry& e) { return !(e.eft == 3 && e.blankVoucher); });
    for (int64_t n = nextBlank_; n < nextBlank_ + forms; ++n) {
      const std::string text = std::to_string(n);
      std::string holder = printedHere.count(text) ? "a check of this run that printed properly" : numberTakenBy(run_.CheckingAccount, text);
      // A number is also refused when its "EFT" form is taken: for 1051, "EFT1051" is looked up
      // too.
      if (holder.empty()) holder = numberTakenBy(run_.CheckingAccount, "EFT" + text);
      if (holder.empty()) continue;
      cannot("Check number " + text + " of account " + run_.CheckingAccount + " is already used by " + holder +
             ".|Enter the number of the next available blank check form from which the reprinted checks' numbers are free.");
      return false;
    }
    return true;
  }
  CheckRunState& run_;
  std::vector<PayEntry>& good_;
  std::vector<PayEntry> printed_, again_;
  PayEntry buf1_, buf2_;
  // The sources are built from the vectors and buffers declared above them, and members are
  // initialised in order of declaration, so these lines must stay in this order.
  ui::VectorSource<PayEntry> src1_{printed_, buf1_}, src2_{again_, buf2_};
  std::unique_ptr<ui::Browse> list1_, list2_;
  std::string type_ = "R";
  int64_t lastGood_ = 0, nextBlank_ = 0;
  // The answer when the window closes without one of the three buttons having set a choice.
  ReprintChoice choice_ = ReprintChoice::UndoCheckRun;
};

}  // namespace

// Only lays out the four buttons; the window that calls it must attach their actions, as Reprint
// does.
void moveButtons(ui::Window& win) {
  win.panel("?MOVES");
  win.button("?ADD", ">");
  win.button("?ADDALL", ">>");
  win.button("?DELETE", "<");
  win.button("?DELETEALL", "<<");
  win.end();
}

bool SwapPaperWindow(CheckRunState& run) {
  SwapPaper w(run);
  w.Run();
  return !w.cancelled();
}

bool EFTPaperWindow(CheckRunState& run) {
  VoucherPaper w(run);
  w.Run();
  return w.continued();
}

ReprintChoice APCheckReprintWindow(CheckRunState& run, std::vector<PayEntry>& good) {
  Reprint w(run, good);
  w.Run();
  return w.choice();
}

// Both functions have the same signature, so entries in the wrong order would still compile: the
// voucher dialog comes first, the paper change second.
DispatchDialogs standardDialogs() { return {EFTPaperWindow, SwapPaperWindow}; }

}  // namespace twkap::checks
