// The report formats a company starts with: one of each report a bookkeeper prints, so that every
// report prints from its list at once, as the demo company's do. Written through each family's own
// rules, only where the family has no format yet (the user's own are never touched).
#include "starter_formats.h"

#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "rt/text.h"
#include "twkap/analysis/asof_rules.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/check_register/register_rules.h"
#include "twkap/proof_listing/proof_rules.h"
#include "twkap/purchase_orders/printing/po_listing_rules.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/subcontract_status/status_rules.h"
#include "twkap/vendor_lists/vendor_list_rules.h"

namespace host {

namespace {

using namespace twkap;

template <class R>
bool hasFormat(const char* file, const std::string& family) {
  Local<R> l(file);
  l.acc.SetFile();
  while (l.acc.TryNext() == db::Level::Benign)
    if (rt::clip(l.buf.Report.str()) == family) return true;
  return false;
}

void check(bool saved, const char* what, const std::string& why) {
  if (!saved) throw std::runtime_error(std::string("The report format \"") + what + "\" cannot be written: " + why);
}

// Removes from `file` the formats no user owns (the starters) whose family and title a user's own
// format also has, in one unit of work.
template <class R>
void dropTwins(const char* file) {
  Local<R> l(file);
  WorkUnit unit({l.acc});
  if (!unit.ok()) throw std::runtime_error(std::string("The report formats cannot be tidied: ") + db::errorText());
  std::set<std::pair<std::string, std::string>> owned;
  std::vector<Held<R>> starters;
  l.acc.SetFile();
  while (l.acc.TryNext() == db::Level::Benign) {
    auto named = std::pair{rt::upper(rt::clip(l.buf.Report.str())), rt::upper(rt::clip(l.buf.ReportTitle.str()))};
    if (rt::clip(l.buf.UserID.str()).empty())
      starters.push_back(holdRow(l.buf));
    else
      owned.insert(std::move(named));
  }
  for (const auto& h : starters) {
    restoreRow(l.buf, h);
    if (!owned.count({rt::upper(rt::clip(l.buf.Report.str())), rt::upper(rt::clip(l.buf.ReportTitle.str()))})) continue;
    if (l.acc.TryDelete() != db::Level::Benign)
      throw std::runtime_error(std::string("The report formats cannot be tidied: ") + db::errorText());
  }
  if (!unit.commit()) throw std::runtime_error(std::string("The report formats cannot be tidied: ") + db::errorText());
}

}  // namespace

void dropStarterTwins() {
  dropTwins<APLimitsRecord>("APLimits");
  dropTwins<POLimitsRecord>("POLimits");
  dropTwins<GLLimitsRecord>("GLLimits");
}

void writeStarterFormats() {
  // The starters are no user's, whoever is signed on in this program now: the formats take the
  // signed-on user as their owner, so none is signed on while they are written.
  struct NoUser {
    const std::string was = UserID.str();
    ~NoUser() { UserID = was; }
  } signedOn;
  UserID = "";
  std::string why;
  if (!hasFormat<APLimitsRecord>("APLimits", analysis::kAgingFamily)) {
    APLimitsRecord f;
    analysis::primeAgingFormat(f);
    f.ReportTitle = "Aging";
    f.ReportFormat = "St";
    check(analysis::saveAgingFormat(f, nullptr, why), "Aging", why);
  }
  if (!hasFormat<APLimitsRecord>("APLimits", analysis::kAsOfFamily)) {
    APLimitsRecord f;
    analysis::primeAsOfFormat(f);
    f.ReportTitle = "Open invoices as of a date";
    check(saved_formats::save(analysis::kAsOfFormats, f, nullptr, why), "Open invoices as of a date", why);
  }
  for (const auto& [family, title] : {std::pair{proof::kProofFamily, "Batches before posting"}, {proof::kTaxFamily, "Sales tax paid"},
                                      {proof::kGstFamily, "GST and PST"}}) {
    if (hasFormat<APLimitsRecord>("APLimits", family)) continue;
    APLimitsRecord f;
    proof::primeFormat(f, family);
    f.ReportTitle = title;
    // the listing a bookkeeper prints before posting flags duplicates and subcontract overpayments
    if (std::string(family) == proof::kProofFamily) f.Overpayments = f.DuplicateNumber = f.DuplicateAmount = 1;
    check(proof::saveFormat(f, nullptr, why), title, why);
  }
  if (!hasFormat<APLimitsRecord>("APLimits", vendor_lists::kFamily)) {
    struct Format {
      const char *title, *code, *stock;
    };
    for (const Format& d : {Format{"Vendor Names", "Na", ""}, Format{"Vendor Phone Numbers", "Ph", ""},
                            Format{"Vendor Addresses", "Ad", ""}, Format{"Mailing Labels 5160", "Ma", "5160"}}) {
      APLimitsRecord f;
      vendor_lists::primeFormat(f);
      f.ReportTitle = d.title;
      f.ReportFormat = d.code;
      f.LabelFormat = d.stock;
      f.PrintOrder = "N";
      check(vendor_lists::saveFormat(f, nullptr, why), d.title, why);
    }
  }
  if (!hasFormat<APLimitsRecord>("APLimits", subcontract_status::kFamily)) {
    APLimitsRecord f;
    subcontract_status::primeFormat(f);
    f.ReportTitle = "Subcontracts by job";
    f.ReportFormat = "D";
    f.NameTo = "J";
    check(subcontract_status::saveFormat(f, nullptr, why), "Subcontracts by job", why);
  }
  if (!hasFormat<POLimitsRecord>("POLimits", po_print::kListingFamily)) {
    POLimitsRecord f;
    po_print::primeListingFormat(f);
    f.ReportTitle = "Open purchase orders";
    check(po_print::saveListingFormat(f, nullptr, why), "Open purchase orders", why);
  }
  // The check register lists one checking account: its format waits for the company's checking
  // account to be named.
  SystemsRecord s;
  if (readCompanySettings(s) && !rt::clip(s.DefaultCheckingAccount.str()).empty() &&
      !hasFormat<GLLimitsRecord>("GLLimits", check_register::kFamily)) {
    GLLimitsRecord f;
    check_register::PrimeFormat(f);
    f.ReportTitle = "Checks";
    check(check_register::SaveFormat(f, why), "Checks", why);
  }
}

}  // namespace host
