// The printed texts of a check: the amount in words (English or French), the long check number,
// the MICR line, the payee's printed name and the bank's address lines.
#include "twkap/checks/check_build.h"

#include "rt/ini.h"
#include "rt/text.h"
#include "twkap/checks/check_amounts.h"
#include "twkap/frame/amount_words.h"
#include "twkap/shared/globals.h"

namespace twkap::checks {

namespace {

// French words of 0 <= n < 1000 ("" for 0).
std::string frenchBelowThousand(int n) {
  static const char* units[] = {"",     "un",    "deux",     "trois",    "quatre", "cinq",     "six",
                                "sept", "huit",  "neuf",     "dix",      "onze",   "douze",    "treize",
                                "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
  static const char* tens[] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};
  std::string out;
  int h = n / 100, r = n % 100;
  if (h == 1)
    out = "cent";
  else if (h > 1)
    out = std::string(units[h]) + (r == 0 ? " cents" : " cent");
  std::string rest;
  if (r < 20) {
    rest = units[r];
  } else if (r < 70) {
    rest = tens[r / 10];
    int u = r % 10;
    if (u == 1) rest += " et un";
    else if (u) rest += std::string("-") + units[u];
  } else if (r < 80) {
    rest = r == 71 ? "soixante et onze" : std::string("soixante-") + units[r - 60];
  } else {
    int u = r - 80;
    rest = u == 0 ? "quatre-vingts" : std::string("quatre-vingt-") + units[u];
  }
  if (!rest.empty()) out += (out.empty() ? "" : " ") + rest;
  return out;
}

// French words of a whole number above zero, on the long scale (million, milliard, billion, billiard,
// trillion); the largest scale counts past 999 in words of its own ("mille trillions").
std::string frenchWhole(unsigned __int128 whole) {
  static const struct Scale {
    unsigned long long size;
    const char* one;
    const char* many;
  } scales[] = {{1000000000000000000ULL, "un trillion", "trillions"}, {1000000000000000ULL, "un billiard", "billiards"},
                {1000000000000ULL, "un billion", "billions"},         {1000000000ULL, "un milliard", "milliards"},
                {1000000ULL, "un million", "millions"}};
  std::string words;
  unsigned __int128 rest = whole;
  for (const auto& s : scales) {
    const unsigned __int128 k = rest / s.size;
    rest %= s.size;
    if (!k) continue;
    if (!words.empty()) words += " ";
    words += k == 1 ? std::string(s.one) : (k < 1000 ? frenchBelowThousand(int(k)) : frenchWhole(k)) + " " + s.many;
  }
  const int th = int(rest / 1000), below = int(rest % 1000);
  if (th) {
    if (!words.empty()) words += " ";
    std::string t = frenchBelowThousand(th);
    // "deux cents" loses its s before "mille"; "quatre-vingts" keeps it only at the end.
    if (t.size() > 5 && t.compare(t.size() - 5, 5, "cents") == 0) t.pop_back();
    if (t.size() >= 13 && t.compare(t.size() - 13, 13, "quatre-vingts") == 0) t.pop_back();
    words += th == 1 ? "mille" : t + " mille";
  }
  if (below) words += (words.empty() ? "" : " ") + frenchBelowThousand(below);
  return words;
}

}  // namespace

std::string amountInWordsFrench(const rt::Decimal& amount) {
  __int128 c = amount.scaledTo(2);
  if (c < 0) c = -c;
  const unsigned __int128 whole = (unsigned __int128)(c / 100);
  int hundredths = int(c % 100);
  std::string words = whole == 0 ? std::string("zéro") : frenchWhole(whole);
  char tail[32];
  std::snprintf(tail, sizeof tail, " et %02d/100 dollars", hundredths);
  words += tail;
  // Capital first letter (all first letters here are plain ASCII).
  if (!words.empty() && words[0] >= 'a' && words[0] <= 'z') words[0] = char(words[0] - 'a' + 'A');
  return words;
}

std::string checkLanguage() {
  // Without a settings folder (no suite around the module) the checks are written in English.
  if (IniPath.empty()) return "English";
  return rt::getIni(rt::iniPath("\\TKSetup.ini", IniPath.str()), "Kelvro Tarnwick", "Check Language", "English");
}

std::string amountInWordsByLanguage(const rt::Decimal& amount, const std::string& language, bool noDollars) {
  std::string lang = clip(language);
  // Whole, never cut: a check whose words do not fit its face is refused before it prints.
  if (lang == "English") return AmountInWords(amount, 2, !noDollars);
  if (lang == "French") return amountInWordsFrench(amount);
  return "";
}

std::string longCheckNumber(const std::string& n) {
  std::string c = clip(n);
  return c.size() < 6 ? std::string(6 - c.size(), '0') + c : c;
}

std::string micrLine(const std::string& longNumber, const std::string& routing, const std::string& account) {
  return "C" + clip(longNumber) + "C A" + clip(routing) + "A" + clip(account) + "C";
}

std::string printedName(const std::string& vendorName) {
  size_t semi = vendorName.find(';');
  if (semi == std::string::npos) return vendorName;
  return clip(rt::left(vendorName.substr(semi + 1))) + " " + clip(vendorName.substr(0, semi));
}

void closeBankGaps(std::string (&l)[4]) {
  if (l[0].empty()) {
    l[0] = l[1];
    l[1] = l[2];
    l[2] = l[3];
    l[3].clear();
  }
  if (l[1].empty()) {
    l[1] = l[2];
    l[2] = l[3];
    l[3].clear();
  }
  if (l[2].empty()) {
    l[2] = l[3];
    l[3].clear();
  }
}

}  // namespace twkap::checks
