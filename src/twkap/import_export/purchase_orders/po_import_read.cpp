// Reading a PO import file through its source: splitting the file into values (RFC 4180 through
// libcsv for delimited files, columns for fixed-position ones), converting each value into the field
// its layout code names, completing and checking every purchase order and line, and listing every
// reason a row is refused with its line number.
#include <csv.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/import_export/purchase_orders/po_import.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::po_import {
namespace {

bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }

// ---- text of the file -------------------------------------------------------------------------

bool validUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= n; ++k)
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += std::size_t(n) + 1;
  }
  return true;
}

// The file's text in UTF-8: a byte-order mark dropped, text in the Windows code page converted.
bool fileText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
  if (validUtf8(raw)) {
    out = std::move(raw);
    return true;
  }
  out.clear();
  for (char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    out += c < 0x80 ? std::string(1, ch) : rt::chr(long(c));
  }
  return true;
}

// The lines of the text; `keepEnds` keeps a carriage return before each line feed (a line break
// inside a quoted value is part of the value).
std::vector<std::string> physicalLines(const std::string& text, bool keepEnds) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      if (!keepEnds && !cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

struct CsvState {
  std::vector<std::string> values;
  std::vector<FileRecord>* out = nullptr;
  long startLine = 0;
};
void onField(void* s, size_t len, void* data) {
  static_cast<CsvState*>(data)->values.emplace_back(static_cast<const char*>(s), s ? len : 0);
}
void onRecord(int, void* data) {
  auto* st = static_cast<CsvState*>(data);
  st->out->push_back({st->startLine, std::move(st->values)});
  st->values.clear();
}
int noSpace(unsigned char) { return 0; }   // values are taken as written, blanks included

// The characters of a line (UTF-8 sequences kept whole), for fixed positions.
std::vector<std::string> characters(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t n = rt::cutChars(std::string_view(line).substr(i), 1).size();
    out.push_back(line.substr(i, std::max<std::size_t>(n, 1)));
    i += std::max<std::size_t>(n, 1);
  }
  return out;
}
std::vector<std::string> cutFixed(const std::string& line, const std::vector<LayoutItem>& items) {
  const auto chars = characters(line);
  std::vector<std::string> out;
  std::size_t at = 0;
  for (const auto& i : items) {
    std::string v;
    for (int k = 0; k < i.width && at < chars.size(); ++k) v += chars[at++];
    out.push_back(v);
  }
  return out;
}

// ---- values -----------------------------------------------------------------------------------

struct Reasons {
  std::vector<std::string>& list;
  void add(std::string r) {
    if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(std::move(r));
  }
};

template <std::size_t N>
void text(rt::String<N>& dst, const std::string& v, const char* name, Reasons& why) {
  if (rt::charCount(v) > N) why.add(std::string(name) + " longer than " + std::to_string(N) + " characters");
  dst = rt::cutChars(v, N);
}

// A number as written: blanks, a currency sign and thousands separators are allowed around the
// digits; anything else is refused (never read as 0).
bool number(const std::string& raw, rt::Decimal& out) {
  std::string s;
  for (char c : raw)
    if (c != ' ' && c != '$' && c != ',') s += c;
  if (s.empty()) {
    out = rt::Decimal();
    return true;
  }
  if (s.size() > 1 && s.back() == '-') s = "-" + s.substr(0, s.size() - 1);   // a trailing minus
  const auto d = rt::Decimal::parse(s);
  if (!d) return false;
  out = *d;
  return true;
}
template <class D>
void decimal(D& dst, const std::string& v, const char* name, Reasons& why) {
  rt::Decimal d;
  if (!number(v, d)) {
    why.add(std::string(name) + " is not a number: " + clip(v));
    return;
  }
  if (d.rounded(D::places) != d) why.add(std::string(name) + " has more than " + std::to_string(D::places) + " decimal places: " + clip(v));
  try {
    dst = d.rounded(D::places);
  } catch (const std::exception&) {
    why.add(std::string(name) + " is too large: " + clip(v));
  }
}
void real(double& dst, const std::string& v, const char* name, Reasons& why) {
  rt::Decimal d;
  if (!number(v, d)) {
    why.add(std::string(name) + " is not a number: " + clip(v));
    return;
  }
  dst = d.toDouble();
}
void whole(uint32_t& dst, const std::string& v, const char* name, Reasons& why) {
  rt::Decimal d;
  if (!number(v, d) || d.sign() < 0 || d.truncated() != d || d > rt::Decimal(4294967295LL)) {
    why.add(std::string(name) + " is not a whole number: " + clip(v));
    return;
  }
  dst = uint32_t(d.toLongLong());
}

// A date in the source's format; blank (or all zeros) is no date.  A day that does not exist is
// refused.  Two-digit years take the century the suite gives them.
void dateValue(int32_t& dst, const std::string& raw, const std::string& format, const char* name, Reasons& why) {
  std::string v;
  for (char c : raw)
    if (c != ' ' && c != '"') v += c;
  if (v.empty() || std::all_of(v.begin(), v.end(), [](char c) { return c == '0' || c == '/' || c == '-'; })) {
    dst = 0;
    return;
  }
  const bool dayFirst = format.rfind("DD", 0) == 0;
  const char sep = format.find('/') != std::string::npos ? '/' : format.find('-') != std::string::npos ? '-' : 0;
  std::string a, b, c;
  if (sep) {
    const auto p1 = v.find(sep), p2 = p1 == std::string::npos ? p1 : v.find(sep, p1 + 1);
    if (p2 == std::string::npos) {
      why.add(std::string(name) + " is not a date: " + clip(raw));
      return;
    }
    a = v.substr(0, p1), b = v.substr(p1 + 1, p2 - p1 - 1), c = v.substr(p2 + 1);
  } else if (!format.empty() && v.size() >= 6) {
    a = v.substr(0, 2), b = v.substr(2, 2), c = v.substr(4);
  } else {
    why.add(std::string(name) + " is not a date: " + clip(raw));
    return;
  }
  auto digits = [](const std::string& s) { return !s.empty() && s.size() <= 4 && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; }); };
  if (!digits(a) || !digits(b) || !digits(c) || (c.size() != 2 && c.size() != 4)) {
    why.add(std::string(name) + " is not a date: " + clip(raw));
    return;
  }
  long month = std::stol(dayFirst ? b : a), day = std::stol(dayFirst ? a : b), year = std::stol(c);
  if (c.size() == 2) year = rt::expandYear(year);
  const rt::Date d = rt::validDate(month, day, year);
  if (!d) {
    why.add(std::string(name) + " is not a date: " + clip(raw));
    return;
  }
  dst = d;
}

// ---- codes ------------------------------------------------------------------------------------

// A value of the header part into a header row; false for a code this reader does not know.
bool headerValue(HeaderRow& r, const std::string& code, const std::string& v, const std::string& fmt, bool combined, Reasons& why) {
  auto& h = r.head;
  auto& l = r.item;
  if (code == "PO" && !combined) whole(r.fileId, v, "POID", why);
  else if (code == "VI") { uint32_t id = 0; whole(id, v, "Vendor ID", why); h.VendorID = id; }
  else if (code == "EV") r.externalVendor = clip(v), (rt::charCount(clip(v)) > 20 ? why.add("External Vendor ID longer than 20 characters") : void());
  else if (code == "PB") text(h.PreparedBy, clip(v), "Prepared By", why);
  else if (code == "PD") dateValue(h.PreparedDate, v, fmt, "Prepared Date", why);
  else if (code == "PN") text(h.PONumber, clip(v), "PO Number", why);
  else if (code == "D1") dateValue(h.IssueDate, v, fmt, "Issue Date", why);
  else if (code == "D2") dateValue(h.DeliverAfterDate, v, fmt, "Deliver After Date", why);
  else if (code == "D3") dateValue(h.DeliveryDate, v, fmt, "Delivery Date", why);
  else if (code == "D4") dateValue(h.DeadlineDate, v, fmt, "Deadline Date", why);
  else if (code == "PT") decimal(h.PreTaxAmount, v, "Pre Tax Amount", why);
  else if (code == "TR") real(r.taxRateRead, v, "Tax Rate", why);
  else if (code == "TA") decimal(h.TaxAmount, v, "Tax Amount", why);
  else if (code == "PA") decimal(h.POAmount, v, "PO Amount", why);
  else if (code == "ST") text(h.ShipToType, clip(v), "Ship To Type", why);
  else if (code == "SJ") text(h.ShipToJob, clip(v), "Ship To Job", why);
  else if (code == "SV") { uint32_t id = 0; whole(id, v, "Ship To Vendor", why); h.ShipToVendor = id; }
  else if (code == "SC") { uint32_t id = 0; whole(id, v, "Ship To Customer", why); h.ShipToCustomer = id; }
  else if (code == "SN") text(h.ShipToName, clip(v), "Ship To Name", why);
  else if (code == "S1") text(h.ShipToAddress1, clip(v), "Ship To Address 1", why);
  else if (code == "S2") text(h.ShipToAddress2, clip(v), "Ship To Address 2", why);
  else if (code == "SY") text(h.ShipToCity, clip(v), "Ship To City", why);
  else if (code == "SS") text(h.ShipToState, clip(v), "Ship To State", why);
  else if (code == "SZ") text(h.ShipToZip, clip(v), "Ship To Zip", why);
  else if (code == "SO") text(h.ShipToContact, clip(v), "Ship To Contact", why);
  else if (code == "VA") text(h.ShipVia, clip(v), "Ship Via", why);
  else if (code == "SI") text(h.ShipToInstructions, clip(v), "Ship To Instructions", why);
  else if (code == "FO") text(h.FOB, clip(v), "FOB", why);
  else if (code == "TM") text(h.Terms, clip(v), "Terms", why);
  else if (combined) return false;   // the one-line codes belong to header files only
  else if (code == "id") text(l.ItemID, clip(v), "Item ID", why), r.hasLine = true;
  else if (code == "de") text(l.Description, clip(v), "Description", why), r.hasLine = true;
  else if (code == "qt") decimal(l.QtyOrdered, v, "Quantity Ordered", why), r.hasLine = true;
  else if (code == "up") real(l.UnitPrice, v, "Unit Price", why), r.hasLine = true;
  else if (code == "un") text(l.UnitName, clip(v), "Unit Name", why), r.hasLine = true;
  else if (code == "ta") decimal(l.TotalAmount, v, "Total Amount", why), r.hasLine = true;
  else if (code == "dt") text(l.DetailType, clip(v), "Detail Type", why), r.hasLine = true;
  else if (code == "ac") text(l.Account, clip(v), "Account", why), r.hasLine = true;
  else if (code == "jb") text(l.JobID, clip(v), "Job ID", why), r.hasLine = true;
  else if (code == "co") text(l.CostCode, clip(v), "Cost Code", why), r.hasLine = true;
  else if (code == "eq") text(l.EquipmentID, clip(v), "Equipment ID", why), r.hasLine = true;
  else if (code == "ca") text(l.CostCategory, clip(v), "Cost Category", why), r.hasLine = true;
  else if (code == "tx") text(l.Text, v, "Text", why), r.hasLine = true;
  else return false;
  return true;
}

void detailValue(DetailRow& r, const std::string& code, const std::string& v, const std::string& fmt, bool combined, Reasons& why) {
  auto& l = r.rec;
  if (code == "PO" && !combined) whole(r.fileId, v, "POID", why);
  else if (code == "DN") {
    r.poNumber = clip(v);
    if (rt::charCount(r.poNumber) > 15) why.add("PO Number longer than 15 characters");
  } else if (code == "TF") {
    uint32_t f = 0;
    whole(f, v, "Text Flag", why);
    if (f > 1) why.add("Text Flag is not 0 or 1: " + clip(v));
    l.TextFlag = f ? 1 : 0;
  }
  else if (code == "TX") text(l.Text, v, "Text", why);
  else if (code == "II") text(l.ItemID, clip(v), "Item ID", why);
  else if (code == "DE") text(l.Description, clip(v), "Description", why);
  else if (code == "QO") decimal(l.QtyOrdered, v, "Quantity Ordered", why);
  else if (code == "UP") real(l.UnitPrice, v, "Unit Price", why);
  else if (code == "UN") text(l.UnitName, clip(v), "Unit Name", why);
  else if (code == "AM") decimal(l.TotalAmount, v, "Total Amount", why);
  else if (code == "DT") text(l.DetailType, clip(v), "Detail Type", why);
  else if (code == "AC") text(l.Account, clip(v), "Account", why);
  else if (code == "JB") text(l.JobID, clip(v), "Job ID", why);
  else if (code == "CC") text(l.CostCode, clip(v), "Cost Code", why);
  else if (code == "EQ") text(l.EquipmentID, clip(v), "Equipment ID", why);
  else if (code == "CT") text(l.CostCategory, clip(v), "Cost Category", why);
  else if (code == "D1") dateValue(l.DeliverAfterDate, v, fmt, "Deliver After Date", why);
  else if (code == "D2") dateValue(l.DeliveryDate, v, fmt, "Delivery Date", why);
  else if (code == "D3") dateValue(l.DeadlineDate, v, fmt, "Deadline Date", why);
}

// Values beyond the layout's fields: the line does not fit the source.
void countCheck(std::size_t values, std::size_t items, char format, Reasons& why) {
  if (format != 'F' && values > items)
    why.add("Too many fields: " + std::to_string(values) + " where the source has " + std::to_string(items));
}

// ---- the checks -------------------------------------------------------------------------------

struct Lookups {
  Local<APVendorRecord> apv{"APVendor"};
  Local<POMasterRecord> pom{"POMaster"};
  Lookups() {
    apv.acc.Open();
    pom.acc.Open();
  }
  bool vendor(uint32_t id) {
    apv.buf.clear();
    apv.buf.VendorID = id;
    return ok(apv.acc.TryFetch(apv.buf.KeyVendorID));
  }
  uint32_t externalVendor(const std::string& ext) {
    apv.buf.clear();
    apv.buf.ExternalID = ext;
    apv.acc.SetRange(apv.buf.KeyExternalID, 1);
    return ok(apv.acc.TryNext()) ? uint32_t(apv.buf.VendorID) : 0;
  }
  bool poNumberUsed(const std::string& number) {
    pom.buf.clear();
    pom.buf.PONumber = number;
    pom.acc.SetRange(pom.buf.KeyPONumber, 1);
    return ok(pom.acc.TryNext());
  }
};

// The stored word of a line type written as a letter or as the word itself ("" when neither).
std::string typeWord(const std::string& t) {
  const std::string u = rt::upper(clip(t));
  if (u == "J" || u == "JOB") return "Job";
  if (u == "E" || u == "EQUIPMENT") return "Equipment";
  if (u == "G" || u == "G/L ACCOUNT") return "G/L Account";
  if (u == "I" || u == "INVENTORY") return "Inventory";
  return "";
}

// Completes a line read (amount, quantity and price from one another, the item's description and
// the vendor's price, the type, the account) and checks what it names.
void completeLine(PODetailRecord& l, uint32_t vendor, const std::string& defaultJob, Reasons& why) {
  if (l.TextFlag) return;
  rt::Decimal A = l.TotalAmount, Q = l.QtyOrdered;
  double P = l.UnitPrice;
  const bool a = !A.isZero(), q = !Q.isZero(), p = P != 0;
  if (a && q && !p) P = (A / Q).rounded(6).toDouble();
  else if (a && p && !q) Q = (A / rt::Decimal::fromDouble(P, 6)).rounded(4);
  else if (q && p && !a) A = (Q * rt::Decimal::fromDouble(P, 6)).rounded(2);
  else if (a && !q && !p) Q = rt::Decimal(1), P = A.toDouble();
  const std::string item = clip(l.ItemID.str());
  if (!item.empty()) {
    const po::ItemPricing ip = po::itemPricing(item, vendor);
    if (ip.item) {
      if (clip(l.Description.str()).empty()) l.Description = ip.description;
      if (clip(l.UnitName.str()).empty()) l.UnitName = ip.unit;
      if (!Q.isZero() && P == 0 && A.isZero() && ip.vendorPrice) P = ip.price.toDouble();
    }
  }
  if (A.isZero()) A = (Q * rt::Decimal::fromDouble(P, 6)).rounded(2);
  l.TotalAmount = A;
  l.QtyOrdered = Q;
  l.UnitPrice = P;
  l.CommittedPrice = A;
  std::string type = typeWord(l.DetailType.str());
  if (type.empty()) {
    const bool job = !clip(l.JobID.str()).empty() || (!defaultJob.empty() && !clip(l.CostCode.str()).empty());
    type = job ? "Job" : !clip(l.EquipmentID.str()).empty() ? "Equipment" : "G/L Account";
  }
  l.DetailType = type;
  if (type == "Job" && clip(l.JobID.str()).empty()) l.JobID = defaultJob;
  const std::string job = clip(l.JobID.str()), cost = clip(l.CostCode.str());
  if (type == "Job") {
    if (!po::jobState(job).found) why.add("Job ID: " + job);
    else if (!po::costCodeState(job, cost).found) why.add("Cost Code: " + job + " " + cost);
  } else if (type == "Equipment") {
    const std::string eq = clip(l.EquipmentID.str()), cat = clip(l.CostCategory.str());
    if (eq.empty() || !po::equipmentOnFile(eq)) why.add("Equipment ID: " + eq);
    else if (cat.empty() || !po::costCategoryOnFile(eq, cat)) why.add("Cost Category: " + eq + " " + cat);
  } else if (type == "Inventory") {
    const po::ItemPricing ip = po::itemPricing(item, vendor);
    if (item.empty() || !ip.item) why.add("Item ID: " + item);
    else l.INVQuantity = po::stockingUnits(item, l.UnitName.str(), Q);
  }
  const std::string account = clip(l.Account.str());
  if ((type == "G/L Account" || !account.empty()) && !po::accountOnFile(account)) why.add("Bad Account#: " + account);
}

void checkVendor(HeaderRow& r, Lookups& lk, Reasons& why) {
  const uint32_t id = r.head.VendorID;
  if (id) {
    if (!lk.vendor(id)) why.add("Vendor ID: " + std::to_string(id));
  } else if (r.externalVendor.empty()) {
    why.add("Missing Vendor ID");
  } else if (const uint32_t found = lk.externalVendor(r.externalVendor)) {
    r.head.VendorID = found;
  } else {
    why.add("Vendor ID: " + r.externalVendor);
  }
  r.head.SortVendorID = r.head.VendorID;
}

// The tax of a row read from a header layout with its one line: the amounts follow the line.
void lineTotals(HeaderRow& r) {
  auto& h = r.head;
  const rt::Decimal pre = r.item.TotalAmount;
  h.PreTaxAmount = pre;
  r.detailTotal = pre;
  if (r.taxRateRead != 0 && rt::Decimal(h.TaxAmount).isZero())
    h.TaxAmount = (pre * rt::Decimal::fromDouble(r.taxRateRead, 6) / rt::Decimal(100)).rounded(2);
  h.POAmount = pre + rt::Decimal(h.TaxAmount);
}

}  // namespace

int ReadResult::acceptedCount() const {
  if (detailOnly) return int(std::count_if(headers.begin(), headers.end(), [](const HeaderRow& r) { return !r.refused(); }));
  return int(std::count_if(headers.begin(), headers.end(), [](const HeaderRow& r) { return !r.refused(); }));
}

SplitFile splitFile(const std::string& path, char format, bool skipHeading) {
  SplitFile out;
  std::string text;
  if (!fileText(path, text)) {
    out.error = "The file " + path + " cannot be read.";
    return out;
  }
  const auto lines = physicalLines(text, format != 'F');
  if (format == 'F') {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!(skipHeading && i == 0) && !clip(lines[i]).empty()) out.records.push_back({long(i + 1), {lines[i]}});
    return out;
  }
  csv_parser p;
  csv_init(&p, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL);
  csv_set_delim(&p, format == 'T' ? '\t' : ',');
  csv_set_space_func(&p, noSpace);
  CsvState st;
  st.out = &out.records;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string feed = lines[i] + "\n";
    if (p.pstate == 0) st.startLine = long(i + 1);   // a record begins on this line
    if (csv_parse(&p, feed.data(), feed.size(), onField, onRecord, &st) != feed.size()) {
      out.error = "A quote is out of place on line " + std::to_string(i + 1) + " (values in quotes have their quotes doubled).";
      out.errorLine = long(i + 1);
      csv_free(&p);
      return out;
    }
  }
  if (csv_fini(&p, onField, onRecord, &st) != 0) {
    out.error = "A quote opened on line " + std::to_string(st.startLine) + " is never closed.";
    out.errorLine = st.startLine;
  }
  csv_free(&p);
  if (skipHeading && !out.records.empty() && out.records.front().line == 1) out.records.erase(out.records.begin());
  // a line of blanks only is no record
  std::erase_if(out.records, [](const FileRecord& r) {
    return std::all_of(r.values.begin(), r.values.end(), [](const std::string& v) { return clip(v).empty(); });
  });
  return out;
}

ReadResult readSourceFiles(const JCLimitsRecord& src, uint32_t target) {
  ReadResult res;
  res.source = src;
  res.detailOnly = src.ChangeOrderDetail != 0;
  res.target = target;
  const char format = (clip(src.PrintOrder.str()) + "C")[0];
  const std::string fmt = clip(src.JobTo.str());
  const Layout layout = parseLayout(src.FieldLayout.str());
  const int type = src.Skip;
  Lookups lk;

  auto fail = [&](long line, const std::string& text) {
    res.findings.push_back({line, text});
    res.stopped = true;
  };
  auto read = [&](const std::string& path, bool heading) {
    SplitFile f = splitFile(clip(path), format, heading);
    if (!f.error.empty()) fail(f.errorLine, f.error);
    return f;
  };

  // the purchase order the lines of a detail import go to
  POMasterRecord targetHead;
  if (res.detailOnly) {
    if (!target || !po::readPO(target, targetHead)) {
      fail(0, "The purchase order to add lines to is not on file.");
      return res;
    }
    if (targetHead.Reconciled == 2) fail(0, "Purchase Order " + clip(targetHead.PONumber.str()) + " is fully reconciled; no lines can be added.");
    else if (po::beingReconciled(target)) fail(0, "Purchase Order " + clip(targetHead.PONumber.str()) + " is being reconciled by an unposted invoice.");
    if (res.stopped) return res;
  }

  // header rows (header file, one-record file, detail-import file)
  auto headerRow = [&](const FileRecord& rec, const std::vector<std::string>& values, bool combined) {
    HeaderRow r;
    r.line = rec.line;
    Reasons why{r.reasons};
    countCheck(values.size(), layout.header.size(), format, why);
    for (std::size_t i = 0; i < layout.header.size() && i < values.size(); ++i)
      headerValue(r, layout.header[i].code, values[i], fmt, combined, why);
    return r;
  };

  if (type == 1 && !res.detailOnly) {
    // one file of H and D lines
    SplitFile f = read(src.NameFrom.str(), src.TypeB);
    uint32_t running = 0;
    for (const auto& rec : f.records) {
      const std::string first = format == 'F' ? rec.values[0] : (rec.values.empty() ? "" : clip(rec.values[0]));
      const char c0 = first.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(first[0])));
      const char c1 = first.size() > 1 ? char(std::toupper(static_cast<unsigned char>(first[1]))) : ' ';
      const bool head = c0 == 'H' || (format == 'F' && c1 == 'H');
      const bool line = !head && (c0 == 'D' || c0 == 'P' || (format == 'F' && (c1 == 'D' || c1 == 'P')));
      if (head) {
        auto values = format == 'F' ? cutFixed(rec.values[0], layout.header) : rec.values;
        HeaderRow r = headerRow(rec, values, true);
        r.fileId = ++running;
        res.headers.push_back(std::move(r));
      } else if (line) {
        auto values = format == 'F' ? cutFixed(rec.values[0], layout.detail) : rec.values;
        DetailRow d;
        d.line = rec.line;
        d.fileId = running;
        Reasons why{d.reasons};
        countCheck(values.size(), layout.detail.size(), format, why);
        for (std::size_t i = 0; i < layout.detail.size() && i < values.size(); ++i) detailValue(d, layout.detail[i].code, values[i], fmt, true, why);
        res.details.push_back(std::move(d));
      } else {
        res.findings.push_back({rec.line, "Neither a header (H) nor a detail (D) line"});
      }
    }
  } else {
    SplitFile f = read(src.NameFrom.str(), src.TypeB);
    for (const auto& rec : f.records) {
      auto values = format == 'F' ? cutFixed(rec.values[0], layout.header) : rec.values;
      res.headers.push_back(headerRow(rec, values, false));
    }
    if (type == 0 && !res.detailOnly && !res.stopped) {
      if (clip(src.NameTo.str()).empty() || !std::ifstream(clip(src.NameTo.str()))) {
        fail(0, "The detail file " + clip(src.NameTo.str()) + " does not exist.");
      } else {
        SplitFile d = read(src.NameTo.str(), src.TypeL);
        for (const auto& rec : d.records) {
          auto values = format == 'F' ? cutFixed(rec.values[0], layout.detail) : rec.values;
          DetailRow row;
          row.line = rec.line;
          Reasons why{row.reasons};
          countCheck(values.size(), layout.detail.size(), format, why);
          for (std::size_t i = 0; i < layout.detail.size() && i < values.size(); ++i)
            detailValue(row, layout.detail[i].code, values[i], fmt, false, why);
          res.details.push_back(std::move(row));
        }
      }
    }
  }

  // completing and checking the header rows
  std::set<uint32_t> ids;
  std::map<std::string, long> numbers;
  for (auto& r : res.headers) {
    Reasons why{r.reasons};
    if (res.detailOnly) {
      // one line of the target purchase order per row; a row with text is a text line
      PODetailRecord& l = r.item;
      if (!clip(l.Text.str()).empty()) {
        const std::string t = l.Text.str();
        l = PODetailRecord();
        l.TextFlag = 1;
        l.Text = t;
      } else {
        completeLine(l, targetHead.VendorID, clip(targetHead.DefaultJob.str()), why);
        l.Taxable = targetHead.Taxable;
      }
      l.DeliverAfterDate = targetHead.DeliverAfterDate;
      l.DeliveryDate = targetHead.DeliveryDate;
      l.DeadlineDate = targetHead.DeadlineDate;
      continue;
    }
    if (type != 2) {
      if (ids.count(r.fileId)) why.add("Duplicate POID: " + std::to_string(r.fileId));
      ids.insert(r.fileId);
    }
    checkVendor(r, lk, why);
    if (type == 2) {
      if (!clip(r.item.Text.str()).empty() && clip(r.item.Description.str()).empty()) r.item.Description = rt::cutChars(clip(r.item.Text.str()), 200);
      r.item.Text = std::string();
      completeLine(r.item, r.head.VendorID, "", why);
      r.item.Taxable = 1;
      r.item.DeliverAfterDate = r.head.DeliverAfterDate;
      r.item.DeliveryDate = r.head.DeliveryDate;
      r.item.DeadlineDate = r.head.DeadlineDate;
      lineTotals(r);
      r.detailCount = 1;
    } else if (rt::Decimal(r.head.PreTaxAmount).isZero()) {
      r.head.PreTaxAmount = r.head.POAmount;
    }
    const std::string number = clip(r.head.PONumber.str());
    if (!number.empty()) {
      if (numbers.count(number)) why.add("Duplicate PO Number: " + number + " (also on line " + std::to_string(numbers[number]) + ")");
      else numbers[number] = r.line;
      if (lk.poNumberUsed(number)) why.add("Purchase Order Alredy Exists: " + number);
    }
  }

  // tying the lines to their purchase orders
  if (!res.detailOnly && type != 2) {
    const bool byNumber = std::any_of(res.details.begin(), res.details.end(), [](const DetailRow& d) { return !d.poNumber.empty(); });
    std::map<uint32_t, HeaderRow*> byId;
    std::map<std::string, HeaderRow*> byNum;
    for (auto& h : res.headers) {
      byId.emplace(h.fileId, &h);
      if (!clip(h.head.PONumber.str()).empty()) byNum.emplace(clip(h.head.PONumber.str()), &h);
    }
    for (auto& d : res.details) {
      Reasons why{d.reasons};
      HeaderRow* h = nullptr;
      if (byNumber && !d.poNumber.empty()) {
        auto it = byNum.find(d.poNumber);
        if (it == byNum.end()) why.add("Detail with no Purchase Order Header: " + d.poNumber);
        else h = it->second, d.fileId = h->fileId;
      } else {
        auto it = byId.find(d.fileId);
        if (it == byId.end() || (type == 1 && d.fileId == 0)) why.add("Detail with no Purchase Order Header: " + std::to_string(d.fileId));
        else h = it->second;
      }
      if (d.rec.TextFlag) {
        const std::string t = d.rec.Text.str();
        d.rec = PODetailRecord();
        d.rec.TextFlag = 1;
        d.rec.Text = t;
      } else {
        completeLine(d.rec, h ? uint32_t(h->head.VendorID) : 0, "", why);
        d.rec.Taxable = 1;
      }
      if (!h) continue;
      ++h->detailCount;
      if (!d.rec.TextFlag) h->detailTotal += rt::Decimal(d.rec.TotalAmount);
      if (d.refused()) Reasons{h->reasons}.add("A line of this purchase order is refused (line " + std::to_string(d.line) + ")");
    }
    for (auto& h : res.headers) {
      if (!h.detailCount) continue;
      const rt::Decimal pre = h.head.PreTaxAmount;
      if (!pre.isZero() && pre != h.detailTotal) Reasons{h.reasons}.add("Totals don't match on POID: " + std::to_string(h.fileId));
    }
  }

  // the findings, in file order: every reason of every refused row
  std::vector<Finding> rows;
  for (const auto& h : res.headers)
    for (const auto& why : h.reasons) rows.push_back({h.line, why});
  for (const auto& d : res.details)
    for (const auto& why : d.reasons) rows.push_back({d.line, why});
  std::stable_sort(rows.begin(), rows.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
  res.findings.insert(res.findings.end(), rows.begin(), rows.end());
  return res;
}

}  // namespace twkap::po_import
