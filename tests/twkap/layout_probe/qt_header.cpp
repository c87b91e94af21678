// A rule file that reaches for a Qt widget: twkap_core must refuse it.
#include "twkap/shared/files.h"
#include <QWidget>
