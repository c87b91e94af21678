// The company's set-up read from and written to its records: the settings record (Systems) entry by
// entry as company_setup.h lists them, the host's own settings, the job-cost id lengths (JCSetup),
// the provincial sales tax rates (PSTRate) and the company's logo (Images).
#include <filesystem>
#include <stdexcept>

#include "company.h"
#include "company_internal.h"
#include "starter_formats.h"
#include "company_setup.h"
#include "db/dictionary.h"
#include "rt/datetime.h"
#include "rt/decimal.h"
#include "rt/text.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/misc_files.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/sys_files.h"
#include "twkap/vendors/vendor_form_logic.h"

namespace host {

using namespace detail;

namespace {

const db::FieldDef& systemsField(const std::string& name) {
  const db::FileDef& def = db::dictionary().get("Systems");
  const int i = def.fieldIndex(name);
  if (i < 0) throw std::runtime_error("The company's settings have no field " + name + ".");
  return def.fields[size_t(i)];
}

// A field of the record as the window shows it.
std::string fieldText(const db::FieldDef& f, const void* record) {
  const char* p = static_cast<const char*>(record) + f.offset;
  switch (f.kind) {
    case db::Kind::Byte: return std::to_string(*reinterpret_cast<const uint8_t*>(p));
    case db::Kind::Short: return std::to_string(*reinterpret_cast<const int16_t*>(p));
    case db::Kind::UShort: return std::to_string(*reinterpret_cast<const uint16_t*>(p));
    case db::Kind::ULong: return std::to_string(*reinterpret_cast<const uint32_t*>(p));
    case db::Kind::Long:
    case db::Kind::Date:
    case db::Kind::Time: return std::to_string(*reinterpret_cast<const int32_t*>(p));
    case db::Kind::Real: {
      const double v = *reinterpret_cast<const double*>(p);
      return v == 0 ? "0" : rt::Decimal::fromDouble(v, 4).normalized().toString();
    }
    case db::Kind::Decimal: return rt::Decimal::fromScaled(f.getDec(p), f.places).toString();
    case db::Kind::String: return rt::clip(std::string(f.getText(p)));
    case db::Kind::Opaque: return {};
  }
  return {};
}

// Stores a checked entry's text in the record's field.
void setFieldText(const db::FieldDef& f, void* record, const std::string& text) {
  char* p = static_cast<char*>(record) + f.offset;
  const std::string v = rt::clip(text);
  const bool integer = f.kind != db::Kind::Real && f.kind != db::Kind::Decimal && f.kind != db::Kind::String &&
                       f.kind != db::Kind::Opaque;
  const long long whole = integer && !v.empty() ? std::stoll(v) : 0;   // checked as a whole number before
  switch (f.kind) {
    case db::Kind::Byte: *reinterpret_cast<uint8_t*>(p) = uint8_t(whole); return;
    case db::Kind::Short: *reinterpret_cast<int16_t*>(p) = int16_t(whole); return;
    case db::Kind::UShort: *reinterpret_cast<uint16_t*>(p) = uint16_t(whole); return;
    case db::Kind::ULong: *reinterpret_cast<uint32_t*>(p) = uint32_t(whole); return;
    case db::Kind::Long:
    case db::Kind::Date:
    case db::Kind::Time: *reinterpret_cast<int32_t*>(p) = int32_t(whole); return;
    case db::Kind::Real: *reinterpret_cast<double*>(p) = v.empty() ? 0.0 : rt::Decimal::parse(v)->toDouble(); return;
    case db::Kind::Decimal: f.setDec(p, (v.empty() ? rt::Decimal() : *rt::Decimal::parse(v)).scaledTo(f.places)); return;
    case db::Kind::String: f.setText(p, v); return;
    case db::Kind::Opaque: return;
  }
}

// A Flag entry's text as stored: "1" ticked, "0" not.
std::string flagText(const std::string& v) { return rt::clip(v).empty() || rt::clip(v) == "0" ? "0" : "1"; }

std::string storedText(const SettingEntry& e, const std::string& v) {
  if (e.kind == SettingKind::Flag || e.kind == SettingKind::NotFlag) return flagText(v);
  if (e.kind == SettingKind::State || e.kind == SettingKind::Province) return rt::upper(rt::clip(v));
  return rt::clip(v);
}

// A folder or file of the company's own folder is stored relative to it (a company copied, moved or
// restored keeps it) and shown with the company folder's path.
std::string shownPath(const std::string& stored, const std::string& companyFolder) {
  const std::string v = rt::clip(stored);
  return v.empty() || std::filesystem::path(v).is_absolute() ? v : (std::filesystem::path(companyFolder) / v).lexically_normal().string();
}

// Whether two texts of an entry store the same value (a whole number typed "0700" is 700).
bool sameStored(const SettingEntry& e, const std::string& a, const std::string& b) {
  const db::FieldDef& f = systemsField(e.field);
  twkap::SystemsRecord x, y;
  setFieldText(f, &x, storedText(e, a));
  setFieldText(f, &y, storedText(e, b));
  return fieldText(f, &x) == fieldText(f, &y);
}

// A number or choice every user's work moves on (the next PO number, the 1099 minimum ...) that the
// user left as the window showed it: it is not the user's to write, and is kept as stored now.
bool leftToItsUsers(const SettingEntry& e, const CompanySetup& entered, const CompanySetup& asOpened) {
  return twkap::isSharedCompanySetting(e.field) && sameStored(e, entered[e.field], asOpened[e.field]);
}

const char* logoType(bool universal) { return universal ? "UniversalLogo" : "POLogo"; }

// The company's logo row (the image without a caption) into twkap::IMG; false when it has none.
bool findLogo(bool universal) {
  twkap::IMG.clear();
  twkap::IMG.Type = logoType(universal);
  twkap::IMG.NumericID = 1;
  twkap::Access_Images.SetRange(twkap::IMG.KeyTypeNumericID, 2);
  while (twkap::Access_Images.TryNext() == db::Level::Benign)
    if (rt::clip(twkap::IMG.Caption.str()).empty()) return true;
  return false;
}

}  // namespace

CompanySetup Company::setup() {
  db::Database::setCurrent(db_.get());
  CompanySetup s;
  if (readCompanySettings()) {
    const twkap::SystemsRecord& rec = twkap::SYS;
    for (const SettingEntry& e : companySetupEntries()) {
      s[e.field] = fieldText(systemsField(e.field), &rec);
      if (e.kind == SettingKind::Folder) s[e.field] = shownPath(s[e.field], folder_);
    }
  } else {
    for (const SettingEntry& e : companySetupEntries()) s[e.field] = "";
  }
  const bool universal = s["UniversalLogo"] == "1";
  s.logUserActivity = setting(kLogActivity) == "1";
  s.audibleBeeps = setting(kAudibleBeeps) == "1";
  s.advisePosting = advisePostingOf(setting(kAdvisePosting));
  s.reportFooter = setting(kReportFooter);
  twkap::loadJobCostLengths();
  s.jobIdLength = twkap::JobIDLen;
  s.costCodeLength = twkap::CostCodeLen;
  for (const twkap::PSTRate& r : twkap::standardPSTRates()) s.pstRates[r.province] = r.percent.toString();
  twkap::Access_PSTRate.Open();
  twkap::Access_PSTRate.SetFile();
  while (twkap::Access_PSTRate.TryNext() == db::Level::Benign)
    s.pstRates[rt::upper(rt::clip(twkap::PSTR.Province.str()))] = twkap::PSTR.Percent.value().toString();
  if (findLogo(universal)) {
    s.logoFile = shownPath(twkap::IMG.FileName.str(), folder_);
    s.logoLayout = rt::upper(rt::clip(twkap::IMG.LayoutCode.str()));
    // a size outside 50 to 250 prints at 100
    s.logoSize = twkap::IMG.SizePercent >= 50 && twkap::IMG.SizePercent <= 250 ? int(twkap::IMG.SizePercent) : 100;
  }
  return s;
}

void Company::saveSetup(const std::string& actingUser, const CompanySetup& entered, const CompanySetup& asOpened) {
  db::Database::setCurrent(db_.get());
  if (!isAdministrator(actingUser))
    throw std::invalid_argument("Only an administrator may change the company's settings.");
  if (std::string problem = companySetupProblem(entered); !problem.empty()) throw std::invalid_argument(problem);
  const char* cannot = "The company settings cannot be saved";
  twkap::Access_JCSetup.Open();
  twkap::Access_PSTRate.Open();
  twkap::Access_Images.Open();
  db::Transaction tx(5, {twkap::Access_Systems, twkap::Access_Control, hostSettingsFile(), twkap::Access_JCSetup,
                         twkap::Access_PSTRate, twkap::Access_Images});
  checked(tx.begun(), cannot);
  // Another administrator's change saved since this one opened the set-up is never written over:
  // every setting the window shows, as stored now (inside this unit), is as the window read it. The
  // numbers and choices every user's work moves on (another station's PO taking the next number)
  // are no such change: one the user left as shown is kept as stored and not looked at.
  const CompanySetup now = setup();
  if (!readCompanySettings()) throw std::runtime_error(failureText("The company settings cannot be read"));
  twkap::SystemsRecord& rec = twkap::SYS;
  auto changedSince = [](const std::string& caption, const std::string& tab) {
    return std::invalid_argument("The company's settings were changed at another station after you opened them (\"" + caption +
                                 "\", " + tab + " tab). Close Company Settings and open it again.");
  };
  for (const SettingEntry& e : companySetupEntries()) {
    if (leftToItsUsers(e, entered, asOpened)) continue;
    const db::FieldDef& f = systemsField(e.field);
    const std::string stored = fieldText(f, &rec);
    if ((e.kind == SettingKind::Folder ? shownPath(stored, folder_) : stored) != asOpened[e.field]) throw changedSince(e.caption, e.tab);
  }
  auto percentOf = [](const std::string& text) { return *rt::Decimal::parse(rt::clip(text).empty() ? "0" : rt::clip(text)); };
  const std::pair<bool, const char*> beside[] = {
      {now.advisePosting != asOpened.advisePosting, "Advise Other Users Before Posting"},
      {rt::clip(now.reportFooter) != rt::clip(asOpened.reportFooter), "Report footer"},
      {now.logUserActivity != asOpened.logUserActivity, "Keep a log of user activity"},
      {now.audibleBeeps != asOpened.audibleBeeps, "Sound a beep with warnings"}};
  for (const auto& [changed, caption] : beside)
    if (changed) throw changedSince(caption, "Company");
  if (now.jobIdLength != asOpened.jobIdLength) throw changedSince("Job id length", "Job Cost");
  if (now.costCodeLength != asOpened.costCodeLength) throw changedSince("Cost code length", "Job Cost");
  for (const auto* rates : {&now.pstRates, &asOpened.pstRates})
    for (const auto& [province, percent] : *rates) {
      const auto a = now.pstRates.find(province), b = asOpened.pstRates.find(province);
      if (a == now.pstRates.end() || b == asOpened.pstRates.end() || percentOf(a->second) != percentOf(b->second))
        throw changedSince("PST rate of " + province, "Canada");
    }
  if (now.logoFile != asOpened.logoFile) throw changedSince("Logo picture file", "Check Printing");
  if (now.logoLayout != asOpened.logoLayout) throw changedSince("Logo on purchase orders", "Check Printing");
  if (now.logoSize != asOpened.logoSize) throw changedSince("Logo size", "Check Printing");
  for (const SettingEntry& e : companySetupEntries()) {
    if (leftToItsUsers(e, entered, asOpened)) continue;
    const std::string v = storedText(e, entered[e.field]);
    setFieldText(systemsField(e.field), &rec, e.kind == SettingKind::Folder ? twkap::pathInsideFolder(v, folder_) : v);
  }
  for (const auto& [field, from] : companySetupCopies()) setFieldText(systemsField(field), &rec, entered[from]);
  checked(twkap::Access_Systems.Update(), cannot);
  if (readControl()) {
    twkap::CTRL.CompanyName = rt::clip(entered["CompanyName"]);
    checked(twkap::Access_Control.Update(), cannot);
  }
  putSetting(kLogActivity, entered.logUserActivity ? "1" : "0");
  putSetting(kAudibleBeeps, entered.audibleBeeps ? "1" : "0");
  putSetting(kAdvisePosting, std::to_string(entered.advisePosting));
  putSetting(kReportFooter, rt::clip(entered.reportFooter));

  // The job-cost lengths and the PST rates are written when they change.
  twkap::Access_JCSetup.SetFile();
  const bool hasJobCostSetup = twkap::Access_JCSetup.TryNext() == db::Level::Benign;
  if (entered.jobIdLength != asOpened.jobIdLength || entered.costCodeLength != asOpened.costCodeLength) {
    if (!hasJobCostSetup) {
      twkap::JCS.clear();
      checked(twkap::Access_JCSetup.TryPrimeAutoInc(), cannot);
    }
    twkap::JCS.JobIDLen = uint8_t(entered.jobIdLength);
    twkap::JCS.CostCodeLen = uint8_t(entered.costCodeLength);
    checked(hasJobCostSetup ? twkap::Access_JCSetup.Update() : twkap::Access_JCSetup.Insert(), cannot);
  }

  bool ratesChanged = false;
  for (const auto& [province, percent] : entered.pstRates) {
    const auto was = asOpened.pstRates.find(province);
    ratesChanged = ratesChanged || was == asOpened.pstRates.end() || percentOf(was->second) != percentOf(percent);
  }
  if (ratesChanged)   // all of them, so that a file that held none holds every province
    for (const auto& [province, percent] : entered.pstRates) {
      twkap::PSTR.clear();
      twkap::PSTR.Province = province;
      const bool exists = twkap::Access_PSTRate.TryFetch(twkap::PSTR.KeyProvince) == db::Level::Benign;
      twkap::PSTR.Percent = percentOf(percent);
      checked(exists ? twkap::Access_PSTRate.Update() : twkap::Access_PSTRate.Insert(), cannot);
    }

  const bool universal = entered["UniversalLogo"] == "1";
  const std::string logo = twkap::pathInsideFolder(rt::clip(entered.logoFile), folder_);
  if (findLogo(universal)) {
    if (logo.empty()) checked(twkap::Access_Images.Delete(), cannot);
    else if (rt::clip(twkap::IMG.FileName.str()) != logo || rt::upper(rt::clip(twkap::IMG.LayoutCode.str())) != entered.logoLayout ||
             twkap::IMG.SizePercent != entered.logoSize) {
      if (rt::clip(twkap::IMG.FileName.str()) != logo) twkap::IMG.FileDate = rt::today();
      twkap::IMG.FileName = logo;
      twkap::IMG.LayoutCode = entered.logoLayout;
      twkap::IMG.SizePercent = entered.logoSize;
      checked(twkap::Access_Images.Update(), cannot);
    }
  } else if (!logo.empty()) {
    twkap::IMG.clear();
    checked(twkap::Access_Images.TryPrimeAutoInc(), cannot);
    twkap::IMG.Type = logoType(universal);
    twkap::IMG.NumericID = 1;
    twkap::IMG.FileName = logo;
    twkap::IMG.FileDate = rt::today();
    twkap::IMG.LayoutCode = entered.logoLayout;
    twkap::IMG.SizePercent = entered.logoSize;
    checked(twkap::Access_Images.Insert(), cannot);
  }
  checked(tx.Commit(), cannot);
  // The modes every subsystem reads follow what is now stored.
  twkap::applyCompanyModes();
  twkap::loadJobCostLengths();
  twkap::CompanyName = rt::clip(entered["CompanyName"]);
  // A checking account named now gives the check register its first format (the settings are
  // saved whatever becomes of it: the user can add the format in the register's list).
  try {
    writeStarterFormats();
  } catch (const std::exception&) {
  }
}

CompanyDetails Company::details() {
  const CompanySetup s = setup();
  CompanyDetails d;
  d.name = s["CompanyName"];
  d.address1 = s["Address1"];
  d.address2 = s["Address2"];
  d.city = s["City"];
  d.state = s["State"];
  d.zip = s["Zip"];
  d.phone = s["Phone"];
  d.fax = s["Fax"];
  d.fedTaxId = s["FedTaxID"];
  d.attachmentFolder = s["AttachmentFolder"];
  d.checkDuplicateVendors = s["CheckDuplicateVendors"] == "1";
  d.vendorChangeNotes = s["VendorChangeNotes"] == "1";
  d.logUserActivity = s.logUserActivity;
  d.audibleBeeps = s.audibleBeeps;
  d.advisePosting = s.advisePosting;
  return d;
}

void Company::saveDetails(const std::string& actingUser, const CompanyDetails& d) {
  const CompanySetup opened = setup();
  CompanySetup s = opened;
  s["CompanyName"] = d.name;
  s["Address1"] = d.address1;
  s["Address2"] = d.address2;
  s["City"] = d.city;
  s["State"] = d.state;
  s["Zip"] = d.zip;
  s["Phone"] = d.phone;
  s["Fax"] = d.fax;
  s["FedTaxID"] = d.fedTaxId;
  s["AttachmentFolder"] = d.attachmentFolder;
  s["CheckDuplicateVendors"] = d.checkDuplicateVendors ? "1" : "0";
  // a box of the details: ticked writes "always", cleared "never"; "ask each time" stays as it was
  if (d.vendorChangeNotes != (opened["VendorChangeNotes"] == "1")) s["VendorChangeNotes"] = d.vendorChangeNotes ? "1" : "0";
  s.logUserActivity = d.logUserActivity;
  s.audibleBeeps = d.audibleBeeps;
  s.advisePosting = d.advisePosting;
  saveSetup(actingUser, s, opened);
}

}  // namespace host
