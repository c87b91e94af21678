// What a check run knows before it prints is checked before it prints; a run whose checks were only
// shown is posted only on the user's word; checks that reached paper in a run not posted are spoiled
// and their numbers never print again; the paper prompts of a run show its checks and fit what it
// prints; the reprint loop with Confirm Printing moves the voucher numbers on.
#include <filesystem>

#include "report/preview.h"
#include "rt/ini.h"
#include "test_layout.h"
#include "twkap/checks/windows/check_dispatch.h"
#include "twkap/checks/windows/check_windows.h"
#include "twkap/setup/ledger_checks.h"
#include "window_fixture.h"

namespace checks_test {
namespace {

// The real 9020 layout and continuation sheet as the library registered them, taken before any test
// runs: a test of this program may stand its own layout in for them.
CheckLayout realLayout(const char* name) {
  const CheckLayout* real = findCheckLayout(name);
  return real ? *real : CheckLayout{};
}
const CheckLayout kReal9020 = realLayout("PrintAP9020"), kRealSheet = realLayout("PrintAPCheckContinuation");

class RunPaper : public CheckWindows {
 protected:
  bool opened(const std::string& title) const {
    for (const auto& t : drv.opened())
      if (t == title) return true;
    return false;
  }
  static int64_t nextVoucherNumber() {
    for (const auto& g : all<GLMasterRecord>("GLMaster"))
      if (g.Account.str() == "1000") return int64_t(g.NextVoucherNumber.raw() / 1);
    return 0;
  }
  void expectNothingPosted() {
    for (const auto& p : payments()) {
      EXPECT_EQ(p.Posted, 0);
      if (p.HandCheck == 0) {
        EXPECT_EQ(p.CheckNo.str(), "");   // a hand payment carries its own number
      }
    }
    for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
  }
};

// A first number of 0, a routing number whose check digit fails, a check with no amount in words or
// with figures larger than a check holds and a transfer without the company's ACH company id are
// each refused before anything prints, in the words of the entry to change; nothing is printed,
// spoiled or posted.
TEST_F(RunPaper, WhatIsKnownBeforePrintingIsRefusedBeforePrinting) {
  struct Case {
    const char* name;
    std::function<void(RunPaper&)> make;
    std::function<void(ui::Screen&)> type;
    const char* says;
    bool eft = false;
    int answer = 1;   // the answer to what is said (a question's No is 2)
    const char* button = "?OKBUTTON";   // Print Checks, or Print Alignment Check
  };
  auto periods = [](const char* status) {
    return [status](RunPaper& t) {
      t.update<GLFiscalRecord>("GLFiscal", [](GLFiscalRecord&) { return true; }, [status](GLFiscalRecord& f) { f.Status = status; });
    };
  };
  // a laser stock whose print height another station changes while the window shows it
  const auto magneticStock = [](RunPaper& t) {
    t.update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; },
                           [](GLBankRecord& b) { b.CheckFormat = "Magnetic"; });
  };
  const auto heightChangedElsewhere = [this](ui::Screen& s) {
    s.choose("?PRINTHEIGHT", "Highest");
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& r) { r.LaserPrintHeight = 1; });
    drv.answer(1);   // said again as the window closes
  };
  const Case cases[] = {
      {"nothing chosen to print", [](RunPaper&) {}, [](ui::Screen& s) { s.check("?SELECTVENDOR", true); },
       "No Vendors Selected|No vendors have been selected for check printing."},
      {"a period not on file", [](RunPaper&) {}, [](ui::Screen& s) { s.type("?POSTINGFP", "99"); },
       "Invalid Fiscal Period|The selected fiscal period is invalid.  Please Select Another"},
      {"a closed period", periods("C"), [](ui::Screen&) {},
       "Fiscal Period Closed|The selected fiscal period is not open to new transactions.  Please Select Another"},
      {"a locked period", periods("L"), [](ui::Screen&) {},
       "Fiscal Period Closed|The selected fiscal period is not open to new transactions.  Please Select Another"},
      {"a check date before the period, not confirmed", [](RunPaper&) {}, [](ui::Screen& s) { s.type("?CHECKDATE", "1/01/2001"); },
       "Date - Fiscal Period Mismatch|The selected check date does not fall within the |selected fiscal period.  Are you sure you "
       "wish to|proceed?",
       false, 2},
      {"a check date after the period, not confirmed", [](RunPaper&) {}, [](ui::Screen& s) { s.type("?CHECKDATE", "12/31/2098"); },
       "Date - Fiscal Period Mismatch|The selected check date does not fall within the |selected fiscal period.", false, 2},
      {"a hand payment dated before the period, not confirmed",
       [](RunPaper& t) { t.pendingPayment(t.posted({.vendor = 2}, {{5000}}), 5000, 0, 0, "777", rt::date(1, 2, 2001)); },
       [](ui::Screen&) {},
       "Date - Fiscal Period Mismatch|The payment date of one or more hand payments|does not fall within the selected fiscal period.|Are "
       "you sure you wish to proceed?",
       false, 2},
      {"a hand payment dated after the period, not confirmed",
       [](RunPaper& t) { t.pendingPayment(t.posted({.vendor = 2}, {{5000}}), 5000, 0, 0, "778", rt::date(12, 30, 2098)); },
       [](ui::Screen&) {}, "Date - Fiscal Period Mismatch|The payment date of one or more hand payments", false, 2},
      {"first check 0", [](RunPaper&) {}, [](ui::Screen& s) { s.type("?FIRSTCHECK", "0"); },
       "Invalid Check Number|The Number of First Check must be a check number above zero."},
      {"a routing number failing its check digit",
       [](RunPaper& t) {
         t.update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; },
                                [](GLBankRecord& b) { b.ABARouting = "021000022"; });
       },
       [](ui::Screen&) {}, "Invalid Routing Number|The ABA Routing Number 021000022 of checking account 1000 fails its check digit."},
      {"a check language without words",
       [](RunPaper&) { rt::putIni(rt::iniPath("\\TKSetup.ini", IniPath.str()).string(), "Kelvro Tarnwick", "Check Language", "Spanish"); },
       [](ui::Screen&) {}, "Check 1001 is not printed: the Check Language \"Spanish\""},
      {"a transfer without the ACH company id",
       [](RunPaper& t) {
         t.update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ACHCompanyID = ""; });
         t.update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.BankLine1 = "First Quarry Bank"; });
       },
       [](ui::Screen&) {}, "Incomplete ACH Setup|The company's ACH originator is not set up", true},
      {"a transfer from a Canadian bank's account",
       [](RunPaper& t) {
         twkap::Country = "Canada";
         t.update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; }, [](GLBankRecord& b) {
           b.ABARouting = "000400010";
           b.BankLine1 = "First Quarry Bank";
         });
       },
       [](ui::Screen&) {},
       "EFT Payments Cannot Be Sent|The EFT payments of this run cannot be sent from checking account 1000: a bank file is an ACH "
       "file, which only a US bank takes, and the routing number 000400010 of checking account 1000 is not a US bank's (ABA) "
       "routing number but a Canadian bank's institution and transit.|Pay these vendors by check instead",
       true},
      {"a check larger than a check holds",
       [](RunPaper& t) {
         // invoices the posting takes, their credit left unpaid: the vendor owes 6 trillion and 400.00
         const long long sixTrillion = 600000000000000LL;
         t.posted({.vendor = 1}, {{-sixTrillion}});
         t.selected({.vendor = 1}, {{sixTrillion}});
         t.selected({.vendor = 1}, {{sixTrillion}});
       },
       [](ui::Screen&) {},
       "Check 1001 is not printed: it comes to 12,000,000,000,400.00, and a figure of its face or stub (12,000,000,000,400.00) is "
       "more than a check holds (9,999,999,999,999.99). Pay the amount in smaller checks."},
      {"a check of exactly the first figure a check cannot hold",
       [](RunPaper& t) {
         // The case before left the vendor owing 6 trillion: two credits bring its balance below
         // what the posting keeps before the invoices are posted. 400.00 + 6 trillion + (4 trillion
         // - 400.00) is one cent more than a check holds.
         const long long sixTrillion = 600000000000000LL;
         t.posted({.vendor = 1}, {{-sixTrillion}});
         t.posted({.vendor = 1}, {{-sixTrillion}});
         t.selected({.vendor = 1}, {{sixTrillion}});
         t.selected({.vendor = 1}, {{400000000000000LL - 40000}});
       },
       [](ui::Screen&) {},
       "Check 1001 is not printed: it comes to 10,000,000,000,000.00, and a figure of its face or stub (10,000,000,000,000.00) is "
       "more than a check holds (9,999,999,999,999.99)."},
      {"a Missing Accounts account not on file",
       [](RunPaper& t) {
         t.update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.MissingAccountsAccount = "9999"; });
       },
       [](ui::Screen&) {},
       "The ''Missing Accounts'' account specified in your accounting setup screen is not a valid General Ledger account.  This "
       "check run cannot proceed until the situation is remedied."},
      {"a laser print height another station changed while the window showed it",
       magneticStock, heightChangedElsewhere,
       "The laser print height was not saved, and nothing was printed."},
      {"a laser print height another station changed, before an alignment check",
       magneticStock, heightChangedElsewhere,
       "The laser print height was not saved, and nothing was printed.", false, 1, "?ALIGNMENT"},
      {"a first number a payment of the account carries as a transfer's",
       [](RunPaper& t) { t.pendingPayment(t.posted({.vendor = 2}, {{5000}}), 5000, 0, 0, "EFT1001", kToday); },
       [](ui::Screen& s) { s.type("?FIRSTCHECK", "1001"); },
       "Check Number Already Used|Check number 1001 of account 1000 is already used by"},
  };
  const std::string country = twkap::Country.str();
  const std::string missingAccounts = all<SystemsRecord>("Systems").at(0).MissingAccountsAccount.str();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestLayouts layouts;
    int printedPasses = 0;
    registerCheckLayout("PrintAP9020", [&](const CheckLayoutCall& call) {
      ++printedPasses;
      return testLayout(call);
    });
    selected({.vendor = c.eft ? 3u : 1u}, {{40000}}, c.eft ? pay::Eft : pay::CheckRun);
    openingBalances();
    c.make(*this);
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      c.type(s);
      if (std::string(c.name) == "a check language without words" || std::string(c.name) == "a check larger than a check holds" ||
          std::string(c.name) == "a check of exactly the first figure a check cannot hold")
        drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.answer(c.answer);   // the refusal
      s.press(c.button);
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
    EXPECT_TRUE(wasShown(c.says)) << "not said: " << c.says;
    EXPECT_EQ(printedPasses, 0) << "nothing reached a printer";
    expectNothingPosted();
    EXPECT_EQ(nextCheckNumber(), 1001) << "no number was spent";
    EXPECT_TRUE(all<APCHistRecord>("APCHist").empty());
    // the next test case starts from a company as it was
    rt::putIni(rt::iniPath("\\TKSetup.ini", IniPath.str()).string(), "Kelvro Tarnwick", "Check Language", "English");
    twkap::Country = country;
    update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; }, [](GLBankRecord& b) {
      b.ABARouting = "021000021";
      b.CheckFormat = "";
    });
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [&](SystemsRecord& s) {
      s.ACHCompanyID = "1234567890";
      s.LaserPrintHeight = 0;
      s.MissingAccountsAccount = missingAccounts;
    });
    periods("O")(*this);
    ASSERT_TRUE(pay::deselectAll(pay::openInvoiceIds()));
  }
}

// A vendor whose check would come to less than zero is left out of the run and named, each on a
// line of its own after an empty line, before anything prints; a list longer than the message holds
// is cut at its 500th character.
TEST_F(RunPaper, AVendorWhoseCheckComesBelowZeroIsNamedAndLeftOut) {
  const std::string head = "Some invoices which were selected for payment will not be paid during this check run.  This is because "
                           "the total amount of the check would turn out to be less than zero.  Below is a list of the vendors that "
                           "will be skipped.|";
  // a name as long as the list writes it
  auto longName = [](char letter) { return std::string("Negative Vendor ") + letter + ", Quarry Hill Sand"; };
  struct Case {
    const char* name;
    std::vector<uint32_t> credits;   // vendors given a credit alone
    bool longNames;                  // vendors 2 to 6 named "Negative Vendor A ..." to "... E" first
    std::string says;                // the message whole
  };
  std::string five = head;
  for (char letter : {'A', 'B', 'C', 'D', 'E'}) five += "|          " + longName(letter) + " - -$25.00";
  const Case cases[] = {
      {"one vendor", {2}, false, head + "|          Vendor 2 - -$25.00"},
      {"five vendors, past the message's room", {3, 4, 5, 6}, true, five.substr(0, 500)},
  };
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.longNames) {
      for (uint32_t v : {2u, 3u}) vendor(v, [&](APVendorRecord& r) { r.VendorName = longName(char('A' + v - 2)); });
      for (uint32_t v : {4u, 5u, 6u}) {
        // two more vendors, on file as the company's first ones are
        APVendorRecord r;
        r.VendorID = v;
        r.VendorName = longName(char('A' + v - 2));
        r.Active = 1;
        put("APVendor", r);
      }
    }
    for (uint32_t v : c.credits) selected({.vendor = v}, {{-2500}});   // a credit alone
    openingBalances();
    const std::size_t before = drv.shown().size();
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      EXPECT_EQ(s.rows("?LIST1").size(), 1u) << "the credits' checks are not offered";
      drv.answer(1);   // "Negative Payments Found"
      drv.onOpen("Switch to Check Stock!", [&](ui::Screen& p) {
        std::vector<std::string> said;
        for (std::size_t k = before; k < drv.shown().size(); ++k)
          if (drv.shown()[k].rfind("message|Negative Payments Found|", 0) == 0) said.push_back(drv.shown()[k]);
        EXPECT_EQ(said, std::vector<std::string>{"message|Negative Payments Found|" + c.says})
            << "the vendors and the amounts, as the overdraft warning writes them";
        drv.answer(1);   // cancel the run: Yes
        p.press("?CANCEL");
      });
      s.press("?OKBUTTON");
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
    for (const auto& p : payments()) EXPECT_EQ(p.CheckNo.str(), "");
    for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
  }
}

// A PDF of the checks written from the previewer is the checks sent to a file: the run does not say
// they were only shown, and asks whether they printed properly as after printing.
TEST_F(RunPaper, AChecksPdfWrittenFromThePreviewerCountsAsSentToAFile) {
  ASSERT_TRUE(kReal9020 && kRealSheet);
  registerCheckLayout("PrintAP9020", kReal9020);
  registerCheckLayout("PrintAPCheckContinuation", kRealSheet);
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ConfirmPrinting = 1; });
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  const std::string pdf = (std::filesystem::path(path()).parent_path() / "checks-from-preview.pdf").string();
  PreviewChecks = 1;
  // The PDF button asks for the file over the preview, as every report's does: a cancelled file
  // dialog leaves the preview open, and the button pressed again writes the file.
  report::setPreviewHook([](report::PreviewControl& c) {
    c.press("Generate PDF File");   // its file dialog cancelled: the preview stays
    c.press("Generate PDF File");
  });
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answerFile("");                              // asked over the preview, cancelled
    drv.answerFile(pdf);                             // asked again, the file
    drv.answer(std::string("&No"));                 // "View PDF?"
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    drv.answer(1);                                   // "Did all checks print properly?" Yes
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);                                   // posted
    s.press("?OKBUTTON");
  });
  CheckOptions();
  report::setPreviewHook(nullptr);
  PreviewChecks = 0;
  EXPECT_TRUE(std::filesystem::exists(pdf)) << "the PDF was written";
  EXPECT_FALSE(wasShown("shown but not sent")) << ::testing::PrintToString(drv.shown());
  EXPECT_TRUE(wasShown("Did all checks print properly?"));
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001"}));
}

// A continuation sheet that did not reach a printer or a file (only shown in the previewer, cancelled
// in its print dialog, or failed) is said before the run posts, and printed again on the user's word,
// Yes being the question's default; No leaves it as it is and the run posts. A preview's sheet is
// only shown, and nothing is asked of it.
TEST_F(RunPaper, AContinuationSheetOnlyShownIsSaidBeforeTheRunPosts) {
  struct Case {
    const char* name;
    std::function<void(CheckLayoutResult&)> first;   // what became of the sheet the first time
    const char* says;                                 // "" when nothing is asked
    int again;                                        // "Print the continuation sheet again?": 1 Yes, 2 No, 0 Enter
    int sheets;                                       // the sheets printed
    bool preview = false;
  };
  auto onlyShown = [](CheckLayoutResult& r) {
    r.notPrinted = true;   // the previewer was closed without Print
    r.reachedOutput = false;
  };
  const Case cases[] = {
      {"only shown, printed again", onlyShown,
       "Stub Continuation|The stub continuation sheet was shown but not sent to a printer or a file.", 1, 2},
      {"only shown, not printed again", onlyShown,
       "Stub Continuation|The stub continuation sheet was shown but not sent to a printer or a file.", 2, 1},
      {"cancelled, Enter prints it again", [](CheckLayoutResult& r) { r.cancelled = true; },
       "Stub Continuation|The stub continuation sheet was cancelled.|Its lines are not on the checks' stubs.||Print the continuation "
       "sheet again?",
       0, 2},
      {"failed, Enter prints it again", [](CheckLayoutResult& r) { r.problem = "The printer is out of paper."; },
       "Stub Continuation|The stub continuation sheet was not printed: The printer is out of paper.|Its lines are not on the checks' "
       "stubs.",
       0, 2},
      {"a preview's sheet, only shown", onlyShown, "", 0, 1, true},
  };
  std::set<std::string> posted;
  int64_t check = 1001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestLayouts layouts;
    int sheets = 0;
    registerCheckLayout("PrintAPCheckContinuation", [&](const CheckLayoutCall& call) {
      CheckLayoutResult r = testContinuation(call);
      if (++sheets == 1) c.first(r);
      return r;
    });
    for (int k = 0; k < 18; ++k) selected({.vendor = 1}, {{1000 + k}});
    openingBalances();
    const std::size_t before = drv.shown().size();
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      if (c.preview) {
        drv.answer(1);   // "The checks were previewed ..."
        s.press("?PREVIEW");
        s.press("?CANCELBUTTON");
        return;
      }
      drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      if (c.again)
        drv.answer(c.again);   // what became of the sheet: print it again?
      else
        drv.answerEnter();
      drv.answer(1);   // posted
      s.press("?OKBUTTON");
    });
    CheckOptions();
    const std::vector<std::string> told(drv.shown().begin() + long(before), drv.shown().end());
    bool asked = false;
    for (const auto& m : told) asked = asked || m.find("Print the continuation sheet again?") != std::string::npos;
    EXPECT_EQ(asked, *c.says != 0) << ::testing::PrintToString(told);
    if (*c.says) {
      EXPECT_TRUE(wasShown(c.says)) << ::testing::PrintToString(told);
    }
    EXPECT_EQ(sheets, c.sheets);
    if (c.preview) {
      EXPECT_EQ(nextCheckNumber(), check) << "a preview spends no number";
      continue;
    }
    posted.insert(std::to_string(check++));
    EXPECT_EQ(postedCheckNumbers(), posted);
    EXPECT_EQ(nextCheckNumber(), check);
  }
}

// Checks only shown in the previewer (closed without Print) reached no printer: the run asks whether
// they printed, whatever Confirm Printing says; No opens the reprint window, whose Undo leaves the run
// pending with no number spent; Yes posts it on the user's word. Yes, or No and "Continue Without
// Reprinting", and then the run cancelled at the plain-paper prompt: on the user's word the checks
// reached paper, so they are kept as spoiled and their numbers never print again.
TEST_F(RunPaper, ChecksOnlyShownArePostedOnlyOnTheUsersWord) {
  struct Case {
    const char* name;
    int answer;                  // "Did all checks print properly?"
    const char* reprint;         // the button pressed in "Reprint Checks" after No
    bool cancelAtPlainPaper;     // "Cancel Check Run" at "Switch to Plain Paper!"
    const char* spoiled;         // the check kept as spoiled ("": none)
    int64_t next;                // the account's next check number afterwards
  };
  const Case cases[] = {
      {"No, Undo", 2, "?CANCEL", false, "", 1001},
      {"Yes", 1, nullptr, false, "", 1002},
      {"Yes, then cancelled at the plain paper", 1, nullptr, true, "1002", 1003},
      {"No, continued without reprinting, then cancelled at the plain paper", 2, "?CONTINUE", true, "1003", 1004},
  };
  for (const Case& c : cases) {
    const int answer = c.answer;
    SCOPED_TRACE(c.name);
    TestLayouts layouts;
    registerCheckLayout("PrintAP9020", [](const CheckLayoutCall& call) {
      CheckLayoutResult r = testLayout(call);
      r.notPrinted = true;   // the previewer was closed without Print
      return r;
    });
    if (c.reprint || c.cancelAtPlainPaper) selected({.vendor = 1}, {{40000}});
    openingBalances();
    const bool posts = answer == 1 && !c.cancelAtPlainPaper;
    const std::size_t before = drv.shown().size();
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.answer(1);        // "The checks were shown but not sent to a printer or a file."
      drv.answer(answer);   // "Did all checks print properly?"
      if (c.reprint) drv.onOpen("Reprint Checks", [&](ui::Screen& r) { r.press(c.reprint); });
      if (c.cancelAtPlainPaper) {
        drv.onOpen("Switch to Plain Paper!", [&](ui::Screen& p) {
          drv.answer(1);   // "Do you really want to cancel the check run?" Yes
          drv.answer(1);   // "Spoiled Checks"
          p.press("?CANCEL");
        });
      } else if (posts) {
        drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
        drv.answer(1);   // posted
      }
      s.press("?OKBUTTON");
      if (!posts) s.press("?CANCELBUTTON");
    });
    CheckOptions();
    EXPECT_TRUE(wasShown("Check Printing|The checks were shown but not sent to a printer or a file."));
    EXPECT_TRUE(wasShown("Did all checks print properly?"));
    const std::vector<std::string> told(drv.shown().begin() + long(before), drv.shown().end());
    bool spoiled = false;
    for (const auto& m : told)
      spoiled = spoiled || m == std::string("message|Spoiled Checks|Nothing was posted. The checks printed in this run (") + c.spoiled +
                                    ") are recorded as spoiled: destroy them; the next run starts past their numbers.";
    bool anySpoiled = false;
    for (const auto& m : told) anySpoiled = anySpoiled || m.find("Spoiled Checks") != std::string::npos;
    EXPECT_EQ(anySpoiled, *c.spoiled != 0) << ::testing::PrintToString(told);
    EXPECT_EQ(spoiled, *c.spoiled != 0) << ::testing::PrintToString(told);
    EXPECT_EQ(nextCheckNumber(), c.next) << "a number that reached paper is never printed again; one that did not is not spent";
    if (answer == 2 && !c.cancelAtPlainPaper) {
      expectNothingPosted();
    } else if (c.cancelAtPlainPaper) {
      std::set<std::string> marks;   // each payment's mark and number
      for (const auto& p : payments()) marks.insert(std::to_string(p.Posted) + " " + p.CheckNo.str());
      EXPECT_EQ(marks, (std::set<std::string>{"1 1001", "0 "})) << "the run before posted; this run's payments wait again";
      for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
    } else {
      EXPECT_EQ(postedCheckNumbers(), std::set<std::string>{"1001"});
      for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
    }
  }
}

// A run cancelled after its checks printed (the plain-paper prompt's "Cancel Check Run", or Undo in
// the reprint window) posts nothing, and keeps the printed numbers as spoiled: the next run starts
// past them, so no number reaches paper twice.
TEST_F(RunPaper, ACheckRunCancelledAfterPrintingSpoilsItsNumbers) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{58212}});
  selected({.vendor = 2}, {{10000}});
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?FIRSTCHECK"), "1001");
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [&](ui::Screen& p) {
      drv.answer(2);   // "Do you really want to cancel the check run?" No: the prompt stays
      p.press("?CANCEL");
      EXPECT_FALSE(p.manager().closing());
      EXPECT_TRUE(wasShown("Confirm Cancel|Do you really want to cancel the check run?"));
      drv.answer(1);   // Yes
      drv.answer(1);   // "Spoiled Checks"
      p.press("?CANCEL");
    });
    s.press("?OKBUTTON");
    EXPECT_EQ(s.rows("?LIST1").size(), 2u) << "the checks are listed again to be printed";
    EXPECT_EQ(s.text("?FIRSTCHECK"), "1003") << "the next run starts past the spoiled numbers";
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(wasShown("Spoiled Checks|Nothing was posted. The checks printed in this run (1001, 1002) are recorded as spoiled"));
  expectNothingPosted();
  EXPECT_EQ(nextCheckNumber(), 1003);
  EXPECT_EQ(all<APCHistRecord>("APCHist").size(), 2u) << "the spoiled checks are kept";
  // the next run prints 1003 and 1004
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);
    s.press("?OKBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1003", "1004"}));
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

// A run of a check and a transfer prints in two passes, the checks first. A pass failing after the
// checks' pass printed (the transfers' pass, or the checks' own pages not matching its checks) leaves
// the printed check spent: it is kept as spoiled, the next run starts past it, and the failure does
// not say the checks still wait to be printed. A failure before any check reached paper (the checks'
// pass refused, or its checks only shown before the transfers' pass failed) spends no number, nor
// does a preview whose pages do not match its checks. A checks' pass cancelled at its print dialog
// says nothing and spends no number.
TEST_F(RunPaper, APassThatFailsAfterTheChecksPrintedSpoilsTheirNumbers) {
  struct Case {
    const char* name;
    std::string failingPass;   // the pass whose printing fails
    bool pagesLost;            // the failing pass printed, then its PDF did not match its checks
    bool checksOnlyShown;      // the checks' pass was shown, never sent to a printer or a file
    bool spoiled;              // the run's check kept as spoiled
    const char* check;         // the run's check number (a spoiled one moves the next run past it)
    int64_t next;              // the account's next check number afterwards
    bool preview = false;      // Preview instead of OK
    bool cancelled = false;    // the failing pass is cancelled at its print dialog
  };
  const Case cases[] = {
      {"the checks' pass fails", "Checks", false, false, false, "1001", 1001},
      {"the transfers' pass fails after the checks were only shown", "Vouchers", false, true, false, "1001", 1001},
      {"the transfers' pass fails after the checks printed", "Vouchers", false, false, true, "1001", 1002},
      {"the checks' pass printed and its pages do not match its checks", "Checks", true, false, true, "1002", 1003},
      {"a preview whose pages do not match its checks", "Checks", true, false, false, "1003", 1003, true},
      {"the checks' pass is cancelled at its print dialog", "Checks", false, false, false, "1003", 1003, false, true},
  };
  update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.BankLine1 = "First Quarry Bank"; });
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 3}, {{7000}}, pay::Eft);
  openingBalances();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestLayouts layouts;
    registerCheckLayout("PrintAP9020", [&](const CheckLayoutCall& call) {
      CheckLayoutResult r = testLayout(call);
      if (call.run.PrintPass == "Checks" && c.checksOnlyShown) {
        r.notPrinted = true;
        r.reachedOutput = false;
      }
      if (call.run.PrintPass != c.failingPass) return r;
      if (c.cancelled) r.cancelled = true;
      else if (c.pagesLost) std::filesystem::remove(call.pdfFile);
      else r.problem = "The printer is out of paper.";
      return r;
    });
    const std::size_t before = drv.shown().size();
    const std::size_t kept = all<APCHistRecord>("APCHist").size();
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      if (!c.preview) drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      if (c.failingPass == "Vouchers")
        drv.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) {
          v.choose("?VOUCHERPAPER", 2);   // blank paper
          v.type("?VOUCHERNUMBER", "5001");
          v.press("?CONTINUE");
        });
      if (!c.cancelled) drv.answer(1);   // the failure
      if (c.spoiled) drv.answer(1);   // "Spoiled Checks"
      s.press(c.preview ? "?PREVIEW" : "?OKBUTTON");
      EXPECT_EQ(s.rows("?LIST1").size(), 2u) << "the checks are listed again";
      s.press("?CANCELBUTTON");
    });
    CheckOptions();
    const std::vector<std::string> told(drv.shown().begin() + long(before), drv.shown().end());
    bool spoiled = false, failureTold = false, stillWaiting = false;
    for (const auto& m : told) {
      spoiled = spoiled ||
                m.rfind(std::string("message|Spoiled Checks|Nothing was posted. The checks printed in this run (") + c.check, 0) == 0;
      if (m.rfind("message|Check Printing|", 0) != 0) continue;
      failureTold = failureTold || m.find(c.pagesLost ? "page(s) for 1 check(s)" : "The printer is out of paper.") != std::string::npos;
      stillWaiting = stillWaiting || m.find("Nothing was recorded or posted: the checks are still waiting to be printed.") != std::string::npos;
    }
    EXPECT_EQ(spoiled, c.spoiled) << ::testing::PrintToString(told);
    EXPECT_EQ(failureTold, !c.cancelled) << ::testing::PrintToString(told);
    EXPECT_EQ(stillWaiting, !c.spoiled && !c.cancelled) << "a failure after printing never says the checks still wait" << ::testing::PrintToString(told);
    expectNothingPosted();
    EXPECT_EQ(nextCheckNumber(), c.next);
    EXPECT_EQ(all<APCHistRecord>("APCHist").size() > kept, c.spoiled) << "the printed check is kept";
  }
}

// A checks' pass whose PDF cannot be written prints nothing: the print dialog is never asked, the
// failure is told, and the run's numbers stay free for the next run.
TEST_F(RunPaper, AChecksPassWhosePdfCannotBeWrittenPrintsNothing) {
  ASSERT_TRUE(kReal9020);
  TestLayouts layouts;
  registerCheckLayout("PrintAP9020", [](const CheckLayoutCall& call) {
    std::filesystem::create_directories(std::filesystem::path(call.pdfFile) / "held");   // the PDF's name taken by a folder
    CheckLayoutResult r = kReal9020(call);
    std::filesystem::remove_all(call.pdfFile);
    return r;
  });
  selected({.vendor = 1}, {{40000}});
  openingBalances();
  const std::string printer = ui::currentPrinter();
  ui::setCurrentPrinter("");   // printing would ask where the checks go
  const auto preview = PreviewChecks;
  PreviewChecks = 0;           // straight to the printer
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Printing Report", [](ui::Screen&) {});   // the pass's progress window
    drv.answer(1);   // the failure
    s.press("?OKBUTTON");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  ui::setCurrentPrinter(printer);
  PreviewChecks = preview;
  EXPECT_TRUE(wasShown("Check Printing|The check PDF could not be written: ")) << ::testing::PrintToString(drv.shown());
  EXPECT_TRUE(wasShown("Nothing was recorded or posted: the checks are still waiting to be printed."));
  expectNothingPosted();
  EXPECT_EQ(nextCheckNumber(), 1001) << "no number spent";
  EXPECT_EQ(count<APCHistRecord>("APCHist"), 0);
}

// A run refused at posting after its checks printed (a ledger check group saved on one of its numbers
// at another station meanwhile) says why and posts nothing, never that it posted; its printed checks
// are kept as spoiled, and the next run starts past them.
TEST_F(RunPaper, ARunRefusedAtPostingKeepsItsPrintedChecksAsSpoiled) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Switch to Plain Paper!", [&](ui::Screen& p) {
      EXPECT_EQ(ledgerGroupCheck("1002", kToday), "");   // saved in Setup at another station
      p.press("?CONTINUE");
    });
    drv.answer(1);   // "Posting Not Done"
    drv.answer(1);   // "Spoiled Checks"
    s.press("?OKBUTTON");
    EXPECT_EQ(s.rows("?LIST1").size(), 2u) << "the checks are listed again to be printed";
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(wasShown("message|Posting Not Done|Check number 1002 of account 1000 is already used by the check of ledger check group"))
      << ::testing::PrintToString(drv.shown());
  EXPECT_TRUE(wasShown("Spoiled Checks|Nothing was posted. The checks printed in this run (1001, 1002) are recorded as spoiled"))
      << ::testing::PrintToString(drv.shown());
  EXPECT_FALSE(wasShown("posted in journal"));
  expectNothingPosted();
  EXPECT_EQ(nextCheckNumber(), 1003) << "the spoiled numbers are never printed again";
}

// "Switch to Check Stock!" opens over the list of the checks it is about to print, and a run of
// transfers only asks for no check stock.
TEST_F(RunPaper, ThePaperPromptsShowTheRunsChecksAndATransfersOnlyRunAsksForNoCheckStock) {
  TestLayouts layouts;
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [&](ui::Screen& p) {
      EXPECT_EQ(s.text("?TOTALCHECKS"), "Checks to be Printed: 2") << "the list is not emptied before the answer";
      EXPECT_EQ(s.rows("?LIST1").size(), 2u);
      drv.answer(1);
      p.press("?CANCEL");
    });
    s.press("?OKBUTTON");
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  expectNothingPosted();
  ASSERT_TRUE(pay::deselectAll(pay::openInvoiceIds()));
  update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.BankLine1 = "First Quarry Bank"; });
  selected({.vendor = 3}, {{7000}}, pay::Eft);
  const size_t before = drv.opened().size();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) {
      v.choose("?VOUCHERPAPER", 2);   // blank paper
      v.type("?VOUCHERNUMBER", "5001");
      v.press("?CONTINUE");
    });
    drv.answer(1);   // posted
    s.press("?OKBUTTON");
  });
  CheckOptions();
  const auto titles = drv.opened();
  EXPECT_EQ(std::count(titles.begin() + long(before), titles.end(), std::string("Switch to Check Stock!")), 0);
  EXPECT_EQ(postedCheckNumbers(), std::set<std::string>{"EFT5001"});
}

// With Confirm Printing set in the company's settings: "Did all checks print properly?", No, the
// "Reprint Checks" window reprints the range after the last good check on the next blank forms, and
// the posted run moves the account's next check and voucher numbers past every number used, the
// good voucher's included.
TEST_F(RunPaper, TheReprintLoopMovesTheNextCheckAndVoucherNumbersOn) {
  TestLayouts layouts;
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ConfirmPrinting = 1; });
  update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.BankLine1 = "First Quarry Bank"; });
  selected({.vendor = 1}, {{40000}});
  selected({.vendor = 2}, {{25000}});
  selected({.vendor = 3}, {{7000}}, pay::Eft);
  openingBalances();
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) {
      v.choose("?VOUCHERPAPER", 2);
      v.type("?VOUCHERNUMBER", "5101");
      v.press("?CONTINUE");
    });
    drv.answer(2);   // "Did all checks print properly?" No
    drv.onOpen("Reprint Checks", [](ui::Screen& r) {
      EXPECT_EQ(r.rows("?LIST1").size(), 3u);
      r.type("?LASTGOODCHECK", "1001");   // 1002 jammed
      r.type("?NEXTBLANKCHECK", "1005");
      r.press("?REPRINT");
    });
    drv.answer(1);   // the second time: Yes
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);   // posted
    s.press("?OKBUTTON");
  });
  CheckOptions();
  EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001", "1005", "EFT5101"}));
  EXPECT_EQ(nextCheckNumber(), 1006);
  EXPECT_EQ(nextVoucherNumber(), 5102) << "the voucher used moves the voucher numbers on";
  for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
}

// Reprint Now never prints a check on a number another check of the account holds: a hand check
// of payment selection (1005), the check of a ledger check group (1006), or a check of this run
// that printed properly (1003; an EFT voucher printed on check stock holds its form's number too, and
// takes a form when it is reprinted, where one on blank paper takes none).
// Each is named in the "Reprint Checks" window before anything prints again, the window stays for
// another number, and the run posts on free numbers only; a check reprinted on the form just before
// a hand check's number (1004) is taken at once, the numbers after the forms reprinted not looked at.
TEST_F(RunPaper, ReprintNowNeverTakesANumberAnotherCheckHolds) {
  struct Case {
    const char* name;
    bool individual;   // reprint checks chosen one by one, else the range after the last good check
    const char* refused;   // nullptr: the first number typed is free
    const char* holder;
    std::set<std::string> posted;
    int64_t next;   // the account's next check number after the run
    int voucherPaper = 0;   // 0: the third vendor is paid by check; 1, 2: by EFT, its voucher on check stock, on blank paper (5101)
    const char* free = "1007";
    int row = 2;   // the row reprinted one by one: 2 is check 1002
    int voucherRow = 0;   // 3: the voucher is reprinted with it
  };
  const Case cases[] = {
      {"a range onto a hand check's number", false, "1004", "Check number 1005 of account 1000 is already used by another payment",
       {"1001", "1005", "1007", "1008"}, 1009},
      {"a range onto a ledger group's number", false, "1006",
       "Check number 1006 of account 1000 is already used by the check of ledger check group", {"1001", "1005", "1007", "1008"}, 1009},
      {"a check onto a check of the run that printed properly", true, "1003",
       "Check number 1003 of account 1000 is already used by a check of this run that printed properly", {"1001", "1003", "1005", "1007"},
       1008},
      {"a check onto a ledger group's number", true, "1006",
       "Check number 1006 of account 1000 is already used by the check of ledger check group", {"1001", "1003", "1005", "1007"}, 1008},
      {"a check onto the form just before a hand check's number", true, nullptr, "", {"1001", "1003", "1004", "1005"}, 1005, 0, "1004"},
      {"a check onto an EFT voucher of the run printed properly on check stock", true, "1003",
       "Check number 1003 of account 1000 is already used by a check of this run that printed properly",
       {"1001", "1005", "1007", "EFT1003"}, 1008, 1},
      {"an EFT voucher on check stock onto a hand check's number", true, "1005",
       "Check number 1005 of account 1000 is already used by another payment", {"1001", "1002", "1005", "EFT1007"}, 1008, 1, "1007", 3},
      {"a check and a voucher on blank paper onto the form just before a hand check's number", true, nullptr, "",
       {"1001", "1004", "1005", "EFT5102"}, 1005, 2, "1004", 2, 3},
  };
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.ConfirmPrinting = 1; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"APInvPmt", "APInvPmB", "APInvB", "APDetB", "APDetPmB", "APBatch", "APInv", "APDetail", "APDetPmt", "GLTrans",
                          "APCHist", "GLTransGroup", "GLTransB"})
      db_.RemoveFile(f);
    update<GLMasterRecord>("GLMaster", [](GLMasterRecord& g) { return g.Account.str() == "1000"; },
                           [](GLMasterRecord& g) { g.NextCheckNumber = rt::Decimal(1001LL); });
    TestLayouts layouts;
    // 1005: an invoice paid by hand check in payment selection
    const uint32_t byHand = posted({.vendor = 2}, {{30000}});
    pay::PayValues hand;
    hand.kind = pay::HandCheck;
    hand.handCheckNumber = "1005";
    hand.handCheckAccount = "1000";
    hand.handCheckDate = kToday;
    script.answers = {1};
    ASSERT_TRUE(pay::selectInvoice(script, byHand, hand).done);
    // 1006: the check of a ledger check group, saved as Setup saves it
    ASSERT_EQ(ledgerGroupCheck("1006", kToday), "");
    for (uint32_t v : {1u, 2u}) selected({.vendor = v}, {{10000 * v}});
    if (c.voucherPaper) {
      update<GLBankRecord>("GLBank", [](GLBankRecord&) { return true; }, [](GLBankRecord& b) { b.BankLine1 = "First Quarry Bank"; });
      selected({.vendor = 3}, {{30000}}, pay::Eft);
    } else {
      selected({.vendor = 3}, {{30000}});
    }
    openingBalances();
    const std::size_t before = drv.shown().size();
    drv.onOpen("Check Printing", [&](ui::Screen& s) {
      drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      // the vouchers' paper is asked again when a voucher is reprinted
      for (int i = 0; c.voucherPaper && i < (c.row == 3 || c.voucherRow == 3 ? 2 : 1); ++i)
        drv.onOpen("Electronic Funds Transfer Vouchers", [&, i](ui::Screen& v) {
          v.choose("?VOUCHERPAPER", c.voucherPaper);
          if (c.voucherPaper == 2) v.type("?VOUCHERNUMBER", i ? "5102" : "5101");
          v.press("?CONTINUE");
        });
      drv.answer(2);   // "Did all checks print properly?" No
      drv.onOpen("Reprint Checks", [&](ui::Screen& r) {
        ASSERT_EQ(r.rows("?LIST1").size(), 3u);   // 1001, 1002, 1003
        const std::string entry = c.individual ? "?NEXTBLANKCHECK:2" : "?NEXTBLANKCHECK";
        if (c.individual) {
          r.choose("?REPRINTTYPE", 2);   // "&Individual Checks"
          if (c.voucherRow) r.doubleClick("?LIST1", c.voucherRow);
          r.doubleClick("?LIST1", c.row);
        } else {
          r.type("?LASTGOODCHECK", "1001");   // 1002 jammed, 1003 after it
        }
        if (c.refused) {
          r.type(entry, c.refused);
          drv.answer(1);   // "Cannot Continue"
          r.press("?REPRINT");
          EXPECT_EQ(r.title(), "Reprint Checks") << "the window stays for another number";
        }
        r.type(entry, c.free);
        r.press("?REPRINT");
      });
      drv.answer(1);   // the second time: Yes
      drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.answer(1);   // posted
      s.press("?OKBUTTON");
    });
    CheckOptions();
    const std::vector<std::string> told(drv.shown().begin() + long(before), drv.shown().end());
    bool named = false;
    for (const auto& m : told)
      named = named || (c.refused ? m.find(c.holder) != std::string::npos : m.find("already used") != std::string::npos);
    EXPECT_EQ(named, c.refused != nullptr) << "the number's holder is named before anything prints again, and only then";
    for (const auto& m : told) EXPECT_EQ(m.find("nothing was posted"), std::string::npos) << m;
    EXPECT_EQ(postedCheckNumbers(), c.posted);
    EXPECT_EQ(nextCheckNumber(), c.next);
    for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
  }
}

}  // namespace
}  // namespace checks_test

namespace checks_test {
namespace {

// Print Alignment Check prints the sample on the chosen stock as check 99999, to the printer, moves
// nothing on file, and "Increase Check Number?" Yes starts the run on the next number no other check
// of the account holds: the form after 1001 is 1002, the check of a ledger check group, so the run
// starts on 1003; with the checking account left blank it is the next form's number. A sample that
// failed is said as its printing said it, one whose print dialog was cancelled is not. A sample
// printed after the run's checks were shown on screen is a sample as any other: it carries its MICR line.
TEST_F(RunPaper, AnAlignmentCheckMovesTheFirstNumberPastNumbersOtherChecksHold) {
  std::vector<std::string> printed;
  std::string failure;      // what the printing of the sample answers
  bool cancelled = false;
  const uint8_t preview = PreviewChecks;
  PreviewChecks = 0;   // the user's option: check runs go to the printer, not to the preview first
  TestLayouts layouts;
  registerCheckLayout("PrintAP9020", [&](const CheckLayoutCall& call) {
    if (!call.run.AlignmentCheck) return testLayout(call);   // the run's checks shown before a sample
    EXPECT_EQ(call.output, Output::Printer) << "the sample goes to the printer, not to the previewer";
    for (const auto& r : call.run.PrintRecords)
      printed.push_back(r.CheckNumber.str() + " " + r.Type.str() + (rt::clip(r.MICRLine.str()).empty() ? " without its MICR line" : ""));
    CheckLayoutResult r = testLayout(call);
    r.problem = failure;
    r.cancelled = cancelled;
    return r;
  });
  update<GLMasterRecord>("GLMaster", [](GLMasterRecord& g) { return g.Account.str() == "1000"; },
                         [](GLMasterRecord& g) { g.NextCheckNumber = rt::Decimal(1001LL); });
  ASSERT_EQ(ledgerGroupCheck("1002", kToday), "");
  selected({.vendor = 1}, {{10000}});
  openingBalances();
  struct Case {
    int answer;   // "Do you wish to increase the Next Available Check Number by 1?"
    const char* first;
    const char* account = nullptr;   // typed into the checking account before, when not null
    const char* failure = "";        // the sample failed: said as its printing said it
    bool cancelled = false;          // the sample's print dialog cancelled: nothing said
    bool shownFirst = false;         // the run's checks shown on screen before the sample: the window takes
                                     // the account's next number again
  } cases[] = {{2, "1001"}, {1, "1003"}, {1, "1004"},
               {1, "1005", ""},   // without an account: the next form
               {2, "1005", nullptr, "The printer is out of paper."},
               {2, "1005", nullptr, "", true},
               {1, "1003", nullptr, "", false, true}};
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    EXPECT_EQ(rt::clip(s.text("?FIRSTCHECK")), "1001");
    for (const Case& c : cases) {
      drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
      drv.onOpen("Switch to Plain Paper?", [](ui::Screen& p) {
        EXPECT_TRUE(p.hidden("?CANCEL")) << "after a sample check there is no run to cancel";
        p.press("?CONTINUE");
      });
      if (c.account) s.type("?ACCOUNTFIELD", c.account);
      if (c.shownFirst) {
        s.type("?ACCOUNTFIELD", "1000");
        drv.answer(1);   // nothing was printed, recorded or posted
        s.press("?PREVIEW");
      }
      failure = c.failure;
      cancelled = c.cancelled;
      if (*c.failure) drv.answer(1);   // the failure
      drv.answer(c.answer);
      const std::size_t before = drv.shown().size();
      s.press("?ALIGNMENT");
      std::vector<std::string> said;
      for (std::size_t k = before; k < drv.shown().size(); ++k)
        if (drv.shown()[k].rfind("message|Check Printing|", 0) == 0) said.push_back(drv.shown()[k]);
      EXPECT_EQ(said, *c.failure ? std::vector<std::string>{std::string("message|Check Printing|") + c.failure}
                                 : std::vector<std::string>());
      EXPECT_EQ(rt::clip(s.text("?FIRSTCHECK")), c.first);
    }
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  PreviewChecks = preview;
  EXPECT_EQ(printed, (std::vector<std::string>(7, "99999 A"))) << "each sample is check 99999, with its MICR line";
  EXPECT_EQ(nextCheckNumber(), 1001) << "the window's number only: nothing is stored";
  for (const auto& p : payments()) EXPECT_EQ(p.CheckNo.str(), "");
}

}  // namespace
}  // namespace checks_test
