// The two custom layouts of the format code "Custom": face at the top, one stub below it, one
// check a page (PrintAPCkCustom, and the alternative PrintAPCkCustomRM).
#include <array>
#include <string>
#include <vector>

#include "rt/text.h"
#include "twkap/check_layouts/windows/layout_frame.h"

namespace twkap::check_layouts {

namespace {

using report::Align;
using report::Band;

// The order is fixed by the amounts printed beside them. alternativeSubStub takes only the first
// three of the left captions, for the contract amounts, and writes the last two itself; the five
// right captions run parallel to its rightSrc.
const char* const kLeftCaps[] = {"ORIGINAL CONTRACT:", "CHANGE ORDERS:", "CURRENT CONTRACT:", "PAYMENT SUMMARY FOR:", "JOB:"};
const char* const kRightCaps[] = {"PAYMENTS:", "DISC. TAKEN:", "RETAINED:", "BACKCHARGED:", "TOTAL:"};

// ---- PrintAPCkCustom ----------------------------------------------------------------------------------

void customStub(Band& b, bool sub) {
  // One routine draws both stubs of this layout: `sub` gives the subcontract stub, with retainage
  // and a summary block, and otherwise the stub shows the not-paid and discount columns.
  const auto f = arial(10);
  b.add(field("APCP:CheckDate", "d01", 6250, -125, f));
  b.add(field("APCP:CheckNumber", "s10", 7167, -125, f));
  struct H { const char* t; int x; };
  for (H h : {H{"INVOICE NO.", 0}, {"DATE", 1125}, {"DESCRIPTION", 2531}, {"GROSS", 4021}, {sub ? "DISC/BKCHG" : "NOT PAID", sub ? 4813 : 5021},
              {sub ? "RETAINED" : "DISCOUNT", sub ? 6042 : 6031}, {"NET AMT.", 7333}})
    b.add(label(h.t, h.x, 94, f));
  for (int n = 1; n <= (sub ? 7 : 15); ++n) {
    const std::string i = std::to_string(n);
    const int y = 313 + (n - 1) * 156 + (n > 4 ? 1 : 0);
    b.add(field("APCP:Invoice" + i, "s30", 0, y, f, 927));
    b.add(field("APCP:Date" + i, n == 1 ? "d01" : "d01b", 885, y, f));
    b.add(field("APCP:Description" + i, "s25", 1542, y, f));
    b.add(amount("APCP:Gross" + i, "n$-21.2B", 2948, y, f));
    // The two middle columns change their source with the kind of stub but keep their x, 4083 and
    // 5146, which the totals below use as well. Change the headings, lines and totals together, or
    // a column shows amounts under the wrong caption.
    b.add(amount(std::string(sub ? "MOD:DISCBKCHG" : "MOD:NOTPAID") + i, "n$-21.2B", 4083, y, f));
    b.add(amount(std::string(sub ? "APCP:Retained" : "APCP:Discount") + i, "n$-21.2B", 5146, y, f));
    b.add(amount("APCP:NetAmount" + i, "n$-21.2B", 6396, y, f));
  }
  b.add(rule(0, 2729, 8000));
  b.add(field("APCP:VendorName", "s45", 0, 2760, f, 3281));
  b.add(amount("APCP:TotalGross", "n$-21.2", 2948, 2760, f));
  b.add(amount(sub ? "MOD:TOTALDISCBKCHG" : "MOD:TOTALNOTPAID", "n$-21.2", 4083, 2760, f));
  b.add(amount(sub ? "APCP:TotalRetained" : "APCP:TotalDiscount", "n$-21.2", 5146, 2760, f));
  b.add(amount("APCP:TotalNetAmount", "n$-21.2", 6396, 2760, f));
  // Everything below is the contract and payment summary, which only the subcontract stub has.
  if (!sub) return;
  static const int rightX[] = {3792, 3688, 3854, 3490, 4115};
  static const int leftX[] = {10, 260, 0};
  summaryBlock(b,
               {1615, 0, {1938, 0}, {5000, 0}, {5417, 0}, {-1, 0}, {-1, 0}, 0, 1208, {2146, 2313, 2521}, {1542, 2500}, 1281, 0, 4313,
                {1813, 1979, 2146, 2313, 2521}, {4635, 2500}, 1313, {6604, 2313}, {5760, 2521}},
               kLeftCaps, kRightCaps, rightX, leftX, f);
}

// Where and how one face is drawn. The same values serve the check, void and voucher faces of a
// layout, so a field that is moved for the check moves on the others too, unless addFaces
// overrides it.
struct FaceSpec {
  Place checkNo;
  const char* text;  // null: the amount in words
  report::Font textFont;
  Place words;
  int nameX, nameW;
  const char* namePic;
  // ys[0] is the payee's name, ys[1] to ys[4] are the four address lines.
  int ys[5];
  Place amountAt, dateAt;
  Place nonNegotiable;
  report::Font fieldFont;
  bool voucher;
};

// Draws one face into its band. Payee, address, amount and date are drawn on each kind of face,
// even a void one; `text` and `voucher` decide the rest.
void face(Band& b, const FaceSpec& s) {
  const auto& f = s.fieldFont;
  b.add(field("APCP:CheckNumber", "s15", s.checkNo.x, s.checkNo.y, f, 0, Align::Right));
  // A fixed text takes the place of the amount in words, so a void or voucher face never shows the
  // words.
  if (s.text) b.add(label(s.text, s.words.x, s.words.y, s.textFont));
  else b.add(field("APCP:AmountInWords", "s120", s.words.x, s.words.y, s.textFont, 7396));
  b.add(field("APCP:VendorPrintName", s.voucher ? "s40" : s.namePic, s.nameX, s.ys[0], f, s.nameW));
  // The voucher narrows the name and the first three address lines to 40 characters; the fourth
  // keeps 50.
  for (int i = 0; i < 4; ++i)
    b.add(field("APCP:Address" + std::to_string(i + 1), s.voucher && i < 3 ? "s40" : "s50", s.nameX, s.ys[i + 1], f));
  b.add(amount("APCP:TotalNetAmount", "n$-21.2", s.amountAt.x, s.amountAt.y, f));
  b.add(field("APCP:CheckDate", "d01", s.dateAt.x, s.dateAt.y, f));
  // The company block and the non-negotiable mark belong to the voucher face alone. printCustom
  // hides these company fields by the names given here, so a renamed field must be renamed there
  // as well.
  if (!s.voucher) return;
  b.add(label("**** Non-Negotiable ****", s.nonNegotiable.x, s.nonNegotiable.y, {f.name, 18, true}));
  b.add(field("CompanyName", "s50", 0, 63, narrow(12, true), 3844, Align::Center));
  const int ys[4] = {260, 396, 531, 667};
  for (int i = 0; i < 4; ++i) b.add(field("COLINE" + std::to_string(i + 1), "s60", 271, ys[i], narrow(8), 3333, Align::Center));
}

const char* const kVoucherText = "Non-Negotiable Electronic Funds Transfer Voucher For:";

// The check face and, told as their differences from it, the void face and the voucher face.
void addFaces(report::Layout& l, const FaceSpec& check, const std::array<const char*, 3>& bands, Place voidCheckNo,
              const char* voidText, const report::Font& voidFont, Place voidAt, Place nonNegotiable) {
  // Each face starts as a full copy of the check's, and only the differences are set. The voucher
  // keeps the check's number position and puts its text where the amount in words would stand.
  FaceSpec voidFace = check;
  voidFace.checkNo = voidCheckNo;
  voidFace.text = voidText;
  voidFace.textFont = voidFont;
  voidFace.words = voidAt;
  FaceSpec voucher = check;
  voucher.text = kVoucherText;
  voucher.textFont = arial(12);
  voucher.voucher = true;
  voucher.nonNegotiable = nonNegotiable;
  // The order of `bands` is check, void, voucher. Each face is 3333 high, so whichever one is
  // printed, the stub below it starts at the same height.
  face(l.addDetail(bands[0], 3333), check);
  face(l.addDetail(bands[1], 3333), voidFace);
  face(l.addDetail(bands[2], 3333), voucher);
}

report::Layout customLayout() {
  report::Layout l;
  l.paper = checkPaper(8500, 7000, 250, 354, 8000);
  // The band names are the link to printCustom, which picks and hides bands by these strings; a
  // name changed in only one of the places no longer finds its band.
  customStub(l.addDetail("STUBS", 3083), true);
  customStub(l.addDetail("STUB", 3083), false);
  // The null text selects the amount in words, set at {688, 813}. A name width of 0 is passed on
  // to field() as it stands, while the alternative layout gives 4094.
  const FaceSpec check{{5896, 240}, nullptr, arial(10), {688, 813}, 688, 0, "s50", {1656, 1833, 2010, 2177, 2344},
                       {5708, 1104}, {4938, 1104}, {}, arial(10), false};
  addFaces(l, check, {"CHECK", "VOIDCHECK", "EFTCHECK"}, check.checkNo, "VOID**VOID**VOID**", arial(48), {688, 510}, {4979, 2167});
  return l;
}

// ---- PrintAPCkCustomRM -------------------------------------------------------------------------------

void alternativeTradeStub(Band& b) {
  const auto f = narrow(10);
  for (int n = 1; n <= 17; ++n) {
    const std::string i = std::to_string(n);
    const bool right = n > 10;
    const int row = right ? n - 11 : n - 1;
    const int y = 771 + row * 156 + (row >= 2 ? 1 : 0);
    b.add(field("APCP:Invoice" + i, "s30", right ? 3052 : 292, y, f, 865));
    b.add(amount("APCP:Gross" + i, "n$-21.2B", right ? 3740 : 969, y, f));
  }
  b.add(amount("APCP:TotalGross", "n$-21.2b", 375, 2563, f));
  b.add(amount("APCP:TotalDiscount", "n$-21.2b", 2313, 2563, f));
  b.add(amount("APCP:TotalRetained", "n$-21.2b", 4625, 2563, f));
  b.add(amount("APCP:TotalNetAmount", "n$-21.2b", 6604, 2563, f));
}

void alternativeSubStub(Band& b) {
  const auto f = narrow(10);
  // Nine lines in one column, because the right part of the stub holds the payment summary. `ys`
  // has an entry for each line, so a higher line count needs more entries.
  const int ys[9] = {750, 906, 1063, 1219, 1375, 1531, 1688, 1844, 2000};
  for (int n = 1; n <= 9; ++n) {
    const std::string i = std::to_string(n);
    b.add(field("APCP:Invoice" + i, "s30", 292, ys[n - 1], f, 865));
    b.add(amount("APCP:Gross" + i, "n$-21.2B", 979, ys[n - 1], f));
  }
  b.add(label("PAYMENT SUMMARY FOR:", 2677, 750, f));
  b.add(field("APCP:CostCodeDescription", "s40", 4198, 750, f));
  b.add(label("JOB:", 2677, 906, f));
  b.add(field("APCP:JobString", "s30", 2990, 906, f));
  b.add(field("APCP:Expiration1", "s60", 2667, 1063, f));
  b.add(field("APCP:Expiration2", "s60", 2667, 1219, f));
  const char* leftSrc[] = {"APCP:OriginalBudget", "APCP:ChangeOrders", "APCP:CurrentContract"};
  const int leftX[] = {2688, 2896, 2656}, leftY[] = {1531, 1688, 2000};
  // Captions and amounts share leftY, and the captions end where the amounts' fields begin, at
  // 3677. The rule at 1917 falls between the second and third rows, setting the current contract
  // off as the sum line.
  captionsEndingAt(b, kLeftCaps, leftX, leftY, 3, 3677, f);
  for (int i = 0; i < 3; ++i) b.add(amount(leftSrc[i], "n$-21.2", 3677, leftY[i], f));
  b.add(rule(4167, 1917, 833));
  // Same order as kRightCaps and rightY. The total is last, at 2000, below the rule at 1917.
  const char* rightSrc[] = {"APCP:PaymentSummary", "APCP:DiscountTakenSummary", "APCP:RetainageSummary", "APCP:BackchargeSummary",
                            "APCP:TotalSummary"};
  const int rightX[] = {6021, 5927, 6063, 5771, 6271}, rightY[] = {1219, 1375, 1531, 1688, 2000};
  captionsEndingAt(b, kRightCaps, rightX, rightY, 5, 6385, f);
  for (int i = 0; i < 5; ++i) b.add(amount(rightSrc[i], "n$-21.2", 6385, rightY[i], f));
  b.add(rule(6865, 1917, 833));
  b.add(amount("APCP:TotalGross", "n$-21.2b", 375, 2563, f));
  // The one total that differs from the trade stub: discount and backcharge together, in the place
  // where that stub prints the discount alone.
  b.add(amount("APCP:TotalDiscountBackcharge", "n$-21.2b", 2313, 2563, f));
  b.add(amount("APCP:TotalRetained", "n$-21.2b", 4625, 2563, f));
  b.add(amount("APCP:TotalNetAmount", "n$-21.2b", 6604, 2563, f));
}

report::Layout alternativeLayout() {
  report::Layout l;
  l.paper = checkPaper(8500, 8500, 250, 10, 8000);
  alternativeTradeStub(l.addDetail("STUBARIAL", 4833));
  alternativeSubStub(l.addDetail("STUBSARIAL", 4833));
  const FaceSpec check{{6167, 656}, nullptr, narrow(12), {625, 1448}, 958, 4094, "s80", {1875, 2052, 2229, 2396, 2563},
                       {5740, 1875}, {5281, 1875}, {}, narrow(12), false};
  // Unlike the first layout, the void face has its own number position, 10 units higher than the
  // check's 656.
  addFaces(l, check, {"CHECKARIAL", "VOIDCHECKARIAL", "EFTCHECK"}, {6167, 646}, "VOID**VOID**VOID**VOID**", narrow(36), {490, 1229},
           {4979, 2219});
  return l;
}

// Both layouts run through here and differ only in layout, band names and hidden fields. The
// callbacks hold `call` by reference, which is sound as long as runLayout uses them only before it
// returns.
checks::CheckLayoutResult printCustom(const checks::CheckLayoutCall& call, bool alternative) {
  LayoutRun run;
  run.procedure = alternative ? "PrintAPCkCustomRM" : "PrintAPCkCustom";
  run.layout = alternative ? alternativeLayout() : customLayout();
  run.prepare = [&call, alternative](report::Layout& l, const CompanySettings& company) {
    // No currency step: these stocks keep the dollar sign of their pictures.
    if (!company.printCheckNumber) {
      // The alternative's stubs carry no check number, so only its three face bands are listed.
      if (alternative) hide(l, {"CHECKARIAL", "VOIDCHECKARIAL", "EFTCHECK"}, "APCP:CheckNumber");
      else hide(l, {"CHECK", "STUB"}, "APCP:CheckNumber");
    }
    // Without a company block for this run, the voucher's name and four company lines are hidden;
    // the other faces have no such fields.
    if (!voucherCompanyBlock(call.run))
      for (const char* c : {"CompanyName", "COLINE1", "COLINE2", "COLINE3", "COLINE4"}) hide(l, {"EFTCHECK"}, c);
  };
  run.faceBand = [&call, alternative](const APCPrintRecord& r) -> std::string {
    const Face kind = faceOf(r, call.run.PrintPass);
    const std::string check = alternative ? "CHECKARIAL" : "CHECK", isVoid = alternative ? "VOIDCHECKARIAL" : "VOIDCHECK";
    // A face that is neither voucher nor check falls to the void band, so a further kind added to
    // Face would print as void until it is handled here.
    return kind == Face::Voucher ? "EFTCHECK" : kind == Face::Check ? check : isVoid;
  };
  // Takes its own copy of faceBand, because `run` is moved away at the end. The assignment above
  // must therefore come first, or the copy would be an empty function that throws when called.
  run.printRecord = [&call, alternative, faceOfRecord = run.faceBand](report::Report& rep, const APCPrintRecord& r, size_t, size_t) {
    // The face is printed before the stub, which puts it at the top of the page.
    printBand(rep, faceOfRecord(r), r, call.run);
    // The record alone decides the stub, whatever the face: a voucher or void check gets the same
    // kind of stub as a check would.
    const bool sub = subcontractStub(r);
    printBand(rep, alternative ? (sub ? "STUBSARIAL" : "STUBARIAL") : (sub ? "STUBS" : "STUB"), r, call.run);
  };
  return runLayout(call, std::move(run));
}

checks::CheckLayoutResult PrintAPCkCustom(const checks::CheckLayoutCall& call) { return printCustom(call, false); }
checks::CheckLayoutResult PrintAPCkCustomRM(const checks::CheckLayoutCall& call) { return printCustom(call, true); }

}  // namespace

TWKAP_CHECK_LAYOUT("PrintAPCkCustom", PrintAPCkCustom);
TWKAP_CHECK_LAYOUT("PrintAPCkCustomRM", PrintAPCkCustomRM);

}  // namespace twkap::check_layouts
