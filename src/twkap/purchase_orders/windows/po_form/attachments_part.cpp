// The PO form's Attachments tab: files attached to a stored PO, with a preview of the highlighted one.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/vendors/windows/attachment_preview.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"

namespace twkap::po_form {
namespace {

class AttachmentsPart : public POFormPart {
 public:
  using POFormPart::POFormPart;

  void Build() override {
    win.tab("?AttachTab", "Attachments");
    win.prompt("?DropPrompt", "Use the Insert button or Drag files from Explorer");
    win.row();
    win.list("?Attachments");
    win.image("?Image").hide();
    win.region("?AttachmentClickRegion").hide();
    win.end();
    win.row();
    win.button("?Attach", "&Add");
    win.button("?ChangeAttachment", "&Change");
    win.button("?DeleteAttachment", "&Delete");
    win.button("?OpenAttachment", "Open");
    win.end();
    win.end();
  }

  void Lists() override {
    imgSrc_.field("ID", [](const ImagesRecord& r) { return std::to_string(1000000000 + r.RecordID); }).order("ID").identity([](const ImagesRecord& r) {
      return int64_t(r.RecordID);
    });
    // a click on a column header sorts the attachments by it (the other lists keep their order)
    imgSrc_.field("IMG:Caption", [](const ImagesRecord& r) { return r.Caption.str(); })
        .numericField("IMG:FileDate", [](const ImagesRecord& r) { return double(r.FileDate); })
        .field("IMG:ImageType", [](const ImagesRecord& r) { return r.ImageType.str(); });
    img_ = std::make_unique<ui::Browse>(form, win["?Attachments"], imgSrc_);
    img_->onPage(greenBar);
    img_->column("IMG:Caption", "Description", shown([this] { return imgCur_.Caption.str(); }), 140);
    img_->column("IMG:FileDate", "Date", shown([this] { return rt::Picture("@d01b").format(static_cast<long long>(imgCur_.FileDate)); }), 45);
    img_->column("IMG:ImageType", "Type", shown([this] { return imgCur_.ImageType.str(); }), 40);
  }

  void Wire() override {
    onAccepted("?Attach", [this] { attach({}); });
    onAccepted("?OpenAttachment", [this] {
      if (!img_->fetchSelected()) return;
      OpenWithAssociatedProgram(companyFilePath(imgCur_.FileName.str()), [](const std::string& p) { return ui::openDocument(p); },
                                [](const std::string& t) { ui::message(t, "Open", ui::Icon::Exclamation); });
    });
    onAccepted("?AttachmentClickRegion", [this] { press("?OpenAttachment"); });
    onNewSelection("?Attachments", [this] { preview(); });
    onAccepted("?ChangeAttachment", [this] {
      if (viewOnly_ || !img_->fetchSelected()) return;
      IMG = imgCur_;
      GlobalRequest = ui::ChangeRecord;
      UPDATEIMAGES();
      GlobalRequest = GlobalResponse = 0;
      loadTabs();
    });
    onAccepted("?DeleteAttachment", [this] {
      if (viewOnly_ || !img_->fetchSelected()) return;
      if (ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete", ui::Icon::Question, "&Yes|&No") != 1) return;
      removeVendorAttachment(imgCur_.RecordID, attachmentFolder(form.company_));
      loadTabs();
    });
    form.deleteKey("?Attachments", "?DeleteAttachment");
    onKey("?Attachments", ui::MouseLeft2, [this] {
      if (req_ != ui::ViewRecord && !win["?ChangeAttachment"].disabled()) press("?ChangeAttachment");
    });
  }

  void Reload() override {
    images_ = po::attachmentsOf(h_.POID);
    imgSrc_.reset();
    img_->resetFromStart();
    const bool stored = h_.POID != 0 && !viewOnly_;
    for (const char* b : {"?Attach", "?ChangeAttachment", "?DeleteAttachment"}) win[b].disable(!stored);
  }
  void Loaded() override { preview(); }
  void Sized() override {
    if (img_ && !images_.empty()) preview();
  }
  bool Dropped(const std::vector<std::string>& files) override {
    if (win["?Sheet"].choice() == POForm::kAttachmentsTab && !files.empty()) attach(files);
    return true;
  }
  const char* InsertButton() const override { return "?Attach"; }

 private:
  // Files dropped on the Attachments tab (each name whole: a name may hold a comma) or, with none,
  // chosen in the file dialog.  A new PO takes attachments once it is saved.
  void attach(const std::vector<std::string>& dropped) {
    if (viewOnly_) return;
    if (!h_.POID) {
      ui::message("Please save the Purchase Order before attaching files to it.", "Attach?", ui::Icon::Information);
      return;
    }
    const std::vector<std::string> files = filesToAttach(dropped, "this Purchase Order");
    if (files.empty()) return;
    const std::string folder = attachmentFolder(form.company_);
    const std::string setting = attachmentCaptionSetting();
    win.busy(true);
    for (const auto& f : files)
      attachFile("POMaster", h_.POID, f, folder, po::poAttachmentCaption(f, setting, h_.PONumber.str(), h_.VendorID, vendorName_), rt::today(),
                 rt::clock());
    win.busy(false);
    h_.Attachments = 1;
    loadTabs();
    img_->last();
    preview();
  }

  // The picture of the highlighted attachment (its type's picture, or the stored copy of a picture
  // file) fitted into the box beside the list; a click on it opens the attachment.
  void preview() {
    win["?Image"].hide();
    win["?AttachmentClickRegion"].hide();
    if (images_.empty() || !img_->fetchSelected()) return;
    // its type's picture, or the stored copy of a picture file; "~nophoto.gif" when that is gone
    win["?Image"].image(attachmentPicture(imgCur_.ImageType.str(), imgCur_.FileName.str())).unhide();
    if (!previewBox_) {
      const ui::Rect at = win["?Image"].pos();
      previewBox_ = PreviewBox{at.x, at.y, kPreviewWidth, kPreviewHeight};
    }
    // the box grows and shrinks with the window's height
    PreviewBox box = *previewBox_;
    if (isOpen()) {
      const int sheet = win["?Sheet"].pos().h;
      if (!sheetHeight_) sheetHeight_ = sheet;
      box.h = std::max(1, box.h + sheet - sheetHeight_);
    }
    const ui::Rect own = win["?Image"].imageSize();
    const PreviewBox fit = fitAttachmentPreview(own.w, own.h, box);
    if (fit.w > 0 && fit.h > 0) {
      // centred in the box's width, so the list beside it keeps its width; drawn at the fitted size
      win["?Image"].pos(fit.x, fit.y, box.w, fit.h);
      win["?Image"].image(win["?Image"].imageFile());
    }
    coverPicture(form, "?Image", "?AttachmentClickRegion");   // a click on the picture opens it
    win["?AttachmentClickRegion"].unhide();
  }

  static constexpr int kPreviewWidth = 120, kPreviewHeight = 90;
  POMasterRecord& h_ = form.h_;
  const int& req_ = form.req_;
  const bool& viewOnly_ = form.viewOnly_;
  const std::string& vendorName_ = form.vendorName_;
  std::vector<ImagesRecord>& images_ = form.images_;
  std::optional<PreviewBox> previewBox_;
  int sheetHeight_ = 0;
  ImagesRecord imgCur_;
  ui::VectorSource<ImagesRecord> imgSrc_{images_, imgCur_};
  std::unique_ptr<ui::Browse> img_;
};

}  // namespace

std::unique_ptr<POFormPart> makeAttachmentsPart(POForm& f) { return std::make_unique<AttachmentsPart>(f); }

}  // namespace twkap::po_form
