// A company with its settings record and a check run of a few print records, and the words of a
// pass PDF with their places on the page (pdftotext's bounding boxes, in thousandths of an inch).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "db/file.h"
#include "rt/datetime.h"
#include "twkap/checks/check_run_state.h"
#include "twkap/checks/windows/check_layouts.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace layouts_test {

using namespace twkap;

inline rt::Decimal money(long long cents) { return rt::Decimal::fromScaled(cents, 2); }

struct Word {
  int page;
  double x, y;  // top-left corner, mils from the page's top-left corner
  std::string text;
};

// The words of a PDF, page by page (pages from 1).
inline std::vector<Word> pdfWords(const std::string& pdf) {
  const std::string html = twk_test::commandOutput("pdftotext -bbox '" + pdf + "' -");
  std::vector<Word> out;
  int page = 0;
  std::regex pageRe("<page "), wordRe(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
  std::istringstream in(html);
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, pageRe)) ++page;
    std::smatch m;
    if (std::regex_search(line, m, wordRe))
      out.push_back({page, std::stod(m[1]) * 1000 / 72, std::stod(m[2]) * 1000 / 72, m[3]});
  }
  return out;
}

inline int pageCount(const std::string& pdf) {
  const std::string info = twk_test::commandOutput("pdfinfo '" + pdf + "'");
  std::smatch m;
  std::regex re(R"(Pages:\s+(\d+))");
  return std::regex_search(info, m, re) ? std::stoi(m[1]) : -1;
}

// The first word equal to `text` on the page; null when none.
inline const Word* findWord(const std::vector<Word>& words, int page, const std::string& text) {
  for (const auto& w : words)
    if (w.page == page && w.text == text) return &w;
  return nullptr;
}

// The word equal to `text` nearest to a place on the page; null when none.
inline const Word* nearestWord(const std::vector<Word>& words, int page, const std::string& text, double x, double y) {
  const Word* best = nullptr;
  for (const auto& w : words)
    if (w.page == page && w.text == text && (!best || std::hypot(w.x - x, w.y - y) < std::hypot(best->x - x, best->y - y)))
      best = &w;
  return best;
}

inline bool onPage(const std::vector<Word>& words, int page, const std::string& text) { return findWord(words, page, text) != nullptr; }

class CheckCompany : public ::testing::Test {
 protected:
  void SetUp() override {
    declareDictionary();
    dir_ = std::filesystem::temp_directory_path() /
           ("twk-layouts-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(db_.Open((dir_ / "company.db").string()), db::Level::Benign);
    db::Database::setCurrent(&db_);
    SystemsRecord sys;
    sys.RecordID = 1;
    sys.CompanyName = "Quarry Road Builders";
    sys.PrintCheckNumber = 1;
    sys.CheckCopies = 1;
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    b = sys;
    ASSERT_EQ(a.Insert(), db::Level::Benign);
    run_.CompanyName = "QUARRY ROAD BUILDERS";
    run_.COLINE1 = "12 STONE LANE";
    run_.COLINE2 = "GRANITE FALLS, MN 56241";
    run_.CheckDate = rt::date(6, 15, 2026);
    run_.PrintPass = "All";
    GLO.PreviewZoom = 0;
  }
  void TearDown() override {
    db::Database::setCurrent(nullptr);
    db_.Close();
    std::filesystem::remove_all(dir_);
  }

  void setSystems(void (*change)(SystemsRecord&)) {
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    a.SetFile();
    ASSERT_EQ(a.TryNext(), db::Level::Benign);
    change(b.rec());
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }

  void setSystemsHeight(int h) {
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    a.SetFile();
    ASSERT_EQ(a.TryNext(), db::Level::Benign);
    b.LaserPrintHeight = uint8_t(h);
    ASSERT_EQ(a.Update(), db::Level::Benign);
  }

  // A check to a payee with `lines` stub lines of 100.00 each (net = lines x 100.00 - given net).
  APCPrintRecord check(const std::string& number, const std::string& payee, long long netCents, int lines = 2,
                       const char* type = "T") {
    APCPrintRecord r;
    r.CheckNumber = number;
    r.LongCheckNumber = number;
    r.CheckDate = run_.CheckDate;
    r.Type = type;
    r.VendorName = payee;
    r.VendorPrintName = payee;
    r.Address1 = "400 Quarry Road";
    r.Address2 = "Granite Falls, MN 56241";
    r.AccountString = "Checking 1000";
    r.AccountStringCheckFace = "Account 1000";
    r.AmountInWords = "One Thousand Two Hundred Dollars and 00 Cents";
    r.TotalNetAmount = money(netCents);
    r.TotalGross = money(netCents);
    r.MICRLine = "C" + number + "C A123456789A 987654321C";
    for (int n = 1; n <= lines && n <= checks::kStubSlots; ++n) {
      checks::StubLine l;
      l.invoiceNo = "INV-" + std::to_string(n);
      l.date = rt::date(5, n, 2026);
      l.description = "Gravel load " + std::to_string(n);
      l.gross = money(10000);
      l.netAmount = money(10000);
      checks::setStubSlot(r, n, l);
    }
    return r;
  }

  checks::CheckLayoutResult print(const std::string& layout, const std::string& pdf = "Checks.pdf") {
    pdf_ = (dir_ / pdf).string();
    return checks::runCheckLayout(layout, {run_, checks::Output::PdfOnly, pdf_});
  }

  std::filesystem::path dir_;
  db::Database db_;
  checks::CheckRunState run_;
  std::string pdf_;
};

}  // namespace layouts_test

#include "report/pagefile.h"
#include "twkap/check_layouts/windows/layout_frame.h"

namespace layouts_test {

// The drawing records of a pass's pages, kept while a test observes the layouts.
struct PageRecords {
  std::vector<report::Page> pages;
  PageRecords() {
    check_layouts::setPageObserver([this](const std::vector<std::string>& files) {
      pages.clear();
      for (const auto& f : files) pages.push_back(report::readPage(f));
    });
  }
  ~PageRecords() { check_layouts::setPageObserver({}); }
  // The text (or MICR) record whose text is `text` on page `page` (from 1); null when none.
  const report::Record* find(int page, const std::string& text, report::RecordKind kind = report::RecordKind::Text) const {
    if (page < 1 || page > int(pages.size())) return nullptr;
    for (const auto& r : pages[size_t(page - 1)].records)
      if (r.kind == kind && r.text == text) return &r;
    return nullptr;
  }
  const report::Record* findIn(int page, const std::string& text, int x, int y) const {
    if (page < 1 || page > int(pages.size())) return nullptr;
    for (const auto& r : pages[size_t(page - 1)].records)
      if (r.kind == report::RecordKind::Text && r.text == text && r.x == x && r.y == y) return &r;
    return nullptr;
  }
};

}  // namespace layouts_test
