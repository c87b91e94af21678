// The fields the user-designed check form offers to its designer and reads when it prints: every
// field of the check's print record, of its vendor, job and cost-code records, and the company
// block, each bound under its full name for the form's expressions.
#pragma once

#include <string>
#include <vector>

#include "rt/evaluate.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/checks/check_run_state.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/jc_files.h"

namespace twkap::check_layouts {

inline constexpr const char* kCheckFormReport = "PrintAPCheckFM";
inline constexpr const char* kDefaultCheckForm = "Check.twkform";  // when the company names none

struct OfferedField {
  std::string name;     // "APCP:TotalNetAmount"
  std::string caption;  // "Total Net Amount"
  std::string picture;  // "@n-15.2"
  std::string group;    // "APCPrint", "JCCost", "APVendor", "JCHeader" or "Company"
};

// The 460 fields, in the order the designer lists them.
const std::vector<OfferedField>& checkFormFields();

// The records one check prints from, with every offered name bound to them.
class CheckFormData {
 public:
  CheckFormData();
  CheckFormData(const CheckFormData&) = delete;
  CheckFormData& operator=(const CheckFormData&) = delete;

  // The print record, its vendor (by vendor number), its cost-code line (by job record id) and job
  // (by job id), read from the company's files; a record that is not on file reads blank.  The
  // company block comes from the run.
  void load(const APCPrintRecord& check, const checks::CheckRunState& run);

  const rt::Bindings& bindings() const { return bindings_; }
  APCPrintRecord check;
  APVendorRecord vendor;
  JCCostRecord cost;
  JCHeaderRecord job;
  std::string company[7];  // name, address 1 and 2, city, state, ZIP code, phone

 private:
  rt::Bindings bindings_;
};

// The caption of an offered name (the name split into words, with the fixed captions of some).
std::string checkFormCaption(const std::string& name);

}  // namespace twkap::check_layouts
