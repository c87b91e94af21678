#include "twkap/shared/presence.h"

#include <cctype>

#include "db/file.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"

namespace twkap {

std::string userPresenceMark(const std::string& userId, const std::string& companyId) {
  std::string u;
  for (unsigned char c : rt::upper(rt::clip(userId)))
    if (std::isalnum(c)) u += char(c);
  std::string c;
  for (unsigned char ch : rt::clip(companyId))
    if (std::isalnum(ch)) c += char(ch);
  return c + "-" + u;
}

std::string batchPresenceMark(uint16_t batchId, const std::string& companyId) {
  std::string c;
  for (unsigned char ch : rt::clip(companyId))
    if (std::isalnum(ch)) c += char(ch);
  return c + "-batch-" + std::to_string(batchId);
}

bool userMarkHeld(const std::string& userId) {
  db::Database* d = db::Database::current();
  return !d || d->PresenceOf(userPresenceMark(userId, CompanyID.str())) != db::Presence::Absent;
}

}  // namespace twkap
