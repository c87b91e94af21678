// The rows of an import's preview, held compactly: each row is encoded into bytes (texts with
// their lengths, numbers as mantissa and scale), the first megabyte of them in memory and the rest
// on a private temporary file (removed as it is made), with only where each row begins and whether
// it was refused kept in memory. A file of 100,000 invoices previews in a few megabytes.
//
// Rows are read back by their position, decoded afresh each time; copies of a preview share the
// bytes already written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/decimal.h"

namespace twkap::import_export {

// The bytes of rows, appended and read back by where they begin.
class RowSpool {
 public:
  RowSpool();
  ~RowSpool();
  RowSpool(const RowSpool&) = delete;
  RowSpool& operator=(const RowSpool&) = delete;
  // Appends the bytes; answers where they begin. Throws std::runtime_error when the temporary
  // file cannot be written.
  uint64_t append(std::string_view bytes);
  // The `n` bytes at `at`.
  std::string read(uint64_t at, std::size_t n) const;
  uint64_t size() const { return size_; }

 private:
  void spill();
  std::string memory_;          // the bytes not on file yet (at most kInMemory)
  uint64_t onFile_ = 0;         // the bytes on file: those before memory_
  uint64_t size_ = 0;
  std::FILE* file_ = nullptr;
  // what was read last from the file: rows read in order come from it
  mutable std::string window_;
  mutable uint64_t windowAt_ = 0;
};

// Writing and reading the encoded fields of a row.
struct RowWriter {
  std::string bytes;
  void number(uint64_t v);
  void signedNumber(int64_t v);
  void text(std::string_view s);
  void decimal(const rt::Decimal& d);
};
struct RowReader {
  std::string_view bytes;
  std::size_t at = 0;
  uint64_t number();
  int64_t signedNumber();
  std::string text();
  rt::Decimal decimal();
};

// Rows of type Row, with `encode(const Row&, RowWriter&)` and `decode(RowReader&, Row&)` found for
// it; `refused` and `line` are held beside the bytes so that they can be read and set cheaply.
template <class Row>
class PreviewRows {
 public:
  PreviewRows() : spool_(std::make_shared<RowSpool>()) {}

  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  void clear() {
    spool_ = std::make_shared<RowSpool>();
    starts_.clear();
    lengths_.clear();
    lines_.clear();
    refused_.clear();
  }
  void push_back(const Row& r) {
    RowWriter w;
    encode(r, w);
    starts_.push_back(spool_->append(w.bytes));
    lengths_.push_back(uint32_t(w.bytes.size()));
    lines_.push_back(r.line);
    refused_.push_back(r.refused);
  }
  Row operator[](std::size_t i) const {
    Row r;
    const std::string bytes = spool_->read(starts_[i], lengths_[i]);
    RowReader in{bytes};
    decode(in, r);
    r.line = lines_[i];
    r.refused = refused_[i];
    return r;
  }
  uint32_t line(std::size_t i) const { return lines_[i]; }
  bool refused(std::size_t i) const { return refused_[i]; }
  void setRefused(std::size_t i) { refused_[i] = true; }

  class const_iterator {
   public:
    const_iterator(const PreviewRows* rows, std::size_t i) : rows_(rows), i_(i) {}
    Row operator*() const { return (*rows_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

   private:
    const PreviewRows* rows_;
    std::size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  std::shared_ptr<RowSpool> spool_;
  std::vector<uint64_t> starts_;
  std::vector<uint32_t> lengths_, lines_;
  std::vector<bool> refused_;
};

}  // namespace twkap::import_export
