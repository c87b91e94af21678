// The continuation lines of a check run: the stub lines that did not fit on their stubs, printed
// on the continuation sheet. A run of a large file has as many of them as it pays invoices, so the
// queue keeps its lines in a compact form and, past a megabyte, in a private temporary file
// (removed as soon as it is opened, so that nothing is left behind), holding in memory only where
// each line begins (4 bytes a line) and a table that finds a line already queued (8 bytes a slot,
// sized once for the lines a run expects: `reserve`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "rt/decimal.h"

namespace twkap::checks {

// A stub line that did not fit on its stub (ContinuationQueue), printed on the continuation sheet.
struct ContinuationLine {
  std::string checkNo;            // CQ:CHECKNO: on the first line of a check only ("EFT"+n for vouchers)
  std::string type;               // "Check" or "Voucher"
  uint32_t vendor = 0;
  std::string invoiceNo;
  int32_t date = 0;
  std::string description;        // 40
  rt::Decimal gross, notPaid, discount, netAmount;
  uint32_t paymentId = 0;
};

// Two lines are the same line when they show the same: vendor, invoice, date, description and
// amounts (by value); the check number, type and payment do not count.
bool sameContinuation(const ContinuationLine& a, const ContinuationLine& b);

class ContinuationLines {
 public:
  static constexpr std::size_t kHeldBytes = 1u << 20;

  ContinuationLines() = default;
  // `heldBytes`: how many bytes of lines are held in memory before they go to the file.
  explicit ContinuationLines(std::size_t heldBytes);
  ContinuationLines(std::initializer_list<ContinuationLine> lines);
  ContinuationLines(const ContinuationLines& other);
  ContinuationLines(ContinuationLines&& other) noexcept;
  ContinuationLines& operator=(const ContinuationLines& other);
  ContinuationLines& operator=(ContinuationLines&& other) noexcept;
  ~ContinuationLines();

  // Sizes the table that finds a line already queued for `lines` lines in all, so that it does not
  // grow while they are queued (a run reserves for its payments). A queue that outgrows it still
  // takes every line: its table is then made anew, larger, from the lines themselves.
  void reserve(std::size_t lines);
  void push_back(const ContinuationLine& line);
  // Adds the line unless the same line is queued already; whether it was added.
  bool addUnique(const ContinuationLine& line);
  // Keeps only the lines for which `drop` is false, in their order.
  void removeIf(const std::function<bool(const ContinuationLine&)>& drop);
  void clear();

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  ContinuationLine operator[](std::size_t i) const;
  std::vector<ContinuationLine> lines() const;   // every line, in order
  // Whether some lines are in the temporary file (for the tests).
  bool spilled() const { return written_ > 0; }

  class const_iterator {
   public:
    using value_type = ContinuationLine;
    using difference_type = std::ptrdiff_t;
    const_iterator(const ContinuationLines* q, std::size_t i) : q_(q), i_(i) {}
    ContinuationLine operator*() const { return (*q_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    const ContinuationLines* q_;
    std::size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  static constexpr std::size_t kBlockLines = 1024;
  // Where the lines of a block begin: the first line's offset and each line's distance from it.
  struct Block {
    uint64_t base = 0;
    uint32_t from[kBlockLines];
  };

  void append(const ContinuationLine& line, uint64_t hash, bool indexed);
  void insertSlot(uint64_t hash, std::size_t at);
  void rebuildIndex(std::size_t lines);
  void spill();
  void closeFile();
  uint64_t offsetOf(std::size_t i) const { return blocks_[i / kBlockLines]->base + blocks_[i / kBlockLines]->from[i % kBlockLines]; }
  uint64_t endOf(std::size_t i) const { return i + 1 < count_ ? offsetOf(i + 1) : written_ + held_.size(); }
  std::string bytesOf(std::size_t i) const;
  // Calls `each` with every line's bytes in order, the file read in large chunks.
  void scan(const std::function<void(std::size_t, const char*, std::size_t)>& each) const;

  std::size_t heldBytes_ = kHeldBytes;
  std::string held_;              // the lines after those written to the file
  int file_ = -1;                 // the temporary file, or -1
  bool fileFailed_ = false;       // the file could not be made or written: lines stay in memory
  uint64_t written_ = 0;          // bytes in the file
  // Where each line begins (file bytes first, then held bytes), in blocks that never move.
  std::vector<std::unique_ptr<Block>> blocks_;
  std::size_t count_ = 0;
  // Open addressing, at most three quarters full: the high 32 bits of a line's hash and its place
  // + 1; 0 is an empty slot.
  std::vector<uint64_t> slots_;
};

}  // namespace twkap::checks
