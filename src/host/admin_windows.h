#pragma once
// The host's administration windows: the company's name, addresses and settings, the users with
// their rights and passwords, and the user's mail settings for e-mailed reports.
#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace host {

class Company;
struct UserEntry;

// Company name, addresses and settings.  Save writes through Company::saveDetails, which checks
// the user's right; a refusal keeps the window open with its message.
class CompanyWindow : public QDialog {
 public:
  CompanyWindow(Company& company, std::string user, QWidget* parent = nullptr);
  void accept() override;

 private:
  Company& company_;
  std::string user_;
  QLineEdit *name_, *address1_, *address2_, *city_, *state_, *zip_, *phone_, *fax_, *fedTaxId_, *attachments_;
  QCheckBox *duplicates_, *changeNotes_, *logActivity_, *beeps_;
  QComboBox* advisePosting_;
  QLabel* message_;
};

// The users: a list, and for the highlighted user the names, rights and a new password.
class UsersWindow : public QDialog {
 public:
  UsersWindow(Company& company, std::string user, QWidget* parent = nullptr);
  void saveCurrent();  // "Save": the highlighted user, or a new one when the id is new
  void newUser();      // "New": clears the entries for a new user
  void unlockCurrent();  // "Unlock": the highlighted user, locked by failed logins, may log in again

 private:
  void load();
  void show(const UserEntry& e);
  Company& company_;
  std::string user_;
  QTableWidget* list_;
  QLineEdit *id_, *first_, *last_, *email_, *password_, *confirm_;
  std::array<QCheckBox*, 10> tabs_{};  // the vendor form's tabs the user sees, one box a tab
  QCheckBox *admin_, *changeVendors_, *post_, *backup_, *instant_, *poNumbers_, *paySelection_, *voidChecks_,
      *lienWaivers_, *voidInvoices_, *seeCheckingBalance_;
  QLabel* message_;
};

// The failed logins, newest first: the user id typed, when, the workstation and the database login.
class LoginFailuresDialog : public QDialog {
 public:
  LoginFailuresDialog(Company& company, QWidget* parent = nullptr);
};

// The logged-in user's own password: the old one and the new one twice.
class PasswordDialog : public QDialog {
 public:
  PasswordDialog(Company& company, std::string user, QWidget* parent = nullptr);
  void accept() override;

 private:
  Company& company_;
  std::string user_;
  QLineEdit *old_, *new_, *confirm_;
  QLabel* message_;
};

// The mail server a report's e-mail goes through, kept in the user's settings file (mode 0600).
class MailSettingsDialog : public QDialog {
 public:
  explicit MailSettingsDialog(std::string path, QWidget* parent = nullptr);
  void accept() override;

 private:
  std::string path_;
  QLineEdit *server_, *from_, *fromName_, *user_, *password_;
  QSpinBox* port_;
  QComboBox* tls_;
  QLabel* message_;
};

}  // namespace host
