/*
 * Turns a print record, a stock code or a few address strings into the choices and texts that a
 * check layout needs. The functions keep no state and read no files, so they can be called in any
 * order. Stock codes are clipped and then compared exactly, case included. A code that is not
 * listed gives an empty optional or 0, and the caller must handle that.
 */
#include "twkap/check_layouts/layout_rules.h"

#include "rt/text.h"

namespace twkap::check_layouts {

namespace {
std::string code10(const std::string& c) { return rt::clip(c); }
}  // namespace

// The pass is tested before the amount, so a zero or negative record in a "Vouchers" pass still
// takes the voucher face.
Face faceOf(const APCPrintRecord& r, const std::string& pass) {
  if (rt::clip(pass) == "Vouchers") return Face::Voucher;
  return r.TotalNetAmount.value().sign() > 0 ? Face::Check : Face::Void;
}

bool subcontractStub(const APCPrintRecord& r) { return r.Type.str() == "S"; }

bool voucherCompanyBlock(const checks::CheckRunState& run) {
  return rt::clip(run.VoucherMode) == "EFT" && run.VoucherCompanyAddress;
}

std::optional<Arrangement> laserArrangement(const std::string& code) {
  const std::string c = code10(code);
  if (c == "9039" || c == "9039L" || c == "Magnetic-C") return Arrangement::StubFaceStub;
  if (c == "9085" || c == "9209" || c == "Magnetic") return Arrangement::FaceStubStub;
  if (c == "9099" || c == "Magnetic-B") return Arrangement::StubStubFace;
  return std::nullopt;
}

std::optional<Arrangement> blankLaserArrangement(const std::string& code) {
  const std::string c = code10(code);
  if (c == "9039(b)") return Arrangement::StubFaceStub;
  if (c == "9085(b)") return Arrangement::FaceStubStub;
  if (c == "9099(b)") return Arrangement::StubStubFace;
  return std::nullopt;
}

int magneticGroup(const std::string& code) {
  const std::string c = code10(code);
  if (c == "Magnetic-C") return 9039;
  if (c == "Magnetic") return 9085;
  if (c == "Magnetic-B") return 9099;
  return 0;
}

// The stored numbers do not run in order of height, hence the table. Stored 0 and any unknown
// number fall to the default, 2 lines.
int spaceLines(int h) {
  switch (h) {
    case 3: return 0;  // Highest
    case 1: return 1;  // Higher
    case 2: return 3;  // Lower
    case 4: return 4;  // Lowest
    default: return 2; // Normal
  }
}

std::string payToLine9209(const APCPrintRecord& r) {
  const std::string name = rt::clip(r.VendorPrintName.str());
  const std::string a1 = r.Address1.str();
  // The text after the 8 characters of "AND TO: " is the co-payee: "AND TO: Acme" gives "Acme".
  // The size test keeps substr from throwing on a line that is only the 7 characters "AND TO:".
  if (a1.compare(0, 7, "AND TO:") == 0) return name + " AND " + rt::clip(a1.size() > 8 ? a1.substr(8) : std::string());
  return name;
}

std::string continuationHeading(const std::string& type, const std::string& checkNo) {
  return rt::clip(type) + " " + rt::clip(checkNo) + " Stub Continuation Sheet";
}

std::array<std::string, 3> continuationAddress(const std::string& address1, const std::string& address2,
                                              const std::string& city, const std::string& state, const std::string& zip) {
  const std::string a1 = rt::clip(address1), a2 = rt::clip(address2), c = rt::clip(city);
  std::string cityLine = c.empty() ? rt::clip(state) + " " + rt::clip(zip) : c + ", " + rt::clip(state) + " " + rt::clip(zip);
  // Without a city and state the line starts with a space, as in " 75001", which is removed here;
  // a line of spaces only becomes empty.
  cityLine.erase(0, cityLine.find_first_not_of(' ') == std::string::npos ? cityLine.size() : cityLine.find_first_not_of(' '));
  cityLine = rt::clip(cityLine);
  if (!a1.empty() && !a2.empty()) return {a1, a2, cityLine};
  if (!a1.empty() || !a2.empty()) return {a1.empty() ? a2 : a1, cityLine, ""};
  return {cityLine, "", ""};
}

std::vector<checks::ContinuationLine> continuationLinesByCheck(const std::vector<checks::ContinuationLine>& queue) {
  std::vector<checks::ContinuationLine> out = queue;
  std::string current;
  for (auto& l : out) {
    // A blank number inherits the last one seen, so the queue's order matters: 1234, blank, 1235,
    // blank becomes 1234, 1234, 1235, 1235.
    if (!rt::clip(l.checkNo).empty()) current = rt::clip(l.checkNo);
    l.checkNo = current;
  }
  return out;
}

}  // namespace twkap::check_layouts
