/*
 * Reads an invoice source, which is one or two text files and a layout string, and builds a
 * Preview of its rows with the findings for each, checked against the company's records.
 * previewInvoices hands the Preview to a PreviewBuilder, whose run tests the source's settings,
 * turns the layout into field specs and has the files read row by row into headerRow and
 * detailRow. Headers have to arrive before their lines, because a line finds its invoice through
 * the keys the headers left, and totals can judge an invoice only after the last line. Lookups
 * keeps the answers of the database so that repeated IDs cost one read. The layout functions
 * translate between three-character items and field names, and encode and decode must agree on the
 * order of a row's fields.
 */
#include "twkap/import_export/invoice_import.h"
#include "twkap/import_export/invoice_import_parts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <cstdio>
#include <tuple>
#include <unordered_map>

#include "db/file.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/shared/files.h"
#include "twkap/shared/terms_dates.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap::import_export {

using rt::clip;
using namespace parts;

namespace {

// Any level but Benign counts as not found in the lookups, and ends the loops that read with
// TryNext.
bool ok(db::Level l) { return l == db::Level::Benign; }
const rt::Decimal kZero;
const rt::Decimal kCent = *rt::Decimal::parse("0.01");

// One layout letter and the name the field goes by. A letter has meaning only together with its
// table: 'U' is the due date of a header but the unit cost of a detail line.
struct CodeName {
  char code;
  const char* name;
};
// Letter case matters here: 'U' is Due Date and 'u' is Unit Cost, 'E' is Discount Expires and 'e'
// is Equipment ID. Layout strings hold these letters, so changing one changes what existing
// layouts mean.
constexpr CodeName kHeaderCodes[] = {
    {'*', "Record Type (H)"}, {'I', "Invoice ID"},     {'V', "Vendor ID"},        {'#', "Invoice Number"},
    {'D', "Invoice Date"},    {'U', "Due Date"},       {'p', "Paid Date"},        {'k', "Check Number"},
    {'a', "Checking Account"}, {'T', "Invoice Type"},  {'N', "Description"},      {'J', "Job ID"},
    {'C', "Cost Code"},       {'Q', "Quantity"},       {'X', "Tax Amount"},       {'S', "Discount Amount"},
    {'E', "Discount Expires"}, {'R', "Retention Amount"}, {'P', "Purchase Order"}, {'A', "Total Amount"},
    {'u', "Unit Cost"},       {'e', "Equipment ID"},   {'y', "Cost Category"},    {'G', "GL Account"},
    {'0', "Unused"}};
// Equipment ID and Cost Category are 'E' and 'Y' here but 'e' and 'y' in a header, so a code
// cannot be carried from one table to the other.
constexpr CodeName kDetailCodes[] = {
    {'*', "Record Type (D)"}, {'I', "Invoice ID"},   {'Q', "Quantity"},      {'U', "Unit Cost"},
    {'A', "Amount"},          {'J', "Job ID"},       {'C', "Cost Code"},     {'E', "Equipment ID"},
    {'Y', "Cost Category"},   {'G', "GL Account"},   {'D', "Description"},   {'0', "Unused"}};

// The array is taken by reference so that N, and with it the loop's end, comes from the table
// itself. A letter the table lacks reads as "Unused", the same name as '0'.
template <std::size_t N>
std::string nameOf(const CodeName (&table)[N], char code) {
  for (const CodeName& c : table)
    if (c.code == code) return c.name;
  return "Unused";
}
// The name must match the table's spelling exactly. Any other name gives '0', which the spec
// functions turn into a skipped column.
template <std::size_t N>
char codeOf(const CodeName (&table)[N], std::string_view name) {
  for (const CodeName& c : table)
    if (name == c.name) return c.code;
  return '0';
}
// Lets writeLayout tell a letter of the table from a stray one, which nameOf cannot do because it
// answers "Unused" for both a stray letter and '0'.
template <std::size_t N>
bool known(const CodeName (&table)[N], char code) {
  for (const CodeName& c : table)
    if (c.code == code) return true;
  return false;
}

// Cuts a list at its bars, so "a|b" gives two names. An empty string gives one empty name, not an
// empty list.
std::vector<std::string> split(const char* names) {
  std::vector<std::string> out;
  std::string_view s(names);
  while (true) {
    std::size_t bar = s.find('|');
    // With no bar left, bar is npos and substr takes the whole rest, so the last name is added
    // before the loop ends.
    out.emplace_back(s.substr(0, bar));
    if (bar == std::string_view::npos) break;
    s.remove_prefix(bar + 1);
  }
  return out;
}

// The reader's description of one field of a layout item.
FieldSpec headerSpec(const LayoutItem& it) {
  // Starts as text of the layout's width; the cases then set the kind and the limits, which follow
  // from the letter and not from the layout.
  FieldSpec f{headerFieldName(it.code), FieldKind::Text, it.width, 0};
  switch (it.code) {
    case '*': f.maxLength = 1; break;
    case 'I': case 'V': f.kind = FieldKind::Id; break;
    case '#': f.maxLength = 30; break;
    case 'D': case 'U': case 'p': case 'E': f.kind = FieldKind::Date; break;
    case 'k': f.maxLength = 15; break;
    case 'a': case 'G': f.maxLength = 12; break;
    case 'T': f.maxLength = 1; break;
    case 'N': f.maxLength = 50; break;
    case 'J': case 'e': case 'y': f.maxLength = 10; break;
    case 'C': f.maxLength = 14; break;
    case 'P': f.maxLength = 15; break;
    case 'Q': f.kind = FieldKind::Number; f.digits = 15; f.places = 4; break;
    // 15 digits with 2 places leave 13 before the point, the same shape as kWidest. The unit cost
    // below has 15 places so that small prices per unit keep their precision.
    case 'X': case 'S': case 'R': case 'A': f.kind = FieldKind::Number; f.digits = 15; f.places = 2; break;
    case 'u': f.kind = FieldKind::Number; f.digits = 31; f.places = 15; break;
    // '0' and letters outside the table are skipped but still take a place in the record, since
    // headerRow and detailRow match values to layout items by index.
    default: f.kind = FieldKind::Skip; break;
  }
  return f;
}
FieldSpec detailSpec(const LayoutItem& it) {
  // Built like headerSpec but with the detail letters, several of which differ: 'D' is a
  // description of up to 100 characters here, not a date.
  FieldSpec f{detailFieldName(it.code), FieldKind::Text, it.width, 0};
  switch (it.code) {
    case '*': f.maxLength = 1; break;
    case 'I': f.kind = FieldKind::Id; break;
    case 'Q': f.kind = FieldKind::Number; f.digits = 15; f.places = 4; break;
    case 'U': f.kind = FieldKind::Number; f.digits = 31; f.places = 15; break;
    case 'A': f.kind = FieldKind::Number; f.digits = 15; f.places = 2; break;
    case 'J': case 'E': case 'Y': f.maxLength = 10; break;
    case 'C': f.maxLength = 14; break;
    case 'G': f.maxLength = 12; break;
    case 'D': f.maxLength = 100; break;
    default: f.kind = FieldKind::Skip; break;
  }
  return f;
}


std::string moneyText(const rt::Decimal& d) { return d.rounded(2).toString(); }

// The widest amount an invoice, a line or a payment holds (DECIMAL(15,2)).
const rt::Decimal kWidest = *rt::Decimal::parse("9999999999999.99");
// The same figure as kWidest, written out for messages; the two must be changed together.
const char* const kWidestText = "9,999,999,999,999.99";
// Tests the size without the sign, so credits are held to the same limit as charges.
bool fits(const rt::Decimal& d) { return d.abs() <= kWidest; }
std::string amountText(const rt::Decimal& d) { return clip(rt::left(rt::format(d, "@n-25.2"))); }
// Quantity times unit cost to the cent (half a cent up), or nullopt when no amount holds it.
std::optional<rt::Decimal> extended(const rt::Decimal& quantity, const rt::Decimal& unitCost) {
  // The product can need more digits than a Decimal holds. That overflow is caught and answered
  // like an amount too wide, so callers have one failure to handle.
  try {
    // Rounding comes before the width test, because the rounded figure is the one kept. For
    // example 3 times 0.335 is 1.005, which becomes 1.01.
    const rt::Decimal a = (quantity * unitCost).rounded(2);
    if (fits(a)) return a;
  } catch (const rt::DecimalOverflow&) {
  }
  return std::nullopt;
}
std::string tooWide(const rt::Decimal& quantity, const rt::Decimal& unitCost) {
  return "Amount: Quantity " + quantity.toPlainString() + " times Unit Cost " + unitCost.toPlainString() +
         " is more than an amount holds (" + kWidestText + "); give the amount or correct the figures.";
}
// The discount and the retention of an invoice billing `gross` with `tax` in it, by the rules every
// invoice form holds them to: each reason named by its field.
void figureReasons(const HeaderRow& h, const rt::Decimal& gross, const rt::Decimal& tax, std::vector<std::string>& reasons) {
  // The two limits have different bases: with a gross of 110.00 and a tax of 10.00 the discount is
  // judged against 100.00 and the retention against 110.00. Both are tested, so one row can get
  // both reasons.
  if (const std::string why = invoices::discountProblem(h.discount, gross - tax); !why.empty())
    reasons.push_back("Discount Amount: " + why);
  if (const std::string why = invoices::retentionProblem(h.retention, gross); !why.empty())
    reasons.push_back("Retention Amount: " + why);
}

}  // namespace

// ---- shared by reading and writing -------------------------------------------------------------

namespace parts {

// A job outranks equipment, and equipment outranks a plain account. checkDistribution uses the
// same order, and the two must stay in step.
std::string detailType(const std::string& jobId, const std::string& equipmentId) {
  return !jobId.empty() ? "Job" : !equipmentId.empty() ? "Equipment" : "G/L Account";
}

// Either sign is enough: a paid date without a check number, or a check number without a date.
bool prepaid(const HeaderRow& h) { return h.paidDate != 0 || !h.checkNo.empty(); }
// The check number column doubles as the sign of a card payment, in any letter case. Code that
// treats checkNo as a number has to ask this first, as checkHeader does.
bool cardPaid(const HeaderRow& h) { return rt::upper(h.checkNo) == "CARD"; }
std::string postedText(const std::string& number, const std::string& posted, uint32_t vendorId) {
  const std::string product = clip(GNAME.str());
  std::string t = "Invoice No: " + number;
  t += product.empty() ? " of vendor " + std::to_string(vendorId) + " is already posted" : " already exists in " + product;
  // The lookup ignores letter case but this comparison does not, so the posted spelling is added
  // when the file has ker-8812 and the posted invoice KER-8812.
  if (clip(posted) != clip(number)) t += " (posted as " + clip(posted) + ")";
  return t + ".";
}

}  // namespace parts

// ---- layout codes -------------------------------------------------------------------------------

LayoutParts walkLayout(std::string_view layout) {
  // Reads three characters per item, a letter and a two-digit width, with "###" between header and
  // detail. "#12D08###Q10" gives the header items '#' of 12 and 'D' of 8, and the detail item 'Q'
  // of 10.
  LayoutParts parts;
  std::string s = clip(layout);
  // Whole-number division, so one or two characters left at the end are ignored.
  const std::size_t items = s.size() / 3;
  bool detail = false;
  for (std::size_t i = 0; i < items; ++i) {
    std::string_view it = std::string_view(s).substr(i * 3, 3);
    // Only the first "###" divides. A later one is read as a detail item with code '#' and width
    // 0, which detailSpec skips.
    if (!detail && it == "###") {
      detail = true;
      continue;
    }
    LayoutItem item;
    item.code = it[0];
    // A width that is not two digits becomes 0 and the item stays, so the items after it keep
    // their positions.
    const bool digits = it[1] >= '0' && it[1] <= '9' && it[2] >= '0' && it[2] <= '9';
    item.width = digits ? (it[1] - '0') * 10 + (it[2] - '0') : 0;
    (detail ? parts.detail : parts.header).push_back(item);
  }
  return parts;
}

// The inverse of walkLayout. The divider is written even when there are no detail items, so the
// string can be split again the same way.
std::string writeLayout(const std::vector<LayoutItem>& header, const std::vector<LayoutItem>& detail) {
  std::string out;
  auto add = [&](const LayoutItem& it, bool isHeader) {
    char code = it.code;
    // A letter is tested against the table of its own side and becomes '0' if unknown, so the
    // column stays in place as an unused one.
    if (isHeader ? !known(kHeaderCodes, code) : !known(kDetailCodes, code)) code = '0';
    // The width has room for two digits, so 7 is written as 07 and 120 as 99. Without the clamp
    // the character arithmetic below would leave the digits.
    const int w = std::clamp(it.width, 0, 99);
    out += code;
    out += char('0' + w / 10);
    out += char('0' + w % 10);
  };
  for (const LayoutItem& it : header) add(it, true);
  out += "###";
  for (const LayoutItem& it : detail) add(it, false);
  return out;
}

std::string headerFieldName(char code) { return nameOf(kHeaderCodes, code); }
std::string detailFieldName(char code) { return nameOf(kDetailCodes, code); }
char headerFieldCode(std::string_view name) { return codeOf(kHeaderCodes, name); }
char detailFieldCode(std::string_view name) { return codeOf(kDetailCodes, name); }

// The names a source may choose from for its header fields. They must be spelled as in
// kHeaderCodes, or headerFieldCode answers '0' for them. The generic lists leave out Job ID and
// Cost Code, which a company without job cost does not read.
std::vector<std::string> headerNamesOffered(int fileType, bool generic) {
  switch (fileType) {
    case 0:
      return split(generic ? "Invoice ID|Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|"
                             "Checking Account|Invoice Type|Description|Quantity|Tax Amount|Discount Amount|"
                             "Discount Expires|Retention Amount|Purchase Order|Total Amount|Unused"
                           : "Invoice ID|Vendor ID|Invoice Number|Invoice Date|Due Date|Invoice Type|Description|Job ID|"
                             "Cost Code|Quantity|Tax Amount|Discount Amount|Discount Expires|Retention Amount|"
                             "Purchase Order|Total Amount|Unused");
    case 1:
      return split(generic ? "Record Type (H)|Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|"
                             "Checking Account|Invoice Type|Description|Quantity|Tax Amount|Discount Amount|"
                             "Discount Expires|Retention Amount|Purchase Order|Total Amount|Unused"
                           : "Record Type (H)|Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|"
                             "Checking Account|Invoice Type|Description|Job ID|Cost Code|Quantity|Tax Amount|"
                             "Discount Amount|Discount Expires|Retention Amount|Purchase Order|Total Amount|Unused");
    default:
      return split(generic ? "Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|Checking Account|"
                             "Invoice Type|Description|Tax Amount|Discount Amount|Discount Expires|Purchase Order|"
                             "Total Amount|Quantity|Unit Cost|Equipment ID|Cost Category|GL Account|Unused"
                           : "Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|Checking Account|"
                             "Invoice Type|Description|Tax Amount|Discount Amount|Discount Expires|Retention Amount|"
                             "Purchase Order|Total Amount|Quantity|Unit Cost|Job ID|Cost Code|Equipment ID|"
                             "Cost Category|GL Account|Unused");
  }
}

std::vector<std::string> detailNamesOffered(int fileType, bool generic) {
  // In file type 2 a record is invoice and line at once, so there are no detail fields to offer.
  if (fileType == 2) return {};
  // What ties a line to its invoice comes first: an Invoice ID when the lines have their own file,
  // the record type when they stand below their header in the same file.
  const std::string first = fileType == 0 ? "Invoice ID" : "Record Type (D)";
  // The joined string is a temporary that lives until split returns, and split copies the names
  // out, so the pointer is good for as long as it is used.
  return split((first + (generic ? "|Quantity|Unit Cost|Amount|GL Account|Equipment ID|Cost Category|Description|Unused"
                                 : "|Quantity|Unit Cost|Amount|Job ID|Cost Code|Equipment ID|Cost Category|GL Account|"
                                   "Description|Unused"))
                   .c_str());
}

// ---- preview ------------------------------------------------------------------------------------

bool Preview::anyRefused() const {
  // A blocked source counts as refused. Otherwise the errors marked refused decide, since the list
  // also holds findings that let the invoice through, such as a total that differs from its lines.
  if (blocked) return true;
  for (const ImportError& e : errors)
    if (e.refused) return true;
  return false;
}

std::size_t Preview::goodHeaders() const {
  // Rows may have been read before the source was blocked; none of them counts as good then.
  if (blocked) return 0;
  std::size_t n = 0;
  // The comparison adds 1 for an accepted header and 0 for a refused one. The flag is read from
  // the list by index, without reading the row back.
  for (std::size_t i = 0; i < headers.size(); ++i) n += !headers.refused(i);
  return n;
}

// The fields carry no names or tags, so their order is the format: decode must read them in
// exactly this order. The row's line and refused flag are not written here; headers.line and
// headers.refused answer for them by index.
void encode(const HeaderRow& r, RowWriter& out) {
  out.number(r.key);
  out.number(r.vendorId);
  for (const std::string* t : {&r.type, &r.invoiceNo, &r.description, &r.jobId, &r.costCode, &r.purchaseOrder, &r.recordType,
                               &r.checkNo, &r.checkingAccount, &r.equipmentId, &r.costCategory, &r.glAccount, &r.cardAccount})
    out.text(*t);
  for (rt::Date d : {r.invoiceDate, r.dueDate, r.paidDate, r.discountExpires}) out.signedNumber(d);
  for (const rt::Decimal* d : {&r.quantity, &r.tax, &r.discount, &r.retention, &r.total, &r.unitCost}) out.decimal(*d);
  // The count goes ahead of the texts because decode sizes its vector from it.
  out.number(r.shown.size());
  for (const std::string& t : r.shown) out.text(t);
}
// Mirrors encode field by field. A field added to one and not to the other shifts each value after
// it.
void decode(RowReader& in, HeaderRow& r) {
  r.key = uint32_t(in.number());
  r.vendorId = uint32_t(in.number());
  for (std::string* t : {&r.type, &r.invoiceNo, &r.description, &r.jobId, &r.costCode, &r.purchaseOrder, &r.recordType,
                         &r.checkNo, &r.checkingAccount, &r.equipmentId, &r.costCategory, &r.glAccount, &r.cardAccount})
    *t = in.text();
  for (rt::Date* d : {&r.invoiceDate, &r.dueDate, &r.paidDate, &r.discountExpires}) *d = rt::Date(in.signedNumber());
  for (rt::Decimal* d : {&r.quantity, &r.tax, &r.discount, &r.retention, &r.total, &r.unitCost}) *d = in.decimal();
  r.shown.resize(std::size_t(in.number()));
  for (std::string& t : r.shown) t = in.text();
}
// The same contract as for headers: the decode below takes the key, the three figures and the
// seven texts in this order.
void encode(const DetailRow& r, RowWriter& out) {
  out.number(r.key);
  for (const rt::Decimal* d : {&r.quantity, &r.unitCost, &r.amount}) out.decimal(*d);
  for (const std::string* t : {&r.jobId, &r.costCode, &r.equipmentId, &r.costCategory, &r.account, &r.description, &r.recordType})
    out.text(*t);
}
void decode(RowReader& in, DetailRow& r) {
  r.key = uint32_t(in.number());
  for (rt::Decimal* d : {&r.quantity, &r.unitCost, &r.amount}) *d = in.decimal();
  for (std::string* t : {&r.jobId, &r.costCode, &r.equipmentId, &r.costCategory, &r.account, &r.description, &r.recordType})
    *t = in.text();
}

namespace {

// The company's records the checks look up, each read once per preview.
class Lookups {
 public:
  Lookups() {
    for (db::AccessBase* a : std::initializer_list<db::AccessBase*>{&vendor_.acc, &posted_.acc, &job_.acc, &budget_.acc,
                                                                    &account_.acc, &equipment_.acc, &eqCost_.acc})
      a->Open();
    // Read once, so the whole preview is judged by one state of the company's settings.
    sys = readCompanySettings();
    // The invoices waiting in batches are read in full here, since the question is asked by vendor
    // and number across batches. The table access ends with the constructor; the records stay as
    // copies in inBatches_.
    Local<APInvBRecord> b("APInvB");
    b.acc.Open();
    b.acc.SetFile();
    // Invoices without a number are left out, so blank numbers do not count as duplicates of each
    // other. The key is in upper case, and inBatches raises its argument the same way.
    while (ok(b.acc.TryNext()))
      if (!clip(b.buf.InvoiceNo.str()).empty())
        inBatches_[{b.buf.VendorID, rt::upper(clip(b.buf.InvoiceNo.str()))}].push_back(b.buf.rec());
  }

  // Answers nullptr for a vendor not on file. The pointer stays good while Lookups lives, because
  // nothing is erased from vendors_ and a std::map does not move its entries.
  const APVendorRecord* vendor(uint32_t id) {
    auto it = vendors_.find(id);
    if (it == vendors_.end()) {
      vendor_.buf.clear();
      vendor_.buf.VendorID = id;
      std::optional<APVendorRecord> v;
      // ID 0 means no vendor was given and is not looked up. A miss is stored as an empty
      // optional, so a wrong ID on many rows costs one read.
      if (id && ok(vendor_.acc.TryFetch(APVendorRecord::KeyVendorID))) v = vendor_.buf.rec();
      it = vendors_.emplace(id, v).first;
    }
    return it->second ? &*it->second : nullptr;
  }
  bool job(const std::string& id) {
    return cached(jobs_, id, [&] {
      job_.buf.clear();
      job_.buf.JobID = id;
      return ok(job_.acc.TryFetch(JCHeaderRecord::KeyJobID));
    });
  }
  bool budgetLine(const std::string& jobId, const std::string& code) {
    // The separator keeps the parts apart: job "A" with code "BC" and job "AB" with code "C" would
    // otherwise share one answer.
    return cached(budget_s_, jobId + '\x1f' + code, [&] {
      budget_.buf.clear();
      budget_.buf.JobID = jobId;
      budget_.buf.EntryMask = code;
      // The two fields set above fix the first two parts of the key, so any one record of that job
      // and code is enough for a yes.
      budget_.acc.SetRange(JCCostRecord::KeyJobCodeType, 2);
      return ok(budget_.acc.TryNext());
    });
  }
  bool account(const std::string& a) {
    return cached(accounts_, a, [&] {
      account_.buf.clear();
      account_.buf.Account = a;
      const bool found = ok(account_.acc.TryFetch(GLMasterRecord::KeyAccount));
      // This runs only the first time an account is asked for, so its type has to be kept now;
      // accountType relies on it.
      accountTypes_[a] = found ? clip(account_.buf.Type.str()) : std::string();
      return found;
    });
  }
  // account is called first because it fills accountTypes_. An account not on file gives an empty
  // type.
  std::string accountType(const std::string& a) { return account(a) ? accountTypes_[a] : std::string(); }
  bool equipment(const std::string& id) {
    return cached(equipmentIds_, id, [&] {
      equipment_.buf.clear();
      equipment_.buf.EquipmentID = id;
      return ok(equipment_.acc.TryFetch(EQHeaderRecord::KeyEquipmentID));
    });
  }
  // The equipment's cost category: nullopt when not set up, else its account.
  std::optional<std::string> equipmentCost(const std::string& id, const std::string& category) {
    const std::string k = id + '\x1f' + category;
    auto it = eqCosts_.find(k);
    if (it == eqCosts_.end()) {
      eqCost_.buf.clear();
      eqCost_.buf.EquipmentID = id;
      eqCost_.buf.CostCategory = category;
      // Empty means the category is not set up, while an empty text means it is set up without an
      // account. checkDistribution treats the two differently.
      std::optional<std::string> v;
      if (ok(eqCost_.acc.TryFetch(EQCostRecord::KeyCostCategory))) v = clip(eqCost_.buf.Account.str());
      it = eqCosts_.emplace(k, v).first;
    }
    return it->second;
  }
  // The vendor's posted invoice of that number, letter case aside (entry takes "ker-8812" and
  // "KER-8812" for the same invoice): its number as posted, or nullopt.
  std::optional<std::string> postedNumber(uint32_t vendorId, const std::string& number) {
    // The first question about a vendor reads all its posted numbers in one pass; later rows of
    // that vendor are answered from memory.
    auto it = posted_s_.find(vendorId);
    if (it == posted_s_.end()) {
      std::map<std::string, std::string> numbers;
      posted_.buf.clear();
      posted_.buf.VendorID = vendorId;
      posted_.acc.SetRange(APInvRecord::KeyVendorInvoiceNo, 1);
      while (ok(posted_.acc.TryNext()))
        if (const std::string n = clip(posted_.buf.InvoiceNo.str()); !n.empty()) numbers.emplace(rt::upper(n), n);
      it = posted_s_.emplace(vendorId, std::move(numbers)).first;
    }
    auto found = it->second.find(rt::upper(number));
    if (found == it->second.end()) return std::nullopt;
    return found->second;
  }
  // Answers nullptr when no batch holds the number. The pointer stays good because inBatches_ is
  // filled in the constructor and not changed afterwards.
  const std::vector<APInvBRecord>* inBatches(uint32_t vendorId, const std::string& number) {
    auto it = inBatches_.find({vendorId, rt::upper(number)});
    return it == inBatches_.end() ? nullptr : &it->second;
  }

  SystemsRecord sys;

 private:
  template <class F>
  static bool cached(std::map<std::string, bool>& m, const std::string& k, F look) {
    // Misses are kept as well as hits, so look runs once for each key however often a file repeats
    // it.
    auto it = m.find(k);
    if (it != m.end()) return it->second;
    const bool v = look();
    m.emplace(k, v);
    return v;
  }
  Local<APVendorRecord> vendor_{"APVendor"};
  Local<APInvRecord> posted_{"APInv"};
  Local<JCHeaderRecord> job_{"JCHeader"};
  Local<JCCostRecord> budget_{"JCCost"};
  Local<GLMasterRecord> account_{"GLMaster"};
  Local<EQHeaderRecord> equipment_{"EQHeader"};
  Local<EQCostRecord> eqCost_{"EQCost"};
  std::map<uint32_t, std::optional<APVendorRecord>> vendors_;
  // The names with _s_ are kept answers, while budget_ and posted_ are the table accesses they
  // were read through.
  std::map<std::string, bool> jobs_, budget_s_, accounts_, equipmentIds_;
  std::map<std::string, std::string> accountTypes_;
  std::map<std::string, std::optional<std::string>> eqCosts_;
  std::map<std::pair<uint32_t, std::string>, std::vector<APInvBRecord>> inBatches_;
  std::map<uint32_t, std::map<std::string, std::string>> posted_s_;
};

// The distribution of one line (a detail row, or the single line of a one-record row): the checks of
// the batch's line rules for its type, every failure as a reason. The account of an equipment line
// is its cost category's; a job line keeps the account the file gives, and without one stays without,
// as an entered job line does (the posting charges the company's job account), so a batch exported
// and imported back keeps its lines as they were.
void checkDistribution(Lookups& look, std::string& jobId, std::string& costCode, std::string& equipmentId,
                       std::string& category, std::string& account, std::vector<std::string>& reasons) {
  // A job decides the line even when equipment is given beside it; the equipment is not checked
  // then.
  if (!jobId.empty()) {
    if (!look.job(jobId))
      reasons.push_back("Job: " + jobId + " is not on file.");
    else if (costCode.empty() || !look.budgetLine(jobId, costCode))
      reasons.push_back("Bad Cost Code: " + costCode + " (not budgeted on job " + jobId + ").");
    // Without an account of its own the line only needs the company's default job account to
    // exist. It returns here because the account test at the end would refuse the empty account.
    if (account.empty()) {
      if (clip(look.sys.DefaultJobAccount.str()).empty())
        reasons.push_back("Bad Account#: the job line has no account and the company names no default job account.");
      return;
    }
  } else if (!equipmentId.empty()) {
    if (!look.equipment(equipmentId)) {
      reasons.push_back("Bad Equipment Code: " + equipmentId + " is not on file.");
    } else if (auto a = look.equipmentCost(equipmentId, category); !a) {
      reasons.push_back("Bad Equipment Code: " + equipmentId + " " + category + " (cost category not set up).");
    } else if (!a->empty()) {
      // The arguments are references, so this replaces the account in the caller's row. If the
      // category has no account, the file's account stays and is tested below.
      account = *a;
    }
  }
  // Reached by plain lines, equipment lines and job lines that bring an account, so an account
  // taken from the cost category is tested against the chart too.
  if (account.empty())
    reasons.push_back("Bad Account#: the line has no account.");
  else if (!look.account(account))
    reasons.push_back("Bad Account#: " + account + " is not in the chart of accounts.");
}


// The state of one reading, for a single call of run. File type 0 is a header file and a detail
// file joined by Invoice ID, type 1 is one file where lines follow their header, and type 2 is one
// record per invoice line. The Preview and the progress function are held by reference and must
// outlive the builder.
class PreviewBuilder {
 public:
  PreviewBuilder(Preview& p, const std::function<void(int)>& progress)
      : p_(p), parts_(walkLayout(p.source.layout)), progress_(progress) {}

  void run() {
    const InvoiceSource& s = p_.source;
    if (progress_) {
      // the percent runs over every file the source reads, the detail file after the header file
      std::error_code ec;
      auto sizeOf = [&](const std::string& f) -> uint64_t {
        // The error_code form does not throw. A file that cannot be sized counts as 0 here, and
        // readOne reports it if it is missing.
        const uint64_t n = f.empty() ? 0 : std::filesystem::file_size(f, ec);
        return ec ? 0 : n;
      };
      const uint64_t headerBytes = sizeOf(s.headerFile), all = headerBytes + (s.fileType == 0 ? sizeOf(s.detailFile) : 0);
      // The sizes are captured by value because the function is called during the reading, after
      // this block has ended.
      options_.progress = [this, headerBytes, all](uint64_t done, uint64_t) {
        const uint64_t before = readingDetailFile_ ? headerBytes : 0;
        // With a header file of 300 bytes and a detail file of 100, 50 bytes into the detail file
        // give (300 + 50) * 100 / 400, which is 87. With no size known the answer is 100.
        const int percent = all ? int(std::min<uint64_t>(100, (before + done) * 100 / all)) : 100;
        // Reports rising percentages only, so the caller is not called again for the same figure.
        if (percent > shownPercent_) progress_(shownPercent_ = percent);
      };
    }
    // The settings are tested before any file is opened. The format and type tests have to come
    // before the cast to FileFormat and the branches on fileType below.
    auto fmt = dateFormatFromText(s.dateFormat);
    if (!fmt) return block("The source's date format \"" + s.dateFormat + "\" is not one of the twelve formats; change it in the source.");
    if (s.format != 'C' && s.format != 'T' && s.format != 'F') return block("The source's file format is not comma, tab or fixed position.");
    if (s.fileType < 0 || s.fileType > 2) return block("The source's file type is not one of the three.");
    options_.format = FileFormat(s.format);
    options_.dateFormat = *fmt;
    if (parts_.header.empty()) return block("The source has no header fields; add them in the source.");
    // The specs keep the layout's order, so value i of a row belongs to item i of parts_.header.
    for (const LayoutItem& it : parts_.header) header_.fields.push_back(headerSpec(it));
    for (const LayoutItem& it : parts_.detail) detail_.fields.push_back(detailSpec(it));
    // Rows with the same vendor and number then make one invoice, so a repeated number is no
    // duplicate.
    merging_ = s.fileType == 2 && !s.onePerRow;

    if (s.fileType == 1) {
      // The records of such a file are told apart by their first field, H or D, so both layouts
      // have to start with the record type.
      if (parts_.header.front().code != '*' || parts_.detail.empty() || parts_.detail.front().code != '*')
        return block("A source of one file with header and detail lines must begin both its header and its detail fields "
                     "with the record type; change the source's fields.");
      header_.marker = "H";
      detail_.marker = "D";
      options_.skipHeadingLine = s.headerHeading;
      // The order of the two layouts matters: readOne takes layout 1 for a detail line.
      if (!readOne(s.headerFile, {header_, detail_})) return;
    } else {
      options_.skipHeadingLine = s.headerHeading;
      if (!readOne(s.headerFile, {header_})) return;
      if (s.fileType == 0) {
        if (parts_.detail.empty()) return block("The source has no detail fields; add them in the source.");
        // options_ serves both readings, so the header file's setting must be replaced before the
        // detail file is read.
        options_.skipHeadingLine = s.detailHeading;
        // Must be set before readOne, since it sends the rows to detailRow, words the messages and
        // shifts the progress past the header file.
        readingDetailFile_ = true;
        if (!readOne(s.detailFile, {detail_})) return;
      }
    }
    // Runs once the last line is in, since a line anywhere in the detail file may belong to the
    // first header.
    totals();
    if (progress_ && shownPercent_ < 100) progress_(shownPercent_ = 100);
    // The findings of totals come last but belong to header lines, so the list is put in line
    // order. The stable sort keeps several findings of one line in the order they were made.
    std::stable_sort(p_.errors.begin(), p_.errors.end(),
                     [](const ImportError& a, const ImportError& b) { return a.line < b.line; });
  }

 private:
  void block(const std::string& why) {
    p_.blocked = true;
    p_.errors.push_back({0, why, true});
  }

  bool readOne(const std::string& path, std::vector<RecordLayout> layouts) {
    if (path.empty()) {
      block(std::string(readingDetailFile_ ? "The detail file" : "The import file") + " of the source is not named; name it in the source.");
      return false;
    }
    std::error_code ec;
    // The error_code form answers false instead of throwing, so a path that cannot be examined is
    // reported like a missing one. A folder is refused here too.
    if (!std::filesystem::is_regular_file(path, ec)) {
      block(std::string(readingDetailFile_ ? "The detail file " : "The import file ") + path + " does not exist.");
      return false;
    }
    // A record left out in a file of header and detail lines: a header (or a record whose type
    // cannot be told) takes the lines after it along, a detail line its invoice.
    options_.dropped = [this](uint32_t line, int layout) {
      // The other file types do not join lines by position, so a record left out needs no note for
      // the records after it.
      if (p_.source.fileType != 1) return;
      if (layout == 1)
        brokenKeys_.emplace(headerCount_, line);
      else
        droppedKeys_.emplace(++headerCount_, line);
    };
    // Rows are checked as they are read, so what a row is compared with is what came before it.
    ReadResult r = readFile(path, layouts, options_, [&](Row&& row) {
      if (readingDetailFile_ || (p_.source.fileType == 1 && row.layout == 1))
        detailRow(row);
      else
        headerRow(row);
    });
    const std::string which = readingDetailFile_ ? "detail file: " : "";
    for (const FileError& e : r.errors) {
      p_.errors.push_back({e.line, which + e.message, true});
      if (e.line == 0) p_.blocked = true;   // nothing of the file could be read
    }
    return !p_.blocked;
  }

  void headerRow(const Row& row) {
    HeaderRow h;
    h.line = row.line;
    ++headerCount_;
    // Outside file type 0 the key is the running number of the header, starting at 1; a detail
    // line above the first header has key 0 and finds no invoice.
    h.key = p_.source.fileType == 0 ? 0 : headerCount_;
    // Starts with what the reader found wrong, so a row with an unreadable field still goes
    // through the other checks and its findings are listed together.
    std::vector<std::string> reasons = row.errors;
    for (std::size_t i = 0; i < parts_.header.size(); ++i) {
      const FieldValue& v = row.values[i];
      std::string t = v.text;
      switch (parts_.header[i].code) {
        case '*': h.recordType = clip(t); break;
        case 'I': if (p_.source.fileType == 0) h.key = uint32_t(v.number.toLongLong()); break;
        case 'V': h.vendorId = uint32_t(v.number.toLongLong()); break;
        case '#': h.invoiceNo = clip(t); break;
        case 'D': h.invoiceDate = v.date; break;
        case 'U': h.dueDate = v.date; break;
        case 'p': h.paidDate = v.date; break;
        case 'k': h.checkNo = clip(t); break;
        case 'a': h.checkingAccount = clip(t); break;
        case 'T': h.type = clip(t); break;
        case 'N': h.description = clip(t); break;
        case 'J': h.jobId = clip(t); break;
        case 'C': h.costCode = clip(t); break;
        case 'Q': h.quantity = v.number; break;
        case 'X': h.tax = v.number; break;
        case 'S': h.discount = v.number; break;
        case 'E': h.discountExpires = v.date; break;
        case 'R': h.retention = v.number; break;
        case 'P': h.purchaseOrder = clip(t); break;
        case 'A': h.total = v.number; break;
        case 'u': h.unitCost = v.number; break;
        case 'e': h.equipmentId = clip(t); break;
        case 'y': h.costCategory = clip(t); break;
        case 'G': h.glAccount = clip(t); break;
        default: break;
      }
      // One text for each layout item, unused ones included, so that totalBlank can find a field
      // by its index.
      h.shown.push_back(clip(t));
    }
    if (GENERIC) {   // a company without job cost reads no job, as it does on the lines
      h.jobId.clear();
      h.costCode.clear();
    }
    // Must come before the row is entered in byKey_, numbers_ and the header list, or the row
    // would find itself as its own duplicate.
    checkHeader(h, reasons);
    h.refused = !reasons.empty();
    for (const std::string& r : reasons) p_.errors.push_back({h.line, r, true});
    const auto index = uint32_t(p_.headers.size());
    // The first header of a key keeps it, so the lines of a repeated Invoice ID are tied to the
    // first one.
    if (!byKey_.count(h.key)) byKey_.emplace(h.key, index);
    // numbered_ is checkHeader's word that this vendor and number are new to the file. The index
    // is the place the row takes when it is added to the list below.
    if (numbered_) numbers_.emplace(numberHash(h.vendorId, h.invoiceNo), index);
    numbered_ = false;
    // Grows with the header list even for refused rows, since totals_ is read by the header's
    // index.
    totals_.emplace_back();
    p_.headers.push_back(h);
  }

  // The file's numbers by vendor, letter case aside, are found by a hash of the two; each match is
  // read back and compared, so two numbers of the same hash are never taken for one.
  static uint64_t numberHash(uint32_t vendorId, const std::string& number) {
    // The multiplication is done before the exclusive or, so the vendor is mixed in last.
    // numberSeen must use this same function, or its lookup misses.
    return std::hash<std::string>{}(rt::upper(number)) * 0x9E3779B97F4A7C15ull ^ vendorId;
  }
  // The line of the file's first header of that vendor and number, or 0.
  uint32_t numberSeen(uint32_t vendorId, const std::string& number) const {
    const std::string wanted = rt::upper(number);
    const auto [from, to] = numbers_.equal_range(numberHash(vendorId, number));
    for (auto it = from; it != to; ++it) {
      const HeaderRow seen = p_.headers[it->second];
      if (seen.vendorId == vendorId && rt::upper(seen.invoiceNo) == wanted) return seen.line;
    }
    return 0;
  }

  void checkHeader(HeaderRow& h, std::vector<std::string>& reasons) {
    // Only the Invoice IDs of file type 0 can repeat in a file; the other types use the running
    // number as key. The checks go on after a failure, so the row's findings come out in one pass.
    if (byKey_.count(h.key)) reasons.push_back("Duplicate Invoice ID: " + std::to_string(h.key));
    h.type = rt::upper(h.type);
    // An empty type is stored as T, so the code below and the readers of the Preview find a
    // definite type.
    if (h.type.empty()) h.type = "T";
    if (h.type != "S" && h.type != "T")
      reasons.push_back("Invoice Type: " + h.type + " is not T (trade) or S (subcontract); correct the file or leave the type empty.");
    if (h.type == "S" && GENERIC) {
      reasons.push_back("Invoice Type: S (subcontract) needs job cost, which this company does not keep (Company Settings); "
                        "import it as type T or leave the type empty.");
    } else if (h.type == "S") {
      // This asks for job and cost code together, so a subcontract without a job is refused here
      // as well.
      if (!look_.budgetLine(h.jobId, h.costCode)) reasons.push_back("Cost Code: " + h.costCode + " (not budgeted on job " + h.jobId + ")");
    } else if (!h.jobId.empty() && !look_.job(h.jobId)) {
      reasons.push_back("Job: " + h.jobId);
    }
    const APVendorRecord* v = look_.vendor(h.vendorId);
    if (!v) reasons.push_back("Vendor ID: " + std::to_string(h.vendorId) + " is not on file; add the vendor or correct the file.");
    if (v && !h.invoiceNo.empty()) {
      // Only the first row of a vendor and number sets numbered_, whether or not that row is
      // refused for something else. Later rows are compared with that one, and when rows are
      // merged they pass here.
      const uint32_t seen = numberSeen(h.vendorId, h.invoiceNo);
      if (seen && !merging_)
        reasons.push_back("Invoice No: " + h.invoiceNo + " of vendor " + std::to_string(h.vendorId) + " is on line " +
                          std::to_string(seen) + " of the file too.");
      else if (!seen)
        numbered_ = true;
      // a number already in a batch is refused, also in the batch imported into: rows merge only
      // with rows of the same file, never into an invoice stored before (a file imported twice)
      if (const auto* batched = look_.inBatches(h.vendorId, h.invoiceNo); batched && !batched->empty())
        reasons.push_back("Invoice No: " + h.invoiceNo + " of vendor " + std::to_string(h.vendorId) +
                          " is already in batch " + clip(batched->front().BatchNo.str()) + ".");
      if (const auto posted = look_.postedNumber(h.vendorId, h.invoiceNo))
        reasons.push_back(postedText(h.invoiceNo, *posted, h.vendorId));
    }
    // The count before the terms are tried tells whether they added a reason. If they did, the
    // invoice date is passed on as 0, meaning no date, and is not reported twice.
    const std::size_t named = reasons.size();
    // A prepaid invoice is already paid, so no due date has to be worked out from the vendor's
    // terms.
    if (v && !prepaid(h)) dueDatesOnCalendar(h, *v, reasons);
    // the dates of the calendar's last year, the invoice date unless its terms named it already
    const std::pair<const char*, rt::Date> dates[] = {
        {"Invoice Date", reasons.size() == named ? h.invoiceDate : rt::Date(0)},
        {"Due Date", h.dueDate},
        {"Paid Date", h.paidDate},
        {"Discount Expires", h.discountExpires}};
    for (const auto& [name, date] : dates)
      if (std::string why = calendarEndFinding(name, date); !why.empty()) reasons.push_back(why);
    if (!h.checkingAccount.empty() && !look_.account(h.checkingAccount))
      reasons.push_back("Bad Checking Account#: " + h.checkingAccount);
    // a prepaid check's number as the invoice window reads it: the one number it is, kept as its
    // digits, or refused by name
    if (!h.checkNo.empty() && !cardPaid(h)) {
      if (std::string why = checkNumberProblem(h.checkNo); !why.empty())
        reasons.push_back(why);
      else
        h.checkNo = checkNumberText(h.checkNo);
    }
    if (prepaid(h) && cardPaid(h)) {
      // the card account: the row's, the batch's, the vendor's default card; never one guessed
      const APBatchRecord& batch = this->batch();
      // The first account that is not blank is taken, even if it proves to be no card account; the
      // row is then refused rather than moved on to the next source.
      for (const std::string& a : {h.checkingAccount, clip(batch.CreditCardAccount.str()),
                                   v ? clip(v->DefaultCreditCard.str()) : std::string()})
        if (!a.empty()) {
          h.cardAccount = a;
          break;
        }
      if (h.cardAccount.empty())
        reasons.push_back("Card payment without a card account: give the account in the file, the batch's credit card "
                          "account or the vendor's default card.");
      else if (look_.accountType(h.cardAccount) != "V")
        reasons.push_back("Card account " + h.cardAccount + " is not a credit card account of the chart of accounts.");
    }
    if (prepaid(h) && !cardPaid(h)) {
      // The local name hides the method, hence this->. A batch is asked for only by prepaid rows,
      // so a file without them does not load it.
      const APBatchRecord& batch = this->batch();
      // Only the lack of all three sources is an error here; the account itself is not chosen or
      // stored in the row.
      if (h.checkingAccount.empty() && clip(batch.CheckingAccount.str()).empty() &&
          clip(look_.sys.DefaultCheckingAccount.str()).empty())
        reasons.push_back("Check payment without a checking account: give it in the file, the batch's checking account "
                          "or the company's default checking account.");
    }
    // A row of this type is its own line, so its distribution and figures can be judged now. For
    // the other types totals does it once the lines are known.
    if (p_.source.fileType == 2) {
      checkDistribution(look_, h.jobId, h.costCode, h.equipmentId, h.costCategory, h.glAccount, reasons);
      rowFigures(h, reasons);
    }
  }

  // Whether the row leaves its total unsaid: the field blank, or not in the source's fields.
  bool totalBlank(const HeaderRow& h) const {
    // h.total is zero for a blank field and for a written 0 alike, so the text as read has to
    // decide.
    for (std::size_t i = 0; i < parts_.header.size() && i < h.shown.size(); ++i)
      if (parts_.header[i].code == 'A') return h.shown[i].empty();
    return true;
  }

  // A record of one line: its amount is its total, or its quantity times its unit cost; one of them
  // is given, and the invoice it makes (with the rows merged into it) holds it.
  void rowFigures(const HeaderRow& h, std::vector<std::string>& reasons) {
    rt::Decimal total = h.total;
    // Quantity and unit cost count only when the total is zero, whether blank or written: 4 at
    // 12.50 then give 50.00. A total given in the file is taken as it stands, without comparing it
    // with the product.
    if (total.isZero() && !h.quantity.isZero() && !h.unitCost.isZero()) {
      const auto a = extended(h.quantity, h.unitCost);
      if (!a) return reasons.push_back(tooWide(h.quantity, h.unitCost));
      total = *a;
    }
    if (total.isZero() && totalBlank(h))
      return reasons.push_back("Total Amount: blank, and no quantity and unit cost give the row's amount: give its total.");
    // The line holds the total less the tax, which a negative tax makes larger than the total:
    // 9999999999999.99 with a tax of -1.00 leaves a line that does not fit.
    if (!fits(total - h.tax))
      return reasons.push_back("Tax Amount: " + amountText(h.tax) + " on a total of " + amountText(total) +
                               " leaves a line wider than an amount holds (" + kWidestText + ").");
    figureReasons(h, total, h.tax, reasons);
    // reasons also holds what checkHeader found, so a row refused for anything at all adds nothing
    // to the running total.
    if (merging_ && reasons.empty()) {
      // Rows of one number with another job or cost code are summed apart. The first row of a key
      // creates its entry.
      rt::Decimal& merged = mergedTotals_[std::to_string(h.vendorId) + '\x1f' + rt::upper(h.invoiceNo) + '\x1f' + h.jobId + '\x1f' +
                                          h.costCode];
      if (!fits(merged + total))
        return reasons.push_back("Total Amount: with the rows of the same invoice before it the invoice comes to " +
                                 amountText(merged + total) + ", more than an invoice holds (" + kWidestText + ").");
      merged += total;
    }
  }

  // The due date and the discount's last day the vendor's terms give the invoice at the import (when
  // the file gives none) must be days of the calendar: an invoice dated near its end is named here.
  static void dueDatesOnCalendar(const HeaderRow& h, const APVendorRecord& v, std::vector<std::string>& reasons) {
    // Without a date in the file the terms are reckoned from today.
    const rt::Date invoiceDate = h.invoiceDate ? h.invoiceDate : rt::today();
    // Tries the terms and answers whether the date is one the calendar holds. Terms that give no
    // date pass, and a DateError from the reckoning means the date is off the calendar.
    auto onCalendar = [&](const rt::String<1>& kind, int days, int cutoff, bool discount) {
      const std::string k = clip(kind.str());
      const Terms t{k.empty() ? ' ' : k[0], days, cutoff};
      try {
        const auto d = discount ? discountExpiry(invoiceDate, t) : termsDate(invoiceDate, t);
        return !d || (*d >= rt::kFirstDate && *d <= rt::kLastDate);
      } catch (const rt::DateError&) {
        return false;
      }
    };
    const std::string dated = clip(rt::format((long long)invoiceDate, "@d2"));
    // Terms are tried only for what the file leaves out. The discount date is looked at only if
    // the due date passed, and only when the file has neither discount nor expiry and the vendor's
    // rate is not zero, so one invoice date gets one reason at most.
    if (!h.dueDate && !onCalendar(v.DueType, int(v.DueDays.value().toLongLong()), v.DueCutoff, false))
      reasons.push_back("Invoice Date: " + dated + " gives a due date past the calendar's last day (12/31/9999) by the "
                        "vendor's terms; correct the date or give the due date in the file.");
    else if (h.discount.isZero() && !h.discountExpires && !v.DiscountRate.isZero() &&
             !onCalendar(v.DiscountType, int(v.DiscountDays.value().toLongLong()), v.DiscountCutoff, true))
      reasons.push_back("Invoice Date: " + dated + " gives a discount date past the calendar's last day (12/31/9999) by "
                        "the vendor's terms; correct the date in the file.");
  }

  void detailRow(const Row& row) {
    DetailRow d;
    d.line = row.line;
    // In a file of headers and lines the last header counted is the owner, so the order of the
    // records alone ties a line to its invoice.
    d.key = p_.source.fileType == 1 ? headerCount_ : 0;
    std::vector<std::string> reasons = row.errors;
    for (std::size_t i = 0; i < parts_.detail.size(); ++i) {
      const FieldValue& v = row.values[i];
      switch (parts_.detail[i].code) {
        case '*': d.recordType = clip(v.text); break;
        case 'I': if (p_.source.fileType == 0) d.key = uint32_t(v.number.toLongLong()); break;
        case 'Q': d.quantity = v.number; break;
        case 'U': d.unitCost = v.number; break;
        case 'A': d.amount = v.number; break;
        case 'J': d.jobId = clip(v.text); break;
        case 'C': d.costCode = clip(v.text); break;
        case 'E': d.equipmentId = clip(v.text); break;
        case 'Y': d.costCategory = clip(v.text); break;
        case 'G': d.account = clip(v.text); break;
        case 'D': d.description = rt::clip(v.text); break;
        default: break;
      }
    }
    // Done before checkDistribution, so the line is judged by its equipment or account and not by
    // a job the company does not keep.
    if (GENERIC) {
      d.jobId.clear();
      d.costCode.clear();
    }
    checkDistribution(look_, d.jobId, d.costCode, d.equipmentId, d.costCategory, d.account, reasons);
    // As in rowFigures, the product is used only when the amount is zero. A line that has neither
    // amount nor both factors stays at 0.00 and is not refused for it.
    if (d.amount.isZero() && !d.quantity.isZero() && !d.unitCost.isZero()) {
      if (const auto a = extended(d.quantity, d.unitCost))
        d.amount = *a;
      else
        reasons.push_back(tooWide(d.quantity, d.unitCost));
    }
    auto it = byKey_.find(d.key);
    // The causes are tried from the most telling down: a header that could not be read, then a key
    // no header has, then a header that was refused. The last test uses it, so the missing key has
    // to be ruled out first.
    if (auto gone = droppedKeys_.find(d.key); it == byKey_.end() && gone != droppedKeys_.end())
      reasons.push_back("Line of the invoice on line " + std::to_string(gone->second) + ", which could not be read.");
    else if (it == byKey_.end())
      reasons.push_back("Detail with no Invoice: " + std::to_string(d.key));
    else if (p_.headers.refused(it->second))
      reasons.push_back("Line of the refused invoice on line " + std::to_string(p_.headers.line(it->second)) + ".");
    d.refused = !reasons.empty();
    for (const std::string& r : reasons) p_.errors.push_back({d.line, r, true});
    // A line without a header has been refused above, so the iterator is good here. Refused lines
    // do not enter the sums, though they stay in the list with their flag.
    if (!d.refused) {
      Totals& t = totals_[it->second];
      ++t.count;
      t.sum += d.amount;
    }
    p_.details.push_back(d);
  }

  // A header whose lines came with it: the file's total must be the lines' sum and the tax.
  void totals() {
    // Rows of this type had their figures checked by rowFigures and have no lines to add up.
    if (p_.source.fileType == 2) return;
    for (std::size_t i = 0; i < p_.headers.size(); ++i) {
      if (p_.headers.refused(i)) continue;
      const HeaderRow h = p_.headers[i];
      // An invoice that lost a line would be imported short, so it is refused whole, whatever its
      // other lines come to.
      if (auto broken = brokenKeys_.find(h.key); broken != brokenKeys_.end()) {
        p_.headers.setRefused(i);
        p_.errors.push_back({h.line, "Invoice ID " + std::to_string(h.key) + " is refused: its line on line " +
                                         std::to_string(broken->second) + " could not be read.", true});
        continue;
      }
      const Totals& t = totals_[i];
      // count covers accepted lines only, so an invoice whose lines were all refused is handled
      // here too.
      if (!t.count) {
        // an invoice of 0.00 is imported only as written, its total given as 0
        if (!h.total.isZero() || totalBlank(h)) {
          p_.headers.setRefused(i);
          p_.errors.push_back({h.line, "Invoice ID " + std::to_string(h.key) +
                                           (h.total.isZero() ? std::string(" has no lines and its Total Amount is blank: give its total or its lines.")
                                                             : " has no lines for its total of " + moneyText(h.total) + "."),
                               true});
        }
        continue;
      }
      // the invoice its lines and tax make: an amount that holds it, and its discount and retention
      std::vector<std::string> reasons;
      // Both sums are tested, because a negative tax can bring an oversized sum of lines back
      // within the limit.
      if (!fits(t.sum) || !fits(t.sum + h.tax))
        reasons.push_back("Invoice ID " + std::to_string(h.key) + ": its lines (" + amountText(t.sum) + ") and Tax Amount (" +
                          amountText(h.tax) + ") come to more than an invoice holds (" + kWidestText + ").");
      else
        figureReasons(h, t.sum + h.tax, h.tax, reasons);
      if (!reasons.empty()) {
        p_.headers.setRefused(i);
        for (const std::string& r : reasons) p_.errors.push_back({h.line, r, true});
        continue;
      }
      // A difference is listed but does not refuse the invoice: lines of 100.00 and a tax of 8.00
      // against a total of 107.00 give a finding only. A blank or zero total is not compared.
      if (!h.total.isZero() && h.total != t.sum + h.tax)
        p_.errors.push_back({h.line, "Totals don't match on InvoiceID: " + std::to_string(h.key) + " (lines " +
                                         moneyText(t.sum) + " and tax " + moneyText(h.tax) + ")", false});
    }
  }

  struct Totals {
    int count = 0;
    rt::Decimal sum;
  };
  Preview& p_;
  LayoutParts parts_;
  RecordLayout header_, detail_;
  ReadOptions options_;
  Lookups look_;
  bool merging_ = false, readingDetailFile_ = false;
  // Counts headers read and headers left out alike. It gives the next key and, in file type 1,
  // names the invoice the current line belongs to.
  uint32_t headerCount_ = 0;
  const std::function<void(int)>& progress_;
  int shownPercent_ = 0;
  const APBatchRecord& batch() {
    // Loaded at the first request; the record is created empty in batch_ and filled in place.
    if (!batch_) invoices::loadBatch(p_.batchId, batch_.emplace());
    return *batch_;
  }
  std::optional<APBatchRecord> batch_;   // the batch imported into, read once
  std::unordered_map<uint32_t, uint32_t> byKey_;   // the file's invoice key -> its first header
  std::map<uint32_t, uint32_t> droppedKeys_, brokenKeys_;   // key -> the line left out
  std::unordered_multimap<uint64_t, uint32_t> numbers_;   // numberHash -> the header
  bool numbered_ = false;   // the header being checked is the first of its vendor and number
  std::vector<Totals> totals_;   // the accepted lines of each header
  std::map<std::string, rt::Decimal> mergedTotals_;   // a file of rows merged by vendor: each invoice's total so far
};

}  // namespace

Preview previewInvoices(const InvoiceSource& source, uint16_t batchId, const std::function<void(int)>& progress) {
  Preview p;
  // The source has to be in the Preview before the builder is made, because the constructor
  // already reads its layout from there.
  p.source = source;
  p.batchId = batchId;
  PreviewBuilder(p, progress).run();
  return p;
}

}  // namespace twkap::import_export
