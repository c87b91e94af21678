#pragma once
// A company: a folder holding the company's database and its settings files.
#include <memory>
#include <string>
#include <vector>

namespace db {
class Database;
}

namespace host {

// The company's name, addresses and settings as the company window edits them: the Systems and
// Control records the module reads, and the host's own settings the suite hands the module.
struct CompanyDetails {
  std::string name, address1, address2, city, state, zip, phone, fax, fedTaxId;
  std::string attachmentFolder;
  bool checkDuplicateVendors = false;
  bool vendorChangeNotes = false;
  bool logUserActivity = false;  // user actions are written to the activity log
  bool audibleBeeps = false;
};

// One user as the users window shows it, with the rights the module tests.
struct UserEntry {
  std::string userId, firstName, lastName, email;
  bool administrator = false;  // may change the company's settings and the users
  bool changeVendors = false, postAPInvoices = false, backupBeforePosting = false, instantChecks = false,
       changePONumbers = false;
  std::string tabRights;  // one character per vendor-form tab, '0' hides that tab
};

class Company {
 public:
  // Opens the company in `folder`, creating the folder (owner-only) and a new company in it when
  // there is none. Throws std::runtime_error with a message for the user when it cannot.
  explicit Company(std::string folder);
  ~Company();
  Company(const Company&) = delete;
  Company& operator=(const Company&) = delete;

  const std::string& folder() const { return folder_; }
  std::string databasePath() const { return folder_ + "/company.db"; }
  db::Database& database() { return *db_; }

  std::string name();
  void setName(const std::string& name);
  bool isNew() const { return created_; }

  // Users and logins.
  bool hasUsers();
  // Adds a user with full rights (the first user of a new company); throws std::invalid_argument
  // for an unacceptable id or password.
  void addUser(const std::string& userId, const std::string& password, const std::string& firstName,
               const std::string& lastName);
  bool checkLogin(const std::string& userId, const std::string& password);

  // The company's details.  saveDetails checks the acting user is an administrator and the entries
  // are acceptable (std::invalid_argument with the message to show), then writes Systems, Control
  // and the host's settings in one transaction (std::runtime_error when a write fails).
  CompanyDetails details();
  void saveDetails(const std::string& actingUser, const CompanyDetails& details);

  // Users.  The writing calls check the acting user's right first; addUserEntry and setPassword
  // refuse unacceptable ids and passwords with std::invalid_argument.
  std::vector<UserEntry> users();
  bool isAdministrator(const std::string& userId);
  void addUserEntry(const std::string& actingUser, const UserEntry& entry, const std::string& password);
  void saveUser(const std::string& actingUser, const UserEntry& entry);
  // A user changes his own password by giving the old one; an administrator sets another's.
  void setPassword(const std::string& actingUser, const std::string& userId, const std::string& oldPassword,
                   const std::string& newPassword);

  // Sets the suite globals the module reads for this company and user; settingsFolder holds the
  // user's own settings files.
  void setGlobals(const std::string& userId, const std::string& settingsFolder);

 private:
  std::string folder_;
  std::unique_ptr<db::Database> db_;
  bool created_ = false;
};

// Registers the host's own files (logins) in the record store's dictionary; called by Company.
void declareHostFiles();

}  // namespace host
