// Signing a PDF document: the signature field, its look and the byte ranges of the signed file.
#include "pdf/document_impl.h"
#include "pdf/sign.h"

namespace pdf {

using namespace detail;

namespace {

// Stand-in numbers for the byte ranges, replaced in place once the file's layout is known.
constexpr std::string_view kRangeMark = "9999999999 9999999999 9999999999";

std::string pdfDate(std::time_t t, const char* format) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// The look of a visible signature: a thin frame with who signed, when and why.
OH signatureAppearance(QPDF& q, const Rect& r, const std::vector<std::string>& lines) {
  const double w = r.right - r.left, h = r.top - r.bottom;
  double size = std::min(10.0, h / (1.3 * double(lines.size()) + 0.6));
  for (const auto& line : lines)  // the longest line fits the width
    if (double lw = textWidth("Helvetica", line, size); lw > w - 6) size *= (w - 6) / lw;
  size = std::max(size, 3.0);
  std::string content = "q 0.5 w 0 0 0 RG 0.25 0.25 " + fmtNum(w - 0.5) + " " + fmtNum(h - 0.5) +
                        " re S Q\nq 0 0 " + fmtNum(w) + " " + fmtNum(h) + " re W n BT /F1 " + fmtNum(size) +
                        " Tf 0 g\n";
  double y = h - size * 1.2;
  for (const auto& line : lines) {
    content += "1 0 0 1 3 " + fmtNum(y) + " Tm " + winAnsiLiteral(line) + " Tj\n";
    y -= size * 1.3;
  }
  content += "ET Q\n";
  OH font = OH::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  OH res = OH::newDictionary();
  res.replaceKey("/Font", OH::newDictionary({{"/F1", font}}));
  OH ap = OH::newStream(&q, content);
  OH dict = ap.getDict();
  dict.replaceKey("/Type", OH::newName("/XObject"));
  dict.replaceKey("/Subtype", OH::newName("/Form"));
  dict.replaceKey("/BBox", OH::newArray(OH::Rectangle(0, 0, w, h)));
  dict.replaceKey("/Resources", res);
  return ap;
}

// A field name not yet used by the document's form.
std::string freeFieldName(OH fields) {
  std::vector<std::string> used;
  for (auto& f : fields.aitems())
    if (f.isDictionary() && f.getKey("/T").isString()) used.push_back(f.getKey("/T").getUTF8Value());
  for (int n = 1;; ++n) {
    std::string name = "Signature" + std::to_string(n);
    if (std::find(used.begin(), used.end(), name) == used.end()) return name;
  }
}

void writeFileReplacing(const std::string& path, const std::string& bytes) {
  const std::string tmp = tempNameBeside(path);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      throw Error("Cannot write " + path);
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::remove(tmp.c_str());
    throw Error("Cannot write " + path + ": " + ec.message());
  }
}

}  // namespace

void Document::writeSigned(const std::string& path, const Signer& signer, const Signature& sig,
                           const WriteOptions& opts) {
  if (path.empty()) throw Error("No PDF file name was given");
  const int page = resolvePage(sig.page);
  Rect r = sig.rect;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.bottom > r.top) std::swap(r.bottom, r.top);
  const bool visible = r.right - r.left >= 1 && r.top - r.bottom >= 1;
  for (const auto* t : {&sig.reason, &sig.location, &sig.contactInfo}) refuseControls("A signature text", *t);

  QPDF& q = *d->q;
  const std::time_t now = std::time(nullptr);
  const size_t room = signer.signatureRoom();
  const std::string name = signer.commonName();

  OH value = q.makeIndirectObject(OH::newDictionary());
  value.replaceKey("/Type", OH::newName("/Sig"));
  value.replaceKey("/Filter", OH::newName("/Adobe.PPKLite"));
  value.replaceKey("/SubFilter", OH::newName("/adbe.pkcs7.detached"));
  value.replaceKey("/ByteRange", OH::parse("[0 " + std::string(kRangeMark) + "]"));
  value.replaceKey("/Contents", OH::newString(std::string(room, '\0')));
  value.replaceKey("/M", OH::newString(pdfDate(now, "D:%Y%m%d%H%M%SZ")));
  if (!name.empty()) value.replaceKey("/Name", OH::newUnicodeString(name));
  if (!sig.reason.empty()) value.replaceKey("/Reason", OH::newUnicodeString(sig.reason));
  if (!sig.location.empty()) value.replaceKey("/Location", OH::newUnicodeString(sig.location));
  if (!sig.contactInfo.empty()) value.replaceKey("/ContactInfo", OH::newUnicodeString(sig.contactInfo));

  OH root = q.getRoot();
  OH form = root.getKey("/AcroForm");
  if (!form.isDictionary()) {
    form = q.makeIndirectObject(OH::newDictionary());
    root.replaceKey("/AcroForm", form);
  }
  OH fields = form.getKey("/Fields");
  if (!fields.isArray()) {
    fields = OH::newArray();
    form.replaceKey("/Fields", fields);
  }
  form.replaceKey("/SigFlags", OH::newInteger(3));  // signed; changes only by appending

  QPDFPageObjectHelper pg = d->pages()[size_t(page - 1)];
  OH field = q.makeIndirectObject(OH::newDictionary());
  field.replaceKey("/FT", OH::newName("/Sig"));
  field.replaceKey("/T", OH::newUnicodeString(freeFieldName(fields)));
  field.replaceKey("/V", value);
  field.replaceKey("/Type", OH::newName("/Annot"));
  field.replaceKey("/Subtype", OH::newName("/Widget"));
  field.replaceKey("/Rect", rectArray(visible ? r : Rect{}));
  field.replaceKey("/F", OH::newInteger(132));  // printed, locked
  field.replaceKey("/P", pg.getObjectHandle());
  if (visible) {
    std::vector<std::string> lines{"Digitally signed by " + (name.empty() ? std::string("?") : name),
                                   "Date: " + pdfDate(now, "%Y.%m.%d %H:%M:%S UTC")};
    if (!sig.reason.empty()) lines.push_back("Reason: " + sig.reason);
    if (!sig.location.empty()) lines.push_back("Location: " + sig.location);
    field.replaceKey("/AP", OH::newDictionary({{"/N", q.makeIndirectObject(signatureAppearance(q, r, lines))}}));
  }
  fields.appendItem(field);
  OH annots = pg.getObjectHandle().getKey("/Annots");
  if (!annots.isArray()) {
    annots = OH::newArray();
    pg.getObjectHandle().replaceKey("/Annots", annots);
  }
  annots.appendItem(field);

  // Written whole without object streams, so that the signature dictionary lies in the file as it
  // was made; the byte ranges and the signature then go into their places.
  WriteOptions o = opts;
  o.objectStreams = false;
  std::string bytes = writeToMemory(o);
  const std::string hole = "<" + std::string(2 * room, '0') + ">";
  const size_t a = bytes.find(hole);
  const size_t mark = a == std::string::npos ? a : bytes.rfind(kRangeMark, a);  // same dictionary
  if (a == std::string::npos || bytes.find(hole, a + 1) != std::string::npos || mark == std::string::npos)
    throw Error("Cannot place the signature in " + path);
  const size_t b = a + hole.size();
  const size_t open = bytes.rfind('[', mark), close = bytes.find(']', mark);
  std::string ranges = "0 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(bytes.size() - b);
  if (open == std::string::npos || close == std::string::npos || ranges.size() > close - open - 1)
    throw Error("Cannot place the signature in " + path);
  ranges.resize(close - open - 1, ' ');
  bytes.replace(open + 1, ranges.size(), ranges);

  const std::string der = signer.sign(bytes.substr(0, a) + bytes.substr(b));
  if (der.size() > room) throw Error("The signature is larger than the room kept for it");
  static const char* hex = "0123456789ABCDEF";
  for (size_t i = 0; i < der.size(); ++i) {
    bytes[a + 1 + 2 * i] = hex[static_cast<unsigned char>(der[i]) >> 4];
    bytes[a + 2 + 2 * i] = hex[static_cast<unsigned char>(der[i]) & 15];
  }
  writeFileReplacing(path, bytes);
}

}  // namespace pdf
