// The rules every check layout shares, window-free: which face and stub a print record takes, the
// page arrangements of the laser stocks and their spacing, the 9209 pay-to line, the company block
// of vouchers, and the headings and address lines of the stub continuation sheet.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "twkap/checks/check_run_state.h"
#include "twkap/shared/ap_files.h"

namespace twkap::check_layouts {

enum class Face { Check, Void, Voucher };

// The face of a record: the voucher face in a "Vouchers" pass, else the check face for a positive
// amount and the void face for zero or less.
Face faceOf(const APCPrintRecord& r, const std::string& pass);
// Subcontract checks ("S") print the subcontract stub; every other record the trade stub.
bool subcontractStub(const APCPrintRecord& r);

// The voucher's company block prints only on vouchers on blank paper whose operator asked for it.
bool voucherCompanyBlock(const checks::CheckRunState& run);

// Laser stocks: the order of the bands on a page.
enum class Arrangement { StubFaceStub, FaceStubStub, StubStubFace };
std::optional<Arrangement> laserArrangement(const std::string& code);      // PrintAPLaser's eight codes
std::optional<Arrangement> blankLaserArrangement(const std::string& code); // "9039(b)", "9085(b)", "9099(b)"
// The full-face group of a "Magnetic" code: 9039, 9085 or 9099; 0 for the fields-only codes.
int magneticGroup(const std::string& code);

// Blank lines printed before each laser check by the company's laser print height (stored 0
// Normal, 1 Higher, 2 Lower, 3 Highest, 4 Lowest): Highest 0 ... Lowest 4.
int spaceLines(int laserPrintHeight);

// The 9209 pay-to line: the payee, and " AND " with the co-payee when the first address line is
// "AND TO: " followed by the co-payee.
std::string payToLine9209(const APCPrintRecord& r);

// The continuation sheet: "Check 1234 Stub Continuation Sheet" and the vendor's address block
// closed up (two address lines and the city line, blank lines left out).
std::string continuationHeading(const std::string& type, const std::string& checkNo);
std::array<std::string, 3> continuationAddress(const std::string& address1, const std::string& address2,
                                              const std::string& city, const std::string& state, const std::string& zip);

// The stub continuation lines regrouped for printing: every line carries the check number of the
// check it belongs to (the queue writes it on each check's first line only).
std::vector<checks::ContinuationLine> continuationLinesByCheck(const std::vector<checks::ContinuationLine>& queue);

}  // namespace twkap::check_layouts
