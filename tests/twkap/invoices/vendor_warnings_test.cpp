/*
 * Checks how a vendor's insurance, documents, notes and address turn into the texts shown to the
 * user. The expiry, wrapping and address tests build records in memory and pass them straight to
 * the functions, with a fixed `today` where dates matter, so neither the clock nor a company file
 * affects them. The notes test alone runs on the `Company` fixture: it stores records with `put`
 * and reads them back by vendor number. Expected texts are compared in full, so wording, order and
 * the "|" breaks are part of what is held.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "twkap/invoices/vendor_warnings.h"

using namespace twkap;
using namespace twkap::invoices;

namespace {

TEST(VendorWarnings, InsuranceByItsDates) {
  const rt::Date today = rt::date(6, 15, 2026);
  struct Case {
    const char* what;
    // The 0 has one exception, made where the record is filled: a row whose label contains "today"
    // expires on that very day.
    int wcompDays;   // expiry relative to today; 0 = no date
    uint8_t autoFile;
    int autoDays;
    uint8_t advance, invoice;
    size_t expiring, expired;
  } cases[] = {
      {"expiring today is neither", 0, 0, 0, 1, 1, 0, 0},
      {"30 days ahead warns", 30, 0, 0, 1, 1, 1, 0},
      {"31 days ahead does not", 31, 0, 0, 1, 1, 0, 0},
      {"yesterday is expired", -1, 0, 0, 1, 1, 0, 1},
      {"no advance warnings asked", 10, 0, 0, 0, 1, 0, 0},
      {"no invoice warnings asked", -5, 0, 0, 1, 0, 0, 0},
      {"auto without a certificate never expires", 0, 0, -5, 1, 1, 0, 0},
      {"auto certificate with no date is expired", 0, 1, 0, 1, 1, 0, 1},
  };
  // Each row goes through both functions, so a boundary is held from both sides: day 30 is the
  // last to warn in advance, and the day of expiry itself counts in neither list.
  for (const Case& c : cases) {
    APVendorRecord v;
    v.VendorID = 12;
    v.VendorName = "Acme";
    // The label is data here: 0 days means `today` when `what` contains "today", and no date
    // otherwise. Rewording a label can therefore change the case it tests.
    v.WCompExpire = c.wcompDays ? today + c.wcompDays : (std::string(c.what).find("today") != std::string::npos ? today : 0);
    v.AutoFile = c.autoFile;
    // With 0 days the date stays 0, which counts as expired once `AutoFile` is set; a workers'
    // compensation date of 0 gives no warning.
    v.AutoExpire = c.autoDays ? today + c.autoDays : 0;
    v.WarnAdvance = c.advance;
    v.WarnInvoice = c.invoice;
    EXPECT_EQ(insuranceExpiring(v, {}, today).size(), c.expiring) << c.what;
    EXPECT_EQ(insuranceExpired(v, {}, today).size(), c.expired) << c.what;
  }
  APVendorRecord v;
  v.VendorID = 12;
  v.VendorName = "Acme";
  v.WarnInvoice = 1;
  v.LiabExpire = rt::date(6, 1, 2026);
  ExpireRecord bond;
  bond.Document = "Bond";
  bond.ExpireDate = rt::date(6, 10, 2026);
  // Both dates lie before June 15, and `WarnInvoice` alone is enough for them to be told. The
  // vendor's own insurance comes first, then the documents passed in.
  const auto texts = insuranceExpired(v, {bond}, today);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Vendor 12  Acme|This vendor's general liability insurance expired 06/01/26!");
  EXPECT_EQ(texts[1], "Vendor 12  Acme|This vendor's Bond expired 06/10/26!");
  // an insurance with its certificate on file expiring today has not expired yet
  v.LiabExpire = 0;
  // `WarnInvoice` is still set from above, so the empty result comes from the date and not from a
  // warning switched off.
  v.AutoFile = 1;
  v.AutoExpire = today;
  EXPECT_TRUE(insuranceExpired(v, {}, today).empty());
  // the vendor's other documents by their dates, warned in advance and when expired
  struct Document {
    const char* what;
    int days;   // expiry relative to today
    // Tells a document expiring today from one with no date, since `days` is 0 for both.
    bool dated;
    size_t expiring, subcontractExpiring, expired;
  } documents[] = {
      {"10 days ahead warns", 10, true, 1, 1, 0},
      {"40 days ahead does not", 40, true, 0, 0, 0},
      {"expiring today is neither", 0, true, 0, 0, 0},
      {"yesterday is expired", -1, true, 0, 0, 1},
      {"no date is neither", 0, false, 0, 0, 0},
  };
  // Given no insurance dates and no certificate, so whatever is counted below comes from the one
  // document passed in.
  APVendorRecord quiet;
  quiet.VendorID = 12;
  quiet.VendorName = "Acme";
  quiet.WarnAdvance = 1;
  quiet.WarnInvoice = 1;
  for (const Document& d : documents) {
    ExpireRecord doc;
    doc.Document = "Permit";
    doc.ExpireDate = d.dated ? today + d.days : 0;
    EXPECT_EQ(insuranceExpiring(quiet, {doc}, today).size(), d.expiring) << d.what;
    EXPECT_EQ(subcontractInsuranceExpiring(quiet, {doc}, today).size(), d.subcontractExpiring) << d.what;
    EXPECT_EQ(insuranceExpired(quiet, {doc}, today).size(), d.expired) << d.what;
  }
}

// A subcontractor is warned in advance only of insurance with its certificate on file; its other
// documents always.
TEST(VendorWarnings, ASubcontractorIsWarnedOfInsuranceOnFile) {
  const rt::Date today = rt::date(6, 15, 2026);
  APVendorRecord v;
  v.VendorID = 12;
  v.VendorName = "Acme";
  v.WarnAdvance = 1;
  // All three insurances fall due within the 30 days, so only the certificate flag set next can
  // tell them apart.
  v.WCompExpire = v.LiabExpire = v.AutoExpire = today + 10;
  v.LiabFile = 1;
  ExpireRecord bond;
  bond.Document = "Bond";
  bond.ExpireDate = today + 20;
  // June 15 plus 10 days is 06/25, and plus 20 days is 07/05. Workers' compensation and auto drop
  // out for want of a certificate.
  EXPECT_EQ(subcontractInsuranceExpiring(v, {bond}, today),
            (std::vector<std::string>{"This subcontractor's general liability insurance will expire 06/25/26.||",
                                      "This subcontractor's Bond|will expire 07/05/26.||"}));
  EXPECT_EQ(insuranceExpiring(v, {}, today).size(), 3u) << "a trade invoice warns without the certificate";
  // The vendor's flag governs the documents too: without it even the bond is not mentioned.
  v.WarnAdvance = 0;
  EXPECT_TRUE(subcontractInsuranceExpiring(v, {bond}, today).empty());
}

TEST(VendorWarnings, NoteTextBreaksAtABlankAfterEvery50Characters) {
  const std::string a(52, 'a'), b(30, 'b');
  // The first 50 characters hold no blank, so the break waits for the one after the 52 a's.
  // Counting then starts afresh: the 30 b's and "end" stay on one line, and the trailing blanks
  // are dropped.
  EXPECT_EQ(wrapNoteText(a + " " + b + " end  "), a + "|" + b + " end");
  // The blank is the 50th character itself, and already becomes the break.
  EXPECT_EQ(wrapNoteText(std::string(49, 'x') + " y"), std::string(49, 'x') + "|y");
  EXPECT_EQ(wrapNoteText("short note"), "short note");
}

// The vendor's address lines close up over blank ones, in "Additional Vendor Information" (name,
// address, city line, then phone, fax and e-mail in their own places) and in "Remit To Location".
TEST(VendorWarnings, AddressLinesCloseUp) {
  struct Case {
    const char *address, *address2, *city, *state, *zip, *phone, *email;
    // `info` always has seven places, with phone, fax and e-mail fixed in the last three, and
    // `remit` has three without the name. Lines that close up leave empty strings behind them, so
    // the sizes never change.
    std::vector<std::string> info, remit;
    // Last and defaulted, so that only the row testing a fax has to give one.
    const char* fax = "";
  } cases[] = {
      {"1 Main St", "", "Springfield", "IL", "62701", "", "ap@acme.test",
       {"Acme", "1 Main St", "Springfield, IL  62701", "", "", "", "Email ap@acme.test"},
       {"1 Main St", "Springfield, IL  62701", ""}},
      {"", "Suite 4", "Springfield", "IL", "62701", "555-0100", "",
       {"Acme", "Suite 4", "Springfield, IL  62701", "", "Phone: 555-0100", "", ""},
       {"Suite 4", "Springfield, IL  62701", ""}},
      {"", "", "Springfield", "IL", "62701", "", "",
       {"Acme", "Springfield, IL  62701", "", "", "", "", ""},
       {"Springfield, IL  62701", "", ""}},
      {"1 Main St", "Suite 4", "", "IL", "62701", "", "",
       {"Acme", "1 Main St", "Suite 4", "IL  62701", "", "", ""},
       {"1 Main St", "Suite 4", "IL  62701"}},
      {"1 Main St", "", "", "", "62701", "", "",
       {"Acme", "1 Main St", "  62701", "", "", "", ""},
       {"1 Main St", "62701", ""}},
      // a line longer than the window's 50 characters is cut
      {"1 Main St", "", "", "", "62701", "", "accounts.payable.department@acme-supply-company.test",
       {"Acme", "1 Main St", "  62701", "", "", "", "Email accounts.payable.department@acme-supply-comp"},
       {"1 Main St", "62701", ""}},
      {"1 Main St", "", "Springfield", "IL", "62701", "555-0100", "",
       {"Acme", "1 Main St", "Springfield, IL  62701", "", "Phone: 555-0100", "Fax: 555-0199", ""},
       {"1 Main St", "Springfield, IL  62701", ""}, "555-0199"},
  };
  for (const auto& c : cases) {
    APVendorRecord v;
    v.VendorName = "Acme";
    v.Address = c.address;
    v.Address2 = c.address2;
    v.City = c.city;
    v.State = c.state;
    v.Zip = c.zip;
    v.Phone = c.phone;
    v.Email = c.email;
    v.Fax = c.fax;
    EXPECT_EQ(additionalVendorLines(v), c.info) << c.address << "|" << c.address2 << "|" << c.city;
    // With only a zip, the remit line loses the two leading blanks that the information line
    // keeps.
    EXPECT_EQ(remitAddressLines(v), c.remit) << c.address << "|" << c.address2 << "|" << c.city;
  }
}

// The notes that pop up when the vendor is taken: the vendor's own notes to be reminded of on invoices
// (1) and on every entry (3), in their order; other reminders and other vendors' notes stay quiet.
class VendorNotes : public invoices_test::Company {};

TEST_F(VendorNotes, OnlyTheVendorsNotesToRemindOfOnInvoicesPopUp) {
  // Vendor 7 has a note of each reminder type listed, and vendor 8 shares type 1, so a filter on
  // the type alone or on the vendor alone would fail.
  const struct {
    uint32_t vendor;
    uint8_t remind;
    const char* heading;
  } notes[] = {{7, 0, "none"}, {7, 1, "invoices"}, {7, 2, "checks"}, {7, 3, "always"}, {7, 4, "cost code"}, {7, 9, "job"}, {8, 1, "other vendor"}};
  uint32_t id = 0;
  for (const auto& n : notes) {
    NotesRecord r;
    r.RecordID = ++id;
    r.VendorID = n.vendor;
    r.RemindType = n.remind;
    r.Heading = n.heading;
    r.Note = "Read me";
    put("Notes", r);
  }
  // Each text is the heading, a "|" and the note.
  EXPECT_EQ(importantVendorNotes(7), (std::vector<std::string>{"invoices|Read me", "always|Read me"}));
  // the expiring documents read are the vendor's own
  uint32_t docId = 0;
  // Vendor 8's document lies between the two of vendor 7, so the read must pass over it and still
  // reach the third.
  for (uint32_t vendor : {7u, 8u, 7u}) {
    ExpireRecord e;
    e.RecordID = ++docId;
    e.VendorID = vendor;
    e.Document = "Document " + std::to_string(docId);
    put("Expire", e);
  }
  std::vector<std::string> read;
  for (const auto& e : vendorDocuments(7)) read.push_back(e.Document.str());
  EXPECT_EQ(read, (std::vector<std::string>{"Document 1", "Document 3"}));
  EXPECT_EQ(importantVendorNotes(0), std::vector<std::string>{});
}

}  // namespace
