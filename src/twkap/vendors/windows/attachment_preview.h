// The preview beside an attachments list: the highlighted attachment's picture, or the icon of its
// kind of document, fitted into the box the image control was designed in (the box grows and
// shrinks with the sheet's height), with a click region over it that the window answers by opening
// the document. Serves the vendor form and the invoice forms alike.
#pragma once

#include <optional>
#include <string>

#include "twkap/vendors/vendor_form_logic.h"
#include "ui/manager.h"

namespace twkap {

// The click region of a preview laid over its picture as drawn (centred in the image control), so
// that a click on the picture reaches the region.
void coverPicture(ui::WindowManager& w, const std::string& image, const std::string& region);

class AttachmentPreview {
 public:
  // image, region: the controls' equates; sheet: the tab sheet whose height the box follows
  AttachmentPreview(ui::WindowManager& w, std::string image, std::string region, std::string sheet)
      : w_(w), image_(std::move(image)), region_(std::move(region)), sheet_(std::move(sheet)) {}
  // Shows the attachment of this kind (IMG:ImageType) kept in this file (its stored copy).
  void show(const std::string& imageType, const std::string& file);
  void hide();
  void fit();   // after the window changed its size

 private:
  static constexpr int kPreviewWidth = 160, kPreviewHeight = 120;
  ui::WindowManager& w_;
  std::string image_, region_, sheet_;
  std::optional<PreviewBox> box_;   // as taken at the first preview, with the sheet's height then
  int sheetHeight_ = 0;
};

}  // namespace twkap
