#include "twkap/frame/windows/pdf_report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "pdf/sign.h"
#include "report/output.h"
#include "rt/file_write.h"
#include "rt/tempfiles.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/frame/windows/module_window.h"
#include "ui/services.h"

namespace twkap {
namespace {

// The status window shown while a PDF is written: "Please Wait..." with the page being written.
class PleaseWaitWindow : public ModuleWindow<ui::WindowManager> {
 public:
  PleaseWaitWindow() : ModuleWindow("Please Wait...", "") {
    text_ = "Generating PDF";
    win.string("?STATUSMESSAGE", ui::use(text_));
    win.progress("?PROGRESS1", 0, 100);
    win.string("?PageLine", ui::use(pages_));
    win.button("?CANCEL", "Cancel");
    onAccepted("?CANCEL", [this] {
      cancelled_ = cancelled_ || ui::message("Do you wish to Cancel the PDF Generation?", "Cancel PDF?",
                                             ui::Icon::Exclamation, "&Yes|&No", 2) == 1;
    });
    Open();
  }
  ~PleaseWaitWindow() override { Kill(); }
  // Shows the page about to be added; answers false once the user has confirmed a cancel.
  bool Show(int page, int count, const std::string& part) {
    text_ = "Generating PDF: " + part;
    pages_ = "Page " + std::to_string(page) + " of " + std::to_string(count);
    if (isOpen()) {
      win["?STATUSMESSAGE"].display();
      win["?PageLine"].display();
      win["?PROGRESS1"].progress(count > 0 ? page * 100 / count : 100);
      win.repaint();  // handles a press of Cancel waiting meanwhile
    }
    return !cancelled_;
  }

 private:
  std::string text_, pages_;
  bool cancelled_ = false;
};

}  // namespace

namespace fs = std::filesystem;

// ---- generator ----

PdfReportGenerator::PdfReportGenerator() = default;
PdfReportGenerator::~PdfReportGenerator() { Reset(); }

std::string PdfReportGenerator::Clip(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

void PdfReportGenerator::InitFromReport(bool landscape, std::string_view fileName,
                                        std::string_view folder, int, int pdfaLevel) {
  if (DONEINIT) return;
  ORIENTATION = landscape ? 1 : 0;
  Init(fileName, folder, pdfaLevel);
}

void PdfReportGenerator::Init(std::string_view fileName, std::string_view folder, int pdfaLevel) {
  Setup(false, fileName, folder, pdfaLevel);
  EMBEDFILENAMES = 0;
}

void PdfReportGenerator::Setup(bool useTempFolder, std::string_view fileName,
                               std::string_view folder, int pdfaLevel) {
  if (DONEINIT) return;
  const int orientation = ORIENTATION;
  Reset();
  ORIENTATION = orientation;
  BOOKMARKS = new PdfBookmarks;
  WATERMARKS = new PdfWatermarks;
  ANNOTATIONS = new PdfAnnotations;
  FOLDERNAME = Clip(folder);
  if (FOLDERNAME.empty() || useTempFolder) {
    try {
      FOLDERNAME = rt::tempFolder() + "/";
    } catch (const std::exception&) {
      FOLDERNAME.clear();
    }
  }
  PDFA_LEVEL = pdfaLevel;
  SetFileName(fileName);
  OUTFILENAMELIST.clear();
  GENFILENAMELIST.clear();
  DONEINIT = true;
}

bool PdfReportGenerator::SetFileName(std::string_view nameIn) {
  const std::string name = Clip(nameIn);
  if (name.empty()) {
    FILENAME.clear();
    return true;
  }
  FilePathParts parts;
  parts.Split(name);
  const bool relativeDot = !parts.DIRECTORY.empty() && parts.DIRECTORY[0] == '.';
  if (!relativeDot && (!parts.HasDrive() || !parts.HasDirectory())) {
    FilePathParts folder, cwd;
    folder.Split(FOLDERNAME, true);
    std::error_code ec;
    cwd.Split(fs::current_path(ec).string(), true);
    if (!parts.HasDrive()) parts.SetDrive(folder.HasDrive() ? folder.DRIVE : cwd.DRIVE);
    if (!parts.HasDirectory())
      parts.SetDirectory(folder.HasDirectory() ? folder.DIRECTORY : cwd.DIRECTORY);
  }
  if (!parts.HasExt()) parts.SetExt(".pdf");
  FILENAME = Clip(parts.GetPath());
  return true;
}

void PdfReportGenerator::SetPaper(int code, int units, std::optional<int> orientation,
                                  std::optional<double> width, std::optional<double> height) {
  PAPERCODE = code;
  PAPERUNITS = units;
  ORIENTATION = orientation.value_or(0);
  if (code == kCustomPaper) {
    const double w = width.value_or(0), h = height.value_or(0);
    if (units == kThousandths) {
      PAPERWIDTH = w * 72 / 1000, PAPERHEIGHT = h * 72 / 1000;
    } else if (units == kMillimetres) {
      PAPERWIDTH = w * 72 / 25.4, PAPERHEIGHT = h * 72 / 25.4;
    } else if (units == kPoints) {
      PAPERWIDTH = w, PAPERHEIGHT = h;   // points already
    } else {
      PAPERCODE = 0;
    }
  } else if (code == 0) {
    PAPERUNITS = 0;
    PAPERWIDTH = PAPERHEIGHT = 0;
    ORIENTATION = 0;
  } else if (const PaperSize* p = FindPaper(code); p && p->width > 0) {
    PAPERWIDTH = p->width;
    PAPERHEIGHT = p->height;
  }
}

void PdfReportGenerator::SetImageOptions(long compress, long text, long ascii, long color,
                                         long jpegQuality, long indexed, long mono) {
  VBCOMPRESS = compress, VBTEXT = text, VBASCII = ascii, VCOLOR = color, VJPGQUAL = jpegQuality,
  VINDEXED = indexed, VMONO = mono;
}

void PdfReportGenerator::SetRunApp(bool doRun, std::string_view program) {
  DORUN = doRun;
  RUNAPPNAME = doRun ? Clip(program) : std::string();
}

void PdfReportGenerator::SetSecurity(long type, long keyLength, std::string ownerPassword,
                                     std::string userPassword) {
  VBENABLESECURITY = type;
  KEYLENGTH = keyLength;
  ownerPw_ = std::move(ownerPassword);
  userPw_ = std::move(userPassword);
}

void PdfReportGenerator::SetOverlay(std::string file, int pattern, std::string password,
                                    pdf::Align alignment) {
  OVLALIGNMENT = alignment;
  DOOVERLAY = !file.empty();
  PDFOLVERLAYFILE = std::move(file);
  OVLPATTERN = pattern;
  overlayPw_ = std::move(password);
}

std::string PdfReportGenerator::OutputFileName(int n) const {
  return DONEINIT && n >= 1 && n <= int(OUTFILENAMELIST.size()) ? OUTFILENAMELIST[size_t(n - 1)]
                                                                 : std::string();
}

int PdfReportGenerator::OutputFileCount() const {
  return DONEINIT ? int(OUTFILENAMELIST.size()) : 0;
}

int PdfReportGenerator::SetAnnotationStyle(int opacity, uint32_t color, int flags,
                                           double borderWidth, std::vector<double> dash) {
  if (ANNOTATIONS) ANNOTATIONS->SetStyle(opacity, color, flags, borderWidth, std::move(dash));
  return 0;
}

void PdfReportGenerator::Reset() {
  DONEINIT = false;
  VBCOMPRESS = 0, VBASCII = 0, VBTEXT = 0, VCOLOR = 0xFFFF, VJPGQUAL = 50, VINDEXED = 0xFFFF,
  VMONO = 0xFFFF, VBENABLELINK = 0, VBENABLESECURITY = 0, VVERSION = 20, VBCOMPAT = 1;
  VLAYOUT = 0, VPAGEMODE = 0, VVIEWERPREFS = 0;
  ownerPw_.clear();
  userPw_.clear();
  FILENAME.clear(), AUTHOR.clear(), CREATOR.clear(), SUBJECT.clear(), TITLE.clear();
  KEYWORDS.clear(), RUNAPPNAME.clear();
  DORUN = false;
  PERMISSIONS = 0, KEYLENGTH = 0;
  delete BOOKMARKS;
  delete WATERMARKS;
  delete ANNOTATIONS;
  BOOKMARKS = nullptr;
  WATERMARKS = nullptr;
  ANNOTATIONS = nullptr;
  OUTFILENAMELIST.clear();
  GENFILENAMELIST.clear();
  WPAR.Init();
}

namespace {

pdf::PageLayout LayoutOf(long code) {
  return code >= 1 && code <= 6 ? pdf::PageLayout(code) : pdf::PageLayout::Unset;
}
pdf::PageMode ModeOf(long code) {
  return code >= 1 && code <= 6 ? pdf::PageMode(code) : pdf::PageMode::Unset;
}
pdf::ViewerPreferences PrefsOf(long code) {
  pdf::ViewerPreferences p;
  p.hideToolbar = code & 1;
  p.hideMenubar = code & 2;
  p.hideWindowUI = code & 4;
  p.fitWindow = code & 8;
  p.centerWindow = code & 16;
  p.displayDocTitle = code & 32;
  return p;
}

// Removes temporary files when the scope ends.
struct TempFiles {
  std::vector<std::string> paths;
  TempFiles() = default;
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;
  ~TempFiles() {
    std::error_code ec;
    for (const auto& p : paths) fs::remove(p, ec);
  }
  const std::string& add(std::string p) { return paths.emplace_back(std::move(p)); }
};

}  // namespace

// ---- joining PDF files ----

void PdfTempFiles::Clear(bool addBookmarks) {
  FNQ.clear();
  DONEINIT = true;
  ADDBOOKMARKS = addBookmarks;
}

long PdfTempFiles::AddMergeFile(bool passwordOmitted, bool bookmarkOmitted, const std::string& file,
                                const std::string& password, const std::string& bookmark) {
  std::error_code ec;
  if (!DONEINIT || !fs::is_regular_file(file, ec)) return -1;
  Entry e;
  e.PDFFILENAME = fs::absolute(file, ec).string();
  e.PDFPASSOMITTED = passwordOmitted;
  if (!passwordOmitted) e.PDFPASSWORD = password;
  if (!bookmarkOmitted) e.PDFBOOKMARK = bookmark;
  try {
    e.PDFPAGECOUNT = pdf::Document::open(e.PDFFILENAME, e.PDFPASSWORD).pageCount();
  } catch (const pdf::PasswordError&) {
    return 2;
  } catch (const std::exception&) {
    return 1;
  }
  FNQ.push_back(std::move(e));
  return 0;
}

long PdfTempFiles::MergeFiles(const std::string& target) {
  if (!DONEINIT || FNQ.empty()) return -1;
  try {
    pdf::Document joined = pdf::Document::open(FNQ.front().PDFFILENAME, FNQ.front().PDFPASSWORD);
    std::vector<pdf::Bookmark> marks;
    auto mark = [&](const Entry& e, int firstPage) {
      if (ADDBOOKMARKS && !e.PDFBOOKMARK.empty())
        marks.push_back({e.PDFBOOKMARK, 1, {firstPage, pdf::Fit::Page, 0, 0, 0, 0, 0}, false});
    };
    mark(FNQ.front(), 1);
    for (size_t i = 1; i < FNQ.size(); ++i) {
      const int first = joined.pageCount() + 1;
      joined.insertPages(pdf::Document::open(FNQ[i].PDFFILENAME, FNQ[i].PDFPASSWORD));
      mark(FNQ[i], first);
    }
    joined.removeNamedDestinations();
    if (ADDBOOKMARKS) joined.setOutlines(marks);
    rt::FileWrite file(target, rt::kOwnerOnly);
    joined.write(file.staging());
    file.commit();
  } catch (const std::exception&) {
    return 1;
  }
  return 0;
}

void PdfTempFiles::DeleteFiles(bool remove) {
  if (!DONEINIT) return;
  std::error_code ec;
  if (remove)
    for (const Entry& e : FNQ) fs::remove(e.PDFFILENAME, ec);
  FNQ.clear();
  DONEINIT = false;
}

// The permission mask of a secured document: the bits of the PDF standard's permission flags, a
// set bit allowing the action (4 print, 8 change, 16 copy, 32 annotate, 256 fill in forms,
// 512 extract for accessibility, 1024 assemble, 2048 print at full quality).
static pdf::Permissions PermissionsOf(long mask) {
  pdf::Permissions p;
  p.print = mask & 4;
  p.modify = mask & 8;
  p.extract = mask & 16;
  p.annotate = mask & 32;
  p.fillForms = mask & 256;
  p.accessibility = mask & 512;
  p.assemble = mask & 1024;
  p.printHighQuality = mask & 2048;
  return p;
}

// The version code of the tools library (16 × major + minor: 20 is 1.4, 23 is 1.7) as a PDF
// version; "" for a code outside 1.0 to 2.0.
static std::string VersionOf(long code) {
  const long major = code / 16, minor = code % 16;
  if (major < 1 || major > 2 || (major == 2 && minor != 0) || minor > 7) return {};
  return std::to_string(major) + "." + std::to_string(minor);
}

void PdfReportGenerator::AddLinks(pdf::Document& doc, const std::vector<std::string>& group) {
  // The link analyser: each web or mail address printed on a page opens when it is clicked.
  pdf::AnnotationStyle invisible;
  invisible.borderWidth = 0;
  constexpr double kPointsPerMil = 72.0 / 1000.0;
  for (size_t i = 0; i < group.size() && int(i) < doc.pageCount(); ++i) {
    const pdf::Rect box = doc.pageBox(int(i + 1));
    for (const report::PageLink& l : report::findLinks(report::readPage(group[i]))) {
      pdf::LinkAnnotation a;
      a.page = int(i + 1);
      a.rect.left = box.left + l.x * kPointsPerMil;
      a.rect.right = a.rect.left + l.w * kPointsPerMil;
      a.rect.top = box.top - l.y * kPointsPerMil;
      a.rect.bottom = a.rect.top - l.h * kPointsPerMil;
      a.url = l.url;
      doc.add(a, invisible);
    }
  }
}

int PdfReportGenerator::RecodePictures(pdf::Document& doc, int quality) {
  // With the compression settings on, the pictures of the pages are stored as JPEG files of the
  // quality asked for, where that makes them smaller.
  return doc.recodePictures([quality](const pdf::Document::Picture& p) -> std::optional<std::string> {
    const QImage image(reinterpret_cast<const uchar*>(p.pixels.data()), p.width, p.height,
                       qsizetype(p.width) * p.components,
                       p.components == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) return std::nullopt;  // no JPEG writer: the picture stays as it is
    return buffer.data().toStdString();
  });
}

bool PdfReportGenerator::WritePart(const std::vector<std::string>& group, long chunkSize,
                                   const std::string& target, const std::string& partName,
                                   const Progress& progress) {
  // The pages go into chunks of chunkSize pages (or one document), joined into one file.  The
  // progress is told page by page as the pages are added, and a cancel stops before the next.
  TempFiles chunks, joined;
  report::PdfOptions page;
  if (PAPERCODE != 0 && PAPERWIDTH > 0 && PAPERHEIGHT > 0) {
    page.paperWidth = ORIENTATION == 1 ? PAPERHEIGHT : PAPERWIDTH;
    page.paperHeight = ORIENTATION == 1 ? PAPERWIDTH : PAPERHEIGHT;
  }
  const size_t per = chunkSize > 0 ? size_t(chunkSize) : group.size();
  std::vector<std::string> chunk;
  for (size_t i = 0; i < group.size(); ++i) {
    if (progress && !progress(int(i + 1), int(group.size()), partName)) return false;
    chunk.push_back(group[i]);
    if (chunk.size() == per || i + 1 == group.size()) {
      report::writePdf(chunk, chunks.add(rt::makeTempFile("pdf", "pdf")), page);
      chunk.clear();
    }
  }
  const std::string& merged = joined.add(rt::makeTempFile("pdf", "pdf"));
  PdfTempFiles list;
  list.Clear(false);
  for (const std::string& c : chunks.paths)
    if (list.AddMergeFile(true, true, c) != 0) throw std::runtime_error("A part of the PDF cannot be read again");
  if (list.MergeFiles(merged) != 0) throw std::runtime_error("The parts of the PDF cannot be joined");

  pdf::Document doc = pdf::Document::open(merged);
  doc.setInfo({TITLE, SUBJECT, AUTHOR, KEYWORDS, CREATOR, {}});
  doc.setPageLayout(LayoutOf(VLAYOUT));
  doc.setPageMode(ModeOf(VPAGEMODE));
  doc.setViewerPreferences(PrefsOf(VVIEWERPREFS));
  if (VBENABLELINK != 0) AddLinks(doc, group);
  if (VBCOMPRESS != 0 && VJPGQUAL >= 1 && VJPGQUAL <= 100) RecodePictures(doc, int(VJPGQUAL));
  if (BOOKMARKS && BOOKMARKS->Count()) BOOKMARKS->WriteTo(doc);
  if (WATERMARKS && WATERMARKS->Count()) WATERMARKS->ApplyTo(doc);
  if (ANNOTATIONS && ANNOTATIONS->Count()) ANNOTATIONS->ApplyTo(doc);
  if (DOOVERLAY) {
    if (OVLPATTERN < 0 || OVLPATTERN > 2)
      throw std::runtime_error("The overlay pattern " + std::to_string(OVLPATTERN) + " is not one of 0, 1 and 2");
    const pdf::Document over = pdf::Document::open(PDFOLVERLAYFILE, overlayPw_);
    doc.overlay(over, over.pageCount() >= doc.pageCount() ? pdf::OverlayPattern::PageForPage
                                                          : pdf::OverlayPattern(OVLPATTERN),
                OVLALIGNMENT);
  }
  pdf::WriteOptions opts;
  if (VBENABLESECURITY != 0) {
    opts.encryption = VBENABLESECURITY == 2   ? pdf::Encryption::Aes128
                      : VBENABLESECURITY == 3 ? pdf::Encryption::Aes256
                      : KEYLENGTH >= 256      ? pdf::Encryption::Aes256
                                              : pdf::Encryption::Aes128;
    opts.ownerPassword = ownerPw_;
    opts.userPassword = userPw_;
    opts.permissions = PermissionsOf(PERMISSIONS);
  }
  // The version setting raises the file's version; it never lowers it below what the file uses.
  opts.minimumVersion = VersionOf(VVERSION);
  if (VBCOMPRESS != 0) opts.compress = VBTEXT != 0;
  // Written through the program's one file-writing routine: a new owner-only file beside the target
  // renamed over it once whole, so that a failed run leaves no half-written file, an older file of
  // the same name is never taken for the new one, and no link or company file is written over.
  rt::FileWrite file(target, rt::kOwnerOnly);
  const std::string& partial = file.staging();
  // The signature covers the file as written (secured included), so it is made last.
  if (DSG.SOURCE == 1 || DSG.SOURCE == 2) {
    const pdf::Signer signer =
        DSG.SOURCE == 1
            ? pdf::Signer::fromNssDatabase(DSG.CERTDB.empty() ? pdf::Signer::userNssDatabase() : DSG.CERTDB, DSG.CERTNAME, DSG.CERTPASSWORD)
            : pdf::Signer::fromPfx(DSG.PFXFILE, DSG.PFXPASSWORD);
    const pdf::Signature sig{int(DSG.PAGEINDEX), {DSG.LEFT, DSG.BOTTOM, DSG.RIGHT, DSG.TOP},
                             DSG.REASON, DSG.LOCATION, DSG.CONTACTINFO};
    doc.writeSigned(partial, signer, sig, opts);
  } else {
    doc.write(partial, opts);
  }
  file.commit();
  return true;
}

void PdfReportGenerator::PlaceMarkers(const std::vector<std::string>& group) {
  WPAR.WMFOBJQ.clear();
  if (!WPAR.PARSEALL && WPAR.WMFMARKQ.empty()) return;
  for (size_t i = 0; i < group.size(); ++i) {
    double width = 0, height = 0, top = 0, left = 0;
    WPAR.Parse(group[i], int(i + 1), width, height, top, left);
  }
  HandObjects();
}

void PdfReportGenerator::HandObjects() {
  // Each object found is handed on by its kind, with its page within the part.
  for (const auto& o : WPAR.WMFOBJQ) {
    if (o.OBJTYPE == WmfMarkerParser::Watermark && WATERMARKS)
      WATERMARKS->AddPlacement(o.USER, o.PAGENO);
    else if (o.OBJTYPE == WmfMarkerParser::Bookmark && BOOKMARKS)
      BOOKMARKS->Update(o.USER, o.PAGENO, o.TEXTFIELD);
    else if (o.OBJTYPE == WmfMarkerParser::Annotation && ANNOTATIONS)
      ANNOTATIONS->AddPlacement(o.USER, o.PAGENO, o.XPOS, o.YPOS);
  }
}

std::string PdfReportGenerator::MarkerTarget(const std::string& text) const {
  size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const char kind = char(std::toupper(static_cast<unsigned char>(text[a])));
  std::string rest = text.substr(a + 1);
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  if (rest.empty()) return {};
  if (kind == 'I') {
    if (rest.find_first_not_of("0123456789") != std::string::npos || rest.size() > 6) return {};
    return OutputFileName(std::stoi(rest));
  }
  if (kind != 'F') return {};
  // A bare name goes beside FILENAME (or into FOLDERNAME); a name without extension is a PDF.
  fs::path p(rest);
  if (p.is_relative()) {
    if (!FILENAME.empty()) p = fs::path(FILENAME).parent_path() / p;
    else if (!FOLDERNAME.empty()) p = fs::path(FOLDERNAME) / p;
  }
  if (!p.has_extension()) p += ".pdf";
  return p.string();
}

std::vector<PdfReportGenerator::Part> PdfReportGenerator::SplitByMarkers(
    const std::vector<std::string>& pages) {
  // Each page is read once: its markers are blanked as they are found, so the objects of a page
  // go with it to its file, numbered by its place in that file.
  std::vector<Part> parts;
  WPAR.WMFOBJQ.clear();
  WPAR.LASTFILENAME.clear();
  for (const auto& page : pages) {
    const size_t before = WPAR.WMFOBJQ.size();
    const int index = parts.empty() ? 1 : int(parts.back().pages.size()) + 1;
    double width = 0, height = 0, top = 0, left = 0;
    WPAR.Parse(page, index, width, height, top, left);
    std::vector<WmfMarkerParser::MarkerObject> found(WPAR.WMFOBJQ.begin() + long(before),
                                                      WPAR.WMFOBJQ.end());
    WPAR.WMFOBJQ.resize(before);
    const std::string target =
        WPAR.LASTFILENAME.empty() ? FILENAME : MarkerTarget(WPAR.LASTFILENAME);
    // A name seen before adds the page to that file, so that no file is written twice.
    auto part = std::find_if(parts.begin(), parts.end(),
                             [&](const Part& p) { return p.target == target; });
    if (part == parts.end()) part = parts.insert(parts.end(), Part{target, {}, {}});
    part->pages.push_back(page);
    for (auto& o : found) o.PAGENO = int(part->pages.size());
    part->objects.insert(part->objects.end(), found.begin(), found.end());
  }
  WPAR.WMFOBJQ.clear();
  return parts;
}

bool PdfReportGenerator::GeneratePdf(const std::vector<std::string>& pages, bool showStatus,
                                     long chunkSize, long pagesPerFile) {
  lastError_.clear();
  if (pages.empty()) {
    lastError_ = "There are no pages to write.";
    return false;
  }
  const bool embedded = EMBEDFILENAMES == 1;
  if (!embedded && OUTFILENAMELIST.empty() && FILENAME.empty()) {
    lastError_ = "No PDF file name was given.";
    return false;
  }
  bool doRun = DORUN;
  if (embedded) {
    pagesPerFile = 0;
    doRun = false;  // the pages choose their files; none is opened
  }
  const long count = long(pages.size());
  FilePathParts outputPath;
  std::string baseName;
  std::string numberFormat = "%d";
  if (!embedded && OUTFILENAMELIST.empty()) {
    outputPath.Split(FILENAME);
    baseName = outputPath.NAME;
  }
  if (pagesPerFile > 0) {
    const long parts = (count + pagesPerFile - 1) / pagesPerFile;
    numberFormat = "%0" + std::to_string(std::to_string(parts).size()) + "d";  // digits of the count
    doRun = false;  // a split run never opens its files
  }

  // The parts: named by the pages' markers, numbered, or the one file.
  std::vector<Part> parts;
  if (embedded) {
    parts = SplitByMarkers(pages);
  } else {
    const long perPart = pagesPerFile > 0 ? pagesPerFile : count;
    for (long position = 0; position < count; position += perPart) {
      Part part;
      part.pages.assign(pages.begin() + position, pages.begin() + std::min(count, position + perPart));
      if (pagesPerFile > 0) {
        const int partNumber = int(parts.size()) + 1;
        if (OUTFILENAMELIST.empty()) {
          char num[32];
          std::snprintf(num, sizeof num, numberFormat.c_str(), partNumber);
          FilePathParts p = outputPath;
          p.SetName(baseName + "_" + num);
          part.target = p.GetPath();
        } else {
          part.target = OutputFileName(partNumber);
        }
      } else {
        part.target = OUTFILENAMELIST.empty() ? outputPath.GetPath() : OutputFileName(1);
      }
      parts.push_back(std::move(part));
    }
  }

  // The status window, unless the caller follows the run itself or asked for none.
  std::unique_ptr<PleaseWaitWindow> wait;
  Progress progress = progress_;
  if (!progress && showStatus) {
    wait = std::make_unique<PleaseWaitWindow>();
    progress = [&wait](int page, int count, const std::string& part) { return wait->Show(page, count, part); };
  }
  // Every file the run would write is checked before any page is made: never a link, a device or one
  // of the company's own files.
  for (const auto& part : parts)
    if (!part.target.empty())
      if (std::string why = rt::writeTargetProblem(part.target, rt::kOwnerOnly); !why.empty()) {
        lastError_ = why;
        return false;
      }
  bool ok = true;
  for (auto& part : parts) {
    if (part.target.empty()) {
      lastError_ = "A page names an output file that is not on the list of output files.";
      ok = false;
      break;
    }
    if (embedded) {
      WPAR.WMFOBJQ = std::move(part.objects);
      HandObjects();
    } else {
      PlaceMarkers(part.pages);
    }
    FilePathParts shown;
    shown.Split(part.target);
    try {
      ok = WritePart(part.pages, std::max(0L, chunkSize), part.target, shown.NAME, progress);
      if (!ok) lastError_ = "The PDF generation was cancelled.";
    } catch (const std::exception& e) {
      lastError_ = e.what();
      ok = false;
    }
    if (!ok) break;
    GENFILENAMELIST.push_back(part.target);
  }
  wait.reset();  // the window closes before the PDF is opened
  // Only a PDF that was written now is opened.
  if (doRun && ok && !GENFILENAMELIST.empty()) OpenWithAssociatedProgram(GENFILENAMELIST.front());
  return ok;
}

}  // namespace twkap
