/*
 * Prints purchase orders on the standard form, on the form the company designed, or on a
 * placeholder, each of them a report host run by RunReport. The request arrives as a number in
 * DecimalVariable: PRINTPURCHASEORDERSERVER has pp::CREATEPOPRINT build the print records, then
 * picks the form by the company's format setting. The form reads those records back and sends its
 * pages to the preview, printer, PDF or e-mail. The steps share pp::state() and globals such as
 * EmailMe, so these must be set before the run. POs are flagged as printed only after a form
 * reports that its output was done.
 */
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/purchase_orders/printing/windows/designed_reports.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "db/file.h"
#include "rt/file_write.h"
#include "designer/runtime.h"
#include "report/preview.h"
#include "report/mail.h"
#include "report/output.h"
#include "report/report.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/printing/po_form_fields.h"
#include "twkap/purchase_orders/printing/po_print_records.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/services.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/tax_mode.h"

namespace twkap {

namespace {

namespace pp = po_print;
using report::Align;
using vendor_ui::shown;

std::string clip(const std::string& s) { return rt::clip(s); }

// ---- the form's layout ---------------------------------------------------------------------------

constexpr int kLine = 175;
report::Font body(double size = 8, bool bold = false) { return {"Arial", size, bold}; }

// A small bold caption whose text never changes, unlike the controls made by value(), which start
// empty and are filled by name later.
report::Control label(const char* name, const char* text, int x, int y, int w = 1200) {
  return report::textControl(name, text, x, y, w, 160, body(7, true));
}
report::Control value(const char* name, int x, int y, int w, double size = 8) {
  return report::textControl(name, "", x, y, w, 180, body(size));
}

// Builds the form without any PO's data. OpenReport, placeLogo and PrintRecord find the controls
// by name, so a control renamed here must be renamed there too. Measures are thousandths of an
// inch: the 8000 units across and two margins of 250 make a page 8.5 inches wide.
report::Layout formLayout() {
  report::Layout l;
  l.title = "Purchase Order";
  l.paper.left = l.paper.right = 250;
  l.paper.top = 300;
  l.paper.bottom = 300;
  auto& h = l.header;
  h.height = 3600;
  h.add(report::imageControl("?Logo", "", 0, 0, 1500, 850));
  h.add(report::textControl("?CompanyName", "", 1650, 0, 3300, 260, body(13, true)));
  // The four lines start at 280, 455, 630 and 805, so the last one ends at 985, above the boxes
  // that begin at 1050.
  for (int i = 0; i < 4; ++i)
    h.add(value(("?BILLTO" + std::to_string(i + 1)).c_str(), 1650, 280 + i * kLine, 3300, 9));
  h.add(report::textControl("?Title", "PURCHASE ORDER", 5100, 0, 2900, 320, body(16, true), Align::Right));
  h.add(report::textControl("?LOCALPONUMBER", "", 5100, 340, 2900, 220, body(11, true), Align::Right));
  h.add(label("?IssueLabel", "ISSUE DATE:", 5900, 600, 900));
  h.add(report::fieldControl("?POP:IssueDate", "@d1b", 6800, 590, 1200, 180, body(9), Align::Right));
  h.add(report::boxControl("?VendorBox", 0, 1050, 3900, 1000, report::kNoColor));
  h.add(report::boxControl("?ShipBox", 4100, 1050, 3900, 1000, report::kNoColor));
  h.add(label("?VendorLabel", "VENDOR", 60, 1080));
  h.add(label("?ShipLabel", "SHIP TO", 4160, 1080));
  h.add(value("?APV:VendorName", 60, 1260, 3780, 9));
  h.add(value("?POP:ShipToName", 4160, 1260, 3780, 9));
  // Three address lines at 1440, 1615 and 1790 end at 1970, inside the boxes, which reach down to
  // 2050.
  for (int i = 0; i < 3; ++i) {
    h.add(value(("?VENDOR" + std::to_string(i + 1)).c_str(), 60, 1440 + i * kLine, 3780, 9));
    h.add(value(("?SHIPTO" + std::to_string(i + 1)).c_str(), 4160, 1440 + i * kLine, 3780, 9));
  }
  // One column of the two rows under the boxes: a caption with its value 170 units below, both at
  // the same x and width.
  struct Cell {
    const char* label;
    const char* labelText;
    const char* field;
    int x, w;
  };
  const Cell row1[] = {{"?AgentLabel", "PURCH. AGENT", "?POP:PreparedBy", 0, 1500},
                       {"?ContactLabel", "CONTACT", "?POP:ShipToContact", 1550, 2000},
                       {"?DeliveryLabel", "DELIVERY DATE", "?POP:DeliveryDate", 3600, 1100},
                       {"?ShipViaLabel", "SHIP VIA", "?POP:ShipVia", 4750, 1500},
                       {"?FOBLabel", "F.O.B.", "?POP:FOB", 6300, 1700}};
  const Cell row2[] = {{"?InstructionsLabel", "INSTRUCTIONS", "?POP:ShipToInstructions", 0, 3500},
                       {"?ProjectLabel", "PROJECT", "?LOC:JOBNAME", 3600, 2200},
                       {"?JobLabel", "JOB #", "?POP:DefaultJob", 5850, 900},
                       {"?TermsLabel", "TERMS", "?POP:Terms", 6800, 1200}};
  for (const auto& c : row1) {
    h.add(label(c.label, c.labelText, c.x, 2150, c.w));
    h.add(value(c.field, c.x, 2320, c.w));
  }
  for (const auto& c : row2) {
    h.add(label(c.label, c.labelText, c.x, 2580, c.w));
    h.add(value(c.field, c.x, 2750, c.w));
  }
  h.add(label("?PhoneLabel", "VENDOR PHONE:", 0, 3030, 1000));
  h.add(value("?APV:Phone", 1000, 3020, 1500));
  h.add(label("?FaxLabel", "VENDOR FAX:", 2700, 3030, 900));
  h.add(value("?APV:Fax", 3600, 3020, 1500));
  h.add(label("?PageLabel", "PAGE:", 6300, 3030, 500));
  auto& page = h.add(report::textControl("?PageOfPages", "{page} of {pages}", 6800, 3020, 1200, 180, body()));
  // Marks the text as a numbered one, so that its {page} and {pages} are filled in instead of
  // being printed as they stand.
  page.pageText = report::PageText::Numbered;
  h.add(report::lineControl("?HeadRule", 0, 3260, 8000, 0));
  h.add(label("?ItemHead", "ITEM", 0, 3320, 1100));
  h.add(report::textControl("?CATALOGPROMPT", "", 1150, 3320, 900, 160, body(7, true)));
  h.add(report::textControl("?QtyHead", "QUANTITY", 2050, 3320, 750, 160, body(7, true), Align::Right));
  h.add(label("?DescHead", "MATERIALS AND/OR SERVICES TO BE FURNISHED", 2900, 3320, 2500));
  h.add(label("?UnitHead", "UNIT", 5450, 3320, 450));
  h.add(report::textControl("?PriceHead", "PRICE", 5900, 3320, 900, 160, body(7, true), Align::Right));
  h.add(report::textControl("?AmountHead", "AMOUNT", 6900, 3320, 1100, 160, body(7, true), Align::Right));
  h.add(report::lineControl("?ColumnRule", 0, 3520, 8000, 0));

  auto& d = l.addDetail("line", kLine);
  d.add(value("?POD:ItemID", 0, 0, 1100));
  d.add(value("?POD:VendorCatalogID", 1150, 0, 880));
  // The pictures given here for quantity and price are only starting values; PrintRecord replaces
  // both for each PO.
  d.add(report::fieldControl("?POD:QtyOrdered", "@n-12.4B", 2050, 0, 750, 180, body(), Align::Right));
  d.add(value("?POD:Description", 2900, 0, 2500));
  d.add(value("?POD:UnitName", 5450, 0, 450));
  d.add(report::fieldControl("?POD:UnitPrice", "@n-15.5", 5900, 0, 900, 180, body(), Align::Right));
  d.add(report::fieldControl("?POD:TotalAmount", "@n-15.2", 6900, 0, 1100, 180, body(), Align::Right));
  report::fitColumns(d);

  // A text line has a band of its own, starting at the catalog column and running to the right
  // edge, since it carries no quantity or price.
  auto& t = l.addDetail("text", kLine);
  t.add(value("?POD:Text", 1150, 0, 6850));

  // The three lines stand at 80, 255 and 430, which leaves the total at 640 clear of them. The
  // band is printed once per PO, after its last line.
  auto& tot = l.addDetail("totals", 900);
  tot.add(report::lineControl("?TotalsRule", 5000, 40, 3000, 0));
  for (int i = 0; i < 3; ++i) {
    tot.add(report::textControl("?TOTALLINE" + std::to_string(i + 1), "", 5000, 80 + i * kLine, 1800, 180, body(8, true)));
    tot.add(report::fieldControl("?LINEAMOUNT" + std::to_string(i + 1), "@n-17.2b", 6700, 80 + i * kLine, 1300, 180, body(),
                                 Align::Right));
  }
  tot.add(report::textControl("?TotalLabel", "TOTAL SUM OF", 5000, 640, 1600, 200, body(9, true)));
  tot.add(report::fieldControl("?POP:POAmount", "@n-17.2b", 6500, 640, 1500, 200, body(9, true), Align::Right));

  // The company's name and the message are filled once for the report. The vendor's name and the
  // "continued" text change with each PO.
  auto& f = l.footer;
  f.height = 1050;
  f.add(report::textControl("?Continued", "", 0, 0, 8000, 180, body(8, true), Align::Right));
  f.add(report::textControl("?FooterCompany", "", 0, 300, 3800, 180, body(9, true)));
  f.add(report::textControl("?FooterVendor", "", 4200, 300, 3800, 180, body(9, true)));
  f.add(report::textControl("?SignCompany", "By_________________________________  Date_____________", 0, 600, 3800, 180,
                            body()));
  f.add(report::textControl("?SignVendor", "By_________________________________  Date_____________", 4200, 600, 3800, 180,
                            body()));
  f.add(report::textControl("?FooterMessage", "", 0, 850, 8000, 180, body(7), Align::Center));
  return l;
}

// The company's logo for the form: the image record's file when it lies inside the company's
// attachment folder (never a path a record makes up), with its layout code and size.
struct Logo {
  // An empty file means that no picture is printed. The code is kept even then, because placeLogo
  // also decides by it whether the company's lines show.
  std::string file, code;
  int width = 0, height = 0;
};
// Every check that fails returns a Logo without a file, so the form still prints, only without the
// picture.
Logo companyLogo(const SystemsRecord& sys) {
  Logo logo;
  const auto image = pp::companyLogoImage(sys.UniversalLogo != 0);
  if (!image) return logo;
  const ImagesRecord& b = *image;
  logo.code = rt::upper(clip(b.LayoutCode.str()));
  const std::string stored = companyFilePath(b.FileName.str());
  const std::string folder = clip(attachmentFolder(sys));  // the company's, or the default one
  // The code decides what the header shows: "N" leaves out the picture but keeps the company's
  // lines, "B" leaves out both, "L" shows the picture alone, and other codes show both.
  if (stored.empty() || folder.empty() || logo.code == "N" || logo.code == "B") return logo;
  std::error_code ec;
  // Both paths are resolved before they are compared, so ".." and symbolic links cannot hide where
  // the file really lies. With the folder /data/att, a stored /data/att/../x.png becomes
  // /data/x.png; its relative path is ../x.png, which starts with ".." and is refused.
  const auto base = std::filesystem::weakly_canonical(folder, ec);
  const auto file = std::filesystem::weakly_canonical(stored, ec);
  const auto rel = file.lexically_relative(base);
  if (ec || rel.empty() || *rel.begin() == ".." || !std::filesystem::is_regular_file(file, ec)) return logo;
  std::string bytes, problem;   // through the program's one check of what it reads
  if (!rt::readWholeFile(file.string(), bytes, problem)) return logo;
  QByteArray data(bytes.data(), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  // Only the dimensions are needed here. Bytes the reader does not know as an image give an
  // invalid size, and the form goes without a logo.
  const QSize size = reader.size();
  if (!size.isValid() || size.height() <= 0) return logo;
  // report units: thousandths of an inch, at 96 dots an inch; at most 850 high
  double w = size.width() * 1000.0 / 96, h = size.height() * 1000.0 / 96;
  // The width is scaled before h is overwritten. A picture of 192 by 96 dots is 2000 by 1000 units
  // and becomes 1700 by 850.
  if (h > 850) w = w * 850 / h, h = 850;
  // A percentage outside 50 to 250, zero included, counts as 100. It is applied after the height
  // limit, so 1700 by 850 at 200 percent becomes 3400 by 1700, and placeLogo has to cope with a
  // logo that tall.
  const int pct = b.SizePercent >= 50 && b.SizePercent <= 250 ? b.SizePercent : 100;
  logo.width = int(w * pct / 100);
  logo.height = int(h * pct / 100);
  logo.file = file.string();
  return logo;
}

// The logo in the header's top left corner at its size, the company's lines beside it and the rest of
// the header below its foot, so that every text of the header stays whole: a logo wider than the
// room left of the title beside the company's lines is made smaller to that width, keeping its
// proportions.
void placeLogo(report::Band& h, const Logo& logo) {
  constexpr int kTitleColumn = 5000;   // "PURCHASE ORDER", the number and the issue date lie right of this
  constexpr int kGap = 150;
  constexpr int kBelow = 1050;         // the top of the vendor and ship-to boxes as designed
  const char* const company[] = {"?CompanyName", "?BILLTO1", "?BILLTO2", "?BILLTO3", "?BILLTO4"};
  // Hiding the lines comes before the test for a missing picture, so code "B" removes the
  // company's lines although it has no file.
  const bool companyLines = logo.code != "L" && logo.code != "B";
  if (!companyLines)
    for (const char* n : company) h.control(n).hidden = true;
  auto& img = h.control("?Logo");
  img.hidden = logo.file.empty();
  img.text = logo.file;
  if (img.hidden) return;
  // Only lines with text are measured, so the company's texts must be in the header before this
  // function runs. The extra 20 units leave a little slack beside the widest one.
  int need = 0;   // the widest of the company's lines
  if (companyLines)
    for (const char* n : company)
      if (const auto& c = h.control(n); !rt::clip(c.text).empty())
        need = std::max(need, int(std::ceil(report::textWidth(c.font, c.text))) + 20);
  // With the widest line at 2000, the room is 5000 - 150 - 2000 = 2850. A logo of 3400 by 1700
  // then shrinks to 2850 by 1425.
  const int room = kTitleColumn - (companyLines ? kGap + need : 0);
  double w = logo.width, ht = logo.height;
  // The height is worked out first because it needs the old width. When the lines leave no room at
  // all, the logo keeps its size, which also avoids a zero or negative measure.
  if (w > room && room > 0) ht = ht * room / w, w = room;
  img.x = 0;   // as far left as the page lets it ('C' asks for it further left still)
  img.y = 0;
  img.width = std::max(1, int(w));
  img.height = std::max(1, int(ht));
  // the company's lines beside the logo: where designed unless the logo reaches them, or right
  // beside it with 'C'
  if (companyLines) {
    // The designed x is 1650. A logo 1000 wide leaves the lines there, one 1600 wide pushes them
    // to 1750, and with "C" the lines beside the 1000 wide logo move in to 1150. x is taken before
    // the loop, which moves ?CompanyName itself.
    const int x = std::max(logo.code == "C" ? 0 : h.control("?CompanyName").x, img.x + img.width + kGap);
    for (const char* n : company) {
      h.control(n).x = x;
      h.control(n).width = kTitleColumn - x;
    }
  }
  // the boxes and everything under them below the logo's foot
  const int down = std::max(0, img.y + img.height + kGap - kBelow);
  if (down == 0) return;
  for (auto& c : h.controls)
    if (c.y >= kBelow) c.y += down;
  h.height += down;
}

// Splits a text line's text into printed lines of at most `width` characters, at blanks.
std::vector<std::string> wrap(const std::string& text, size_t width) {
  // Blank text gives an empty list, so a text line without text prints no band at all.
  std::vector<std::string> out;
  std::string rest = clip(text);
  while (!rest.empty()) {
    if (rest.size() <= width) {
      out.push_back(rest);
      break;
    }
    // The search may find a blank at position width itself, so a line of exactly that many
    // characters still fits. With a width of 10, "alpha beta gamma" is cut at 10 into "alpha beta"
    // and "gamma".
    size_t cut = rest.rfind(' ', width);
    // A word longer than the line is cut in the middle. Taking width when the only blank is at 0
    // also guarantees progress; a cut of 0 would repeat the loop forever.
    if (cut == std::string::npos || cut == 0) cut = width;
    out.push_back(clip(rest.substr(0, cut)));
    rest = rest.substr(cut);
    // The blanks at the break are dropped so that the next line starts with a word. When nothing
    // but blanks is left, the min turns "not found" into the whole length.
    rest.erase(0, std::min(rest.find_first_not_of(' '), rest.size()));
  }
  return out;
}

// ---- recipients ----------------------------------------------------------------------------------

class EmailSelectWindow : public ModuleWindow<ui::WindowManager> {
 public:
  EmailSelectWindow() : ModuleWindow("Select Email Recipient(s)", "POEmailSelect"), st_(pp::state()) {
    // The window works on a copy of the recipients. The shared state keeps its own list until
    // Proceed is pressed, so Cancel has no tags to undo.
    rows_ = st_.recipients;
    win.list("?List");
    win.prompt("?SubjectPrompt", "Subject");
    win.entry("?eSubject", "", ui::use(subject_, "@s70"));
    win.text("?MOD:SIGNATUREBLOCK", "", ui::use(message_, "@s600"));
    win.prompt("?ToPrompt", "To");
    // the explanation in three lines, each as wide as the window
    win.prompt("?Explain1", "Because you have selected to send the Purchase Order to multiple");
    win.prompt("?Explain2", "email addresses, you may wish to modify the Subject line and/or");
    win.prompt("?Explain3", "Outgoing Message just once in this window.");
    win.buttons();
    win.button("?Proceed", "&Proceed");
    win.button("?Cancel", "&Cancel");
    win.end();
    subject_ = st_.eSubject;
    message_ = st_.signatureBlock;
    src_.field("NAME", [](const pp::Recipient& r) { return r.name; });
    brw_ = std::make_unique<ui::Browse>(*this, win["?List"], src_);
    brw_->column("", "", shown([] { return std::string(); }), 12).iconOnly = true;
    // The columns show cur_, the row the source is handing over at that moment, which need not be
    // the highlighted one. flip() therefore goes by position in rows_, not by cur_.
    brw_->column("", "Name", shown([this] { return cur_.name; }), 150);
    brw_->column("", "Email", shown([this] { return cur_.address; }), 150);
    brw_->icons({"~Checkoff.ico", "~Checkon.ico"});
    // Icons are counted from 1 in the order listed above: 1 is the empty box and 2 the ticked one.
    brw_->onRow([this](ui::Row& row) { row.cells[0].icon = cur_.tagged ? 2 : 1; });
    // the space bar flips the highlighted row and moves on; a click in the tag column flips its row
    onKey("?List", ui::SpaceKey, [this] {
      flip();
      const int at = brw_->selected();
      // The last row has no next one, so the highlight stays there.
      if (at > 0 && at < int(rows_.size())) brw_->selectRow(at + 1);
    });
    onKey("?List", ui::MouseLeft, [this] {
      // Column 1 is the tick column. Clicks in the name or address, or outside the rows, leave the
      // tags alone.
      if (brw_->mouseRow() > 0 && brw_->mouseColumn() == 1) flip();
    });
    onAccepted("?Proceed", [this] { proceed(); });
    // proceeded_ stays false here, which is how the caller tells this from a Proceed.
    onAccepted("?Cancel", [this] {
      EmailMe = 0;
      close(ui::RequestCancelled);
    });
  }
  ui::Level Init() override {
    win["?List"].alert(ui::SpaceKey).alert(ui::MouseLeft);
    const ui::Level l = ModuleWindow::Init();
    // Comes after the base Init because it measures the window, which must be open by then. If two
    // or more recipients arrive already tagged, the window grows at once.
    showEditing();
    if (!rows_.empty()) brw_->selectRow(1);
    select("?Proceed");
    return l;
  }
  // Proceed pressed with a recipient tagged (or the question answered Yes).
  bool proceeded() const { return proceeded_; }

 private:
  int tagged() const { return int(std::count_if(rows_.begin(), rows_.end(), [](const pp::Recipient& r) { return r.tagged; })); }
  // With two or more recipients tagged the subject and message can be changed for all of them.
  void showEditing() {
    const bool many = tagged() >= 2;
    // the window grows by the subject, message and explanation while they show, and shrinks back
    if (many != grown_) {
      // The height is remembered only at the moment of growing, and the test on grown_ keeps a
      // third tag from growing the window again. A window 120 high becomes 200 at the second tag
      // and returns to 120 when only one is left.
      if (many) collapsed_ = win.size().h;   // the window as it opened, without them
      const int w = win.size().w;
      win.fixedSize(false);
      win.limits(w, 0, w, 0);   // the width stays, the height follows
      win.size(w, many ? collapsed_ + kGrowth : collapsed_);
    }
    grown_ = many;
    for (const char* eq : {"?SubjectPrompt", "?eSubject", "?MOD:SIGNATUREBLOCK", "?ToPrompt", "?Explain1", "?Explain2", "?Explain3"})
      win[eq].hide(!many);
  }
  void flip() {
    const int at = brw_->selected();
    // The browse counts rows from 1 and gives less when none is highlighted, while rows_ counts
    // from 0.
    if (at < 1 || at > int(rows_.size())) return;
    rows_[size_t(at - 1)].tagged = !rows_[size_t(at - 1)].tagged;
    brw_->reset();
    // The number of tags has just changed, so the subject and message may have to appear or go.
    showEditing();
  }
  void proceed() {
    win.updateAll();
    if (tagged() == 0) {
      if (ui::message("No recipient is tagged: the Purchase Order will not be emailed.|Continue without emailing it?",
                      "Continue Without Emailing?", ui::Icon::Question, "&Yes|&No", 2) != 1)
        return;
      // Going on without e-mail completes the window but leaves proceeded_ false, so Email() sends
      // nothing. Answering No returns to the list with everything as it was.
      st_.recipients.clear();
      EmailMe = 0;
      close(ui::RequestCompleted);
      return;
    }
    // Only tagged rows are handed back. From here on the shared state holds the final recipients,
    // subject and message, which is what Email() reads after the window closes.
    std::vector<pp::Recipient> kept;
    for (const auto& r : rows_)
      if (r.tagged) kept.push_back(r);
    st_.recipients = kept;
    st_.eSubject = clip(subject_);
    st_.signatureBlock = message_;
    proceeded_ = true;
    close(ui::RequestCompleted);
  }
  // src_ refers to rows_ and cur_, and brw_ to src_, so they are declared in that order. C++
  // destroys members in reverse, which means the browse goes before the data it shows.
  pp::PrintState& st_;
  std::vector<pp::Recipient> rows_;
  pp::Recipient cur_;
  ui::VectorSource<pp::Recipient> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
  std::string subject_, message_;
  bool proceeded_ = false;
  static constexpr int kGrowth = 80;   // dialog units: the subject, the message and three lines
  int collapsed_ = 0;
  bool grown_ = false;
};

// ---- the standard form ---------------------------------------------------------------------------

class StandardForm : public StandardReportHost {
 public:
  std::string ProcedureName() const override { return "PrintPurchaseOrderStandard"; }
  std::string PrimaryFileName() const override { return "POPrint"; }
  long RecordsToProcess() override { return long(pp::userRecords().size()); }
  // Counts the purchase orders on file, not those of this run. The reason given when nothing
  // prints is worded from this count.
  long PrimaryRecordCount() override { return po::poCount(); }
  // Takes the run's print records once and starts at the first, so the records must have been
  // built by pp::CREATEPOPRINT beforehand.
  bool OpenView() override {
    records_ = pp::userRecords();
    next_ = 0;
    return true;
  }
  // Leaves the record in cur_ for PrintRecord. Each one counts as 1, which matches the total from
  // RecordsToProcess.
  ReadResult NextRecord(long& size) override {
    size = 1;
    if (next_ >= records_.size()) return ReadResult::End;
    cur_ = records_[next_++];
    return ReadResult::Record;
  }
  // Fills what is the same on every PO of the run: company block, logo and footer texts. What
  // belongs to a single PO is set in PrintRecord.
  void OpenReport() override {
    sys_ = readCompanySettings();
    report::Layout l = formLayout();
    // the company block: address lines, the city line and the phone (and fax) line, blank ones closed up
    const std::string cityState = clip(sys_.City.str()).empty() ? clip(sys_.State.str())
                                                                 : clip(sys_.City.str()) + ", " + clip(sys_.State.str());
    // the phone line only where the company asks for it ("Print the phone number on purchase orders")
    std::string phone = sys_.PhoneOnForms ? clip(sys_.Phone.str()) : std::string();
    if (sys_.PhoneOnForms && !clip(sys_.Fax.str()).empty()) phone = clip(phone + "  FAX" + clip(sys_.Fax.str()));
    std::vector<std::string> block;
    for (const std::string& s : {clip(sys_.Address1.str()), clip(sys_.Address2.str()),
                                 clip(cityState + "  " + clip(sys_.Zip.str())), phone.substr(0, 35)})
      if (!s.empty()) block.push_back(s);
    auto& h = l.header;
    h.control("?CompanyName").text = clip(CompanyName.str()).substr(0, 40);
    for (size_t i = 0; i < 4; ++i) h.control("?BILLTO" + std::to_string(i + 1)).text = i < block.size() ? block[i] : "";
    // Must follow the texts above, since placeLogo measures them to find the room left for the
    // logo.
    placeLogo(h, companyLogo(sys_));
    if (GENERIC) h.control("?JobLabel").hidden = true;
    l.footer.control("?FooterCompany").text = clip(CompanyName.str()).substr(0, 40);
    l.footer.control("?FooterMessage").text = clip(ReportFooterMessage.str());
    // The layout is moved into the report here, so later changes go through report_->layout() or
    // report_->band().
    report_ = std::make_unique<report::Report>(std::move(l));
  }
  void PrintRecord() override {
    // Every PO but the first starts on a new page, which leaves no empty page at the end. The
    // break comes before the new values are set, so that the closing page keeps the footer of the
    // PO it belongs to.
    if (printed_ > 0) report_->pageBreak();
    ++printed_;
    const std::vector<PODetailRecord> lines = pp::linesFor(cur_);
    const bool canada = canadianTaxes();
    // Works out the texts, totals and pictures that depend on the PO, its lines and the tax mode.
    // The code below only places them.
    const pp::FormContent c = pp::formContent(cur_, lines, canada, sys_.VATAbbreviation.str(), GENERIC != 0);
    auto& h = report_->layout().header;
    h.set("?LOCALPONUMBER", c.poNumberText);
    // The issue date goes in as a number because its control has a date picture. The delivery
    // date's control is plain text, so that date is formatted here, and a zero date is left blank.
    h.set("?POP:IssueDate", std::to_string(cur_.IssueDate));
    h.set("?APV:VendorName", c.vendorName);
    h.set("?POP:ShipToName", clip(cur_.ShipToName.str()).substr(0, 30));
    for (int i = 0; i < 3; ++i) {
      h.set("?VENDOR" + std::to_string(i + 1), c.vendorLines[i]);
      h.set("?SHIPTO" + std::to_string(i + 1), c.shipToLines[i]);
    }
    h.set("?POP:PreparedBy", clip(cur_.PreparedBy.str()));
    h.set("?POP:ShipToContact", clip(cur_.ShipToContact.str()));
    h.set("?POP:DeliveryDate", cur_.DeliveryDate ? rt::Picture("@d01").format(static_cast<long long>(cur_.DeliveryDate)) : "");
    // the order's own shipping method, whole (the print record keeps only its first ten characters)
    std::string shipVia = clip(cur_.ShipVia.str());
    // Without a PO id, or when the order cannot be read, the shipping method from the print record
    // stands.
    if (POMasterRecord order; cur_.POID && po::readPO(cur_.POID, order)) shipVia = clip(order.ShipVia.str());
    h.set("?POP:ShipVia", shipVia);
    h.set("?POP:FOB", clip(cur_.FOB.str()));
    h.set("?POP:ShipToInstructions", clip(cur_.ShipToInstructions.str()));
    h.set("?LOC:JOBNAME", c.jobName);
    h.set("?POP:DefaultJob", clip(cur_.DefaultJob.str()));
    h.set("?POP:Terms", clip(cur_.Terms.str()));
    h.set("?APV:Phone", c.vendorPhone);
    h.set("?APV:Fax", c.vendorFax);
    h.set("?CATALOGPROMPT", c.catalogPrompt);
    auto& foot = report_->layout().footer;
    foot.set("?FooterVendor", c.vendorName);
    foot.set("?Continued", "Continued on next page");
    auto& lineBand = report_->band("line");
    // The pictures belong to the band and stay until changed, so they are set again for each PO
    // before its lines.
    lineBand.control("?POD:UnitPrice").picture = c.unitPricePicture;
    lineBand.control("?POD:QtyOrdered").picture = c.quantityPicture;
    for (const auto& d : lines) {
      // A text line becomes as many "text" bands as it needs at 110 characters each, and skips the
      // columns of an item line.
      if (d.TextFlag) {
        for (const auto& part : wrap(d.Text.str(), 110)) {
          report_->band("text").set("?POD:Text", part);
          report_->print("text");
        }
        continue;
      }
      lineBand.set("?POD:ItemID", clip(d.ItemID.str()).substr(0, 15));
      lineBand.set("?POD:VendorCatalogID", clip(d.VendorCatalogID.str()));
      lineBand.set("?POD:QtyOrdered", rt::Decimal(d.QtyOrdered).toString());
      lineBand.set("?POD:Description", clip(d.Description.str()).substr(0, 60));
      lineBand.set("?POD:UnitName", clip(d.UnitName.str()));
      // The unit price is a floating-point number, so it is rounded to five decimals before it
      // becomes text. Quantity and amount are turned into decimals directly.
      lineBand.set("?POD:UnitPrice", rt::Decimal::fromDouble(d.UnitPrice, 5).toString());
      lineBand.set("?POD:TotalAmount", rt::Decimal(d.TotalAmount).toString());
      report_->print("line");
    }
    auto& t = report_->band("totals");
    for (int i = 0; i < 3; ++i) {
      t.set("?TOTALLINE" + std::to_string(i + 1), c.totalLabels[i]);
      t.set("?LINEAMOUNT" + std::to_string(i + 1), c.totalAmounts[i].toString());
    }
    t.set("?POP:POAmount", c.total.toString());
    // the page the totals land on is the PO's last: it says nothing of a next page
    foot.set("?Continued", "");
    report_->print("totals");
  }
  void EndReport() override {
    // There is no report when no record was found, so this and Pages() must allow for a null
    // pointer.
    if (report_) report_->end();
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  int Copies() const override { return report_ ? report_->copies() : 1; }
  bool PrintsPageOfPages() const override { return true; }
  bool OffersExport() const override { return false; }
  // the PO's own e-mail at the small zooms, the reports' wording at the larger ones
  std::pair<std::string, std::string> PdfButtons() const override {
    return {GLO.PreviewZoom < 2 ? "Email PO (pdf)" : "Email Report (pdf)", "Generate PDF File"};
  }
  std::string DefaultPdfName() const override { return pp::state().pdfFileName; }
  std::string EmailText() const override { return pp::state().signatureBlock; }
  void Notify(const std::string& title, const std::string& text, const std::string& button) override {
    // Recognizes the "nothing to print" message by comparing its whole text, and changes the title
    // of that message alone. The cast is needed because PrimaryRecordCount is not const while this
    // method is.
    const bool reason = text == NothingToPrintReason(const_cast<StandardForm*>(this)->PrimaryRecordCount());
    StandardReportHost::Notify(reason ? "Nothing to Print..." : title, text, button);
  }
  // Printed only when the pages reached the printer: a cancelled print dialog or a failed print
  // leaves the POs unprinted.
  bool Print(const std::vector<std::string>& pages, int copies) override {
    const bool printed = StandardReportHost::Print(pages, copies);
    // done_ is only ever switched on. A PO printed once still counts as done if a second print
    // from the same preview is cancelled.
    done_ = done_ || printed;
    return printed;
  }
  bool WritePdf(const std::vector<std::string>& pages, const std::string& fileName, bool view) override {
    return pdfWritten(StandardReportHost::WritePdf(pages, fileName, view));
  }
  // The mail window's own e-mail: done once it is sent (its Cancel sends nothing).
  bool mailThroughWindow(const std::string& pdfFile) {
    const bool sent = StandardReportHost::Email(pdfFile);
    done_ = done_ || sent;
    return sent;
  }
  // The PO's e-mail: a PO printed alone goes to the vendor's tagged addresses; a batch (or a vendor
  // with no address on file) opens the mail window for the user to address it.
  bool Email(const std::string& pdfFile) override {
    pp::PrintState& st = pp::state();
    // The mail window starts with the PO's subject but without an address, so one left from an
    // earlier mail cannot be used by mistake.
    MM.Subject = st.eSubject;
    MM.ToAddress = "";
    MM.ToName = "";
    // A batch runs with DecimalVariable at zero, so even a batch that selected just one PO goes
    // through the mail window. A PO asked for by its id goes straight to the vendor's addresses.
    const bool onePO = !rt::Decimal(DecimalVariable).isZero() && records_.size() == 1;
    if (!onePO) {
      st.recipients.clear();
      return mailThroughWindow(pdfFile);
    }
    st.recipients = pp::recipientsFor(st.emailVendorID);
    if (st.recipients.size() >= 2) {
      EmailSelectWindow w;
      w.Run();
      // closed without Proceed: as Cancel, nothing is sent
      if (!w.proceeded()) EmailMe = 0;
      // Also leaves when the user chose in the window to go on without e-mail, since that cleared
      // the recipients.
      if (!EmailMe || st.recipients.empty()) return false;
    }
    // The only entry has no address, so the user has to supply one in the mail window.
    if (st.recipients.size() == 1 && clip(st.recipients[0].address).empty()) return mailThroughWindow(pdfFile);
    const std::string settingsFile = report::mail::defaultSettingsPath();
    if (!report::mail::settingsGiven(settingsFile)) {
      ui::message("The purchase order was not sent.|" + report::mail::noSettingsText(), "E-mail", ui::Icon::Exclamation);
      return false;
    }
    try {
      const report::mail::Settings s = report::mail::loadSettings(settingsFile);
      // Each tagged recipient gets a message of their own, so the addresses are not shown to one
      // another.
      for (const auto& r : st.recipients) {
        if (!r.tagged || clip(r.address).empty()) continue;
        report::mail::Message m;
        m.toAddress = clip(r.address);
        m.toName = clip(r.name);
        m.subject = clip(st.eSubject);
        m.body = st.signatureBlock;
        m.attachment = pdfFile;
        // The PO number goes through safeName because it becomes part of a file name.
        m.attachmentName = "Purchase Order " + pp::safeName(records_[0].PONumber.str()) + ".pdf";
        report::mail::send(s, m);
      }
      // Reached only after the whole loop has run. An exception for any recipient goes to the
      // catch below, and the attempt does not count as output.
      done_ = true;
      return true;
    } catch (const std::exception& e) {
      ui::message(std::string("The purchase order was not sent: ") + e.what(), "E-mail", ui::Icon::Exclamation);
      return false;
    }
  }
  bool outputDone() const { return done_; }

 protected:
  // A PDF file written is output done; the PDF written to be mailed is not the output yet: the PO is
  // done once it is sent.
  bool pdfWritten(bool ok) {
    done_ = done_ || (ok && !EmailMe);
    return ok;
  }
  std::vector<POPrintRecord> records_;
  size_t next_ = 0;
  // The PO that NextRecord read last and PrintRecord prints.
  POPrintRecord cur_;
  SystemsRecord sys_;
  std::unique_ptr<report::Report> report_;
  int printed_ = 0;
  // Read through outputDone() after the run, to decide whether the POs are flagged as printed.
  bool done_ = false;
};

// ---- the user-designed form ------------------------------------------------------------------------

// The run's own print records on the company's designed form: every record of this run once per
// line, through the form's order and filter, with the standard form's preview, PDF and e-mail.
// Another user's print records are never read, whatever the form's filter says.
class DesignedForm : public StandardForm {
 public:
  explicit DesignedForm(std::string formPath) : path_(std::move(formPath)) {}
  std::string ProcedureName() const override { return pp::kPOFormReport; }
  // The form is read and its filter tried on the run's rows before anything prints: when no row
  // passes, the form's name and "No records found!" are all the user is told, and nothing prints.
  bool OpenView() override {
    // The base fills records_, which the rows below are built from.
    StandardForm::OpenView();
    // The compiled form reads its values through data_'s bindings. Loading a row into data_ is
    // therefore what decides what the form's filter and controls see next.
    form_ = std::make_unique<designer::CompiledForm>(designer::loadFormWithOrigins(path_), poFormFieldList(), data_.bindings(),
                                                     check_layouts::checkFormFolder(DataPath.str()));
    rows_ = pp::poFormRows(records_);
    // told_ becomes true when no row passes the filter. NextRecord then ends the run at once and
    // Notify stays silent, so the user is not told a second time.
    told_ = !anyDesignedRowPasses(*form_, rows_.size(), [&](size_t i) { data_.load(records_[rows_[i].record], rows_[i].line); });
    return true;
  }
  ReadResult NextRecord(long& size) override {
    size = 1;
    return told_ ? ReadResult::End : StandardForm::NextRecord(size);
  }
  // The whole layout comes from the designed form, so the standard form's company block and logo
  // placement are not used.
  void OpenReport() override { report_ = std::make_unique<report::Report>(form_->layout()); }
  // Nothing is printed record by record: the form's order runs over all rows together, so
  // EndReport prints them in one go.
  void PrintRecord() override {}
  std::pair<std::string, std::string> PdfButtons() const override { return {"Email PO (pdf)", "Generate PDF File"}; }
  bool WritePdf(const std::vector<std::string>& pages, const std::string& fileName, bool view) override {
    // The pages are written by the designed form's own routine, but the result still goes through
    // pdfWritten, so the rule for when a PO is done is the same.
    return pdfWritten(writeDesignedPdf(Landscape(), pages, fileName, view, "Purchase Order"));
  }
  void EndReport() override {
    if (!report_) return;
    // Each row names its record by position in records_ and brings its own line. Both are loaded
    // into data_ whenever the printing asks for that row.
    printDesignedRows(*form_, *report_, rows_.size(), [&](size_t i) { data_.load(records_[rows_[i].record], rows_[i].line); });
  }
  void Notify(const std::string& title, const std::string& text, const std::string& button) override {
    if (!told_) StandardForm::Notify(title, text, button);
  }
  bool PrintsPageOfPages() const override { return false; }

  // The field list the PO form offers its designer.
  static const designer::FieldList& poFormFieldList() {
    // Built on first use and then shared by the print run, the trial compile and the designer, so
    // all three know the same fields.
    static const designer::FieldList list = designedFieldList(pp::kPOFormReport, pp::poFormFields());
    return list;
  }

 private:
  std::string path_;
  // Declared before form_ because the form is bound to it; in reverse order of destruction the
  // form goes first.
  pp::POFormData data_;
  std::unique_ptr<designer::CompiledForm> form_;
  std::vector<pp::POFormRow> rows_;
  bool told_ = false;
};

// The company's designed PO form: its file in the company's form folder, or why it cannot be used.
check_layouts::CheckFormFile companyPOForm(const SystemsRecord& sys) {
  // A company that names no form file gets the default one. The result carries either a path to
  // use or a problem to show.
  std::string name = clip(sys.POFormFile.str());
  if (name.empty()) name = pp::kDefaultPOForm;
  return check_layouts::existingCheckFormFile(DataPath.str(), name, "the company", "purchase order form");
}

// ---- the placeholder form --------------------------------------------------------------------------

class DummyForm : public StandardReportHost {
 public:
  std::string ProcedureName() const override { return "PurchaseOrderDummy"; }
  std::string PrimaryFileName() const override { return "POLimits"; }
  long RecordsToProcess() override { return 1; }
  long PrimaryRecordCount() override { return 1; }
  bool OpenView() override { return true; }
  ReadResult NextRecord(long& size) override {
    size = 1;
    // Hands out exactly one record: read_ is 0 on the first call and above 0 after that.
    return read_++ == 0 ? ReadResult::Record : ReadResult::End;
  }
  void OpenReport() override {
    report::Layout l;
    l.title = "Dummy Purchase Order";
    auto& h = l.header;
    h.height = 3000;
    h.add(report::textControl("?Title", "PURCHASE ORDER", 5000, 0, 3000, 320, body(16, true), Align::Right));
    h.add(report::textControl("?BillTo", "Bill To", 0, 0, 1000, 180, body(8, true)));
    h.add(report::textControl("?Company", "Company Name XXXXXXXXXXXXXXXXXXX", 0, 200, 3500, 180, body()));
    for (int i = 0; i < 3; ++i) {
      h.add(report::textControl("?CompanyAddress" + std::to_string(i), "Company Address XXXXXXXXXXXXXXXXX", 0, 380 + i * kLine, 3500, 180, body()));
      h.add(report::textControl("?ShipAddress" + std::to_string(i), "Ship To Address XXXXXXXXXXXXXXXXXX", 4200, 1400 + i * kLine, 3500, 180, body()));
      h.add(report::textControl("?VendorAddress" + std::to_string(i), "Vendor Address XXXXXXXXXXXXXXXXXXX", 0, 1400 + i * kLine, 3500, 180, body()));
    }
    h.add(report::textControl("?Vendor", "Vendor", 0, 1000, 1000, 180, body(8, true)));
    h.add(report::textControl("?VendorName", "Vendor Name XXXXXXXXXXXXXXXXXXXXX", 0, 1200, 3500, 180, body()));
    h.add(report::textControl("?ShipTo", "Ship To", 4200, 1000, 1000, 180, body(8, true)));
    h.add(report::textControl("?ShipToName", "Ship To Name XXXXXXXXXXXXXXXXXXXX", 4200, 1200, 3500, 180, body()));
    h.add(report::textControl("?PONumber", "Purchase Order #:  ############", 5000, 400, 3000, 180, body(), Align::Right));
    h.add(report::textControl("?Issue", "Issue Date:  ##/##/##", 5000, 580, 3000, 180, body(), Align::Right));
    h.add(report::textControl("?Accept", "For Acceptance By:  ##/##/##", 5000, 760, 3000, 180, body(), Align::Right));
    h.add(report::textControl("?Page", "Page:  X of X", 5000, 2100, 3000, 180, body(), Align::Right));
    const char* heads[][2] = {{"Line", "Number"}, {"Catalog", "Number"}, {"Description", ""}, {"Unit", "Name"},
                              {"Quantity", "Ordered"}, {"Extended", "Amount"}};
    // Headings and cells share these positions, so a column moved here moves as a whole.
    const int xs[] = {0, 700, 2000, 4500, 5400, 6600};
    for (int i = 0; i < 6; ++i) {
      h.add(report::textControl("?Head" + std::to_string(i), heads[i][0], xs[i], 2500, 1200, 180, body(8, true)));
      h.add(report::textControl("?Head2" + std::to_string(i), heads[i][1], xs[i], 2680, 1200, 180, body(8, true)));
    }
    auto& d = l.addDetail("line", kLine);
    const char* cells[] = {"XXXXXX", "XXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXX", "-99,999.99", "-9,999,999.99"};
    for (int i = 0; i < 6; ++i) d.add(report::textControl("?Cell" + std::to_string(i), cells[i], xs[i], 0, 1250, 180, body()));
    auto& t = l.addDetail("totals", 700);
    const char* labels[][2] = {{"Subtotal:", "-99,999,999.99"}, {"Tax (9.999%)", "-99,999,999.99"}, {"Total:", "-99,999,999.99"}};
    for (int i = 0; i < 3; ++i) {
      t.add(report::textControl("?TotalLabel" + std::to_string(i), labels[i][0], 5000, 100 + i * 200, 1500, 180, body(8, true)));
      t.add(report::textControl("?TotalValue" + std::to_string(i), labels[i][1], 6500, 100 + i * 200, 1500, 180, body(), Align::Right));
    }
    report_ = std::make_unique<report::Report>(std::move(l));
  }
  void PrintRecord() override {
    // The placeholder is not to be mailed, whatever an earlier run left in the switch.
    EmailMe = 0;
    // A fixed number of lines fills the body: 41 lines of 175 units make 7175, a little over seven
    // inches, before the totals.
    for (int i = 0; i < 41; ++i) report_->print("line");
    report_->print("totals");
  }
  void EndReport() override {
    if (report_) report_->end();
  }
  std::vector<std::string> Pages() override { return report_ ? report_->pages() : std::vector<std::string>{}; }
  bool OffersExport() const override { return false; }
  // Has a file name of its own, so saving the placeholder does not replace the PDF of a real
  // purchase order.
  std::string DefaultPdfName() const override { return DataFolderFile("Dummy Purchase Order.pdf"); }

 private:
  int read_ = 0;
  std::unique_ptr<report::Report> report_;
};

}  // namespace

// Opens the recipient window on whatever recipients the shared state holds. The outcome is found
// in that state and in EmailMe.
void POEmailSelect() {
  EmailSelectWindow w;
  w.Run();
}

void PrintPurchaseOrderStandard() {
  StandardForm form;
  // Both conditions count: the run must have completed, and some output must have been done.
  // Closing the preview without printing, saving or mailing leaves the POs unflagged.
  const int r = RunReport(form);
  // the POs are flagged as printed once their output is done (printed, written or mailed)
  if (r == 1 && form.outputDone()) pp::flagPrinted();
}

// Runs the standard form by hand, without preview or questions, and returns the number of pages,
// or 0 when there is nothing to write. The print records must exist already, and the POs are not
// flagged as printed here.
int WritePurchaseOrdersPdf(const std::string& pdfFile) {
  StandardForm form;
  if (!form.OpenView()) return 0;
  bool opened = false;
  long size = 0;
  while (form.NextRecord(size) == ReadResult::Record) {
    // The report is opened with the first record, so a run without records never builds a layout
    // or writes a file.
    if (!opened) form.OpenReport(), opened = true;
    form.PrintRecord();
  }
  if (!opened) return 0;
  // The report has to be ended before its pages are taken.
  form.EndReport();
  const std::vector<std::string> pages = form.Pages();
  if (pages.empty()) return 0;
  report::writePdf(pages, pdfFile);
  return int(pages.size());
}

void PurchaseOrderDummy() {
  DummyForm form;
  RunReport(form);
}

// Every print request passes through here with DecimalVariable set by the caller. The e-mail and
// PDF switches are reset first, so that a choice made in an earlier run does not steer this one.
void PRINTPURCHASEORDERSERVER() {
  pp::PrintState& st = pp::state();
  EmailMe = 0;
  OutputSwitches().PdfMe = false;
  st.pdfFileName = DataFolderFile("Purchase Order.pdf");
  st.signatureBlock = pp::signatureBlock(UserID.str());
  const SystemsRecord sys = readCompanySettings();
  // Kept because the request is needed again after the records are built, both for the message
  // below and by StandardForm::Email.
  const rt::Decimal asked = rt::Decimal(DecimalVariable);
  // One PO printed from the PO form or list is never numbered here: only the printing limits'
  // batch hands out numbers.
  const std::string assign = st.assignPONumber;
  // Numbering is switched off just for the build and put back right after it, so the user's choice
  // for batches is not lost by printing a single PO.
  if (pp::modeOf(asked) != pp::Mode::Batch) st.assignPONumber = "N";
  const int built = pp::CREATEPOPRINT();
  st.assignPONumber = assign;
  // Puts the request back as the caller gave it, since the form that runs next still reads
  // DecimalVariable.
  DecimalVariable = asked;
  if (built == 0) {
    // a batch that selects no PO: the report's reason, counted over the purchase orders
    if (pp::modeOf(asked) == pp::Mode::Batch && !st.told)
      ui::message(NothingToPrintReason(po::poCount()), "Nothing to Print...", ui::Icon::Exclamation);
    return;
  }
  // The comparison ignores upper and lower case. Any other format, a blank one included, prints
  // the standard form.
  if (rt::upper(clip(sys.POFormat.str())) == "SHEETSMITH") {
    PrintPurchaseOrder();
    return;
  }
  PrintPurchaseOrderStandard();
}

void PrintPurchaseOrder() {
  const check_layouts::CheckFormFile file = companyPOForm(readCompanySettings());
  std::string problem = file.problem;
  if (problem.empty()) {
    try {
      // the form is read and checked before anything is shown: a form that cannot be used prints nothing
      const CompanyForm trial = compileFormFile(file.path, DesignedForm::poFormFieldList(), pp::POFormData().bindings());
      // A title is set when the file belongs to another report. That case has its own message and
      // ends here; the other problems share the message below.
      if (!trial.title.empty()) {   // a form of another report
        ui::beep();
        ui::message(trial.problem, trial.title, ui::Icon::Hand);
        GlobalResponse = RequestCancelled;
        return;
      }
    } catch (const std::exception& e) {
      // Whatever the reading or compiling throws becomes a problem text, so a damaged file ends in
      // a message and not in an aborted program.
      problem = "The purchase order form \"" + file.name + "\" cannot be used:|" + e.what();
    }
  }
  if (!problem.empty()) {
    ui::message(problem + "|Mend the form in the Purchase Order Form Designer (menu Purchase Orders), or set the company "
                "to print the standard form.",
                "Purchase Order Form", ui::Icon::Exclamation);
    GlobalResponse = RequestCancelled;
    return;
  }
  // The trial is not reused: the form loads the file again in OpenView and binds it to its own
  // data.
  DesignedForm form(file.path);
  const int r = RunReport(form);
  if (r == 1 && form.outputDone()) pp::flagPrinted();
}

void DesignPurchaseOrderForm() {
  std::string name = clip(readCompanySettings().POFormFile.str());
  if (name.empty()) name = pp::kDefaultPOForm;
  // Shared ownership keeps the data alive for as long as the designer holds the preview function,
  // because the bindings handed over refer to it.
  auto data = std::make_shared<pp::POFormData>();
  designPOForm("Purchase Order Form Designer", DesignedForm::poFormFieldList(), data->bindings(), name, [data](const designer::Form& f) {
    designer::CompiledForm form(f, DesignedForm::poFormFieldList(), data->bindings(), check_layouts::checkFormFolder(DataPath.str()),
                                false);
    report::Report rep(form.layout());
    // The preview uses an invented PO with a single line, so a form can be tried without reading
    // any real order.
    POPrintRecord sample;
    sample.PONumber = "1001";
    sample.IssueDate = rt::today();
    sample.VendorLine1 = "100 Main Street";
    PODetailRecord line;
    line.Description = "Sample line";
    // The sample must be loaded before printRecord, which takes its values through the bindings.
    data->load(sample, line);
    form.printRecord(rep);
    rep.end();
    report::PreviewOptions po;
    po.title = "Purchase Order Form";
    report::preview(rep.pages(), po);
  });
}

// poid must not be zero, because zero would ask the server for a batch. Afterwards the preview is
// switched on again if it was off, and the PO is placed by its id once more, after the print run.
void PrintSavedPO(uint32_t poid) {
  DecimalVariable = rt::Decimal(static_cast<long long>(poid));
  PRINTPURCHASEORDERSERVER();
  if (!GLO.PrintPreview) GLO.PrintPreview = 1;
  po::placePO(poid);
}

TWKAP_EXPORT("&Purchase Orders", 44, "&Dummy Purchase Order", PurchaseOrderDummy);
TWKAP_EXPORT("&Purchase Orders", 46, "Purchase Order &Form Designer", DesignPurchaseOrderForm);

TWKAP_EXPORT("", 0, "Purchase Order (Designed Form)", PrintPurchaseOrder);

}  // namespace twkap
