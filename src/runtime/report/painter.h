// The one painter that draws a page on the screen, a printer and PDF (internal to the report layer).
#pragma once

#include "report/layout.h"
#include "report/pagefile.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>

namespace report {

class PagePainter {
public:
  // Draws the page with its top-left corner at the painter's origin; `dotsPerMil` is the device's
  // resolution divided by 1000.
  void paint(QPainter& p, const Page& page, double dotsPerMil);

private:
  QFont fontFor(const FontSpec& f);
  const QImage& image(const std::string& path);
  QHash<QString, QFont> fonts_;
  QHash<QString, QImage> images_;
};

// The page file's form of a layout font.
FontSpec fontSpecOf(const Font& f);

// A QFont for a layout font, sized in mils (1/1000 inch) so that it measures alike on every device.
QFont layoutFont(const FontSpec& f);

}  // namespace report
