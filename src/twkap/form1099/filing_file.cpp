#include "twkap/form1099/filing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "rt/datetime.h"
#include "rt/file_write.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"

namespace twkap::form1099 {
namespace {

// ---- field rules ---------------------------------------------------------------------------------

std::string digitsOf(std::string_view s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// Upper case, accented capitals folded to their letter, anything else outside printable ASCII a blank.
std::string fileText(std::string_view s) {
  static const char kLatin[] = "AAAAAAACEEEEIIIIDNOOOOOXOUUUUYPS";   // U+00C0 .. U+00DF
  const std::string up = rt::upper(s);
  std::string out;
  for (size_t i = 0; i < up.size(); ++i) {
    const auto c = static_cast<unsigned char>(up[i]);
    if (c < 0x80) {
      out += c < 0x20 || c == 0x7F ? ' ' : char(c);
      continue;
    }
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (c == 0xC3 && i + 1 < up.size()) {
      const auto n = static_cast<unsigned char>(up[i + 1]);
      out += n >= 0x80 && n <= 0x9F ? kLatin[n - 0x80] : ' ';
    } else {
      out += ' ';
    }
    i += len - 1;
  }
  return out;
}

std::string joined(std::string_view a, std::string_view b) {
  std::string x = rt::clip(a), y = rt::clip(b);
  while (!x.empty() && x.front() == ' ') x.erase(0, 1);
  while (!y.empty() && y.front() == ' ') y.erase(0, 1);
  return x.empty() ? y : y.empty() ? x : x + " " + y;
}

struct Record {
  std::string s = std::string(size_t(kRecordLength), ' ');
  explicit Record(char type) {
    s[0] = type;
    s[748] = '\r';
    s[749] = '\n';
  }
  // Left-justified text at positions from..from+width-1 (counted from 1), cut to the width.
  void text(int from, int width, std::string_view t) {
    for (int i = 0; i < width && size_t(i) < t.size(); ++i) s[size_t(from - 1 + i)] = t[size_t(i)];
  }
  // A count or an amount in cents, right-justified and zero-filled.
  void number(int from, int width, long long v) {
    std::string d = std::to_string(v);
    d = std::string(size_t(std::max(0, width - int(d.size()))), '0') + d;
    text(from, width, d.substr(d.size() - size_t(width)));
  }
};

// The layout generation of a tax year: payment amounts H and J came in with tax year 2021 and moved
// the payee name lines.
struct Layout {
  std::string slots;     // payment amounts in field order
  int codeWidth = 16;    // A record amount codes, from position 28
  int foreignIndicator = 247, firstName = 248, secondName = 288;
};
Layout layoutFor(int year) {
  if (year >= 2021) return {"123456789ABCDEFGHJ", 18, 287, 288, 328};
  return {"123456789ABCDEFG", 16, 247, 248, 288};
}

// The amount code of a box on a form of a year, 0 when the form has no money field for it.
char codeFor(Form form, int year, int box) {
  switch (form) {
    case Form::Nec: return box == 1 ? '1' : box == 4 ? '4' : box == 3 && year >= 2025 ? '3' : 0;   // 3: excess golden parachute
    case Form::Int:
      if ((box >= 1 && box <= 6) || box == 8 || box == 9) return char('0' + box);
      return box == 10 ? 'A' : box == 11 ? 'B' : 0;
    case Form::Misc:
      if (year >= 2020) {
        if ((box >= 1 && box <= 6) || box == 8) return char('0' + box);
        switch (box) {
          case 9: return 'A';    // crop insurance proceeds
          case 10: return 'C';   // gross proceeds paid to an attorney
          case 11: return year >= 2021 ? 'F' : 0;   // fish purchased for resale
          case 12: return 'D';   // section 409A deferrals
          case 13: return year < 2025 ? 'B' : 0;   // excess golden parachute payments: the 1099-NEC's box 3 from 2025
          case 14: return 'E';   // nonqualified deferred compensation
          default: return 0;
        }
      }
      if (box >= 1 && box <= 8) return char('0' + box);
      return box == 10 ? 'A' : box == 13 ? 'B' : box == 14 ? 'C' : 0;
    default: return 0;
  }
}

const char* typeOfReturn(Form f) { return f == Form::Misc ? "A" : f == Form::Int ? "6" : "NE"; }
const char* formTitle(Form f) { return f == Form::Misc ? "1099-MISC" : f == Form::Int ? "1099-INT" : "1099-NEC"; }

bool isForeign(const std::string& country) {
  const std::string c = rt::upper(rt::clip(country));
  return !c.empty() && c != "US" && c != "USA" && c != "U.S.A." && c != "U.S." && c != "UNITED STATES" &&
         c != "UNITED STATES OF AMERICA";
}

// Two letters, as the postal state codes are.
bool isStateCode(std::string_view state) {
  const std::string st = rt::clip(state);
  return st.size() == 2 && std::isalpha(static_cast<unsigned char>(st[0])) && std::isalpha(static_cast<unsigned char>(st[1]));
}

// What one payee contributes: its payment amounts by slot, in cents.
struct Evaluated {
  bool reported = false;
  std::vector<long long> cents;
};


// The largest payment amount a B record's twelve digits carry, in cents.
constexpr long long kMostCents = 999'999'999'999LL;

std::string who(const Payee& p) { return "Vendor " + std::to_string(p.vendorId) + " (" + rt::clip(p.vendorName) + ")"; }

Evaluated evaluate(const Payee& p, int year, const Layout& lay, const rt::Decimal& minimum, std::vector<std::string>* problems) {
  Evaluated e;
  if (p.form == Form::None) return e;
  if (p.amount.isZero() || (!minimum.isZero() && p.amount < minimum)) return e;
  auto refuse = [&](const std::string& why) {
    if (problems) problems->push_back(who(p) + ": " + why);
  };
  const size_t before = problems ? problems->size() : 0;
  if (p.amount.sign() < 0) {
    refuse("the 1099 amount for " + std::to_string(year) + " is negative; correct it in the 1099 history.");
    return e;
  }
  if (p.form == Form::Nec && year < 2020)
    refuse("1099-NEC returns begin with tax year 2020; report " + std::to_string(year) + " on the 1099-MISC (vendor form, 1099 type).");
  if (!p.boxes.placed)
    refuse("its 1099 box is not a box of the " + std::string(formTitle(p.form)) + " for " + std::to_string(year) +
           "; choose another box in the vendor's 1099 settings.");
  if (!p.allocation.empty()) refuse(p.allocation);
  if (digitsOf(p.tin).size() != 9) refuse("the federal id is not nine digits; correct it on the vendor form.");
  if (rt::clip(p.vendorName).empty()) refuse("the vendor has no name.");
  // the payee's mailing address, which the B record must carry
  if (joined(p.address1, p.address2).empty()) refuse("the street address is blank; enter it on the vendor form.");
  if (rt::clip(p.city).empty()) refuse("the city is blank; enter it on the vendor form.");
  if (!isForeign(p.country)) {
    if (!isStateCode(p.state)) refuse("the state is not a two-letter state code; correct it on the vendor form.");
    const size_t z = digitsOf(p.zip).size();
    if (z != 5 && z != 9) refuse("the ZIP code is not five or nine digits; correct it on the vendor form.");
  }
  e.cents.assign(lay.slots.size(), 0);
  bool any = false;
  for (int b = 1; b <= 14; ++b) {
    const rt::Decimal& v = p.boxes.box[size_t(b)];
    if (v.isZero()) continue;
    if (v.sign() < 0) {
      refuse("box " + std::to_string(b) + " holds a negative amount; correct it in the 1099 history.");
      continue;
    }
    const char code = codeFor(p.form, year, b);
    const size_t slot = code ? lay.slots.find(code) : std::string::npos;
    if (slot == std::string::npos) {
      refuse("box " + std::to_string(b) + " is not an amount box of the " + formTitle(p.form) + " for " + std::to_string(year) +
             "; move the amount in the 1099 history.");
      continue;
    }
    e.cents[slot] += cents(v);
    if (e.cents[slot] > kMostCents) {
      std::string shown = rt::Picture("@n-21.2").format(v);
      shown.erase(0, shown.find_first_not_of(' '));
      refuse("box " + std::to_string(b) + " holds " + shown +
             ", more than a payment amount of the file can carry (9,999,999,999.99); correct it in the 1099 history.");
      continue;
    }
    any = true;
  }
  e.reported = any && (!problems || problems->size() == before);
  return e;
}

Record payeeRecord(const Payee& p, const Evaluated& e, const Layout& lay, const std::string& yearText) {
  Record B('B');
  B.text(2, 4, yearText);
  const std::string typed = rt::clip(p.tin);
  // the TIN's shape tells an EIN (12-3456789) from an SSN (123-45-6789)
  if (typed.size() == 10 && typed[2] == '-') B.text(11, 1, "1");
  else if (typed.size() == 11 && typed[3] == '-' && typed[6] == '-') B.text(11, 1, "2");
  B.text(12, 9, digitsOf(p.tin));
  std::string account = p.account;
  while (!account.empty() && account.front() == ' ') account.erase(0, 1);
  B.text(21, 20, fileText(account));
  for (size_t i = 0; i < e.cents.size(); ++i) B.number(55 + int(i) * 12, 12, e.cents[i]);
  const bool foreign = isForeign(p.country);
  if (foreign) B.text(lay.foreignIndicator, 1, "1");
  const bool dba = p.dba && !p.dbaName.empty();
  const std::string first = fileText(dba ? p.dbaName : p.vendorName);
  std::string second = dba ? fileText(p.vendorName) : "";
  if (second.empty() && first.size() > 40) second = first.substr(40);
  B.text(lay.firstName, 40, first);
  B.text(lay.secondName, 40, second);
  B.text(368, 40, fileText(joined(p.address1, p.address2)));
  if (foreign) {
    std::string place = rt::clip(p.city);
    for (const std::string* part : {&p.state, &p.zip, &p.country})
      if (!rt::clip(*part).empty()) place += (place.empty() ? "" : " ") + rt::clip(*part);
    B.text(448, 51, fileText(place));
  } else {
    B.text(448, 40, fileText(p.city));
    B.text(488, 2, fileText(p.state));
    B.text(490, 9, digitsOf(p.zip));
  }
  if (p.form == Form::Misc && p.boxes.directSales) B.text(547, 1, "1");
  if (p.form == Form::Int) B.text(547, 40, fileText(p.boxes.foreignCountry));
  B.number(723, 12, 0);
  B.number(735, 12, 0);
  return B;
}

}  // namespace

const SoftwareVendor& softwareVendor() {
  static const SoftwareVendor v{"Kelvro Tarnwick Software", "1200 Harbor Blvd Suite 400", "Sacramento", "CA", "95814-4102",
                                "1099 Support Desk", "916-555-0199"};
  return v;
}

Payee payeeOf(const APVendorRecord& v, const APHistRecord& h, int year) {
  Payee p;
  p.vendorId = v.VendorID;
  p.form = Form(v.Print1099 <= 3 ? v.Print1099 : 0);
  p.vendorName = rt::clip(v.VendorName.str());
  p.dba = v.DBA != 0;
  p.dbaName = rt::clip(v.DBAName.str());
  p.tin = rt::clip(v.FederalID.str());
  p.account = rt::clip(v.CustomerAccount.str());
  p.address1 = v.Address.str();
  p.address2 = v.Address2.str();
  p.city = rt::clip(v.City.str());
  p.state = rt::clip(v.State.str());
  p.zip = rt::clip(v.Zip.str());
  p.country = rt::clip(v.Country.str());
  p.boxes = reportedBoxes(v, h, year);
  p.amount = h.Amount;
  p.allocation = allocationReason(v, h, year);
  return p;
}

FileSummary writeFilingFile(const Transmitter& t, const PayeeSource& payees, const rt::Decimal& minimum, std::ostream& out) {
  FileSummary sum;
  const int year = t.taxYear;
  const Layout lay = layoutFor(year);
  const int thisYear = int(rt::year(t.today));
  auto refuse = [&](const std::string& why) { sum.problems.push_back(why); };
  if (year < 2000 || year > thisYear) refuse("The tax year " + std::to_string(year) + " cannot be filed; choose a past year in the 1099 Printing Options.");
  const std::string payerTin = digitsOf(t.tin);
  if (payerTin.size() != 9) refuse("The company's federal id is not nine digits; correct it in the company settings.");
  std::string tcc = rt::upper(rt::clip(t.controlCode));
  if (tcc.size() != 5 || !std::all_of(tcc.begin(), tcc.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    refuse("The Transmitter Control Code must be the five letters or digits the IRS gave you; enter it in the Electronic 1099 window.");
  if (rt::clip(t.name).empty()) refuse("The company has no name; enter it in the company settings.");
  if (rt::clip(t.contactName).empty()) refuse("Enter the Contact Name in the Electronic 1099 window.");
  if (digitsOf(t.phone).empty()) refuse("The company has no telephone number; enter it in the company settings.");
  if (joined(t.address1, t.address2).empty()) refuse("The company's street address is blank; enter it in the company settings.");
  if (rt::clip(t.city).empty()) refuse("The company's city is blank; enter it in the company settings.");
  if (!isStateCode(t.state)) refuse("The company's state is not a two-letter state code; correct it in the company settings.");
  const std::string payerZip = digitsOf(t.zip);
  if (payerZip.size() != 5 && payerZip.size() != 9) refuse("The company's ZIP code is not five or nine digits; correct it in the company settings.");

  // One pass: each payee's B record goes to its return type's part (an unnamed temporary file, so the
  // memory stays flat however many payees there are); the counts, totals and amount codes are kept.
  struct Part {
    FILE* file = nullptr;
    long payees = 0;
    std::vector<bool> used;
    std::vector<long long> totals;
    ~Part() {
      if (file) std::fclose(file);
    }
  };
  std::map<Form, Part> parts;
  for (Form f : {Form::Misc, Form::Int, Form::Nec}) {
    parts[f].used.assign(lay.slots.size(), false);
    parts[f].totals.assign(lay.slots.size(), 0);
  }
  const std::string yearText = std::to_string(year);
  payees([&](const Payee& p) {
    const Evaluated e = evaluate(p, year, lay, minimum, &sum.problems);
    if (!e.reported || !sum.problems.empty()) return;
    Part& part = parts[p.form];
    if (!part.file && !(part.file = std::tmpfile())) {
      sum.problems.push_back("No temporary file can be made for the filing file; free some disk space and try again.");
      return;
    }
    ++part.payees;
    ++sum.payees;
    Record B = payeeRecord(p, e, lay, yearText);
    for (size_t i = 0; i < e.cents.size(); ++i) {
      if (e.cents[i]) part.used[i] = true;
      part.totals[i] += e.cents[i];
    }
    if (std::fwrite(B.s.data(), 1, B.s.size(), part.file) != B.s.size())
      sum.problems.push_back("The filing file's temporary part cannot be written; free some disk space and try again.");
  });
  if (sum.problems.empty() && sum.payees == 0)
    refuse("No tagged vendor has a 1099 to file for " + std::to_string(year) +
           " (a 1099 type, a row for the year and an amount at or above the 1099 minimum); a file without payees is not "
           "accepted.  Tag the vendors to report in the 1099 Printing Options.");
  if (!sum.problems.empty()) return sum;

  long seq = 0;
  auto write = [&](Record& r) {
    r.number(500, 8, ++seq);
    out.write(r.s.data(), std::streamsize(r.s.size()));
  };
  const std::string name = fileText(rt::clip(t.name)), address = fileText(joined(t.address1, t.address2));
  const std::string city = fileText(rt::clip(t.city)), state = fileText(rt::clip(t.state));
  const std::string phone = digitsOf(t.phone);

  Record T('T');
  T.text(2, 4, yearText);
  if (year < thisYear - 1) T.text(6, 1, "P");   // prior-year data
  T.text(7, 9, payerTin);
  T.text(16, 5, tcc);
  if (t.testFile) T.text(28, 1, "T");
  T.text(30, 40, name);
  T.text(110, 40, name);
  T.text(190, 40, address);
  T.text(230, 40, city);
  T.text(270, 2, state);
  T.text(272, 9, payerZip);
  T.number(296, 8, sum.payees);
  T.text(304, 40, fileText(rt::clip(t.contactName)));
  T.text(344, 15, phone);
  T.text(359, 50, rt::clip(t.contactEmail));
  // The software that made the file is bought, not written by the transmitter's own programmers:
  // "V", with the software vendor's name, mailing address and contact.
  const SoftwareVendor& sv = softwareVendor();
  T.text(518, 1, "V");
  T.text(519, 40, fileText(sv.name));
  T.text(559, 40, fileText(sv.address));
  T.text(599, 40, fileText(sv.city));
  T.text(639, 2, sv.state);
  T.text(641, 9, digitsOf(sv.zip));
  T.text(650, 40, fileText(sv.contact));
  T.text(690, 15, digitsOf(sv.phone));
  write(T);

  for (Form f : {Form::Misc, Form::Int, Form::Nec}) {
    Part& part = parts[f];
    if (part.payees == 0) continue;
    ++sum.aRecords;
    std::string codes;
    for (size_t i = 0; i < lay.slots.size(); ++i)
      if (part.used[i]) codes += lay.slots[i];
    Record A('A');
    A.text(2, 4, yearText);
    A.text(12, 9, payerTin);
    A.text(26, 2, typeOfReturn(f));
    A.text(28, lay.codeWidth, codes);
    A.text(53, 40, name);
    A.text(133, 1, "0");
    A.text(134, 40, address);
    A.text(174, 40, city);
    A.text(214, 2, state);
    A.text(216, 9, payerZip);
    A.text(225, 15, phone);
    write(A);
    std::rewind(part.file);
    Record B('B');
    while (std::fread(B.s.data(), 1, B.s.size(), part.file) == B.s.size()) write(B);
    Record C('C');
    C.number(2, 8, part.payees);
    for (size_t i = 0; i < part.totals.size(); ++i) C.number(16 + int(i) * 18, 18, part.totals[i]);
    write(C);
  }
  Record F('F');
  F.number(2, 8, sum.aRecords);
  F.number(10, 21, 0);
  F.number(50, 8, sum.payees);
  write(F);
  sum.records = seq;
  return sum;
}

// ---- the run from the dialog -------------------------------------------------------------------

std::string proposedFileName(int taxYear) { return "irstax" + std::to_string(taxYear) + ".txt"; }

std::string fileNameProblem(const std::string& name) {
  const std::string n = rt::clip(name);
  if (n.empty()) return "Enter a file name.";
  const bool plain = std::all_of(n.begin(), n.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
  });
  if (!plain || n.front() == '.' || n.find("..") != std::string::npos)
    return "The file name may hold only letters, digits, '.', '-' and '_' (for example " + proposedFileName(2021) + ").";
  return "";
}

FilingOutcome fileElectronically(const FilingRequest& r, int32_t today, const std::function<void(long, long)>& progress) {
  namespace fs = std::filesystem;
  FilingOutcome o;
  auto fail = [&](const std::string& why) {
    o.problem = why;
    return o;
  };
  if (!readUserRights(UserID.str()).changeVendors) return fail("This user is not allowed to make changes|to Vendor records.");
  if (const std::string p = fileNameProblem(r.fileName); !p.empty()) return fail(p);
  std::error_code ec;
  const fs::path folder(rt::clip(r.folder));
  if (folder.empty() || !fs::is_directory(folder, ec))
    return fail("The folder \"" + rt::clip(r.folder) + "\" does not exist; choose a folder with the lookup button.");

  Local<SystemsRecord> sys("Systems");
  sys.acc.SetFile();
  if (sys.acc.TryNext() != db::Level::Benign) return fail("The company settings cannot be read (" + errorTail("") + ").");
  Transmitter t;
  t.taxYear = r.taxYear;
  t.today = today;
  t.testFile = r.testFile;
  t.tin = sys.buf.FedTaxID.str();
  t.controlCode = r.controlCode;
  t.name = rt::clip(CompanyName.str()).empty() ? rt::clip(sys.buf.CompanyName.str()) : rt::clip(CompanyName.str());
  t.address1 = sys.buf.Address1.str();
  t.address2 = sys.buf.Address2.str();
  t.city = sys.buf.City.str();
  t.state = sys.buf.State.str();
  t.zip = sys.buf.Zip.str();
  t.phone = sys.buf.Phone.str();
  t.contactName = r.contactName;
  t.contactEmail = r.contactEmail;
  const rt::Decimal minimum = sys.buf.MinimumAmount1099;

  // The tagged vendors in id order, each with its row for the year, read along the two keys (a long
  // gap between tagged ids seeks instead of reading through).
  std::vector<uint32_t> ids = r.vendors;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  Local<APVendorRecord> ven("APVendor");
  Local<APHistRecord> hist("APHist");
  PayeeSource source = [&](const std::function<void(const Payee&)>& each) {
    bool venOpen = false, histOpen = false, venEnd = false, histEnd = false;
    long done = 0;
    const long expected = long(ids.size());
    for (uint32_t id : ids) {
      if (progress) progress(++done, expected);
      // the vendor
      if (!venOpen || (!venEnd && ven.buf.VendorID + 64 < id)) {
        ven.buf.clear();
        ven.buf.VendorID = id;
        ven.acc.SetFrom(APVendorRecord::KeyVendorID);
        venOpen = true;
        venEnd = ven.acc.TryNext() != db::Level::Benign;
      }
      while (!venEnd && ven.buf.VendorID < id) venEnd = ven.acc.TryNext() != db::Level::Benign;
      if (venEnd || ven.buf.VendorID != id) continue;
      // its row for the year
      auto before = [&] { return hist.buf.VendorID < id || (hist.buf.VendorID == id && hist.buf.Year < r.taxYear); };
      if (!histOpen || (!histEnd && hist.buf.VendorID + 64 < id)) {
        hist.buf.clear();
        hist.buf.VendorID = id;
        hist.buf.Year = int16_t(r.taxYear);
        hist.acc.SetFrom(APHistRecord::KeyVendorYear);
        histOpen = true;
        histEnd = hist.acc.TryNext() != db::Level::Benign;
      }
      while (!histEnd && before()) histEnd = hist.acc.TryNext() != db::Level::Benign;
      if (histEnd || hist.buf.VendorID != id || hist.buf.Year != r.taxYear) continue;
      each(payeeOf(ven.buf.rec(), hist.buf.rec(), r.taxYear));
    }
  };

  const std::string name = rt::clip(r.fileName);
  const fs::path target = folder / name;
  // The file holds every payee's TIN: written owner-only through the program's one file-writing
  // routine (a new file made exclusively beside the target, moved over it once whole, never through
  // a link nor over anything but a plain file, never over one of the company's own files).
  std::unique_ptr<rt::FileWrite> file;
  try {
    file = std::make_unique<rt::FileWrite>(target.string(), rt::kOwnerOnly);
    std::ofstream out(file->staging(), std::ios::binary | std::ios::trunc);
    o.summary = writeFilingFile(t, source, minimum, out);
    out.flush();
    if (o.summary.problems.empty() && !out)
      return fail("The file could not be written in \"" + folder.string() + "\" (the disk may be full); nothing was filed.");
  } catch (const rt::WriteRefused& e) {
    return fail(std::string("The file cannot be written: ") + e.what());
  }
  if (!o.summary.problems.empty()) {
    std::string text = "The file was not made:";
    for (const auto& p : o.summary.problems) text += "|" + p;
    return fail(text);
  }
  try {
    file->commit();
  } catch (const rt::WriteRefused& e) {
    return fail(std::string("The file cannot be written: ") + e.what());
  }
  o.written = true;
  o.path = target.string();
  return o;
}

}  // namespace twkap::form1099
