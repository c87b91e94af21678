// A small check layout for the tests: one page per print record carrying the check's number,
// payee and amount as text, written to the pass PDF through the report layer; and a continuation
// sheet that gives every check's continuation lines a page of their own.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "report/output.h"
#include "report/pagefile.h"
#include "rt/picture.h"
#include "twkap/checks/windows/check_layouts.h"

namespace checks_test {

using namespace twkap::checks;

inline std::string pageFolder() {
  auto d = std::filesystem::temp_directory_path() / ("twk-check-pages-" + std::to_string(::getpid()));
  std::filesystem::create_directories(d);
  return d.string();
}

inline CheckLayoutResult writePages(const std::vector<std::vector<std::string>>& pages, const std::string& pdf) {
  std::vector<std::string> files;
  const std::string dir = pageFolder();
  int n = 0;
  for (const auto& lines : pages) {
    report::PageWriter w(8500, 7000, ++n);
    uint16_t f = w.font({"Arial", 1000, 0});
    int y = 300;
    for (const auto& l : lines) {
      report::Record r;
      r.kind = report::RecordKind::Text;
      r.x = 300;
      r.y = y;
      r.w = 7000;
      r.h = 200;
      r.font = f;
      r.text = l;
      w.add(r);
      y += 250;
    }
    files.push_back(dir + "/page" + std::to_string(n) + ".twp");
    w.save(files.back(), false);
  }
  CheckLayoutResult res;
  report::writePdf(files, pdf);
  for (const auto& p : files) std::filesystem::remove(p);
  res.pages = int(pages.size());
  return res;
}

inline CheckLayoutResult testLayout(const CheckLayoutCall& call) {
  std::vector<std::vector<std::string>> pages;
  for (const auto& r : call.run.PrintRecords)
    pages.push_back({(call.run.PrintPass == "Vouchers" ? "Voucher " : "Check ") + r.CheckNumber.str(), r.VendorPrintName.str(),
                     "Amount " + rt::Picture("@n-15.2").format(r.TotalNetAmount.value())});
  return writePages(pages, call.pdfFile);
}

// `perPage` lines of a check at most on one page (0: no limit); a check's further page is headed
// "<type> <number> continued".
inline CheckLayoutResult testContinuation(const CheckLayoutCall& call, size_t perPage = 0) {
  std::vector<std::vector<std::string>> pages;
  auto& run = call.run;
  run.ContinuationPageQueue.clear();
  std::string head;
  for (const auto& l : run.ContinuationQueue) {
    if (!l.checkNo.empty()) {
      pages.push_back({"Continued from " + l.type + " " + l.checkNo});
      run.ContinuationPageQueue.push_back({l.checkNo, uint16_t(pages.size()), l.type});
      head = l.type + " " + l.checkNo;
    } else if (perPage && pages.back().size() > perPage) {
      pages.push_back({head + " continued"});
    }
    pages.back().push_back(l.invoiceNo + " " + l.description);
  }
  return writePages(pages, call.pdfFile);
}

// Registers the test layouts for the life of a test; the layouts they stood in for come back after
// it (a later test in the same program prints through the real ones).
struct TestLayouts {
  explicit TestLayouts(const std::string& name = "PrintAP9020") : name_(name) {
    for (const std::string& n : {name_, std::string("PrintAPCheckContinuation")})
      if (const CheckLayout* real = findCheckLayout(n)) saved_.push_back({n, *real});
    registerCheckLayout(name_, testLayout);
    registerCheckLayout("PrintAPCheckContinuation", [](const CheckLayoutCall& c) { return testContinuation(c); });
  }
  ~TestLayouts() {
    unregisterCheckLayout(name_);
    unregisterCheckLayout("PrintAPCheckContinuation");
    for (auto& [n, layout] : saved_) registerCheckLayout(n, layout);
  }
  std::string name_;
  std::vector<std::pair<std::string, CheckLayout>> saved_;
};

// Stands a layout of the test's own in for the named one until restore() or the end of the test;
// the layout it stood in for comes back after (later tests print through the real one).
class StandInLayout {
 public:
  StandInLayout(std::string name, CheckLayout layout) : name_(std::move(name)) {
    if (const CheckLayout* real = findCheckLayout(name_)) real_ = *real;
    registerCheckLayout(name_, std::move(layout));
  }
  StandInLayout(const StandInLayout&) = delete;
  StandInLayout& operator=(const StandInLayout&) = delete;
  ~StandInLayout() { restore(); }
  void restore() {
    if (restored_) return;
    restored_ = true;
    unregisterCheckLayout(name_);
    if (real_) registerCheckLayout(name_, real_);
  }

 private:
  std::string name_;
  CheckLayout real_;
  bool restored_ = false;
};

}  // namespace checks_test
