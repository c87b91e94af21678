#include "company.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "db/copy.h"
#include "db/file.h"
#include "company_internal.h"
#include "host_files.h"
#include "password.h"
#include "starter_formats.h"
#include "user_options.h"
#include "rt/datetime.h"
#include "rt/file_write.h"
#include "rt/settings.h"
#include "rt/text.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/frame/windows/report_font_sizes.h"
#include "twkap/posting/ach_file.h"
#include "twkap/posting/posting_services.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/dictionary.h"
#include "twkap/shared/ap_files.h"
#include "twkap/shared/gl_files.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/misc_files.h"
#include "twkap/shared/pr_files.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/sys_files.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace host {

namespace detail {

db::Buffer<HostLoginRecord> HLG{"HostLogin"};
db::Access<HostLoginRecord> Access_HostLogin{HLG};
db::Buffer<HostSettingRecord> HST{"HostSetting"};
db::Access<HostSettingRecord> Access_HostSetting{HST};
db::Buffer<HostLoginFailureRecord> HLF{"HostLoginFailure"};
db::Access<HostLoginFailureRecord> Access_HostLoginFailure{HLF};

std::string failure(const std::string& what) {
  return what + " (" + db::errorText() + (db::driverErrorText().empty() ? "" : ": " + db::driverErrorText()) +
         ")";
}

void check(db::Level level, const std::string& what) {
  if (level != db::Level::Benign) throw std::runtime_error(failure(what));
}

bool validUserId(const std::string& id) {
  if (id.empty() || id.size() > 3) return false;
  for (unsigned char c : id)
    if (!std::isalnum(c)) return false;
  return true;
}

}  // namespace detail

namespace {

using namespace detail;

constexpr const char* kCompanyMark = "company.info";
// Left in the company folder when a check asked for found the file damaged: the starts that follow
// read the whole file and refuse it, offering its backups, until it is sound again.
constexpr const char* kDamageMark = "damage-found";

// Makes a file or folder of the company owner-only; refuses one that cannot be made so.
void keepPrivate(const std::string& path, mode_t mode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  if ((st.st_mode & 07777) == mode) return;
  if (::chmod(path.c_str(), mode) != 0)
    throw std::runtime_error("The company file " + path + " cannot be made private to its owner (" +
                             std::strerror(errno) + "); it is not opened.");
}

// Held in a company folder while a start is making it (see Company::create).
constexpr const char* kMakingLock = "making.lock";

// A folder with nothing in it but the lock of the start that is making the company there.
bool emptyFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename() != kMakingLock) return false;
  return !ec;
}

std::string stampNow(const char* format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

std::string damagedAdvice(const std::string& folder) {
  return companyBackups(folder).empty()
             ? " There is no backup of the company in " + backupFolder(folder) + "."
             : " It can be restored from one of its backups in " + backupFolder(folder) + ".";
}

}  // namespace

namespace detail {

std::string setting(const std::string& name) {
  HST.clear();
  HST.Name = name;
  return Access_HostSetting.TryFetch(HST.KeyName) == db::Level::Benign ? HST.Value.str() : std::string();
}

// Writes one setting inside the caller's transaction (on a clerk's connection to a server, through
// the company's function, which checks the administrator's right).
void putSetting(const std::string& name, const std::string& value) {
  if (throughServer()) {
    if (const std::string why = callServer("twk_put_setting", {serverSession(), name, value}); !why.empty())
      throw std::invalid_argument(why);
    return;
  }
  HST.clear();
  HST.Name = name;
  const bool exists = Access_HostSetting.TryFetch(HST.KeyName) == db::Level::Benign;
  HST.Value = value;
  check(exists ? Access_HostSetting.Update() : Access_HostSetting.Insert(), "The company settings cannot be saved");
}

}  // namespace detail

namespace detail {

// A stored posting advice: "1" or "2", anything else (unset) none.
int advisePostingOf(const std::string& value) { return value == "1" ? 1 : value == "2" ? 2 : 0; }

bool hasAdministrators() {
  HST.clear();
  HST.Name = kAdministratorPrefix;
  Access_HostSetting.SetFrom(HST.KeyName);
  while (Access_HostSetting.TryNext() == db::Level::Benign) {
    const std::string name = HST.Name.str();
    if (name.rfind(kAdministratorPrefix, 0) != 0) break;
    if (HST.Value.str() == "1") return true;
  }
  return false;
}

}  // namespace detail

namespace detail {

bool readCompanySettings() {
  check(twkap::Access_Systems.Set(twkap::SYS.KeyRecordID), "The company settings cannot be read");
  return twkap::Access_Systems.Next() == db::Level::Benign;
}

bool readControl() {
  check(twkap::Access_Control.Set(twkap::CTRL.KeyRecordID), "The company's control record cannot be read");
  return twkap::Access_Control.Next() == db::Level::Benign;
}

db::AccessBase& hostSettingsFile() { return Access_HostSetting; }

void checked(db::Level level, const std::string& what) { check(level, what); }

std::string failureText(const std::string& what) { return failure(what); }

}  // namespace detail

namespace detail {

void fillUser(const UserEntry& e) {
  twkap::USR.FirstName = e.firstName;
  twkap::USR.LastName = e.lastName;
  twkap::USR.Email = e.email;
  twkap::USR.MiddleInitial = e.middleInitial;
  twkap::USR.EmailText = e.emailText;
  twkap::USR.EmailSignature = e.emailSignature;
  twkap::USR.ReportFont = e.reportFont;
  twkap::USR.ReportFontSize = e.reportFontSize;
  twkap::USR.ChangeVendors = e.changeVendors;
  twkap::USR.PostAPInvoices = e.postAPInvoices;
  twkap::USR.BackupBeforePosting = e.backupBeforePosting;
  twkap::USR.InstantChecks = e.instantChecks;
  twkap::USR.ChangePONumbers = e.changePONumbers;
  twkap::USR.PaySelection = e.paySelection;
  twkap::USR.VoidChecks = e.voidChecks;
  twkap::USR.LienWaivers = e.lienWaivers;
  twkap::USR.VoidInvoices = e.voidInvoices;
  twkap::USR.SeeCheckingBalance = e.seeCheckingBalance;
  twkap::USR.TabRights = e.tabRights;
  twkap::USR.EmployeeID = e.employeeId;
  twkap::USR.Options = e.options;
}

void checkUserEntry(const UserEntry& e) {
  if (rt::clip(e.firstName).empty() && rt::clip(e.lastName).empty())
    throw std::invalid_argument("Enter the user's first or last name.");
  for (char c : e.tabRights)
    if (c != '0' && c != '1') throw std::invalid_argument("Tab rights are ten characters of 0 (hidden) or 1 (shown).");
  if (e.tabRights.size() > 10) throw std::invalid_argument("Tab rights are ten characters of 0 (hidden) or 1 (shown).");
  if (e.options.size() > 20) throw std::invalid_argument("A user's options are at most twenty characters.");
  if (e.middleInitial.size() > 1 || (e.middleInitial.size() == 1 && !std::isalpha(static_cast<unsigned char>(e.middleInitial[0]))))
    throw std::invalid_argument("The middle initial is one letter.");
  if (e.emailText.size() > 500) throw std::invalid_argument("The e-mail text is at most 500 characters.");
  if (e.emailSignature.size() > 500) throw std::invalid_argument("The e-mail signature is at most 500 characters.");
  if (e.reportFont.size() > 20)
    throw std::invalid_argument("The report font's name is at most 20 characters: choose another font.");
  if (e.reportFontSize != 0 && (e.reportFontSize < twkap::kSmallestReportFontSize || e.reportFontSize > twkap::kLargestReportFontSize))
    throw std::invalid_argument("The report font size is " + std::to_string(twkap::kSmallestReportFontSize) + " to " +
                                std::to_string(twkap::kLargestReportFontSize) + " points (or standard): the reports print whole at "
                                "those sizes.");
  if (e.employeeId) {
    twkap::Local<twkap::PREmpRecord> emp("PREmp");
    emp.buf.EmployeeID = e.employeeId;
    if (emp.acc.TryFetch(twkap::PREmpRecord::KeyEmployeeID) != db::Level::Benign)
      throw std::invalid_argument("Employee " + std::to_string(e.employeeId) + " is not on file; add the employee in Setup, Employees.");
  }
}

}  // namespace detail

using namespace detail;

std::string backupFolder(const std::string& companyFolder) { return companyFolder + "/backups"; }

std::vector<CompanyBackup> companyBackups(const std::string& companyFolder) {
  namespace fs = std::filesystem;
  std::vector<CompanyBackup> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(backupFolder(companyFolder), ec)) {
    const std::string name = e.path().filename().string();
    // company-YYYYMMDD-HHMMSS.db, or with hundredths (company-YYYYMMDD-HHMMSScc.db) from a posting
    if ((name.size() != 26 && name.size() != 28) || name.rfind("company-", 0) != 0 ||
        name.substr(name.size() - 3) != ".db" || name[16] != '-')
      continue;
    if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
    const std::string d = name.substr(8, 8), t = name.substr(17, name.size() - 20);
    if (!std::all_of(d.begin(), d.end(), ::isdigit) || !std::all_of(t.begin(), t.end(), ::isdigit)) continue;
    out.push_back({e.path().string(), d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " " +
                                          t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2)});
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path > b.path; });
  return out;
}

void restoreCompany(const std::string& companyFolder, const std::string& backupPath) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path wanted = fs::weakly_canonical(backupPath, ec);
  const auto backups = companyBackups(companyFolder);
  if (std::none_of(backups.begin(), backups.end(),
                   [&](const auto& b) { return fs::weakly_canonical(b.path, ec) == wanted; }))
    throw std::runtime_error(backupPath + " is not a backup of the company in " + companyFolder + ".");
  check(db::Database::Restore(backupPath, companyFolder + "/company.db", stampNow("%Y%m%d-%H%M%S")),
        "The company cannot be restored from " + backupPath);
}

void declareHostFiles() {
  static const bool declared = [] {
    db::dictionary().add(db::FileDecl<HostLoginRecord>("HostLogin", "HLG")
                             .field("UserID", &HostLoginRecord::UserID)
                             .field("PasswordHash", &HostLoginRecord::PasswordHash)
                             .date("Created", &HostLoginRecord::Created)
                             .date("LastLogin", &HostLoginRecord::LastLogin)
                             .field("Failures", &HostLoginRecord::Failures)
                             .date("LockedOn", &HostLoginRecord::LockedOn)
                             .key("KeyUserID", {"UserID"}, db::Unique | db::Primary | db::NoCase));
    db::dictionary().add(db::FileDecl<HostSettingRecord>("HostSetting", "HST")
                             .field("Name", &HostSettingRecord::Name)
                             .field("Value", &HostSettingRecord::Value)
                             .key("KeyName", {"Name"}, db::Unique | db::Primary | db::NoCase));
    db::dictionary().add(db::FileDecl<HostLoginFailureRecord>("HostLoginFailure", "HLF")
                             .field("UserID", &HostLoginFailureRecord::UserID)
                             .date("Date", &HostLoginFailureRecord::Date)
                             .time("Time", &HostLoginFailureRecord::Time)
                             .field("Station", &HostLoginFailureRecord::Station)
                             .field("Login", &HostLoginFailureRecord::Login)
                             .key("KeyWhen", {"Date", "Time"}, db::Dup));
    db::dictionary().add(db::FileDecl<HostSessionRecord>("HostSession", "HSS")
                             .field("Token", &HostSessionRecord::Token)
                             .field("UserID", &HostSessionRecord::UserID)
                             .field("Login", &HostSessionRecord::Login)
                             .date("Date", &HostSessionRecord::Date)
                             .key("KeyToken", {"Token"}, db::Unique | db::Primary));
    detail::declareServerLogins();
    return true;
  }();
  (void)declared;
}

Company::Company(std::string folder, std::string server, std::string schema)
    : folder_(std::move(folder)), server_(std::move(server)), schema_(std::move(schema)),
      db_(std::make_unique<db::Database>()) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(folder_, ec)) {
    fs::create_directories(folder_, ec);
    if (ec) throw std::runtime_error("The company folder " + folder_ + " cannot be created: " + ec.message());
  } else if (!fs::is_directory(folder_, ec)) {
    throw std::runtime_error(folder_ + " is not a folder.");
  }
  keepPrivate(folder_, 0700);
  const std::string path = databasePath();
  struct stat st {};
  if (!server_.empty()) {
    // the records live on the server; the folder keeps only the settings files
  } else if (::lstat(path.c_str(), &st) != 0) {
    // A new company only in a new or empty folder: a folder with company files but no database is
    // a company that lost it, never a place for a new one.
    if (!emptyFolder(folder_))
      throw DamagedCompany("The company folder " + folder_ + " holds no company database (" + path +
                               " is missing), so it is not opened." + damagedAdvice(folder_),
                           folder_);
    created_ = true;
  } else if (!S_ISREG(st.st_mode)) {
    throw std::runtime_error("The company database " + path + " is not a plain file; it is not opened.");
  } else if (st.st_size == 0) {
    throw DamagedCompany("The company database " + path + " is empty, so it is not opened." + damagedAdvice(folder_),
                         folder_);
  } else if (st.st_size < 512) {  // shorter than the smallest database: the engine would start it anew
    throw DamagedCompany("The company database " + path + " is damaged (too short), so it is not opened." +
                             damagedAdvice(folder_),
                         folder_);
  }
  twkap::declareDictionary();
  declareHostFiles();
  if (server_.empty()) {
    if (created_) {
      // The folder is marked as a company's, so that it is known for one even if its database is lost.
      std::ofstream(folder_ + "/" + kCompanyMark) << "This folder holds a company of the payables module; "
                                                     "its database is company.db, its backups are in backups/.\n";
      keepPrivate(folder_ + "/" + kCompanyMark, 0600);
      // made owner-only from its first byte
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) throw std::runtime_error("The company database " + path + " cannot be created: " + std::strerror(errno));
      ::close(fd);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) keepPrivate(path + suffix, 0600);
    db::Level opened = db_->Open(path, false);
    if (opened != db::Level::Benign && db::errorCode() != db::DriverError)
      check(opened, "The company database " + path + " cannot be opened");
    const bool damageFound = !created_ && fs::exists(folder_ + "/" + kDamageMark, ec);
    if (opened != db::Level::Benign || (!created_ && db_->StartCheck() != db::Level::Benign) ||
        (damageFound && db_->QuickCheck() != db::Level::Benign)) {
      const std::string why = db::driverErrorText();
      db_->Close();
      throw DamagedCompany("The company database " + path + " is damaged (" + why + "), so it is not opened." +
                               damagedAdvice(folder_),
                           folder_);
    }
    for (const char* suffix : {"-wal", "-shm"}) keepPrivate(path + suffix, 0600);
    if (damageFound) fs::remove(folder_ + "/" + kDamageMark, ec);   // restored, or sound again
  } else {
    if (std::string problem = db::serverSettingProblem(server_); !problem.empty()) throw std::runtime_error(problem);
    check(db_->OpenServer(server_, schema_), "The company's database server cannot be reached");
    created_ = !db_->fileExists("Systems");   // the schema is made on first use
  }
  db::Database::setCurrent(db_.get());
  rt::guardCompanyFolder(folder_);
  check(db_->CreateAll(), "The company's files cannot be created");
  // The company's owner keeps the clerks' group and its rights in order at every start.
  if (!server_.empty() && db_->serverRoles().ownerLogin)
    check(db_->SetUpServerRoles(), "The company's roles on the server cannot be set up");
  if (created_ || twkap::Access_Systems.Records() == 0) {
    twkap::SYS.clear();
    twkap::SYS.CompanyName = "New Company";
    // A new company warns of an invoice number its vendor has used before, and numbers its
    // purchase orders from 1.
    twkap::SYS.CheckDuplicateInvoices = 1;
    twkap::SYS.AutoNumberPOs = 1;
    twkap::SYS.NextPONumber = 1;
    check(twkap::Access_Systems.PrimeAutoInc(), "The company settings cannot be created");
    check(twkap::Access_Systems.Insert(), "The company settings cannot be created");
  }
  if (twkap::Access_Control.Records() == 0) {
    twkap::CTRL.clear();
    twkap::CTRL.CompanyName = "New Company";
    check(twkap::Access_Control.PrimeAutoInc(), "The company's control record cannot be created");
    check(twkap::Access_Control.Insert(), "The company's control record cannot be created");
  }
}

bool Company::complete(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::exists(folder + "/company.db", ec)) {
    // A folder marked as a company's that lost its database is a damaged company, never the place
    // for a new one.
    if (std::filesystem::exists(folder + "/" + kCompanyMark, ec) || std::filesystem::exists(backupFolder(folder), ec))
      throw DamagedCompany("The company folder " + folder + " holds no company database (" + folder +
                               "/company.db is missing), so it is not opened." + damagedAdvice(folder),
                           folder);
    return false;
  }
  Company c(folder);
  return c.hasUsers();
}

namespace {

// A folder the new company may take: none there, an empty one, or one left by an interrupted
// start (a company database without a user, and nothing else of the user's).
bool leftByAnInterruptedStart(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name != "company.db" && name != "company.db-wal" && name != "company.db-shm" && name != kCompanyMark)
      return false;
  }
  return !ec && !Company::complete(folder.string());
}

// Folders beside `target` in which a start that was killed began making the company: their lock
// is no longer held.  A start still making one holds its lock, so its folder is left alone.
void removeAbandonedStaging(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  const std::string prefix = "." + target.filename().string() + ".new-";
  std::error_code ec;
  std::vector<fs::path> abandoned;
  for (const auto& e : fs::directory_iterator(target.parent_path(), ec)) {
    if (e.path().filename().string().rfind(prefix, 0) != 0) continue;
    // the lock of a start's own making: never a link, nor another name of an open database
    const std::string lock = (e.path() / kMakingLock).string();
    const int fd = rt::isOpenDatabaseFile(lock) ? -1 : ::open(lock.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) abandoned.push_back(e.path());
    ::close(fd);
  }
  for (const auto& p : abandoned) fs::remove_all(p, ec);
}

}  // namespace

void Company::checkNewFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path target = fs::absolute(fs::path(folder)).lexically_normal();
  std::error_code ec;
  if (!fs::exists(target, ec)) return;
  if (!fs::is_directory(target, ec)) throw std::runtime_error(target.string() + " is not a folder.");
  if (!fs::is_empty(target, ec) && !leftByAnInterruptedStart(target))
    throw std::runtime_error("The folder " + target.string() + " holds a company or other files already.");
}

void Company::create(const std::string& folder, const FirstUser& user, const std::function<void(Company&)>& fill) {
  namespace fs = std::filesystem;
  checkNewFolder(folder);
  const fs::path target = fs::absolute(fs::path(folder)).lexically_normal();
  std::error_code ec;
  const bool existed = fs::exists(target, ec);
  fs::create_directories(target.parent_path(), ec);
  std::string staging = (target.parent_path() / ("." + target.filename().string() + ".new-XXXXXX")).string();
  if (!::mkdtemp(staging.data()))
    throw std::runtime_error("The company folder " + target.string() + " cannot be created: " + std::strerror(errno));
  struct Cleanup {
    std::string path;
    int lock = -1;
    ~Cleanup() {
      std::error_code ignored;
      if (!path.empty()) fs::remove_all(path, ignored);
      if (lock >= 0) ::close(lock);
    }
  } cleanup{staging};
  // Held while the company is being made; a start killed meanwhile loses it, and the next start
  // removes what it left.
  const std::string lockFile = staging + "/" + kMakingLock;
  cleanup.lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (cleanup.lock < 0 || ::flock(cleanup.lock, LOCK_EX) != 0)
    throw std::runtime_error("The company folder " + target.string() + " cannot be created: " + std::strerror(errno));
  removeAbandonedStaging(target);
  {
    Company c(staging);
    c.addUser(user.userId, user.password, user.firstName, user.lastName);
    if (fill) {
      fill(c);
    } else {   // a company of one's own prints each report from its list at once
      db::Database::setCurrent(&c.database());
      writeStarterFormats();
    }
    c.repointFiles(staging);  // the files the demo attached move with the folder
  }  // closed: the database is whole in its file before the folder moves
  ::unlink(lockFile.c_str());  // not part of the company; the folder is still held until renamed
  // A folder left by an interrupted start is moved aside first; an empty one is replaced by the rename.
  std::string aside;
  if (existed && !fs::is_empty(target, ec)) {
    aside = (target.parent_path() / ("." + target.filename().string() + ".old-XXXXXX")).string();
    if (!::mkdtemp(aside.data()) || ::rename(target.c_str(), (aside + "/company").c_str()) != 0)
      throw std::runtime_error("The company folder " + target.string() + " cannot be replaced: " + std::strerror(errno));
  }
  if (::rename(staging.c_str(), target.c_str()) != 0) {
    const int error = errno;
    if (!aside.empty()) {
      ::rename((aside + "/company").c_str(), target.c_str());
      fs::remove_all(aside, ec);
    }
    throw std::runtime_error("The company folder " + target.string() + " cannot be created: " + std::strerror(error));
  }
  cleanup.path = aside;  // the interrupted start's leftovers go; the new company stays
}

void Company::repointFiles(const std::string& from) {
  db::Database::setCurrent(db_.get());
  const std::string prefix = from + "/";
  twkap::Local<twkap::ImagesRecord> img("Images");
  twkap::WorkUnit unit({img.acc});
  if (!unit.ok()) throw std::runtime_error(failure("The company's attachments cannot be moved"));
  img.acc.SetFile();
  while (img.acc.TryNext() == db::Level::Benign) {
    const std::string name = img.buf.FileName.str();
    if (name.rfind(prefix, 0) != 0) continue;
    img.buf.FileName = name.substr(prefix.size());   // named relative to the company folder, wherever it goes
    check(img.acc.TryUpdate(), "The company's attachments cannot be moved");
  }
  if (!unit.commit()) throw std::runtime_error(failure("The company's attachments cannot be moved"));
}

Company::FileCheck Company::checkFile() {
  if (!server_.empty())
    return {true, "This company's records are kept on its database server, which keeps its own files sound: "
                  "there is no company file here to check."};
  db::Database::setCurrent(db_.get());
  if (db_->QuickCheck() == db::Level::Benign) return {true, "The company file was checked: no damage found."};
  std::string why = db::driverErrorText();
  if (db::errorCode() == db::FileLocked)   // another station holds the file: nothing was found either way
    return {false, "The company file could not be checked now: another user is writing to it. Try again in a "
                   "moment."};
  if (why.empty()) why = db::errorText();
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  {
    std::ofstream mark(folder_ + "/" + kDamageMark);
    mark << why << "\n";
  }
  keepPrivate(folder_ + "/" + kDamageMark, 0600);
  const bool backups = !companyBackups(folder_).empty();
  return {false, "The company file is damaged: " + why + "\n\nEnter nothing more in it. " +
                     (backups ? "Close the program: when the company is opened again, its backups in " +
                                    backupFolder(folder_) +
                                    " are offered; restore the latest one (the work entered since it was made is "
                                    "not in it and must be entered again)."
                              : "There is no backup of the company in " + backupFolder(folder_) +
                                    ": keep a copy of the whole company folder before anything else is done.")};
}

std::string Company::backup() {
  db::Database::setCurrent(db_.get());
  std::string why;
  const std::string path = twkap::prePostingBackup(why);  // the same dated copies the postings keep
  if (path.empty()) throw std::runtime_error("The company cannot be backed up: " + why);
  return path;
}

Company::~Company() {
  if (db::Database::current() == db_.get()) db::Database::setCurrent(nullptr);
}

std::string Company::name() {
  if (!readCompanySettings()) return "New Company";
  return twkap::SYS.CompanyName.str();
}

void Company::setName(const std::string& name) {
  db::Transaction tx(5, {twkap::Access_Systems, twkap::Access_Control});
  check(tx.begun(), "The company settings cannot be saved");
  if (!readCompanySettings()) throw std::runtime_error(failure("The company settings cannot be read"));
  twkap::SYS.CompanyName = name;
  check(twkap::Access_Systems.Update(), "The company settings cannot be saved");
  if (readControl()) {
    twkap::CTRL.CompanyName = name;
    check(twkap::Access_Control.Update(), "The company settings cannot be saved");
  }
  check(tx.Commit(), "The company settings cannot be saved");
}

bool Company::hasAccounts() {
  db::Database::setCurrent(db_.get());
  twkap::Access_GLMaster.Open();
  return twkap::Access_GLMaster.Records() > 0;
}

Company::FirstSteps Company::firstSteps() {
  db::Database::setCurrent(db_.get());
  auto any = [](auto& file) {
    file.Open();
    return file.Records() > 0;
  };
  FirstSteps f;
  const bool read = readCompanySettings();
  const bool addressed = read && !rt::clip(twkap::SYS.Address1.str()).empty();
  f.jobCost = !read || twkap::jobCostOf(twkap::SYS);
  f.canadian = read && twkap::SYS.CanadaMode != 0;
  f.done = {addressed, any(twkap::Access_GLMaster), any(twkap::Access_GLFiscal), any(twkap::Access_GLBank),
            any(twkap::Access_APVendor), !f.jobCost || any(twkap::Access_JCHeader)};
  return f;
}

bool Company::firstStepsNoticeDue() {
  if (hasAccounts() || setting("FirstStepsNoticeGiven") == "1") return false;
  db::Transaction tx(5, {Access_HostSetting});
  if (tx.begun() != db::Level::Benign) return false;
  putSetting("FirstStepsNoticeGiven", "1");
  return tx.Commit() == db::Level::Benign;
}

void Company::setGlobals(const std::string& userId, const std::string& settingsFolder) {
  twkap::DataPath = folder_;
  twkap::ControlPath = folder_;
  twkap::IniPath = settingsFolder;
  twkap::AppDataFolder = settingsFolder;
  twkap::UserID = userId;
  twkap::CompanyID = "1";
  twkap::CompanyName = name();
  // the windows' sizes and places are the user's in this company, not carried to another
  rt::setPlaceScope(std::filesystem::absolute(folder_).lexically_normal().string());
  twkap::GLO.LogUserActivity = setting(kLogActivity) == "1" ? 2 : 0;
  twkap::GLO.AudibleBeeps = setting(kAudibleBeeps) == "1" ? 1 : 0;
  twkap::AdvisePosting = uint8_t(advisePostingOf(setting(kAdvisePosting)));
  twkap::ReportFooterMessage = setting(kReportFooter);
  twkap::GNAME = kProductName;
  // Canada and job cost, one stored setting each, as every subsystem reads them.
  twkap::applyCompanyModes();
  twkap::loadJobCostLengths();
  applyUserOptions(loadUserOptions(settingsFolder));
  // No file the program writes may replace the company's: its database and backups, its bank files,
  // forms and stored attachments (a folder the user named for attachments: the files already in it).
  rt::guardCompanyFolder(folder_);
  rt::guardCompanyFiles(twkap::bankFileFolder());
  rt::guardCompanyFiles(twkap::check_layouts::checkFormFolder(folder_));
  const std::string attachments = twkap::attachmentFolder(twkap::readCompanySettings());
  const bool ownAttachments = std::filesystem::path(attachments).lexically_normal() ==
                              (std::filesystem::path(folder_) / "Attachments").lexically_normal();
  rt::guardCompanyFiles(attachments, !ownAttachments);
  HLG.clear();
  HLG.UserID = userId;
  twkap::USR.clear();
  twkap::USR.UserID = userId;
  if (twkap::Access_UserFile.TryFetch(twkap::USR.KeyUserID) == db::Level::Benign)
    twkap::FullName = rt::clip(twkap::USR.FirstName.str() + " " + twkap::USR.LastName.str());
}

AdministratorRights::AdministratorRights(Company& company) {
  twkap::check_layouts::setCheckSetupRight([&company](const std::string& u) { return company.isAdministrator(u); });
  twkap::setup::setSetupRight([&company](const std::string& u) { return company.isAdministrator(u); });
}

AdministratorRights::~AdministratorRights() {
  twkap::check_layouts::setCheckSetupRight(nullptr);
  twkap::setup::setSetupRight(nullptr);
}

}  // namespace host
