#pragma once
// The host's administration windows: the company's set-up, the user's own options, the users with
// their rights and passwords, and the user's mail settings for e-mailed reports.
#include <QDialog>

#include <array>
#include <map>
#include <string>

#include "company.h"
#include "company_setup.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace host {

class Company;
struct UserEntry;

// Company Settings: the company's whole set-up on tabs (company_setup.h). OK writes through
// Company::saveSetup, which checks the user's right and every entry; a refusal keeps the window
// open with its message and the tab of the entry it names in front.
class CompanyWindow : public QDialog {
 public:
  CompanyWindow(Company& company, std::string user, QWidget* parent = nullptr);
  void accept() override;
  // Cancel, Escape and the close box: typed changes are dropped only when the user says so.
  void reject() override;

 private:
  CompanySetup entered() const;
  Company& company_;
  std::string user_;
  CompanySetup opened_;
  CompanySetup shown_;   // the entries as the window first showed them
  std::map<std::string, QWidget*> entries_;  // by the settings field each one writes
  QTabWidget* tabs_;
  QComboBox* advisePosting_;
  QLineEdit *footer_, *logo_;
  QCheckBox *logActivity_, *beeps_;
  QSpinBox *jobIdLength_, *costCodeLength_;
  QComboBox* logoLayout_;   // the logo's layout code on purchase orders
  QSpinBox* logoSize_;      // its size in percent
  QTableWidget* pst_;
  QLabel* message_;
};

// The user's own options (user_options.h), kept in the user's settings folder: the preview,
// remembered entries, the language of the checks and the like.
class OptionsDialog : public QDialog {
 public:
  explicit OptionsDialog(std::string settingsFolder, QWidget* parent = nullptr);
  void accept() override;

 private:
  std::string folder_;
  QCheckBox *previewReports_, *previewChecks_, *printFromPreview_, *remember_, *keepPlaces_, *captionByName_, *alternative_;
  QComboBox *language_, *holdCase_;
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
  // Refills the list and the employees and shows `keep` as it is on file (the first user when it is
  // not in the list).
  void load(const std::string& keep = {});
  void show(const UserEntry& e);
  Company& company_;
  std::string user_;
  QTableWidget* list_;
  QLineEdit *id_, *first_, *middleInitial_, *last_, *email_, *password_, *confirm_;
  QPlainTextEdit *emailText_, *emailSignature_;   // the user's e-mailed reports' text and signature
  QComboBox *reportFont_, *reportFontSize_;       // the reports' font and size: first item "(standard)"
  std::array<QCheckBox*, 10> tabs_{};  // the vendor form's tabs the user sees, one box a tab
  QCheckBox *admin_, *changeVendors_, *post_, *backup_, *instant_, *poNumbers_, *paySelection_, *voidChecks_,
      *lienWaivers_, *voidInvoices_, *seeCheckingBalance_;
  QComboBox* employee_;        // the linked employee: none, or one of the company's employees
  QCheckBox* managedJobsOnly_;  // the 12th option character: '0' checked, '1' cleared
  QCheckBox* managerNotice_;    // the 13th option character: '1' checked
  std::string options_;        // the shown user's option characters as read
  std::string tabRights_;      // the shown user's tab characters as read
  UserEntry read_;             // the shown user as read: a save goes over the user only as it was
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
