#include "twkap/shared/job_ids.h"

#include <cctype>

#include "rt/text.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/record_work.h"

namespace twkap {

void loadJobCostLengths() {
  JobIDLen = 10;
  CostCodeLen = 10;
  Local<JCSetupRecord> s("JCSetup");
  if (s.acc.Open() == db::Level::Notify) return;
  s.acc.SetFile();
  if (s.acc.TryNext() != db::Level::Benign) return;
  // A job id is at most 10 characters and a cost code's digits leave room for its letter in 14.
  if (s.buf.JobIDLen >= 1 && s.buf.JobIDLen <= 10) JobIDLen = s.buf.JobIDLen;
  if (s.buf.CostCodeLen >= 1 && s.buf.CostCodeLen <= 10) CostCodeLen = s.buf.CostCodeLen;
}

std::optional<JCCostRecord> budgetLineOnFile(const std::string& job, const std::string& code) {
  const std::string j = rt::clip(job), c = rt::clip(code);
  if (j.empty() || c.empty()) return std::nullopt;
  Local<JCCostRecord> l("JCCost");
  l.buf.JobID = j;
  l.buf.EntryMask = c;
  l.acc.SetRange(JCCostRecord::KeyJobCodeType, 2);
  if (l.acc.TryNext() != db::Level::Benign) return std::nullopt;
  return l.buf.rec();
}

bool costCodeOnFile(const std::string& job, const std::string& code) { return budgetLineOnFile(job, code).has_value(); }

std::string completeJobId(const std::string& typed) {
  const std::string t = rt::clip(typed);
  if (t.empty() || jobOnFile(t)) return t;
  if (t.size() < JobIDLen) {
    const std::string filled = t + std::string(JobIDLen - t.size(), '0');
    if (jobOnFile(filled)) return filled;
  }
  return t;
}

std::string completeCostCodeOnFile(const std::string& job, const std::string& typed,
                                   const std::function<std::string(const std::string&)>& complete) {
  const std::string t = rt::clip(typed);
  if (t.empty() || costCodeOnFile(job, t)) return t;
  const std::string completed = rt::clip(complete(t));
  if (costCodeOnFile(job, completed)) return completed;
  // Digits filled with zeros as every entry fills them: typed with their letter ("33G"), the line of
  // that type; typed without, the job's one budget line of those digits whatever its type ("0220" is
  // 0220000000G on a job that budgets it only as general); with more than one type the user chooses.
  const std::string filled = filledCostCode(t);
  if (costCodeOnFile(job, filled)) return filled;
  const std::string only = onlyCostTypeOf(filled, [&](const std::string& c) { return costCodeOnFile(job, c); });
  return only.empty() ? t : only;
}

std::string filledCostCode(const std::string& typed) {
  std::string digits = rt::upper(rt::clip(typed)), letter;
  if (!digits.empty() && std::isalpha(static_cast<unsigned char>(digits.back()))) {
    letter = digits.substr(digits.size() - 1);
    digits.pop_back();
  }
  if (digits.empty() || digits.size() >= CostCodeLen || digits.find_first_not_of("0123456789") != std::string::npos)
    return rt::upper(rt::clip(typed));
  return digits + std::string(CostCodeLen - digits.size(), '0') + letter;
}

std::string onlyCostTypeOf(const std::string& digits, const std::function<bool(const std::string&)>& onFile) {
  if (digits.size() != CostCodeLen || digits.find_first_not_of("0123456789") != std::string::npos) return {};
  std::string found;
  for (const char* letter : {"L", "M", "S", "E", "G", "B"})
    if (onFile(digits + letter)) {
      if (!found.empty()) return {};
      found = digits + letter;
    }
  return found;
}

std::optional<JobCostCode> backchargeJobCost(const std::string& backchargeAccount) {
  const std::string all = rt::clip(backchargeAccount);
  auto at = [&](size_t n) -> std::optional<JobCostCode> {
    if (n == 0 || n >= all.size()) return std::nullopt;
    JobCostCode j{rt::clip(all.substr(0, n)), rt::clip(all.substr(n))};
    if (costCodeOnFile(j.job, j.costCode)) return j;
    return std::nullopt;
  };
  if (auto j = at(JobIDLen)) return j;
  for (size_t n = 1; n < all.size(); ++n)
    if (n != JobIDLen)
      if (auto j = at(n)) return j;
  return std::nullopt;
}

}  // namespace twkap
