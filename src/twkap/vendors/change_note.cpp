// The vendor change note: one line per changed field under a header, kept as a note of the vendor.
#include <cstdlib>
#include <fmt/format.h>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap {

namespace {

using Rec = APVendorRecord;
using Line = std::optional<std::string>;  // nullopt: unchanged; "": changed, but no line

// std::to_string has no form for 128-bit integers. Digits come out last first, so each goes in at
// the front: 120 gives "0", "20", "120". The test stands at the end of the loop so that 0 gives
// "0" and not an empty string.
std::string digitsOf(unsigned __int128 v) {
  std::string s;
  do {
    s.insert(s.begin(), char('0' + int(v % 10)));
    v /= 10;
  } while (v);
  return s;
}

// Text already as wide as asked, or wider, comes back unchanged; nothing is ever cut.
std::string padLeft(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

std::string trimLeft(std::string s) {
  // For a text of blanks alone the search finds nothing and returns npos, and erasing that many
  // empties the string.
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

std::string num(long long v) { return std::to_string(v); }
// Drops the decimals without rounding: 30.75 gives "30".
std::string num(const rt::Decimal& v) { return v.truncated(0).toPlainString(); }

// ---- line forms --------------------------------------------------------------------------------

struct Row {
  // A plain function pointer, so the lambdas in the table cannot capture anything. What a row
  // needs beyond the two records reaches it through ctx, which the user-defined fields and the
  // remit-to row cast back to Context.
  Line (*make)(const Rec&, const Rec&, const void* ctx);
};

// `show` gives the text written for a value (a masked number); the values themselves are compared.
template <class Get>
Line textLine(Get get, const Rec& o, const Rec& n, const char* a, const char* c,
              std::string (*show)(std::string_view) = nullptr) {
  std::string before = rt::clip(get(o)), after = rt::clip(get(n));
  // Compared before `show` is applied. Two different numbers that look alike once masked still
  // count as a change.
  if (before == after) return std::nullopt;
  if (show) before = show(before), after = show(after);
  // The caller's text ends with the opening quote and the closing one is added here: "> City of '"
  // and "Austin" give "> City of 'Austin' was added."
  if (before.empty()) return std::string(a) + after + "' was added.";
  if (after.empty()) return std::string(a) + before + "' was removed.";
  // A change of both values puts the full stop inside the last quote: "> City changed from
  // 'Austin' to 'Dallas.'"
  return std::string(c) + before + "' to '" + after + ".'";
}

// Numbers with a format: zero is "none".
template <class V>
Line numberLine(const V& before, const V& after, std::string (*format)(const V&), bool changedLeft,
                const char* a, const char* c) {
  // The values are compared, not their formatted texts.
  if (before == after) return std::nullopt;
  const V zero{};
  // The formats pad on the left for columns, so the blanks are taken off for use in a sentence.
  if (before == zero) return std::string(a) + trimLeft(format(after)) + " was added.";
  if (after == zero) return std::string(a) + trimLeft(format(before)) + " was removed.";
  std::string from = format(before), to = format(after);
  // Without changedLeft the padding stays in the sentence: a credit limit of 500 is written with
  // eight blanks before "$500.00", as money is 15 wide. The rows that pass true close these gaps.
  if (changedLeft) from = trimLeft(from), to = trimLeft(to);
  return rt::clip(std::string(c) + from + " to " + to);
}

std::string money(const rt::Decimal& v) { return formatMoney(v); }
std::string percent(const rt::Decimal& v) { return formatPercent(v); }
// Takes its argument by reference because numberLine asks for a function of that form, while
// formatShortDate takes the number itself.
std::string date(const int32_t& d) { return formatShortDate(d); }

// Has no "added" or "removed" wording: when one side is blank, nothing stands in its place in the
// line.
Line pairLine(const std::string& before, const std::string& after, const char* c) {
  if (rt::clip(before) == rt::clip(after)) return std::nullopt;
  return std::string(c) + rt::clip(before) + " to " + rt::clip(after);
}

template <class V>
Line flagLine(V before, V after, const char* off, const char* on) {
  // The off text goes with a new value of zero and the on text with any other, so a change from
  // one non-zero value to another gives the on text.
  if (before == after) return std::nullopt;
  return std::string(after == V{} ? off : on);
}

// The stored number is the position of its text, so the texts must stay in the order of the
// values. A value outside the list returns an empty string and not nullopt: the change is counted
// but has no line. With four texts, a 4 does this.
Line choiceLine(long before, long after, std::initializer_list<const char*> texts) {
  if (before == after) return std::nullopt;
  if (after < 0 || std::size_t(after) >= texts.size()) return std::string();
  return std::string(texts.begin()[after]);
}

// Unwraps a field of fixed size to the plain decimal that numberLine compares and the formats
// take; one overload for each of the two sizes.
rt::Decimal dv(const rt::Dec<15, 2>& d) { return d.value(); }
rt::Decimal dv(const rt::Dec<5, 2>& d) { return d.value(); }

// Lives on the stack of vendorChangeNote and points to that call's arguments, so a row must not
// keep it. The function behind remitName may be empty, which the remit-to row tests for.
struct Context {
  const UserDefRecord* prompts;
  const RemitToName* remitName;
  std::string vendorName;
};

// F is pasted in as a member name, which keeps the lambda free of captures and so fit for Row. A
// begins the added and removed lines, C the changed line.
#define TEXT(F, A, C)                                                                                     \
  [](const Rec& o, const Rec& n, const void*) -> Line {                                                   \
    return textLine([](const Rec& r) { return r.F.str(); }, o, n, A, C);                                 \
  }
// LEFT is numberLine's changedLeft: true strips the padding in the changed line as well.
#define MONEY(F, LEFT, A, C)                                                                              \
  [](const Rec& o, const Rec& n, const void*) -> Line {                                                   \
    return numberLine<rt::Decimal>(dv(o.F), dv(n.F), money, LEFT, A, C);                                 \
  }
#define PERCENT(F, LEFT, A, C)                                                                            \
  [](const Rec& o, const Rec& n, const void*) -> Line {                                                   \
    return numberLine<rt::Decimal>(dv(o.F), dv(n.F), percent, LEFT, A, C);                               \
  }
// Passes false for the stripping, which costs nothing: a date other than zero fills its eight
// places, and zero is dealt with before the changed line.
#define DATE(F, A, C)                                                                                     \
  [](const Rec& o, const Rec& n, const void*) -> Line { return numberLine<int32_t>(o.F, n.F, date, false, A, C); }
#define PAIR(F, C) [](const Rec& o, const Rec& n, const void*) -> Line { return pairLine(o.F.str(), n.F.str(), C); }
#define FLAG(F, OFF, ON) [](const Rec& o, const Rec& n, const void*) -> Line { return flagLine(o.F, n.F, OFF, ON); }
// K is joined to two names: UD(3) compares UD3 of the vendor records and takes its caption from U3
// of the prompts. The caption is a temporary, but it lives until pairLine has copied it into its
// result.
#define UD(K)                                                                                             \
  [](const Rec& o, const Rec& n, const void* c) -> Line {                                                 \
    auto* ctx = static_cast<const Context*>(c);                                                           \
    return pairLine(o.UD##K.str(), n.UD##K.str(),                                                         \
                    ("> " + rt::clip(ctx->prompts->U##K.str()) + " changed from ").c_str());             \
  }

// An empty result for an unknown letter tells the Type row to count the change without writing a
// line.
std::string typeCaption(std::string_view t) {
  if (t == "V") return "Vendor";
  if (t == "S") return "Subcontractor";
  if (t == "E") return "Employee";
  return {};
}

// The order here is the order of the lines in the note. As the note is cut at 1000 characters, the
// rows near the end are the first to be lost when much has changed. A field without a row is
// neither counted nor mentioned, so a new vendor field needs one here.
const Row kRows[] = {
    {PAIR(VendorName, "> Vendor Name changed from ")},
    {TEXT(Address, "> Address of '", "> Address changed from '")},
    {TEXT(Address2, "> Address 2 of '", "> Address 2 changed from '")},
    {TEXT(City, "> City of '", "> City changed from '")},
    {TEXT(State, "> State of '", "> State changed from '")},
    {TEXT(Zip, "> Zip of '", "> Zip changed from '")},
    {TEXT(Phone, "> Phone of '", "> Phone changed from '")},
    {TEXT(Fax, "> Fax of '", "> Fax changed from '")},
    {TEXT(Email, "> Email of '", "> Email changed from '")},
    {TEXT(WebSite, "> Web Address of '", "> Web Address changed from '")},
    {TEXT(Contact, "> Contact of '", "> Contact changed from '")},
    {TEXT(Category, "> Category of '", "> Category changed from '")},
    // The federal id may be a social security number: masked as the bank numbers are.
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      return textLine([](const Rec& r) { return r.FederalID.str(); }, o, n, "> FederalID of '",
                      "> FederalID changed from '", maskAccount);
    }},
    {MONEY(CreditLimit, false, "> Credit Limit of ", "> Credit Limit changed from ")},
    {TEXT(DefaultCreditCard, "> Default Credit Card of '", "> Default Credit Card changed from '")},
    {PERCENT(RetentionRate, false, "> Retention Rate of ", "> Retention Rate changed from ")},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      if (o.Type == n.Type) return std::nullopt;
      std::string caption = typeCaption(n.Type.str());
      // The empty string is wanted here: nullopt would say that the type had not changed.
      return caption.empty() ? std::string() : "> Type changed to '" + caption + "'";
    }},
    {TEXT(DefaultAccount, "> Default GL Account of '", "> Default GL Account changed from '")},
    {TEXT(CustomerAccount, "> Customer Account of '", "> Customer Account changed from '")},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      // Print1099 is the index: 0 is off, then 1099-MISC, 1099-INT and 1099-NEC for 1 to 3.
      return choiceLine(o.Print1099, n.Print1099,
                        {"> 1099 Printing turned off", "> 1099 Type switched to 1099-MISC",
                         "> 1099 Type switched to 1099-INT", "> 1099 Type switched to 1099-NEC"});
    }},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      // Goes through pairLine as text, so a zero is written as "0" and not treated as added or
      // removed.
      return pairLine(num(o.Print1099Box), num(n.Print1099Box), "> 1099 Box changed from ");
    }},
    {FLAG(Active, "> Vendor marked Inactive", "> Vendor marked Active")},
    {FLAG(CoPayeeRequired, "> Co-Payee Required box was unchecked", "> Co-Payee Required box was checked")},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      // Turns id 0 into an empty text, so that textLine speaks of a co-payee added or removed and
      // not of a change from or to '0'.
      auto id = [](uint32_t v) { return v ? std::to_string(v) : std::string(); };
      return textLine([&](const Rec& r) { return id(r.CoPayeeVendorID); }, o, n, "> CoPayee VendorID of '",
                      "> CoPayee VendorID changed from '");
    }},
    {FLAG(HoldPayment, "> Vendor Payment Hold removed", "> Vendor placed on Payment Hold")},
    {FLAG(MailingList, "> Vendor removed from Mailing List", "> Vendor added to Mailing List")},
    {FLAG(SeparateChecks, "> 'Print Separate Checks for Each Invoice' box was unchecked",
          "> 'Print Separate Checks for Each Invoice' box was checked")},
    {FLAG(LineItemCheckStub, "> 'Print Trade Invoice Detail on Check Stubs' box was unchecked",
          "> 'Print Trade Invoice Detail on Check Stubs' box was checked")},
    {FLAG(PrintLienWaiver, "> 'Print Lien Waivers' box was unchecked", "> 'Print Lien Waivers' box was checked")},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      // Indexed by the stored value, 0 to 2; a value beyond that is counted without a line.
      return choiceLine(o.DefaultInvoiceType, n.DefaultInvoiceType,
                        {"> Default Invoice Type set to 'No Preference'", "> Default Invoice Type set to 'Trade Invoice'",
                         "> Default Invoice Type set to 'Subcontract Invoice'"});
    }},
    {FLAG(DBA, "> The 'DBA' box was unchecked", "> The 'DBA' box was checked")},
    {PAIR(DBAName, "> The DBA Name was changed from ")},
    {PAIR(DueTerms, "> Due Terms changed from ")},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      if (o.DueType == n.DueType) return std::nullopt;
      // Any type other than "N" is described as a day of the month.
      return std::string(n.DueType == "N" ? "> Due Type changed to 'Number of Days from Invoice Date'"
                                          : "> Due Type changed to 'Day of Month'");
    }},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      if (o.DueDays.value() == n.DueDays.value()) return std::nullopt;
      // The wording follows the new due type, since the same number means days in one case and a
      // day of the month in the other. If the type changed too, the row above has written its own
      // line and the two count as two changes.
      return std::string(n.DueType == "N" ? "> Number of Days until Due changed to " : "> Due Day of Month changed to ") +
             num(n.DueDays.value());
    }},
    {PAIR(DiscountTerms, "> Discount Terms changed from ")},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      // The discount's type and days repeat the pattern of the due type and days above.
      if (o.DiscountType == n.DiscountType) return std::nullopt;
      return std::string(n.DiscountType == "N" ? "> Discount Type changed to 'Number of Days from Invoice Date'"
                                               : "> Discount Type changed to 'Day of Month'");
    }},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      if (o.DiscountDays.value() == n.DiscountDays.value()) return std::nullopt;
      // Worded by the new discount type; just the new number is given, without decimals.
      return std::string(n.DiscountType == "N" ? "> Number of Days until Discount Expires changed to "
                                               : "> Discount Expires Day of Month changed to ") +
             num(n.DiscountDays.value());
    }},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      if (o.DiscountRate.value() == n.DiscountRate.value()) return std::nullopt;
      // Zero gets no special wording here: a new rate reads as a change from "0.00%". The texts
      // keep their padding to seven characters, so 2 percent is written with two blanks before
      // "2.00%".
      return "> Discount Rate changed from " + formatPercent(o.DiscountRate) + " to " + formatPercent(n.DiscountRate);
    }},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      return pairLine(num(o.FloatDays), num(n.FloatDays), "> The number of Float Days was changed from ");
    }},
    {FLAG(WCompFile, "> The 'Workers Comp Certificate On File' box was unchecked",
          "> The 'Workers Comp Certificate On File' box was checked")},
    {DATE(WCompExpire, "> Workers Comp Expiration Date of ", "> Workers Comp Expiration Date changed from ")},
    {TEXT(WCompCarrier, "> Workers Comp Insurance Carrier of '", "> Workers Comp Insurance Carrier changed from '")},
    {TEXT(WCompPolicy, "> Workers Comp Policy Number of '", "> Workers Comp Policy Number changed from '")},
    {PERCENT(WCompSurcharge, true, "> Workers Comp Surcharge of ", "> Workers Comp Surcharge changed from ")},
    {MONEY(WCompCoverage, true, "> Workers Comp Coverage Amount of ", "> Workers Comp Coverage Amount changed from ")},
    {FLAG(LiabFile, "> The 'Liability Insurance Certificate On File' box was unchecked",
          "> The 'Liability Insurance Certificate On File' box was checked")},
    {DATE(LiabExpire, "> Liability Insurance Expiration Date of ", "> Liability Insurance Expiration Date changed from ")},
    {TEXT(LiabCarrier, "> Liability Insurance Carrier of '", "> Liability Insurance Carrier changed from '")},
    {TEXT(LiabPolicy, "> Liability Insurance Policy Number of '", "> Liability Insurance Policy Number changed from '")},
    {PERCENT(LiabSurcharge, true, "> Liability Insurance Surcharge of ", "> Liability Insurance Surcharge changed from ")},
    {MONEY(LiabCoverage, true, "> Liability Insurance Coverage Amount of ",
           "> Liability Insurance Coverage Amount changed from ")},
    {FLAG(ExLiabFile, "> The 'Excess Liability Insurance Certificate On File' box was unchecked",
          "> The 'Excess Liability  Insurance Certificate On File' box was checked")},
    {DATE(ExLiabExpire, "> Excess Liability  Insurance Expiration Date of ",
          "> Excess Liability  Insurance Expiration Date changed from ")},
    {TEXT(ExLiabCarrier, "> Excess Liability  Insurance Carrier of '", "> ExLiability Insurance Carrier changed from '")},
    {TEXT(ExLiabPolicy, "> Excess Liability  Insurance Policy Number of '",
          "> Excess Liability  Insurance Policy Number changed from '")},
    {PERCENT(ExLiabSurcharge, true, "> Excess Liability  Insurance Surcharge of ",
             "> Excess Liability  Insurance Surcharge changed from ")},
    {MONEY(ExLiabCoverage, true, "> Excess Liability Insurance Coverage Amount of ",
           "> Excess Liability Insurance Coverage Amount changed from ")},
    {FLAG(AutoFile, "> The 'Auto Insurance Certificate On File' box was unchecked",
          "> The 'Auto Insurance Certificate On File' box was checked")},
    {DATE(AutoExpire, "> Auto Insurance Expiration Date of ", "> Auto Insurance Expiration Date changed from ")},
    {TEXT(AutoCarrier, "> Auto Insurance Carrier of '", "> Auto Insurance Carrier changed from '")},
    {TEXT(AutoPolicy, "> Auto Insurance Policy Number of '", "> Auto Insurance Policy Number changed from '")},
    {PERCENT(AutoSurcharge, true, "> Auto Insurance Surcharge of ", "> Auto Insurance Surcharge changed from ")},
    {MONEY(AutoCoverage, true, "> Auto Insurance Coverage Amount of ", "> Auto Insurance Coverage Amount changed from ")},
    {FLAG(WarnInvoice, "> The 'Warn When Invoice Date Exceeds Expiration Date' box was unchecked",
          "> The 'Warn When Invoice Date Exceeds Expiration Date' box was checked")},
    {FLAG(WarnAdvance, "> The 'Warn 30 Days in Advance of Expiration' box was unchecked",
          "> The 'Warn 30 Days in Advance of Expiration' box was checked")},
    {[](const Rec& o, const Rec& n, const void* c) -> Line {
      // The stored references are compared, not the names found for them. Two addresses with the
      // same name therefore still give a line.
      if (o.DefaultRemitTo == n.DefaultRemitTo) return std::nullopt;
      auto* ctx = static_cast<const Context*>(c);
      auto name = [&](const Rec& r) {
        // A lookup given by the caller is used if there is one; otherwise the name is read from
        // the ARShipTo file, with the vendor's new name as the fallback for both the old and the
        // new reference.
        std::string s = *ctx->remitName ? (*ctx->remitName)(r.DefaultRemitTo.str())
                                        : remitToName(r.DefaultRemitTo.str(), ctx->vendorName);
        // Cut to 32 characters before clipping, so no blank is left at the cut.
        return rt::clip(rt::cutChars(s, 32));
      };
      return "> Default Remit-To Address was changed from " + name(o) + " to " + name(n);
    }},
    {[](const Rec& o, const Rec& n, const void*) -> Line {
      // Indexed by the stored value, 0 to 3.
      return choiceLine(o.DefaultPayType, n.DefaultPayType,
                        {"> Default Invoice Pay Type set to 'No Preference'", "> Default Invoice Pay Type set to 'Open'",
                         "> Default Invoice Pay Type set to 'Paid by Handwritten Check'",
                         "> Default Invoice Pay Type set to 'Paid by Credit Card'"});
    }},
    {UD(1)}, {UD(2)}, {UD(3)}, {UD(4)}, {UD(5)}, {UD(6)}, {UD(7)}, {UD(8)},
    {UD(9)}, {UD(10)}, {UD(11)}, {UD(12)}, {UD(13)}, {UD(14)}, {UD(15)},
};

// The one limit for a note's length, used both while the lines are gathered and after the header
// is put in front.
std::string cut1000(const std::string& s) { return rt::cutChars(s, 1000); }

}  // namespace

std::string formatMoney(const rt::Decimal& v) {
  // Works on a whole number of cents, so no floating point is involved: 1234567.8 becomes
  // 123456780.
  __int128 m = v.scaledTo(2);
  bool negative = m < 0;
  // The sign is taken off first and put back as text, because the remainder of a negative number
  // would be negative and yield no proper digits.
  unsigned __int128 mag = negative ? (unsigned __int128)(-m) : (unsigned __int128)m;
  std::string whole = digitsOf(mag / 100), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // In 1234567 that is so at positions 1 and 4, giving 1,234,567; the test on i keeps a comma
    // from the front of 123456.
    if (i && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  std::string cents = digitsOf(mag % 100);
  // Five cents come out as "5" and need the zero to read ".05".
  if (cents.size() < 2) cents.insert(0, "0");
  // At least 15 wide: "-$1,234,567.80" has 14 characters and gets one blank. Larger amounts simply
  // run longer.
  return padLeft((negative ? "-$" : "$") + grouped + "." + cents, 15);
}

// Made like formatMoney but without commas, and at least 7 wide: 5.5 becomes 550 hundredths, then
// "5.50%" with two blanks before it.
std::string formatPercent(const rt::Decimal& v) {
  __int128 m = v.scaledTo(2);
  bool negative = m < 0;
  unsigned __int128 mag = negative ? (unsigned __int128)(-m) : (unsigned __int128)m;
  std::string cents = digitsOf(mag % 100);
  if (cents.size() < 2) cents.insert(0, "0");
  return padLeft((negative ? "-" : "") + digitsOf(mag / 100) + "." + cents + "%", 7);
}

std::string formatShortDate(int32_t d) {
  // No date gives eight blanks, the same width as a printed one, so columns stay in line.
  if (d == 0) return std::string(8, ' ');
  return fmt::format("{:02}/{:02}/{:02}", rt::month(d), rt::day(d), rt::year(d) % 100);
}

// Finds the name behind a remit-to reference. A reference that is blank, zero, not wholly a number
// or not on file gives the vendor's own name, so the caller always has something to print.
std::string remitToName(std::string_view remitTo, std::string_view vendorName) {
  std::string digits = rt::clip(remitTo);
  // Leading blanks go as well, so a reference of blanks alone becomes empty and is caught by the
  // test below.
  digits.erase(0, digits.find_first_not_of(' '));
  char* end = nullptr;
  unsigned long id = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, 10);
  // The number must reach the end of the text: "12" is looked up, while "12A" stops at the A and
  // falls back to the vendor name.
  if (id != 0 && end && *end == 0) {
    Local<ARShipToRecord> s("ARShipTo");
    s.buf.RecordID = uint32_t(id);
    // A failed read is handled like a missing record and raises no message here.
    if (s.acc.TryFetch(ARShipToRecord::KeyRecordID) == db::Level::Benign) return s.buf.Name.str();
  }
  return std::string(vendorName);
}

// Runs each row of the table over the two records and joins the lines under a header with the
// count. Returns an empty string when nothing changed, which WriteVendorChangeNote uses to leave
// without a note.
std::string vendorChangeNote(const APVendorRecord& before, const APVendorRecord& after, const UserDefRecord& prompts,
                             const RemitToName& remitName) {
  Context ctx{&prompts, &remitName, after.VendorName.str()};
  std::string note;
  long count = 0;
  for (const Row& row : kRows) {
    Line line = row.make(before, after, &ctx);
    if (!line) continue;
    // Counted before the test for an empty line, so the header's number includes changes that have
    // no text of their own and may exceed the lines shown.
    ++count;
    if (line->empty()) continue;
    // The cut is made after each line, so the text never grows past 1000 characters. Once it is
    // full, further lines add nothing but are still counted.
    note = cut1000(rt::clip(note) + *line + "\r\n");
  }
  if (count == 0) return {};
  std::string header = count == 1 ? "The following change was made to this Vendor record:\r\n"
                                  : "The following " + std::to_string(count) + " changes were made to this Vendor record:\r\n";
  // The header takes its room from the lines: with 12 changes it is 59 characters long, its line
  // end included, which leaves 941 for the lines.
  return cut1000(header + note);
}

// Returns true when a note was stored; no change, notes switched off, a refusal by the user and a
// failed insert all give false.
bool WriteVendorChangeNote(const APVendorRecord& before, const APVendorRecord& after, const UserDefRecord& prompts,
                           std::string_view userId) {
  const SystemsRecord company = readCompanySettings();
  // The setting has three cases: 0 writes no notes, 1 writes them without asking, and any other
  // value asks first.
  if (company.VendorChangeNotes == 0) return false;
  std::string text = vendorChangeNote(before, after, prompts);
  // Tested before the question below, so saving a vendor without a change does not ask about a
  // note.
  if (text.empty()) return false;
  if (company.VendorChangeNotes != 1 &&
      ask("Add a note describing changes to this Vendor?", "Add Note?") != rt::Button::Yes)
    return false;
  return addVendorNote(after.VendorID, "Changes to Vendor", text, userId);
}

// Adds one note tied to the vendor by VendorID; the job and equipment fields are given fixed texts
// that stand for none.
bool addVendorNote(uint32_t vendorId, std::string_view heading, const std::string& text, std::string_view userId) {
  Local<NotesRecord> n("Notes");
  // Prepares the new record first; the fields are filled in after it and before the insert.
  n.acc.PrimeRecord();
  n.buf.VendorID = vendorId;
  n.buf.OwnerID1 = 987654;
  n.buf.OwnerID2 = 987654;
  n.buf.JobID = "NoJob";
  n.buf.Date = rt::today();
  n.buf.Heading = heading;
  n.buf.EquipmentID = "NoEquip";
  n.buf.UserID = userId;
  n.buf.Note = text;
  if (n.acc.TryInsert() != db::Level::Benign) {
    // The user is told of a failure here, so a caller that gets false need not report it again.
    notify(errorTail(" Adding Note"));
    return false;
  }
  return true;
}

}  // namespace twkap
