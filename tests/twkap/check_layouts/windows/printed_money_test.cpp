// Printed money, from real check runs (payment selection, then the dispatcher and the stocks' own
// layouts): on every stock each amount from 0.01 to the largest its field holds prints whole, and so
// do its words (on two lines where the face has room); a check whose words fit nowhere is refused
// before anything prints, by its number. The drawn text of every page is measured: no two texts
// overprint. The MICR line stands on its character positions in the check's clear band, and a
// check number too long for its field is refused. Discounts: the check pays the net, the stub's
// gross column holds the discount. A company without address or phone prints only the lines it has.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "../../checks/fixture.h"
#include "command.h"
#include "report/micr.h"
#include "report/output.h"
#include "report/page_check.h"
#include "report/pagefile.h"
#include "rt/ini.h"
#include "rt/picture.h"
#include "twkap/check_layouts/windows/layout_frame.h"
#include "twkap/checks/windows/check_dispatch.h"

namespace checks_test {
namespace {

// The pages printed since the last clear, as drawing records.
struct Seen {
  std::vector<report::Page> pages;
  Seen() {
    twkap::check_layouts::setPageObserver([this](const std::vector<std::string>& files) {
      for (const auto& f : files) pages.push_back(report::readPage(f));
    });
  }
  ~Seen() { twkap::check_layouts::setPageObserver({}); }
};

bool visible(const report::Record& r) {
  return (r.kind == report::RecordKind::Text || r.kind == report::RecordKind::Micr) && (r.color & 0xFFFFFF) != 0xFFFFFF &&
         r.text.find_first_not_of(' ') != std::string::npos;
}

// Every pair of drawn texts on the page that share some ink room (more than 3 mils each way).
std::vector<std::string> overprints(const report::Page& page) {
  std::vector<std::pair<const report::Record*, report::DrawnText>> drawn;
  for (const auto& r : page.records)
    if (visible(r)) drawn.push_back({&r, report::drawnText(page, r)});
  std::vector<std::string> out;
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j) {
      const auto &a = drawn[i].second, &b = drawn[j].second;
      const double across = std::min(a.right, b.right) - std::max(a.left, b.left);
      const double down = std::min(a.baseline, b.baseline) - std::max(a.top, b.top);
      if (across > 3 && down > 3) out.push_back("\"" + drawn[i].first->text + "\" and \"" + drawn[j].first->text + "\"");
    }
  return out;
}

// The words of the check as printed: one text, or two lines that make it up.
bool wordsWhole(const report::Page& page, const std::string& words) {
  std::vector<std::string> texts;
  for (const auto& r : page.records)
    if (visible(r) && r.kind == report::RecordKind::Text) texts.push_back(r.text);
  for (const auto& a : texts) {
    if (a == words) return true;
    if (words.compare(0, a.size(), a) == 0 && words.size() > a.size() + 1 && words[a.size()] == ' ')
      for (const auto& b : texts)
        if (a + " " + b == words) return true;
  }
  return false;
}

// A text with every run of blanks and line ends made one blank.
std::string collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

bool printedWhole(const report::Page& page, const std::string& amount) {
  for (const auto& r : page.records)
    if (visible(r) && r.kind == report::RecordKind::Text && r.text.size() >= amount.size() &&
        r.text.compare(r.text.size() - amount.size(), amount.size(), amount) == 0) {
      const char before = r.text.size() > amount.size() ? r.text[r.text.size() - amount.size() - 1] : ' ';
      if (!std::isdigit(static_cast<unsigned char>(before)) && before != ',') return true;
    }
  return false;
}

class PrintedMoney : public CheckCompany {
 protected:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CheckCompany::SetUp();
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
      s.CheckFormat = "9020";
      s.DefaultCheckingAccount = "1000";
      s.PrintCheckNumber = 1;
      s.CompanyName = "Quarry Road Builders";
      s.Address1 = "12 Stone Lane";
      s.City = "Granite Falls";
      s.State = "MN";
      s.Zip = "56241";
    });
  }
  // A vendor of its own for each check, with the longest name and a full address.
  void payee(uint32_t id) {
    APVendorRecord v;
    v.VendorID = id;
    v.VendorName = "Wolverhampton Aggregate & Heavy Excavation Contractors Ltd";
    v.Address = "12345 Northwest Industrial Parkway, Building 7";
    v.Address2 = "Receiving Dock Number 44, Attention Payables";
    v.City = "Saint-Jean-sur-Richelieu";
    v.State = "QC";
    v.Zip = "J3B 6Z9";
    v.Active = 1;
    put("APVendor", v);
  }
  void stock(const char* code) {
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [code](SystemsRecord& s) { s.CheckFormat = code; });
  }
  // A run of the one check to `vendor`, printed to PDF.
  DispatchResult printOnly(uint32_t vendor, int64_t firstCheck = 1001, const DispatchDialogs& dialogs = {}) {
    CheckRunState& run = prepared();
    run.PayQueue.erase(std::remove_if(run.PayQueue.begin(), run.PayQueue.end(), [&](const PayEntry& e) { return e.vendorId != vendor; }),
                       run.PayQueue.end());
    run.FirstCheck = firstCheck;
    chooseCheckFormat(run, "1000");
    return PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, dialogs);
  }
};

const char* const kStocks[] = {"9020", "9021", "9022", "9022W", "9024", "9025", "9039", "9039L", "9085", "9099",
                               "9209", "Magnetic", "Magnetic-B", "Magnetic-C", "9039(b)", "9085(b)", "9099(b)", "Custom"};

TEST_F(PrintedMoney, EveryStockPrintsEveryAmountAndItsWordsWholeOrRefusesTheCheckByNumber) {
  Seen seen;
  // From a cent to the largest amount a check's fields hold (DECIMAL(15,2)), with the widest digits.
  const long long amounts[] = {1, 100, 123456, 119999988, 7777777777, 777777777777LL, 999999999999999LL};
  uint32_t vendor = 100;
  for (long long a : amounts) {
    payee(vendor);
    // a discount where the amount allows one, so that the stub's discount and net columns carry
    // amounts too; the largest amount takes a few cents only, so that its words stay the longest
    const long long discount = a >= 100000000000000LL ? 77 : a >= 200 ? a / 100 : 0;
    selected({.discount = discount, .discountExpires = discount ? kToday + 10 : 0, .vendor = vendor}, {{a}});
    ++vendor;
  }
  // The stocks, and "Custom" once more on the alternative custom layout the installation may choose.
  std::vector<std::string> stocks(std::begin(kStocks), std::end(kStocks));
  stocks.push_back("Custom (alternative)");
  const std::string savedIni = IniPath.str();
  const std::filesystem::path ini = std::filesystem::temp_directory_path() / ("twk-money-" + std::to_string(::getpid()));
  for (const std::string& name : stocks) {
    const bool alternative = name == "Custom (alternative)";
    if (alternative) {
      std::filesystem::create_directories(ini);
      IniPath = ini.string();
      rt::putIni(rt::iniPath("\\Tarnwick.ini", IniPath.str()), "Kelvro Tarnwick", "AlternativeCustomCheck", "1");
    }
    const char* code = alternative ? "Custom" : name.c_str();
    stock(code);
    uint32_t v = 100;
    for (long long a : amounts) {
      SCOPED_TRACE(name + " " + std::to_string(a));
      seen.pages.clear();
      const DispatchResult r = printOnly(v++);
      CheckRunState& run = CheckRun();
      ASSERT_EQ(run.PrintRecords.size(), 1u);
      const APCPrintRecord& rec = run.PrintRecords[0];
      // (an amount under a dollar is written " 1/100 Dollars": printed without its leading blank)
      const std::string words = rec.AmountInWords.str().substr(rec.AmountInWords.str().find_first_not_of(' '));
      if (!r.completed) {
        // refused before printing, by its number, and only for words too long for one line
        EXPECT_NE(r.problem.find("Check 1001 is not printed"), std::string::npos) << r.problem;
        EXPECT_NE(r.problem.find("amount in words"), std::string::npos) << r.problem;
        EXPECT_TRUE(seen.pages.empty());
        EXPECT_GT(words.size(), 100u);
        EXPECT_GE(a, 100000000LL) << "amounts up to $999,999.99 print on every stock";
      } else {
        ASSERT_EQ(seen.pages.size(), 1u);
        const report::Page& page = seen.pages[0];
        for (const auto& o : overprints(page)) ADD_FAILURE() << "overprinted: " << o;
        const std::string net = rt::Picture("@n-21.2").format(rec.TotalNetAmount.value());
        const std::string gross = rt::Picture("@n-21.2").format(rec.TotalGross.value());
        auto trim = [](std::string s) { return s.substr(s.find_first_not_of(' ')); };
        EXPECT_TRUE(printedWhole(page, trim(net))) << trim(net);
        EXPECT_TRUE(printedWhole(page, trim(gross))) << trim(gross);
        EXPECT_TRUE(wordsWhole(page, words)) << words;
        // and in the check's own PDF, as a bank or a vendor reads it, for the smallest and the widest
        // amount: the amounts and every line of the words whole
        if (a != amounts[0] && a != amounts[std::size(amounts) - 1]) {
          deleteRunFiles(run);
          continue;
        }
        const std::string pdf = collapsed(twk_test::pdfText(run.RunFolder + "/Check #1001.pdf"));
        EXPECT_NE(pdf.find(trim(net)), std::string::npos) << pdf;
        EXPECT_NE(pdf.find(trim(gross)), std::string::npos) << pdf;
        for (const auto& k : page.records)
          if (visible(k) && k.kind == report::RecordKind::Text && k.text.size() > 5 &&
              (words.find(k.text) == 0 || words.rfind(k.text) == words.size() - k.text.size()))
          {
            EXPECT_NE(pdf.find(collapsed(k.text)), std::string::npos) << k.text << "\n" << pdf;
          }
      }
      deleteRunFiles(run);
    }
  }
  IniPath = savedIni;
  std::filesystem::remove_all(ini);
}

// On blank stock the face's DATE and AMOUNT boxes stand just above the line of the words: the
// longest words of an amount go on to their second line before they reach the boxes, and the layout
// check finds no text touching a box's line (nor any other fault) on the printed page.
TEST_F(PrintedMoney, LongWordsOnBlankStockKeepClearOfTheDateAndAmountBoxes) {
  Seen seen;
  const long long amounts[] = {77777777, 777777777};   // $777,777.77 and $7,777,777.77
  uint32_t vendor = 100;
  for (long long a : amounts) {
    payee(vendor++);
    selected({.vendor = vendor - 1}, {{a}});
  }
  for (const char* code : {"Magnetic", "Magnetic-B", "Magnetic-C"}) {
    stock(code);
    uint32_t v = 100;
    for (long long a : amounts) {
      SCOPED_TRACE(std::string(code) + " " + std::to_string(a));
      seen.pages.clear();
      const DispatchResult r = printOnly(v++);
      if (!r.completed) {
        // words that fit neither line refuse the check before it prints (never for $999,999.99 or less)
        EXPECT_GT(a, 99999999) << r.problem;
        EXPECT_NE(r.problem.find("amount in words"), std::string::npos) << r.problem;
        deleteRunFiles(CheckRun());
        continue;
      }
      ASSERT_EQ(seen.pages.size(), 1u);
      for (const auto& p : report::pageProblems(seen.pages[0])) ADD_FAILURE() << p.what;
      deleteRunFiles(CheckRun());
    }
  }
}

// The MICR line of real checks numbered with 1 to 8 digits on the three blank-stock arrangements:
// the record's line laid out on its character positions (position 1 5/16 in from the check's right
// edge), the bottom of the characters 3/16 in above the check's bottom edge (the panels of letter
// laser stock are a third of the sheet), and no other text in the clear band (the bottom 5/8 in).
TEST_F(PrintedMoney, TheMicrLineStandsOnItsPositionsInTheClearBandForCheckNumbersOfOneToEightDigits) {
  Seen seen;
  payee(100);
  selected({.vendor = 100}, {{123456}});
  struct Stock {
    const char* code;
    int panelBottom;
  } stocks[] = {{"Magnetic", 3667}, {"Magnetic-C", 7333}, {"Magnetic-B", 11000}};
  for (const auto& st : stocks) {
    stock(st.code);
    for (int digits = 1; digits <= 8; ++digits) {
      const int64_t number = std::stoll(std::string("98765432").substr(0, size_t(digits)));
      SCOPED_TRACE(std::string(st.code) + " check " + std::to_string(number));
      seen.pages.clear();
      const DispatchResult r = printOnly(100, number);
      ASSERT_TRUE(r.completed) << r.problem;
      ASSERT_EQ(seen.pages.size(), 1u);
      const APCPrintRecord& rec = CheckRun().PrintRecords[0];
      const auto line = report::micr::layoutCodeLine(rec.MICRLine.str());
      ASSERT_EQ(line.problem, "");
      EXPECT_EQ(line.checkNumber, longCheckNumber(std::to_string(number)));
      EXPECT_EQ(line.routing, "021000021");
      EXPECT_EQ(line.onUs, "55501234C");
      const report::Record* micr = nullptr;
      for (const auto& k : seen.pages[0].records)
        if (k.kind == report::RecordKind::Micr) {
          EXPECT_EQ(micr, nullptr) << "one MICR line";
          micr = &k;
        }
      ASSERT_NE(micr, nullptr);
      EXPECT_EQ(micr->text, line.characters);
      const int position14Right = micr->x + int(line.characters.size()) * report::micr::kPitch;
      EXPECT_NEAR(8500 - (position14Right + 13 * report::micr::kPitch), 312.5, 1);  // 5/16 in
      EXPECT_EQ(micr->y + report::micr::kHeight, st.panelBottom - 188);    // 3/16 in
      for (const auto& k : seen.pages[0].records) {
        if (&k == micr || !visible(k)) continue;
        const auto d = report::drawnText(seen.pages[0], k);
        EXPECT_FALSE(d.baseline > st.panelBottom - 625 && d.top < st.panelBottom) << "\"" << k.text << "\" in the clear band";
      }
      for (const auto& o : overprints(seen.pages[0])) ADD_FAILURE() << "overprinted: " << o;
      deleteRunFiles(CheckRun());
    }
  }
  // A number too long for the check number field is refused before printing, by its number; it is
  // never pushed into the routing field. Preprinted stock, which has no MICR line, prints it.
  stock("Magnetic");
  seen.pages.clear();
  DispatchResult r = printOnly(100, 12345678901LL);
  EXPECT_FALSE(r.completed);
  EXPECT_NE(r.problem.find("Check 12345678901 is not printed"), std::string::npos) << r.problem;
  EXPECT_NE(r.problem.find("at most 10"), std::string::npos) << r.problem;
  EXPECT_TRUE(seen.pages.empty());
  deleteRunFiles(CheckRun());
  stock("9020");
  r = printOnly(100, 12345678901LL);
  EXPECT_TRUE(r.completed) << r.problem;
  deleteRunFiles(CheckRun());
}

// A check paying with discounts: its amount, in figures and in words, is the net of the discounts;
// on its stub each line's gross includes the discount, which the discount column shows, and each
// line's net is its gross less its discount.
TEST_F(PrintedMoney, ACheckPaysTheNetOfItsDiscountsAndItsStubShowsTheGrossWithTheDiscount) {
  Seen seen;
  payee(100);
  payee(101);
  selected({.discount = 200, .discountExpires = kToday + 10, .vendor = 100}, {{10000}});
  selected({.discount = 150, .discountExpires = kToday + 5, .vendor = 101}, {{5000}});
  selected({.vendor = 101}, {{2500}});
  struct Want {
    uint32_t vendor;
    long long net, gross, discount;
    const char* words;
  } wants[] = {{100, 9800, 10000, 200, "Ninety Eight and No/100 Dollars"},
               {101, 7350, 7500, 150, "Seventy Three and 50/100 Dollars"}};
  for (const char* code : {"9020", "9022", "Magnetic", "9039(b)", "Custom"})
    for (const auto& w : wants) {
      SCOPED_TRACE(std::string(code) + " vendor " + std::to_string(w.vendor));
      stock(code);
      seen.pages.clear();
      const DispatchResult r = printOnly(w.vendor);
      ASSERT_TRUE(r.completed) << r.problem;
      const APCPrintRecord& rec = CheckRun().PrintRecords[0];
      EXPECT_EQ(money(rec.TotalNetAmount.value()), w.net);
      EXPECT_EQ(money(rec.TotalGross.value()), w.gross);
      EXPECT_EQ(money(rec.TotalDiscount.value()), w.discount);
      EXPECT_EQ(rec.AmountInWords.str(), w.words);
      const StubColumns stub = SETMODULEVARIABLES(rec);
      long long lines = 0;
      for (int n = 1; n <= kStubSlots; ++n) {
        const StubLine l = stubSlot(rec, n);
        if (l.invoiceNo.empty()) continue;
        EXPECT_EQ(money(l.gross) - money(l.discount) - money(l.retained), money(l.netAmount)) << "line " << n;
        EXPECT_EQ(money(stub.DISCRET[size_t(n - 1)]), money(l.discount) + money(l.retained)) << "line " << n;
        lines += money(l.netAmount);
      }
      EXPECT_EQ(lines, w.net);
      ASSERT_EQ(seen.pages.size(), 1u);
      auto shown = [](long long c) { return rt::Picture("@n-21.2").format(rt::Decimal::fromScaled(c, 2)); };
      auto trim = [](std::string t) { return t.substr(t.find_first_not_of(' ')); };
      EXPECT_TRUE(printedWhole(seen.pages[0], trim(shown(w.net))));
      EXPECT_TRUE(printedWhole(seen.pages[0], trim(shown(w.gross))));
      EXPECT_TRUE(printedWhole(seen.pages[0], trim(shown(w.discount))));
      EXPECT_TRUE(wordsWhole(seen.pages[0], w.words));
      deleteRunFiles(CheckRun());
    }
}

// A company without an address or a phone: the check face and the EFT voucher print its name and
// no lone "," or bare "PHONE".
TEST_F(PrintedMoney, ACompanyWithoutAddressOrPhonePrintsOnlyTheLinesItHas) {
  Seen seen;
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
    s.Address1 = s.Address2 = s.City = s.State = s.Zip = s.Phone = "";
    s.CheckFormat = "Magnetic";
  });
  selected({.vendor = 2}, {{40000}});
  selected({.vendor = 3}, {{7000}}, pay::Eft);
  CheckRunState& run = prepared();
  chooseCheckFormat(run, "1000");
  DispatchDialogs d;
  d.voucherPaper = [](CheckRunState& r) {
    r.VoucherPaper = "Blank";
    r.VoucherMode = "EFT";
    r.VoucherCompanyAddress = true;
    r.FirstCheck = 5001;
    return true;
  };
  const DispatchResult r = PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, d);
  ASSERT_TRUE(r.completed) << r.problem;
  ASSERT_EQ(seen.pages.size(), 2u);  // the check, then the voucher
  for (const auto& page : seen.pages) {
    bool name = false;
    for (const auto& k : page.records) {
      if (!visible(k) || k.kind != report::RecordKind::Text) continue;
      name = name || k.text == "QUARRY ROAD BUILDERS";
      EXPECT_NE(rt::clip(k.text), ",") << k.x << "," << k.y;
      EXPECT_NE(k.text.find_first_not_of(", "), std::string::npos) << "\"" << k.text << "\"";
      EXPECT_NE(rt::clip(k.text), "PHONE") << k.x << "," << k.y;
    }
    EXPECT_TRUE(name);
  }
  deleteRunFiles(run);
}

// The stub continuation sheet with the widest lines a check can carry: every amount whole, nothing
// overprinted.
TEST_F(PrintedMoney, TheContinuationSheetPrintsTheWidestLinesWhole) {
  Seen seen;
  payee(100);
  // 18 lines of $555,555,555,555.55 less 1 %: the check's total, $9,999,999,999,999.90 gross, is as
  // wide as a check's amount gets
  for (int k = 0; k < 18; ++k) selected({.discount = 555555555555LL, .discountExpires = kToday + 10, .vendor = 100}, {{55555555555555LL}});
  CheckRunState& run = prepared();
  chooseCheckFormat(run, "1000");
  ASSERT_TRUE(PRINTAPCHECKS(run, BuildMode::CheckRun, 0, Output::PdfOnly, {}).completed);
  ASSERT_EQ(run.ContinuationQueue.size(), 3u);
  seen.pages.clear();
  const DispatchResult c = printContinuation(run, Output::PdfOnly);
  ASSERT_TRUE(c.completed) << c.problem;
  ASSERT_FALSE(seen.pages.empty());
  for (const auto& page : seen.pages) {
    for (const auto& o : overprints(page)) ADD_FAILURE() << "overprinted: " << o;
    EXPECT_TRUE(printedWhole(page, "555,555,555,555.55"));
    EXPECT_TRUE(printedWhole(page, "5,555,555,555.55"));
    EXPECT_TRUE(printedWhole(page, "550,000,000,000.00"));
  }
  deleteRunFiles(run);
}

// The words of a check in French, the longest of the two languages, with the largest amounts: on
// every stock they print whole on one or two lines, or the check is refused by its number.
TEST_F(PrintedMoney, FrenchWordsOfTheLargestAmountsPrintWholeOrTheCheckIsRefused) {
  Seen seen;
  const std::string savedIni = IniPath.str();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("twk-french-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  IniPath = folder.string();
  rt::putIni(rt::iniPath("\\TKSetup.ini", IniPath.str()), "Kelvro Tarnwick", "Check Language", "French");
  const long long amounts[] = {79797979797LL, 497497497497497LL};  // soixante-dix-neuf, quatre cent quatre-vingt-dix-sept
  uint32_t vendor = 100;
  for (long long a : amounts) {
    payee(vendor);
    selected({.vendor = vendor++}, {{a}});
  }
  for (const char* code : kStocks) {
    stock(code);
    uint32_t v = 100;
    for (long long a : amounts) {
      SCOPED_TRACE(std::string(code) + " " + std::to_string(a));
      seen.pages.clear();
      const DispatchResult r = printOnly(v++);
      const std::string words = CheckRun().PrintRecords.empty() ? std::string() : CheckRun().PrintRecords[0].AmountInWords.str();
      if (r.completed) {
        ASSERT_EQ(seen.pages.size(), 1u);
        EXPECT_TRUE(wordsWhole(seen.pages[0], words)) << words;
        for (const auto& o : overprints(seen.pages[0])) ADD_FAILURE() << "overprinted: " << o;
      } else {
        EXPECT_NE(r.problem.find("Check 1001 is not printed"), std::string::npos) << r.problem;
        EXPECT_TRUE(seen.pages.empty());
      }
      deleteRunFiles(CheckRun());
    }
  }
  IniPath = savedIni;
  std::filesystem::remove_all(folder);
}

// A money field's picture is widened to hold the largest amount a check carries (21 characters);
// a wider picture, a zero-filled one and a whole number keep their own, and so does a text.
TEST_F(PrintedMoney, MoneyPicturesHoldTheLargestAmount) {
  namespace cl = twkap::check_layouts;
  const struct {
    const char* picture;
    const char* shaped;
  } cases[] = {{"n$-12.2B", "@n$-21.2B"}, {"n-17.2", "@n-21.2"}, {"n$-21.2", "@n$-21.2"}, {"n-25.2", "@n-25.2"},
               {"n012.2", "@n012.2"},   {"n13", "@n13"},       {"s20", "@s20"}};
  for (const auto& c : cases) {
    report::Layout l;
    l.addDetail("STUB", 1000).add(cl::field("APCP:TotalNetAmount", c.picture, 600, 100, report::Font{"Arial", 10}, 2000));
    cl::shapeColumns(l);
    EXPECT_EQ(l.band("STUB").controls.at(0).picture, c.shaped) << c.picture;
  }
}

// The rule behind the refusal: words wider than their line go on the second line, broken between
// words; where the face has no room below, or the rest is still too wide, the check is refused.
TEST_F(PrintedMoney, WordsTooWideForTheFaceRefuseTheCheckByNumber) {
  namespace cl = twkap::check_layouts;
  const report::Font f{"Arial", 10};
  const std::string words = "Nine Trillion Nine Hundred Ninety Nine Billion Nine Hundred Ninety Nine Million and 99/100 Dollars";
  const double wide = report::textWidth(f, words);
  auto lines = cl::wordLines(words, f, int(wide) + 1, 0);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->first, words);
  lines = cl::wordLines(words, f, int(wide * 0.6), int(wide * 0.6));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->first + " " + lines->second, words);
  EXPECT_LE(report::textWidth(f, lines->first), wide * 0.6);
  EXPECT_FALSE(cl::wordLines(words, f, int(wide * 0.6), 0));
  EXPECT_FALSE(cl::wordLines(words, f, int(wide * 0.4), int(wide * 0.4)));
  // the first word alone wider than its line: no break makes a first line, however wide the second
  EXPECT_FALSE(cl::wordLines(words, f, int(report::textWidth(f, "Nine")) - 1, int(wide) + 1));
  // a face whose words line has a field right below it: no second line, the check is refused
  report::Layout l;
  auto& face = l.addDetail("CHECK", 3000);
  face.add(cl::field("APCP:AmountInWords", "s120", 600, 1000, f, int(wide * 0.6)));
  face.add(cl::field("APCP:VendorPrintName", "s60", 600, 1170, f, 5000));
  cl::shapeColumns(l);
  APCPrintRecord r;
  r.CheckNumber = "4321";
  r.AmountInWords = words;
  const std::string problem = cl::faceProblem(l.band("CHECK"), r);
  EXPECT_NE(problem.find("Check 4321 is not printed: its amount in words does not fit"), std::string::npos) << problem;
  EXPECT_EQ(problem.find("not even on two lines"), std::string::npos) << "the face has no second line: " << problem;
  r.AmountInWords = "One Hundred and No/100 Dollars";
  EXPECT_EQ(cl::faceProblem(l.band("CHECK"), r), "");
  // words and a MICR line the face does not print refuse nothing
  {
    report::Layout hidden;
    auto& h = hidden.addDetail("CHECK", 3000);
    h.add(cl::field("APCP:AmountInWords", "s120", 600, 1000, f, int(wide * 0.6))).hidden = true;
    h.add(cl::field("APCP:VendorPrintName", "s60", 600, 1170, f, 5000));
    report::Control micr = cl::field("APCP:MICRLine", "s60", 600, 2500, report::Font{"MICR", 12}, 5000);
    micr.hidden = true;
    h.add(micr);
    cl::shapeColumns(hidden);
    APCPrintRecord bad = r;
    bad.AmountInWords = words;
    bad.MICRLine = "not a code line";
    EXPECT_EQ(cl::faceProblem(hidden.band("CHECK"), bad), "");
  }
  // with room below, the same words take two lines
  report::Layout roomy;
  roomy.addDetail("CHECK", 3000).add(cl::field("APCP:AmountInWords", "s120", 600, 1000, f, int(wide * 0.6)));
  cl::shapeColumns(roomy);
  r.AmountInWords = words;
  EXPECT_EQ(cl::faceProblem(roomy.band("CHECK"), r), "");
  // filled from the record, the second line goes on where the first stops
  {
    report::Band filled = roomy.band("CHECK");
    cl::fillBand(filled, r, SETMODULEVARIABLES(r), CheckRunState{});
    const report::Control* first = nullptr;
    const report::Control* second = nullptr;
    for (const auto& c : filled.controls) {
      if (c.name == "?APCP:AmountInWords") first = &c;
      if (c.name == "?APCP:AmountInWords:2") second = &c;
    }
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text + " " + second->text, words);
    EXPECT_EQ(second->y, first->y + first->height);  // on the row below the first
    EXPECT_EQ(second->x, first->x);
  }
  // what stands just clear of the second line leaves it its room: a rule the first line stands on
  // (its bottom where the first line ends), a field on the row below the second line
  {
    const int h = int(f.size * 17);
    report::Control underFirst = cl::rule(600, 0, 5000);
    underFirst.y = 1000 + h - std::max(1, underFirst.lineWidth);
    auto secondWidth = [](const report::Band& b) {
      for (const auto& c : b.controls)
        if (c.name == "?APCP:AmountInWords:2") return c.width;
      return 0;
    };
    const int room = secondWidth(roomy.band("CHECK"));
    EXPECT_GE(room, int(wide * 0.6));
    struct Clear { const char* what; report::Control c; };
    for (const Clear& k : {Clear{"a rule under the first line", underFirst},
                           Clear{"a field below the second line", cl::field("APCP:VendorPrintName", "s60", 600, 1000 + 2 * h, f, 5000)},
                           Clear{"a field ending where the words begin", cl::field("APCP:CheckNumber", "s8", 100, 1000 + h, f, 500)},
                           Clear{"a field beginning where the second line ends", cl::field("APCP:CheckNumber", "s8", 600 + room, 1000 + h, f, 500)}}) {
      report::Layout beside;
      auto& b = beside.addDetail("CHECK", 3000);
      b.add(cl::field("APCP:AmountInWords", "s120", 600, 1000, f, int(wide * 0.6)));
      b.add(k.c);
      cl::shapeColumns(beside);
      EXPECT_EQ(cl::faceProblem(beside.band("CHECK"), r), "") << k.what;
      EXPECT_EQ(secondWidth(beside.band("CHECK")), room) << k.what;
    }
  }
  // what stands on the words' rows narrows them, 40 mils kept free before it: a box on the first
  // line's rows (the date and amount boxes of a blank-stock face) ends both lines before it; a text
  // on the row below ends the second line, which is made only with at least 1000 mils of room
  {
    const int h = int(f.size * 17);
    const int w = int(wide * 0.6);
    ASSERT_GT(w, 2000);
    auto widthOf = [](const report::Band& b, const std::string& name) {
      for (const auto& c : b.controls)
        if (c.name == name) return c.width;
      return 0;
    };
    struct Narrow {
      const char* what;
      report::Control c;
      int first, second;  // the widths of the two lines (0: no second line)
    };
    for (const Narrow& k :
         {Narrow{"a box on the first line's rows", report::boxControl("?Box:Amount", 600 + 1500, 1000, 2000, h, report::kNoColor), 1460, 1460},
          Narrow{"a field 1040 mils on, on the second line's row", cl::field("APCP:CheckNumber", "s8", 600 + 1040, 1000 + h, f, 500), w, 1000},
          Narrow{"a field 500 mils on, on the second line's row", cl::field("APCP:CheckNumber", "s8", 600 + 500, 1000 + h, f, 500), w, 0},
          // (a text beside the first line is measured as it prints, where its ink stands)
          Narrow{"an amount whose box begins 1500 mils on, on the first line's row",
                 cl::amount("APCP:TotalNetAmount", "n$-21.2", 600 + 1500, 1000, f), w, w}}) {
      report::Layout beside;
      auto& b = beside.addDetail("CHECK", 3000);
      b.add(cl::field("APCP:AmountInWords", "s120", 600, 1000, f, w));
      b.add(k.c);
      cl::shapeColumns(beside);
      EXPECT_EQ(widthOf(beside.band("CHECK"), "?APCP:AmountInWords"), k.first) << k.what;
      EXPECT_EQ(widthOf(beside.band("CHECK"), "?APCP:AmountInWords:2"), k.second) << k.what;
      // the words are broken into their lines by these widths, never given a smaller font beforehand
      for (const auto& c : beside.band("CHECK").controls)
        if (c.name.rfind("?APCP:AmountInWords", 0) == 0) {
          EXPECT_EQ(c.fitWidth, 0) << k.what << " " << c.name;
        }
      if (k.second == 0) {
        const std::string refused = cl::faceProblem(beside.band("CHECK"), r);
        EXPECT_NE(refused.find("Check 4321 is not printed"), std::string::npos) << k.what;
        EXPECT_EQ(refused.find("not even on two lines"), std::string::npos) << k.what << ": " << refused;
      }
    }
  }
  // still too wide for the two lines: refused, and said so
  const std::string tooWide = words + " " + words;
  r.AmountInWords = tooWide;
  EXPECT_NE(cl::faceProblem(roomy.band("CHECK"), r).find("does not fit on the check face of this stock, not even on two lines"),
            std::string::npos)
      << cl::faceProblem(roomy.band("CHECK"), r);
}

}  // namespace
}  // namespace checks_test
