#pragma once
// A company: a folder holding the company's database and its settings files.
#include <memory>
#include <string>

namespace db {
class Database;
}

namespace host {

class Company {
 public:
  // Opens the company in `folder`, creating the folder (owner-only) and a new company in it when
  // there is none. Throws std::runtime_error with a message for the user when it cannot.
  // With `server` (a libpq connection setting), the company's records live on that PostgreSQL
  // server and the folder keeps only the settings files.
  explicit Company(std::string folder, std::string server = {});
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
  std::string server_;
  std::unique_ptr<db::Database> db_;
  bool created_ = false;
};

// Registers the host's own files (logins) in the record store's dictionary; called by Company.
void declareHostFiles();

}  // namespace host
