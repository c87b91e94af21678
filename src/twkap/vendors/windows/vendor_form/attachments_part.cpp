// The vendor form's Attachments tab: files attached to the vendor, a preview of the highlighted
// one, and files dropped on the window.
#include "rt/datetime.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/vendors/windows/attachment_preview.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/vendor_form/vendor_form.h"
#include "ui/services.h"

namespace twkap::vendor_form {
namespace {

// Lists the files attached to the form's vendor, shows a preview of the highlighted one, and
// handles adding, recaptioning, deleting and opening. The record IMG is the shared state:
// fetchSelected picks the highlighted row, and the code after it reads IMG's fields. Lists must
// run before a vendor change, a selection, a drop or a button press, since images_ is null until
// then and is used untested. Adding and deleting both end by reloading the list, redrawing the
// preview and calling Reset(false).
class AttachmentsPart : public VendorFormPart {
 public:
  using VendorFormPart::VendorFormPart;

  void Build() override {
    win.row();
    win.list("?ImageList");
    win.image("?Image").hide();
    win.region("?AttachmentClickRegion").hide();
    win.end();
    win.row();
    win.button("?OpenImage", "Open");
    win.button("?InsertImage", "&Add");
    win.button("?Change:6", "&Change");
    win.button("?DeleteImage", "&Delete");
    win.end();
  }

  void Lists() override {
    // The lambda sets Type and NumericID, the first two of the three key fields named, so the list
    // holds this vendor's rows. It reads the vendor each time it runs, so the same list serves the
    // next vendor.
    images_ = childList(Access_Images, ImagesRecord::KeyTypeNumericID, 2,
                        std::vector<std::string>{"IMG:Type", "IMG:NumericID", "IMG:RecordID"}, [this] {
                          IMG.Type = "APVendor";
                          IMG.NumericID = form.vendor().VendorID;
                        });
    auto& gb = *(images_->browse = std::make_unique<ui::Browse>(form, win["?ImageList"], images_->rows));
    addColumn(gb, "IMG:Caption", "Caption", [] { return IMG.Caption.str(); }, 137);
    addColumn(gb, "IMG:FileDate", "Date", [] { return shortDate(IMG.FileDate); }, 35, ui::Align::Right);
    addColumn(gb, "IMG:ImageType", "Type", [] { return IMG.ImageType.str(); }, 40);
    gb.onPage(vendor_ui::greenBar);
  }

  void Wire() override {
    onAccepted("?InsertImage", [this] { attach({}); });
    onAccepted("?DeleteImage", [this] { removeAttachment(); });
    onAccepted("?OpenImage", [this] { openAttachment(); });
    // A click on the picture presses the Open button, so both ways run the same handler.
    onAccepted("?AttachmentClickRegion", [this] { press("?OpenImage"); });
    onAccepted("?Change:6", [this] { changeCaption(); });
  }

  void VendorChanged() override {
    // The list is reloaded first because preview reads the highlighted row, which would otherwise
    // still be the previous vendor's.
    images_->browse->resetFromStart();
    preview();
  }

  void NewSelection() override {
    if (field("?ImageList")) preview();
  }

  // On another tab the files are left untouched and the result is false. On this tab it is true
  // even if attach declines, for example on a view-only form.
  bool Dropped(const std::vector<std::string>& files) override {
    if (form.currentTab() != 9) return false;
    attach(files);
    return true;
  }

  const char* InsertButton() const override { return "?InsertImage"; }

 private:
  void changeCaption() {
    if (viewOnly() || !images_->browse->fetchSelected()) return;
    GlobalRequest = ChangeRecord;
    UPDATEIMAGES();
    if (GlobalResponse == RequestCompleted) images_->browse->reposition();
    // Both globals go back to zero whether or not the change was completed, so that no stale
    // request or response is left for later code.
    GlobalRequest = GlobalResponse = 0;
  }

  // Files dropped on the window (each name whole: a name may hold a comma) or, with none, chosen in
  // the file dialog.
  void attach(const std::vector<std::string>& dropped) {
    if (viewOnly() || !form.vendorOnFile("attaching files to it", "Attach?")) return;
    const std::vector<std::string> files = filesToAttach(dropped, "Vendor " + std::to_string(form.vendor().VendorID));
    // Stopping here on an empty choice avoids a needless reload.
    if (files.empty()) return;
    const std::string caption =
        attachmentCaptionSetting();
    const std::string folder = attachmentFolder(form.company_);
    win.busy(true);
    for (const auto& f : files) attachVendorFile(form.vendor().VendorID, f, folder, caption, rt::today(), rt::clock());
    win.busy(false);
    images_->browse->resetFromStart();
    images_->browse->last();
    preview();
    Reset(false);
  }

  void removeAttachment() {
    if (viewOnly() || !images_->browse->fetchSelected()) return;
    // The buttons count from 1, so 1 is Yes and every other answer leaves the attachment alone.
    if (ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete", ui::Icon::Question,
                    "&Yes|&No") != 1)
      return;
    removeVendorAttachment(IMG.RecordID, attachmentFolder(form.company_));
    images_->browse->resetFromStart();
    preview();
    Reset(false);
  }

  // Opened with its associated program; programs and scripts are never run.
  void openAttachment() {
    // There is no viewOnly test here, unlike in the methods that alter attachments, so a view-only
    // form can still open files.
    if (!images_->browse->fetchSelected()) return;
    OpenWithAssociatedProgram(companyFilePath(IMG.FileName.str()), [](const std::string& p) { return ui::openDocument(p); },
                              [](const std::string& t) { ui::message(t, "Open", ui::Icon::Exclamation); });
  }

  void preview() {
    // Hiding comes first so that an empty list or a failed fetch leaves no picture of an earlier
    // row.
    preview_.hide();
    if (images_->browse->rows().empty() || !images_->browse->fetchSelected()) return;
    preview_.show(IMG.ImageType.str(), IMG.FileName.str());
  }

  AttachmentPreview preview_{form, "?Image", "?AttachmentClickRegion", "?CurrentTab"};
  std::unique_ptr<ChildList> images_;
};

}  // namespace

std::unique_ptr<VendorFormPart> makeAttachmentsPart(VendorForm& f) { return std::make_unique<AttachmentsPart>(f); }

}  // namespace twkap::vendor_form
