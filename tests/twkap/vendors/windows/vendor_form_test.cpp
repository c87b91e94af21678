// The vendor form's tabs driven as a person would use them (their rules: vendor_form_rules_test.cpp).
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "company_builder.h"
#include "form_fixture.h"
#include "rt/datetime.h"
#include "rt/ini.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/vendor_tab_lists.h"
#include "suite/textcase.h"
#include "suite/vendor_services/windows/desktop.h"
#include "suite/windows/window_kits.h"
#include "rt/settings.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/fit.h"
#include "ui/form.h"
#include "ui/services.h"
#include "offscreen.h"

using namespace twkap;
namespace fs = std::filesystem;

namespace {

using vendors_test::dec;
using vendors_test::inv;

// A trade invoice of the vendor numbered `number`, of `cents`, entered and posted (dated today unless
// a date is given); answers its id.
uint32_t postedInvoice(twk_test::CompanyBuilder& built, uint32_t vendor, const char* number, long long cents,
                       const char* description = "", int32_t date = 0) {
  auto e = built.entryOf(vendor, {twk_test::CompanyBuilder::line(cents)});
  e.inv.InvoiceNo = number;
  if (date) e.inv.InvoiceDate = date;
  e.inv.Description = description;
  built.store(e);
  const PostingResult r = built.postBatch();
  EXPECT_TRUE(r.posted) << r.problem;
  return twk_test::CompanyBuilder::postedNo(number).InvoiceID;
}

// ---- the form ------------------------------------------------------------------------------------

class VendorFormWindow : public vendors_test::FormWindow {
 protected:
  void SetUp() override {
    FormWindow::SetUp();
    APVendorRecord v = vendor(1, "Acme Supply", 1, "1 Main St");
    v.LiabCompliance = "X";
    put("APVendor", v);
    put("APVendor", vendor(2, "Baker Bros", 1, "9 Elm Rd"));
  }
  std::string ini(const char* name) { return (dir_ / name).string(); }
};

TEST_F(VendorFormWindow, UserDefinedLabelsAndFieldsAreSaved) {
  change([](ui::Screen& s) {
    s.choose("?CurrentTab", 5);
    EXPECT_TRUE(s.hidden("?USD:U1"));
    s.check("?EditUserDefined", true);
    EXPECT_FALSE(s.hidden("?USD:U1"));
    EXPECT_TRUE(s.hidden("?USD:U1:2"));
    s.type("?USD:U1", "License No.");
    s.check("?EditUserDefined", false);
    s.type("?APV:UD1", "CA-778");
    s.press("?OK");
  });
  EXPECT_EQ(GlobalResponse, RequestCompleted);
  EXPECT_EQ(storedVendor(1).UD1, "CA-778");
  EXPECT_EQ(loadVendorPrompts().U1, "License No.");
}

// Another station (a process of its own, with its own connection) saves the vendor while the form
// has it open: OK offers to load the saved vendor, what was typed stays beside the field typed (and
// beside no field only the other station changed), and the next OK saves over the other station's
// vendor.
TEST_F(VendorFormWindow, ChangedAtAnotherStationOffersToLoadTheSavedVendor) {
  const std::string company = (folder() / "company.db").string();
  auto otherStation = [&] {
    const pid_t other = ::fork();
    if (other == 0) {
      db::Database own;
      if (own.Open(company) != db::Level::Benign) ::_exit(2);
      db::Database::setCurrent(&own);
      db::Buffer<APVendorRecord> v("APVendor");
      db::Access<APVendorRecord> a(v);
      v.VendorID = 1;
      if (a.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) ::_exit(3);
      v.VendorName = "Acme Supply Co";
      v.Address = "5 Oak Ave";
      ::_exit(a.TryUpdate() == db::Level::Benign ? 0 : 4);
    }
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other station's save";
  };
  change([&](ui::Screen& s) {
    otherStation();
    s.type("?APV:VendorName", "Acme Mine");
    d.answer(ui::ButtonOk);  // "Record Changed By Another Station Saving APVendor"
    d.answer("&Load Saved");
    s.press("?OK");
    EXPECT_EQ(s.text("?APV:VendorName"), "Acme Supply Co");
    EXPECT_EQ(s.control("?APV:VendorName").remarked(), "You typed: Acme Mine");
    EXPECT_EQ(s.text("?APV:Address"), "5 Oak Ave");
    EXPECT_EQ(s.control("?APV:Address").remarked(), "") << "the user typed no address: only the other station changed it";
    s.type("?APV:VendorName", "Acme Mine");
    s.press("?OK");
  });
  EXPECT_EQ(GlobalResponse, RequestCompleted);
  int offers = 0;
  for (const auto& m : d.shown()) offers += m.find("was changed at another station") != std::string::npos;
  EXPECT_EQ(offers, 1);
  const APVendorRecord v = storedVendor(1);
  EXPECT_EQ(v.VendorName, "Acme Mine");
  EXPECT_EQ(v.Address, "5 Oak Ave") << "the other station's change stays";
}

TEST_F(VendorFormWindow, ComplianceTextsAndCodes) {
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 4);
    EXPECT_EQ(s.text("?LOC:LiabCompliance"), "Not Used") << "an unknown code shows as not used";
    s.choose("?LOC:WCompCompliance", "Compliant with waiver(s) applied");
    s.type("?APV:WCompCarrier", "State Fund");
    d.answerDate(rt::date(3, 31, 2027));
    s.press("?PopCalendar");
    EXPECT_EQ(s.text("?APV:WCompExpire"), "3/31/2027");
    s.press("?OK");
  });
  APVendorRecord v = storedVendor(1);
  EXPECT_EQ(v.WCompCompliance, "W");
  EXPECT_EQ(v.LiabCompliance, "") << "stored back as blank";
  EXPECT_EQ(v.WCompCarrier, "State Fund");
  EXPECT_EQ(v.WCompExpire, rt::date(3, 31, 2027));
}

// The use of the customer account is one code: the check face counts 1, the invoice description 2.
// The form ticks its two boxes from the stored code and stores what is ticked.
TEST_F(VendorFormWindow, AccountNumberBoxesFollowTheStoredCode) {
  struct Case {
    uint8_t stored;
    const char *face, *description;   // the boxes as the form shows them
    bool tickFace, tickDescription;
    uint8_t saved;
  } cases[] = {
      {0, "0", "0", false, true, 2},
      {1, "1", "0", true, true, 3},
      {2, "0", "1", false, true, 2},
      {3, "1", "1", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    Company::change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 1; },
                                    [&](APVendorRecord& v) { v.AccountOnCheck = c.stored; });
    change([&](ui::Screen& s) {
      s.choose("?CurrentTab", 2);
      EXPECT_EQ(s.control("?AccountOnCheckFace").value(), c.face);
      EXPECT_EQ(s.control("?AccountInDescription").value(), c.description);
      s.check("?AccountOnCheckFace", c.tickFace);
      s.check("?AccountInDescription", c.tickDescription);
      s.press("?OK");
    });
    EXPECT_EQ(storedVendor(1).AccountOnCheck, c.saved);
  }
}

TEST_F(VendorFormWindow, RemitToListSetsTheDefaultAndCaptionsTurnBold) {
  ARShipToRecord a;
  a.VendorID = 1;
  a.RecordID = 40;
  a.Name = "Lockbox";
  put("ARShipTo", a);
  a.VendorID = 2;
  a.RecordID = 41;
  a.Name = "Other vendor's";
  put("ARShipTo", a);
  change([](ui::Screen& s) {
    EXPECT_EQ(s.control("?Tab:8").weight(), 700);
    EXPECT_EQ(s.control("?Tab:10").weight(), 400);
    s.choose("?CurrentTab", 8);
    auto rows = s.rows("?List:5");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(s.browse("?List:5").rows()[0].cells[0].icon, 2) << "no default yet";
    s.select("?List:5", 1).press("?RemitToDefault");
    EXPECT_EQ(s.browse("?List:5").rows()[0].cells[0].icon, 1);
    s.press("?OK");
  });
  EXPECT_EQ(storedVendor(1).DefaultRemitTo, "40");
}

TEST_F(VendorFormWindow, ChangeGivesTheHighlightedAttachmentANewCaption) {
  const fs::path a = dir_ / "in" / "cert.pdf";
  fs::create_directories(a.parent_path());
  std::ofstream(a) << "PDF";
  ASSERT_TRUE(attachVendorFile(1, a.string(), (dir_ / "att").string(), "F", 90000, 100));
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 9);
    s.select("?ImageList", 1);
    d.onOpen("Changing an Attachment", [](ui::Screen& f) { f.type("?IMG:Caption", "Insurance 2026").press("?OK"); });
    s.press("?Change:6");
    EXPECT_EQ(s.rows("?ImageList")[0][0], "Insurance 2026");
    s.press("?Cancel");
  });
  EXPECT_EQ(all<ImagesRecord>("Images")[0].Caption, "Insurance 2026");
}

TEST_F(VendorFormWindow, DroppedFilesAreAttachedOnlyOnTheAttachmentsTab) {
  const fs::path a = dir_ / "in" / "cert.pdf", b = dir_ / "in" / "run.sh";
  fs::create_directories(a.parent_path());
  std::ofstream(a) << "PDF";
  std::ofstream(b) << "#!/bin/sh\necho hi\n";
  change([&](ui::Screen& s) {
    s.drop({a.string()});
    EXPECT_TRUE(all<ImagesRecord>("Images").empty()) << "refused on the General tab";
    s.choose("?CurrentTab", 9);
    d.answer("&Yes");
    s.drop({a.string(), b.string()});
    auto rows = s.rows("?ImageList");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "cert.pdf");
    EXPECT_EQ(s.control("?Tab:9").weight(), 700);
    s.select("?ImageList", 1).press("?OpenImage");
    EXPECT_EQ(d.openedDocuments().size(), 1u);
    s.userClick("?Image");
    EXPECT_EQ(d.openedDocuments().size(), 2u) << "a click on the preview's picture opens the document";
    d.answer(ui::ButtonOk);
    s.select("?ImageList", 2).press("?OpenImage");
    EXPECT_EQ(d.openedDocuments().size(), 2u) << "a script is never run";
    d.answer("&Yes");
    s.press("?DeleteImage");
    EXPECT_EQ(s.rows("?ImageList").size(), 1u);
    s.press("?OK");
  });
  EXPECT_EQ(all<ImagesRecord>("Images").size(), 1u);
  EXPECT_EQ(storedVendor(1).Attachments, 1);
  EXPECT_TRUE(fs::exists(a)) << "the dropped file itself stays where it was";
}

TEST_F(VendorFormWindow, NotesAreAddedAndTagged) {
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 10);
    d.onOpen("Adding a Note", [](ui::Screen& n) { n.type("?NOTE:Heading", "Called").press("?OK"); });
    s.press("?Insert:4");
    ASSERT_EQ(s.rows("?List:4").size(), 1u);
    s.select("?List:4", 1).press("?DasTag");
    EXPECT_EQ(s.browse("?List:4").rows()[0].cells[0].icon, 2);
    s.press("?DasUntagAll");
    EXPECT_EQ(s.browse("?List:4").rows()[0].cells[0].icon, 1);
    s.select("?List:4", 1).key("?List:4", ui::SpaceKey);  // the space bar tags too
    EXPECT_EQ(s.browse("?List:4").rows()[0].cells[0].icon, 2);
    s.click("?List:4", 3, 2);  // and a click in the tag column
    EXPECT_EQ(s.browse("?List:4").rows()[0].cells[0].icon, 1);
    s.press("?Cancel");
  });
  auto notes = all<NotesRecord>("Notes");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].VendorID, 1u);
  EXPECT_EQ(notes[0].Heading, "Called");
  EXPECT_TRUE(TagQue2.empty()) << "tags last only while the form is open";
}

TEST_F(VendorFormWindow, EnterOnCopyFromMovesOnWithoutPressingIt) {
  twkap::APV.clear();
  twkap::GlobalRequest = twkap::InsertRecord;
  d.onOpen("Adding a Vendor", [](ui::Screen& s) {
    s.key("?CopyFrom", ui::EnterKey);  // no "Select File" question: the button is not pressed
    s.press("?Cancel");
  });
  twkap::UpdateAPVendor();
  for (const auto& m : d.shown()) EXPECT_EQ(m.find("Select File"), std::string::npos) << m;
}

TEST_F(VendorFormWindow, PlaceAndReleaseHoldOnTheHighlightedInvoice) {
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  postedInvoice(built, 1, "INV-1", 10000);
  UserID = "ABC";
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    EXPECT_FALSE(s.control("?SendTo").disabled()) << "the invoice list has a row";
    EXPECT_TRUE(s.control("?SendTo:2").disabled()) << "the vendor has no notes";
    s.select("?Browse:2", 1);
    d.onOpen("Placing a Payment Hold", [](ui::Screen& h) { h.close(); });  // closed: no hold
    s.press("?PlaceHold");
    EXPECT_EQ(all<APInvRecord>("APInv")[0].HoldPayment, 0);
    d.onOpen("Placing a Payment Hold", [](ui::Screen& h) { h.type("?HoldReason", "Disputed").press("?PlaceHold"); });
    s.press("?PlaceHold");
    EXPECT_EQ(s.browse("?Browse:2").rows()[0].cells[0].icon, 3) << "the held mark";
    s.press("?PlaceHold");  // held already: no window, nothing changes
    EXPECT_EQ(all<APInvRecord>("APInv")[0].HoldPayment, 1) << "held already: the hold stays";
    s.select("?Browse:2", 1).press("?ReleaseHold");
    s.press("?Cancel");
  });
  const APInvRecord i = all<APInvRecord>("APInv")[0];
  EXPECT_EQ(i.HoldPayment, 0);
  EXPECT_EQ(i.HoldReason, "Disputed") << "a release keeps the reason";
}

TEST_F(VendorFormWindow, InvoiceHistoryTabsTotalsAndSearch) {
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  const uint32_t paid = postedInvoice(built, 1, "INV-1", 10000, "", rt::date(6, 1, 2026));
  built.paidByHandCheck(paid, 10000, "501", rt::today());
  postedInvoice(built, 1, "inv-2", 5000, "", rt::date(6, 2, 2026));
  const uint32_t newest = postedInvoice(built, 1, "INV-22", 2500, "", rt::date(6, 3, 2026));
  postedInvoice(built, 2, "INV-2", 7500);
  twk_test::CompanyBuilder::booksAgree("the invoices");
  UserID = "ABC";
  change([&](ui::Screen& s) {
    EXPECT_EQ(s.control("?Tab:6").weight(), 700);
    EXPECT_EQ(s.control("?InvoiceHistoryPaidInvoicesTab").weight(), 700);
    s.choose("?CurrentTab", 6);
    EXPECT_EQ(s.text("?VoidedPrompt"), "Invoice has been Voided") << "the legend of the void mark";
    EXPECT_FALSE(s.hidden("?Image2"));
    EXPECT_EQ(s.text("?FlagsLegend").rfind("* Flags Legend:", 0), 0u);
    auto rows = s.rows("?Browse:2");
    ASSERT_EQ(rows.size(), 3u) << "the vendor's own invoices";
    EXPECT_EQ(rows[0][12], std::to_string(newest)) << "newest first";
    s.choose("?Sheet2", 3);
    ASSERT_EQ(s.rows("?Browse:2").size(), 1u);
    s.check("?CalcTotals", true);
    EXPECT_EQ(s.text("?LOC:TotalPaidInvoices"), "1");
    s.choose("?Sheet2", 2);   // the totals follow the tab
    EXPECT_EQ(s.text("?LOC:TotalOpenInvoices"), "2");
    EXPECT_FALSE(s.hidden("?LOC:TotalOpenInvoices"));
    EXPECT_TRUE(s.hidden("?LOC:TotalPaidInvoices"));
    EXPECT_EQ(s.text("?InvoiceTotal"), "75.00");
    s.choose("?Sheet2", 1);
    s.type("?SearchText", "INV-2");   // the whole number, case ignored: one hit
    EXPECT_EQ(s.browse("?Browse:2").selected(), 2);
    d.answer(ui::ButtonOk);
    s.type("?SearchText", "x' OR '1'='1");
    bool unsuccessful = false;
    for (auto& m : d.shown()) unsuccessful = unsuccessful || m.find("Search Unsuccessful") != std::string::npos;
    EXPECT_TRUE(unsuccessful);
    s.press("?Cancel");
  });
}

// A job typed as the job limit narrows the list, and its totals while they are asked for, to the
// job's invoices (typed in any case); a job not on file opens the job list. Unticked, the totals
// are blank again.
TEST_F(VendorFormWindow, TheJobLimitNarrowsTheListAndItsTotals) {
  booksInPlaceOfSettings();
  twk_test::subcontractCostLine();
  for (const char* id : {"J1", "J2"}) {
    JCHeaderRecord job;
    job.JobID = id;
    job.JobName = std::string("Job ") + id;
    put("JCHeader", job);
  }
  twk_test::CompanyBuilder built;
  postedInvoice(built, 1, "INV-1", 10000);
  const uint32_t sub = built.subcontract(1, 2500, 0);
  UserID = "ABC";
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    EXPECT_EQ(s.rows("?Browse:2").size(), 2u);
    EXPECT_EQ(s.text("?InvoiceTotal"), "") << "no totals until they are asked for";
    s.check("?CalcTotals", true);
    EXPECT_EQ(s.text("?LOC:TotalInvoices"), "2");
    EXPECT_FALSE(s.hidden("?LOC:TotalInvoices"));
    EXPECT_FALSE(s.hidden("?TotalRecordsPrompt"));
    EXPECT_EQ(s.text("?InvoiceTotal"), "125.00");
    s.type("?InvoiceJobLimit", "j1");
    const auto rows = s.rows("?Browse:2");
    ASSERT_EQ(rows.size(), 1u) << "the invoices of job J1 alone";
    EXPECT_EQ(rows[0][12], std::to_string(sub));
    EXPECT_EQ(s.text("?LOC:TotalInvoices"), "1");
    EXPECT_EQ(s.text("?InvoiceTotal"), "25.00");
    s.check("?CalcTotals", false);
    EXPECT_TRUE(s.hidden("?TotalRecordsPrompt"));
    EXPECT_EQ(s.text("?LOC:TotalInvoices"), "");
    EXPECT_EQ(s.text("?InvoiceTotal"), "");
    std::string listed;
    d.onNext([&](ui::Screen& l) { listed = l.title(); l.close(); });
    s.type("?InvoiceJobLimit", "J9");
    EXPECT_EQ(listed, "Select a Job") << "a job not on file is chosen from the job list";
    EXPECT_EQ(s.rows("?Browse:2").size(), 1u) << "the job list closed: the list stays as it was";
    EXPECT_EQ(s.text("?InvoiceJobLimit"), "J9") << "and the job as typed, to be mended";
    s.type("?InvoiceJobLimit", "");
    EXPECT_EQ(s.rows("?Browse:2").size(), 2u) << "no limit: every invoice";
    // the job chosen from the job list, opened by a job not on file or by the lookup button
    d.onOpen("Select a Job", [](ui::Screen& l) { l.select("?Browse:1", 2).press("?Select"); });
    s.type("?InvoiceJobLimit", "J8");
    EXPECT_EQ(s.text("?InvoiceJobLimit"), "J2");
    EXPECT_TRUE(s.rows("?Browse:2").empty()) << "job J2 has no invoices";
    s.type("?InvoiceJobLimit", "");
    d.onOpen("Select a Job", [](ui::Screen& l) { l.select("?Browse:1", 1).press("?Select"); });
    s.press("?CallLookup:2");
    EXPECT_EQ(s.text("?InvoiceJobLimit"), "J1");
    EXPECT_EQ(s.rows("?Browse:2").size(), 1u);
    s.press("?Cancel");
  });
}

// With no invoice in the list the invoice history's actions have nothing to act on: nothing opens
// and nothing is said, whatever the buffers hold from before.
TEST_F(VendorFormWindow, TheInvoiceActionsOfAnEmptyListDoNothing) {
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  const uint32_t others = postedInvoice(built, 2, "INV-9", 5000);
  UserID = "ABC";
  USR.UserID = "ABC";
  ASSERT_EQ(Access_UserFile.Fetch(USR.KeyUserID), db::Level::Benign);
  USR.PaySelection = USR.VoidChecks = USR.LienWaivers = USR.VoidInvoices = USR.PostAPInvoices = 1;
  ASSERT_EQ(Access_UserFile.Update(), db::Level::Benign);
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    ASSERT_TRUE(s.rows("?Browse:2").empty());
    // another vendor's invoice in the buffers, as another window leaves it
    ASSERT_TRUE(placePostedInvoice(API1, others));
    ASSERT_TRUE(placePostedInvoice(API, others));
    for (const char* eq : {"?ViewInvoice", "?PlaceHold", "?ReleaseHold", "?SelectForPayment", "?VoidCheck",
                           "?VoidInvoice", "?PrintLienWaiver"}) {
      SCOPED_TRACE(eq);
      s.press(eq);
      EXPECT_TRUE(d.shown().empty());
      EXPECT_EQ(d.opened().size(), 1u);
    }
    s.press("?Cancel");
  });
}

// Select for Payment selects the highlighted invoice in full; pressed on an invoice selected already
// it asks whether to print checks instead, and No selects nothing again.
TEST_F(VendorFormWindow, SelectForPaymentSelectsTheHighlightedInvoiceOnce) {
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  const uint32_t first = postedInvoice(built, 1, "INV-1", 10000);
  const uint32_t second = postedInvoice(built, 1, "INV-2", 5000);
  UserID = "ABC";
  USR.UserID = "ABC";
  ASSERT_EQ(Access_UserFile.Fetch(USR.KeyUserID), db::Level::Benign);
  USR.PaySelection = USR.PostAPInvoices = 1;
  ASSERT_EQ(Access_UserFile.Update(), db::Level::Benign);
  // the highlighted invoice is selected in full as the payment selection opens on it
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    ASSERT_EQ(s.cell("?Browse:2", 2, 3), "INV-2");
    d.onOpen("Invoice Payment Selection", [](ui::Screen& p) { p.close(); });
    s.select("?Browse:2", 2).press("?SelectForPayment");
    s.press("?Cancel");
  });
  EXPECT_EQ(twk_test::CompanyBuilder::postedId(second).PendingPayments.value(), dec("50"));
  EXPECT_TRUE(twk_test::CompanyBuilder::postedId(first).PendingPayments.isZero());
  // pressed again: asked whether to print checks instead; No selects nothing again
  const std::size_t before = d.shown().size();
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    d.answer(2);
    s.select("?Browse:2", 2).press("?SelectForPayment");
    s.press("?Cancel");
  });
  ASSERT_EQ(d.shown().size(), before + 1);
  EXPECT_NE(d.shown().back().find("Confirm Print Checks"), std::string::npos) << d.shown().back();
  EXPECT_EQ(twk_test::CompanyBuilder::postedId(second).PendingPayments.value(), dec("50"));
}

// Void Invoice opens the automatic invoice voiding on the highlighted invoice alone, and refuses
// an invoice that cannot be voided whatever other invoice of the vendor could; the voiding's
// vendor and invoice are not left for the next window.
TEST_F(VendorFormWindow, VoidInvoiceOpensTheVoidingOnTheHighlightedInvoiceAlone) {
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  const uint32_t paid = postedInvoice(built, 1, "INV-1", 10000);
  built.paidByHandCheck(paid, 10000, "501", rt::today());
  postedInvoice(built, 1, "INV-2", 5000);
  postedInvoice(built, 1, "INV-3", 2500);
  UserID = "ABC";
  USR.UserID = "ABC";
  ASSERT_EQ(Access_UserFile.Fetch(USR.KeyUserID), db::Level::Benign);
  USR.VoidInvoices = USR.PostAPInvoices = 1;
  ASSERT_EQ(Access_UserFile.Update(), db::Level::Benign);
  struct Case {
    const char* invoice;
    const char* refusal;   // the message's title, or none: the voiding opens
  };
  const Case cases[] = {{"INV-1", "Unable to Auto-Void Invoice"}, {"INV-3", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invoice);
    const std::size_t before = d.shown().size();
    std::vector<std::vector<std::string>> listed;
    change([&](ui::Screen& s) {
      s.choose("?CurrentTab", 6);
      const auto rows = s.rows("?Browse:2");
      int at = 0;
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r][2] == c.invoice) at = int(r) + 1;
      ASSERT_NE(at, 0);
      if (*c.refusal) {
        d.answer(1);
      } else {
        d.onOpen("Automatic A/P Invoice Voiding", [&](ui::Screen& w) {
          listed = w.rows("?Browse:1");
          w.press("?Close");
        });
      }
      s.select("?Browse:2", at).press("?VoidInvoice");
      s.press("?Cancel");
    });
    if (*c.refusal) {
      ASSERT_EQ(d.shown().size(), before + 1);
      EXPECT_NE(d.shown().back().find(c.refusal), std::string::npos) << d.shown().back();
    } else {
      ASSERT_EQ(listed.size(), 1u);
      EXPECT_NE(std::find(listed[0].begin(), listed[0].end(), c.invoice), listed[0].end());
    }
    EXPECT_EQ(GlobalReportLimit, 0);
    EXPECT_EQ(VoidVendor(), 0u);
  }
}

TEST_F(VendorFormWindow, AVendorWithManyInvoicesOpensOnOnePage) {
  // five thousand invoices entered through trade entry and posted, a batch at a time; the newest,
  // dated tomorrow, heads the list
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  for (int n = 1; n < 5000; ++n) {
    built.enter(1, {100});
    if (n % 250 == 0) {
      ASSERT_TRUE(built.postBatch().posted);
    }
  }
  const std::string newest = std::to_string(postedInvoice(built, 1, "NEWEST", 100, "", rt::today() + 1));
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    ui::Browse& b = s.browse("?Browse:2");
    EXPECT_LE(int(b.rows().size()), b.pageSize() * 2) << "the list reads a page, not the vendor's every invoice";
    EXPECT_EQ(s.cell("?Browse:2", 1, 13), newest);
    s.press("?Cancel");
  });
}

TEST_F(VendorFormWindow, EachSearchShowsTheNextHitAndF3Searches) {
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  for (uint32_t n : {1u, 2u, 3u})
    postedInvoice(built, 1, ("N" + std::to_string(n)).c_str(), 1000, n == 2 ? "Concrete" : "Lumber and nails");
  UserID = "ABC";
  change([](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    s.choose("?SearchType", "Description");
    s.type("?SearchText", "lumber");
    ui::Browse& b = s.browse("?Browse:2");
    EXPECT_EQ(b.selected(), 1);
    s.press("?Search");
    EXPECT_EQ(b.selected(), 3);
    s.key("", ui::F3Key);
    EXPECT_EQ(b.selected(), 1) << "after the last hit, the first again";
    s.choose("?CurrentTab", 3);
    s.key("", ui::F3Key);   // outside the invoice history F3 does nothing
    s.choose("?CurrentTab", 6);
    EXPECT_EQ(b.selected(), 1) << "F3 on the Terms tab searched the invoices";
    // sorted down by invoice number, the search walks its hits in the list's order: N3 first
    s.header("?Browse:2", 3).header("?Browse:2", 3);
    ASSERT_EQ(s.cell("?Browse:2", 1, 3), "N3");
    s.type("?SearchText", "nails");
    EXPECT_EQ(b.selected(), 1);
    s.press("?Cancel");
  });
}

// Once the invoice list has been sent (Send List Contents, even cancelled) it holds every row, and a
// search typed walks those rows: from the row after the highlighted one, round again to the
// highlighted one itself; the leading part of an invoice number finds it. No row found: "Search
// Unsuccessful", the highlight stays.
TEST_F(VendorFormWindow, TheSentListsSearchWalksItsRowsFromTheHighlightedOne) {
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  postedInvoice(built, 1, "B-1", 1000, "Lumber", rt::date(6, 1, 2026));
  postedInvoice(built, 1, "A-2", 1000, "Concrete", rt::date(6, 2, 2026));
  postedInvoice(built, 1, "A-3", 1000, "Lumber", rt::date(6, 3, 2026));
  postedInvoice(built, 1, "A-4", 1000, "Concrete", rt::date(6, 4, 2026));
  const struct {
    const char* from;   // the invoice highlighted
    const char *type, *text;
    const char* found;  // the invoice highlighted after ("" none found)
  } cases[] = {
      {"A-4", "Description", "lumber", "A-3"},
      {"A-3", "Description", "lumber", "B-1"},    // not the highlighted row, the next one
      {"B-1", "Description", "lumber", "A-3"},    // round again from the top
      {"A-2", "Description", "concrete", "A-4"},  // round again to the first row
      {"A-4", "Description", "concrete", "A-2"},
      {"A-3", "Invoice #", "a-3", "A-3"},        // the highlighted row is the only one
      {"A-4", "Invoice #", "b", "B-1"},          // the leading part of the number
      {"A-2", "Description", "steel", ""},
  };
  UserID = "ABC";
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    d.answer("Cancel");   // "Send List Contents To...": nothing sent
    s.press("?SendTo");
    ui::Browse& b = s.browse("?Browse:2");
    auto rowOf = [&](const std::string& number) {
      const auto rows = s.rows("?Browse:2");
      for (size_t r = 0; r < rows.size(); ++r)
        if (rt::clip(rows[r][2]) == number) return int(r + 1);
      return 0;
    };
    ASSERT_EQ(rowOf("A-4"), 1) << "newest first";
    ASSERT_EQ(rowOf("B-1"), 4);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.from) + " " + c.type + " " + c.text);
      s.select("?Browse:2", rowOf(c.from));
      s.choose("?SearchType", c.type);
      const size_t before = d.shown().size();
      if (!*c.found) d.answer(ui::ButtonOk);
      s.type("?SearchText", c.text);
      bool unsuccessful = false;
      for (size_t m = before; m < d.shown().size(); ++m)
        unsuccessful = unsuccessful || d.shown()[m].find("Search Unsuccessful") != std::string::npos;
      EXPECT_EQ(unsuccessful, !*c.found);
      EXPECT_EQ(b.selected(), rowOf(*c.found ? c.found : c.from));
    }
    s.press("?Cancel");
  });
}

TEST_F(VendorFormWindow, InsertKeyAddsToTheListOfTheTab) {
  change([&](ui::Screen& s) {
    d.onOpen("Adding a Phone Number", [](ui::Screen& n) { n.press("?Cancel"); });
    s.key("", ui::InsertKey);
    s.choose("?CurrentTab", 3);
    s.key("", ui::InsertKey);  // the Terms tab has no list: nothing opens
    s.choose("?CurrentTab", 4);
    d.onOpen("Adding an Expiration", [](ui::Screen& n) { n.press("?Cancel"); });
    s.key("", ui::InsertKey);
    s.choose("?CurrentTab", 8);
    d.onOpen("Adding a Remit To Address", [](ui::Screen& n) { n.press("?Cancel"); });
    s.key("", ui::InsertKey);
    s.choose("?CurrentTab", 10);
    d.onOpen("Adding a Note", [](ui::Screen& n) { n.press("?Cancel"); });
    s.key("", ui::InsertKey);
    s.press("?Cancel");
  });
  EXPECT_EQ(d.opened().size(), 5u);
}

// Cancel on the small forms the vendor's tabs open adds nothing, though a field was typed in and the
// user, asked, leaves without saving.
TEST_F(VendorFormWindow, CancelOnASmallFormAddsNothing) {
  struct Case {
    int tab;             // 0: the tab in front
    const char* insert;  // "": the Insert key
    const char *title, *field, *value;
    std::function<size_t()> onFile;
  };
  const Case cases[] = {
      {0, "?Insert:2", "Adding a Phone Number", "?PHO:Type", "Cell", [this] { return all<PhoneRecord>("Phone").size(); }},
      {0, "?Insert", "Adding a Contact", "?CON:LastName", "Smith", [this] { return all<ContactRecord>("Contact").size(); }},
      {4, "?Insert:3", "Adding an Expiration", "?EXP:Document", "Bond", [this] { return all<ExpireRecord>("Expire").size(); }},
      {8, "", "Adding a Remit To Address", "?ARS:Address1", "PO Box 9",
       [this] { return all<ARShipToRecord>("ARShipTo").size(); }},
      {10, "", "Adding a Note", "?NOTE:Heading", "Called", [this] { return all<NotesRecord>("Notes").size(); }},
  };
  change([&](ui::Screen& s) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      if (c.tab) s.choose("?CurrentTab", c.tab);
      d.onOpen(c.title, [&](ui::Screen& n) {
        n.type(c.field, c.value);
        d.answer("&Yes");  // leave without saving
        n.press("?Cancel");
      });
      const size_t opened = d.opened().size();
      if (*c.insert) s.press(c.insert);
      else s.key("", ui::InsertKey);
      EXPECT_EQ(d.opened().size(), opened + 1);
      EXPECT_EQ(c.onFile(), 0u);
    }
    s.press("?Cancel");
  });
}

// A user without the right to the notes tab deletes a phone number, a contact and an expiration on
// the tabs that show them: each delete asks the right to its own tab only, and the record goes.
TEST_F(VendorFormWindow, ASmallFormsRecordIsDeletedWithTheRightToItsOwnTab) {
  {
    db::Buffer<UserFileRecord> b("UserFile");
    db::Access<UserFileRecord> a(b);
    b.UserID = "ABC";
    ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
    b.TabRights = "1111111110";
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }
  struct Case {
    int tab;   // 0: the tab in front
    const char *insert, *remove, *list, *title, *field, *value;
    std::function<size_t()> onFile;
  };
  const Case cases[] = {
      {0, "?Insert:2", "?Delete:2", "?List:2", "Adding a Phone Number", "?PHO:Number", "5551234567",
       [this] { return all<PhoneRecord>("Phone").size(); }},
      {0, "?Insert", "?Delete", "?List", "Adding a Contact", "?CON:LastName", "Smith",
       [this] { return all<ContactRecord>("Contact").size(); }},
      {4, "?Insert:3", "?Delete:3", "?List:3", "Adding an Expiration", "?EXP:Document", "Bond",
       [this] { return all<ExpireRecord>("Expire").size(); }},
  };
  change([&](ui::Screen& s) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      if (c.tab) s.choose("?CurrentTab", c.tab);
      d.onOpen(c.title, [&](ui::Screen& n) { n.type(c.field, c.value).press("?OK"); });
      s.press(c.insert);
      ASSERT_EQ(c.onFile(), 1u);
      shown.clear();
      d.answer("&Yes");   // "Confirm Delete"
      s.press(c.remove);
      EXPECT_EQ(c.onFile(), 0u) << "deleted";
      EXPECT_TRUE(s.rows(c.list).empty());
      for (const auto& m : shown) EXPECT_NE(m.title, "Access Denied") << m.text;
    }
    s.press("?Cancel");
  });
}

TEST_F(VendorFormWindow, PurchaseOrderSearchWalksTheRows) {
  savedPO(1, "PO-100", 80001);
  savedPO(1, "PO-200", 80002);
  change([](ui::Screen& s) {
    s.choose("?CurrentTab", 7);
    ASSERT_EQ(s.rows("?POList").size(), 2u);
    s.type("?LOC:POSearchString", "po-1");
    EXPECT_EQ(s.cell("?POList", s.browse("?POList").selected(), 2), "PO-100");
    s.press("?Cancel");
  });
}

TEST_F(VendorFormWindow, TabRightsHideTabsAndTheWizardSkipsThem) {
  UserFileRecord u;
  u.UserID = "ABC";
  db::Buffer<UserFileRecord> b("UserFile");
  db::Access<UserFileRecord> a(b);
  b.UserID = "ABC";
  ASSERT_EQ(a.Fetch(UserFileRecord::KeyUserID), db::Level::Benign);
  b.TabRights = "1111110111";
  ASSERT_EQ(a.Update(), db::Level::Benign);
  rt::putIni(rt::iniPath("\\TKSetup.ini", dir_), "Kelvro Tarnwick", "APVendorEntryWizard", "1");
  change([](ui::Screen& s) {
    EXPECT_TRUE(s.hidden("?Tab:7"));
    EXPECT_FALSE(s.hidden("?Next"));
    EXPECT_TRUE(s.disabled("?Back"));
    EXPECT_EQ(s.text("?OK"), "&Finish");
    for (int i = 0; i < 5; ++i) s.press("?Next");
    EXPECT_EQ(s.control("?CurrentTab").choice(), 6);
    s.press("?Next");
    EXPECT_EQ(s.control("?CurrentTab").choice(), 8) << "the hidden tab is skipped";
    EXPECT_EQ(s.text("?TabTitle"), "Remit To");
    s.press("?Next");
    s.press("?Next");
    EXPECT_EQ(s.control("?CurrentTab").choice(), 10);
    EXPECT_TRUE(s.disabled("?Next")) << "the last tab";
    EXPECT_FALSE(s.disabled("?Back"));
    s.check("?EntryWizard", false);
    s.press("?Cancel");
  });
  EXPECT_EQ(rt::getIni(rt::iniPath("\\TKSetup.ini", dir_), "Kelvro Tarnwick", "APVendorEntryWizard"), "0");
  EXPECT_EQ(rt::getIni(rt::iniPath("\\Tarnwick.ini", dir_), "Kelvro Tarnwick", "APInvSortByDate"), "0");
  // the wizard left on opens the next form in wizard mode; an invoice sort of "Y" is written back as "1"
  rt::putIni(rt::iniPath("\\TKSetup.ini", dir_), "Kelvro Tarnwick", "APVendorEntryWizard", "1");
  rt::putIni(rt::iniPath("\\Tarnwick.ini", dir_), "Kelvro Tarnwick", "APInvSortByDate", "Y");
  change([](ui::Screen& s) {
    EXPECT_EQ(s.text("?OK"), "&Finish");
    s.press("?Cancel");
  });
  change([](ui::Screen& s) {
    EXPECT_EQ(s.text("?OK"), "&Finish") << "the wizard is kept from one opening to the next";
    s.press("?Cancel");
  });
  EXPECT_EQ(rt::getIni(rt::iniPath("\\TKSetup.ini", dir_), "Kelvro Tarnwick", "APVendorEntryWizard"), "1");
  EXPECT_EQ(rt::getIni(rt::iniPath("\\Tarnwick.ini", dir_), "Kelvro Tarnwick", "APInvSortByDate"), "1");
}

TEST_F(VendorFormWindow, AccountTypedThatIsNotOnFileOpensTheAccountList) {
  GLMasterRecord g;
  g.Account = "2000";
  g.Description = "Accounts Payable";
  put("GLMaster", g);
  g.Account = "5100";
  g.Description = "Materials";
  put("GLMaster", g);
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    s.type("?APV:APAccount", "2000");   // on file: no list
    d.onOpen("Select a General Ledger Account", [](ui::Screen& l) {
      l.select("?Browse:1", 2).press("?Select");
    });
    s.type("?APV:DefaultAccount", "9");
    EXPECT_EQ(s.text("?APV:DefaultAccount"), "5100");
    s.press("?OK");
  });
  APVendorRecord v = storedVendor(1);
  EXPECT_EQ(v.APAccount, "2000");
  EXPECT_EQ(v.DefaultAccount, "5100");
}

// The routing number is checked when OK is pressed, not when its entry is left: leaving it for
// the account number shows no message and loses nothing typed there. A bank record needs both
// numbers; what is refused keeps the window open on the field to mend.
TEST_F(VendorFormWindow, EftSettingsCheckBothNumbersAtOk) {
  // the save's messages reach the user through the runtime's presenter (recorded in `shown`)
  auto messages = [&](const std::string& title, const std::string& head) {
    int n = 0;
    for (auto& m : shown) n += m.title == title && m.text.rfind(head, 0) == 0;
    return n;
  };
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    d.onOpen("EFT Settings", [&](ui::Screen& e) {
      EXPECT_EQ(e.control("?PreNote").value(), "1") << "a new account is due for pre-notification";
      const size_t before = d.shown().size(), told = shown.size();
      e.type("?PRDD:BankName", "First Bank");
      e.type("?PRDD:Routing", "111000026");
      e.type("?PRDD:Account", "123456789");
      // both numbers are seen whole: nine digits of routing, 17 of an account
      EXPECT_TRUE(ui::showsWhole(e.control("?PRDD:Routing"), "999999999"));
      EXPECT_TRUE(ui::showsWhole(e.control("?PRDD:Account"), "99999999999999999"));
      EXPECT_EQ(d.shown().size(), before) << "no message while the fields are filled in";
      EXPECT_EQ(shown.size(), told);
      EXPECT_EQ(e.text("?PRDD:Account"), "123456789");
      e.press("?OK");   // the check digit fails: the window stays
      EXPECT_EQ(messages("Invalid Number", "The ABA Routing Number is invalid."), 1);
      EXPECT_EQ(e.title(), "EFT Settings");
      EXPECT_EQ(e.text("?PRDD:Account"), "123456789");
      e.type("?PRDD:Routing", "111000025");
      e.type("?PRDD:Account", "");
      e.press("?OK");   // no account number: the window stays
      EXPECT_EQ(messages("Incomplete EFT Settings", "The EFT account has no Account Number."), 1);
      EXPECT_EQ(e.title(), "EFT Settings");
      e.type("?PRDD:Routing", "");
      e.type("?PRDD:Account", "123456789");
      e.press("?OK");   // no routing number
      EXPECT_EQ(messages("Incomplete EFT Settings", "The EFT account has no ABA Routing Number."), 1);
      e.type("?PRDD:Routing", "111000025");
      e.press("?OK");
    });
    s.press("?EFT");
    s.press("?Cancel");
  });
  auto deps = all<PRDDepRecord>("PRDDep");
  ASSERT_EQ(deps.size(), 1u);
  EXPECT_EQ(deps[0].VendorID, 1);
  EXPECT_EQ(deps[0].Routing, "111000025");
  EXPECT_EQ(deps[0].Account, "123456789");
  EXPECT_EQ(deps[0].Type, "C");
  EXPECT_TRUE(deps[0].Amount.isZero());
  // opened again: Savings, and the pre-notification box cleared, make the account live as a savings account
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    d.onOpen("EFT Settings", [&](ui::Screen& e) {
      EXPECT_EQ(e.control("?PreNote").value(), "1") << "still due for pre-notification";
      e.choose("?PRDD:Type", 2);
      e.check("?PreNote", false);
      e.press("?OK");
    });
    s.press("?EFT");
    s.press("?Cancel");
  });
  deps = all<PRDDepRecord>("PRDDep");
  ASSERT_EQ(deps.size(), 1u);
  EXPECT_EQ(deps[0].Type, "S");
  EXPECT_EQ(deps[0].Amount.value(), rt::Decimal(1)) << "live";
  EXPECT_EQ(deps[0].Account, "123456789");
  // and Checking chosen again makes it a checking account
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    d.onOpen("EFT Settings", [&](ui::Screen& e) {
      e.choose("?PRDD:Type", 1);
      e.press("?OK");
    });
    s.press("?EFT");
    s.press("?Cancel");
  });
  deps = all<PRDDepRecord>("PRDDep");
  ASSERT_EQ(deps.size(), 1u);
  EXPECT_EQ(deps[0].Type, "C");
}

// EFT Settings on a vendor being added saves the vendor first: from then on its number is fixed.
// The Available list gives way to the number, shown as a saved vendor's is and not to be changed,
// and OK saves the vendor under the number its bank record was saved with.
TEST_F(VendorFormWindow, AVendorSavedForItsEftSettingsKeepsItsNumber) {
  GlobalRequest = InsertRecord;
  uint32_t number = 0;
  d.onOpen("Adding a Vendor", [&](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?VendorPickList"));
    s.type("?APV:VendorName", "Eft First Supply");
    s.choose("?CurrentTab", 2);
    d.answer("&Yes");   // "Save the vendor now?"
    d.onOpen("EFT Settings", [&](ui::Screen& e) {
      e.type("?PRDD:BankName", "First Bank");
      e.type("?PRDD:Routing", "111000025");
      e.type("?PRDD:Account", "123456789");
      e.press("?OK");
    });
    s.press("?EFT");
    s.choose("?CurrentTab", 1);
    EXPECT_TRUE(s.hidden("?VendorPickList")) << "another number is still offered";
    EXPECT_FALSE(s.hidden("?APV:VendorID"));
    EXPECT_TRUE(s.disabled("?APV:VendorID"));
    number = uint32_t(std::stoul(rt::clip(s.text("?APV:VendorID"))));
    s.press("?OK");
  });
  UpdateAPVendor();
  ASSERT_NE(number, 0u);
  EXPECT_EQ(storedVendor(number).VendorName, "Eft First Supply");
  auto deps = all<PRDDepRecord>("PRDDep");
  ASSERT_EQ(deps.size(), 1u);
  EXPECT_EQ(uint32_t(deps[0].VendorID), number);
  EXPECT_EQ(all<APVendorRecord>("APVendor").size(), 3u) << "vendors 1 and 2 and the one added, once";
}

TEST_F(VendorFormWindow, CopyFromACustomer) {
  ARCustRecord c;
  c.CustomerID = 8;
  c.CustomerName = "Zenith Builders";
  c.City = "Elko";
  put("ARCust", c);
  CMMasterRecord m;
  m.RecordID = 3;
  m.Name = "Quarry Stone Co";
  m.City = "Ely";
  put("CMMaster", m);
  GlobalRequest = InsertRecord;
  d.onOpen("Adding a Vendor", [&](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?CopyFrom"));
    d.answer("Customer");
    d.onOpen("Select a Customer", [](ui::Screen& l) { l.select("?Browse:1", 1).press("?Select"); });
    s.press("?CopyFrom");
    EXPECT_EQ(s.text("?APV:VendorName"), "Zenith Builders");
    d.answer("Cancel");
    s.press("?CopyFrom");
    EXPECT_EQ(s.text("?APV:City"), "Elko");
    // from a contact: the contact list's filter is blank again afterwards, whether or not one was chosen
    d.answer("Contact");
    d.onOpen("Select a Contact", [](ui::Screen& l) {
      EXPECT_EQ(ReportFilter.str(), "Called From APVendor");
      l.select("?Browse:1", 1).press("?Select");
    });
    s.press("?CopyFrom");
    EXPECT_EQ(s.text("?APV:VendorName"), "Quarry Stone Co");
    EXPECT_EQ(s.text("?APV:City"), "Ely");
    EXPECT_EQ(ReportFilter.str(), "");
    d.answer("Contact");
    d.onOpen("Select a Contact", [](ui::Screen& l) { l.press("?Close"); });
    s.press("?CopyFrom");
    EXPECT_EQ(s.text("?APV:VendorName"), "Quarry Stone Co");
    EXPECT_EQ(ReportFilter.str(), "");
    d.answer("&Yes");
    s.press("?Cancel");
  });
  UpdateAPVendor();
  EXPECT_TRUE(all<PRDDepRecord>("PRDDep").empty());
}

TEST_F(VendorFormWindow, CopyFromACustomerTakesPhonesMailWebAndContact) {
  ARCustRecord c;
  c.CustomerID = 9;
  c.CustomerName = "Yardley Homes";
  c.Phone = "(775) 555-0101";
  c.Fax = "(775) 555-0102";
  c.Email = "ap@yardley.test";
  c.WebSite = "www.yardley.test";
  c.Contact = "Rosa Diaz";
  put("ARCust", c);
  GlobalRequest = InsertRecord;
  d.onOpen("Adding a Vendor", [&](ui::Screen& s) {
    d.answer("Customer");
    d.onOpen("Select a Customer", [](ui::Screen& l) { l.select("?Browse:1", 1).press("?Select"); });
    s.press("?CopyFrom");
    EXPECT_EQ(s.text("?APV:Phone"), "(775) 555-0101");
    EXPECT_EQ(s.text("?APV:Fax"), "(775) 555-0102");
    EXPECT_EQ(s.text("?APV:Email"), "ap@yardley.test");
    EXPECT_EQ(s.text("?APV:WebSite"), "www.yardley.test");
    EXPECT_EQ(s.text("?APV:Contact"), "Rosa Diaz");
    d.answer("&Yes");
    s.press("?Cancel");
  });
  UpdateAPVendor();
}

TEST_F(VendorFormWindow, CopyFromAnEmployeeTakesTheNameByItsRuleAndTheAddressButNoBankAccount) {
  PREmpRecord e;
  e.EmployeeID = 4;
  e.Name = "John A Smith";
  e.LastName = "SMITH";
  e.Suffix = "JR";
  e.FirstName = "JOHN";
  e.MiddleName = "A";
  e.Address = "12 Pine St";
  e.City = "Reno";
  e.State = "NV";
  e.Zip = "89501";
  e.Phone = "(775) 555-0199";
  e.Email = "js@home.test";
  put("PREmp", e);
  PRDDepRecord bank;
  bank.RecordID = 1;
  bank.EmployeeID = 4;
  bank.BankName = "First Bank";
  put("PRDDep", bank);
  GlobalRequest = InsertRecord;
  d.onOpen("Adding a Vendor", [&](ui::Screen& s) {
    d.answer("Employee");
    d.onNext([](ui::Screen& l) { l.select("?Browse:1", 1).press("?Select"); });
    s.press("?CopyFrom");
    EXPECT_EQ(s.text("?APV:VendorName"), "SMITH, JR; JOHN A");
    EXPECT_EQ(s.text("?APV:Address"), "12 Pine St");
    EXPECT_EQ(s.text("?APV:City"), "Reno");
    EXPECT_EQ(s.text("?APV:State"), "NV");
    EXPECT_EQ(s.text("?APV:Zip"), "89501");
    EXPECT_EQ(s.text("?APV:Phone"), "(775) 555-0199");
    EXPECT_EQ(s.text("?APV:Email"), "js@home.test");
    d.answer("&Yes");
    s.press("?Cancel");
  });
  UpdateAPVendor();
  EXPECT_EQ(all<PRDDepRecord>("PRDDep").size(), 1u) << "the employee's bank account stays the employee's";
}

// The cutoff day and its two prompts are there only for terms by day of the month; the type is
// chosen by its buttons and saved as its letter.
TEST_F(VendorFormWindow, TermsCutoffFollowsTheTypeOfTerms) {
  APV.VendorID = 1;
  ASSERT_EQ(Access_APVendor.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  APV.DueType = "N";
  APV.DiscountType = "D";
  ASSERT_EQ(Access_APVendor.Update(), db::Level::Benign);
  auto shown = [](ui::Screen& s, const std::string& eq) {
    const bool entry = !s.hidden(eq);
    EXPECT_EQ(!s.hidden(eq + "Prompt"), entry) << eq;
    EXPECT_EQ(!s.hidden(eq + "Prompt:2"), entry) << eq;
    return entry;
  };
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 3);
    EXPECT_FALSE(shown(s, "?APV:DueCutoff"));
    EXPECT_TRUE(shown(s, "?APV:DiscountCutoff"));
    EXPECT_EQ(s.text("?APV:DiscountCutoffPrompt:2"),
              "Invoices with an invoice date higher than this day will receive a due date in the following month.");
    s.press("?DueType:Day");
    EXPECT_TRUE(shown(s, "?APV:DueCutoff"));
    s.press("?DiscountType:Number");
    EXPECT_FALSE(shown(s, "?APV:DiscountCutoff"));
    d.answer(ui::ButtonOk);   // whatever the save may ask
    s.press("?OK");
  });
  const APVendorRecord v = storedVendor(1);
  EXPECT_EQ(v.DueType, "D");
  EXPECT_EQ(v.DiscountType, "N");
}

// Print Lien Waiver: only for a paid invoice with its check number; the check's waiver is found, or
// made for each check of the invoice that has none when the user agrees.
TEST_F(VendorFormWindow, PrintLienWaiverFindsOrMakesTheChecksWaivers) {
  // The company's books in place of the blank settings, and vendor 1's invoices entered and posted:
  // one open, one paid by hand check 1001 as it was entered (its waiver already made), and a
  // subcontract of job J-7's cost code 01-100 paid by hand checks 2002 (jointly with Cobalt Supply)
  // and 2003, posted from payment selection.
  booksInPlaceOfSettings();
  twk_test::subcontractCostLine("J-7", "01-100");
  APVendorRecord coPayee;
  coPayee.VendorID = 12;
  coPayee.VendorName = "Cobalt Supply";
  put("APVendor", coPayee);
  twk_test::CompanyBuilder built;
  auto posted = [&](twkap::invoices::TradeEntry& e, const char* number) {
    e.inv.InvoiceNo = number;
    built.store(e);
    const PostingResult r = built.postBatch();
    EXPECT_TRUE(r.posted) << r.problem;
    return twk_test::CompanyBuilder::postedNo(number).InvoiceID;
  };
  auto open = built.entryOf(1, {twk_test::CompanyBuilder::line(10000)});
  posted(open, "OPEN-1");
  auto waived = built.entryOf(1, {twk_test::CompanyBuilder::line(10000)});
  waived.inv.PrePaid = 1;
  waived.inv.CheckNo = "1001";
  waived.inv.PaidDate = rt::today();
  waived.inv.CheckingAccount = "1000";
  posted(waived, "WAIVED-2");
  auto sub = built.newEntry(1, "PAID-3", "S");
  sub.inv.JobID = "J-7";
  sub.inv.CostCode = "01-100";
  sub.inv.ApprovedAmount = dec("300");
  sub.inv.PreTaxAmount = dec("300");
  ASSERT_TRUE(invoices::storeSubcontractEntry(built.answers, sub, readCompanySettings(), std::nullopt)) << built.answers.text();
  ASSERT_TRUE(built.postBatch().posted);
  const uint32_t paid = twk_test::CompanyBuilder::postedNo("PAID-3").InvoiceID;
  const int32_t first = rt::date(6, 1, 2026), second = rt::date(6, 11, 2026);
  built.pendingPayment(paid, 20000, 0, 0, "2002", first, 12);
  built.postHandPayments(first);
  // check 2003 pays the rest in two payments (the pending payment form saves no payment of 0.00):
  // one waiver for the check all the same
  built.pendingPayment(paid, 6000, 0, 0, "2003", second);
  built.pendingPayment(paid, 4000, 0, 0, "2003", second);
  built.postHandPayments(second);
  twk_test::CompanyBuilder::booksAgree("the invoices and their checks");
  {
    std::vector<std::string> rows;
    for (const APInvPmtRecord& p : all<APInvPmtRecord>("APInvPmt"))
      if (p.InvoiceID == paid) rows.push_back(p.CheckNo.str() + " " + p.AmountPaid.toString());
    ASSERT_EQ(rows, (std::vector<std::string>{"2002 200.00", "2003 60.00", "2003 40.00"}));
    ASSERT_EQ(twk_test::CompanyBuilder::postedId(paid).CheckNo.str(), "2003") << "the posting names the last check";
  }
  APLienRecord existing;
  existing.RecordID = 50;
  existing.VendorID = 1;
  existing.CheckNumber = "1001";
  put("APLien", existing);
  twkap::UserID = "ABC";
  USR.UserID = "ABC";
  ASSERT_EQ(Access_UserFile.Fetch(USR.KeyUserID), db::Level::Benign);
  USR.LienWaivers = 1;
  ASSERT_EQ(Access_UserFile.Update(), db::Level::Benign);

  struct Case {
    const char* invoice;
    int answer;   // to the creation question, when it is asked
    std::vector<std::string> titles;
    std::size_t waivers;   // in the file afterwards
  };
  const Case cases[] = {
      {"OPEN-1", 0, {"Invoice Not Paid"}, 1},
      {"WAIVED-2", 0, {}, 1},   // found: the lien waiver window opens on it
      {"PAID-3", 2, {"Confirm Creation of Lien Waiver"}, 1},
      {"PAID-3", 1, {"Confirm Creation of Lien Waiver"}, 3},
      {"PAID-3", 0, {}, 3},   // now found
  };
  // The lien waiver window lists the one waiver found or made, tagged.
  int hubOpened = 0;
  auto hub = [&](ui::Screen& s) {
    ++hubOpened;
    EXPECT_EQ(s.rows("?List").size(), 1u);
    s.close();
  };
  for (const Case& c : cases) {
    const std::size_t before = d.shown().size();
    change([&](ui::Screen& s) {
      s.choose("?CurrentTab", 6);
      const auto rows = s.rows("?Browse:2");
      int at = 0;
      for (std::size_t r = 0; r < rows.size(); ++r)
        for (const std::string& cell : rows[r])
          if (cell == c.invoice) at = int(r) + 1;
      ASSERT_NE(at, 0) << c.invoice;
      for (const std::string& t : c.titles) d.answer(t == "Confirm Creation of Lien Waiver" ? c.answer : 1);
      if (c.answer != 2 && std::string(c.invoice) != "OPEN-1") d.onOpen("Print Lien Waiver Forms", hub);
      s.select("?Browse:2", at).press("?PrintLienWaiver");
      s.press("?Cancel");
    });
    std::vector<std::string> titles;
    for (std::size_t i = before; i < d.shown().size(); ++i) {   // "message|title|text"
      const std::string& m = d.shown()[i];
      const auto bar = m.find('|');
      titles.push_back(m.substr(bar + 1, m.find('|', bar + 1) - bar - 1));
    }
    EXPECT_EQ(titles, c.titles) << c.invoice << " answer " << c.answer;
    EXPECT_EQ(all<APLienRecord>("APLien").size(), c.waivers) << c.invoice << " answer " << c.answer;
    EXPECT_EQ(GlobalReportLimit, 0);
  }
  std::map<std::string, APLienRecord> made;
  for (const APLienRecord& w : all<APLienRecord>("APLien")) made[rt::clip(w.CheckNumber.str())] = w;
  ASSERT_EQ(made.size(), 3u);
  const APLienRecord& w = made["2002"];
  EXPECT_EQ(w.VendorID, 1u);
  EXPECT_EQ(w.Amount.value(), dec("200"));
  EXPECT_EQ(w.CheckDate, first);
  EXPECT_EQ(w.CutoffDate, first);
  EXPECT_EQ(w.JobID, "J-7");
  EXPECT_EQ(w.CostCode, "01-100");
  EXPECT_EQ(w.CoPayee, "Cobalt Supply") << "the co-payee's name, printed after \" AND \"";
  EXPECT_EQ(hubOpened, 3);
  EXPECT_EQ(w.CurrentRun, 0);
  EXPECT_EQ(made["2003"].Amount.value(), dec("100"));
}

TEST_F(VendorFormWindow, InvoiceActionsTestTheirOwnRightEachTime) {
  // an invoice of no amount, entered and posted, and marked paid as payment selection offers for an
  // invoice without amounts: paid, and no check paid it
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  const uint32_t posted = postedInvoice(built, 1, "INV-1", 0);
  std::string why;
  ASSERT_TRUE(payments::markInvoicePaid(posted, &why)) << why;
  const APInvRecord nothing = twk_test::CompanyBuilder::postedId(posted);
  ASSERT_EQ(nothing.PayStatusFlag.str(), "P");
  ASSERT_EQ(rt::clip(nothing.CheckNo.str()), "");
  UserID = "ABC";
  struct Case {
    const char* button;
    uint8_t UserFileRecord::*right;
    const char* area;
    const char* allowedMessage;  // what the action itself says next for this invoice
  };
  const Case cases[] = {
      {"?SelectForPayment", &UserFileRecord::PaySelection, "Invoice Payment Selection.", "Cannot Select for Payment"},
      {"?VoidCheck", &UserFileRecord::VoidChecks, "Automatic Check Voiding.", "Check Number Missing"},
      {"?PrintLienWaiver", &UserFileRecord::LienWaivers, "Lien Waiver Printing.", "Check Number Missing"},
      {"?VoidInvoice", &UserFileRecord::VoidInvoices, "Automatic Invoice Voiding.", "Unable to Auto-Void Invoice"},
  };
  auto setUser = [](const Case* allowed) {
    USR.UserID = "ABC";
    ASSERT_EQ(Access_UserFile.Fetch(USR.KeyUserID), db::Level::Benign);
    USR.FirstName = "Ann";
    USR.LastName = "Lee";
    USR.PaySelection = USR.VoidChecks = USR.LienWaivers = USR.VoidInvoices = 0;
    if (allowed) USR.*(allowed->right) = 1;
    ASSERT_EQ(Access_UserFile.Update(), db::Level::Benign);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    setUser(nullptr);
    shown.clear();
    const std::size_t before = d.shown().size();
    bool refused = false;
    change([&](ui::Screen& s) {
      s.choose("?CurrentTab", 6);
      s.select("?Browse:2", 1).press(c.button);
      refused = shown.size() == 1 && d.shown().size() == before;
      // the right is read afresh at each use: granted while the form is open, the action goes on
      setUser(&c);
      if (*c.allowedMessage) d.answer(1);
      s.select("?Browse:2", 1).press(c.button);
      s.press("?Cancel");
    });
    EXPECT_TRUE(refused) << "the refusal alone, nothing opened";
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].title, "Insufficient Access Level");
    EXPECT_EQ(shown[0].text, std::string("User Ann Lee is not allowed to access |") + c.area);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i].title, "Insufficient Access Level");
    if (*c.allowedMessage) {
      ASSERT_EQ(d.shown().size(), before + 1);
      EXPECT_NE(d.shown().back().find(c.allowedMessage), std::string::npos) << d.shown().back();
    }
  }
}

// ---- the smaller tab lists ---------------------------------------------------------------------------

bool shownText(const ui::Driver& d, const std::string& part) {
  for (const auto& m : d.shown())
    if (m.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(VendorFormWindow, PhoneNumbersContactsAndExpirations) {
  ContactRecord other;
  other.RecordID = 90;
  other.VendorID = 2;
  other.LastName = "Elsewhere";
  put("Contact", other);
  change([&](ui::Screen& s) {
    EXPECT_EQ(s.control("?APV:ExpirationsOnStub").text(), "Print Expirations on Standard Check Stub");
    EXPECT_EQ(s.control("?APV:ExpirationsOnSubStub").text(), "Print Expirations on Stub with Subcontract Summary");
    EXPECT_TRUE(s.rows("?List").empty()) << "another vendor's contact is not listed";
    d.onOpen("Adding a Phone Number", [](ui::Screen& n) { n.type("?PHO:Type", "c").type("?PHO:Number", "5551234567").press("?OK"); });
    s.press("?Insert:2");
    ASSERT_EQ(s.rows("?List:2").size(), 1u);
    EXPECT_EQ(s.cell("?List:2", 1, 1), "C");
    d.onOpen("Changing a Phone Number", [](ui::Screen& n) { n.type("?PHO:Number", "5550000000").press("?OK"); });
    s.doubleClick("?List:2", 1);  // a double-click changes the row
    EXPECT_EQ(all<PhoneRecord>("Phone").at(0).Number, editPhoneNumber("5550000000"));
    d.answer("&No");
    s.key("?List:2", ui::DeleteKey);  // the Delete key asks first
    EXPECT_EQ(s.rows("?List:2").size(), 1u);
    d.answer("&Yes");
    s.press("?Delete:2");
    EXPECT_TRUE(s.rows("?List:2").empty());
    // a type of its full ten characters, as typed with its first letter a capital
    d.onOpen("Adding a Phone Number", [](ui::Screen& n) { n.type("?PHO:Type", "cell").type("?PHO:Number", "5551234567").press("?OK"); });
    s.press("?Insert:2");
    EXPECT_EQ(s.cell("?List:2", 1, 1), "Cell");
    d.onOpen("Changing a Phone Number", [](ui::Screen& n) {
      n.type("?PHO:Type", "Answering");
      EXPECT_EQ(n.text("?PHO:Type"), "Answering");
      n.press("?OK");
    });
    s.doubleClick("?List:2", 1);
    ASSERT_EQ(all<PhoneRecord>("Phone").size(), 1u);
    EXPECT_EQ(all<PhoneRecord>("Phone").at(0).Type.str(), "Answering");
    d.answer("&Yes");
    s.press("?Delete:2");

    d.onOpen("Adding a Contact", [](ui::Screen& n) {
      n.type("?CON:FirstName", "John").type("?CON:LastName", "Smith").type("?CON:Email", "john@smith.example.com").press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(s.cell("?List", 1, 1), "John Smith");
    EXPECT_EQ(s.cell("?List", 1, 3), "john@smith.example.com") << "the contact's address in the list";

    s.choose("?CurrentTab", 4);
    d.onOpen("Adding an Expiration", [](ui::Screen& n) {
      n.type("?EXP:Document", "Bond").check("?EXP:AdditionalInsured", true).type("?EXP:Surcharge", "2.5");
      EXPECT_EQ(n.control("?EXP:Compliance").items(),
                (std::vector<std::string>{"Not Used", "Compliant", "Compliant with minor deficiencies",
                                          "Compliant with waiver(s) applied", "Non compliant"}));
      n.choose("?EXP:Compliance", "Non compliant").press("?OK");
    });
    s.press("?Insert:3");
    ASSERT_EQ(s.rows("?List:3").size(), 1u);
    const auto& row = s.browse("?List:3").rows()[0];
    EXPECT_EQ(row.cells[1].icon, 1) << "no certificate";
    EXPECT_EQ(row.cells[2].icon, 2) << "additional insured";
    EXPECT_EQ(row.cells[3].icon, 1) << "no waiver of subrogation";
    EXPECT_EQ(s.cell("?List:3", 1, 10), "2.50%");
    s.press("?Cancel");
  });
  EXPECT_TRUE(all<PhoneRecord>("Phone").empty());
  auto contacts = all<ContactRecord>("Contact");
  ASSERT_EQ(contacts.size(), 2u);
  EXPECT_EQ(contacts[1].VendorID, 1u);
  EXPECT_EQ(contacts[1].Email.str(), "john@smith.example.com");
  auto expirations = all<ExpireRecord>("Expire");
  ASSERT_EQ(expirations.size(), 1u);
  EXPECT_EQ(expirations[0].VendorID, 1u);
  EXPECT_EQ(expirations[0].Compliance.str(), "N");
  // payment selection reads the document's compliance: it asks, and "&No" keeps the invoice unselected
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  const uint32_t invoice = postedInvoice(built, 1, "INV-9", 10000);
  twk_test::BuilderAnswers answers;
  answers.answers = {2};
  EXPECT_FALSE(twkap::payments::selectGates(answers, invoice));
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].rfind("Bond Non-Compliant: The Bond for ", 0), 0u) << answers.asked[0];
  answers.asked.clear();
  answers.answers = {1};
  EXPECT_TRUE(twkap::payments::selectGates(answers, invoice));
  EXPECT_EQ(answers.asked.size(), 1u);
}

TEST_F(VendorFormWindow, AmountsPaidAreEditedInTheList) {
  paidYear(1, 2020, "100.00");
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    ASSERT_EQ(s.rows("?List:6").size(), 1u);
    s.press("?Insert:7");
    auto rows = s.rows("?List:6");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], std::to_string(rt::year(rt::today()))) << "a new row for this year, newest first";
    EXPECT_EQ(s.browse("?List:6").selected(), 1);
    s.edit("?List:6", 1, 2, "1,500.00");
    EXPECT_EQ(s.cell("?List:6", 1, 2), "1,500.00");
    s.select("?List:6", 1).press("?Change:8");  // "Change" opens the year's editor
    EXPECT_TRUE(s.browse("?List:6").editing());
    EXPECT_EQ(s.browse("?List:6").editColumn(), 1);
    s.key("?List:6", ui::EscKey);
    EXPECT_FALSE(s.browse("?List:6").editing());
    d.answer(ui::ButtonOk);
    EXPECT_THROW(s.edit("?List:6", 1, 1, "2020"), std::runtime_error) << "the vendor has 2020 already";
    d.answer(ui::ButtonOk);
    s.doubleClick("?List:6", 2);  // the 1099 preview of the year: no 1099 type chosen
    EXPECT_TRUE(shownText(d, "Select 1099 Type"));
    d.answer("&Yes");
    s.select("?List:6", 2).press("?Delete:7");
    EXPECT_EQ(s.rows("?List:6").size(), 1u);
    s.press("?Cancel");
  });
  auto rows = all<APHistRecord>("APHist");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Amount.value(), dec("1500"));
}

TEST_F(VendorFormWindow, ANewVendorTakesNoChildRowsAndViewTakesNoUpdates) {
  GlobalRequest = InsertRecord;
  d.onOpen("Adding a Vendor", [&](ui::Screen& s) {
    d.answer(ui::ButtonOk);
    s.press("?Insert:2");
    EXPECT_TRUE(shownText(d, "Save the vendor before adding its phone numbers."));
    s.choose("?CurrentTab", 2);
    d.answer(ui::ButtonOk);
    s.press("?Insert:7");
    s.press("?Cancel");
  });
  UpdateAPVendor();
  EXPECT_TRUE(all<PhoneRecord>("Phone").empty());
  EXPECT_TRUE(all<APHistRecord>("APHist").empty());

  paidYear(1, 2020);
  APV.VendorID = 1;
  ASSERT_EQ(Access_APVendor.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  GlobalRequest = ViewRecord;
  d.onOpen("Viewing a Vendor", [&](ui::Screen& s) {
    for (const char* eq : {"?Insert:2", "?Change", "?Delete:3", "?Insert:7", "?Change:8", "?Delete:7"})
      EXPECT_TRUE(s.hidden(eq)) << eq;
    s.choose("?CurrentTab", 2);
    EXPECT_THROW(s.edit("?List:6", 1, 2, "5"), std::runtime_error);
    s.press("?Cancel");
  });
  UpdateAPVendor();
  EXPECT_TRUE(all<APHistRecord>("APHist").at(0).Amount.value().isZero());
}

TEST_F(VendorFormWindow, DoubleClickShowsTheInvoiceOrPurchaseOrder) {
  booksInPlaceOfSettings();
  twk_test::CompanyBuilder built;
  postedInvoice(built, 1, "INV-5", 4200);
  UserID = "ABC";
  savedPO(1, "PO-300");
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    d.onOpen("Invoice Overview", [](ui::Screen& o) {
      EXPECT_EQ(o.text("?API:InvoiceNo"), "INV-5");
      EXPECT_TRUE(o.control("?API:InvoiceNo").isReadOnly());
      o.press("?Close");
    });
    s.doubleClick("?Browse:2", 1);
    EXPECT_EQ(d.opened().size(), 2u) << "the double click showed the invoice";
    EXPECT_EQ(BadType, "") << "the overview mode ends with the view";
    ReportFilter = "Invoice Entry";  // opened from invoice entry: no view of the invoice
    s.doubleClick("?Browse:2", 1);
    ReportFilter = "";
    s.choose("?CurrentTab", 7);
    d.onOpen("Purchase Order Overview", [](ui::Screen& o) {
      EXPECT_EQ(o.text("?POM:PONumber"), "PO-300");
      o.press("?Close");
    });
    s.doubleClick("?POList", 1);
    s.press("?Cancel");
  });
  EXPECT_EQ(d.opened().size(), 3u);
}

TEST_F(VendorFormWindow, ClassificationListTakesNewValuesWhenConfirmed) {
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    // a value not on the list opens the drop-list editor's add form with it
    d.onOpen("Adding a Drop List Value", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?DPL:StringVal"), "Electrical");
      f.press("?OK");
    });
    s.type("?APV:Category", "Electrical");
    EXPECT_EQ(s.control("?APV:Category").items(), (std::vector<std::string>{"Electrical"}));
    const size_t opened = d.opened().size();
    s.type("?APV:Category", "ELECTRICAL");  // on the list already, whatever the case: no editor
    EXPECT_EQ(d.opened().size(), opened);
    d.onOpen("Adding a Drop List Value", [&](ui::Screen& f) { f.press("?Cancel"); });
    s.type("?APV:Category", "Plumbing");
    s.press("?OK");
  });
  EXPECT_EQ(classifications(), (std::vector<std::string>{"Electrical"}));
  EXPECT_EQ(storedVendor(1).Category, "Plumbing") << "a value left off the list is still the vendor's";
}

TEST_F(VendorFormWindow, CtrlClickChoosesTheLetterCase) {
  change([&](ui::Screen& s) {
    d.answerMenu(3);
    s.click("?APV:City", 4, 4, ui::CtrlKey | ui::MouseLeft);
    EXPECT_TRUE(s.control("?APV:City").isUpper());
    bool marked = false;
    for (const auto& m : d.shown()) marked = marked || m.find("\u2022 small text") != std::string::npos;
    EXPECT_TRUE(marked) << "no stored choice and no attribute: small text is marked";
    d.answerMenu(0);  // dismissed: nothing changes
    s.click("?APV:City", 4, 4, ui::CtrlKey | ui::MouseLeft);
    EXPECT_TRUE(s.control("?APV:City").isUpper());
    s.press("?Cancel");
  });
  EXPECT_EQ(suite::GETCASE("000APV:City"), "UPR");
  d.onOpen("Changing a Vendor", [](ui::Screen& s) {
    EXPECT_TRUE(s.control("?APV:City").isUpper()) << "the stored choice is applied at opening";
    s.press("?Cancel");
  });
  APV.VendorID = 1;
  ASSERT_EQ(Access_APVendor.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  GlobalRequest = ChangeRecord;
  UpdateAPVendor();
  rt::settings().Update("TextCase", "APV:City", "");
}

TEST_F(VendorFormWindow, DateKeysAndF2InDateFields) {
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 4);
    s.key("?APV:LiabExpire", ui::letterKey('T'));
    EXPECT_EQ(s.text("?APV:LiabExpire"), ui::formatPicture(std::to_string(rt::today()), "@d2"));
    s.key("?APV:LiabExpire", ui::RBracketKey);  // a month later
    EXPECT_EQ(s.text("?APV:LiabExpire"),
              ui::formatPicture(std::to_string(suite::EDITDATE(rt::today(), ui::RBracketKey)), "@d2"));
    d.answerDate(rt::date(1, 15, 2028));
    s.key("?APV:LiabExpire", ui::F2Key);  // the calendar
    EXPECT_EQ(s.text("?APV:LiabExpire"), "1/15/2028");
    s.press("?OK");
  });
  EXPECT_EQ(storedVendor(1).LiabExpire, rt::date(1, 15, 2028));
}

TEST_F(VendorFormWindow, DroppedNamesWithCommasAttachWhole) {
  const fs::path a = dir_ / "in" / "Smith, Jones invoice.pdf";
  fs::create_directories(a.parent_path());
  std::ofstream(a) << "PDF";
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 9);
    d.answer("&Yes");
    s.drop({a.string()});
    ASSERT_EQ(s.rows("?ImageList").size(), 1u);
    EXPECT_EQ(s.cell("?ImageList", 1, 1), "Smith, Jones invoice.pdf");
    s.press("?Cancel");
  });
}

}  // namespace

namespace {

TEST_F(VendorFormWindow, MapButtonOpensTheAddressInTheBrowser) {
  std::vector<std::string> opened;
  suite::setUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  change([](ui::Screen& s) {
    s.press("?MapAddress");
    s.press("?Cancel");
  });
  suite::setUrlOpener(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("1%20Main%20St"), std::string::npos) << opened[0];
}

}  // namespace
