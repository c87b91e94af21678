// Procedures that other parts of the module provide; until they are in this build each says so.
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/shared/globals.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {
namespace {
void notYet() {
  ui::message("This function is not available yet.", "Not Available", ui::Icon::Information);
  GlobalResponse = ui::RequestCancelled;
}
}  // namespace

void UpdateAPDetail() { notYet(); }
void ReconcilePODetail() { notYet(); }
void EditSerialNo() { notYet(); }
}  // namespace twkap
