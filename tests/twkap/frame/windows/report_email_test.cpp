// The report's e-mail path: the PDF goes to a small SMTP responder on the loopback address.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "report/pagefile.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/report_strings.h"
#include "twkap/shared/globals.h"
#include "ui/driver.h"
#include "smtp_responder.h"
#include "text_page.h"

namespace twkap {
namespace {

namespace fs = std::filesystem;

using twk_test::SmtpResponder;

// A two-page report; WritePdf can be made to fail.
class MailedReport : public StandardReportHost {
 public:
  MailedReport(fs::path dir, bool pdfFails) : dir_(std::move(dir)), pdfFails_(pdfFails) {}
  std::string ProcedureName() const override { return "PrintAPMailTest"; }
  std::string PrimaryFileName() const override { return "APVendor"; }
  long RecordsToProcess() override { return 2; }
  long PrimaryRecordCount() override { return 2; }
  bool OpenView() override { return true; }
  ReadResult NextRecord(long&) override { return read_ < 2 ? (++read_, ReadResult::Record) : ReadResult::End; }
  void OpenReport() override {}
  void PrintRecord() override {
    const int n = int(pages_.size()) + 1;
    pages_.push_back((dir_ / ("m" + std::to_string(n) + ".page")).string());
    frame_test::writeTextPage(pages_.back(), n, {"Mailed page " + std::to_string(n)});
  }
  void EndReport() override {}
  std::vector<std::string> Pages() override { return pages_; }
  std::string DefaultPdfName() const override { return (dir_ / "Mailed Report.pdf").string(); }
  std::string EmailText() const override { return "The report you asked for."; }
  bool WritePdf(const std::vector<std::string>& pages, const std::string& fileName, bool view) override {
    written_ = fileName;
    return pdfFails_ ? false : StandardReportHost::WritePdf(pages, fileName, view);
  }
  std::string written_;

 private:
  fs::path dir_;
  bool pdfFails_;
  long read_ = 0;
  std::vector<std::string> pages_;
};

class ReportEmailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(PrivateTempFolder()) /
          ("mail_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir / "twkap");
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) oldXdg = x, hadXdg = true;
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    std::ofstream(dir / "twkap" / "mail.conf") << "server=127.0.0.1\nport=" << smtp.port()
                                               << "\ntls=none\nfrom=ap@example.com\n";
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 0;
    MM.ToAddress = "owner@example.com";
    MM.ToName = "Owner";
    MM.Subject = "Vendor report";
  }
  void TearDown() override {
    if (hadXdg) ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir);
  }
  // Runs the report and chooses "Email Report (pdf)" in the preview.
  int RunMailed(MailedReport& r, ui::Driver& driver, std::function<void(ui::Screen&)> recipient = {}) {
    driver.onOpen("Generating Report", [](ui::Screen&) {});
    driver.answer(std::string("Email Report (pdf)"));
    driver.onOpen("Please Wait...", [](ui::Screen&) {});
    if (recipient) driver.onOpen("Email Report", recipient);
    return RunReport(r);
  }
  fs::path dir;
  SmtpResponder smtp;
  std::string oldXdg;
  bool hadXdg = false;
};

TEST_F(ReportEmailTest, TheMessageCarriesThePdfAndTheFileIsRemoved) {
  smtp.Serve();
  ui::Driver driver;
  MailedReport r(dir, false);
  EXPECT_EQ(RunMailed(r, driver,
                      [&driver](ui::Screen& s) {
                        driver.answer(std::string("OK"));  // "Please enter a valid email address." 
                        EXPECT_EQ(s.text("?ToAddress"), "owner@example.com") << "offered from MM:ToAddress";
                        EXPECT_EQ(s.text("?Message"), "The report you asked for.");
                        s.type("?ToAddress", "not an address").press("?OK");  // refused: the window stays
                        s.type("?ToAddress", "buyer@example.com").type("?ToName", "Buyer").press("?OK");
                      }),
            ReportRun::Completed);
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_EQ(driver.pendingHandlers(), 0);
  const std::string msg = smtp.Message();
  EXPECT_NE(msg.find("buyer@example.com"), std::string::npos);
  EXPECT_EQ(msg.find("owner@example.com"), std::string::npos);
  EXPECT_NE(msg.find("Vendor report"), std::string::npos);
  // The text part is base64: "The report you asked for." begins "VGhlIHJlcG9ydCB5b3Ug".
  EXPECT_NE(msg.find("VGhlIHJlcG9ydCB5b3Ug"), std::string::npos) << "the message has its body";
  EXPECT_NE(msg.find("application/pdf"), std::string::npos);
  EXPECT_NE(msg.find("JVBERi0"), std::string::npos);  // "%PDF-" in base64: the file itself
  // Written in the private temporary folder, never beside the data, and gone once sent.
  EXPECT_EQ(fs::path(r.written_).parent_path(), fs::path(PrivateTempFolder()));
  EXPECT_FALSE(fs::exists(r.written_));
  EXPECT_FALSE(fs::exists(dir / "Mailed Report.pdf"));
}

TEST_F(ReportEmailTest, CancelledRecipientSendsNothing) {
  ui::Driver driver;
  MailedReport r(dir, false);
  RunMailed(r, driver, [](ui::Screen& s) { s.press("?Cancel"); });
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_FALSE(smtp.Knocked());
  EXPECT_FALSE(fs::exists(r.written_)) << "the private PDF is removed all the same";
}

TEST_F(ReportEmailTest, CancelInThePleaseWaitWindowWritesNoPdf) {
  ui::Driver driver;
  MailedReport r(dir, false);
  driver.onOpen("Generating Report", [](ui::Screen&) {});
  driver.answer(std::string("Email Report (pdf)"));
  driver.onOpen("Please Wait...", [&driver](ui::Screen& s) {
    driver.answer(std::string("&No"));  // "Do you wish to Cancel the PDF Generation?" No: it goes on
    s.press("?CANCEL");
    driver.answer(std::string("&Yes"));
    s.press("?CANCEL");
    driver.answer(std::string("OK"));  // "The PDF file was not written."
  });
  RunReport(r);
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  EXPECT_FALSE(r.written_.empty());
  EXPECT_FALSE(fs::exists(r.written_));
  EXPECT_FALSE(smtp.Knocked());
}

TEST_F(ReportEmailTest, APdfThatWasNotWrittenIsNotMailed) {
  ui::Driver driver;
  MailedReport r(dir, true);
  RunMailed(r, driver);
  EXPECT_FALSE(r.written_.empty());
  EXPECT_FALSE(smtp.Knocked());
}

}  // namespace
}  // namespace twkap

namespace twkap {
namespace {

// Before any mail server is entered: the report is not sent, the user is told where the settings
// are entered before writing a message, and the private PDF goes.
TEST_F(ReportEmailTest, WithoutMailSettingsTheUserIsSentToThem) {
  fs::remove(dir / "twkap" / "mail.conf");
  ui::Driver driver;
  MailedReport r(dir, false);
  driver.onOpen("Generating Report", [](ui::Screen&) {});
  driver.answer(std::string("Email Report (pdf)"));
  driver.onOpen("Please Wait...", [](ui::Screen&) {});
  driver.answer(std::string("OK"));   // no "Email Report" window opens: the user is told where to go
  RunReport(r);
  for (const auto& f : driver.failures()) ADD_FAILURE() << f;
  bool told = false;
  for (const auto& s : driver.shown())
    told = told || (s.find("The report was not sent.") != std::string::npos && s.find("Company \u2192 Mail Settings") != std::string::npos);
  EXPECT_TRUE(told);
  EXPECT_FALSE(smtp.Knocked());
  EXPECT_FALSE(fs::exists(r.written_));
}

}  // namespace
}  // namespace twkap
