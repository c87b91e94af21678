#include "twkap/shared/company_settings.h"


namespace twkap {

bool readCompanySettings(Local<SystemsRecord>& held) {
  held.acc.SetFile();
  return held.acc.TryNext() == db::Level::Benign;
}

bool readCompanySettings(SystemsRecord& out) {
  Local<SystemsRecord> s("Systems");
  if (!readCompanySettings(s)) {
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
