// The suite's data dictionary: every record file with its fields, keys, aliases and relations.
//
// declareDictionary() registers everything in db::dictionary() once per process.  Loading the module
// calls it; the module's start-up calls it again to surface a faulty declaration (later calls do
// nothing).  The record structs, buffers and file managers
// of each family are in the family headers; "twkap/shared/files.h" includes them all.
#pragma once

#include <string>
#include <vector>

namespace db {
class Dictionary;
}

namespace twkap {

// Registers every file and relation; throws what a faulty declaration throws (the first call
// only; later calls rethrow the same failure).
void declareDictionary();

// The summary the store keeps of the invoice file (db::keepSums) for the totals of the open
// invoices (payment selection): the invoices by pay status, type, discount offered or not, its
// expiry date and payments posted or not, with the sums of the amounts those totals read, in the
// order AccessBase::KeptSums gives them. Registered with the files.
const std::vector<std::string>& invoiceSumGroups();
const std::vector<std::string>& invoiceSums();

void declare_ap_files(db::Dictionary& dictionary);
void declare_po_files(db::Dictionary& dictionary);
void declare_jc_files(db::Dictionary& dictionary);
void declare_gl_files(db::Dictionary& dictionary);
void declare_in_files(db::Dictionary& dictionary);
void declare_ar_files(db::Dictionary& dictionary);
void declare_pr_files(db::Dictionary& dictionary);
void declare_sys_files(db::Dictionary& dictionary);
void declare_misc_files(db::Dictionary& dictionary);
void declare_other_files(db::Dictionary& dictionary);
void declare_relations(db::Dictionary& dictionary);

}  // namespace twkap
