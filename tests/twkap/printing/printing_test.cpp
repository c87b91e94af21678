// Printing as it reaches paper: a check run of two checks on laser stock with the MICR line and an
// EFT voucher, then the check register of that run, printed
//   - on a computer without a print service, through the print dialog to PDF files, and
//   - through a private CUPS print service to its PDF printer (the test command starts it).
// What was printed is read back from the PDF files: the pages, each payee and amount, and the MICR
// line, read from the picture of the page as a reader of the bank would. A print that fails says
// why and leaves the run pending, its checks listed; a preview of checks is voided and cannot be
// printed, whoever asks.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "command.h"
#include "smtp_responder.h"
#include "report/micr.h"
#include "report/output.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "twkap/check_layouts/windows/layout_frame.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/check_register/windows/check_register_windows.h"
#include "twkap/checks/windows/check_windows.h"
#include "ui/services.h"
#include "window_fixture.h"

namespace checks_test {
namespace {

namespace fs = std::filesystem;

// ---- reading a printed MICR line back ----------------------------------------------------------

constexpr int kDpi = 300;

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // The share of inked dots in the square of `half` dots around (x, y).
  double ink(double x, double y, int half = 2) const {
    int inked = 0, all = 0;
    for (int yy = int(y) - half; yy <= int(y) + half; ++yy)
      for (int xx = int(x) - half; xx <= int(x) + half; ++xx) {
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
        ++all;
        inked += px[size_t(yy) * size_t(w) + size_t(xx)] < 128;
      }
    return all ? double(inked) / all : 0;
  }
};

// Page `page` of a PDF as a grey picture at kDpi (pdftoppm).
Picture render(const std::string& pdf, int page) {
  const std::string out = (fs::temp_directory_path() / ("twk-micr-" + std::to_string(::getpid()))).string();
  twk_test::commandOutput("pdftoppm -r " + std::to_string(kDpi) + " -gray -f " + std::to_string(page) + " -l " +
                          std::to_string(page) + " -singlefile '" + pdf + "' '" + out + "'");
  Picture p;
  std::ifstream in(out + ".pgm", std::ios::binary);
  std::string magic;
  int maxv = 0;
  in >> magic >> p.w >> p.h >> maxv;
  in.get();
  if (magic != "P5" || p.w <= 0 || p.h <= 0) return {};
  p.px.resize(size_t(p.w) * size_t(p.h));
  in.read(reinterpret_cast<char*>(p.px.data()), std::streamsize(p.px.size()));
  fs::remove(out + ".pgm");
  return p;
}

// [column][row] of the 7 x 9 grid at the right of a character's position: a character is drawn
// against the right edge of its position, so a narrow one is shifted right in the grid.
using Mask = std::array<std::array<bool, 9>, 7>;
Mask maskOf(char32_t c) {
  Mask m{};
  const int shift = c ? 7 - report::micr::width(c) : 0;
  for (const auto& cell : report::micr::glyph(c))
    for (int x = cell.col + shift; x < cell.col + shift + cell.cols && x < 7; ++x)
      for (int y = cell.row; y < cell.row + cell.rows && y < 9; ++y) m[size_t(x)][size_t(y)] = true;
  return m;
}

// How many of a character's 63 cells agree with the picture, the character's left edge at x, its
// top at y (mils).
int agreement(const Picture& p, const Mask& m, double x, double y) {
  int same = 0;
  for (int cx = 0; cx < 7; ++cx)
    for (int cy = 0; cy < 9; ++cy) {
      const double px = (x + (cx + 0.5) * report::micr::kGrid) * kDpi / 1000.0;
      const double py = (y + (cy + 0.5) * report::micr::kGrid) * kDpi / 1000.0;
      same += (p.ink(px, py, 1) > 0.5) == m[size_t(cx)][size_t(cy)];
    }
  return same;
}

// The MICR line printed where `line` (a page file's MICR record) puts it, read back from the picture:
// the place is found within a quarter inch, then each character is the E-13B character whose cells
// the picture inks. Answers the characters as the record writes them ("0"-"9", "A"-"D", blanks).
std::string readMicr(const Picture& p, const report::Record& line) {
  const std::u32string want = report::micr::decode(line.text);
  const double left = line.x + report::micr::kPitch - 7 * report::micr::kGrid;
  std::vector<Mask> masks;
  for (char32_t c : want) masks.push_back(maskOf(report::micr::normalise(c)));
  int best = -1;
  double bx = 0, by = 0;
  for (int dy = -250; dy <= 250; dy += 4)
    for (int dx = -250; dx <= 250; dx += 4) {
      int score = 0;
      for (size_t i = 0; i < want.size(); ++i) score += agreement(p, masks[i], left + dx + double(i) * report::micr::kPitch, line.y + dy);
      if (score > best) best = score, bx = dx, by = dy;
    }
  const std::u32string alphabet = U"0123456789ABCD";
  std::string read;
  for (size_t i = 0; i < want.size(); ++i) {
    const double x = left + bx + double(i) * report::micr::kPitch, y = line.y + by;
    char chosen = ' ';
    int top = agreement(p, maskOf(0), x, y);  // a blank agrees where nothing is inked
    for (char32_t c : alphabet) {
      const int a = agreement(p, maskOf(report::micr::normalise(c)), x, y);
      if (a > top) top = a, chosen = char(c);
    }
    read += chosen;
  }
  return read;
}

// ---- the run ----------------------------------------------------------------------------------------

int pagesOf(const std::string& pdf) {
  const std::string info = twk_test::commandOutput("pdfinfo '" + pdf + "'");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// The company of the check windows, printing on laser stock with the full face and the MICR line,
// with two checks and an EFT voucher to pay.
class PrintingPaths : public CheckWindows {
 protected:
  void SetUp() override {
    CheckWindows::SetUp();
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckFormat = "Magnetic"; });
    update<GLBankRecord>("GLBank", [](GLBankRecord& b) { return b.Account.str() == "1000"; }, [](GLBankRecord& b) {
      b.BankLine1 = "First Quarry Bank";
      b.ABARouting = "123456780";
    });
    // entered, posted and selected; a failed print is seen to post nothing after them
    selected({.vendor = 1}, {{40000}});
    selected({.vendor = 2}, {{25050}});
    selected({.vendor = 3}, {{7000}}, pay::Eft);
    openingBalances();
    ledgerRows_ = all<GLTransRecord>("GLTrans").size();
    PreviewChecks = 0;
    GLO.PrintPreview = 0;
    GLO.PreviewZoom = 0;
    DataPath = dir_.string();
    ui::setCurrentPrinter("");
    // The MICR line of every page printed, as its page file holds it.
    twkap::check_layouts::setPageObserver([this](const std::vector<std::string>& pages) {
      for (const auto& f : pages) {
        const report::Page page = report::readPage(f);
        report::Record micr;
        for (const auto& r : page.records)
          if (r.kind == report::RecordKind::Micr) micr = r;
        micrLines_.push_back(micr);
      }
    });
  }
  void TearDown() override {
    twkap::check_layouts::setPageObserver({});
    report::setPreviewHook({});
    ui::setCurrentPrinter("");
    CheckWindows::TearDown();
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // The check register of the run: a format of account 1000, run by its id.
  void printRegister() {
    GLLimitsRecord f;
    twkap::check_register::PrimeFormat(f);
    f.ReportTitle = "Check run";
    std::string error;
    ASSERT_TRUE(twkap::check_register::SaveFormat(f, error)) << error;
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.onOpen("Printing Report", [](ui::Screen&) {});
    ReportFilter = std::to_string(f.LimitID);
    twkap::PrintAPCkRegister();
  }
  // What the checks, the voucher and the register printed: pages, payees, amounts, MICR lines.
  void expectPrinted(const std::string& checks, const std::string& vouchers, const std::string& reg) {
    ASSERT_EQ(pagesOf(checks), 2) << checks;
    const std::string text = twk_test::pdfText(checks);
    for (const char* want : {"Vendor 1", "400.00", "Vendor 2", "250.50", "First Quarry Bank"})
      EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(text.find("Vendor 3"), std::string::npos) << "the voucher's payee is not on a check";
    // The MICR line of each check reads back as the check's number, the routing and the account.
    ASSERT_GE(micrLines_.size(), 2u);
    for (int page = 1; page <= 2; ++page) {
      const report::Record& line = micrLines_[size_t(page - 1)];
      const std::string number = page == 1 ? "001001" : "001002";
      EXPECT_EQ(line.text, report::micr::layoutCodeLine("C" + number + "C A123456780A55501234C").characters);
      EXPECT_EQ(readMicr(render(checks, page), line), line.text) << checks << " page " << page;
    }
    ASSERT_EQ(pagesOf(vouchers), 1) << vouchers;
    const std::string voucher = twk_test::pdfText(vouchers);
    for (const char* want : {"Vendor 3", "70.00", "Non-Negotiable"})
      EXPECT_NE(voucher.find(want), std::string::npos) << want << "\n" << voucher;
    EXPECT_GE(pagesOf(reg), 1) << reg;
    const std::string listing = twk_test::pdfText(reg);
    for (const char* want : {"Check Register", "Vendor 1", "400.00", "Vendor 2", "250.50", "Vendor 3", "70.00"})
      EXPECT_NE(listing.find(want), std::string::npos) << want << "\n" << listing;
  }
  void expectPosted() {
    EXPECT_EQ(postedCheckNumbers(), (std::set<std::string>{"1001", "1002", "EFT5001"}));
    for (const auto& p : ledgerProblems()) ADD_FAILURE() << p;
  }
  void expectPending(ui::Screen& s) {
    EXPECT_EQ(s.rows("?LIST1").size(), 3u) << "the checks are listed again";
    for (const auto& p : payments()) EXPECT_NE(p.Posted, 1);
  }
  std::vector<report::Record> micrLines_;
  size_t ledgerRows_ = 0;   // the ledger before the run
};

// The voucher pass prints on blank paper with its own number.
void blankVouchers(ui::Screen& v) {
  v.choose("?VOUCHERPAPER", 2);
  v.type("?VOUCHERNUMBER", "5001");
  v.press("?CONTINUE");
}

using NoPrintService = PrintingPaths;

TEST_F(NoPrintService, TheRunTheVoucherAndTheRegisterPrintToPdfFilesThroughThePrintDialog) {
  EXPECT_TRUE(report::printerNames().empty()) << "this computer has no print service";
  const std::string checks = file("printed checks.pdf"), vouchers = file("printed vouchers.pdf"), reg = file("register.pdf");
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Printing Report", [](ui::Screen&) {});
    drv.answerPrintToFile(checks);  // no printer: the print dialog asks, "Print to File (PDF)"
    drv.onOpen("Electronic Funds Transfer Vouchers", blankVouchers);
    drv.onOpen("Printing Report", [](ui::Screen&) {});
    drv.answerPrintToFile(vouchers);
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);  // "3 check(s) posted in journal ..."
    s.press("?OKBUTTON");
  });
  CheckOptions();
  expectPosted();
  // The register, previewed and printed from the previewer to a file through its print dialog.
  GLO.PrintPreview = 1;
  drv.answer(std::string("Print"));
  drv.answerPrintToFile(reg);
  printRegister();
  expectPrinted(checks, vouchers, reg);
}

TEST_F(NoPrintService, APrintThatFailsSaysWhyAndLeavesTheRunPendingAndListed) {
  // The company's check printer is not there; then no printer at all and the dialog cancelled.
  update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) { s.CheckPrinter = "Vault Laser"; });
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Printing Report", [](ui::Screen&) {});
    drv.answer(1);  // why it failed
    s.press("?OKBUTTON");
    expectPending(s);
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& sys) { sys.CheckPrinter = ""; });
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Printing Report", [](ui::Screen&) {});
    drv.answerPrinter("");  // the print dialog cancelled
    s.press("?OKBUTTON");
    expectPending(s);
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  bool told = false;
  for (const auto& m : drv.shown())
    if (m.rfind("message|Check Printing|", 0) == 0) {
      told = true;
      EXPECT_NE(m.find("The printer Vault Laser is not available"), std::string::npos) << m;
      EXPECT_NE(m.find("Nothing was recorded or posted"), std::string::npos) << m;
    }
  EXPECT_TRUE(told);
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
  EXPECT_EQ(all<GLTransRecord>("GLTrans").size(), ledgerRows_) << "only the invoices' postings";
}

// Real checks shown in the previewer (the user's Preview Checks setting) and closed without Print
// reached no printer: the run says so and asks whether they printed; No and Undo leave it pending
// with no number spent.
TEST_F(NoPrintService, ChecksClosedInThePreviewerArePostedOnlyOnTheUsersWord) {
  PreviewChecks = 1;
  int previews = 0;
  report::setPreviewHook([&](report::PreviewControl& p) {
    ++previews;
    p.press("Close");
  });
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) { v.press("?CONTINUE"); });
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);   // "The checks were shown but not sent to a printer or a file."
    drv.answer(2);   // "Did all checks print properly?" No
    drv.onOpen("Reprint Checks", [](ui::Screen& r) { r.press("?CANCEL"); });   // Undo Check Run
    s.press("?OKBUTTON");
    expectPending(s);
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  PreviewChecks = 0;
  EXPECT_EQ(previews, 2) << "the checks and the voucher were shown";
  bool said = false;
  for (const auto& m : drv.shown()) said |= m.find("The checks were shown but not sent to a printer or a file.") != std::string::npos;
  EXPECT_TRUE(said);
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
  EXPECT_EQ(nextCheckNumber(), 1001) << "nothing reached paper: no number is spent";
  EXPECT_EQ(all<GLTransRecord>("GLTrans").size(), ledgerRows_) << "nothing posted";
}

// A preview of checks, by a user who may not print them: voided, without MICR line or bank numbers,
// no way to print it from the previewer; its PDF is the voided preview.
TEST_F(NoPrintService, APreviewOfChecksIsVoidAndCannotBePrinted) {
  UserID = "NOP";
  const std::string pdf = file("preview.pdf");
  std::vector<std::string> captions;
  int pages = 0;
  bool printRefused = false;
  report::setPreviewHook([&](report::PreviewControl& p) {
    if (!pages) {
      captions = p.buttonCaptions();
      pages = p.pageCount();
      try {
        p.press("Print");
      } catch (const std::out_of_range&) {
        printRefused = true;
      }
      p.press("Generate PDF File");
    } else {
      p.press("Close");
    }
  });
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answerFile(pdf);            // "PDF File Name and Location"
    drv.answer(std::string("&No"));  // "View PDF?"
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    drv.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) { v.press("?CONTINUE"); });
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);  // "The checks were previewed; nothing was printed, recorded or posted."
    s.press("?PREVIEW");
    expectPending(s);
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  EXPECT_TRUE(printRefused) << "the previewer of a preview has no Print button";
  EXPECT_EQ(captions, (std::vector<std::string>{"Email Report (pdf)", "Generate PDF File", "Close"}));
  EXPECT_EQ(pages, 2);
  // Every page carries the mark and no MICR line.
  ASSERT_EQ(micrLines_.size(), 3u);
  for (const auto& m : micrLines_) EXPECT_EQ(m.kind, report::RecordKind::End) << "a MICR line on a preview: " << m.text;
  const std::string text = twk_test::pdfText(pdf);
  EXPECT_EQ(pagesOf(pdf), 2);
  for (const char* want : {"VOID \u2014 PREVIEW", "Vendor 1", "400.00", "First Quarry Bank"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  for (const char* secret : {"123456780", "55501234"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
}

// "Email Report (pdf)" in the previewer of a check preview: the voided preview arrives at the mail
// server as the message's PDF, and the run stays pending with its checks listed, as the program says.
TEST_F(NoPrintService, APreviewOfChecksIsMailedAsItsPdf) {
  twk_test::SmtpResponder smtp;
  smtp.Serve();
  const fs::path config = dir_ / "config";
  fs::create_directories(config / "twkap");
  std::ofstream(config / "twkap" / "mail.conf") << "server=127.0.0.1\nport=" << smtp.port()
                                                << "\ntls=none\nfrom=ap@example.com\n";
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string oldXdg = xdg ? xdg : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  UserID = "NOP";
  int previews = 0;
  report::setPreviewHook([&](report::PreviewControl& p) { p.press(++previews == 1 ? "Email Report (pdf)" : "Close"); });
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    drv.onOpen("Email Report", [](ui::Screen& m) {
      m.type("?ToAddress", "owner@example.com").type("?ToName", "Owner").press("?OK");
    });
    drv.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) { v.press("?CONTINUE"); });
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);  // "The checks were previewed; nothing was printed, recorded or posted."
    s.press("?PREVIEW");
    expectPending(s);
    s.press("?CANCELBUTTON");
  });
  CheckOptions();
  if (xdg) ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  const std::string msg = smtp.Message();
  ASSERT_FALSE(msg.empty()) << "no message reached the mail server";
  EXPECT_NE(msg.find("owner@example.com"), std::string::npos);
  EXPECT_NE(msg.find("application/pdf"), std::string::npos);
  EXPECT_NE(msg.find("Check Preview.pdf"), std::string::npos) << "the attachment keeps the preview's name";
  // the attached file, decoded: the voided preview of both checks, without the bank's numbers
  const size_t start = msg.find("JVBERi0");  // "%PDF-" in base64
  ASSERT_NE(start, std::string::npos) << "the PDF itself is attached";
  std::string encoded;
  for (size_t i = start; i < msg.size() && msg[i] != '-'; ++i)
    if (std::isalnum(static_cast<unsigned char>(msg[i])) || msg[i] == '+' || msg[i] == '/' || msg[i] == '=') encoded += msg[i];
  std::ofstream(file("mailed.b64")) << encoded;
  const std::string pdf = file("mailed.pdf");
  twk_test::commandOutput("base64 -d '" + file("mailed.b64") + "' > '" + pdf + "'");
  EXPECT_EQ(pagesOf(pdf), 2);
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"VOID \u2014 PREVIEW", "Vendor 1", "400.00"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("55501234"), std::string::npos) << "no account number in a mailed preview";
  for (const auto& p : payments()) EXPECT_EQ(p.Posted, 0);
  bool told = false;
  for (const auto& shown : drv.shown()) told = told || shown.find("nothing was printed, recorded or posted") != std::string::npos;
  EXPECT_TRUE(told) << "the user is told the run is still pending";
}

// ---- through the private print service --------------------------------------------------------------

// The service's settings, from the file its start wrote (scripts/cups_server.sh).
std::map<std::string, std::string> printService() {
  std::map<std::string, std::string> out;
  const char* dir = std::getenv("TWK_TEST_PRINT_SERVICE_DIR");
  if (!dir) return out;
  std::ifstream in(std::string(dir) + "/env");
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string v = line.substr(eq + 1);
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
    out[line.substr(0, eq)] = v;
  }
  return out;
}

// The job files ("TITLE-job_N.pdf") in the printer's folder now.
std::set<std::string> jobFiles(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path().string());
  return out;
}

// The PDF files the printer has written, by job, other than those of `before` (jobs printed before
// the test, by an earlier run on the same print service): waits until `count` are there and
// finished (the print service works in processes of its own, so its folder is looked at until then;
// a busy machine may take long over it, a print service that never writes them is given up after
// four minutes).
std::vector<std::string> printedFiles(const std::string& folder, size_t count, const std::set<std::string>& before) {
  std::map<int, std::string> byJob;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  while (std::chrono::steady_clock::now() < until) {
    byJob.clear();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
      // "TITLE-job_N.pdf", written once the job is through
      const std::string name = e.path().filename().string();
      const size_t job = name.rfind("-job_");
      if (e.path().extension() != ".pdf" || job == std::string::npos || before.count(e.path().string())) continue;
      byJob[std::atoi(name.c_str() + job + 5)] = e.path().string();
    }
    bool complete = byJob.size() >= count;
    for (const auto& [job, f] : byJob) complete = complete && pagesOf(f) > 0;
    if (complete) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::vector<std::string> files;
  for (const auto& [job, f] : byJob) files.push_back(f);
  return files;
}

using PrintService = PrintingPaths;

TEST_F(PrintService, TheRunTheVoucherAndTheRegisterPrintOnThePrintServicesPrinter) {
  // the test command starts the service for this program (a ctest fixture); run by hand, without
  // it, there is no service to print on
  if (!std::getenv("TWK_TEST_PRINT_SERVICE_DIR")) GTEST_SKIP() << "run through ctest, which starts the private print service";
  const auto service = printService();
  if (service.count("TWK_CUPS_SKIP")) GTEST_SKIP() << service.at("TWK_CUPS_SKIP");
  ASSERT_TRUE(service.count("TWK_CUPS_PRINTER")) << "the print service did not start";
  const std::string printer = service.at("TWK_CUPS_PRINTER"), out = service.at("TWK_CUPS_OUT");
  const auto names = report::printerNames();
  EXPECT_NE(std::find(names.begin(), names.end(), printer), names.end()) << "Print Setup lists the service's printer";
  const std::set<std::string> earlier = jobFiles(out);
  drv.onOpen("Check Printing", [&](ui::Screen& s) {
    drv.answerPrinter(printer);  // Print Setup: the print service's printer
    drv.onOpen("Switch to Check Stock!", [&](ui::Screen& p) {
      p.press("?BUTTON1");
      p.press("?CONTINUE");
    });
    drv.onOpen("Printing Report", [](ui::Screen&) {});
    drv.onOpen("Electronic Funds Transfer Vouchers", blankVouchers);
    drv.onOpen("Printing Report", [](ui::Screen&) {});
    drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?CONTINUE"); });
    drv.answer(1);  // posted
    s.press("?OKBUTTON");
  });
  CheckOptions();
  expectPosted();
  EXPECT_EQ(ui::currentPrinter(), printer);
  printRegister();  // straight to the current printer
  const auto files = printedFiles(out, 3, earlier);
  ASSERT_EQ(files.size(), 3u) << twk_test::commandOutput("cat '" + std::string(std::getenv("TWK_TEST_PRINT_SERVICE_DIR")) +
                                                          "/log/error_log'");
  expectPrinted(files[0], files[1], files[2]);
}

}  // namespace
}  // namespace checks_test
