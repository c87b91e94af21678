// Reading a PO import file through its source: the shared file reader takes each value of the
// layout (RFC 4180 for delimited files, columns for fixed-position ones) into the field its code
// names; then every purchase order and line is completed and checked, and every reason a row is
// refused is listed with its line number.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rt/datetime.h"
#include "rt/file_write.h"
#include "rt/text.h"
#include "twkap/import_export/file_reading.h"
#include "twkap/shared/on_file.h"
#include "twkap/import_export/purchase_orders/po_import.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::po_import {
namespace {

// Turns the files of one import source into a ReadResult whose rows each carry their own refusal
// reasons. readSourceFiles parses the layout string into record layouts, gives them to the shared
// reader, and lets headerValue and detailValue store each value by its code. Headers are completed
// before lines are tied to them, because completing a line needs the vendor number that
// checkVendor may first look up from an external ID. Refusals travel upwards: a refused or
// unreadable line also refuses its purchase order, so a header's reasons alone decide whether the
// order counts as accepted. A detail-only source skips the tying and keeps each line in the item
// of a header row.
bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }

namespace ie = import_export;

// Every reason a row is refused, each once.
struct Reasons {
  // Held by reference, so a copy of Reasons still adds to the same row's list. It must not outlive
  // that row.
  std::vector<std::string>& list;
  void add(std::string r) {
    if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(std::move(r));
  }
};

// ---- the fields of a layout ---------------------------------------------------------------------

// How the reader takes the value of a code: its kind and the most characters or places it keeps.
struct CodeSpec {
  const char* code;
  ie::FieldKind kind;
  int size;    // Text: characters kept; Number: places
};
constexpr ie::FieldKind T = ie::FieldKind::Text, I = ie::FieldKind::Id, N = ie::FieldKind::Number, D = ie::FieldKind::Date;
// Codes are matched case-sensitively: upper case fills the purchase order, lower case the single
// line carried in the same row. "TA" is the order's tax amount, for instance, while "ta" is the
// line's total.
constexpr CodeSpec kHeaderSpecs[] = {
    {"PO", I, 0},  {"VI", I, 0},  {"EV", T, 20}, {"PB", T, 20}, {"PD", D, 0},  {"PN", T, 15}, {"D1", D, 0},   {"D2", D, 0},
    {"D3", D, 0},  {"D4", D, 0},  {"PT", N, 2},  {"TR", N, 10}, {"TA", N, 2},  {"PA", N, 2},  {"ST", T, 8},   {"SJ", T, 10},
    {"SV", I, 0},  {"SC", I, 0},  {"SN", T, 50}, {"S1", T, 50}, {"S2", T, 50}, {"SY", T, 30}, {"SS", T, 2},   {"SZ", T, 10},
    {"SO", T, 40}, {"VA", T, 20}, {"SI", T, 50}, {"FO", T, 20}, {"TM", T, 20}, {"id", T, 25}, {"de", T, 200}, {"qt", N, 4},
    {"up", N, 10}, {"un", T, 8},  {"ta", N, 2},  {"dt", T, 11}, {"ac", T, 12}, {"jb", T, 10}, {"co", T, 14},  {"eq", T, 10},
    {"ca", T, 10}, {"tx", T, 1000},
};
constexpr CodeSpec kDetailSpecs[] = {
    {"PO", I, 0},  {"DN", T, 15}, {"TF", I, 0},  {"TX", T, 1000}, {"II", T, 25}, {"DE", T, 200}, {"QO", N, 4}, {"UP", N, 10},
    {"UN", T, 8},  {"AM", N, 2},  {"DT", T, 11}, {"AC", T, 12},   {"JB", T, 10}, {"CC", T, 14},  {"EQ", T, 10}, {"CT", T, 10},
    {"D1", D, 0},  {"D2", D, 0},  {"D3", D, 0},
};

// Builds one reader field per layout item, in the same order, so that row.values[i] later belongs
// to layout item i. The row builders depend on this pairing.
template <std::size_t K>
ie::RecordLayout recordLayout(const std::vector<LayoutItem>& items, const CodeSpec (&specs)[K], bool header, const char* marker) {
  ie::RecordLayout l;
  l.marker = marker;
  for (const auto& i : items) {
    ie::FieldSpec f;
    f.name = header ? headerFieldName(i.code) : detailFieldName(i.code);
    f.width = i.width;
    // A code found in no table keeps Skip, but the field is still added. Dropping it would shift
    // every later value onto the wrong code.
    f.kind = ie::FieldKind::Skip;
    for (const auto& c : specs)
      if (i.code == c.code) {
        f.kind = c.kind;
        if (c.kind == T) f.maxLength = c.size;
        // Numbers kept to more than four places are allowed 25 digits, the others 15: "UP" with 10
        // places gets 25, "AM" with 2 places gets 15.
        if (c.kind == N) f.places = c.size, f.digits = c.size > 4 ? 25 : 15;
      }
    l.fields.push_back(f);
  }
  return l;
}

std::string textOf(const ie::FieldValue& v) { return rt::clip(v.text); }
// Zero and negative numbers both become 0, which the checks below treat as no ID.
uint32_t idOf(const ie::FieldValue& v) { return v.number.sign() > 0 ? uint32_t(v.number.toLongLong()) : 0; }

// A value of the header part into a header row.
void headerValue(HeaderRow& r, const std::string& code, const ie::FieldValue& v, bool combined) {
  auto& h = r.head;
  auto& l = r.item;
  // In a one-file source the PO value is not stored, since the caller numbers the headers itself.
  // The code then matches nothing further and leaves at the combined test.
  if (code == "PO" && !combined) r.fileId = idOf(v);
  else if (code == "VI") h.VendorID = idOf(v);
  else if (code == "EV") r.externalVendor = textOf(v);
  else if (code == "PB") h.PreparedBy = textOf(v);
  else if (code == "PD") h.PreparedDate = v.date;
  else if (code == "PN") h.PONumber = textOf(v);
  else if (code == "D1") h.IssueDate = v.date;
  else if (code == "D2") h.DeliverAfterDate = v.date;
  else if (code == "D3") h.DeliveryDate = v.date;
  else if (code == "D4") h.DeadlineDate = v.date;
  else if (code == "PT") h.PreTaxAmount = v.number.rounded(2);
  else if (code == "TR") r.taxRateRead = v.number.toDouble();
  else if (code == "TA") h.TaxAmount = v.number.rounded(2);
  else if (code == "PA") h.POAmount = v.number.rounded(2);
  else if (code == "ST") h.ShipToType = textOf(v);
  else if (code == "SJ") h.ShipToJob = textOf(v);
  else if (code == "SV") h.ShipToVendor = idOf(v);
  else if (code == "SC") h.ShipToCustomer = idOf(v);
  else if (code == "SN") h.ShipToName = textOf(v);
  else if (code == "S1") h.ShipToAddress1 = textOf(v);
  else if (code == "S2") h.ShipToAddress2 = textOf(v);
  else if (code == "SY") h.ShipToCity = textOf(v);
  else if (code == "SS") h.ShipToState = textOf(v);
  else if (code == "SZ") h.ShipToZip = textOf(v);
  else if (code == "SO") h.ShipToContact = textOf(v);
  else if (code == "VA") h.ShipVia = textOf(v);
  else if (code == "SI") h.ShipToInstructions = textOf(v);
  else if (code == "FO") h.FOB = textOf(v);
  else if (code == "TM") h.Terms = textOf(v);
  else if (combined) return;   // the one-line codes belong to header files only
  else if (code == "id") l.ItemID = textOf(v), r.hasLine = true;
  else if (code == "de") l.Description = textOf(v), r.hasLine = true;
  else if (code == "qt") l.QtyOrdered = v.number.rounded(4), r.hasLine = true;
  else if (code == "up") l.UnitPrice = v.number.toDouble(), r.hasLine = true;
  else if (code == "un") l.UnitName = textOf(v), r.hasLine = true;
  else if (code == "ta") l.TotalAmount = v.number.rounded(2), r.hasLine = true;
  else if (code == "dt") l.DetailType = textOf(v), r.hasLine = true;
  else if (code == "ac") l.Account = textOf(v), r.hasLine = true;
  else if (code == "jb") l.JobID = textOf(v), r.hasLine = true;
  else if (code == "co") l.CostCode = textOf(v), r.hasLine = true;
  else if (code == "eq") l.EquipmentID = textOf(v), r.hasLine = true;
  else if (code == "ca") l.CostCategory = textOf(v), r.hasLine = true;
  else if (code == "tx") l.Text = textOf(v), r.hasLine = true;
}

// Stores one value by its code. Unlike headerValue it can also refuse the row, because the text
// flag is checked here while the value as read is still at hand.
void detailValue(DetailRow& r, const std::string& code, const ie::FieldValue& v, bool combined, Reasons& why) {
  auto& l = r.rec;
  if (code == "PO" && !combined) r.fileId = idOf(v);
  else if (code == "DN") r.poNumber = textOf(v);
  else if (code == "TF") {
    if (idOf(v) > 1) why.add("Text Flag is not 0 or 1: " + textOf(v));
    // Any positive value makes a text line, even a refused one: 2 adds the reason and still sets
    // the flag to 1.
    l.TextFlag = idOf(v) ? 1 : 0;
  }
  else if (code == "TX") l.Text = textOf(v);
  else if (code == "II") l.ItemID = textOf(v);
  else if (code == "DE") l.Description = textOf(v);
  else if (code == "QO") l.QtyOrdered = v.number.rounded(4);
  else if (code == "UP") l.UnitPrice = v.number.toDouble();
  else if (code == "UN") l.UnitName = textOf(v);
  else if (code == "AM") l.TotalAmount = v.number.rounded(2);
  else if (code == "DT") l.DetailType = textOf(v);
  else if (code == "AC") l.Account = textOf(v);
  else if (code == "JB") l.JobID = textOf(v);
  else if (code == "CC") l.CostCode = textOf(v);
  else if (code == "EQ") l.EquipmentID = textOf(v);
  else if (code == "CT") l.CostCategory = textOf(v);
  else if (code == "D1") l.DeliverAfterDate = v.date;
  else if (code == "D2") l.DeliveryDate = v.date;
  else if (code == "D3") l.DeadlineDate = v.date;
}

// ---- the checks -------------------------------------------------------------------------------

struct Lookups {
  // Each lookup clears the buffer, sets the key field and then searches, and a record found lands
  // in that same buffer. A result must therefore be taken before the next lookup on the same
  // table.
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
  // Takes the first vendor found under the external ID and returns its number, or 0 when there is
  // none.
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
  // Text lines carry no amounts or codes, so nothing is completed or checked.
  if (l.TextFlag) return;
  // Works on copies of amount, quantity and price, and stores them back only after the vendor's
  // price has had its chance to fill a gap.
  rt::Decimal A = l.TotalAmount, Q = l.QtyOrdered;
  double P = l.UnitPrice;
  // The flags record what the file supplied, with zero counting as not given. When all three are
  // given, none of the branches below applies and the values stay as read.
  const bool a = !A.isZero(), q = !Q.isZero(), p = P != 0;
  // Examples: amount 100 and quantity 3 give price 33.333333; amount 50 and price 12.5 give
  // quantity 4; quantity 3 and price 2.5 give amount 7.50; amount 80 alone becomes quantity 1 at
  // price 80.
  if (a && q && !p) P = (A / Q).rounded(6).toDouble();
  else if (a && p && !q) Q = (A / rt::Decimal::fromDouble(P, 6)).rounded(4);
  else if (q && p && !a) A = (Q * rt::Decimal::fromDouble(P, 6)).rounded(2);
  else if (a && !q && !p) Q = rt::Decimal(1), P = A.toDouble();
  const std::string item = clip(l.ItemID.str());
  if (!item.empty()) {
    const po::ItemPricing ip = po::itemPricing(item, vendor);
    // The item only fills blanks: a description or unit from the file is kept.
    if (ip.item) {
      if (clip(l.Description.str()).empty()) l.Description = ip.description;
      if (clip(l.UnitName.str()).empty()) l.UnitName = ip.unit;
      // The vendor's price is used only when the file gave a quantity but neither price nor
      // amount, so it cannot override a figure that was read.
      if (!Q.isZero() && P == 0 && A.isZero() && ip.vendorPrice) P = ip.price.toDouble();
    }
  }
  // Needed for the price just taken from the vendor: quantity 4 at 2.50 gives 10.00. A line with
  // no figures at all stays at zero.
  if (A.isZero()) A = (Q * rt::Decimal::fromDouble(P, 6)).rounded(2);
  l.TotalAmount = A;
  l.QtyOrdered = Q;
  l.UnitPrice = P;
  // The committed price starts out equal to the line's total amount.
  l.CommittedPrice = A;
  std::string type = typeWord(l.DetailType.str());
  // With no recognised type, the type follows from what the line names. A job wins over equipment,
  // and G/L Account is what remains. A cost code without a job means Job only when there is a
  // default job to supply it.
  if (type.empty()) {
    const bool job = !clip(l.JobID.str()).empty() || (!defaultJob.empty() && !clip(l.CostCode.str()).empty());
    type = job ? "Job" : !clip(l.EquipmentID.str()).empty() ? "Equipment" : "G/L Account";
  }
  l.DetailType = type;
  // The default job is filled in before the job check, so it is checked like a job read from the
  // file.
  if (type == "Job" && clip(l.JobID.str()).empty()) l.JobID = defaultJob;
  const std::string job = clip(l.JobID.str()), cost = clip(l.CostCode.str());
  if (type == "Job") {
    // The cost code is looked up only under a job that was found, so an unknown job gives one
    // reason and not two. Equipment and its cost category follow the same pattern.
    if (!po::jobState(job).found) why.add("Job ID: " + job);
    else if (!po::costCodeState(job, cost).found) why.add("Cost Code: " + job + " " + cost);
  } else if (type == "Equipment") {
    const std::string eq = clip(l.EquipmentID.str()), cat = clip(l.CostCategory.str());
    if (eq.empty() || !po::equipmentOnFile(eq)) why.add("Equipment ID: " + eq);
    else if (cat.empty() || !po::costCategoryOnFile(eq, cat)) why.add("Cost Category: " + eq + " " + cat);
  } else if (type == "Inventory") {
    const po::ItemPricing ip = po::itemPricing(item, vendor);
    if (item.empty() || !ip.item) why.add("Item ID: " + item);
    else {
      // The quantity ordered is also kept in the item's stocking units, together with the
      // conversion for the line's unit. Both depend on the unit name, which may have been filled
      // from the item above.
      l.INVQuantity = po::stockingUnits(item, l.UnitName.str(), Q);
      l.ConversionID = unitConversionOf(item, l.UnitName.str());
    }
  }
  const std::string account = clip(l.Account.str());
  // A G/L Account line must have an account on file, so a blank one is refused there. Other types
  // may leave it blank, but an account that is given must exist.
  if ((type == "G/L Account" || !account.empty()) && !po::accountOnFile(account)) why.add("Bad Account#: " + account);
}

// A vendor number takes precedence, and the external ID is consulted only when the number is 0. An
// unknown number is refused even if the row also has an external ID.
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
  // Set last, so that it also follows a vendor number found through the external ID.
  r.head.SortVendorID = r.head.VendorID;
}

// The tax of a row read from a header layout with its one line: the amounts follow the line.
void lineTotals(HeaderRow& r) {
  // The pre-tax and total amounts read from the row are replaced by figures from its line. A tax
  // amount that was read is kept, and the rate applies only when that is zero: a line of 200.00 at
  // 8.25 gives tax 16.50 and a total of 216.50.
  auto& h = r.head;
  const rt::Decimal pre = r.item.TotalAmount;
  h.PreTaxAmount = pre;
  r.detailTotal = pre;
  if (r.taxRateRead != 0 && rt::Decimal(h.TaxAmount).isZero())
    h.TaxAmount = (pre * rt::Decimal::fromDouble(r.taxRateRead, 6) / rt::Decimal(100)).rounded(2);
  h.POAmount = pre + rt::Decimal(h.TaxAmount);
}

}  // namespace

// Looking at headers is enough, because readSourceFiles adds a reason to the header for every
// refused line tied to it.
int ReadResult::acceptedCount() const {
  return int(std::count_if(headers.begin(), headers.end(), [](const HeaderRow& r) { return !r.refused(); }));
}

std::vector<PODetailRecord> acceptedLines(const ReadResult& read) {
  std::vector<PODetailRecord> out;
  // Empty for whole purchase orders and for a stopped read. In a detail import each header row
  // stands for one line, held in its item.
  if (!read.detailOnly || read.stopped) return out;
  for (const auto& r : read.headers)
    if (!r.refused()) out.push_back(r.item);
  return out;
}

std::string sourceFilePath(const std::string& name) {
  const std::filesystem::path p(clip(name));
  // An empty name is returned empty and not turned into the data folder itself. Absolute paths,
  // and names read while no data folder is set, are used as they stand.
  if (p.empty() || p.is_absolute() || clip(DataPath.str()).empty()) return p.string();
  return (std::filesystem::path(clip(DataPath.str())) / p).string();
}

ReadResult readSourceFiles(const JCLimitsRecord& src, const POMasterRecord* target) {
  ReadResult res;
  res.source = src;
  res.detailOnly = src.ChangeOrderDetail != 0;
  const Layout layout = parseLayout(src.FieldLayout.str());
  const int type = src.Skip;
  Lookups lk;

  ie::ReadOptions options;
  const std::string format = clip(src.PrintOrder.str());
  // Any format other than T or F is read as comma-delimited.
  options.format = format == "T" ? ie::FileFormat::Tab : format == "F" ? ie::FileFormat::Fixed : ie::FileFormat::Comma;
  // The reader's default date format stays in force when the source's text is not a known format.
  if (auto f = ie::dateFormatFromText(clip(src.JobTo.str()))) options.dateFormat = *f;

  // Only records the finding and sets stopped. It does not leave the function, so each caller
  // decides whether to return.
  auto fail = [&](long line, const std::string& text) {
    res.findings.push_back({line, text});
    res.stopped = true;
  };
  // Reads one file; the reader's findings about the file itself are listed with their lines.
  auto read = [&](const std::string& path, bool heading, const std::vector<ie::RecordLayout>& layouts,
                  const std::function<void(ie::Row&&)>& onRow) {
    // Options are shared by all reads and captured by reference. The heading setting is therefore
    // renewed for each file, and a dropped callback set later still takes effect.
    options.skipHeadingLine = heading;
    const ie::ReadResult r = ie::readFile(sourceFilePath(path), layouts, options, onRow);
    for (const auto& e : r.errors) res.findings.push_back({long(e.line), e.message});
  };

  // the purchase order the lines of a detail import go to
  POMasterRecord targetHead;
  if (res.detailOnly) {
    if (!target) {
      fail(0, "There is no purchase order to add lines to.");
      return res;
    }
    // Works on a copy of the form's record, which supplies the vendor, default job, taxable flag
    // and dates of the new lines.
    targetHead = *target;
    // Lines are refused before any file is opened when the order is fully reconciled or an
    // unposted invoice is reconciling it.
    if (targetHead.Reconciled == 2) fail(0, "Purchase Order " + clip(targetHead.PONumber.str()) + " is fully reconciled; no lines can be added.");
    else if (po::beingReconciled(targetHead.POID)) fail(0, "Purchase Order " + clip(targetHead.PONumber.str()) + " is being reconciled by an unposted invoice.");
    if (res.stopped) return res;
  }

  const ie::RecordLayout headerLayout = recordLayout(layout.header, kHeaderSpecs, true, "H");
  const ie::RecordLayout detailLayout = recordLayout(layout.detail, kDetailSpecs, false, "D");
  // a date of the calendar's last year is named with its row, as the invoices' import names it
  auto calendarEnd = [](const ie::RecordLayout& l, const ie::Row& row, Reasons why) {
    for (std::size_t i = 0; i < l.fields.size() && i < row.values.size(); ++i)
      if (l.fields[i].kind == D)
        if (std::string finding = ie::calendarEndFinding(l.fields[i].name, row.values[i].date); !finding.empty()) why.add(finding);
  };
  auto headerRow = [&](ie::Row& row, bool combined) {
    HeaderRow r;
    r.line = row.line;
    // The reader's errors become the row's first reasons. A row with a bad value is thus kept and
    // refused, and its remaining values are still checked and reported.
    r.reasons = std::move(row.errors);
    for (std::size_t i = 0; i < layout.header.size() && i < row.values.size(); ++i)
      headerValue(r, layout.header[i].code, row.values[i], combined);
    calendarEnd(headerLayout, row, Reasons{r.reasons});
    return r;
  };
  auto detailRow = [&](ie::Row& row, bool combined, uint32_t running) {
    DetailRow d;
    d.line = row.line;
    // The running number is the owner in a one-file source. With two files it is 0 until a PO
    // value in the row replaces it.
    d.fileId = running;
    d.reasons = std::move(row.errors);
    Reasons why{d.reasons};
    for (std::size_t i = 0; i < layout.detail.size() && i < row.values.size(); ++i)
      detailValue(d, layout.detail[i].code, row.values[i], combined, why);
    calendarEnd(detailLayout, row, why);
    return d;
  };

  std::map<uint32_t, uint32_t> droppedIds, brokenIds;   // file id -> the line left out
  if (type == 1 && !res.detailOnly) {
    // one file of H and D lines, each header numbered as it comes; a line belongs to the last one
    uint32_t running = 0;
    // a record left out takes along what belongs to it: a header (or a record whose type cannot be
    // told) the lines after it, a line its purchase order
    options.dropped = [&](uint32_t line, int layout) {
      if (layout == 1)
        brokenIds.emplace(running, line);
      else
        droppedIds.emplace(++running, line);
    };
    read(src.NameFrom.str(), src.TypeB, {headerLayout, detailLayout}, [&](ie::Row&& row) {
      // The index follows the order of the layouts passed to the read: 0 is the header layout, 1
      // the detail layout.
      if (row.layout == 0) {
        HeaderRow r = headerRow(row, true);
        r.fileId = ++running;
        res.headers.push_back(std::move(r));
      } else {
        res.details.push_back(detailRow(row, true, running));
      }
    });
    // The callback refers to the local running counter, so it must not stay in the options after
    // this block.
    options.dropped = {};
  } else {
    read(src.NameFrom.str(), src.TypeB, {headerLayout}, [&](ie::Row&& row) { res.headers.push_back(headerRow(row, false)); });
    if (type == 0 && !res.detailOnly) {
      const std::string why = clip(src.NameTo.str()).empty() ? std::string() : rt::readSourceProblem(sourceFilePath(src.NameTo.str()));
      if (clip(src.NameTo.str()).empty() || !std::filesystem::exists(sourceFilePath(src.NameTo.str()))) {
        // The read is marked as stopped, but the headers already read are still completed and
        // checked, so their findings are listed as well.
        fail(0, "The detail file " + clip(src.NameTo.str()) + " does not exist.");
      } else if (!why.empty()) {
        fail(0, why);   // one of the company's own files, or no plain file: never opened here
      } else {
        read(src.NameTo.str(), src.TypeL, {detailLayout}, [&](ie::Row&& row) { res.details.push_back(detailRow(row, false, 0)); });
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
      // Text in a row replaces the whole line: the record is reset, so amounts or codes in the
      // same row are dropped. The dates set below apply to text lines too.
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
    // In a one-record-per-line source every row is its own order, so file IDs play no part.
    // Elsewhere the first row with an ID keeps it and later ones are refused.
    if (type != 2) {
      if (ids.count(r.fileId)) why.add("Duplicate POID: " + std::to_string(r.fileId));
      ids.insert(r.fileId);
    }
    // Must come before completeLine, which uses the vendor number for item prices.
    checkVendor(r, lk, why);
    if (type == 2) {
      // A text here serves as the description when there is none, cut to 200 characters. It is
      // then cleared, because the row is always a priced line and not a text line.
      if (!clip(r.item.Text.str()).empty() && clip(r.item.Description.str()).empty()) r.item.Description = rt::cutChars(clip(r.item.Text.str()), 200);
      r.item.Text = std::string();
      completeLine(r.item, r.head.VendorID, "", why);
      r.item.Taxable = 1;
      r.item.DeliverAfterDate = r.head.DeliverAfterDate;
      r.item.DeliveryDate = r.head.DeliveryDate;
      r.item.DeadlineDate = r.head.DeadlineDate;
      // Follows completeLine, which may have only just worked out the line's amount.
      lineTotals(r);
      r.detailCount = 1;
    } else if (rt::Decimal(r.head.PreTaxAmount).isZero()) {
      r.head.PreTaxAmount = r.head.POAmount;
    }
    const std::string number = clip(r.head.PONumber.str());
    // Rows without a number skip both tests, so several of them may stand in one file.
    if (!number.empty()) {
      // The first row with a number keeps it, and the later row's reason names that row's line.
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
    // The maps point into res.headers, so no header may be added or removed until the tying is
    // done. With duplicates, emplace ties the lines to the first header.
    for (auto& h : res.headers) {
      byId.emplace(h.fileId, &h);
      if (!clip(h.head.PONumber.str()).empty()) byNum.emplace(clip(h.head.PONumber.str()), &h);
    }
    for (auto& d : res.details) {
      Reasons why{d.reasons};
      HeaderRow* h = nullptr;
      // A line with a PO number is tied by that number alone and takes over its header's file ID.
      // A line without one falls back to the file ID, even if others in the file have numbers.
      if (byNumber && !d.poNumber.empty()) {
        auto it = byNum.find(d.poNumber);
        if (it == byNum.end()) why.add("Detail with no Purchase Order Header: " + d.poNumber);
        else h = it->second, d.fileId = h->fileId;
      } else {
        auto it = byId.find(d.fileId);
        // Tested first, so that lines of an unreadable header name the line at fault and do not
        // appear to have no header at all.
        if (auto gone = droppedIds.find(d.fileId); type == 1 && gone != droppedIds.end())
          why.add("Line of the purchase order on line " + std::to_string(gone->second) + ", which could not be read");
        else if (it == byId.end() || (type == 1 && d.fileId == 0)) why.add("Detail with no Purchase Order Header: " + std::to_string(d.fileId));
        else h = it->second;
      }
      // A text line keeps only its flag and text, so stray amounts cannot enter the order.
      if (d.rec.TextFlag) {
        const std::string t = d.rec.Text.str();
        d.rec = PODetailRecord();
        d.rec.TextFlag = 1;
        d.rec.Text = t;
      } else {
        // A line without a header is still completed, with vendor 0, so that its other reasons are
        // listed too.
        completeLine(d.rec, h ? uint32_t(h->head.VendorID) : 0, "", why);
        d.rec.Taxable = 1;
      }
      if (!h) continue;
      // Text lines count as lines, but add nothing to the total.
      ++h->detailCount;
      if (!d.rec.TextFlag) h->detailTotal += rt::Decimal(d.rec.TotalAmount);
      // One refused line refuses the whole order, as writing the rest would leave it incomplete.
      // The message includes the line number, so each refused line is listed separately.
      if (d.refused()) Reasons{h->reasons}.add("A line of this purchase order is refused (line " + std::to_string(d.line) + ")");
    }
    for (auto& h : res.headers) {
      // A line the reader dropped never reached res.details, so the order would otherwise seem
      // complete.
      if (auto broken = brokenIds.find(h.fileId); type == 1 && broken != brokenIds.end())
        Reasons{h.reasons}.add("A line of this purchase order could not be read (line " + std::to_string(broken->second) + ")");
      // An order without lines is not compared, nor is one whose pre-tax amount is zero. Otherwise
      // the match must be exact: 500.00 against lines of 300.00 and 199.99 is refused.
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
  // The stable sort keeps the reasons of one row in the order they were found. The reader's own
  // findings, already in res.findings, stay ahead of these.
  std::stable_sort(rows.begin(), rows.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
  res.findings.insert(res.findings.end(), rows.begin(), rows.end());
  return res;
}

}  // namespace twkap::po_import
