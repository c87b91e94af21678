// The user-designed lien release: the fields its form offers to the designer (the waiver, the job
// cost lines of its job and cost code, the job, the job's customer and the vendor, and the payer,
// payee, amount in words and amount paid to date), and the rows a run prints from.
//
// A run prints the waivers it is handed (the tagged waivers of the caller's own run), never the
// print marks other users leave in the shared waiver file; a waiver gives one row for each job cost
// line of its job and cost code (every cost type), and one row with blank cost fields when there is
// none.  The vendor's tax id and the job's bank are not offered: a release goes to the claimant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rt/evaluate.h"
#include "twkap/shared/files.h"

namespace twkap::lien {

inline constexpr const char* kReleaseFormReport = "PrintAPLienReleaseFM";
inline constexpr const char* kDefaultReleaseForm = "LienRelease.twkform";   // when the settings name none
inline constexpr const char* kReleaseFormPdf = "Lien Release.pdf";

struct ReleaseFormField {
  std::string name, caption, picture, group;
};
// The offered fields, in the order the designer lists them.
const std::vector<ReleaseFormField>& releaseFormFields();

struct ReleaseFormRow {
  uint32_t waiverId = 0;
  std::string costRecordId;   // the JCCost line's record id; blank: none
};
// The rows of the waivers `ids` (in that order) that are on file and that the run filter lets
// through (a vendor waiver only when its current-run mark equals it; customer waivers always; a
// filter below 0 lets every waiver through).
std::vector<ReleaseFormRow> releaseFormRows(const std::vector<uint32_t>& ids, int runFilter);

// The bound names of one row.
class ReleaseFormData {
 public:
  ReleaseFormData();
  ReleaseFormData(const ReleaseFormData&) = delete;
  ReleaseFormData& operator=(const ReleaseFormData&) = delete;
  // Reads the row's records (blank when not on file) and works out its payer, payee, amount in
  // words and amount paid to date.
  void load(const ReleaseFormRow& row);
  const rt::Bindings& bindings() const { return bindings_; }

  APLienRecord waiver;
  JCCostRecord cost;
  JCHeaderRecord job;
  ARCustRecord customer;
  APVendorRecord vendor;
  uint32_t payerCustomerId = 0;   // a customer the caller names as the payer (0: none)
  std::string payer[7];   // name, address 1 and 2, city, state, ZIP, phone
  std::string payeeName, amountInWords;
  rt::Decimal amountPaidToDate;

 private:
  rt::Bindings bindings_;
};

// The payments of the vendor's posted invoices on the waiver's job and cost code, but for those of
// the waiver's own check (0 for a customer waiver), in cents.
long long amountPaidToDate(const APLienRecord& w);

}  // namespace twkap::lien
