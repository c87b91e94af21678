/*
 * Passes both calls straight to the runtime's temporary-file functions, swapping stem and
 * extension on the way.
 */
#include "report/tempdir.h"

#include "rt/tempfiles.h"

namespace report {

std::string privateTempFolder() { return rt::tempFolder(); }

std::string uniqueTempName(const std::string& stem, const std::string& extension) {
  return rt::makeTempFile(extension, stem);
}

}  // namespace report
