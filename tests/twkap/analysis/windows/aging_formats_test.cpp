// "Posted Invoice Analysis" from the Reports menu: a format added in its form and printed from the
// list, another user's locked format, duplicates and favourites, Load Defaults then Cancel, and OK
// without a pay status.
#include <map>

#include "suite/textcase.h"
#include "../fixture.h"
#include "command.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/analysis/windows/analysis_windows.h"
#include "twkap/shared/on_file.h"
#include "twkap/windows/exports.h"
#include "suite/textcase.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace analysis_test {
namespace {

class AgingFormatWindows : public AgingCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    AgingCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GlobalReportLimit = 0;
    GlobalRequest = GlobalResponse = 0;
    PreserveWindowLocations = 0;
    an::Aging() = {};
  }
  void TearDown() override {
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    AgingCompany::TearDown();
  }
  bool showed(const std::string& text) const {
    for (const auto& s : drv.shown())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  static APLimitsRecord stored(uint32_t id) {
    db::Buffer<APLimitsRecord> b("APLimits");
    db::Access<APLimitsRecord> a(b);
    b.LimitID = id;
    a.TryFetch(APLimitsRecord::KeyLimitID);
    return b.rec();
  }
  // A format saved through the rules, as another session would have left it.
  uint32_t saved(const char* title, const char* owner, uint8_t locked, const an::FormatLists& lists = {}) {
    const std::string me = UserID.str();
    UserID = owner;
    APLimitsRecord f;
    an::primeAgingFormat(f);
    f.ReportTitle = title;
    f.Locked = locked;
    std::string error;
    EXPECT_TRUE(an::saveAgingFormat(f, &lists, error)) << error;
    UserID = me;
    return f.LimitID;
  }
  ui::Driver drv;
};

TEST_F(AgingFormatWindows, OnTheReportsMenu) {
  bool offered = false;
  for (const auto& p : exportedProcedures()) offered |= p.group == "&Reports" && p.name == "BrowseAPAgingLimits";
  EXPECT_TRUE(offered);
}

TEST_F(AgingFormatWindows, AddAFormatInItsFormThenPrintItFromTheList) {
  posted({.vendor = 1, .approved = 12500, .number = "INV-1"});
  posted({.vendor = 2, .approved = 4000, .due = -50, .number = "INV-2"});
  const std::string pdf = (dir_ / "summary.pdf").string();
  drv.onOpen("Posted Invoice Analysis", [&](ui::Screen& s) {
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    drv.onOpen("Inserting a Posted Invoice Analysis", [](ui::Screen& f) {
      EXPECT_EQ(f.text("?APL:UserID"), "ANN");
      EXPECT_TRUE(f.hidden("?VendorFromRow"));
      EXPECT_TRUE(f.hidden("?EditVendorList"));
      EXPECT_TRUE(f.disabled("?APL:LabelFormat"));
      EXPECT_FALSE(f.hidden("?APL:RetentionInApprovedAmount"));
      f.type("?APL:ReportTitle", "Monday summary");
      f.choose("?Sheet", 3);
      f.press("?Format:Su");
      EXPECT_TRUE(f.hidden("?APL:RetentionInApprovedAmount"));
      f.press("?Format:To");
      EXPECT_EQ(f.text("?APL:SeparateByJob"), "Total For Each New Job");
      f.press("?Format:Su");
      EXPECT_EQ(f.text("?APL:SeparateByJob"), "Separate Reports By Job");
      f.press("?OK");
    });
    s.press("?Insert");
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "Monday summary");
    EXPECT_EQ(s.cell("?Browse:1", 1, 2), "ANN");
    s.select("?Browse:1", 1);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    s.press("?Print");
    s.press("?Close");
  });
  BrowseAPAgingLimits();
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"Payables Aging Report Summary", "Vendor 1", "Vendor 2", "Grand Totals this Report:", "165.00",
                           "Format: Monday summary"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("INV-1"), std::string::npos);
}

// The fiscal-period spins of a format with no period chosen show blank, and OK keeps the periods 0;
// a period typed shows with its name, and one typed away shows blank again.
TEST_F(AgingFormatWindows, APeriodOfZeroShowsBlankAndStaysZero) {
  const FiscalPeriodBounds fp = fiscalPeriodBounds();
  ASSERT_GE(fp.first, 1) << "the company has its periods";
  const uint32_t id = [&] {
    APLimitsRecord f;
    an::primeAgingFormat(f);
    f.ReportTitle = "No periods";
    f.SelectedFP = 1;
    std::string error;
    EXPECT_TRUE(an::saveAgingFormat(f, nullptr, error)) << error;
    return f.LimitID;
  }();
  ASSERT_EQ(stored(id).FPFrom.value(), rt::Decimal(0));
  drv.onOpen("Posted Invoice Analysis", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.onOpen("Changing a Posted Invoice Analysis", [&](ui::Screen& f) {
      EXPECT_FALSE(f.disabled("?APL:FPFrom"));
      EXPECT_EQ(f.text("?APL:FPFrom"), "");
      EXPECT_EQ(f.text("?APL:FPTo"), "");
      EXPECT_EQ(rt::clip(f.text("?FPFromName")), "");
      f.press("?OK");
    });
    s.press("?Change");
    drv.onOpen("Changing a Posted Invoice Analysis", [&](ui::Screen& f) {
      f.type("?APL:FPFrom", std::to_string(fp.first));
      EXPECT_EQ(f.text("?APL:FPFrom"), std::to_string(fp.first));
      EXPECT_EQ(rt::clip(f.text("?FPFromName")), rt::clip(periodName(fp.first)));
      f.type("?APL:FPFrom", "");
      EXPECT_EQ(f.text("?APL:FPFrom"), "");
      f.press("?Cancel");
    });
    s.press("?Change");
    s.press("?Close");
  });
  BrowseAPAgingLimits();
  EXPECT_EQ(stored(id).FPFrom.value(), rt::Decimal(0)) << "OK keeps no period as no period";
  EXPECT_EQ(stored(id).FPTo.value(), rt::Decimal(0));
}

TEST_F(AgingFormatWindows, AnotherUsersLockedFormatIsReadOnlyButCanBeCopiedAndFavoured) {
  const uint32_t id = saved("Bob's locked", "BOB", 1);
  drv.onOpen("Posted Invoice Analysis", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.answer(1);
    s.press("?Delete");
    drv.onOpen("Changing a Posted Invoice Analysis", [](ui::Screen& f) {
      EXPECT_TRUE(f.disabled("?APL:ReportTitle"));
      f.choose("?Sheet", 3);   // every tab can be looked at
      EXPECT_TRUE(f.disabled("?APL:ReportFormat"));
      EXPECT_TRUE(f.disabled("?LoadDefaults"));
      f.press("?OK");
    });
    s.press("?Change");
    drv.answer(1);
    s.press("?Favorite");
    drv.answer(1);
    s.press("?Favorite");
    s.select("?Browse:1", 1);
    s.press("?Copy");
    EXPECT_EQ(s.rows("?Browse:1").size(), 2u);
    s.press("?Close");
  });
  BrowseAPAgingLimits();
  EXPECT_TRUE(showed("This report is locked and can only be modified or deleted by user BOB."));
  EXPECT_TRUE(showed("This report has now been added to your Favorite Report list"));
  EXPECT_TRUE(showed("This report has already been added to your Favorite Report list."));
  EXPECT_EQ(rt::clip(stored(id).ReportTitle.str()), "Bob's locked");
  EXPECT_EQ(stored(id).Locked, 1);
  EXPECT_EQ(rt::clip(stored(id + 1).ReportTitle.str()), "Copy of Bob's locked");
  EXPECT_EQ(rt::clip(stored(id + 1).UserID.str()), "ANN");
}

TEST_F(AgingFormatWindows, LoadDefaultsThenCancelKeepsTheFormatAndItsLists) {
  an::FormatLists lists;
  lists.vendors = {1, 2};
  lists.jobs = {"J1"};
  APLimitsRecord f;
  const uint32_t id = saved("Picked", "ANN", 0, lists);
  {
    APLimitsRecord r = stored(id);
    r.SelectedVendors = 2;
    r.ReportFormat = "To";
    std::string error;
    ASSERT_TRUE(an::saveAgingFormat(r, nullptr, error)) << error;
  }
  drv.onOpen("Posted Invoice Analysis", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.onOpen("Changing a Posted Invoice Analysis", [&](ui::Screen& form) {
      EXPECT_FALSE(form.hidden("?EditVendorList"));
      drv.answer(1);   // replace the limits
      form.press("?LoadDefaults");
      EXPECT_TRUE(form.hidden("?EditVendorList"));
      form.press("?Cancel");
    });
    s.press("?Change");
    s.press("?Close");
  });
  BrowseAPAgingLimits();
  EXPECT_EQ(stored(id).SelectedVendors, 2);
  EXPECT_EQ(rt::clip(stored(id).ReportFormat.str()), "To");
  EXPECT_TRUE(an::readFormatLists(id) == lists);
  (void)f;
}

// OK needs a pay status: a format with none ticked asks for one, and each button of the question
// saves the format with its choice ("&Other" first keeps the form open and offers the help); a
// format with any status ticked, "Fully Paid" alone among them, is saved without the question.
TEST_F(AgingFormatWindows, OkWithoutAPayStatusAsksForOne) {
  struct Case {
    const char* title;
    bool paidTicked;
    const char* button;   // of the question, "" when it is not asked
    uint8_t open, ready, paid, held;
    bool openTicked = false;
  } cases[] = {
      {"Held only", false, "?Unposted", 0, 0, 0, 1},
      {"Open and ready", false, "?OpenReady", 1, 1, 0, 0},
      {"Paid chosen", false, "?Paid", 0, 0, 1, 0},
      {"Paid ticked", true, "", 0, 0, 1, 0},
      {"Open ticked", false, "", 1, 0, 0, 0, true},
  };
  int asked = 0;
  drv.onOpen("Posted Invoice Analysis", [&](ui::Screen& s) {
    for (const Case& c : cases) {
      drv.onOpen("Inserting a Posted Invoice Analysis", [&](ui::Screen& form) {
        form.type("?APL:ReportTitle", c.title);
        form.check("?APL:PayStatusOpen", c.openTicked);
        form.check("?APL:PayStatusReady", false);
        form.check("?APL:PayStatusPaid", c.paidTicked);
        if (&c == &cases[0]) {
          // "&Other": the form stays open and offers its help
          drv.onOpen("Posted Invoice Analysis", [&](ui::Screen& d) {
            ++asked;
            d.press("?Other");
          });
          drv.answer(2);
          form.press("?OK");
        }
        if (*c.button)
          drv.onOpen("Posted Invoice Analysis", [&](ui::Screen& d) {
            ++asked;
            d.press(c.button);
          });
        form.press("?OK");
      });
      s.press("?Insert");
    }
    s.press("?Close");
  });
  BrowseAPAgingLimits();
  EXPECT_TRUE(showed("Would you like to view the help file?"));
  EXPECT_EQ(asked, 4) << "asked once for each format without a status, and again after \"&Other\"";
  std::map<std::string, APLimitsRecord> saved;
  db::Buffer<APLimitsRecord> b("APLimits");
  db::Access<APLimitsRecord> a(b);
  a.SetFile();
  while (a.TryNext() == db::Level::Benign) saved[rt::clip(b.ReportTitle.str())] = b.rec();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(saved.count(c.title));
    const APLimitsRecord& f = saved[c.title];
    EXPECT_EQ(f.PayStatusOpen, c.open);
    EXPECT_EQ(f.PayStatusReady, c.ready);
    EXPECT_EQ(f.PayStatusPaid, c.paid);
    EXPECT_EQ(f.PayStatusUnposted, c.held);
    EXPECT_EQ(f.ModifyDate, kToday);
  }
}

// Each box of "Format Options" ticked alone in the form stores its own flag and no other ("Omit
// Voided Invoices" waits for "Fully Paid"); so do the boxes of the selection and job tabs.
TEST_F(AgingFormatWindows, EachFormatOptionStoresItsOwnFlag) {
  struct Case {
    const char *box, *title;
    uint8_t APLimitsRecord::*flag;
    bool paid = false;
    int tab = 3;   // 1 "Selection", 2 "Jobs and Types", 3 "Report Format"
  };
  const Case cases[] = {
      {"?APL:VendorsWithNoInvoices", "Include Cash Projection", &APLimitsRecord::VendorsWithNoInvoices},
      {"?APL:SelectedCostCodes", "Subtract Discounts from Gross", &APLimitsRecord::SelectedCostCodes},
      {"?APL:Overpayments", "New Page for Each Vendor", &APLimitsRecord::Overpayments},
      {"?APL:PayStatusUnposted", "Held Invoices ONLY", &APLimitsRecord::PayStatusUnposted},
      {"?APL:SelectedInvoices", "Include Insurance Information", &APLimitsRecord::SelectedInvoices},
      {"?APL:PayStatusAsOf", "Omit Voided Invoices", &APLimitsRecord::PayStatusAsOf, true},
      {"?APL:RetentionInApprovedAmount", "Include Aging by Vendor", &APLimitsRecord::RetentionInApprovedAmount},
      {"?APL:DuplicateAmount", "Skip Inactive Vendors", &APLimitsRecord::DuplicateAmount, false, 1},
      {"?APL:SelectedRef", "Select Check Numbers", &APLimitsRecord::SelectedRef, false, 1},
      {"?APL:SeparateByJob", "Separate Reports By Job", &APLimitsRecord::SeparateByJob, false, 2},
      {"?APL:RetentionInAging", "Include Retention In Aging", &APLimitsRecord::RetentionInAging, false, 2},
      {"?APL:SelectedDates", "Select Dates:", &APLimitsRecord::SelectedDates, false, 1},
  };
  drv.onOpen("Posted Invoice Analysis", [&](ui::Screen& s) {
    for (const Case& c : cases) {
      drv.onOpen("Inserting a Posted Invoice Analysis", [&](ui::Screen& form) {
        form.type("?APL:ReportTitle", c.title);
        if (c.paid) form.check("?APL:PayStatusPaid", true);
        form.choose("?Sheet", c.tab);
        EXPECT_EQ(form.text(c.box), c.title);
        form.check(c.box, true);
        form.press("?OK");
      });
      s.press("?Insert");
    }
    s.press("?Close");
  });
  BrowseAPAgingLimits();
  std::map<std::string, APLimitsRecord> saved;
  db::Buffer<APLimitsRecord> b("APLimits");
  db::Access<APLimitsRecord> a(b);
  a.SetFile();
  while (a.TryNext() == db::Level::Benign) saved[rt::clip(b.ReportTitle.str())] = b.rec();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(saved.count(c.title));
    for (const Case& other : cases) EXPECT_EQ(saved[c.title].*other.flag, &other == &c ? 1 : 0) << other.title;
  }
}

// Each choice of the form, made alone in a new format, is stored in its own field: the format's
// other choices keep what a new format starts with.
TEST_F(AgingFormatWindows, EachChoiceStoresItsOwnValue) {
  using Get = std::string (*)(const APLimitsRecord&);
  const std::map<std::string, Get> fields = {
      {"DateLimitType", [](const APLimitsRecord& f) { return rt::clip(f.DateLimitType.str()); }},
      {"LabelFormat", [](const APLimitsRecord& f) { return rt::clip(f.LabelFormat.str()); }},
      {"JobNonJob", [](const APLimitsRecord& f) { return rt::clip(f.JobNonJob.str()); }},
      {"InvoiceType", [](const APLimitsRecord& f) { return rt::clip(f.InvoiceType.str()); }},
      {"PrintOrder", [](const APLimitsRecord& f) { return rt::clip(f.PrintOrder.str()); }},
      {"ReportFormat", [](const APLimitsRecord& f) { return rt::clip(f.ReportFormat.str()); }},
      {"InvoicePrintOrder", [](const APLimitsRecord& f) { return rt::clip(f.InvoicePrintOrder.str()); }},
      {"CostCodeTo", [](const APLimitsRecord& f) { return rt::clip(f.CostCodeTo.str()); }},
      {"Orientation", [](const APLimitsRecord& f) { return rt::clip(f.Orientation.str()); }},
  };
  struct Case {
    const char* title;
    int tab;   // 1 "Selection", 2 "Jobs and Types", 3 "Report Format"
    const char* radio;   // pressed; nullptr: the "Preset" list's "31-60" chosen after "Limit by Due Date:"
    std::map<std::string, std::string> want;   // the fields that differ from a new format's
  };
  const Case cases[] = {
      {"by due date", 1, "?DateType:D", {{"DateLimitType", "D"}}},
      {"by paid date", 1, "?DateType:P", {{"DateLimitType", "P"}}},
      {"preset 31-60", 1, nullptr, {{"DateLimitType", "D"}, {"LabelFormat", "31-60"}}},
      {"job invoices", 2, "?JobNonJob:J", {{"JobNonJob", "J"}}},
      {"non job invoices", 2, "?JobNonJob:N", {{"JobNonJob", "N"}}},
      {"trade", 2, "?InvoiceType:T", {{"InvoiceType", "T"}}},
      {"subcontract", 2, "?InvoiceType:S", {{"InvoiceType", "S"}}},
      {"vendors", 2, "?VendorType:V", {{"PrintOrder", "V"}}},
      {"subs", 2, "?VendorType:S", {{"PrintOrder", "S"}}},
      {"summary", 3, "?Format:Su", {{"ReportFormat", "Su"}}},
      {"detail", 3, "?Format:De", {{"ReportFormat", "De"}}},
      {"aged open", 3, "?Format:Ag", {{"ReportFormat", "Ag"}}},
      {"totals only", 3, "?Format:To", {{"ReportFormat", "To"}}},
      {"co-payee", 3, "?Format:Co", {{"ReportFormat", "Co"}}},
      {"invoice number", 3, "?Order:N", {{"InvoicePrintOrder", "N"}}},
      {"+ inv date", 3, "?Order:E", {{"InvoicePrintOrder", "E"}}},
      {"- inv date", 3, "?Order:D", {{"InvoicePrintOrder", "D"}}},
      {"numeric", 3, "?VendorOrder:N", {{"CostCodeTo", "N"}}},
      {"landscape", 3, "?Orientation:L", {{"Orientation", "L"}}},
  };
  drv.onOpen("Posted Invoice Analysis", [&](ui::Screen& s) {
    for (const Case& c : cases) {
      drv.onOpen("Inserting a Posted Invoice Analysis", [&](ui::Screen& form) {
        form.type("?APL:ReportTitle", c.title);
        form.choose("?Sheet", c.tab);
        if (c.tab == 1) form.check("?APL:SelectedDates", true);
        if (c.radio) {
          form.press(c.radio);
        } else {
          form.press("?DateType:D");
          form.choose("?APL:LabelFormat", "31-60");
        }
        form.press("?OK");
      });
      s.press("?Insert");
    }
    s.press("?Close");
  });
  BrowseAPAgingLimits();
  APLimitsRecord fresh;
  an::primeAgingFormat(fresh);
  std::map<std::string, APLimitsRecord> saved;
  for (const auto& f : all<APLimitsRecord>("APLimits")) saved[rt::clip(f.ReportTitle.str())] = f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(saved.count(c.title));
    for (const auto& [name, get] : fields) {
      const auto w = c.want.find(name);
      EXPECT_EQ(get(saved[c.title]), w != c.want.end() ? w->second : get(fresh)) << name;
    }
  }
}

}  // namespace
}  // namespace analysis_test

namespace analysis_test {
namespace {

// The form's entry keys: a typed job name found by the job name search (one match taken, several
// offered), the date keys and the calendar, the title's text-case pop-up, and the history key
// bringing a field back from the last saved format.
TEST_F(AgingFormatWindows, JobNameSearchDateKeysTextCaseAndHistory) {
  for (auto [id, name] : {std::pair{"J-100", "Harbor Bridge"}, {"J-200", "North Paving"}, {"J-300", "South Paving"}}) {
    JCHeaderRecord j;
    j.JobID = id;
    j.JobName = name;
    put("JCHeader", j);
  }
  std::string single, chosen, dateByKey, history;
  bool caseMenu = false;
  drv.onOpen("Inserting a Posted Invoice Analysis", [&](ui::Screen& f) {
    f.choose("?Sheet", 2);
    f.choose("?APL:SelectedJobs", 2);   // Range
    f.type("?APL:JobFrom", "bridge");
    single = f.text("?APL:JobFrom");
    drv.answerMenu(2);                  // the second of the two paving jobs
    f.type("?APL:JobTo", "paving");
    chosen = f.text("?APL:JobTo");
    f.choose("?Sheet", 1);
    f.check("?APL:SelectedDates", true);
    f.key("?APL:DateFrom", ui::letterKey('T'));   // today
    dateByKey = f.text("?APL:DateFrom");
    drv.answerMenu(3);                  // ALL CAPS
    f.click("?APL:ReportTitle", 2, 2, ui::CtrlKey | ui::MouseLeft);
    f.type("?APL:ReportTitle", "monday");
    caseMenu = f.text("?APL:ReportTitle") == "MONDAY";
    f.press("?OK");
  });
  GlobalRequest = 1;
  UpdateAPAgingLimits();
  for (const auto& f : drv.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(single, "J-100");
  EXPECT_EQ(chosen, "J-300");
  EXPECT_EQ(dateByKey, rt::clip(rt::format(static_cast<long long>(kToday), "@d01b"))) << dateByKey;
  EXPECT_TRUE(caseMenu);
  suite::GETCASE("DEFReportTitle");   // the case chosen is the program's setting: back as it was for the tests after
  bool offered = false;
  for (const auto& s : drv.shown()) offered |= s.find("ALL CAPS") != std::string::npos;
  EXPECT_TRUE(offered);
  // the case chosen is the user's for every report title: back to the default for the tests after
  suite::GETCASE("DEFReportTitle");

  // a second format: the history key brings back the job of the one saved last
  ui::Driver second;
  second.onOpen("Inserting a Posted Invoice Analysis", [&](ui::Screen& f) {
    f.choose("?Sheet", 2);
    f.choose("?APL:SelectedJobs", 2);
    f.key("?APL:JobFrom", ui::CtrlKey | ui::QuoteKey);
    history = f.text("?APL:JobFrom");
    f.press("?Cancel");
  });
  GlobalRequest = 1;
  UpdateAPAgingLimits();
  for (const auto& f : second.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(history, "J-100");
}

}  // namespace
}  // namespace analysis_test
