// The lien-waiver windows: "Print Lien Waiver Forms" (the hub: the most recent and earlier runs'
// waivers, tags, printing, tracking), the waiver form, a waiver from an earlier payment, deleting
// waivers, and the releases of one waiver for other modules.
#pragma once

namespace twkap {

// "Print Lien Waiver Forms". GlobalReportLimit names one waiver to list and tag (0: all).
void LimitLienWaivers();
// "Form APLien" over the waiver in the APLien buffer, for GlobalRequest (change, insert, view).
void UpdateAPLien();
// "Create a Lien Waiver from a Previous Payment".
void LookupAPLien();
// "Delete Lien Waivers": the tagged waivers (TagQue) or earlier runs' waivers within ranges.
void LimitLienDelete();
// The releases of the waiver GlobalReportLimit, the types asked for by the first four characters
// of ReportFilter ("1" = wanted; order Conditional Final, Conditional Progress, Unconditional
// Final, Unconditional Progress), on the company's layouts.
void PrintLienWaiversCust();
// "Lien Releases of One Waiver": one waiver chosen, its release types and the customer paying on
// designed forms, printed through PrintLienWaiversCust as another module asks for them.
void LienReleasesOfOneWaiver();
// "Lien Waiver Settings": the layout (A, B, designed form or none) and designed-form file of each
// release type.
void LienWaiverSettings();

}  // namespace twkap
