/*
 * Keeps the one list that TWKAP_EXPORT lines fill during static initialization.
 */
#include "twkap/windows/exports.h"

namespace twkap {

namespace {
// Built on first call, so any file's initializer may register first.
std::vector<ExportedProcedure>& registry() {
  static std::vector<ExportedProcedure> procedures;
  return procedures;
}
}  // namespace

const std::vector<ExportedProcedure>& exportedProcedures() { return registry(); }

bool registerProcedure(ExportedProcedure procedure) {
  registry().push_back(std::move(procedure));
  // Gives TWKAP_EXPORT's constant its initializer.
  return true;
}

}  // namespace twkap
