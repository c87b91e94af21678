// What the lien-waiver windows share between their files: the lists' cell texts, printing the chosen
// release types of a set of waivers, and the "Delete Lien Waivers" window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "ui/form.h"

namespace twkap::lien_ui {

// A read-only cell whose text comes from `get`.
ui::Use shownText(std::function<std::string()> get);
// An amount as the lists show it; blank for zero when `blankZero`.
std::string money(const rt::Decimal& d, bool blankZero = false);
// A date as the lists show it (blank when none).
std::string shortDate(int32_t d);
// Prints the wanted release types (order Conditional Final, Conditional Progress, Unconditional
// Final, Unconditional Progress) of the waivers `ids`, of the most recent run (runFilter 1) or all.
// True, and said ("No Selection Made"), when no release type is ticked.
bool noneChosen(const std::array<bool, 4>& wanted);
void printChosen(const std::array<bool, 4>& wanted, const std::vector<uint32_t>& ids, int runFilter);
// "Delete Lien Waivers" over the tagged waivers `tags`, which it updates.
void deleteWaivers(std::vector<uint32_t>& tags);

}  // namespace twkap::lien_ui
