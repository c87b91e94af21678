/*
 * Builds the administration dialogs in code and moves data between their boxes and the company or
 * the mail settings file. Each dialog fills its boxes from stored values, gathers them again on
 * save, and runs the write through attempt(), which turns an exception into text in the dialog's
 * message label. In the users window, load() fills the list and show() puts one user into the
 * boxes and keeps the values as read; saveCurrent() compares the boxes with those, so show() must
 * have run for the user being saved. After a write that window loads again from the company.
 */
#include "admin_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "company.h"
#include "dialog_parts.h"
#include "report/mail.h"
#include "rt/picture.h"
#include "twkap/frame/windows/report_font_sizes.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace host {

using namespace parts;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// Trims both ends, so " Ann " becomes "Ann". Passwords are read straight from their boxes instead,
// because a space in them counts.
std::string s(const QLineEdit* e) { return e->text().trimmed().toStdString(); }

// The object name is how the box can be looked up from outside. The box has no parent yet; the
// layout it is put in gives it one, and with that an owner.
QCheckBox* namedBox(const char* name, const char* caption) {
  auto* b = new QCheckBox(caption);
  b->setObjectName(name);
  return b;
}

// Runs a write; answers true when it went through, otherwise shows the reason in `message`.
template <class F>
bool attempt(QLabel* message, F&& write) {
  // Success hides the label, so a caller with good news must call showMessage() after this
  // returns, not inside `write`. Only exceptions derived from std::exception are caught.
  try {
    write();
    message->hide();
    return true;
  } catch (const std::exception& e) {
    showMessage(message, q(e.what()));
    return false;
  }
}

}  // namespace

// ---- users -----------------------------------------------------------------------------------------

UsersWindow::UsersWindow(Company& company, std::string user, QWidget* parent)
    : QDialog(parent), company_(company), user_(std::move(user)) {
  setObjectName("HostUsersWindow");
  setWindowTitle("Users");
  parts::helpKey(this, "users");
  resize(900, 520);
  auto* top = new QHBoxLayout(this);
  list_ = new QTableWidget(0, 4);
  list_->setObjectName("users");
  list_->setHorizontalHeaderLabels({"User ID", "Name", "Administrator", "Locked"});
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // the list is as wide as its columns need, headers included, so nothing in it is cut
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  list_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
  top->addWidget(list_, 0);

  auto* right = new QVBoxLayout;
  // the user's names, login and employee; the rights; the look of the user's mail and reports
  auto* pages = new QTabWidget;
  pages->setObjectName("userPages");
  auto* userPage = new QWidget;
  auto* userBox = new QVBoxLayout(userPage);
  auto* form = new QFormLayout;
  form->addRow("User &ID:", id_ = userEdit(""));
  form->addRow("&First name:", first_ = namedEdit("firstName", 20));
  form->addRow("&Middle initial:", middleInitial_ = namedEdit("middleInitial", 1));
  middleInitial_->setMaximumWidth(40);
  form->addRow("&Last name:", last_ = namedEdit("lastName", 20));
  form->addRow("&E-mail:", email_ = namedEdit("email", 60));
  form->addRow("New &password:", password_ = passwordEdit("password"));
  form->addRow("&Confirm password:", confirm_ = passwordEdit("confirm"));
  employee_ = new QComboBox;
  employee_->setObjectName("employee");
  form->addRow("Linked emplo&yee:", employee_);
  userBox->addLayout(form);
  userBox->addWidget(managedJobsOnly_ = namedBox("managedJobsOnly", "Only the jobs the linked employee manages"));
  userBox->addWidget(managerNotice_ = namedBox("managerNotice", "Tell the user when a report keeps to those jobs"));
  userBox->addStretch();
  pages->addTab(userPage, "&User");
  auto* rightsPage = new QWidget;
  auto* rightsBox = new QVBoxLayout(rightsPage);
  // The vendor form's tabs, by their captions: a cleared box hides that tab from the user.
  auto* tabGroup = new QGroupBox("Vendor tabs shown");
  tabGroup->setObjectName("vendorTabs");
  auto* tabGrid = new QGridLayout(tabGroup);
  // tabs_ has its size written out in the header, while the loop below runs to kVendorTabs. If the
  // two differed, the loop would run past the array or leave null boxes that show() then uses, so
  // the build stops instead.
  static_assert(std::tuple_size_v<decltype(tabs_)> == twkap::kVendorTabs);
  for (int t = 0; t < twkap::kVendorTabs; ++t) {
    // The captions carry '&' as a shortcut mark. Left in, it would give these boxes shortcuts of
    // their own that could clash with the window's.
    tabs_[size_t(t)] = new QCheckBox(QString::fromUtf8(twkap::kVendorTabCaptions[t]).remove('&'));
    tabs_[size_t(t)]->setObjectName(QString("vendorTab%1").arg(t + 1));
    // Fills downwards, five boxes to a column: t = 7 goes to row 2, column 1.
    tabGrid->addWidget(tabs_[size_t(t)], t % 5, t / 5);
  }
  rightsBox->addWidget(tabGroup);
  auto* rightsGrid = new QGridLayout;
  int at = 0;
  // Places the boxes six to a column in the order of the calls, so the seventh (at = 6) starts
  // column 1 at row 0. It returns the box so that one line can both place it and set the member.
  auto right2 = [&](QCheckBox* box) {
    rightsGrid->addWidget(box, at % 6, at / 6);
    ++at;
    return box;
  };
  admin_ = right2(namedBox("administrator", "Administrator"));
  changeVendors_ = right2(namedBox("changeVendors", "May change vendors"));
  post_ = right2(namedBox("postAPInvoices", "May post payables invoices"));
  backup_ = right2(namedBox("backupBeforePosting", "Back up before posting"));
  instant_ = right2(namedBox("instantChecks", "May write instant checks"));
  poNumbers_ = right2(namedBox("changePONumbers", "May change PO numbers"));
  paySelection_ = right2(namedBox("paySelection", "May select invoices for payment"));
  voidChecks_ = right2(namedBox("voidChecks", "May void checks"));
  lienWaivers_ = right2(namedBox("lienWaivers", "May print lien waivers"));
  voidInvoices_ = right2(namedBox("voidInvoices", "May void invoices"));
  seeCheckingBalance_ = right2(namedBox("seeCheckingBalance", "May see the checking account's balance"));
  rightsBox->addLayout(rightsGrid);
  rightsBox->addStretch();
  pages->addTab(rightsPage, "&Rights");
  auto* mailPage = new QWidget;
  auto* mailForm = new QFormLayout(mailPage);
  emailText_ = new QPlainTextEdit;
  emailText_->setObjectName("emailText");
  // Tab would otherwise be typed into the text, and the keyboard could not move on to the next
  // entry with it.
  emailText_->setTabChangesFocus(true);
  emailSignature_ = new QPlainTextEdit;
  emailSignature_->setObjectName("emailSignature");
  emailSignature_->setTabChangesFocus(true);
  mailForm->addRow("E-mail &text:", emailText_);
  mailForm->addRow("E-mail si&gnature:", emailSignature_);
  reportFont_ = new QComboBox;
  reportFont_->setObjectName("reportFont");
  // Editable, so that show() can display a stored font that is not among this machine's families,
  // and a save then keeps it.
  reportFont_->setEditable(true);
  reportFont_->addItem("(standard)");
  for (const QString& family : QFontDatabase::families())   // a name the user's record can hold whole
    if (family.size() <= 20) reportFont_->addItem(family);
  reportFontSize_ = new QComboBox;
  reportFontSize_->setObjectName("reportFontSize");
  // The item's data, not its caption, is what gets stored: 0 stands for the standard size, and
  // checkUserEntry() lets 0 through beside the offered range.
  reportFontSize_->addItem("(standard)", 0);
  // the sizes every report prints whole at
  for (int size = twkap::kSmallestReportFontSize; size <= twkap::kLargestReportFontSize; ++size)
    reportFontSize_->addItem(QString::number(size), size);
  mailForm->addRow("Report f&ont:", reportFont_);
  mailForm->addRow("Report font si&ze:", reportFontSize_);
  pages->addTab(mailPage, "&Mail and Reports");
  right->addWidget(pages, 1);
  right->addWidget(message_ = messageLabel());
  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton("&New");
  add->setObjectName("new");
  auto* save = new QPushButton("&Save");
  save->setObjectName("save");
  auto* unlock = new QPushButton("&Unlock");
  unlock->setObjectName("unlock");
  auto* failures = new QPushButton("&Failed Logins...");
  failures->setObjectName("failedLogins");
  auto* close = new QPushButton("Close");
  buttons->addWidget(add);
  buttons->addWidget(save);
  buttons->addWidget(unlock);
  buttons->addWidget(failures);
  buttons->addStretch();
  buttons->addWidget(close);
  right->addLayout(buttons);
  top->addLayout(right, 1);
  connect(add, &QPushButton::clicked, this, [this] { newUser(); });
  connect(save, &QPushButton::clicked, this, [this] { saveCurrent(); });
  connect(unlock, &QPushButton::clicked, this, [this] { unlockCurrent(); });
  // The dialog reads the failures when it is constructed, so a new one is made for each click and
  // shows them as they are then.
  connect(failures, &QPushButton::clicked, this, [this] {
    LoginFailuresDialog d(company_, this);
    d.exec();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // The row is -1 when the table has no current cell. The users are fetched again rather than
  // remembered from load(), so the boxes get the entry as it is at this moment. An id no longer on
  // file matches nothing and leaves the boxes as they were.
  connect(list_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (row < 0) return;
    const std::string id = list_->item(row, 0)->text().toStdString();
    for (const UserEntry& e : company_.users())
      if (e.userId == id) show(e);
  });
  load();
  // Shown after load() so that the window opens filled for everyone. It is a notice only: no box
  // or button is disabled here, and the write calls carry user_ along as the one who asks.
  if (!company_.isAdministrator(user_)) showMessage(message_, "Only an administrator may change users.");
}

void UsersWindow::load(const std::string& keep) {
  // The employees must be in place before show() below looks the linked one up by id. Clearing
  // also drops a "(not on file)" item that an earlier show() added.
  employee_->clear();
  // Id 0 means no link: show() finds this item for it, saveCurrent() reads 0 back from it, and
  // checkUserEntry() looks up no employee for it.
  employee_->addItem("(none)", 0u);
  for (const auto& [id, name] : company_.employees()) employee_->addItem(q(name + "  (" + std::to_string(id) + ")"), id);
  const auto users = company_.users();
  const QSignalBlocker quiet(list_);   // the user is shown below, once, as the file has it
  list_->setRowCount(int(users.size()));
  // Starts at the first user; the loop moves it to `keep` when that id is in the list. The
  // comparison is exact, which is why the callers pass the id in capitals, as they gave it to the
  // company.
  int row = users.empty() ? -1 : 0;
  for (int r = 0; r < int(users.size()); ++r) {
    const UserEntry& e = users[size_t(r)];
    list_->setItem(r, 0, new QTableWidgetItem(q(e.userId)));
    list_->setItem(r, 1, new QTableWidgetItem(q(e.firstName + " " + e.lastName).trimmed()));
    list_->setItem(r, 2, new QTableWidgetItem(e.administrator ? "Yes" : ""));
    list_->setItem(r, 3, new QTableWidgetItem(e.locked ? "Yes" : ""));
    if (!keep.empty() && e.userId == keep) row = r;
  }
  // With no users there is nothing to show, and the boxes stay as they were.
  if (row < 0) return;
  list_->setCurrentCell(row, 0);
  show(users[size_t(row)]);
}

void UsersWindow::show(const UserEntry& e) {
  // The whole entry is kept, because saveCurrent() hands it to saveUser() beside the changed one.
  read_ = e;
  id_->setText(q(e.userId));
  // A read-only id also marks the shown user as an existing one. saveCurrent() and unlockCurrent()
  // decide by it, so newUser() has to make the box writable again after calling this.
  id_->setReadOnly(true);
  first_->setText(q(e.firstName));
  middleInitial_->setText(q(e.middleInitial));
  emailText_->setPlainText(q(e.emailText));
  emailSignature_->setPlainText(q(e.emailSignature));
  // An empty font name is the standard font, which is item 0 of the list.
  if (e.reportFont.empty()) reportFont_->setCurrentIndex(0);
  else reportFont_->setCurrentText(q(e.reportFont));
  int size = reportFontSize_->findData(e.reportFontSize);
  if (size < 0) {   // a size put in before the window offered sizes: shown, so a save keeps it
    reportFontSize_->addItem(QString::number(e.reportFontSize), e.reportFontSize);
    size = reportFontSize_->count() - 1;
  }
  reportFontSize_->setCurrentIndex(size);
  last_->setText(q(e.lastName));
  email_->setText(q(e.email));
  // For instance "110" hides the third tab and shows the other nine, the last seven because they
  // have no character. The text is kept as read, since the boxes alone cannot tell "110" from its
  // ten-character form.
  tabRights_ = e.tabRights;
  for (size_t t = 0; t < tabs_.size(); ++t)   // a tab with no character of its own is shown
    tabs_[t]->setChecked(t >= e.tabRights.size() || e.tabRights[t] != '0');
  // A password typed for one user must not be saved to the next one shown. For an existing user an
  // empty box means that the password stays.
  password_->clear();
  confirm_->clear();
  admin_->setChecked(e.administrator);
  changeVendors_->setChecked(e.changeVendors);
  post_->setChecked(e.postAPInvoices);
  backup_->setChecked(e.backupBeforePosting);
  instant_->setChecked(e.instantChecks);
  poNumbers_->setChecked(e.changePONumbers);
  paySelection_->setChecked(e.paySelection);
  voidChecks_->setChecked(e.voidChecks);
  lienWaivers_->setChecked(e.lienWaivers);
  voidInvoices_->setChecked(e.voidInvoices);
  seeCheckingBalance_->setChecked(e.seeCheckingBalance);
  int at = employee_->findData(e.employeeId);
  if (at < 0) {   // an employee since deleted: shown, so that a save keeps the link or takes it off knowingly
    employee_->addItem(q("employee " + std::to_string(e.employeeId) + " (not on file)"), e.employeeId);
    at = employee_->count() - 1;
  }
  employee_->setCurrentIndex(at);
  // Only two of these characters have a box here. The rest must come back unchanged from a save,
  // so the whole text is kept.
  options_ = e.options;
  // Positions count from 0, so 11 is the twelfth character. Here '0' ticks the box, while in the
  // next one '1' does. A text too short to hold the character leaves the box clear, except for a
  // new user, recognised by the blank id, who starts with this box ticked.
  managedJobsOnly_->setChecked(e.userId.empty() || (e.options.size() > 11 && e.options[11] == '0'));
  managerNotice_->setChecked(e.options.size() > 12 && e.options[12] == '1');
}

// Passes a blank entry through show(), so that the values kept as read are reset along with the
// boxes. Otherwise the new user would inherit the option and tab characters of the one shown
// before.
void UsersWindow::newUser() {
  list_->clearSelection();
  UserEntry fresh;
  fresh.backupBeforePosting = true;   // a new user's postings are preceded by a backup unless unticked
  show(fresh);
  id_->setReadOnly(false);
  id_->setFocus();
}

// Gathers a complete entry from the boxes and writes nothing until the two passwords agree. A
// refusal leaves the boxes as typed, ready to be corrected.
void UsersWindow::saveCurrent() {
  UserEntry e;
  // Ids are kept in capitals: "ab" is saved as "AB", and load() is later asked for that same form.
  e.userId = id_->text().trimmed().toUpper().toStdString();
  e.firstName = s(first_);
  e.lastName = s(last_);
  e.middleInitial = s(middleInitial_);
  // std::toupper is undefined for negative values other than EOF, which a plain char can hold,
  // hence the unsigned parameter.
  std::transform(e.middleInitial.begin(), e.middleInitial.end(), e.middleInitial.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  e.emailText = emailText_->toPlainText().trimmed().toStdString();
  e.emailSignature = emailSignature_->toPlainText().trimmed().toStdString();
  const QString font = reportFont_->currentText().trimmed();
  // The caption of the first item is not a font name; it is stored as an empty name, which show()
  // turns back into that item.
  e.reportFont = font == reportFont_->itemText(0) ? std::string() : font.toStdString();
  e.reportFontSize = reportFontSize_->currentData().toInt();
  e.email = s(email_);
  // the characters as read while every box says what they said: a save with nothing changed
  // changes nothing
  e.tabRights = tabRights_;
  // Uses the same reading of the characters as show(), with a missing one counting as shown. The
  // first box that differs is enough to write all ten anew: "110" with the fifth tab also cleared
  // becomes "1101011111".
  for (size_t t = 0; t < tabs_.size(); ++t)
    if (tabs_[t]->isChecked() != (t >= tabRights_.size() || tabRights_[t] != '0')) {
      e.tabRights.clear();
      for (QCheckBox* tab : tabs_) e.tabRights += tab->isChecked() ? '1' : '0';
      break;
    }
  e.administrator = admin_->isChecked();
  e.changeVendors = changeVendors_->isChecked();
  e.postAPInvoices = post_->isChecked();
  e.backupBeforePosting = backup_->isChecked();
  e.instantChecks = instant_->isChecked();
  e.changePONumbers = poNumbers_->isChecked();
  e.paySelection = paySelection_->isChecked();
  e.voidChecks = voidChecks_->isChecked();
  e.lienWaivers = lienWaivers_->isChecked();
  e.voidInvoices = voidInvoices_->isChecked();
  e.seeCheckingBalance = seeCheckingBalance_->isChecked();
  e.employeeId = employee_->currentData().toUInt();
  e.options = options_;
  const bool wasKept = options_.size() > 11 && options_[11] == '0';
  const bool wasTold = options_.size() > 12 && options_[12] == '1';
  // Rewritten only when one of the two boxes was changed or the user is new; otherwise a short or
  // unusual text goes back just as it was read.
  if (managedJobsOnly_->isChecked() != wasKept || managerNotice_->isChecked() != wasTold || !id_->isReadOnly()) {
    // Padding with spaces makes positions 11 and 12 exist. A new user with the first box ticked
    // and the second clear gets eleven spaces followed by "00".
    if (e.options.size() < 13) e.options.resize(13, ' ');
    e.options[11] = managedJobsOnly_->isChecked() ? '0' : '1';
    e.options[12] = managerNotice_->isChecked() ? '1' : '0';
  }
  const std::string password = password_->text().toStdString();
  // Checked before the write, so that a mistyped password does not leave the other changes saved
  // without it.
  if (password_->text() != confirm_->text()) return showMessage(message_, "The two passwords are not the same.");
  const bool isNew = !id_->isReadOnly();
  const bool ok = attempt(message_, [&] {
    if (isNew) {
      company_.addUserEntry(user_, e, password);
    } else {
      // An existing user takes two calls, the entry first and then the password, and the second is
      // made only when one was typed. A new user's password goes along with the entry.
      company_.saveUser(user_, e, &read_);
      if (!password.empty()) company_.setPassword(user_, e.userId, "", password);
    }
  });
  if (!ok) return;
  // This also renews the values kept as read, so a second save is compared with what the first one
  // stored.
  load(e.userId);   // the user as saved: the employee, the font and the boxes as the file has them
  showMessage(message_, q("The user " + e.userId + " is saved."));
}

void UsersWindow::unlockCurrent() {
  const std::string id = id_->text().trimmed().toUpper().toStdString();
  // While a new user is being typed in, the id box is writable and there is nobody on file to
  // unlock.
  if (id.empty() || !id_->isReadOnly()) return showMessage(message_, "Choose the user to unlock in the list.");
  if (!attempt(message_, [&] { company_.unlockUser(user_, id); })) return;
  // Brings the Locked column up to date. The boxes are filled from the file too, so changes typed
  // but not saved are replaced.
  load(id);
  showMessage(message_, q("The user " + id + " may log in again."));
}

// ---- failed logins ---------------------------------------------------------------------------------

LoginFailuresDialog::LoginFailuresDialog(Company& company, QWidget* parent) : QDialog(parent) {
  setObjectName("HostLoginFailures");
  setWindowTitle("Failed Logins");
  parts::helpKey(this, "login_failures");
  resize(720, 420);
  auto* v = new QVBoxLayout(this);
  auto* list = new QTableWidget(0, 5);
  list->setObjectName("failures");
  list->setHorizontalHeaderLabels({"User ID", "Date", "Time", "Workstation", "Database login"});
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->horizontalHeader()->setStretchLastSection(true);
  // Read once, and shown in the order the company returns them; nothing is sorted here.
  const auto failures = company.loginFailures();
  list->setRowCount(int(failures.size()));
  for (int r = 0; r < int(failures.size()); ++r) {
    const LoginFailure& f = failures[size_t(r)];
    list->setItem(r, 0, new QTableWidgetItem(q(f.userId)));
    // The date and time are stored as numbers. They go to the formatter as digits, together with
    // the picture that gives their written form.
    list->setItem(r, 1, new QTableWidgetItem(q(rt::formatPicture(std::to_string(f.date), "@d17"))));
    list->setItem(r, 2, new QTableWidgetItem(q(rt::formatPicture(std::to_string(f.time), "@t4"))));
    list->setItem(r, 3, new QTableWidgetItem(q(f.station)));
    list->setItem(r, 4, new QTableWidgetItem(q(f.login)));
  }
  // Has to follow the filling, because the widths are measured from the cells.
  list->resizeColumnsToContents();
  v->addWidget(list, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* close = new QPushButton("Close");
  close->setObjectName("close");
  buttons->addWidget(close);
  v->addLayout(buttons);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- password --------------------------------------------------------------------------------------

PasswordDialog::PasswordDialog(Company& company, std::string user, QWidget* parent)
    : QDialog(parent), company_(company), user_(std::move(user)) {
  setObjectName("HostPasswordDialog");
  setWindowTitle("Change Password");
  parts::helpKey(this, "change_password");
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow("&Old password:", old_ = passwordEdit("old"));
  form->addRow("&New password:", new_ = passwordEdit("password"));
  form->addRow("&Confirm password:", confirm_ = passwordEdit("confirm"));
  top->addLayout(form);
  top->addWidget(message_ = messageLabel());
  top->addWidget(okCancel(this));
}

void PasswordDialog::accept() {
  if (new_->text() != confirm_->text()) return showMessage(message_, "The two passwords are not the same.");
  // The user is passed twice, as the one who asks and as the one whose password changes; the users
  // window passes two ids that may differ. The dialog closes only when the company accepts the
  // change.
  if (attempt(message_, [&] {
        company_.setPassword(user_, user_, old_->text().toStdString(), new_->text().toStdString());
      }))
    QDialog::accept();
  // After a refusal the old password must be typed again, while the new one stays in its boxes.
  // Two new passwords that differ return before this line and leave all three as typed.
  old_->clear();
}

// ---- mail ------------------------------------------------------------------------------------------

MailSettingsDialog::MailSettingsDialog(std::string path, QWidget* parent) : QDialog(parent), path_(std::move(path)) {
  setObjectName("HostMailSettings");
  setWindowTitle("Mail Settings");
  parts::helpKey(this, "mail_settings");
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow("Mail &server:", server_ = namedEdit("server", 250));
  port_ = new QSpinBox;
  port_->setObjectName("port");
  // The range of usable TCP ports. The spin box also pulls a stored value outside it to the nearer
  // end.
  port_->setRange(1, 65535);
  form->addRow("P&ort:", port_);
  tls_ = new QComboBox;
  tls_->setObjectName("tls");
  // The position in this list is what the constructor and accept() translate to and from the Tls
  // values, so a change of order must be made in all three places.
  tls_->addItems({"STARTTLS", "SSL/TLS", "None"});
  form->addRow("&Encryption:", tls_);
  form->addRow("Sender &address:", from_ = namedEdit("from", 250));
  form->addRow("Sender &name:", fromName_ = namedEdit("fromName", 100));
  form->addRow("&User:", user_ = namedEdit("user", 250));
  form->addRow("&Password:", password_ = passwordEdit("password"));
  top->addLayout(form);
  auto* where = new QLabel("Kept with your own settings, readable by you alone.");
  where->setObjectName("where");
  where->setWordWrap(true);
  top->addWidget(where);
  top->addWidget(message_ = messageLabel());
  top->addWidget(okCancel(this));

  report::mail::Settings st;
  try {
    // If this throws, `st` keeps the defaults of Settings and the boxes below show those. Errors
    // of other types are not caught here and leave the constructor.
    st = report::mail::loadSettings(path_);
  } catch (const report::mail::Error& e) {
    // No settings yet is the usual case; a file that is refused says why.
    if (QFile::exists(q(path_))) showMessage(message_, q(e.what()));
  }
  server_->setText(q(st.server));
  port_->setValue(st.port);
  tls_->setCurrentIndex(st.tls == report::mail::Tls::StartTls ? 0 : st.tls == report::mail::Tls::Implicit ? 1 : 2);
  from_->setText(q(st.from));
  fromName_->setText(q(st.fromName));
  user_->setText(q(st.user));
  // Put back in its box so that a save after changing only, say, the port keeps the password.
  password_->setText(q(st.password));
}

void MailSettingsDialog::accept() {
  report::mail::Settings st;
  st.server = s(server_);
  st.port = port_->value();
  st.tls = tls_->currentIndex() == 0   ? report::mail::Tls::StartTls
           : tls_->currentIndex() == 1 ? report::mail::Tls::Implicit
                                       : report::mail::Tls::None;
  st.from = s(from_);
  st.fromName = s(fromName_);
  st.user = s(user_);
  st.password = password_->text().toStdString();
  // The server name is the one entry checked here. Whatever saveSettings() refuses arrives as an
  // exception, and the dialog then stays open with the reason.
  if (st.server.empty()) return showMessage(message_, "Enter the mail server.");
  if (attempt(message_, [&] { report::mail::saveSettings(path_, st); })) QDialog::accept();
}

}  // namespace host
