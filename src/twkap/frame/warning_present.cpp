// The standard warnings shown in the window layer's message box, with the calling thread's last
// file error from the record store.
#include "db/file.h"
#include "twkap/frame/standard_warning.h"
#include "ui/services.h"

namespace twkap {

int PresentWarningDefault(const WarningMessage& m) {
  return ui::message(m.text, m.title,
                     m.icon == WarningIcon::Question ? ui::Icon::Question : ui::Icon::Exclamation,
                     m.buttons, m.defaultButton);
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
