// Vendor maintenance on a large company (100,000 vendors, 10 invoices each, one vendor with 5,000
// invoices, vendor numbers up to 99,999,999), on the offscreen platform: the vendor list opening on
// its first page, its locator, the vendor search, the vendor number proposal and the vendor form.
// The company is generated once into the temporary folder and reused. Small: 2,000 vendors and a
// vendor with 500 invoices.
#include <benchmark/benchmark.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "bench_support.h"
#include "company.h"
#include "db/file.h"
#include "rt/text.h"
#include "db/view.h"
#include "demo.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/sys_files.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"

namespace {

using namespace twkap;

int kVendors = 100'000;
constexpr uint32_t kBigVendor = 100'001;      // the vendor with 5,000 invoices
int kBigInvoices = 5'000;
std::filesystem::path kFolder;

void must(db::Level l, const char* what) {
  if (l != db::Level::Benign) throw std::runtime_error(std::string(what) + ": " + db::errorText());
}

// The extra vendors: one with many invoices, two with very high numbers.
void addExtras(host::Company& c) {
  db::Transaction work(&c.database(), 10);
  must(work.begun(), "begin");
  for (uint32_t id : {kBigVendor, 50'000'000u, 99'999'999u}) {
    APV.clear();
    APV.VendorID = id;
    APV.VendorName = id == kBigVendor ? "Colossal Builders Supply" : "Highnumber Vendor " + std::to_string(id);
    APV.Address = "1 Quarry Road";
    APV.City = "Springfield";
    APV.State = "OR";
    APV.Active = 1;
    must(Access_APVendor.Insert(), "vendor");
  }
  for (int i = 0; i < kBigInvoices; ++i) {
    API.clear();
    API.InvoiceID = uint32_t(5'000'001 + i);   // above the generated invoices
    API.VendorID = kBigVendor;
    API.Type = "T";
    API.InvoiceNo = "BIG-" + std::to_string(i + 1);
    API.InvoiceDate = rt::today() - i % 400;
    API.DueDate = API.InvoiceDate + 30;
    API.ApprovedAmount = rt::Decimal::fromScaled(10'000 + i, 2);
    API.PayStatusFlag = i % 3 ? "P" : "O";
    API.Posted = 1;
    must(Access_APInv.Insert(), "invoice");
  }
  must(work.Commit(), "commit");
}

host::Company& company() {
  static std::unique_ptr<host::Company> c = [] {
    // no window may wait for an answer while the company is prepared
    rt::Presenter before = rt::setPresenter([](const rt::Message& m) {
      std::cerr << m.title << ": " << m.text << std::endl;
      return m.defaultButton;
    });
    kVendors = int(twkbench::sized(kVendors, 4'000));
    kBigInvoices = int(twkbench::sized(kBigInvoices, 500));
    kFolder = twkbench::companyFolder("twk-vendors-bench");
    auto made = std::make_unique<host::Company>(kFolder.string());
    APV.clear();
    APV.VendorID = kBigVendor;
    const bool complete = Access_APVendor.Records() >= kVendors + 3 &&
                          Access_APVendor.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign;
    if (!complete) {
      made.reset();
      std::filesystem::remove_all(kFolder);
      made = std::make_unique<host::Company>(kFolder.string());
      std::cerr << "generating the company in " << kFolder << " ..." << std::endl;
      host::DemoSize size;
      size.vendors = kVendors;
      size.invoicesPerVendor = 10;
      size.jobs = 12;
      size.demo = false;   // vendors 1 to kVendors, then the extras
      host::generateDemoCompany(*made, size);
      addExtras(*made);
    }
    if (!made->hasUsers()) made->addUser("ABC", "bench-password-1", "Bench", "User");
    USR.clear();
    USR.UserID = "ABC";
    if (Access_UserFile.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign && !USR.ChangeVendors) {
      USR.ChangeVendors = 1;   // the vendor form opens for changes only with the vendor right
      must(Access_UserFile.Update(), "user");
    }
    std::filesystem::create_directories(kFolder / "settings");
    made->setGlobals("ABC", (kFolder / "settings").string());
    rt::setPresenter(before);
    return made;
  }();
  return *c;
}

// Fails the benchmark with the driver's failures.
void report(benchmark::State& st, const ui::Driver& d) {
  if (!d.failures().empty()) st.SkipWithError(d.failures().front().c_str());
}

void BM_VendorListOpensOnFirstPage(benchmark::State& st) {
  company();
  ui::Driver d;
  for (auto _ : st) {
    d.onOpen("Accounts Payable Vendors", [](ui::Screen& s) {
      if (s.rows("?Browse:1").empty()) ui::Driver::current()->fail("no rows");
      s.close();
    });
    APV.clear();
    BrowseAPVendor();
  }
  report(st, d);
}
BENCHMARK(BM_VendorListOpensOnFirstPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_VendorListLocatorJumps(benchmark::State& st) {
  company();
  ui::Driver d;
  const char* names[] = {"Redwood Pav", "oakridge gl", "Summit Steel 5", "Pioneer", "meridian roofing 9", "Zz"};
  d.onOpen("Accounts Payable Vendors", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?Browse:1");
    size_t i = 0;
    for (auto _ : st) {
      b.locate(names[i++ % std::size(names)]);
      benchmark::DoNotOptimize(b.rows().size());
    }
    s.close();
  });
  APV.clear();
  BrowseAPVendor();
  report(st, d);
}
BENCHMARK(BM_VendorListLocatorJumps)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// From opening the search to the result shown, for a part of a name and a part of an address.
void BM_VendorSearchFromOpening(benchmark::State& st) {
  company();
  ui::Driver d;
  const char* texts[] = {"colossal", "4512 main", "harbor glass 777", "springfield"};
  size_t i = 0;
  for (auto _ : st) {
    d.onOpen("Search the Vendor File", [&](ui::Screen& s) {
      s.type("?SearchText", texts[i++ % std::size(texts)]).press("?Search");
      s.press("?Cancel");
    });
    VendorMOD().SearchShowActive = VendorMOD().SearchShowInactive = 1;
    SearchAPVendor();
  }
  report(st, d);
}
BENCHMARK(BM_VendorSearchFromOpening)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The same searches the way the window found them before the store kept the vendors' lines: every
// vendor read in number order, its line made and compared, the hits sorted by name.
void BM_VendorSearchScanningEveryVendor(benchmark::State& st) {
  company();
  const char* texts[] = {"colossal", "4512 main", "harbor glass 777", "springfield"};
  size_t i = 0;
  struct Hit {
    uint32_t id;
    std::string key;
  };
  for (auto _ : st) {
    VendorSearchFilter filter;
    filter.setText(texts[i++ % std::size(texts)]);
    std::vector<Hit> hits;
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    if (a.Set(APVendorRecord::KeyVendorID) == db::Level::Benign)
      while (a.TryNext() == db::Level::Benign)
        if (filter.matches(b)) hits.push_back({b.VendorID, rt::upper(b.VendorName.str())});
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.key != y.key ? x.key < y.key : x.id < y.id; });
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_VendorSearchScanningEveryVendor)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The store's part of a search: the first page of the vendors whose line holds the text, in name
// order, through the index of the lines.
void BM_VendorSearchThroughTheIndex(benchmark::State& st) {
  company();
  const char* texts[] = {"COLOSSAL", "4512 MAIN", "HARBOR GLASS 777", "SPRINGFIELD"};
  size_t i = 0;
  for (auto _ : st) {
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    db::View v(a);
    v.orderBy({"UPPER(APV:VendorName)", "APV:VendorID"}).contains(texts[i++ % std::size(texts)]);
    if (v.Open() != db::Level::Benign || v.Set() != db::Level::Benign) st.SkipWithError("no vendors");
    std::size_t n = v.Page(40, false, [] {});
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_VendorSearchThroughTheIndex)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Opening the search alone: its first page of every vendor in name order.
void BM_VendorSearchOpens(benchmark::State& st) {
  company();
  ui::Driver d;
  for (auto _ : st) {
    d.onOpen("Search the Vendor File", [&](ui::Screen& s) { s.press("?Cancel"); });
    VendorMOD().SearchShowActive = VendorMOD().SearchShowInactive = 1;
    SearchAPVendor();
  }
  report(st, d);
}
BENCHMARK(BM_VendorSearchOpens)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Baseline: the same searches done the plain way, every vendor read into memory, sorted by name
// and filtered there (how the search window worked before it read a page at a time).
void BM_VendorSearchLoadingEveryVendorFirst(benchmark::State& st) {
  company();
  const char* texts[] = {"colossal", "4512 main", "harbor glass 777", "springfield"};
  size_t i = 0;
  struct Row {
    uint32_t id;
    std::string name, line;
  };
  for (auto _ : st) {
    std::vector<Row> rows;
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    db::View v(a);
    v.order(APVendorRecord::KeyVendorID);
    if (v.Open() != db::Level::Benign || v.Set() != db::Level::Benign) st.SkipWithError("no vendors");
    while (v.Next() == db::Level::Benign)
      if (b.VendorID != 0)
        rows.push_back({b.VendorID, b.VendorName.str(), rt::upper(b.VendorName.str() + " " + oneLineAddress(b))});
    std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
      const std::string_view p = std::string_view(x.line).substr(0, x.name.size()),
                             q = std::string_view(y.line).substr(0, y.name.size());
      return p != q ? p < q : x.id < y.id;
    });
    const std::string needle = rt::upper(texts[i++ % std::size(texts)]);
    std::vector<uint32_t> found;
    for (const Row& r : rows)
      if (r.line.find(needle) != std::string::npos && found.size() < 20) found.push_back(r.id);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_VendorSearchLoadingEveryVendorFirst)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The duplicate check of a vendor save: the vendors of the same name and those whose line holds the
// address, beside the whole-file comparison it replaces.
APVendorRecord savedVendor() {
  APVendorRecord v;
  v.VendorID = 100'002;
  v.VendorName = "Colossal Builders Supply";
  v.Address = "1 Quarry Road";
  return v;
}
void BM_VendorSaveDuplicateCheck(benchmark::State& st) {
  company();
  rt::Presenter before = rt::setPresenter([](const rt::Message&) { return int(rt::Button::Yes); });
  const APVendorRecord v = savedVendor();
  for (auto _ : st) benchmark::DoNotOptimize(scanDuplicateVendors(v));
  rt::setPresenter(before);
}
BENCHMARK(BM_VendorSaveDuplicateCheck)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_VendorSaveDuplicateCheckReadingEveryVendor(benchmark::State& st) {
  company();
  const APVendorRecord v = savedVendor();
  const std::string name = rt::upper(v.VendorName.str()), address = rt::upper(v.Address.str());
  for (auto _ : st) {
    int found = 0;
    db::Buffer<APVendorRecord> b("APVendor");
    db::Access<APVendorRecord> a(b);
    if (a.Set(APVendorRecord::KeyVendorID) == db::Level::Benign)
      while (a.TryNext() == db::Level::Benign)
        if (b.VendorID != v.VendorID &&
            (rt::upper(b.VendorName.str()) == name || rt::upper(b.Address.str()) == address))
          ++found;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_VendorSaveDuplicateCheckReadingEveryVendor)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ProposeVendorNumber(benchmark::State& st) {
  company();
  for (auto _ : st) {
    VendorNumberList list;
    list.build();
    benchmark::DoNotOptimize(list.proposal(false));
  }
}
BENCHMARK(BM_ProposeVendorNumber)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The candidates of "Deactivate Vendors" for one date (the list is rebuilt on every date change):
// the latest invoice and paid date of every vendor in one grouped read of the invoice file ...
void BM_DeactivationCandidates(benchmark::State& st) {
  company();
  const int32_t since = rt::today() - 200;
  for (auto _ : st) benchmark::DoNotOptimize(inactiveCandidates(since).size());
}
BENCHMARK(BM_DeactivationCandidates)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// ... and, for comparison, each vendor's invoices read through the vendor key, one vendor at a time.
void BM_DeactivationCandidatesReadingEachVendorsInvoices(benchmark::State& st) {
  company();
  const int32_t since = rt::today() - 200;
  for (auto _ : st) {
    std::size_t found = 0;
    db::Buffer<APVendorRecord> vb("APVendor");
    db::Access<APVendorRecord> va(vb);
    db::Buffer<APInvRecord> ib("APInv");
    db::Access<APInvRecord> ia(ib);
    va.Set(APVendorRecord::KeyVendorID);
    while (va.TryNext() == db::Level::Benign) {
      if (!vb.Active) continue;
      int32_t last = 0;
      ib.clear();
      ib.VendorID = vb.VendorID;
      ia.SetRange(APInvRecord::KeyVendorID, 1);
      while (ia.TryNext() == db::Level::Benign) last = std::max({last, ib.InvoiceDate, ib.PaidDate});
      if (last <= since) ++found;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_DeactivationCandidatesReadingEachVendorsInvoices)
    ->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The vendor form opened to change the vendor with 5,000 invoices.
void BM_VendorFormOpensOnBigVendor(benchmark::State& st) {
  company();
  ui::Driver d;
  for (auto _ : st) {
    d.onOpen("Changing a Vendor", [](ui::Screen& s) {
      s.choose("?CurrentTab", 6);   // the invoice history
      if (s.rows("?Browse:2").empty()) ui::Driver::current()->fail("no invoice history shown");
      s.close();
    });
    APV.clear();
    APV.VendorID = kBigVendor;
    if (Access_APVendor.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
      st.SkipWithError("the vendor with many invoices is missing");
      break;
    }
    twkap::GlobalRequest = ui::ChangeRecord;
    UpdateAPVendor();
  }
  report(st, d);
}
BENCHMARK(BM_VendorFormOpensOnBigVendor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

const bool goals = [] {
  twkbench::timeUnder("the vendor list opens on its first page", "BM_VendorListOpensOnFirstPage", 300);
  twkbench::timeRatio("vendor searches through the index, against scanning every vendor",
                      "BM_VendorSearchThroughTheIndex", "BM_VendorSearchScanningEveryVendor", 1.0);
  twkbench::timeRatio("the vendor search window's searches, against loading every vendor first",
                      "BM_VendorSearchOpens", "BM_VendorSearchLoadingEveryVendorFirst", 1.0);
  twkbench::timeRatio("the duplicate check of a vendor save, against reading every vendor",
                      "BM_VendorSaveDuplicateCheck", "BM_VendorSaveDuplicateCheckReadingEveryVendor", 1.0);
  twkbench::timeRatio("deactivation candidates, against reading each vendor's invoices",
                      "BM_DeactivationCandidates", "BM_DeactivationCandidatesReadingEachVendorsInvoices", 1.0);
  twkbench::timeUnder("the vendor number proposal", "BM_ProposeVendorNumber", 100);
  twkbench::timeUnder("the vendor form opens on the vendor with the most invoices", "BM_VendorFormOpensOnBigVendor", 500);
  return true;
}();

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return twkbench::main(argc, argv, "vendors_bench");
}
