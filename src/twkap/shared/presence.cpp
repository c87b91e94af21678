/*
 * Builds the names of presence marks and asks the current database whether one is held.
 */
#include "twkap/shared/presence.h"

#include <cctype>

#include "db/file.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"

namespace twkap {

namespace {
// The company's id as a mark's name carries it: its letters and digits.
std::string companyPart(const std::string& companyId) {
  std::string c;
  for (unsigned char ch : rt::clip(companyId))
    if (std::isalnum(ch)) c += char(ch);
  return c;
}
}  // namespace

std::string userPresenceMark(const std::string& userId, const std::string& companyId) {
  std::string u;
  // Capitals are made here but not in the company part, so company "Co.1" and user "j.d" give
  // "Co1-JD".
  for (unsigned char c : rt::upper(rt::clip(userId)))
    if (std::isalnum(c)) u += char(c);
  return companyPart(companyId) + "-" + u;
}

std::string batchPresenceMark(uint16_t batchId, const std::string& companyId) {
  return companyPart(companyId) + "-batch-" + std::to_string(batchId);
}

bool markHeld(const std::string& mark) {
  db::Database* d = db::Database::current();
  // With no current database the answer is true, and so is any state other than Absent.
  return !d || d->PresenceOf(mark) != db::Presence::Absent;
}

bool userMarkHeld(const std::string& userId) { return markHeld(userPresenceMark(userId, CompanyID.str())); }

}  // namespace twkap
