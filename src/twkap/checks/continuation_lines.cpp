/*
 * Queues continuation lines as packed bytes in one logical byte sequence: the part already spilled
 * to a temporary file comes first, the part still held in memory follows. Appending encodes a
 * line, records where it begins, enters its hash in a lookup table and spills once enough bytes
 * are held. Reading goes the other way: an offset tells whether the bytes lie in the file or in
 * memory, and they are decoded into a fresh line. Duplicate checks, copying, filtering and table
 * rebuilding rest on these same steps, so encoding and decoding must agree field for field.
 */
#include "twkap/checks/continuation_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "rt/tempfiles.h"

namespace twkap::checks {

namespace {

// The length goes first as four raw bytes, so a text may hold any character and needs no end mark:
// "INV1" takes 8 bytes, an empty text 4.
void putText(std::string& out, const std::string& s) {
  const uint32_t n = uint32_t(s.size());
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
  out.append(s);
}

// The width written is that of the argument's type, so changing a field's type changes the layout
// and the matching read in decode must change with it.
template <class T>
void putPlain(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void putDecimal(std::string& out, const rt::Decimal& d) {
  putPlain(out, d.mantissa());
  putPlain(out, int8_t(d.scale()));
}

// Walks over bytes it does not own; each read checks what is left before it moves p, and text()
// copies its characters out, so a decoded line outlives the buffer it came from.
struct Reader {
  const char* p;
  const char* end;
  template <class T>
  T plain() {
    if (std::size_t(end - p) < sizeof(T)) throw std::runtime_error("a continuation line was read back damaged");
    T v;
    // Copied rather than cast, because a value can begin at any address after a text of odd
    // length.
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
  }
  std::string text() {
    const uint32_t n = plain<uint32_t>();
    if (std::size_t(end - p) < n) throw std::runtime_error("a continuation line was read back damaged");
    std::string s(p, n);
    p += n;
    return s;
  }
  rt::Decimal decimal() {
    // The mantissa is read in a statement of its own: as two arguments of one call, the reads
    // could run in either order.
    const auto m = plain<rt::Decimal::Int>();
    return rt::Decimal::fromScaled(m, plain<int8_t>());
  }
};

// No field carries a tag or name, so decode must read the same fields in this order and with these
// widths.
std::string encode(const ContinuationLine& l) {
  std::string out;
  putText(out, l.checkNo);
  putText(out, l.type);
  putPlain(out, l.vendor);
  putText(out, l.invoiceNo);
  putPlain(out, l.date);
  putText(out, l.description);
  for (const rt::Decimal* d : {&l.gross, &l.notPaid, &l.discount, &l.netAmount}) putDecimal(out, *d);
  putPlain(out, l.paymentId);
  return out;
}

ContinuationLine decode(const char* bytes, std::size_t n) {
  Reader r{bytes, bytes + n};
  ContinuationLine l;
  l.checkNo = r.text();
  l.type = r.text();
  l.vendor = r.plain<uint32_t>();
  l.invoiceNo = r.text();
  l.date = r.plain<int32_t>();
  l.description = r.text();
  for (rt::Decimal* d : {&l.gross, &l.notPaid, &l.discount, &l.netAmount}) *d = r.decimal();
  l.paymentId = r.plain<uint32_t>();
  return l;
}

// The hash of the fields that make two lines the same line (amounts by value).
uint64_t lineHash(const ContinuationLine& l) {
  // The fields mixed in must be ones sameContinuation compares: with another one, such as the
  // payment, two equal lines would start at different slots and both be queued.
  uint64_t h = std::hash<uint32_t>()(l.vendor);
  auto mix = [&](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>()(l.invoiceNo));
  mix(std::hash<std::string>()(l.description));
  mix(std::hash<int32_t>()(l.date));
  for (const rt::Decimal* d : {&l.gross, &l.notPaid, &l.discount, &l.netAmount}) mix(std::hash<std::string>()(d->toPlainString()));
  // The multiplication carries the low bits up into the high half, the only half the table uses.
  return h * 0xff51afd7ed558ccdULL;
}

// The first slot looked at for a tag (the high 32 bits of a hash, well mixed) in a table of `slots`.
std::size_t startOf(uint32_t tag, std::size_t slots) { return std::size_t((uint64_t(tag) * uint64_t(slots)) >> 32); }
std::size_t nextSlot(std::size_t s, std::size_t slots) { return s + 1 == slots ? 0 : s + 1; }

// The slots of a table for `lines` lines, at most three quarters full.
std::size_t slotsFor(std::size_t lines) { return std::max<std::size_t>(64, lines + lines / 3 + 1); }

}  // namespace

bool sameContinuation(const ContinuationLine& a, const ContinuationLine& b) {
  return a.vendor == b.vendor && a.invoiceNo == b.invoiceNo && a.date == b.date && a.description == b.description &&
         a.gross == b.gross && a.notPaid == b.notPaid && a.discount == b.discount && a.netAmount == b.netAmount;
}

ContinuationLines::ContinuationLines(std::size_t heldBytes) : heldBytes_(heldBytes) {}

ContinuationLines::ContinuationLines(std::initializer_list<ContinuationLine> lines) : heldBytes_(kHeldBytes) {
  for (const auto& l : lines) push_back(l);
}

// The copy writes its lines anew into its own memory and, if need be, its own file, so the two
// queues share no descriptor. Lines queued twice stay twice, since push_back does not look for
// equals.
ContinuationLines::ContinuationLines(const ContinuationLines& other) : heldBytes_(other.heldBytes_) {
  reserve(other.size());
  other.scan([&](std::size_t, const char* p, std::size_t n) { push_back(decode(p, n)); });
}

ContinuationLines::ContinuationLines(ContinuationLines&& other) noexcept
    : heldBytes_(other.heldBytes_),
      held_(std::move(other.held_)),
      file_(std::exchange(other.file_, -1)),
      fileFailed_(other.fileFailed_),
      written_(std::exchange(other.written_, 0)),
      blocks_(std::move(other.blocks_)),
      count_(std::exchange(other.count_, 0)),
      slots_(std::move(other.slots_)) {
  other.clear();
}

ContinuationLines& ContinuationLines::operator=(const ContinuationLines& other) {
  if (this != &other) {
    // The copy is finished before this queue is touched, so a failed read leaves the old lines in
    // place.
    ContinuationLines copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ContinuationLines& ContinuationLines::operator=(ContinuationLines&& other) noexcept {
  if (this != &other) {
    // The own file must be closed before file_ is overwritten, or its descriptor would be lost.
    closeFile();
    heldBytes_ = other.heldBytes_;
    held_ = std::move(other.held_);
    file_ = std::exchange(other.file_, -1);
    fileFailed_ = other.fileFailed_;
    written_ = std::exchange(other.written_, 0);
    blocks_ = std::move(other.blocks_);
    count_ = std::exchange(other.count_, 0);
    slots_ = std::move(other.slots_);
    other.clear();
  }
  return *this;
}

ContinuationLines::~ContinuationLines() { closeFile(); }

// Setting written_ to 0 shifts the meaning of the stored offsets, so callers must also replace or
// clear the held bytes and the blocks.
void ContinuationLines::closeFile() {
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  written_ = 0;
}

void ContinuationLines::clear() {
  closeFile();
  fileFailed_ = false;
  held_.clear();
  held_.shrink_to_fit();
  blocks_.clear();
  blocks_.shrink_to_fit();
  count_ = 0;
  slots_ = {};
}

// Only ever enlarges the table: 300 lines ask for 300 + 100 + 1 = 401 slots, and a later call for
// fewer lines changes nothing.
void ContinuationLines::reserve(std::size_t lines) {
  if (slotsFor(std::max(lines, count_)) > slots_.size()) rebuildIndex(std::max(lines, count_));
}

void ContinuationLines::push_back(const ContinuationLine& line) { append(line, lineHash(line), true); }

bool ContinuationLines::addUnique(const ContinuationLine& line) {
  const uint64_t h = lineHash(line);
  if (!slots_.empty()) {
    const uint32_t tag = uint32_t(h >> 32);
    const std::size_t n = slots_.size();
    // The search ends at the first empty slot, which exists because the table is never full. The
    // tags are compared first, as fetching the queued line may mean a read from the file; the full
    // comparison then settles lines that merely share a tag.
    for (std::size_t s = startOf(tag, n); slots_[s]; s = nextSlot(s, n))
      if (uint32_t(slots_[s] >> 32) == tag && sameContinuation((*this)[std::size_t(uint32_t(slots_[s])) - 1], line))
        return false;
  }
  append(line, h, true);
  return true;
}

void ContinuationLines::append(const ContinuationLine& line, uint64_t hash, bool indexed) {
  // The offset counts from the start of the file through the held bytes. Each line begins where
  // the one before ends, so no lengths are stored.
  const uint64_t at = written_ + held_.size();
  if (count_ % kBlockLines == 0) {
    blocks_.push_back(std::make_unique<Block>());
    blocks_.back()->base = at;
  }
  Block& b = *blocks_.back();
  // Checked before the bytes and the count change, so a refused line leaves no trace among the
  // queued ones.
  if (at - b.base > UINT32_MAX) throw std::length_error("the continuation lines of the run are too long to queue");
  b.from[count_ % kBlockLines] = uint32_t(at - b.base);
  held_ += encode(line);
  ++count_;
  if (indexed) {
    // Past three quarters full the table is made anew for twice the lines (the old one let go
    // first); a run that reserved for its payments never gets here.
    if (count_ * 4 > slots_.size() * 3)
      rebuildIndex(count_ * 2);
    else
      insertSlot(hash, count_ - 1);
  }
  if (held_.size() >= heldBytes_) spill();
}

void ContinuationLines::insertSlot(uint64_t hash, std::size_t at) {
  const uint32_t tag = uint32_t(hash >> 32);
  const std::size_t n = slots_.size();
  std::size_t s = startOf(tag, n);
  while (slots_[s]) s = nextSlot(s, n);
  // The place is stored plus one so that the first line with a zero tag does not look like an
  // empty slot.
  slots_[s] = (uint64_t(tag) << 32) | uint64_t(uint32_t(at + 1));
}

// The table for `lines` lines, filled from the queued lines read back (from the file too).
void ContinuationLines::rebuildIndex(std::size_t lines) {
  slots_ = {};
  slots_.assign(slotsFor(std::max(lines, count_)), 0);
  scan([&](std::size_t i, const char* p, std::size_t n) { insertSlot(lineHash(decode(p, n)), i); });
}

// The held lines go to the end of the file; when the file cannot be made or written, they stay
// held (nothing is lost, the memory is only not saved).
void ContinuationLines::spill() {
  if (fileFailed_) return;
  if (file_ < 0) {
    try {
      const std::string name = rt::makeTempFile("cq", "continuation");
      file_ = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
      ::unlink(name.c_str());
    } catch (const std::exception&) {
      file_ = -1;
    }
    if (file_ < 0) {
      fileFailed_ = true;
      return;
    }
  }
  std::size_t done = 0;
  while (done < held_.size()) {
    const ssize_t n = ::pwrite(file_, held_.data() + done, held_.size() - done, off_t(written_ + done));
    if (n <= 0) {
      // written_ has not moved, so a partly written tail is never read and the offsets still point
      // into held_. No further spill is tried until clear() resets the flag.
      fileFailed_ = true;  // the file keeps what it had; the rest stays held
      return;
    }
    done += std::size_t(n);
  }
  // The sum of written_ and the held size stays the same, so no stored offset needs changing: a
  // line at 700 with nothing written was held byte 700 and is now file byte 700.
  written_ += held_.size();
  held_.clear();
}

std::string ContinuationLines::bytesOf(std::size_t i) const {
  const uint64_t from = offsetOf(i);
  const uint64_t to = endOf(i);
  std::string out(std::size_t(to - from), '\0');
  // A spill moves all held bytes at once, so a line lies wholly in the file or wholly in memory,
  // and its start alone decides.
  if (from >= written_) {
    out.assign(held_, std::size_t(from - written_), std::size_t(to - from));
    return out;
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(file_, out.data() + done, out.size() - done, off_t(from + done));
    if (n <= 0) throw std::runtime_error("the continuation lines could not be read back from their temporary file");
    done += std::size_t(n);
  }
  return out;
}

void ContinuationLines::scan(const std::function<void(std::size_t, const char*, std::size_t)>& each) const {
  constexpr std::size_t kChunk = 1u << 20;
  std::string chunk;      // file bytes [chunkFrom, chunkFrom + chunk.size())
  uint64_t chunkFrom = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    const uint64_t from = offsetOf(i), to = endOf(i);
    if (from >= written_) {
      each(i, held_.data() + (from - written_), std::size_t(to - from));
      continue;
    }
    if (from < chunkFrom || to > chunkFrom + chunk.size()) {
      // A new chunk starts at the line that did not fit, never in its middle. If a line runs from
      // 1,048,500 to 1,048,700 and the first chunk ended at 1,048,576, the next begins at
      // 1,048,500. A line longer than a chunk enlarges it.
      chunkFrom = from;
      chunk.resize(std::size_t(std::min<uint64_t>(std::max<uint64_t>(kChunk, to - from), written_ - from)));
      std::size_t done = 0;
      while (done < chunk.size()) {
        const ssize_t n = ::pread(file_, chunk.data() + done, chunk.size() - done, off_t(from + done));
        if (n <= 0) throw std::runtime_error("the continuation lines could not be read back from their temporary file");
        done += std::size_t(n);
      }
    }
    // The pointer holds only during the call, since the next chunk overwrites the buffer; the
    // callback must not add lines to this queue either.
    each(i, chunk.data() + (from - chunkFrom), std::size_t(to - from));
  }
}

// Decodes afresh on each call and may read the file, so the iterator costs one such read per
// spilled line; lines() reads in chunks instead.
ContinuationLine ContinuationLines::operator[](std::size_t i) const {
  if (i >= count_) throw std::out_of_range("no such continuation line");
  const std::string bytes = bytesOf(i);
  return decode(bytes.data(), bytes.size());
}

std::vector<ContinuationLine> ContinuationLines::lines() const {
  std::vector<ContinuationLine> out;
  out.reserve(size());
  scan([&](std::size_t, const char* p, std::size_t n) { out.push_back(decode(p, n)); });
  return out;
}

// The kept lines go to a queue of their own (without a table), which takes this one's place; the
// table is then made for them, the old one let go first.
void ContinuationLines::removeIf(const std::function<bool(const ContinuationLine&)>& drop) {
  // This queue stays unchanged until the scan is done, so a `drop` that throws loses no lines.
  ContinuationLines kept(heldBytes_);
  scan([&](std::size_t, const char* p, std::size_t n) {
    ContinuationLine l = decode(p, n);
    if (!drop(l)) kept.append(l, 0, false);
  });
  // Taken before the move, which leaves this queue with an empty table: 401 slots give back 300
  // lines, and so 401 slots again, keeping the room reserved earlier.
  const std::size_t reserved = slots_.size() * 3 / 4;
  *this = std::move(kept);
  rebuildIndex(reserved);
}

}  // namespace twkap::checks
