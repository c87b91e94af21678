#include "dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <map>

#include "admin_windows.h"
#include "company.h"
#include "dialog_parts.h"
#include "password.h"
#include "report/mail.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"

namespace host {

using namespace parts;

NewAdministratorDialog::NewAdministratorDialog(const QString& companyFolder, Create create, QWidget* parent)
    : QDialog(parent), create_(std::move(create)) {
  setWindowTitle("New Company");
  auto* top = new QVBoxLayout(this);
  auto* intro = new QLabel("This company has no users yet. Choose the administrator's user id and "
                           "password.\nCompany folder: " + companyFolder);
  intro->setWordWrap(true);
  top->addWidget(intro);
  auto* form = new QFormLayout;
  user_ = userEdit("ADM");
  password_ = passwordEdit("password");
  confirm_ = passwordEdit("confirm");
  form->addRow("&User ID:", user_);
  form->addRow("&Password:", password_);
  form->addRow("&Confirm password:", confirm_);
  top->addLayout(form);
  top->addWidget(message_ = messageLabel());
  top->addWidget(okCancel(this));
  password_->setFocus();
}

std::string NewAdministratorDialog::userId() const { return user_->text().trimmed().toUpper().toStdString(); }
std::string NewAdministratorDialog::password() const { return password_->text().toStdString(); }

void NewAdministratorDialog::accept() {
  if (userId().empty()) return showMessage(message_, "Enter a user id.");
  if (password_->text() != confirm_->text())
    return showMessage(message_, "The two passwords are not the same.");
  if (auto problem = checkNewPassword(password()); !problem.empty())
    return showMessage(message_, QString::fromStdString(problem));
  if (create_) {
    if (auto refused = create_(userId(), password()); !refused.empty())
      return showMessage(message_, QString::fromStdString(refused));
  }
  QDialog::accept();
}

LoginDialog::LoginDialog(const QString& companyName, Check check, int tries, QWidget* parent)
    : QDialog(parent), check_(std::move(check)), left_(tries) {
  setWindowTitle("Log In");
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel(companyName));
  auto* form = new QFormLayout;
  user_ = userEdit("");
  password_ = passwordEdit("password");
  form->addRow("&User ID:", user_);
  form->addRow("&Password:", password_);
  top->addLayout(form);
  top->addWidget(message_ = messageLabel());
  top->addWidget(okCancel(this));
  user_->setFocus();
}

std::string LoginDialog::userId() const { return user_->text().trimmed().toUpper().toStdString(); }

void LoginDialog::accept() {
  if (check_(userId(), password_->text().toStdString())) return QDialog::accept();
  --left_;
  password_->clear();
  if (left_ <= 0) {
    QMessageBox::critical(this, "Log In", "Too many failed attempts. The program will close.");
    return QDialog::reject();
  }
  showMessage(message_, QString("The user id or password is not correct. %1 %2 left.")
                            .arg(left_)
                            .arg(left_ == 1 ? "try" : "tries"));
  password_->setFocus();
}

void MainWindow::showTitle(const QString& companyName) {
  setWindowTitle("Tarnwick Accounts Payable - " + companyName);
}

MainWindow::MainWindow(const QString& companyName, const QString& userName, Company* company) {
  setObjectName("TwkMainWindow");
  showTitle(companyName);
  resize(900, 600);
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("E&xit", QKeySequence::Quit, this, &QWidget::close);
  if (company) {
    const std::string user = userName.toStdString();
    QMenu* admin = menuBar()->addMenu("&Company");
    admin->addAction("Company &Settings...", this, [this, company, user] {
      CompanyWindow w(*company, user, this);
      if (w.exec() == QDialog::Accepted) {
        company->setGlobals(user, twkap::IniPath.str());
        showTitle(QString::fromStdString(company->name()));
        statusBar()->showMessage(QString::fromStdString(company->name()) + "    User: " + QString::fromStdString(user));
      }
    })->setObjectName("HostCompanySettings");
    admin->addAction("&Users...", this, [this, company, user] { UsersWindow(*company, user, this).exec(); })
        ->setObjectName("HostUsers");
    admin->addAction("Change &Password...", this, [this, company, user] {
      PasswordDialog(*company, user, this).exec();
    })->setObjectName("HostPassword");
    admin->addAction("&Mail Settings...", this, [this] {
      MailSettingsDialog(report::mail::defaultSettingsPath(), this).exec();
    })->setObjectName("HostMailSettings");
  }

  std::map<std::string, QMenu*> groups;
  for (const auto& p : twkap::exportedProcedures()) {
    QMenu*& menu = groups[p.group];
    if (!menu) menu = menuBar()->addMenu(QString::fromStdString(p.group));
    QAction* a = menu->addAction(QString::fromStdString(p.caption));
    a->setObjectName(QString::fromStdString(p.name));
    auto run = p.run;
    connect(a, &QAction::triggered, this, [run] { run(); });
  }
  QMenu* help = menuBar()->addMenu("&Help");
  help->addAction("&About", this, [this] {
    QMessageBox::about(this, "About", "Tarnwick Accounts Payable and Purchase Orders");
  });
  auto* centre = new QLabel("Choose a procedure from the menus.");
  centre->setAlignment(Qt::AlignCenter);
  setCentralWidget(centre);
  statusBar()->showMessage(companyName + "    User: " + userName);
}

}  // namespace host
