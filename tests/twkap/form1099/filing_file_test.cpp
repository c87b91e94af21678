// The IRS filing file, field by field, over a table of vendors and tax years; the C and F records
// against the B records; and the file written from tagged vendors saved through the vendor rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "company_setup.h"
#include "planted_targets.h"
#include "pub1220_check.h"
#include "../vendors/fixture.h"
#include "company_builder.h"
#include "twkap/form1099/filing_file.h"

namespace {

using namespace twkap;
using namespace twkap::form1099;

// Positions in these tests are counted from 1, as record layouts give them, so `from` is one more
// than the string index: at(r, 2, 4) reads r[1] to r[4]. A slice that starts inside the text but
// runs past its end comes back short, and the comparison then fails.
std::string at(const std::string& rec, int from, int width) { return rec.substr(size_t(from - 1), size_t(width)); }
// Adds `width` blanks and then cuts, so one expression both fills short text and truncates long
// text to the field. Expected values longer than their field therefore lose their tail here
// instead of failing on length.
std::string pad(const std::string& s, int width) { return (s + std::string(size_t(width), ' ')).substr(0, size_t(width)); }
// Right-aligned with leading zeros: cents(123456, 12) is "000000123456". It also serves for plain
// counts and sequence numbers. The number must have no more digits than `width`, or the
// subtraction wraps around and the string constructor throws; a minus sign would land after the
// zeros, so values must not be negative.
std::string cents(long long c, int width) {
  std::string d = std::to_string(c);
  return std::string(size_t(width) - d.size(), '0') + d;
}
// The parse result is dereferenced without a check, so callers must pass text that is a valid
// decimal.
rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }
// Gives the expected form of ZIP codes and telephone numbers, which the file carries without
// punctuation, and the bare TIN that must not appear in a problem text.
std::string digitsOnly(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// A complete, acceptable transmitter, so a test that spoils one entry gets the refusal for that
// entry alone. Today stays 20 January 2022 whatever the year: 2021 and 2022 are filed as current,
// 2020 as prior-year data, and a later year is refused unless the caller moves `today`. The
// lower-case state and control code and the punctuated TIN, ZIP and telephone are there to show
// the writer normalizing them.
Transmitter payer(int year) {
  Transmitter t;
  t.taxYear = year;
  t.today = rt::date(1, 20, 2022);
  t.tin = "98-7654321";
  t.controlCode = "a1b2c";
  t.name = "Granite Builders Inc";
  t.address1 = "500 Main St";
  t.address2 = "Suite 2";
  t.city = "Sacramento";
  t.state = "ca";
  t.zip = "95814-1234";
  t.phone = "(916) 555-0100";
  t.contactName = "Ann Baker";
  t.contactEmail = "ann@granite.example";
  return t;
}

// A payee that is accepted as it stands. The name carries the id because Written::b finds a record
// by it, so a test that renames a vendor must keep "Vendor N" in the name or reach the record by
// its position. The lower-case state and the blanks before the account are meant to be folded and
// trimmed in the file.
APVendorRecord vendor(uint32_t id, uint8_t form, uint8_t box, const char* tin = "12-3456789") {
  APVendorRecord v;
  v.VendorID = id;
  v.VendorName = "Vendor " + std::to_string(id);
  v.Print1099 = form;
  v.Print1099Box = box;
  v.FederalID = tin;
  v.Address = "1 Oak Rd";
  v.City = "Fresno";
  v.State = "ca";
  v.Zip = "93650";
  v.CustomerAccount = "  ac-77";
  return v;
}
// Sets the year's total only and leaves the box fields as constructed. A test fills boxes itself,
// either for a hand allocation or as amounts standing beside the chosen box.
APHistRecord hist(uint32_t id, int year, const char* amount) {
  APHistRecord h;
  h.VendorID = id;
  h.Year = int16_t(year);
  h.Amount = dec(amount);
  return h;
}

// The outcome of one run in three forms: the writer's summary, the raw bytes, and the bytes cut
// into records. When the writer refuses, text and records are empty, so check sum.problems before
// indexing records.
struct Written {
  FileSummary sum;
  std::string text;
  std::vector<std::string> records;
  // The two name lines begin at 248 before 2021 and at 288 from then on, so both 80-column windows
  // are searched. The blank after the id keeps "VENDOR 1 " from matching vendor 12. The result is
  // an empty string when no B record matches.
  std::string b(uint32_t vendorId) const {   // the B record of a vendor (its account field carries no id: by name)
    for (const auto& r : records)
      if (r[0] == 'B' && at(r, 248, 80).find("VENDOR " + std::to_string(vendorId) + " ") != std::string::npos) return r;
    for (const auto& r : records)
      if (r[0] == 'B' && at(r, 288, 80).find("VENDOR " + std::to_string(vendorId) + " ") != std::string::npos) return r;
    return {};
  }
};

// Runs the writer in memory: each vendor and history pair becomes a Payee for the transmitter's
// tax year, and the writer draws them through a callback. The callback walks a kept list, so
// calling it again would give the same payees in the same order. The default minimum of 0 keeps
// the threshold out of tests that are not about it.
Written write(const Transmitter& t, const std::vector<std::pair<APVendorRecord, APHistRecord>>& rows, const char* minimum = "0") {
  std::vector<Payee> payees;
  for (const auto& [v, h] : rows) payees.push_back(payeeOf(v, h, t.taxYear));
  std::ostringstream out;
  Written w;
  w.sum = writeFilingFile(t, [&](const std::function<void(const Payee&)>& each) {
    for (const auto& p : payees) each(p);
  }, dec(minimum), out);
  w.text = out.str();
  // Only whole records of 750 bytes are kept. A shorter remainder would be dropped silently here,
  // which is why checkStructure tests the length of the text itself.
  for (size_t i = 0; i + 750 <= w.text.size(); i += 750) w.records.push_back(w.text.substr(i, 750));
  return w;
}

// Every file: whole records ending CR LF, numbered in order, T first, A B.. C per return type, F last;
// T and F counts equal the B records, each C record's count and totals equal its B records.
void checkStructure(const Written& w, int year) {
  // These assertions leave only this helper, not the calling test, so a caller that goes on to
  // index records needs its own check of the count.
  ASSERT_FALSE(w.text.empty());
  ASSERT_EQ(w.text.size() % 750, 0u);
  // The number of payment amounts in a B record and of control totals in a C record; it moves
  // everything placed after them. With 18 amounts of 12 columns from 55 the last ends at 270, with
  // 16 it ends at 246.
  const int slots = year >= 2021 ? 18 : 16;
  long bs = 0, as = 0;
  // Totals of the current group, one per payment amount, kept in cents. The A record resets them
  // and the C record is compared with them.
  std::vector<long long> sums;
  long inGroup = 0;
  // Type of the record before; 0 before the first record, which no case below accepts as a
  // predecessor.
  char last = 0;
  for (size_t i = 0; i < w.records.size(); ++i) {
    const std::string& r = w.records[i];
    EXPECT_EQ(r.substr(748), "\r\n");
    // The sequence starts at 1 with the T record and runs on through all groups without
    // restarting; the first record reads "00000001".
    EXPECT_EQ(at(r, 500, 8), cents(long(i + 1), 8)) << "sequence of record " << i + 1;
    const char type = r[0];
    if (type == 'T' || type == 'A' || type == 'B') {
      EXPECT_EQ(at(r, 2, 4), std::to_string(year)) << type;
    }
    if (i == 0) {
      EXPECT_EQ(type, 'T');
    }
    if (i + 1 == w.records.size()) {
      EXPECT_EQ(type, 'F');
    }
    // The order is checked by what each type may follow. A record of an unknown type has no case
    // of its own, but no known type accepts it as predecessor and the last record must be F, so it
    // still makes the check fail.
    switch (type) {
      case 'A':
        EXPECT_TRUE(last == 'T' || last == 'C');
        ++as;
        sums.assign(size_t(slots), 0);
        inGroup = 0;
        break;
      case 'B':
        EXPECT_TRUE(last == 'A' || last == 'B');
        ++bs;
        ++inGroup;
        // Amounts are read back from the file and not from the payees, so the C record is held to
        // what the B records actually say.
        for (int s = 0; s < slots; ++s) sums[size_t(s)] += std::stoll(at(r, 55 + s * 12, 12));
        break;
      case 'C':
        // A C record directly after an A fails here: a group without payees must not be written.
        EXPECT_EQ(last, 'B');
        EXPECT_EQ(at(r, 2, 8), cents(inGroup, 8));
        // Control totals are 18 columns wide against 12 for the payment amounts, leaving room for
        // sums over many payees. Total s starts at 16 + s * 18, so the second one is at 34.
        for (int s = 0; s < slots; ++s) EXPECT_EQ(at(r, 16 + s * 18, 18), cents(sums[size_t(s)], 18)) << "control total " << s + 1;
        // The columns right after the last total must be blank: from 340 with 18 totals, from 304
        // with 16. A total too many, written for the wrong year's layout, shows up here.
        EXPECT_EQ(at(r, 16 + slots * 18, 10), std::string(10, ' '));
        break;
      case 'F':
        EXPECT_TRUE(last == 'T' || last == 'C');
        break;
      default: break;
    }
    last = type;
  }
  // The T record comes first yet states the number of all B records that follow it, so it can be
  // compared only once the loop has counted them.
  EXPECT_EQ(at(w.records.front(), 296, 8), cents(bs, 8)) << "T payees";
  EXPECT_EQ(at(w.records.back(), 2, 8), cents(as, 8)) << "F A records";
  EXPECT_EQ(at(w.records.back(), 10, 21), std::string(21, '0'));
  EXPECT_EQ(at(w.records.back(), 50, 8), cents(bs, 8)) << "F payees";
  EXPECT_EQ(w.sum.payees, bs);
}

// One payee per case: where its amount goes and what the A record of its type declares.
TEST(FilingFile, BoxesGoToTheAmountCodeOfTheirFormAndYear) {
  // One row of the table. The vendor's year total is 1234.56 in every case; `form` is 1 for MISC,
  // 2 for INT and 3 for NEC. With box 99 the entries in `boxes` must add up to 1234.56, as in
  // 1000.00 + 34.56 + 200.00, or the writer refuses the payee. With any other box the whole total
  // goes to that box and `boxes` holds what is stored beside it.
  struct Case {
    const char* what;
    int year;
    uint8_t form, box;
    std::map<int, const char*> boxes;   // stored box amounts (hand allocation: box 99)
    const char* type;                   // A record 26-27
    // Listed in the order of the amount columns, digits before letters, and only for amounts that
    // are not zero; the test pads them with blanks to the width of the field.
    std::string codes;                  // A record amount codes
    // Codes not listed here are expected to be 0 in the B record, so a stored amount that must not
    // be reported is tested by leaving it out.
    std::map<char, long long> amounts;  // payment amount code -> cents in the B record
    char directSales = ' ';             // B 547 for MISC
  };
  const Case cases[] = {
      {"NEC, whole amount in box 1 whatever the box", 2021, 3, 4, {}, "NE", "1", {{'1', 123456}}},
      {"NEC with withholding", 2020, 3, 1, {{4, "100.00"}}, "NE", "14", {{'1', 123456}, {'4', 10000}}},
      {"MISC 2020 rents", 2020, 1, 1, {}, "A ", "1", {{'1', 123456}}},
      {"MISC 2020 attorney (box 10) is code C", 2020, 1, 10, {}, "A ", "C", {{'C', 123456}}},
      {"MISC 2019 crop insurance (box 10) is code A", 2019, 1, 10, {}, "A ", "A", {{'A', 123456}}},
      {"MISC 2019 nonemployee compensation (box 7)", 2019, 1, 7, {}, "A ", "7", {{'7', 123456}}},
      {"MISC 2019 parachute (13) B, section 409A income (14) C", 2019, 1, 99,
       {{7, "1000.00"}, {13, "34.56"}, {14, "200.00"}}, "A ", "7BC", {{'7', 100000}, {'B', 3456}, {'C', 20000}}},
      {"MISC 2021 fish purchased (box 11) is code F", 2021, 1, 11, {}, "A ", "F", {{'F', 123456}}},
      {"MISC 2020 crop (box 9) is A, 409A (12) D, NQDC (14) E, parachute (13) B", 2020, 1, 99,
       {{9, "1000.00"}, {12, "100.00"}, {13, "34.56"}, {14, "100.00"}}, "A ", "ABDE",
       {{'A', 100000}, {'B', 3456}, {'D', 10000}, {'E', 10000}}},
      {"MISC 2020 direct sales mark is an indicator, not money", 2020, 1, 3, {{7, "1.00"}}, "A ", "3", {{'3', 123456}}, '1'},
      {"MISC 2019 direct sales mark is box 9", 2019, 1, 1, {{9, "1.00"}}, "A ", "1", {{'1', 123456}}, '1'},
      {"MISC amounts left in other boxes report 0 beside the chosen box; the withholding stays", 2021, 1, 1,
       {{3, "50.00"}, {4, "9.00"}}, "A ", "14", {{'1', 123456}, {'4', 900}}},
      {"MISC royalties, medical, attorney and deferred compensation amounts of an earlier allocation report 0 beside the chosen box", 2021, 1, 1,
       {{2, "40.00"}, {6, "60.00"}, {10, "70.00"}, {11, "80.00"}, {14, "90.00"}}, "A ", "1", {{'1', 123456}}},
      {"INT 2019 private activity bond interest (box 9) allocated by hand is money, not a mark", 2019, 2, 99,
       {{1, "1000.00"}, {9, "234.56"}}, "6 ", "19", {{'1', 100000}, {'9', 23456}}},
      {"INT withholding, penalty and foreign tax stay beside the chosen box", 2026, 2, 1,
       {{2, "100.00"}, {3, "5.00"}, {4, "700.00"}, {6, "12.00"}}, "6 ", "1246", {{'1', 123456}, {'2', 10000}, {'4', 70000}, {'6', 1200}}},
      {"NEC from 2025: excess golden parachute in box 3 is code 3", 2025, 3, 1, {{3, "200.00"}}, "NE", "13", {{'1', 123456}, {'3', 20000}}},
      {"NEC before 2025 has no box 3", 2024, 3, 1, {{3, "200.00"}}, "NE", "1", {{'1', 123456}}},
      {"INT private activity bond interest (box 9), stale boxes 0", 2021, 2, 9, {{1, "50.00"}}, "6 ", "9", {{'9', 123456}}},
      {"INT market discount (10) A, bond premium (11) B", 2021, 2, 99,
       {{1, "1000.00"}, {10, "200.00"}, {11, "34.56"}}, "6 ", "1AB", {{'1', 100000}, {'A', 20000}, {'B', 3456}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    APVendorRecord v = vendor(7, c.form, c.box);
    APHistRecord h = hist(7, c.year, "1234.56");
    // The pointers refer to this iteration's `h`, so the map is built anew for each case. It has
    // no entry for boxes 5 and 8, and a case naming one of them would throw from at().
    const std::map<int, rt::Dec<11, 2>*> field = {{1, &h.Box1}, {2, &h.Box2}, {3, &h.Box3}, {4, &h.Box4}, {6, &h.Box6}, {7, &h.Box7}, {9, &h.Box9},
                                                   {10, &h.Box10}, {11, &h.Box11}, {12, &h.Box12}, {13, &h.Box13}, {14, &h.Box14}};
    for (const auto& [b, amount] : c.boxes) *field.at(b) = dec(amount);
    Transmitter t = payer(c.year);
    // Moved along with the case because payer() stands in 2022, from where 2024 to 2026 would be
    // refused as years still to come.
    t.today = rt::date(1, 20, c.year + 1);   // filed in the January after
    const Written w = write(t, {{v, h}});
    ASSERT_TRUE(w.sum.problems.empty()) << w.sum.problems.front();
    checkStructure(w, c.year);
    for (const auto& p : pub1220::problems(w.text)) ADD_FAILURE() << p;
    // T, A, B, C and F: one payee makes one group, so the A record is at index 1 and the B record
    // at index 2.
    ASSERT_EQ(w.records.size(), 5u);
    const std::string& a = w.records[1];
    const std::string& b = w.records[2];
    EXPECT_EQ(at(a, 26, 2), c.type);
    const int codeWidth = c.year >= 2021 ? 18 : 16;
    EXPECT_EQ(at(a, 28, codeWidth), pad(c.codes, codeWidth));
    const std::string slots = c.year >= 2021 ? "123456789ABCDEFGHJ" : "123456789ABCDEFG";
    for (size_t s = 0; s < slots.size(); ++s) {
      const auto it = c.amounts.find(slots[s]);
      // Every column is compared, including those expected to be zero, so an amount written under
      // a wrong code fails twice: where it is missing and where it turned up.
      EXPECT_EQ(at(b, 55 + int(s) * 12, 12), cents(it == c.amounts.end() ? 0 : it->second, 12)) << "payment amount " << slots[s];
    }
    if (c.form == 1) {
      // Index 546 is position 547. It is compared for MISC only, since the 1099-INT uses the
      // columns from 547 for the text of its box 7.
      EXPECT_EQ(b[546], c.directSales);
    }
  }
}

// Four payees over two return types, chosen so that each brings a different shape of TIN, name,
// address or ZIP code. The INT payee is passed last but filed first, so the records are T, A, B
// (4), C, A, B (1), B (2), B (3), C, F.
TEST(FilingFile, PayeeFieldsFollowThePublication) {
  APVendorRecord ein = vendor(1, 3, 1, "12-3456789");
  APVendorRecord ssn = vendor(2, 3, 1, "123-45-6789");
  // With DBA on, the DBA name takes the first name line and the vendor name moves to the second.
  ssn.DBA = 1;
  ssn.DBAName = "Maria Lopez";
  ssn.VendorName = "Vendor 2 Lopez Tile And Stone Works";
  ssn.Zip = "958141234";          // nine digits kept without the hyphen
  APVendorRecord plain = vendor(3, 3, 1, "123456789");
  plain.Zip = "93650-4321";
  plain.Address = "1234 Very Long Industrial Parkway Road";
  plain.Address2 = "Building 7";
  APVendorRecord foreign = vendor(4, 2, 1, "98-7654321");
  foreign.City = "Toronto";
  foreign.State = "ON";
  foreign.Zip = "M5V 2T6";
  foreign.Country = "Canada";
  APHistRecord fh = hist(4, 2021, "700.00");
  // Box 7 of the 1099-INT is text, not money, so it has a field of its own and appears in no
  // payment amount.
  fh.Box7String = "Canada";
  const Written w = write(payer(2021), {{ein, hist(1, 2021, "600.00")}, {ssn, hist(2, 2021, "601.00")},
                                        {plain, hist(3, 2021, "602.00")}, {foreign, fh}});
  ASSERT_TRUE(w.sum.problems.empty()) << w.sum.problems.front();
  checkStructure(w, 2021);

  const std::string& t = w.records[0];
  EXPECT_EQ(at(t, 6, 1), " ") << "the current tax year is not prior-year data";
  EXPECT_EQ(at(t, 7, 9), "987654321");
  EXPECT_EQ(at(t, 16, 5), "A1B2C");
  EXPECT_EQ(at(t, 28, 1), " ");
  EXPECT_EQ(at(t, 30, 40), pad("GRANITE BUILDERS INC", 40));
  // Both address lines share one field of 40 columns, joined by a single blank.
  EXPECT_EQ(at(t, 190, 40), pad("500 MAIN ST SUITE 2", 40));
  EXPECT_EQ(at(t, 270, 2), "CA") << "state folded to upper case";
  EXPECT_EQ(at(t, 272, 9), "958141234");
  EXPECT_EQ(at(t, 344, 15), pad("9165550100", 15));
  // the software is bought ("V"): the software vendor's name, mailing address and contact follow
  const SoftwareVendor& sv = softwareVendor();
  EXPECT_EQ(at(t, 518, 1), "V");
  // The name, address, city and contact are spelled out here, while the state, ZIP code and
  // telephone are taken from softwareVendor(). A change to one of the spelled-out entries has to
  // be made here as well.
  EXPECT_EQ(at(t, 519, 40), pad("KELVRO TARNWICK SOFTWARE", 40));
  EXPECT_EQ(at(t, 559, 40), pad("1200 HARBOR BLVD SUITE 400", 40));
  EXPECT_EQ(at(t, 599, 40), pad("SACRAMENTO", 40));
  EXPECT_EQ(at(t, 639, 2), sv.state);
  EXPECT_EQ(at(t, 641, 9), digitsOnly(sv.zip));
  EXPECT_EQ(at(t, 650, 40), pad("1099 SUPPORT DESK", 40));
  EXPECT_EQ(at(t, 690, 15), pad(digitsOnly(sv.phone), 15));
  EXPECT_EQ(at(t, 705, 43), std::string(43, ' '));
  for (const auto& p : pub1220::problems(w.text)) ADD_FAILURE() << p;

  // NEC group first by file order: MISC, INT, NEC -> the INT group comes before the NEC group
  EXPECT_EQ(at(w.records[1], 26, 2), "6 ");
  // Payee 2 is at index 6 and payee 4 at index 2, by the record order of this file; another payee
  // added above would move them. Payees 1 and 3 are found by name.
  const std::string b1 = w.b(1), b2 = w.records[6], b3 = w.b(3), b4 = w.records[2];
  ASSERT_FALSE(b1.empty());
  EXPECT_EQ(at(b1, 11, 1), "1") << "EIN";
  EXPECT_EQ(at(b1, 12, 9), "123456789");
  // The account was stored as "  ac-77": leading blanks are dropped, letters raised to upper case,
  // and the field filled on the right.
  EXPECT_EQ(at(b1, 21, 20), pad("AC-77", 20));
  EXPECT_EQ(at(b1, 287, 1), " ");
  EXPECT_EQ(at(b1, 288, 40), pad("VENDOR 1", 40));
  EXPECT_EQ(at(b1, 448, 40), pad("FRESNO", 40));
  EXPECT_EQ(at(b1, 488, 2), "CA");
  // A five-digit ZIP code stays left-aligned in the nine columns, filled with blanks and not
  // zeros.
  EXPECT_EQ(at(b1, 490, 9), "93650    ");

  EXPECT_EQ(at(b2, 11, 1), "2") << "SSN";
  EXPECT_EQ(at(b2, 288, 40), pad("MARIA LOPEZ", 40)) << "the individual's name first";
  EXPECT_EQ(at(b2, 328, 40), pad("VENDOR 2 LOPEZ TILE AND STONE WORKS", 40)) << "the business name second";
  EXPECT_EQ(at(b2, 490, 9), "958141234");

  EXPECT_EQ(at(b3, 11, 1), " ") << "a TIN typed without dashes does not say its kind";
  // The two address lines joined run past the field. "ROAD" ends at column 38, so only the "B" of
  // "BUILDING 7" fits in column 40, and pad() cuts the expected text at the same place.
  EXPECT_EQ(at(b3, 368, 40), pad("1234 VERY LONG INDUSTRIAL PARKWAY ROAD BU", 40));
  EXPECT_EQ(at(b3, 490, 9), "936504321");

  EXPECT_EQ(at(b4, 287, 1), "1") << "foreign country indicator";
  // A foreign address uses the 51 columns that otherwise hold city (40), state (2) and ZIP code
  // (9) as one run of text, its parts parted by single blanks.
  EXPECT_EQ(at(b4, 448, 51), pad("TORONTO ON M5V 2T6 CANADA", 51));
  EXPECT_EQ(at(b4, 547, 40), pad("CANADA", 40)) << "1099-INT box 7";
  EXPECT_EQ(at(b4, 723, 24), std::string(24, '0'));

  // The 18 amounts from 2021 on end at 270, and the foreign country indicator is at 287. The 16
  // columns between them must be blank.
  EXPECT_EQ(at(b1, 271, 16), std::string(16, ' ')) << "nothing after payment amount J";

  // names and places that take a rule of their own
  APVendorRecord dbaOff = vendor(5, 3, 1, "12-34-56789");   // nine digits, neither an EIN's nor an SSN's shape
  dbaOff.DBAName = "Corner Shop";                           // a DBA name kept while DBA is off
  APVendorRecord longName = vendor(6, 3, 1);
  longName.VendorName = "Vendor 6 Sierra Foothills Concrete Pumping And Finishing";
  APVendorRecord foreignNoState = vendor(7, 3, 1);
  foreignNoState.City = "Toronto";
  foreignNoState.State = "";
  foreignNoState.Zip = "M5V 2T6";
  foreignNoState.Country = "Canada";
  const Written more = write(payer(2021), {{dbaOff, hist(5, 2021, "700.00")}, {longName, hist(6, 2021, "700.00")},
                                           {foreignNoState, hist(7, 2021, "700.00")}});
  ASSERT_TRUE(more.sum.problems.empty()) << more.sum.problems.front();
  const std::string b5 = more.b(5), b6 = more.b(6), b7 = more.b(7);
  ASSERT_FALSE(b5.empty() || b6.empty() || b7.empty());
  EXPECT_EQ(at(b5, 11, 1), " ") << "a TIN of neither shape does not say its kind";
  // Compared over both name lines, 80 columns, so the DBA name would be noticed in the second line
  // as well as in the first.
  EXPECT_EQ(at(b5, 288, 80), pad("VENDOR 5", 80)) << "the DBA name is filed only when DBA is on";
  // The name is cut in the middle of a word: 40 characters end at "PUMPI", and characters 41 to 50
  // go to the second line.
  EXPECT_EQ(at(b6, 288, 40), "VENDOR 6 SIERRA FOOTHILLS CONCRETE PUMPI");
  EXPECT_EQ(at(b6, 328, 40), pad("NG AND FIN", 40)) << "a name past 40 (of the 50 kept) goes on in the second name line";
  EXPECT_EQ(at(b7, 448, 51), pad("TORONTO M5V 2T6 CANADA", 51)) << "a blank state leaves no gap";

  // before 2021: amounts end with G and the name lines sit one field earlier
  const Written old = write(payer(2020), {{ein, hist(1, 2020, "600.00")}, {ssn, hist(2, 2020, "601.00")}});
  ASSERT_TRUE(old.sum.problems.empty());
  checkStructure(old, 2020);
  EXPECT_EQ(at(old.records[0], 6, 1), "P") << "2020 filed in 2022 is prior-year data";
  // Index 3 is the second payee, after T, A and the first B. Two payment amounts fewer and the
  // names 40 columns earlier is what separates this layout from that of 2021.
  EXPECT_EQ(at(old.records[3], 248, 40), pad("MARIA LOPEZ", 40));
  EXPECT_EQ(at(old.records[3], 288, 40), pad("VENDOR 2 LOPEZ TILE AND STONE WORKS", 40));
  EXPECT_EQ(at(old.records[3], 247, 1), " ") << "no amount past G runs into the foreign country indicator";
}

// Two kinds of outcome are kept apart: a payee with nothing to report is left out without a word,
// while a payee with something wrong stops the whole file with a problem text.
TEST(FilingFile, MinimumZeroAndRefusedAmounts) {
  // under the minimum and zero: left out; at the minimum: in
  const Written w = write(payer(2021), {{vendor(1, 3, 1), hist(1, 2021, "599.99")}, {vendor(2, 3, 1), hist(2, 2021, "600.00")},
                                        {vendor(3, 1, 1), hist(3, 2021, "0")},
                                        {vendor(4, 0, 1), hist(4, 2021, "700.00")}},   // tagged, but no 1099 type: left out
                          "600.00");
  ASSERT_TRUE(w.sum.problems.empty());
  checkStructure(w, 2021);
  // Only vendor 2 remains: 599.99 is a cent short, vendor 3 has no amount, and vendor 4 has no
  // form.
  EXPECT_EQ(w.sum.payees, 1);
  ASSERT_EQ(w.records.size(), 5u);
  EXPECT_EQ(at(w.records[1], 26, 2), "NE") << "the MISC return with no payee is left out";

  // nobody to report: a file of T and F records alone is not accepted, and none is written
  const Written none = write(payer(2021), {{vendor(1, 3, 1), hist(1, 2021, "10.00")}}, "600.00");
  // An empty selection is reported as a problem, so the caller gets a reason and not just an empty
  // file.
  ASSERT_EQ(none.sum.problems.size(), 1u);
  EXPECT_NE(none.sum.problems[0].find("No tagged vendor has a 1099 to file for 2021"), std::string::npos) << none.sum.problems[0];
  EXPECT_TRUE(none.text.empty());
  EXPECT_NE(pub1220::problems(std::string(750, 'T') + std::string(750, 'F')), std::vector<std::string>{}) << "the checker refuses it too";

  // One payee that must be refused, with the year it is filed for. Each must have exactly one
  // thing wrong, since the loop below expects a single problem.
  struct Refusal {
    const char* what;
    APVendorRecord v;
    APHistRecord h;
    int year;
    const char* expected;   // part of the problem text
  };
  APVendorRecord badTin = vendor(5, 3, 1, "12-34567");
  APHistRecord negativeBox = hist(6, 2021, "700.00");
  negativeBox.Box1 = dec("705.00");   // adding up to the amount: the negative box alone is refused
  negativeBox.Box3 = dec("-5.00");
  APHistRecord fish2020 = hist(8, 2020, "700.00");
  APVendorRecord noStreet = vendor(9, 3, 1), noCity = vendor(10, 3, 1), noState = vendor(11, 3, 1), badState = vendor(12, 3, 1);
  noStreet.Address = "";
  noCity.City = "";
  noState.State = "";
  badState.State = "C";
  // 500.00 + 400.00 makes 900.00, which is 100.00 under the year's 1000.00; the expected text
  // names all three figures.
  APHistRecord allocatedShort = hist(15, 2021, "1000.00");
  allocatedShort.Box1 = dec("500.00");
  allocatedShort.Box3 = dec("400.00");
  // 700.00 + 400.00 makes 1100.00, which is 100.00 over the year's 1000.00.
  APHistRecord allocatedOver = hist(21, 2021, "1000.00");
  allocatedOver.Box1 = dec("700.00");
  allocatedOver.Box3 = dec("400.00");
  APVendorRecord noName = vendor(18, 3, 1), shortZip = vendor(19, 3, 1);
  noName.VendorName = "";
  shortZip.Zip = "9365";
  APHistRecord fishByHand2020 = hist(20, 2020, "700.00");   // box 11 holds no amount of the 2020 MISC
  // The boxes add up to 750.00 against 700.00 paid, yet the single problem expected is the one
  // about box 11: a box the form does not have is reported in place of the wrong sum.
  fishByHand2020.Box1 = dec("700.00");
  fishByHand2020.Box11 = dec("50.00");
  // Only the city is reported although the postal code is not five or nine digits: the ZIP rule is
  // not applied to a payee with a foreign country.
  APVendorRecord foreignNoCity = vendor(13, 2, 1);
  foreignNoCity.Country = "Canada";
  foreignNoCity.City = "";
  foreignNoCity.Zip = "M5V 2T6";
  const Refusal refusals[] = {
      {"negative amount", vendor(4, 3, 1), hist(4, 2021, "-700.00"), 2021, "the 1099 amount for 2021 is negative"},
      {"no name", noName, hist(18, 2021, "700.00"), 2021, "Vendor 18 (): the vendor has no name."},
      {"a ZIP code of four digits", shortZip, hist(19, 2021, "700.00"), 2021, "the ZIP code is not five or nine digits"},
      {"box 11 allocated by hand on the 2020 MISC", vendor(20, 1, 99), fishByHand2020, 2020,
       "box 11 is not an amount box of the 1099-MISC for 2020"},
      {"TIN of eight digits", badTin, hist(5, 2021, "700.00"), 2021, "federal id is not nine digits"},
      {"negative box allocated by hand", vendor(6, 1, 99), negativeBox, 2021, "box 3 holds a negative amount"},
      {"NEC before 2020", vendor(7, 3, 1), hist(7, 2019, "700.00"), 2019, "1099-NEC returns begin with tax year 2020"},
      {"box 11 on the 2020 MISC", vendor(8, 1, 11), fish2020, 2020, "not a box of the 1099-MISC for 2020"},
      {"box 7 on the 2020 MISC: the direct-sales mark", vendor(17, 1, 7), hist(17, 2020, "700.00"), 2020,
       "its 1099 box is not a box of the 1099-MISC for 2020"},
      {"no street address", noStreet, hist(9, 2021, "700.00"), 2021, "Vendor 9 (Vendor 9): the street address is blank"},
      {"no city", noCity, hist(10, 2021, "700.00"), 2021, "Vendor 10 (Vendor 10): the city is blank"},
      {"no state", noState, hist(11, 2021, "700.00"), 2021, "Vendor 11 (Vendor 11): the state is not a two-letter state code"},
      {"a state of one letter", badState, hist(12, 2021, "700.00"), 2021, "the state is not a two-letter state code"},
      {"a foreign payee without a city", foreignNoCity, hist(13, 2021, "700.00"), 2021, "the city is blank"},
      {"ten billion dollars: wider than the twelve digits of a payment amount", vendor(14, 3, 1), hist(14, 2021, "10000000000.00"),
       2021, "Vendor 14 (Vendor 14): box 1 holds 10,000,000,000.00, more than a payment amount of the file can carry"},
      {"a hand allocation short of the year's amount", vendor(15, 1, 99), allocatedShort, 2021,
       "Vendor 15 (Vendor 15): the boxes allocated by hand add up to 900.00, 100.00 less than the 1,000.00 paid in 2021"},
      {"a hand allocation over the year's amount", vendor(21, 1, 99), allocatedOver, 2021,
       "Vendor 21 (Vendor 21): the boxes allocated by hand add up to 1,100.00, 100.00 more than the 1,000.00 paid in 2021"},
      {"excess golden parachute on the MISC from 2025", vendor(16, 1, 13), hist(16, 2025, "700.00"), 2025,
       "its 1099 box is not a box of the 1099-MISC for 2025"},
  };
  // Each refused payee is filed beside an acceptable one, which shows that a single bad payee
  // holds back the entire file. The good one is a MISC return in box 1, valid in each year used
  // here, while a NEC return would itself be refused for 2019.
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    Transmitter filer = payer(r.year);
    // The day must lie after the tax year or the year itself would be refused. The 2025 case gives
    // January 2026; the earlier years stay at 2022.
    filer.today = rt::date(1, 20, std::max(2022, r.year + 1));
    const Written x = write(filer, {{vendor(1, 1, 1), hist(1, r.year, "900.00")}, {r.v, r.h}});
    ASSERT_EQ(x.sum.problems.size(), 1u);
    EXPECT_NE(x.sum.problems[0].find(r.expected), std::string::npos) << x.sum.problems[0];
    EXPECT_NE(x.sum.problems[0].find("Vendor " + std::to_string(r.v.VendorID)), std::string::npos);
    // The digits are searched for without hyphens. A case needs a TIN with at least one digit,
    // because an empty search text is found in any string and would fail this line.
    EXPECT_EQ(x.sum.problems[0].find(digitsOnly(r.v.FederalID.str())), std::string::npos) << "the TIN is not shown";
    EXPECT_TRUE(x.text.empty()) << "nothing is written";
  }
  // the largest payment amount twelve digits carry is filed
  const Written most = write(payer(2021), {{vendor(1, 3, 1), hist(1, 2021, "9999999999.99")}});
  ASSERT_TRUE(most.sum.problems.empty()) << most.sum.problems.front();
  // 9,999,999,999.99 is 999,999,999,999 cents, exactly twelve digits. One cent more is the ten
  // billion refused above.
  EXPECT_EQ(at(most.b(1), 55, 12), "999999999999");
  // the transmitter's own entries
  Transmitter t = payer(2021);
  t.controlCode = "";
  t.tin = "98-765";
  // Both entries are wrong and both are reported: the check goes on after the first problem, so
  // the user can mend everything in one pass.
  EXPECT_EQ(write(t, {{vendor(1, 3, 1), hist(1, 2021, "900.00")}}).sum.problems.size(), 2u);
  // the company's own address, which the T and A records carry
  struct PayerCase {
    const char* what;
    // Spoils one entry of a fresh payer(2021) and leaves the others valid.
    std::function<void(Transmitter&)> change;
    const char* expected;
  } payerCases[] = {
      {"no street address", [](Transmitter& x) { x.address1 = x.address2 = ""; }, "The company's street address is blank"},
      {"no city", [](Transmitter& x) { x.city = ""; }, "The company's city is blank"},
      {"no state", [](Transmitter& x) { x.state = ""; }, "The company's state is not a two-letter state code"},
      {"no name", [](Transmitter& x) { x.name = ""; }, "The company has no name; enter it in the company settings."},
      {"no contact", [](Transmitter& x) { x.contactName = " "; }, "Enter the Contact Name in the Electronic 1099 window."},
      {"no telephone digits", [](Transmitter& x) { x.phone = "(   )"; }, "The company has no telephone number"},
      {"a ZIP code of four digits", [](Transmitter& x) { x.zip = "9581"; }, "The company's ZIP code is not five or nine digits"},
      {"next year", [](Transmitter& x) { x.taxYear = 2023; }, "The tax year 2023 cannot be filed; choose a past year"},
      {"before 2000", [](Transmitter& x) { x.taxYear = 1999; }, "The tax year 1999 cannot be filed"},
  };
  for (const PayerCase& c : payerCases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so that a change from the case before does not add a second
    // problem.
    t = payer(2021);
    c.change(t);
    // The history takes its year from the transmitter after the change, because two of the cases
    // alter the tax year.
    const Written x = write(t, {{vendor(1, 1, 1), hist(1, t.taxYear, "900.00")}});
    ASSERT_EQ(x.sum.problems.size(), 1u);
    EXPECT_NE(x.sum.problems[0].find(c.expected), std::string::npos) << x.sum.problems[0];
    EXPECT_TRUE(x.text.empty());
  }
  // the bounds of the tax year: this year (the transmitter's today is in 2022) and 2000 are filed
  for (const int year : {2022, 2000}) {
    t = payer(year);
    const Written x = write(t, {{vendor(1, 1, 1), hist(1, year, "900.00")}});
    EXPECT_TRUE(x.sum.problems.empty()) << year << ": " << (x.sum.problems.empty() ? "" : x.sum.problems.front());
    EXPECT_EQ(x.sum.payees, 1) << year;
  }
  t = payer(2021);
  t.testFile = true;
  // The same position is blank in an ordinary file, as the test of the payee fields shows.
  EXPECT_EQ(at(write(t, {{vendor(1, 3, 1), hist(1, 2021, "900.00")}}).records[0], 28, 1), "T");
}

// ---- the file from the company ----------------------------------------------------------------

class FilingRun : public vendors_test::Company, public twk_test::CompanyBuilder {
 protected:
  // The base fixture must have opened the company before books() and the change to Systems can
  // work on it. The filing requests below carry no company name, address or TIN, so the company's
  // own record is filled as a payer here.
  void SetUp() override {
    Company::SetUp();
    books();
    change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [](SystemsRecord& s) {
      twk_test::payerOf1099(s);
    });
  }
};

// Goes through the whole path from saved vendors and history rows to the file on disk, then
// through refusals with the same request. The steps build on each other: the request is altered
// and put back, and the file of the first run must still be there at the end.
TEST_F(FilingRun, WritesTheTaggedVendorsIntoTheChosenFolder) {
  ASSERT_TRUE(saveVendor(11, [](APVendorRecord& v) {
    v.VendorName = "Oak Framing";
    twk_test::payeeOf1099(v, 3, 1, "12-3456789");
  }));
  ASSERT_TRUE(saveVendor(12, [](APVendorRecord& v) {
    v.VendorName = "Pine Legal";
    v.Print1099 = 1;
    v.Print1099Box = 10;
    v.FederalID = "123-45-6789";
    v.Address = "2 Pine Rd";
    v.City = "Fresno";
    v.State = "CA";
    v.Zip = "93650";
  }));
  // Has a 1099 type and an amount above zero but is not listed in the request, so it shows that
  // the list decides who is filed.
  ASSERT_TRUE(saveVendor(13, [](APVendorRecord& v) { v.VendorName = "Not tagged"; v.Print1099 = 3; v.FederalID = "11-1111111"; }));
  for (auto [id, amount] : {std::pair{11u, "1500.00"}, {12u, "2500.00"}, {13u, "900.00"}}) {
    APHistRecord h = hist(id, 2025, amount);
    // The vendor id doubles as the record id, which keeps the three rows distinct.
    h.RecordID = id;
    put("APHist", h);
  }

  FilingRequest r;
  r.taxYear = 2025;
  r.controlCode = "12ab3";
  r.contactName = "Ann Baker";
  r.folder = folder().string();
  r.fileName = proposedFileName(2025);
  r.vendors = {11, 12};
  long calls = 0;
  // The tax year 2025 is measured against the real date here, not a fixed one, because the request
  // is made as of rt::today().
  const FilingOutcome o = fileElectronically(r, rt::today(), [&](long, long) { ++calls; });
  ASSERT_TRUE(o.written) << o.problem;
  EXPECT_EQ(o.path, (folder() / "irstax2025.txt").string());
  EXPECT_EQ(calls, 2) << "told after each tagged vendor";
  // Opened as binary so that the CR LF endings arrive unchanged and the size can be compared to
  // the byte.
  std::ifstream in(o.path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  // T, then A, B, C for the MISC return, A, B, C for the NEC return, and F: eight records. Record
  // n starts at offset (n - 1) * 750, so the offsets used next are the MISC A and B records at 750
  // and 1500 and the NEC ones at 3000 and 3750.
  ASSERT_EQ(text.size(), 750u * 8);
  EXPECT_EQ(at(text.substr(750), 26, 2), "A ");
  EXPECT_EQ(at(text.substr(750), 28, 18), pad("C", 18)) << "2025 MISC attorney";
  // 187 is the column of amount code C, the twelfth: 55 + 11 * 12. The attorney's 2500.00 must
  // stand there and not under code 1.
  EXPECT_EQ(at(text.substr(1500), 187, 12), cents(250000, 12));
  EXPECT_EQ(at(text.substr(3000), 26, 2), "NE");
  EXPECT_EQ(at(text.substr(3750), 55, 12), cents(150000, 12));
  // The file holds TINs, so other accounts on the machine must not be able to read it.
  EXPECT_EQ(std::filesystem::status(o.path).permissions() & std::filesystem::perms::others_read, std::filesystem::perms::none);
  for (const auto& e : std::filesystem::directory_iterator(folder()))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << "no work file is left";

  // names that are not plain file names, and a folder that does not exist, are refused
  for (const char* bad : {"../irs.txt", "a/b.txt", "", ".hidden", "irs;rm.txt"}) {
    r.fileName = bad;
    EXPECT_FALSE(fileElectronically(r, rt::today()).written) << bad;
  }
  // A plain file name again, so that the missing folder is the only thing left to refuse.
  r.fileName = "irs.txt";
  r.folder = (folder() / "missing").string();
  EXPECT_NE(fileElectronically(r, rt::today()).problem.find("does not exist"), std::string::npos);

  // a refused file leaves the earlier one in place and names the vendor
  r.folder = folder().string();
  r.fileName = proposedFileName(2025);
  // The vendor rules accept the shortened TIN when it is saved, so it is the filing that has to
  // stop on it.
  ASSERT_TRUE(saveVendor(12, [](APVendorRecord& v) { v.FederalID = "123-45"; }));
  const FilingOutcome refused = fileElectronically(r, rt::today());
  EXPECT_FALSE(refused.written);
  EXPECT_NE(refused.problem.find("Vendor 12 (Pine Legal)"), std::string::npos) << refused.problem;
  // The size is still that of the eight records written first, so the refused run neither emptied
  // nor replaced the file.
  EXPECT_EQ(std::filesystem::file_size(folder() / "irstax2025.txt"), 750u * 8);

  // only a user who may change vendors writes the file
  UserID = "NOP";
  EXPECT_FALSE(fileElectronically(r, rt::today()).written);
}

// The filing file holds every payee's TIN: written through the one file-writing routine, a planted
// link, a device, the company's database or its backup is refused and left as it was.
TEST_F(FilingRun, RefusesLinksDevicesAndTheCompanysFiles) {
  // Vendor, amount and request are all acceptable, so that a refusal can only come from the
  // target.
  ASSERT_TRUE(saveVendor(11, [](APVendorRecord& v) {
    v.VendorName = "Oak Framing";
    twk_test::payeeOf1099(v, 3, 1, "12-3456789");
  }));
  APHistRecord h = hist(11, 2025, "1500.00");
  h.RecordID = 11;
  put("APHist", h);
  FilingRequest r;
  r.taxYear = 2025;
  r.controlCode = "12ab3";
  r.contactName = "Ann Baker";
  r.vendors = {11};
  twk_test::PlantedTargets planted(folder() / "planted");
  for (const auto& t : planted.targets()) {
    // The request takes folder and file name separately, so each planted path is split and reaches
    // the routine the way a user's choice would.
    r.folder = std::filesystem::path(t.path).parent_path().string();
    r.fileName = std::filesystem::path(t.path).filename().string();
    const FilingOutcome o = fileElectronically(r, rt::today());
    EXPECT_FALSE(o.written) << t.what;
    EXPECT_NE(o.problem, "") << t.what;
    // Checked after each target and not once at the end, so a failure names the target whose
    // attempt did the damage.
    EXPECT_EQ(planted.changed(), "") << t.what;
  }
}

}  // namespace
