// The windows of vendor maintenance.  Each procedure takes its request from GlobalRequest and
// leaves its answer in GlobalResponse.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
class Browse;
}

namespace twkap {

struct APVendorRecord;
struct ARShipToRecord;

// The vendor module's exchange with the vendor search (MOD:SearchShowActive ...), per thread.
struct VendorModuleVariables {
  uint8_t SearchShowActive = 1;
  uint8_t SearchShowInactive = 1;
  uint32_t SearchVendorID = 0;   // the answer: the chosen vendor, 0 = none
};
VendorModuleVariables& VendorMOD();

void BrowseAPVendor();        // "Accounts Payable Vendors": the vendor list and lookup (APV buffer)
void BrowseAPVendorAlias();   // "Select a Vendor": the pick list (APVA buffer)
void SearchAPVendor();        // "Search the Vendor File"
void UpdateAPVendor();        // the vendor form
void UpdateRemitTo();         // a remit-to address of a vendor (ARS buffer)
void DeactivateVendors();     // "Deactivate Vendors"
void HoldPayment();           // "Placing a Payment Hold": HoldReason / HoldConfirmed

// The request given to a procedure (taken from GlobalRequest, both globals cleared), and its answer.
int takeRequest();
void giveResponse(int response);
// Services on one vendor, shared by the vendor list and the vendor form.
void printVendorEnvelope(const APVendorRecord& vendor);  // the envelope, the company as sender
void printRemitToEnvelope(const ARShipToRecord& address);  // the envelope of a remit-to address
void emailVendor(const APVendorRecord& vendor);          // internal mail or the desktop's mail program
void showVendorOnMap(const APVendorRecord& vendor);
// Plays the training video of a topic ("APVEnt"): "<topic>.mp4" (or .webm, .mkv, .avi, .html) in
// the data folder's "Training" folder, opened with its program; says so when none is installed.
void playTraining(const std::string& topic);      // the address in the web browser's map
// "Send List Contents To...": every row of a list, as shown, to a printer, a PDF, a file or the clipboard.
void sendListContents(ui::Browse& list, const std::string& header, bool noGreenBar);
// The envelope of an addressee (name first), with the company's name and address as the return
// address.
void printEnvelope(std::vector<std::string> addressLines);

// The files to attach to an owner ("Vendor 12", "this Purchase Order"): the files dropped on the
// window, each name whole, once the user agrees ("Attach?"), or with none dropped those chosen in the
// file dialog.  Empty when the user declines or cancels.
std::vector<std::string> filesToAttach(const std::vector<std::string>& dropped, const std::string& owner);

}  // namespace twkap
