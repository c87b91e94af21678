// The demo company's invoice import: a sample file from a purchasing portal in the company's folder
// and a source that reads it (one invoice per row), beside the built-in source that reads the batch
// list's export.
#include <filesystem>
#include <fstream>

#include "demo_work.h"
#include "twkap/import_export/invoice_import.h"

namespace host::demo {

void writeImportSamples(const rt::Date today) {
  namespace ie = twkap::import_export;
  std::string problem;
  if (!ie::ensureBuiltInSource(problem)) fail("import sources", problem);
  // two invoices of the first vendors, on the account their entered lines use
  std::vector<uint32_t> vendors;
  {
    Local<APVendorRecord> v("APVendor");
    v.acc.Open();
    v.acc.SetFile();
    while (vendors.size() < 2 && v.acc.TryNext() == db::Level::Benign)
      if (v.buf.Active == 1) vendors.push_back(v.buf.VendorID);
  }
  std::string account;
  {
    Local<APDetBRecord> l("APDetB");
    l.acc.Open();
    l.acc.SetFile();
    while (account.empty() && l.acc.TryNext() == db::Level::Benign)
      if (rt::clip(l.buf.DetailType.str()) == "G/L Account") account = rt::clip(l.buf.ControlAccount.str());
  }
  if (vendors.size() < 2 || account.empty()) return;
  const char* name = "Portal invoices.csv";   // in the company's folder, wherever the company is kept
  const std::string file = (std::filesystem::path(rt::clip(twkap::DataPath.str())) / name).string();
  {
    std::ofstream out(file, std::ios::binary);
    const std::string date = ie::exportDate(today);
    out << "Vendor,Invoice,Date,Total,Account,Description\r\n";
    out << vendors[0] << ",\"PORTAL-1001\"," << date << ",1250.00," << account << ",\"Rebar, #4 \"\"grade 60\"\"\"\r\n";
    out << vendors[1] << ",\"PORTAL-1002\"," << date << ",310.75," << account << ",\"Safety fencing\"\r\n";
  }
  Local<JCLimitsRecord> s("JCLimits");
  s.acc.Open();
  s.buf.clear();
  if (s.acc.TryPrimeAutoInc() != db::Level::Benign) fail("import sources", db::errorText());
  s.buf.Report = ie::kInvoiceFamily;
  s.buf.ReportTitle = "Purchasing portal";
  s.buf.PrintOrder = "C";
  s.buf.Skip = 2;
  s.buf.TypeE = 1;
  s.buf.TypeB = 1;
  s.buf.JobTo = "MM/DD/YYYY";
  s.buf.NameFrom = name;
  s.buf.FieldLayout = "V00#00D00A00G00N00###";
  if (s.acc.TryInsert() != db::Level::Benign) fail("import sources", db::errorText());
}

}  // namespace host::demo
