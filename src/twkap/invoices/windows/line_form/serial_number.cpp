// The serial number of a serialized item on "Invoice Line Item Detail" (typed for a purchase, picked
// from the stock for a return), and "Inserting a Serial Number".
#include "twkap/invoices/line_flags.h"
#include "twkap/invoices/serial_rules.h"
#include "twkap/invoices/windows/line_form/line_form.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"

namespace twkap {
namespace line_form {

void LineForm::wireSerial() {
  onAccepted("?SerialList", [this] {
    if (win["?SerialList"].hidden()) return;
    serialNo_ = picked_;
    win["?SerialNumber"].display();   // OK takes the number from the entry: it holds the one picked
  });
  onAccepted("?SerialNumber", [this] {
    const rt::Decimal q = line_.Quantity;
    if (line_.SerialID && q != rt::Decimal(1) && q != rt::Decimal(-1)) {
      prompts_.beep();
      prompts_.tell("Quantity must be '1' for Serialized Inventory.", "Invalid Quantity");
      line_.SerialID = 0;
      select("?SerialNumber");
    }
  });
}

void LineForm::serialLayout() {
  const bool s = serialized();
  const bool pick = s && rt::Decimal(line_.Quantity) == rt::Decimal(-1);
  win["?SerialRow"].hide(!s);
  win["?SerialList"].hide(!pick);
  win["?SerialNumber"].hide(!s || pick);
  if (pick) {
    std::vector<std::string> numbers;
    for (const auto& st : inv::stockSerials(line_.ItemID.str())) numbers.push_back(st.serialNo);
    win["?SerialList"].items(numbers);
  }
  if (!s) {
    serialNo_.clear();
    line_.SerialID = 0;
  }
}

}  // namespace line_form

namespace {

// "Inserting a Serial Number": one serial number, kept between runs; Cancel leaves it blank.
class SerialDialog : public ModuleWindow<ui::WindowManager> {
 public:
  SerialDialog() : ModuleWindow("Inserting a Serial Number", "EditSerialNo") {
    number_ = LineFlags().ModSerialNo.str();
    win.entry("?ModSerialNo", "Serial Number", ui::use(number_, "@s40")).upper();
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?OK", [this] {
      LineFlags().ModSerialNo = number_;
      close(ui::RequestCompleted);
    });
    onAccepted("?Cancel", [this] {
      LineFlags().ModSerialNo = "";
      close(ui::RequestCancelled);
    });
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    if (l == ui::Level::Benign) Open();
    return l;
  }

 private:
  std::string number_;
};

}  // namespace

void EditSerialNo() {
  takeRequest();
  SerialDialog d;
  giveResponse(d.Run());
}

// Other modules and the host open the dialog by its procedure name; it is on no menu.
TWKAP_EXPORT("", 0, "Serial Number", EditSerialNo);

}  // namespace twkap
