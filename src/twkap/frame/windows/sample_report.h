// A sample report on the report frame: the company's vendors with their city, phone and
// active flag, a count at the end, page-of-pages and the saved format's footer.
#pragma once

namespace twkap {

// Runs "Vendor Listing" through the progress window, the preview, PDF, e-mail and export; the
// result (1 completed, 2 cancelled) is left in GlobalResponse.
void SampleVendorListing();

}  // namespace twkap
