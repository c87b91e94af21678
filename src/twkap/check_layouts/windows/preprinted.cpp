// The six preprinted check stocks, 8.5 by 7 inches: stub and face of one check on each page
// (PrintAP9020, PrintAP9021, PrintAP9022, PrintAP9022W, PrintAP9024, PrintAP9025).
#include <string>
#include <vector>

#include "rt/text.h"
#include "twkap/check_layouts/windows/layout_frame.h"

namespace twkap::check_layouts {

namespace {

using report::Align;
using report::Band;

using P = Place;

// ---- faces ----------------------------------------------------------------------------------------

struct CheckFaceSpec {
  // Height in thousandths of an inch of the band that stockLayout adds for this face. The other
  // members are positions within the band. The stub prints on the same page, so the two heights
  // have to fit together: 9020 uses 3333 + 3333 = 6666 of a page 7000 high.
  int height;
  // Left edge of the number's box, not of its digits: the number is right-aligned within the width
  // of its picture, so short and long numbers end at the same place.
  P checkNo;
  P words;
  const char* wordsPic;
  P date;
  const char* datePic;
  P amount;
  const char* amountPic;
  P payee;
  int payeeW;
  const char* payeePic;
  // The four address lines share one x and one picture. Position and picture also serve the void
  // face, so a change here moves both faces.
  int addrX;
  int addrY[4];
  const char* addrPic;
  P account;
  int accountW;
  const char* accountPic;
};

// Holds what a void face has of its own. Payee and address places, the x of the check number and
// the address picture come from the stock's CheckFaceSpec, so voidFace needs both specs.
struct VoidFaceSpec {
  int height;
  int checkNoY;  // 0: as the check face
  P voidText;
  const char* namePic;
  P date;
  const char* datePic;
  P amount;
  const char* amountPic;
  P account;
  int accountW;
};

struct VoucherFaceSpec {
  int height, width;
  P checkNo, text, date, amount;
  const char* amountPic;
  int nameX;
  // ys[0] is the line of the vendor's print name and ys[1] to ys[4] are Address1 to Address4, one
  // element further along than in CheckFaceSpec, which keeps the payee apart from addrY[4].
  int ys[5];
  const char* namePic;
  // Picture of the fourth address line; the first three are fixed at s40 in voucherFace.
  const char* addr4Pic;
  P account;
  int accountW;
};

// Places the fields of a live check. The source strings are the keys by which fillBand, hide and
// setPicture find these controls later, so renaming one here also means changing currencyPictures
// and printStock.
void checkFace(Band& b, const CheckFaceSpec& s) {
  const auto f = narrow(12);
  b.add(field("APCP:CheckNumber", "s15", s.checkNo.x, s.checkNo.y, f, 0, Align::Right));
  // The width is the same for the six stocks. Words too long for one line are handled later by
  // shapeColumns, which can add a second line, and by faceProblem, which reports words that do not
  // fit; so nothing is shortened here.
  b.add(field("APCP:AmountInWords", s.wordsPic, s.words.x, s.words.y, f, 7396));
  b.add(field("APCP:CheckDate", s.datePic, s.date.x, s.date.y, f));
  b.add(amount("APCP:TotalNetAmount", s.amountPic, s.amount.x, s.amount.y, f));
  b.add(field("APCP:VendorPrintName", s.payeePic, s.payee.x, s.payee.y, f, s.payeeW));
  for (int i = 0; i < 4; ++i)
    b.add(field("APCP:Address" + std::to_string(i + 1), s.addrPic, s.addrX, s.addrY[i], f));
  b.add(field("APCP:AccountStringCheckFace", s.accountPic, s.account.x, s.account.y, f, s.accountW));
}

// Takes the check face's spec as well as its own, and so prints payee and address exactly where
// the live check has them. Date, amount and account string have their own places, since several
// stocks move them on a void.
void voidFace(Band& b, const CheckFaceSpec& c, const VoidFaceSpec& s) {
  const auto f = narrow(12);
  // A checkNoY of 0 stands for the check face's y, so 0 cannot be used as a real position. 9024
  // sets 646 and its void number stands 10 above the check's 656; the other stocks pass 0.
  b.add(field("APCP:CheckNumber", "s15", c.checkNo.x, s.checkNoY ? s.checkNoY : c.checkNo.y, f, 0, Align::Right));
  b.add(label("VOID**VOID**VOID**VOID**", s.voidText.x, s.voidText.y, narrow(36)));
  b.add(field("APCP:VendorPrintName", s.namePic, c.payee.x, c.payee.y, f, c.payeeW));
  for (int i = 0; i < 4; ++i) b.add(field("APCP:Address" + std::to_string(i + 1), c.addrPic, c.addrX, c.addrY[i], f));
  b.add(field("APCP:CheckDate", s.datePic, s.date.x, s.date.y, f));
  b.add(amount("APCP:TotalNetAmount", s.amountPic, s.amount.x, s.amount.y, f));
  b.add(field("APCP:AccountStringCheckFace", "s50", s.account.x, s.account.y, f, s.accountW));
}

// The array parameter is really a pointer, so the compiler does not check its length: the caller
// must pass four y values. The five sources added here are the ones printStock hides on EFTCHECK
// when the voucher is to carry no company block.
void companyBlock(Band& b, P name, int linesX, const int ys[4], Align align = Align::Left) {
  b.add(field("CompanyName", "s50", name.x, name.y, narrow(12, true), 3844, align));
  for (int i = 0; i < 4; ++i) b.add(field("COLINE" + std::to_string(i + 1), "s60", linesX, ys[i], narrow(8), 3333, align));
}

// Builds the electronic payment's counterpart of the check face. It is the one face with a company
// block, which is added unconditionally here and hidden later if the run does not want it, so the
// layout is the same for every run.
void voucherFace(Band& b, const VoucherFaceSpec& s) {
  const auto f = narrow(12);
  static const int lines[4] = {260, 396, 531, 667};
  companyBlock(b, {0, 63}, 271, lines);
  b.add(field("APCP:CheckNumber", "s15", s.checkNo.x, s.checkNo.y, f, 0, Align::Right));
  b.add(label("Non-Negotiable Electronic Funds Transfer Voucher For:", s.text.x, s.text.y, arial(12)));
  b.add(field("APCP:CheckDate", "d01", s.date.x, s.date.y, f));
  b.add(amount("APCP:TotalNetAmount", s.amountPic, s.amount.x, s.amount.y, f));
  b.add(field("APCP:VendorPrintName", s.namePic, s.nameX, s.ys[0], f));
  for (int i = 0; i < 4; ++i)
    b.add(field("APCP:Address" + std::to_string(i + 1), i == 3 ? s.addr4Pic : "s40", s.nameX, s.ys[i + 1], f));
  b.add(label("**** Non-Negotiable ****", 4979, 2167, narrow(18, true)));
  b.add(field("APCP:AccountStringCheckFace", "s50", s.account.x, s.account.y, f, s.accountW));
}

// ---- stubs of 9020 (told in full) ------------------------------------------------------------------

void stub9020Trade(Band& b) {
  const auto f = narrow(10);
  auto acct = field("APCP:AccountString", "s40", 3281, 52, f);
  // Underlines this one control: f is const and stays plain for the controls added below. It has
  // to be set before the control is handed to the band.
  acct.font.underline = true;
  b.add(acct);
  b.add(label(std::string(99, 'X'), 0, 281, f, 7900));
  struct H { const char* t; int x; };
  // The first element is written H{...} because the list's element type is deduced from it; the
  // bare braces that follow then convert to H. Dropping that first H would stop the loop from
  // compiling.
  for (H h : {H{"INVOICE#", 0}, {"DATE", 1031}, {"DESCRIPTION", 1490}, {"GROSS", 4198}, {"NOT PAID", 5010}, {"DISC / RET", 5917},
              {"NET AMT.", 6958}})
    b.add(label(h.t, h.x, 417, f));
  // Rows stand 135 or 136 apart, a step of about 135.4 rounded to whole units, so the y values are
  // listed instead of computed. The table, the loop bound of 15 and the range 1 to 15 in
  // currencyPictures have to change together.
  const int ys[15] = {552, 688, 823, 958, 1094, 1229, 1365, 1500, 1635, 1771, 1906, 2042, 2177, 2313, 2448};
  for (int n = 1; n <= 15; ++n) {
    const std::string i = std::to_string(n);
    const int y = ys[n - 1];
    b.add(field("APCP:Invoice" + i, "s30", 0, y, f, 844));
    b.add(field("APCP:Date" + i, n == 1 ? "d01" : "d01b", 823, y, f));
    // The explicit width ends the description at 1490 + 1800 = 3290, short of the gross column at
    // 3344. Without it the control would take the width of a fifty-character picture.
    b.add(field("APCP:Description" + i, "s50", 1490, y, f, 1800));
    b.add(amount("APCP:Gross" + i, "n$-21.2b", 3344, y, f));
    b.add(amount("MOD:NOTPAID" + i, "n$-21.2b", 4292, y, f));
    b.add(amount("MOD:DISCRET" + i, "n$-21.2b", 5260, y, f));
    b.add(amount("APCP:NetAmount" + i, "n$-21.2b", 6240, y, f));
  }
  // The source here is CheckDate, while the subcontract stub uses APCP:CheckDate. Controls are
  // found by source name, so a change aimed at one does not reach the other.
  b.add(field("CheckDate", "d01", 208, 2771, f));
  b.add(amount("APCP:TotalGross", "n$-21.2b", 3344, 2771, f));
  b.add(amount("MOD:TOTALNOTPAID", "n$-21.2b", 4292, 2771, f));
  b.add(amount("MOD:TOTALDISCRET", "n$-21.2b", 5260, 2771, f));
  b.add(amount("APCP:TotalNetAmount", "n$-21.2b", 6240, 2771, f));
  b.add(field("APCP:VendorName", "s50", 0, 3021, f));
}

// The contract summary of a subcontract stub with labels right-aligned before their values.
struct SummarySpec {
  // A label's box ends at leftLabelX + leftLabelW, and that edge must stay left of leftValueX. For
  // 9021 the left labels end at 0 + 1302 = 1302 with values from 1427, and the right ones at 3146
  // + 1198 = 4344 with values from 4438.
  int leftLabelX, leftLabelW, leftValueX;
  int leftYs[3];  // original, change orders, current
  P leftRule;
  int leftRuleW;
  const char* leftPic;
  int rightLabelX, rightLabelW, rightValueX;
  int rightYs[5];  // payments, discount, retained, backcharged, total
  P rightRule;
  int rightRuleW;
  const char* rightPic;
  P remainder, remainderAmount;
  const char* remainderPic;
};

// Adds two columns, each ending in a ruled-off result. Labels, sources and y values are parallel
// arrays joined by index, so reordering one alone would print an amount beside the wrong caption.
// Labels are right-aligned in a box of fixed width, unlike familySub, which leaves fitting them to
// captionsEndingAt.
void summaryRightAligned(Band& b, const SummarySpec& s, const report::Font& f) {
  const char* left[] = {"ORIGINAL CONTRACT:", "CHANGE ORDERS:", "CURRENT CONTRACT:"};
  const char* leftSrc[] = {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"};
  for (int i = 0; i < 3; ++i) {
    b.add(label(left[i], s.leftLabelX, s.leftYs[i], f, s.leftLabelW, Align::Right));
    b.add(amount(leftSrc[i], s.leftPic, s.leftValueX, s.leftYs[i], f));
  }
  // The rule belongs between the second and third amounts. For 9021 it lies at 2896, just above
  // the current contract at 2917 and below the change orders at 2708.
  b.add(rule(s.leftRule.x, s.leftRule.y, s.leftRuleW));
  const char* right[] = {"PAYMENTS:", "DISC. TAKEN:", "RETAINED:", "BACKCHARGED:", "TOTAL:"};
  const char* rightSrc[] = {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary", "APCP:BackchargeSummary",
                            "APCP:TotalSummary"};
  for (int i = 0; i < 5; ++i) {
    b.add(label(right[i], s.rightLabelX, s.rightYs[i], f, s.rightLabelW, Align::Right));
    b.add(amount(rightSrc[i], s.rightPic, s.rightValueX, s.rightYs[i], f));
  }
  b.add(rule(s.rightRule.x, s.rightRule.y, s.rightRuleW));
  b.add(field("APCP:Remainder", "s9", s.remainder.x, s.remainder.y, f));
  b.add(amount("APCP:RemainderAmount", s.remainderPic, s.remainderAmount.x, s.remainderAmount.y, f));
}

// Holds six invoice lines instead of the trade stub's fifteen, because the lower half of the band
// carries the payment summary. The columns differ too: discount and backcharge share one, and
// retainage has its own.
void stub9020Sub(Band& b) {
  const auto f = narrow(10);
  b.add(field("APCP:AccountString", "s40", 3281, 52, f));
  b.add(label(std::string(99, 'X'), 0, 281, f, 7900));
  b.add(label("INVOICE#", 0, 417, f));
  struct H { const char* t; int x; };
  for (H h : {H{"DATE", 1031}, {"DESCRIPTION", 1490}, {"GROSS", 4198}, {"DISC/BKCHG", 4844}, {"RETAINED", 5938}, {"NET AMT", 6979}})
    b.add(label(h.t, h.x, 427, f));
  // Six rows about 156 apart; the last, at 1427, leaves room for the summary caption at 1615. The
  // loop bound and the range 1 to 6 in currencyPictures follow this table.
  const int ys[6] = {646, 802, 958, 1115, 1271, 1427};
  for (int n = 1; n <= 6; ++n) {
    const std::string i = std::to_string(n);
    const int y = ys[n - 1];
    b.add(field("APCP:Invoice" + i, "s30", 0, y, f, 844));
    b.add(field("APCP:Date" + i, n == 1 ? "d01" : "d01b", 823, y, f));
    b.add(field("APCP:Description" + i, "s50", 1490, y, f, 1800));
    b.add(amount("APCP:Gross" + i, "n$-21.2B", n == 1 ? 3354 : 3344, y, f));
    b.add(amount("MOD:DISCBKCHG" + i, "n$-21.2B", 4292, y, f));
    b.add(amount("APCP:Retained" + i, "n$-21.2B", 5260, y, f));
    b.add(amount("APCP:NetAmount" + i, "n$-21.2B", 6229, y, f));
  }
  b.add(label("PAYMENT SUMMARY FOR:", 0, 1615, f));
  b.add(field("APCP:CostCodeDescription", "s40", 1490, 1615, f));
  b.add(label("JOB:", 5156, 1615, f));
  b.add(field("APCP:JobString", "s30", 5573, 1615, f));
  b.add(field("APCP:Expiration1", "s60", 63, 1771, f));
  b.add(field("APCP:Expiration2", "s60", 63, 1906, f));
  const char* right[] = {"PAYMENTS:", "DISC. TAKEN:", "RETAINED:", "BACKCHARGED:", "TOTAL:"};
  const char* rightSrc[] = {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary", "APCP:BackchargeSummary",
                            "APCP:TotalSummary"};
  const int rys[5] = {1813, 1948, 2083, 2219, 2396};
  for (int i = 0; i < 5; ++i) {
    b.add(label(right[i], 3229, rys[i], f, 1094, Align::Right));
    b.add(amount(rightSrc[i], "n$-21.2", 4438, rys[i], f));
  }
  // Drawn at 2365, between BACKCHARGED at 2219 and TOTAL at 2396, so that it reads as a sum line.
  // Moving the entries of rys means moving this rule too.
  b.add(rule(4354, 2365, 1354));
  b.add(field("APCP:Remainder", "s9", 6573, 2219, f));
  b.add(amount("APCP:RemainderAmount", "n$-21.2", 5948, 2396, f));
  const char* left[] = {"ORIGINAL CONTRACT:", "CHANGE ORDERS:", "CURRENT CONTRACT:"};
  const char* leftSrc[] = {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"};
  // Pictures are given per row because the change orders carry a dollar sign here and the two
  // contract amounts do not. With the currency setting on, currencyPictures replaces the three
  // with one common picture.
  const char* leftPic[] = {"n-17.2", "n$-21.2", "n-17.2"};
  const int lys[3] = {2083, 2219, 2396};
  for (int i = 0; i < 3; ++i) {
    b.add(label(left[i], 0, lys[i], f, 1302, Align::Right));
    b.add(amount(leftSrc[i], leftPic[i], 1427, lys[i], f));
  }
  b.add(rule(1333, 2365, 1396));
  b.add(field("APCP:CheckDate", "d01", 208, 2771, f));
  b.add(amount("APCP:TotalGross", "n$-16.2", 3625, 2771, f));
  b.add(amount("MOD:TOTALDISCBKCHG", "n-17.2", 4573, 2771, f));
  b.add(amount("APCP:TotalRetained", "n-17.2", 5542, 2771, f));
  b.add(amount("APCP:TotalNetAmount", "n-15.2", 6510, 2771, f));
  b.add(field("APCP:VendorName", "s50", 0, 3021, f));
}

// ---- stubs of 9021 -----------------------------------------------------------------------------------

void stub9021(Band& b, bool sub) {
  const auto f = narrow(10);
  b.add(field("APCP:AccountString", "s40", 4031, 0, f));
  b.add(field("APCP:CheckNumber", "s15", 6510, 0, f));
  // The subcontract form stops at 7 lines to make room for the summary below. Its last line is at
  // 458 + 156 * 6 = 1394, above the rule at 1594; the trade form's sixteenth is at 458 + 156 * 15
  // = 2798, above the totals at 3104.
  const int lines = sub ? 7 : 16;
  // The subcontract columns stand 21 to the left of the trade columns, for example gross at 2552
  // against 2573. The totals further down repeat these x values as literals, so moving a column
  // means changing them as well.
  const int gross = sub ? 2552 : 2573, paid = sub ? 3948 : 3969, retained = sub ? 5219 : 5240, net = sub ? 6250 : 6271;
  for (int n = 1; n <= lines; ++n) {
    const std::string i = std::to_string(n);
    const int y = 458 + 156 * (n - 1);
    b.add(field("Reference" + i, "s5", 21, y, f));  // a column of the stock left blank
    b.add(field("APCP:Invoice" + i, "s30", 646, y, f, 1167));
    b.add(field("APCP:Date" + i, n == 1 ? "d01" : "d01b", 1906, y, f));
    b.add(amount("APCP:Gross" + i, "n$-21.2B", gross, y, f));
    b.add(amount("AmountPaid" + i, "n$-21.2B", paid, y, f));
    b.add(amount("APCP:Retained" + i, "n$-21.2B", retained, y, f));
    b.add(amount("APCP:NetAmount" + i, "n$-21.2B", net, y, f));
  }
  if (!sub) {
    b.add(amount("APCP:TotalGross", "n$-21.2", 2573, 3104, f));
    b.add(amount("AmountPaidTotal", "n$-21.2", 3969, 3104, f));
    b.add(amount("APCP:TotalRetained", "n$-21.2", 5240, 3104, f));
    b.add(amount("APCP:TotalNetAmount", "n$-21.2", 6271, 3104, f));
    b.add(field("APCP:VendorName", "s50", 0, 3104, f));
    // The trade stub is complete at this point. What follows, the ruled totals and the contract
    // summary, belongs to the subcontract stub.
    return;
  }
  b.add(label("Totals this Check:", 208, 1656, f));
  b.add(rule(2760, 1594, 4740));
  b.add(amount("APCP:TotalGross", "n-15.2", 2552, 1646, f));
  b.add(amount("AmountPaidTotal", "n$-21.2", 3948, 1656, f));
  b.add(amount("APCP:TotalRetained", "n-17.2", 5219, 1656, f));
  b.add(amount("APCP:TotalNetAmount", "n-15.2", 6250, 1656, f));
  b.add(label("PAYMENT SUMMARY FOR:", 0, 2010, f));
  b.add(field("APCP:CostCodeDescription", "s40", 1552, 2010, f));
  b.add(label("JOB:", 5167, 2010, f));
  b.add(field("APCP:JobString", "s30", 5573, 2010, f));
  b.add(field("APCP:Expiration1", "s60", 146, 2188, f));
  b.add(field("APCP:Expiration2", "s60", 146, 2354, f));
  // The braces fill SummarySpec strictly by position: label x, label width and value x of the left
  // column, its three y values, its rule and picture, then the same for the right column with
  // five, and last the remainder. Adding or moving a member of the struct silently shifts these
  // numbers.
  summaryRightAligned(b,
                      {0, 1302, 1427, {2542, 2708, 2917}, {1333, 2896}, 1396, "n$-21.2", 3146, 1198, 4438,
                       {2208, 2375, 2542, 2708, 2917}, {4354, 2896}, 1354, "n$-21.2", {6615, 2740}, {5969, 2917}, "n$-21.2B"},
                      f);
}

// ---- stubs of 9022, 9022W, 9024 and 9025 ---------------------------------------------------------

struct FamilyStub {
  P account, date, checkNo;
  const char* invoiceHead;
  int netHeadX;
  // The last line's y is 313 + 156 * (lines - 1) and must stay above tradeRule. For 9024, 17 lines
  // end at 2809 and the rule is at 3042. The count must also stay within the 17 lines that
  // currencyPictures covers.
  int lines;  // trade lines
  int invoiceX, dateX, grossX, notPaidX, discRetX, netX;
  const char* firstPic;
  const char* otherPic;
  P tradeRule;
  int tradeRuleW;
  int tradeTotalsY;
  int totalX[4];
  const char* totalPic[4];
  // subcontract stub
  int subLines;
  int subX[7];  // invoice, date, description, gross, disc/bkchg, retained, net
  const char* subPic;
  P subRule;
  int subRuleW;
  int subTotalsY;
  int subTotalX[4];
  const char* subTotalPic[4];
  int summaryY, summaryX;
  // Starting positions of the three captions, which do not fix where the text prints:
  // captionsEndingAt takes the leftmost as the column's left limit and right-aligns the captions
  // before leftValueX. For 9022 the values 10, 260 and 0 give a column from 0 towards 1510.
  int leftLabelX[3];
  int leftValueX;
  int leftYs[3];
  P leftRule;
  int leftRuleW;
  const char* leftPic;
  int rightValueX;
  int rightYs[5];
  P rightRule;
  int rightRuleW;
  const char* rightPic;
  P remainder, remainderAmount;
  P notice1, notice2;
  int originalLabelY;  // 0: on its value's line
};

// Prints the top line and the column headings for both stubs of a family stock. The sub flag swaps
// the two middle amount headings and has to agree with the columns the caller adds: not paid and
// disc / ret for trade, disc/bkchg and retained for subcontract.
void familyHeader(Band& b, const FamilyStub& s, const report::Font& f, bool sub) {
  b.add(field("APCP:AccountString", "s40", s.account.x, s.account.y, f));
  b.add(field("APCP:CheckDate", "d01", s.date.x, s.date.y, f));
  b.add(field("APCP:CheckNumber", "s15", s.checkNo.x, s.checkNo.y, f));
  // Recognises the 9024 stock by its invoice column, as 208 is the value k9024Stub alone has.
  // Giving another stub an invoiceX of 208 would also bring in these heading positions and the
  // shifted column in familyTrade.
  const bool nineteen24 = s.invoiceX == 208;
  b.add(label(s.invoiceHead, nineteen24 ? 208 : 0, nineteen24 ? 156 : 167, f));
  b.add(label("DATE", nineteen24 ? 1198 : 1125, nineteen24 ? 156 : 167, f));
  b.add(label("DESCRIPTION", 1646, 167, f));
  b.add(label("GROSS", 4021, 167, f));
  if (sub) {
    b.add(label("DISC/BKCHG", 4813, 167, f));
    b.add(label("RETAINED", 6042, 167, f));
  } else {
    b.add(label("NOT PAID", 5021, 167, f));
    b.add(label("DISC / RET", 6031, 167, f));
  }
  b.add(label("NET AMT.", s.netHeadX, 167, f));
}

void familyTrade(Band& b, const FamilyStub& s) {
  const auto f = narrow(10);
  familyHeader(b, s, f, false);
  for (int n = 1; n <= s.lines; ++n) {
    const std::string i = std::to_string(n);
    // Lines begin at 313, below the headings at 167, and step by 156. Nothing here checks them
    // against the rule and totals, whose places come from the spec.
    const int y = 313 + 156 * (n - 1);
    const char* p = n == 1 ? s.firstPic : s.otherPic;
    // The invoice number gets the space up to the date column less a gap of 20: 938 - 0 - 20 = 918
    // on 9022 and 1042 - 208 - 20 = 814 on 9024. The date column must therefore stay more than 20
    // to the right of the invoice column.
    b.add(field("APCP:Invoice" + i, "s30", s.invoiceX, y, f, s.dateX - s.invoiceX - 20));
    b.add(field("APCP:Date" + i, n == 1 ? "d01" : "d01b", s.dateX, y, f));
    b.add(field("APCP:Description" + i, "s25", 1646, y, f));
    b.add(amount("APCP:Gross" + i, p, s.grossX, y, f));
    b.add(amount("MOD:NOTPAID" + i, p, s.notPaidX + (s.invoiceX == 208 && n > 13 ? 11 : 0), y, f));
    b.add(amount("MOD:DISCRET" + i, p, s.discRetX, y, f));
    b.add(amount("APCP:NetAmount" + i, p, s.netX, y, f));
  }
  b.add(rule(s.tradeRule.x, s.tradeRule.y, s.tradeRuleW));
  // The order of the sources is the order of totalX and totalPic in the spec: gross, not paid,
  // discount and retainage, net.
  const char* src[] = {"APCP:TotalGross", "MOD:TOTALNOTPAID", "MOD:TOTALDISCRET", "APCP:TotalNetAmount"};
  for (int i = 0; i < 4; ++i) b.add(amount(src[i], s.totalPic[i], s.totalX[i], s.tradeTotalsY, f));
  b.add(field("APCP:VendorName", "s50", 0, s.tradeTotalsY, f));
}

// Builds the subcontract stub in three layers from top to bottom: invoice lines, ruled totals,
// contract summary. Their y values come from separate spec members, so adding to subLines means
// moving subRule, subTotalsY and the summary positions too. On 9024, nine lines end at 313 + 156 *
// 8 = 1561, above the rule at 1729.
void familySub(Band& b, const FamilyStub& s) {
  const auto f = narrow(10);
  familyHeader(b, s, f, true);
  for (int n = 1; n <= s.subLines; ++n) {
    const std::string i = std::to_string(n);
    const int y = 313 + 156 * (n - 1);
    const char* p = s.subPic ? s.subPic : (n == 1 ? s.firstPic : s.otherPic);
    // Same rule as in familyTrade, but measured between the subcontract columns: on 9025 the width
    // is 885 - 0 - 20 = 865.
    b.add(field("APCP:Invoice" + i, "s30", s.subX[0], y, f, s.subX[1] - s.subX[0] - 20));
    b.add(field("APCP:Date" + i, n == 1 ? "d01" : "d01b", s.subX[1], y, f));
    b.add(field("APCP:Description" + i, "s25", s.subX[2], y, f));
    b.add(amount("APCP:Gross" + i, p, s.subX[3], y, f));
    b.add(amount("MOD:DISCBKCHG" + i, p, s.subX[4], y, f));
    b.add(amount("APCP:Retained" + i, p, s.subX[5], y, f));
    b.add(amount("APCP:NetAmount" + i, p, s.subX[6], y, f));
  }
  b.add(rule(s.subRule.x, s.subRule.y, s.subRuleW));
  const char* src[] = {"APCP:TotalGross", "MOD:TOTALDISCBKCHG", "APCP:TotalRetained", "APCP:TotalNetAmount"};
  for (int i = 0; i < 4; ++i) b.add(amount(src[i], s.subTotalPic[i], s.subTotalX[i], s.subTotalsY, f));
  b.add(field("APCP:VendorName", "s50", 0, s.subTotalsY, f));
  b.add(label("PAYMENT SUMMARY FOR:", s.summaryX, s.summaryY, f));
  b.add(field("APCP:CostCodeDescription", "s40", 1938, s.summaryY, f, 2917));
  b.add(label("JOB:", 5000, s.summaryY, f));
  b.add(field("APCP:JobString", "s30", 5417, s.summaryY, f, 2031));
  b.add(field("APCP:Expiration1", "s60", s.notice1.x, s.notice1.y, f));
  b.add(field("APCP:Expiration2", "s60", s.notice2.x, s.notice2.y, f));
  const char* left[] = {"ORIGINAL CONTRACT:", "CHANGE ORDERS:", "CURRENT CONTRACT:"};
  const char* leftSrc[] = {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"};
  // Label y values are kept apart from the amounts' so that the first caption can stand off its
  // line. 9024 puts it at 2583 beside an amount at 2594; the others pass 0 and use leftYs[0].
  const int leftLabelY[] = {s.originalLabelY ? s.originalLabelY : s.leftYs[0], s.leftYs[1], s.leftYs[2]};
  captionsEndingAt(b, left, s.leftLabelX, leftLabelY, 3, s.leftValueX, f);
  for (int i = 0; i < 3; ++i) b.add(amount(leftSrc[i], s.leftPic, s.leftValueX, s.leftYs[i], f));
  b.add(rule(s.leftRule.x, s.leftRule.y, s.leftRuleW));
  const char* right[] = {"PAYMENTS:", "DISC. TAKEN:", "RETAINED:", "BACKCHARGED:", "TOTAL:"};
  // These positions are shared by the family stocks although rightValueX differs. Their leftmost,
  // 3615, limits the column, so the captions have 4604 - 3615 = 989 on 9022 but 4385 - 3615 = 770
  // on 9024 and 9025, less the gap. A smaller rightValueX could force a smaller font for the whole
  // column.
  const int rightX[] = {3865, 3771, 3906, 3615, 4115};
  const char* rightSrc[] = {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary", "APCP:BackchargeSummary",
                            "APCP:TotalSummary"};
  captionsEndingAt(b, right, rightX, s.rightYs, 5, s.rightValueX, f);
  for (int i = 0; i < 5; ++i) b.add(amount(rightSrc[i], s.rightPic, s.rightValueX, s.rightYs[i], f));
  b.add(rule(s.rightRule.x, s.rightRule.y, s.rightRuleW));
  b.add(field("APCP:Remainder", "s9", s.remainder.x, s.remainder.y, f));
  b.add(amount("APCP:RemainderAmount", s.rightPic, s.remainderAmount.x, s.remainderAmount.y, f));
}

// ---- the stocks ---------------------------------------------------------------------------------------

struct Stock {
  const char* procedure;
  // Selects behaviour by string comparison in stockLayout, currencyPictures and printStock. There
  // a code other than 9020 and 9021 is treated as a family stock.
  const char* code;
  // True when the face is the upper part of the page and the stub the lower. It decides the order
  // of printing in printStock; the band definitions do not depend on it.
  bool faceFirst;
  int detailWidth;
  // Used for both the trade and the subcontract band, so the face of a stub-first stock starts at
  // the same height whichever stub a record prints.
  int stubHeight;
  CheckFaceSpec check;
  VoidFaceSpec voidFace;
  VoucherFaceSpec voucher;
  const FamilyStub* family;  // null: 9020 and 9021 have stubs of their own
};

// Filled by position in the order of FamilyStub: trade stub first, then from the second line count
// (7) the subcontract stub and its summary. The nullptr is subPic, and the closing 0 is
// originalLabelY, leaving the first caption on its amount's line.
const FamilyStub k9022Stub{
    {3500, 10}, {6177, 10}, {6740, 10}, "Invoice#", 7125, 15, 0, 938, 3615, 4750, 5813, 6906, "n$-12.2", "n$-12.2B",
    {0, 2677}, 7700, 2708, {3333, 4646, 5719, 6625}, {"n$-17.2", "n$-14.2", "n$-14.2", "n$-17.2"},
    7, {0, 938, 1646, 3615, 4750, 5813, 6906}, nullptr, {0, 2698}, 7700, 2708, {3333, 4656, 5719, 6625},
    {"n$-17.2", "n$-14.2", "n$-14.2", "n$-17.2"}, 1583, 0, {10, 260, 0}, 1510, {2115, 2281, 2479}, {1333, 2469}, 1281, "n$-18.2",
    4604, {1781, 1948, 2115, 2281, 2479}, {4375, 2469}, 1313, "n$-17.2", {6458, 2281}, {6042, 2479}, {167, 1760}, {167, 1927}, 0};

const FamilyStub k9022WStub{
    {3469, 10}, {6250, 10}, {6760, 10}, "INVOICE#", 7177, 14, 0, 948, 3115, 4250, 5313, 6458, "n$-21.2b", "n$-21.2b",
    {0, 2542}, 7813, 2573, {3115, 4250, 5313, 6458}, {"n$-21.2", "n$-21.2", "n$-21.2", "n$-21.2"},
    7, {0, 948, 1646, 3115, 4250, 5313, 6458}, "n$-21.2b", {0, 2542}, 7813, 2563, {3115, 4250, 5313, 6458},
    {"n$-21.2", "n$-21.2", "n$-21.2", "n$-21.2"}, 1438, 0, {31, 240, 0}, 1333, {1969, 2135, 2333}, {1542, 2312}, 1094, "n$-21.2",
    4396, {1635, 1802, 1969, 2135, 2333}, {4635, 2312}, 1063, "n$-21.2", {6458, 2135}, {5833, 2333}, {167, 1604}, {167, 1771}, 0};

// Differs from its siblings in more than numbers: the invoice column starting at 208 switches on
// the special cases in familyHeader and familyTrade, and the closing 2583 lifts the first contract
// caption.
const FamilyStub k9024Stub{
    {3438, 10}, {6250, 10}, {6854, 10}, "INVOICE#", 7333, 17, 208, 1042, 3156, 4281, 5354, 6604, "n$-21.2B", "n$-21.2B",
    {0, 3042}, 7810, 3073, {3156, 4281, 5354, 6604}, {"n$-21.2B", "n$-21.2B", "n$-21.2B", "n$-21.2B"},
    9, {208, 1042, 1646, 3115, 4250, 5313, 6563}, "n$-21.2b", {3333, 1729}, 4521, 1760, {3115, 4250, 5313, 6563},
    {"n$-21.2", "n$-21.2", "n$-21.2", "n$-21.2"}, 2063, 208, {104, 313, 73}, 1188, {2594, 2760, 2969}, {1354, 2937}, 1135, "n$-21.2",
    4385, {2260, 2427, 2594, 2760, 2969}, {4583, 2937}, 1094, "n$-21.2", {6604, 2760}, {5833, 2969}, {146, 2229}, {146, 2396}, 2583};

const FamilyStub k9025Stub{
    {3479, 10}, {6250, 10}, {6865, 10}, "INVOICE#", 7333, 15, 0, 885, 3115, 4250, 5313, 6563, "n$-21.2b", "n$-21.2b",
    {0, 2677}, 7813, 2708, {3115, 4250, 5313, 6563}, {"n$-21.2", "n$-21.2", "n$-21.2", "n$-21.2"},
    7, {0, 885, 1646, 3115, 4250, 5313, 6563}, "n$-21.2b", {3427, 1437}, 4385, 1448, {3115, 4250, 5313, 6563},
    {"n$-21.2", "n$-21.2", "n$-21.2", "n$-21.2"}, 1792, 0, {31, 240, 0}, 1167, {2323, 2490, 2688}, {1344, 2667}, 1083, "n$-21.2",
    4385, {1990, 2156, 2323, 2490, 2688}, {4542, 2667}, 1104, "n$-21.2", {6458, 2490}, {5823, 2688}, {146, 1948}, {146, 2115}, 0};

// The order matters, because the PrintAP functions at the end pick their stock by index. Entries
// have static lifetime, so the callbacks in printStock can hold references to them. Within an
// entry the three inner groups are the check, void and voucher faces, followed by the family stub
// or null.
const Stock kStocks[] = {
    {"PrintAP9020", "9020", false, 8000, 3333,
     {3333, {6167, 792}, {698, 1229}, "s120", {4031, 1583}, "d01", {5771, 1583}, "n$-21.2", {698, 1927}, 7083, "s80", 698,
      {2104, 2281, 2448, 2615}, "s50", {240, 2917}, 4083, "s50"},
     {3333, 0, {698, 865}, "s60", {4031, 1583}, "d01", {5771, 1583}, "n-15.2", {240, 2917}, 4083},
     {3333, 8000, {6167, 792}, {698, 1229}, {4031, 1583}, {5771, 1583}, "n$-21.2", 698, {1927, 2104, 2281, 2448, 2615}, "s60", "s40",
      {240, 2917}, 4083},
     nullptr},
    {"PrintAP9021", "9021", false, 7500, 3333,
     {3333, {6167, 781}, {854, 1521}, "s200", {4219, 1354}, "d01b", {5427, 1344}, "n$-21.2", {854, 1927}, 6927, "s60", 854,
      {2104, 2281, 2448, 2615}, "s40", {385, 2917}, 4219, "s40"},
     {3333, 0, {500, 802}, "s60", {4188, 1344}, "d01", {5427, 1344}, "n$-21.2", {385, 2917}, 3958},
     {3333, 7927, {6167, 781}, {854, 1521}, {4219, 1354}, {5427, 1354}, "n$-21.2", 688, {1927, 2104, 2281, 2458, 2635}, "s60", "s50",
      {385, 2937}, 3958},
     nullptr},
    {"PrintAP9022", "9022", true, 8000, 3000,
     {3698, {6219, 458}, {750, 1219}, "s120", {4802, 1417}, "d01", {6208, 1417}, "n$-17.2", {750, 1781}, 7063, "s80", 750,
      {1958, 2135, 2302, 2469}, "s50", {406, 2771}, 4333, "s40"},
     {3698, 0, {750, 1031}, "s60", {4802, 875}, "d01", {6208, 875}, "n$-17.2", {406, 2771}, 4448},
     {3333, 8000, {6219, 458}, {750, 1219}, {4802, 1417}, {6208, 1417}, "n$-17.2", 688, {1781, 1958, 2135, 2313, 2490}, "s40", "s50",
      {406, 2792}, 4448},
     &k9022Stub},
    {"PrintAP9022W", "9022W", true, 8000, 3698,
     {3302, {6615, 458}, {750, 1031}, "s120", {5600, 458}, "d01", {5729, 875}, "n$-21.2", {750, 1781}, 7063, "s80", 750,
      {1958, 2135, 2302, 2469}, "s50", {385, 2771}, 4354, "s40"},
     {3302, 0, {750, 1031}, "s80", {5604, 458}, "d01", {5729, 875}, "n$-21.2", {385, 2771}, 4573},
     {3302, 8000, {6615, 458}, {750, 1031}, {5604, 458}, {5729, 875}, "n$-21.2", 750, {1781, 1958, 2135, 2313, 2479}, "s40", "s50",
      {385, 2781}, 4354},
     &k9022WStub},
    {"PrintAP9024", "9024", false, 8000, 3333,
     {3333, {6167, 656}, {490, 1188}, "s120", {4896, 1448}, "d01", {5823, 1448}, "n$-21.2", {490, 1875}, 7240, "s80", 490,
      {2052, 2229, 2396, 2563}, "s50", {312, 2865}, 4115, "s50"},
     {3333, 646, {490, 833}, "s80", {4792, 1448}, "d01", {5719, 1448}, "n$-21.2", {312, 2865}, 4156},
     {3333, 8000, {6167, 656}, {490, 1188}, {4896, 1448}, {5823, 1448}, "n$-21.2", 490, {1875, 2052, 2229, 2406, 2573}, "s40", "s50",
      {312, 2875}, 4208},
     &k9024Stub},
    {"PrintAP9025", "9025", true, 8000, 3000,
     {3698, {6167, 563}, {750, 1063}, "s120", {5000, 1354}, "d01", {5865, 1354}, "n$-21.2", {750, 1625}, 6969, "s80", 750,
      {1802, 1979, 2146, 2313}, "s50", {271, 2615}, 4250, "s50"},
     {3698, 0, {750, 708}, "s80", {5000, 1354}, "d01", {5865, 1354}, "n$-21.2", {365, 2615}, 4156},
     {3333, 8000, {6167, 563}, {750, 1063}, {5000, 1354}, {5865, 1354}, "n$-21.2", 750, {1625, 1802, 1979, 2146, 2313}, "s40", "s50",
      {365, 2615}, 4104},
     &k9025Stub},
};

// Defines both stubs and the three faces for a stock, though one record prints one stub and one
// face. Which bands a page gets is decided per record in printStock, so one layout serves a run
// that mixes trade and subcontract payments, checks, vouchers and voids.
report::Layout stockLayout(const Stock& s) {
  report::Layout l;
  l.paper = checkPaper(8500, 7000, 250, 10, s.detailWidth);
  // (bands are looked up after adding: adding a band may move the others)
  l.addDetail("STUBSARIAL", s.stubHeight);
  l.addDetail("STUBARIAL", s.stubHeight);
  auto& sub = l.band("STUBSARIAL");
  auto& trade = l.band("STUBARIAL");
  if (std::string(s.code) == "9020") {
    stub9020Sub(sub);
    stub9020Trade(trade);
  } else if (std::string(s.code) == "9021") {
    stub9021(sub, true);
    stub9021(trade, false);
  } else {
    // Dereferences family without a test. A stock whose code is neither 9020 nor 9021 must
    // therefore name a FamilyStub.
    familySub(sub, *s.family);
    familyTrade(trade, *s.family);
  }
  // From here on sub and trade must not be used, since adding bands can move them. The band
  // returned by addDetail is filled at once, before the next one is added, for the same reason.
  checkFace(l.addDetail("CHECKARIAL", s.check.height), s.check);
  voucherFace(l.addDetail("EFTCHECK", s.voucher.height), s.voucher);
  voidFace(l.addDetail("VOIDCHECKARIAL", s.voidFace.height), s.check, s.voidFace);
  return l;
}

const std::vector<std::string> kFaces = {"CHECKARIAL", "VOIDCHECKARIAL", "EFTCHECK"};
const std::vector<std::string> kStubs = {"STUBARIAL", "STUBSARIAL"};
const std::vector<std::string> kAll = {"STUBARIAL", "STUBSARIAL", "CHECKARIAL", "VOIDCHECKARIAL", "EFTCHECK"};

// The currency-picture step: every control of a group takes the picture EDITCURRENCY gives for the
// group's base picture.
void currencyPictures(report::Layout& l, const Stock& s) {
  // Applies one base picture to each source in the named bands. The pictures written in the specs
  // are thus what a company without the currency setting sees, and the bases below replace them
  // for the controls named.
  auto group = [&](const std::string& base, const std::vector<std::string>& bands, const std::vector<std::string>& sources) {
    for (const auto& src : sources) setPicture(l, bands, src, EDITCURRENCY(base));
  };
  // Builds numbered source names line by line: from 1 to 2 with APCP:Gross and APCP:NetAmount
  // gives APCP:Gross1, APCP:NetAmount1, APCP:Gross2, APCP:NetAmount2. Both ends are included, and
  // the result is empty when from is greater than to.
  auto lineSources = [](int from, int to, std::vector<std::string> cols) {
    std::vector<std::string> out;
    for (int n = from; n <= to; ++n)
      for (const auto& c : cols) out.push_back(c + std::to_string(n));
    return out;
  };
  const std::string code = s.code;
  const std::vector<std::string> summaries = {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary",
                                              "APCP:BackchargeSummary", "APCP:TotalSummary", "APCP:RemainderAmount"};
  const std::vector<std::string> contract = {"APCP:ChangeOrders", "APCP:OriginalBudget", "APCP:CurrentContract"};
  if (code == "9020") {
    group("n$-15.2", {"STUBSARIAL"}, contract);
    // Works on a copy because the shared list is also used by the family branch, where the
    // retained total belongs to a different group with a narrower base.
    auto s16 = summaries;
    s16.push_back("APCP:TotalRetained");
    group("n$-16.2", {"STUBSARIAL"}, s16);
    group("n$-16.2", {"STUBARIAL", "STUBSARIAL", "VOIDCHECKARIAL"},
          {"APCP:TotalGross", "MOD:TOTALDISCBKCHG", "MOD:TOTALNOTPAID", "MOD:TOTALDISCRET", "APCP:TotalNetAmount"});
    group("n$-16.2b", {"STUBSARIAL"}, lineSources(1, 6, {"APCP:Gross", "MOD:DISCBKCHG", "APCP:Retained", "APCP:NetAmount"}));
    group("n$-16.2b", {"STUBARIAL"}, lineSources(1, 15, {"APCP:Gross", "MOD:NOTPAID", "MOD:DISCRET", "APCP:NetAmount"}));
    group("n$-17.2", {"CHECKARIAL", "EFTCHECK"}, {"APCP:TotalNetAmount"});
  } else if (code == "9021") {
    group("n$-16.2", kStubs, lineSources(1, 1, {"APCP:Gross", "AmountPaid", "APCP:Retained", "APCP:NetAmount"}));
    group("n$-16.2", {"STUBSARIAL"}, {"APCP:TotalGross", "AmountPaidTotal", "APCP:TotalRetained", "APCP:TotalNetAmount"});
    group("n$-16.2", {"STUBSARIAL"}, {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary",
                                      "APCP:BackchargeSummary", "APCP:TotalSummary"});
    group("n$-16.2", {"STUBARIAL"}, {"APCP:TotalGross", "APCP:TotalRetained", "AmountPaidTotal"});
    group("n$-16.2", {"EFTCHECK"}, {"APCP:TotalNetAmount"});
    group("n$-16.2B", kStubs, lineSources(2, 16, {"APCP:Gross", "AmountPaid", "APCP:Retained", "APCP:NetAmount"}));
    group("n$-16.2B", {"STUBSARIAL"}, {"APCP:RemainderAmount"});
    group("n$-15.2", {"STUBSARIAL"}, contract);
    group("n$-17.2", {"CHECKARIAL", "VOIDCHECKARIAL"}, {"APCP:TotalNetAmount"});
    group("n$-17.2", {"STUBARIAL"}, {"APCP:TotalNetAmount"});
  } else {
    group("n$-12.2", kStubs, lineSources(1, 1, {"APCP:Gross", "MOD:NOTPAID", "MOD:DISCRET", "MOD:DISCBKCHG", "APCP:Retained", "APCP:NetAmount"}));
    // Runs to 17 for 9024, the longest family stub. Shorter stubs, and columns found on one kind
    // of stub, are covered by the same list.
    group("n$-12.2B", kStubs, lineSources(2, 17, {"APCP:Gross", "MOD:NOTPAID", "MOD:DISCRET", "MOD:DISCBKCHG", "APCP:Retained", "APCP:NetAmount"}));
    group("n$-17.2", {"CHECKARIAL", "VOIDCHECKARIAL"}, {"APCP:TotalNetAmount"});
    group("n$-17.2", kStubs, {"APCP:TotalGross", "APCP:TotalNetAmount"});
    group("n$-17.2", {"STUBSARIAL"}, summaries);
    group("n$-14.2", kStubs, {"MOD:TOTALNOTPAID", "MOD:TOTALDISCRET", "MOD:TOTALDISCBKCHG", "APCP:TotalRetained"});
    group("n$-15.2", {"STUBSARIAL"}, contract);
  }
}

// Turns a stock's tables into a LayoutRun and hands it to runLayout. The callbacks refer to call
// and s instead of copying them, so they are valid while this function is running and must not be
// kept beyond it.
checks::CheckLayoutResult printStock(const Stock& s, const checks::CheckLayoutCall& call) {
  LayoutRun run;
  run.procedure = s.procedure;
  run.layout = stockLayout(s);
  run.prepare = [&s, &call](report::Layout& l, const CompanySettings& company) {
    if (company.currency) currencyPictures(l, s);
    // The number is dropped from different bands by stock: the check and voucher faces on 9020,
    // whose stubs carry no number; both stubs on 9021; the void face and the trade stub on the
    // others. In bands not named it goes on printing.
    if (!company.printCheckNumber) {
      const std::string code = s.code;
      if (code == "9020") hide(l, {"CHECKARIAL", "EFTCHECK"}, "APCP:CheckNumber");
      else if (code == "9021") hide(l, kStubs, "APCP:CheckNumber");
      else hide(l, {"VOIDCHECKARIAL", "STUBARIAL"}, "APCP:CheckNumber");
    }
    // These names must match the sources companyBlock adds. The controls are hidden once for the
    // run, not per record, as the choice depends on the run alone.
    if (!voucherCompanyBlock(call.run))
      for (const char* c : {"CompanyName", "COLINE1", "COLINE2", "COLINE3", "COLINE4"}) hide(l, {"EFTCHECK"}, c);
  };
  // A face that is neither voucher nor check falls through to the void band, so the result is
  // never empty and each record has a face that the frame can test beforehand.
  run.faceBand = [&call](const APCPrintRecord& r) -> std::string {
    const Face face = faceOf(r, call.run.PrintPass);
    return face == Face::Voucher ? "EFTCHECK" : face == Face::Check ? "CHECKARIAL" : "VOIDCHECKARIAL";
  };
  // Takes its own copy of faceBand, because run is moved into runLayout below and could not be
  // referred to afterwards. Using the same function for the advance test and for printing ensures
  // that the band tested is the band printed.
  run.printRecord = [&s, &call, faceOfRecord = run.faceBand](report::Report& rep, const APCPrintRecord& r, size_t, size_t) {
    const char* stub = subcontractStub(r) ? "STUBSARIAL" : "STUBARIAL";
    const std::string faceBand = faceOfRecord(r);
    // The print order sets the place on the page. 9022, 9022W and 9025 print the face first with
    // the stub beneath it; 9020, 9021 and 9024 do the reverse.
    if (s.faceFirst) {
      printBand(rep, faceBand, r, call.run);
      printBand(rep, stub, r, call.run);
    } else {
      printBand(rep, stub, r, call.run);
      printBand(rep, faceBand, r, call.run);
    }
  };
  return runLayout(call, std::move(run));
}

// The index must be the position of the matching entry in kStocks; a stock inserted in the middle
// of that table would shift the ones after it.
checks::CheckLayoutResult PrintAP9020(const checks::CheckLayoutCall& c) { return printStock(kStocks[0], c); }
checks::CheckLayoutResult PrintAP9021(const checks::CheckLayoutCall& c) { return printStock(kStocks[1], c); }
checks::CheckLayoutResult PrintAP9022(const checks::CheckLayoutCall& c) { return printStock(kStocks[2], c); }
checks::CheckLayoutResult PrintAP9022W(const checks::CheckLayoutCall& c) { return printStock(kStocks[3], c); }
checks::CheckLayoutResult PrintAP9024(const checks::CheckLayoutCall& c) { return printStock(kStocks[4], c); }
checks::CheckLayoutResult PrintAP9025(const checks::CheckLayoutCall& c) { return printStock(kStocks[5], c); }

}  // namespace

// The name in quotes is the same as the procedure string of the stock that the function prints.
// Keep this name, the function and the kStocks entry in step when adding a stock.
TWKAP_CHECK_LAYOUT("PrintAP9020", PrintAP9020);
TWKAP_CHECK_LAYOUT("PrintAP9021", PrintAP9021);
TWKAP_CHECK_LAYOUT("PrintAP9022", PrintAP9022);
TWKAP_CHECK_LAYOUT("PrintAP9022W", PrintAP9022W);
TWKAP_CHECK_LAYOUT("PrintAP9024", PrintAP9024);
TWKAP_CHECK_LAYOUT("PrintAP9025", PrintAP9025);

}  // namespace twkap::check_layouts
