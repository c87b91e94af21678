// The windows the vendor form opens besides the vendor windows: the EFT bank record, the select
// lists of the other ledgers (named as the suite names them), the editors of the vendor's notes,
// phone numbers, contacts and expirations, and the read-only overviews of an invoice and a
// purchase order.  Each takes
// its request from GlobalRequest and leaves its answer in GlobalResponse; a select list leaves the
// chosen record in its file's record buffer (GLM, JCH, ARC, CMM, PRE).
#pragma once

#include <string>
#include <vector>

#include "twkap/shared/files.h"

namespace twkap {

void UpdatePRDDepVendor();   // "EFT Settings": the vendor's bank account (PRDD buffer)
void BROWSEGLMASTER();       // the general-ledger accounts; ReportFilter may narrow the list
void BROWSEJCHEADER();       // the jobs
void BROWSEJCCOST();         // the cost codes of the job in JobField (JCC buffer)
void BROWSEJCCOST(const std::string& why);   // the same, saying above the list why it opened
void BROWSEJCCODE();         // the company's cost codes (JCD buffer)
void LOOKUPCHANGEORDER();    // the change orders of the job in JobField: Test, JobField, ReportFilter
void SELECTJOBBYNAME();      // the jobs whose names begin with JobField (JCH buffer)
void BROWSEEQCOST();         // the cost categories of the equipment in EquipField (EQC buffer)
void BROWSEEQHEADER();       // the equipment (EQH buffer; EquipField)
void BROWSEINMASTER();       // the inventory items (INM buffer)
void BROWSEARCUST();         // the customers
void BROWSECMMASTER();       // the contact-manager entries
void BROWSEPREMP();          // the employees
void UpdateVendorNote();     // one note of a vendor (NOTE buffer)
void UPDATEIMAGES();         // the caption of one attachment (IMG buffer; change or view)
void UPDATEPHONE();          // one additional phone number of a vendor (PHO buffer)
void UPDATECONTACT();        // one additional contact of a vendor (CON buffer)
void UPDATEEXPIRE();         // one additional expiration of a vendor (EXP buffer)
void OVVIEWAPINV();          // the invoice in the API buffer, read-only
void OVVIEWPO();             // the purchase order in the POM buffer, read-only
// "Vendor Notes": prints the notes of the vendor named by JobField ("Vendor") and ReportFilter (its
// number): the tagged ones, or all when none is tagged.
void LIMITPRINTNOTES();
// Prints notes through the same report: titled `title`, with `heading` under it, in the order given.
void printNotes(const std::string& title, const std::string& heading, std::vector<NotesRecord> notes);

}  // namespace twkap
