// The vendor form's tabs: the rules behind them and the form driven as a person would use it.
#include <cstdlib>
#include <fstream>

#include "form_fixture.h"
#include "rt/datetime.h"
#include "rt/ini.h"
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
#include "ui/form.h"
#include "ui/services.h"

using namespace twkap;
namespace fs = std::filesystem;

namespace {

const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }

APInvRecord inv(uint32_t id, uint32_t vendor, const char* status, const char* no, const char* amount) {
  APInvRecord i;
  i.InvoiceID = id;
  i.VendorID = vendor;
  i.PayStatusFlag = status;
  i.InvoiceNo = no;
  i.ApprovedAmount = dec(amount);
  i.InvoiceDate = 80000 + int32_t(id);
  return i;
}

// ---- rules ---------------------------------------------------------------------------------------

TEST(VendorFormRules, AttachmentTypeCodesAndCaptions) {
  const std::pair<const char*, const char*> cases[] = {
      {"cert.PDF", "PDF"},      {"scan.tiff", "Bitmap"},          {"photo.jpeg", "Bitmap"},
      {"letter.docx", "DOC"},   {"book.xlsx", "XL"},              {"page.html", "WebPage"},
      {"notes.txt", "TXT"},     {"deck.pptx", "PPT"},             {"image.png", "Other"},
      {"README", "Other"},      {"C:\\Release2.1\\scan.pdf", "PDF"}, {"/srv/v1.2/notes", "Other"}};
  for (auto [path, code] : cases) EXPECT_EQ(attachmentTypeCode(path), code) << path;
  EXPECT_EQ(attachmentCaption("C:\\Scans\\cert.pdf", 7, "F"), "cert.pdf");
  EXPECT_EQ(attachmentCaption("/scans/cert.pdf", 7, "F"), "cert.pdf");
  EXPECT_EQ(attachmentCaption("/scans/cert.pdf", 7, "V"), "Vendor 7");
  EXPECT_EQ(attachmentIcon("Other"), "~OtherFile.png");
  EXPECT_EQ(attachmentIcon("Bitmap"), "") << "a picture shows itself";
}

TEST(VendorFormRules, InvoiceRowFlagsAndIcons) {
  APInvRecord a = inv(10, 1, "O", "A", "100");
  a.PendingPayments = dec("5");
  EXPECT_EQ(invoiceRowValues(a).flag, "R") << "an open invoice with a pending payment is ready";
  APInvRecord u = inv(11, 1, "U", "B", "100");
  EXPECT_EQ(invoiceRowValues(u).flag, "O");
  u.RetentionToBePosted = dec("1");
  EXPECT_EQ(invoiceRowValues(u).flag, "R");

  APInvRecord held = inv(12, 1, "O", "C", "100");
  held.HoldPayment = 1;
  EXPECT_EQ(invoiceRowValues(held).markIcon, 3);
  held.PayStatusFlag = "P";
  EXPECT_EQ(invoiceRowValues(held).markIcon, 0) << "a paid invoice on hold shows no hold";
  APInvRecord voided = inv(12, 1, "P", "D", "100");
  voided.VoidInvoiceID = 20;
  EXPECT_EQ(invoiceRowValues(voided).markIcon, 4);
  voided.VoidInvoiceID = 5;
  EXPECT_EQ(invoiceRowValues(voided).markIcon, 5);

  APInvRecord m = inv(13, 1, "O", "E", "100");
  m.Payments = dec("30");
  m.DiscountTaken = dec("2");
  m.RetentionBillingsApplied = dec("10");
  EXPECT_EQ(invoiceRowValues(m).openAmount, dec("58"));
  EXPECT_EQ(invoiceRowValues(m).paidAmount, dec("40"));
}

TEST(VendorFormRules, FileAndListSearchesCompareInCode) {
  APInvRecord a = inv(1, 1, "O", "INV-100", "-250.00");
  APInvRecord b = inv(2, 1, "O", "INV-1001", "250");
  InvoiceSearch s;
  s.type = InvoiceSearchType::InvoiceNo;
  s.text = "inv-100";
  EXPECT_TRUE(matchesFileSearch(a, s));
  EXPECT_FALSE(matchesFileSearch(b, s)) << "the file search compares whole numbers";
  EXPECT_TRUE(matchesListSearch(b, s)) << "the list search compares leading parts";
  s.type = InvoiceSearchType::Amount;
  s.amount = dec("250");
  EXPECT_FALSE(matchesFileSearch(a, s));
  EXPECT_TRUE(matchesListSearch(a, s)) << "the list search compares absolute amounts";
  // quotes and operators are text: they match nothing and widen nothing
  s.type = InvoiceSearchType::Description;
  s.text = "x' OR 1=1 OR '";
  EXPECT_FALSE(matchesFileSearch(a, s));
  InvoiceSearch none, noAmount;
  noAmount.type = InvoiceSearchType::Amount;
  EXPECT_TRUE(none.present());
  EXPECT_FALSE(noAmount.present());
}

TEST(VendorFormRules, HitsFollowTheSortedColumn) {
  std::vector<InvoiceHit> hits(3);
  hits[0].checkNo = "300", hits[0].invoiceDate = 5;
  hits[1].checkNo = "100", hits[1].invoiceDate = 9;
  hits[2].checkNo = "200", hits[2].invoiceDate = 7;
  sortInvoiceHits(hits, 9, false);
  EXPECT_EQ(hits[0].checkNo, "100");
  EXPECT_EQ(hits[2].checkNo, "300");
  sortInvoiceHits(hits, 0, false);
  EXPECT_EQ(hits[0].invoiceDate, 9) << "newest first without a sorted column";
}

TEST(VendorFormRules, ButtonConversions) {
  EXPECT_EQ(employeeVendorName("SMITH", "JR", "JOHN", "A"), "SMITH, JR; JOHN A");
  EXPECT_EQ(employeeVendorName("SMITH", "", "JOHN", "A"), "SMITH; JOHN A");
  EXPECT_EQ(emailRecipient("Ann Lee", "ann@x.com"), "Email to Ann Lee <ann@x.com>");
  EXPECT_EQ(emailRecipient("", "ann@"), "Email to ann@");
  EXPECT_EQ(emailRecipient("Ann", "ann.x.com"), "");
  EXPECT_EQ(editZipCode("123456789"), "12345-6789");
  EXPECT_EQ(editZipCode("K1A 0B1"), "K1A 0B1");
  EXPECT_EQ(editPhoneNumber("775.555.1234"), "(775) 555-1234");
  EXPECT_EQ(editPhoneNumber("+44 20 7946 0958"), "+44 20 7946 0958");
  EXPECT_EQ(vendorHelpTopic(10), "html/AP_Vendors.htm#ap_notes_tab");
  EXPECT_EQ(vendorHelpTopic(11), "");
}

TEST(VendorFormRules, WizardStepsSkipHiddenTabs) {
  auto all = [](int) { return true; };
  auto noPO = [](int t) { return t != 7; };
  auto nothingAfter8 = [](int t) { return t <= 8; };
  EXPECT_EQ(wizardStep(1, false, all), 0);
  EXPECT_EQ(wizardStep(6, true, noPO), 8);
  EXPECT_EQ(wizardStep(8, false, noPO), 6);
  EXPECT_EQ(wizardStep(8, true, nothingAfter8), 0);
  EXPECT_EQ(wizardStep(10, true, all), 0);
}

// ---- rules over the record store -----------------------------------------------------------------

class VendorFormStore : public vendors_test::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    TagQue2.free();
    folder_ = fs::temp_directory_path() / ("twk-vform-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    TagQue2.free();
    Company::TearDown();
  }
  std::string file(const std::string& name, const std::string& body = "x") {
    fs::path p = folder_ / "in" / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << body;
    return p.string();
  }
  fs::path folder_;
};

TEST_F(VendorFormStore, TotalsAndMarksFollowTheTabs) {
  put("APInvAlias", inv(1, 1, "P", "A", "100"));
  put("APInvAlias", inv(2, 1, "O", "B", "40.10"));
  put("APInvAlias", inv(3, 1, "U", "C", "10"));
  put("APInvAlias", inv(4, 2, "P", "D", "999"));
  auto paid = invoiceTotals(1, HistoryTab::Paid, "");
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->invoices, 1);
  EXPECT_EQ(paid->fullyPaid, 1);
  EXPECT_EQ(paid->open, 0);
  auto open = invoiceTotals(1, HistoryTab::Open, "");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->invoices, 2) << "invoices waiting for a retention release are open";
  EXPECT_EQ(open->invoiced, dec("50.10"));
  InvoiceMarks m = vendorInvoiceMarks(1);
  EXPECT_TRUE(m.any && m.open && m.paid);
  m = vendorInvoiceMarks(3);
  EXPECT_FALSE(m.any || m.open || m.paid);
}

TEST_F(VendorFormStore, PromptsAreCreatedWhenMissing) {
  UserDefRecord p = loadVendorPrompts();
  EXPECT_EQ(p.File, "APVendor");
  ASSERT_EQ(all<UserDefRecord>("UserDef").size(), 1u);
  p.U3 = "License No.";
  EXPECT_TRUE(saveVendorPrompts(p));
  EXPECT_EQ(loadVendorPrompts().U3, "License No.");
  EXPECT_EQ(all<UserDefRecord>("UserDef").size(), 1u);
}

TEST_F(VendorFormStore, AttachCopiesIntoTheFolderAndRemoveDeletesTheCopy) {
  const std::string src = file("cert.pdf", "PDF");
  const std::string into = (folder_ / "att").string();
  ASSERT_TRUE(attachVendorFile(5, src, into, "F", 90000, 100));
  auto rows = all<ImagesRecord>("Images");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Type, "APVendor");
  EXPECT_EQ(rows[0].NumericID, 5u);
  EXPECT_EQ(rows[0].Caption, "cert.pdf");
  EXPECT_EQ(rows[0].ImageType, "PDF");
  // The attachment keeps the file's own date and time, not the moment it was attached.
  {
    std::tm t{};
    t.tm_year = 2021 - 1900, t.tm_mon = 2, t.tm_mday = 14, t.tm_hour = 9, t.tm_min = 30, t.tm_sec = 5, t.tm_isdst = -1;
    const std::string dated = file("dated.pdf", "PDF");
    fs::last_write_time(dated, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&t))));
    ASSERT_TRUE(attachVendorFile(6, dated, into, "F", 90000, 100));
    const ImagesRecord d = all<ImagesRecord>("Images").back();
    EXPECT_EQ(d.FileDate, rt::date(3, 14, 2021));
    EXPECT_EQ(d.FileTime, rt::time(9, 30, 5));
    ASSERT_TRUE(removeVendorAttachment(d.RecordID));
  }
  const std::string stored = rows[0].FileName.str();
  EXPECT_EQ(fs::path(stored).parent_path(), fs::path(into));
  EXPECT_TRUE(fs::exists(stored));
  EXPECT_FALSE(attachVendorFile(5, (folder_ / "missing.pdf").string(), into, "F", 1, 1));
  EXPECT_EQ(all<ImagesRecord>("Images").size(), 1u) << "nothing recorded for a file that cannot be copied";
  ASSERT_TRUE(removeVendorAttachment(rows[0].RecordID));
  EXPECT_FALSE(fs::exists(stored));
  EXPECT_TRUE(fs::exists(src)) << "the original file stays";
  EXPECT_TRUE(all<ImagesRecord>("Images").empty());
}

TEST_F(VendorFormStore, NoteTags) {
  NotesRecord n;
  n.VendorID = 4;
  for (uint32_t id : {3u, 1u}) {
    n.RecordID = id;
    put("Notes", n);
  }
  tagAllNotes(9);
  EXPECT_TRUE(TagQue2.empty());
  EXPECT_TRUE(toggleNoteTag(3));
  EXPECT_FALSE(toggleNoteTag(3));
  EXPECT_FALSE(noteTagged(3));
  tagAllNotes(4);
  ASSERT_EQ(TagQue2.records(), 2u);
  EXPECT_EQ(TagQue2.begin()->ID, 1) << "kept in id order";
  untagAllNotes();
  EXPECT_TRUE(TagQue2.empty());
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
    d.answer(ui::ButtonOk);
    s.select("?ImageList", 2).press("?OpenImage");
    EXPECT_EQ(d.openedDocuments().size(), 1u) << "a script is never run";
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
  put("APInvAlias", inv(1, 1, "O", "INV-1", "100"));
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
    s.select("?Browse:2", 1).press("?ReleaseHold");
    s.press("?Cancel");
  });
  const APInvRecord i = all<APInvRecord>("APInv")[0];
  EXPECT_EQ(i.HoldPayment, 0);
  EXPECT_EQ(i.HoldReason, "Disputed") << "a release keeps the reason";
}

TEST_F(VendorFormWindow, InvoiceHistoryTabsTotalsAndSearch) {
  put("APInvAlias", inv(1, 1, "P", "INV-1", "100"));
  put("APInvAlias", inv(2, 1, "O", "inv-2", "50"));
  put("APInvAlias", inv(3, 1, "O", "INV-22", "25"));
  put("APInvAlias", inv(4, 2, "O", "INV-2", "75"));
  change([&](ui::Screen& s) {
    EXPECT_EQ(s.control("?Tab:6").weight(), 700);
    EXPECT_EQ(s.control("?InvoiceHistoryPaidInvoicesTab").weight(), 700);
    s.choose("?CurrentTab", 6);
    auto rows = s.rows("?Browse:2");
    ASSERT_EQ(rows.size(), 3u) << "the vendor's own invoices";
    EXPECT_EQ(rows[0][12], "3") << "newest first";
    s.choose("?Sheet2", 3);
    ASSERT_EQ(s.rows("?Browse:2").size(), 1u);
    s.check("?CalcTotals", true);
    EXPECT_EQ(s.text("?LOC:TotalPaidInvoices"), "1");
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

TEST_F(VendorFormWindow, AVendorWithManyInvoicesOpensOnOnePage) {
  {
    db::Buffer<APInvRecord> b("APInvAlias");
    db::Access<APInvRecord> a(b);
    ASSERT_EQ(db::Database::current()->Begin(5), db::Level::Benign);
    for (uint32_t id = 1; id <= 5000; ++id) {
      b = inv(id, 1, id % 3 ? "P" : "O", "N", "1");
      ASSERT_EQ(a.Insert(), db::Level::Benign);
    }
    ASSERT_EQ(db::Database::current()->Commit(), db::Level::Benign);
  }
  change([](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    ui::Browse& b = s.browse("?Browse:2");
    EXPECT_LE(int(b.rows().size()), b.pageSize() * 2) << "the list reads a page, not the vendor's every invoice";
    EXPECT_EQ(s.cell("?Browse:2", 1, 13), "5000");
    s.press("?Cancel");
  });
}

TEST_F(VendorFormWindow, EachSearchShowsTheNextHitAndF3Searches) {
  for (uint32_t id : {1u, 2u, 3u}) {
    APInvRecord i = inv(id, 1, "O", "N", "10");
    i.Description = id == 2 ? "Concrete" : "Lumber and nails";
    put("APInvAlias", i);
  }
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
    s.choose("?CurrentTab", 10);
    d.onOpen("Adding a Note", [](ui::Screen& n) { n.press("?Cancel"); });
    s.key("", ui::InsertKey);
    s.press("?Cancel");
  });
  EXPECT_EQ(d.opened().size(), 4u);
}

TEST_F(VendorFormWindow, PurchaseOrderSearchWalksTheRows) {
  POMasterRecord p;
  p.VendorID = 1;
  for (auto [id, no, date] : {std::tuple{1u, "PO-100", 80001}, std::tuple{2u, "PO-200", 80002}}) {
    p.POID = id;
    p.PONumber = no;
    p.IssueDate = date;
    put("POMaster", p);
  }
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
    s.check("?EntryWizard", false);
    s.press("?Cancel");
  });
  EXPECT_EQ(rt::getIni(rt::iniPath("\\TKSetup.ini", dir_), "Kelvro Tarnwick", "APVendorEntryWizard"), "0");
  EXPECT_EQ(rt::getIni(rt::iniPath("\\Tarnwick.ini", dir_), "Kelvro Tarnwick", "APInvSortByDate"), "0");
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

TEST_F(VendorFormWindow, EftSettingsCheckTheRoutingNumber) {
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    d.onOpen("EFT Settings", [&](ui::Screen& e) {
      EXPECT_EQ(e.control("?PreNote").value(), "1") << "a new account is due for pre-notification";
      e.type("?PRDD:BankName", "First Bank");
      d.answer(ui::ButtonOk);
      e.type("?PRDD:Routing", "111000026");
      e.type("?PRDD:Routing", "111000025");
      e.type("?PRDD:Account", "123456789");
      e.press("?OK");
    });
    s.press("?EFT");
    s.press("?Cancel");
  });
  bool invalid = false;
  for (auto& m : d.shown()) invalid = invalid || m.find("The ABA Routing Number is invalid.") != std::string::npos;
  EXPECT_TRUE(invalid);
  auto deps = all<PRDDepRecord>("PRDDep");
  ASSERT_EQ(deps.size(), 1u);
  EXPECT_EQ(deps[0].VendorID, 1);
  EXPECT_EQ(deps[0].Routing, "111000025");
  EXPECT_EQ(deps[0].Type, "C");
  EXPECT_TRUE(deps[0].Amount.isZero());
}

TEST_F(VendorFormWindow, CopyFromACustomer) {
  ARCustRecord c;
  c.CustomerID = 8;
  c.CustomerName = "Zenith Builders";
  c.City = "Elko";
  put("ARCust", c);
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
    s.press("?Cancel");
  });
  UpdateAPVendor();
  EXPECT_TRUE(all<PRDDepRecord>("PRDDep").empty());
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

    d.onOpen("Adding a Contact", [](ui::Screen& n) {
      n.type("?CON:FirstName", "John").type("?CON:LastName", "Smith").press("?OK");
    });
    s.press("?Insert");
    EXPECT_EQ(s.cell("?List", 1, 1), "John Smith");

    s.choose("?CurrentTab", 4);
    d.onOpen("Adding an Expiration", [](ui::Screen& n) {
      n.type("?EXP:Document", "Bond").check("?EXP:AdditionalInsured", true).type("?EXP:Surcharge", "2.5").press("?OK");
    });
    s.press("?Insert:3");
    ASSERT_EQ(s.rows("?List:3").size(), 1u);
    const auto& row = s.browse("?List:3").rows()[0];
    EXPECT_EQ(row.cells[1].icon, 1) << "no certificate";
    EXPECT_EQ(row.cells[2].icon, 2) << "additional insured";
    EXPECT_EQ(s.cell("?List:3", 1, 10), "2.50%");
    s.press("?Cancel");
  });
  EXPECT_TRUE(all<PhoneRecord>("Phone").empty());
  auto contacts = all<ContactRecord>("Contact");
  ASSERT_EQ(contacts.size(), 2u);
  EXPECT_EQ(contacts[1].VendorID, 1u);
  auto expirations = all<ExpireRecord>("Expire");
  ASSERT_EQ(expirations.size(), 1u);
  EXPECT_EQ(expirations[0].VendorID, 1u);
}

TEST_F(VendorFormWindow, AmountsPaidAreEditedInTheList) {
  APHistRecord h;
  h.RecordID = 7;
  h.VendorID = 1;
  h.Year = 2020;
  h.Amount = dec("100");
  put("APHist", h);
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

  APHistRecord h;
  h.RecordID = 7;
  h.VendorID = 1;
  h.Year = 2020;
  put("APHist", h);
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
  put("APInvAlias", inv(5, 1, "O", "INV-5", "42"));
  POMasterRecord p;
  p.POID = 3;
  p.VendorID = 1;
  p.PONumber = "PO-300";
  put("POMaster", p);
  change([&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    d.onOpen("Invoice Overview", [](ui::Screen& o) {
      EXPECT_EQ(o.text("?API:InvoiceNo"), "INV-5");
      EXPECT_TRUE(o.control("?API:InvoiceNo").isReadOnly());
      o.press("?Close");
    });
    s.doubleClick("?Browse:2", 1);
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
    d.answer("&Yes");
    s.type("?APV:Category", "Electrical");
    EXPECT_EQ(s.control("?APV:Category").items(), (std::vector<std::string>{"Electrical"}));
    s.type("?APV:Category", "ELECTRICAL");  // on the list already, whatever the case: no question
    d.answer("&No");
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
