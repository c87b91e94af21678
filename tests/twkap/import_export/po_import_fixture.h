// The purchase-order company of the PO tests with what an import names: vendors (one known by an
// external id), jobs, equipment with a cost category, accounts; and helpers to write an import
// file, make a source and read a file through it.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "../purchase_orders/fixture.h"
#include "twkap/import_export/purchase_orders/po_import.h"

namespace po_import_test {

using namespace po_test;
namespace pi = twkap::po_import;

class ImportCompany : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    for (auto [id, ext, name] : {std::tuple{7u, "ACME01", "Acme Supply"}, std::tuple{8u, "", "Beacon Glass"}}) {
      APVendorRecord v;
      v.VendorID = id;
      v.ExternalID = ext;
      v.VendorName = name;
      put("APVendor", v);
    }
    for (const char* job : {"1001", "1002"}) {
      JCHeaderRecord j;
      j.JobID = job;
      j.JobName = std::string("Job ") + job;
      put("JCHeader", j);
    }
    EQHeaderRecord e;
    e.EquipmentID = "DOZER";
    put("EQHeader", e);
    EQCostRecord c;
    c.EquipmentID = "DOZER";
    c.CostCategory = "FUEL";
    c.RecordID = "DOZER|FUEL";
    c.Account = "5300";
    put("EQCost", c);
    for (const char* a : {"5100", "5200", "5300", "5400-01"}) {
      GLMasterRecord g;
      g.Account = a;
      put("GLMaster", g);
    }
    setSystems([](SystemsRecord& s) {
      s.DefaultJobAccount = "5100";
      s.DefaultEquipmentAccount = "5300";
    });
  }

 public:
  std::string file(const std::string& name, const std::string& text) const {
    const std::string p = std::filesystem::path(path()).parent_path() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // A source of the family, as the source form stores it.
  static JCLimitsRecord source(int type, const char* format, const char* layout, const std::string& header,
                               const std::string& detail = "", bool detailOnly = false) {
    JCLimitsRecord s = pi::newSource(detailOnly);
    s.ReportTitle = "Test source";
    s.Skip = type;
    s.PrintOrder = format;
    s.JobTo = "MM/DD/YYYY";
    s.FieldLayout = layout;
    s.NameFrom = header;
    s.NameTo = detail;
    return s;
  }
  static std::vector<std::string> texts(const pi::ReadResult& r) {
    std::vector<std::string> out;
    for (const auto& f : r.findings) out.push_back(std::to_string(f.line) + ": " + f.text);
    return out;
  }
};

}  // namespace po_import_test
