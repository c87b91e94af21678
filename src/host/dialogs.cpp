#include "dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "admin_windows.h"
#include "company.h"
#include "dialog_parts.h"
#include "password.h"
#include "report/mail.h"
#include "suite/windows/window_kits.h"
#include "twkap/shared/globals.h"
#include "twkap/frame/windows/furniture.h"
#include "twkap/windows/exports.h"

namespace host {

using namespace parts;

NewAdministratorDialog::NewAdministratorDialog(const QString& companyFolder, Create create, QWidget* parent)
    : QDialog(parent), create_(std::move(create)) {
  setWindowTitle("New Company");
  parts::helpKey(this, "new_company");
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

LoginDialog::LoginDialog(const QString& companyName, Check check, int tries, QWidget* parent, Why why)
    : QDialog(parent), check_(std::move(check)), why_(std::move(why)), left_(tries) {
  setWindowTitle("Log In");
  parts::helpKey(this, "log_in");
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
  const std::string why = why_ ? why_() : std::string();
  showMessage(message_, QString("%1 %2 %3 left.")
                            .arg(why.empty() ? QString("The user id or password is not correct.") : QString::fromStdString(why))
                            .arg(left_)
                            .arg(left_ == 1 ? "try" : "tries"));
  password_->setFocus();
}

RestoreDialog::RestoreDialog(const QString& message, const std::string& companyFolder, QWidget* parent)
    : QDialog(parent), folder_(companyFolder) {
  setWindowTitle("Company Cannot Be Opened");
  parts::helpKey(this, "company_cannot_be_opened");
  auto* layout = new QVBoxLayout(this);
  auto* reason = new QLabel(message);
  reason->setObjectName("reason");
  reason->setWordWrap(true);
  layout->addWidget(reason);
  list_ = new QListWidget;
  list_->setObjectName("backups");
  const auto backups = companyBackups(companyFolder);
  for (const auto& b : backups) {
    auto* item = new QListWidgetItem("Backup of " + QString::fromStdString(b.when), list_);
    item->setData(Qt::UserRole, QString::fromStdString(b.path));
  }
  if (!backups.empty()) {
    layout->addWidget(new QLabel("Choose the backup to restore:"));
    list_->setCurrentRow(0);
  }
  layout->addWidget(list_);
  list_->setVisible(!backups.empty());
  message_ = messageLabel();
  layout->addWidget(message_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
  if (!backups.empty()) {
    QPushButton* restore = buttons->addButton("Restore", QDialogButtonBox::AcceptRole);
    restore->setObjectName("restore");
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void RestoreDialog::accept() {
  QListWidgetItem* item = list_->currentItem();
  if (!item) {
    showMessage(message_, "Choose a backup to restore.");
    return;
  }
  const auto answer = QMessageBox::question(
      this, "Restore Company",
      item->text() + " will replace the company's database. Changes made since that backup are not in it. "
                     "The database it replaces is kept beside it. Restore?");
  if (answer != QMessageBox::Yes) return;
  try {
    restoreCompany(folder_, item->data(Qt::UserRole).toString().toStdString());
  } catch (const std::exception& e) {
    showMessage(message_, QString::fromStdString(e.what()));
    return;
  }
  QDialog::accept();
}

const char kFirstSteps[] =
    "This company has no ledger accounts yet. Set it up in this order:\n\n"
    "1. Company \u25b8 Company Settings: the company's name, address and defaults\n"
    "2. Setup \u25b8 Chart of Accounts: the ledger accounts, then the accounts of Company Settings\n"
    "3. Setup \u25b8 Fiscal Periods: a fiscal year\n"
    "4. Setup \u25b8 Checking Accounts: the checking account, its bank and, on Company Settings' Banking tab, "
    "the ACH originator\n"
    "5. Vendors (a subcontract on a job's budget line names its vendor)\n"
    "6. Setup \u25b8 Cost Codes and Jobs, when job cost is installed\n\n"
    "Help \u25b8 Contents, \"Setting up a company\", tells each step.";

// One Alt letter for each menu of the bar: a module menu whose letter an earlier menu has takes the
// first letter beginning one of its words that no menu has, else the first such letter of its caption.
namespace {
void distinctMnemonics(QMenuBar& bar) {
  auto letterOf = [](const QString& caption) {
    const int at = caption.indexOf('&');
    return at >= 0 && at + 1 < caption.size() ? caption.at(at + 1).toLower() : QChar();
  };
  QString all;
  for (QAction* a : bar.actions()) all += letterOf(a->text());
  QString seen;
  for (QAction* a : bar.actions()) {
    const QChar letter = letterOf(a->text());
    if (letter.isNull() || !seen.contains(letter)) {
      seen += letter;
      continue;
    }
    QString plain = a->text();
    plain.remove('&');
    int pick = -1;
    for (int pass = 0; pass < 2 && pick < 0; ++pass)
      for (int i = 0; i < plain.size() && pick < 0; ++i)
        if (plain.at(i).isLetter() && !all.contains(plain.at(i).toLower()) && (pass == 1 || i == 0 || plain.at(i - 1) == ' '))
          pick = i;
    if (pick < 0) continue;
    a->setText(plain.left(pick) + '&' + plain.mid(pick));
    all += plain.at(pick).toLower();
    seen += plain.at(pick).toLower();
  }
}
}  // namespace

void setSuiteWindowSettings() {
  suite::OpenMax = 1;
  suite::MaxHeight = 0;
}

void MainWindow::showTitle(const QString& companyName) {
  setWindowTitle("Tarnwick Accounts Payable - " + companyName);
}

MainWindow::MainWindow(const QString& companyName, const QString& userName, Company* company) : company_(company) {
  setObjectName("TwkMainWindow");
  showTitle(companyName);
  resize(900, 600);
  QMenu* file = menuBar()->addMenu("&File");
  if (company) {
    // The whole file read on request: a start reads only what does not grow with the file.
    file->addAction("&Check Company File...", this, [this, company] {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const Company::FileCheck checked = company->checkFile();
      QApplication::restoreOverrideCursor();
      const QString text = QString::fromStdString(checked.message);
      if (checked.sound) QMessageBox::information(this, "Check Company File", text);
      else QMessageBox::warning(this, "Check Company File", text);
    })->setObjectName("HostCheckFile");
    file->addSeparator();
  }
  file->addAction("E&xit", QKeySequence::Quit, this, &QWidget::close);
  if (company) {
    const std::string user = userName.toStdString();
    QMenu* admin = menuBar()->addMenu("Co&mpany");   // Alt+C is the Checks menu
    admin->addAction("Company &Settings...", this, [this, company, user] {
      CompanyWindow w(*company, user, this);
      if (w.exec() == QDialog::Accepted) {
        company->setGlobals(user, twkap::IniPath.str());
        showTitle(QString::fromStdString(company->name()));
        refreshCentre();
        statusBar()->showMessage(QString::fromStdString(company->name()) + "    User: " + QString::fromStdString(user));
      }
    })->setObjectName("HostCompanySettings");
    admin->addAction("&Options...", this, [this] { OptionsDialog(twkap::IniPath.str(), this).exec(); })
        ->setObjectName("HostOptions");
    admin->addAction("&Users...", this, [this, company, user] { UsersWindow(*company, user, this).exec(); })
        ->setObjectName("HostUsers");
    admin->addAction("Change &Password...", this, [this, company, user] {
      PasswordDialog(*company, user, this).exec();
    })->setObjectName("HostPassword");
    admin->addAction("&Mail Settings...", this, [this] {
      MailSettingsDialog(report::mail::defaultSettingsPath(), this).exec();
    })->setObjectName("HostMailSettings");
  }

  // The module gives its procedures menu by menu in its own order: menus appear as first met.
  std::map<std::string, QMenu*> groups;
  for (const auto& p : twkap::exportedProcedures()) {
    if (p.group.empty()) continue;   // called by other procedures by name, not from a menu
    QMenu*& menu = groups[p.group];
    if (!menu) menu = menuBar()->addMenu(QString::fromStdString(p.group));
    QAction* a = menu->addAction(QString::fromStdString(p.caption));
    a->setObjectName(QString::fromStdString(p.name));
    auto run = p.run;
    connect(a, &QAction::triggered, this, [this, run] {
      // the module's windows start in the main window's working area, below its menus
      const QPoint start = centre_->mapToGlobal(QPoint(0, 0));
      twkap::StartX = start.x();
      twkap::StartY = start.y();
      run();
      refreshCentre();   // the set-up done in that window (a chart of accounts) shows at once
    });
  }
  QMenu* help = menuBar()->addMenu("&Help");
  help->addAction("&Contents", QKeySequence(Qt::Key_F1), this, [this] {
    const std::string url = ui::helpUrl("html/TWK_Host.htm#main_window");
    if (!url.empty()) {
      ui::showHelp(url);
      return;
    }
    // said, never nothing: the book is built with the program (scripts/run.sh builds both)
    QMessageBox::information(this, "Help",
                             "The help book is not installed: twk.qhc and twk.qch are looked for in share/twk/help "
                             "beside the program's folder, or where TWK_HELP_BOOK names twk.qhc.");
  })->setObjectName("HostHelp");
  setProperty("twkHelpTopic", QString("html/TWK_Host.htm#main_window"));
  help->addAction("&About", this, [this] {
    QMessageBox::about(this, "About", "Tarnwick Accounts Payable and Purchase Orders");
  });
  distinctMnemonics(*menuBar());
  centre_ = new QLabel;
  centre_->setObjectName("centre");
  centre_->setWordWrap(true);
  centre_->setAlignment(Qt::AlignCenter);
  setCentralWidget(centre_);
  refreshCentre();
  statusBar()->showMessage(companyName + "    User: " + userName);
  // The user's options, read at the log-in, hold from the first window on: remembered entries are
  // offered (and kept) only when the user asked for them.
  if (company) twkap::TOGGLEEASYAUTOENTRYAP();
}

// A new company is told what to set up first, and where, until each step is done: each step done is
// marked so as it is.
void MainWindow::refreshCentre() {
  const Company::FirstSteps steps = company_ ? company_->firstSteps() : Company::FirstSteps();
  const std::vector<bool>& done = steps.done;
  if (std::all_of(done.begin(), done.end(), [](bool d) { return d; })) {
    centre_->setText("Choose a procedure from the menus.");
    return;
  }
  QStringList lines = QString::fromUtf8(kFirstSteps).split('\n');
  if (done[1]) lines[0] = "Set up the rest of this company in this order:";
  for (QString& line : lines) {
    // a Canadian company pays by cheque; transfers (and so the originator) only from an account at a US bank
    if (steps.canadian && line.startsWith("4. "))
      line = QString::fromUtf8("4. Setup \u25b8 Checking Accounts: the checking account and its bank (the ACH originator, on "
                               "Company Settings' Banking tab, only for transfers from an account at a US bank)");
    // without job cost a vendor is not named by a job's budget line
    if (!steps.jobCost && line.startsWith("5. ")) line = "5. Vendors";
  }
  size_t step = 0;
  for (QString& line : lines)
    if (!line.isEmpty() && line.at(0).isDigit() && step < done.size())
      if (done[step++]) line += "  \u2014 done";
  centre_->setText(lines.join('\n'));
}

}  // namespace host
