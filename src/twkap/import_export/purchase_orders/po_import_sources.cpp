// PO import sources: the layout strings with their code tables, the built-in source that reads the
// export file, and the sources' storage in JCLimits.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/import_export/purchase_orders/po_import.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::po_import {
namespace {

bool ok(db::Level l) { return l == db::Level::Benign; }

struct Code {
  const char* code;
  const char* name;
};
// The header part: whole-PO fields first, then the one-line ("Detail") fields.
constexpr std::array<Code, 44> kHeaderCodes{{
    {"R1", "Record Type (H)"},  {"PO", "POID"},
    {"VI", "Vendor ID"},        {"EV", "External Vendor ID"},
    {"PB", "Prepared By"},      {"PD", "Prepared Date"},
    {"PN", "PO Number"},        {"D1", "Issue Date"},
    {"D2", "Deliver After Date"}, {"D3", "Delivery Date"},
    {"D4", "Deadline Date"},    {"PT", "Pre Tax Amount"},
    {"TR", "Tax Rate"},         {"TA", "Tax Amount"},
    {"PA", "PO Amount"},        {"ST", "Ship To Type"},
    {"SJ", "Ship To Job"},      {"SV", "Ship To Vendor"},
    {"SC", "Ship To Customer"}, {"SN", "Ship To Name"},
    {"S1", "Ship To Address 1"}, {"S2", "Ship To Address 2"},
    {"SY", "Ship To City"},     {"SS", "Ship To State"},
    {"SZ", "Ship To Zip"},      {"SO", "Ship To Contact"},
    {"VA", "Ship Via"},         {"SI", "Ship To Instructions"},
    {"FO", "FOB"},              {"TM", "Terms"},
    {"id", "Detail Item ID"},   {"de", "Detail Description"},
    {"qt", "Detail Qty Ordered"}, {"up", "Detail Unit Price"},
    {"un", "Detail Unit Name"}, {"ta", "Detail Amount"},
    {"dt", "Detail Type"},      {"ac", "Detail Account"},
    {"jb", "Detail Job ID"},    {"co", "Detail Cost Code"},
    {"eq", "Detail Equipment ID"}, {"ca", "Detail Cost Category"},
    {"tx", "Detail Text"},      {"00", "Unused"},
}};
constexpr std::array<Code, 21> kDetailCodes{{
    {"R2", "Record Type (D)"}, {"PO", "POID"},          {"DN", "PO Number"},     {"TF", "Text Flag"},
    {"TX", "Text"},            {"II", "Item ID"},       {"DE", "Description"},   {"QO", "Quantity Ordered"},
    {"UP", "Unit Price"},      {"UN", "Unit Name"},     {"AM", "Total Amount"},  {"DT", "Detail Type"},
    {"AC", "Account"},         {"JB", "Job ID"},        {"CC", "Cost Code"},     {"EQ", "Equipment ID"},
    {"CT", "Cost Category"},   {"D1", "Deliver After Date"}, {"D2", "Delivery Date"}, {"D3", "Deadline Date"},
    {"00", "Unused"},
}};

template <std::size_t N>
std::string nameOf(const std::array<Code, N>& table, std::string_view code) {
  for (const auto& c : table)
    if (code == c.code) return c.name;
  return "Unused";
}
template <std::size_t N>
std::string codeOf(const std::array<Code, N>& table, std::string_view name) {
  for (const auto& c : table)
    if (name == c.name) return c.code;
  return "00";
}

std::string title40(const std::string& t) { return rt::clip(rt::cutChars(t, 40)); }

}  // namespace

Layout parseLayout(std::string_view text) {
  Layout out;
  const std::string s = rt::clip(std::string(text));
  bool detail = false;
  for (std::size_t at = 0; at + 4 <= s.size(); at += 4) {
    const std::string item = s.substr(at, 4);
    if (!detail && item == "####") {
      detail = true;
      continue;
    }
    LayoutItem li;
    li.code = item.substr(0, 2);
    const std::string digits = item.substr(2, 2);
    li.width = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ? std::stoi(digits) : 0;
    (detail ? out.detail : out.header).push_back(li);
  }
  return out;
}

std::string writeLayout(const Layout& layout, std::string& refusal) {
  refusal.clear();
  if (int(layout.header.size() + layout.detail.size()) + 1 > kMaxLayoutItems) {
    refusal = "A source holds at most " + std::to_string(kMaxLayoutItems - 1) + " fields in all.";
    return "";
  }
  std::string s;
  auto put = [&](const LayoutItem& i) {
    if (i.width < 0 || i.width > 99) {
      refusal = "A field's length is at most 99 characters.";
      return false;
    }
    const std::string code = i.code.size() == 2 ? i.code : "00";
    s += code + (i.width < 10 ? "0" : "") + std::to_string(i.width);
    return true;
  };
  for (const auto& i : layout.header)
    if (!put(i)) return "";
  s += "####";
  for (const auto& i : layout.detail)
    if (!put(i)) return "";
  return s;
}

std::string headerFieldName(std::string_view code) { return nameOf(kHeaderCodes, code); }
std::string detailFieldName(std::string_view code) { return nameOf(kDetailCodes, code); }
std::string headerCode(std::string_view name) { return codeOf(kHeaderCodes, name); }
std::string detailCode(std::string_view name) { return codeOf(kDetailCodes, name); }

std::vector<std::string> headerNamesOffered(int fileType, bool detailOnly, bool generic) {
  std::vector<std::string> out;
  if (!detailOnly) {
    if (fileType == 1) out.push_back("Record Type (H)");
    if (fileType == 0) out.push_back("POID");
    for (const char* n : {"Vendor ID", "External Vendor ID", "Prepared By", "Prepared Date", "PO Number", "Issue Date",
                          "Deliver After Date", "Delivery Date", "Deadline Date"})
      out.push_back(n);
    if (fileType != 2) out.push_back("Pre Tax Amount");
    out.push_back("Tax Rate");
    out.push_back("Tax Amount");
    if (fileType != 2) out.push_back("PO Amount");
    out.push_back("Ship To Type");
    if (!generic) out.push_back("Ship To Job");
    for (const char* n : {"Ship To Vendor", "Ship To Customer", "Ship To Name", "Ship To Address 1", "Ship To Address 2",
                          "Ship To City", "Ship To State", "Ship To Zip", "Ship To Contact", "Ship Via", "Ship To Instructions",
                          "FOB", "Terms"})
      out.push_back(n);
  } else {
    out.push_back("Detail Text");
  }
  if (detailOnly || fileType == 2) {
    for (const char* n : {"Detail Item ID", "Detail Description", "Detail Qty Ordered", "Detail Unit Price", "Detail Unit Name",
                          "Detail Amount", "Detail Type", "Detail Account"})
      out.push_back(n);
    if (!generic) {
      out.push_back("Detail Job ID");
      out.push_back("Detail Cost Code");
    }
    out.push_back("Detail Equipment ID");
    out.push_back("Detail Cost Category");
  }
  out.push_back("Unused");
  return out;
}

std::vector<std::string> detailNamesOffered(int fileType, bool generic) {
  // A detail record names its purchase order by the PO number where the POID does not tie it: in a
  // file of header and detail records, and without job cost.
  std::vector<std::string> out{fileType == 1 ? "Record Type (D)" : "POID"};
  if (fileType == 1 || generic) out.push_back("PO Number");
  for (const char* n : {"Text Flag", "Text", "Item ID", "Description", "Quantity Ordered", "Unit Price", "Unit Name", "Total Amount",
                        "Detail Type", "Account"})
    out.push_back(n);
  if (!generic)
    for (const char* n : {"Job ID", "Cost Code", "Equipment ID", "Cost Category"}) out.push_back(n);
  for (const char* n : {"Deliver After Date", "Delivery Date", "Deadline Date", "Unused"}) out.push_back(n);
  return out;
}

std::string builtInTitle() {
  if (GENERIC) return title40(kBuiltInPrefix + rt::clip(GNAME.str()));
  return kBuiltInTitle;
}

bool isBuiltIn(const JCLimitsRecord& s) {
  const std::string t = rt::clip(s.ReportTitle.str());
  return t == kBuiltInTitle || t == title40(kBuiltInPrefix + rt::clip(GNAME.str()));
}

bool deleteRefused(const JCLimitsRecord& s) {
  const std::string t = rt::clip(s.ReportTitle.str());
  return t == kBuiltInTitle || t == kOtherBuiltInTitle || isBuiltIn(s);
}

std::vector<JCLimitsRecord> sources(bool detailOnly) {
  std::vector<JCLimitsRecord> out;
  Local<JCLimitsRecord> l("JCLimits");
  l.acc.Open();
  l.buf.clear();
  l.buf.Report = kFamily;
  l.acc.SetRange(l.buf.KeyReport, 1);
  while (ok(l.acc.TryNext()))
    if ((l.buf.ChangeOrderDetail != 0) == detailOnly) out.push_back(l.buf);
  std::stable_sort(out.begin(), out.end(), [](const JCLimitsRecord& a, const JCLimitsRecord& b) {
    return rt::foldKey(rt::clip(a.ReportTitle.str())) < rt::foldKey(rt::clip(b.ReportTitle.str()));
  });
  return out;
}

bool readSource(uint32_t limitId, JCLimitsRecord& out) {
  Local<JCLimitsRecord> l("JCLimits");
  l.acc.Open();
  l.buf.clear();
  l.buf.LimitID = limitId;
  if (!ok(l.acc.TryFetch(l.buf.KeyLimitID))) return false;
  out = l.buf;
  return true;
}

JCLimitsRecord newSource(bool detailOnly) {
  JCLimitsRecord r;
  r.Report = kFamily;
  r.PrintOrder = "C";
  r.JobTo = "MM/DD/YYYY";
  r.ChangeOrderDetail = detailOnly ? 1 : 0;
  r.FieldLayout = "####";
  return r;
}

bool ensureBuiltInSource() {
  Local<JCLimitsRecord> l("JCLimits");
  l.acc.Open();
  l.buf.clear();
  l.buf.Report = kFamily;
  l.acc.SetRange(l.buf.KeyReport, 1);
  while (ok(l.acc.TryNext()))
    if (isBuiltIn(l.buf)) return true;
  WorkUnit work(db::FileList{l.acc});
  if (!work.ok()) {
    notify(errorTail(" Inserting JCLimits"));
    return false;
  }
  l.buf.clear();
  if (!ok(l.acc.TryPrimeAutoInc())) {
    notify(errorTail(" Auto Incrementing JCLimits"));
    return false;
  }
  l.buf.UserID = UserID.str();
  l.buf.Report = kFamily;
  l.buf.ModifyDate = rt::today();
  l.buf.ReportTitle = builtInTitle();
  l.buf.Skip = 1;
  l.buf.PrintOrder = "C";
  l.buf.JobTo = "MM/DD/YYYY";
  l.buf.JobFrom = "P";
  l.buf.FieldLayout = kBuiltInLayout;
  if (!ok(l.acc.TryInsert()) || !work.commit()) {
    notify(errorTail(" Inserting JCLimits"));
    return false;
  }
  return true;
}

SourceRefusal checkSource(const JCLimitsRecord& s, const Layout& layout, bool isNew) {
  if (isNew && rt::clip(s.ReportTitle.str()) == kReservedName)
    return {"Please select another name", "Duplicate Name", "?JCL:ReportTitle"};
  if (!layout.header.empty() && s.Skip == 1 && s.ChangeOrderDetail == 0 && layout.header.front().code != "R1")
    return {"The first Header File record must be \"Record Type\".", "Invalid Field Contents", ""};
  std::string refusal;
  if (writeLayout(layout, refusal).empty()) return {refusal, "Invalid Field Layout", ""};
  return {};
}

namespace {

// What the source form edits: two copies alike in these are the same source for the form.
bool sameSource(const JCLimitsRecord& a, const JCLimitsRecord& b) {
  return a.ReportTitle.str() == b.ReportTitle.str() && a.PrintOrder.str() == b.PrintOrder.str() && a.Skip == b.Skip &&
         a.JobTo.str() == b.JobTo.str() && a.TypeB == b.TypeB && a.TypeL == b.TypeL && a.NameFrom.str() == b.NameFrom.str() &&
         a.NameTo.str() == b.NameTo.str() && a.FieldLayout.str() == b.FieldLayout.str() &&
         a.ChangeOrderDetail == b.ChangeOrderDetail && a.ModifyDate == b.ModifyDate && a.UserID.str() == b.UserID.str();
}

}  // namespace

bool saveSource(JCLimitsRecord& s, bool isNew, const JCLimitsRecord* asRead) {
  Local<JCLimitsRecord> l("JCLimits");
  l.acc.Open();
  WorkUnit work(db::FileList{l.acc});
  if (!work.ok()) {
    notify(errorTail(" Saving JCLimits"));
    return false;
  }
  s.Report = kFamily;
  s.ModifyDate = rt::today();
  if (rt::clip(s.UserID.str()).empty()) s.UserID = UserID.str();
  // A user's source never takes a built-in source's name: it would be taken for the built-in one and
  // never deleted. The built-in source itself keeps its name.
  if (deleteRefused(s)) {
    l.buf.clear();
    l.buf.LimitID = s.LimitID;
    if (isNew || !ok(l.acc.TryFetch(l.buf.KeyLimitID)) || !deleteRefused(l.buf)) {
      notify("\"" + rt::clip(s.ReportTitle.str()) + "\" is the name of the built-in import source, which reads the files the "
             "export writes. Give this source a name of its own.",
             "Source Name", rt::Icon::Exclamation);
      return false;
    }
  }
  if (isNew) {
    l.buf.clear();
    if (!ok(l.acc.TryPrimeAutoInc())) {
      notify(errorTail(" Auto Incrementing JCLimits"));
      return false;
    }
    const uint32_t id = l.buf.LimitID;
    static_cast<JCLimitsRecord&>(l.buf) = s;
    l.buf.LimitID = id;
    if (!ok(l.acc.TryInsert())) {
      notify(errorTail(" Inserting JCLimits"));
      return false;
    }
    s.LimitID = id;
  } else {
    l.buf.clear();
    l.buf.LimitID = s.LimitID;
    if (!ok(l.acc.TryFetch(l.buf.KeyLimitID))) {
      notify(errorTail(" Saving JCLimits"));
      return false;
    }
    if (asRead && !sameSource(l.buf, *asRead)) {
      notify("This record was changed by another station.", "Record Changed", rt::Icon::Exclamation);
      return false;
    }
    static_cast<JCLimitsRecord&>(l.buf) = s;
    if (!ok(l.acc.TryUpdate())) {
      notify(errorTail(" Saving JCLimits"));
      return false;
    }
  }
  if (!work.commit()) {
    notify(errorTail(" Saving JCLimits"));
    return false;
  }
  return true;
}

bool deleteSource(const JCLimitsRecord& s) {
  if (deleteRefused(s)) {
    notify("This Import Type cannot be deleted", "Cannot Delete", rt::Icon::Information);
    return false;
  }
  Local<JCLimitsRecord> l("JCLimits");
  l.acc.Open();
  WorkUnit work(db::FileList{l.acc});
  l.buf.clear();
  l.buf.LimitID = s.LimitID;
  if (!work.ok() || !ok(l.acc.TryFetch(l.buf.KeyLimitID)) || !ok(l.acc.TryDelete()) || !work.commit()) {
    notify(errorTail(" Deleting JCLimits"));
    return false;
  }
  return true;
}

}  // namespace twkap::po_import
