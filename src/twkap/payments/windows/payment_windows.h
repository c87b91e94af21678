// The windows of payment selection and voids.
#pragma once

#include <cstdint>
#include <string>

namespace twkap {

void APPaySelect();             // "Invoice Payment Selection"; DecimalVariable = invoice id + 0.12 highlights one invoice
void UpdateAPInvPmt(uint32_t invoiceId);   // "Update Pending Payments": one pending payment of the invoice
void GetHandcheckInfo();        // "Hand Payment Information": PayMOD() in and out; HandCancelled()
void VendorPreNotification();   // "Pre Notification Message": PreNoteChoice()
void ViewPaymentIconLegend();   // "Legend of Payment Type Icons"
void BrowseAPVoid();            // "Automatic Check Voiding": the checks queued for voiding and their posting
void BrowseAPInvoiceVoid();     // "Automatic Invoice Voiding": the posted invoices to void
void PrintVoidList();           // "Void List": the checks queued for voiding

uint8_t& HandCancelled();
uint8_t& PreNoteChoice();
// The vendor whose checks and invoices the void windows show (0: every vendor).
uint32_t& VoidVendor();
std::string& VoidCheckNumber();   // the check the void form opens on, then cleared

}  // namespace twkap
