/*
 * Checks the wording, order and length of the note that tells which fields of a vendor changed,
 * and then when such a note is stored. The first tests need no database: a helper edits two copies
 * of one vendor record and compares the whole returned text, so an extra line, a wrong count or a
 * lost line end fails too. The tests on the company fixture write the setting into the Systems
 * record, queue the answers to questions, and read back the stored notes and vendors. The last
 * test pins the money, percent and date formats that the lines are built from.
 */
#include <functional>

#include "fixture.h"
#include "rt/datetime.h"
#include "twkap/vendors/vendor_logic.h"

using namespace twkap;
using vendors_test::Company;

namespace {

// Header of a note about exactly one change. From two changes on, the wording is plural and
// carries the count, so tests with more changes spell their header out.
const char* kOne = "The following change was made to this Vendor record:\r\n";

// Runs both edits on one base vendor and returns the note for the difference. The first edit
// shapes the old record and the second is applied on top of it, so a field that only the first one
// sets is equal on both sides and gives no line. Without prompts given, the user-defined fields
// have blank names.
std::string noteFor(const std::function<void(APVendorRecord&)>& before, const std::function<void(APVendorRecord&)>& after,
                    const UserDefRecord& prompts = {}) {
  APVendorRecord a = Company::vendor(7, "Acme"), b = a;
  before(a);
  // The old record is copied again after its edit. Without this the first edit would itself count
  // as a change, and a case such as City from 'Reno' to 'Elko' would start from the base record's
  // blank city.
  b = a;
  after(b);
  // The lambda takes the place of the remit-to lookup, so no address file is needed: a blank id
  // gives Acme, and id 42 gives Remit 42.
  return vendorChangeNote(a, b, prompts, [](std::string_view id) { return id.empty() ? "Acme" : "Remit " + std::string(id); });
}

// One row for each form a line can take. Text values are quoted, and a changed text has its full
// stop inside the last quote ('Elko.'), while an added or removed one has it after the sentence.
// Some amounts are padded to a fixed width and others are not, so Credit Limit and Liability
// Coverage expect different spacing for the same figures.
TEST(ChangeNote, OneLinePerFieldKind) {
  // Leaves the old side as the base vendor, so the edited field starts out blank or zero and the
  // line speaks of an addition.
  auto none = [](APVendorRecord&) {};
  struct Case {
    const char* what;
    std::function<void(APVendorRecord&)> before, after;
    // Holds the line without the header and the closing line end, which the loop adds.
    std::string line;
  } cases[] = {
      {"pair", none, [](auto& v) { v.VendorName = "ACME"; }, "> Vendor Name changed from Acme to ACME"},
      {"text added", none, [](auto& v) { v.City = "Reno"; }, "> City of 'Reno' was added."},
      {"text removed", [](auto& v) { v.City = "Reno"; }, [](auto& v) { v.City = ""; }, "> City of 'Reno' was removed."},
      {"text changed", [](auto& v) { v.City = "Reno"; }, [](auto& v) { v.City = "Elko"; },
       "> City changed from 'Reno' to 'Elko.'"},
      {"money changed right-aligned", [](auto& v) { v.CreditLimit = 1000; }, [](auto& v) { v.CreditLimit = 2500; },
       "> Credit Limit changed from       $1,000.00 to       $2,500.00"},
      {"money added", none, [](auto& v) { v.CreditLimit = 500; }, "> Credit Limit of $500.00 was added."},
      {"money removed", [](auto& v) { v.CreditLimit = 500; }, [](auto& v) { v.CreditLimit = 0; },
       "> Credit Limit of $500.00 was removed."},
      {"money changed left-aligned", [](auto& v) { v.LiabCoverage = 1000; }, [](auto& v) { v.LiabCoverage = 2500; },
       "> Liability Insurance Coverage Amount changed from $1,000.00 to $2,500.00"},
      {"percent right-aligned", [](auto& v) { v.RetentionRate = 5; }, [](auto& v) { v.RetentionRate = 10; },
       "> Retention Rate changed from   5.00% to  10.00%"},
      {"percent left-aligned", [](auto& v) { v.AutoSurcharge = 5; }, [](auto& v) { v.AutoSurcharge = 10; },
       "> Auto Insurance Surcharge changed from 5.00% to 10.00%"},
      {"date removed", [](auto& v) { v.WCompExpire = rt::date(3, 7, 2024); }, [](auto& v) { v.WCompExpire = 0; },
       "> Workers Comp Expiration Date of 03/07/24 was removed."},
      {"fixed", none, [](auto& v) { v.HoldPayment = 1; }, "> Vendor placed on Payment Hold"},
      {"fixed by code", none, [](auto& v) { v.Print1099 = 3; }, "> 1099 Type switched to 1099-NEC"},
      {"type", none, [](auto& v) { v.Type = "S"; }, "> Type changed to 'Subcontractor'"},
      {"co-payee id", none, [](auto& v) { v.CoPayeeVendorID = 12; }, "> CoPayee VendorID of '12' was added."},
      {"days worded by the new type", [](auto& v) { v.DueType = "D"; }, [](auto& v) { v.DueType = "N"; v.DueDays = 0; },
       "> Due Type changed to 'Number of Days from Invoice Date'"},
      {"excess liability literal", none, [](auto& v) { v.ExLiabCarrier = "Zed"; }, "> Excess Liability  Insurance Carrier of 'Zed' was added."},
      {"remit-to names", none, [](auto& v) { v.DefaultRemitTo = "42"; },
       "> Default Remit-To Address was changed from Acme to Remit 42"},
      {"user-defined, blank prompt", none, [](auto& v) { v.UD3 = "x"; }, ">  changed from  to x"},
      // the federal id (possibly a social security number) is masked as bank numbers are
      {"federal id added", none, [](auto& v) { v.FederalID = "123-45-6789"; }, "> FederalID of '*******6789' was added."},
      {"federal id changed", [](auto& v) { v.FederalID = "123-45-6789"; }, [](auto& v) { v.FederalID = "987-65-6789"; },
       "> FederalID changed from '*******6789' to '*******6789.'"},
      {"federal id removed", [](auto& v) { v.FederalID = "12-3456789"; }, [](auto& v) { v.FederalID = ""; },
       "> FederalID of '******6789' was removed."},
  };
  for (auto& c : cases) EXPECT_EQ(noteFor(c.before, c.after), kOne + c.line + "\r\n") << c.what;
  // The federal id must not show more than its last four characters: 123-45-6789 has eleven, so
  // seven stars come before 6789. The table also has two ids that end alike, and they still make a
  // line, because the full values are compared and not the masked ones. These searches make sure
  // that the leading digits of neither id appear anywhere in the note.
  const std::string note = noteFor([](auto& v) { v.FederalID = "123-45-6789"; }, [](auto& v) { v.FederalID = "987-65-4321"; });
  EXPECT_EQ(note.find("123-45"), std::string::npos) << note;
  EXPECT_EQ(note.find("987-65"), std::string::npos) << note;
}

// Every field of the note, alone, gives its own line (old and new value where the line has them), and
// the lines come in one fixed order: two neighbours changed together give both, the earlier first.
TEST(ChangeNote, EveryFieldItsOwnLineInItsPlace) {
  using Set = std::function<void(APVendorRecord&)>;
  struct Case {
    Set before, after;
    std::string line;
  };
  // The year is fixed at 2024, which the lines print as 24. The rows that use this helper capture
  // it by copy.
  auto date = [](int m, int d) { return rt::date(m, d, 2024); };
  // The rows stand in the order in which the note lists its lines, and the loop below relies on
  // it: a row for a new field belongs where its line comes, not at the end. A row must also read
  // the same alone and beside its neighbour. That is why the Due Type row changes to D: the days
  // row after it says "Due Day of Month" both with the base vendor's type and with that new type.
  // The discount rows work alike.
  const Case cases[] = {
      {[](auto& v) { v.VendorName = "Acme"; }, [](auto& v) { v.VendorName = "Acme West"; }, "> Vendor Name changed from Acme to Acme West"},
      {[](auto& v) { v.Address = "1 Elm"; }, [](auto& v) { v.Address = "2 Oak"; }, "> Address changed from '1 Elm' to '2 Oak.'"},
      {[](auto& v) { v.Address2 = "Unit 1"; }, [](auto& v) { v.Address2 = "Unit 2"; }, "> Address 2 changed from 'Unit 1' to 'Unit 2.'"},
      {[](auto& v) { v.City = "Reno"; }, [](auto& v) { v.City = "Elko"; }, "> City changed from 'Reno' to 'Elko.'"},
      {[](auto& v) { v.State = "NV"; }, [](auto& v) { v.State = "CA"; }, "> State changed from 'NV' to 'CA.'"},
      {[](auto& v) { v.Zip = "89501"; }, [](auto& v) { v.Zip = "89801"; }, "> Zip changed from '89501' to '89801.'"},
      {[](auto& v) { v.Phone = "775-555-0100"; }, [](auto& v) { v.Phone = "775-555-0199"; },
       "> Phone changed from '775-555-0100' to '775-555-0199.'"},
      {[](auto& v) { v.Fax = "775-555-0101"; }, [](auto& v) { v.Fax = "775-555-0102"; },
       "> Fax changed from '775-555-0101' to '775-555-0102.'"},
      {[](auto& v) { v.Email = "a@acme.test"; }, [](auto& v) { v.Email = "b@acme.test"; },
       "> Email changed from 'a@acme.test' to 'b@acme.test.'"},
      {[](auto& v) { v.WebSite = "acme.test"; }, [](auto& v) { v.WebSite = "acme.example"; },
       "> Web Address changed from 'acme.test' to 'acme.example.'"},
      {[](auto& v) { v.Contact = "Ann Lee"; }, [](auto& v) { v.Contact = "Bo Lee"; }, "> Contact changed from 'Ann Lee' to 'Bo Lee.'"},
      {[](auto& v) { v.Category = "Steel"; }, [](auto& v) { v.Category = "Glass"; }, "> Category changed from 'Steel' to 'Glass.'"},
      {[](auto& v) { v.FederalID = "88-1234567"; }, [](auto& v) { v.FederalID = "88-7654321"; },
       "> FederalID changed from '******4567' to '******4321.'"},
      {[](auto& v) { v.CreditLimit = 1000; }, [](auto& v) { v.CreditLimit = 2500; },
       "> Credit Limit changed from       $1,000.00 to       $2,500.00"},
      {[](auto& v) { v.DefaultCreditCard = "Visa"; }, [](auto& v) { v.DefaultCreditCard = "Amex"; },
       "> Default Credit Card changed from 'Visa' to 'Amex.'"},
      {[](auto& v) { v.RetentionRate = 5; }, [](auto& v) { v.RetentionRate = 10; }, "> Retention Rate changed from   5.00% to  10.00%"},
      {[](auto& v) { v.Type = "S"; }, [](auto& v) { v.Type = "E"; }, "> Type changed to 'Employee'"},
      {[](auto& v) { v.DefaultAccount = "5000"; }, [](auto& v) { v.DefaultAccount = "5100"; },
       "> Default GL Account changed from '5000' to '5100.'"},
      {[](auto& v) { v.CustomerAccount = "C-1"; }, [](auto& v) { v.CustomerAccount = "C-2"; },
       "> Customer Account changed from 'C-1' to 'C-2.'"},
      {[](auto& v) { v.Print1099 = 3; }, [](auto& v) { v.Print1099 = 2; }, "> 1099 Type switched to 1099-INT"},
      {[](auto& v) { v.Print1099Box = 7; }, [](auto& v) { v.Print1099Box = 3; }, "> 1099 Box changed from 7 to 3"},
      {[](auto& v) { v.Active = 1; }, [](auto& v) { v.Active = 0; }, "> Vendor marked Inactive"},
      {[](auto& v) { v.CoPayeeRequired = 0; }, [](auto& v) { v.CoPayeeRequired = 1; }, "> Co-Payee Required box was checked"},
      {[](auto& v) { v.CoPayeeVendorID = 12; }, [](auto& v) { v.CoPayeeVendorID = 13; }, "> CoPayee VendorID changed from '12' to '13.'"},
      {[](auto& v) { v.HoldPayment = 1; }, [](auto& v) { v.HoldPayment = 0; }, "> Vendor Payment Hold removed"},
      {[](auto& v) { v.MailingList = 0; }, [](auto& v) { v.MailingList = 1; }, "> Vendor added to Mailing List"},
      {[](auto& v) { v.SeparateChecks = 1; }, [](auto& v) { v.SeparateChecks = 0; },
       "> 'Print Separate Checks for Each Invoice' box was unchecked"},
      {[](auto& v) { v.LineItemCheckStub = 0; }, [](auto& v) { v.LineItemCheckStub = 1; },
       "> 'Print Trade Invoice Detail on Check Stubs' box was checked"},
      {[](auto& v) { v.PrintLienWaiver = 1; }, [](auto& v) { v.PrintLienWaiver = 0; }, "> 'Print Lien Waivers' box was unchecked"},
      {[](auto& v) { v.DefaultInvoiceType = 1; }, [](auto& v) { v.DefaultInvoiceType = 0; },
       "> Default Invoice Type set to 'No Preference'"},
      {[](auto& v) { v.DBA = 0; }, [](auto& v) { v.DBA = 1; }, "> The 'DBA' box was checked"},
      {[](auto& v) { v.DBAName = "Acme"; }, [](auto& v) { v.DBAName = "Acme West"; }, "> The DBA Name was changed from Acme to Acme West"},
      {[](auto& v) { v.DueTerms = "Net 30"; }, [](auto& v) { v.DueTerms = "Net 45"; }, "> Due Terms changed from Net 30 to Net 45"},
      {[](auto& v) { v.DueType = "N"; }, [](auto& v) { v.DueType = "D"; }, "> Due Type changed to 'Day of Month'"},
      {[](auto& v) { v.DueDays = 30; }, [](auto& v) { v.DueDays = 15; }, "> Due Day of Month changed to 15"},
      {[](auto& v) { v.DiscountTerms = "2/10"; }, [](auto& v) { v.DiscountTerms = "1/15"; },
       "> Discount Terms changed from 2/10 to 1/15"},
      {[](auto& v) { v.DiscountType = "N"; }, [](auto& v) { v.DiscountType = "D"; }, "> Discount Type changed to 'Day of Month'"},
      {[](auto& v) { v.DiscountDays = 10; }, [](auto& v) { v.DiscountDays = 20; }, "> Discount Expires Day of Month changed to 20"},
      {[](auto& v) { v.DiscountRate = 2; }, [](auto& v) { v.DiscountRate = 1; }, "> Discount Rate changed from   2.00% to   1.00%"},
      {[](auto& v) { v.FloatDays = 3; }, [](auto& v) { v.FloatDays = 4; }, "> The number of Float Days was changed from 3 to 4"},
      {[](auto& v) { v.WCompFile = 0; }, [](auto& v) { v.WCompFile = 1; }, "> The 'Workers Comp Certificate On File' box was checked"},
      {[=](auto& v) { v.WCompExpire = date(1, 2); }, [=](auto& v) { v.WCompExpire = date(1, 3); },
       "> Workers Comp Expiration Date changed from 01/02/24 to 01/03/24"},
      {[](auto& v) { v.WCompCarrier = "Wa"; }, [](auto& v) { v.WCompCarrier = "Wb"; },
       "> Workers Comp Insurance Carrier changed from 'Wa' to 'Wb.'"},
      {[](auto& v) { v.WCompPolicy = "W-1"; }, [](auto& v) { v.WCompPolicy = "W-2"; },
       "> Workers Comp Policy Number changed from 'W-1' to 'W-2.'"},
      {[](auto& v) { v.WCompSurcharge = 1; }, [](auto& v) { v.WCompSurcharge = 2; }, "> Workers Comp Surcharge changed from 1.00% to 2.00%"},
      {[](auto& v) { v.WCompCoverage = 100; }, [](auto& v) { v.WCompCoverage = 200; },
       "> Workers Comp Coverage Amount changed from $100.00 to $200.00"},
      {[](auto& v) { v.LiabFile = 1; }, [](auto& v) { v.LiabFile = 0; },
       "> The 'Liability Insurance Certificate On File' box was unchecked"},
      {[=](auto& v) { v.LiabExpire = date(2, 2); }, [=](auto& v) { v.LiabExpire = date(2, 3); },
       "> Liability Insurance Expiration Date changed from 02/02/24 to 02/03/24"},
      {[](auto& v) { v.LiabCarrier = "La"; }, [](auto& v) { v.LiabCarrier = "Lb"; },
       "> Liability Insurance Carrier changed from 'La' to 'Lb.'"},
      {[](auto& v) { v.LiabPolicy = "L-1"; }, [](auto& v) { v.LiabPolicy = "L-2"; },
       "> Liability Insurance Policy Number changed from 'L-1' to 'L-2.'"},
      {[](auto& v) { v.LiabSurcharge = 3; }, [](auto& v) { v.LiabSurcharge = 4; },
       "> Liability Insurance Surcharge changed from 3.00% to 4.00%"},
      {[](auto& v) { v.LiabCoverage = 300; }, [](auto& v) { v.LiabCoverage = 400; },
       "> Liability Insurance Coverage Amount changed from $300.00 to $400.00"},
      {[](auto& v) { v.ExLiabFile = 0; }, [](auto& v) { v.ExLiabFile = 1; },
       "> The 'Excess Liability  Insurance Certificate On File' box was checked"},
      {[=](auto& v) { v.ExLiabExpire = date(3, 2); }, [=](auto& v) { v.ExLiabExpire = date(3, 3); },
       "> Excess Liability  Insurance Expiration Date changed from 03/02/24 to 03/03/24"},
      {[](auto& v) { v.ExLiabCarrier = "Xa"; }, [](auto& v) { v.ExLiabCarrier = "Xb"; },
       "> ExLiability Insurance Carrier changed from 'Xa' to 'Xb.'"},
      {[](auto& v) { v.ExLiabPolicy = "X-1"; }, [](auto& v) { v.ExLiabPolicy = "X-2"; },
       "> Excess Liability  Insurance Policy Number changed from 'X-1' to 'X-2.'"},
      {[](auto& v) { v.ExLiabSurcharge = 5; }, [](auto& v) { v.ExLiabSurcharge = 6; },
       "> Excess Liability  Insurance Surcharge changed from 5.00% to 6.00%"},
      {[](auto& v) { v.ExLiabCoverage = 500; }, [](auto& v) { v.ExLiabCoverage = 600; },
       "> Excess Liability Insurance Coverage Amount changed from $500.00 to $600.00"},
      {[](auto& v) { v.AutoFile = 1; }, [](auto& v) { v.AutoFile = 0; }, "> The 'Auto Insurance Certificate On File' box was unchecked"},
      {[=](auto& v) { v.AutoExpire = date(4, 2); }, [=](auto& v) { v.AutoExpire = date(4, 3); },
       "> Auto Insurance Expiration Date changed from 04/02/24 to 04/03/24"},
      {[](auto& v) { v.AutoCarrier = "Aa"; }, [](auto& v) { v.AutoCarrier = "Ab"; }, "> Auto Insurance Carrier changed from 'Aa' to 'Ab.'"},
      {[](auto& v) { v.AutoPolicy = "A-1"; }, [](auto& v) { v.AutoPolicy = "A-2"; },
       "> Auto Insurance Policy Number changed from 'A-1' to 'A-2.'"},
      {[](auto& v) { v.AutoSurcharge = 7; }, [](auto& v) { v.AutoSurcharge = 8; }, "> Auto Insurance Surcharge changed from 7.00% to 8.00%"},
      {[](auto& v) { v.AutoCoverage = 700; }, [](auto& v) { v.AutoCoverage = 800; },
       "> Auto Insurance Coverage Amount changed from $700.00 to $800.00"},
      {[](auto& v) { v.WarnInvoice = 0; }, [](auto& v) { v.WarnInvoice = 1; },
       "> The 'Warn When Invoice Date Exceeds Expiration Date' box was checked"},
      {[](auto& v) { v.WarnAdvance = 1; }, [](auto& v) { v.WarnAdvance = 0; },
       "> The 'Warn 30 Days in Advance of Expiration' box was unchecked"},
      {[](auto& v) { v.DefaultRemitTo = "41"; }, [](auto& v) { v.DefaultRemitTo = "42"; },
       "> Default Remit-To Address was changed from Remit 41 to Remit 42"},
      {[](auto& v) { v.DefaultPayType = 1; }, [](auto& v) { v.DefaultPayType = 0; },
       "> Default Invoice Pay Type set to 'No Preference'"},
  };
  // A vector, so that the user-defined rows can be added behind the fixed ones, where their lines
  // also come in the note.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // the user-defined fields, each under its own prompt
  UserDefRecord prompts;
  // These point into the prompts record above, so filling them in the loop fills the record that
  // is later passed to the helper. Entry k must belong to the same number as entry k of the field
  // table below, or a field would be expected under another field's prompt.
  rt::String<40>* promptOf[] = {&prompts.U1, &prompts.U2, &prompts.U3, &prompts.U4, &prompts.U5, &prompts.U6, &prompts.U7, &prompts.U8,
                                &prompts.U9, &prompts.U10, &prompts.U11, &prompts.U12, &prompts.U13, &prompts.U14, &prompts.U15};
  using Field = rt::String<40> APVendorRecord::*;
  // Pointers to members rather than to fields, because each call of the helper makes new vendor
  // records and the edit must reach the field of whichever record it is handed.
  const Field fieldOf[] = {&APVendorRecord::UD1, &APVendorRecord::UD2, &APVendorRecord::UD3, &APVendorRecord::UD4,
                           &APVendorRecord::UD5, &APVendorRecord::UD6, &APVendorRecord::UD7, &APVendorRecord::UD8,
                           &APVendorRecord::UD9, &APVendorRecord::UD10, &APVendorRecord::UD11, &APVendorRecord::UD12,
                           &APVendorRecord::UD13, &APVendorRecord::UD14, &APVendorRecord::UD15};
  // The bound is the length of both tables above, so a field added to them needs a higher bound
  // too.
  for (int k = 0; k < 15; ++k) {
    const std::string n = std::to_string(k + 1);
    *promptOf[k] = "Prompt " + n;
    const Field f = fieldOf[k];
    // The field and its number are captured by copy, because the edits run after this pass of the
    // loop has ended. For k = 2 the row sets UD3 from "old 3" to "new 3" and expects "> Prompt 3
    // changed from old 3 to new 3", without the quotes that the other text fields get.
    all.push_back({[=](auto& v) { v.*f = "old " + n; }, [=](auto& v) { v.*f = "new " + n; },
                   "> Prompt " + n + " changed from old " + n + " to new " + n});
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = all[i];
    EXPECT_EQ(noteFor(c.before, c.after, prompts), kOne + c.line + "\r\n") << "row " << i + 1;
    // The first row has no earlier neighbour, and i - 1 would wrap around to a huge index.
    if (i == 0) continue;
    const Case& p = all[i - 1];
    // Both edits of the earlier row and of this one are applied together, and the earlier row's
    // line must come first. As the lines have one fixed order, checking each neighbouring pair
    // settles the order of the whole table. For i = 1 the note counts 2 changes and gives the
    // Vendor Name line, then the Address line.
    EXPECT_EQ(noteFor([&](auto& v) { p.before(v); c.before(v); }, [&](auto& v) { p.after(v); c.after(v); }, prompts),
              "The following 2 changes were made to this Vendor record:\r\n" + p.line + "\r\n" + c.line + "\r\n")
        << "rows " << i << " and " << i + 1;
  }
}

// The count in the header is taken over the changes, not over the lines shown: a change may have
// no line, or its line may be cut off at the end. With no change there is no header either, just
// an empty text.
TEST(ChangeNote, HeaderCountsEveryChangeAndTheTextStopsAt1000) {
  EXPECT_EQ(noteFor([](auto&) {}, [](auto&) {}), "") << "nothing changed";
  // The days line is worded by the new due type. Going from D with 5 to N with 30 gives "Number of
  // Days until Due"; the old type would have given "Due Day of Month".
  std::string two = noteFor([](auto& v) { v.DueType = "D"; v.DueDays = 5; }, [](auto& v) { v.DueType = "N"; v.DueDays = 30; });
  EXPECT_EQ(two,
            "The following 2 changes were made to this Vendor record:\r\n"
            "> Due Type changed to 'Number of Days from Invoice Date'\r\n"
            "> Number of Days until Due changed to 30\r\n");
  EXPECT_EQ(noteFor([](auto& v) { v.Phone = "(775) 555-0100 x1234"; }, [](auto&) {}), "")
      << "a long phone number is not a change";
  // a code the lines do not list counts, with no line of its own
  EXPECT_EQ(noteFor([](auto&) {}, [](auto& v) { v.Print1099 = 4; }), kOne);
  EXPECT_EQ(noteFor([](auto&) {}, [](auto& v) { v.DefaultInvoiceType = 3; }), kOne);
  // Two changes but one line: pay type 4 has no wording, so it shows in the count alone.
  EXPECT_EQ(noteFor([](auto&) {}, [](auto& v) { v.DefaultPayType = 4; v.City = "Reno"; }),
            "The following 2 changes were made to this Vendor record:\r\n> City of 'Reno' was added.\r\n");
  UserDefRecord prompts;
  // Enough text to pass the limit. The header takes 59 characters, and each user-defined line
  // takes 62 with a blank prompt and 40 letters, so 15 of them take 930. That makes 989, and the
  // two address lines carry it past 1000.
  std::string many = noteFor([](auto&) {},
                             [](auto& v) {
                               for (auto* f : {&v.UD1, &v.UD2, &v.UD3, &v.UD4, &v.UD5, &v.UD6, &v.UD7, &v.UD8, &v.UD9,
                                               &v.UD10, &v.UD11, &v.UD12, &v.UD13, &v.UD14, &v.UD15})
                                 *f = std::string(40, 'u');
                               // The addresses are set last yet head the note, as the order of the
                               // lines comes from the fields and not from the edits.
                               v.Address = std::string(50, 'a');
                               v.Address2 = std::string(50, 'b');
                             },
                             prompts);
  EXPECT_EQ(rt::charCount(many), 1000u);
  // Searching backwards from position 0 can match just at the very start, so this is a test of the
  // prefix. The count is still 17, although not every line fits.
  EXPECT_EQ(many.rfind("The following 17 changes were made to this Vendor record:\r\n> Address of '", 0), 0u);
}

using ChangeNoteFile = Company;

// Goes through the settings twice, first calling the note writer directly and then saving through
// the vendor form's routine. Setting 0 writes no note, 1 writes one without asking, and 2 and 5
// ask first, after which No leaves the note out and Yes writes it.
TEST_F(ChangeNoteFile, TheSettingDecidesAndTheNoteIsStartedClean) {
  SystemsRecord s;
  put("Systems", s);
  // These two records exist in memory alone. No vendor is on file in this first half, and the note
  // writer needs none.
  APVendorRecord before = vendor(7, "Acme"), after = before;
  after.City = "Reno";
  // The answers are the buttons pressed in turn, and asked is the number of messages expected on
  // the screen.
  struct Case { uint8_t setting; std::vector<int> answers; bool written; std::size_t asked; } cases[] = {
      {0, {}, false, 0}, {1, {}, true, 0}, {2, {rt::Button::No}, false, 1}, {5, {rt::Button::Yes}, true, 1}};
  for (auto& c : cases) {
    // The single Systems row is read into the buffer and stored again with the setting of this
    // case, so the code under test finds it in the database as it would in use.
    db::Buffer<SystemsRecord> sys("Systems");
    db::Access<SystemsRecord> acc(sys);
    acc.SetFile();
    ASSERT_EQ(acc.TryNext(), db::Level::Benign);
    sys.VendorChangeNotes = c.setting;
    ASSERT_EQ(acc.TryUpdate(), db::Level::Benign);
    // The fixture adds every message to this list, so it is emptied for the count to cover this
    // case alone.
    shown.clear();
    // Replaces the whole queue, so an answer left unused cannot reach the next case. With an empty
    // queue a question would get its default button.
    answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(WriteVendorChangeNote(before, after, {}, "ABC"), c.written) << int(c.setting);
    EXPECT_EQ(shown.size(), c.asked) << int(c.setting);
  }
  // The setting is still 5 from the last case, but two equal records leave nothing to tell.
  EXPECT_FALSE(WriteVendorChangeNote(before, before, {}, "ABC")) << "no change, no question";
  auto notes = all<NotesRecord>("Notes");
  // One note from setting 1 and one from setting 5.
  ASSERT_EQ(notes.size(), 2u);
  const NotesRecord& n = notes[0];
  // Apart from the vendor and the user, these values were not passed in by the caller: they are
  // what a new note is filled with before its text is set.
  EXPECT_EQ(n.VendorID, 7u);
  EXPECT_EQ(n.OwnerID1, 987654u);
  EXPECT_EQ(n.OwnerID2, 987654u);
  EXPECT_EQ(n.JobID, "NoJob");
  EXPECT_EQ(n.EquipmentID, "NoEquip");
  EXPECT_EQ(n.Heading, "Changes to Vendor");
  EXPECT_EQ(n.UserID, "ABC");
  EXPECT_EQ(n.RemindType, 0);
  EXPECT_EQ(n.Note.str(), std::string(kOne) + "> City of 'Reno' was added.\r\n");
  // the same setting, through the vendor form's save: the vendor is saved whatever the answer
  allowUser("ABC");
  // The form's save works on a vendor read from the file, so from here on one must be stored.
  put("APVendor", vendor(7, "Acme"));
  int saved = 0;
  for (auto& c : cases) {
    db::Buffer<SystemsRecord> sys("Systems");
    db::Access<SystemsRecord> acc(sys);
    acc.SetFile();
    ASSERT_EQ(acc.TryNext(), db::Level::Benign);
    sys.VendorChangeNotes = c.setting;
    ASSERT_EQ(acc.TryUpdate(), db::Level::Benign);
    // A new buffer for each pass, so the fetch brings in the vendor as the previous pass saved it.
    db::Buffer<APVendorRecord> form("APVendor");
    db::Access<APVendorRecord> access(form);
    form.VendorID = 7;
    ASSERT_EQ(access.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    VendorSave how;
    how.request = 2;
    // Must be taken after the fetch and before the edit below. It is the old side of the
    // comparison, and taken later it would already hold the new city.
    how.before = form.rec();
    how.userId = "ABC";
    // Each pass needs a city not used before, from City 1 to City 4, because saving the same city
    // again would be no change and would make no note.
    const std::string city = "City " + std::to_string(++saved);
    form.City = city;
    shown.clear();
    answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(saveVendor(how, access).outcome, SaveOutcome::Saved) << int(c.setting);
    EXPECT_EQ(storedVendor(7).City, city) << int(c.setting);
    EXPECT_EQ(shown.size(), c.asked) << int(c.setting);
    const auto notesNow = all<NotesRecord>("Notes");
    // Compared with the count after the previous pass. It starts at the 2 notes of the first half
    // and runs 2, 3, 3, 4.
    EXPECT_EQ(notesNow.size() - notes.size(), c.written ? 1u : 0u) << int(c.setting);
    if (c.written) {
      // Setting 1 comes second, so its note tells of a change from City 1 to City 2. The search
      // stops at the field's name, which fits an added city as well as a changed one.
      EXPECT_NE(notesNow.back().Note.str().find("> City "), std::string::npos) << int(c.setting);
    }
    // Moves the baseline on, so that the next pass again looks for a growth of one or none.
    notes = notesNow;
  }
}

// The name falls back to the vendor's own, given as the second argument, when the id is blank, is
// not on file or does not read as a number.
TEST_F(ChangeNoteFile, RemitToNameComesFromTheAddressOrTheVendor) {
  ARShipToRecord s;
  s.RecordID = 42;
  s.VendorID = 7;
  s.Name = "Acme Lockbox";
  put("ARShipTo", s);
  EXPECT_EQ(remitToName("42", "Acme"), "Acme Lockbox");
  EXPECT_EQ(remitToName("43", "Acme"), "Acme") << "a deleted address";
  EXPECT_EQ(remitToName("", "Acme"), "Acme");
  // Address 4 is stored on purpose before "4x" is tried: reading just the leading digit would find
  // Acme Yard, so the answer Acme shows that the whole text must be a number. The last check
  // proves that address 4 can be found.
  s.RecordID = 4;
  s.Name = "Acme Yard";
  put("ARShipTo", s);
  EXPECT_EQ(remitToName("4x", "Acme"), "Acme") << "not a number: the vendor's own address";
  EXPECT_EQ(remitToName("4", "Acme"), "Acme Yard");
}

// The formats have fixed widths, padded on the left: 15 characters for money and 7 for a
// percentage. Callers that want no padding have to strip it.
TEST(Formats, MoneyPercentAndDate) {
  // The minus sign stands before the dollar sign, and the padding before both.
  EXPECT_EQ(formatMoney(rt::Decimal(-1234567)), " -$1,234,567.00");
  // A scaled value is a whole number with its decimal places: 5 with 2 places is 0.05, and 1250
  // with 2 places is 12.50.
  EXPECT_EQ(formatMoney(rt::Decimal::fromScaled(5, 2)), "          $0.05");
  EXPECT_EQ(formatPercent(rt::Decimal::fromScaled(1250, 2)), " 12.50%");
  EXPECT_EQ(formatShortDate(rt::date(12, 31, 2009)), "12/31/09");
  EXPECT_EQ(formatMoney(rt::Decimal::fromScaled(1234, 2)), "         $12.34");
  EXPECT_EQ(formatMoney(rt::Decimal()), "          $0.00") << "zero is not negative";
  EXPECT_EQ(formatPercent(rt::Decimal()), "  0.00%");
  // No date gives eight blanks, as wide as 12/31/09.
  EXPECT_EQ(formatShortDate(0), "        ") << "no date";
}

}  // namespace
