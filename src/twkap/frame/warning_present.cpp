// The standard warnings shown through the runtime's message presenter (the window layer installs its
// message box there), with the calling thread's last file error from the record store.
#include "db/file.h"
#include "twkap/frame/standard_warning.h"
#include "rt/errors.h"

namespace twkap {

int PresentWarningDefault(const WarningMessage& m) {
  rt::Message shown;
  shown.text = m.text;
  shown.title = m.title;
  shown.icon = m.icon == WarningIcon::Question ? rt::Icon::Question : rt::Icon::Exclamation;
  shown.buttons = m.buttons;
  shown.defaultButton = m.defaultButton;
  return rt::present(shown);
}

FileErrorState CurrentFileErrorDefault() {
  FileErrorState e;
  e.code = db::errorCode();
  e.text = db::errorText();
  e.driverCode = db::driverErrorCode();
  e.driverText = db::driverErrorText();
  return e;
}

}  // namespace twkap
