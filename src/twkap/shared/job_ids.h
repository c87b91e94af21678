// Ids the user types. Job ids and cost codes have the lengths of the company's job-cost settings,
// and a typed id is completed (filled with zeros, given its cost-type letter) only when the
// completed id is on file: a completion never turns a typed id into one that does not exist, and
// what is stored is an id on file or nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"   // jobOnFile

namespace twkap {

// JobIDLen and CostCodeLen from the company's job-cost settings (JCSetup); 10 each when the company
// has none. Called when a company is opened.
void loadJobCostLengths();

// The job's budget line of the cost code (with its cost-type letter), read by the job and the cost
// code as the job-cost files key it; nullopt when the job has none.
std::optional<JCCostRecord> budgetLineOnFile(const std::string& job, const std::string& code);
// The job's budget line of the cost code (with its cost-type letter) exists.
bool costCodeOnFile(const std::string& job, const std::string& code);

// A typed job id: as typed when it is on file; else filled on the right with '0' up to JobIDLen
// when that job is on file; else as typed, for the caller to offer the job list.
std::string completeJobId(const std::string& typed);

// A typed cost code of a job: as typed when the job has that budget line; else `complete`d (the
// window's rule: zeros, a cost-type letter) when the job has the completed one; else, for digits
// typed without a letter, the job's only budget line of those digits filled with zeros; else as
// typed. Every cost-code entry of a job completes through it.
std::string completeCostCodeOnFile(const std::string& job, const std::string& typed,
                                   const std::function<std::string(const std::string&)>& complete);

// Digits typed short of the company's length, with or without their cost-type letter, filled with
// zeros on the right ("33" is 3300000000, "33G" 3300000000G); anything else as typed (upper case).
std::string filledCostCode(const std::string& typed);
// The one code of those digits (the company's full length, no letter) that `onFile` knows, whatever
// its cost type; blank when it knows none or more than one.
std::string onlyCostTypeOf(const std::string& digits, const std::function<bool(const std::string&)>& onFile);

// The job and cost code a "Job" backcharge names (`BackChargeAccount`: the job, then the cost code),
// found on file: the job taken as its first JobIDLen characters, or as any shorter start of the
// text, whichever names a budget line of that job. Nothing when none is on file.
struct JobCostCode {
  std::string job, costCode;
};
std::optional<JobCostCode> backchargeJobCost(const std::string& backchargeAccount);

}  // namespace twkap
