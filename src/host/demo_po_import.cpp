// The demo company's PO import sources: the built-in source that reads the PO export, a purchasing
// portal's file of H and D lines for two new purchase orders, and an estimating program's takeoff
// lines to read into one purchase order from its form; both files sit in the company's folder.
#include <fstream>

#include "demo_work.h"
#include "rt/picture.h"
#include "twkap/import_export/purchase_orders/po_import.h"

namespace host::demo {

namespace {

void source(const char* title, int type, const char* layout, const std::string& file, const std::string& text, bool detailOnly) {
  const std::string path = (std::filesystem::path(DataPath.str()) / file).string();
  std::ofstream(path, std::ios::binary) << text;
  JCLimitsRecord s = po_import::newSource(detailOnly);
  s.ReportTitle = title;
  s.Skip = uint8_t(type);
  s.FieldLayout = layout;
  s.NameFrom = file;   // in the company's folder, wherever the company is kept
  if (!po_import::saveSource(s, true)) fail("PO import source", title);
}

}  // namespace

void writeImportSources(const rt::Date today) {
  if (!po_import::ensureBuiltInSource()) fail("PO import source", "the built-in source");
  const std::string date = rt::Picture("@d2").format(rt::Decimal(today));   // MM/DD/YYYY
  source("Purchasing portal (one file)", 1, "R100VI00PN00D100PB00####R200DE00QO00UP00DT00JB00CC00", "Purchasing Portal POs.csv",
         "H,1,," + date + ",Portal\r\n"
         "D,\"Studs, 2x4x8 SPF\",200,4.85,J,J1001,06000M\r\n"
         "D,Sheathing 7/16 OSB,80,21.5,J,J1001,06000M\r\n"
         "H,2,," + date + ",Portal\r\n"
         "D,Ready-mix 4000 psi,40,142,J,J1002,03000M\r\n",
         false);
  source("Estimating takeoff lines", 0, "jb00co00de00qt00up00tx00####", "Takeoff Lines.csv",
         "J1001,06000M,Blocking 2x6,50,3.25,\r\n"
         ",,,,,Deliver with the framing package\r\n",
         true);
}

}  // namespace host::demo
