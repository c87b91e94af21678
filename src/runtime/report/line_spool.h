// The lines of a long report's export, kept on a private temporary file past a few megabytes so
// that a report of a million lines does not hold them all while it prints.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace report {

class LineSpool {
public:
  LineSpool() = default;
  ~LineSpool();  // deletes the file
  LineSpool(const LineSpool&) = delete;
  LineSpool& operator=(const LineSpool&) = delete;

  void push_back(const std::string& line);
  // `n` copies of a line.
  void append(std::size_t n, const std::string& line);
  template <class It>
  void append(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Every line, in order. Throws std::runtime_error when the file cannot be read back.
  void forEach(const std::function<void(const std::string&)>& each) const;
  std::vector<std::string> lines() const;
  void clear();

private:
  void spill() const;
  // the lines not on the file yet: each a 4-byte length, then its bytes
  mutable std::string held_;
  mutable std::FILE* file_ = nullptr;
  mutable std::string path_;
  std::size_t count_ = 0;
};

}  // namespace report
