/*
 * Creates, reads, changes and writes PDF documents through qpdf. A Document starts empty; opening
 * gives it a new qpdf object, edits change that object in memory, and writing puts out the result.
 * Pages are numbered from 1, with -1 for the last. Library exceptions raised while reading,
 * inserting or writing become Error, and a password failure on reading becomes PasswordError.
 * Merging and splitting are built from the same open, insert and write steps.
 */
#include "pdf/document.h"
#include "pdf/document_impl.h"

#include <unistd.h>

#include <cstdio>

namespace pdf {

using namespace detail;

// Takes a number or a name. "5" gives names[4], "Helvetica-Bold"; "Arial" does not parse as a
// number and goes through the table. An empty name gives Helvetica, and a name not in the table
// comes back unchanged.
std::string standardFontName(const std::string& name) {
  static const char* names[] = {"Courier-Bold",    "Courier-Oblique",      "Courier-BoldOblique",
                                "Helvetica",       "Helvetica-Bold",       "Helvetica-Oblique",
                                "Helvetica-BoldOblique", "Times-Roman",    "Times-Bold",
                                "Times-Italic",    "Times-BoldItalic",     "Symbol",
                                "ZapfDingbats"};
  char* end = nullptr;
  long n = std::strtol(name.c_str(), &end, 10);
  if (name.empty() || n == 0) {
    // Matched exactly, case included.
    static const std::map<std::string, std::string> known = {
        {"Arial", "Helvetica"}, {"Courier New", "Courier"}, {"Times New Roman", "Times-Roman"}};
    auto it = known.find(name);
    return it == known.end() ? (name.empty() ? "Helvetica" : name) : it->second;
  }
  return n >= 1 && n <= 13 ? names[n - 1] : "Helvetica";  // other numbers: Arial's standard stand-in
}


Document::Document() : d(std::make_unique<Impl>()) {
  d->q = newQpdf();
  // Makes a valid document without pages, so pages can be inserted straight away.
  d->q->emptyPDF();
}
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

namespace {
// Runs one reading step and names the source in its errors. The qpdf exception is caught first
// because it is itself a std::exception, and its code tells a password failure from damage.
template <class F>
void readChecked(const std::string& what, F f) {
  try {
    f();
  } catch (QPDFExc& e) {
    if (e.getErrorCode() == qpdf_e_password) throw PasswordError("The password of " + what + " is missing or wrong");
    throw Error("Cannot read " + what + ": " + e.getMessageDetail());
  } catch (std::exception& e) {
    throw Error("Cannot read " + what + ": " + e.what());
  }
}
}  // namespace

Document Document::open(const std::string& path, const std::string& password) {
  Document doc;
  // A new object takes the file in place of the empty document made by the constructor.
  doc.d->q = newQpdf();
  // opened through the program's one check of what it reads: never one of the company's own files
  std::string problem;
  // The file is read through the descriptor that was checked, not opened a second time by its
  // path, so both concern the same file.
  const int fd = rt::openToRead(path, problem);
  if (fd < 0) throw Error("Cannot read " + path + ": " + problem);
  // On success the stream owns the descriptor; on failure it is still ours to close.
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    throw Error("Cannot read " + path);
  }
  // The path serves as a description for messages. The true hands the stream to qpdf, which closes
  // it.
  readChecked(path, [&] { doc.d->q->processFile(path.c_str(), f, true, password.empty() ? nullptr : password.c_str()); });
  // qpdf reads objects when they are needed, so walking the pages now makes a broken page tree
  // fail here, with the file's name, instead of in a later call.
  readChecked(path, [&] { doc.d->q->getAllPages(); });
  return doc;
}

Document Document::fromMemory(const std::string& bytes, const std::string& password) {
  Document doc;
  doc.d->q = newQpdf();
  // qpdf does not copy the buffer and goes on reading from it, so the document keeps its own copy
  // of the bytes.
  doc.d->bytes = std::make_shared<std::string>(bytes);
  readChecked("the PDF in memory", [&] {
    doc.d->q->processMemoryFile("memory", doc.d->bytes->data(), doc.d->bytes->size(),
                                password.empty() ? nullptr : password.c_str());
    doc.d->q->getAllPages();
  });
  return doc;
}

int Document::pageCount() const { return static_cast<int>(d->q->getAllPages().size()); }

// Answers a number from 1, so callers subtract one to index. In an empty document -1 becomes 0 and
// is refused like any other page outside.
int Document::resolvePage(int page) const {
  int n = pageCount();
  if (page == -1) page = n;
  if (page < 1 || page > n) throw Error("Page " + std::to_string(page) + " is outside the document");
  return page;
}

Rect Document::pageBox(int page) const {
  auto box = d->pages()[resolvePage(page) - 1].getMediaBox().getArrayAsRectangle();
  return {box.llx, box.lly, box.urx, box.ury};
}

// A `before` of 0 appends; any other value puts the pages in front of that page. Both the range
// and the place are checked before anything changes.
void Document::insertPages(const Document& src, PageRange range, int before) {
  int n = src.pageCount();
  int last = range.last == -1 ? n : range.last;
  if (range.first < 1 || last < range.first || last > n)
    throw Error("The pages " + std::to_string(range.first) + " to " + std::to_string(range.last) +
                " are not in the source document");
  if (before < 0 || before > pageCount()) throw Error("The insertion point is outside the document");
  try {
    auto srcPages = src.d->pages();
    QPDFPageDocumentHelper dst(*d->q);
    auto dstPages = d->pages();
    // Pages 2 to 4 are the indexes 1 to 3: the start is moved back by one, and the end is
    // exclusive.
    std::vector<QPDFPageObjectHelper> copy(srcPages.begin() + range.first - 1, srcPages.begin() + last);
    for (auto& p : copy) {
      // The target page was looked up before the loop, so it stays the same while numbers shift.
      // Putting A and then B before X gives A, B, X, which keeps the source's order.
      if (before == 0) dst.addPage(p, false);
      else dst.addPageAt(p, true, dstPages[before - 1]);
    }
    // Pages copied from another document may still draw their stream data from it when written, so
    // the source is handed on. Pages of the same document need no such step.
    if (src.d->q != d->q) d->keepSource(*src.d);
  } catch (std::exception& e) {
    throw Error(std::string("Cannot insert pages: ") + e.what());
  }
}

void Document::removePages(PageRange range) {
  int n = pageCount();
  int last = range.last == -1 ? n : range.last;
  if (range.first < 1 || last < range.first || last > n) throw Error("The pages to remove are not in the document");
  // The page handles are taken once, so removing one page does not shift the numbers of those
  // still to go.
  auto pages = d->pages();
  QPDFPageDocumentHelper dst(*d->q);
  for (int i = range.first; i <= last; ++i) dst.removePage(pages[i - 1]);
}

Info Document::info() const {
  Info out;
  OH dict = d->q->getTrailer().getKey("/Info");
  // A document without this dictionary gives empty fields.
  if (!dict.isDictionary()) return out;
  auto get = [&](const char* key) {
    OH v = dict.getKey(key);
    // An entry that is missing or not a string reads as empty.
    return v.isString() ? v.getUTF8Value() : std::string();
  };
  out.title = get("/Title");
  out.subject = get("/Subject");
  out.author = get("/Author");
  out.keywords = get("/Keywords");
  out.creator = get("/Creator");
  out.producer = get("/Producer");
  return out;
}

// Replaces all six entries: an empty field removes its key. Other keys already in the dictionary,
// such as dates, are left alone.
void Document::setInfo(const Info& info) {
  OH trailer = d->q->getTrailer();
  OH dict = trailer.getKey("/Info");
  if (!dict.isDictionary()) {
    // Made as an indirect object because the trailer must refer to it by reference.
    dict = d->q->makeIndirectObject(OH::newDictionary());
    trailer.replaceKey("/Info", dict);
  }
  auto set = [&](const char* key, const std::string& v) {
    if (v.empty()) dict.removeKey(key);
    else dict.replaceKey(key, OH::newUnicodeString(v));
  };
  set("/Title", info.title);
  set("/Subject", info.subject);
  set("/Author", info.author);
  set("/Keywords", info.keywords);
  set("/Creator", info.creator);
  set("/Producer", info.producer);
}

void Document::setPageLayout(PageLayout layout) {
  // Indexed by the enum's value, so the names must stay in the order of PageLayout. Unset removes
  // the key and leaves the choice to the viewer.
  static const char* names[] = {"", "/SinglePage", "/OneColumn", "/TwoColumnLeft", "/TwoColumnRight", "/TwoPageLeft",
                                "/TwoPageRight"};
  OH root = d->q->getRoot();
  if (layout == PageLayout::Unset) root.removeKey("/PageLayout");
  else root.replaceKey("/PageLayout", OH::newName(names[int(layout)]));
}

void Document::setPageMode(PageMode mode) {
  // Also indexed by value; the order must follow PageMode.
  static const char* names[] = {"", "/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen", "/UseOC",
                                "/UseAttachments"};
  OH root = d->q->getRoot();
  if (mode == PageMode::Unset) root.removeKey("/PageMode");
  else root.replaceKey("/PageMode", OH::newName(names[int(mode)]));
}

void Document::setViewerPreferences(const ViewerPreferences& p) {
  // A new dictionary replaces the old one, so preferences not listed here are lost. False is
  // written out as well.
  OH v = OH::newDictionary();
  v.replaceKey("/HideToolbar", OH::newBool(p.hideToolbar));
  v.replaceKey("/HideMenubar", OH::newBool(p.hideMenubar));
  v.replaceKey("/HideWindowUI", OH::newBool(p.hideWindowUI));
  v.replaceKey("/FitWindow", OH::newBool(p.fitWindow));
  v.replaceKey("/CenterWindow", OH::newBool(p.centerWindow));
  v.replaceKey("/DisplayDocTitle", OH::newBool(p.displayDocTitle));
  d->q->getRoot().replaceKey("/ViewerPreferences", v);
}


// Builds the outline tree from a flat list in reading order, where a level says how deep each
// title sits. The nodes are made first and linked afterwards, since an entry needs its next
// sibling and its descendants' count. An empty list removes the outline.
void Document::setOutlines(const std::vector<Bookmark>& marks) {
  QPDF& q = *d->q;
  OH root = q.getRoot();
  if (marks.empty()) {
    root.removeKey("/Outlines");
    return;
  }
  auto pages = d->pages();
  struct Node {
    OH obj;
    std::vector<size_t> kids;
  };
  std::vector<Node> nodes(marks.size());
  std::vector<size_t> top;
  std::vector<std::pair<int, size_t>> stack;  // (level, node) of the open ancestors
  for (size_t i = 0; i < marks.size(); ++i) {
    refuseControls("A bookmark title", marks[i].title);
    // Indirect, because parents and siblings refer to one another.
    OH item = q.makeIndirectObject(OH::newDictionary());
    item.replaceKey("/Title", OH::newUnicodeString(marks[i].title));
    item.replaceKey("/Dest", destArray(pages, marks[i].dest));
    nodes[i].obj = item;
    // Levels below 1 count as 1. After popping, the stack's last entry is the nearest earlier mark
    // of a lower level. Levels 1, 2, 2, 1 give two top entries, the first with two children; a 3
    // straight after a 1 becomes its direct child.
    int level = std::max(1, marks[i].level);
    while (!stack.empty() && stack.back().first >= level) stack.pop_back();
    if (stack.empty()) top.push_back(i);
    else nodes[stack.back().second].kids.push_back(i);
    stack.emplace_back(level, i);
  }
  OH outlines = q.makeIndirectObject(OH::newDictionary());
  outlines.replaceKey("/Type", OH::newName("/Outlines"));
  // Links a parent to its children and returns the number of visible descendants.
  std::function<int(OH, const std::vector<size_t>&)> link = [&](OH parent, const std::vector<size_t>& kids) -> int {
    int visible = 0;
    for (size_t k = 0; k < kids.size(); ++k) {
      OH item = nodes[kids[k]].obj;
      item.replaceKey("/Parent", parent);
      if (k > 0) item.replaceKey("/Prev", nodes[kids[k - 1]].obj);
      if (k + 1 < kids.size()) item.replaceKey("/Next", nodes[kids[k + 1]].obj);
      int below = 0;
      if (!nodes[kids[k]].kids.empty()) {
        below = link(item, nodes[kids[k]].kids);
        bool open = marks[kids[k]].open;
        // The sign tells a viewer whether the entry starts open. An open A with two leaves gets 2
        // and a closed B with three gets -3. B's children are hidden, so the level above counts 1
        // + 2 + 1 = 4.
        item.replaceKey("/Count", OH::newInteger(open ? below : -below));
        if (!open) below = 0;
      }
      visible += 1 + below;
    }
    parent.replaceKey("/First", nodes[kids.front()].obj);
    parent.replaceKey("/Last", nodes[kids.back()].obj);
    return visible;
  };
  outlines.replaceKey("/Count", OH::newInteger(link(outlines, top)));
  root.replaceKey("/Outlines", outlines);
}

// Lists the outline depth first, each parent ahead of its children, with the top level as 1.
std::vector<OutlineEntry> Document::outlines() const {
  std::vector<OutlineEntry> out;
  QPDFOutlineDocumentHelper helper(*d->q);
  auto pages = d->pages();
  std::function<void(std::vector<QPDFOutlineObjectHelper>, int)> walk = [&](auto items, int level) {
    for (auto& item : items) {
      OutlineEntry e{level, item.getTitle(), 0};
      OH page = item.getDestPage();
      // Pages are matched by object number. The page stays 0 when the destination leads to none of
      // this document's pages.
      for (size_t i = 0; i < pages.size(); ++i)
        if (page.isDictionary() && pages[i].getObjectHandle().getObjGen() == page.getObjGen()) e.page = int(i) + 1;
      out.push_back(e);
      walk(item.getKids(), level + 1);
    }
  };
  walk(helper.getTopLevelOutlines(), 1);
  return out;
}

void Document::removeNamedDestinations() {
  OH root = d->q->getRoot();
  // Named destinations can sit in two places: a dictionary in the root, as older PDFs have it, and
  // the name tree under /Names. Both are cleared.
  root.removeKey("/Dests");
  OH names = root.getKey("/Names");
  if (names.isDictionary()) names.removeKey("/Dests");
}

namespace {
// A trailer read from a damaged file may lack /Size; the writer fills it in only when the key exists.
void ensureTrailerSize(QPDF& q) {
  OH trailer = q.getTrailer();
  if (trailer.isDictionary() && !trailer.hasKey("/Size")) trailer.replaceKey("/Size", OH::newInteger(0));
}

// Settings shared by both ways of writing; it must run before the writer starts. Permissions take
// effect through encryption, so without it they are not looked at.
void configure(QPDFWriter& w, const WriteOptions& o) {
  w.setObjectStreamMode(o.objectStreams ? qpdf_o_generate : qpdf_o_disable);
  w.setCompressStreams(o.compress);
  w.setStreamDataMode(o.compress ? qpdf_s_compress : qpdf_s_uncompress);  // uncompressed: every stream written plain
  if (!o.minimumVersion.empty()) w.setMinimumPDFVersion(o.minimumVersion);
  if (o.encryption == Encryption::None) return;
  // The newest encryption uses at most 127 bytes of a password. The sizes are bytes, so accented
  // letters count more than once.
  if (o.userPassword.size() > 127 || o.ownerPassword.size() > 127) throw Error("A PDF password is too long");
  std::string owner = o.ownerPassword;
  if (owner.empty()) {
    // Without an owner password anyone could lift the permissions; use one nobody knows.
    std::random_device rd;
    // Drawn anew for each write and not kept afterwards.
    for (int i = 0; i < 32; ++i) owner += char('a' + rd() % 26);
  }
  const Permissions& p = o.permissions;
  auto print = !p.print ? qpdf_r3p_none : p.printHighQuality ? qpdf_r3p_full : qpdf_r3p_low;
  // The two closing trues ask for encrypted metadata and for AES instead of the older cipher. Any
  // other encryption value takes the branch below.
  if (o.encryption == Encryption::Aes128)
    w.setR4EncryptionParametersInsecure(o.userPassword.c_str(), owner.c_str(), p.accessibility, p.extract, p.assemble,
                                        p.annotate, p.fillForms, p.modify, print, true, true);
  else
    w.setR6EncryptionParameters(o.userPassword.c_str(), owner.c_str(), p.accessibility, p.extract, p.assemble,
                                p.annotate, p.fillForms, p.modify, print, true);
}
}  // namespace

void Document::write(const std::string& path, const WriteOptions& opts) const {
  if (path.empty()) throw Error("No PDF file name was given");
  // Written next to the target, so the rename stays on one file system and readers see the old
  // file or the complete new one. It also allows writing over the file the document was read from,
  // which qpdf may still be reading.
  const std::string tmp = tempNameBeside(path);
  try {
    ensureTrailerSize(*d->q);
    QPDFWriter w(*d->q, tmp.c_str());
    configure(w, opts);
    w.write();
  } catch (Error&) {
    // An Error already has its message and passes on unwrapped; either way the unfinished file is
    // removed.
    std::remove(tmp.c_str());
    throw;
  } catch (std::exception& e) {
    std::remove(tmp.c_str());
    throw Error("Cannot write " + path + ": " + e.what());
  }
  std::error_code ec;
  // The form with an error code does not throw, so the temporary file can be removed before the
  // error is reported.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::remove(tmp.c_str());
    throw Error("Cannot write " + path + ": " + ec.message());
  }
}

std::string Document::writeToMemory(const WriteOptions& opts) const {
  try {
    ensureTrailerSize(*d->q);
    QPDFWriter w(*d->q);
    // Chosen before writing; the buffer can be fetched once the write is done.
    w.setOutputMemory();
    configure(w, opts);
    w.write();
    auto buf = w.getBufferSharedPointer();
    // Copied with its length, because PDF data may contain zero bytes.
    return std::string(reinterpret_cast<const char*>(buf->getBuffer()), buf->getSize());
  } catch (Error&) {
    throw;
  } catch (std::exception& e) {
    throw Error(std::string("Cannot write the PDF: ") + e.what());
  }
}

void merge(const std::vector<std::string>& files, const std::string& out, const WriteOptions& opts) {
  if (files.empty()) throw Error("No files to merge");
  Document acc;
  // Appends the files in list order. The opened document is gone after its insertion, so the
  // collected one must hold on to what it needs. Nothing is written until all files have been
  // read.
  for (const auto& f : files) acc.insertPages(Document::open(f));
  acc.write(out, opts);
}

void split(const std::string& path, const std::vector<PageRange>& ranges, const std::vector<std::string>& outputs,
           const WriteOptions& opts) {
  // Checked before the source is opened, so a mismatch writes nothing.
  if (ranges.size() != outputs.size()) throw Error("Each page range needs its own output file");
  Document src = Document::open(path);
  // The ranges are independent and may overlap. Outputs are written one by one, so those finished
  // before an error stay on disk.
  for (size_t i = 0; i < ranges.size(); ++i) {
    Document part;
    part.insertPages(src, ranges[i]);
    part.write(outputs[i], opts);
  }
}

}  // namespace pdf
