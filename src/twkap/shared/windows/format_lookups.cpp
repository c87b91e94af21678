// The lookups and picked-list editors of the analysis format forms (aging and as-of).
#include "twkap/shared/windows/format_lookups.h"

#include <functional>

#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/windows/saved_formats_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap::format_lookups {

namespace {
std::string clip(const std::string& s) { return rt::clip(s); }
}  // namespace

// The lookups: the chosen value, or nothing when the list was cancelled.
uint32_t pickVendor() {
  // The request has to be set just before the call, as the browse is told its mode only through
  // this global; its answer comes back in GlobalResponse and the record in APV. The other lookups
  // here follow the same pattern.
  GlobalRequest = ui::SelectRecord;
  BrowseAPVendor();
  return GlobalResponse == ui::RequestCompleted ? APV.VendorID : 0;
}
std::string pickJob() {
  GlobalRequest = ui::SelectRecord;
  BROWSEJCHEADER();
  return GlobalResponse == ui::RequestCompleted ? clip(JCH.JobID.str()) : std::string();
}
std::string pickAccount(const char* which) {
  // Tells the account list which accounts are wanted, and must be set before it opens.
  ReportFilter = which;
  GlobalRequest = ui::SelectRecord;
  BROWSEGLMASTER();
  return GlobalResponse == ui::RequestCompleted ? clip(GLM.Account.str()) : std::string();
}

// ---- the picked-list editors ------------------------------------------------------------------------

// Edits one text list of the format in memory; true when the user kept the change.
bool editList(const std::string& title, const std::string& prompt, ListKind kind, std::vector<std::string>& values) {
  // Stays empty for tests, which are typed and have no list to pick from.
  std::function<std::string()> add;
  if (kind == ListKind::Jobs) add = pickJob;
  if (kind == ListKind::Accounts) add = [] { return pickAccount("All Payable Accounts"); };
  // Answers blank for an accepted value, otherwise the rest of a sentence about it. "12=North"
  // gives field 12 and passes; "North" has no "=", counts as field 0 and is refused.
  auto check = [kind](const std::string& v) -> std::string {
    if (kind == ListKind::Jobs) return jobOnFile(rt::upper(v)) ? "" : "is not a job on file.";
    if (kind == ListKind::Accounts) return accountOnFile(rt::upper(v)) ? "" : "is not an account on file.";
    const size_t eq = v.find('=');
    const int n = eq == std::string::npos ? 0 : std::atoi(v.substr(0, eq).c_str());
    return n >= 1 && n <= 15 ? "" : "is not a test: write the user field's number (1 to 15), \"=\" and the text.";
  };
  if (!EditPickedValues(title, prompt, values, add, check)) return false;
  // Jobs and accounts are kept in capitals, the form in which they were checked; the text of a
  // test stays as typed.
  if (kind != ListKind::Tests)
    for (auto& v : values) v = rt::upper(v);
  return true;
}

std::string jobByName(const std::string& typed, bool& cancelled) {
  cancelled = false;
  const std::vector<JobOnFile> found = jobsNamed(typed);
  if (found.empty()) return {};
  size_t chosen = 0;
  if (found.size() > 1) {
    std::string menu;
    for (const auto& [id, name] : found) {
      std::string line = id + " - " + name;
      for (char& c : line)
        if (c == '|' || c == '[' || c == '~') c = ' ';
      menu += (menu.empty() ? "" : "|") + line;
    }
    const int n = ui::popup(menu);
    if (n < 1 || n > int(found.size())) {
      cancelled = true;
      return {};
    }
    chosen = size_t(n - 1);
  }
  // Ten characters are used when the company's job id length is 0.
  const size_t length = JobIDLen ? JobIDLen : 10;
  return found[chosen].id.substr(0, length);
}

Checked<std::string> checkTypedJob(const std::string& typed) {
  if (clip(typed).empty() || jobOnFile(clip(typed))) return {typed};
  bool cancelled = false;
  const std::string named = jobByName(typed, cancelled);
  // A cancelled pop-up ends the check with the focus back on the entry; only when no name matched
  // does the full job lookup open.
  if (cancelled) return {typed, true};
  if (!named.empty()) return {named};
  const std::string chosen = pickJob();
  return chosen.empty() ? Checked<std::string>{typed, true} : Checked<std::string>{chosen};
}

Checked<uint32_t> checkTypedVendor(uint32_t typed) {
  if (typed == 0 || vendorOnFile(typed)) return {typed};
  // A cancelled lookup answers 0, and then the typed number stays in the entry with the focus on
  // it.
  const uint32_t chosen = pickVendor();
  return chosen ? Checked<uint32_t>{chosen} : Checked<uint32_t>{typed, true};
}

Checked<std::string> checkTypedAccount(const std::string& typed, const char* which, size_t length) {
  if (clip(typed).empty() || accountOnFile(rt::upper(clip(typed)))) return {typed};
  const std::string chosen = pickAccount(which);
  // The cut to `length` applies only to an account picked from the list; a typed one is returned
  // unchanged.
  return chosen.empty() ? Checked<std::string>{typed, true} : Checked<std::string>{chosen.substr(0, length)};
}

}  // namespace twkap::format_lookups
