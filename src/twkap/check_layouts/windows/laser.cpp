// Letter-size laser check stock, one check a page with its stub twice: PrintAPLaser (preprinted
// laser checks, and the whole face with the bank block and MICR line on blank check stock for the
// "Magnetic" codes) and PrintAPLaserBlank (the "(b)" codes: plain stubs, fields only).
#include <string>
#include <vector>

#include "report/micr.h"
#include "rt/text.h"
#include "twkap/check_layouts/windows/layout_frame.h"

namespace twkap::check_layouts {

namespace {

using report::Align;
using report::Band;

using P = Place;

// The SPACE band and micrTop() both use this height, so changing it moves the page and the
// computed MICR position together.
constexpr int kSpaceHeight = 160;  // one line of Arial 10
// Gross starts at 3802 and ends at 3802 + 1594 = 5396, just before the rule at 5417. Net Amount
// ends at 6281 + 1594 = 7875, inside the body box that ends at 7906.
constexpr int kAmountW = 1594;     // a stub amount ends just before the next column's rule

// ---- stubs of PrintAPLaser ------------------------------------------------------------------------

void laserStubHeader(Band& b, int boxY, int textY) {
  const auto f = arial(10);
  b.add(field("CompanyName", "s50", 0, 0, narrow(12, true), 4385));
  b.add(field("APCP:AccountString", "s40", 4292, 0, f));
  // The label box lies inside the wider box that starts at the same corner, so its right edge
  // becomes the divider: 10 + 1188 = 1198, which is where the date field starts.
  b.add(report::boxControl("?Box:DateLabel", 10, boxY, 1188, 198, report::kNoColor));
  b.add(report::boxControl("?Box:Date", 10, boxY, 2135, 198, report::kNoColor));
  b.add(report::boxControl("?Box:NumberLabel", 2208, boxY, 1188, 198, report::kNoColor));
  b.add(report::boxControl("?Box:Number", 2208, boxY, 2385, 198, report::kNoColor));
  b.add(label("Check Date", 104, textY, f));
  b.add(field("APCP:CheckDate", "d02", 1198, textY, f));
  b.add(label("Check Number", 2302, textY, f));
  b.add(field("APCP:CheckNumber", "s15", 3479, textY, f));
  b.add(field("APCP:VendorName", "s50", 4625, textY, f, 3177));
}

// Draws the frame, column rules and headings that laserLines() fills. The caller picks ruleLength
// so the rules reach the totals box: 667 + 1980 = 2647 against a box top of 2632 on the trade
// stub, and 667 + 1050 = 1717 against 1719 on the subcontract stub.
void laserColumns(Band& b, int bodyHeight, int ruleLength, bool sub) {
  b.add(report::boxControl("?Box:Heading", 10, 479, 7900, 200, report::kNoColor));
  b.add(report::boxControl("?Box:Body", 10, 479, 7896, bodyHeight, report::kNoColor));
  // A width of 0 with a height makes the rule vertical. The x in the name keeps the six control
  // names distinct.
  for (int x : {1729, 2375, 4594, 5417, 6240, 7073}) b.add(report::lineControl("?Rule:" + std::to_string(x), x, 667, 0, ruleLength));
  const auto f = arial(10);
  struct H { const char* t; int x; };
  for (H h : {H{"Invoice #", 42}, {"Date", 1750}, {"Description", 2448}, {"Gross", 4594}, {sub ? "Disc/Bkchg" : "Not Paid", 5417},
              {sub ? "Retained" : "Disc / Ret", 6260}, {"Net Amount", 7094}})
    b.add(label(h.t, h.x, 500, f));
}

// Adds one row of fields per invoice slot, numbering the source names from 1. fillBand() later
// resolves them by name: "MOD:NOTPAID3" goes to stubValue(), which reads the 3 after the prefix
// and takes array element 2. The sub flag swaps two of the four money columns for their
// subcontract sources.
void laserLines(Band& b, int lines, bool sub) {
  const auto f = arial(10);
  // Row tops in thousandths of an inch, about 135 apart. There are 14 entries, so lines must not
  // exceed 14.
  static const int ys[14] = {698, 833, 969, 1104, 1240, 1375, 1510, 1646, 1781, 1917, 2052, 2188, 2323, 2458};
  for (int n = 1; n <= lines; ++n) {
    const std::string i = std::to_string(n);
    const int y = ys[n - 1];
    b.add(field("APCP:Invoice" + i, "s30", 104, y, f, 1542));
    // Both pictures count as 8 characters in pictureChars(), so the first row's date gets the same
    // box width as the others.
    b.add(field("APCP:Date" + i, n == 1 ? "d01" : "d01b", 1750, y, f));
    b.add(field("APCP:Description" + i, "s40", 2438, y, f, 2104));
    // The box is wider than its column and reaches left under the description (3802, while the
    // Gross column starts at 4594). Right alignment keeps the digits in their own column, and
    // shapeColumns() later fits the description against the amount.
    b.add(field("APCP:Gross" + i, "n$-21.2B", 3802, y, f, kAmountW, Align::Right));
    b.add(field(std::string(sub ? "MOD:DISCBKCHG" : "MOD:NOTPAID") + i, "n$-21.2B", 4625, y, f, kAmountW, Align::Right));
    b.add(field(std::string(sub ? "APCP:Retained" : "MOD:DISCRET") + i, "n$-21.2B", 5448, y, f, kAmountW, Align::Right));
    b.add(field("APCP:NetAmount" + i, "n$-21.2B", 6281, y, f, kAmountW, Align::Right));
  }
}

// Stub with 14 invoice rows. The last row starts at 2458 and is 170 high, ending at 2628, just
// above the totals box at 2632. A taller font or another row would run into the totals.
void laserTradeStub(Band& b) {
  laserStubHeader(b, 240, 260);
  laserColumns(b, 2521, 1980, false);
  b.add(report::boxControl("?Box:Totals", 10, 2632, 7900, 370, report::kNoColor));
  laserLines(b, 14, false);
  const auto f = arial(10);
  // The ":2" gives this second vendor name its own control name. sourceOf() strips the suffix, so
  // it is filled from the same record field, while PrintAPLaser can hide the header copy by exact
  // name and leave this one.
  b.add(field("APCP:VendorName:2", "s50", 104, 2656, f, 3490));
  b.add(field("APCP:TotalGross", "n$-21.2", 3802, 2656, f, kAmountW, Align::Right));
  b.add(field("MOD:TOTALNOTPAID", "n$-21.2", 4625, 2656, f, kAmountW, Align::Right));
  b.add(field("MOD:TOTALDISCRET", "n$-21.2", 5448, 2656, f, kAmountW, Align::Right));
  b.add(field("APCP:TotalNetAmount", "n$-21.2", 6281, 2656, f, kAmountW, Align::Right));
  b.add(field("APCP:Expiration1", "s60", 104, 2823, f, 3656));
  b.add(field("APCP:Expiration2", "s60", 3802, 2823, f, 4010));
}

// Stub with seven rows, leaving the lower part for the contract summary. The seventh row ends at
// 1510 + 170 = 1680, above the totals box at 1719.
void laserSubStub(Band& b) {
  laserStubHeader(b, 250, 271);
  laserColumns(b, 2490, 1050, true);
  b.add(report::boxControl("?Box:Totals", 10, 1719, 7900, 200, report::kNoColor));
  b.add(report::boxControl("?Box:Summary", 10, 1906, 7900, 200, report::kNoColor));
  laserLines(b, 7, true);
  const auto f = arial(10);
  b.add(field("APCP:VendorName:2", "s50", 104, 1740, f, 3490));
  b.add(field("APCP:TotalGross", "n$-21.2", 3802, 1740, f, kAmountW, Align::Right));
  b.add(field("MOD:TOTALDISCBKCHG", "n$-21.2", 4604, 1740, f, kAmountW, Align::Right));
  b.add(field("APCP:TotalRetained", "n$-21.2", 5427, 1740, f, kAmountW, Align::Right));
  b.add(field("APCP:TotalNetAmount", "n$-21.2", 6260, 1740, f, kAmountW, Align::Right));
  // summaryBlock() takes these captions by position: entries 0 to 2 label the contract amounts, 3
  // introduces the cost code and 4 the job. The right-hand list must follow the order of the
  // payment, discount, retainage, backcharge and total amounts.
  static const char* left[] = {"Original Contract:", "Change Orders:", "Current Contract:", "Payment Summary for:", "Job:"};
  static const char* right[] = {"Payments:", "Discount Taken:", "Retained:", "Backcharged:", "Total:"};
  // The braces fill Summary by position, so a member added or moved there shifts the values after
  // it. Null for both caption arrays makes summaryBlock() start each column's captions at one
  // common x instead of aligning them to end before the amounts.
  summaryBlock(b,
          {1927, 104, {1542, 0}, {5104, 0}, {5385, 0}, {302, 2115}, {302, 2271}, 42, 1313, {2427, 2583, 2740}, {1656, 2740}, 1281, 3365, 4417,
           {2115, 2271, 2427, 2583, 2740}, {4740, 2740}, 1313, {6708, 2583}, {5875, 2740}},
          left, right, nullptr, nullptr, f);
}

// ---- stubs of PrintAPLaserBlank ----------------------------------------------------------------------

void blankHeader(Band& b, bool sub) {
  const auto f = arial(10);
  // A negative y puts this line above the band's own top, so it stands in the space left by
  // whatever was printed before the stub.
  b.add(field("APCP:AccountString", "s40", 3771, -125, f));
  b.add(field("APCP:CheckDate", "d02", 6250, -125, f));
  // Width 0 lets field() derive the box from the picture: 15 characters at 10 points give 15 * 10
  // * 7.6 = 1140, so the right-aligned number ends near 6813 + 1140 = 7953.
  b.add(field("APCP:CheckNumber", "s15", 6813, -125, f, 0, Align::Right));
  struct H { const char* t; int x; };
  for (H h : {H{"INVOICE NO.", 0}, {"DATE", 1125}, {"DESCRIPTION", 1927}, {"GROSS", 4021}, {sub ? "DISC/BKCHG" : "NOT PAID", sub ? 4813 : 5021},
              {sub ? "RETAINED" : "DISC / RET", sub ? 6042 : 6042}, {"NET AMT.", 7333}})
    b.add(label(h.t, h.x, 94, f));
}

// Counterpart of laserLines() for stubs without boxes; ys has 14 entries here too, which caps
// lines at 14. The money fields pass width 0 and get about 21 * 10 * 7.6 = 1596 from their
// picture. That width is fixed here, so a picture changed later by currencyPictures() does not
// move the right edge.
void blankLines(Band& b, int lines, bool sub) {
  const auto f = arial(10);
  static const int ys[14] = {313, 469, 625, 781, 938, 1094, 1250, 1406, 1563, 1719, 1875, 2031, 2188, 2344};
  for (int n = 1; n <= lines; ++n) {
    const std::string i = std::to_string(n);
    const int y = ys[n - 1];
    b.add(field("APCP:Invoice" + i, "s30", 0, y, f, 990));
    b.add(field("APCP:Date" + i, n == 1 ? "d01" : "d01b", 885, y, f));
    b.add(field("APCP:Description" + i, "s40", 1542, y, f, 2177));
    b.add(field("APCP:Gross" + i, "n$-21.2B", 2948, y, f, 0, Align::Right));
    b.add(field(std::string(sub ? "MOD:DISCBKCHG" : "MOD:NOTPAID") + i, "n$-21.2B", 4083, y, f, 0, Align::Right));
    b.add(field(std::string(sub ? "APCP:Retained" : "MOD:DISCRET") + i, "n$-21.2B", 5146, y, f, 0, Align::Right));
    b.add(field("APCP:NetAmount" + i, "n$-21.2B", 6396, y, f, 0, Align::Right));
  }
}

// The caller gives y because the totals follow the last row, and the two stubs have 14 and 7 rows.
// The x positions must stay equal to those in blankLines() for the totals to line up under their
// columns.
void blankTotals(Band& b, int y, bool sub) {
  const auto f = arial(10);
  b.add(field("APCP:VendorName", "s50", 0, y, f, 2900));
  b.add(field("APCP:TotalGross", "n$-21.2", 2948, y, f, 0, Align::Right));
  b.add(field(sub ? "MOD:TOTALDISCBKCHG" : "MOD:TOTALNOTPAID", "n$-21.2", 4083, y, f, 0, Align::Right));
  b.add(field(sub ? "APCP:TotalRetained" : "MOD:TOTALDISCRET", "n$-21.2", 5146, y, f, 0, Align::Right));
  b.add(field("APCP:TotalNetAmount", "n$-21.2", 6396, y, f, 0, Align::Right));
}

void blankTradeStub(Band& b) {
  blankHeader(b, false);
  blankLines(b, 14, false);
  b.add(rule(0, 2562, 8000));
  blankTotals(b, 2590, false);
  const auto f = arial(10);
  b.add(field("APCP:Expiration1", "s60", 0, 2802, f));
  b.add(field("APCP:Expiration2", "s60", 4021, 2802, f));
}

// The seventh row ends at 1250 + 170 = 1420, just above the rule at 1437; the totals and the
// contract summary follow below it.
void blankSubStub(Band& b) {
  blankHeader(b, true);
  blankLines(b, 7, true);
  b.add(rule(3677, 1437, 4323));
  blankTotals(b, 1448, true);
  static const char* left[] = {"ORIGINAL CONTRACT:", "CHANGE ORDERS:", "CURRENT CONTRACT:", "PAYMENT SUMMARY FOR:", "JOB:"};
  static const char* right[] = {"PAYMENTS:", "DISC. TAKEN:", "RETAINED:", "BACKCHARGED:", "TOTAL:"};
  // Passing these arrays makes summaryBlock() use captionsEndingAt(), which right-aligns the
  // captions so they end 40 before the amounts. The smallest x sets the left edge of the whole
  // column: here 3490, giving a box of 4323 - 40 - 3490 = 793. The other values then only go into
  // the control names.
  static const int rightX[] = {3792, 3688, 3854, 3490, 4115};
  static const int leftX[] = {10, 208, 0};
  summaryBlock(b,
          {1771, 0, {1927, 0}, {5000, 0}, {5417, 0}, {198, 1938}, {198, 2104}, 0, 1208, {2302, 2469, 2677}, {1542, 2667}, 1281, 0, 4323,
           {1969, 2135, 2302, 2469, 2677}, {4635, 2667}, 1313, {6604, 2469}, {5771, 2677}},
          left, right, rightX, leftX, arial(10));
}

// ---- faces ----------------------------------------------------------------------------------------

struct FaceSpec {
  // Name of the detail band to create. The rows of kLaserFaces fill this struct by position, so a
  // new member in the middle shifts the values after it.
  const char* band;
  int height;
  P checkNo;
  bool voucher, isVoid;
  const char* text;  // the VOID text or the voucher text; null on a check face (words)
  double textSize;
  const char* textFont;
  P words;
  int wordsW;
  int nameX, addrX, nameW;
  // Tops of the vendor name (0) and of the address lines (1 to 4). A voucher draws three address
  // lines, so its last entry stays 0 and is not read.
  int ys[5];
  P amount, date;
  // Used on preprinted stock only, where the date is centred in this width; 0 falls back to 1021.
  // On blank stock the date takes its width from the picture.
  int dateW;
  P account;
  int accountW;
  P nonNegotiable;
  int companyY, companyLinesY[4];
};

// Builds one face band from its row. A null text prints the amount in words, otherwise the VOID or
// voucher text takes that place. The voucher flag shortens the name and address block and adds the
// non-negotiable line and the company block. The controls are only laid out here; printBand()
// fills them for each record.
void face(Band& b, const FaceSpec& s, bool blankStock) {
  const auto f = arial(10);
  b.add(field("APCP:CheckNumber", "s15", s.checkNo.x, s.checkNo.y, f, 0, Align::Right));
  if (!s.text) b.add(field("APCP:AmountInWords", "s120", s.words.x, s.words.y, f, 7396));
  else b.add(label(s.text, s.words.x, s.words.y, {s.textFont, s.textSize}, s.wordsW));
  b.add(field("APCP:VendorPrintName", s.voucher ? "s40" : "s80", s.nameX, s.ys[0], f, s.nameW));
  for (int i = 0; i < (s.voucher ? 3 : 4); ++i)
    b.add(field("APCP:Address" + std::to_string(i + 1), s.voucher ? "s40" : "s50", s.addrX, s.ys[i + 1], f));
  b.add(amount("APCP:TotalNetAmount", "n$-21.2", s.amount.x, s.amount.y, f));
  // Left-aligned here but centred below for preprinted stock, so the same date needs a different x
  // on each. blankLayout() moves s.date for that reason.
  if (blankStock) b.add(field("APCP:CheckDate", "d02", s.date.x, s.date.y, f));
  else b.add(field("APCP:CheckDate", "d02", s.date.x, s.date.y, f, s.dateW ? s.dateW : 1021, Align::Center));
  b.add(field("APCP:AccountStringCheckFace", "s50", s.account.x, s.account.y, f, s.accountW));
  if (s.voucher) {
    b.add(label("**** Non-Negotiable ****", s.nonNegotiable.x, s.nonNegotiable.y, arial(18, true)));
    b.add(field("CompanyName", "s50", 0, s.companyY, narrow(12, true), 3844, Align::Center));
    for (int i = 0; i < 4; ++i)
      b.add(field("COLINE" + std::to_string(i + 1), "s60", 271, s.companyLinesY[i], narrow(8), 3333, Align::Center));
  }
}

// label() puts the text and its position into the control name, and the 9209 changes in
// PrintAPLaser look these labels up by that name. The text can change here, but a new position in
// kLaserFaces must also be made in those lookups.
const char* const kVoid18 = "VOID**VOID**VOID**";
const char* const kVoid24 = "VOID**VOID**VOID**VOID**";
const char* const kVoucher1 = "Non-Negotiable Electronic Funds Transfer Voucher For:";
const char* const kVoucher2 = "Non-Negotiable Electronic Funds Transfer  Voucher For:";

// Shared by both layouts: laserLayout() uses the rows as they stand, and blankLayout() edits a
// copy of each. A change here therefore reaches the blank stock wherever blankLayout() does not
// override it.
const FaceSpec kLaserFaces[] = {
    {"CHECK9039", 3333, {6417, 656}, false, false, nullptr, 0, "", {594, 1708}, 7396, 594, 594, 7396, {2177, 2323, 2469, 2615, 2760},
     {5969, 1542}, {5021, 1542}, 1021, {302, 2896}, 4083, {}, 0, {}},
    {"VOIDCHECK9039", 3333, {6417, 656}, false, true, kVoid18, 48, "Arial", {594, 1625}, 6469, 594, 594, 7396,
     {2177, 2323, 2469, 2615, 2760}, {5969, 1542}, {5021, 1542}, 1021, {302, 2896}, 2500, {}, 0, {}},
    {"CHECK9039L", 3333, {6417, 900}, false, false, nullptr, 0, "", {625, 1771}, 7396, 594, 594, 7354, {2177, 2323, 2469, 2615, 2760},
     {5958, 1563}, {5021, 1562}, 1021, {302, 2896}, 4302, {}, 0, {}},
    {"EFTCHECK9039", 3333, {6427, 656}, true, false, kVoucher1, 12, "Arial", {604, 1708}, 6000, 604, 604, 3750,
     {2177, 2323, 2469, 2615, 0}, {5979, 1563}, {5021, 1562}, 1021, {302, 2875}, 4302, {4979, 2167}, 396, {594, 729, 865, 1000}},
    {"CHECK9085", 3333, {6573, 552}, false, false, nullptr, 0, "", {687, 854}, 7396, 687, 688, 7042, {1562, 1708, 1854, 2000, 2146},
     {5875, 1198}, {4729, 1198}, 969, {302, 2292}, 4208, {}, 0, {}},
    {"VOIDCHECK9085", 3323, {6573, 552}, false, true, kVoid18, 48, "Arial", {688, 594}, 6469, 688, 688, 7208,
     {1563, 1708, 1854, 2000, 2146}, {5875, 1198}, {4729, 1198}, 969, {302, 2406}, 4417, {}, 0, {}},
    {"EFTCHECK9085", 3323, {6573, 552}, true, false, kVoucher2, 12, "Arial", {688, 917}, 6500, 688, 688, 3750,
     {1563, 1708, 1854, 2000, 0}, {5875, 1198}, {4729, 1198}, 969, {302, 2260}, 4083, {4823, 1677}, 10, {208, 344, 479, 615}},
    {"CHECK9099", 2687, {6573, 552}, false, false, nullptr, 0, "", {688, 1833}, 7396, 688, 688, 7333, {2323, 2469, 2615, 2760, 2906},
     {5708, 1625}, {4417, 1625}, 948, {260, 3062}, 2500, {}, 0, {}},
    {"VOIDCHECK9099", 3240, {6573, 552}, false, true, kVoid24, 36, "Arial", {687, 1073}, 7000, 688, 688, 7510,
     {2323, 2469, 2615, 2760, 2906}, {5708, 1625}, {4417, 1625}, 948, {260, 3062}, 4417, {}, 0, {}},
    {"EFTCHECK9099", 2875, {6573, 563}, true, false, kVoucher2, 12, "Arial", {688, 1677}, 6500, 688, 688, 3750,
     {2021, 2167, 2312, 2458, 0}, {5708, 1500}, {4417, 1500}, 948, {271, 2615}, 3875, {4750, 2333}, 188, {385, 521, 656, 792}},
};

// The full face printed on blank check stock ("Magnetic" codes): company and bank blocks, labels,
// boxes, the signature line and the MICR line; hidden until the code asks for it.
struct MagneticSpec {
  // Both the suffix of the control names and the number in the band names CHECKnnnn and
  // VOIDCHECKnnnn, so it must match a face that laserLayout() has already added.
  int group;
  int companyY, linesY[4];
  int bankY[4];
  P checkLabel, checkNo, dateBox, amountBox, pay;
  int toTheY, orderOfY;
  P signature, authorized, micr;
  // the void group
  int voidBankX, voidBankY[4];
  P voidCompany;
  int voidLinesX, voidLinesY[4];
};

const MagneticSpec kMagnetic[] = {
    {9039, 406, {604, 740, 875, 1010}, {240, 385, 531, 677}, {6125, 646}, {6604, 542}, {5010, 1333}, {6365, 1333}, {73, 1646}, 1885, 2021,
     {4948, 2385}, {4979, 2448}, {1437, 3187}, 3729, {260, 406, 552, 698}, {0, 427}, 260, {625, 760, 896, 1031}},
    {9085, -21, {177, 312, 448, 583}, {-188, -42, 104, 250}, {6125, 219}, {6604, 115}, {4687, 1000}, {6281, 1000}, {73, 958}, 1323, 1458,
     {5010, 2115}, {4979, 2240}, {1437, 2761}, 3760, {-281, -135, 10, 156}, {31, -115}, 292, {83, 219, 354, 490}},
    {9099, 395, {593, 729, 864, 1000}, {395, 541, 687, 833}, {6125, 635}, {6604, 531}, {4365, 1416}, {6083, 1416}, {73, 1791}, 2031, 2166,
     {4979, 2593}, {4979, 2687}, {1437, 3177}, 3729, {135, 281, 427, 573}, {0, 302}, 260, {500, 635, 771, 906}},
};

// Controls of a group are named "...:Gnnnn" so that the group shows and hides as one.
std::string groupName(const std::string& name, int group, bool isVoid) {
  // "?APCP:BankLine1" becomes "?APCP:BankLine1:G9039" on the check and "?APCP:BankLine1:G9039V" on
  // the void face. sourceOf() cuts the added part off, so the field is still filled from its usual
  // source.
  return name + ":G" + std::to_string(group) + (isVoid ? "V" : "");
}

// Adds the blank-stock face to the check band and its company and bank blocks to the void band.
// Everything is added hidden, so preprinted codes can share these bands; showGroup() turns it on
// for a matching code.
void addMagneticGroup(Band& check, Band& voidBand, const MagneticSpec& m) {
  // Takes the control by value, so renaming and hiding it changes only the copy that goes into the
  // band.
  auto add = [&](Band& b, report::Control c, bool isVoid) {
    c.name = groupName(c.name, m.group, isVoid);
    c.hidden = true;
    b.add(std::move(c));
  };
  add(check, field("CompanyName", "s50", 0, m.companyY, narrow(12, true), 3844, Align::Center), false);
  for (int i = 0; i < 4; ++i) {
    add(check, field("COLINE" + std::to_string(i + 1), "s60", 260, m.linesY[i], narrow(8), 3333, Align::Center), false);
    add(check, field("APCP:BankLine" + std::to_string(i + 1), "s50", 3729, m.bankY[i], narrow(8, i == 0), 2281, Align::Center), false);
  }
  add(check, label("CHECK", m.checkLabel.x, m.checkLabel.y, narrow(9)), false);
  // A second check number beside the one face() added. When the group is shown, PrintAPLaser hides
  // the plain one so that the number does not print twice.
  add(check, field("APCP:CheckNumber", "s20", m.checkNo.x, m.checkNo.y, narrow(20), 1125), false);
  add(check, report::boxControl("?Box:Date", m.dateBox.x, m.dateBox.y, 1031, 396, report::kNoColor), false);
  add(check, report::boxControl("?Box:DateStrip", m.dateBox.x, m.dateBox.y, 1031, 190, 0xE0E0E0), false);
  add(check, label("DATE", m.dateBox.x, m.dateBox.y + 21, narrow(8), 1021, Align::Center), false);
  add(check, report::boxControl("?Box:Amount", m.amountBox.x, m.amountBox.y, 1385, 396, report::kNoColor), false);
  add(check, report::boxControl("?Box:AmountStrip", m.amountBox.x, m.amountBox.y, 1385, 188, 0xE0E0E0), false);
  add(check, label("AMOUNT", m.amountBox.x + 31, m.amountBox.y + 21, narrow(8), 1313, Align::Center), false);
  add(check, label("PAY", m.pay.x, m.pay.y, narrow(11)), false);
  add(check, label("TO THE", 73, m.toTheY, narrow(8)), false);
  add(check, label("ORDER OF", 73, m.orderOfY, narrow(8)), false);
  add(check, rule(m.signature.x, m.signature.y, 2844), false);
  add(check, label("AUTHORIZED SIGNATURE", m.authorized.x, m.authorized.y, narrow(6), 2854, Align::Center), false);
  // (its x and y are set for each check: the characters stand on their positions of the MICR line,
  // the line in the check's clear band)
  auto micr = report::fieldControl("?APCP:MICRLine", "@s100", m.micr.x, m.micr.y, 6479, report::micr::kHeight, {"MICR", 12});
  // The group suffix makes the name "?APCP:MICRLine:G9039", which is what placeMicr() looks for.
  // While hidden, the line is skipped by faceProblem() and by the character placement in
  // fillBand(), so preprinted codes are not refused over it.
  add(check, micr, false);
  for (int i = 0; i < 4; ++i)
    add(voidBand, field("APCP:BankLine" + std::to_string(i + 1), "s50", m.voidBankX, m.voidBankY[i], narrow(8, i == 0), 2281, Align::Center),
        true);
  add(voidBand, field("CompanyName", "s50", m.voidCompany.x, m.voidCompany.y, narrow(12, true), 3844, Align::Center), true);
  for (int i = 0; i < 4; ++i)
    add(voidBand, field("COLINE" + std::to_string(i + 1), "s60", m.voidLinesX, m.voidLinesY[i], narrow(8), 3333, Align::Center), true);
}

// Shows the group's controls in all bands, on the check and on the void face alike.
void showGroup(report::Layout& l, int group) {
  const std::string tag = ":G" + std::to_string(group);
  for (auto& d : l.details)
    for (auto& c : d.controls) {
      // The tag must end the name or be followed by just "V". Otherwise a group number that begins
      // with the same digits would match as well.
      const size_t at = c.name.rfind(tag);
      if (at != std::string::npos && (at + tag.size() == c.name.size() || c.name.substr(at + tag.size()) == "V")) c.hidden = false;
    }
}

void commonBands(report::Layout& l) {
  // The left margin of 250 and the detail width of 8000 leave 8500 - 250 - 8000 = 250 on the
  // right. checkPaper() sets the bottom margin to -194, the negative of the top one.
  l.paper = checkPaper(8500, 11000, 250, 194, 8000);
  l.addDetail("SPACE", kSpaceHeight);
  // A tiny white full stop: the band holds a control but leaves no visible mark on white paper.
  l.addDetail("PAGEBREAK", 60).add(report::textControl("?String:Period", ".", 0, 0, 50, 60, {"Arial", 4, false, false, false, false, 0xFFFFFF}));
  l.addDetail("SEPARATOR", 500);
}

report::Layout laserLayout() {
  report::Layout l;
  commonBands(l);
  laserTradeStub(l.addDetail("STUB", 3104));
  laserSubStub(l.addDetail("STUBS", 3083));
  for (const auto& f : kLaserFaces) face(l.addDetail(f.band, f.height), f, false);
  auto& c9085 = l.band("CHECK9085");
  // Filled by fillBand() from the payTo text, not from the record. It stays hidden unless the code
  // is 9209, as does the second vendor name added to the voucher face below.
  auto pay = field("LOC:9209PAYTOSTRING", "s80", 948, 875, arial(10), 7042);
  pay.hidden = true;
  c9085.add(pay);
  auto second = field("APCP:VendorPrintName:2", "s40", 948, 875, arial(10), 7042);
  second.hidden = true;
  l.band("EFTCHECK9085").add(second);
  // Runs after the loop over kLaserFaces because it looks the check and void bands up by name.
  for (const auto& m : kMagnetic) {
    const std::string g = std::to_string(m.group);
    addMagneticGroup(l.band("CHECK" + g), l.band("VOIDCHECK" + g), m);
  }
  return l;
}

report::Layout blankLayout() {
  report::Layout l;
  commonBands(l);
  blankTradeStub(l.addDetail("STUB", 3104));
  blankSubStub(l.addDetail("STUBS", 3083));
  // The row is copied on purpose: the overrides below must not reach kLaserFaces, which
  // laserLayout() reads as well.
  for (FaceSpec f : kLaserFaces) {
    const std::string band = f.band;
    if (band == "CHECK9039L") continue;
    if (band == "CHECK9039" || band == "VOIDCHECK9039") f.date = {5167, 1542};
    if (band == "EFTCHECK9039") {
      f.date = {5177, 1562};
      f.companyY = 188;
      const int ys[4] = {385, 521, 656, 792};
      std::copy(ys, ys + 4, f.companyLinesY);
    }
    if (band == "CHECK9085") {
      // Moves the words from y 854 to 917 for blank stock. The name and date moves below belong to
      // the same face.
      f.words = {688, 917};
      f.nameX = 688;
      f.ys[0] = 1563;
      f.date = {4854, 1198};
    }
    if (band == "VOIDCHECK9085" || band == "EFTCHECK9085") f.date = {4854, 1198};
    if (band == "VOIDCHECK9085" || band == "EFTCHECK9085") f.height = 3333;
    if (band == "CHECK9099") {
      f.height = 3240;
      f.date = {4510, 1625};
    }
    if (band == "VOIDCHECK9099") {
      f.words = {688, 875};
      f.date = {4510, 1625};
    }
    if (band == "EFTCHECK9099") {
      f.height = 2865;
      f.date = {4510, 1500};
    }
    // The band takes its height and its controls from the same edited copy, so every override has
    // to come before this line.
    face(l.addDetail(band, f.height), f, true);
  }
  // A small extra gap that printPage() prints before the face when the check is the bottom part of
  // blank stock.
  l.addDetail("SEPARATOR9099", 50);
  return l;
}

const std::vector<std::string> kFaceBands = {"CHECK9039", "VOIDCHECK9039", "EFTCHECK9039", "CHECK9039L", "CHECK9085",
                                             "VOIDCHECK9085", "EFTCHECK9085", "CHECK9099", "VOIDCHECK9099", "EFTCHECK9099"};

// Sets the money pictures for companies that use the currency setting. Later calls overwrite
// earlier ones for the same field, so general pictures come before first-row exceptions.
// shapeColumns() runs afterwards and raises narrower widths to 21, turning "@n$-12.2B" into
// "@n$-21.2B"; what remains of the difference between such pictures is the trailing B.
void currencyPictures(report::Layout& l, bool blank) {
  auto set = [&](const std::string& base, const std::vector<std::string>& bands, const std::vector<std::string>& sources) {
    for (const auto& s : sources) setPicture(l, bands, s, EDITCURRENCY(base));
  };
  std::vector<std::string> stubLines, subLines, subFirst;
  for (int n = 1; n <= 14; ++n)
    for (const char* c : {"APCP:Gross", "MOD:NOTPAID", "MOD:DISCRET", "APCP:NetAmount"}) stubLines.push_back(c + std::to_string(n));
  // Starts at 2 because both branches below set the first subcontract row themselves.
  for (int n = 2; n <= 7; ++n)
    for (const char* c : {"APCP:Gross", "MOD:DISCBKCHG", "APCP:Retained", "APCP:NetAmount"}) subLines.push_back(c + std::to_string(n));
  set("n$-12.2B", {"STUB"}, stubLines);
  set("n$-12.2B", {"STUBS"}, subLines);
  // Replaces the pictures just given to row 1 of the trade stub, so it must stay after the call
  // for stubLines.
  if (blank) {
    set("n$-12.2", {"STUB"}, {"APCP:Gross1", "MOD:NOTPAID1", "APCP:NetAmount1"});
    set("n$-21.2B", {"STUB"}, {"MOD:DISCRET1"});
    set("n$-12.2B", {"STUBS"}, {"APCP:Gross1", "MOD:DISCBKCHG1", "APCP:NetAmount1"});
    set("n$-12.2", {"STUBS"}, {"APCP:Retained1"});
  } else {
    set("n$-12.2", {"STUBS"}, {"APCP:Gross1", "MOD:DISCBKCHG1", "APCP:Retained1", "APCP:NetAmount1"});
  }
  set("n$-14.2", {"STUB", "STUBS"}, {"MOD:TOTALNOTPAID", "MOD:TOTALDISCRET", "MOD:TOTALDISCBKCHG", "APCP:TotalRetained"});
  set("n$-17.2", {"STUB", "STUBS"}, {"APCP:TotalGross", "APCP:TotalNetAmount", "APCP:PaymentSummary", "APCP:DiscountTakenSummary",
                                     "APCP:RetainageSummary", "APCP:BackchargeSummary", "APCP:TotalSummary", "APCP:RemainderAmount"});
  set("n$-17.2", {"CHECK9039", "VOIDCHECK9039", "CHECK9039L", "CHECK9085", "VOIDCHECK9085", "CHECK9099", "VOIDCHECK9099"},
      {"APCP:TotalNetAmount"});
  set("n$-15.2", {"STUBS"}, {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"});
}

// The face bands of a code's stock: check, void, voucher.
struct Faces {
  std::string check, isVoid, voucher;
};
// Matches the first four characters, so suffixed codes share a stock: "9039L" gives VOIDCHECK9039
// and EFTCHECK9039. Any code that matches nothing, 9209 among them, gets the 9085 bands.
Faces facesOf(const std::string& code) {
  const std::string c = rt::clip(code);
  std::string stock = c.compare(0, 4, "9039") == 0 || c == "Magnetic-C" ? "9039"
                      : c.compare(0, 4, "9099") == 0 || c == "Magnetic-B" ? "9099"
                                                                          : "9085";
  Faces f{"CHECK" + stock, "VOIDCHECK" + stock, "EFTCHECK" + stock};
  // Just the check face has a variant for this code; its void and voucher faces remain those of
  // 9039.
  if (c == "9039L") f.check = "CHECK9039L";
  return f;
}

// The face band a record prints.
std::string faceBandOf(const APCPrintRecord& r, const std::string& pass, const Faces& faces) {
  // A kind that is neither Voucher nor Check ends up on the void face.
  const Face kind = faceOf(r, pass);
  return kind == Face::Voucher ? faces.voucher : kind == Face::Check ? faces.check : faces.isVoid;
}

// The MICR line sits in the check's clear band: the bottom of its characters 3/16 in above the
// check's bottom edge. Letter laser check stock is cut in three panels of 11/3 in; the check is the
// top, middle or bottom panel by the page arrangement. The place is reckoned at the normal laser
// print height (two SPACE lines): another height moves the whole page, the MICR line with it, as the
// printer's own offset asks.
constexpr int kTopMargin = 194;
constexpr int kClearBandBottom = 188;  // 3/16 in
// Returns y relative to the top of the face band. With a trade stub above a middle check, the face
// starts at 194 + 320 + 3104 = 3618 and the clear band ends at 7333 - 188 = 7145, so the result is
// 3527 less the character height. heightBeforeFace leaves out the SPACE lines, which are added
// here.
int micrTop(Arrangement a, int heightBeforeFace) {
  const int panelBottom = a == Arrangement::FaceStubStub ? 3667 : a == Arrangement::StubFaceStub ? 7333 : 11000;
  const int faceTop = kTopMargin + 2 * kSpaceHeight + heightBeforeFace;
  return panelBottom - kClearBandBottom - report::micr::kHeight - faceTop;
}

// Moves the MICR control on the live band. The name test includes the colon before the group
// suffix; the blank layout has no such control, so there the call changes nothing.
void placeMicr(report::Report& rep, const std::string& faceBand, int y) {
  for (auto& c : rep.band(faceBand).controls)
    if (c.name.compare(0, 15, "?APCP:MICRLine:") == 0) c.y = y;
}

// Prints one record as a page: SPACE lines, then the face and two copies of the stub in the order
// of the arrangement. It does not end the page; the caller prints PAGEBREAK.
void printPage(report::Report& rep, const checks::CheckLayoutCall& call, const APCPrintRecord& r, Arrangement a, const Faces& faces,
               int spaces, bool blank, const std::string& payTo) {
  const auto& run = call.run;
  for (int i = 0; i < spaces; ++i) rep.print("SPACE");
  const std::string stub = subcontractStub(r) ? "STUBS" : "STUB";
  const std::string faceBand = faceBandOf(r, run.PrintPass, faces);
  const int stubH = rep.band(stub).height, separatorH = rep.band("SEPARATOR").height;
  // Must come before the face is printed, since printBand() fills and prints in one step. It is
  // worked out again for each record because the stubs differ in height: 3104 against 3083 moves
  // the line of a middle check by 21.
  placeMicr(rep, faceBand, micrTop(a, a == Arrangement::FaceStubStub ? 0 : a == Arrangement::StubFaceStub ? stubH : 2 * stubH + separatorH));
  auto band = [&](const std::string& b) { printBand(rep, b, r, run, payTo); };
  switch (a) {
    // SEPARATOR stands between the two parts below the top one, here between the face and the
    // second stub. In the last arrangement it stands between the stubs, which is why micrTop()
    // gets 2 * stubH + separatorH there.
    case Arrangement::StubFaceStub:
      band(stub), band(faceBand), rep.print("SEPARATOR"), band(stub);
      break;
    case Arrangement::FaceStubStub:
      band(faceBand), band(stub), rep.print("SEPARATOR"), band(stub);
      break;
    case Arrangement::StubStubFace:
      band(stub), rep.print("SEPARATOR"), band(stub);
      if (blank) rep.print("SEPARATOR9099");
      band(faceBand);
      break;
  }
}

// Sets up the layout and the callbacks, then hands them to runLayout(), which calls prepare,
// shapes the columns, checks each face through faceBand and only then prints the records. The
// callbacks hold references to locals of this function, so they must not outlive the runLayout()
// call.
checks::CheckLayoutResult PrintAPLaser(const checks::CheckLayoutCall& call) {
  const std::string code = rt::clip(call.run.CheckFormat);
  LayoutRun run;
  run.procedure = "PrintAPLaser";
  run.layout = laserLayout();
  // prepare replaces this value before any record prints; printRecord sees the change because both
  // lambdas capture it by reference.
  int spaces = 2;
  run.prepare = [&](report::Layout& l, const CompanySettings& company) {
    if (company.currency) currencyPictures(l, false);
    // Compares the exact name, so the number inside a magnetic group, whose name ends in ":Gnnnn",
    // is not affected by this setting.
    if (!company.printCheckNumber)
      for (const char* b : {"CHECK9039", "VOIDCHECK9039", "CHECK9039L", "CHECK9085", "VOIDCHECK9085", "CHECK9099"})
        for (auto& c : l.band(b).controls)
          if (c.name == "?APCP:CheckNumber") c.hidden = true;
    if (code.compare(0, 8, "Magnetic") != 0) {
      // The vendor name below is hidden by exact name instead: hide() compares sources and would
      // also remove "?APCP:VendorName:2" from the totals row.
      hide(l, {"STUB", "STUBS"}, "CompanyName");
      for (const char* b : {"STUB", "STUBS"})
        for (auto& c : l.band(b).controls)
          if (c.name == "?APCP:VendorName") c.hidden = true;
    }
    // This code borrows the 9085 faces and rearranges them. The block follows currencyPictures()
    // so that its amount pictures without a dollar sign win over the currency ones.
    if (code == "9209") {
      auto& c = l.band("CHECK9085");
      c.control("?LOC:9209PAYTOSTRING").hidden = false;
      auto move = [](report::Control& k, int x, int y) { k.x = x, k.y = y; };
      move(c.control("?APCP:AmountInWords"), 396, 1198);
      move(c.control("?APCP:CheckDate"), 6854, 375);
      move(c.control("?APCP:CheckNumber"), 5573, 30);
      c.control("?APCP:TotalNetAmount").y = 875;
      // Assigned directly rather than through setPicture(), so the leading "@" has to be written
      // out.
      c.control("?APCP:TotalNetAmount").picture = "@n-21.2";
      for (const char* f : {"?APCP:VendorPrintName", "?APCP:Address1", "?APCP:Address2", "?APCP:Address3", "?APCP:Address4"})
        c.control(f).x = 1000;
      auto& v = l.band("VOIDCHECK9085");
      // The name carries the label's original position from kLaserFaces. Moving the control leaves
      // its name as it was, so 688,594 stays the key even after y becomes 938.
      v.control("?String:" + std::string(kVoid18) + ":688,594").y = 938;
      move(v.control("?APCP:CheckDate"), 6854, 375);
      v.control("?APCP:TotalNetAmount").y = 875;
      v.control("?APCP:TotalNetAmount").picture = "@n-21.2";
      auto& e = l.band("EFTCHECK9085");
      e.control("?APCP:VendorPrintName:2").hidden = false;
      move(e.control("?String:" + std::string(kVoucher2) + ":688,917"), 396, 1198);
      move(e.control("?APCP:CheckNumber"), 5573, 30);
      for (const char* f : {"?APCP:VendorPrintName", "?APCP:Address1", "?APCP:Address2", "?APCP:Address3"}) e.control(f).x = 1000;
    }
    if (!voucherCompanyBlock(call.run))
      for (const char* c : {"CompanyName", "COLINE1", "COLINE2", "COLINE3", "COLINE4"}) {
        for (const char* b : {"EFTCHECK9039", "EFTCHECK9099"})
          for (auto& k : l.band(b).controls)
            if (k.name == std::string("?") + c) k.hidden = true;
      }
    spaces = spaceLines(company.laserPrintHeight);
    // Shown before shapeColumns() runs, which ignores hidden controls when it measures the words.
    // For group 9039 the date box at 5010 then limits the first line to 5010 - 594 - 40 = 4376,
    // and longer words continue on a second line.
    if (const int g = magneticGroup(code)) {
      showGroup(l, g);
      l.band("CHECK" + std::to_string(g)).control("?APCP:CheckNumber").hidden = true;
    }
  };
  const auto arrangement = laserArrangement(code);
  const Faces faces = facesOf(code);
  // runLayout() uses this to test each record's face before anything prints. It goes through
  // faceBandOf() just as printPage() does, so the face tested is the face printed; an empty name
  // skips the test.
  run.faceBand = [&](const APCPrintRecord& r) { return arrangement ? faceBandOf(r, call.run.PrintPass, faces) : std::string(); };
  run.printRecord = [&](report::Report& rep, const APCPrintRecord& r, size_t, size_t) {
    if (!arrangement) return;  // a code this layout does not know prints nothing
    printPage(rep, call, r, *arrangement, faces, spaces, false, code == "9209" ? payToLine9209(r) : std::string());
    rep.print("PAGEBREAK");
  };
  return runLayout(call, std::move(run));
}

// Same sequence as PrintAPLaser with the blank layout, which has no magnetic groups and no special
// handling of code 9209.
checks::CheckLayoutResult PrintAPLaserBlank(const checks::CheckLayoutCall& call) {
  const std::string code = rt::clip(call.run.CheckFormat);
  LayoutRun run;
  run.procedure = "PrintAPLaserBlank";
  run.layout = blankLayout();
  int spaces = 2;
  run.prepare = [&](report::Layout& l, const CompanySettings& company) {
    if (company.currency) currencyPictures(l, true);
    if (!company.printCheckNumber)
      hide(l, {"STUB", "VOIDCHECK9039", "CHECK9085", "VOIDCHECK9085", "CHECK9099", "VOIDCHECK9099"}, "APCP:CheckNumber");
    if (!voucherCompanyBlock(call.run))
      for (const char* c : {"CompanyName", "COLINE1", "COLINE2", "COLINE3", "COLINE4"}) hide(l, {"EFTCHECK9039", "EFTCHECK9099"}, c);
    // Each SPACE line is 160 high, so one line more or less shifts the whole page by that amount.
    spaces = spaceLines(company.laserPrintHeight);
  };
  const auto arrangement = blankLaserArrangement(code);
  const Faces faces = facesOf(code);
  run.faceBand = [&](const APCPrintRecord& r) { return arrangement ? faceBandOf(r, call.run.PrintPass, faces) : std::string(); };
  run.printRecord = [&](report::Report& rep, const APCPrintRecord& r, size_t n, size_t count) {
    if (!arrangement) return;
    printPage(rep, call, r, *arrangement, faces, spaces, true, {});
    // Printed between records only: a run of three prints it twice, and the last page ends without
    // it.
    if (n + 1 < count) rep.print("PAGEBREAK");
  };
  return runLayout(call, std::move(run));
}

}  // namespace

TWKAP_CHECK_LAYOUT("PrintAPLaser", PrintAPLaser);
TWKAP_CHECK_LAYOUT("PrintAPLaserBlank", PrintAPLaserBlank);

}  // namespace twkap::check_layouts
