/*
 * Clears up after a check run that stopped part way, in two passes that each compare files on disk
 * with database records. An unfinished bank file is judged by the posting log and a stored check
 * copy by the attachment records, so the database decides whether the run counted. Both passes run
 * behind one test of the posting lock and add their sentences to one list, which goes back to the
 * caller.
 */
#include "twkap/checks/check_run_sweep.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <set>

#include "rt/file_write.h"
#include "rt/text.h"
#include "twkap/posting/ach_file.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/misc_files.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/sys_files.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace twkap::checks {

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The bank files the posting log names (a posted run's log line ends ", bank file <path>").
bool postedBankFile(const std::string& name) {
  // Walks the log from its first record and stops at the first line that names the file, so a
  // false answer costs a full pass over the log.
  Local<PostLogRecord> log("PostLog");
  if (log.acc.Set(PostLogRecord::KeyRecordID) != db::Level::Benign) return false;
  while (log.acc.TryNext() == db::Level::Benign) {
    const std::string text = log.buf.Text.str();
    const auto at = text.find(", bank file ");
    // The 12 is the length of ", bank file ", which leaves the path. Just its file name is
    // compared, so the folder written in the log line need not match today's.
    if (at != std::string::npos && fs::path(rt::clip(text.substr(at + 12))).filename().string() == name) return true;
  }
  return false;
}

void sweepBankFiles(std::vector<std::string>& said) {
  std::error_code ec;
  const fs::path folder = bankFileFolder();
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    // is_regular_file follows a symbolic link to its target, so a link needs the separate test to
    // be passed over.
    if (name.rfind("ACH-", 0) != 0 || !endsWith(name, ".txt.part") || !e.is_regular_file(ec) || e.is_symlink(ec)) continue;
    // Dropping the five characters of ".part" turns "ACH-12.txt.part" into "ACH-12.txt", the name
    // looked for in the log.
    const std::string finalName = name.substr(0, name.size() - 5);
    const fs::path finalPath = folder / finalName;
    if (postedBankFile(finalName)) {
      try {
        rt::placeFile(e.path().string(), finalPath.string(), rt::kCompanyFile | rt::kOwnerOnly);
        said.push_back("The bank file " + finalPath.string() +
                       " of a check run that was posted but stopped before it was finished has been finished.");
      } catch (const rt::WriteRefused& w) {
        // A refused placement is reported and the loop goes on, so one file does not hold up the
        // others.
        said.push_back("The bank file " + finalPath.string() + " of a posted check run could not be finished: " + w.what());
      }
    } else {
      fs::remove(e.path(), ec);
      said.push_back("The unfinished bank file " + e.path().string() + " of a check run that was not posted has been removed.");
    }
  }
}

void sweepStoredChecks(long ageSeconds, std::vector<std::string>& said) {
  const std::string folder = attachmentFolder(readCompanySettings());
  std::set<std::string> named;
  {
    // The attachment names are gathered once, before the folder is read, so each file there costs
    // one set lookup instead of a table search.
    Local<ImagesRecord> img("Images");
    img.buf.clear();
    img.buf.Type = "GLTrans";
    if (img.acc.SetRange(ImagesRecord::KeyTypeNumericID, 1) == db::Level::Benign)
      while (img.acc.TryNext() == db::Level::Benign) named.insert(fs::path(rt::clip(img.buf.FileName.str())).filename().string());
  }
  std::error_code ec;
  const std::time_t now = std::time(nullptr);
  long removed = 0;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    // a check run's stored copy: "GLTrans-<ledger row>-<record>-Check #<n>.pdf" (or "Voucher #")
    if (name.rfind("GLTrans-", 0) != 0 || !endsWith(name, ".pdf") ||
        (name.find("-Check #") == std::string::npos && name.find("-Voucher #") == std::string::npos))
      continue;
    struct stat st {};
    // lstat looks at the entry itself and not at a link's target, so a link fails S_ISREG and
    // stays.
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || named.count(name)) continue;
    // With an age of 3600, a copy written 1200 seconds ago stays and one written 4000 seconds ago
    // goes.
    if (now - st.st_mtime < ageSeconds) continue;
    if (fs::remove(e.path(), ec)) ++removed;
  }
  if (removed)
    said.push_back(std::to_string(removed) + (removed == 1 ? " copy of a printed check" : " copies of printed checks") +
                   " stored by a check run that was not posted " + (removed == 1 ? "has" : "have") + " been removed from " +
                   folder + ".");
}

}  // namespace

std::vector<std::string> sweepCheckRunLeftovers(long storedAgeSeconds) {
  std::vector<std::string> said;
  if (PostingProtocol::lockHolder()) return said;   // a posting or check run elsewhere: its files are its own
  sweepBankFiles(said);
  sweepStoredChecks(storedAgeSeconds, said);
  return said;
}

}  // namespace twkap::checks
