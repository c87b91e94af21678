// The stub continuation sheet (PrintAPCheckContinuation): the stub lines that did not fit on their
// checks' stubs, under a heading per check, and the page on which each check's lines begin.
#include <algorithm>
#include <string>

#include "db/file.h"
#include "rt/text.h"
#include "twkap/check_layouts/windows/layout_frame.h"
#include "twkap/checks/check_formats.h"
#include "twkap/frame/check_open.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"

namespace twkap::check_layouts {

namespace {

using report::Align;

report::Layout sheetLayout() {
  report::Layout l;
  l.title = checks::kContinuationLayout;
  l.paper.left = 500;
  l.paper.right = 500;
  l.paper.top = 500;
  l.paper.bottom = 11000 - 10250 - 250;
  const auto f = narrow(10);
  auto& h = l.header;
  h.height = 1100;
  h.add(report::textControl("?HeadingString", "", 0, 0, 3700, 240, narrow(14, true)));
  h.add(report::fieldControl("?CheckDate", "@d01", 6927, 0, 573, 170, f));
  h.add(report::fieldControl("?APV:VendorName", "@s50", 3802, 0, 3100, 170, f));
  h.add(report::textControl("?LineOne", "", 3802, 156, 3100, 170, f));
  h.add(report::textControl("?LineTwo", "", 3802, 312, 3100, 170, f));
  h.add(report::textControl("?LineThree", "", 3802, 469, 3100, 170, f));
  struct T { const char* t; int x; };
  for (T t : {T{"Invoice#", 0}, {"Date", 1146}, {"Description", 1604}, {"Gross", 4375}, {"Not Paid", 5135}, {"Discount", 6000},
              {"Net Amt.", 6906}})
    h.add(label(t.t, t.x, 802, f));
  h.add(rule(0, 958, 7500));
  auto& d = l.addDetail("detail", 170);
  d.add(report::fieldControl("?CQ:INVOICENO", "@s30", 0, 0, 990, 170, f));
  d.add(report::fieldControl("?CQ:DATE", "@d01", 990, 0, 600, 170, f));
  d.add(report::fieldControl("?CQ:DESCRIPTION", "@s40", 1604, 0, 1700, 170, f));
  d.add(report::fieldControl("?CQ:GOSS", "@n-21.2B", 3333, 0, 1330, 170, f, Align::Right));
  d.add(report::fieldControl("?CQ:NOTPAID", "@n-21.2B", 4219, 0, 1330, 170, f, Align::Right));
  d.add(report::fieldControl("?CQ:DISCOUNT", "@n-21.2B", 5083, 0, 1330, 170, f, Align::Right));
  d.add(report::fieldControl("?CQ:NETAMOUNT", "@n-21.2B", 5979, 0, 1330, 170, f, Align::Right));
  l.footer.height = 250;
  auto& page = l.footer.add(report::textControl("?PageNumber", "{page}", 3687, 0, 400, 150, {"Arial Narrow", 8, false, false, false, false, 0xFFFFFF}));
  page.pageText = report::PageText::Numbered;
  return l;
}

// The lines of the queue under a heading per check; the first page of each check recorded.
void printSheet(checks::CheckRunState& state, report::Report& rep) {
  auto& h = rep.layout().header;
  auto& d = rep.band("detail");
  h.control("?CheckDate").text = std::to_string(state.CheckDate);
  OnFileReader files;
  static const APVendorRecord noVendor;
  // A heading per check: the lines of each check go to that check's pages (and so to its PDF).
  const auto lines = continuationLinesByCheck(state.ContinuationQueue.lines());
  std::string heading;
  uint32_t headingVendor = 0;
  bool first = true;
  for (const auto& line : lines) {
    if (first || line.vendor != headingVendor || line.checkNo != heading) {
      const APVendorRecord* found = files.vendor(line.vendor);
      const APVendorRecord& vendor = found ? *found : noVendor;
      const auto address = continuationAddress(vendor.Address.str(), vendor.Address2.str(), vendor.City.str(),
                                               vendor.State.str(), vendor.Zip.str());
      if (!first) rep.pageBreak();
      h.control("?HeadingString").text = continuationHeading(line.type, line.checkNo);
      h.control("?APV:VendorName").text = vendor.VendorName.str();
      h.control("?LineOne").text = address[0];
      h.control("?LineTwo").text = address[1];
      h.control("?LineThree").text = address[2];
      heading = line.checkNo;
      headingVendor = line.vendor;
      first = false;
    }
    d.control("?CQ:INVOICENO").text = line.invoiceNo;
    d.control("?CQ:DATE").text = std::to_string(line.date);
    d.control("?CQ:DESCRIPTION").text = line.description;
    d.control("?CQ:GOSS").text = line.gross.toString();
    d.control("?CQ:NOTPAID").text = line.notPaid.toString();
    d.control("?CQ:DISCOUNT").text = line.discount.toString();
    d.control("?CQ:NETAMOUNT").text = line.netAmount.toString();
    rep.print("detail");
    const bool known = std::any_of(state.ContinuationPageQueue.begin(), state.ContinuationPageQueue.end(),
                                   [&](const checks::ContinuationPage& p) { return p.checkNo == heading; });
    if (!known) state.ContinuationPageQueue.push_back({heading, uint16_t(rep.pageCount() + 1), line.type});
  }
}

checks::CheckLayoutResult PrintAPCheckContinuation(const checks::CheckLayoutCall& call) {
  // The sheet's files, the saved formats and the vendors, opened through the file-open check
  // first (a missing one made, a lock waited out, damaged keys rebuilt when the user agrees); a file
  // that cannot be opened stops the pass with its reason, and nothing counts as printed.  A file
  // this sheet opened is closed again when it ends.
  db::Buffer<APLimitsRecord> formats("APLimits");
  db::Access<APLimitsRecord> formatsFile(formats);
  db::Buffer<APVendorRecord> vendors("APVendor");
  db::Access<APVendorRecord> vendorsFile(vendors);
  for (db::AccessBase* file : {static_cast<db::AccessBase*>(&formatsFile), static_cast<db::AccessBase*>(&vendorsFile)})
    if (!CheckOpen(*file, 1)) {
      checks::CheckLayoutResult refused;
      refused.problem = "The file " + std::string(file->name()) + " could not be opened (" + rt::clip(db::errorText()) +
                        "), so the stub continuation sheet was not printed.|Repair the company's files and print the checks again.";
      return refused;
    }
  LayoutRun run;
  run.procedure = checks::kContinuationLayout;
  run.layout = sheetLayout();
  run.printPass = [&call](report::Report& rep) { printSheet(call.run, rep); };
  return runLayout(call, std::move(run));
}

}  // namespace

TWKAP_CHECK_LAYOUT(checks::kContinuationLayout, PrintAPCheckContinuation);

}  // namespace twkap::check_layouts
