/*
 * Turns a vendor record and its related rows into display texts: expiry warnings, important notes
 * and address lines. The three warning builders check the vendor's own switch first, then walk one
 * shared table of four insurance kinds and after it the documents passed in, so messages come out
 * in that order. They read no files themselves; the two readers further down each open their own
 * buffer and walk the rows of one vendor. A "|" in a text marks a line break.
 */
#include "twkap/invoices/vendor_warnings.h"

#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

namespace {

std::string clip(const std::string& s) { return rt::clip(s); }
std::string shortDate(rt::Date d) { return rt::clip(rt::format(d, "@d01")); }   // mm/dd/yy with leading zeros
// The window is the 30 days before the expiry, that day itself excluded: for an expiry on day 130,
// days 100 to 129 warn, while 99 and 130 do not.
bool within30(rt::Date expire, rt::Date today) { return today < expire && today >= expire - 30; }

struct Kind {
  const char* expiring;   // text before the date in the advance warning
  const char* name;       // in the expired warning
  uint8_t file;
  int32_t expire;
  bool needsCertificate;  // excess liability and auto warn only with a certificate on file
};

// The row order here is the order of the messages. File numbers and dates are copied out of the
// record, so the table does not depend on `v` afterwards.
std::vector<Kind> kinds(const APVendorRecord& v) {
  return {
      {"This vendor's workers comp |insurance will expire ", "workers comp", v.WCompFile, v.WCompExpire, false},
      {"This vendor's liability |insurance will expire ", "general liability", v.LiabFile, v.LiabExpire, false},
      {"This vendor's excess liability |insurance will expire ", "excess liability", v.ExLiabFile, v.ExLiabExpire, true},
      {"This vendor's auto |insurance will expire ", "auto", v.AutoFile, v.AutoExpire, true},
  };
}

std::string vendorHead(const APVendorRecord& v) { return "Vendor " + std::to_string(v.VendorID) + "  " + clip(v.VendorName.str()); }

}  // namespace

std::vector<std::string> insuranceExpiring(const APVendorRecord& v, const std::vector<ExpireRecord>& documents, rt::Date today) {
  std::vector<std::string> out;
  if (v.WarnAdvance != 1) return out;
  for (const Kind& k : kinds(v))
    if (within30(k.expire, today)) out.push_back(k.expiring + shortDate(k.expire) + ".");
  for (const ExpireRecord& d : documents)
    if (within30(d.ExpireDate, today))
      out.push_back("This vendor's " + clip(d.Document.str()) + "|will expire " + shortDate(d.ExpireDate) + ".");
  return out;
}

std::vector<std::string> subcontractInsuranceExpiring(const APVendorRecord& v, const std::vector<ExpireRecord>& documents,
                                                      rt::Date today) {
  std::vector<std::string> out;
  if (v.WarnAdvance != 1) return out;
  for (const Kind& k : kinds(v))
    if (k.file != 0 && within30(k.expire, today))
      out.push_back(std::string("This subcontractor's ") + k.name + " insurance will expire " + shortDate(k.expire) + ".||");
  for (const ExpireRecord& d : documents)
    if (within30(d.ExpireDate, today))
      out.push_back("This subcontractor's " + clip(d.Document.str()) + "|will expire " + shortDate(d.ExpireDate) + ".||");
  return out;
}

std::vector<std::string> insuranceExpired(const APVendorRecord& v, const std::vector<ExpireRecord>& documents, rt::Date today) {
  std::vector<std::string> out;
  if (v.WarnInvoice != 1) return out;
  for (const Kind& k : kinds(v)) {
    // Both tests are strict, so insurance expiring today has not yet expired. Workers comp and
    // general liability skip an unset date of 0; the other two ask for a certificate instead.
    const bool expired = k.needsCertificate ? k.file != 0 && k.expire < today : k.expire > 0 && k.expire < today;
    if (expired)
      out.push_back(vendorHead(v) + "|This vendor's " + k.name + " insurance expired " + shortDate(k.expire) + "!");
  }
  for (const ExpireRecord& d : documents)
    if (d.ExpireDate > 0 && d.ExpireDate < today)
      out.push_back(vendorHead(v) + "|This vendor's " + clip(d.Document.str()) + " expired " + shortDate(d.ExpireDate) + "!");
  return out;
}

std::string wrapNoteText(std::string text) {
  text = clip(text);
  // Index 49 is the 50th character. A blank there becomes "|" and the search resumes at 99, the
  // 50th character of the next line; a longer word runs on to its end, and the length of the text
  // never changes.
  for (size_t pos = 49; pos < text.size();) {
    if (text[pos] == ' ') {
      text[pos] = '|';
      pos += 50;
    } else {
      ++pos;
    }
  }
  return text;
}

std::vector<std::string> importantVendorNotes(uint32_t vendorId) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  n.buf.clear();
  // The range is taken from the buffer, so the vendor has to be set before SetRange.
  n.buf.VendorID = vendorId;
  n.acc.SetRange(NotesRecord::KeyVendorID, 1);
  std::vector<std::string> out;
  // Vendor 0 reads nothing, so notes that belong to no vendor are not shown.
  while (vendorId && n.acc.TryNext() == db::Level::Benign)
    if (n.buf.RemindType == 1 || n.buf.RemindType == 3)
      out.push_back(clip(n.buf.Heading.str()) + "|" + wrapNoteText(n.buf.Note.str()));
  return out;
}

std::vector<ExpireRecord> vendorDocuments(uint32_t vendorId) {
  Local<ExpireRecord> e("Expire");
  e.acc.Open();
  e.buf.clear();
  e.buf.VendorID = vendorId;
  e.acc.SetRange(ExpireRecord::KeyVendorID, 1);
  std::vector<ExpireRecord> out;
  while (e.acc.TryNext() == db::Level::Benign) out.push_back(e.buf.rec());
  return out;
}

namespace {
// A city brings the comma with it. With all three parts empty the result is empty too, which the
// closing up of the lines relies on.
std::string cityLine(const std::string& city, const std::string& state, const std::string& zip) {
  if (!city.empty()) return city + ", " + state + "  " + zip;
  return state.empty() ? zip : state + "  " + zip;
}
}  // namespace

std::vector<std::string> additionalVendorLines(const APVendorRecord& v) {
  std::vector<std::string> l(7);
  l[0] = clip(v.VendorName.str());
  l[1] = clip(v.Address.str());
  l[2] = clip(v.Address2.str());
  const std::string city = clip(v.City.str());
  l[3] = (city.empty() ? clip(v.State.str()) : city + ", " + clip(v.State.str())) + "  " + clip(v.Zip.str());
  // The lower gap is closed first: with both address lines empty the city line moves to l[2] here,
  // and the next step lifts it to l[1].
  if (l[2].empty()) l[2] = l[3], l[3].clear();
  if (l[1].empty()) l[1] = l[2], l[2] = l[3], l[3].clear();
  if (!clip(v.Phone.str()).empty()) l[4] = "Phone: " + clip(v.Phone.str());
  if (!clip(v.Fax.str()).empty()) l[5] = "Fax: " + clip(v.Fax.str());
  if (!clip(v.Email.str()).empty()) l[6] = "Email " + clip(v.Email.str());
  for (auto& s : l) s = s.substr(0, 50);
  return l;
}

std::vector<std::string> remitAddressLines(const APVendorRecord& v) {
  std::vector<std::string> l{clip(v.Address.str()), clip(v.Address2.str()),
                             cityLine(clip(v.City.str()), clip(v.State.str()), clip(v.Zip.str()))};
  if (l[1].empty()) l[1] = l[2], l[2].clear();
  // Runs after the second line is closed up, so a lone city line climbs from l[2] through l[1] to
  // l[0].
  if (l[0].empty()) l[0] = l[1], l[1] = l[2], l[2].clear();
  return l;
}

}  // namespace twkap::invoices
