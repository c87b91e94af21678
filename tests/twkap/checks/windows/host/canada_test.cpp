// A company of one's own set up as Canadian in Company Settings: its checking account takes its
// bank's institution and transit in Setup, Checking Accounts, and the cheque's magnetic line prints
// them where a Canadian cheque carries them; its Business Number is kept as its nine digits; the
// vendor form asks for a province and a postal code; an invoice paid through Partial Payments pays
// its GST on no line, as Select pays it. A company in the United States keeps the ABA check digit.
#include <QLabel>

#include "host_books.h"
#include "report/micr.h"
#include "report/pagefile.h"
#include "report/report.h"
#include "twkap/checks/check_setup.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/tax_mode.h"
#include "twkap/shared/vendor_bank.h"

namespace {

using host_books::HostBooks;
using namespace twkap;

class Canada : public HostBooks {
 protected:
  void SetUp() override {
    HostBooks::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(account("2200", "GST Paid"), "");
    // the magnetic lines the check run places on its pages
    report::setPageObserver([this](const std::string&, const std::vector<std::string>& files) {
      for (const auto& f : files)
        for (const auto& r : report::readPage(f).records)
          if (r.kind == report::RecordKind::Micr) micr_.push_back(r.text);
    });
  }
  void TearDown() override {
    report::setPageObserver({});
    applyCompanyModes(SystemsRecord{});   // no Canada: as the next test expects it
    HostBooks::TearDown();
  }
  void canadian() {
    companySettings([&](host::CompanyWindow& w) {
      tick(w, "CanadaMode", true);
      type(w, "VATaxPercent", "5");
      type(w, "Province", "BC");
      type(w, "State", "BC");
      type(w, "Zip", "V6A 1A1");
      type(w, "VATaxAccount", "2200");
    });
    ASSERT_TRUE(canadianTaxes());
  }
  // Setup, Checking Accounts: account 1000 on magnetic check stock with the routing number typed;
  // answers what the window said on Save, and the entry's prompt.
  std::pair<std::string, std::string> bankRouting(const std::string& routing) {
    std::string said, prompt;
    drv_.onOpen("Checking Account Check Setup", [&](ui::Screen& s) {
      s.choose("?ACCOUNT", "1000  Operating Checking");
      s.choose("?CHECKFORMAT", "Magnetic - blank stock, whole face with MICR line");
      prompt = s.control("?ABAROUTING").promptText();
      s.type("?ABAROUTING", routing);
      const size_t before = drv_.shown().size();
      drv_.answer(1);
      s.press("?SAVE");
      for (size_t m = before; m < drv_.shown().size(); ++m) said += drv_.shown()[m];
      // a number refused stays typed: Close asks before it is dropped
      if (said.find("is saved") == std::string::npos) drv_.answer("&Yes");
      s.press("?CLOSE");
    });
    choose("CheckingAccountSetup");
    return {said, prompt};
  }
  std::string storedRouting() { return sql_->rows("SELECT \"ABARouting\" FROM \"GLBank\" WHERE \"Account\" = '1000'").at(0).at(0); }

  // A vendor of British Columbia with one posted invoice of one line of `cents`, taxed by GST and
  // PST at the company's rates as the invoice form's tax button taxes it; answers its posted id.
  uint32_t taxedInvoice(uint32_t vendor, const char* number, long long cents, long long discount = 0) {
    EXPECT_TRUE(builder_.saveVendor(vendor, [&](APVendorRecord& v) {
      v.VendorName = "Coastal Supply " + std::to_string(vendor);
      v.State = "BC";
      v.DefaultAccount = "5100";
    })) << builder_.answers.text();
    APDetBRecord l = twk_test::CompanyBuilder::line(cents);
    l.Taxable = 1;   // GST and PST
    invoices::TradeEntry e = builder_.entryOf(vendor, {l});
    if (discount) {   // offered until a week from today
      e.inv.Discount = rt::Decimal::fromScaled(discount, 2);
      e.inv.DiscountExpires = rt::today() + 7;
    }
    const SystemsRecord company = readCompanySettings();
    const rt::Decimal pst = pstPercent(rt::clip(e.inv.PSTProvince.str())).value_or(rt::Decimal());
    EXPECT_TRUE(invoices::calculateTax(e, gstMode(company), company.VATaxPercent.value(), pst, rt::Decimal()));
    invoices::spreadOverLines(e, invoices::Spread::PST);
    invoices::totalsFromLines(e);
    return builder_.postNumbered(e, "", number);
  }

  std::vector<std::string> micr_;
};

// Setup, Checking Accounts of a Canadian company takes the bank's institution and transit in either
// form a Canadian bank gives them, keeps them as the bank files carry them, refuses anything else,
// and the cheque's magnetic line prints transit, dash, institution in the transit field.
TEST_F(Canada, TheCheckingAccountTakesTheBanksInstitutionAndTransitAndTheChequePrintsThem) {
  canadian();
  const struct {
    const char* typed;
    const char* stored;   // nullptr: refused, the number before kept
  } cases[] = {
      {"", ""},                     // no number yet: nothing to read
      {"000400010", "000400010"},   // 0, institution 004, transit 00010
      {"009990019", "009990019"},   // nines in the institution and the transit
      {"19999-099", "009919999"},   // and as the cheque prints them
      {"0004A0010", nullptr},       // a letter among the digits
      {"00A10-004", nullptr},
      {"123456789", nullptr},       // no leading zero: no Canadian routing number
      {"00010-004", "000400010"},   // as the cheque prints it
      {"0004-00010", nullptr},
      {"00400010", nullptr},
  };
  std::string before = storedRouting();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto [said, prompt] = bankRouting(c.typed);
    EXPECT_EQ(prompt, "Routing Number (Institution and Transit)");
    if (c.stored) {
      EXPECT_NE(said.find("is saved"), std::string::npos) << said;
      EXPECT_EQ(storedRouting(), c.stored);
    } else {
      EXPECT_NE(said.find(kCanadianRoutingRefused), std::string::npos) << said;
      EXPECT_EQ(storedRouting(), before);
    }
    before = storedRouting();
  }
  // a cheque drawn on the account: its magnetic line carries the bank where a Canadian cheque does
  owed(1, "Acme Gravel", 125'000);
  micr_.clear();
  printChecks();
  const std::string check = sql_->rows("SELECT \"CheckNo\" FROM \"APInvPmt\" WHERE \"Posted\" = 1").at(0).at(0);
  const auto want = report::micr::layoutCodeLine("C" + std::string(6 - check.size(), '0') + check + "C A00010D004A 4471902216C");
  ASSERT_EQ(want.problem, "");
  ASSERT_EQ(micr_.size(), 1u) << "one cheque, one magnetic line";
  EXPECT_EQ(micr_[0], want.characters);
  EXPECT_NE(micr_[0].find("A00010D004A"), std::string::npos) << micr_[0];
}

// A Canadian company's checking account kept with no routing number prints no cheque: the run says
// why and leaves the checks waiting.
TEST_F(Canada, AnAccountWithNoRoutingNumberPrintsNoCheque) {
  canadian();
  ASSERT_NE(bankRouting("").first.find("is saved"), std::string::npos);
  ASSERT_EQ(storedRouting(), "");
  owed(1, "Acme Gravel", 125'000);
  micr_.clear();
  std::string said;
  drv_.onOpen("Check Printing", [&](ui::Screen& s) {
    drv_.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    const size_t before = drv_.shown().size();
    drv_.answer("&Yes");   // "Overdraft Warning": the new account holds nothing yet
    drv_.answer(1);        // why the check is not printed
    s.press("?OKBUTTON");
    for (size_t m = before; m < drv_.shown().size(); ++m) said += drv_.shown()[m];
    s.close();
  });
  choose("CheckOptions");
  EXPECT_NE(said.find("Check 1001 is not printed: the routing number is blank."), std::string::npos) << said;
  EXPECT_TRUE(micr_.empty());
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvPmt\" WHERE \"Posted\" = 1"), 0);
}

// A company in the United States keeps the ABA routing number with its check digit.
TEST_F(Canada, AUSCompanyRefusesARoutingNumberFailingItsCheckDigit) {
  const auto refused = bankRouting("123000221");
  EXPECT_EQ(refused.second, "ABA Routing Number");
  EXPECT_NE(refused.first.find("The ABA Routing Number is invalid."), std::string::npos) << refused.first;
  EXPECT_EQ(storedRouting(), "123000220");
  EXPECT_NE(bankRouting("000400010").first.find("The ABA Routing Number is invalid."), std::string::npos)
      << "a Canadian number is no ABA number";
  EXPECT_NE(bankRouting("011000015").first.find("is saved"), std::string::npos);
  EXPECT_EQ(storedRouting(), "011000015");
}

// Company Settings of a Canadian company: the Business Number typed whole is saved as its nine digits
// by the first OK, and the user is told why its program account is not kept.
TEST_F(Canada, TheBusinessNumberTypedWholeIsKeptAsItsNineDigits) {
  drv_.answer(1);   // the OK of the note
  companySettings([&](host::CompanyWindow& w) {
    tick(w, "CanadaMode", true);
    type(w, "VATaxPercent", "5");
    type(w, "Province", "BC");
    auto* taxId = w.findChild<QLineEdit*>("FedTaxID");
    ASSERT_NE(taxId, nullptr);
    taxId->setText("123456789RT0001");
  });
  EXPECT_EQ(sql_->rows("SELECT \"FedTaxID\" FROM \"Systems\"").at(0).at(0), "123456789") << "kept by the first OK";
  std::string said;
  for (const std::string& m : drv_.shown())
    if (m.find("The Business Number") != std::string::npos) said = m;
  EXPECT_NE(said.find("The Business Number 123456789RT0001 is kept as its nine digits, 123456789: its program account (such "
                      "as RT0001) is not kept in the company's settings."),
            std::string::npos)
      << said;
}

// The vendor form of a Canadian company asks for the vendor's province and postal code.
TEST_F(Canada, TheVendorFormAsksForAProvinceAndAPostalCode) {
  for (const bool ca : {false, true}) {
    SCOPED_TRACE(ca ? "Canada" : "United States");
    if (ca) canadian();
    std::string prompt;
    drv_.onOpen("Accounts Payable Vendors", [&](ui::Screen& list) {
      drv_.onOpen("Adding a Vendor", [&](ui::Screen& f) {
        for (const char* eq : {"?APV:City", "?APV:State", "?APV:Zip"}) EXPECT_EQ(f.control(eq).promptText(), ca ? "City Province Postal Code" : "City State Zip") << eq;
        f.close();
      });
      drv_.answer(1);   // leave without saving
      list.press("?Insert:2");
      list.close();
    });
    choose("BrowseAPVendor");
  }
}

// The two ways of paying a Canadian invoice in full give its line the same figure: Select and
// Partial Payments / Other Options each pay the line its total and the GST on no line, pending and
// once the check run posts them. So does a partial payment that takes the invoice's discount, also
// when it is opened again and paid in full once more: the discount comes off what the line still
// owes, never off the GST.
TEST_F(Canada, SelectAndPartialPaymentsPayTheGstOnNoLine) {
  canadian();
  ASSERT_NE(bankRouting("000400010").first.find("is saved"), std::string::npos);   // a Canadian bank's
  const uint32_t selected = taxedInvoice(1, "CA-SEL", 6000), partial = taxedInvoice(2, "CA-PART", 6000),
                 discounted = taxedInvoice(3, "CA-DISC", 6000, 134);
  ASSERT_NE(selected, 0u) << builder_.answers.text();
  ASSERT_NE(partial, 0u) << builder_.answers.text();
  ASSERT_NE(discounted, 0u) << builder_.answers.text();
  const std::string all = std::to_string(selected) + ", " + std::to_string(partial) + ", " + std::to_string(discounted);
  // 60.00 with 7 % PST on the line (64.20) and 5 % GST on the invoice (3.00): 67.20
  EXPECT_EQ(number("SELECT \"TotalAmount\" FROM \"APDetail\" WHERE \"InvoiceID\" = " + std::to_string(partial)), 6420);
  EXPECT_EQ(number("SELECT \"ApprovedAmount\" FROM \"APInv\" WHERE \"InvoiceID\" = " + std::to_string(partial)), 6720);
  auto rowOf = [](ui::Screen& s, uint32_t id) {
    const auto rows = s.rows("?List");
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r][2] == std::to_string(id)) return int(r) + 1;
    ADD_FAILURE() << "invoice " << id << " is not listed";
    return 1;
  };
  drv_.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.select("?List", rowOf(s, selected));
    s.press("?Select");
    s.select("?List", rowOf(s, partial));
    drv_.onOpen("Selecting an Invoice for Payment", [&](ui::Screen& f) {
      drv_.onOpen("Update Pending Payments", [&](ui::Screen& p) { p.press("?OK"); });   // in full, as it opens
      f.press("?Insert");
      f.press("?OK");
    });
    s.press("?Partial");
    // the discounted invoice in full through Partial Payments, then its payment opened again,
    // "Pay in Full" set once more and saved
    s.select("?List", rowOf(s, discounted));
    drv_.onOpen("Selecting an Invoice for Payment", [&](ui::Screen& f) {
      drv_.onOpen("Update Pending Payments", [&](ui::Screen& p) {
        EXPECT_EQ(p.text("?APIP:DiscountTaken"), "1.34");
        p.press("?OK");
      });
      f.press("?Insert");
      f.press("?OK");
    });
    s.press("?Partial");
    drv_.onOpen("Selecting an Invoice for Payment", [&](ui::Screen& f) {
      drv_.onOpen("Update Pending Payments", [&](ui::Screen& p) {
        p.check("?PayInFull", false);
        p.check("?PayInFull", true);
        p.press("?OK");
      });
      f.select("?PendingList", 1);
      f.press("?Change");
      f.press("?OK");
    });
    s.press("?Partial");
    s.close();
  });
  choose("APPaySelect");
  // both selected in full, each line pending its own total, the GST on none
  // the invoice's pending payments with the discount they take, as its lines hold them
  const std::string byInvoice = "SELECT i.\"InvoiceID\", SUM(d.\"TotalAmount\"), SUM(d.\"PendingPayments\"), i.\"PendingPayments\" + "
                                "(SELECT COALESCE(SUM(p.\"DiscountTaken\"), 0) FROM \"APInvPmt\" p WHERE p.\"InvoiceID\" = i.\"InvoiceID\"), "
                                "i.\"ApprovedAmount\", i.\"VATaxAmount\" FROM \"APInv\" i JOIN \"APDetail\" d ON d.\"InvoiceID\" = i.\"InvoiceID\" "
                                "WHERE i.\"InvoiceID\" IN (" + all + ") GROUP BY i.\"InvoiceID\", i.\"PendingPayments\", i.\"ApprovedAmount\", i.\"VATaxAmount\"";
  const auto pending = sql_->rows(byInvoice);
  ASSERT_EQ(pending.size(), 3u);
  for (const auto& r : pending) {
    SCOPED_TRACE("invoice " + r[0]);
    EXPECT_EQ(r[2], r[1]) << "the line pending its total";
    EXPECT_EQ(r[3], r[4]) << "the invoice selected in full";
    EXPECT_EQ(std::stoll(r[3]) - std::stoll(r[2]), std::stoll(r[5])) << "the GST paid on no line";
  }
  for (const uint32_t id : {partial, discounted})
    EXPECT_EQ(number("SELECT SUM(s.\"AmountPaid\") FROM \"APDetPmt\" s JOIN \"APDetail\" d ON d.\"DetailID\" = s.\"DetailID\" "
                     "WHERE d.\"InvoiceID\" = " + std::to_string(id)),
              6420)
        << "the partial payment's share of the line of invoice " << id;
  EXPECT_EQ(number("SELECT SUM(\"AmountPaid\") FROM \"APInvPmt\" WHERE \"InvoiceID\" = " + std::to_string(discounted)), 6586);
  EXPECT_EQ(number("SELECT SUM(\"DiscountTaken\") FROM \"APInvPmt\" WHERE \"InvoiceID\" = " + std::to_string(discounted)), 134);
  // posted by the check run: each line paid its total, each invoice in full
  printChecks();
  const std::string paid = "SELECT i.\"InvoiceID\", SUM(d.\"TotalAmount\"), SUM(d.\"Payments\"), i.\"Payments\" + i.\"DiscountTaken\", i.\"ApprovedAmount\" "
                           "FROM \"APInv\" i JOIN \"APDetail\" d ON d.\"InvoiceID\" = i.\"InvoiceID\" WHERE i.\"InvoiceID\" IN (" +
                           all + ") GROUP BY i.\"InvoiceID\", i.\"Payments\", i.\"DiscountTaken\", i.\"ApprovedAmount\"";
  const auto after = sql_->rows(paid);
  ASSERT_EQ(after.size(), 3u);
  for (const auto& r : after) {
    SCOPED_TRACE("invoice " + r[0]);
    EXPECT_EQ(r[2], r[1]) << "the line paid its total, never more";
    EXPECT_EQ(r[3], r[4]) << "the invoice paid in full";
    EXPECT_EQ(r[2], after[0][2]) << "one figure on the line whichever way it was paid";
  }
}

}  // namespace
