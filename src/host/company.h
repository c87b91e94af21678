#pragma once
// A company: a folder holding the company's database and its settings files.
#include <functional>
#include <memory>
#include <string>

namespace db {
class Database;
}

namespace host {

// The first user of a new company: an administrator holding every right.
struct FirstUser {
  std::string userId, password, firstName, lastName;
};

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
