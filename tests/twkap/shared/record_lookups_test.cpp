// The lookups the windows ask of the core beside what they list: a record placed in a caller's
// buffer for the list or form opened next, a reader held open across a run, the records a vendor
// keeps beside it, the fiscal periods, and the small reads of the vendor, payment and lien-waiver
// rules.  Each answers for a record on file, one not on file and a blank or 0 key.
#include <gtest/gtest.h>

#include "../vendors/fixture.h"
#include "company_builder.h"
#include "twkap/lien_waivers/lien_rules.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/vendor_bank.h"
#include "twkap/vendors/vendor_children.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_lookups.h"

using namespace twkap;

namespace {

class RecordLookups : public vendors_test::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    books();   // accounts "Account <n>", fiscal periods 1 and 2, users ANN, BOB and NOP; ANN signed on
    ASSERT_TRUE(built.saveVendor(7, [](APVendorRecord& v) { v.VendorName = "Granite Supply"; }));
    ASSERT_TRUE(built.saveVendor(9, [](APVendorRecord& v) { v.VendorName = "Harbor Steel"; }));
    putWith<JCHeaderRecord>("JCHeader", [](auto& r) { r.JobID = "J100"; r.JobName = "Harbor Bridge"; });
    putWith<EQCodeRecord>("EQCode", [](auto& r) { r.CategoryID = "FUEL"; r.Description = "Diesel and oil"; });
  }
  // A record of another product's file, as that product would have left it.
  template <class R, class Set>
  static void putWith(const char* file, Set set) {
    R r;
    set(r);
    put(file, r);
  }
  twk_test::CompanyBuilder built;
};

// A placed record is in the buffer with its row; a key not on file leaves the buffer cleared but
// for the key, so that the list opened next starts at what was typed.
TEST_F(RecordLookups, PlacedRecordsHoldTheKeyWhenNotOnFile) {
  const uint32_t posted = built.enterAndPost(7, {12500});
  db::Buffer<APVendorRecord> vendor("APVendor");
  db::Buffer<JCHeaderRecord> job("JCHeader");
  db::Buffer<GLMasterRecord> account("GLMaster");
  db::Buffer<APInvRecord> invoice("APInv");
  struct Case {
    const char* what;
    bool placed, expected;
    std::string held, heldExpected;
    bool hasRow;
  };
  const auto place = [&](const char* what, bool placed, bool expected, auto& buffer, auto shown, std::string heldExpected) {
    return Case{what, placed, expected, shown(buffer), std::move(heldExpected), buffer.rowId() != 0};
  };
  vendor.VendorName = "left over";
  const Case cases[] = {
      place("vendor on file", placeVendor(vendor, 7), true, vendor, [](auto& b) { return b.VendorName.str(); }, "Granite Supply"),
      place("vendor not on file: its id kept, the rest cleared", placeVendor(vendor, 8), false, vendor,
            [](auto& b) { return std::to_string(b.VendorID) + "/" + b.VendorName.str(); }, "8/"),
      place("job on file", placeJob(job, "J100"), true, job, [](auto& b) { return b.JobName.str(); }, "Harbor Bridge"),
      place("job not on file", placeJob(job, "J7"), false, job, [](auto& b) { return b.JobID.str() + "/" + b.JobName.str(); }, "J7/"),
      place("account on file", placeAccount(account, "5000"), true, account, [](auto& b) { return b.Description.str(); }, "Account 5000"),
      place("account not on file", placeAccount(account, "5001"), false, account, [](auto& b) { return b.Account.str(); }, "5001"),
      place("posted invoice", placePostedInvoice(invoice, posted), true, invoice,
            [](auto& b) { return std::to_string(b.VendorID); }, "7"),
      place("invoice not posted", placePostedInvoice(invoice, posted + 50), false, invoice,
            [](auto& b) { return std::to_string(b.InvoiceID) + "/" + std::to_string(b.VendorID); }, std::to_string(posted + 50) + "/0"),
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.placed, c.expected) << c.what;
    EXPECT_EQ(c.held, c.heldExpected) << c.what;
    EXPECT_EQ(c.hasRow, c.expected) << c.what << ": a record not on file has no row to write back over";
  }
}

// The reader answers every lookup from the file as it is now, its files held open between them:
// a vendor renamed between two reads is read with its new name.
TEST_F(RecordLookups, AReaderAnswersAsTheFileIsNow) {
  const uint32_t posted = built.enterAndPost(9, {4000});
  OnFileReader files;
  struct Case {
    const char* what;
    bool found, expected;
  } cases[] = {
      {"vendor on file", files.vendor(7) != nullptr, true},
      {"vendor not on file", files.vendor(8) != nullptr, false},
      {"vendor 0", files.vendor(0) != nullptr, false},
      {"job with trailing blanks", files.job("J100  ") != nullptr, true},
      {"job not on file", files.job("J101") != nullptr, false},
      {"blank job", files.job(" ") != nullptr, false},
      {"posted invoice", files.postedInvoice(posted) != nullptr, true},
      {"invoice not on file", files.postedInvoice(posted + 1) != nullptr, false},
      {"invoice 0", files.postedInvoice(0) != nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
  ASSERT_NE(files.vendor(9), nullptr);
  EXPECT_EQ(files.vendor(9)->VendorName.str(), "Harbor Steel");
  ASSERT_TRUE(built.saveVendor(9, [](APVendorRecord& v) { v.VendorName = "Harbor Steel Works"; }));
  ASSERT_NE(files.vendor(9), nullptr);
  EXPECT_EQ(files.vendor(9)->VendorName.str(), "Harbor Steel Works");
  APInvRecord one;
  ASSERT_TRUE(readPostedInvoice(posted, one));
  EXPECT_EQ(one.VendorID, 9u);
  EXPECT_FALSE(readPostedInvoice(posted + 1, one));
  EXPECT_EQ(one.VendorID, 9u) << "a record not on file leaves the answer untouched";
}

TEST_F(RecordLookups, UsersCategoriesAndCounts) {
  UserFileRecord u;
  struct Case {
    const char* what;
    bool answer, expected;
  } cases[] = {
      {"user on file", readUser("ANN", u), true},
      {"user not on file", readUser("ZED", u), false},
      {"blank user", readUser("  ", u), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
  const std::pair<std::string, std::string> names[] = {{"FUEL", "Diesel and oil"}, {"TIRES", ""}, {"", ""}};
  for (const auto& [category, name] : names) EXPECT_EQ(categoryName(category), name) << category;
  EXPECT_EQ(vendorCount(), 2);
}

// The fiscal periods first to last, and the bounds the period entries are given.
TEST_F(RecordLookups, FiscalPeriodsAndTheirBounds) {
  const auto periods = periodsOnFile();
  ASSERT_EQ(periods.size(), 2u);
  EXPECT_TRUE(periods.front().FiscalPeriod == 1);
  EXPECT_TRUE(periods.back().FiscalPeriod == 2);
  const FiscalPeriodBounds b = fiscalPeriodBounds();
  EXPECT_EQ(b.first, 1);
  EXPECT_EQ(b.last, 2);
}

// A company without books has no periods: the bounds are 0 and 0.
using EmptyCompany = vendors_test::Company;
TEST_F(EmptyCompany, HasNoFiscalPeriods) {
  EXPECT_TRUE(periodsOnFile().empty());
  EXPECT_EQ(fiscalPeriodBounds().first, 0);
  EXPECT_EQ(fiscalPeriodBounds().last, 0);
}

// What a vendor keeps beside it, entered as the vendor form enters it, read back per vendor; the
// first remit-to address is the default the Remit To tab offers.
TEST_F(RecordLookups, AVendorsOwnRecords) {
  ASSERT_TRUE(addVendorNote(7, "Called", "Asked for the lien release.", "ANN"));
  auto child = [](auto& buffer, uint32_t vendor, int tab, auto fill) {
    buffer.clear();
    buffer.VendorID = vendor;
    fill(buffer);
    return insertVendorChild(buffer, tab);
  };
  ASSERT_TRUE(child(EXP, 7, kExpirationsTab, [](auto& e) { e.Document = "Bond"; }));
  ASSERT_TRUE(child(ARS, 7, kRemitToTab, [](auto& r) { r.Name = "Granite Lockbox"; }));
  ASSERT_TRUE(child(ARS, 7, kRemitToTab, [](auto& r) { r.Name = "Granite Branch"; }));
  ASSERT_EQ(vendorNotes(7).size(), 1u);
  EXPECT_EQ(vendorNotes(7).front().Heading.str(), "Called");
  ASSERT_EQ(vendorExpirations(7).size(), 1u);
  EXPECT_EQ(vendorExpirations(7).front().Document.str(), "Bond");
  const auto remits = vendorRemitTos(7);
  ASSERT_EQ(remits.size(), 2u);
  EXPECT_EQ(firstRemitTo(7), remits.front().RecordID);
  struct Case {
    const char* what;
    uint32_t vendor;
  } none[] = {{"a vendor with none", 9}, {"a vendor not on file", 8}, {"vendor 0", 0}};
  for (const Case& c : none) {
    EXPECT_TRUE(vendorNotes(c.vendor).empty()) << c.what;
    EXPECT_TRUE(vendorExpirations(c.vendor).empty()) << c.what;
    EXPECT_TRUE(vendorRemitTos(c.vendor).empty()) << c.what;
    EXPECT_FALSE(firstRemitTo(c.vendor)) << c.what;
  }
}

// The vendor's bank record placed for the EFT Settings form: with its row when there is one, the
// vendor's id alone otherwise.
TEST_F(RecordLookups, TheBankRecordPlacedForItsForm) {
  built.bankRecord(7, "021000021", "55501234");
  db::Buffer<PRDDepRecord> bank("PRDDep");
  ASSERT_TRUE(placeVendorBank(bank, 7));
  EXPECT_EQ(bank.Routing.str(), "021000021");
  EXPECT_NE(bank.rowId(), 0);
  EXPECT_FALSE(placeVendorBank(bank, 9));
  EXPECT_EQ(bank.VendorID, 9);
  EXPECT_EQ(bank.Routing.str(), "");
}

// A change order's detail line: its first, or its first subcontract line ("S"); none for a change
// order without lines.
TEST_F(RecordLookups, ChangeOrderDetailLines) {
  uint32_t next = 0;
  auto line = [&](uint32_t changeOrder, const char* code) {
    putWith<JCCODRecord>("JCCOD", [&](auto& r) {
      r.CODID = ++next;
      r.COID = changeOrder;
      r.CostCode = code;
    });
    return next;
  };
  const uint32_t material = line(4, "0100M"), sub = line(4, "0200S");
  const uint32_t lower = line(5, "0300s");
  struct Case {
    uint32_t changeOrder;
    bool subOnly;
    std::string code;
    uint32_t id;
  } cases[] = {{4, false, "0100M", material}, {4, true, "0200S", sub}, {5, true, "0300s", lower}, {6, false, "", 0}, {6, true, "", 0}};
  for (const Case& c : cases) {
    const ChangeOrderDetail d = changeOrderDetail(c.changeOrder, c.subOnly);
    EXPECT_EQ(d.costCode, c.code) << c.changeOrder << (c.subOnly ? " subcontract" : "");
    EXPECT_EQ(d.id, c.id) << c.changeOrder << (c.subOnly ? " subcontract" : "");
  }
}

// The vendors of the invoices Select All is given, each once in the order first met.
TEST_F(RecordLookups, TheVendorsOfInvoicesInTheOrderFirstMet) {
  const uint32_t a = built.enterAndPost(9, {1000}), b = built.enterAndPost(7, {2000}), c = built.enterAndPost(9, {3000});
  EXPECT_EQ(payments::invoiceVendors({a, b, c}), (std::vector<uint32_t>{9, 7}));
  EXPECT_EQ(payments::invoiceVendors({c + 40, b}), (std::vector<uint32_t>{7})) << "an invoice not on file is left out";
  EXPECT_TRUE(payments::invoiceVendors({}).empty());
}

// The rows of the lien-waiver lists name the vendor and the job, or say the job is not on file.
TEST_F(RecordLookups, WaiverRowsNameTheirVendorAndJob) {
  EXPECT_EQ(lien::waiverCount(), 0);
  std::string problem;
  for (const char* job : {"J100", "J404"}) {
    APLienRecord typed;
    typed.VendorID = 7;
    typed.JobID = job;
    typed.CheckNumber = "5150";
    ASSERT_TRUE(lien::addWaiver(typed, "ANN", problem)) << problem;
  }
  const auto rows = lien::waiverRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(lien::waiverCount(), 2);
  EXPECT_EQ(rows[0].vendorName, "Granite Supply");
  EXPECT_EQ(rows[0].jobText, "J100  Harbor Bridge");
  EXPECT_EQ(rows[1].jobName, "");
  EXPECT_EQ(rows[1].jobText, "J404  Job Not Found");
}

}  // namespace
