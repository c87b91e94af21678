/*
 * Keeps encoded rows as one growing run of bytes and packs the fields inside them. New bytes
 * gather in memory and move to the temporary file in whole batches, so a position handed out by
 * append stays valid wherever the bytes lie. Fields carry no tags, so a reader must ask for them
 * in the order they were written.
 */
#include "twkap/import_export/preview_rows.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace twkap::import_export {

namespace {
// The bytes kept in memory before they go to the temporary file, and how much is read at a time.
constexpr std::size_t kInMemory = 1 << 20;
constexpr std::size_t kReadWindow = 256 << 10;
}  // namespace

RowSpool::RowSpool() = default;
RowSpool::~RowSpool() {
  if (file_) std::fclose(file_);
}

void RowSpool::spill() {
  if (!file_) {
    file_ = std::tmpfile();   // a file of its own, removed as it is made
    if (!file_) throw std::runtime_error(std::string("The preview's temporary file cannot be made: ") + std::strerror(errno));
  }
  const int fd = fileno(file_);
  // The counters change only after the whole batch is written, so a failed write leaves memory_
  // intact and a later spill starts again at the same offset.
  std::size_t done = 0;
  while (done < memory_.size()) {
    const ssize_t n = ::pwrite(fd, memory_.data() + done, memory_.size() - done, off_t(onFile_ + done));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      throw std::runtime_error(std::string("The preview's temporary file cannot be written: ") + std::strerror(errno));
    }
    done += std::size_t(n);
  }
  onFile_ += memory_.size();
  memory_.clear();
}

uint64_t RowSpool::append(std::string_view bytes) {
  // Spilling comes first, so bytes from one append are never split between file and memory. A
  // piece larger than kInMemory is still held whole until the next append.
  if (memory_.size() + bytes.size() > kInMemory && !memory_.empty()) spill();
  const uint64_t at = size_;
  memory_.append(bytes);
  size_ += bytes.size();
  return at;
}

std::string RowSpool::read(uint64_t at, std::size_t n) const {
  if (at >= onFile_) return memory_.substr(std::size_t(at - onFile_), n);
  // on file, or astride the file and memory
  if (at < windowAt_ || at + n > windowAt_ + window_.size()) {
    // Stops at onFile_, as later bytes are still in memory_. Bytes on file are never rewritten, so
    // the window stays valid across spills.
    const std::size_t want = std::size_t(std::min<uint64_t>(std::max(kReadWindow, n), onFile_ - at));
    window_.resize(want);
    std::size_t done = 0;
    while (done < want) {
      const ssize_t got = ::pread(fileno(file_), window_.data() + done, want - done, off_t(at + done));
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        throw std::runtime_error(std::string("The preview's temporary file cannot be read: ") + std::strerror(errno));
      }
      done += std::size_t(got);
    }
    windowAt_ = at;
  }
  const std::size_t from = std::size_t(at - windowAt_);
  const std::size_t inWindow = std::min(n, window_.size() - from);
  std::string out = window_.substr(from, inWindow);
  if (inWindow < n) out += memory_.substr(0, n - inWindow);
  return out;
}

// ---- fields --------------------------------------------------------------------------------------

void RowWriter::number(uint64_t v) {
  while (v >= 0x80) {
    // Seven bits a byte, lowest first, the top bit meaning more follow: 300 becomes AC 02.
    bytes.push_back(char(v | 0x80));
    v >>= 7;
  }
  bytes.push_back(char(v));
}
// Zigzag puts the sign in the lowest bit: 0, -1, 1, -2 become 0, 1, 2, 3.
void RowWriter::signedNumber(int64_t v) { number((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
void RowWriter::text(std::string_view s) {
  number(s.size());
  bytes.append(s);
}
void RowWriter::decimal(const rt::Decimal& d) {
  // the mantissa in two halves of 64 bits (zigzag, so small negatives stay short), then the scale
  using U = unsigned __int128;
  const rt::Decimal::Int m = d.mantissa();
  // A mantissa of -5 gives 9, so with scale 2 the bytes are 09 00 02.
  const U z = (U(m) << 1) ^ U(m >> 127);
  number(uint64_t(z));
  number(uint64_t(z >> 64));
  number(uint64_t(d.scale()));
}

uint64_t RowReader::number() {
  uint64_t v = 0;
  // Ends at the last byte or after ten, so exhausted input yields 0.
  for (int shift = 0; at < bytes.size() && shift < 64; shift += 7) {
    const auto b = uint8_t(bytes[at++]);
    v |= uint64_t(b & 0x7f) << shift;
    if (!(b & 0x80)) break;
  }
  return v;
}
int64_t RowReader::signedNumber() {
  const uint64_t z = number();
  return int64_t(z >> 1) ^ -int64_t(z & 1);
}
std::string RowReader::text() {
  const std::size_t n = std::size_t(number());
  std::string s(bytes.substr(at, n));
  // Advances by what was really taken, so a length beyond the end cannot push the position past
  // it.
  at += s.size();
  return s;
}
rt::Decimal RowReader::decimal() {
  using U = unsigned __int128;
  const U lo = number(), hi = number();
  const U z = lo | (hi << 64);
  const auto m = rt::Decimal::Int(z >> 1) ^ -rt::Decimal::Int(z & 1);
  const int scale = int(number());
  return rt::Decimal::fromScaled(m, scale);
}

}  // namespace twkap::import_export
