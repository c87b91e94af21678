/*
 * Turns a page into a compact binary file and back. PageWriter collects a header, font definitions
 * and drawing records in one memory buffer; bytes() closes a copy with an end record, and
 * writePageFile puts it on disk. parsePage walks the same layout through a Cursor that checks each
 * read against a limit. Writer and parser must agree on field order and width, and a font must be
 * defined before the first text that uses it, since texts name fonts by index.
 */
#include "report/pagefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace report {

namespace {

void put(std::string& b, const void* p, size_t n) { b.append(static_cast<const char*>(p), n); }
// Integers are stored lowest byte first whatever the machine's own order: a width of 8500 (0x2134)
// becomes 34 21 00 00. Negative values keep their two's complement bytes, so the cast back in
// Cursor::get restores them.
template <class T>
void put(std::string& b, T v) {
  unsigned char bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i));
  put(b, bytes, sizeof(T));
}
void putStr(std::string& b, const std::string& s) {
  put<uint32_t>(b, static_cast<uint32_t>(s.size()));
  b += s;
}

// A bounded reader over bytes it does not own, so the string must outlive it. The end is separate
// from the string's size so that a second cursor can be confined to one record.
struct Cursor {
  const std::string& s;
  size_t pos = 0;
  size_t end;
  void need(size_t n) const {
    if (pos + n > end) throw std::runtime_error("The page file is damaged");
  }
  template <class T>
  T get() {
    need(sizeof(T));
    uint64_t v = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and
    // overwrite the higher bytes.
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(static_cast<unsigned char>(s[pos + i])) << (8 * i);
    pos += sizeof(T);
    return static_cast<T>(v);
  }
  std::string str() {
    auto n = get<uint32_t>();
    need(n);
    std::string out = s.substr(pos, n);
    pos += n;
    return out;
  }
};

}  // namespace

PageWriter::PageWriter(int32_t width, int32_t height, int32_t number) {
  buf_.reserve(8192);
  put(buf_, kPageMagic, 8);
  put<uint16_t>(buf_, 1);  // format version
  put<uint16_t>(buf_, 0);  // flags
  put<int32_t>(buf_, width);
  put<int32_t>(buf_, height);
  put<int32_t>(buf_, 0);  // page count, filled in when the report ends
  put<int32_t>(buf_, number);
}

// The index is the font's place in order of first definition, which is also the order in which
// parsePage collects fonts. A font already known adds nothing to the buffer.
uint16_t PageWriter::font(const FontSpec& f) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == f) return static_cast<uint16_t>(i);
  fonts_.push_back(f);
  std::string p;
  put<uint32_t>(p, f.centiPoints);
  put<uint8_t>(p, f.style);
  putStr(p, f.name);
  put<uint8_t>(buf_, uint8_t(RecordKind::Font));
  put<uint32_t>(buf_, static_cast<uint32_t>(p.size()));
  buf_ += p;
  return static_cast<uint16_t>(fonts_.size() - 1);
}

void PageWriter::add(const Record& r) {
  std::string& b = buf_;
  put<uint8_t>(b, uint8_t(r.kind));
  size_t lenAt = b.size();
  // The length is not known yet, so four bytes are held here and filled in below. It counts
  // neither the kind byte nor itself: a Line has 16 bytes of position and size plus 8 of its own,
  // giving 24.
  put<uint32_t>(b, 0);
  put<int32_t>(b, r.x);
  put<int32_t>(b, r.y);
  put<int32_t>(b, r.w);
  put<int32_t>(b, r.h);
  switch (r.kind) {
    case RecordKind::Text:
      put<uint16_t>(b, r.font);
      put<uint32_t>(b, r.color);
      put<uint8_t>(b, r.align);
      put<uint8_t>(b, r.flags);
      putStr(b, r.text);
      break;
    case RecordKind::Line:
      put<int32_t>(b, r.lineWidth);
      put<uint32_t>(b, r.color);
      break;
    case RecordKind::Box:
      put<int32_t>(b, r.lineWidth);
      put<uint32_t>(b, r.color);
      put<uint32_t>(b, r.fill);
      break;
    case RecordKind::Image: putStr(b, r.text); break;
    case RecordKind::Check:
      put<uint32_t>(b, r.color);
      put<uint8_t>(b, r.flags);
      break;
    case RecordKind::Micr:
      put<uint32_t>(b, r.color);
      putStr(b, r.text);
      break;
    default: throw std::logic_error("not a drawing record");
  }
  uint32_t len = static_cast<uint32_t>(b.size() - lenAt - 4);
  for (int i = 0; i < 4; ++i) b[lenAt + i] = static_cast<char>(len >> (8 * i));
  // Font definitions are not counted, so a page with fonts but no drawing records is still
  // empty().
  ++count_;
}

// Works on a copy, so the buffer stays open for more records and can be rendered again with
// another total.
std::string PageWriter::bytes(int32_t total) const {
  std::string out;
  out.reserve(buf_.size() + 5);
  out = buf_;
  // Five zeros are kind End followed by a length of 0.
  out.append(5, '\0');   // the end record
  for (int i = 0; i < 4; ++i) out[kTotalOffset + i] = static_cast<char>(static_cast<uint32_t>(total) >> (8 * i));
  return out;
}

void PageWriter::save(const std::string& path, bool mustBeNew) const { writePageFile(path, bytes(), mustBeNew); }

void writePageFile(const std::string& path, const std::string& bytes, bool mustBeNew) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (mustBeNew ? O_EXCL : 0), 0600);
  if (fd < 0) throw std::runtime_error("Cannot create the page file " + path);
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    // A write may take only part of the data, so the loop goes on from what was accepted. An
    // interrupted call is repeated; a result of zero counts as failure, which keeps the loop from
    // spinning.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  // a file that held more before keeps none of it
  struct stat st {};
  if (ok && ::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(bytes.size()))
    ok = ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  // The close comes first in the expression so that the descriptor is released even after a failed
  // write, and an error reported only at close still counts.
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    // O_EXCL guarantees that this call created the file, so removing it cannot destroy an earlier
    // one.
    if (mustBeNew) std::remove(path.c_str());  // no half page file of ours is left behind
    throw std::runtime_error("Cannot write the page file " + path);
  }
}

void savePage(const Page& page, const std::string& path) {
  PageWriter w(page.width, page.height, page.number);
  for (const auto& f : page.fonts) w.font(f);
  for (const auto& r : page.records) w.add(r);
  // The page is written beside its target and renamed over it, so a failed write leaves the old
  // page intact. A leftover temporary file is removed first because writePageFile refuses an
  // existing file by default.
  const std::string tmp = path + ".new";
  std::remove(tmp.c_str());
  writePageFile(tmp, w.bytes(page.total));
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw std::runtime_error("Cannot write the page file " + path);
  }
}

Page parsePage(const std::string& bytes) {
  Cursor c{bytes, 0, bytes.size()};
  // The fixed header is 8 bytes of magic, two 16-bit fields and four 32-bit fields: 8 + 4 + 16 =
  // 28. Checking it here also keeps the memcmp within the data.
  c.need(28);
  if (std::memcmp(bytes.data(), kPageMagic, 8) != 0) throw std::runtime_error("Not a page file");
  c.pos = 8;
  if (c.get<uint16_t>() != 1) throw std::runtime_error("Unknown page file version");
  c.get<uint16_t>();
  Page p;
  p.width = c.get<int32_t>();
  p.height = c.get<int32_t>();
  p.total = c.get<int32_t>();
  p.number = c.get<int32_t>();
  for (;;) {
    auto kind = static_cast<RecordKind>(c.get<uint8_t>());
    auto len = c.get<uint32_t>();
    if (kind == RecordKind::End) break;
    c.need(len);
    // The record gets its own limit, so a bad string length inside it cannot read into the next
    // record. The outer cursor moves on by the stored length, so extra bytes at a record's end are
    // ignored.
    Cursor r{bytes, c.pos, c.pos + len};
    c.pos += len;
    if (kind == RecordKind::Font) {
      FontSpec f;
      f.centiPoints = r.get<uint32_t>();
      f.style = r.get<uint8_t>();
      f.name = r.str();
      p.fonts.push_back(std::move(f));
      continue;
    }
    Record rec;
    rec.kind = kind;
    rec.x = r.get<int32_t>();
    rec.y = r.get<int32_t>();
    rec.w = r.get<int32_t>();
    rec.h = r.get<int32_t>();
    switch (kind) {
      case RecordKind::Text:
        rec.font = r.get<uint16_t>();
        // Only fonts defined earlier in the file count here, so a text placed before its font is
        // rejected.
        if (rec.font >= p.fonts.size()) throw std::runtime_error("The page file is damaged");
        rec.color = r.get<uint32_t>();
        rec.align = r.get<uint8_t>();
        rec.flags = r.get<uint8_t>();
        rec.text = r.str();
        break;
      case RecordKind::Line:
        rec.lineWidth = r.get<int32_t>();
        rec.color = r.get<uint32_t>();
        break;
      case RecordKind::Box:
        rec.lineWidth = r.get<int32_t>();
        rec.color = r.get<uint32_t>();
        rec.fill = r.get<uint32_t>();
        break;
      case RecordKind::Image: rec.text = r.str(); break;
      case RecordKind::Check:
        rec.color = r.get<uint32_t>();
        rec.flags = r.get<uint8_t>();
        break;
      case RecordKind::Micr:
        rec.color = r.get<uint32_t>();
        rec.text = r.str();
        break;
      default: continue;  // records of a later version are skipped
    }
    p.records.push_back(std::move(rec));
  }
  return p;
}

Page readPage(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) throw std::runtime_error("Cannot open the page file " + path);
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.append(buf, n);
  return parsePage(bytes);
}

// Inserted numbers are not scanned again, and a total of zero or less prints as a question mark:
// "{page} of {pages}" with page 2 and total 0 gives "2 of ?".
std::string numberedText(const std::string& pattern, int page, int total) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 6, "{page}") == 0) {
      out += std::to_string(page);
      i += 6;
    } else if (pattern.compare(i, 7, "{pages}") == 0) {
      out += total > 0 ? std::to_string(total) : "?";
      i += 7;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

}  // namespace report
