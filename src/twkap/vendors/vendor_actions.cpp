// Vendor actions: the year-to-date rebuild, the EFT bank record, deactivation, payment holds and the
// vendor search.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "db/view.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/record_work.h"

namespace twkap {

// ---- year-to-date rebuild ----------------------------------------------------------------------

namespace {
bool hasHandEntries(const APHistRecord& h) {
  for (const auto* d : {&h.Box1, &h.Box2, &h.Box3, &h.Box4, &h.Box5, &h.Box6, &h.Box7, &h.Box8, &h.Box9, &h.Box10,
                        &h.Box11, &h.Box12, &h.Box13, &h.Box14, &h.Box16a, &h.Box16b, &h.Box18a, &h.Box18b})
    if (!d->isZero()) return true;
  return !h.Box7String.empty() || !h.Box17a.empty() || !h.Box17b.empty();
}

// Posted payments (amount paid plus retention paid) by calendar year; false on a read error.
bool paidByYear(uint32_t vendorId, std::map<int, rt::Decimal>& years) {
  Local<APInvRecord> inv("APInv");
  Local<APInvPmtRecord> pmt("APInvPmt");
  inv.buf.VendorID = vendorId;
  inv.acc.SetRange(APInvRecord::KeyVendorID, 1);
  while (inv.acc.TryNext() == db::Level::Benign) {
    if (inv.buf.Payments.isZero()) continue;
    pmt.buf.clear();
    pmt.buf.InvoiceID = inv.buf.InvoiceID;
    pmt.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
    while (pmt.acc.TryNext() == db::Level::Benign)
      if (pmt.buf.Posted == 1)
        years[int(rt::year(pmt.buf.PaidDate))] += pmt.buf.AmountPaid.value() + pmt.buf.RetentionPaid.value();
    if (!endedCleanly()) return false;
  }
  return endedCleanly();
}
}  // namespace

std::optional<YtdResult> recalcVendorPaid(db::Buffer<APVendorRecord>& vendor, int32_t today, std::string_view userId) {
  if (!requireVendorTabRights(userId, {kMiscellaneousTab})) return std::nullopt;
  return rebuildYearToDate(vendor, today);
}

YtdResult rebuildYearToDate(db::Buffer<APVendorRecord>& vendor, int32_t today) {
  Local<APVendorRecord> stored("APVendor");
  stored.buf.VendorID = vendor.VendorID;
  if (vendor.VendorID == 0 || stored.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign)
    return YtdResult::NotOnFile;
  const ReadStamp asFound = stampOf(stored.buf);
  std::map<int, rt::Decimal> years;
  if (!paidByYear(vendor.VendorID, years)) return YtdResult::Failed;

  Local<APHistRecord> hist("APHist");
  WorkUnit unit({hist.acc, stored.acc});
  if (!unit.ok()) return YtdResult::Failed;
  std::vector<db::Position> rows;
  hist.buf.VendorID = vendor.VendorID;
  hist.acc.SetRange(APHistRecord::KeyVendorID, 1);
  while (hist.acc.TryNext() == db::Level::Benign) rows.push_back(hist.acc.position());
  if (!endedCleanly()) return YtdResult::Failed;

  std::map<int, bool> written;
  for (db::Position p : rows) {
    if (hist.acc.Reget(p) != db::Level::Benign) return YtdResult::Failed;
    auto y = years.find(hist.buf.Year);
    if (y != years.end() && !written[y->first]) {
      written[y->first] = true;
      hist.buf.Amount = y->second;
    } else if (hasHandEntries(hist.buf)) {
      hist.buf.Amount = 0;  // no payments that year: the boxes entered by hand stay
    } else {
      if (hist.acc.TryDelete() != db::Level::Benign) return YtdResult::Failed;
      continue;
    }
    if (hist.acc.TryUpdate() != db::Level::Benign) {
      notify(errorTail(" Saving APHist"));
      return YtdResult::Failed;
    }
  }
  for (const auto& [year, amount] : years) {
    if (written[year]) continue;
    if (hist.acc.PrimeRecord() != db::Level::Benign) {
      notify(errorTail(" Autoincrementing APHist"));
      return YtdResult::Failed;
    }
    hist.buf.VendorID = vendor.VendorID;
    hist.buf.Year = int16_t(year);
    hist.buf.Amount = amount;
    if (hist.acc.TryInsert() != db::Level::Benign) {
      notify(errorTail(" Inserting APHist"));
      return YtdResult::Failed;
    }
  }
  const int thisYear = int(rt::year(today));
  auto paid = [&](int y) { auto it = years.find(y); return it == years.end() ? rt::Decimal() : it->second; };
  stored.buf.PaidThisYear = paid(thisYear);
  stored.buf.PaidLastYear = paid(thisYear - 1);
  if (stored.acc.TryUpdate() != db::Level::Benign) {
    notify(errorTail(" Saving APVendor"));
    return YtdResult::Failed;
  }
  if (!unit.commit()) return YtdResult::Failed;
  // Only the two amounts change on file; the caller's other edits stay unsaved in its buffer.
  vendor.PaidThisYear = stored.buf.PaidThisYear.value();
  vendor.PaidLastYear = stored.buf.PaidLastYear.value();
  // The caller's copy moves on to the row just written only when it was read as the row stood before
  // this write: a copy read before another station's change keeps its stamp, and its save is refused
  // rather than written over that change.
  if (vendor.rowId() == asFound.row && vendor.revision() == asFound.rev) vendor.setRow(stored.buf.rowId(), stored.buf.revision());
  return YtdResult::Done;
}

// ---- EFT bank record ---------------------------------------------------------------------------

RoutingCheck checkAbaRouting(std::string_view routing) {
  std::string r = rt::clip(routing);
  if (r.empty()) return RoutingCheck::Blank;
  if (r.size() != 9 || !std::all_of(r.begin(), r.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return RoutingCheck::BadLength;
  static constexpr int weights[9] = {3, 7, 1, 3, 7, 1, 3, 7, 1};
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (r[std::size_t(i)] - '0') * weights[i];
  return sum % 10 == 0 ? RoutingCheck::Ok : RoutingCheck::BadCheckDigit;
}

std::string routingMessage(RoutingCheck result) {
  switch (result) {
    case RoutingCheck::BadLength: return "The ABA Routing Number must be 9 numeric digits in length";
    case RoutingCheck::BadCheckDigit: return "The ABA Routing Number is invalid.";
    default: return {};
  }
}

std::string maskAccount(std::string_view account) {
  std::string a = rt::clip(account);
  if (a.size() <= 4) return std::string(a.size(), '*');
  return std::string(a.size() - 4, '*') + a.substr(a.size() - 4);
}

std::string eftChangeText(const PRDDepRecord& before, const PRDDepRecord& after) {
  std::string text;
  auto line = [&](const std::string& l) { text += l + "\r\n"; };
  const bool wasBlank = before.BankName.empty() && before.Routing.empty() && before.Account.empty();
  const bool isBlank = after.BankName.empty() && after.Routing.empty() && after.Account.empty();
  if (!wasBlank && isBlank) {
    line("> EFT account removed (" + before.Routing.str() + " " + maskAccount(before.Account.str()) + ")");
    return text;
  }
  if (!(before.BankName == after.BankName))
    line("> EFT Bank Name changed from '" + before.BankName.str() + "' to '" + after.BankName.str() + "'");
  if (!(before.Routing == after.Routing))
    line("> EFT Routing Number changed from '" + before.Routing.str() + "' to '" + after.Routing.str() + "'");
  if (!(before.Account == after.Account))
    line("> EFT Account Number changed from '" + maskAccount(before.Account.str()) + "' to '" +
         maskAccount(after.Account.str()) + "'");
  if (!(before.Type == after.Type))
    line(std::string("> EFT Account Type changed to '") + (after.Type == "S" ? "Savings" : "Checking") + "'");
  return text;
}

void applyPreNote(PRDDepRecord& r, bool preNote, const PRDDepRecord* before) {
  const bool moved = before && (!(before->Routing == r.Routing) || !(before->Account == r.Account));
  if (preNote || moved) {
    r.Amount = 0;  // a pre-notification is due (again) before money goes to the account
  } else if (r.Amount.isZero()) {
    r.Amount = 1;
  }
}

EftSave saveVendorEft(PRDDepRecord record, bool preNote, std::string_view userId, int logSetting, EftRead read) {
  if (!requireVendorTabRights(userId, {kMiscellaneousTab})) return EftSave::Failed;
  const bool blank = record.BankName.empty() && record.Routing.empty() && record.Account.empty();
  // A transfer needs both numbers: a bank record is complete or it is not kept at all.
  auto missing = [](const char* what) {
    notify(std::string("The EFT account has no ") + what + ".|Enter it, or clear the Bank Name, ABA Routing and Account Number " +
               "to remove the EFT account.",
           "Incomplete EFT Settings", rt::Icon::Information);
  };
  if (!blank && record.Routing.empty()) {
    missing("ABA Routing Number");
    return EftSave::BadRouting;
  }
  if (RoutingCheck c = checkAbaRouting(record.Routing.str()); c == RoutingCheck::BadLength || c == RoutingCheck::BadCheckDigit) {
    notify(routingMessage(c), "Invalid Number", rt::Icon::Information);
    return EftSave::BadRouting;
  }
  if (!blank && record.Account.empty()) {
    missing("Account Number");
    return EftSave::MissingAccount;
  }
  Local<PRDDepRecord> dep("PRDDep");
  Local<NotesRecord> note("Notes");
  dep.buf.VendorID = record.VendorID;
  const bool exists = dep.acc.TryFetch(PRDDepRecord::KeyVendorID) == db::Level::Benign;
  const PRDDepRecord before = exists ? dep.buf.rec() : PRDDepRecord{};
  if (!exists && blank) return EftSave::Saved;
  applyPreNote(record, preNote, exists ? &before : nullptr);
  std::string trace = eftChangeText(before, record);

  Local<UserLogRecord> logFile("UserLog");
  WorkUnit unit({dep.acc, note.acc, logFile.acc});
  if (!unit.ok()) return EftSave::Failed;
  db::Level l;
  if (exists != (read.row != 0)) {
    // removed, or added, by another station since the form read it
    db::setError(db::RecordChanged, "PRDDep");
    l = db::Level::Notify;
  } else if (blank) {
    dep.buf.setRow(read.row, read.revision);  // the store refuses it when the row has changed since
    l = dep.acc.TryDelete();
  } else if (exists) {
    dep.buf = record;
    dep.buf.setRow(read.row, read.revision);
    l = dep.acc.TryUpdate();
  } else {
    dep.acc.PrimeRecord();
    uint32_t id = dep.buf.RecordID;
    dep.buf = record;
    dep.buf.RecordID = id;
    l = dep.acc.TryInsert();
  }
  if (l != db::Level::Benign) {
    notify(errorTail(blank ? " Deleting PRDDep" : " Saving PRDDep"));
    return EftSave::Failed;
  }
  if (!trace.empty()) {
    if (!addVendorNote(uint32_t(record.VendorID), "EFT Account Changed", trace, userId)) return EftSave::Failed;
    logUserActivity(logSetting, userId, kVendorArea,
                    "Changed EFT account of vendor (" + std::to_string(record.VendorID) + ")");
  }
  return unit.commit() ? EftSave::Saved : EftSave::Failed;
}

// ---- lien waivers -------------------------------------------------------------------------------

uint32_t lienWaiverOfCheck(uint32_t vendorId, std::string_view checkNo) {
  const std::string wanted = rt::clip(std::string(checkNo));
  Local<APLienRecord> w("APLien");
  w.buf.VendorID = vendorId;
  w.acc.SetRange(APLienRecord::KeyVendorID, 1);
  while (w.acc.TryNext() == db::Level::Benign)
    if (rt::clip(w.buf.CheckNumber.str()) == wanted) return w.buf.RecordID;
  return 0;
}

std::optional<uint32_t> createLienWaivers(const APInvRecord& invoice, std::string_view userId) {
  // The right is checked here, where the waivers are written, whoever calls.
  if (!requireInvoiceActionRight(userId, InvoiceAction::LienWaiver)) return std::nullopt;
  Local<APInvPmtRecord> pay("APInvPmt");
  Local<APLienRecord> w("APLien");
  WorkUnit unit({w.acc});
  if (!unit.ok()) {
    notify(errorTail(" Adding APLien"));
    return std::nullopt;
  }
  uint32_t last = 0;
  // the invoice's payments, and what each check paid of it in all (a check may pay it in several
  // payments; a void's reversal takes back what the voided check paid)
  std::vector<APInvPmtRecord> payments;
  std::map<std::string, rt::Decimal> paidByCheck;
  pay.buf.InvoiceID = invoice.InvoiceID;
  pay.acc.SetRange(APInvPmtRecord::KeyInvoiceID, 1);
  while (pay.acc.TryNext() == db::Level::Benign) {
    payments.push_back(pay.buf.rec());
    paidByCheck[rt::clip(pay.buf.CheckNo.str())] += pay.buf.AmountPaid.value();
  }
  for (const APInvPmtRecord& p : payments) {
    // a check that paid nothing in the end (voided) releases nothing
    if (paidByCheck[rt::clip(p.CheckNo.str())].sign() <= 0) continue;
    // a check that has its waiver already (or got one from an earlier payment) gets no second one
    if (lienWaiverOfCheck(invoice.VendorID, p.CheckNo.str())) continue;
    if (w.acc.PrimeRecord() != db::Level::Benign) break;
    w.buf.VendorID = invoice.VendorID;
    w.buf.CheckNumber = p.CheckNo.str();
    w.buf.Amount = paidByCheck[rt::clip(p.CheckNo.str())];
    w.buf.CheckDate = p.PaidDate;
    w.buf.CutoffDate = p.PaidDate;
    w.buf.JobID = p.JobID.str();
    w.buf.CostCode = invoice.CostCode.str();
    w.buf.CurrentRun = 0;
    // the releases print the co-payee's name after " AND ", never its number
    w.buf.CoPayee = "";
    if (p.CoPayee) {
      Local<APVendorRecord> co("APVendor");
      co.buf.VendorID = p.CoPayee;
      if (co.acc.TryFetch(APVendorRecord::KeyVendorID) == db::Level::Benign) w.buf.CoPayee = co.buf.VendorName.str();
    }
    if (w.acc.TryInsert() != db::Level::Benign) break;
    last = w.buf.RecordID;
  }
  if (!endedCleanly() || !unit.commit()) {
    notify(errorTail(" Adding APLien"));
    return std::nullopt;
  }
  return last;
}

// ---- deactivation ------------------------------------------------------------------------------

std::string InactiveCandidate::display() const { return lastActivity ? formatShortDate(lastActivity) : "No Activity"; }

std::vector<InactiveCandidate> inactiveCandidates(int32_t since) {
  // The latest invoice and paid dates of every vendor, in one grouped read of the invoice file.
  std::unordered_map<uint32_t, int32_t> lastActivity;
  Local<APInvRecord> inv("APInv");
  const db::Level read = inv.acc.GroupMaxima(
      "VendorID", {"InvoiceDate", "PaidDate"}, [&](int64_t vendor, const std::vector<int64_t>& latest) {
        lastActivity[uint32_t(vendor)] = int32_t(std::max(latest[0], latest[1]));
      });
  if (read != db::Level::Benign) return {};   // unreadable invoices: no vendor is offered
  std::vector<InactiveCandidate> out;
  Local<APVendorRecord> v("APVendor");
  v.acc.Set(APVendorRecord::KeyVendorID);
  while (v.acc.TryNext() == db::Level::Benign) {
    if (v.buf.Active == 0) continue;
    const auto at = lastActivity.find(v.buf.VendorID);
    const int32_t last = at == lastActivity.end() ? 0 : at->second;
    if (last <= since) out.push_back({v.buf.VendorID, v.buf.VendorName.str(), last});
  }
  if (!endedCleanly()) return {};
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

DeactivateResult deactivateVendors(const std::vector<uint32_t>& ids, std::string_view userId) {
  DeactivateResult r;
  if (!requireVendorChangeRight(readUserRights(userId))) {
    r.failed = int(ids.size());
    return r;
  }
  Local<APVendorRecord> v("APVendor");
  std::vector<APVendorRecord> changed;
  {
    WorkUnit unit({v.acc});
    if (!unit.ok()) {
      r.failed = int(ids.size());
      return r;
    }
    for (uint32_t id : ids) {
      v.buf.clear();
      v.buf.VendorID = id;
      if (v.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
        ++r.missing;
        continue;
      }
      v.buf.Active = 0;
      if (v.acc.TryUpdate() != db::Level::Benign) {
        ++r.failed;
        continue;
      }
      changed.push_back(v.buf.rec());
    }
    if (!unit.commit()) {
      r.failed += int(changed.size());
      return r;
    }
  }
  r.deactivated = int(changed.size());
  for (const auto& rec : changed) UpdateVendorColor(rec);
  return r;
}

// ---- payment hold ------------------------------------------------------------------------------

std::string& HoldReason() {
  thread_local std::string reason;
  return reason;
}

std::string& HoldConfirmed() {
  thread_local std::string confirmed;
  return confirmed;
}

// Puts the hold flag of a posted invoice to `hold`, in a unit of work of its own; false when the
// invoice is missing, already so, or cannot be written (with its message). `shown`: only on the
// invoice as a list showed it (`why` names another station's change since).
static bool setInvoiceHold(uint32_t invoiceId, bool hold, const std::string_view* reason, std::string_view userId,
                           const ShownInvoice* shown = nullptr, std::string* why = nullptr) {
  if (!requireVendorChangeRight(readUserRights(userId))) return false;
  Local<APInvRecord> inv("APInv");
  WorkUnit unit({inv.acc});
  if (!unit.ok()) {
    if (why) *why = "The invoice is in use at another station; its hold was not changed.|Please try again in a moment.";
    return false;
  }
  inv.buf.InvoiceID = invoiceId;
  const bool found = inv.acc.TryFetch(APInvRecord::KeyInvoiceID) == db::Level::Benign;
  // what another station saved since the list showed the invoice stays as it saved it
  if (shown && (!found || !stillAsShown(*shown, inv.buf))) {
    if (why)
      *why = changedSinceShown(*shown, found ? &inv.buf.rec() : nullptr) +
             (hold ? "|The hold was not placed." : "|The hold was not released.");
    return false;
  }
  if (!found || (inv.buf.HoldPayment != 0) == hold) return false;
  inv.buf.HoldPayment = hold ? 1 : 0;
  if (reason) inv.buf.HoldReason = *reason;  // a release keeps the reason
  if (inv.acc.TryUpdate() != db::Level::Benign) {
    notify(errorTail(" Saving APInv"));
    return false;
  }
  return unit.commit();
}

bool placeInvoiceHold(uint32_t invoiceId, std::string_view reason, std::string_view userId) {
  return setInvoiceHold(invoiceId, true, &reason, userId);
}

bool releaseInvoiceHold(uint32_t invoiceId, std::string_view userId) {
  return setInvoiceHold(invoiceId, false, nullptr, userId);
}

bool placeInvoiceHold(const ShownInvoice& shown, std::string_view reason, std::string_view userId, std::string* why) {
  return setInvoiceHold(shown.rec.InvoiceID, true, &reason, userId, &shown, why);
}

bool releaseInvoiceHold(const ShownInvoice& shown, std::string_view userId, std::string* why) {
  return setInvoiceHold(shown.rec.InvoiceID, false, nullptr, userId, &shown, why);
}

// ---- search ------------------------------------------------------------------------------------

std::string oneLineAddress(const APVendorRecord& v) {
  std::string s = rt::clip(v.Address.str());
  for (const std::string& part : {v.Address2.str(), v.City.str(), v.State.str()})
    if (!rt::clip(part).empty()) s = rt::clip(s) + ", " + part;
  return rt::clip(s) + " " + v.Zip.str();
}

void VendorSearchFilter::setText(std::string_view text) { needle = rt::upper(rt::clip(text)); }

std::string vendorSearchLine(const APVendorRecord& v) { return rt::upper(rt::clip(v.VendorName.str()) + " " + oneLineAddress(v)); }

void declareVendorSearchLine(db::Dictionary& dictionary) {
  dictionary.setSearchText("APVendor", [](const void* r) { return vendorSearchLine(*static_cast<const APVendorRecord*>(r)); });
}

bool VendorSearchFilter::matches(const APVendorRecord& v) const {
  const bool active = v.Active != 0;
  if ((active && !showActive) || (!active && !showInactive) || v.VendorID == 0) return false;
  return needle.empty() || vendorSearchLine(v).find(needle) != std::string::npos;
}

}  // namespace twkap
