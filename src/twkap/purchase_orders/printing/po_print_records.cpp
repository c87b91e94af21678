/*
 * Turns a printing request into print records and the text the forms show. CREATEPOPRINT drops the
 * user's earlier print records, picks a mode from DecimalVariable and writes one record per form
 * inside a unit of work. It leaves its results (record count, subject, PDF name, POs to flag) in
 * the thread's PrintState. Afterwards userRecords, linesFor and formContent read those records
 * back and shape them for printing, and flagPrinted marks the POs whose ids the run collected.
 * Because all of these share the same PrintState, the printing choices must be set before the run,
 * and flagPrinted must come after it on the same thread.
 */
#include "twkap/purchase_orders/printing/po_print_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap::po_print {

namespace {

// Any level but Benign counts as a failure. The end of a range and a read error therefore both end
// a TryNext loop in the same way.
bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }
std::string cut40(const std::string& s) { return s.substr(0, std::min<size_t>(40, s.size())); }
// A blank or non-numeric flag reads as 0, because atoi answers 0 when it finds no digits; 0 is
// treated as not printed.
int flagOf(const std::string& f) { return std::atoi(clip(f).c_str()); }

// Two address lines and a city line as three printed lines, blank ones closed up, each cut to 40.
void compact(const std::string& a1, const std::string& a2, const std::string& cityLine, std::string out[3]) {
  const std::string x = clip(a1), y = clip(a2), c = clip(cityLine);
  std::vector<std::string> l;
  if (!x.empty()) l.push_back(x);
  if (!y.empty()) l.push_back(y);
  l.push_back(c);
  for (size_t i = 0; i < 3; ++i) out[i] = i < l.size() ? cut40(l[i]) : std::string();
}
// The form's city line: "City, ST ZIP", or "ST ZIP" without a city.
std::string formCityLine(const std::string& city, const std::string& st, const std::string& zip) {
  // "Dallas", "TX", "75201" gives "Dallas, TX 75201"; without the city it is "TX 75201", with no
  // stray comma.
  const std::string c = clip(city).empty() ? clip(st) : clip(city) + ", " + clip(st);
  return clip(c + " " + clip(zip));
}

// A new "Generate POs" record, as the printing run first makes it.
POLimitsRecord freshGenerate() {
  POLimitsRecord r;
  r.UserID = UserID.str();
  r.Report = kGenerateReport;
  r.ReportTitle = "*Standard Report";
  r.ModifyDate = rt::today();
  return r;
}

// Reads the "Generate POs" records; keeps the first, deletes the rest; makes it when missing.
// The buffer holds the kept record afterwards.
bool keepOneGenerate(Local<POLimitsRecord>& pol) {
  // The rows are gathered first and deleted after the reading loop, so no delete happens while the
  // range is being walked. A failed delete of a duplicate is reported but does not stop the run,
  // since the kept record is still usable.
  pol.acc.Open();
  std::vector<Held<POLimitsRecord>> found;
  pol.buf.clear();
  // The range is set from the buffer, so the report name must be in place before SetRange.
  pol.buf.Report = kGenerateReport;
  pol.acc.SetRange(POLimitsRecord::KeyReport, 1);
  while (ok(pol.acc.TryNext())) found.push_back(holdRow(pol.buf));
  for (size_t i = 1; i < found.size(); ++i) {
    restoreRow(pol.buf, found[i]);
    if (!ok(pol.acc.TryDelete())) notify(errorTail(" Deleting POLimits"));
  }
  if (!found.empty()) {
    restoreRow(pol.buf, found[0]);
    // read again by its key: inside a unit on a server this holds the row, so a second station
    // numbering at the same time waits here and then reads the counter the first one left
    return ok(pol.acc.TryFetch(POLimitsRecord::KeyLimitID));
  }
  if (!ok(pol.acc.TryPrimeAutoInc())) {
    notify(errorTail(" Autoincrementing POLimits"));
    return false;
  }
  // The new id sits only in the buffer, which the fresh record overwrites on the next line. It is
  // saved here and put back before the insert.
  const uint32_t id = pol.buf.LimitID;
  pol.buf = freshGenerate();
  pol.buf.LimitID = id;
  if (!ok(pol.acc.TryInsert())) {
    notify(errorTail(" Inserting POLimits"));
    return false;
  }
  return true;
}

// Fills a print record's copy of the PO header.
void copyHeader(POPrintRecord& p, const POMasterRecord& m) {
  // UserID, RecordID and the printed address lines are not set here: build fills the lines, and
  // insert and insertAs fill the other two. A new header field that should reach the form has to
  // be added to this list.
  p.POID = m.POID;
  p.BatchID = m.BatchID.str();
  p.VendorID = m.VendorID;
  p.ShipToType = m.ShipToType.str();
  p.ShipToJob = m.ShipToJob.str();
  p.ShipToVendor = uint16_t(m.ShipToVendor);
  p.ShipToCustomer = uint16_t(m.ShipToCustomer);
  p.PreparedBy = m.PreparedBy.str();
  p.PreparedDate = m.PreparedDate;
  p.CheckNo = m.CheckNo.str();
  p.PONumber = m.PONumber.str();
  p.PrintFlag = m.PrintFlag.str();
  p.IssueDate = m.IssueDate;
  p.DeliverAfterDate = m.DeliverAfterDate;
  p.DeliveryDate = m.DeliveryDate;
  p.DeadlineDate = m.DeadlineDate;
  p.PreTaxAmount = rt::Decimal(m.PreTaxAmount);
  p.POAmount = rt::Decimal(m.POAmount);
  p.InvoiceNumber = m.InvoiceNumber.str();
  p.InvoiceDate = m.InvoiceDate;
  p.DueDate = m.DueDate;
  p.DiscountExpires = m.DiscountExpires;
  p.PaidDate = m.PaidDate;
  p.DiscountAmount = rt::Decimal(m.DiscountAmount);
  p.NotApproved = rt::Decimal(m.NotApproved);
  p.TaxRate = m.TaxRate;
  p.TaxAmount = rt::Decimal(m.TaxAmount);
  p.OtherCharges = rt::Decimal(m.OtherCharges);
  p.DefaultJob = m.DefaultJob.str();
  p.Taxable = m.Taxable;
  p.ShipToName = m.ShipToName.str();
  p.ShipToAddress1 = m.ShipToAddress1.str();
  p.ShipToAddress2 = m.ShipToAddress2.str();
  p.ShipToCity = m.ShipToCity.str();
  p.ShipToState = m.ShipToState.str();
  p.ShipToZip = m.ShipToZip.str();
  p.ShipToProvince = m.ShipToProvince.str();
  p.ShipToContact = m.ShipToContact.str();
  p.ShipVia = m.ShipVia.str();
  p.ShipToInstructions = m.ShipToInstructions.str();
  p.ApprovedName = m.ApprovedName.str();
  p.ApprovedDate = m.ApprovedDate;
  p.Reconciled = m.Reconciled;
  p.ApprovalUserID1 = m.ApprovalUserID1.str();
  p.ApprovalUserID2 = m.ApprovalUserID2.str();
  p.QuantityReconciled = rt::Decimal(m.QuantityReconciled);
  p.AmountReconciled = rt::Decimal(m.AmountReconciled);
  p.SortVendorID = uint16_t(m.SortVendorID);
  p.SortPONumber = m.SortPONumber.str();
  p.FOB = m.FOB.str();
  p.Terms = m.Terms.str();
}

// The run's files.
struct RunFiles {
  // One set of open files serves the whole run, and the methods pass data through these buffers.
  // build reads whatever PO the pom buffer holds, and insertAs overwrites the pop buffer.
  Local<POMasterRecord> pom{"POMaster"};
  Local<POPrintRecord> pop{"POPrint"};
  Local<POLimitsRecord> pol{"POLimits"};
  Local<APVendorRecord> apv{"APVendor"};
  RunFiles() {
    for (db::AccessBase* a : std::initializer_list<db::AccessBase*>{&pom.acc, &pop.acc, &pol.acc, &apv.acc}) a->Open();
  }
  // Deletes the current user's print records (never another user's).
  void dropUserRecords() {
    // The matching rows are held first and deleted afterwards, as in keepOneGenerate. The user id
    // is compared again on each row, so a row the range lets through under another id is left
    // alone.
    std::vector<Held<POPrintRecord>> mine;
    pop.buf.clear();
    pop.buf.UserID = UserID.str();
    pop.acc.SetRange(POPrintRecord::KeyUserID, 1);
    while (ok(pop.acc.TryNext()))
      if (clip(pop.buf.UserID.str()) == clip(UserID.str())) mine.push_back(holdRow(pop.buf));
    for (const auto& h : mine) {
      restoreRow(pop.buf, h);
      if (!ok(pop.acc.TryDelete())) notify(errorTail(" Deleting POPrint"));
    }
  }
  // The record is taken by value, so stamping the user id and record id does not change the
  // caller's copy.
  bool insert(POPrintRecord rec) {
    rec.UserID = UserID.str();
    return insertAs(rec);
  }
  // A record under the user id it carries (the blank forms' register).
  bool insertAs(POPrintRecord rec) {
    // Priming puts the next RecordID into the file's buffer. It must be copied into the record
    // before the record replaces that buffer, or the id would be lost.
    pop.buf.clear();
    if (!ok(pop.acc.TryPrimeAutoInc())) {
      notify(errorTail(" Autoincrementing POPrint"));
      return false;
    }
    rec.RecordID = pop.buf.RecordID;
    pop.buf = rec;
    if (!ok(pop.acc.TryInsert())) {
      notify(errorTail(" Inserting POPrint"));
      return false;
    }
    return true;
  }
  // The print record of the PO in the POMaster buffer.
  POPrintRecord build() {
    // The PO must already be fetched into the pom buffer, with its new number if it got one,
    // because the header is copied from there as it stands.
    const POMasterRecord& m = pom.buf;
    POPrintRecord p;
    copyHeader(p, m);
    std::string ship[3];
    // Without a ship-to name the three ship-to lines stay blank, even if the PO has a ship-to
    // address.
    if (!clip(m.ShipToName.str()).empty())
      addressLines(m.ShipToAddress1.str(), m.ShipToAddress2.str(), m.ShipToCity.str(), m.ShipToState.str(),
                   m.ShipToZip.str(), ship);
    apv.buf.clear();
    apv.buf.VendorID = m.VendorID;
    std::string vend[3];
    // A vendor that cannot be read leaves the vendor lines blank; the PO is still printed.
    if (ok(apv.acc.TryFetch(APVendorRecord::KeyVendorID)))
      addressLines(apv.buf.Address.str(), apv.buf.Address2.str(), apv.buf.City.str(), apv.buf.State.str(),
                   apv.buf.Zip.str(), vend);
    p.VendorLine1 = vend[0];
    p.VendorLine2 = vend[1];
    p.VendorLine3 = vend[2];
    p.ShipToLine1 = ship[0];
    p.ShipToLine2 = ship[1];
    p.ShipToLine3 = ship[2];
    return p;
  }
};

std::vector<PODetailRecord> sampleLines() {
  static const char* const descriptions[] = {"First Line Item on Purchase Order", "Second Line Item on Purchase Order",
                                             "Third Line Item on Purchase Order", "Fourth Line Item on Purchase Order",
                                             "Fifth Line Item on Purchase Order"};
  std::vector<PODetailRecord> out;
  const int32_t today = rt::today();
  for (int i = 0; i < 5; ++i) {
    PODetailRecord l;
    l.POID = kSamplePOID;
    l.DetailID = uint32_t(i + 1);
    l.SequenceNo = uint32_t(i + 1);
    l.ItemID = "Item " + std::to_string(i + 1);
    l.Description = descriptions[i];
    l.QtyOrdered = rt::Decimal(100);
    l.UnitPrice = 20.0;
    l.PreTaxAmount = rt::Decimal(2000);
    l.TaxAmount = rt::Decimal(100);
    l.TotalAmount = rt::Decimal(2100);
    l.UnitName = "Each";
    l.Taxable = 1;
    l.DeliverAfterDate = today + 20;
    l.DeliveryDate = today + 20;
    l.DeadlineDate = today + 35;
    out.push_back(l);
  }
  PODetailRecord t;
  t.POID = kSamplePOID;
  t.DetailID = 6;
  t.SequenceNo = 6;
  t.TextFlag = 1;
  t.Text =
      "This is a sample text line. The quick brown fox jumps over the lazy dog. Four score and seven years ago. "
      "We the people of the United States. I have a dream.";
  out.push_back(t);
  return out;
}

}  // namespace

// The order of the tests matters: the two special values are compared exactly before the general
// rule, since both are above zero and would otherwise count as a PO. 0 or a negative value means a
// batch, and something like 1234 means that one PO.
Mode modeOf(const rt::Decimal& v) {
  if (v == rt::Decimal(999999999)) return Mode::Sample;
  if (v == *rt::Decimal::parse("0.99")) return Mode::Blank;
  if (v <= rt::Decimal(0)) return Mode::Batch;
  return Mode::One;
}

// Each thread has its own state, which lasts between calls. Choices set on one thread are not seen
// by a run on another.
PrintState& state() {
  thread_local PrintState s;
  return s;
}

// The comma after the city is put in even when the city is blank, unlike in formCityLine. zipGap
// is the text between state and zip.
void addressLines(const std::string& a1, const std::string& a2, const std::string& city, const std::string& st,
                  const std::string& zip, std::string out[3], const char* zipGap) {
  compact(a1, a2, clip(city) + ", " + clip(st) + zipGap + clip(zip), out);
}

// The city and phone lines are pushed even when there is nothing in them, while blank address
// lines close up. With one address line the block is address, city, phone and an empty fourth
// line.
CompanyBlock companyBlock(const SystemsRecord& s) {
  CompanyBlock b;
  b.name = clip(s.CompanyName.str());
  const std::string a = clip(s.Address1.str()), bb = clip(s.Address2.str());
  const std::string c = clip(s.City.str()) + ", " + clip(s.State.str()) + "  " + clip(s.Zip.str());
  const std::string d = s.PhoneOnForms ? "Phone: " + clip(s.Phone.str()) : "";
  std::vector<std::string> l;
  if (!a.empty()) l.push_back(a);
  if (!bb.empty()) l.push_back(bb);
  l.push_back(c);
  l.push_back(d);
  for (size_t i = 0; i < 4; ++i) b.lines[i] = i < l.size() ? cut40(l[i]) : std::string();
  return b;
}

// A name stored as "Smith; John" prints as "John Smith"; a name without a semicolon is returned as
// it is. Only the first semicolon splits the name.
std::string printedVendorName(const std::string& name) {
  const std::string n = clip(name);
  const size_t k = n.find(';');
  if (k == std::string::npos) return n;
  std::string first = k + 1 < n.size() ? n.substr(k + 1) : std::string();
  // With nothing but blanks after the semicolon the search answers npos; the min turns that into
  // "erase everything" instead of an out-of-range count.
  first.erase(0, std::min(first.find_first_not_of(' '), first.size()));
  return clip(clip(first) + " " + n.substr(0, k));
}

// When the stored record can be neither kept nor made, the answer is a fresh record that is not on
// file, and the unit is left uncommitted.
POLimitsRecord generateRecord() {
  Local<POLimitsRecord> pol("POLimits");
  WorkUnit work({pol.acc});
  if (!keepOneGenerate(pol)) return freshGenerate();
  work.commit();
  return pol.buf.rec();
}

// The range is each station's own: it lives in the run's state, and the company's one record keeps
// the counter every station shares (its range fields are no longer written).
POLimitsRecord resetGenerateRange() {
  // The range fields of the answered record are blanked as well, since the stored record may still
  // carry old values in them.
  PrintState& st = state();
  st.rangeSelected = 0;
  st.rangeFrom.clear();
  st.rangeTo.clear();
  POLimitsRecord r = generateRecord();
  r.SelectedPONumbers = 0;
  r.POFrom = "";
  r.POTo = "";
  return r;
}

bool saveGenerateRange(const POLimitsRecord& edited) {
  // Any value but 1 in SelectedPONumbers means no range, and both ends are then cleared so that an
  // old range cannot come back later. Nothing is written to a file, so the answer is true in every
  // case.
  PrintState& st = state();
  st.rangeSelected = edited.SelectedPONumbers == 1 ? 1 : 0;
  st.rangeFrom = st.rangeSelected ? clip(edited.POFrom.str()) : std::string();
  st.rangeTo = st.rangeSelected ? clip(edited.POTo.str()) : std::string();
  return true;
}

// Walks the POs in number order and answers their ids; numbering and printing are left to the
// caller. It changes nothing, so it can also run outside a unit of work.
std::vector<uint32_t> batchSelection(const POLimitsRecord& limits, const std::string& printCondition) {
  Local<POMasterRecord> pom("POMaster");
  pom.acc.Open();
  pom.buf.clear();
  const bool range = limits.SelectedPONumbers == 1;
  const std::string from = clip(limits.POFrom.str()), to = clip(limits.POTo.str());
  if (range) {
    // The starting number goes into the buffer before SetFrom, which begins the walk at that key.
    pom.buf.PONumber = from;
    pom.acc.SetFrom(POMasterRecord::KeyPONumber);
  } else {
    pom.acc.Set(POMasterRecord::KeyPONumber);
  }
  std::vector<uint32_t> out;
  const std::string cond = clip(printCondition);
  while (ok(pom.acc.TryNext())) {
    const std::string number = clip(pom.buf.PONumber.str());
    // The break relies on the rows coming in PO number order. The comparison is on text, not on
    // value: "1000" comes before "999".
    if (range && number > to) break;
    const int flag = flagOf(pom.buf.PrintFlag.str());
    // "U" drops the POs flagged 1 and "P" drops those flagged 0; any other condition lets all of
    // them through.
    if (cond == "U" && flag == 1) continue;
    if (cond == "P" && flag == 0) continue;
    if (pom.buf.POID == 0) continue;
    out.push_back(pom.buf.POID);
  }
  return out;
}

// Keeps only characters that can stand in a file name; the rest, including slashes, dots and each
// byte of a non-ASCII character, become "_". "PO/12.5" becomes "PO_12_5". The result is cut to 60
// bytes, and leading blanks are dropped first so they do not use up that length.
std::string safeName(const std::string& text) {
  std::string out;
  for (char c : clip(text)) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' ||
                       c == '-' || c == '_' || c == '#' || c == '&' || c == ',' || c == '(' || c == ')';
    out += plain ? c : '_';
  }
  out = clip(out);
  out.erase(0, std::min(out.find_first_not_of(' '), out.size()));
  return out.substr(0, std::min<size_t>(60, out.size()));
}

// With no data path the bare name is returned, which then refers to the current directory, not to
// the root as "/" plus the name would.
std::string inDataFolder(const std::string& name) {
  const std::string folder = clip(DataPath.str());
  return (folder.empty() ? std::string() : folder + "/") + name;
}

std::string poPdfName(const std::string& poNumber, const std::string& companyName) {
  return inDataFolder("Purchase Order " + safeName(poNumber) + " from " + safeName(companyName) + ".pdf");
}
std::string batchPdfName() { return inDataFolder("Purchase Orders.pdf"); }

// Number 1001 gives "Purchase Order #1001 from " and the company's name; a blank number leaves out
// the "#" part.
std::string subjectFor(const std::string& poNumber, const std::string& companyName) {
  std::string s = "Purchase Order";
  if (!clip(poNumber).empty()) s += " #" + clip(poNumber);
  return s + " from " + clip(companyName);
}

std::string signatureBlock(const std::string& userId) {
  std::string s = "Please see attached Purchase Order.";
  Local<UserFileRecord> u("UserFile");
  u.acc.Open();
  u.buf.UserID = userId;
  // A user who is not on file, or has no signature, gets just the opening sentence.
  if (ok(u.acc.TryFetch(UserFileRecord::KeyUserID))) {
    const std::string sig = clip(u.buf.EmailSignature.str());
    // a line break the mail reader shows (a bare carriage return is not one)
    if (!sig.empty()) s += "\r\n\r\n" + sig;
  }
  return s;
}

// The vendor's own address comes first, then the contacts that have an e-mail address, in key
// order. The first one added is the one whose leading field is true. The list is never empty: with
// no address at all it holds one placeholder with a blank address, so callers must check the
// address before sending.
std::vector<Recipient> recipientsFor(uint32_t vendorId) {
  std::vector<Recipient> out;
  auto add = [&](std::string name, std::string address) {
    out.push_back({out.empty(), clip(name), clip(address)});
  };
  Local<APVendorRecord> v("APVendor");
  v.acc.Open();
  v.buf.VendorID = vendorId;
  // The vendor's name stands in when its contact name is blank.
  if (ok(v.acc.TryFetch(APVendorRecord::KeyVendorID)) && !clip(v.buf.Email.str()).empty())
    add(clip(v.buf.Contact.str()).empty() ? v.buf.VendorName.str() : v.buf.Contact.str(), v.buf.Email.str());
  Local<ContactRecord> c("Contact");
  c.acc.Open();
  c.buf.clear();
  c.buf.VendorID = vendorId;
  c.acc.SetRange(ContactRecord::KeyVendorID, 1);
  while (ok(c.acc.TryNext())) {
    if (c.buf.VendorID != vendorId || clip(c.buf.Email.str()).empty()) continue;
    add(clip(c.buf.FirstName.str()) + " " + clip(c.buf.LastName.str()), c.buf.Email.str());
  }
  if (out.empty()) out.push_back({true, kPlaceholderRecipient, ""});
  return out;
}

namespace {
// The first number a batch gives: the counter as stored now, unless the user typed another start in
// the printing limits (the counter they were shown differs from what they asked for).
uint64_t firstBatchNumber(const PrintState& st, uint32_t storedCounter) {
  // If the user was shown 1005 and left it, a counter that has since moved to 1012 starts the
  // batch at 1012. If 2000 was typed, the batch starts at 2000. A counter of 0 starts at 1.
  return st.poNumber == st.poNumberRead ? std::max<uint64_t>(1, storedCounter) : std::max<uint64_t>(1, st.poNumber);
}
}  // namespace

// Answers the number of print records written, 0 when nothing is to be printed. The old records
// are dropped in a unit of their own before the mode is looked at, so a run that is refused later
// does not leave the previous run's records to be printed again.
int CREATEPOPRINT() {
  PrintState& st = state();
  st.toFlag.clear();
  st.sampleLines.clear();
  st.records = 0;
  st.told = false;
  RunFiles f;
  {
    // The "Generate POs" record is tidied in its own short unit, so the batch below normally finds
    // exactly one and only has to read it again.
    WorkUnit work({f.pol.acc});
    if (keepOneGenerate(f.pol)) work.commit();
  }
  {
    WorkUnit work({f.pop.acc});
    f.dropUserRecords();
    work.commit();
  }
  const SystemsRecord sys = readCompanySettings();
  const CompanyBlock cb = companyBlock(sys);
  st.companyName = cb.name;
  for (int i = 0; i < 4; ++i) st.companyLines[i] = cb.lines[i];

  const Mode mode = modeOf(rt::Decimal(DecimalVariable));
  switch (mode) {
    case Mode::Batch: {
      st.eSubject = "Purchase Order from " + clip(CompanyName.str());
      st.recipients.clear();
      // the counter is the company's; the range is this station's own, as its user typed it
      POLimitsRecord limits = f.pol.buf.rec();
      limits.SelectedPONumbers = st.rangeSelected;
      limits.POFrom = st.rangeFrom;
      limits.POTo = st.rangeTo;
      // The choice is made before the unit begins, so a PO may be gone by the time the loop
      // reaches it; the loop fetches each one again and skips those it cannot read.
      const std::vector<uint32_t> chosen = batchSelection(limits, st.printCondition);
      // replacing the numbers POs have is changing PO numbers: a right of the user's, looked up
      // before the unit begins
      if (clip(st.assignPONumber) == "A" && !chosen.empty() && !po::userMayChangePONumbers(UserID.str())) {
        notify("You are not allowed to change purchase order numbers, so the purchase orders cannot be renumbered: "
               "nothing was printed or numbered.|Choose \"Assign Numbers to Purchase Orders with a Blank PO # Field\" or "
               "\"Do Not Assign Any Purchase Order Numbers\", or ask an administrator for the right to change PO numbers.",
               "Purchase Orders Not Renumbered", rt::Icon::Exclamation);
        st.told = true;
        return 0;
      }
      // The numbers, the counter and the print records are written together: a number is never
      // printed that was not stored, and two stations never hand out the same number. The counter
      // is read again inside the unit (the first read of the "Generate POs" record holds it until
      // the unit ends), and a number another PO already has is stepped over.
      Local<SystemsRecord> sys("Systems");
      sys.acc.Open();
      WorkUnit work({f.pom.acc, f.pop.acc, f.pol.acc, sys.acc});
      if (!work.ok() || !keepOneGenerate(f.pol)) {
        notify("The purchase orders are in use by another task: nothing was printed. Please try again.", "Purchase Orders Not Printed");
        st.told = true;
        st.toFlag.clear();
        return 0;
      }
      // "A" numbers all chosen POs, "B" only those with a blank number; with anything else no
      // number is given and the counter is not written.
      const std::string assign = clip(st.assignPONumber);
      if (assign == "A" || assign == "B") {
        // The company's settings row is held as well, as a PO saved under the company's next number
        // holds it: on a server a PO form saving meanwhile waits for the batch, and the batch for
        // it, so that each sees the numbers the other gave.
        sys.acc.SetFile();
        if (!ok(sys.acc.TryNext()) || !ok(sys.acc.TryFetch(SystemsRecord::KeyRecordID))) {
          notify("The purchase orders are in use by another task: nothing was printed. Please try again.", "Purchase Orders Not Printed");
          st.told = true;
          st.toFlag.clear();
          return 0;
        }
      }
      // Kept in 64 bits so that stepping past the largest number can be detected instead of
      // wrapping around to 0.
      uint64_t next = firstBatchNumber(st, f.pol.buf.RefFrom);
      bool failed = false;
      std::string lastNumber;
      for (uint32_t poid : chosen) {
        f.pom.buf.clear();
        f.pom.buf.POID = poid;
        // A PO that can no longer be read is passed over without failing the batch.
        if (!ok(f.pom.acc.TryFetch(POMasterRecord::KeyPOID))) continue;
        if (assign == "A" || (assign == "B" && clip(f.pom.buf.PONumber.str()).empty())) {
          // The search for a free number works through the same pom file and may move its buffer.
          // The row is kept so it can be put back if the second fetch fails.
          const POMasterRecord held = f.pom.buf.rec();
          while (next <= kLargestPONumber && po::poNumberGiven(f.pom, std::to_string(next), poid)) ++next;
          if (next > kLargestPONumber) {
            notify("The purchase orders cannot be numbered: the next number would be above " + std::to_string(kLargestPONumber) +
                       ", the largest the PO counter holds. Type a smaller starting number in Purchase Order Printing Limits; "
                       "nothing was printed or numbered.",
                   "PO Number Too Large", rt::Icon::Exclamation);
            failed = true;
            break;
          }
          // The PO is fetched again after the search, so that the update below changes this PO and
          // not a row the search last read.
          f.pom.buf.clear();
          f.pom.buf.POID = poid;
          if (!ok(f.pom.acc.TryFetch(POMasterRecord::KeyPOID))) {
            f.pom.buf = held;
            notify(errorTail(" Getting POMaster"));
            failed = true;
            break;
          }
          f.pom.buf.PONumber = std::to_string(next);
          if (!ok(f.pom.acc.TryUpdate())) {
            notify(errorTail(" Saving POMaster"));
            failed = true;
            break;
          }
          // Moved on only after the number is stored. Starting at 1001 with 1002 already used,
          // three POs get 1001, 1003 and 1004, and the counter is left at 1005.
          ++next;
        }
        // Built after the update, so the print record carries the number just given.
        if (!f.insert(f.build())) {
          failed = true;
          break;
        }
        lastNumber = f.pom.buf.PONumber.str();
        st.toFlag.push_back(poid);
        ++st.records;
      }
      // The counter is written once, after the last PO, in the same unit as the numbers. A failure
      // anywhere skips it.
      if (!failed && (assign == "A" || assign == "B")) {
        // Giving out the largest number leaves next one above it, so the stored counter is capped.
        // A later batch then finds that number given, steps past it and is refused with the
        // message above.
        f.pol.buf.RefFrom = uint32_t(std::min<uint64_t>(next, kLargestPONumber));
        if (!ok(f.pol.acc.TryUpdate())) {
          notify(errorTail(" Saving POLimits"));
          failed = true;
        }
      }
      if (!failed && !work.commit()) {
        notify(errorTail(" Saving POMaster"));
        failed = true;
      }
      if (failed) {
        // The ids and the count go back to nothing along with the files, so flagPrinted has no PO
        // to mark from a batch that was not stored.
        work.rollback();
        st.toFlag.clear();
        st.records = 0;
        st.told = true;
        return 0;
      }
      // Both values are set alike, which tells firstBatchNumber that nothing was typed. Otherwise
      // a start typed for this batch would be used again for the next one.
      st.poNumber = uint32_t(std::min<uint64_t>(next, kLargestPONumber));
      st.poNumberRead = st.poNumber;
      // A batch that yields just one record is named after that PO, like a single print; with no
      // records the file name is left as it was.
      if (st.records > 1) st.pdfFileName = batchPdfName();
      else if (st.records == 1) st.pdfFileName = poPdfName(lastNumber, CompanyName.str());
      break;
    }
    case Mode::One: {
      // A single PO is printed with the number it has: it is never numbered here.
      const uint32_t poid = uint32_t(std::llround(rt::Decimal(DecimalVariable).toDouble() - 0.5));
      f.pom.buf.clear();
      f.pom.buf.POID = poid;
      if (poid == 0 || !ok(f.pom.acc.TryFetch(POMasterRecord::KeyPOID))) {
        notify("Purchase order " + std::to_string(poid) + " is not on file; nothing was printed.|"
               "It may have been deleted at another station: refresh the list of purchase orders.",
               "Purchase Order Not Found", rt::Icon::Exclamation);
        return 0;
      }
      WorkUnit work({f.pop.acc});
      if (!f.insert(f.build()) || !work.commit()) return 0;
      st.toFlag.push_back(poid);
      st.records = 1;
      st.emailVendorID = f.pom.buf.VendorID;
      st.eSubject = subjectFor(f.pom.buf.PONumber.str(), CompanyName.str());
      st.pdfFileName = poPdfName(f.pom.buf.PONumber.str(), CompanyName.str());
      break;
    }
    case Mode::Blank: {
      POPrintRecord p;
      p.POID = kBlankPOID;
      // Choice 1 prints the typed number, which may be blank, and choice 0 takes the company's
      // next one below. With any other choice the form has no number.
      p.PONumber = st.blankChoice == 1 ? clip(st.blankNumber) : std::string();
      Local<SystemsRecord> s("Systems");
      s.acc.Open();
      WorkUnit work({f.pop.acc, s.acc, f.pom.acc});
      if (st.blankChoice == 0) {
        // The company's next number is taken here, inside the transaction that writes the form's
        // record: read again by its key, which holds the settings row on a server, so that two
        // stations printing at once never print the same number, and a number no PO has.
        s.acc.SetFile();
        if (ok(s.acc.TryNext()) && ok(s.acc.TryFetch(SystemsRecord::KeyRecordID))) {
          uint32_t next = std::max<uint32_t>(1, s.buf.NextPONumber);
          while (po::poNumberGiven(f.pom, std::to_string(next))) ++next;
          p.PONumber = std::to_string(next);
          // The company's counter moves only when automatic numbering is on. Otherwise the number
          // is recorded just in the register of blank forms below.
          if (s.buf.AutoNumberPOs) {
            s.buf.NextPONumber = next + 1;
            if (!ok(s.acc.TryUpdate())) {
              notify(errorTail(" Saving Systems"));
              return 0;
            }
          }
        }
      }
      // A number typed for the form may not be another PO's.
      const std::string number = clip(p.PONumber.str());
      // Only a typed number is checked here, as the company's next one has already been stepped
      // past the numbers given.
      if (st.blankChoice == 1 && !number.empty() && po::poNumberTaken(f.pom, number)) {
        notify("Purchase Order Number " + number + " is already used by another Purchase Order: the blank form was not printed.|"
               "Type a number no purchase order has, or let the form take the next PO number.",
               "Duplicate PO Number", rt::Icon::Exclamation);
        st.told = true;
        return 0;
      }
      if (!f.insert(p)) return 0;
      // The number printed on the form is kept, so that no batch, new PO or later blank form is given
      // it again (a form printed again with its own typed number is kept once).
      if (!number.empty() && !po::blankFormNumbers().count(number)) {
        POPrintRecord kept;
        kept.UserID = po::kBlankFormRegister;
        kept.POID = kBlankPOID;
        kept.PONumber = number;
        if (!f.insertAs(kept)) return 0;
      }
      st.blankNumber = number;
      if (!work.commit()) return 0;
      st.records = 1;
      // A blank form has no vendor, so no vendor's addresses are offered for it.
      st.emailVendorID = 0;
      st.eSubject = subjectFor(p.PONumber.str(), CompanyName.str());
      st.pdfFileName = poPdfName(p.PONumber.str(), CompanyName.str());
      break;
    }
    case Mode::Sample: {
      Local<JCHeaderRecord> job("JCHeader");
      job.acc.Open();
      job.acc.SetFile();
      // The sample borrows the first job and the first vendor on file to look real. Without
      // either, the fields taken from it stay blank and the sample still prints.
      const bool hasJob = ok(job.acc.TryNext());
      f.apv.acc.SetFile();
      const bool hasVendor = ok(f.apv.acc.TryNext());
      POPrintRecord p;
      const int32_t today = rt::today();
      p.POID = kSamplePOID;
      p.VendorID = hasVendor ? f.apv.buf.VendorID : 0;
      p.PreparedBy = "Pat Sample";
      p.PreparedDate = today;
      p.IssueDate = today;
      p.PONumber = "JG-2991349";
      p.SortPONumber = "JG-2991349";
      p.DeliverAfterDate = today + 20;
      p.DeliveryDate = today + 20;
      p.DeadlineDate = today + 35;
      // The amounts agree with sampleLines: 10000 + 500 tax + 35 other charges = 10535.
      // formContent works the freight out from the total, so a change to one of them shows on the
      // form.
      p.PreTaxAmount = rt::Decimal(10000);
      p.POAmount = rt::Decimal(10535);
      p.TaxRate = 5.0;
      p.TaxAmount = rt::Decimal(500);
      p.OtherCharges = rt::Decimal(35);
      p.DefaultJob = hasJob ? job.buf.JobID.str() : "";
      p.Taxable = 1;
      p.ShipToName = hasJob ? job.buf.JobName.str() : "";
      p.ShipVia = "Big Truck";
      p.ShipToInstructions = "Get it here on time please.";
      p.SortVendorID = uint16_t(p.VendorID);
      p.FOB = "Dallas";
      p.Terms = "Net 30";
      if (hasVendor) {
        p.VendorLine1 = f.apv.buf.Address.str();
        p.VendorLine2 = f.apv.buf.Address2.str();
        p.VendorLine3 = cut40(clip(f.apv.buf.City.str()) + ", " + clip(f.apv.buf.State.str()) + "  " + clip(f.apv.buf.Zip.str()));
      }
      // it ships to the first job: its address, for a form that prints the record's ship-to lines
      if (hasJob) {
        p.ShipToLine1 = job.buf.Address.str();
        p.ShipToLine2 = job.buf.Address2.str();
        p.ShipToLine3 = cut40(clip(job.buf.City.str()) + ", " + clip(job.buf.State.str()) + "  " + clip(job.buf.Zip.str()));
      }
      WorkUnit work({f.pop.acc});
      if (!f.insert(p) || !work.commit()) return 0;
      // Set only after the commit; linesFor reads these lines from the state because the sample PO
      // has none in PODetail.
      st.sampleLines = sampleLines();
      st.records = 1;
      st.emailVendorID = p.VendorID;
      st.eSubject = subjectFor(p.PONumber.str(), CompanyName.str());
      st.pdfFileName = poPdfName(p.PONumber.str(), CompanyName.str());
      break;
    }
  }
  return st.records;
}

// Reads back what the last run wrote, in user key order. The blank forms' register entries are
// under another user id, so they are not printed.
std::vector<POPrintRecord> userRecords() {
  Local<POPrintRecord> pop("POPrint");
  pop.acc.Open();
  pop.buf.clear();
  pop.buf.UserID = UserID.str();
  pop.acc.SetRange(POPrintRecord::KeyUserID, 1);
  std::vector<POPrintRecord> out;
  // only this user's records, whatever else the file holds
  while (ok(pop.acc.TryNext()))
    if (clip(pop.buf.UserID.str()) == clip(UserID.str())) out.push_back(pop.buf.rec());
  return out;
}

// The sample and blank ids are handled first because they stand for no PO on file.
std::vector<PODetailRecord> linesFor(const POPrintRecord& p) {
  if (p.POID == kSamplePOID) return state().sampleLines;
  if (p.POID == kBlankPOID) return {};
  Local<PODetailRecord> pod("PODetail");
  pod.acc.Open();
  pod.buf.clear();
  pod.buf.POID = p.POID;
  pod.acc.SetRange(PODetailRecord::KeyPOID, 1);
  std::vector<PODetailRecord> out;
  while (ok(pod.acc.TryNext()))
    if (pod.buf.POID == p.POID) out.push_back(pod.buf.rec());
  // Lines with the same sequence number keep the order in which they were read, so repeated prints
  // do not shuffle them.
  std::stable_sort(out.begin(), out.end(), [](const PODetailRecord& a, const PODetailRecord& b) {
    return a.SequenceNo < b.SequenceNo;
  });
  return out;
}

// Marks the POs of the last run as printed, all in one unit. When flagging is switched off the
// list is just emptied, so a later call cannot mark them. After a failed update the unit is rolled
// back and the list is kept.
void flagPrinted() {
  PrintState& st = state();
  if (!st.setPrintedFlag || st.toFlag.empty()) {
    st.toFlag.clear();
    return;
  }
  Local<POMasterRecord> pom("POMaster");
  pom.acc.Open();
  WorkUnit work({pom.acc});
  for (uint32_t poid : st.toFlag) {
    pom.buf.clear();
    pom.buf.POID = poid;
    // A PO that is gone or already has a flag other than 0 is skipped, so an existing flag is not
    // overwritten.
    if (!ok(pom.acc.TryFetch(POMasterRecord::KeyPOID)) || flagOf(pom.buf.PrintFlag.str()) != 0) continue;
    pom.buf.PrintFlag = "1";
    if (!ok(pom.acc.TryUpdate())) {
      notify(errorTail(" Saving POMaster"));
      work.rollback();
      return;
    }
  }
  work.commit();
  st.toFlag.clear();
}

// Counts the decimals a value really uses and answers 2, 3, 4 or 5. 12.5 uses one and gets 2,
// 0.125 gets 3, and 1.2345678 uses seven and gets 5. The value is first written with ten decimals,
// which hides tiny binary remainders such as those of 0.1.
int picturePlaces(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10f", value);
  std::string t = buf;
  while (!t.empty() && t.back() == '0') t.pop_back();
  const size_t dot = t.find('.');
  int places = dot == std::string::npos ? 0 : int(t.size() - dot - 1);
  if (places < 2) places = 2;
  if (places > 4) places = 5;
  return places;
}

// Gathers the texts, pictures and totals of one form from its print record and lines. It writes
// nothing, but reads the vendor and job afresh, so the form shows their names as they are now.
FormContent formContent(const POPrintRecord& p, const std::vector<PODetailRecord>& lines, bool canada,
                        const std::string& gstLabel, bool generic) {
  FormContent c;
  c.poNumberText = "NUMBER: " + clip(p.PONumber.str());
  // One picture serves the whole column, so the line needing the most decimals decides for all and
  // the decimal points line up. Text lines carry no price and are left out, though they can still
  // bring up the catalog heading.
  int pricePlaces = 2, qtyPlaces = 2;
  for (const auto& l : lines) {
    if (!clip(l.VendorCatalogID.str()).empty()) c.catalogPrompt = "VENDOR CAT.#";
    if (l.TextFlag) continue;
    pricePlaces = std::max(pricePlaces, picturePlaces(l.UnitPrice));
    qtyPlaces = std::max(qtyPlaces, picturePlaces(rt::Decimal(l.QtyOrdered).toDouble()));
  }
  // With prices of 20.00 and 0.125 the places are 3 and the picture is "@n-15.3b".
  c.unitPricePicture = "@n-15." + std::to_string(pricePlaces) + "b";
  c.quantityPicture = "@n-15." + std::to_string(qtyPlaces) + "b";
  if (!clip(p.ShipToName.str()).empty()) {
    compact(p.ShipToAddress1.str(), p.ShipToAddress2.str(), formCityLine(p.ShipToCity.str(), p.ShipToState.str(), p.ShipToZip.str()),
            c.shipToLines);
  } else if (p.POID == kSamplePOID) {
    c.shipToLines[0] = clip(p.ShipToLine1.str());
  }
  Local<APVendorRecord> v("APVendor");
  v.acc.Open();
  v.buf.VendorID = p.VendorID;
  if (p.VendorID && ok(v.acc.TryFetch(APVendorRecord::KeyVendorID))) {
    c.vendorName = printedVendorName(v.buf.VendorName.str());
    compact(v.buf.Address.str(), v.buf.Address2.str(), formCityLine(v.buf.City.str(), v.buf.State.str(), v.buf.Zip.str()),
            c.vendorLines);
    c.vendorPhone = clip(v.buf.Phone.str());
    c.vendorFax = clip(v.buf.Fax.str());
  }
  if (generic) {
    // The generic form takes the job name from the ShipToProvince field and does not look up the
    // job.
    c.jobName = clip(p.ShipToProvince.str());
  } else if (!clip(p.DefaultJob.str()).empty()) {
    Local<JCHeaderRecord> j("JCHeader");
    j.acc.Open();
    j.buf.JobID = p.DefaultJob.str();
    // A job id that is not on file prints "Job Not Found", while a PO without a default job leaves
    // the name blank.
    c.jobName = ok(j.acc.TryFetch(JCHeaderRecord::KeyJobID)) ? clip(j.buf.JobName.str()) : "Job Not Found";
  }
  // The totals block: the subtotal, the taxes the PO carries, and (outside Canada) the freight, so
  // that the printed lines always add up to the PO's total.
  const rt::Decimal preTax = rt::Decimal(p.PreTaxAmount), total = rt::Decimal(p.POAmount);
  c.total = total;
  if (canada) {
    // For Canada the print record's DiscountAmount is taken as the GST, OtherCharges as the PST,
    // and CheckNo is printed in the PST label.
    const rt::Decimal gst = rt::Decimal(p.DiscountAmount), pst = rt::Decimal(p.OtherCharges);
    // With neither tax there is no breakdown, and only the total is given.
    if (!gst.isZero() || !pst.isZero()) {
      c.totalLabels[0] = "Subtotal:";
      c.totalAmounts[0] = preTax;
      // The comma joins two assignments under one condition, so a label is never set without its
      // amount. A blank GST label falls back to "GST".
      if (!gst.isZero()) c.totalLabels[1] = clip(gstLabel.empty() ? std::string("GST") : gstLabel) + ":", c.totalAmounts[1] = gst;
      if (!pst.isZero()) c.totalLabels[2] = "PST (" + clip(p.CheckNo.str()) + "):", c.totalAmounts[2] = pst;
    }
  } else {
    const rt::Decimal tax = rt::Decimal(p.TaxAmount);
    // Freight is whatever the total holds beyond subtotal and tax, not a stored field. For the
    // sample it is 10535 - 10000 - 500 = 35. A negative remainder is also shown.
    const rt::Decimal freight = total - preTax - tax;
    if (!tax.isZero() || !freight.isZero()) {
      c.totalLabels[0] = "Subtotal:";
      c.totalAmounts[0] = preTax;
      if (!tax.isZero()) {
        // The rate is shown with three decimals, so 5 prints as "Tax (5.000%):". The picture pads
        // on the left, hence the removal of leading blanks.
        std::string rate = rt::Picture("@n-8.3").format(rt::Decimal::fromDouble(p.TaxRate, 3));
        rate.erase(0, std::min(rate.find_first_not_of(' '), rate.size()));
        c.totalLabels[1] = "Tax (" + clip(rate) + "%):";
        c.totalAmounts[1] = tax;
      }
      if (!freight.isZero()) c.totalLabels[2] = "Freight:", c.totalAmounts[2] = freight;
    }
  }
  return c;
}

// Answers the first image of the wanted type, with NumericID 1, whose caption is blank; captioned
// images are passed over. With no such image the answer is empty, and the caller has to do without
// a logo.
std::optional<ImagesRecord> companyLogoImage(bool universal) {
  Local<ImagesRecord> img("Images");
  img.acc.Open();
  img.buf.clear();
  img.buf.Type = universal ? "UniversalLogo" : "POLogo";
  img.buf.NumericID = 1;
  // The 2 limits the range on both key parts, type and number, so both must be in the buffer
  // beforehand.
  img.acc.SetRange(ImagesRecord::KeyTypeNumericID, 2);
  while (ok(img.acc.TryNext()))
    if (clip(img.buf.Caption.str()).empty()) return img.buf.rec();
  return std::nullopt;
}

}  // namespace twkap::po_print
