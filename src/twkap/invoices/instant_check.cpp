#include "twkap/invoices/instant_check.h"

#include "rt/text.h"
#include "twkap/shared/checking_accounts.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

namespace {
bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }
std::string numberText(const rt::Decimal& d) { return std::to_string(d.toLongLong()); }
}  // namespace

std::optional<std::string> nextCheckNumber(const std::string& account) {
  Local<GLMasterRecord> g("GLMaster");
  g.acc.Open();
  g.buf.clear();
  g.buf.Account = clip(account);
  if (clip(account).empty() || !ok(g.acc.TryFetch(GLMasterRecord::KeyAccount))) return std::nullopt;
  return std::to_string(firstFreeNumber(clip(account), g.buf.NextCheckNumber.value().toLongLong()));
}

std::optional<std::string> takeNextCheckNumber(Prompts& prompts, const std::string& account) {
  Local<GLMasterRecord> g("GLMaster");
  g.acc.Open();
  WorkUnit unit({g.acc});
  if (!unit.ok()) {
    prompts.tell("The checking account is in use by another task; please try again.", "Next Check Number");
    return std::nullopt;
  }
  g.buf.clear();
  g.buf.Account = clip(account);
  if (clip(account).empty() || !ok(g.acc.TryFetch(GLMasterRecord::KeyAccount))) return std::nullopt;
  // the first number no payment of the account carries yet
  const rt::Decimal n(static_cast<long long>(firstFreeNumber(clip(account), g.buf.NextCheckNumber.value().toLongLong())));
  g.buf.NextCheckNumber = n + rt::Decimal(1);
  if (!ok(g.acc.TryUpdate()) || !unit.commit()) {
    prompts.tell(clip(db::errorText()) + " Saving GLMaster", "Error");
    return std::nullopt;
  }
  return numberText(n);
}

bool checkNumberPosted(const std::string& checkNo, const std::string& account) {
  Local<APInvPmtRecord> p("APInvPmt");
  p.acc.Open();
  p.buf.clear();
  p.buf.CheckNo = checkNumberText(checkNo);
  p.acc.SetRange(APInvPmtRecord::KeyCheckNumber, 1);
  while (ok(p.acc.TryNext()))
    if (p.buf.Posted == 1 && rt::upper(clip(p.buf.CheckingAccount.str())) == rt::upper(clip(account))) return true;
  return false;
}

bool userMayPrintInstantChecks(const std::string& userId) {
  Local<UserFileRecord> u("UserFile");
  u.acc.Open();
  u.buf.clear();
  u.buf.UserID = clip(userId);
  return u.acc.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign && u.buf.InstantChecks != 0;
}

std::string instantCheckRefusal(const APInvBRecord& inv, bool hasLines, bool reconcilePO, bool userMayPrint, std::string& title) {
  if (!userMayPrint) {
    title = "Print Check";
    return "This user is not allowed to print instant checks.";
  }
  if (inv.PrePaid != 1) {
    title = "Print Check";
    return "An instant check is printed only for an invoice paid by hand check.";
  }
  if (!hasLines && !reconcilePO) {
    title = "No Line Items Entered";
    return "A check cannot be printed for an invoice|with no line items.";
  }
  if (inv.ApprovedAmount.value() + inv.NotApproved.value() == rt::Decimal()) {
    title = "No Amount Entered";
    return "This invoice has a total invoice amount of zero.|A check cannot be printed for zero dollars";
  }
  return "";
}

std::string timesInWords(int n) {
  if (n == 1) return "once";
  if (n == 2) return "twice";
  return std::to_string(n) + " times";
}

}  // namespace twkap::invoices
