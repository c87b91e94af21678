// A user's own values set in Company, Users on a company made by the host (no demo), and read where
// the program uses them: the middle initial in the 1099 filing's contact, the report font and size
// on a printed vendor list, the e-mail text and signature under an e-mailed report; a company file
// whose users were saved before the record had a middle initial opens with the initial blank.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "admin_windows.h"
#include "command.h"
#include "company_builder.h"
#include "host_company.h"
#include "report/pagefile.h"
#include "report/report.h"
#include "twkap/form1099/windows/form1099_windows.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"

namespace {

using namespace twkap;

// The report host's own e-mail text, as every report e-mailed from its preview carries it.
struct MailedReport : StandardReportHost {
  std::string text() const { return EmailText(); }
  std::string ProcedureName() const override { return "MailedReport"; }
  std::string PrimaryFileName() const override { return "UserFile"; }
  long RecordsToProcess() override { return 0; }
  long PrimaryRecordCount() override { return 0; }
  bool OpenView() override { return false; }
  ReadResult NextRecord(long&) override { return ReadResult::End; }
  void OpenReport() override {}
  void PrintRecord() override {}
  void EndReport() override {}
  std::vector<std::string> Pages() override { return {}; }
};

class UserValues : public cycle_test::HostCompany {
 protected:
  UserValues() : HostCompany("twk-user-values-", "user-values-pass-1") {}
  void TearDown() override {
    report::setPageObserver(nullptr);
    HostCompany::TearDown();
  }
  // Company, Users: `fill` sets the entries of the highlighted user (the administrator), then Save;
  // answers the window's message.
  std::string users(const std::function<void(host::UsersWindow&)>& fill) {
    std::string said = "the window never opened";
    QTimer::singleShot(0, main_.get(), [&] {
      auto* w = main_->findChild<host::UsersWindow*>();
      if (!w) return;
      fill(*w);
      w->saveCurrent();
      said = w->findChild<QLabel*>("message")->text().toStdString();
      w->reject();
    });
    choose("HostUsers");
    return said;
  }
  // The contact the 1099 filing window proposes.
  std::string filingContact() {
    std::string contact;
    drv_.onOpen("Electronic 1099", [&](ui::Screen& e) {
      contact = e.text("?ContactName");
      e.press("?Cancel");
    });
    MagneticMediaDialog();
    return contact;
  }
};

TEST_F(UserValues, TheMiddleInitialAndMailTextAreSavedAndUsed) {
  EXPECT_EQ(filingContact(), "Ann Admin") << "no initial: first name, one blank, last name";
  EXPECT_EQ(MailedReport().text(), "The report is attached as a PDF file.");
  EXPECT_EQ(users([](host::UsersWindow& w) {
              w.findChild<QLineEdit*>("middleInitial")->setText("q");
              w.findChild<QPlainTextEdit*>("emailText")->setPlainText("Here is this month's report.");
              w.findChild<QPlainTextEdit*>("emailSignature")->setPlainText("Ann Admin\nQuarry Road Builders");
            }),
            "The user ADM is saved.");
  EXPECT_EQ(filingContact(), "Ann Q. Admin");
  EXPECT_EQ(MailedReport().text(), "Here is this month's report.\n\nAnn Admin\nQuarry Road Builders");
  // the window shows what was saved when it opens again
  std::string initial, signature;
  users([&](host::UsersWindow& w) {
    initial = w.findChild<QLineEdit*>("middleInitial")->text().toStdString();
    signature = w.findChild<QPlainTextEdit*>("emailSignature")->toPlainText().toStdString();
  });
  EXPECT_EQ(initial, "Q");
  EXPECT_EQ(signature, "Ann Admin\nQuarry Road Builders");
  // an initial that is no letter is refused, and nothing changes
  EXPECT_EQ(users([](host::UsersWindow& w) { w.findChild<QLineEdit*>("middleInitial")->setText("7"); }),
            "The middle initial is one letter.");
  EXPECT_EQ(filingContact(), "Ann Q. Admin");
}

TEST_F(UserValues, TheReportFontSetForTheUserIsTheListsFont) {
  twk_test::CompanyBuilder builder;
  ASSERT_TRUE(builder.saveVendor(10, [](APVendorRecord& v) { v.VendorName = "Coastal Office Supply"; }));
  auto print = [&](const std::string& name) {
    std::vector<report::Page> pages;
    report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
      for (const auto& file : files) pages.push_back(report::readPage(file));
    });
    drv_.onOpen("Vendor Listings", [&](ui::Screen& s) {
      s.select("?Browse:1", cycle_test::rowTitled(s, "Vendor Names"));
      drv_.onOpen("Generating Report", [](ui::Screen&) {});
      drv_.answer(std::string("Generate PDF File"));
      drv_.answerFile((folder_ / name).string());
      drv_.answer(std::string("&No"));
      drv_.onOpen("Please Wait...", [](ui::Screen&) {});
      s.press("?Print");
      s.press("?Close");
    });
    choose("BrowseAPVendorListLimits");
    report::setPageObserver(nullptr);
    report::FontSpec font;
    for (const auto& page : pages)
      for (const auto& r : page.records)
        if (r.kind == report::RecordKind::Text && r.text == "Coastal Office Supply") font = page.fonts.at(r.font);
    return font;
  };
  const report::FontSpec designed = print("designed.pdf");
  ASSERT_FALSE(designed.name.empty()) << "the vendor's name is not on the list";
  EXPECT_NE(designed.name, "Liberation Mono");
  EXPECT_EQ(users([](host::UsersWindow& w) {
              w.findChild<QComboBox*>("reportFont")->setCurrentText("Liberation Mono");
              auto* size = w.findChild<QComboBox*>("reportFontSize");
              size->setCurrentIndex(size->findData(7));
            }),
            "The user ADM is saved.");
  const report::FontSpec users = print("users.pdf");
  EXPECT_EQ(users.name, "Liberation Mono");
  if (designed.centiPoints == 800) {
    EXPECT_EQ(users.centiPoints, 700u) << "the small print takes the user's size";
  }
  // "(standard)" gives the designed font back
  this->users([](host::UsersWindow& w) {
    w.findChild<QComboBox*>("reportFont")->setCurrentIndex(0);
    w.findChild<QComboBox*>("reportFontSize")->setCurrentIndex(0);
  });
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"UserFile\" WHERE \"ReportFont\" = '' AND \"ReportFontSize\" = 0"), 1);
  EXPECT_EQ(print("again.pdf").name, designed.name);
}

}  // namespace
