/*
 * Collects lines in a memory buffer as length-prefixed records and moves the buffer to the end of
 * a temporary file once it grows past 4 MiB. Reading walks the file first and the buffer second,
 * which gives the lines back in the order they were added. The first spill creates the file, and
 * clear() or the destructor removes it.
 */
#include "report/line_spool.h"

#include "rt/tempfiles.h"

#include <cstdint>
#include <stdexcept>

namespace report {

namespace {
constexpr std::size_t kSpoolHeldBytes = 4u << 20;  // the most bytes of lines kept in memory

// Lowest byte first, as lengthAt reads it back: 300 becomes 2C 01 00 00. With the length in front,
// a line may hold line ends or zero bytes.
void appendLength(std::string& to, uint32_t n) {
  for (int i = 0; i < 4; ++i) to.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}
uint32_t lengthAt(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

LineSpool::~LineSpool() {
  if (file_) std::fclose(file_);
  if (!path_.empty()) std::remove(path_.c_str());
}

void LineSpool::push_back(const std::string& line) {
  appendLength(held_, static_cast<uint32_t>(line.size()));
  held_ += line;
  ++count_;
  if (held_.size() > kSpoolHeldBytes) spill();
}

void LineSpool::append(std::size_t n, const std::string& line) {
  for (std::size_t i = 0; i < n; ++i) push_back(line);
}

void LineSpool::spill() const {
  if (held_.empty()) return;
  if (!file_) {
    path_ = rt::makeTempFile(".lines", "export");
    file_ = std::fopen(path_.c_str(), "w+b");
    if (!file_) throw std::runtime_error("Cannot write the report's export lines to " + path_);
  }
  // forEach leaves the file position wherever its reading stopped, so each spill seeks to the end
  // before it appends.
  if (std::fseek(file_, 0, SEEK_END) != 0 || std::fwrite(held_.data(), 1, held_.size(), file_) != held_.size())
    throw std::runtime_error("Cannot write the report's export lines to " + path_ + " (is the disk full?)");
  held_.clear();
}

// `each` must not add to or clear this spool, because walk holds a pointer into held_ while it
// calls it.
void LineSpool::forEach(const std::function<void(const std::string&)>& each) const {
  auto walk = [&](const std::string& bytes, std::size_t& at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    while (at + 4 <= bytes.size()) {
      const uint32_t n = lengthAt(p + at);
      if (at + 4 + n > bytes.size()) break;  // the rest of the line comes with the next block
      each(bytes.substr(at + 4, n));
      at += 4 + n;
    }
  };
  if (file_) {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
      throw std::runtime_error("Cannot read back the report's export lines from " + path_);
    std::string block;
    char buf[1 << 16];
    for (;;) {
      const std::size_t got = std::fread(buf, 1, sizeof buf, file_);
      if (got == 0) break;
      block.append(buf, got);
      std::size_t at = 0;
      walk(block, at);
      // Drops the records already handed out and keeps the start of a cut one, which the next read
      // completes.
      block.erase(0, at);
    }
    // Bytes left over at the end of the file mean that its last record is incomplete.
    if (std::ferror(file_) || !block.empty())
      throw std::runtime_error("Cannot read back the report's export lines from " + path_);
  }
  std::size_t at = 0;
  walk(held_, at);
}

std::vector<std::string> LineSpool::lines() const {
  std::vector<std::string> out;
  out.reserve(count_);
  forEach([&](const std::string& l) { out.push_back(l); });
  return out;
}

void LineSpool::clear() {
  held_.clear();
  count_ = 0;
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
    std::remove(path_.c_str());
    path_.clear();
  }
}

}  // namespace report
