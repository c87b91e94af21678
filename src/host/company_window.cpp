// Company Settings: the company's whole set-up on tabs, every entry of company_setup.h made from its
// kind, checked and saved through Company::saveSetup on OK.
#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <tuple>

#include "admin_windows.h"
#include "company.h"
#include "db/dictionary.h"
#include "dialog_parts.h"
#include "rt/text.h"
#include "twkap/checks/check_setup.h"
#include "ui/form.h"
#include "ui/services.h"

namespace host {

using namespace parts;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QString label(const SettingEntry& e) {
  const QString c = q(e.caption);
  return c.endsWith('?') ? c : c + ":";
}

// Rows of one tab in two columns, the first column taking the first half.
struct TabColumns {
  QFormLayout* left;
  QFormLayout* right;
};

TabColumns twoColumns(QWidget* page) {
  auto* row = new QHBoxLayout(page);
  TabColumns c{new QFormLayout, new QFormLayout};
  row->addLayout(c.left, 1);
  row->addSpacing(16);
  row->addLayout(c.right, 1);
  return c;
}

}  // namespace

CompanyWindow::CompanyWindow(Company& company, std::string user, QWidget* parent)
    : QDialog(parent), company_(company), user_(std::move(user)), opened_(company.setup()) {
  setObjectName("HostCompanyWindow");
  setWindowTitle("Company Settings");
  parts::helpKey(this, "company_settings");
  auto* top = new QVBoxLayout(this);
  tabs_ = new QTabWidget;
  tabs_->setObjectName("tabs");
  top->addWidget(tabs_);
  std::map<std::string, TabColumns> pages;
  std::map<std::string, int> count, placed;
  for (const SettingEntry& e : companySetupEntries()) ++count[e.tab];
  for (const std::string& tab : companySetupTabs()) {
    auto* page = new QWidget;
    page->setObjectName(q("tab" + tab));
    pages[tab] = twoColumns(page);
    tabs_->addTab(page, q(tab));
  }
  for (const SettingEntry& e : companySetupEntries()) {
    const TabColumns& c = pages[e.tab];
    QFormLayout* form = placed[e.tab]++ < (count[e.tab] + 1) / 2 ? c.left : c.right;
    const std::string& value = opened_[e.field];
    QWidget* w = nullptr;
    switch (e.kind) {
      case SettingKind::Flag:
      case SettingKind::NotFlag: {
        auto* b = new QCheckBox(q(e.caption));
        const bool set = value != "0" && !value.empty();
        b->setChecked(e.kind == SettingKind::Flag ? set : !set);
        form->addRow(b);
        w = b;
        break;
      }
      case SettingKind::Choice: {
        auto* box = new QComboBox;
        for (const auto& [stored, shown] : settingChoices(e)) box->addItem(q(shown), q(stored));
        const int at = box->findData(q(rt::clip(value)));
        box->setCurrentIndex(at < 0 ? 0 : at);
        form->addRow(label(e), box);
        w = box;
        break;
      }
      default: {
        auto* line = new QLineEdit(q(value));
        // a text longer than its field is refused on OK, saying how long it may be, never cut as typed
        form->addRow(label(e), line);
        w = line;
        break;
      }
    }
    w->setObjectName(e.field);
    entries_[e.field] = w;
  }

  // Beside the settings record: the host's own settings of the company.
  QFormLayout* company1 = pages["Company"].right;
  advisePosting_ = new QComboBox;
  advisePosting_->setObjectName("advisePosting");
  advisePosting_->addItems({"0 - Do not advise", "1 - Advise other users", "2 - Advise and ask for their clearance"});
  advisePosting_->setCurrentIndex(opened_.advisePosting);
  company1->addRow("Advise Other &Users Before Posting:", advisePosting_);
  company1->addRow("Report footer:", footer_ = namedEdit("reportFooter", 100));
  footer_->setText(q(opened_.reportFooter));
  company1->addRow(logActivity_ = new QCheckBox("Keep a log of user activity"));
  logActivity_->setObjectName("logUserActivity");
  logActivity_->setChecked(opened_.logUserActivity);
  company1->addRow(beeps_ = new QCheckBox("Sound a beep with warnings"));
  beeps_->setObjectName("audibleBeeps");
  beeps_->setChecked(opened_.audibleBeeps);

  // Job cost: the lengths of a job id and of a cost code's digits.
  QFormLayout* job = pages["Job Cost"].right;
  auto spin = [](const char* name, int value) {
    auto* s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(1, 10);
    s->setValue(value);
    return s;
  };
  job->addRow("Job id length:", jobIdLength_ = spin("jobIdLength", opened_.jobIdLength));
  job->addRow("Cost code length:", costCodeLength_ = spin("costCodeLength", opened_.costCodeLength));

  // Canada: the PST rate of each province.
  pst_ = new QTableWidget(int(opened_.pstRates.size()), 2);
  pst_->setObjectName("pstRates");
  pst_->setHorizontalHeaderLabels({"Province", "PST Rate %"});
  pst_->verticalHeader()->hide();
  int row = 0;
  for (const auto& [province, percent] : opened_.pstRates) {
    auto* p = new QTableWidgetItem(q(province));
    p->setFlags(p->flags() & ~Qt::ItemIsEditable);
    pst_->setItem(row, 0, p);
    pst_->setItem(row++, 1, new QTableWidgetItem(q(percent)));
  }
  pst_->resizeColumnsToContents();
  pst_->horizontalHeader()->setStretchLastSection(true);
  // What job cost posts where: an entry whose account is blank here would go to Missing Accounts.
  auto* jobAccounts = new QLabel(
      "Job cost needs the Default job account (job lines, subcontract billings and backcharges to a job) and "
      "Retention payable (retention held and released). An entry whose account is blank here goes to the "
      "Missing Accounts account: posting lists such entries and asks first.");
  jobAccounts->setObjectName("jobCostAccounts");
  jobAccounts->setWordWrap(true);
  pages["Ledger Accounts"].left->addRow(jobAccounts);

  // A Canadian company's address is a province and a postal code.
  auto addressWords = [this, pages] {
    auto* canada = qobject_cast<QCheckBox*>(entries_["CanadaMode"]);
    const bool ca = canada && canada->isChecked();
    const QFormLayout* form = pages.at("Company").left;
    for (const auto& [field, us, ca_] : {std::tuple{"State", "State:", "Province:"}, {"Zip", "Zip:", "Postal code:"}})
      if (auto* l = qobject_cast<QLabel*>(form->labelForField(entries_[field]))) l->setText(ca ? ca_ : us);
    // and its tax number the Business Number, whose nine digits are kept
    for (const QFormLayout* column : {pages.at("Company").left, pages.at("Company").right})
      if (auto* l = qobject_cast<QLabel*>(column->labelForField(entries_["FedTaxID"]))) l->setText(ca ? "Business Number:" : "Federal tax id:");
    entries_["FedTaxID"]->setToolTip(ca ? "The nine digits of the Business Number; typed whole (123456789RT0001), its nine digits are kept"
                                        : "");
  };
  addressWords();
  if (auto* canada = qobject_cast<QCheckBox*>(entries_["CanadaMode"])) connect(canada, &QCheckBox::toggled, this, addressWords);

  // A company without job cost keeps no retention, job or work-in-progress accounts: their rows
  // show only while job cost is installed (what they hold is kept).
  auto jobCostAccounts = [this, pages, jobAccounts] {
    auto* installed = qobject_cast<QCheckBox*>(entries_["NoJobCost"]);
    const bool on = !installed || installed->isChecked();
    const TabColumns& accounts = pages.at("Ledger Accounts");
    for (const char* field : {"RetentionPayableAccount", "RetentionReceivableAccount", "DefaultJobAccount", "WIPLaborAccount",
                              "WIPMaterialAccount", "WIPSubcontractAccount", "WIPEquipmentAccount", "WIPGeneralAccount",
                              "WIPBurdenAccount", "WIPIncomeAccount"})
      for (QFormLayout* column : {accounts.left, accounts.right})
        if (column->indexOf(entries_[field]) >= 0) column->setRowVisible(entries_[field], on);
    accounts.left->setRowVisible(jobAccounts, on);
  };
  jobCostAccounts();
  if (auto* installed = qobject_cast<QCheckBox*>(entries_["NoJobCost"])) connect(installed, &QCheckBox::toggled, this, jobCostAccounts);

  pages["Canada"].right->addRow(pst_);

  // Check printing: the logo, and where the check format is set.
  QFormLayout* checks = pages["Check Printing"].right;
  checks->addRow("Logo picture file:", logo_ = namedEdit("logoFile", 250));
  logo_->setText(q(opened_.logoFile));
  // how the purchase order prints the logo beside the company's name and address
  logoLayout_ = new QComboBox;
  logoLayout_->setObjectName("logoLayout");
  for (const auto& [text, code] : {std::pair{"Logo above the company's name and address", ""},
                                   {"Logo at the left, name and address beside it", "C"},
                                   {"Logo without the company's name and address", "L"},
                                   {"Neither logo nor name and address", "B"},
                                   {"No logo", "N"}})
    logoLayout_->addItem(text, QString(code));
  logoLayout_->setCurrentIndex(std::max(0, logoLayout_->findData(q(opened_.logoLayout))));
  checks->addRow("Logo on purchase orders:", logoLayout_);
  logoSize_ = new QSpinBox;
  logoSize_->setObjectName("logoSize");
  logoSize_->setRange(50, 250);
  logoSize_->setSuffix(" %");
  logoSize_->setValue(opened_.logoSize);
  checks->addRow("Logo size:", logoSize_);
  auto* where = new QLabel(q(twkap::checks::checkFormatsInWords() + " Each is set on Setup, Checking Accounts."));
  where->setObjectName("checkFormat");
  where->setWordWrap(true);
  checks->addRow(where);

  top->addWidget(message_ = messageLabel());
  top->addWidget(okCancel(this));
  if (!company_.isAdministrator(user_)) showMessage(message_, "Only an administrator may change the company's settings.");
  shown_ = entered();
}

void CompanyWindow::reject() {
  if (entered() != shown_ && !ui::mayDiscardChanges("company setup", "Company Settings")) return;
  QDialog::reject();
}

CompanySetup CompanyWindow::entered() const {
  CompanySetup s = opened_;
  for (const SettingEntry& e : companySetupEntries()) {
    QWidget* w = entries_.at(e.field);
    if (auto* b = qobject_cast<QCheckBox*>(w))
      s[e.field].assign(1, (e.kind == SettingKind::Flag) == b->isChecked() ? '1' : '0');
    else if (auto* c = qobject_cast<QComboBox*>(w))
      s[e.field] = c->currentData().toString().toStdString();
    else if (auto* l = qobject_cast<QLineEdit*>(w))
      s[e.field] = l->text().trimmed().toStdString();
  }
  s.advisePosting = advisePosting_->currentIndex();
  s.reportFooter = footer_->text().trimmed().toStdString();
  s.logUserActivity = logActivity_->isChecked();
  s.audibleBeeps = beeps_->isChecked();
  s.jobIdLength = jobIdLength_->value();
  s.costCodeLength = costCodeLength_->value();
  for (int r = 0; r < pst_->rowCount(); ++r)
    s.pstRates[pst_->item(r, 0)->text().toStdString()] = pst_->item(r, 1)->text().trimmed().toStdString();
  s.logoFile = logo_->text().trimmed().toStdString();
  s.logoLayout = logoLayout_->currentData().toString().toStdString();
  s.logoSize = logoSize_->value();
  return s;
}

void CompanyWindow::accept() {
  // A Canadian company's Business Number typed whole is longer than the settings keep: its nine
  // digits are saved in its place, and the user is told so once it is saved.
  auto* canada = qobject_cast<QCheckBox*>(entries_["CanadaMode"]);
  auto* taxId = qobject_cast<QLineEdit*>(entries_["FedTaxID"]);
  const std::string typed = taxId ? taxId->text().trimmed().toStdString() : std::string();
  std::string kept;
  if (canada && canada->isChecked() && taxId && rt::charCount(typed) > 9)
    if (const std::string digits = businessNumberDigits(typed); !digits.empty()) {
      taxId->setText(q(digits));
      kept = "The Business Number " + typed + " is kept as its nine digits, " + digits +
             ": its program account (such as RT0001) is not kept in the company's settings.";
    }
  const CompanySetup s = entered();
  try {
    company_.saveSetup(user_, s, opened_);
  } catch (const std::exception& e) {
    showMessage(message_, q(kept.empty() ? std::string(e.what()) : kept + " " + e.what()));
    // the tab of the entry the message names comes to the front
    for (int t = 0; t < tabs_->count(); ++t)
      if (q(e.what()).contains("(" + tabs_->tabText(t) + " tab")) tabs_->setCurrentIndex(t);
    return;
  }
  if (!kept.empty()) ui::message(kept, "Company Settings", ui::Icon::Information);
  QDialog::accept();
}

}  // namespace host
