// The invoice import's sources: rows of JCLimits of the family "AP Invoice Import", the built-in
// source of the export's layout, and a source read into the settings a preview runs with.
#include <algorithm>
#include <filesystem>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/import_export/invoice_import.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::import_export {

using rt::clip;

namespace {
bool ok(db::Level l) { return l == db::Level::Benign; }
}  // namespace

// ---- sources ------------------------------------------------------------------------------------

std::string builtInGenericName() { return rt::cutChars("*Invoices from " + clip(GNAME.str()), 40); }

bool isBuiltInSource(std::string_view title) {
  const std::string t = clip(title);
  return t == kBuiltInSourceName || t == clip(builtInGenericName());
}

std::string builtInLayout(bool generic) {
  // the H and D lines of the export in the same order; the paid date, check number and account
  // close the H line so that a card-paid invoice comes back with its payment
  return generic ? "*00V00#00D00U00T00N00Q00X00S00E00P00A00p00k00a00###*00Q00U00A00G00D00"
                 : "*00V00#00D00U00T00N00J00C00Q00X00S00E00R00P00A00p00k00a00###*00Q00U00A00J00C00E00Y00G00D00";
}

namespace {
// The built-in source reads what the export writes, and the export writes the lines of the company's
// mode: a company that turned job cost on or off after the source was made gets the layout of its
// mode now (the source keeps its name; its layout is locked in the form, so nothing of the user's is
// lost).
bool builtInLayoutOfTheMode(uint32_t limitId, std::string& problem) {
  const std::string wanted = builtInLayout(GENERIC != 0);
  Local<JCLimitsRecord> l("JCLimits");
  l.buf.clear();
  l.buf.LimitID = limitId;
  if (!ok(l.acc.TryFetch(JCLimitsRecord::KeyLimitID)) || clip(l.buf.FieldLayout.str()) == wanted) return true;
  l.buf.FieldLayout = wanted;
  if (ok(l.acc.TryUpdate())) return true;
  const std::string why = clip(db::errorText());
  // another station opening the window at the same time may have set it already
  l.buf.clear();
  l.buf.LimitID = limitId;
  if (ok(l.acc.TryFetch(JCLimitsRecord::KeyLimitID)) && clip(l.buf.FieldLayout.str()) == wanted) return true;
  problem = why + " Saving JCLimits";
  return false;
}
}  // namespace

bool ensureBuiltInSource(std::string& problem) {
  Local<JCLimitsRecord> l("JCLimits");
  l.acc.Open();
  l.buf.clear();
  l.buf.Report = kInvoiceFamily;
  l.acc.SetRange(JCLimitsRecord::KeyReport, 1);
  while (ok(l.acc.TryNext()))
    if (isBuiltInSource(l.buf.ReportTitle.str())) return builtInLayoutOfTheMode(l.buf.LimitID, problem);
  l.buf.clear();
  if (!ok(l.acc.TryPrimeAutoInc())) {
    problem = clip(db::errorText()) + " Auto Incrementing JCLimits";
    return false;
  }
  l.buf.UserID = UserID.str();
  l.buf.Report = kInvoiceFamily;
  l.buf.ModifyDate = rt::today();
  l.buf.ReportTitle = GENERIC ? builtInGenericName() : std::string(kBuiltInSourceName);
  l.buf.FieldLayout = builtInLayout(GENERIC != 0);
  l.buf.Skip = 1;
  l.buf.PrintOrder = "C";
  l.buf.JobTo = "MM/DD/YYYY";
  if (!ok(l.acc.TryInsert())) {
    problem = clip(db::errorText()) + " Inserting JCLimits";
    return false;
  }
  return true;
}

bool saveInvoiceSource(JCLimitsRecord& source, bool isNew, int64_t row, int64_t revision) {
  Local<JCLimitsRecord> l("JCLimits");
  l.acc.Open();
  l.buf.clear();
  // A user's source never takes the built-in source's name: it would be taken for the built-in one,
  // locked in its form and never deleted. The built-in source itself keeps its name.
  if (isBuiltInSource(source.ReportTitle.str())) {
    l.buf.LimitID = source.LimitID;
    if (isNew || !ok(l.acc.TryFetch(JCLimitsRecord::KeyLimitID)) || !isBuiltInSource(l.buf.ReportTitle.str())) {
      notify("\"" + clip(source.ReportTitle.str()) + "\" is the name of the built-in import source, which reads the files the "
             "export writes. Give this source a name of its own.",
             "Source Name", rt::Icon::Exclamation);
      return false;
    }
    l.buf.clear();
  }
  if (isNew) {
    if (l.acc.PrimeAutoInc() != db::Level::Benign) return false;
    source.LimitID = l.buf.LimitID;
    static_cast<JCLimitsRecord&>(l.buf) = source;
    return l.acc.Insert() == db::Level::Benign;
  }
  static_cast<JCLimitsRecord&>(l.buf) = source;
  l.buf.setRow(row, revision);
  return l.acc.Update() == db::Level::Benign;   // "Record Changed" when saved elsewhere since it was read
}

std::string setInvoiceSourceFile(uint32_t limitId, const std::string& path) {
  Local<JCLimitsRecord> l("JCLimits");
  l.buf.clear();
  l.buf.LimitID = limitId;
  if (!ok(l.acc.TryFetch(JCLimitsRecord::KeyLimitID))) return "";   // gone meanwhile: nothing to keep
  l.buf.NameFrom = path;
  if (!ok(l.acc.TryUpdate())) return clip(db::errorText()) + " Saving JCLimits";
  return "";
}

bool deleteInvoiceSource(uint32_t limitId) {
  Local<JCLimitsRecord> l("JCLimits");
  l.buf.clear();
  l.buf.LimitID = limitId;
  if (!ok(l.acc.TryFetch(JCLimitsRecord::KeyLimitID))) return true;
  return l.acc.Delete() == db::Level::Benign;
}

namespace {
// A file named without its folder is in the company's data folder, wherever the company is kept.
std::string inDataFolder(const std::string& name) {
  const std::filesystem::path p(name);
  if (p.empty() || p.is_absolute() || clip(DataPath.str()).empty()) return name;
  return (std::filesystem::path(clip(DataPath.str())) / p).string();
}
}  // namespace

InvoiceSource sourceOf(const JCLimitsRecord& row) {
  InvoiceSource s;
  s.limitId = row.LimitID;
  s.title = clip(row.ReportTitle.str());
  const std::string f = clip(row.PrintOrder.str());
  s.format = f.empty() ? 'C' : f[0];
  s.fileType = row.Skip;
  s.onePerRow = row.TypeE == 1;
  s.headerHeading = row.TypeB == 1;
  s.detailHeading = row.TypeL == 1;
  s.dateFormat = clip(row.JobTo.str());
  s.headerFile = inDataFolder(clip(row.NameFrom.str()));
  s.detailFile = inDataFolder(clip(row.NameTo.str()));
  s.layout = clip(row.FieldLayout.str());
  return s;
}

std::vector<InvoiceSource> invoiceSources() {
  Local<JCLimitsRecord> l("JCLimits");
  l.acc.Open();
  l.buf.clear();
  l.buf.Report = kInvoiceFamily;
  l.acc.SetRange(JCLimitsRecord::KeyReport, 1);
  std::vector<InvoiceSource> out;
  while (ok(l.acc.TryNext())) out.push_back(sourceOf(l.buf));
  std::stable_sort(out.begin(), out.end(), [](const InvoiceSource& a, const InvoiceSource& b) {
    return rt::compareText(a.title, b.title) < 0;
  });
  return out;
}

}  // namespace twkap::import_export
