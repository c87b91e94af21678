// Another station's administrator deletes a job's budget line as Budget Lines deletes it and makes it
// again under the same job and cost code: a new row, so a form that kept the line as it read it must
// refuse to save on it. "" when both went through, else what refused them (or that the line is not
// on file).
#pragma once
#include <string>

#include "twkap/setup/job_setup.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/shared/record_work.h"

namespace twk_test {

inline std::string remakeBudgetLine(const std::string& job, const std::string& code) {
  db::Buffer<twkap::JCCostRecord> line("JCCost");
  if (!twkap::placeRecord(line, twkap::JCCostRecord::KeyJobCodeType, [&](auto& b) {
        b.JobID = job;
        b.EntryMask = code;
      }))
    return "no budget line " + code + " of job " + job;
  db::Buffer<twkap::JCCostRecord> again("JCCost");
  static_cast<twkap::JCCostRecord&>(again) = line.rec();
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  const std::string removed = twkap::setup::removeBudgetLine(line);
  const std::string made = removed.empty() ? twkap::setup::saveBudgetLine(again, true) : "";
  twkap::setup::setSetupRight(nullptr);
  return removed + made;
}

}  // namespace twk_test
