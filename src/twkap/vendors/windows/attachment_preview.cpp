#include "twkap/vendors/windows/attachment_preview.h"

#include <algorithm>

#include <QLabel>
#include <QWidget>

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
  // The picture stands centred in the box's width, so the list beside it keeps its width whatever
  // picture is shown; drawn again at the fitted size.
  w_.win[image_].pos(fitted.x, fitted.y, box.w, fitted.h);
  w_.win[image_].image(w_.win[image_].imageFile());
  coverPicture(w_, image_, region_);
}

// The click region lies over the picture as it is drawn (a click on the picture opens the
// document), not beside it.
void coverPicture(ui::WindowManager& w, const std::string& imageEq, const std::string& regionEq) {
  QWidget* image = w.win[imageEq].widget();
  QWidget* region = w.win[regionEq].widget();
  if (!image || !region) return;
  if (region->parentWidget() != image) region->setParent(image);
  QSize drawn = image->maximumSize().boundedTo(image->size().expandedTo(image->minimumSize()));
  if (auto* label = qobject_cast<QLabel*>(image); label && !label->pixmap().isNull())
    drawn = label->pixmap().deviceIndependentSize().toSize().boundedTo(drawn);
  const QSize box = image->minimumSize();
  region->setGeometry((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2, drawn.width(), drawn.height());
  region->raise();
}

}  // namespace twkap
