#include "twkap/shared/company_settings.h"

#include "twkap/shared/record_work.h"

namespace twkap {

bool readCompanySettings(SystemsRecord& out) {
  Local<SystemsRecord> s("Systems");
  s.acc.SetFile();
  if (s.acc.TryNext() != db::Level::Benign) {
    out = SystemsRecord();
    return false;
  }
  out = s.buf.rec();
  return true;
}

SystemsRecord readCompanySettings() {
  SystemsRecord s;
  readCompanySettings(s);
  return s;
}

}  // namespace twkap
