// Qt helpers shared inside the report layer.
#pragma once

#include "report/pagefile.h"

#include <QPageLayout>

namespace report {

// Makes sure a Qt application object exists (offscreen when there is no display).
void ensureApplication();
// The paper of a page: its size, landscape when wider than high, no margins.
QPageLayout pageLayoutOf(const Page& page);

}  // namespace report
