// The repair of subcontract invoices: the lines that were wrongly kept for posted subcontract
// invoices are listed first, written to a backup file, then removed in one unit of work by a user with
// the right to post invoices; the backup puts them back.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <unistd.h>

#include "db/dictionary.h"
#include "rt/file_write.h"
#include "rt/text.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/subcontract_status/status_work.h"

namespace twkap::subcontract_status {

using detail::clip;
using detail::eachInRange;
using detail::money;

// ---- the repair ----------------------------------------------------------------------------------

bool mayRepair(const std::string& userId) {
  // Only the first three characters of the id are looked up. A user who is not on file has no
  // right, the same as one whose PostAPInvoices is not 1.
  Local<UserFileRecord> u("UserFile");
  u.buf.UserID = userId.substr(0, 3);
  return u.acc.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign && u.buf.PostAPInvoices == 1;
}

namespace {

// A line is the invoice's own when it is a job line with the invoice's job and cost code; trailing
// blanks do not count, and the amount is not compared.
bool ownLine(const APInvRecord& inv, const APDetailRecord& d) {
  return clip(d.DetailType.str()) == "Job" && clip(d.JobID.str()) == clip(inv.JobID.str()) &&
         clip(d.CostCode.str()) == clip(inv.CostCode.str());
}

// One stray line per subcontract invoice, with its stored row.
std::vector<std::pair<StrayLine, APDetailRecord>> findStray() {
  // The first own line of an invoice is kept, and the first other line met is the stray one, even
  // if it matches the invoice too. With lines A (own), B (own) and C (another job), B is taken and
  // C is left alone; with C first, C is taken and both own lines stay.
  std::vector<std::pair<StrayLine, APDetailRecord>> out;
  Local<APInvRecord> i("APInv");
  i.acc.SetFile();
  while (i.acc.TryNext() == db::Level::Benign) {
    if (clip(i.buf.Type.str()) != "S") continue;
    const APInvRecord inv = i.buf.rec();
    bool ownSeen = false, taken = false;
    eachInRange<APDetailRecord>("APDetail", APDetailRecord::KeyInvoiceID, 1, [&](APDetailRecord& d) { d.InvoiceID = inv.InvoiceID; },
                                [&](const APDetailRecord& d) {
                                  // Once a line is taken the rest of this invoice's lines are
                                  // passed over, which holds the result to one line per invoice.
                                  if (taken) return;
                                  if (!ownSeen && ownLine(inv, d)) {
                                    ownSeen = true;
                                    return;
                                  }
                                  StrayLine s{inv.InvoiceID, d.DetailID, clip(inv.InvoiceNo.str()), clip(d.JobID.str()),
                                              clip(d.CostCode.str()), clip(d.DetailType.str()), clip(d.Description.str()),
                                              money(d.Amount)};
                                  // The whole row is kept beside the summary, because the backup
                                  // writes every field and the deletion needs its DetailID.
                                  out.push_back({s, d});
                                  taken = true;
                                });
  }
  return out;
}

// The backup of removed lines: a first line naming the file, a line naming the company it was
// written in, one line per invoice a line was removed from (its id, vendor and number), then one
// line per record with every field of the file's declaration as text; fields are separated by the
// unit separator and text is escaped. A backup of the first form named neither company nor invoices.
constexpr const char* kBackupHead = "TWKAP FixAPDetail backup 2";
// Known only so that undoRepair can refuse such a file with a message of its own instead of
// calling it no backup at all.
constexpr const char* kOldBackupHead = "TWKAP FixAPDetail backup 1";
// The first field of each line after the head tells its sort. undoRepair compares these words, so
// changing one makes backups already written unreadable.
constexpr const char* kCompanyTag = "company";
constexpr const char* kInvoiceTag = "invoice";
constexpr const char* kLineTag = "line";

// Line ends and the unit separator would break the file's layout, so they become two-character
// codes. The backslash is doubled as well: a typed backslash followed by n is written as two
// backslashes and n, and does not come back as a line end.
std::string escape(std::string_view t) {
  std::string out;
  for (char c : t) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\x1f') out += "\\u";
    else out += c;
  }
  return out;
}
std::string unescape(std::string_view t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    // A lone backslash at the very end has no code after it and is kept as it is.
    if (t[i] != '\\' || i + 1 == t.size()) {
      out += t[i];
      continue;
    }
    const char n = t[++i];
    // A character without a code of its own stands for itself, which is how a doubled backslash
    // becomes one again.
    out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 'u' ? '\x1f' : n;
  }
  return out;
}

// Copies bytes instead of casting the pointer, since a field's offset in the record need not be
// aligned for T.
template <class T>
T at(const void* rec, uint32_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char*>(rec) + offset, sizeof v);
  return v;
}
template <class T>
void put(void* rec, uint32_t offset, T v) {
  std::memcpy(static_cast<char*>(rec) + offset, &v, sizeof v);
}

// std::to_string has no overload for __int128, so the digits are taken from the right and each is
// put in front. The value is the stored whole number; the decimal places stay with the field's
// declaration.
std::string int128Text(__int128 v) {
  if (v == 0) return "0";
  const bool neg = v < 0;
  // Adding 1 before the sign is turned keeps the smallest value from overflowing. For -5: -(-5 +
  // 1) is 4, and 4 + 1 gives 5.
  unsigned __int128 u = neg ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
  std::string s;
  while (u) {
    s.insert(s.begin(), char('0' + int(u % 10)));
    u /= 10;
  }
  return neg ? "-" + s : s;
}
// Expects just what int128Text writes, an optional minus and digits; the characters are not
// checked, and an empty text gives 0.
__int128 int128Of(const std::string& t) {
  __int128 v = 0;
  size_t i = t.size() && t[0] == '-' ? 1 : 0;
  for (; i < t.size(); ++i) v = v * 10 + (t[i] - '0');
  return t.size() && t[0] == '-' ? -v : v;
}

// Fields are written by position, without names, in the order of the file's declaration, with
// every element of an array as a field of its own. recordFrom walks the declaration in the same
// way, so the two must be changed together.
std::string recordText(const db::FileDef& def, const void* rec) {
  std::string line;
  for (const auto& f : def.fields)
    for (uint32_t e = 0; e < f.count; ++e) {
      const void* base = static_cast<const char*>(rec) + f.stride * e;
      const uint32_t o = f.offset;
      std::string v;
      switch (f.kind) {
        case db::Kind::Byte: v = std::to_string(at<uint8_t>(base, o)); break;
        case db::Kind::Short: v = std::to_string(at<int16_t>(base, o)); break;
        case db::Kind::UShort: v = std::to_string(at<uint16_t>(base, o)); break;
        case db::Kind::Long:
        case db::Kind::Date:
        case db::Kind::Time: v = std::to_string(at<int32_t>(base, o)); break;
        case db::Kind::ULong: v = std::to_string(at<uint32_t>(base, o)); break;
        // Seventeen significant digits are enough for a double to be read back as exactly the same
        // value.
        case db::Kind::Real: v = rt::realToChars(at<double>(base, o), std::chars_format::general, 17); break;
        case db::Kind::Decimal: v = int128Text(f.getDec(static_cast<const char*>(base) + o)); break;
        case db::Kind::String: v = std::string(f.getText(static_cast<const char*>(base) + o)); break;
        case db::Kind::Opaque:
          // Two hex digits a byte, so the bytes 0a and ff become "0aff" and cannot clash with the
          // separator.
          for (uint32_t b = 0; b < f.size; ++b) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", at<uint8_t>(base, o + b));
            v += hex;
          }
          break;
      }
      // An empty `line` does not prove that this is the first value, since the first field may be
      // blank text. Testing the field and element as well keeps the separator, and with it the
      // positions of all later fields.
      if (!line.empty() || &f != &def.fields.front() || e) line += '\x1f';
      line += escape(v);
    }
  return line;
}

// The reverse of recordText. Answers false when the line has fewer or more fields than the
// declaration; `rec` may be partly filled by then and must not be used.
bool recordFrom(const db::FileDef& def, void* rec, const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Runs one step past the end so that the last field, which no separator follows, is taken too.
  // The split comes before unescape, so a separator inside a text is still in its coded form and
  // does not cut the field.
  for (size_t i = 0; i <= line.size(); ++i)
    if (i == line.size() || line[i] == '\x1f') {
      parts.push_back(unescape(std::string_view(line).substr(start, i - start)));
      start = i + 1;
    }
  size_t n = 0;
  for (const auto& f : def.fields)
    for (uint32_t e = 0; e < f.count; ++e) {
      if (n >= parts.size()) return false;
      const std::string& v = parts[n++];
      void* base = static_cast<char*>(rec) + f.stride * e;
      const uint32_t o = f.offset;
      const long long i = std::atoll(v.c_str());
      switch (f.kind) {
        case db::Kind::Byte: put<uint8_t>(base, o, uint8_t(i)); break;
        case db::Kind::Short: put<int16_t>(base, o, int16_t(i)); break;
        case db::Kind::UShort: put<uint16_t>(base, o, uint16_t(i)); break;
        case db::Kind::Long:
        case db::Kind::Date:
        case db::Kind::Time: put<int32_t>(base, o, int32_t(i)); break;
        case db::Kind::ULong: put<uint32_t>(base, o, uint32_t(std::strtoull(v.c_str(), nullptr, 10))); break;
        case db::Kind::Real: put<double>(base, o, rt::parseReal(v).value_or(0)); break;
        case db::Kind::Decimal: f.setDec(static_cast<char*>(base) + o, int128Of(v)); break;
        case db::Kind::String: f.setText(static_cast<char*>(base) + o, v); break;
        case db::Kind::Opaque:
          // Stops at the last complete pair of digits; bytes beyond a short value stay as they
          // were in the record.
          for (uint32_t b = 0; b < f.size && 2 * b + 1 < v.size(); ++b)
            put<uint8_t>(base, o + b, uint8_t(std::strtoul(v.substr(2 * b, 2).c_str(), nullptr, 16)));
          break;
      }
    }
  // Fields left over mean that the line was written for another declaration of the file.
  return n == parts.size();
}

}  // namespace

// For showing the lines beforehand; it changes nothing and needs no right. repairStrayLines
// searches again for itself, so what it removes can differ from a list shown earlier.
std::vector<StrayLine> strayLines() {
  std::vector<StrayLine> out;
  for (auto& [s, d] : findStray()) out.push_back(s);
  return out;
}

// The order is right, unit of work, search, backup, deletion, commit. A backup file is named in
// the result only when lines were really removed; on each failure `backup` is left or made empty.
RepairResult repairStrayLines(const std::string& folder) {
  RepairResult r;
  if (!mayRepair(UserID.str())) {
    r.message = "This user is not allowed to repair Accounts Payable invoices: the right to post Accounts Payable invoices is needed (Users).";
    return r;
  }
  Local<APDetailRecord> d("APDetail");
  Local<APInvRecord> inv("APInv");
  WorkUnit work({d.acc, inv.acc}, 5);
  if (!work.ok()) {
    r.message = "Could not gain exclusive access to A/P Data files, process canceled";
    return r;
  }
  // Searched inside the unit of work, so the lines are looked up only after access to both files
  // was gained.
  const auto stray = findStray();
  if (stray.empty()) {
    // Nothing to remove counts as success, and no backup file is written.
    r.ok = true;
    r.message = "The process has been completed.  0 records were deleted";
    return r;
  }
  // the lines go to the backup file before any is removed
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
  // The time is UTC, and the process id keeps apart two runs that start within the same second. An
  // empty folder means the current directory.
  r.backup = (folder.empty() ? std::string(".") : folder) + "/FixAPDetail-" + stamp + "-" + std::to_string(::getpid()) + ".bak";
  {
    const db::FileDef& def = db::dictionary().get("APDetail");
    std::string text = std::string(kBackupHead) + "\n";
    // The name is clipped here and again in undoRepair, so trailing blanks cannot make the same
    // company look like another.
    text += std::string(kCompanyTag) + '\x1f' + escape(clip(readCompanySettings().CompanyName.str())) + "\n";
    std::set<uint32_t> named;
    for (const auto& [s, rec] : stray) {
      if (!named.insert(s.invoiceId).second) continue;
      inv.buf.clear();
      inv.buf.InvoiceID = s.invoiceId;
      if (inv.acc.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) continue;
      // Vendor and number are recorded beside the id, so that undoRepair can tell whether the id
      // still belongs to the same invoice.
      text += std::string(kInvoiceTag) + '\x1f' + std::to_string(inv.buf.InvoiceID) + '\x1f' + std::to_string(inv.buf.VendorID) +
              '\x1f' + escape(clip(inv.buf.InvoiceNo.str())) + "\n";
    }
    for (const auto& [s, rec] : stray) text += std::string(kLineTag) + '\x1f' + recordText(def, &rec) + "\n";
    try {
      rt::writeWholeFile(r.backup, text, rt::kNewFile);   // a new file, never through a link
    } catch (const rt::WriteRefused& e) {
      r.message = "The backup file " + r.backup + " could not be written; nothing was changed. " + e.what();
      r.backup.clear();
      return r;
    }
  }
  for (const auto& [s, rec] : stray) {
    d.buf.DetailID = rec.DetailID;
    // The search kept copies only, so each line is fetched again by its id to have its row in the
    // buffer for TryDelete. A line that can no longer be found fails the whole repair.
    if (d.acc.TryFetch(APDetailRecord::KeyDetailID) != db::Level::Benign || d.acc.TryDelete() != db::Level::Benign) {
      // The message is put together before the rollback, while the last error is still that of the
      // failed fetch or deletion.
      r.message = errorTail(" Deleting APDetail Record") + "|Nothing was changed.";
      work.rollback();
      std::remove(r.backup.c_str());
      r.backup.clear();
      return r;
    }
    ++r.removed;
  }
  if (!work.commit()) {
    r.message = "The process failed to complete successfully; nothing was changed.";
    // The lines are still on file, so a backup left behind would describe a removal that never
    // took place.
    std::remove(r.backup.c_str());
    r.backup.clear();
    r.removed = 0;
    return r;
  }
  r.ok = true;
  r.message = "The process has been completed.  " + std::to_string(r.removed) + " records were deleted";
  return r;
}

// Reads and checks the whole file before the database is touched, then checks every invoice before
// the first insert. One damaged line or one invoice that does not match refuses the whole backup;
// lines are not put back in part.
RepairResult undoRepair(const std::string& backupFile) {
  RepairResult r;
  r.backup = backupFile;
  if (!mayRepair(UserID.str())) {
    r.message = "This user is not allowed to repair Accounts Payable invoices: the right to post Accounts Payable invoices is needed (Users).";
    return r;
  }
  std::string content, unreadable;
  if (!rt::readWholeFile(backupFile, content, unreadable)) {   // never one of the company's own files
    r.message = unreadable;
    return r;
  }
  std::istringstream in(content);
  std::string head;
  // An empty file has no first line and is refused here as well.
  if (!std::getline(in, head) || (head != kBackupHead && head != kOldBackupHead)) {
    r.message = "The file " + backupFile + " is not a backup of the Subcontract Invoice Utility.";
    return r;
  }
  if (head == kOldBackupHead) {
    r.message = "The file " + backupFile + " does not name the company and the invoices its lines were removed from, so they "
                "cannot be put back safely; nothing was put back.";
    return r;
  }
  const auto fields = [](const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == '\x1f') {
        out.push_back(unescape(std::string_view(text).substr(start, i - start)));
        start = i + 1;
      }
    return out;
  };
  const std::string damaged = "The file " + backupFile + " is damaged; nothing was put back.";
  const db::FileDef& def = db::dictionary().get("APDetail");
  std::vector<APDetailRecord> lines;
  // What the backup says of an invoice, kept under its id to be compared with the invoice now on
  // file.
  struct Source {
    uint32_t vendorId = 0;
    std::string invoiceNo;
  };
  std::map<uint32_t, Source> sources;
  // Optional, so that a backup without a company line, which is damaged, differs from one written
  // where the company name is blank.
  std::optional<std::string> company;
  const std::string lineTag = std::string(kLineTag) + '\x1f';
  for (std::string text; std::getline(in, text);) {
    if (text.empty()) continue;
    // Record lines are recognised by their tag before any splitting, because they hold as many
    // fields as the declaration has and recordFrom does its own splitting and unescaping.
    if (text.rfind(lineTag, 0) == 0) {
      APDetailRecord rec;
      if (!recordFrom(def, &rec, text.substr(lineTag.size()))) {
        r.message = damaged;
        return r;
      }
      lines.push_back(rec);
      continue;
    }
    const auto f = fields(text);
    // The field count is part of the test: a company line has its tag and the name, an invoice
    // line its tag, id, vendor and number. Anything else counts as damage.
    if (f.size() == 2 && f[0] == kCompanyTag) {
      company = f[1];
    } else if (f.size() == 4 && f[0] == kInvoiceTag) {
      sources[uint32_t(std::strtoul(f[1].c_str(), nullptr, 10))] = {uint32_t(std::strtoul(f[2].c_str(), nullptr, 10)), f[3]};
    } else {
      r.message = damaged;
      return r;
    }
  }
  if (!company) {
    r.message = damaged;
    return r;
  }
  // only a backup of this company, and only onto the invoices its lines were removed from
  const std::string here = clip(readCompanySettings().CompanyName.str());
  if (*company != here) {
    r.message = "The file " + backupFile + " was written in the company \"" + *company + "\", not in this company (\"" + here +
                "\"); nothing was put back.";
    return r;
  }
  Local<APDetailRecord> d("APDetail");
  Local<APInvRecord> inv("APInv");
  WorkUnit work({d.acc, inv.acc}, 5);
  if (!work.ok()) {
    r.message = "Could not gain exclusive access to A/P Data files, process canceled";
    return r;
  }
  for (const auto& l : lines) {
    const auto s = sources.find(l.InvoiceID);
    inv.buf.clear();
    inv.buf.InvoiceID = l.InvoiceID;
    // The test for end() comes first because the later ones read s->second. The same id is not
    // enough: the invoice must still be of type "S" with the same vendor and number, or the line
    // would land on a different invoice.
    const bool onFile = s != sources.end() && inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign &&
                        clip(inv.buf.Type.str()) == "S" && inv.buf.VendorID == s->second.vendorId &&
                        clip(inv.buf.InvoiceNo.str()) == s->second.invoiceNo;
    if (!onFile) {
      r.message = "The file " + backupFile + " holds a line of " +
                  (s == sources.end() ? "invoice " + std::to_string(l.InvoiceID)
                                      : "invoice " + s->second.invoiceNo + " of vendor " + std::to_string(s->second.vendorId)) +
                  ", which is not on file as the subcontract invoice it was removed from; nothing was put back.";
      return r;
    }
  }
  for (const auto& l : lines) {
    d.buf.DetailID = l.DetailID;
    if (d.acc.TryFetch(APDetailRecord::KeyDetailID) == db::Level::Benign) {
      // Makes a second run harmless: lines already on file under the same invoice are skipped and
      // not counted, so the answer is then "0 records were put back."
      if (d.buf.InvoiceID == l.InvoiceID) continue;   // already back
      r.message = "The line " + std::to_string(l.DetailID) + " of the file " + backupFile +
                  " is on file now as a line of another invoice; nothing was put back.";
      return r;
    }
    // PrimeRecord is not called here, unlike for a new record: the line goes back under the
    // DetailID it had, which the fetch above has just found free.
    d.buf.clear();
    d.buf = l;
    d.buf.forgetRow();
    if (d.acc.TryInsert() != db::Level::Benign) {
      r.message = errorTail(" Inserting APDetail Record") + "|Nothing was put back.";
      return r;
    }
    // The same counter as in the repair, here counting the lines put back.
    ++r.removed;
  }
  if (!work.commit()) {
    r.message = "The lines could not be put back; nothing was changed.";
    // The inserts were counted one by one, but without the commit none of them stands.
    r.removed = 0;
    return r;
  }
  r.ok = true;
  r.message = std::to_string(r.removed) + " records were put back.";
  return r;
}

}  // namespace twkap::subcontract_status
