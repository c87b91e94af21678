#include "twkap/posting/ach_file.h"
#include "twkap/posting/process_owner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <map>
#include <set>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/file_write.h"
#include "rt/text.h"
#include "rt/picture.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/vendor_bank.h"
#include "twkap/shared/company_settings.h"

namespace twkap {

namespace {

std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Text left-aligned in `n` characters (cut or filled with blanks), in capitals as banks expect.
std::string alpha(const std::string& s, std::size_t n) {
  std::string t = upper(s).substr(0, n);
  for (auto& c : t)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = ' ';
  return t + std::string(n - t.size(), ' ');
}
// A number right-aligned in `n` digits, filled with zeros (the lowest digits kept).
std::string num(long long v, std::size_t n) {
  std::string t = std::to_string(v < 0 ? -v : v);
  if (t.size() > n) t = t.substr(t.size() - n);
  return std::string(n - t.size(), '0') + t;
}
std::string yymmdd(int32_t d) {
  char b[8];
  std::snprintf(b, sizeof b, "%02ld%02ld%02ld", rt::year(d) % 100, rt::month(d), rt::day(d));
  return b;
}
std::string hhmm(int32_t t) {
  char b[8];
  std::snprintf(b, sizeof b, "%02ld%02ld", t ? rt::hours(t) : 0, t ? rt::minutes(t) : 0);
  return b;
}
std::string digits(const std::string& s) {
  std::string d;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  return d;
}

}  // namespace

bool validRouting(const std::string& r) { return validAbaRouting(r); }

std::string achAmountProblem(const std::vector<AchBatch>& batches, const std::vector<std::string>& accounts) {
  auto money = [](long long c) { return rt::clip(rt::left(rt::format(rt::Decimal::fromScaled(c, 2), "@n-21.2"))); };
  long long file = 0;
  for (std::size_t n = 0; n < batches.size(); ++n) {
    long long batch = 0;
    for (const auto& e : batches[n].entries) {
      const long long c = e.preNote ? 0 : e.cents;
      if (c > kAchEntryLimitCents)
        return "the transfer of " + money(c) + " to vendor " + e.id + (rt::clip(e.name).empty() ? "" : " (" + rt::clip(e.name) + ")") +
               " is larger than a bank file's entry holds (" + money(kAchEntryLimitCents) +
               " at most); pay it in smaller transfers or by check";
      batch += c;
    }
    if (batch > kAchTotalLimitCents)
      return "the transfers " + (n < accounts.size() ? "from checking account " + accounts[n] + " " : std::string()) + "total " +
             money(batch) + ", more than a bank file's batch holds (" + money(kAchTotalLimitCents) + " at most)";
    file += batch;
  }
  if (file > kAchTotalLimitCents)
    return "the transfers total " + money(file) + ", more than a bank file holds (" + money(kAchTotalLimitCents) + " at most)";
  return {};
}

namespace {
// The posting log's line of a bank file made again: this text, the journal, ": " and the file.
constexpr const char* kRemadeMark = "Bank file made again of check run journal ";
}  // namespace

std::string achText(const AchHeader& h, const std::vector<AchBatch>& batches, std::string& why) {
  if (batches.empty()) {
    why = "there are no electronic payments";
    return {};
  }
  if (h.companyId.empty()) {
    why = "the company's ACH company id is not set";
    return {};
  }
  // every figure written whole, or no file
  if (why = achAmountProblem(batches); !why.empty()) return {};
  std::string out;
  long records = 0;
  auto put = [&](const std::string& r) {
    out += r;
    out += '\n';
    ++records;
  };
  const std::string& firstOrigin = batches.front().originRouting;
  if (!validRouting(firstOrigin)) {
    why = "the bank routing number of the checking account is not valid";
    return {};
  }
  // The file goes to the bank of the first checking account (immediate destination); it comes from
  // the originating bank (immediate origin): the one set up for the company, else the same bank.
  // Both are a blank and nine digits.
  const std::string origin = digits(h.immediateOrigin).empty() ? firstOrigin : digits(h.immediateOrigin);
  if (!validRouting(origin)) {
    why = "the originating bank routing number (Company Settings, Banking tab) is not a routing number";
    return {};
  }
  const std::string originName = rt::clip(h.originName).empty() ? batches.front().bankName : h.originName;
  put("101 " + firstOrigin + " " + origin + yymmdd(h.date) + hhmm(h.time) + "A094101" + alpha(batches.front().bankName, 23) +
      alpha(originName, 23) + alpha("", 8));
  long long fileHash = 0, fileCredits = 0;
  long fileEntries = 0;
  int batchNo = 0;
  for (const auto& b : batches) {
    if (!validRouting(b.originRouting)) {
      why = "the bank routing number of a checking account is not valid";
      return {};
    }
    ++batchNo;
    std::string odfi = b.originRouting.substr(0, 8);
    put("5220" + alpha(h.companyName, 16) + alpha("", 20) + alpha(h.companyId, 10) + "CCD" + alpha("VENDOR PAY", 10) +
        yymmdd(h.date) + yymmdd(h.date) + "   1" + odfi + num(batchNo, 7));
    long long hash = 0, credits = 0;
    long count = 0;
    for (const auto& e : b.entries) {
      if (!validRouting(e.routing)) {
        why = "the bank routing number of vendor " + e.id + " is not valid";
        return {};
      }
      if (e.account.empty()) {
        why = "vendor " + e.id + " has no bank account number";
        return {};
      }
      int code = (e.savings ? 32 : 22) + (e.preNote ? 1 : 0);
      ++count;
      put("6" + std::to_string(code) + e.routing + alpha(e.account, 17) + num(e.preNote ? 0 : e.cents, 10) +
          alpha(e.id, 15) + alpha(e.name, 22) + "  0" + odfi + num(count, 7));
      hash += std::stoll(e.routing.substr(0, 8));
      credits += e.preNote ? 0 : e.cents;
    }
    put("8220" + num(count, 6) + num(hash % 10000000000LL, 10) + num(0, 12) + num(credits, 12) + alpha(h.companyId, 10) +
        alpha("", 19) + alpha("", 6) + odfi + num(batchNo, 7));
    fileHash += hash;
    fileCredits += credits;
    fileEntries += count;
  }
  long blocks = (records + 1 + 9) / 10;
  put("9" + num(batchNo, 6) + num(blocks, 6) + num(fileEntries, 8) + num(fileHash % 10000000000LL, 10) + num(0, 12) +
      num(fileCredits, 12) + alpha("", 39));
  while (records % 10) put(std::string(94, '9'));
  return out;
}

std::string bankFileFolder() {
  namespace fs = std::filesystem;
  const std::string company = DataPath.str();
  if (!company.empty()) return (fs::path(company) / "Bank Files").string();
  // A company known only by its server: a folder named after it under the user's data folder.
  std::string name;
  for (char c : rt::clip(CompanyName.str()))
    name += std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' ? c : '_';
  if (name.empty() || name.find_first_not_of(' ') == std::string::npos) name = "Company " + CompanyID.str();
  fs::path base = AppDataFolder.empty() ? fs::current_path() : fs::path(AppDataFolder.str());
  return (base / name / "Bank Files").string();
}

std::string writeAchFile(const std::vector<AchPayment>& payments, const SystemsRecord& sys, std::string& why) {
  db::Buffer<APVendorRecord> vendor("APVendor");
  db::Access<APVendorRecord> vendorFile(vendor);
  db::Buffer<GLBankRecord> bank("GLBank");
  db::Access<GLBankRecord> bankFile(bank);
  std::map<std::string, AchBatch> byAccount;
  for (const auto& p : payments) {
    auto [it, added] = byAccount.try_emplace(p.checking);
    if (added) {
      bank.clear();
      bank.Account = p.checking;
      if (bankFile.TryFetch(GLBankRecord::KeyAccount) != db::Level::Benign) {
        why = "the checking account " + p.checking + " has no bank settings";
        return {};
      }
      it->second.originRouting = digits(bank.ABARouting.str());
      it->second.bankName = bank.BankLine1.str();
    }
    vendor.clear();
    vendor.VendorID = p.vendorId;
    if (vendorFile.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
      why = "the vendor " + std::to_string(p.vendorId) + " does not exist";
      return {};
    }
    // The account the payment was sent to when it was posted; otherwise the bank details entered in
    // the vendor form's EFT Settings, and nowhere else.
    if (p.bankKept) {
      it->second.entries.push_back({digits(p.routing), p.account, p.savings, p.cents, p.preNote, std::to_string(p.vendorId),
                                    vendor.VendorName.str()});
      continue;
    }
    const auto bankOf = vendorBank(p.vendorId);
    if (!bankOf) {
      why = "vendor " + std::to_string(p.vendorId) + " has no bank account for electronic payments";
      return {};
    }
    it->second.entries.push_back({digits(bankOf->routing), bankOf->account, bankOf->savings, p.cents, p.preNote,
                                  std::to_string(p.vendorId), vendor.VendorName.str()});
  }
  std::vector<AchBatch> batches;
  std::vector<std::string> accounts;
  for (auto& [acct, b] : byAccount) {
    accounts.push_back(acct);
    batches.push_back(std::move(b));
  }
  if (why = achAmountProblem(batches, accounts); !why.empty()) return {};
  // The paying company's name as its set-up has it, unless the company gave the bank another.
  const std::string companyName = rt::clip(sys.ACHCompanyName.str()).empty() ? sys.CompanyName.str() : sys.ACHCompanyName.str();
  AchHeader h{sys.ACHOriginRouting.str(), sys.ACHCompanyID.str(), companyName, rt::today(), rt::clock(), sys.ACHOriginName.str()};
  std::string text = achText(h, batches, why);
  if (text.empty()) return {};

  std::filesystem::path folder = bankFileFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04ld%02ld%02ld-%02ld%02ld%02ld", rt::year(h.date), rt::month(h.date),
                rt::day(h.date), rt::hours(h.time), rt::minutes(h.time), rt::seconds(h.time));
  for (int n = 0; n < 100; ++n) {
    std::filesystem::path file = folder / ("ACH-" + std::string(stamp) + (n ? "-" + std::to_string(n) : "") + ".txt");
    if (std::filesystem::exists(file)) continue;
    file += ".part";
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      why = "the file cannot be created in the folder " + folder.string();
      return {};
    }
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
      std::filesystem::remove(file);
      why = "the file could not be written";
      return {};
    }
    return file.string();
  }
  why = "too many bank files were made this second";
  return {};
}

void addAchPayment(std::vector<AchPayment>& payments, const AchPayment& p) {
  if (!p.preNote)
    for (auto& a : payments)
      if (!a.preNote && a.checkNo == p.checkNo && a.vendorId == p.vendorId && a.checking == p.checking) {
        a.cents += p.cents;
        return;
      }
  payments.push_back(p);
}

std::string remakeAchFile(int32_t journalNo, std::string& why, std::vector<std::string>* leftOut) {
  // The file holds the vendors' account numbers: only a user who may post makes it.
  {
    db::Buffer<UserFileRecord> user("UserFile");
    db::Access<UserFileRecord> userFile(user);
    user.UserID = UserID.str();
    if (userFile.TryFetch(UserFileRecord::KeyUserID) != db::Level::Benign || !user.PostAPInvoices) {
      why = "this user is not allowed to post Accounts Payable invoices";
      return {};
    }
  }
  db::Buffer<APInvPmtRecord> pay("APInvPmt");
  db::Access<APInvPmtRecord> payFile(pay);
  db::Buffer<APInvRecord> inv("APInv");
  db::Access<APInvRecord> invFile(inv);
  std::vector<AchPayment> payments;
  pay.Posted = 1;
  payFile.SetRange(APInvPmtRecord::KeyPosted, 1);
  std::vector<APInvPmtRecord> rows;
  while (payFile.TryNext() == db::Level::Benign)
    if (pay.PostedJournalNo == journalNo) rows.push_back(pay.rec());
  // The payments a void took back since (a reversing payment of the same check and invoice, in any
  // journal), each reversal taking back one payment.
  std::vector<APInvPmtRecord> reversals;
  for (const auto& r : rows) {
    const std::string check = rt::clip(r.CheckNo.str());
    if (check.rfind("EFT", 0) != 0 || r.AmountPaid.value().sign() < 0) continue;
    pay.clear();
    pay.CheckNo = r.CheckNo.str();
    payFile.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
    while (payFile.TryNext() == db::Level::Benign)
      if (pay.Posted == 1 && pay.InvoiceID == r.InvoiceID && pay.AmountPaid.value().sign() < 0 &&
          rt::clip(pay.CheckingAccount.str()) == rt::clip(r.CheckingAccount.str()) &&
          std::none_of(reversals.begin(), reversals.end(), [&](const APInvPmtRecord& x) { return x.RecordID == pay.RecordID; }))
        reversals.push_back(pay.rec());
  }
  for (const auto& r : rows) {
    const std::string check = rt::clip(r.CheckNo.str());
    const bool preNote = r.HandCheck == 4 || check == "PreNote";
    if (!preNote && check.rfind("EFT", 0) != 0) continue;
    if (r.AmountPaid.value().sign() < 0) continue;   // a reversal of a void
    inv.clear();
    inv.InvoiceID = r.InvoiceID;
    if (invFile.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) continue;
    if (!preNote) {
      auto undone = std::find_if(reversals.begin(), reversals.end(), [&](const APInvPmtRecord& x) {
        return x.InvoiceID == r.InvoiceID && rt::clip(x.CheckNo.str()) == check && x.AmountPaid.value() == -r.AmountPaid.value();
      });
      if (undone != reversals.end()) {
        reversals.erase(undone);
        if (leftOut)
          leftOut->push_back(check + " of vendor " + std::to_string(inv.VendorID) + ", invoice " + rt::clip(inv.InvoiceNo.str()) + ", " +
                             rt::clip(rt::format(r.AmountPaid.value() + r.RetentionPaid.value(), "@n-15.2")) + " (voided)");
        continue;
      }
    }
    AchPayment a{inv.VendorID, check, preNote ? 0 : (long long)(r.AmountPaid.value() + r.RetentionPaid.value()).scaledTo(2), preNote,
                 rt::clip(r.CheckingAccount.str())};
    // the account the run paid, kept with the payment
    if (!rt::clip(r.EFTAccount.str()).empty()) {
      a.bankKept = true;
      a.routing = rt::clip(r.EFTRouting.str());
      a.account = rt::clip(r.EFTAccount.str());
      a.savings = r.EFTSavings != 0;
    }
    addAchPayment(payments, a);
  }
  if (payments.empty()) {
    why = "journal " + std::to_string(journalNo) + " holds no electronic payments" +
          (leftOut && !leftOut->empty() ? std::string(" that were not voided since") : std::string());
    return {};
  }
  SystemsRecord sys;
  if (!readCompanySettings(sys)) {
    why = "the company's settings are missing";
    return {};
  }
  std::string part = writeAchFile(payments, sys, why);
  if (part.empty()) return {};
  const std::string final = part.substr(0, part.size() - 5);
  // the file is recorded with the run before it takes its final name: a file the log does not name
  // is never sent
  {
    db::Buffer<PostLogRecord> log("PostLog");
    db::Access<PostLogRecord> logFile(log);
    WorkUnit unit({logFile});
    log.clear();
    if (!unit.ok() || logFile.TryPrimeAutoInc() != db::Level::Benign) {
      std::remove(part.c_str());
      why = db::errorText() + " Autoincrementing PostLog";
      return {};
    }
    log.Kind = 6;
    log.Text = std::string(kRemadeMark) + std::to_string(journalNo) + ": " + loggedBankFile(final);
    log.UserID = UserID.str();
    log.ControlText = bankFileStation();
    log.Date = rt::today();
    log.Time = rt::clock();
    if (logFile.TryInsert() != db::Level::Benign || !unit.commit()) {
      std::remove(part.c_str());
      why = db::errorText() + " Inserting PostLog";
      return {};
    }
  }
  try {
    rt::placeFile(part, final, rt::kCompanyFile | rt::kOwnerOnly);
  } catch (const rt::WriteRefused& e) {
    std::remove(part.c_str());
    why = e.what();
    return {};
  }
  return final;
}

int32_t journalOfLogLine(const std::string& text) {
  auto numberAt = [&](size_t at, char end) -> int32_t {
    size_t k = at;
    long long n = 0;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])) && n < 1000000000LL) n = n * 10 + (text[k++] - '0');
    return k > at && k < text.size() && text[k] == end ? int32_t(n) : 0;
  };
  if (text.rfind(kRemadeMark, 0) == 0) return numberAt(std::string(kRemadeMark).size(), ':');
  if (const auto at = text.find(", journal "); at != std::string::npos) return numberAt(at + 10, ',');
  return 0;
}

std::vector<std::string> bankFilesOfJournal(int32_t journalNo) {
  std::vector<std::string> out;
  for (const auto& f : bankFilesMadeOfJournal(journalNo)) out.push_back(f.path);
  return out;
}

std::string bankFileStation() { return ProcessOwner::self().host.substr(0, 20); }

std::string bankFileMadeText(const BankFileMade& f) {
  std::string by = "made";
  if (!f.userId.empty()) by += " by " + f.userId;
  if (f.date > 0) by += " on " + rt::clip(rt::format(static_cast<long long>(f.date), "@d2"));
  if (f.time > 0) by += " at " + rt::clip(rt::format(static_cast<long long>(f.time), "@t3"));
  if (!f.station.empty()) by += " on workstation " + f.station;
  std::error_code ec;
  if (std::filesystem::exists(f.path, ec)) return by;
  if (!f.station.empty() && f.station != bankFileStation())
    return by + "; it is in that workstation's folder of bank files, not in this one's";
  return by + "; no longer in the folder";
}

std::vector<BankFileMade> bankFilesMadeOfJournal(int32_t journalNo) {
  std::vector<BankFileMade> out;
  db::Buffer<PostLogRecord> log("PostLog");
  db::Access<PostLogRecord> logFile(log);
  logFile.SetFile();
  const std::filesystem::path folder = bankFileFolder();
  while (logFile.TryNext() == db::Level::Benign) {
    if (log.Kind != 6) continue;
    const std::string text = rt::clip(log.Text.str());
    // the journal named exactly: journal 1 is not journal 10
    if (journalOfLogLine(text) != journalNo) continue;
    std::string named;
    if (text.rfind(kRemadeMark, 0) == 0) {
      if (const auto at = text.find(": "); at != std::string::npos) named = text.substr(at + 2);
    } else if (const auto at = text.find(", bank file "); at != std::string::npos) {
      named = text.substr(at + 12);
    }
    // the file by its name in the company's folder of bank files today
    if (!named.empty())
      out.push_back({(folder / std::filesystem::path(named).filename()).string(), rt::clip(log.UserID.str()),
                     rt::clip(log.ControlText.str()), log.Date, log.Time});
  }
  return out;
}

namespace {
std::string lastFour(const std::string& account) {
  const std::string a = rt::clip(account);
  return "ending " + (a.size() > 4 ? a.substr(a.size() - 4) : a);
}
}  // namespace

std::vector<std::string> changedBankAccounts(int32_t journalNo) {
  std::vector<std::string> out;
  std::set<std::string> said;
  db::Buffer<APInvPmtRecord> pay("APInvPmt");
  db::Access<APInvPmtRecord> payFile(pay);
  db::Buffer<APInvRecord> inv("APInv");
  db::Access<APInvRecord> invFile(inv);
  db::Buffer<APVendorRecord> vendor("APVendor");
  db::Access<APVendorRecord> vendorFile(vendor);
  pay.Posted = 1;
  payFile.SetRange(APInvPmtRecord::KeyPosted, 1);
  std::vector<APInvPmtRecord> rows;
  while (payFile.TryNext() == db::Level::Benign)
    if (pay.PostedJournalNo == journalNo) rows.push_back(pay.rec());
  for (const auto& r : rows) {
    const std::string check = rt::clip(r.CheckNo.str());
    const bool preNote = r.HandCheck == 4 || check == "PreNote";
    if ((!preNote && check.rfind("EFT", 0) != 0) || r.AmountPaid.value().sign() < 0) continue;
    inv.clear();
    inv.InvoiceID = r.InvoiceID;
    if (invFile.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) continue;
    vendor.clear();
    vendor.VendorID = inv.VendorID;
    const std::string who = "Vendor " + std::to_string(inv.VendorID) +
                            (vendorFile.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? " (" + rt::clip(vendor.VendorName.str()) + ")" : "");
    const auto now = vendorBank(inv.VendorID);
    const std::string kept = rt::clip(r.EFTAccount.str()), keptRouting = rt::clip(r.EFTRouting.str());
    std::string line;
    if (kept.empty()) {
      line = who + ": the run kept no record of the account it paid; the file pays the account its EFT Settings name now" +
             (now ? " (" + lastFour(now->account) + ", routing " + digits(now->routing) + ")" : std::string());
    } else if (!now || rt::clip(now->account) != kept || digits(now->routing) != digits(keptRouting) || now->savings != (r.EFTSavings != 0)) {
      line = who + ": the run paid account " + lastFour(kept) + ", routing " + keptRouting + "; its EFT Settings now name " +
             (now ? "account " + lastFour(now->account) + ", routing " + digits(now->routing) : std::string("no bank account")) +
             ". The file pays the account the run paid";
    }
    if (!line.empty() && said.insert(line).second) out.push_back(line + ".");
  }
  return out;
}

std::string loggedBankFile(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path file(path);
  return file.parent_path() == fs::path(bankFileFolder()) ? file.filename().string() : path;
}

}  // namespace twkap
