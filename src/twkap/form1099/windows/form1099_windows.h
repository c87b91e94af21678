#pragma once
// The 1099 windows and reports: "1099 Printing Options" (Reports menu), the electronic filing
// dialog, the vendor's 1099 history form, the form-set driver, the 1099-NEC form and the on-screen
// previews opened from the vendor form.
#include <cstdint>

namespace twkap {

void Print1099Setup();
// "Recalculate Balances": asks a year; the answer in MOD:RecalcYear and MOD:RecalcProceed.
void RecalcYTD();
void MagneticMediaDialog();
void UpdateAPHist();          // GlobalRequest 1 insert, 2 change, 6 view; the row in APH
void PRINT1099LASERVER();
void Print1099NEC();
void Print1099Misc2020();
void Print1099MiscLaser();   // the 1099-MISC of tax years up to 2019
void Print1099IntLaser();
void Print1096();   // one Form 1096 per letter of MOD:Form1096Set
// The vendor form's "&Preview 1099": the row in APH, the vendor (unsaved edits too) in APV; by the
// vendor's 1099 type.  GlobalResponse 1 when the row was saved.
void Preview1099Nec();
void Preview1099Int();
void Preview1099Misc();

}  // namespace twkap
