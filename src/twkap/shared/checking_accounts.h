// Checking accounts: which accounts of the chart are cash accounts that checks are drawn on, and
// the one rule for a checking account's next free check (and voucher) number.
//
// A number is used on an account once any payment carries it, whatever wrote it: a check run, a
// hand check entered in payment selection, the hand check or instant check of an invoice still in
// a batch, an EFT voucher, the check of a ledger check group, or a check another module posted to
// the ledger. The account's stored
// next number is where the search starts; numbers already used are stepped over, so a number is
// never offered twice.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace twkap {

// The cash accounts of the chart, in account order: the accounts checks are drawn on. An account
// is one when it has a bank record, carries a next check or voucher number, or is the company's
// default checking account; a credit-card account (type "V") never is.
std::vector<std::string> cashAccounts();

// A check number as the one number it is, however it was typed (readDocumentNumber): "010246",
// " 10246", "+10246", "#10246", "10,246" and "10246.0" are check 10246; a text with letters is kept as
// typed, without the blanks around it. Every rule that keeps check numbers unique compares numbers
// so, and every number is saved so.
std::string checkNumberText(const std::string& typed);
// Why a typed check number is refused: number marks that write no one whole number ("10246-", "1e4");
// "" when it can be taken. Every routine that saves a typed check number refuses it so.
std::string checkNumberProblem(const std::string& typed);

// True when a payment carries `number` (as printed: digits, or "EFT" and digits) on `account`: a
// payment on file (pending, printed or posted) or the payment of an invoice still in a batch, whose
// checking account is the account or blank. Payments on file whose record ids are in `skip` are
// left out (a run's own payments).
bool paymentCarriesNumber(const std::string& account, const std::string& number, const std::set<uint32_t>& skip = {});
// The ledger check group (Setup, Ledger Check Groups) whose check is `number` on `account`, other
// than `skipGroup`; 0 when there is none. A group's check takes its number from the moment the
// group is saved, whether it was printed yet or not.
uint32_t groupCarryingNumber(const std::string& account, const std::string& number, uint32_t skipGroup = 0);
// What else holds check `number` of `account` ("another payment", "the check of ledger check group
// 3"), leaving out the payments in `skip`; "" when nothing does. The check run asks it of each of
// its numbers before printing and again in the unit of work that posts them.
std::string numberTakenBy(const std::string& account, const std::string& number, const std::set<uint32_t>& skip = {});
// What else holds the number of a hand check written from `account` to vendor `vendorId` on `date`
// ("the check posted for vendor 7 (Gravel & Sons)", "the check of ledger check group 3"); "" when
// the number is free. A hand check pays several invoices of its vendor: a payment not yet posted of
// the same vendor, by hand check, with the same number, account and date is the same check and
// holds nothing against it. Anything else carrying the number holds it: a posted payment of any
// vendor, another vendor's payment or a payment of another date, the hand check of an invoice in a
// batch of another vendor or date, the check of a ledger check group and a check another module
// posted to the account in the ledger. The payments on file in `skip` are left out (those the
// selection replaces).
std::string handCheckNumberTakenBy(const std::string& account, const std::string& number, uint32_t vendorId, int32_t date,
                                   const std::set<uint32_t>& skip = {});
// True when `number` is used on `account`: by a payment as above, by a ledger line of the account or
// by the check of a ledger check group other than `skipGroup`.
bool checkNumberUsed(const std::string& account, const std::string& number, uint32_t skipGroup = 0);

// The first number from `from` (at least 1) that is free on the account. A check number is taken by a
// check and by a voucher printed on that check form ("EFT" and the number); a voucher number on
// blank paper by a voucher only.
enum class NumberKind { Check, Voucher };
int64_t firstFreeNumber(const std::string& account, int64_t from, NumberKind kind = NumberKind::Check);

// The account's next free check number and next free voucher number, from its stored next numbers
// (0 when the account is not in the chart).
int64_t nextFreeCheckNumber(const std::string& account);
int64_t nextFreeVoucherNumber(const std::string& account);

}  // namespace twkap
