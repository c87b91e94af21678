#pragma once
// What the company's files share inside the host: its own settings rows and the company's
// settings records as the host reads them. Not for the windows.
#include <string>

#include "db/file.h"

namespace host::detail {

// The host's own settings of the company, by name.
inline constexpr char kLogActivity[] = "LogUserActivity";
inline constexpr char kAudibleBeeps[] = "AudibleBeeps";
inline constexpr char kAdvisePosting[] = "AdvisePosting";
inline constexpr char kReportFooter[] = "ReportFooterMessage";

std::string setting(const std::string& name);
// Writes one setting inside the caller's transaction.
void putSetting(const std::string& name, const std::string& value);
db::AccessBase& hostSettingsFile();
// A stored posting advice: "1" or "2", anything else (unset) none.
int advisePostingOf(const std::string& value);
// The company's Systems and Control records into twkap::SYS and twkap::CTRL; false when none.
bool readCompanySettings();
bool readControl();
// Throws std::runtime_error naming `what` and the store's error unless `level` is benign.
void checked(db::Level level, const std::string& what);
std::string failureText(const std::string& what);

}  // namespace host::detail
