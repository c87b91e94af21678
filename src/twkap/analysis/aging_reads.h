// The invoice file's reads the aging selection is made of: an invoice with its payments, a key
// range of them read in one go, and the vendors with invoices and the vendors' names read off their
// keys.  Used only by the analysis rules' own files.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/view.h"

#include "twkap/analysis/aging_rules.h"
#include "twkap/shared/record_work.h"

namespace twkap::analysis::reads {

// An invoice as read, with its payments.
struct RawInvoice {
  APInvRecord inv;
  std::vector<APInvPmtRecord> pays;
};

// The invoices of one key range of APInv, each with its payments, joined by the store in one read
// (no query per invoice).  The range is set again for every vendor or job without preparing anew.
class InvoiceRange {
 public:
  InvoiceRange(db::Key key, int leading) : view_(inv_.acc) {
    view_.join(pmt_.acc, APInvPmtRecord::KeyInvoiceID, {"InvoiceID"});
    view_.order(key);
    view_.range(key, leading);
    view_.batch(1024);   // a status range is read in few batches (each batch sorts the rest of the range)
    opened_ = view_.Open() == db::Level::Benign;
  }
  APInvRecord& keyValues() {
    inv_.buf.clear();
    return inv_.buf;
  }
  // From the values set in keyValues(): the range's start, or (`from`) the first row at or after
  // the values of the whole key.
  void start(bool from = false) {
    have_ = opened_ && (from ? view_.SetFrom() : view_.Set()) == db::Level::Benign && view_.Next() == db::Level::Benign;
  }
  bool next(RawInvoice& out) {
    if (!have_) return false;
    out.inv = inv_.buf.rec();
    out.pays.clear();
    const int64_t row = inv_.buf.rowId();
    do {
      if (pmt_.buf.rowId() != 0) out.pays.push_back(pmt_.buf.rec());
      have_ = view_.Next() == db::Level::Benign;
    } while (have_ && inv_.buf.rowId() == row);
    return true;
  }

 private:
  Local<APInvRecord> inv_{"APInv"};
  Local<APInvPmtRecord> pmt_{"APInvPmt"};
  db::View view_;
  bool opened_ = false, have_ = false;
};

// The vendors with invoices of the given pay statuses: one grouped read of the status key per status
// (the vendors' ids off the key, no invoice read).
std::vector<uint32_t> vendorsWithInvoices(const std::vector<std::string>& statuses, const APLimitsRecord& f,
                                          const PickedLists& picked);

// The names of the vendors on file by id, in one grouped read of the vendor file (none read whole);
// false when the store could not read them so (reported).
bool vendorNames(std::unordered_map<uint32_t, std::string>& names);

}  // namespace twkap::analysis::reads
