#include "twkap/invoices/contract_figures.h"

#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"

namespace twkap::invoices {

namespace {

bool ok(db::Level l) { return l == db::Level::Benign; }
std::string clip(const std::string& s) { return rt::clip(s); }
const rt::Decimal kHundred(100);

}  // namespace

std::optional<JCCostRecord> budgetLine(const std::string& job, const std::string& costCode) {
  if (clip(job).empty() || clip(costCode).empty()) return std::nullopt;
  Local<JCCostRecord> c("JCCost");
  c.acc.Open();
  c.buf.clear();
  c.buf.JobID = clip(job);
  c.buf.EntryMask = clip(costCode);
  c.acc.SetRange(JCCostRecord::KeyJobCodeType, 2);
  if (!ok(c.acc.TryNext())) return std::nullopt;
  return c.buf.rec();
}

ChangeOrderInfo changeOrderInfo(uint32_t detailId) {
  ChangeOrderInfo out;
  if (!detailId) return out;
  Local<JCCODRecord> d("JCCOD");
  d.acc.Open();
  d.buf.clear();
  d.buf.CODID = detailId;
  if (!ok(d.acc.TryFetch(JCCODRecord::KeyCODID))) return out;
  out.detail = d.buf.rec();
  Local<JCCOHRecord> h("JCCOH");
  h.acc.Open();
  h.buf.clear();
  h.buf.COID = out.detail.COID;
  if (!ok(h.acc.TryFetch(JCCOHRecord::KeyCOID))) return out;
  out.found = true;
  out.number = clip(h.buf.ChangeOrder.str());
  out.description = clip(h.buf.Description.str());
  return out;
}

rt::Decimal percentOf(const rt::Decimal& amount, const rt::Decimal& base) {
  if (base == rt::Decimal()) return {};
  return (amount * kHundred / base).rounded(6);
}

rt::Decimal percentAmount(const rt::Decimal& percent, const rt::Decimal& base) { return (percent * base / kHundred).rounded(2); }

ContractFigures contractFigures(ContractForm form, const APInvBRecord& inv, const rt::Decimal& thisInvoiceAmount) {
  ContractFigures f;
  const std::string job = clip(inv.JobID.str()), code = clip(inv.CostCode.str());
  const auto line = budgetLine(job, code);
  if (line) f.unitPrice = line->UnitPrice.value();
  f.changeOrder = inv.ChangeOrderID != 0;
  rt::Decimal base;
  if (!f.changeOrder) {
    if (line) {
      const JCCostRecord& c = *line;
      f.lineFound = true;
      f.originalBudget = c.OriginalBudget.value();
      f.currentBudget = c.CurrentBudget.value();
      f.originalUnitBudget = c.OriginalUnitBudget.value().rounded(2);
      f.currentUnitBudget = c.CurrentUnitBudget.value().rounded(2);
      f.changeOrderUnits = c.ChangeOrderUnits.value().rounded(2);
      f.unitsToDate = c.UnitsToDate.value().rounded(2);
      f.priorBillingAmount = c.CostToDate.value() - c.BillingOffset.value();
      f.originalQuantity = (c.CurrentUnitBudget.value() - c.ChangeOrderUnits.value()).rounded(2);
      if (form == ContractForm::Subcontract) {
        f.originalContract = c.OriginalContract.value();
        f.changeOrders = c.CurrentBudget.value() - c.OriginalContract.value();
        f.retentionRate = c.RetentionRate.value();
      } else {
        f.changeOrders = c.ChangeOrders.value();
        f.originalContract = c.CurrentBudget.value() - c.ChangeOrders.value();
      }
      base = c.CurrentBudget.value();
    }
  } else {
    const ChangeOrderInfo co = changeOrderInfo(inv.ChangeOrderID);
    if (co.found || co.detail.CODID) {
      f.lineFound = true;
      f.changeOrders = co.detail.Budget.value();
      f.changeOrderUnits = co.detail.Units.value().rounded(2);
      f.unitsToDate = co.detail.UnitsToDate.value().rounded(2);
      f.priorBillingAmount = co.detail.CostToDate.value() - co.detail.BillingOffset.value();
      base = co.detail.Budget.value();
    }
  }

  // the other subcontract invoices of the contract still in the batches, in every batch (by job and cost code)
  if (!job.empty()) {
    Local<APInvBRecord> b("APInvB");
    b.acc.Open();
    b.buf.clear();
    b.buf.JobID = job;
    b.buf.CostCode = code;
    b.acc.SetRange(APInvBRecord::KeyJobCostCode, 2);
    while (ok(b.acc.TryNext())) {
      const APInvBRecord& o = b.buf;
      if (o.InvoiceID == inv.InvoiceID || clip(o.Type.str()) != "S" || o.ChangeOrderID != inv.ChangeOrderID)
        continue;
      if (form == ContractForm::Subcontract &&
          (o.BackCharged.value() != rt::Decimal() || o.ApprovedAmount.value() < rt::Decimal()))
        continue;
      f.priorBillingAmount += o.ApprovedAmount.value();
    }
  }

  f.priorBillingPercent = percentOf(f.priorBillingAmount, base);
  if (f.changeOrder && form == ContractForm::Subcontract)
    f.retentionRate = thisInvoiceAmount == rt::Decimal() ? rt::Decimal() : percentOf(inv.Retention.value(), thisInvoiceAmount);
  return f;
}

rt::Decimal retainedAmount(ContractForm form, const std::string& job, const std::string& costCode) {
  rt::Decimal sum;
  if (clip(job).empty()) return sum;
  Local<APInvRecord> p("APInv");
  p.acc.Open();
  p.buf.clear();
  p.buf.JobID = clip(job);
  p.buf.CostCode = clip(costCode);
  p.acc.SetRange(APInvRecord::KeyJobCostCode, 2);
  static const rt::Decimal kTolerance = *rt::Decimal::parse("0.001");
  while (ok(p.acc.TryNext())) {
    const APInvRecord& i = p.buf;
    if (form == ContractForm::Retention) {
      sum += i.Retention.value() - i.RetentionBillingsApplied.value();
      continue;
    }
    const rt::Decimal outstanding = i.Retention.value() - i.RetentionBillingsApplied.value() - i.RetentionToBePosted.value();
    if (!i.Posted) continue;
    if ((outstanding < rt::Decimal() ? -outstanding : outstanding) > kTolerance) sum += outstanding;
  }
  return sum;
}

std::vector<ContractBilling> contractBillings(const std::string& job, const std::string& costCode, uint32_t changeOrderId) {
  std::vector<ContractBilling> out;
  if (clip(job).empty()) return out;
  auto add = [&](const APInvRecord& i, std::string batch) {
    if (clip(i.Type.str()) != "S" || i.ChangeOrderID != changeOrderId || i.Voided) return;
    const rt::Decimal held = i.BackCharged.value() + i.WCSurchargeAmount.value();
    out.push_back({i.InvoiceID, clip(i.InvoiceNo.str()), std::move(batch), i.InvoiceDate, i.ApprovedAmount.value() + held,
                   i.Retention.value(), held, i.ApprovedAmount.value()});
  };
  for (const char* file : {"APInv", "APInvB"}) {
    Local<APInvRecord> r(file);
    r.acc.Open();
    r.buf.clear();
    r.buf.JobID = clip(job);
    r.buf.CostCode = clip(costCode);
    r.acc.SetRange(APInvRecord::KeyJobCostCode, 2);
    const bool posted = std::string(file) == "APInv";
    while (ok(r.acc.TryNext())) add(r.buf, posted ? std::string() : clip(r.buf.BatchNo.str()));
  }
  return out;
}

void setBackchargeAccount(APInvBRecord& inv, const BackchargeTarget& t) {
  const std::string type = clip(inv.BackChargeAccountType.str());
  if (type == "Job") inv.BackChargeAccount = clip(t.job) + clip(t.costCode);
  else if (type == "G/L Account") inv.BackChargeAccount = clip(t.account);
}

BackchargeTarget splitBackchargeAccount(const APInvBRecord& inv, int jobIdLen, int costCodeLen) {
  BackchargeTarget t;
  const std::string type = clip(inv.BackChargeAccountType.str());
  const std::string all = inv.BackChargeAccount.str();
  auto part = [&](size_t from, size_t n) { return from < all.size() ? clip(all.substr(from, n)) : std::string(); };
  if (type == "G/L Account") {
    t.account = part(0, 12);
  } else if (type == "Job") {
    // the job and cost code on file (a job id may be shorter than the company's length), else as laid out
    if (const auto onFile = backchargeJobCost(all)) {
      t.job = onFile->job;
      t.costCode = onFile->costCode;
      return t;
    }
    t.job = part(0, size_t(jobIdLen));
    t.costCode = part(size_t(jobIdLen), size_t(costCodeLen) + 4);
  }
  return t;
}

std::string backchargeProblem(const APInvBRecord& inv) {
  const std::string type = clip(inv.BackChargeAccountType.str()), stored = clip(inv.BackChargeAccount.str());
  const bool charged = inv.BackCharged.value() != rt::Decimal();
  if (type == "Job") {
    if (stored.empty()) return charged ? "The backcharge is charged to a job: choose its job and cost code." : "";
    if (!backchargeJobCost(stored))
      return "The backcharge's job and cost code (" + stored + ") are not on file: choose the cost code from the job's cost "
             "codes on the Backcharges tab.";
    return "";
  }
  if (type == "G/L Account") {
    if (stored.empty()) return charged ? "The backcharge is charged to a ledger account: choose the account." : "";
    if (!accountOnFile(stored)) return "The backcharge account " + stored + " is not on file: choose it from the ledger's accounts.";
  }
  return "";
}

namespace {
// A figure of a refusal written whole, however large the figure refused (an imported one may be
// wider than any amount field).
std::string figureText(const rt::Decimal& d) { return clip(rt::left(rt::format(d, "@n-45.2"))); }
}  // namespace

std::string retentionProblem(const rt::Decimal& retention, const rt::Decimal& gross) {
  const rt::Decimal zero;
  if (retention == zero) return "";
  const auto shown = [](const rt::Decimal& d) { return figureText(d); };
  if ((gross >= zero && (retention < zero || retention > gross)) || (gross < zero && (retention > zero || retention < gross)))
    return "The retention of " + shown(retention) + " is more than the invoice bills (" + shown(gross) +
           "): retention is a part of what is billed, at a rate of 0 to 100 %. Correct the retention amount or rate.";
  return "";
}

std::string discountProblem(const rt::Decimal& discount, const rt::Decimal& discountable) {
  const rt::Decimal zero;
  if (discount == zero) return "";
  const auto shown = [](const rt::Decimal& d) { return figureText(d); };
  if ((discountable >= zero && (discount < zero || discount > discountable)) ||
      (discountable < zero && (discount > zero || discount < discountable)))
    return "The discount of " + shown(discount) + " is more than the invoice's discountable amount (" + shown(discountable) +
           "): a discount is a part of what may be discounted, at a rate of 0 to 100 %. Correct the discount amount or rate.";
  return "";
}

void calcBillingTotals(ContractForm form, APInvBRecord& inv, InvoiceTotals& t) {
  t.gross = t.thisInvoiceAmount;
  if (form == ContractForm::Subcontract) {
    inv.WCSurchargeAmount = percentAmount(t.insuranceRate, t.gross);
    t.backcharges = inv.WCSurchargeAmount.value() + inv.BackCharged.value();
    inv.ApprovedAmount = t.thisInvoiceAmount - t.backcharges;
    t.net = t.gross - t.backcharges - inv.Retention.value();
    inv.NonDiscountable = inv.Retention.value();
  } else {
    t.backcharges = inv.WCSurchargeAmount.value() + inv.BackCharged.value();
    inv.ApprovedAmount = t.thisInvoiceAmount - t.backcharges;
    t.net = t.gross - t.backcharges;
  }
  inv.Discount = percentAmount(t.discountRate, inv.ApprovedAmount.value() - inv.NonDiscountable.value());
}

}  // namespace twkap::invoices
