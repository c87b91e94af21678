// A year of 1099s as a user makes them: the boxes chosen and allocated in the vendor form's "Preview
// 1099", withholding typed beside the amount, a payment after the allocation, the 1099 history
// form, "Recalculate", the print run of every form and 1096 and the filing window; each printed box,
// each 1096 figure and each payment amount of the file compared with the vendors' payments, the file
// checked against the publication's record layout.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "../../checks/fixture.h"
#include "payer_company.h"
#include "command.h"
#include "pub1220_check.h"
#include "rt/file_write.h"
#include "rt/picture.h"
#include "twkap/form1099/filing_file.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/form1099/page_file.h"
#include "twkap/form1099/windows/form1099_window_parts.h"
#include "twkap/form1099/windows/form1099_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "twkap/shared/on_file.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/services.h"

namespace {

using namespace checks_test;
using namespace twkap;
namespace f1099 = twkap::form1099;

rt::Decimal dec(const char* t) { return *rt::Decimal::parse(t); }
std::string pictured(const rt::Decimal& d, const std::string& picture = "@n-19.2") {
  std::string s = rt::Picture(picture).format(d);
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Year1099 : public form1099_test::PayerCompany {
 protected:
  void SetUp() override {
    SetUpPayer("1111111111");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(saveVendor(3, settings(2, 1, "98-1234567")));
    selected({.vendor = 1}, {{150000}});
    selected({.vendor = 2}, {{250000}});
    selected({.vendor = 3}, {{80000}});
    ASSERT_TRUE(checkRun().posted);
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    IniPath = dir_.string();
    GLO.PrintPreview = 1;
    TagQue.free();
    recalculate();
  }
  void TearDown() override {
    TagQue.free();
    rt::askBeforeReplacing(false);
    rt::clearCompanyGuards();
    CheckCompany::TearDown();
  }
  static ExportedProcedure menuEntry() {
    for (const auto& p : exportedProcedures())
      if (p.group == "&Reports" && p.caption == "&1099 Forms") return p;
    ADD_FAILURE() << "1099 Forms is not on the Reports menu";
    return {};
  }
  // A message shown whose title is `title`; its text when found.
  static std::optional<std::string> message(ui::Driver& d, const std::string& title) {
    for (const auto& m : d.shown())
      if (m.find("|" + title + "|") != std::string::npos) return m;
    return std::nullopt;
  }
  // "Recalculate Amount Column" of the options window.
  void recalculate() {
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      d.answer(std::string("&Proceed"));
      d.answer(1);
      s.press("?Recalc");
      s.press("?Close");
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
  }
  // The vendor form of `vendor` opened for a change, its Miscellaneous tab, the newest year's row
  // highlighted and "Preview 1099" pressed; `preview` drives the preview, then the vendor is saved.
  void previewFromTheVendorForm(uint32_t vendor, const std::string& title, const std::function<void(ui::Screen&)>& preview,
                                bool saveVendorForm = true, int row = 1) {
    APV.clear();
    APV.VendorID = vendor;
    ASSERT_EQ(db::Access<APVendorRecord>(APV).Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    ui::Driver d;
    d.onOpen("Changing a Vendor", [&](ui::Screen& s) {
      s.choose("?CurrentTab", 2);
      s.select("?List:6", row);
      d.onOpen(title, [&](ui::Screen& p) {
        for (const auto& problem : p.problems()) ADD_FAILURE() << title << ": " << problem;
        preview(p);
      });
      s.press("?Change:APHist");
      s.press(saveVendorForm ? "?OK" : "?Cancel");
    });
    GlobalRequest = ui::ChangeRecord;
    UpdateAPVendor();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
  }
  // Prints the forms of the ticked types and their 1096 forms on blank paper, every vendor tagged:
  // answers the PDF files by name ("NEC", "MISC", "INT", "1096").
  std::map<std::string, std::string> printYear(const std::vector<std::string>& forms) {
    std::map<std::string, std::string> pdfs;
    ui::Driver d;
    auto toPdf = [&](const std::string& name, bool loadMessage) {
      pdfs[name] = (dir_ / (name + ".pdf")).string();
      d.onOpen("Generating Report", [](ui::Screen&) {});
      if (loadMessage) d.answer(1);
      d.answer(std::string("Generate PDF File"));
      d.answerFile(pdfs[name]);
      d.onOpen("Please Wait...", [](ui::Screen&) {});
      d.answer(std::string("&No"));
    };
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      s.press("?TagAll");
      EXPECT_FALSE(message(d, "1099 Boxes Do Not Add Up"));
      s.choose("?APL:Overpayments", 2);
      s.choose("?Sheet", 2);
      const std::map<std::string, const char*> ticks = {{"NEC", "?APL:PayStatusOpen"}, {"MISC", "?APL:PayStatusReady"}, {"INT", "?APL:PayStatusAsOf"}};
      for (const auto& [form, check] : ticks) s.check(check, std::find(forms.begin(), forms.end(), form) != forms.end());
      s.check("?APL:PayStatusPaid", true);
      for (const auto& f : forms) toPdf(f, true);
      d.answer(1);   // load the 1096 forms
      toPdf("1096", false);
      s.press("?Print");
      s.press("?Close");
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    return pdfs;
  }
  // The Electronic 1099 window of the options window, every vendor tagged; answers the problem shown
  // ("" when the file was written).
  std::string fileFromTheWindow(const std::string& folder, const std::string& name, int year = 2026,
                                const std::vector<std::string>& replies = {}) {
    std::string problem;
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      if (year != 2026) s.type("?MOD:Year", std::to_string(year));
      s.press("?TagAll");
      d.onOpen("Electronic 1099", [&](ui::Screen& e) { generate(d, e, folder, name, replies); });
      s.press("?Electronic");
      s.press("?Close");
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    if (auto m = message(d, "Magnetic Media Reporting"); m && m->find("is now complete") == std::string::npos) problem = *m;
    return problem;
  }
  // Generate of the Electronic 1099 window into `folder`/`name`; `replies` answer the questions asked.
  static void generate(ui::Driver& d, ui::Screen& e, const std::string& folder, const std::string& name,
                       const std::vector<std::string>& replies = {}) {
    for (const auto& p : e.problems()) ADD_FAILURE() << "Electronic 1099: " << p;
    e.type("?TransmitterCode", "ab12c");
    e.type("?MOD:TargetFolder", folder);
    e.type("?MOD:TargetFilename", name);
    d.onOpen("Generating 1099", [](ui::Screen&) {});
    for (const auto& r : replies) d.answer(r);
    d.answer(1);
    e.press("?Generate");
    e.press("?Cancel");
  }
  // What each vendor was paid in `year`, from the posted payments.
  static std::map<uint32_t, rt::Decimal> paidIn(int year) {
    std::map<uint32_t, uint32_t> vendorOf;
    for (const auto& i : all<APInvRecord>("APInv")) vendorOf[i.InvoiceID] = i.VendorID;
    std::map<uint32_t, rt::Decimal> out;
    for (const auto& p : all<APInvPmtRecord>("APInvPmt"))
      if (p.Posted == 1 && int(rt::year(p.PaidDate)) == year) out[vendorOf[p.InvoiceID]] += p.AmountPaid.value() + p.RetentionPaid.value();
    return out;
  }
  // A left click in the middle of column `column` (from 1) of loaded row `row` of the list, where the
  // user's mouse clicks it (a row is 12 dialog units high); the list says where the mouse was.
  static void clickCell(ui::Screen& s, const std::string& list, int row, int column) {
    ui::Browse& b = s.browse(list);
    int x = b.columnWidth(column) / 2;
    for (int c = 1; c < column; ++c) x += b.columnWidth(c);
    s.click(list, x, 12 * (row - 1) + 6);
    EXPECT_EQ(b.mouseRow(), row) << "the click's row";
    EXPECT_EQ(b.mouseColumn(), column) << "the click's column";
  }
  static APHistRecord row(uint32_t vendor, int year = 2026) {
    for (const auto& h : all<APHistRecord>("APHist"))
      if (h.VendorID == vendor && h.Year == year) return h;
    ADD_FAILURE() << "no " << year << " row of vendor " << vendor;
    return {};
  }
  static APVendorRecord stored(uint32_t vendor) {
    for (const auto& v : all<APVendorRecord>("APVendor"))
      if (v.VendorID == vendor) return v;
    return {};
  }
};

// Where a page file places its fields, compared with the words of a printed page.
struct Placed {
  const std::vector<twk_test::PdfWord>& words;
  int page;
  const f1099::PageBand& band;
  double top = 0;   // the band's top on the page, in points
  // Finds the band on the page by a field whose text is known (the year); `nth` counts the forms of
  // the page from the top.
  bool anchor(const std::string& item, const std::string& text, int nth = 1) {
    const f1099::PageItem* i = band.item(item);
    for (const auto& w : words)
      if (i && w.page == page && w.text == text && w.x0 >= i->x * 0.072 - 1 && w.x1 <= (i->x + i->width) * 0.072 + 1 && --nth == 0) {
        top = w.y0 - i->y * 0.072;
        return true;
      }
    return false;
  }
  // The text printed in the field's box ("" when nothing is).
  std::string at(const std::string& item) const {
    const f1099::PageItem* i = band.item(item);
    if (!i) return "?";
    std::string text;
    for (const auto& w : words)
      if (w.page == page && w.x0 >= i->x * 0.072 - 1 && w.x1 <= (i->x + i->width) * 0.072 + 1 &&
          std::abs(w.y0 - (top + i->y * 0.072)) < 5)
        text += (text.empty() ? "" : " ") + w.text;
    return text;
  }
};

// Every amount box of a printed blank-paper form (both copies) against the boxes expected.
void expectBoxes(const std::string& pdf, int page, const char* pageName, const std::map<int, rt::Decimal>& expected, int year = 2026,
                 int form = 1) {
  SCOPED_TRACE(pageName);
  const auto words = twk_test::pdfWords(pdf);
  Placed p{words, page, *f1099::pageFile(pageName).band("PreformattedDetail")};
  ASSERT_TRUE(p.anchor("APH:Year", std::to_string(year), form)) << twk_test::pdfText(pdf);
  int checked = 0;
  for (const auto& item : p.band.items) {
    if (item.kind != f1099::PageItem::Field || item.name.rfind("APH:Box", 0) != 0 || item.name.find("String") != std::string::npos) continue;
    std::string box = item.name.substr(7);
    box = box.substr(0, box.find(':'));
    if (box.find_first_not_of("0123456789") != std::string::npos) continue;   // the state boxes
    const auto it = expected.find(std::stoi(box));
    const rt::Decimal value = it == expected.end() ? rt::Decimal() : it->second;
    const bool blankWhenZero = item.picture.find('b') != std::string::npos;
    EXPECT_EQ(p.at(item.name), value.isZero() && blankWhenZero ? "" : pictured(value, "@" + item.picture)) << item.name;
    ++checked;
  }
  EXPECT_GE(checked, 2) << "the form's boxes were found";
  // every amount expected has its place on each copy of the sheet
  const bool twoCopies = p.band.item("APH:Year:2") != nullptr;
  for (const auto& [box, value] : expected) {
    if (value.isZero()) continue;
    for (const std::string copy : {"", ":2"}) {
      if (copy == ":2" && !twoCopies) continue;
      EXPECT_NE(p.band.item("APH:Box" + std::to_string(box) + copy), nullptr) << "the form has no place for box " << box << copy;
    }
  }
  EXPECT_TRUE(twk_test::overprintedWords(words).empty());
}

// The whole year: every form and 1096 printed and the file written agree with the vendors' payments.
TEST_F(Year1099, AYearOfFormsAgreesWithThePayments) {
  // the 1099-NEC's withholding, typed on its preview
  previewFromTheVendorForm(1, "Previewing 1099-NEC", [](ui::Screen& p) {
    p.type("?APH:Box4", "150.00");
    p.press("?OK");
  });
  // the 1099-MISC allocated by hand
  previewFromTheVendorForm(2, "Previewing 1099-MISC", [](ui::Screen& p) {
    p.press("?ByHand");
    p.type("?APH:Box10", "0.00");
    p.type("?APH:Box1", "2000.00");
    p.type("?APH:Box3", "500.00");
    p.press("?OK");
  });
  EXPECT_EQ(stored(2).Print1099Box, f1099::kHandAllocated) << "the preview's allocation is saved with the vendor form";
  // the 1099-INT's whole amount in box 1, its penalty and withholding beside it
  previewFromTheVendorForm(3, "Previewing 1099-INT", [](ui::Screen& p) {
    EXPECT_EQ(p.text("?APH:Box1"), "800.00");
    EXPECT_TRUE(p.disabled("?APH:Box3")) << "an amount box takes the whole amount or nothing";
    EXPECT_FALSE(p.disabled("?APH:Box4")) << "the withholding is typed beside the whole amount";
    p.type("?APH:Box2", "10.00");
    p.type("?APH:Box4", "70.00");
    p.type("?APH:Box6", "25.00");   // foreign tax paid: no part of the interest reported
    p.press("?OK");
  });

  // the options window tags everybody; then the MISC vendor is paid again: its allocation no longer
  // adds up to the year's amount (Recalculate keeps the boxes) and is refused by the print run, the
  // file and the tags
  {
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      s.press("?TagAll");
      EXPECT_EQ(TagQue.records(), 3u);
      s.choose("?Sheet", 2);
      for (const char* c : {"?APL:PayStatusOpen", "?APL:PayStatusReady", "?APL:PayStatusAsOf", "?APL:PayStatusPaid"}) s.check(c, true);
      // (the check run keeps its own tags in the module's tag queue: the window's are put back)
      const std::vector<uint32_t> tagged = f1099::taggedIds();
      selected({.vendor = 2}, {{100000}});
      ASSERT_TRUE(checkRun().posted);
      TagQue.free();
      for (uint32_t v : tagged) tagId(TagQue, v);
      d.answer(std::string("&Proceed"));
      d.answer(1);
      s.press("?Recalc");
      EXPECT_EQ(s.cell("?Browse:1", 2, 5), "3,500.00");
      // known before printing: nothing is printed
      d.answer(1);
      s.press("?Print");
      const auto refused = message(d, "1099 Boxes Do Not Add Up");
      ASSERT_TRUE(refused);
      EXPECT_NE(refused->find("This vendor's 1099 cannot be reported until its amount is allocated again:|Vendor 2 (Vendor 2): "
                              "the boxes allocated by hand add up to 2,500.00, 1,000.00 less than the 3,500.00 paid in 2026"),
                std::string::npos)
          << *refused;
      // the forms it is not on print without it: the 1099-NEC and the 1099-INT alone
      s.check("?APL:PayStatusReady", false);
      s.check("?APL:PayStatusPaid", false);
      for (const char* name : {"NEC-alone", "INT-alone"}) {
        d.onOpen("Generating Report", [](ui::Screen&) {});
        d.answer(1);   // load the forms
        d.answer(std::string("Generate PDF File"));
        d.answerFile((dir_ / (std::string(name) + ".pdf")).string());
        d.onOpen("Please Wait...", [](ui::Screen&) {});
        d.answer(std::string("&No"));
      }
      s.press("?Print");
      EXPECT_TRUE(std::filesystem::exists(dir_ / "NEC-alone.pdf"));
      EXPECT_TRUE(std::filesystem::exists(dir_ / "INT-alone.pdf"));
      s.check("?APL:PayStatusReady", true);
      s.check("?APL:PayStatusPaid", true);
      // the file neither
      d.onOpen("Electronic 1099", [&](ui::Screen& e) { generate(d, e, dir_.string(), "irs.txt"); });
      s.press("?Electronic");
      const auto notFiled = message(d, "Magnetic Media Reporting");
      ASSERT_TRUE(notFiled);
      EXPECT_NE(notFiled->find("Vendor 2 (Vendor 2): the boxes allocated by hand add up to 2,500.00, 1,000.00 less"), std::string::npos)
          << *notFiled;
      // nor is it tagged again
      s.press("?UntagAll");
      d.answer(1);
      s.press("?TagAll");
      EXPECT_EQ(TagQue.records(), 2u);
      s.select("?Browse:1", 2);
      d.answer(1);
      s.press("?Tag");
      EXPECT_EQ(TagQue.records(), 2u);
      s.press("?Close");
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "MISC.pdf"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "irs.txt"));
  }

  // allocated again, with withholding among the boxes
  previewFromTheVendorForm(2, "Previewing 1099-MISC", [](ui::Screen& p) {
    EXPECT_TRUE(p.disabled("?BoxList")) << "the preview opens on the allocation by hand the vendor keeps";
    EXPECT_FALSE(p.disabled("?APH:Box1"));
    p.type("?APH:Box3", "1200.00");
    p.type("?APH:Box4", "300.00");
    p.press("?OK");
  });

  const auto pdfs = printYear({"NEC", "MISC", "INT"});
  const auto paid = paidIn(2026);
  ASSERT_EQ(paid.at(1), dec("1500.00"));
  ASSERT_EQ(paid.at(2), dec("3500.00"));
  ASSERT_EQ(paid.at(3), dec("800.00"));
  // each form's boxes: the year's payments where they were put, the figures typed beside them
  const APHistRecord misc = row(2);
  EXPECT_EQ(misc.Box1.value() + misc.Box3.value() + misc.Box4.value(), paid.at(2)) << "the allocation adds up to the payments";
  expectBoxes(pdfs.at("NEC"), 1, "1099nec", {{1, paid.at(1)}, {4, dec("150.00")}});
  expectBoxes(pdfs.at("MISC"), 1, "1099misc2020", {{1, misc.Box1.value()}, {3, misc.Box3.value()}, {4, misc.Box4.value()}});
  expectBoxes(pdfs.at("INT"), 1, "1099int", {{1, paid.at(3)}, {2, dec("10.00")}, {4, dec("70.00")}, {6, dec("25.00")}});

  // each 1096: the number of forms, the withholding and the total amount reported
  const auto words = twk_test::pdfWords(pdfs.at("1096"));
  const auto& band = *f1099::pageFile("1096").band("DetailBand");
  struct Transmittal {
    int page;
    int count;
    rt::Decimal withheld, total;
  } transmittals[] = {{1, 1, dec("150.00"), paid.at(1)}, {2, 1, dec("300.00"), paid.at(2) - dec("300.00")}, {3, 1, dec("70.00"), paid.at(3)}};
  for (const auto& t : transmittals) {
    SCOPED_TRACE(t.page);
    Placed p{words, t.page, band};
    ASSERT_TRUE(p.anchor("SYS:FedTaxID", "98-7654321"));
    EXPECT_EQ(p.at("Count1099"), std::to_string(t.count));
    EXPECT_EQ(p.at("Withheld"), pictured(t.withheld, "@n-21.2"));
    EXPECT_EQ(p.at("Total1099"), pictured(t.total, "@n21.2b"));
  }

  // the file of the year: the publication's layout, and each payee's amounts as printed
  ASSERT_EQ(fileFromTheWindow(dir_.string(), "irs2026.txt"), "");
  const std::string text = slurp((dir_ / "irs2026.txt").string());
  for (const auto& p : pub1220::problems(text)) ADD_FAILURE() << p;
  const auto filed = pub1220::payments(text);
  const auto cents = [](const rt::Decimal& d) { return twkap::cents(d); };
  EXPECT_EQ(filed.at("VENDOR 1"), (std::map<char, long long>{{'1', cents(paid.at(1))}, {'4', 15000}}));
  EXPECT_EQ(filed.at("VENDOR 2"),
            (std::map<char, long long>{{'1', cents(misc.Box1.value())}, {'3', cents(misc.Box3.value())}, {'4', cents(misc.Box4.value())}}));
  EXPECT_EQ(filed.at("VENDOR 3"), (std::map<char, long long>{{'1', cents(paid.at(3))}, {'2', 1000}, {'4', 7000}, {'6', 2500}}));
  EXPECT_EQ(text.substr(517, 1), "V") << "software bought from its vendor";
}

// "Preview 1099" on the vendor form: the box chosen reaches the vendor when the vendor form is saved,
// and the preview opens again on the vendor's choice; cancelling the vendor form keeps the former box.
TEST_F(Year1099, ThePreviewsChoiceIsSavedWithTheVendorForm) {
  previewFromTheVendorForm(2, "Previewing 1099-MISC", [](ui::Screen& p) {
    EXPECT_EQ(p.text("?APH:Box10"), "2,500.00");
    p.choose("?BoxList", "4");
    EXPECT_EQ(p.text("?APH:Box4"), "2,500.00");
    p.choose("?BoxList", "10");
    EXPECT_EQ(p.text("?APH:Box4"), "0.00") << "the box that held the whole amount as the box chosen gives it up";
    p.type("?APH:Box4", "40.00");
    p.choose("?BoxList", "3");
    EXPECT_EQ(p.text("?APH:Box3"), "2,500.00");
    EXPECT_EQ(p.text("?APH:Box4"), "40.00") << "the withholding stays beside the box chosen";
    p.check("?APH:Box7", true);   // direct sales of $5,000 or more
    p.press("?OK");
  });
  EXPECT_EQ(stored(2).Print1099Box, 3);
  APLimitsRecord options;
  ASSERT_EQ(f1099::fetchOptions(options), "");
  auto form = f1099::printedForm(f1099::Form::Misc, 2, 2026, options);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->boxes.box[3], dec("2500.00"));
  EXPECT_TRUE(form->boxes.directSales) << "the check mark saved with the form";
  EXPECT_TRUE(form->boxes.box[1].isZero());
  EXPECT_TRUE(form->boxes.box[10].isZero());

  previewFromTheVendorForm(2, "Previewing 1099-MISC", [](ui::Screen& p) {
    EXPECT_EQ(p.text("?BoxList"), "3") << "the vendor's box";
    p.press("?ByHand");
    p.type("?APH:Box3", "2000.00");
    p.type("?APH:Box1", "500.00");
    p.type("?APH:Box4", "0.00");
    p.press("?OK");
  });
  EXPECT_EQ(stored(2).Print1099Box, f1099::kHandAllocated);
  previewFromTheVendorForm(2, "Previewing 1099-MISC", [](ui::Screen& p) {
    EXPECT_TRUE(p.disabled("?BoxList")) << "the preview opens on the allocation by hand";
    EXPECT_EQ(p.text("?APH:Box3"), "2,000.00");
    p.press("?Full");
    p.choose("?BoxList", "1");
    p.press("?OK");
  }, false);
  EXPECT_EQ(stored(2).Print1099Box, f1099::kHandAllocated) << "a vendor form cancelled keeps the vendor's former choice";
}

// Boxes allocated by hand for the 1099-MISC are never reported on the 1099-INT: the history form and
// the vendor form start the new form with its whole amount in box 1, and a hand allocation typed
// for another form is refused.
TEST_F(Year1099, AChangeOfFormNeverCarriesBoxesAllocatedForAnother) {
  previewFromTheVendorForm(2, "Previewing 1099-MISC", [](ui::Screen& p) {
    p.press("?ByHand");
    p.type("?APH:Box10", "0.00");
    p.type("?APH:Box1", "2000.00");
    p.type("?APH:Box3", "500.00");
    p.press("?OK");
  });
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.select("?Browse:1", 2);
    d.onOpen("Changing a Vendor Record", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?APV:Print1099Box"), "99");
      f.choose("?APV:Print1099", 3);   // "Print 1099-INT"
      EXPECT_EQ(f.text("?APV:Print1099Box"), "1") << "the new form's box 1";
      f.type("?APV:Print1099Box", "99");
      d.answer(1);
      f.press("?OK");
      const auto refused = message(d, "Form APHist");
      ASSERT_TRUE(refused);
      EXPECT_NE(refused->find("allocated by hand for the 1099-MISC; they are not reported on the 1099-INT"), std::string::npos) << *refused;
      f.type("?APV:Print1099Box", "1");
      f.press("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(stored(2).Print1099, 2);
  EXPECT_EQ(stored(2).Print1099Box, 1);
  APLimitsRecord options;
  ASSERT_EQ(f1099::fetchOptions(options), "");
  const auto form = f1099::printedForm(f1099::Form::Int, 2, 2026, options);
  ASSERT_TRUE(form);
  for (int b = 1; b <= 14; ++b) EXPECT_EQ(form->boxes.box[size_t(b)], b == 1 ? dec("2500.00") : rt::Decimal()) << "box " << b;

  // the vendor form's own 1099 list: allocated by hand on the INT, switched to the MISC
  previewFromTheVendorForm(2, "Previewing 1099-INT", [](ui::Screen& p) {
    p.press("?ByHand");
    p.type("?APH:Box1", "2000.00");
    p.type("?APH:Box3", "500.00");
    p.press("?OK");
  });
  ASSERT_EQ(stored(2).Print1099Box, f1099::kHandAllocated);
  // paid again, the INT vendor's allocation no longer adds up: the 1099-INT print run refuses it before
  // printing, and the 1099-NEC, which it is not on, prints without it
  {
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      s.press("?TagAll");
      EXPECT_EQ(TagQue.records(), 3u);
      s.choose("?Sheet", 2);
      s.check("?APL:PayStatusOpen", false);
      s.check("?APL:PayStatusReady", false);
      s.check("?APL:PayStatusAsOf", true);
      s.check("?APL:PayStatusPaid", false);
      // (the check run keeps its own tags in the module's tag queue: the window's are put back)
      const std::vector<uint32_t> tagged = f1099::taggedIds();
      selected({.vendor = 2}, {{100000}});
      ASSERT_TRUE(checkRun().posted);
      TagQue.free();
      for (uint32_t t : tagged) tagId(TagQue, t);
      d.answer(std::string("&Proceed"));
      d.answer(1);
      s.press("?Recalc");
      d.answer(1);
      s.press("?Print");
      const auto refused = message(d, "1099 Boxes Do Not Add Up");
      ASSERT_TRUE(refused);
      EXPECT_NE(refused->find("Vendor 2 (Vendor 2): the boxes allocated by hand add up to 2,500.00, 1,000.00 less than the 3,500.00 paid in 2026"),
                std::string::npos)
          << *refused;
      s.check("?APL:PayStatusAsOf", false);
      s.check("?APL:PayStatusOpen", true);
      d.onOpen("Generating Report", [](ui::Screen&) {});
      d.answer(1);   // load the forms
      d.answer(std::string("Generate PDF File"));
      d.answerFile((dir_ / "NEC-alone.pdf").string());
      d.onOpen("Please Wait...", [](ui::Screen&) {});
      d.answer(std::string("&No"));
      s.press("?Print");
      EXPECT_TRUE(std::filesystem::exists(dir_ / "NEC-alone.pdf"));
      s.press("?Close");
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
  }
  APV.clear();
  APV.VendorID = 2;
  ASSERT_EQ(db::Access<APVendorRecord>(APV).Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  ui::Driver v;
  v.onOpen("Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    s.choose("?APV:Print1099", 2);   // 1099-MISC
    s.press("?OK");
  });
  GlobalRequest = ui::ChangeRecord;
  UpdateAPVendor();
  for (const auto& f : v.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(stored(2).Print1099, 1);
  EXPECT_EQ(stored(2).Print1099Box, 1);
}

// The federal income tax withheld is reported on every form that has a box for it: a 1099-NEC vendor
// with 500.00 withheld, switched to the 1099-MISC in the 1099 history form, keeps it on the form, its
// 1096 and the file.
TEST_F(Year1099, WithholdingFollowsTheVendorToAnotherForm) {
  previewFromTheVendorForm(1, "Previewing 1099-NEC", [](ui::Screen& p) {
    p.type("?APH:Box4", "500.00");
    p.press("?OK");
  });
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    d.onOpen("Changing a Vendor Record", [&](ui::Screen& f) {
      f.choose("?APV:Print1099", 2);   // "Print 1099-MISC"
      f.type("?APV:Print1099Box", "3");
      f.press("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  ASSERT_EQ(stored(1).Print1099, 1);
  const auto pdfs = printYear({"MISC"});
  expectBoxes(pdfs.at("MISC"), 1, "1099misc2020", {{3, dec("1500.00")}, {4, dec("500.00")}});
  expectBoxes(pdfs.at("MISC"), 1, "1099misc2020", {{10, dec("2500.00")}}, 2026, 2);
  const auto words = twk_test::pdfWords(pdfs.at("1096"));
  Placed p{words, 1, *f1099::pageFile("1096").band("DetailBand")};
  ASSERT_TRUE(p.anchor("SYS:FedTaxID", "98-7654321"));
  EXPECT_EQ(p.at("Withheld"), "500.00");
  EXPECT_EQ(p.at("Total1099"), "4,000.00");
  ASSERT_EQ(fileFromTheWindow(dir_.string(), "irs.txt"), "");
  const std::string text = slurp((dir_ / "irs.txt").string());
  for (const auto& problem : pub1220::problems(text)) ADD_FAILURE() << problem;
  EXPECT_EQ(pub1220::payments(text).at("VENDOR 1"), (std::map<char, long long>{{'3', 150000}, {'4', 50000}}));
}

// Box 11 of the 1099-MISC (fish purchased for resale) prints on the form whose 1096 counts it.
TEST_F(Year1099, BoxElevenOfTheMiscPrintsWhatItsTransmittalCounts) {
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.select("?Browse:1", 2);
    d.onOpen("Changing a Vendor Record", [&](ui::Screen& f) {
      f.type("?APV:Print1099Box", "11");
      f.press("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  const auto pdfs = printYear({"MISC"});
  expectBoxes(pdfs.at("MISC"), 1, "1099misc2020", {{11, dec("2500.00")}});
  const auto words = twk_test::pdfWords(pdfs.at("1096"));
  Placed p{words, 1, *f1099::pageFile("1096").band("DetailBand")};
  ASSERT_TRUE(p.anchor("SYS:FedTaxID", "98-7654321"));
  EXPECT_EQ(p.at("Total1099"), "2,500.00");
}

// The filing window refuses what the IRS would reject or misread, naming the vendor: an amount wider
// than the file's twelve digits, a year with nobody to report, a 1099-MISC golden parachute from 2025
// (the 1099-NEC's box 3, which the file reports as code 3).
TEST_F(Year1099, TheFilingWindowRefusesWhatTheFileCannotCarry) {
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    d.onOpen("Changing a Vendor Record", [&](ui::Screen& f) {
      f.type("?APH:Amount", "10000000000.00");
      f.press("?OK");
    });
    s.press("?Change");
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  const std::string huge = fileFromTheWindow(dir_.string(), "huge.txt");
  EXPECT_NE(huge.find("Vendor 1 (Vendor 1): box 1 holds 10,000,000,000.00, more than a payment amount of the file can carry"),
            std::string::npos)
      << huge;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "huge.txt"));

  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.MinimumAmount1099 = rt::Decimal(900'000'000); });
  update<APHistRecord>("APHist", [](APHistRecord& h) { return h.VendorID == 1; }, [](APHistRecord& h) { h.Amount = dec("1500.00"); });
  const std::string none = fileFromTheWindow(dir_.string(), "none.txt");
  EXPECT_NE(none.find("No tagged vendor has a 1099 to file for 2026"), std::string::npos) << none;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.txt"));
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.MinimumAmount1099 = rt::Decimal(600); });

  // 2025: the 1099-NEC's excess golden parachute payments typed on its preview are filed as code 3;
  // on the 1099-MISC they are refused
  for (uint32_t v : {1u, 2u}) {
    APHistRecord h;
    h.VendorID = v;
    h.Year = 2025;
    h.Amount = dec("4000.00");
    h.RecordID = 100 + v;
    put("APHist", h);
  }
  previewFromTheVendorForm(1, "Previewing 1099-NEC", [](ui::Screen& p) {
    EXPECT_EQ(p.text("?APH:Year"), "2025");
    p.type("?APH:Box3", "1000.00");
    p.press("?OK");
  }, true, 2);
  ASSERT_TRUE(saveVendor(2, [](APVendorRecord& v) { v.Print1099Box = 13; }));
  const std::string parachute = fileFromTheWindow(dir_.string(), "gp2025.txt", 2025);
  EXPECT_NE(parachute.find("Vendor 2 (Vendor 2): its 1099 box is not a box of the 1099-MISC for 2025"), std::string::npos) << parachute;
  ASSERT_TRUE(saveVendor(2, [](APVendorRecord& v) { v.Print1099Box = 3; }));
  ASSERT_EQ(fileFromTheWindow(dir_.string(), "gp2025.txt", 2025), "");
  const std::string text = slurp((dir_ / "gp2025.txt").string());
  for (const auto& p : pub1220::problems(text)) ADD_FAILURE() << p;
  EXPECT_EQ(pub1220::payments(text).at("VENDOR 1"), (std::map<char, long long>{{'1', 400000}, {'3', 100000}}));
}

// No writer replaces a file without asking, and none replaces a company's database or one of the open
// company's own files: the filing window pointed at another company's database, at a file of its own
// name, and a report's PDF pointed at the company's NetNotify.ini.
TEST_F(Year1099, NoWriterReplacesADatabaseTheCompanysFilesOrAFileUnasked) {
  rt::askBeforeReplacing(true);             // as the program does when it starts,
  ui::installMessagePresenter();            // its questions shown by the window layer
  rt::guardCompanyFolder(dir_.string());    // and as opening the company does
  // another company's folder and database
  const auto other = dir_ / "other";
  std::filesystem::create_directories(other);
  {
    db::Database odb;
    ASSERT_EQ(odb.OpenFile((other / "company.db").string(), true), db::Level::Benign);   // a company on file, whichever engine the test runs on
    odb.Close();
  }
  const std::string before = slurp((other / "company.db").string());
  ASSERT_EQ(before.substr(0, 15), "SQLite format 3");
  const std::string refused = fileFromTheWindow(other.string(), "company.db");
  EXPECT_NE(refused.find("is the database of a company; it is never written over"), std::string::npos) << refused;
  EXPECT_EQ(slurp((other / "company.db").string()), before);

  // a file standing at the name: asked, "No" leaves it, "Yes" replaces it
  std::ofstream(dir_ / "irs.txt") << "earlier";
  const std::string declined = fileFromTheWindow(dir_.string(), "irs.txt", 2026, {"&No"});
  EXPECT_NE(declined.find("was not replaced"), std::string::npos) << declined;
  EXPECT_EQ(slurp((dir_ / "irs.txt").string()), "earlier");
  ASSERT_EQ(fileFromTheWindow(dir_.string(), "irs.txt", 2026, {"&Yes"}), "");
  EXPECT_EQ(slurp((dir_ / "irs.txt").string()).size(), 750u * 11) << "T, A B C of each form, F";

  // the company's own settings file never takes a report's pages
  std::ofstream(dir_ / "NetNotify.ini") << "[C1]\nPosting Alert=0\n";
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.press("?TagAll");
    s.choose("?Sheet", 2);
    s.check("?APL:PayStatusOpen", true);
    d.onOpen("Generating Report", [](ui::Screen&) {});
    d.answer(1);
    d.answer(std::string("Generate PDF File"));
    d.answerFile((dir_ / "NetNotify.ini").string());
    d.answer(1);   // "View PDF?"
    d.onOpen("Please Wait...", [](ui::Screen&) {});
    d.answer(1);   // the refusal
    s.press("?Print");
    s.press("?Close");
  });
  menuEntry().run();
  EXPECT_TRUE(d.failures().empty()) << ::testing::PrintToString(d.failures()) << ::testing::PrintToString(d.shown());
  bool told = false;
  for (const auto& m : d.shown()) told |= m.find("is one of the company's own files") != std::string::npos;
  EXPECT_TRUE(told);
  EXPECT_EQ(slurp((dir_ / "NetNotify.ini").string()), "[C1]\nPosting Alert=0\n");
}

// A vendor paid exactly the company's 1099 minimum gets its printed form, as the file reports it.
TEST_F(Year1099, AVendorPaidExactlyTheMinimumGetsItsForm) {
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.MinimumAmount1099 = dec("1500.00"); });
  const auto pdfs = printYear({"NEC"});
  EXPECT_EQ(f1099::MOD().NecCount, 1);
  expectBoxes(pdfs.at("NEC"), 1, "1099nec", {{1, dec("1500.00")}});
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.MinimumAmount1099 = dec("1500.01"); });
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.press("?TagAll");
    d.onOpen("Generating Report", [](ui::Screen&) {});
    s.press("?Print");
    s.press("?Close");
  });
  menuEntry().run();
  EXPECT_EQ(f1099::MOD().NecCount, 0) << "a cent below the minimum: no form";
}

// The Electronic 1099 window shows a long company folder whole, whatever the length of the path.
TEST_F(Year1099, TheFolderShowsALongCompanyPathWhole) {
  // the longest company folder the program keeps (250 characters), however long the temporary
  // folder's own path is
  auto deep = dir_;
  while (deep.string().size() + 101 < 250) deep /= std::string(100, 'f');
  deep /= std::string(250 - deep.string().size() - 1, 'g');
  ASSERT_EQ(deep.string().size(), 250u);
  std::filesystem::create_directories(deep);
  DataPath = deep.string();
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.press("?TagAll");
    d.onOpen("Electronic 1099", [&](ui::Screen& e) {
      EXPECT_EQ(e.text("?MOD:TargetFolder"), deep.string());
      // the folder broken in two by an Enter typed into the box is still the one folder
      generate(d, e, deep.string().substr(0, 120) + "\n" + deep.string().substr(120), "wrapped.txt");
    });
    s.press("?Electronic");
    s.press("?Close");
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  EXPECT_NE(message(d, "Magnetic Media Reporting").value_or("").find("is now complete"), std::string::npos)
      << message(d, "Magnetic Media Reporting").value_or("");
  EXPECT_EQ(slurp((deep / "wrapped.txt").string()).size(), 750u * 11) << "T, A B C of each form, F";
}

// Tagging as the user tags: the Tag button and Space tag or untag the highlighted row and move the
// highlight one row down (a run of rows tagged by repeated Space; never past the last row); a left
// click in the check column tags or untags the clicked row and leaves the highlight on it; a click
// elsewhere on a row tags nothing.  The filing file then reports the vendors tagged and no other.
TEST_F(Year1099, TheFileReportsTheVendorsTaggedByButtonKeyAndClick) {
  struct Case {
    const char* what;
    std::vector<std::string> acts;   // "select N", "tag" (the Tag button), "space", "tag all", "click N C" (row N, column C,
                                     // from 1), "year N" (the tax year chosen)
    int highlighted;                 // the row highlighted afterwards
    std::set<std::string> filed;     // the payees of the file
  } cases[] = {
      {"the Tag button", {"select 1", "tag"}, 2, {"VENDOR 1"}},
      {"Space twice: a run of rows", {"select 1", "space", "space"}, 3, {"VENDOR 1", "VENDOR 2"}},
      {"Space on the last row", {"select 3", "space"}, 3, {"VENDOR 3"}},
      {"tagged twice: untagged", {"select 2", "tag", "select 2", "tag"}, 3, {}},
      {"a click in the check column", {"click 2 1"}, 2, {"VENDOR 2"}},
      {"a click in the check column of the first row", {"click 1 1"}, 1, {"VENDOR 1"}},
      {"two clicks on one check: untagged", {"click 3 1", "click 3 1"}, 3, {}},
      {"a click on the name", {"click 2 3"}, 2, {}},
      {"Tag All, then a click on a check", {"tag all", "click 1 1"}, 1, {"VENDOR 2", "VENDOR 3"}},
      {"the Tag button over a year without rows", {"select 1", "year 2024", "tag", "year 2026"}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("tagged") + std::to_string(&c - cases) + ".txt";
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      ASSERT_EQ(s.rows("?Browse:1").size(), 3u);
      for (const std::string& act : c.acts) {
        std::istringstream in(act);
        std::string verb;
        int row = 0, column = 0;
        in >> verb >> row >> column;
        if (verb == "select") s.select("?Browse:1", row);
        else if (verb == "year") s.type("?MOD:Year", std::to_string(row));
        else if (act == "tag all") s.press("?TagAll");
        else if (act == "tag") s.press("?Tag");
        else if (verb == "space") s.key("?Browse:1", ui::SpaceKey);
        else if (verb == "click") clickCell(s, "?Browse:1", row, column);
      }
      EXPECT_EQ(s.browse("?Browse:1").selected(), c.highlighted);
      const auto& rows = s.browse("?Browse:1").rows();
      for (size_t r = 0; r < rows.size(); ++r) {
        const bool tagged = c.filed.count("VENDOR " + std::to_string(r + 1)) != 0;
        EXPECT_EQ(rows[r].cells.at(0).icon, tagged ? 2 : 1) << "the check of row " << r + 1;
      }
      d.onOpen("Electronic 1099", [&](ui::Screen& e) { generate(d, e, dir_.string(), name); });
      s.press("?Electronic");
      s.press("?Close");
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    std::set<std::string> filed;
    for (const auto& [payee, boxes] : pub1220::payments(slurp((dir_ / name).string()))) filed.insert(payee);
    EXPECT_EQ(filed, c.filed);
    if (c.filed.empty()) {
      EXPECT_FALSE(std::filesystem::exists(dir_ / name)) << "nobody tagged: no file";
    }
  }
}

// Print with no form type ticked ticks the forms the tagged vendors receive, and those only, and
// prints them: the window shows them ticked and Close keeps them.
TEST_F(Year1099, PrintWithNoFormTickedPrintsTheFormsOfTheTaggedVendors) {
  struct Case {
    const char* what;
    std::vector<int> rows;                // the rows tagged (Vendor 1 NEC, Vendor 2 MISC, Vendor 3 INT)
    std::vector<std::string> forms;       // the forms ticked and printed, in the order printed
  } cases[] = {
      {"the MISC vendor", {2}, {"MISC"}},
      {"the INT vendor", {3}, {"INT"}},
      {"the NEC and the INT vendors", {1, 3}, {"NEC", "INT"}},
  };
  const std::map<std::string, const char*> checks = {{"NEC", "?APL:PayStatusOpen"}, {"MISC", "?APL:PayStatusReady"}, {"INT", "?APL:PayStatusAsOf"}};
  const std::map<std::string, std::string> vendorOf = {{"NEC", "Vendor 1"}, {"MISC", "Vendor 2"}, {"INT", "Vendor 3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> pdfs;
    ui::Driver d;
    d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
      for (int r : c.rows) {
        s.select("?Browse:1", r);
        s.press("?Tag");
      }
      s.choose("?APL:Overpayments", 2);
      s.choose("?Sheet", 2);
      for (const auto& [form, check] : checks) s.check(check, false);
      s.check("?APL:PayStatusPaid", false);
      for (const auto& form : c.forms) {
        pdfs[form] = (dir_ / ("ticked" + std::to_string(&c - cases) + form + ".pdf")).string();
        d.onOpen("Generating Report", [](ui::Screen&) {});
        d.answer(1);   // load the forms
        d.answer(std::string("Generate PDF File"));
        d.answerFile(pdfs[form]);
        d.onOpen("Please Wait...", [](ui::Screen&) {});
        d.answer(std::string("&No"));
      }
      s.press("?Print");
      EXPECT_FALSE(message(d, "No Form Type Selected"));
      for (const auto& [form, check] : checks) {
        const bool ticked = std::find(c.forms.begin(), c.forms.end(), form) != c.forms.end();
        EXPECT_EQ(s.control(check).choice(), ticked ? 1 : 0) << form;
      }
      s.press("?Close");
    });
    menuEntry().run();
    for (const auto& f : d.failures()) ADD_FAILURE() << f;
    for (const auto& [form, pdf] : pdfs) {
      const std::string printed = twk_test::pdfText(pdf);
      EXPECT_NE(printed.find(vendorOf.at(form)), std::string::npos) << form << "\n" << printed;
    }
    APLimitsRecord o;
    ASSERT_EQ(f1099::fetchOptions(o), "");
    const auto has = [&](const char* form) { return std::find(c.forms.begin(), c.forms.end(), form) != c.forms.end() ? 1 : 0; };
    EXPECT_EQ(o.PayStatusOpen, has("NEC"));
    EXPECT_EQ(o.PayStatusReady, has("MISC"));
    EXPECT_EQ(o.PayStatusAsOf, has("INT"));
  }
  // a vendor tagged whose 1099 is turned off since: there is no form to tick, Print says so, prints
  // nothing and saves nothing (the window left with its close box)
  ui::Driver d;
  d.onOpen("1099 Printing Options", [&](ui::Screen& s) {
    s.type("?APL:ReportFormat", "OR");
    s.select("?Browse:1", 1);
    s.press("?Tag");
    s.select("?Browse:1", 1);
    d.onOpen("Changing a Vendor Record", [&](ui::Screen& f) {
      f.choose("?APV:Print1099", 1);   // "Don't Print 1099"
      f.press("?OK");
    });
    s.press("?Change");
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u) << "Vendor 1 is no longer listed";
    s.choose("?Sheet", 2);
    for (const auto& [form, check] : checks) s.check(check, false);
    d.answer(1);
    s.press("?Print");
    EXPECT_TRUE(message(d, "No Form Type Selected"));
    s.close();
  });
  menuEntry().run();
  for (const auto& f : d.failures()) ADD_FAILURE() << f;
  APLimitsRecord o;
  ASSERT_EQ(f1099::fetchOptions(o), "");
  EXPECT_NE(rt::clip(o.ReportFormat.str()), "OR") << "a print run stopped saves no option";
}

}  // namespace
