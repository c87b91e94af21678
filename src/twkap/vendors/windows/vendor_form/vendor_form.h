// The vendor form as a frame with one part per tab.  The frame keeps what belongs to the whole
// record (the request, the company settings, the save, the wizard, the rights, the child-list
// buttons); each tab part declares its controls, makes its lists, wires its buttons and keeps its
// own values.  The parts see the form through VendorFormPart's small window interface.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/view.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_tab_lists.h"
#include "twkap/vendors/vendor_logic.h"
#include "ui/browse.h"
#include "ui/form.h"
#include "ui/view_source.h"

namespace twkap::vendor_form {

std::string money(const rt::Decimal& v, bool blankZero = false);
std::string shortDate(int32_t d);
std::string tabEq(int n);
inline constexpr const char* const* kTabCaptions = kVendorTabCaptions;

// A read-only column of a list, its text computed from the record buffer.
ui::Column& addColumn(ui::Browse& b, const char* field, const char* header, std::function<std::string()> get,
                      int width, ui::Align align = ui::Align::Left);

// One list of the vendor's child records.
// Its source primes the vendor's link into the file's buffer before a read from the start, so the
// view's range always covers the vendor on the form.
struct ChildList {
  db::View view;
  ui::ViewSource rows;
  std::unique_ptr<ui::Browse> browse;
  ChildList(db::AccessBase& file, const db::Key& key, int leading, std::vector<std::string> order,
            std::function<void()> prime)
      : view(file), rows(view, file) {
    view.range(key, leading);
    rows.prime(std::move(prime));
    rows.order(std::move(order));
  }
};

// The buttons of a child list the form updates itself: add needs the vendor on file, delete asks.
struct ChildButtons {
  const char* list;
  const char* insert;
  const char* change;
  const char* del;
  const char* what;  // "Save the vendor before adding its ..."
  ChildList* rows;
};

// The search row of a history list: what to search by, and the one value entry that kind asks for.
struct SearchControls {
  const char *type, *text, *date, *calendar, *amount, *button;
};

class VendorForm;

// One tab of the form.  The frame calls each part in tab order.
class VendorFormPart {
 public:
  explicit VendorFormPart(VendorForm& form);
  virtual ~VendorFormPart() = default;
  VendorFormPart(const VendorFormPart&) = delete;
  VendorFormPart& operator=(const VendorFormPart&) = delete;

  virtual void Build() = 0;               // the tab's controls (the frame has begun the tab)
  virtual void Lists() {}                 // the tab's lists, once every control exists
  virtual void Wire() {}                  // handlers of the tab's controls
  virtual void Open() {}                  // the form opens (its request is known)
  virtual void Derive() {}                // the record was loaded: the tab's own values from it
  virtual void Complete() {}              // before a save: the record from the tab's own values
  virtual void VendorChanged() {}         // another vendor is on the form: lists from its start
  virtual bool Accepted() { return true; }  // a control was accepted; false stops it
  virtual bool Key(int /*key*/) { return false; }  // an alerted key on a control; true = handled
  virtual void NewSelection() {}
  virtual bool Dropped(const std::vector<std::string>& /*files*/) { return false; }
  virtual const char* InsertButton() const { return nullptr; }  // what the Insert key presses here

 protected:
  VendorForm& form;
  ui::Window& win;
  bool field(const std::string& eq) const;
  void press(const std::string& eq);
  void select(const std::string& eq);
  void Reset(bool force = false);
  bool acceptingAll() const;
  bool viewOnly() const;
  int request() const;
  int Run(int number, int req);
  void onAccepted(const std::string& eq, std::function<void()> fn);
  bool isOpen() const;
  void searchRow(const SearchControls& c, std::string& by, const std::vector<std::string>& kinds,
                 std::string& text, int32_t& date, rt::Decimal& amount);
  void showSearchValue(const SearchControls& c, const std::string& value);
  // A list of the vendor's records: empty while the vendor is being added.
  std::unique_ptr<ChildList> childList(db::AccessBase& file, const db::Key& key, int leading,
                                       std::vector<std::string> order, std::function<void()> prime);
};

// The parts, one per tab (each in its own file).
std::unique_ptr<VendorFormPart> makeGeneralPart(VendorForm& f);
std::unique_ptr<VendorFormPart> makeMiscellaneousPart(VendorForm& f);
std::unique_ptr<VendorFormPart> makeTermsPart(VendorForm& f);
std::unique_ptr<VendorFormPart> makeExpirationsPart(VendorForm& f);
std::unique_ptr<VendorFormPart> makeUserDefinedPart(VendorForm& f);
std::unique_ptr<VendorFormPart> makeInvoiceHistoryPart(VendorForm& f);
std::unique_ptr<VendorFormPart> makePurchaseOrderPart(VendorForm& f);
std::unique_ptr<VendorFormPart> makeRemitToPart(VendorForm& f);
std::unique_ptr<VendorFormPart> makeAttachmentsPart(VendorForm& f);
std::unique_ptr<VendorFormPart> makeNotesPart(VendorForm& f);

class VendorForm : public ModuleWindow<ui::Form> {
 public:
  VendorForm();
  ~VendorForm() override;

  ui::Level Init() override;
  ui::Level Kill() override;
  void PrimeFields() override;
  void Reset(bool force = false) override;
  ui::Level TakeAccepted() override;
  ui::Level TakeWindowEvent() override;
  ui::Level TakeEvent() override;
  ui::Level TakeSelected() override;
  ui::Level TakeNewSelection() override;
  ui::Level TakeCompleted() override;
  bool InsertAction() override { return save(); }
  bool ChangeAction() override { return save(); }
  bool DeleteAction() override;
  // After another station saved the vendor: the stored vendor read again, as the form's start.
  bool CanReloadRecord() const override { return request == ui::ChangeRecord; }
  bool ReloadRecord() override;

  // ---- what the parts share ----
  // The vendor on the form, in a buffer of the form's own: what it shows and what it saves, by its
  // own key, whatever the windows it opens read into the shared vendor buffer.
  db::Buffer<APVendorRecord>& vendor() { return own_.buf; }
  // The co-payee as the form showed or chose it (its row, under "APVendor"): the one it is saved with.
  AsRead named_;
  int currentTab() { return win["?CurrentTab"].choice(); }
  // A list of the vendor's children the form updates through its buttons.
  void childButtons(ChildButtons b) { childButtons_.push_back(b); }
  // The whole record from the form's values (before a save or a preview).
  void complete();
  // The add buttons of child lists need the vendor on file: false (with the message) when it is not.
  bool vendorOnFile(const std::string& what, const char* title = "Vendor Not Saved");
  // the same, a vendor being added saved first when the user agrees (the form then changes it)
  bool savedFirst(const std::string& what, const char* title);
  // The vendor whose records the form shows and acts on: the vendor on the form once it is on file,
  // 0 while it is being added (another station may have saved a vendor under the number shown).
  uint32_t ownedVendor() { return request == ui::InsertRecord ? 0 : uint32_t(vendor().VendorID); }
  void goToTab(int t);

  SystemsRecord company_;
  UserDefRecord prompts_, promptsBefore_;
  VendorNumberList numbers_;
  bool numbersBuilt_ = false;
  bool numbersEndTold_ = false;   // the user was told once this run that no next vendor id is left
  uint8_t wizard_ = 0;

 private:
  bool save();
  bool promptsChanged();
  void derive();
  void applyRights();
  void applySuiteMode();
  void invoiceCaptions();
  bool tabAvailable(int t) { return !win[tabEq(t)].hidden(); }
  void applyWizard();
  void stepButtons();
  void wizardMove(bool forward);
  void backToTab(int t);
  void tabHelp();
  bool childListAccepted();
  bool childListKey();
  void wire();

  Local<APVendorRecord> own_{"APVendor"};
  APVendorRecord handBack_;  // what the caller finds in APV once the form closes
  std::vector<std::unique_ptr<VendorFormPart>> parts_;
  std::vector<ChildButtons> childButtons_;
  APVendorRecord before_;
  uint32_t lastAdded_ = 0;
  std::string tabTitle_;
  int wizardTab_ = 1;
  bool sortByDate_ = false;
  uint32_t listVendor_ = 0xFFFFFFFF;
};

// ---- the parts' window interface ----

inline VendorFormPart::VendorFormPart(VendorForm& f) : form(f), win(f.win) {}
inline bool VendorFormPart::field(const std::string& eq) const { return form.field(eq); }
inline void VendorFormPart::press(const std::string& eq) { form.press(eq); }
inline void VendorFormPart::select(const std::string& eq) { form.select(eq); }
inline void VendorFormPart::Reset(bool force) { form.Reset(force); }
inline bool VendorFormPart::acceptingAll() const { return form.acceptingAll(); }
inline bool VendorFormPart::viewOnly() const { return form.viewOnly(); }
inline int VendorFormPart::request() const { return form.request; }
inline int VendorFormPart::Run(int number, int req) { return form.Run(number, req); }
inline void VendorFormPart::onAccepted(const std::string& eq, std::function<void()> fn) {
  form.onAccepted(eq, std::move(fn));
}
inline bool VendorFormPart::isOpen() const { return form.isOpen(); }
inline std::unique_ptr<ChildList> VendorFormPart::childList(db::AccessBase& file, const db::Key& key, int leading,
                                                            std::vector<std::string> order,
                                                            std::function<void()> prime) {
  auto l = std::make_unique<ChildList>(file, key, leading, std::move(order), std::move(prime));
  l->view.filter([this] { return form.ownedVendor() != 0; });
  return l;
}

}  // namespace twkap::vendor_form
