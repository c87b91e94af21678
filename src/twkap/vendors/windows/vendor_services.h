// The vendor windows' services (vendor_windows.h) in the forms their other callers need.
#pragma once

#include <string>
#include <vector>

namespace ui {
class Browse;
}

namespace twkap {

struct APVendorRecord;

// E-mail to a vendor from the vendor form: straight to the suite's internal mail (the list asks
// which mail program first).
void emailVendorInternal(const APVendorRecord& vendor);
// "Send List Contents To..." with a totals line under the money columns named by their fields.
void sendListContents(ui::Browse& list, const std::string& header, bool noGreenBar, const std::vector<std::string>& totalled);

}  // namespace twkap
