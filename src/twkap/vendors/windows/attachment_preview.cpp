#include "twkap/vendors/windows/attachment_preview.h"

#include <algorithm>

#include "twkap/shared/globals.h"

namespace twkap {

void AttachmentPreview::hide() {
  w_.win[image_].hide();
  w_.win[region_].hide();
}

void AttachmentPreview::show(const std::string& imageType, const std::string& file) {
  hide();
  // the stored copy, never the original path; a copy that is gone shows the no-photo picture
  const std::string picture = attachmentPicture(imageType, file);
  w_.win[image_].image(picture).unhide();
  fit();
  w_.win[image_].image(picture);   // drawn again at the fitted size
  w_.win[region_].unhide();
}

void AttachmentPreview::fit() {
  if (w_.win[image_].hidden()) return;
  if (!box_)
    box_ = PreviewBox{GLO.ImageX, GLO.ImageY, GLO.ImageWidth > 0 ? GLO.ImageWidth : kPreviewWidth,
                      GLO.ImageHeight > 0 ? GLO.ImageHeight : kPreviewHeight};
  PreviewBox box = *box_;
  if (w_.isOpen()) {   // the tabs' height is known once the window is shown
    const int sheetHeight = w_.win[sheet_].pos().h;
    if (!sheetHeight_) sheetHeight_ = sheetHeight;
    box.h = std::max(1, box.h + sheetHeight - sheetHeight_);
  }
  const ui::Rect own = w_.win[image_].imageSize();
  const PreviewBox fitted = fitAttachmentPreview(own.w, own.h, box);
  if (fitted.w <= 0 || fitted.h <= 0) return;
  w_.win[image_].pos(fitted.x, fitted.y, fitted.w, fitted.h);
  w_.win[region_].pos(fitted.x, fitted.y, fitted.w, fitted.h);
}

}  // namespace twkap
