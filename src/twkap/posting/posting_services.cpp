// The module's side of the suite's posting services: the controller, the pre-posting backup, the
// check run's clearance and the data check, installed when the module is loaded.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "suite/posting_services.h"
#include "twkap/posting/posting_control.h"
#include "twkap/posting/posting_protocol.h"
#include "twkap/posting/posting_services.h"
#include "twkap/shared/files.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/presence.h"

namespace twkap {

namespace fs = std::filesystem;

namespace {
std::string& lastBackup() {
  static std::string file;
  return file;
}
}  // namespace

void backUpOnDemand() {
  const std::string before = lastBackup();
  suite::twkmisc::PREPOSTBACKUP();
  if (lastBackup().empty() || lastBackup() == before) return;
  rt::Message m;
  m.text = "The data files were backed up to|" + lastBackup();
  m.title = "Backup";
  m.icon = rt::Icon::Information;
  rt::present(m);
}

std::string prePostingBackup(std::string& why) {
  db::Database* d = db::Database::current();
  if (!d || !d->isOpen()) {
    why = "No company is open.";
    return {};
  }
  if (d->isServer()) {
    why = kServerBackupText;
    return {};
  }
  int keep = 10;
  {
    const SystemsRecord sys = readCompanySettings();
    if (sys.PostingBackupsKept) keep = sys.PostingBackupsKept;
  }
  fs::path folder = fs::path(d->path()).parent_path() / "backups";
  std::error_code ec;
  fs::create_directories(folder, ec);
  ::chmod(folder.c_str(), 0700);
  int32_t day = rt::today(), now = rt::clock();
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "company-%04ld%02ld%02ld-%02ld%02ld%02ld%02ld.db", rt::year(day), rt::month(day),
                rt::day(day), rt::hours(now), rt::minutes(now), rt::seconds(now), rt::hundredths(now));
  fs::path file = folder / stamp;
  fs::path part = folder / (std::string(stamp) + ".part");
  fs::remove(part, ec);  // left by a backup that was cut short
  // The copy is made owner-only, exclusively, never through a link.
  if (d->Backup(part.string()) != db::Level::Benign) {
    why = db::errorText() + " " + db::driverErrorText();
    fs::remove(part, ec);
    return {};
  }
  fs::rename(part, file, ec);
  if (ec) {
    why = ec.message();
    return {};
  }
  // The oldest copies beyond the count to keep are removed (the names sort by their dates).
  std::vector<fs::path> copies;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::string n = e.path().filename().string();
    if (n.rfind("company-", 0) == 0 && e.path().extension() == ".db") copies.push_back(e.path());
  }
  std::sort(copies.begin(), copies.end());
  for (std::size_t i = 0; i + std::size_t(keep) < copies.size(); ++i) fs::remove(copies[i], ec);
  lastBackup() = file.string();
  return file.string();
}

namespace {

void backupEntry() {
  // A company kept on a database server is backed up on the server: the program copies no file of it.
  if (db::Database* d = db::Database::current(); d && d->isOpen() && d->isServer()) {
    rt::Message m;
    m.text = std::string(kServerBackupText);
    m.title = "Backup";
    m.icon = rt::Icon::Information;
    rt::present(m);
    return;
  }
  std::string why;
  if (prePostingBackup(why).empty()) {
    rt::Message m;
    m.text = "The data could not be backed up: " + why;
    m.title = "Backup";
    rt::present(m);
  }
}

void clearanceEntry() {
  db::Buffer<NetUserRecord> row("NetUser");
  db::Access<NetUserRecord> f(row);
  std::vector<std::string> users;
  f.SetFile();
  while (f.TryNext() == db::Level::Benign)
    if (row.CompanyID == CompanyID.str() && !(row.UserID == UserID.str())) users.push_back(row.UserID.str());
  // only the users at work now, at any workstation: a row left by a program that ended names nobody
  std::string others;
  for (const auto& u : users)
    if (userMarkHeld(u)) others += (others.empty() ? "" : ", ") + u;
  if (others.empty()) {
    PermissionGranted = 1;
    return;
  }
  rt::Message m;
  m.text = "Other users are working in this company (" + others + ").|Do you wish to go on with the check run?";
  m.title = "Posting Clearance";
  m.icon = rt::Icon::Question;
  m.buttons = rt::Button::Yes | rt::Button::No;
  m.defaultButton = rt::Button::No;
  PermissionGranted = rt::present(m) == rt::Button::Yes ? 1 : 0;
}

void integrityEntry() {
  auto problems = ledgerProblems();
  if (problems.empty()) return;
  std::string text = "The data does not agree with itself; the check run cannot go on:";
  for (std::size_t i = 0; i < problems.size() && i < 5; ++i) text += "|" + problems[i];
  if (problems.size() > 5) text += "|(" + std::to_string(problems.size() - 5) + " more)";
  rt::Message m;
  m.text = text;
  m.title = "Data Integrity";
  rt::present(m);
  CloseAll = 9;
}

const bool installed = [] {
  suite::PostingServices s;
  s.control = &postingControl;
  s.backup = &backupEntry;
  s.clearance = &clearanceEntry;
  s.integrity = &integrityEntry;
  suite::registerPostingServices(s);
  rt::addFaultCleanup(&PostingProtocol::releaseOwnLock);
  return true;
}();

}  // namespace

}  // namespace twkap
