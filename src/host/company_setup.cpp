/*
 * Holds the table of the company's settings and the checks made on it before a save. One static
 * table gives each entry its tab, Systems field, caption and kind; the loading and saving code in
 * company_setup_store.cpp walks the same table. A check pairs each entry with its field definition
 * from the dictionary, so limits on digits and characters come from the record's layout. The first
 * problem found comes back as a sentence for the user, and an empty string means the set-up may be
 * stored. Saving relies on that: it converts the texts to numbers without testing them again.
 */
#include "company_setup.h"

#include <cctype>
#include <filesystem>
#include <sstream>

#include "db/dictionary.h"
#include "rt/decimal.h"
#include "rt/text.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/vendor_bank.h"

namespace host {

namespace {

using K = SettingKind;

// These names serve as the tab headings and are also quoted in messages. Some messages further
// down, and those in company_setup_store.cpp, spell the tab out in their own text, so a renamed
// tab must be changed there too.
const char kCompany[] = "Company";
const char kDefaults[] = "Defaults";
const char kPurchasing[] = "Purchasing";
const char kAccounts[] = "Ledger Accounts";
const char kJobCost[] = "Job Cost";
const char kCanada[] = "Canada";
const char kChecks[] = "Check Printing";
const char kBanking[] = "Banking";
const char kPosting[] = "Posting";

// Shared by the due type and the discount type. The part before each bar is what the record
// stores, N or D.
const char kTermsTypes[] = "N|Number of days from the invoice date;D|Day of the month";

// False for an empty string, so a caller that allows a blank must test for it first. The unsigned
// char matters because std::isdigit is undefined for negative values.
bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

// The largest whole number a field of this kind holds.
long long fieldLimit(const db::FieldDef& f) {
  // The result is a whole number even for a field with decimal places, and entryProblem both
  // compares against it and prints it in its message.
  switch (f.kind) {
    case db::Kind::Byte: return 255;
    case db::Kind::Short: return 32767;
    case db::Kind::UShort: return 65535;
    case db::Kind::Long: return 2147483647LL;
    case db::Kind::ULong: return 4294967295LL;
    case db::Kind::Decimal: {
      long long v = 1;
      // Only the digits before the decimal point count: size 7 with 2 places multiplies five times
      // to 100000, giving 99999.
      for (int i = 0; i < int(f.size) - f.places; ++i) v *= 10;
      return v - 1;
    }
    // Kinds without a whole-number limit here, Real among them, give 0. The Amount check therefore
    // brings its own limit for a Real field.
    default: return 0;
  }
}

}  // namespace

const std::vector<std::string>& companySetupTabs() {
  static const std::vector<std::string> tabs{kCompany, kDefaults, kPurchasing, kAccounts, kJobCost,
                                             kCanada,  kChecks,   kBanking,    kPosting};
  return tabs;
}

// The order matters beyond the window: companySetupProblem checks in this order and reports the
// first failure. Each field name must exist in the Systems definition, because loading and saving
// look it up there and throw when it is absent. Pointers into this vector stay good since it is
// built once and never changed.
const std::vector<SettingEntry>& companySetupEntries() {
  static const std::vector<SettingEntry> entries{
      {kCompany, "CompanyName", "Company name", K::Required},
      {kCompany, "Address1", "Address", K::Text},
      {kCompany, "Address2", "Address, second line", K::Text},
      {kCompany, "City", "City", K::Text},
      {kCompany, "State", "State", K::State},
      {kCompany, "Zip", "Zip", K::Text},
      {kCompany, "Phone", "Phone", K::Text},
      {kCompany, "Fax", "Fax", K::Text},
      {kCompany, "FedTaxID", "Federal tax id", K::Text},
      {kCompany, "AttachmentFolder", "Attachment folder", K::Folder},
      {kCompany, "PhoneOnForms", "Print the phone number on purchase orders", K::Flag},
      {kCompany, "CheckDuplicateVendors", "Warn of vendors with the same address", K::Flag},
      {kCompany, "VendorChangeNotes", "Note a vendor's changes", K::Choice, "0|Never;1|Always;2|Ask the user each time"},

      {kDefaults, "DefaultDueTerms", "Due terms", K::Text},
      {kDefaults, "DefaultDueType", "Due type", K::Choice, kTermsTypes},
      {kDefaults, "DefaultDueDays", "Due days", K::Whole},
      {kDefaults, "DefaultDiscountTerms", "Discount terms", K::Text},
      {kDefaults, "DefaultDiscountType", "Discount type", K::Choice, kTermsTypes},
      {kDefaults, "DefaultDiscountDays", "Discount days", K::Whole},
      {kDefaults, "DefaultDiscountRate", "Discount rate %", K::Percent},
      {kDefaults, "DefaultTaxRate", "Default sales tax rate %", K::Percent},
      {kDefaults, "DefaultState", "Default state", K::State},
      {kDefaults, "MinimumAmount1099", "1099 minimum amount", K::Amount},
      {kDefaults, "MaxInvoiceAmount", "Largest invoice amount", K::Amount},
      {kDefaults, "POQuestion", "Is there a Purchase Order associated with this Invoice?", K::Choice,
       "|Ask;A|Always;N|Never"},
      {kDefaults, "KeepNextVendorID", "Keep the next vendor id", K::Flag},
      {kDefaults, "AskInvoiceNumber", "Ask for the invoice number", K::Flag},
      {kDefaults, "CheckDuplicateInvoices", "Check for duplicate invoice numbers", K::Flag},
      {kDefaults, "CopyInvoiceDescription", "Copy the invoice description to its lines", K::Flag},
      {kDefaults, "LineItemCheckStub", "Line-item check stubs", K::Flag},
      {kDefaults, "UseChangeOrders", "Use change orders on invoices", K::Flag},

      {kPurchasing, "AutoNumberPOs", "Number purchase orders automatically", K::Flag},
      {kPurchasing, "NextPONumber", "Next PO number", K::Whole},
      {kPurchasing, "PODefaultDetailType", "Default PO line type", K::Choice,
       "|None;Job|Job;G/L Account|G/L Account;Equipment|Equipment;Inventory|Inventory"},
      {kPurchasing, "POFormat", "PO form", K::Choice, "|Standard form;Sheetsmith|User-designed form"},
      {kPurchasing, "POFormFile", "Designed PO form file", K::FormName},
      {kPurchasing, "WarnDuplicatePONumbers", "Warn of duplicate PO numbers", K::Flag},
      {kPurchasing, "POBudgetWarning", "Warn when a PO line is over budget", K::Flag},
      {kPurchasing, "POChangeOrders", "Change orders on PO lines", K::Flag},
      {kPurchasing, "POShowPriorityVendors", "Show higher-priority vendors", K::Flag},
      {kPurchasing, "POShowAcceptDate", "Show the accept date", K::Flag},
      {kPurchasing, "POShowDeadlineDate", "Show the deadline date", K::Flag},
      {kPurchasing, "POShowDeliveryDate", "Show the delivery date", K::Flag},
      {kPurchasing, "WarnUnsignedContracts", "Warn of unsigned subcontracts", K::Flag},

      {kAccounts, "APAccount", "Accounts payable", K::Account},
      {kAccounts, "SPAccount", "SP account", K::Account},
      {kAccounts, "SubcontractsPayableAccount", "Subcontracts payable", K::Account},
      {kAccounts, "RetentionPayableAccount", "Retention payable", K::Account},
      {kAccounts, "RetentionReceivableAccount", "Retention receivable", K::Account},
      {kAccounts, "DiscountsTakenAccount", "Discounts taken", K::Account},
      {kAccounts, "VATaxAccount", "VAT/GST account", K::Account},
      {kAccounts, "WCSurchargeAccount", "Insurance surcharge", K::Account},
      {kAccounts, "MissingAccountsAccount", "Missing Accounts", K::Account},
      {kAccounts, "DefaultJobAccount", "Default job account", K::Account},
      {kAccounts, "DefaultEquipmentAccount", "Default equipment account", K::Account},
      {kAccounts, "DefaultCheckingAccount", "Default checking account", K::Account},
      {kAccounts, "CurrentEarningsAccount", "Current earnings", K::Account},
      {kAccounts, "APControlAccount", "A/P control", K::Account},
      {kAccounts, "ARControlAccount", "A/R control", K::Account},
      {kAccounts, "WIPLaborAccount", "WIP labor", K::Account},
      {kAccounts, "WIPMaterialAccount", "WIP material", K::Account},
      {kAccounts, "WIPSubcontractAccount", "WIP subcontract", K::Account},
      {kAccounts, "WIPEquipmentAccount", "WIP equipment", K::Account},
      {kAccounts, "WIPGeneralAccount", "WIP general", K::Account},
      {kAccounts, "WIPBurdenAccount", "WIP burden", K::Account},
      {kAccounts, "WIPIncomeAccount", "WIP income", K::Account},

      {kJobCost, "NoJobCost", "Job cost is installed", K::NotFlag},

      {kCanada, "CanadaMode", "Canadian company: GST and PST in place of sales tax", K::Flag},
      {kCanada, "VATaxPercent", "GST rate %", K::Percent},
      {kCanada, "VATAbbreviation", "GST abbreviation", K::Text},
      {kCanada, "Province", "Province", K::Province},

      {kChecks, "CheckPrinter", "Check printer", K::Text},
      {kChecks, "CheckCopies", "Copies of each check", K::Whole, "", 9},
      {kChecks, "CollateCopies", "Collate the copies", K::Flag},
      {kChecks, "ConfirmPrinting", "Confirm Printing: ask whether all checks printed properly", K::Flag},
      {kChecks, "PrintCheckNumber", "Print the check number", K::Flag},
      {kChecks, "PrintDBA", "Print the vendor's DBA name", K::Flag},
      {kChecks, "NoDollars", "No \"Dollars\" in the amount in words", K::Flag},
      {kChecks, "UseCurrencyToken", "Print the currency sign", K::Flag},
      {kChecks, "SubSummaryDefault", "Subcontract summary on the stub", K::Flag},
      {kChecks, "UniversalLogo", "One logo for checks and purchase orders", K::Flag},
      {kChecks, "LaserPrintHeight", "Laser Print Height", K::Choice,
       "0|Normal;1|Higher;2|Lower;3|Highest;4|Lowest"},

      {kBanking, "ACHCompanyName", "Company name for the bank (blank: company name)", K::Text},
      {kBanking, "ACHCompanyID", "ACH company id", K::Code},
      {kBanking, "ACHOriginRouting", "Originating bank routing number", K::Routing},
      {kBanking, "ACHOriginName", "Originating bank name", K::Text},

      {kPosting, "PostingBackupsKept", "Posting backups kept", K::Whole},
  };
  return entries;
}

// saveSetup applies these pairs after the entries themselves, giving the copy the text entered for
// its source. The copied field has no entry of its own in the table, so it is not among those
// compared for changes made at another station.
const std::vector<std::pair<std::string, std::string>>& companySetupCopies() {
  static const std::vector<std::pair<std::string, std::string>> copies{{"GSTRate", "VATaxPercent"}};
  return copies;
}

// A linear search with an exact, case-sensitive match. The pointer refers to the static table, so
// the caller must not free it; it is null for a name without an entry, such as GSTRate.
const SettingEntry* companySetupEntry(const std::string& field) {
  for (const SettingEntry& e : companySetupEntries())
    if (field == e.field) return &e;
  return nullptr;
}

// For "|None;Job|Job" the result is ("", "None") and ("Job", "Job"). An entry with no choices
// gives an empty list.
std::vector<std::pair<std::string, std::string>> settingChoices(const SettingEntry& e) {
  std::vector<std::pair<std::string, std::string>> out;
  std::stringstream in(e.choices);
  for (std::string item; std::getline(in, item, ';');) {
    const size_t bar = item.find('|');
    // An item without a bar serves as both the stored and the shown text.
    out.emplace_back(item.substr(0, bar), bar == std::string::npos ? item : item.substr(bar + 1));
  }
  return out;
}

// Unlike the non-const overload, this one does not add a blank entry for an unknown field, which
// would make two set-ups compare unequal. The blank is static so that the returned reference
// outlives the call.
const std::string& CompanySetup::operator[](const std::string& field) const {
  static const std::string none;
  const auto it = fields.find(field);
  return it == fields.end() ? none : it->second;
}

namespace {

// "The due terms" of "Due terms"; "The ACH company id" of "ACH company id".
std::string theEntry(const SettingEntry& e) {
  std::string c = e.caption;
  // Only a capital followed by a small letter is lowered, so "PO form", "A/P control" and "1099
  // minimum amount" keep their first character.
  if (c.size() > 1 && std::isupper((unsigned char)c[0]) && std::islower((unsigned char)c[1])) c[0] = char(std::tolower(c[0]));
  return "The " + c;
}

// Why one entry's text cannot be stored in its field; empty when it can.
std::string entryProblem(const SettingEntry& e, const db::FieldDef& f, const std::string& text) {
  // The tab text brings its own leading space and closing full stop, as in " (Defaults tab).", so
  // the messages below add neither.
  const std::string the = theEntry(e), tab = std::string(" (") + e.tab + " tab).";
  // The clipped text is what gets checked, because storedText clips the entry in the same way
  // before it is stored.
  const std::string v = rt::clip(text);
  switch (e.kind) {
    case K::Required:
      // substr(4) drops "The " from the caption. A filled entry falls through to Text and so still
      // reaches the length check after the switch.
      if (v.empty()) return std::string(e.field) == "CompanyName" ? "Enter the company's name." : "Enter " + the.substr(4) + tab;
      [[fallthrough]];
    case K::Text:
      break;
    case K::State:
      // Small letters pass, since storedText turns states and provinces into capitals on saving.
      if (!v.empty() && (v.size() != 2 || !std::isalpha((unsigned char)v[0]) || !std::isalpha((unsigned char)v[1])))
        return the + " is two letters" + tab;
      break;
    case K::Province:
      if (!v.empty() && !twkap::isPSTProvince(rt::upper(v)))
        return the + " is the two-letter code of a province or territory, such as ON or BC" + tab;
      break;
    case K::Folder:
      if (!v.empty()) {
        std::error_code ec;
        // The error_code overload returns false for a path that cannot be examined, so the user
        // gets this message instead of an exception.
        if (!std::filesystem::is_directory(v, ec)) return the + " " + v + " does not exist" + tab;
      }
      break;
    case K::FormName:
      // Both slash styles are refused, along with the two names that stand for folders, so the
      // entry can only name something directly inside the form folder.
      if (!v.empty() && (v.find('/') != std::string::npos || v.find('\\') != std::string::npos || v == "." || v == ".."))
        return the + " is the name of a file in the company's form folder, without a folder" + tab;
      break;
    case K::Account:
      // Looks the account up in the chart, so the company's database must be the current one. The
      // message cuts the tab's full stop to go on after it: "Accounts payable (Ledger Accounts
      // tab): Account 2000 is not ...".
      if (!v.empty() && !twkap::accountOnFile(v))
        return std::string(e.caption) + tab.substr(0, tab.size() - 1) + ": Account " + v +
               " is not a valid General Ledger account number. Add it on Setup, Chart of Accounts, or enter another.";
      break;
    case K::Flag:
    case K::NotFlag:
      // The text is the field's own value, not the state of the box: for a NotFlag entry "1" means
      // the box is shown clear. A blank passes and flagText stores it as "0".
      if (v != "0" && v != "1" && !v.empty()) return the + " is ticked or not" + tab;
      break;
    case K::Whole: {
      // An entry's own limit replaces the field's: CheckCopies stops at 9 whatever its field could
      // hold.
      const long long limit = e.largest ? e.largest : fieldLimit(f);
      if (v.empty()) break;
      // The order of the tests protects std::stoll, which throws on text without digits and on
      // numbers too large: digits first, then at most 12 of them, then the value. Leading zeros
      // count towards the 12, and "0700" passes as 700.
      if (!allDigits(v) || v.size() > 12 || std::stoll(v) > limit)
        return the + " is a whole number from 0 to " + std::to_string(limit) + tab;
      break;
    }
    case K::Amount:
    case K::Percent: {
      if (v.empty()) break;
      const auto d = rt::Decimal::parse(v);
      const bool real = f.kind == db::Kind::Real;
      // A Real field gets four places because fieldText shows it rounded to four; a fifth would be
      // lost when the set-up is next read.
      const int places = real ? 4 : f.places;
      const long long limit = e.kind == K::Percent ? 100 : real ? 999999999 : fieldLimit(f);
      // Rounding must leave the number unchanged: with two places 7.12 passes and 7.125 is
      // refused, not silently rounded. The empty result of a failed parse is tested first, before
      // it is dereferenced.
      if (!d || d->sign() < 0 || *d > rt::Decimal(limit) || d->rounded(places) != *d)
        return the + " is a number from 0 to " + std::to_string(limit) + " with at most " + std::to_string(places) +
               " decimal places" + tab;
      break;
    }
    case K::Choice: {
      bool known = v.empty();   // not chosen yet: the field's blank
      // Compares with the stored part, not the shown one, and case counts: for the PO question "A"
      // is known, "a" and "Always" are not.
      for (const auto& [stored, shown] : settingChoices(e)) known = known || stored == v;
      if (!known) return the + " is not one of its choices" + tab;
      break;
    }
    case K::Routing:
      if (!v.empty() && !twkap::validAbaRouting(v))
        return the + " " + v + " is not a routing number: nine digits, the last of them the ABA check digit" + tab;
      break;
    case K::Code:
      // A blank passes because the loop has nothing to test; a space or hyphen between the
      // characters is refused.
      for (unsigned char c : v)
        if (!std::isalnum(c)) return the + " is letters and digits only" + tab;
      break;
  }
  // Reached by every kind once its own check has passed, so accounts, choices and codes are held
  // to the field's length as well. The length is counted in characters, not bytes.
  if (f.kind == db::Kind::String && rt::charCount(v) > f.size)
    return the + " is at most " + std::to_string(f.size) + " characters" +
           (std::string(e.field) == "FedTaxID" ? ": a Canadian Business Number is kept as its nine digits, without its program account (RT0001)" : "") +
           tab;
  return {};
}

}  // namespace

// "12345 6789 RT 0001" loses its blanks, has 15 characters with letters at positions 9 and 10, and
// gives "123456789". The nine digits alone give "", since the program account is required.
std::string businessNumberDigits(const std::string& typed) {
  std::string n;
  for (char c : typed)
    if (c != ' ' && c != '-') n += c;
  // The length test must come first: substr(11) throws on a text shorter than 11 characters, and
  // n[9] and n[10] would not be digits or letters of it.
  if (n.size() != 15 || !allDigits(n.substr(0, 9)) || !allDigits(n.substr(11)) || !std::isalpha((unsigned char)n[9]) ||
      !std::isalpha((unsigned char)n[10]))
    return {};
  return n.substr(0, 9);
}

// saveSetup calls this before it opens its transaction and throws the returned text, so nothing is
// written when a check fails. setFieldText depends on it, as it dereferences parsed decimals and
// calls std::stoll directly.
std::string companySetupProblem(const CompanySetup& setup) {
  const db::FileDef& def = db::dictionary().get("Systems");
  for (const SettingEntry& e : companySetupEntries()) {
    const int i = def.fieldIndex(e.field);
    // Catches a table entry that the dictionary's Systems definition lacks, before the index is
    // used.
    if (i < 0) return std::string("The company's settings have no field ") + e.field + ".";
    if (std::string p = entryProblem(e, def.fields[size_t(i)], setup[e.field]); !p.empty()) return p;
  }
  if (setup.advisePosting < 0 || setup.advisePosting > 2)
    return "Advise Other Users Before Posting is 0 (none), 1 (advise) or 2 (advise and ask for clearance).";
  // Counted as entered; saveSetup clips the footer only when it stores it.
  if (rt::charCount(setup.reportFooter) > 100) return "The report footer is at most 100 characters (Company tab).";
  // saveSetup narrows both lengths to uint8_t, which this range fits.
  if (setup.jobIdLength < 1 || setup.jobIdLength > 10) return "A job id is 1 to 10 characters long (Job Cost tab).";
  if (setup.costCodeLength < 1 || setup.costCodeLength > 10) return "A cost code has 1 to 10 digits (Job Cost tab).";
  for (const auto& [province, percent] : setup.pstRates) {
    // The code is looked up as it stands, without the change to capitals made for the Province
    // entry; setup() builds its keys in capitals.
    if (!twkap::isPSTProvince(province)) return province + " is not a province or territory (Canada tab).";
    // A blank rate counts as 0, the same reading percentOf gives it in saveSetup.
    const auto d = rt::Decimal::parse(rt::clip(percent).empty() ? "0" : rt::clip(percent));
    // Three places are allowed here: 9.975 passes and 9.9755 does not.
    if (!d || d->sign() < 0 || *d > rt::Decimal(100) || d->rounded(3) != *d)
      return "The PST rate of " + province + " is a number from 0 to 100 with at most 3 decimal places (Canada tab).";
  }
  // A blank is allowed and has an effect: on saving, it deletes the logo row if there is one.
  if (!setup.logoFile.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(setup.logoFile, ec))
      return "The logo file " + setup.logoFile + " does not exist (Check Printing tab).";
  }
  // The length is tested first because find would accept "CL" as a part of "CLBN". Only capitals
  // match, which is how setup() loads the code.
  if (setup.logoLayout.size() > 1 || (setup.logoLayout.size() == 1 && std::string("CLBN").find(setup.logoLayout) == std::string::npos))
    return "The logo's layout is blank, C, L, B or N (Check Printing tab).";
  // setup() replaces a stored size outside this range with 100, so a size loaded and left alone
  // passes.
  if (setup.logoSize < 50 || setup.logoSize > 250) return "The logo's size is 50 to 250 percent (Check Printing tab).";
  return {};
}

}  // namespace host
