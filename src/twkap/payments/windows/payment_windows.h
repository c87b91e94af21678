// The windows of payment selection and voids.
#pragma once

#include <cstdint>
#include <string>

#include "twkap/payments/payment_rules.h"

namespace twkap {

void APPaySelect();             // "Invoice Payment Selection"; DecimalVariable = invoice id + 0.12 highlights one invoice
void UpdateAPPaySelect();       // "Selecting an Invoice for Payment": the invoice in the API buffer (change or view)
// "Update Pending Payments": the payment in APIP of the invoice in API (GlobalRequest); a change or
// delete goes over the row APIP was placed on by its keyed read.
void UpdateAPInvPmt();
void UpdatePaymentDistribution();   // "Distributing Payment Detail": CurrentLineShare() (change or view)
void UpdateAPPaymentLimits();   // "Payment Selection Limits": the one "Payment Selection" format
void UpdateLimList();           // the picked list of JobField's saved format: ReportFilter "VendorID" or "JobID", LimitID in DecimalVariable
void GetHandcheckInfo();        // "Hand Payment Information": PayMOD() in and out; HandCancelled()
void VendorPreNotification();   // "Pre Notification Message": PreNoteChoice()
// "Placing a Payment Hold": PaymentHoldConfirmed() 1 when "Place Hold" was pressed, the reason in
// PaymentHoldReason() (kept for the next hold in the run).
void PlacePaymentHold();
// "Legend of Payment Type Icons", placed by the calling window's place and height (screen pixels).
void ViewPaymentIconLegend(int x, int y, int height);
void BrowseAPVoid();            // "Automatic Check Voiding": the checks queued for voiding and their posting
void BrowseAPInvoiceVoid();     // "Automatic Invoice Voiding": the posted invoices to void
void PrintVoidList();           // "Void List": the checks queued for voiding
void PostAPVoid();              // the void list of the check voids ReportFilter selects (blank: all)

payments::LineShare& CurrentLineShare();
// "Assign Co-Payee": CoPayee() and SelectedVendorName() in and out; the vendor being paid in APV.
void GetCoPayee();
uint32_t& CoPayee();
std::string& SelectedVendorName();
uint8_t& HandCancelled();
std::string& DefaultCardAccount();   // the card account the hand payment dialog offers first
uint8_t& PreNoteChoice();
std::string& PaymentHoldReason();   // MOD:HoldReason
uint8_t& PaymentHoldConfirmed();
// The vendor whose checks and invoices the void windows show (0: every vendor).
uint32_t& VoidVendor();
std::string& VoidCheckNumber();   // the check the void form opens on, then cleared

}  // namespace twkap
