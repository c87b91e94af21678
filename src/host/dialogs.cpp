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

#include "password.h"
#include "twkap/windows/exports.h"

namespace host {

namespace {
QLabel* messageLabel() {
  auto* l = new QLabel;
  l->setObjectName("message");
  l->setStyleSheet("color: #b00020;");
  l->setWordWrap(true);
  l->hide();
  return l;
}

QLineEdit* userEdit(const QString& text) {
  auto* e = new QLineEdit(text);
  e->setObjectName("user");
  e->setMaxLength(3);
  return e;
}

QLineEdit* passwordEdit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setEchoMode(QLineEdit::Password);
  return e;
}

QDialogButtonBox* okCancel(QDialog* d) {
  auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return b;
}

void showMessage(QLabel* label, const QString& text) {
  label->setText(text);
  label->show();
}
}  // namespace

NewAdministratorDialog::NewAdministratorDialog(const QString& companyFolder, QWidget* parent)
    : QDialog(parent) {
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

MainWindow::MainWindow(const QString& companyName, const QString& userName) {
  setObjectName("TwkMainWindow");
  setWindowTitle("Tarnwick Accounts Payable - " + companyName);
  resize(900, 600);
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("E&xit", QKeySequence::Quit, this, &QWidget::close);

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
