/*
 * Turns the electronic payments of a check run into a bank's ACH file of 94-character records, and
 * later makes that file again from what the run recorded. Payments are grouped by checking
 * account, checked, written as text to a ".part" file, and the entries are kept in APBankPaid with
 * a totals line. Making a file again compares that record with the journal's ledger rows and
 * posted payments, takes off what was voided since, logs the new file and then gives it its final
 * name. The last functions read the posting log back to tell which files a journal had, where, and
 * which vendors' accounts have changed.
 */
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
#include <tuple>

#include "db/file.h"
#include "db/server_company.h"
#include "rt/datetime.h"
#include "rt/file_write.h"
#include "rt/text.h"
#include "rt/picture.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/ledger_sources.h"
#include "twkap/shared/vendor_bank.h"
#include "twkap/shared/company_settings.h"

namespace twkap {

namespace {

std::string upper(std::string s) {
  // The cast matters: toupper is undefined for a negative char, which a byte above 127 is where
  // char is signed.
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Text left-aligned in `n` characters (cut or filled with blanks), in capitals as banks expect.
std::string alpha(const std::string& s, std::size_t n) {
  // The cut comes first and counts bytes. Each byte outside 32 to 126 then turns into one blank,
  // so a two-byte UTF-8 letter takes two columns and the field keeps its width.
  std::string t = upper(s).substr(0, n);
  for (auto& c : t)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = ' ';
  return t + std::string(n - t.size(), ' ');
}
// A number right-aligned in `n` digits, filled with zeros (the lowest digits kept).
std::string num(long long v, std::size_t n) {
  // The sign is dropped and the high digits are cut without a word: num(-5, 3) gives "005" and
  // num(12345, 3) gives "345". Amounts must therefore pass achAmountProblem before they come here;
  // for counters and hash totals the cut is a plain wrap.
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
  // A time of zero is written as "0000" without asking for its parts.
  std::snprintf(b, sizeof b, "%02ld%02ld", t ? rt::hours(t) : 0, t ? rt::minutes(t) : 0);
  return b;
}
// Keeps the digits alone, so a number typed with blanks or dashes compares and validates like the
// bare one: "1234-56" gives "123456".
std::string digits(const std::string& s) {
  std::string d;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  return d;
}

}  // namespace

// achText takes the first eight characters of a routing number and converts them with stoll, so
// each number must have passed this test before it reaches those lines.
bool validRouting(const std::string& r) { return validAbaRouting(r); }

// Returns an empty text when every figure fits, otherwise a clause the caller shows. `accounts`
// runs parallel to `batches` and serves only to name the checking account; where it is shorter,
// the message leaves the account out.
std::string achAmountProblem(const std::vector<AchBatch>& batches, const std::vector<std::string>& accounts) {
  auto money = [](long long c) { return rt::clip(rt::left(rt::format(rt::Decimal::fromScaled(c, 2), "@n-21.2"))); };
  long long file = 0;
  for (std::size_t n = 0; n < batches.size(); ++n) {
    long long batch = 0;
    for (const auto& e : batches[n].entries) {
      // A pre-notification moves no money, so whatever its cents hold is counted as nothing here,
      // as it is in achText and keepBankPaid.
      const long long c = e.preNote ? 0 : e.cents;
      // an entry of a file of credits pays the vendor: never less than nothing
      if (c < 0)
        return "the transfer of " + money(c) + " to vendor " + e.id + (rt::clip(e.name).empty() ? "" : " (" + rt::clip(e.name) + ")") +
               " is less than nothing, which a bank file's entry never pays";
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
  // The file needs its own test although it has the same limit as a batch: two batches of 60
  // percent of the limit each pass one by one and together exceed it.
  if (file > kAchTotalLimitCents)
    return "the transfers total " + money(file) + ", more than a bank file holds (" + money(kAchTotalLimitCents) + " at most)";
  return {};
}

namespace {
// The posting log's line of a bank file made again: this text, the journal, ": " and the file.
constexpr const char* kRemadeMark = "Bank file made again of check run journal ";
}  // namespace

// Builds the whole file in memory and returns it, or returns an empty text with the reason in
// `why`. Nothing of a half-built file gets out, because each refusal returns an empty text instead
// of `out`.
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
  // Counts the lines put so far; the block count and the filler lines at the end depend on it, so
  // each record must go through `put`.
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
  // Without a name set up for the originating bank, the name of the first batch's bank stands in,
  // just as its routing number does for the origin.
  const std::string originName = rt::clip(h.originName).empty() ? batches.front().bankName : h.originName;
  // The pieces must add up to 94 characters: 4 + 9 + 1 + 9 + 6 + 4 + 7 + 23 + 23 + 8. The other
  // records keep the same sum, so a change to one field's width must be balanced in another.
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
    // The originating bank is named by eight digits in the batch and entry records; the ninth, the
    // check digit, is left off.
    std::string odfi = b.originRouting.substr(0, 8);
    // Both dates are the file's date. The batch number at the end must be the same as in the
    // batch's closing record, and both come from batchNo, which starts at 1.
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
      // Gives 22 for a checking account and 32 for savings, one more for a pre-notification: a
      // pre-notification to a savings account is 33.
      int code = (e.savings ? 32 : 22) + (e.preNote ? 1 : 0);
      ++count;
      // The last field joins the originating bank's eight digits with the entry's place in its
      // batch, so the numbering starts again at 1 in every batch.
      put("6" + std::to_string(code) + e.routing + alpha(e.account, 17) + num(e.preNote ? 0 : e.cents, 10) +
          alpha(e.id, 15) + alpha(e.name, 22) + "  0" + odfi + num(count, 7));
      // The hash adds the first eight digits of each vendor's routing number, pre-notifications
      // included: 12345678 and 87654321 give 99999999. The bank compares it with the entries it
      // received.
      hash += std::stoll(e.routing.substr(0, 8));
      credits += e.preNote ? 0 : e.cents;
    }
    // The closing record repeats what the entries add up to. The zero amount is the total of
    // debits, since this file pays out only credits; the hash keeps its ten lowest digits.
    put("8220" + num(count, 6) + num(hash % 10000000000LL, 10) + num(0, 12) + num(credits, 12) + alpha(h.companyId, 10) +
        alpha("", 19) + alpha("", 6) + odfi + num(batchNo, 7));
    // The full hash is added up, not the ten digits printed. The remainder taken at the end is the
    // same as that of the sum of the printed batch hashes.
    fileHash += hash;
    fileCredits += credits;
    fileEntries += count;
  }
  // The one added is the closing record still to be put, and the nine round up to whole blocks of
  // ten lines. One batch with one entry makes 4 records so far: (4 + 1 + 9) / 10 is 1 block, and
  // five lines of nines then fill the file up to ten lines.
  long blocks = (records + 1 + 9) / 10;
  put("9" + num(batchNo, 6) + num(blocks, 6) + num(fileEntries, 8) + num(fileHash % 10000000000LL, 10) + num(0, 12) +
      num(fileCredits, 12) + alpha("", 39));
  while (records % 10) put(std::string(94, '9'));
  return out;
}

std::string bankFileFolder() {
  namespace fs = std::filesystem;
  // A company with a data folder keeps its bank files inside it, so stations sharing that folder
  // share the files as well.
  const std::string company = DataPath.str();
  if (!company.empty()) return (fs::path(company) / "Bank Files").string();
  // A company known only by its server: a folder named after it under the user's data folder.
  std::string name;
  // Each byte of the name that is no letter, digit, blank or dash becomes '_', so the name stays
  // one folder: "A/B Co." gives "A_B Co_", and a name of two dots gives two underscores instead of
  // the parent folder.
  for (char c : rt::clip(CompanyName.str()))
    name += std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' ? c : '_';
  if (name.empty() || name.find_first_not_of(' ') == std::string::npos) name = "Company " + CompanyID.str();
  fs::path base = AppDataFolder.empty() ? fs::current_path() : fs::path(AppDataFolder.str());
  return (base / name / "Bank Files").string();
}

// Answers whether a checking account can send transfers at all, before any payment is looked at.
// The text returned is a clause without a full stop, which achTransfersRefusal sets into its own
// sentence; empty means no objection.
std::string achSendingProblem(const std::string& checkingAccount) {
  db::Buffer<GLBankRecord> bank("GLBank");
  db::Access<GLBankRecord> bankFile(bank);
  bank.Account = checkingAccount;
  if (bankFile.TryFetch(GLBankRecord::KeyAccount) != db::Level::Benign)
    return "the checking account " + checkingAccount + " has no bank settings";
  // The text as typed is kept for the message and for the Canadian test, while the validation
  // looks at its digits only.
  const std::string typed = rt::clip(bank.ABARouting.str());
  if (!validRouting(digits(typed)))
    return "a bank file is an ACH file, which only a US bank takes, and the routing number " + (typed.empty() ? std::string("(blank)") : typed) +
           " of checking account " + checkingAccount + " is not a US bank's (ABA) routing number" +
           (canadianRouting(typed).empty() ? std::string() : " but a Canadian bank's institution and transit");
  // A blank originating number passes, because achText then uses the checking account's own bank.
  // One that is filled in must be valid, the same rule achText applies later.
  const std::string origin = digits(readCompanySettings().ACHOriginRouting.str());
  if (!origin.empty() && !validRouting(origin))
    return "the originating bank routing number (Company Settings, Banking tab) is not a routing number";
  return {};
}

std::string achTransfersRefusal(const std::string& checkingAccount) {
  std::string problem = achSendingProblem(checkingAccount);
  if (problem.empty()) return {};
  return "The EFT payments of this run cannot be sent from checking account " + checkingAccount + ": " + problem +
         ".|Pay these vendors by check instead: in Payment Selection change each EFT payment to a check payment (or leave it out "
         "of this run), or pay them from a checking account at a US bank.";
}

// Returns the path of a finished file that still ends in ".part"; the caller gives it its final
// name once its own records stand. An empty result means no file, with the reason in `why`.
std::string writeAchFile(const std::vector<AchPayment>& payments, const SystemsRecord& sys, std::string& why,
                         std::vector<AchPayment>* written) {
  db::Buffer<APVendorRecord> vendor("APVendor");
  db::Access<APVendorRecord> vendorFile(vendor);
  db::Buffer<GLBankRecord> bank("GLBank");
  db::Access<GLBankRecord> bankFile(bank);
  // Both maps are keyed by checking account and so run in the same order. That keeps the batches,
  // the account names and the entries handed back in `written` in step with the file.
  std::map<std::string, AchBatch> byAccount;
  std::map<std::string, std::vector<AchPayment>> paidOf;
  for (const auto& p : payments) {
    // The bank is read only when an account first turns up; later payments from it join the batch
    // already begun.
    auto [it, added] = byAccount.try_emplace(p.checking);
    if (added) {
      // the rule the check window asks before anything prints
      if (why = achSendingProblem(p.checking); !why.empty()) return {};
      // achSendingProblem reads through a buffer of its own, so the bank record must be fetched
      // again here for its routing number and name.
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
    AchPayment paid = p;
    // A file made again comes with the account already kept, so a vendor's later change of bank
    // does not redirect a transfer that was posted before it. Without a kept account the vendor's
    // present one is looked up and stored in the copy.
    if (!p.bankKept) {
      const auto bankOf = vendorBank(p.vendorId);
      if (!bankOf) {
        why = "vendor " + std::to_string(p.vendorId) + " has no bank account for electronic payments";
        return {};
      }
      paid.bankKept = true;
      paid.routing = bankOf->routing;
      paid.account = bankOf->account;
      paid.savings = bankOf->savings;
    }
    it->second.entries.push_back({digits(paid.routing), paid.account, paid.savings, paid.cents, paid.preNote, std::to_string(paid.vendorId),
                                  vendor.VendorName.str()});
    // The copy is moved away only after the entry above has taken its values from it; the two
    // lines must stay in this order.
    paidOf[p.checking].push_back(std::move(paid));
  }
  // The entries are handed over before the amounts are checked and the file is written, so they
  // can be filled although the call then fails. Only a non-empty path says that they went into a
  // file.
  if (written) {
    written->clear();
    for (auto& [acct, v] : paidOf) written->insert(written->end(), v.begin(), v.end());
  }
  std::vector<AchBatch> batches;
  std::vector<std::string> accounts;
  for (auto& [acct, b] : byAccount) {
    accounts.push_back(acct);
    batches.push_back(std::move(b));
  }
  // achText makes the same test without account names; made here first, its message can name the
  // checking account.
  if (why = achAmountProblem(batches, accounts); !why.empty()) return {};
  // The paying company's name as its set-up has it, unless the company gave the bank another.
  const std::string companyName = rt::clip(sys.ACHCompanyName.str()).empty() ? sys.CompanyName.str() : sys.ACHCompanyName.str();
  // One reading of date and time serves both the file's first record and the file's name, so the
  // two agree.
  AchHeader h{sys.ACHOriginRouting.str(), sys.ACHCompanyID.str(), companyName, rt::today(), rt::clock(), sys.ACHOriginName.str()};
  std::string text = achText(h, batches, why);
  if (text.empty()) return {};

  std::filesystem::path folder = bankFileFolder();
  // The error code is not looked at here: a folder that could not be made shows itself when the
  // file is opened below.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04ld%02ld%02ld-%02ld%02ld%02ld", rt::year(h.date), rt::month(h.date),
                rt::day(h.date), rt::hours(h.time), rt::minutes(h.time), rt::seconds(h.time));
  // The first name tried is ACH-date-time.txt, then the same with -1 up to -99, for files made
  // within one second.
  for (int n = 0; n < 100; ++n) {
    std::filesystem::path file = folder / ("ACH-" + std::string(stamp) + (n ? "-" + std::to_string(n) : "") + ".txt");
    // Two tests are needed: this one finds a finished file of that name, and O_EXCL below finds a
    // ".part" another station is still writing. In either case the next number is tried.
    if (std::filesystem::exists(file)) continue;
    file += ".part";
    // Mode 0600 lets only the owner read the vendors' account numbers from the first moment, and
    // O_NOFOLLOW refuses a link standing at that name.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      why = "the file cannot be created in the folder " + folder.string();
      return {};
    }
    // A write of fewer bytes than asked counts as a failure, and fsync has the text reach the disk
    // before the file is reported as written.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    // close stands first in the expression so that it runs even when the write failed; the other
    // way round the descriptor would stay open.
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

namespace {

std::string moneyText(long long cents) { return rt::clip(rt::left(rt::format(rt::Decimal::fromScaled(cents, 2), "@n-21.2"))); }

// An entry of a bank file as the books name it: what two readings of one run compare.
struct PaidKey {
  uint32_t vendorId = 0;
  std::string checkNo, checking, routing, account;
  bool savings = false, preNote = false;
  // Every field takes part in the order, so a change of account, routing or savings mark alone
  // makes a different entry and comes out as a difference.
  auto tie() const { return std::tie(vendorId, checkNo, checking, routing, account, savings, preNote); }
  bool operator<(const PaidKey& o) const { return tie() < o.tie(); }
};
// Blanks are clipped and the routing number reduced to digits, so that the run's record and a
// payment row typed or stored differently give equal keys. Both sides of a comparison must be
// built here.
PaidKey keyOf(const AchPayment& p) {
  return {p.vendorId, rt::clip(p.checkNo), rt::clip(p.checking), digits(p.routing), rt::clip(p.account), p.savings, p.preNote};
}
// Whether `x` is the reversing payment of `r`: every amount of it the opposite, and something paid.
bool takesBack(const APInvPmtRecord& x, const APInvPmtRecord& r) {
  // Needed because a payment of all zeros equals its own opposite and would otherwise count as its
  // own reversal.
  const bool something = r.AmountPaid.value().sign() != 0 || r.RetentionPaid.value().sign() != 0 || r.DiscountTaken.value().sign() != 0;
  return something && x.AmountPaid.value() == -r.AmountPaid.value() && x.RetentionPaid.value() == -r.RetentionPaid.value() &&
         x.DiscountTaken.value() == -r.DiscountTaken.value();
}
std::string keyText(const PaidKey& k) {
  // Only the last four characters of the account go into messages; an account of four or fewer is
  // shown whole.
  std::string a = k.account.size() > 4 ? k.account.substr(k.account.size() - 4) : k.account;
  return (k.preNote ? std::string("The pre-notification") : k.checkNo) + " to vendor " + std::to_string(k.vendorId) + ", " +
         (k.account.empty() ? std::string("no account kept") : "account ending " + a + ", routing " + k.routing) +
         (k.savings ? " (savings)" : "") + ", from checking account " + k.checking;
}

}  // namespace

// Keeps one line for each entry sent, numbered from 1 in the file's order, and a totals line. It
// opens no unit of work of its own, so on false the lines already inserted are left for the
// caller's transaction to undo.
bool keepBankPaid(int32_t journalNo, const std::vector<AchPayment>& written, std::string& why) {
  // On a clerk's login the company's function keeps it, checked against the journal's posted
  // transfers written in the same transaction: no clerk's login writes the record itself.
  if (db::Database* d = db::Database::current(); d && d->isServer() && !d->serverRoles().ownerLogin) {
    // The entries travel as one text: a line for each, its eight values parted by tabs, the amount
    // in cents and the marks as 1 or 0. The order of the values is the server function's contract.
    std::string lines;
    for (const auto& p : written)
      lines += (lines.empty() ? "" : "\n") + std::to_string(p.vendorId) + "\t" + rt::clip(p.checkNo) + "\t" + rt::clip(p.checking) +
               "\t" + digits(p.routing) + "\t" + rt::clip(p.account) + "\t" + (p.savings ? "1" : "0") + "\t" +
               (p.preNote ? "1" : "0") + "\t" + std::to_string(p.preNote ? 0 : p.cents);
    std::vector<std::string> row;
    if (db::callServer(*d, "twk_keep_bank_paid", {std::to_string(journalNo), lines}, row) != db::Level::Benign) {
      why = db::driverErrorText() + std::string(" Inserting APBankPaid");
      return false;
    }
    return true;
  }
  db::Buffer<APBankPaidRecord> kept("APBankPaid");
  db::Access<APBankPaidRecord> keptFile(kept);
  long long total = 0;
  uint32_t line = 0;
  for (const auto& p : written) {
    kept.clear();
    kept.JournalNo = journalNo;
    kept.Line = ++line;
    kept.VendorID = p.vendorId;
    kept.CheckNo = rt::clip(p.checkNo);
    kept.CheckingAccount = rt::clip(p.checking);
    kept.Routing = digits(p.routing);
    kept.Account = rt::clip(p.account);
    kept.Savings = p.savings ? 1 : 0;
    kept.PreNote = p.preNote ? 1 : 0;
    kept.Amount = rt::Decimal::fromScaled(p.preNote ? 0 : p.cents, 2);
    total += p.preNote ? 0 : p.cents;
    if (keptFile.TryInsert() != db::Level::Benign) {
      why = db::errorText() + " Inserting APBankPaid";
      return false;
    }
  }
  kept.clear();
  kept.JournalNo = journalNo;
  kept.Line = 0;
  kept.Entries = line;
  kept.Amount = rt::Decimal::fromScaled(total, 2);
  if (keptFile.TryInsert() != db::Level::Benign) {
    why = db::errorText() + " Inserting APBankPaid";
    return false;
  }
  return true;
}

int32_t largestKeptJournal() {
  db::Buffer<APBankPaidRecord> kept("APBankPaid");
  db::Access<APBankPaidRecord> keptFile(kept);
  // With no range set, stepping back from the end of the key gives its last record, and so the
  // highest journal. An empty file gives 0.
  keptFile.Set(APBankPaidRecord::KeyJournalLine);
  return keptFile.TryPrevious() == db::Level::Benign ? kept.JournalNo : 0;
}

namespace {
// What a journal's ledger rows say of its checks: for each checking account and check of the
// posting's own rows (source "A/P") what they drew on the bank (credits less debits to the checking
// account), and the checks its void rows (source "APV") take back.
struct JournalLedger {
  bool anyPosting = false;   // a row of a posting of payments or invoices under the journal
  std::map<std::pair<std::string, std::string>, long long> drawn;
  std::set<std::string> voided;
};
// Reads the journal's rows once and sorts them by source. Rows of other sources are passed over,
// and a journal holding only void rows leaves anyPosting false.
JournalLedger ledgerOfJournal(int32_t journalNo) {
  JournalLedger out;
  db::Buffer<GLTransRecord> gl("GLTrans");
  db::Access<GLTransRecord> glFile(gl);
  gl.JournalNo = journalNo;
  glFile.SetRange(GLTransRecord::KeyJournalNo, 1);
  while (glFile.TryNext() == db::Level::Benign) {
    const std::string source = rt::clip(gl.SourceCode.str()), check = rt::clip(gl.CheckNo.str());
    if (source == kSourcePayablesVoid) {
      out.voided.insert(check);
      continue;
    }
    if (source != kSourcePayables) continue;
    out.anyPosting = true;
    const long long c = (long long)gl.Amount.value().scaledTo(2);
    // Credits add and debits subtract: a credit of 150.00 and a debit of 20.00 for one account and
    // check leave 13000 cents drawn. Rows of every account are gathered; remakeAchFile then looks
    // up those of the checking accounts.
    out.drawn[{rt::clip(gl.Account.str()), check}] += rt::clip(gl.DebitCredit.str()) == "C" ? c : -c;
  }
  return out;
}
}  // namespace

// Needs two proofs: a totals line with entries, and at least one payables row under the same
// journal. The reading stops at the first such row.
bool checkRunInLedger(int32_t journalNo) {
  db::Buffer<APBankPaidRecord> kept("APBankPaid");
  db::Access<APBankPaidRecord> keptFile(kept);
  kept.JournalNo = journalNo;
  kept.Line = 0;
  // a record of entries paid: every posting keeps its totals, a run with a bank file its entries too
  if (keptFile.TryFetch(APBankPaidRecord::KeyJournalLine) != db::Level::Benign || kept.Entries == 0) return false;
  db::Buffer<GLTransRecord> gl("GLTrans");
  db::Access<GLTransRecord> glFile(gl);
  gl.JournalNo = journalNo;
  glFile.SetRange(GLTransRecord::KeyJournalNo, 1);
  while (glFile.TryNext() == db::Level::Benign)
    if (rt::clip(gl.SourceCode.str()) == kSourcePayables) return true;
  return false;
}

// Works in four steps: read what the run kept, compare it with the ledger and the payments as they
// stand, take off the voided amounts, then write, log and place the file. Any difference stops it
// before a file exists. `leftOut`, when given, gets a line for each voided payment and may be
// filled even if the call then fails.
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
  // What the run paid, as its posting kept it: the totals line and the entries, in the file's order.
  std::vector<AchPayment> paid;
  // Differences are collected instead of returned at once, so one message names them all.
  std::vector<std::string> differ;
  bool totals = false;
  // what the journal's ledger rows drew on the bank, check by check
  const JournalLedger ledger = ledgerOfJournal(journalNo);
  {
    db::Buffer<APBankPaidRecord> kept("APBankPaid");
    db::Access<APBankPaidRecord> keptFile(kept);
    kept.JournalNo = journalNo;
    keptFile.SetRange(APBankPaidRecord::KeyJournalLine, 1);
    uint32_t entries = 0;
    long long total = 0, sum = 0;
    std::vector<APBankPaidRecord> lines;
    while (keptFile.TryNext() == db::Level::Benign) {
      if (kept.Line == 0) {
        totals = true;
        entries = kept.Entries;
        total = (long long)kept.Amount.value().scaledTo(2);
      } else {
        // The lines are set aside and judged after the loop, when the totals they are measured
        // against and the whole record are known.
        lines.push_back(kept.rec());
      }
    }
    if (!totals) {
      why = "journal " + std::to_string(journalNo) +
            " holds no record of what a check run's bank file paid (it is no check run posted by this program, or one posted "
            "before the program kept that record); its bank file is not made again";
      return {};
    }
    if (!ledger.anyPosting) {
      why = "the ledger holds no posting under journal " + std::to_string(journalNo) +
            ", so no check run paid what its record says; its bank file is not made again";
      return {};
    }
    std::set<PaidKey> lineKeys;
    for (const auto& l : lines) {
      if (l.Line > entries) {
        differ.push_back("Line " + std::to_string(l.Line) + " of the record of what the run paid was added after the run (" +
                         std::to_string(entries) + " entries): " + keyText({l.VendorID, rt::clip(l.CheckNo.str()), rt::clip(l.CheckingAccount.str()),
                                                                         rt::clip(l.Routing.str()), rt::clip(l.Account.str()), l.Savings != 0,
                                                                         l.PreNote != 0}) +
                         ", " + moneyText((long long)l.Amount.value().scaledTo(2)));
        continue;
      }
      AchPayment a{l.VendorID, rt::clip(l.CheckNo.str()), (long long)l.Amount.value().scaledTo(2), l.PreNote != 0,
                   rt::clip(l.CheckingAccount.str())};
      // Marks the account as settled, so writeAchFile pays the account the run paid and does not
      // look at the vendor's present settings.
      a.bankKept = true;
      a.routing = rt::clip(l.Routing.str());
      a.account = rt::clip(l.Account.str());
      a.savings = l.Savings != 0;
      sum += a.preNote ? 0 : a.cents;
      // one line an entry, none paying less than nothing: a bank file's entries are credits
      if (!a.preNote && a.cents < 0)
        differ.push_back("Line " + std::to_string(l.Line) + " of the record of what the run paid pays less than nothing: " +
                         keyText(keyOf(a)) + ", " + moneyText(a.cents));
      // insert reports false for a key already there. The repeated entry still joins `paid`, so
      // the sums below show its effect too.
      if (!lineKeys.insert(keyOf(a)).second)
        differ.push_back("Line " + std::to_string(l.Line) + " of the record of what the run paid repeats an entry of another line: " +
                         keyText(keyOf(a)));
      paid.push_back(std::move(a));
    }
    // each check's transfers are what the journal's ledger rows drew on its checking account for it
    std::map<std::pair<std::string, std::string>, long long> byCheck;
    for (const auto& a : paid)
      if (!a.preNote) byCheck[{a.checking, a.checkNo}] += a.cents;
    for (const auto& [k, c] : byCheck) {
      const auto g = ledger.drawn.find(k);
      // A check the ledger does not know counts as having drawn nothing, which differs from any
      // amount the record pays for it.
      const long long drawn = g == ledger.drawn.end() ? 0 : g->second;
      if (drawn != c)
        differ.push_back(k.second + " from checking account " + k.first + ": the run's record pays " + moneyText(c) +
                         "; the ledger's rows of journal " + std::to_string(journalNo) + " draw " + moneyText(drawn) +
                         " on the bank for it");
    }
    if (paid.size() != entries || sum != total)
      differ.push_back("The record of what the run paid holds " + std::to_string(paid.size()) + " entries of " + moneyText(sum) +
                       "; its totals say " + std::to_string(entries) + " entries of " + moneyText(total));
    if (entries == 0 && differ.empty()) {
      why = "journal " + std::to_string(journalNo) + " holds no electronic payments";
      return {};
    }
  }

  // The journal's posted transfers as the payments read now, and those a void took back since (a
  // reversing payment of the same check and invoice in a later journal, each taking back one).
  db::Buffer<APInvPmtRecord> pay("APInvPmt");
  db::Access<APInvPmtRecord> payFile(pay);
  db::Buffer<APInvRecord> inv("APInv");
  db::Access<APInvRecord> invFile(inv);
  pay.Posted = 1;
  payFile.SetRange(APInvPmtRecord::KeyPosted, 1);
  // The rows are copied out first because the search for reversals below uses the same file and
  // buffer with another range.
  std::vector<APInvPmtRecord> rows;
  while (payFile.TryNext() == db::Level::Benign)
    if (pay.PostedJournalNo == journalNo) rows.push_back(pay.rec());
  std::vector<APInvPmtRecord> reversals;
  std::set<std::string> searched;
  for (const auto& r : rows) {
    const std::string check = rt::clip(r.CheckNo.str());
    // Each check number is searched once, however many invoices it paid. A second search would
    // gather the same reversals again, and one void could then take back two payments.
    if (check.rfind("EFT", 0) != 0 || !searched.insert(check).second) continue;
    pay.clear();
    pay.CheckNo = r.CheckNo.str();
    payFile.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
    while (payFile.TryNext() == db::Level::Benign)
      if (pay.Posted == 1 && pay.PostedJournalNo != journalNo) reversals.push_back(pay.rec());
  }
  std::map<PaidKey, long long> now, voided;
  std::map<PaidKey, std::vector<uint32_t>> rowsOf;
  std::map<int32_t, std::set<std::string>> voidsOf;
  // Reads a voiding journal's ledger rows once and remembers them. The reference returned stays
  // good while others are added, since a map does not move its elements.
  auto voidedIn = [&](int32_t journal) -> const std::set<std::string>& {
    auto it = voidsOf.find(journal);
    if (it == voidsOf.end()) it = voidsOf.emplace(journal, ledgerOfJournal(journal).voided).first;
    return it->second;
  };
  for (const auto& r : rows) {
    const std::string check = rt::clip(r.CheckNo.str());
    const bool preNote = r.HandCheck == 4 || check == "PreNote";
    if (!preNote && check.rfind("EFT", 0) != 0) continue;
    inv.clear();
    inv.InvoiceID = r.InvoiceID;
    // A payment whose invoice is gone gets vendor 0, which does not match the entry kept under the
    // real vendor and so comes out as a difference.
    const uint32_t vendorId = invFile.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign ? inv.VendorID : 0;
    // Retention released with the payment went out in the same transfer and is part of its amount:
    // 900.00 paid and 100.00 retention make 100000 cents.
    const long long cents = preNote ? 0 : (long long)(r.AmountPaid.value() + r.RetentionPaid.value()).scaledTo(2);
    AchPayment a{vendorId, check, cents, preNote, rt::clip(r.CheckingAccount.str())};
    a.routing = rt::clip(r.EFTRouting.str());
    a.account = rt::clip(r.EFTAccount.str());
    a.savings = r.EFTSavings != 0;
    const PaidKey key = keyOf(a);
    // The payment counts in full even if it was voided since: this sum is compared with what the
    // run paid then. The voided part is gathered apart and taken off only after the comparison.
    now[key] += cents;
    rowsOf[key].push_back(r.RecordID);
    if (preNote) continue;
    // A void takes back every amount of the payment, the retention it released and the discount it
    // took as well as what it paid: a payment of retention alone pays nothing else.
    // A reversing payment counts only where the ledger holds its void: its journal's void rows of the check.
    auto undone = std::find_if(reversals.begin(), reversals.end(), [&](const APInvPmtRecord& x) {
      return x.InvoiceID == r.InvoiceID && rt::clip(x.CheckNo.str()) == check &&
             rt::clip(x.CheckingAccount.str()) == rt::clip(r.CheckingAccount.str()) && takesBack(x, r) &&
             voidedIn(x.PostedJournalNo).count(check) != 0;
    });
    if (undone != reversals.end()) {
      reversals.erase(undone);
      voided[key] += cents;
      if (leftOut)
        leftOut->push_back(check + " of vendor " + std::to_string(vendorId) + ", invoice " + rt::clip(inv.InvoiceNo.str()) + ", " +
                           rt::clip(rt::format(r.AmountPaid.value() + r.RetentionPaid.value(), "@n-15.2")) + " (voided)");
    }
  }
  // Every entry the run paid is still what its posted payments pay, and no posted payment pays
  // another: otherwise nothing is made, and every difference is named.
  {
    std::map<PaidKey, long long> was;
    for (const auto& p : paid) was[keyOf(p)] += p.preNote ? 0 : p.cents;
    // The keys of both sides are joined, so an entry missing on either side is named, not just one
    // whose amount changed.
    std::set<PaidKey> keys;
    for (const auto& [k, c] : was) keys.insert(k);
    for (const auto& [k, c] : now) keys.insert(k);
    for (const auto& k : keys) {
      const auto w = was.find(k), n = now.find(k);
      if (w != was.end() && n != now.end() && w->second == n->second) continue;
      std::string ids;
      // The record numbers of the payments are put in the message so that the rows in question can
      // be found.
      for (uint32_t id : rowsOf[k]) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
      differ.push_back(keyText(k) + ": the run paid " + (w == was.end() ? std::string("nothing") : moneyText(w->second)) + "; " +
                       (n == now.end() ? std::string("no posted payment pays it now")
                                       : "its posted payments now pay " + moneyText(n->second) + " (payment " + ids + ")"));
    }
  }
  if (!differ.empty()) {
    why = "the posted payments of journal " + std::to_string(journalNo) + " no longer agree with what its check run paid, so the file "
          "is not made:";
    for (const auto& d : differ) why += "|    " + d;
    return {};
  }
  // The file is made of what the run paid, less what was voided since.
  std::vector<AchPayment> payments;
  for (auto p : paid) {
    if (!p.preNote) {
      auto v = voided.find(keyOf(p));
      if (v != voided.end()) {
        // Takes off no more than the entry holds, so a voided entry ends at zero and not below.
        // clamp needs its lower bound not above the upper one; that holds because an entry of less
        // than nothing was refused as a difference above.
        const long long off = std::clamp(v->second, 0LL, p.cents);
        p.cents -= off;
        // What was taken off is used up: of 15000 cents with 5000 voided, 10000 are paid and
        // nothing is left to take from another entry of the same key.
        v->second -= off;
        // An entry voided in full is dropped, since a transfer of zero would read like a
        // pre-notification. Real pre-notifications do not come through here.
        if (p.cents == 0) continue;
      }
    }
    payments.push_back(std::move(p));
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
  // The `written` list is not asked for: the run's first record stays as it is, and a later remake
  // starts from it again.
  std::string part = writeAchFile(payments, sys, why);
  if (part.empty()) return {};
  // Cuts the five characters of ".part", which writeAchFile puts at the end of every path it
  // returns.
  const std::string final = part.substr(0, part.size() - 5);
  // the file is recorded with the run before it takes its final name: a file the log does not name
  // is never sent
  {
    db::Buffer<PostLogRecord> log("PostLog");
    db::Access<PostLogRecord> logFile(log);
    WorkUnit unit({logFile});
    log.clear();
    if (!unit.ok() || logFile.TryPrimeAutoInc() != db::Level::Benign) {
      // Without its log line the file may not stay, so the ".part" is removed on this and the
      // other ways out with an error.
      std::remove(part.c_str());
      why = db::errorText() + " Autoincrementing PostLog";
      return {};
    }
    log.Kind = 6;
    // journalOfLogLine and bankFilesMadeOfJournal take this text apart again by the mark, the
    // number and ": ", so its wording may change only together with them. Kind 6 above is what the
    // reading of the log looks for.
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

// Gets the journal's number from a log line of either form: the mark with "12:" after it, or a
// text holding ", journal 12,". Both give 12; any other text gives 0.
int32_t journalOfLogLine(const std::string& text) {
  auto numberAt = [&](size_t at, char end) -> int32_t {
    size_t k = at;
    long long n = 0;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])) && n < 1000000000LL) n = n * 10 + (text[k++] - '0');
    // The number must have at least one digit and end at the expected character, so a cut or
    // differently worded line gives 0 and not a wrong journal.
    return k > at && k < text.size() && text[k] == end ? int32_t(n) : 0;
  };
  if (text.rfind(kRemadeMark, 0) == 0) return numberAt(std::string(kRemadeMark).size(), ':');
  // Ten is the length of ", journal ", so the reading starts at the first digit.
  if (const auto at = text.find(", journal "); at != std::string::npos) return numberAt(at + 10, ',');
  return 0;
}

std::vector<std::string> bankFilesOfJournal(int32_t journalNo) {
  std::vector<std::string> out;
  for (const auto& f : bankFilesMadeOfJournal(journalNo)) out.push_back(f.path);
  return out;
}

namespace {
// The station part of a logged workstation: the machine's name and, after '~', eight hexadecimal
// digits of the folder of bank files the station writes to (blank in lines logged before).
constexpr char kStationMark = '~';
// A station without the mark comes back whole, since find then gives npos and substr takes
// everything.
std::string machineOf(const std::string& station) { return station.substr(0, station.find(kStationMark)); }
}  // namespace

std::string bankFileStation() {
  // Two stations on one machine (each its own settings and data folder) keep their bank files in
  // folders of their own: the folder tells them apart.
  uint32_t h = 2166136261u;
  // An FNV-1a hash over the full, normalised path, so that one folder spelled in two ways gives
  // the same digits. Changing the calculation would make every line logged before look like
  // another station's.
  for (unsigned char c : std::filesystem::absolute(bankFileFolder()).lexically_normal().string()) h = (h ^ c) * 16777619u;
  char mark[16];
  std::snprintf(mark, sizeof mark, "%c%08x", kStationMark, unsigned(h));
  // Eleven characters of the machine's name, the mark and eight digits make 20 at most.
  // bankFileMadeText cuts its own name the same way before comparing.
  return ProcessOwner::self().host.substr(0, 11) + mark;
}

// Tells who made a file, when and where, leaving out what the log line lacks, and adds a remark if
// the file is not found. A file missing here is called gone only when this station made it or no
// station is known; otherwise the text points to the other one's folder.
std::string bankFileMadeText(const BankFileMade& f) {
  std::string by = "made";
  if (!f.userId.empty()) by += " by " + f.userId;
  if (f.date > 0) by += " on " + rt::clip(rt::format(static_cast<long long>(f.date), "@d2"));
  if (f.time > 0) by += " at " + rt::clip(rt::format(static_cast<long long>(f.time), "@t3"));
  const std::string here = bankFileStation(), machine = machineOf(f.station);
  // Machine and station are compared apart: the same machine with other digits after the mark
  // means another station on this workstation, a different machine means another workstation.
  const bool thisMachine = !f.station.empty() && machine == machineOf(here);
  // a line logged before the folder was recorded names the machine alone
  const bool otherStation = !f.station.empty() && (f.station.find(kStationMark) == std::string::npos ? !thisMachine : f.station != here);
  if (!f.station.empty())
    by += otherStation && thisMachine ? " on another station of workstation " + machine + " (another folder of bank files)"
                                      : " on workstation " + machine;
  std::error_code ec;
  if (std::filesystem::exists(f.path, ec)) return by;
  if (otherStation) return by + "; it is in that " + std::string(thisMachine ? "station" : "workstation") + "'s folder of bank files, not in this one's";
  return by + "; no longer in the folder";
}

// Goes through the whole posting log and picks the lines of kind 6 that name this journal, both
// the first posting and later remakes, in the order the log is read.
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
      // The mark itself holds no ": ", so the first one found is the one after the journal's
      // number and the rest is the file.
      if (const auto at = text.find(": "); at != std::string::npos) named = text.substr(at + 2);
    } else if (const auto at = text.find(", bank file "); at != std::string::npos) {
      // Twelve is the length of ", bank file "; everything after it is taken as the file's name or
      // path.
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

// Lists, for the transfers of a journal, the vendors whose present bank details differ from those
// stored with the payment. It only reports; the file itself is made by remakeAchFile from the
// run's record.
std::vector<std::string> changedBankAccounts(int32_t journalNo) {
  std::vector<std::string> out;
  // A vendor paid for several invoices gives the same sentence each time; the set lets it through
  // once.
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
    // Paper checks and payments below zero are passed over, while pre-notifications are compared
    // too.
    if ((!preNote && check.rfind("EFT", 0) != 0) || r.AmountPaid.value().sign() < 0) continue;
    inv.clear();
    inv.InvoiceID = r.InvoiceID;
    if (invFile.TryFetch(APInvRecord::KeyInvoiceID) != db::Level::Benign) continue;
    vendor.clear();
    vendor.VendorID = inv.VendorID;
    const std::string who = "Vendor " + std::to_string(inv.VendorID) +
                            (vendorFile.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign ? " (" + rt::clip(vendor.VendorName.str()) + ")" : "");
    const auto now = vendorBank(inv.VendorID);
    // The routing numbers are compared by their digits and the accounts after clipping, so dashes
    // or trailing blanks alone are no change; a different savings mark is one.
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
  // A file lying directly in the company's folder is logged by its name alone, so the log still
  // leads to it after the folder has moved, since the reader joins the name to today's folder. A
  // file elsewhere keeps its whole path.
  return file.parent_path() == fs::path(bankFileFolder()) ? file.filename().string() : path;
}

}  // namespace twkap
