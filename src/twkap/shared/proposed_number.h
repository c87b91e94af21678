// A number a form proposes for a new record (a vendor's number, a purchase order's) is the form's
// own only once the record is saved: when another station saved a record under it meanwhile, the
// save takes the next free number inside its own unit of work and the form says so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace twkap {

// The first number from `from` on (up to `largest`) that `taken` leaves free; 0 when none is.
uint32_t firstFreeNumber(uint32_t from, uint32_t largest, const std::function<bool(uint32_t)>& taken);

// What the form shows once the save took another number: "The automatically assigned <what> will
// be changed |from <from> to <to>.", title "<what> Change", information icon, OK only.
std::string numberChangedText(const std::string& what, const std::string& from, const std::string& to);
void tellNumberChanged(const std::string& what, const std::string& from, const std::string& to);

}  // namespace twkap
