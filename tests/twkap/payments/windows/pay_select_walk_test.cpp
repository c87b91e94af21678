// What the payment selection list shows of each invoice and vendor: the dates, the mark of a partly
// paid invoice, the EFT mark, the limits, and the invoice the vendor form asks for.
#include <cstdlib>

#include <unistd.h>

#include <filesystem>

#include "help_pages.h"
#include "company_setup.h"
#include "fixture.h"
#include "refusals.h"
#include "rt/datetime.h"
#include "rt/ini.h"
#include "suite/kits.h"
#include "twkap/payments/windows/payment_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/services.h"
#include "offscreen.h"

namespace payments_test {
namespace {

// Drives the Invoice Payment Selection window offscreen over invoices, vendors and limits stored
// beforehand, and checks what the list shows, what searching and selecting do, and what closing
// leaves in the store. Each test queues a handler with drv.onOpen and then calls APPaySelect,
// which runs the handler on the opened screen; the handler closes the window, so the checks after
// the call see what closing wrote. Answers to messages and menus are queued before the step that
// brings them up. The window also reads globals such as DecimalVariable, PreserveWindowLocations
// and IniPath, which a test sets before opening and puts back afterwards. Columns and rows are
// counted from 1, and amounts are whole cents, so 10000 is 100.00.
constexpr int kRec = 3, kInvoiceNo = 7, kInvoiceDate = 8, kDue = 9, kDiscountDate = 10, kEftIcon = 6;

// Fixture that adds a ui::Driver to the payment company of PayCompany. The driver holds the queued
// window handlers and answers and records the messages and menus shown, so one driver serves all
// the openings of a test.
class ListWalk : public PayCompany {
 protected:
  // The globals reset here outlive a test, so a request, a report limit or a preserved-positions
  // flag left by the test before would otherwise reach the window at its first opening. The base
  // set-up runs first, because the later steps work on its company.
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PayCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    // PayMOD carries the kind of payment from one selection to the next; without the reset a hand
    // check chosen in another test would carry over into the selections made here.
    pay::PayMOD() = {};
    GlobalReportLimit = 0;
    DecimalVariable = 0;
  }
  // Driver problems are only collected while a window runs and become test failures here. A
  // handler still pending means its expectations never ran, which would otherwise pass unnoticed.
  void TearDown() override {
    DecimalVariable = 0;
    GENERIC = 0;
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PayCompany::TearDown();
  }
  // A pending payment saved at another station as its pending payment form saves one: `cents` and
  // `retention` paid by `kind`, a hand check or card with its number, date and account, a
  // pre-notification as a check-run payment marked "PreNote", spread over the lines as a typed
  // amount is.
  static void otherStation(uint32_t id, long long cents, long long retention, uint8_t kind) {
    // A kind other than hand check or card leaves the number, date and account empty, apart from
    // the "PreNote" mark set below. A hand check on invoice 12 gets the number "H-12", a card
    // payment the word "Card".
    APInvPmtRecord p;
    p.InvoiceID = id;
    p.AmountPaid = centsAmount(cents);
    p.RetentionPaid = centsAmount(retention);
    // A pre-notification is stored with the check run's kind, so CheckNo is the one thing set here
    // that tells the two apart.
    p.HandCheck = kind == pay::EftPreNote ? uint8_t(pay::CheckRun) : kind;
    if (kind == pay::HandCheck || kind == pay::Card) {
      p.CheckNo = kind == pay::Card ? std::string("Card") : "H-" + std::to_string(id);
      p.PaidDate = kToday;
      p.CheckingAccount = "1000";
    }
    if (kind == pay::EftPreNote) p.CheckNo = "PreNote";
    savePending(p);
  }
  // The one "Payment Selection" format, with the limit `edit` sets.
  void limits(const std::function<void(APLimitsRecord&)>& edit) {
    // The edit runs last, over a format that admits job and non-job invoices of both types, so a
    // test names only the limit it is about. Nothing reaches the window until put stores the
    // record, so call this before APPaySelect.
    APLimitsRecord l;
    l.LimitID = 1;
    l.Report = "Payment Selection";
    l.JobNonJob = "B";
    l.InvoiceType = "B";
    edit(l);
    put("APLimits", l);
  }
  // Finds the row by the record number shown in the list and returns it counted from 1, or 0 when
  // the invoice is not listed. Tests use the 0 to prove an invoice absent, so it must not be
  // passed on as a row.
  static int rowOf(ui::Screen& s, uint32_t id) {
    const auto rows = s.rows("?List");
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r][kRec - 1] == std::to_string(id)) return int(r) + 1;
    return 0;
  }
  // Row and column are counted from 1 and lowered here for the zero-based containers. A row of 0
  // from rowOf wraps to a huge index and is out of range for at(), so a missing invoice cannot
  // pass as another row.
  static int icon(ui::Screen& s, int row, int column) {
    return s.browse("?List").rows().at(size_t(row - 1)).cells.at(size_t(column - 1)).icon;
  }
  ui::Driver drv;
};

// Each number is checked with its mark: a payment already made puts "* " in front, which uses two
// of the column's 30 characters, so a 30-character number then shows its first 28.
TEST_F(ListWalk, DatesHaveLeadingZerosAndAPartlyPaidInvoiceIsMarkedOnce) {
  struct Case {
    const char* no;
    long long paid;
    const char* shown;   // "" for the invoice's own number
  };
  const Case cases[] = {
      {"P-1", 3000, "* P-1"},
      {"*B-7", 1000, "*B-7"},   // a number that begins with the mark is not marked twice
      {"P-3", 0, ""},
      {"LONG-NUMBER-OF-THIRTY-CHARS-01", 0, ""},   // a number of the field's whole width is shown whole
      {"LONG-NUMBER-OF-THIRTY-CHARS-02", 2000, "* LONG-NUMBER-OF-THIRTY-CHARS-"},   // marked, its last two cut
  };
  std::vector<uint32_t> ids;
  for (const auto& c : cases) {
    // Each invoice has one line of 100.00, so the case paying 3000 leaves 70.00 open and counts as
    // partly paid, while 0 leaves the invoice untouched and unmarked.
    ids.push_back(posted({.paid = c.paid, .number = c.no, .due = rt::date(7, 4, 2026)}, {{10000}}));
  }
  vendor(1, [](APVendorRecord& v) { v.VendorName = "Wolverhampton Aggregate and Heavy Haulage"; });
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    for (size_t k = 0; k < ids.size(); ++k) {
      const int row = rowOf(s, ids[k]);
      // The row must be known to exist before its cells are read. A failed ASSERT inside a handler
      // leaves the handler alone, not the test around it.
      ASSERT_GT(row, 0) << cases[k].no;
      EXPECT_EQ(s.cell("?List", row, 5), "Wolverhampton Aggregate and He") << "the vendor's name, 30 characters of it";
      EXPECT_EQ(s.cell("?List", row, kInvoiceNo), *cases[k].shown ? cases[k].shown : cases[k].no);
      EXPECT_EQ(s.cell("?List", row, kInvoiceDate), "06/15/26");
      EXPECT_EQ(s.cell("?List", row, kDue), "07/04/26");
      // No discount date was posted, so the cell may hold nothing but spaces; npos is the result
      // for an empty text and for an all-blank one alike.
      EXPECT_EQ(s.cell("?List", row, kDiscountDate).find_first_not_of(' '), std::string::npos);
    }
    s.post(ui::Event::Timer);   // the totals and the legend follow the first page
    EXPECT_FALSE(s.hidden("?PartialLegend"));
    // a partly paid invoice is found by its own number, without the mark shown in front of it
    s.select("?List", rowOf(s, ids[2]));
    s.choose("?SearchType", "Invoice Number");
    s.type("?StringSearchField", "p-1");
    // The highlight was put on P-3 first, so reaching P-1 proves that the search moved it. The
    // lower-case entry also shows that case is ignored.
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, ids[0]));
    s.press("?DeselectAll");   // a refill keeps the legend
    EXPECT_FALSE(s.hidden("?PartialLegend"));
    ui::Window& w = s.manager().win;   // it fits a 1366x768 screen
    EXPECT_LE(w.duX(w.size().w), 1366);
    EXPECT_LE(w.duY(w.size().h), 768);
    // With TWK_SHOT unset nothing is written; when set, its value is the file the window's picture
    // is saved to. The checks do not depend on it.
    if (const char* shot = std::getenv("TWK_SHOT")) s.save(shot);
    s.close();
  });
  APPaySelect();
}

// The window is opened twice over the same data: first without limits, to read the EFT icon of
// three vendors, then with the EFT-only limit, to see that the same rule decides which rows and
// totals remain.
TEST_F(ListWalk, AnyBankDetailMarksTheVendorEftReadyAndEftVendorsOnlyKeepsOnlyThose) {
  struct Case {
    uint32_t vendor;
    const char *bank, *routing, *account;   // nullptr: no EFT record at all
    bool ready;
  };
  const Case cases[] = {
      {2, "First Bank", "", "", true},   // a bank name alone (the vendors' numbers are not their invoices')
      {1, "", "", "", false},            // a record with nothing in it
      {3, nullptr, nullptr, nullptr, false},
  };
  std::vector<uint32_t> ids;
  for (const auto& c : cases) {
    // The amount follows the vendor number: 200.00, 100.00 and 300.00 in the order of the cases,
    // 600.00 together. The limited total can therefore be told from the full one by its figure.
    ids.push_back(posted({.vendor = c.vendor}, {{10000 * c.vendor}}));
    if (!c.bank) continue;
    PRDDepRecord d;
    d.RecordID = c.vendor;
    d.VendorID = int32_t(c.vendor);
    d.BankName = c.bank;
    d.Routing = c.routing;
    d.Account = c.account;
    put("PRDDep", d);
  }
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    // Icon 4 marks a vendor ready for EFT and icon 1 stands in the column otherwise. An empty
    // record must give the same result as no record.
    for (size_t k = 0; k < ids.size(); ++k)
      EXPECT_EQ(icon(s, rowOf(s, ids[k]), kEftIcon), cases[k].ready ? 4 : 1) << "vendor " << cases[k].vendor;
    s.close();
  });
  APPaySelect();

  // "EFT Vendors Only": the rows and totals of the EFT-ready vendor alone
  limits([](APLimitsRecord& l) { l.Overpayments = 1; });
  // In the payment selection format the Overpayments field carries the "EFT Vendors Only" choice,
  // so setting it to 1 leaves just vendor 2, the one with a bank name.
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?LimitPrompt"), "Records Have Been Limited Using Change Limits Button");
    ASSERT_EQ(s.rows("?List").size(), 1u);
    EXPECT_EQ(rowOf(s, ids[0]), 1);
    EXPECT_NE(s.text("?TotalOpenAmount").find("200.00"), std::string::npos) << s.text("?TotalOpenAmount");
    EXPECT_EQ(s.text("?TotalOpenAmount").find("600.00"), std::string::npos) << s.text("?TotalOpenAmount");
    s.close();
  });
  APPaySelect();
  EXPECT_EQ(all<PRDDepRecord>("PRDDep").size(), 2u);   // the empty record is left to its owner
}

// Covers two requests that must select nothing. One has the right mark, but its invoice is outside
// the limits: the request is used up and DecimalVariable becomes 0. The other lists the invoice
// but carries a different fraction, so DecimalVariable is left for whoever set it.
TEST_F(ListWalk, TheVendorFormsInvoiceIsSelectedOnlyWhenListedAndAskedForWithTheMark) {
  struct Case {
    const char* what;
    long long fraction;      // cents added to the invoice id
    bool limitedAway;        // the limits keep the invoice out of the list
    long long leftInDecimal; // DecimalVariable afterwards, in cents; -1: as it was
  };
  const Case cases[] = {
      {"kept out by the limits", 12, true, 0},
      {"not the opening mark", 50, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t a = posted({.vendor = 1}, {{10000}});
    const uint32_t b = posted({.vendor = 2}, {{5000}});
    if (c.limitedAway)
      limits([](APLimitsRecord& l) {
        // A vendor range of 2 to 2 keeps invoice b and shuts out invoice a, which belongs to
        // vendor 1 and is the one asked for.
        l.SelectedVendors = 1;
        l.VendorFrom = l.VendorTo = 2;
      });
    // The whole part of DecimalVariable is the invoice id and the two decimals are the mark:
    // invoice 7 with mark 12 gives 712, read as 7.12. The id is widened before the multiplication
    // so that a large one cannot wrap in 32 bits.
    const long long asked = (long long)a * 100 + c.fraction;
    DecimalVariable = rt::Decimal::fromScaled(asked, 2);
    drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
      EXPECT_EQ(rowOf(s, a) == 0, c.limitedAway);
      s.close();
    });
    APPaySelect();
    EXPECT_TRUE(pending(a).empty());
    EXPECT_TRUE(pending(b).empty());
    // A negative leftInDecimal stands for "unchanged", so the value asked for is expected back;
    // otherwise the figure itself is, here 0.
    EXPECT_EQ(raw(DecimalVariable.value()), c.leftInDecimal < 0 ? asked : c.leftInDecimal);
    // The limits stored by the first case must go before the second, whose invoice has to be
    // listed. A record is placed by its key first, and Delete is reached only when that fetch
    // succeeded.
    for (const auto& l : all<APLimitsRecord>("APLimits")) {
      db::Buffer<APLimitsRecord> buf("APLimits");
      db::Access<APLimitsRecord> acc(buf);
      buf.LimitID = l.LimitID;
      if (acc.Fetch(APLimitsRecord::KeyLimitID) == db::Level::Benign) acc.Delete();
    }
  }
}

TEST_F(ListWalk, TheReadyToPayListsRightClickMenuShowsItsPictures) {
  posted({}, {{10000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    drv.answerMenu(3);   // "Cancel": nothing is printed
    s.key("?PrintReady", ui::MouseRight);
    s.close();
  });
  APPaySelect();
  bool menu = false;
  // The driver records a menu as "popup|" followed by its text, so dropping six characters leaves
  // the text that popupItems splits.
  for (const auto& m : drv.shown())
    if (m.rfind("popup|", 0) == 0) {
      menu = true;
      EXPECT_EQ(ui::popupItems(m.substr(6)), (std::vector<std::string>{"Preview the Report to Screen",
                                                                       "Print Report Directly to Default Printer", "Cancel"}));
      // popupItems gives the captions without their pictures, so the picture marks are looked for
      // in the raw menu text.
      for (const char* picture : {"[~preview.ico]", "[~print.ico]", "[~cross.ico]"}) EXPECT_NE(m.find(picture), std::string::npos);
    }
  EXPECT_TRUE(menu);
  EXPECT_TRUE(all<APLimitsRecord>("APLimits").empty());   // the list's format is made only when it runs
}

// Opens the window twice with settings in a folder of its own: first with nothing stored, where
// coding is on and is then unticked, and again to see the unticked state come back from the
// settings file.
TEST_F(ListWalk, RowsAreColouredByHoldAndDueDateWhileColourCodingIsOn) {
  // The process id in the name keeps test runs going on at the same time from sharing a settings
  // file.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("twk-paysel-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  IniPath = folder.string();
  const std::filesystem::path setup = rt::iniPath("\\TKSetup.ini", folder);
  // A file left by an earlier run under the same process id would hold a stored choice and hide
  // the default that the first opening checks.
  std::filesystem::remove(setup);
  // Colours are packed with red in the low byte, so 0x0000FF is red and 0xFF0000 is blue. The Lit
  // values are those of a highlighted row.
  constexpr int32_t kRed = 0x0000FF, kRedLit = 0xC8C8FF, kGreen = 0x008000, kGreenLit = 0x00FF00, kBlue = 0xFF0000,
                    kBlueLit = 0xFFFF00, kNone = ui::NoColor;
  struct Case {
    const char* what;
    int32_t due;
    uint8_t hold;
    long long paid;   // 9000 of 10000 with 1000 retained: nothing but retention open
    int32_t fgCoded, litCoded, fgPlain, litPlain;
  };
  // The cases run along the edges of the rules. A hold beats the due date and stays red with
  // coding off; due today through ten days ahead is blue, and the eleventh day has no colour; an
  // overdue invoice with only its retention open gets none either.
  const Case cases[] = {
      {"held and overdue", kToday - 5, 1, 0, kRed, kRedLit, kRed, kRedLit},
      {"overdue", kToday - 1, 0, 0, kGreen, kGreenLit, kNone, kNone},
      {"due today", kToday, 0, 0, kBlue, kBlueLit, kNone, kNone},
      {"due in ten days", kToday + 10, 0, 0, kBlue, kBlueLit, kNone, kNone},
      {"due later", kToday + 11, 0, 0, kNone, kNone, kNone, kNone},
      {"overdue, only retention open", kToday - 1, 0, 9000, kNone, kNone, kNone, kNone},
  };
  std::vector<uint32_t> ids;
  for (const auto& c : cases) {
    ids.push_back(posted({.retention = c.paid ? 1000 : 0, .paid = c.paid, .hold = c.hold, .due = c.due}, {{10000}}));
  }
  // Checks the whole list in one of the two states. With coding off, the overdue and due-soon
  // colours and their legends disappear together, while held rows and the hold legend stay.
  auto expectColours = [&](ui::Screen& s, bool coded) {
    for (size_t k = 0; k < ids.size(); ++k) {
      SCOPED_TRACE(cases[k].what);
      const int row = rowOf(s, ids[k]);
      ASSERT_GT(row, 0);
      const auto& cells = s.browse("?List").rows().at(size_t(row - 1)).cells;
      for (int column = 1; column <= 15; ++column) {
        const bool own = column == 1 || column == 2 || column == kEftIcon;   // the icons keep the list's colours
        EXPECT_EQ(cells.at(size_t(column - 1)).fg, own ? kNone : coded ? cases[k].fgCoded : cases[k].fgPlain) << column;
        EXPECT_EQ(cells.at(size_t(column - 1)).selFg, own ? kNone : coded ? cases[k].litCoded : cases[k].litPlain) << column;
      }
    }
    EXPECT_FALSE(s.hidden("?HoldLegend"));
    EXPECT_EQ(s.hidden("?OverdueLegend"), !coded);
    EXPECT_EQ(s.hidden("?DueSoonLegend"), !coded);
  };
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    expectColours(s, true);   // on when nothing is stored
    s.check("?ColorCoding", false);
    // The same window must recolour its rows as soon as the box is unticked, without being opened
    // again.
    expectColours(s, false);
    s.close();
  });
  APPaySelect();
  // The default "?" tells a key that was never written from a stored "0".
  EXPECT_EQ(rt::getIni(setup, "Kelvro Tarnwick", "PaySelectColorCoding", "?"), "0");
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    expectColours(s, false);   // as it was left
    s.close();
  });
  APPaySelect();
  // IniPath is global, so it must stop naming the folder before the folder is removed.
  IniPath = "";
  std::filesystem::remove_all(folder);
}

// The wording depends on how many hand check and card payments are waiting: none gives no
// reminder, one gives the singular text even beside a check-run payment, two give the plural.
// Check-run and EFT payments do not count.
TEST_F(ListWalk, ClosingRemindsOfEveryUnpostedHandOrCardPaymentWhoeverMadeIt) {
  struct Case {
    std::vector<uint8_t> kinds;   // unposted payments by kind: 0 check run, 1 hand check, 2 card, 3 EFT
    const char* reminder;         // "" none
  };
  const Case cases[] = {
      {{0, 3}, ""},
      {{1, 0}, "You have selected an invoice for payment by HandCheck or Credit Card.|This process is not complete until this "
               "payment is posted.  This can be|accomplished through the 'Print Checks / Post Hand Payments' option|in the Accounts "
               "Payable menu."},
      {{1, 2}, "You have selected invoices for payment by HandCheck or Credit Card.|This process is not complete until these "
               "payments are posted.  This|can be accomplished through the 'Print Checks / Post Hand Payments'| option in the "
               "Accounts Payable menu."},
  };
  uint32_t earlier = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reminder);
    // The reminder covers unposted payments of the whole company, not just this case's invoice, so
    // the payments of the case before would be counted again if they stayed.
    if (earlier) {
      ASSERT_TRUE(pay::deselectInvoice(earlier));   // the last case's payments cleared
    }
    const uint32_t id = earlier = posted({}, {{10000}});
    // Each payment is 10.00 of an invoice of 100.00, so two of them fit without exceeding what is
    // open.
    for (uint8_t kind : c.kinds) otherStation(id, 1000, 0, kind);   // no user of this window's
    const size_t before = drv.shown().size();
    int beeps = 0;
    GLO.AudibleBeeps = 1;
    drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
      // The reminder comes up while the window closes, so its answer has to be queued before
      // close(). The beep count is taken at the same point to leave out beeps made earlier.
      if (*c.reminder) drv.answer(1);
      beeps = drv.beeps;
      s.close();
    });
    APPaySelect();
    GLO.AudibleBeeps = 0;
    EXPECT_EQ(drv.beeps - beeps, *c.reminder ? 1 : 0);   // one beep before the reminder
    std::vector<std::string> reminders;
    // drv.shown() keeps the messages of the earlier cases too; starting at `before` looks at this
    // opening alone.
    for (size_t k = before; k < drv.shown().size(); ++k)
      if (drv.shown()[k].find("|HandCheck Reminder|") != std::string::npos) reminders.push_back(drv.shown()[k]);
    if (!*c.reminder) {
      EXPECT_TRUE(reminders.empty());
    } else {
      ASSERT_EQ(reminders.size(), 1u);
      EXPECT_NE(reminders[0].find(c.reminder), std::string::npos) << reminders[0];
    }
  }
}

// Open amount is the invoice less what is paid and what is retained: 100.00 with 40.00 paid and
// 10.00 retained shows 50.00 and 10.00. A discount is offered through its expiry day, and not at
// all without a date.
TEST_F(ListWalk, EachRowShowsWhatIsLeftToSelectAndAFullyPaidInvoiceIsNotListed) {
  constexpr int kOpen = 12, kOpenRet = 13, kDiscount = 14, kSelected = 15;
  struct Case {
    const char* what;
    PayCompany::Wanted wanted;
    const char *open, *retention, *discount;   // "" blank
  };
  const Case cases[] = {
      {"nothing taken", {}, "100.00", "", ""},
      {"discount to come", {.discount = 200, .discountExpires = kToday + 1}, "100.00", "", "2.00"},
      {"discount expiring today", {.discount = 200, .discountExpires = kToday}, "100.00", "", "2.00"},
      {"discount expired yesterday", {.discount = 200, .discountExpires = kToday - 1}, "100.00", "", ""},
      {"discount without a date", {.discount = 200}, "100.00", "", ""},
      {"retention alone open", {.retention = 1000, .paid = 9000}, "", "10.00", ""},
      {"part paid, part retained", {.retention = 1000, .paid = 4000}, "50.00", "10.00", ""},
  };
  std::vector<uint32_t> ids;
  for (const auto& c : cases) ids.push_back(posted(c.wanted, {{10000}}));
  const uint32_t paid = posted({.paid = 10000}, {{10000}});
  auto trimmed = [](std::string t) {
    // An all-blank cell is emptied by this erase, because npos removes everything. The next line
    // then adds 1 to npos, which wraps to 0, a valid position in the empty string.
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  };
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(rowOf(s, paid), 0);
    // The count equals the number of cases, so the fully paid invoice is the only one of those
    // posted that is missing.
    EXPECT_EQ(s.rows("?List").size(), std::size(cases));
    for (size_t k = 0; k < ids.size(); ++k) {
      SCOPED_TRACE(cases[k].what);
      const int row = rowOf(s, ids[k]);
      ASSERT_GT(row, 0);
      EXPECT_EQ(trimmed(s.cell("?List", row, kOpen)), cases[k].open);
      EXPECT_EQ(trimmed(s.cell("?List", row, kOpenRet)), cases[k].retention);
      EXPECT_EQ(trimmed(s.cell("?List", row, kDiscount)), cases[k].discount);
      EXPECT_EQ(trimmed(s.cell("?List", row, kSelected)), "");
    }
    s.post(ui::Event::Timer);
    // Two rows offer 2.00 each, making 4.00, and two rows hold 10.00 of retention each, making
    // 20.00. The leading space in the searched text keeps a figure such as 14.00 from matching.
    EXPECT_NE(s.text("?TotalAvailableDiscount").find(" 4.00"), std::string::npos) << s.text("?TotalAvailableDiscount");
    EXPECT_NE(s.text("?TotalOpenRet").find(" 20.00"), std::string::npos) << s.text("?TotalOpenRet");
    s.close();
  });
  APPaySelect();
}

// With 100.00 invoiced and 10.00 retained, 90.00 is everything open. Selecting it gives the icon
// of the payment's kind, and less gives icon 2. Retention left alone does not matter, but paying
// 5.00 of it makes the selection partial again. More than one payment gives icon 8 whatever the
// kinds.
TEST_F(ListWalk, TheStateIconFollowsWhatIsSelectedAndHowItIsPaid) {
  struct Case {
    const char* what;
    long long pending, retentionToPay;
    std::vector<uint8_t> payments;   // the kinds of its pending payments
    int icon;
  };
  const Case cases[] = {
      {"nothing selected", 0, 0, {}, 1},
      {"part by the check run", 4000, 0, {0}, 2},
      {"all by the check run", 9000, 0, {0}, 3},
      {"all by hand check", 9000, 0, {1}, 5},
      {"all by card", 9000, 0, {2}, 6},
      {"all by EFT", 9000, 0, {3}, 7},
      {"all by check with a pre-notification", 9000, 0, {4}, 3},
      {"two partial payments", 9000, 0, {1, 0}, 8},
      {"open amount and all the retention", 9000, 1000, {0}, 3},
      {"open amount and part of the retention", 9000, 500, {0}, 2},
  };
  std::vector<uint32_t> ids;
  for (const auto& c : cases) {
    const uint32_t id = posted({.retention = 1000}, {{10000}});
    // The pending amount is split evenly, 9000 over two payments being 4500 each. The division is
    // in whole cents, so a case's amount must divide without remainder for the stored total below
    // to match. With no payments the loop, and so the division, is never entered.
    for (size_t k = 0; k < c.payments.size(); ++k)   // the retention paid with the last payment
      otherStation(id, c.pending / (long long)c.payments.size(), k + 1 == c.payments.size() ? c.retentionToPay : 0, c.payments[k]);
    // The stored totals are checked before the window opens, so that a wrong icon later points to
    // the list and not to the way the payments were saved.
    const APInvRecord inv = stored(id);
    EXPECT_EQ(raw(inv.PendingPayments.value()), c.pending) << c.what;
    EXPECT_EQ(raw(inv.RetentionToBePosted.value()), c.retentionToPay) << c.what;
    EXPECT_EQ(inv.PartialPayment, c.payments.size()) << c.what;
    ids.push_back(id);
  }
  ImagesRecord image;   // an attachment of the first invoice
  image.RecordID = 1;
  image.Type = "APInv";
  image.NumericID = ids[0];
  put("Images", image);
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    for (size_t k = 0; k < ids.size(); ++k) {
      SCOPED_TRACE(cases[k].what);
      const int row = rowOf(s, ids[k]);
      ASSERT_GT(row, 0);
      EXPECT_EQ(icon(s, row, 1), cases[k].icon);
      // Only the first invoice has an attachment, linked through NumericID, so its second column
      // shows icon 9 and the others show icon 1.
      EXPECT_EQ(icon(s, row, 2), k == 0 ? 9 : 1);
    }
    // The hand check and card payments among the cases are still unposted, so closing brings up
    // the reminder.
    drv.answer(1);   // "HandCheck Reminder"
    s.close();
  });
  APPaySelect();
}

// Search (F3) again when only the highlighted invoice matches: it stays highlighted and the message
// says it is the only match, never "Invoice not found" beside it.
TEST_F(ListWalk, SearchingAgainWhenOnlyTheHighlightedInvoiceMatchesSaysSo) {
  posted({.vendor = 1}, {{10000}});
  const uint32_t b = posted({.vendor = 2}, {{5000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.type("?NumericSearchField", std::to_string(b));
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, b));
    const size_t before = drv.shown().size();
    drv.answer(1);
    s.key("", ui::F3Key);
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, b));
    // Everything shown since `before` is compared as a whole, so a second message beside the
    // expected one fails the check too.
    std::vector<std::string> said(drv.shown().begin() + long(before), drv.shown().end());
    EXPECT_EQ(said, std::vector<std::string>{"message|Search|No other invoice matches this search.|The highlighted invoice is the only one."});
    s.close();
  });
  APPaySelect();
}

TEST_F(ListWalk, SearchesMatchTheBeginningWithoutRegardToCaseAndSayWhatWasNotFound) {
  const std::pair<uint32_t, const char*> names[] = {{1, "ABLE Co"}, {2, "Crabs"}, {3, "abbey"}};
  // The capture name = name copies the name into the lambda; plain capture of a structured binding
  // is not allowed before C++20.
  for (auto [id, name] : names) vendor(id, [name = name](APVendorRecord& v) { v.VendorName = name; });
  const uint32_t able = posted({.vendor = 1}, {{10000}});
  const uint32_t crabs = posted({.vendor = 2}, {{5000}});
  const uint32_t abbey = posted({.vendor = 3}, {{10000}});
  const uint32_t jobbed = posted({.vendor = 2, .job = "J-100"}, {{7000, "J-100"}});
  // Tells whether a message shown from index `from` on ends in "|" and the text. The size test
  // comes first because the start position is a subtraction of unsigned sizes, which would wrap
  // for a message shorter than the text.
  auto notFound = [&](size_t from, const std::string& text) {
    for (size_t k = from; k < drv.shown().size(); ++k)
      if (const std::string& m = drv.shown()[k]; m.size() > text.size() && m.compare(m.size() - text.size() - 1, std::string::npos, "|" + text) == 0)
        return true;   // no title of its own: the runtime's default one
    return false;
  };
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(s.control("?SearchType").items(),
              (std::vector<std::string>{"Record Number", "Vendor Name", "Invoice Number", "Open Amount", "Job ID"}));
    s.select("?List", rowOf(s, crabs));
    s.choose("?SearchType", "Vendor Name");
    s.type("?StringSearchField", "ab");
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, abbey));   // by name: abbey, ABLE Co, Crabs
    s.press("?Search");
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, able));
    s.press("?Search");   // "Crabs" holds ab further on only: round to abbey again
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, abbey));

    s.choose("?SearchType", "Job ID");
    s.type("?StringSearchField", "j-1");
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, jobbed));
    size_t before = drv.shown().size();
    drv.answer(1);
    s.type("?StringSearchField", "K");
    EXPECT_TRUE(notFound(before, "Job not found"));
    // A search that finds nothing leaves the highlight where the last successful one put it.
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, jobbed));
    s.choose("?SearchType", "Vendor Name");
    before = drv.shown().size();
    drv.answer(1);
    s.type("?StringSearchField", "Zed");
    EXPECT_TRUE(notFound(before, "Vendor not found"));

    // two rows open for 100.00: "&Next" offers the second, then nothing more is found
    s.choose("?SearchType", "Open Amount");
    s.select("?List", rowOf(s, crabs));
    before = drv.shown().size();
    // Answer 2 is "&Next", given to both invoices open for 100.00; answer 1 then closes the
    // "Invoice not found" message. As neither offer is taken, the highlight ends on the row it
    // started from.
    drv.answer(2).answer(2).answer(1);
    s.type("?AmountSearchField", "100.00");
    size_t offers = 0;
    for (size_t k = before; k < drv.shown().size(); ++k) offers += drv.shown()[k].find("|Invoice Found|") != std::string::npos;
    EXPECT_EQ(offers, 2u);
    EXPECT_TRUE(notFound(before, "Invoice not found"));
    EXPECT_EQ(s.browse("?List").selected(), rowOf(s, crabs));
    s.close();
  });
  APPaySelect();

  // The second argument turns job cost off, which removes "Job ID" from the search types. It is
  // turned on again at the end so that the change does not outlast this test.
  twk_test::setCompanyModes(false, false);   // no job cost: no job search
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(s.control("?SearchType").items(), (std::vector<std::string>{"Record Number", "Vendor Name", "Invoice Number", "Open Amount"}));
    s.close();
  });
  APPaySelect();
  twk_test::setCompanyModes(false, true);
}

// Follows one column through a series of openings: widths are stored at closing and applied at
// opening only while PreserveWindowLocations is set, and "Reset Columns" returns to the designed
// ones.
TEST_F(ListWalk, TheUsersColumnWidthsAreKeptOnlyWhilePositionsArePreserved) {
  constexpr int kName = 5;
  posted({}, {{10000}});
  constexpr int kSelected = 15;   // the last column
  // These are filled by the first opening's handler and read by the later ones, so that opening
  // must come first and must show the untouched design.
  int designed = 0, selection = 0, last = 0;
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_TRUE(s.hidden("?ResetColumns"));
    designed = s.browse("?List").columnWidth(kName);
    selection = s.browse("?List").columnWidth(1);
    last = s.browse("?List").columnWidth(kSelected);
    s.browse("?List").setColumnWidth(kName, designed + 40);
    s.close();
  });
  APPaySelect();
  EXPECT_TRUE(all<LBFmtRecord>("LBFmt").empty());   // not kept while positions are not preserved

  PreserveWindowLocations = 1;
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?ResetColumns"));
    EXPECT_EQ(s.browse("?List").columnWidth(kName), designed);
    EXPECT_EQ(s.browse("?List").columnWidth(1), selection) << "nothing kept yet: the selection column as designed";
    s.browse("?List").setColumnWidth(kName, designed + 40);
    s.browse("?List").setColumnWidth(kSelected, last + 40);
    s.close();
  });
  APPaySelect();
  ASSERT_EQ(all<LBFmtRecord>("LBFmt").size(), 1u);
  EXPECT_EQ(all<LBFmtRecord>("LBFmt")[0].ListBox.str(), "APPaySelect");
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(s.browse("?List").columnWidth(kName), designed + 40);   // the user's width
    EXPECT_EQ(s.browse("?List").columnWidth(kSelected), last + 40) << "the last column's too";
    EXPECT_EQ(s.browse("?List").columnWidth(1), selection) << "the first column's whole";
    s.press("?ResetColumns");
    EXPECT_EQ(s.browse("?List").columnWidth(kName), designed);
    s.close();
  });
  APPaySelect();
  PreserveWindowLocations = 0;
  // Still one record: the reset layout replaced the stored one and did not add another.
  ASSERT_EQ(all<LBFmtRecord>("LBFmt").size(), 1u);
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(s.browse("?List").columnWidth(kName), designed);   // the designed widths were kept at closing
    s.close();
  });
  // The handler queued above runs only inside APPaySelect, so this value, not the 0 set earlier,
  // is the one the window opens with.
  PreserveWindowLocations = 1;
  APPaySelect();
  // widths kept while positions are preserved are not applied once they are not
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.browse("?List").setColumnWidth(kName, designed + 40);
    s.close();
  });
  APPaySelect();
  PreserveWindowLocations = 0;
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(s.browse("?List").columnWidth(kName), designed) << "the kept widths wait for positions to be preserved";
    s.close();
  });
  APPaySelect();
}

// A failure to store the column widths must not keep the user in the window: it is reported once,
// nothing is stored, and close() still returns.
TEST_F(ListWalk, AColumnLayoutTheStoreRefusesIsReportedAndTheWindowClosesAllTheSame) {
  if (db::Database::current()->isServer()) GTEST_SKIP() << "the refusal is made with a trigger in the company file";
  ASSERT_TRUE(twk_test::refuseInserts<LBFmtRecord>(path(), "LBFmt"));
  posted({}, {{10000}});
  PreserveWindowLocations = 1;
  // This is the error handler's own record of messages, separate from drv.shown(), which holds
  // what the driver saw.
  const size_t before = shown.size();
  bool closed = false;
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.browse("?List").setColumnWidth(5, s.browse("?List").columnWidth(5) + 40);
    s.close();
    closed = true;
  });
  APPaySelect();
  // The flag is put back before the checks, so an ASSERT that ends the test early cannot leave it
  // set.
  PreserveWindowLocations = 0;
  EXPECT_TRUE(closed);
  ASSERT_EQ(shown.size(), before + 1);   // the error handler's own message
  EXPECT_EQ(shown.back().title, "Record Insert Error (APPaySelect)");
  EXPECT_TRUE(all<LBFmtRecord>("LBFmt").empty());
}

TEST_F(ListWalk, HelpOpensTheSelectionPage) {
  // Help pages are collected by this object, so it has to exist before the button is pressed.
  twk_test::HelpPagesShown help;
  posted({}, {{10000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.press("?Help");
    s.close();
  });
  APPaySelect();
  ASSERT_EQ(help.pages.size(), 1u);
  EXPECT_NE(help.pages[0].find("AP_Select_Invoices.htm"), std::string::npos) << help.pages[0];
}

TEST_F(ListWalk, SpaceSelectsAndMovesDownWhileADoubleClickStaysOnItsRow) {
  for (int k = 0; k < 3; ++k) posted({.vendor = uint32_t(k + 1)}, {{10000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    // Reads the invoice id from the row itself, so the checks do not rely on the list being in
    // posting order.
    auto idAt = [&](int row) { return uint32_t(std::stoul(s.cell("?List", row, kRec))); };
    s.select("?List", 1);
    s.key("?List", ui::SpaceKey);
    EXPECT_EQ(pending(idAt(1)).size(), 1u);
    EXPECT_EQ(s.browse("?List").selected(), 2);   // on to the next row
    s.key("?List", ui::SpaceKey);
    EXPECT_EQ(pending(idAt(2)).size(), 1u);
    EXPECT_EQ(s.browse("?List").selected(), 3);
    // Row 1 was selected with Space above, so the first double click takes its pending payment
    // away and the second makes a new one. In both cases the highlight stays on the row.
    s.doubleClick("?List", 1);   // a selected invoice is cleared; the highlight stays
    EXPECT_TRUE(pending(idAt(1)).empty());
    EXPECT_EQ(s.browse("?List").selected(), 1);
    s.doubleClick("?List", 1);
    EXPECT_EQ(pending(idAt(1)).size(), 1u);
    EXPECT_EQ(s.browse("?List").selected(), 1);
    // after a record-number search the highlight stays where the search put it
    s.type("?NumericSearchField", std::to_string(idAt(3)));
    EXPECT_EQ(s.browse("?List").selected(), 3);
    s.key("?List", ui::SpaceKey);
    EXPECT_EQ(pending(idAt(3)).size(), 1u);
    EXPECT_EQ(s.browse("?List").selected(), 3);
    s.close();
  });
  APPaySelect();
}

// The search type used in the first opening is still in force in the second. While its entry is
// showing, it takes the focus after Space and the highlight does not move; once another search
// type hides that entry, Space moves down a row again, here from 2 to 3.
TEST_F(ListWalk, TheLastSearchKeepsTheFocusOnItsFieldAtTheNextOpeningWhileShown) {
  for (int k = 0; k < 3; ++k) posted({.vendor = uint32_t(k + 1)}, {{10000}});
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.type("?NumericSearchField", s.cell("?List", 2, kRec));
    EXPECT_EQ(s.browse("?List").selected(), 2);
    s.close();
  });
  APPaySelect();
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", 1);
    s.key("?List", ui::SpaceKey);   // the record-number field takes the focus: the highlight stays
    EXPECT_EQ(s.browse("?List").selected(), 1);
    s.choose("?SearchType", "Open Amount");   // that field is hidden now: Space moves on again
    s.select("?List", 2);
    s.key("?List", ui::SpaceKey);
    EXPECT_EQ(s.browse("?List").selected(), 3);
    s.close();
  });
  APPaySelect();
}

}  // namespace
}  // namespace payments_test
