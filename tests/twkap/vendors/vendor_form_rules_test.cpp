// The rules behind the vendor form's tabs, with no window: attachments, the invoice history's
// rows, totals and searches, the form's small conversions, the wizard, prompts and note tags.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "company_builder.h"
#include "fixture.h"
#include "rt/datetime.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_form_logic.h"

using namespace twkap;
namespace fs = std::filesystem;

namespace {

using vendors_test::dec;
using vendors_test::inv;

// ---- rules ---------------------------------------------------------------------------------------

TEST(VendorFormRules, AttachmentTypeCodesAndCaptions) {
  // The text after the last dot of the file name decides, in any case: cert.2026.pdf is a PDF,
  // while the dot in /srv/v1.2/notes belongs to a folder and gives Other. Only some picture
  // formats are Bitmap; a png is Other.
  const std::pair<const char*, const char*> cases[] = {
      {"cert.PDF", "PDF"},      {"scan.tiff", "Bitmap"},          {"photo.jpeg", "Bitmap"},
      {"letter.docx", "DOC"},   {"book.xlsx", "XL"},              {"page.html", "WebPage"},
      {"notes.txt", "TXT"},     {"deck.pptx", "PPT"},             {"image.png", "Other"},
      {"README", "Other"},      {"C:\\Release2.1\\scan.pdf", "PDF"}, {"/srv/v1.2/notes", "Other"},
      {"logo.gif", "Bitmap"},   {"plan.bmp", "Bitmap"},           {"cert.2026.pdf", "PDF"}};
  for (auto [path, code] : cases) EXPECT_EQ(attachmentTypeCode(path), code) << path;
  // With "F" the caption is what follows the last slash or backslash, whichever the path uses;
  // with "V" the path is ignored and the vendor number is shown.
  EXPECT_EQ(attachmentCaption("C:\\Scans\\cert.pdf", 7, "F"), "cert.pdf");
  EXPECT_EQ(attachmentCaption("/scans/cert.pdf", 7, "F"), "cert.pdf");
  EXPECT_EQ(attachmentCaption("/scans/cert.pdf", 7, "V"), "Vendor 7");
  EXPECT_EQ(attachmentIcon("Other"), "~OtherFile.png");
  EXPECT_EQ(attachmentIcon("Bitmap"), "") << "a picture shows itself";
  // A real file is needed because the picture depends on whether the stored copy exists. Its name
  // has no extension, so the type comes from the first argument alone. The process id keeps runs
  // side by side from sharing the file.
  const std::string here = (std::filesystem::temp_directory_path() / ("twk-picture-" + std::to_string(::getpid()))).string();
  std::ofstream(here) << "x";
  EXPECT_EQ(attachmentPicture("Bitmap", here), here);
  EXPECT_EQ(attachmentPicture("PDF", here), "~pdf.png");
  std::filesystem::remove(here);
  EXPECT_EQ(attachmentPicture("Bitmap", here), "~nophoto.gif") << "the stored copy is gone";
  EXPECT_EQ(attachmentPicture("Bitmap", ""), "~nophoto.gif");
}

TEST(VendorFormRules, InvoiceRowFlagsAndIcons) {
  APInvRecord a = inv(10, 1, "O", "A", "100");
  a.PendingPayments = dec("5");
  EXPECT_EQ(invoiceRowValues(a).flag, "R") << "an open invoice with a pending payment is ready";
  // A "U" invoice shows as plain open until it has retention to be posted; any such amount, here
  // 1, turns the flag to ready.
  APInvRecord u = inv(11, 1, "U", "B", "100");
  EXPECT_EQ(invoiceRowValues(u).flag, "O");
  u.RetentionToBePosted = dec("1");
  EXPECT_EQ(invoiceRowValues(u).flag, "R");

  APInvRecord held = inv(12, 1, "O", "C", "100");
  held.HoldPayment = 1;
  EXPECT_EQ(invoiceRowValues(held).markIcon, 3);
  held.PayStatusFlag = "P";
  EXPECT_EQ(invoiceRowValues(held).markIcon, 0) << "a paid invoice on hold shows no hold";
  // The void link gives a different mark on either side of the invoice's own number 12: a link to
  // 20 gives icon 4, a link to 5 gives icon 5.
  APInvRecord voided = inv(12, 1, "P", "D", "100");
  voided.VoidInvoiceID = 20;
  EXPECT_EQ(invoiceRowValues(voided).markIcon, 4);
  voided.VoidInvoiceID = 5;
  EXPECT_EQ(invoiceRowValues(voided).markIcon, 5);
  // the paper clip on an invoice with attachments only
  EXPECT_EQ(invoiceRowValues(voided).attachIcon, 2);
  voided.Attachments = 1;
  EXPECT_EQ(invoiceRowValues(voided).attachIcon, 1);

  // Open is 100 - 30 - 2 - 10 = 58. Paid is 30 + 10 = 40: the discount lowers what is owed but is
  // not counted as money paid.
  APInvRecord m = inv(13, 1, "O", "E", "100");
  m.Payments = dec("30");
  m.DiscountTaken = dec("2");
  m.RetentionBillingsApplied = dec("10");
  EXPECT_EQ(invoiceRowValues(m).openAmount, dec("58"));
  EXPECT_EQ(invoiceRowValues(m).paidAmount, dec("40"));
}

TEST(VendorFormRules, FileAndListSearchesCompareInCode) {
  // The two invoices are chosen to tell the searches apart: INV-100 is also the start of INV-1001,
  // and the amounts differ only in sign. Case is ignored in the number.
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
  // A search by amount does not count as present until it has an amount, whereas a search left at
  // its defaults does.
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
  // Column 9 orders by check number, ascending while the last argument is false: 300, 100, 200
  // becomes 100, 200, 300.
  sortInvoiceHits(hits, 9, false);
  EXPECT_EQ(hits[0].checkNo, "100");
  EXPECT_EQ(hits[2].checkNo, "300");
  sortInvoiceHits(hits, 0, false);
  EXPECT_EQ(hits[0].invoiceDate, 9) << "newest first without a sorted column";
}

TEST(VendorFormRules, ButtonConversions) {
  // The suffix brings its own comma, so an empty suffix must drop the comma too and leave only the
  // semicolon before the first name.
  EXPECT_EQ(employeeVendorName("SMITH", "JR", "JOHN", "A"), "SMITH, JR; JOHN A");
  EXPECT_EQ(employeeVendorName("SMITH", "", "JOHN", "A"), "SMITH; JOHN A");
  // Angle brackets appear only when there is a name to set the address apart from. An address
  // without an @ yields an empty result; nothing after the @ is required, as "ann@" shows.
  EXPECT_EQ(emailRecipient("Ann Lee", "ann@x.com"), "Email to Ann Lee <ann@x.com>");
  EXPECT_EQ(emailRecipient("", "ann@"), "Email to ann@");
  EXPECT_EQ(emailRecipient("Ann", "ann.x.com"), "");
  // Only nine bare digits are split, five and four; a code of another form comes back as typed.
  // The phone number below is treated likewise: ten digits are regrouped whatever separated them,
  // and the longer foreign number is left alone.
  EXPECT_EQ(editZipCode("123456789"), "12345-6789");
  EXPECT_EQ(editZipCode("K1A 0B1"), "K1A 0B1");
  EXPECT_EQ(editPhoneNumber("775.555.1234"), "(775) 555-1234");
  EXPECT_EQ(editPhoneNumber("+44 20 7946 0958"), "+44 20 7946 0958");
  EXPECT_EQ(vendorHelpTopic(10), "html/AP_Vendors.htm#ap_notes_tab");
  EXPECT_EQ(vendorHelpTopic(11), "");
}

TEST(VendorFormRules, WizardStepsSkipHiddenTabs) {
  // The predicates say which tabs are visible. A step walks from the given tab, forward when the
  // flag is true, to the next visible one, and gives 0 when there is none. With tab 7 hidden, 6
  // goes forward to 8 and 8 goes back to 6. Tab 10 is the last even when the predicate accepts
  // every number.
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
  // The tag queue is a global that outlives the fixture, so it is emptied both here and in
  // TearDown; otherwise tags left by one test would be counted in the next.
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
  // Source files go into the "in" subfolder, apart from the "att" folder the tests attach into.
  // The stream is a temporary, closed at the end of its statement, so the file is complete before
  // its path is returned.
  std::string file(const std::string& name, const std::string& body = "x") {
    fs::path p = folder_ / "in" / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << body;
    return p.string();
  }
  // A file that cannot be opened reads as an empty string, so comparing with the expected text
  // also fails when the file has been deleted.
  static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path folder_;
};

TEST_F(VendorFormStore, TotalsAndMarksFollowTheTabs) {
  // vendor 1's invoices entered and posted: one paid by hand check, one open, a subcontract waiting
  // for the retention release in its batch; vendor 2's paid
  books();
  // The cost line comes first because the builder's subcontracts bill it.
  twk_test::subcontractCostLine();
  twk_test::CompanyBuilder built;
  for (uint32_t v : {1u, 2u}) ASSERT_TRUE(built.saveVendor(v, [](APVendorRecord&) {}));
  // The builder takes amounts in cents: 10000 is 100.00. Vendor 2's 999.00 is there to show up in
  // the totals if another vendor's invoices were counted.
  built.paidByHandCheck(built.enterAndPost(1, {10000}), 10000, "501", rt::today());
  built.enterAndPost(1, {4010});
  built.paidByHandCheck(built.enterAndPost(2, {99900}), 99900, "502", rt::today());
  const uint32_t waiting = built.subcontract(1, 1000, 100);
  built.enterRetentionRelease(waiting, 100);
  // The release is entered but not posted, which leaves the subcontract in status "U"; the open
  // rows of the table below depend on that.
  ASSERT_EQ(twk_test::CompanyBuilder::postedId(waiting).PayStatusFlag.str(), "U");
  twk_test::CompanyBuilder::booksAgree("the invoices");
  // the trade invoices carry no job; the subcontract is of job J1 (the limit is typed in any case)
  struct Row {
    const char* what;
    HistoryTab tab;
    const char* jobLimit;
    long invoices, open, fullyPaid;
    const char* invoiced;
  };
  // Vendor 1 has 100.00 paid, 40.10 open and the 10.00 subcontract, so open is 50.10 and all is
  // 150.10. The subcontract counts at its full 10.00, with its retention not taken off.
  const Row rows[] = {
      {"paid", HistoryTab::Paid, "", 1, 0, 1, "100.00"},
      {"open: invoices waiting for a retention release are open", HistoryTab::Open, "", 2, 2, 0, "50.10"},
      {"all", HistoryTab::All, "", 3, 2, 1, "150.10"},
      {"open of job J1", HistoryTab::Open, "J1", 1, 1, 0, "10.00"},
      {"all of job j1 typed in lower case", HistoryTab::All, "j1", 1, 1, 0, "10.00"},
      {"paid of job J1: none", HistoryTab::Paid, "J1", 0, 0, 0, "0"},
      {"all of a job without invoices", HistoryTab::All, "J2", 0, 0, 0, "0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto t = invoiceTotals(1, r.tab, r.jobLimit);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->invoices, r.invoices);
    EXPECT_EQ(t->open, r.open);
    EXPECT_EQ(t->fullyPaid, r.fullyPaid);
    EXPECT_EQ(t->invoiced, dec(r.invoiced));
  }
  InvoiceMarks m = vendorInvoiceMarks(1);
  EXPECT_TRUE(m.any && m.open && m.paid);
  m = vendorInvoiceMarks(3);
  EXPECT_FALSE(m.any || m.open || m.paid);
}

TEST_F(VendorFormStore, PromptsAreCreatedWhenMissing) {
  UserDefRecord p = loadVendorPrompts();
  EXPECT_EQ(p.File, "APVendor");
  ASSERT_EQ(all<UserDefRecord>("UserDef").size(), 1u);
  // Copied before the edit, because saving takes both the new prompts and the record as it was
  // loaded. The row count afterwards shows that the save changes the existing row instead of
  // adding one.
  const UserDefRecord before = p;
  p.U3 = "License No.";
  EXPECT_TRUE(saveVendorPrompts(p, before));
  EXPECT_EQ(loadVendorPrompts().U3, "License No.");
  EXPECT_EQ(all<UserDefRecord>("UserDef").size(), 1u);
}

TEST_F(VendorFormStore, AttachCopiesIntoTheFolderAndRemoveDeletesTheCopy) {
  const std::string src = file("cert.pdf", "PDF");
  const std::string into = (folder_ / "att").string();
  ASSERT_TRUE(attachVendorFile(5, src, into, "F", 90000, 100));
  // The mask leaves the read, write and execute bits only, so a set-group bit inherited from the
  // parent folder cannot upset the comparison.
  EXPECT_EQ(fs::status(into).permissions() & fs::perms::all, fs::perms::owner_all) << "the folder made is owner-only, as its copies";
  auto rows = all<ImagesRecord>("Images");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Type, "APVendor");
  EXPECT_EQ(rows[0].NumericID, 5u);
  EXPECT_EQ(rows[0].Caption, "cert.pdf");
  EXPECT_EQ(rows[0].ImageType, "PDF");
  // The attachment keeps the file's own date and time, not the moment it was attached.
  {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 2 is March. The -1 lets mktime work out
    // whether daylight saving time applies to that local time.
    t.tm_year = 2021 - 1900, t.tm_mon = 2, t.tm_mday = 14, t.tm_hour = 9, t.tm_min = 30, t.tm_sec = 5, t.tm_isdst = -1;
    const std::string dated = file("dated.pdf", "PDF");
    // The file clock may have an epoch of its own, so the time is converted from the system clock
    // instead of being assigned directly.
    fs::last_write_time(dated, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&t))));
    ASSERT_TRUE(attachVendorFile(6, dated, into, "F", 90000, 100));
    const ImagesRecord d = all<ImagesRecord>("Images").back();
    EXPECT_EQ(d.FileDate, rt::date(3, 14, 2021));
    EXPECT_EQ(d.FileTime, rt::time(9, 30, 5));
    // This second attachment is removed again so that the counts further down still see only
    // vendor 5's row.
    ASSERT_TRUE(removeVendorAttachment(d.RecordID, into));
  }
  const std::string stored = companyFilePath(rows[0].FileName.str());
  EXPECT_EQ(fs::path(stored).parent_path(), fs::path(into));
  EXPECT_TRUE(fs::exists(stored));
  EXPECT_FALSE(attachVendorFile(5, (folder_ / "missing.pdf").string(), into, "F", 1, 1));
  EXPECT_EQ(all<ImagesRecord>("Images").size(), 1u) << "nothing recorded for a file that cannot be copied";
  ASSERT_TRUE(removeVendorAttachment(rows[0].RecordID, into));
  EXPECT_FALSE(fs::exists(stored));
  EXPECT_TRUE(fs::exists(src)) << "the original file stays";
  EXPECT_TRUE(all<ImagesRecord>("Images").empty());
}

// The company's own database chosen as an attachment (under its name or another) is refused with
// why, and never opened: the connection keeps the lock it holds on the file, and no raw copy of the
// live file lands among the attachments.
TEST_F(VendorFormStore, TheCompanysOwnDatabaseIsNoAttachment) {
  if (db::Database::current()->isServer()) GTEST_SKIP() << "a server company has no file here";
  const fs::path database = folder() / "company.db";
  fs::create_directories(folder_ / "in");
  // A hard link is the same file under another name and extension, so comparing paths cannot
  // recognize it; only the file's identity can. Note that folder() is the company's folder and
  // folder_ is this fixture's own.
  fs::create_hard_link(database, folder_ / "in" / "looks-like-a.pdf");
  const std::string into = (folder_ / "att").string();
  struct stat st {};
  ASSERT_EQ(::stat(database.c_str(), &st), 0);
  // Looks in Linux's lock table for a line with both this process and the database's inode. The
  // colon before the inode and the space after it keep a number such as 12 from matching within
  // 312 or 123.
  auto holdsLock = [&] {
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino) + " ", pid = " " + std::to_string(::getpid()) + " ";
    for (std::string line; std::getline(locks, line);)
      if (line.find(pid) != std::string::npos && line.find(inode) != std::string::npos) return true;
    return false;
  };
  // Without a lock at the start, the same check at the end would prove nothing. POSIX record locks
  // are dropped when the process closes any descriptor of the file, so even a brief open and close
  // for copying would lose them.
  ASSERT_TRUE(holdsLock()) << "the connection holds no lock to begin with";
  for (const fs::path& chosen : {database, fs::path(database.string() + "-wal"), folder_ / "in" / "looks-like-a.pdf"}) {
    // The write-ahead file exists only while the database uses one, so its absence is not a
    // failure.
    if (!fs::exists(chosen)) continue;
    // Cleared for each file, so that every refusal must show its own message and cannot pass on
    // the previous one.
    shown.clear();
    EXPECT_FALSE(attachVendorFile(5, chosen.string(), into, "F", 90000, 100)) << chosen;
    const std::string told = shown.empty() ? std::string() : shown.back().text;
    EXPECT_NE(told.find("is one of the company's own files"), std::string::npos) << chosen << ": " << told;
  }
  EXPECT_TRUE(all<ImagesRecord>("Images").empty());
  EXPECT_TRUE(!fs::exists(into) || fs::is_empty(into)) << "a copy of the live database was made";
  EXPECT_TRUE(holdsLock()) << "choosing the database dropped the connection's lock on it";
}

TEST_F(VendorFormStore, AttachmentsNeverReachOutsideTheirFolder) {
  const std::string src = file("cert.pdf", "PDF");
  const std::string victim = file("victim.txt", "keep me");
  const fs::path into = folder_ / "att";
  fs::create_directories(into);
  // a link planted where the next copy will be written
  fs::create_symlink(victim, into / "APVendor-5-1-cert.pdf");
  EXPECT_FALSE(attachVendorFile(5, src, into.string(), "F", 1, 1));
  EXPECT_EQ(slurp(victim), "keep me");
  EXPECT_TRUE(all<ImagesRecord>("Images").empty());
  shown.clear();

  // a record naming a file outside the folder, or reaching out through a linked folder
  fs::create_directory_symlink(folder_, into / "up");
  // The first path lies plainly outside; the second starts with the folder's path but climbs out
  // by ".."; the third has no ".." and leaves only through the link "up", so it shows as outside
  // only once links are resolved.
  for (const std::string& named :
       {victim, (into / ".." / "in" / "victim.txt").string(), (into / "up" / "in" / "victim.txt").string()}) {
    ImagesRecord r;
    r.RecordID = 40;
    r.Type = "APVendor";
    r.NumericID = 5;
    r.FileName = named;
    // Written straight to the table, since attaching stores only names inside the folder. Removal
    // still succeeds and deletes the row, so such a record can be cleared, but the file it names
    // is left untouched.
    put("Images", r);
    EXPECT_TRUE(removeVendorAttachment(40, into.string())) << named;
    EXPECT_TRUE(all<ImagesRecord>("Images").empty()) << named;
    EXPECT_EQ(slurp(victim), "keep me") << named;
  }
}

TEST_F(VendorFormStore, NoteTags) {
  NotesRecord n;
  n.VendorID = 4;
  // Stored with 3 before 1, so that finding 1 at the front of the queue later shows ordering by id
  // and not by insertion.
  for (uint32_t id : {3u, 1u}) {
    n.RecordID = id;
    put("Notes", n);
  }
  // Vendor 9 has no notes, so tagging all of them must leave the queue empty and not pick up
  // vendor 4's.
  tagAllNotes(9);
  EXPECT_TRUE(TagQue2.empty());
  // The result is the state after the call: true when the note is now tagged, false when the
  // second call has taken the tag off.
  EXPECT_TRUE(toggleNoteTag(3));
  EXPECT_FALSE(toggleNoteTag(3));
  EXPECT_FALSE(noteTagged(3));
  tagAllNotes(4);
  ASSERT_EQ(TagQue2.records(), 2u);
  EXPECT_EQ(TagQue2.begin()->ID, 1) << "kept in id order";
  untagAllNotes();
  EXPECT_TRUE(TagQue2.empty());
}

}  // namespace
