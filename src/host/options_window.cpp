// Options: the logged-in user's own options, written where the module reads them.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "admin_windows.h"
#include "dialog_parts.h"
#include "twkap/frame/windows/furniture.h"
#include "user_options.h"

namespace host {

using namespace parts;

namespace {
// The box is made without a parent; the dialog becomes its owner when the box is added to the
// dialog's layout.
QCheckBox* box(const char* name, const char* caption, bool on) {
  auto* b = new QCheckBox(caption);
  b->setObjectName(name);
  b->setChecked(on);
  return b;
}
}  // namespace

// Shows the options as stored in the folder and keeps each input widget in a member, from which
// accept reads it back. Nothing is written before accept runs.
OptionsDialog::OptionsDialog(std::string settingsFolder, QWidget* parent)
    : QDialog(parent), folder_(std::move(settingsFolder)) {
  setObjectName("HostOptions");
  setWindowTitle("Options");
  parts::helpKey(this, "options");
  const UserOptions o = loadUserOptions(folder_);
  auto* top = new QVBoxLayout(this);
  top->addWidget(previewReports_ = box("previewReports", "Preview reports before printing", o.previewReports));
  top->addWidget(previewChecks_ = box("previewChecks", "Preview checks before printing", o.previewChecks));
  top->addWidget(printFromPreview_ = box("printFromPreview", "Print from the preview", o.printFromPreview));
  top->addWidget(remember_ = box("rememberEntries", "Remember entries and offer them again", o.rememberEntries));
  top->addWidget(keepPlaces_ = box("keepWindowPlaces", "Open windows where they were left, lists as they were laid out", o.keepWindowPlaces));
  top->addWidget(captionByName_ = box("captionByFileName", "Caption attachments by their file name", o.captionByFileName));
  top->addWidget(alternative_ = box("alternativeCustomCheck", "Use the alternative custom check layout", o.alternativeCustomCheck));
  auto* form = new QFormLayout;
  language_ = new QComboBox;
  language_->setObjectName("checkLanguage");
  // The second argument is the item's data, the value accept stores; the caption can change
  // without affecting saved options.
  language_->addItem("English", "English");
  language_->addItem("French", "French");
  // The index follows the order of the items added above. A stored language other than French
  // shows as English, and accepting the dialog then saves "English".
  language_->setCurrentIndex(o.checkLanguage == "French" ? 1 : 0);
  form->addRow("Check language:", language_);
  holdCase_ = new QComboBox;
  holdCase_->setObjectName("holdReasonCase");
  holdCase_->addItem("Capitalised", "CAP");
  holdCase_->addItem("Upper case", "UPR");
  holdCase_->addItem("As typed", "");
  // These indexes also depend on the order of the items. "UPR" selects 1, an empty value 2, and
  // anything else 0, so an unknown stored value becomes "CAP" once the dialog is accepted.
  holdCase_->setCurrentIndex(o.holdReasonCase == "UPR" ? 1 : o.holdReasonCase.empty() ? 2 : 0);
  form->addRow("Reasons for a hold:", holdCase_);
  top->addLayout(form);
  top->addWidget(message_ = messageLabel());
  top->addWidget(okCancel(this));
}

// Builds a fresh set of options from the widgets instead of changing the loaded one. A field added
// to UserOptions therefore needs its own line here, or its default is saved over the user's
// choice.
void OptionsDialog::accept() {
  UserOptions o;
  o.previewReports = previewReports_->isChecked();
  o.previewChecks = previewChecks_->isChecked();
  o.printFromPreview = printFromPreview_->isChecked();
  o.rememberEntries = remember_->isChecked();
  o.keepWindowPlaces = keepPlaces_->isChecked();
  o.captionByFileName = captionByName_->isChecked();
  o.alternativeCustomCheck = alternative_->isChecked();
  o.checkLanguage = language_->currentData().toString().toStdString();
  o.holdReasonCase = holdCase_->currentData().toString().toStdString();
  try {
    saveUserOptions(folder_, o);
  } catch (const std::exception& e) {
    // Leaves before QDialog::accept, so the window stays open with the user's choices and the
    // reason, and the running program keeps its old options.
    return showMessage(message_, QString::fromStdString(e.what()));
  }
  // Reached only after the save succeeded, so that options which could not be stored do not take
  // effect.
  applyUserOptions(o);
  twkap::TOGGLEEASYAUTOENTRYAP();   // remembered entries on or off from now on
  QDialog::accept();
}

}  // namespace host
