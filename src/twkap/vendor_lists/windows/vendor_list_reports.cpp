// The vendor reports: the run they share, the name list (three columns), the phone list (two
// columns), the address list (blocks three across, seven down), the detail list, and the four
// label stocks.
#include <algorithm>
#include <cstdlib>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/report_look.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/vendor_lists/windows/vendor_list_report.h"
#include "twkap/vendor_lists/windows/vendor_list_windows.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace vl = vendor_lists;
using report::Align;

namespace {

// Local shorthand for rt::clip; the lists also use it for blank tests, since a text of nothing but
// blanks clips to an empty string.
std::string clip(const std::string& s) { return rt::clip(s); }
// Cuts first and clips second, so a cut that lands just after a blank leaves no blank at the end.
// A text shorter than n is taken whole.
std::string cut(const std::string& s, size_t n) { return rt::clip(s.substr(0, std::min(n, s.size()))); }

const report::Font kBody{"Arial Narrow", 8};
const report::Font kHead{"Arial Narrow", 8, true};
constexpr int kLimitLine = 100;
// 250 + 12 * 100 + 200 = 1650. VendorListLayout puts the limit lines from 50 to 1250 and the
// footer message from 1250 to 1410, so all of it fits; a change of the line height moves these
// figures together.
constexpr int kFooterHeight = 250 + 12 * kLimitLine + 200;

}  // namespace

// ---- the run -----------------------------------------------------------------------------------

VendorReport::VendorReport(std::string procedure, std::string pdfName, bool exports)
    : procedure_(std::move(procedure)), pdfName_(std::move(pdfName)), exports_(exports),
      target_(uint32_t(DecimalVariable.value().scaledTo(0))) {}

// Counted in bytes, because NextRecord reports kFormatBytes for each step: three formats make
// 3957. The two must keep the same unit or the progress would not add up. A negative count is
// taken as none.
long VendorReport::RecordsToProcess() { return std::max(0L, file_.Records()) * kFormatBytes; }

// Not the number of formats read by NextRecord, but the number of vendors.
long VendorReport::PrimaryRecordCount() { return vendorCount(); }

bool VendorReport::OpenView() { return file_.SetFile() == db::Level::Benign; }

// The size is set before the read, so it holds a value whatever the outcome.
ReadResult VendorReport::NextRecord(long& size) {
  size = kFormatBytes;
  if (file_.TryNext() == db::Level::Benign) return ReadResult::Record;
  // Running out of records is the normal end; any other error code is passed on as a failure, so a
  // broken read is not taken for the end of the file.
  return db::errorCode() == db::RecordNotAvailable ? ReadResult::End : ReadResult::Error;
}

// Sees the formats one after another and lets through the one to print. The wanted id was taken
// from DecimalVariable when the object was constructed, so a later change of that global has no
// effect on this run. An id of 0 matches nothing, and a format with the right id but of another
// report family is passed over too.
void VendorReport::PrintRecord() {
  if (target_ == 0 || buf_.LimitID != target_ || rt::clip(buf_.Report.str()) != vl::kFamily) return;
  Produce(buf_.rec());
}

void VendorReport::EndReport() {
  // There is no report when no format matched, or when Produce returned before making one; the
  // accessors below allow for the same case.
  if (report_) report_->end();
}

std::vector<std::string> VendorReport::Pages() { return report_ ? report_->pages() : std::vector<std::string>{}; }
void VendorReport::Close() { file_.Close(); }
int VendorReport::Copies() const { return report_ ? report_->copies() : 1; }
std::string VendorReport::DefaultPdfName() const { return DataFolderFile(pdfName_); }

// Asks for twelve limits however many the dispatcher filled in: limit() gives an empty string past
// the last one, so a short description needs no check here.
std::vector<std::string> VendorReport::FooterLimits() const {
  std::vector<std::string> limits;
  for (int i = 1; i <= 12; ++i) limits.push_back(VendorListLimits().limit(i));
  return FooterLimitLines(limits);
}

std::vector<APVendorRecord> VendorReport::selected(const APLimitsRecord& f, vl::SelectionRules rules) {
  std::string readError;
  // The error text is the sign of an incomplete read: it stays empty when the vendors were read to
  // the end, and the vendors found so far come back in either case.
  std::vector<APVendorRecord> out = vl::selectVendors(f, vl::JobVendorList(), rules, rt::today(), &readError);
  if (readError.empty()) return out;
  // Set before returning, so that Notify keeps quiet later and the user gets this message alone.
  readFailed_ = true;
  // The wording hangs on the procedure name starting with "Avery", which the Labels constructor
  // puts there. A label report named otherwise would be spoken of as a list.
  const bool labels = procedure_.rfind("Avery", 0) == 0;
  ui::message("The vendor file (APVendor) could not be read to the end: " + readError + ".|The " +
                  (labels ? "labels would be incomplete and have" : "list would be incomplete and has") +
                  " not been printed.|Mend the file and print again.",
              labels ? "Vendor Labels Not Complete" : "Vendor List Not Complete", ui::Icon::Hand);
  // The vendors already read are dropped. Produce carries on with an empty selection, so it needs
  // no error path of its own.
  return {};
}

// ---- the lists' page ---------------------------------------------------------------------------

report::Layout VendorListLayout(const std::string& title, int headerHeight) {
  // The company name, run date and time, limits and footer message are read while the layout is
  // built, so VendorListLimits must be filled before this is called, and the pages of one run
  // share one time.
  report::Layout l;
  l.title = title;
  l.paper.left = 500;
  l.paper.right = 500;
  l.paper.top = 500;
  l.paper.bottom = 300;
  auto& h = l.header;
  h.height = headerHeight;
  h.add(report::boxControl("?ShadeBox", 0, 0, 7500, 560, 0xE0E0E0, 0));
  h.add(report::textControl("?CompanyName", CompanyName.str(), 0, 30, 7500, 240, {"Arial", 11, true}, Align::Center));
  h.add(report::textControl("?ReportTitle", title, 0, 290, 7500, 240, {"Arial", 10, true}, Align::Center));
  h.add(report::textControl("?RunDate", rt::format((long long)rt::today(), "@d01"), 6300, 30, 1150, 170, kBody, Align::Right));
  h.add(report::textControl("?RunTime", rt::format((long long)rt::clock(), "@t3"), 6300, 200, 1150, 170, kBody, Align::Right));
  auto& f = l.footer;
  f.height = kFooterHeight;
  f.add(report::lineControl("?FooterLine", 0, 20, 7500, 0));
  f.add(report::textControl("?PagePrompt", "Page:", 6500, 50, 400, 160, kBody));
  auto& page = f.add(report::textControl("?PageNumber", "{page}", 6900, 50, 600, 160, kBody, Align::Right));
  // Marks the control's text as one to be numbered, so that "{page}" stands for the page number
  // and is not printed as it is.
  page.pageText = report::PageText::Numbered;
  // Limit i starts at 50 + (i - 1) * 100: the first at 50, the twelfth at 1150. The footer message
  // follows directly at 1250.
  for (int i = 1; i <= 12; ++i)
    f.add(report::textControl("?LIMIT" + std::to_string(i), VendorListLimits().limit(i), 0, 50 + (i - 1) * kLimitLine, 6400,
                              kLimitLine, {"Arial", 6}));
  f.add(report::textControl("?FooterMessage", ReportFooterMessage.str(), 0, 50 + 12 * kLimitLine, 6400, 160, kBody));
  return l;
}

// Controls are picked by name in three groups: the titles, the shading box and the small print. A
// control renamed in VendorListLayout must be renamed here as well. The detail rows and column
// headings are in none of the groups.
void ApplyVendorListLook(report::Layout& layout) {
  std::vector<std::string> footer = {"?FooterLine", "?PagePrompt", "?PageNumber", "?FooterMessage", "?RunDate", "?RunTime"};
  for (int i = 1; i <= 12; ++i) footer.push_back("?LIMIT" + std::to_string(i));
  const UserReportFont font = CurrentUserReportFont();
  ApplyReportLook(layout, {{"?ReportTitle", "?CompanyName"}, {"?ShadeBox"}, footer}, &font);
}

namespace {

// ---- the name list -----------------------------------------------------------------------------

constexpr int kListRow = 120, kListRows = 63;

// The entries by vendor number, or by name without regard to letter case (as the name key reads).
template <class Item>
void sortEntries(std::vector<Item>& items, const APLimitsRecord& f) {
  // Anything but "N", a blank included, sorts by vendor number. The sort is stable, so vendors
  // with the same name keep the order in which they were selected. Item needs an id and an
  // upperName.
  if (clip(f.PrintOrder.str()) == "N")
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.upperName < b.upperName; });
  else
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.id < b.id; });
}

// Prints n entries down the columns of each page (rows of `columns` entries on the band "row"), a new
// page after each full one; `fill` sets slot k of the band to entry i (-1: an empty slot).
template <class Fill>
void printColumns(report::Report& r, int n, int columns, int rowsPerPage, Fill fill) {
  // Each page is a list of rows and each row a list of entry indexes, already arranged so that
  // reading down a column follows the sort order.
  const auto pages = vl::columnPages(n, columns, rowsPerPage);
  for (size_t p = 0; p < pages.size(); ++p) {
    // The break comes before the second and later pages, not after each one, so the last page is
    // not followed by an empty one.
    if (p) r.pageBreak();
    for (const auto& row : pages[p]) {
      auto& b = r.band("row");
      // Slots past the end of a short row are filled with -1 too. The same band serves for each
      // row, and without this they could show what the row before left in them.
      for (int k = 0; k < columns; ++k) fill(b, std::to_string(k), k < int(row.size()) ? row[k] : -1);
      r.print("row");
    }
  }
}

// Builds the layout, gives it its look, makes the report, collects the vendors, then sorts and
// prints; the phone and address lists go through the same steps. With 3 columns of 63 rows a page
// takes 189 vendors, so 200 vendors need a second page.
class NameList : public VendorReport {
 public:
  NameList() : VendorReport("PrintAPVName", "Vendor List.pdf", true) {}

 protected:
  void Produce(const APLimitsRecord& f) override {
    report::Layout l = VendorListLayout("Vendor Listing", 800);
    auto& row = l.addDetail("row", kListRow);
    for (int k = 0; k < 3; ++k) {
      // Columns start at 0, 2500 and 5000. A name runs from x + 520 to x + 2470, which leaves 30
      // before the next column.
      const int x = k * 2500;
      l.header.add(report::textControl("?HeadID" + std::to_string(k), "ID.", x, 600, 450, 170, kHead, Align::Right));
      l.header.add(report::textControl("?HeadName" + std::to_string(k), "Name", x + 520, 600, 1900, 170, kHead));
      row.add(report::textControl("?ID" + std::to_string(k), "", x, 0, 450, kListRow, kBody, Align::Right));
      row.add(report::textControl("?Name" + std::to_string(k), "", x + 520, 0, 1950, kListRow, kBody));
    }
    // Must come before the layout is moved into the report on the next line, as l is not to be
    // used after that.
    ApplyVendorListLook(l);
    report_ = std::make_unique<report::Report>(std::move(l));
    lines_ = {clip(CompanyName.str()), "Vendor Listing", "", "ID\tName"};
    struct Item {
      uint32_t id;
      std::string name, upperName;
    };
    std::vector<Item> items;
    // This list leaves out vendors with a blank number or name; the other lists and the labels
    // select with the default rules.
    for (const APVendorRecord& v : selected(f, {.skipBlankIdOrName = true})) {
      const std::string name = cut(v.VendorName.str(), 35);
      items.push_back({v.VendorID, name, rt::upper(name)});
      // Export lines are added in the order of selection. The sort below rearranges the printed
      // items and does not touch them.
      lines_.push_back(std::to_string(v.VendorID) + "\t" + name);
    }
    sortEntries(items, f);
    printColumns(*report_, int(items.size()), 3, kListRows, [&](report::Band& b, const std::string& k, int i) {
      b.set("?ID" + k, i >= 0 ? std::to_string(items[i].id).substr(0, 6) : "");
      // The name was held to 35 characters for sorting and export; in print it is cut again to 33
      // to suit the column.
      b.set("?Name" + k, i >= 0 ? cut(items[i].name, 33) : "");
    });
  }
};

// ---- the phone list ----------------------------------------------------------------------------

class PhoneList : public VendorReport {
 public:
  // Shares its PDF name with the name and address lists, and offers export as they do.
  PhoneList() : VendorReport("PrintAPVPhone", "Vendor List.pdf", true) {}

 protected:
  void Produce(const APLimitsRecord& f) override {
    report::Layout l = VendorListLayout("Vendor Listing", 800);
    auto& row = l.addDetail("row", kListRow);
    for (int k = 0; k < 2; ++k) {
      // Two columns, at 0 and 3698. Within a column the name ends at x + 2219 and the phone runs
      // from x + 2240 to x + 3690, so neighbours do not overlap; the heading rule of 3600 leaves a
      // gap of 98.
      const int x = k * 3698;
      const std::string n = std::to_string(k);
      l.header.add(report::textControl("?HeadID" + n, "ID", x + 52, 600, 300, 170, kHead));
      l.header.add(report::textControl("?HeadName" + n, "Name", x + 417, 600, 1700, 170, kHead));
      l.header.add(report::textControl("?HeadPhone" + n, "Phone Number", k ? 5969 : 2250, 600, 1400, 170, kHead));
      l.header.add(report::lineControl("?HeadRule" + n, x, 780, 3600, 0));
      row.add(report::textControl("?ID" + n, "", x, 0, 380, kListRow, kBody, Align::Right));
      row.add(report::textControl("?Name" + n, "", x + 406, 0, 1813, kListRow, kBody));
      row.add(report::textControl("?Phone" + n, "", x + 2240, 0, 1450, kListRow, kBody));
    }
    ApplyVendorListLook(l);
    report_ = std::make_unique<report::Report>(std::move(l));
    lines_ = {clip(CompanyName.str()), "Vendor Listing", "", "ID\tName\tPhone Number"};
    struct Item {
      uint32_t id;
      std::string name, upperName, phone;
    };
    std::vector<Item> items;
    for (const APVendorRecord& v : selected(f)) {
      std::string phone = v.Phone.str();
      // With an extension the two are joined and held to 20 characters: "(555) 123-4567" and
      // "1234" give "(555) 123-4567 x1234", which just fits. A phone without an extension is not
      // shortened.
      if (!clip(v.Extension.str()).empty()) phone = (clip(phone) + " x" + clip(v.Extension.str())).substr(0, 20);
      items.push_back({v.VendorID, clip(v.VendorName.str()), rt::upper(clip(v.VendorName.str())), clip(phone)});
      // Reads the entry back from items, so it has to follow the push_back.
      lines_.push_back(std::to_string(v.VendorID) + "\t" + items.back().name + "\t" + items.back().phone);
    }
    sortEntries(items, f);
    printColumns(*report_, int(items.size()), 2, kListRows, [&](report::Band& b, const std::string& k, int i) {
      b.set("?ID" + k, i >= 0 ? std::to_string(items[i].id) : "");
      b.set("?Name" + k, i >= 0 ? cut(items[i].name, 35) : "");
      b.set("?Phone" + k, i >= 0 ? items[i].phone : "");
    });
  }
};

// ---- the address list --------------------------------------------------------------------------

constexpr int kBlockHeight = 1073, kBlockRows = 7;

// Here a row of the band is a whole block of seven text lines' height. Three across and seven down
// give 21 vendors a page; seven blocks of 1073 take 7511 in height.
class AddressList : public VendorReport {
 public:
  AddressList() : VendorReport("PrintAPVAddress", "Vendor List.pdf", true) {}

 protected:
  void Produce(const APLimitsRecord& f) override {
    report::Layout l = VendorListLayout("Vendor Address Listing", 800);
    auto& row = l.addDetail("row", kBlockHeight);
    const int across[3] = {0, 2500, 5000};
    for (int k = 0; k < 3; ++k) {
      const int x = across[k];
      const std::string n = std::to_string(k);
      // the third heading stands a little in from its column, over the blocks' text
      l.header.add(report::textControl("?HeadAddress" + n, "Vendor Address & Phone", k == 2 ? 5271 : x, 600, 1700, 170, kHead));
      l.header.add(report::textControl("?HeadID" + n, "#", x + 1813, 600, 587, 170, kHead, Align::Right));
      // the name in the report's font; the number in its box from 1813 to the rule's end, its digits
      // at the right, so a long name has the room up to them (in a smaller font where need be)
      row.add(report::textControl("?Name" + n, "", x, 0, 1938, 156, kBody));
      row.add(report::textControl("?ID" + n, "", x + 1813, 0, 587, 156, kBody, Align::Right));
      // The lines of a block stand about 156 apart: name at 0, address at 156, 313 and 469, phone
      // at 625, fax at 781, then the rule at 990.
      const int lineAt[3] = {156, 313, 469};
      for (int i = 0; i < 3; ++i)
        row.add(report::textControl("?Line" + std::to_string(i) + "_" + n, "", x, lineAt[i], 1938, 156, kBody));
      row.add(report::textControl("?PhonePrompt" + n, "Phone:", x, 625, 360, 156, kBody));
      row.add(report::textControl("?Phone" + n, "", x + 365, 625, 800, 156, kBody));
      row.add(report::textControl("?Ext" + n, "", x + 1167, 625, 400, 156, kBody));
      row.add(report::textControl("?FaxPrompt" + n, "Fax:", x, 781, 360, 156, kBody));
      row.add(report::textControl("?Fax" + n, "", x + 365, 781, 800, 156, kBody));
      row.add(report::lineControl("?Rule" + n, x, 990, 2400, 0));
    }
    ApplyVendorListLook(l);
    report_ = std::make_unique<report::Report>(std::move(l));
    lines_ = {clip(CompanyName.str()), "Vendor Address Listing", "", "ID\tVendor Name\tAddress 1\tAddress 2\tCity\tState\tZip\tPhone\tFax"};
    struct Item {
      uint32_t id;
      std::string name, upperName, a1, a2, city, state, zip, phone, ext, fax;
    };
    std::vector<Item> items;
    for (const APVendorRecord& v : selected(f)) {
      // The values are matched to Item's fields by position, so a field added or moved there must
      // be added or moved here too.
      Item i{v.VendorID, clip(v.VendorName.str()), rt::upper(clip(v.VendorName.str())), cut(v.Address.str(), 30),
             cut(v.Address2.str(), 30), cut(v.City.str(), 20), clip(v.State.str()), clip(v.Zip.str()), cut(v.Phone.str(), 14),
             clip(v.Extension.str()), cut(v.Fax.str(), 14)};
      // Written before the item is moved into the list, because the move may leave its strings
      // empty. The extension is printed but not exported.
      lines_.push_back(std::to_string(i.id) + "\t" + i.name + "\t" + i.a1 + "\t" + i.a2 + "\t" + i.city + "\t" + i.state + "\t" +
                       i.zip + "\t" + i.phone + "\t" + i.fax);
      items.push_back(std::move(i));
    }
    sortEntries(items, f);
    printColumns(*report_, int(items.size()), 3, kBlockRows, [&](report::Band& b, const std::string& n, int i) {
      const Item* it = i >= 0 ? &items[i] : nullptr;
      b.set("?Name" + n, it ? cut(it->name, 50) : "");
      b.set("?ID" + n, it ? std::to_string(it->id) : "");
      // The loop below reads lines[0] to lines[2], so an empty slot gets three empty strings and
      // addressLines must give at least three.
      const std::vector<std::string> lines = it ? vl::addressLines(it->a1, it->a2, it->city, it->state, it->zip) : std::vector<std::string>(3);
      // The first address line is held to 25 characters, the other two to 38.
      for (int l = 0; l < 3; ++l) b.set("?Line" + std::to_string(l) + "_" + n, l == 0 ? cut(lines[l], 25) : cut(lines[l], 38));
      b.set("?Phone" + n, it ? it->phone : "");
      b.set("?Ext" + n, it ? cut(it->ext, 5) : "");
      b.set("?Fax" + n, it ? it->fax : "");
      // Set for filled and empty slots alike, so a prompt hidden in the last row of one page shows
      // again in the next full row.
      for (const char* c : {"?PhonePrompt", "?FaxPrompt", "?Rule"}) b.control(c + n).hidden = !it;
    });
  }
};

// ---- the labels --------------------------------------------------------------------------------

class Labels : public VendorReport {
 public:
  // The code serves twice: after "Avery" it makes the procedure name, which selected() also looks
  // at for its message, and on its own it finds the stock in Produce. Labels offer no export.
  explicit Labels(const char* code) : VendorReport(std::string("Avery") + code, "Vendor Labels.pdf", false), code_(code) {}

 protected:
  void Produce(const APLimitsRecord& f) override {
    const vl::LabelStock* stock = vl::labelStock(code_);
    // For an unknown stock no report is made, so Pages is empty and Copies gives 1.
    if (!stock) return;
    report_ = std::make_unique<report::Report>(VendorLabelLayout(*stock));
    // Labels are printed in the order the selection returns; sortEntries plays no part here.
    for (const APVendorRecord& v : selected(f)) PrintVendorLabel(*report_, *stock, v);
  }

 private:
  std::string code_;
};

}  // namespace

// The sheet's left and top margins and the pitch place the labels, so the right and bottom margins
// are zero and take no room from the last column or row.
report::Layout VendorLabelLayout(const vl::LabelStock& stock) {
  report::Layout l;
  l.title = "Vendor Labels";
  l.paper.width = stock.sheetWidth;
  l.paper.height = stock.sheetHeight;
  l.paper.left = stock.left;
  l.paper.top = stock.top;
  l.paper.right = 0;
  l.paper.bottom = 0;
  l.labels = report::LabelStock{stock.across, stock.down, stock.pitchX, stock.pitchY};
  auto& b = l.addDetail("label", stock.labelHeight);
  for (const vl::LabelLine& line : stock.lines) {
    report::Font font{"Arial", 10, line.bold};
    // The control's name is "?" and the line's name, and PrintVendorLabel finds it again by the
    // same rule. The text stays empty until a vendor is printed.
    b.add(report::textControl("?" + line.name, "", line.x, line.y, line.width, line.height, font,
                              line.right ? Align::Right : Align::Left));
  }
  return l;
}

void PrintVendorLabel(report::Report& report, const vl::LabelStock& stock, const APVendorRecord& v) {
  auto& b = report.band("label");
  // A blank value gives an empty text, so that no label carries a bare "Ph: " or "Email: ".
  auto prefixed = [](const char* prefix, const std::string& value) { return clip(value).empty() ? "" : prefix + value; };
  // The stock decides which lines a label has; the names below are matched against it. A name that
  // matches none of them sets an empty text.
  for (const vl::LabelLine& line : stock.lines) {
    std::string value;
    if (line.name == "Name") value = vl::turnedName(v.VendorName.str());
    else if (line.name == "Address") value = v.Address.str();
    else if (line.name == "Address2") value = v.Address2.str();
    else if (line.name == "CityStateZip") value = vl::labelCityLine(v.City.str(), v.State.str(), v.Zip.str());
    else if (line.name == "Phone") value = prefixed("Ph: ", v.Phone.str()).substr(0, 22);
    else if (line.name == "Fax") value = prefixed("Fx: ", v.Fax.str()).substr(0, 22);
    else if (line.name == "Email") value = prefixed("Email: ", v.Email.str());
    else if (line.name == "Website") value = prefixed("Website: ", v.WebSite.str());
    else if (line.name == "Contact") value = prefixed("Contact: ", v.Contact.str());
    // The last limit is the stock's own, in characters. Phone and fax were already held to 22 with
    // their prefix, which leaves 18 for the number itself.
    b.set("?" + line.name, cut(value, size_t(line.chars)));
  }
  report.print("label");
}

// DecimalVariable must hold the format's id before this is called, because the constructor reads
// it. The same goes for the other lists and the labels.
void PrintAPVName() {
  NameList r;
  RunReport(r);
}
void PrintAPVPhone() {
  PhoneList r;
  RunReport(r);
}
void PrintAPVAddress() {
  AddressList r;
  RunReport(r);
}
void Avery5160() {
  Labels r("5160");
  RunReport(r);
}
void Avery5161() {
  Labels r("5161");
  RunReport(r);
}
void Avery5366() {
  Labels r("5366");
  RunReport(r);
}
void Avery5385() {
  Labels r("5385");
  RunReport(r);
}

TWKAP_EXPORT("", 0, "Vendor Listing", PRINTAPVENDORSERVER);
TWKAP_EXPORT("", 0, "Vendor Name List", PrintAPVName);
TWKAP_EXPORT("", 0, "Vendor Phone List", PrintAPVPhone);
TWKAP_EXPORT("", 0, "Vendor Address List", PrintAPVAddress);
TWKAP_EXPORT("", 0, "Mailing Labels 5160", Avery5160);
TWKAP_EXPORT("", 0, "Mailing Labels 5161", Avery5161);
TWKAP_EXPORT("", 0, "File Folder Labels 5366", Avery5366);
TWKAP_EXPORT("", 0, "Rotary Cards 5385", Avery5385);

}  // namespace twkap
