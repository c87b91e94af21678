// The on-screen 1099 previews the vendor form opens: a drawing of the year's form whose boxes the
// user allocates by hand.
#include "twkap/form1099/windows/form1099_windows.h"

#include <algorithm>
#include <memory>

#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/form1099/filing_file.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/form1099/page_file.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/shared/company_settings.h"

namespace twkap {
namespace {

using form1099::Form;
using form1099::MOD;
using vendor_ui::shown;

// ---- on-screen previews ---------------------------------------------------------------------------

class PreviewWindow : public ModuleWindow<ui::WindowManager> {
 public:
  // Lays out the controls only; the payer and recipient texts are filled in Init and read through
  // the lambdas when shown. APH and APV must already hold the history row and the vendor here,
  // because APH.Year decides which boxes, captions and list choices are created.
  PreviewWindow(Form form, int request)
      : ModuleWindow(form == Form::Nec ? "Previewing 1099-NEC" : form == Form::Int ? "Previewing 1099-INT" : "Previewing 1099-MISC",
                     form == Form::Nec ? "Preview1099Nec" : form == Form::Int ? "Preview1099Int" : "Preview1099Misc"),
        form_(form), request_(request) {
    const std::string name = form == Form::Nec ? "1099-NEC" : form == Form::Int ? "1099-INT" : "1099-MISC";
    const bool nec = form == Form::Nec;
    win.row();
    win.group("?PayerGroup", "");
    win.prompt("?PayerCaption", "PAYER\u2019S name, street address, city or town, state or province,\ncountry, ZIP or foreign postal code, and telephone no.");
    win.string("?Payer", shown([this] { return lines(0, 5, payer_); })).width(140);
    win.row();
    win.prompt("?PayerTinCaption", nec ? "PAYER'S TIN" : "PAYER'S Federal\nidentification number");
    win.string("?PayerTin", shown([this] { return payerTin_; }));
    win.prompt("?RecipientTinCaption", nec ? "RECIPIENT'S TIN" : "RECIPIENT'S\nidentification number");
    win.string("?RecipientTin", shown([] { return rt::clip(APV.FederalID.str()); }));
    win.end();
    win.end();
    win.group("?RecipientGroup", "");
    win.prompt("?RecipientNameCaption", "RECIPIENT'S name");
    win.string("?RecipientName", shown([this] { return lines(0, 2, recipient_); })).width(140);
    win.prompt("?StreetCaption", "Street address (including apt. no.)");
    win.string("?RecipientStreet", shown([this] { return lines(2, 4, recipient_); })).width(140);
    win.prompt("?CityCaption", nec ? "City or town, state or province, country, and ZIP\nor foreign postal code" : "City, state and ZIP code");
    win.string("?RecipientCity", shown([this] { return recipient_[4]; })).width(140);
    win.row();   // on one line, so that the window fits a laptop's screen with its title bar and a panel
    win.prompt("?AccountCaption", "Account number (see instructions)");
    win.string("?Account", shown([] { return rt::clip(APV.CustomerAccount.str()); }));
    win.end();
    win.end();
    win.end();
    win.group("?FormGroup", "Form  " + name);
    win.row();
    win.prompt("?Heading", nec ? "Nonemployee Compensation" : form == Form::Int ? "Interest Income" : "Miscellaneous Income");
    win.string("?APH:Year", shown([] { return std::to_string(APH.Year); }));
    if (form != Form::Nec) {
      win.entry("?APH:Amount", "Total Amount Paid to\nVendor This Year", ui::use(APH.Amount, "@n-21.2")).width(70);
      // the boxes of the year's form that may take the whole amount
      std::vector<std::string> offered;
      // Box 7 is in neither list, since it is a check mark on the 1099-MISC and a country text on
      // the 1099-INT. The 1099-MISC's box 13 is not offered from 2025 on: a 2024 row offers it, a
      // 2025 row does not.
      for (const auto& b : form == Form::Int ? kIntBoxes : kMiscBoxes)
        if (!(form == Form::Misc && b == "13" && APH.Year >= 2025)) offered.push_back(b);
      win.dropList("?BoxList", "Box", ui::use(boxChoice_, "@s3")).items(offered);
    }
    win.end();
    if (form != Form::Nec) {
      // side by side, so that the window fits a laptop's screen with its title bar and a panel
      win.option("?LOC:CustomAllocation", "", ui::use(custom_, "@s1"));
      win.row();
      win.radio("?Full", "Report full amount in box", "0");
      win.radio("?ByHand", "Allocate to multiple boxes by hand", "1");
      win.end();
      win.end();
    }
    win.end();
    win.panel("?Boxes");
    win.row();
    int n = 0;
    // Two boxes go on a row: the open row is closed and a new one begun before the third, fifth
    // and later odd boxes. A 1099-NEC for 2025 thus shows boxes 1 and 3 side by side and box 4
    // below them.
    for (const auto& [box, caption] : boxes()) {
      if (n && n % 2 == 0) {
        win.end();
        win.row();
      }
      ++n;
      // The special boxes are tested before the general case, which would otherwise bind them as
      // money entries. Both forms use number 7 differently, so the form is tested along with the
      // box.
      if (form == Form::Misc && box == 11)
        win.prompt("?Bare1", caption);   // the 2020 form's box 11 holds nothing this program keeps
      else if (form == Form::Misc && box == 7)
        win.check("?APH:Box7", caption, ui::use(box7_, "@n1"));
      else if (form == Form::Int && box == 7)
        win.entry("?APH:Box7String", caption, ui::use(APH.Box7String));
      else
        win.entry("?APH:Box" + std::to_string(box), caption, ui::use(*field(box), "@n-21.2")).width(60);
    }
    win.end();
    // the boxes of the paper form that this window does not fill
    const std::vector<std::string> bare = nec ? (APH.Year >= 2025 ? std::vector<std::string>{"2"} : std::vector<std::string>{"2", "3"})
                                        : form == Form::Int
                                            ? std::vector<std::string>{"Payer's RTN (optional)", "12 Tax-exempt bond CUSIP no.", "13 State",
                                                                       "14 State identification no."}
                                            : std::vector<std::string>{};
    if (!bare.empty()) {
      win.row();
      for (size_t i = 0; i < bare.size(); ++i) win.prompt("?Bare" + std::to_string(i + 1), bare[i]);
      win.end();
    }
    win.end();
    if (form != Form::Int) {
      win.group("?State", "State");
      win.row();
      // The 1099-NEC numbers its state boxes 5, 6 and 7, but they are stored in the same Box16,
      // Box17 and Box18 fields as those of the 1099-MISC. Only the caption changes with the form.
      win.entry("?APH:Box16a", (form == Form::Nec ? "5" : "16") + std::string(" State tax\nwithheld"), ui::use(APH.Box16a, "@n-21.2")).width(60);
      win.entry("?APH:Box17a", (form == Form::Nec ? "6" : "17") + std::string(" State/Payer's\nstate no."), ui::use(APH.Box17a, "@s20")).width(80);
      win.entry("?APH:Box18a", (form == Form::Nec ? "7" : "18") + std::string(" State\nincome"), ui::use(APH.Box18a, "@n-21.2")).width(60);
      win.end();
      win.row();
      win.entry("?APH:Box16b", "", ui::use(APH.Box16b, "@n-21.2")).width(60);
      win.entry("?APH:Box17b", "", ui::use(APH.Box17b, "@s20")).width(80);
      win.entry("?APH:Box18b", "", ui::use(APH.Box18b, "@n-21.2")).width(60);
      win.end();
      win.end();
    }
    win.row();
    win.prompt("?FormName", "Form  " + name);
    win.stretch();
    win.buttons();
    win.button("?OK", "&OK");
    win.button("?Cancel", "&Cancel");
    win.button("?Help", "&Help");
    win.end();
    win.end();
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?OK", [this] { ok(); });
    onAccepted("?Full", [this] { allocation(false); });
    onAccepted("?ByHand", [this] { allocation(true); });
    // The option's value must be read from the screen into custom_ first, because allocation() is
    // told the mode from it. The two radio handlers pass the mode themselves.
    onAccepted("?LOC:CustomAllocation", [this] {
      win["?LOC:CustomAllocation"].update();
      allocation(custom_ == "1");
    });
    onAccepted("?BoxList", [this] { boxChosen(); });
    onNewSelection("?BoxList", [this] { boxChosen(); });
  }
  ui::Level Init() override {
    const SystemsRecord sys = readCompanySettings();
    // The positions matter: the constructor shows these five lines as one block, and an empty
    // second address line still takes up its line there.
    payer_ = {rt::clip(sys.CompanyName.str()), rt::clip(sys.Address1.str()), rt::clip(sys.Address2.str()),
              rt::clip(sys.City.str()) + ", " + rt::clip(sys.State.str()) + "  " + rt::clip(sys.Zip.str()),
              rt::clip(sys.Phone.str())};
    payerTin_ = rt::clip(sys.FedTaxID.str());
    const std::string name = form1099::reversedName(APV.VendorName.str());
    // The constructor picks lines by index: 0 and 1 are the name, 2 and 3 the street, 4 the city.
    // Without a DBA name the second line stays empty rather than being left out, so that the
    // street does not move up into the name. A vendor stored as "Smith;John" is shown as "John
    // Smith".
    recipient_ = {APV.DBA ? rt::clip(APV.DBAName.str()) : name, APV.DBA ? "dba " + name : "", rt::clip(APV.Address.str()),
                  rt::clip(APV.Address2.str()),
                  rt::clip(APV.City.str()) + ", " + rt::clip(APV.State.str()) + "  " + rt::clip(APV.Zip.str())};
    // On the 1099-MISC box 7 is edited as a check mark, so a stored amount other than zero counts
    // as checked. ok() turns the mark back into 1 or 0 in APH.Box7.
    box7_ = APH.Box7.value().isZero() ? 0 : 1;
    const ui::Level l = ModuleWindow::Init();
    if (form_ == Form::Nec) {
      // The 1099-NEC has no box list and no hand allocation here: box 1 takes the year's whole
      // amount each time the window opens, replacing what was stored in it.
      APH.Box1 = APH.Amount.value();
    } else {
      // Box 99 opens the window in hand mode with an empty box choice. Another value, such as 3,
      // opens it in single-box mode with "3" chosen, and the stored boxes are then rearranged to
      // match. These changes are in the APH buffer; this window saves them only through ok() on a
      // change request.
      custom_ = APV.Print1099Box == form1099::kHandAllocated ? "1" : "0";
      boxChoice_ = APV.Print1099Box == form1099::kHandAllocated ? "" : std::to_string(APV.Print1099Box);
      if (custom_ == "0") fullAmount();
      allocation(custom_ == "1");
    }
    // This has to follow allocation(), which enables and disables the box entries, so that viewing
    // has the last word on each control.
    if (request_ == ui::ViewRecord) {
      // to look at: every entry, the state boxes included, reads only and no choice can be made
      for (const auto& c : win.controls()) {
        switch (c->kind()) {
          case ui::Kind::Entry:
          case ui::Kind::Text:
          case ui::Kind::Spin: c->readOnly(); break;
          case ui::Kind::Check:
          case ui::Kind::Option:
          case ui::Kind::Radio:
          case ui::Kind::DropList:
          case ui::Kind::DropCombo: c->disable(); break;
          default: break;
        }
      }
    }
    win.displayAll();
    return l;
  }
  // Stays RequestCancelled unless a change request was saved, so closing a viewed form also
  // answers cancelled.
  int response() const { return response_; }
  // Lines from..to-1 of a block, one under the other.
  static std::string lines(size_t from, size_t to, const std::array<std::string, 5>& block) {
    std::string out;
    for (size_t i = from; i < to; ++i) out += (i > from ? "\n" : "") + block[i];
    return out;
  }

 private:
  inline static const std::vector<std::string> kIntBoxes = {"1", "2", "3", "4", "5", "6", "8", "9", "10", "11"};
  inline static const std::vector<std::string> kMiscBoxes = {"1", "2", "3", "4", "5", "6", "8", "9", "10", "12", "13", "14"};

  // The number and caption of each box to draw, in layout order. The number also picks the APH
  // field behind the entry, through field(). For the 1099-NEC box 3 becomes an entry from 2025 on;
  // for earlier years the constructor shows it as a bare number instead.
  std::vector<std::pair<int, std::string>> boxes() const {
    switch (form_) {
      case Form::Nec:
        if (APH.Year >= 2025)
          return {{1, "1 Nonemployee compensation"}, {3, "3 Excess golden parachute\npayments"}, {4, "4 Federal income tax withheld"}};
        return {{1, "1 Nonemployee compensation"}, {4, "4 Federal income tax withheld"}};
      case Form::Int:
        return {{1, "1 Interest income"}, {2, "2 Early withdrawal penalty"}, {3, "3 Interest on U.S. Savings Bonds\nand Treas. obligations"},
                {4, "4 Federal income tax\nwithheld"}, {5, "5 Investment expenses"}, {6, "6 Foreign tax paid"},
                {7, "7 Foreign country or\nU.S. possession"}, {8, "8 Tax-exempt interest"}, {9, "9 Specified private activity\nbond interest"},
                {10, "10 Market discount"}, {11, "11 Bond premium"}};
      default:
        return {{1, "1 Rents"}, {2, "2 Royalties"}, {3, "3 Other income"}, {4, "4 Federal income tax withheld"},
                {5, "5 Fishing boat proceeds"}, {6, "6 Medical and health\ncare pmts"},
                {7, "7 Payer made direct sales of $5,000 or more of\nconsumer products to a buyer (recipient) for resale"},
                {8, "8 Substitute payments in lieu of\ndividends or interest"}, {9, "9 Crop Insurance proceeds"},
                {10, "10 Gross proceeds paid to an\nattorney"}, {11, "11"}, {12, "12 Section 409A deferrals"},
                {13, "13 Excess golden parachute\npayments"}, {14, "14 Nonqualified deferred\ncompensation"}};
    }
  }
  // Boxes the member sums and zeroes, and the boxes the year's amount may go to: the money boxes
  // of the form and year, as the printed form and the filing file report them.
  std::vector<int> amountBoxes() const { return form1099::amountBoxes(form_, APH.Year); }
  bool places(int box) const { return form1099::formPlacesBox(form_, APH.Year, box); }
  // Points into the APH buffer, so writing through the result changes the row being edited. The
  // index is not checked: it must be 0 to 14, and 0 gives a null pointer that must not be written
  // through. Callers pass numbers from boxes() or amountBoxes(), or test them with places() first.
  rt::Dec<11, 2>* field(int box) {
    rt::Dec<11, 2>* f[] = {nullptr, &APH.Box1, &APH.Box2, &APH.Box3, &APH.Box4, &APH.Box5, &APH.Box6, &APH.Box7,
                           &APH.Box8, &APH.Box9, &APH.Box10, &APH.Box11, &APH.Box12, &APH.Box13, &APH.Box14};
    return f[box];
  }
  // The whole amount in the chosen box, as the printed form and the filing file report it: every other
  // box that would report a part of the payments 0, what is no part of them (the withholding ...) as
  // it stands.
  void fullAmount() {
    // Clearing comes before placing, since the chosen box is usually among those cleared. With
    // 5,000.00 for the year, box 1 chosen on a 1099-MISC and 300.00 withheld in box 4, box 1 ends
    // at 5,000.00, box 4 keeps 300.00 and the other amount boxes are 0. When the form does not
    // take the vendor's box, no box receives the amount.
    for (int b : amountBoxes())
      if (!form1099::keptBox(form_, APH.Year, b)) *field(b) = rt::Decimal();
    if (places(APV.Print1099Box)) *field(APV.Print1099Box) = APH.Amount.value();
    win.displayAll();
  }
  // Switches between one box and hand allocation. Going to hand allocation leaves the amounts as
  // they stand for the user to divide; going back runs fullAmount(), which overwrites what was
  // typed except in the kept boxes.
  void allocation(bool byHand) {
    custom_ = byHand ? "1" : "0";
    if (auto* c = win.find("?BoxList")) c->disable(byHand || request_ == ui::ViewRecord);
    // By hand, the amount boxes are open. With one box chosen only the kept boxes are, such as the
    // withholding, and not even those when the box is itself the chosen one, as its amount then
    // comes from the year's total. A view request closes them in both modes.
    for (int b : amountBoxes())
      if (auto* c = win.find("?APH:Box" + std::to_string(b)))
        c->disable(request_ == ui::ViewRecord || !(byHand || (form1099::keptBox(form_, APH.Year, b) && b != APV.Print1099Box)));
    if (!byHand) fullAmount();
  }
  // Runs both when the list is accepted and when its selection moves. A second run with the same
  // choice finds `before` equal to the new box, so it clears nothing and merely places the amount
  // again. The amount entry is read too, because fullAmount() places APH.Amount and the user may
  // just have typed a new one.
  void boxChosen() {
    win["?BoxList"].update();
    win["?APH:Amount"].update();
    const int before = APV.Print1099Box;
    APV.Print1099Box = uint8_t(std::atoi(boxChoice_.c_str()));
    // a box kept beside the amount that held the whole amount as the box chosen before gives it up
    if (before != APV.Print1099Box && places(before) && form1099::keptBox(form_, APH.Year, before)) *field(before) = rt::Decimal();
    allocation(false);
  }
  void ok() {
    if (request_ == ui::ViewRecord) {   // looked at: nothing is taken, not even the box chosen
      post(ui::Event::CloseWindow);
      return;
    }
    win.updateAll();
    // Only the 1099-MISC edits box 7 as a check mark; for the other forms box7_ means nothing and
    // the stored amount is put back unchanged.
    APH.Box7 = form_ == Form::Misc ? rt::Decimal(box7_) : APH.Box7.value();
    if (form_ != Form::Nec && custom_ == "1") {
      // the same sum the print run, the options list and the filing file check the allocation by
      APVendorRecord byHand = APV.rec();
      byHand.Print1099 = uint8_t(form_);
      byHand.Print1099Box = form1099::kHandAllocated;
      if (form1099::handAllocationGap(byHand, APH.rec(), APH.Year)) {
        ui::message(form_ == Form::Int ? "Please make sure the total of boxes 1-11 is equal|to the amount at the top of the window."
                                       : "Please make sure the total of all the boxes is equal|to the amount at the top of the window.",
                    "Figure Mismatch", ui::Icon::Exclamation);
        return;
      }
      // Set in the APV buffer only; the save below is handed the APH row and not the vendor.
      APV.Print1099Box = form1099::kHandAllocated;
    }
    if (request_ == ui::ChangeRecord) {
      // A failed save, such as a row changed by another user meanwhile, shows its reason and keeps
      // the window open with the entries in place. The response becomes completed only after the
      // save succeeded.
      if (const std::string problem = form1099::saveHistoryBoxes(APH, UserID.str()); !problem.empty()) {
        ui::message(problem, "Form " + std::string(form_ == Form::Nec ? "1099-NEC" : form_ == Form::Int ? "1099-INT" : "1099-MISC"),
                    ui::Icon::Exclamation);
        return;
      }
      response_ = ui::RequestCompleted;
    }
    post(ui::Event::CloseWindow);
  }

  Form form_;
  int request_;
  int response_ = ui::RequestCancelled;
  std::array<std::string, 5> payer_, recipient_;
  // custom_ is "1" for hand allocation and "0" for one box, matching the radio values. boxChoice_
  // is the box number as text; empty reads as box 0 in boxChosen().
  std::string payerTin_, custom_ = "0", boxChoice_;
  uint8_t box7_ = 0;
};

// The request is taken and cleared before anything else opens, so that it cannot be picked up a
// second time. Insert and delete requests are refused with a message and answered as cancelled,
// since the window works on a row that is already in APH.
void runPreview(Form form) {
  const int request = GlobalRequest;
  GlobalRequest = 0;
  GlobalResponse = 0;
  if (request != ui::ChangeRecord && request != ui::ViewRecord) {
    ui::message("This form can only show or change a 1099; it cannot add or delete one.", "Form 1099", ui::Icon::Exclamation);
    GlobalResponse = ui::RequestCancelled;
    return;
  }
  PreviewWindow w(form, request);
  w.Run();
  GlobalResponse = uint8_t(w.response());
}

}  // namespace

// The three entry points take no arguments: the caller sets GlobalRequest, has the vendor in APV
// and the year's row in APH, and reads the outcome from GlobalResponse.
void Preview1099Nec() { runPreview(Form::Nec); }
void Preview1099Int() { runPreview(Form::Int); }
void Preview1099Misc() { runPreview(Form::Misc); }

TWKAP_EXPORT("", 0, "1099-NEC Preview", Preview1099Nec);
TWKAP_EXPORT("", 0, "1099-INT Preview", Preview1099Int);
TWKAP_EXPORT("", 0, "1099-MISC Preview", Preview1099Misc);

}  // namespace twkap
