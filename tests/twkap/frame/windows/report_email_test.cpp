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
#include "text_page.h"

namespace twkap {
namespace {

namespace fs = std::filesystem;

// Answers one SMTP conversation on 127.0.0.1 and keeps the message it was given.
class SmtpResponder {
 public:
  SmtpResponder() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, 1) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("no loopback socket");
    port_ = ntohs(a.sin_port);
  }
  ~SmtpResponder() {
    if (worker_.joinable()) worker_.join();
    ::close(listen_);
  }
  int port() const { return port_; }
  // Serves the next connection in the background.
  void Serve() {
    worker_ = std::thread([this] {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) return;
      const int c = ::accept(listen_, nullptr, nullptr);
      if (c < 0) return;
      Talk(c);
      ::close(c);
    });
  }
  // The message received (after the run; waits for the conversation to end).
  std::string Message() {
    if (worker_.joinable()) worker_.join();
    return data_;
  }
  // Whether anybody connected without being served.
  bool Knocked() const {
    pollfd p{listen_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

 private:
  void Talk(int c) {
    auto say = [c](const std::string& s) { return ::send(c, s.data(), s.size(), MSG_NOSIGNAL) > 0; };
    std::string in;
    bool inData = false;
    say("220 localhost ready\r\n");
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.append(buf, size_t(n));
      for (;;) {
        if (inData) {
          const size_t end = in.find("\r\n.\r\n");
          if (end == std::string::npos) break;
          data_ = in.substr(0, end);
          in.erase(0, end + 5);
          inData = false;
          say("250 queued\r\n");
          continue;
        }
        const size_t eol = in.find("\r\n");
        if (eol == std::string::npos) break;
        const std::string line = in.substr(0, eol);
        in.erase(0, eol + 2);
        const std::string verb = line.substr(0, 4);
        if (verb == "EHLO" || verb == "HELO") say("250 localhost\r\n");
        else if (verb == "DATA") inData = true, say("354 go on\r\n");
        else if (verb == "QUIT") { say("221 bye\r\n"); return; }
        else say("250 ok\r\n");
      }
    }
  }
  int listen_ = -1;
  int port_ = 0;
  std::thread worker_;
  std::string data_;
};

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
