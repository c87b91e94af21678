#pragma once
// A company: a folder holding the company's database and its settings files.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "company_setup.h"

namespace db {
class Database;
}

namespace host {

// The product's name, as the module names the program in its messages (GNAME).
inline constexpr char kProductName[] = "Tarnwick";

// The first user of a new company: an administrator holding every right.
struct FirstUser {
  std::string userId, password, firstName, lastName;
};

// The company's database is missing from a folder that holds company files, is empty, or fails
// its check: the company is not opened, and may be restored from one of its backups.
struct DamagedCompany : std::runtime_error {
  DamagedCompany(const std::string& message, std::string folder)
      : std::runtime_error(message), folder(std::move(folder)) {}
  std::string folder;
};

// A dated copy of the company's database in its backup folder.
struct CompanyBackup {
  std::string path;
  std::string when;  // "2026-12-12 21:40:05"
};

// The company's backup folder: "<folder>/backups", holding "company-YYYYMMDD-HHMMSS.db" copies.
std::string backupFolder(const std::string& companyFolder);
// The copies in the backup folder, newest first.
std::vector<CompanyBackup> companyBackups(const std::string& companyFolder);
// Puts a backup in place of the company's database (the company must not be open); the replaced
// file is kept beside it as "company.db.damaged-<stamp>". Throws std::runtime_error.
void restoreCompany(const std::string& companyFolder, const std::string& backupPath);

// The company's name, addresses and settings as the company window edits them: the Systems and
// Control records the module reads, and the host's own settings the suite hands the module.
struct CompanyDetails {
  std::string name, address1, address2, city, state, zip, phone, fax, fedTaxId;
  std::string attachmentFolder;
  bool checkDuplicateVendors = false;
  bool vendorChangeNotes = false;
  bool logUserActivity = false;  // user actions are written to the activity log
  bool audibleBeeps = false;
  // A check run's advice to the company's other users: 0 none, 1 a notice, 2 a notice and their
  // clearance before the run goes on (the suite's AdvisePosting).
  int advisePosting = 0;
};

// One user as the users window shows it, with the rights the module tests.
struct UserEntry {
  std::string userId, firstName, lastName, email;
  std::string middleInitial;   // one letter or blank (the 1099 filing's contact name)
  // the text of the user's e-mailed reports and the signature after it (also under a mailed PO)
  std::string emailText, emailSignature;
  std::string reportFont;      // the reports' font; blank (or the standard one) leaves it as designed
  int32_t reportFontSize = 0;  // the size of the reports' small print; 0 leaves it as designed
  bool administrator = false;  // may change the company's settings and the users
  bool changeVendors = false, postAPInvoices = false, backupBeforePosting = false, instantChecks = false,
       changePONumbers = false;
  // the actions on a vendor's posted invoices
  bool paySelection = false, voidChecks = false, lienWaivers = false, voidInvoices = false;
  bool seeCheckingBalance = false;  // the check printing window shows the checking account's balance
  std::string tabRights;  // one character per vendor-form tab, '0' hides that tab
  uint32_t employeeId = 0;   // the employee the user is (Setup, Employees); 0 for none
  // The user's 20 option characters; the 12th: '0' keeps the user to the jobs the linked employee
  // manages, '1' lets the user switch that off; the 13th: '1' tells such a user so when a report
  // is kept to them.
  std::string options;
  bool locked = false;    // the login is locked after repeated failed logins (users() fills it)
  // As users() read it: the stored row, its change counter then (a save over the user as read)
  int64_t row = 0, rev = 0;
};

// A failed login as the administrator reads it: the user id typed, when, and where.
struct LoginFailure {
  std::string userId;
  int32_t date = 0, time = 0;   // the runtime's day number and time
  std::string station;          // the workstation's name
  std::string login;            // the database login it came through (a server company), else blank
};

enum class LoginResult { Accepted, Refused, Locked };
inline constexpr const char* kLockedLogin =
    "This login is locked after repeated failed logins; an administrator unlocks it in Company, Users.";

class Company {
 public:
  // Whether `folder` holds a company that was made whole: its database with at least one user.
  static bool complete(const std::string& folder);
  // Makes a new company in `folder` (missing, empty, or left without a user by an interrupted
  // start) with its first user, then lets `fill` write into it (the demo data), as one step: the
  // company is built in a new folder beside `folder` and renamed into place only once complete,
  // so a failure, a cancel or a killed process leaves no company behind, never a half-made one.
  // Throws std::invalid_argument for an unacceptable user id or password and std::runtime_error
  // when the company cannot be made or `folder` holds a complete company already.
  static void create(const std::string& folder, const FirstUser& user,
                     const std::function<void(Company&)>& fill = {});
  // Throws std::runtime_error with a message for the user when `folder` cannot take a new company
  // (a file, or a folder holding a company or other files); asked before the administrator is.
  static void checkNewFolder(const std::string& folder);

  // Opens the company in `folder`, creating the folder (owner-only) and a new company in it when
  // the folder is missing or empty. The folder is made owner-only (0700) and the database (0600)
  // at every open, and the database is checked: DamagedCompany when it is missing from a folder
  // that is not empty, empty or damaged. Throws std::runtime_error with a message for the user
  // when it cannot open otherwise.
  // With `server` (a libpq connection setting), the company's records live on that PostgreSQL
  // server and the folder keeps only the settings files; `schema`, when given, names the company's
  // schema on that server (several companies on one database), else the server's usual one.
  explicit Company(std::string folder, std::string server = {}, std::string schema = {});
  ~Company();
  Company(const Company&) = delete;
  Company& operator=(const Company&) = delete;

  const std::string& folder() const { return folder_; }
  std::string databasePath() const { return folder_ + "/company.db"; }
  db::Database& database() { return *db_; }

  std::string name();
  void setName(const std::string& name);
  bool isNew() const { return created_; }
  // The stored paths of files kept under `from` (attachments, check images) made to name the same
  // files relative to the company folder: a company made in one folder (`from`) and then moved whole
  // into another finds them there, as a company copied or restored anywhere does.
  void repointFiles(const std::string& from);
  // A dated copy of the database in the backup folder (the pre-posting backup); returns its path.
  std::string backup();
  // The whole company file read by the engine's check, as the user asks for it: whether it is
  // sound, and the answer to show. A damaged file is marked in the folder, so that the next start
  // refuses it and offers the company's backups. A server company has no file here: nothing is run.
  struct FileCheck {
    bool sound = false;
    std::string message;
  };
  FileCheck checkFile();

  // Users and logins.
  bool hasUsers();
  // Why a new user with this id and password would be refused; empty when it would not.
  static std::string newUserProblem(const std::string& userId, const std::string& password);
  // Adds a user with full rights (the first user of a new company); throws std::invalid_argument
  // for an unacceptable id or password.
  void addUser(const std::string& userId, const std::string& password, const std::string& firstName,
               const std::string& lastName);
  // A login: every failure is recorded (user id typed, time, workstation) and, after five in a row,
  // the login is locked (even the right password is refused) until an administrator unlocks it or
  // gives it a new password. checkLogin is login() == Accepted.
  LoginResult login(const std::string& userId, const std::string& password);
  bool checkLogin(const std::string& userId, const std::string& password);
  // The newest failed logins, newest first.
  std::vector<LoginFailure> loginFailures(std::size_t newest = 200);
  // An administrator unlocks a login locked by failures.
  void unlockUser(const std::string& actingUser, const std::string& userId);
  // The company's system password (unlocks another user's secure batch): kept only as a salted
  // hash of its upper-case form, so it is compared without regard to case.
  void setSystemPassword(const std::string& password);
  bool hasSystemPassword();
  bool checkSystemPassword(const std::string& password);

  // The company's details.  saveDetails checks the acting user is an administrator and the entries
  // are acceptable (std::invalid_argument with the message to show), then writes Systems, Control
  // and the host's settings in one transaction (std::runtime_error when a write fails).
  CompanyDetails details();
  void saveDetails(const std::string& actingUser, const CompanyDetails& details);

  // The company's whole set-up (company_setup.h). saveSetup checks the acting user is an
  // administrator and every entry (std::invalid_argument naming the entry), refuses when another
  // user saved a change of an entry after `asOpened` was read, then writes the settings record, the
  // host's settings, the job-cost id lengths, the PST rates and the logo in one transaction, and
  // sets the company's modes (Canada, job cost) that every subsystem reads.
  CompanySetup setup();
  void saveSetup(const std::string& actingUser, const CompanySetup& entered, const CompanySetup& asOpened);

  // Users.  The writing calls check the acting user's right first; addUserEntry and setPassword
  // refuse unacceptable ids and passwords with std::invalid_argument.
  std::vector<UserEntry> users();
  // The employees a user may be linked to: number and name, by name.
  std::vector<std::pair<uint32_t, std::string>> employees();
  bool isAdministrator(const std::string& userId);
  void addUserEntry(const std::string& actingUser, const UserEntry& entry, const std::string& password);
  // Given `asRead` (the user as users() answered it when the window showed it), the user is saved
  // over the stored user only as it was read: one changed at another station since, its
  // administrator right included, is refused (std::invalid_argument) and nothing is written.
  void saveUser(const std::string& actingUser, const UserEntry& entry, const UserEntry* asRead = nullptr);
  // A user changes his own password by giving the old one; an administrator sets another's.
  void setPassword(const std::string& actingUser, const std::string& userId, const std::string& oldPassword,
                   const std::string& newPassword);

  // Whether the company has a chart of accounts; and, once per company, true the first time it is
  // asked while the company has none (the notice of what to set up first is given once).
  bool hasAccounts();
  bool firstStepsNoticeDue();
  // The first steps of setting up a company, read at once: which are done, in the order the main
  // window lists them (the company's address, the chart of accounts, a fiscal year, a checking
  // account's bank, vendors, and jobs: done without job cost), and the Company Settings they are
  // told by (Canadian taxes, job cost installed).
  struct FirstSteps {
    std::vector<bool> done;
    bool canadian = false, jobCost = true;
  };
  FirstSteps firstSteps();

  // Sets the suite globals the module reads for this company and user; settingsFolder holds the
  // user's own settings files.
  void setGlobals(const std::string& userId, const std::string& settingsFolder);

 private:
  std::string folder_;
  std::string server_;
  std::string schema_;
  std::unique_ptr<db::Database> db_;
  bool created_ = false;
};

// While it lives, how checks print (check forms, the check set-up of the accounts) and the company's
// own records the module reads (accounts, periods, jobs, ...: Setup menu) are the administrators' of
// `company` to change; once it has ended, nobody's.
class AdministratorRights {
 public:
  explicit AdministratorRights(Company& company);
  ~AdministratorRights();
  AdministratorRights(const AdministratorRights&) = delete;
  AdministratorRights& operator=(const AdministratorRights&) = delete;
};

// Registers the host's own files (logins) in the record store's dictionary; called by Company.
void declareHostFiles();

}  // namespace host
