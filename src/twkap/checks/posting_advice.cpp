#include "twkap/checks/posting_advice.h"

#include <filesystem>

#include "db/file.h"
#include "rt/ini.h"
#include "suite/posting_services.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/sys_files.h"

namespace twkap::checks {

namespace {

void postingAlert(const char* value) {
  if (!ControlPath.empty())
    rt::putIni(std::filesystem::path(ControlPath.str()) / "NetNotify.ini", CompanyID.str(), "Posting Alert", value);
}

// Walks the company's NetUser rows: `own` changes this user's row, `other` every other user's row
// of the company; each changed row is written.  Answers the number of other users met.
int eachRow(const std::function<void(NetUserRecord&)>& own, const std::function<void(NetUserRecord&)>& other,
            const std::function<void(const std::string&)>& problem) {
  db::Buffer<NetUserRecord> row("NetUser");
  db::Access<NetUserRecord> file(row);
  if (file.Open() != db::Level::Benign && db::errorCode() != db::FileAlreadyOpen) return 0;
  std::vector<NetUserRecord> rows;
  file.SetFile();
  while (file.TryNext() == db::Level::Benign)
    if (row.CompanyID == CompanyID.str()) rows.push_back(row.rec());
  int others = 0;
  for (auto& r : rows) {
    const bool mine = r.UserID == UserID.str();
    others += mine ? 0 : 1;
    row = r;
    if (file.TryFetch(NetUserRecord::KeyUserCompany) != db::Level::Benign) continue;
    (mine ? own : other)(row);
    if (file.TryUpdate() != db::Level::Benign) problem(db::errorText() + " Saving NetUser");
  }
  return others;
}

}  // namespace

bool adviseOthers(const std::function<void(const std::string&)>& problem) {
  if (AdvisePosting == 0) return true;
  postingAlert("1");
  const uint8_t status = AdvisePosting == 2 ? 9 : 1;
  const int others = eachRow([status](NetUserRecord& r) { r.Status = status; }, [](NetUserRecord& r) { r.AdviceNotice = 1; }, problem);
  if (AdvisePosting != 2 || others == 0) return true;
  PermissionGranted = 0;
  suite::twkmisc::GETPOSTINGCLEARANCE();
  return PermissionGranted != 0;
}

void adviseRunStarted(const std::function<void(const std::string&)>& problem) {
  // the run is under way: the other stations need no alert any more
  postingAlert("0");
  if (AdvisePosting == 0) return;
  eachRow([](NetUserRecord& r) { r.Status = 2; }, [](NetUserRecord&) {}, problem);
}

void endAdvice(const std::function<void(const std::string&)>& problem) {
  if (AdvisePosting == 0) return;
  eachRow([](NetUserRecord& r) { r.Status = 0; }, [](NetUserRecord& r) { r.AdviceReply = 0; }, problem);
  postingAlert("0");
}

}  // namespace twkap::checks
