/*
 * Loads and stores the report formats kept in APLimits, with the vendors, customers, jobs and
 * user-field tests picked for each. The file work goes through saved_formats; the code here
 * translates between its lists, keyed by type name, and the PickedLists of the proof code. Apart
 * from that, a placeholder record can be put into an empty APLimits and taken out again.
 */
#include "rt/text.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/saved_formats.h"

namespace twkap::proof {

namespace {

// The proof, sales-tax and GST/PST formats are records of APLimits like the aging formats, and share
// their lock: a format locked by its owner holds only while the owner is a user on file.
const saved_formats::Family kProofFormats{"APLimits", kProofFamily, "A/P Sales Tax Report"};

}  // namespace

const saved_formats::Family kProofListFormats{"APLimits", kProofFamily, "A/P Invoice Proof Listing"};
const saved_formats::Family kTaxFormats{"APLimits", kTaxFamily, "A/P Sales Tax Report"};
const saved_formats::Family kGstFormats{"APLimits", kGstFamily, "A/P GST / PST Report"};

// These five type names must match the ones saveFormat writes, or the picks stored with a format
// would not be found again.
PickedLists readPickedLists(uint32_t limitId) {
  const saved_formats::PickedLists p = saved_formats::readPicked(kProofFormats, limitId);
  PickedLists out;
  out.vendors = p.numbers("VendorID");
  out.customers = p.numbers("CustomerID");
  out.jobs = p.texts("JobID");
  out.vendorTests = p.texts("APVendorUD");
  out.jobTests = p.texts("JCHeaderUD");
  return out;
}

std::vector<uint32_t> pickedNumbers(uint32_t limitId, const char* type) {
  return saved_formats::readPicked(kProofFormats, limitId, type).numbers(type);
}

std::vector<std::string> pickedTexts(uint32_t limitId, const char* type) {
  return saved_formats::readPicked(kProofFormats, limitId, type).texts(type);
}

bool saveFormat(APLimitsRecord& f, const PickedLists* lists, std::string& error) {
  // Null lists are passed on as null, which is not the same request as a PickedLists whose five
  // lists are empty.
  if (!lists) return saved_formats::save(kProofFormats, f, nullptr, error);
  saved_formats::PickedLists p;
  p.setNumbers("VendorID", lists->vendors);
  p.setNumbers("CustomerID", lists->customers);
  std::vector<std::string> jobs;
  for (const auto& j : lists->jobs) jobs.push_back(rt::upper(j));
  p.setTexts("JobID", jobs);
  p.setTexts("APVendorUD", lists->vendorTests);
  p.setTexts("JCHeaderUD", lists->jobTests);
  return saved_formats::save(kProofFormats, f, &p, error);
}

bool addPlaceholderFormat(std::string& error) {
  Local<APLimitsRecord> g("APLimits");
  WorkUnit work({g.acc});
  if (!work.ok()) {
    error = errorTail(" Inserting APLimits");
    return false;
  }
  if (g.acc.Records() != 0) return true;
  g.buf.clear();
  if (g.acc.TryPrimeAutoInc() != db::Level::Benign) {
    error = errorTail(" Autoincrementing APLimits");
    return false;
  }
  // Replaces the number just primed, because dropPlaceholderFormat looks for the record under
  // LimitID 1.
  g.buf.LimitID = 1;
  g.buf.UserID = "ADD";
  g.buf.Report = "No Limit Add";
  if (g.acc.TryInsert() != db::Level::Benign || !work.commit()) {
    error = errorTail(" Inserting APLimits");
    return false;
  }
  return true;
}

void dropPlaceholderFormat() {
  Local<APLimitsRecord> g("APLimits");
  WorkUnit work({g.acc});
  // The Report text is compared before the delete, so a real format that holds LimitID 1 stays. A
  // failure at any step ends quietly without a commit.
  g.buf.LimitID = 1;
  if (work.ok() && g.acc.TryFetch(APLimitsRecord::KeyLimitID) == db::Level::Benign &&
      rt::clip(g.buf.Report.str()) == "No Limit Add" && g.acc.TryDelete() == db::Level::Benign)
    work.commit();
}

}  // namespace twkap::proof
