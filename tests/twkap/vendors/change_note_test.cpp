#include <functional>

#include "fixture.h"
#include "rt/datetime.h"
#include "twkap/vendors/vendor_logic.h"

using namespace twkap;
using vendors_test::Company;

namespace {

const char* kOne = "The following change was made to this Vendor record:\r\n";

std::string noteFor(const std::function<void(APVendorRecord&)>& before, const std::function<void(APVendorRecord&)>& after,
                    const UserDefRecord& prompts = {}) {
  APVendorRecord a = Company::vendor(7, "Acme"), b = a;
  before(a);
  b = a;
  after(b);
  return vendorChangeNote(a, b, prompts, [](std::string_view id) { return id.empty() ? "Acme" : "Remit " + std::string(id); });
}

TEST(ChangeNote, OneLinePerFieldKind) {
  auto none = [](APVendorRecord&) {};
  struct Case {
    const char* what;
    std::function<void(APVendorRecord&)> before, after;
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
  const std::string note = noteFor([](auto& v) { v.FederalID = "123-45-6789"; }, [](auto& v) { v.FederalID = "987-65-4321"; });
  EXPECT_EQ(note.find("123-45"), std::string::npos) << note;
  EXPECT_EQ(note.find("987-65"), std::string::npos) << note;
}

TEST(ChangeNote, HeaderCountsEveryChangeAndTheTextStopsAt1000) {
  EXPECT_EQ(noteFor([](auto&) {}, [](auto&) {}), "") << "nothing changed";
  std::string two = noteFor([](auto& v) { v.DueType = "D"; v.DueDays = 5; }, [](auto& v) { v.DueType = "N"; v.DueDays = 30; });
  EXPECT_EQ(two,
            "The following 2 changes were made to this Vendor record:\r\n"
            "> Due Type changed to 'Number of Days from Invoice Date'\r\n"
            "> Number of Days until Due changed to 30\r\n");
  EXPECT_EQ(noteFor([](auto& v) { v.Phone = "(775) 555-0100 x1234"; }, [](auto&) {}), "")
      << "a long phone number is not a change";
  UserDefRecord prompts;
  std::string many = noteFor([](auto&) {},
                             [](auto& v) {
                               for (auto* f : {&v.UD1, &v.UD2, &v.UD3, &v.UD4, &v.UD5, &v.UD6, &v.UD7, &v.UD8, &v.UD9,
                                               &v.UD10, &v.UD11, &v.UD12, &v.UD13, &v.UD14, &v.UD15})
                                 *f = std::string(40, 'u');
                               v.Address = std::string(50, 'a');
                               v.Address2 = std::string(50, 'b');
                             },
                             prompts);
  EXPECT_EQ(rt::charCount(many), 1000u);
  EXPECT_EQ(many.rfind("The following 17 changes were made to this Vendor record:\r\n> Address of '", 0), 0u);
}

using ChangeNoteFile = Company;

TEST_F(ChangeNoteFile, TheSettingDecidesAndTheNoteIsStartedClean) {
  SystemsRecord s;
  put("Systems", s);
  APVendorRecord before = vendor(7, "Acme"), after = before;
  after.City = "Reno";
  struct Case { uint8_t setting; std::vector<int> answers; bool written; std::size_t asked; } cases[] = {
      {0, {}, false, 0}, {1, {}, true, 0}, {2, {rt::Button::No}, false, 1}, {5, {rt::Button::Yes}, true, 1}};
  for (auto& c : cases) {
    db::Buffer<SystemsRecord> sys("Systems");
    db::Access<SystemsRecord> acc(sys);
    acc.SetFile();
    ASSERT_EQ(acc.TryNext(), db::Level::Benign);
    sys.VendorChangeNotes = c.setting;
    ASSERT_EQ(acc.TryUpdate(), db::Level::Benign);
    shown.clear();
    answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(WriteVendorChangeNote(before, after, {}, "ABC"), c.written) << int(c.setting);
    EXPECT_EQ(shown.size(), c.asked) << int(c.setting);
  }
  EXPECT_FALSE(WriteVendorChangeNote(before, before, {}, "ABC")) << "no change, no question";
  auto notes = all<NotesRecord>("Notes");
  ASSERT_EQ(notes.size(), 2u);
  const NotesRecord& n = notes[0];
  EXPECT_EQ(n.VendorID, 7u);
  EXPECT_EQ(n.OwnerID1, 987654u);
  EXPECT_EQ(n.OwnerID2, 987654u);
  EXPECT_EQ(n.JobID, "NoJob");
  EXPECT_EQ(n.EquipmentID, "NoEquip");
  EXPECT_EQ(n.Heading, "Changes to Vendor");
  EXPECT_EQ(n.UserID, "ABC");
  EXPECT_EQ(n.RemindType, 0);
  EXPECT_EQ(n.Note.str(), std::string(kOne) + "> City of 'Reno' was added.\r\n");
}

TEST_F(ChangeNoteFile, RemitToNameComesFromTheAddressOrTheVendor) {
  ARShipToRecord s;
  s.RecordID = 42;
  s.VendorID = 7;
  s.Name = "Acme Lockbox";
  put("ARShipTo", s);
  EXPECT_EQ(remitToName("42", "Acme"), "Acme Lockbox");
  EXPECT_EQ(remitToName("43", "Acme"), "Acme") << "a deleted address";
  EXPECT_EQ(remitToName("", "Acme"), "Acme");
  EXPECT_EQ(remitToName("4x", "Acme"), "Acme");
}

TEST(Formats, MoneyPercentAndDate) {
  EXPECT_EQ(formatMoney(rt::Decimal(-1234567)), " -$1,234,567.00");
  EXPECT_EQ(formatMoney(rt::Decimal::fromScaled(5, 2)), "          $0.05");
  EXPECT_EQ(formatPercent(rt::Decimal::fromScaled(1250, 2)), " 12.50%");
  EXPECT_EQ(formatShortDate(rt::date(12, 31, 2009)), "12/31/09");
}

}  // namespace
