// Record helpers of the module's test companies: a fixture derives from Records to write a record,
// read a whole file, change a record or count a file's records in a line.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "db/file.h"

namespace twk_test {

struct Records {
  // Inserts `rec` as a new row of `file`.
  template <class R>
  static void put(const char* file, const R& rec) {
    db::Buffer<R> b(file);
    db::Access<R> a(b);
    a.Open();
    b = rec;
    b.forgetRow();
    ASSERT_EQ(a.Insert(), db::Level::Benign) << file << ": " << db::errorText();
  }
  // Every record of `file`, in its stored order.
  template <class R>
  static std::vector<R> all(const char* file) {
    db::Buffer<R> b(file);
    db::Access<R> a(b);
    std::vector<R> out;
    a.Open();
    a.SetFile();
    while (a.TryNext() == db::Level::Benign) out.push_back(b.rec());
    return out;
  }
  // Changes the first record of `file` that `pick` accepts.
  template <class R>
  static void change(const char* file, const std::function<bool(const R&)>& pick, const std::function<void(R&)>& edit) {
    db::Buffer<R> b(file);
    db::Access<R> a(b);
    a.SetFile();
    while (a.TryNext() == db::Level::Benign)
      if (pick(b.rec())) {
        edit(b);
        ASSERT_EQ(a.Update(), db::Level::Benign) << file;
        return;
      }
    ADD_FAILURE() << "nothing to change in " << file;
  }
};

}  // namespace twk_test
