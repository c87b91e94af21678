// The working pieces the invoice-batch rules share between their files: record work through
// buffers of their own, key ranges read whole, copies under new numbers, and the batch's invoices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"

namespace twkap::invoices::batch_work {

inline std::string clip(const std::string& s) { return rt::clip(s); }
inline std::string me() { return clip(UserID.str()); }
inline std::string errorTail(const char* tail) { return clip(db::errorText()) + tail; }
inline bool ok(db::Level l) { return l == db::Level::Benign; }

// Record work on a file through a buffer of its own, so that no window's buffer is disturbed.
template <class R>
struct Rec {
  db::Buffer<R> b;
  db::Access<R> a{b};
  explicit Rec(const char* file) : b(file) { a.Open(); }
};

// Every record of a key range (the buffer primed by `prime`), all read before any is changed.
template <class R, class F>
std::vector<R> rangeOf(Rec<R>& r, const db::Key& key, int leading, F prime) {
  r.b.clear();
  prime(r.b);
  r.a.SetRange(key, leading);
  std::vector<R> out;
  while (ok(r.a.TryNext())) out.push_back(r.b);
  return out;
}

// A copy of a record under a new number of its file's auto-numbering, then changed by `change`;
// false after the file error is shown.
template <class R, class F>
bool insertCopy(Prompts& prompts, Rec<R>& r, const R& source, uint32_t R::*id, const std::string& file, F change) {
  r.b.clear();
  static_cast<R&>(r.b) = source;
  r.b.forgetRow();
  r.b.*id = 0;
  if (!ok(r.a.TryPrimeAutoInc())) {
    prompts.tell(clip(db::errorText()) + " Autoincrementing " + file, "Error");
    return false;
  }
  change(r.b);
  if (!ok(r.a.TryInsert())) {
    prompts.tell(clip(db::errorText()) + " Inserting " + file, "Error");
    return false;
  }
  return true;
}

// Deletes the records of the given ids through their unique key; false after the file error
// (followed by `tail`) is shown.
template <class R>
bool deleteEach(Prompts& prompts, Rec<R>& r, const std::vector<uint32_t>& ids, uint32_t R::*id, const db::Key& key,
                const char* tail) {
  for (uint32_t each : ids) {
    r.b.clear();
    r.b.*id = each;
    if (ok(r.a.TryFetch(key)) && !ok(r.a.TryDelete())) {
      prompts.tell(errorTail(tail), "Error");
      return false;
    }
  }
  return true;
}

inline std::string inUseText(const std::string& user) {
  return "This invoice batch is flagged as being in use |by user " + user + ".  If you suspect that user " + user +
         "|" + "is not currently using the batch, please check.|" +
         "If you are certain there are no other users entering |" + "or posting in this batch, you may select Proceed.";
}

inline std::string mdy(int32_t d) { return d ? rt::Picture("@d01").format(static_cast<long long>(d)) : std::string(); }

// Every invoice of a batch, in invoice order, through the batch key (never the whole file).
template <class F>
void eachInvoice(Rec<APInvBRecord>& r, uint16_t batchId, F f) {
  std::vector<uint32_t> ids;
  r.b.clear();
  r.b.BatchNo = batchNo(batchId);
  r.a.SetRange(APInvBRecord::KeyBatchNo, 1);
  while (ok(r.a.TryNext())) ids.push_back(r.b.InvoiceID);
  for (uint32_t id : ids) {
    r.b.clear();
    r.b.InvoiceID = id;
    if (ok(r.a.TryFetch(APInvBRecord::KeyInvoiceID)) && !f()) return;
  }
}

}  // namespace twkap::invoices::batch_work
