// The aging selection: the format's chosen invoices read a vendor at a time, by vendor name or
// number, or a job's section at a time, and handed over vendor by vendor.
#include "twkap/analysis/aging_rules.h"

#include <algorithm>
#include <memory>
#include <queue>
#include <iterator>
#include <set>
#include <unordered_map>

#include "db/scan.h"
#include "db/view.h"

#include "twkap/analysis/aging_parts.h"
#include "twkap/analysis/aging_reads.h"
#include "twkap/shared/jc_files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/user_field_tests.h"

namespace twkap::analysis {

using parts::rowOf;
using parts::udField;
using parts::up;
using reads::InvoiceRange;
using reads::RawInvoice;
using reads::vendorNames;
using reads::vendorsWithInvoices;

// ---- the selection ---------------------------------------------------------------------------------

bool AgingSelection::multipleJobs(uint32_t invoiceId) const {
  auto it = invoiceJobs.lower_bound({invoiceId, std::string()});
  int n = 0;
  for (; it != invoiceJobs.end() && it->first == invoiceId; ++it) ++n;
  return n >= 2;
}

std::vector<const CheckPayment*> AgingSelection::checksOf(uint32_t invoiceId) const {
  std::vector<const CheckPayment*> out;
  auto it = std::lower_bound(checks.begin(), checks.end(), invoiceId,
                             [](const CheckPayment& c, uint32_t id) { return c.invoiceId < id; });
  for (; it != checks.end() && it->invoiceId == invoiceId; ++it) out.push_back(&*it);
  return out;
}

namespace {

// Reads the format's chosen invoices a vendor at a time and hands each vendor's share over.
class AgingReader {
 public:
  AgingReader(const APLimitsRecord& f, const SelectionContext& c) : f_(f), c_(c), picked_(readPicked(f.LimitID)) {
    if (f.PayStatusOpen || f.PayStatusReady) statuses_ = kOpenPayStatuses;
    if (f.PayStatusPaid) statuses_.push_back("P");
    byPaidDate_ = f.SelectedDates && up(f.DateLimitType.str()) == "P";
    numeric_ = up(f.CostCodeTo.str()) == "N";
    order_ = up(f.InvoicePrintOrder.str());
  }

  void run(const AgingVendorSink& each) {
    if (!f_.SeparateByJob && numeric_) {
      byVendorNumber(each);
      return;
    }
    const bool walked = !numeric_ && f_.SelectedVendors != 2;   // by name, every vendor or a range
    if (!f_.SeparateByJob && walked) {
      byVendorName(each);
      return;
    }
    if (!f_.SeparateByJob) {
      const std::vector<uint32_t> vendorIds = vendorOrder();
      size_t done = 0;
      for (uint32_t id : vendorIds) {
        if (!vendorBlock(id, nullptr, each)) return;
        if (c_.progress) c_.progress(++done, vendorIds.size());
      }
      return;
    }
    // By job: the entries without a job first, a vendor at a time as without jobs; then a section
    // per job in the order of the jobs' ids. The jobs are those of the invoice file's job key (one
    // grouped read of the key; a job none of whose invoices the format chooses gives no section).
    // A file whose invoices all have a job has no entries without one to look for: the walk of every
    // vendor's invoices for them (the whole file read before the first job's page) is left out.
    std::map<std::string, int64_t> jobs;   // each job's invoices on file
    const bool grouped = jobsOnFile(jobs);
    // a section read a vendor at a time, its vendors in report order
    auto walk = [&](const AgingSelection::JobName& name, const std::string& jobId) {
      if (numeric_) return byVendorNumber(each, &name, jobId.c_str());
      if (walked) return byVendorName(each, &name, jobId.c_str());
      for (uint32_t id : vendorOrder())
        if (!vendorBlock(id, &name, each, jobId.c_str())) return false;
      return true;
    };
    const AgingSelection::JobName none;
    if ((!grouped || jobs.count(std::string())) && !walk(none, "")) return;
    if (!grouped) {
      // the store could not group them (reported): the jobs of the chosen invoices, vendor by vendor
      for (uint32_t id : vendorOrder())
        chosenInvoices(id, [&](AgingInvoice& r, std::vector<CheckPayment>&) { jobs.emplace(r.jobId, 0); });
    }
    jobs.erase(std::string());
    for (const auto& [jobId, onFile] : jobs) {
      AgingSelection::JobName name;
      job_.buf.clear();
      job_.buf.JobID = jobId;
      name.found = job_.acc.TryFetch(JCHeaderRecord::KeyJobID) == db::Level::Benign;
      if (name.found) name.name = rt::clip(job_.buf.JobName.str());
      if (size_t(onFile) > c_.walkJobsAbove) {
        if (!walk(name, jobId)) return;
        continue;
      }
      // a job's section: its invoices in the order of their vendors
      AgingSelection section;
      APInvRecord& k = byJob_.keyValues();
      k.JobID = jobId;
      byJob_.start();
      while (byJob_.next(raw_)) {
        if (!wantedStatus(raw_.inv)) continue;
        AgingInvoice r;
        std::vector<CheckPayment> checks;
        if (!take(raw_, r, checks) || r.jobId != jobId) continue;
        section.rows.push_back(std::move(r));
        for (auto& cp : checks) section.checks.push_back(std::move(cp));
      }
      order(section);
      size_t first = 0;
      while (first < section.rows.size()) {
        size_t end = first;
        while (end < section.rows.size() && section.rows[end].vendorId == section.rows[first].vendorId) ++end;
        AgingSelection block;
        block.rows.assign(std::make_move_iterator(section.rows.begin() + long(first)),
                          std::make_move_iterator(section.rows.begin() + long(end)));
        std::set<uint32_t> ids;
        for (const auto& r : block.rows) ids.insert(r.invoiceId);
        for (const auto& cp : section.checks)
          if (ids.count(cp.invoiceId)) block.checks.push_back(cp);
        finish(block, &name);
        if (!each(block)) return;
        first = end;
      }
    }
  }

 private:
  bool wantedStatus(const APInvRecord& i) const {
    const std::string s = up(i.PayStatusFlag.str());
    return std::find(statuses_.begin(), statuses_.end(), s) != statuses_.end();
  }

  const APVendorRecord& vendorOf(uint32_t id) {
    if (vendor_.VendorID == id && vendorRead_) return vendor_;
    if (ascending_ && forward(id)) return vendor_;
    ven_.buf.clear();
    ven_.buf.VendorID = id;
    if (ven_.acc.TryFetch(APVendorRecord::KeyVendorID) != db::Level::Benign) {
      ven_.buf.clear();
      ven_.buf.VendorID = id;
    }
    vendor_ = ven_.buf.rec();
    vendorRead_ = true;
    return vendor_;
  }

  // The vendors in report order: by name (then number) unless the format orders by number.
  std::vector<uint32_t> vendorOrder() {
    if (f_.SelectedVendors == 2) {
      // a picked list: its vendors read by number (those without invoices give no block)
      std::vector<std::pair<std::string, uint32_t>> named;
      for (uint32_t id : picked_.vendors) named.emplace_back(numeric_ ? std::string() : up(vendorOf(id).VendorName.str()), id);
      std::sort(named.begin(), named.end());
      std::vector<uint32_t> ids;
      for (const auto& n : named) ids.push_back(n.second);
      return ids;
    }
    std::vector<uint32_t> ids = vendorsWithInvoices(statuses_, f_, picked_);
    if (numeric_) return ids;
    std::vector<std::pair<std::string, uint32_t>> named;
    named.reserve(ids.size());
    // the names as a vendor record holds them (a vendor not on file: a cleared record's blank name)
    std::unordered_map<uint32_t, std::string> names;
    if (vendorNames(names)) {
      decltype(APVendorRecord::VendorName) name;
      for (uint32_t id : ids) {
        const auto found = names.find(id);
        name = found != names.end() ? found->second : std::string();
        named.emplace_back(up(name.str()), id);
      }
    } else {
      for (uint32_t id : ids) named.emplace_back(up(vendorOf(id).VendorName.str()), id);
    }
    std::sort(named.begin(), named.end());
    for (size_t k = 0; k < named.size(); ++k) ids[k] = named[k].second;
    return ids;
  }

  // The vendors in the report's name order, walked through the vendor file's name key as the report
  // goes, each vendor's invoices read by the status key: the first vendors' blocks need only the
  // first vendors' pages of the file, nothing is read of the vendors ahead. The report orders by the
  // name in capitals, then number; the key by rt::foldKey of the name, then number. The two are the
  // same for a name without accented letters; with one, the key's value (its base letters, then the
  // name) sorts before the name itself, since a base letter sorts before an accented letter's
  // first byte. So every vendor comes off the key no later than its place in the report: a vendor
  // whose place is still ahead waits (its name and number only) until the key has passed it. The
  // invoices of a number no vendor holds on file (the vendor delete refuses a vendor with invoices,
  // so only a damaged file has them) follow the walk, in number order, under a blank name. A vendor
  // range's walk passes over the vendors outside it.
  // Answers false when `each` stopped the report. `name` and `jobId`: a section of a format
  // separated by job (the entries without a job, or a large job's).
  bool byVendorName(const AgingVendorSink& each, const AgingSelection::JobName* name = nullptr,
                    const char* jobId = nullptr) {
    const bool ranged = f_.SelectedVendors == 1;
    using Place = std::pair<std::string, uint32_t>;   // the report's order: name in capitals, number
    std::priority_queue<Place, std::vector<Place>, std::greater<>> waiting;
    std::vector<uint32_t> seen;
    const size_t onFile = size_t(std::max<int64_t>(ven_.acc.Records(), 0));
    size_t done = 0, total = onFile;
    auto block = [&](uint32_t id) {
      ++done;
      const bool go = vendorBlock(id, name, each, jobId);
      if (c_.progress && !jobId) c_.progress(done, std::max(total, done));   // by job: the sections after
      return go;
    };
    auto numbersNotOnFile = [&] {
      std::sort(seen.begin(), seen.end());
      for (uint32_t id : vendorsWithInvoices(statuses_, f_, picked_))
        if (!std::binary_search(seen.begin(), seen.end(), id) && !block(id)) return false;
      return true;
    };
    // A narrow vendor range (a few vendors, and few of those on file) is read by number and ordered
    // here: the walk would pass over many vendors for each of its own.
    std::vector<Place> few;
    if (ranged && fewInRange(std::min<size_t>(2000, onFile / 4), few)) {
      std::sort(few.begin(), few.end());
      total = few.size();
      for (const Place& p : few) {
        seen.push_back(p.second);
        if (!block(p.second)) return false;
      }
      return numbersNotOnFile();
    }
    Local<APVendorRecord> walk("APVendor");
    walk.buf.clear();
    if (walk.acc.Set(APVendorRecord::KeyVendorName) == db::Level::Benign)
      while (walk.acc.TryNext() == db::Level::Benign) {
        const uint32_t id = walk.buf.VendorID;
        if (ranged && (id < f_.VendorFrom || id > f_.VendorTo)) continue;
        seen.push_back(id);
        const std::string vendorName = walk.buf.VendorName.str();
        const Place key{rt::foldKey(vendorName), id};
        Place place{up(vendorName), id};
        if (place <= key) {   // its place is here: those waiting before it first
          while (!waiting.empty() && waiting.top() < place) {
            const uint32_t before = waiting.top().second;
            waiting.pop();
            if (!block(before)) return false;
          }
          vendor_ = walk.buf.rec();
          vendorRead_ = true;
          if (!block(id)) return false;
        } else {
          waiting.push(std::move(place));
        }
        while (!waiting.empty() && waiting.top() <= key) {
          const uint32_t ready = waiting.top().second;
          waiting.pop();
          if (!block(ready)) return false;
        }
      }
    for (; !waiting.empty(); waiting.pop())
      if (!block(waiting.top().second)) return false;
    return numbersNotOnFile();
  }

  // The jobs of the invoice file with their invoices' counts, from one grouped read of its job key
  // (no invoice read); false when the store could not read them so (reported).
  bool jobsOnFile(std::map<std::string, int64_t>& jobs) {
    Local<APInvRecord> inv("APInv");
    inv.buf.clear();
    return inv.acc.GroupSums(APInvRecord::KeyJobID, 0, {"JobID"}, {},
                             [&](const std::vector<std::string>& group, int64_t count, const std::vector<int64_t>&) {
                               jobs[rt::clip(group[0])] += count;
                             }) == db::Level::Benign;
  }

  // The vendors on file of the format's vendor range, names in capitals, read by number: false when
  // it holds more than `most`.
  bool fewInRange(size_t most, std::vector<std::pair<std::string, uint32_t>>& out) {
    Local<APVendorRecord> v("APVendor");
    v.buf.clear();
    v.buf.VendorID = f_.VendorFrom;
    if (v.acc.SetFrom(APVendorRecord::KeyVendorID) != db::Level::Benign) return false;
    while (v.acc.TryNext() == db::Level::Benign && v.buf.VendorID <= f_.VendorTo) {
      if (out.size() == most) return false;
      out.emplace_back(up(v.buf.VendorName.str()), v.buf.VendorID);
    }
    return true;
  }

  // The vendors in number order, read off the statuses' key ranges side by side: each status's
  // invoices lie in vendor order on its key, so a vendor's block is the run of its invoices at the
  // head of each range. Two ranges in all, however many vendors: no search for the vendors first
  // and no range opened per vendor; a vendor range starts at its first number and ends past its
  // last. Gives the blocks vendorBlock gives, in the same order.
  // Answers false when `each` stopped the report. `name` and `jobId`: a section of a format
  // separated by job (the entries without a job, or a large job's).
  bool byVendorNumber(const AgingVendorSink& each, const AgingSelection::JobName* name = nullptr,
                      const char* jobId = nullptr) {
    const bool ranged = f_.SelectedVendors == 1;
    ascending_ = true;
    struct Head {
      std::unique_ptr<InvoiceRange> range;
      RawInvoice raw;
      bool have = false;
    };
    std::vector<Head> heads(statuses_.size());
    for (size_t k = 0; k < statuses_.size(); ++k) {
      Head& h = heads[k];
      h.range = std::make_unique<InvoiceRange>(APInvRecord::KeyPayStatusFlag, 1);
      APInvRecord& from = h.range->keyValues();
      from.PayStatusFlag = statuses_[k];
      if (ranged) from.VendorID = f_.VendorFrom;
      h.range->start(ranged);
      h.have = h.range->next(h.raw) && !(ranged && h.raw.inv.VendorID > f_.VendorTo);
    }
    // The progress counts vendors on file (the vendors with invoices are not counted first).
    const size_t onFile = c_.progress ? size_t(std::max<int64_t>(ven_.acc.Records(), 0)) : 0;
    size_t done = 0;
    for (;;) {
      bool any = false;
      uint32_t vendorId = UINT32_MAX;
      for (const Head& h : heads)
        if (h.have) {
          any = true;
          vendorId = std::min(vendorId, uint32_t(h.raw.inv.VendorID));
        }
      if (!any) return true;
      AgingSelection block;
      for (Head& h : heads)
        for (; h.have && h.raw.inv.VendorID == vendorId;
             h.have = h.range->next(h.raw) && !(ranged && h.raw.inv.VendorID > f_.VendorTo)) {
          AgingInvoice r;
          std::vector<CheckPayment> checks;
          if (!take(h.raw, r, checks)) continue;
          if (jobId && r.jobId != jobId) continue;
          block.rows.push_back(std::move(r));
          for (auto& cp : checks) block.checks.push_back(std::move(cp));
        }
      if (!block.rows.empty()) {
        order(block);
        finish(block, name);
        if (!each(block)) return false;
      }
      ++done;
      if (c_.progress && !jobId) c_.progress(done, std::max(onFile, done));   // by job: the sections after
    }
  }

  // One vendor's chosen invoices (of one job when `jobId` is given) handed to `each`.
  bool vendorBlock(uint32_t vendorId, const AgingSelection::JobName* name, const AgingVendorSink& each,
                   const char* jobId = nullptr) {
    AgingSelection block;
    chosenInvoices(vendorId, [&](AgingInvoice& r, std::vector<CheckPayment>& checks) {
      if (jobId && r.jobId != jobId) return;
      block.rows.push_back(std::move(r));
      for (auto& cp : checks) block.checks.push_back(std::move(cp));
    });
    if (block.rows.empty()) return true;
    order(block);
    finish(block, name);
    return each(block);
  }

  // A vendor's invoices the format reports, status by status in the format's order, each handed to
  // `fn` with its posted payments by check.
  template <class Fn>
  void chosenInvoices(uint32_t vendorId, Fn&& fn) {
    for (const std::string& status : statuses_) {
      APInvRecord& k = byVendor_.keyValues();
      k.PayStatusFlag = status;
      k.VendorID = vendorId;
      byVendor_.start();
      while (byVendor_.next(raw_)) {
        AgingInvoice r;
        std::vector<CheckPayment> checks;
        if (take(raw_, r, checks)) fn(r, checks);
      }
    }
  }

  // The invoice as the format reports it, with its posted payments by check; false when the format
  // leaves it out.
  bool take(const RawInvoice& raw, AgingInvoice& r, std::vector<CheckPayment>& checks) {
    const APInvRecord& i = raw.inv;
    if (f_.SelectedVendors == 2 && !picked_.vendors.count(i.VendorID)) return false;
    const APVendorRecord& v = vendorOf(i.VendorID);
    if (c_.vendorBlocks || c_.inactiveNotVoids) {
      if (f_.DuplicateAmount && v.Active != 1) return false;
      APLimitsRecord withVoids = f_;
      withVoids.PayStatusAsOf = 0;
      if (!invoiceChosen(withVoids, picked_, i, v, c_.today)) return false;
    } else if (!invoiceChosen(f_, picked_, i, v, c_.today)) {
      return false;
    }
    const std::string jobId = rt::clip(i.JobID.str());
    if (!managed(jobId)) return false;
    r = rowOf(i, v);
    bool paidInRange = false;
    for (const APInvPmtRecord& p : raw.pays) {
      if (p.Posted != 1) continue;   // a payment selected but not yet posted
      if (byPaidDate_ && (p.PaidDate < f_.DateFrom || p.PaidDate > f_.DateTo)) continue;
      paidInRange = true;
      r.apipAmount += cents(p.AmountPaid);
      r.apipRetention += cents(p.RetentionPaid);
      r.apipDiscount += cents(p.DiscountTaken);
      if (c_.vendorBlocks) continue;
      const std::string checkNo = rt::clip(p.CheckNo.str());
      auto it = std::find_if(checks.begin(), checks.end(), [&](const CheckPayment& cp) { return cp.checkNo == checkNo; });
      if (it == checks.end()) {
        CheckPayment cp;
        cp.invoiceId = r.invoiceId;
        cp.checkNo = checkNo;
        cp.date = p.PaidDate;
        cp.fp = p.FPPosted;
        checks.push_back(cp);
        it = checks.end() - 1;
      }
      it->retention += cents(p.RetentionPaid);
      it->discount += cents(p.DiscountTaken);
      it->amount += cents(p.AmountPaid) + (f_.SelectedCostCodes ? 0 : cents(p.DiscountTaken));
    }
    if (byPaidDate_ && !paidInRange) return false;
    if (!byPaidDate_) r.discountTaken = r.apipDiscount;
    if (c_.jobTests && !jobPasses(r.jobId)) return false;
    if (c_.vendorTests && !passesUserFieldTests(picked_.vendorTests, [&](int n) { return udField(v, n); })) return false;
    return true;
  }

  bool jobPasses(const std::string& jobId) {
    job_.buf.clear();
    job_.buf.JobID = jobId;
    if (jobId.empty() || job_.acc.TryFetch(JCHeaderRecord::KeyJobID) != db::Level::Benign) job_.buf.clear();
    return passesUserFieldTests(picked_.jobTests, [&](int n) { return udField(job_.buf, n); });
  }

  bool managed(const std::string& jobId) {
    if (!c_.jobManager || jobId.empty()) return true;
    mgr_.buf.clear();
    mgr_.buf.JobID = jobId;
    mgr_.buf.EmployeeID = c_.jobManager;
    return mgr_.acc.TryFetch(JCManagerRecord::KeyJobEmployee) == db::Level::Benign;
  }

  // Report order of the rows (and of the payments: by invoice, then check date).
  void order(AgingSelection& s) const {
    std::stable_sort(s.checks.begin(), s.checks.end(), [](const CheckPayment& a, const CheckPayment& b) {
      return a.invoiceId != b.invoiceId ? a.invoiceId < b.invoiceId : a.date < b.date;
    });
    std::stable_sort(s.rows.begin(), s.rows.end(), [&](const AgingInvoice& a, const AgingInvoice& b) {
      if (!numeric_ && a.sortName != b.sortName) return a.sortName < b.sortName;
      if (a.vendorId != b.vendorId) return a.vendorId < b.vendorId;
      if (order_ == "N" && a.invoiceNo != b.invoiceNo) return a.invoiceNo < b.invoiceNo;
      if (order_ == "E" && a.invoiceDate != b.invoiceDate) return a.invoiceDate < b.invoiceDate;
      if (order_ == "D" && a.invoiceDate != b.invoiceDate) return a.invoiceDate > b.invoiceDate;
      return a.invoiceId < b.invoiceId;
    });
  }

  // The section's job and the jobs of the block's invoice lines (not read for the vendor blocks).
  void finish(AgingSelection& s, const AgingSelection::JobName* name) {
    if (name && f_.SeparateByJob && !s.rows.empty()) s.jobNames.emplace(s.rows.front().jobId, *name);
    if (c_.vendorBlocks) return;
    // only the lines' jobs leave the store
    static const std::vector<std::string> kJob{"JobID"};
    for (const auto& r : s.rows) {
      det_.buf.clear();
      det_.buf.InvoiceID = r.invoiceId;
      db::ScanFields(det_.acc, APDetailRecord::KeyInvoiceID, 1, kJob, [&] {
        const std::string j = rt::clip(det_.buf.JobID.str());
        if (!j.empty()) s.invoiceJobs.insert({r.invoiceId, j});
        return true;
      });
    }
  }

  const APLimitsRecord& f_;
  const SelectionContext& c_;
  const PickedLists picked_;
  std::vector<std::string> statuses_;
  bool byPaidDate_ = false, numeric_ = false;
  std::string order_;
  InvoiceRange byVendor_{APInvRecord::KeyPayStatusFlag, 2};
  InvoiceRange byJob_{APInvRecord::KeyJobID, 1};
  RawInvoice raw_;
  Local<APVendorRecord> ven_{"APVendor"};
  APVendorRecord vendor_;
  bool vendorRead_ = false;
  // By vendor number the vendors are asked for in ascending order: they are read forward through
  // the vendor file (a few rows at a time), not each by a read of its own, unless the next one is
  // far ahead (then the read starts again at it).
  bool ascending_ = false, scanning_ = false;
  bool forward(uint32_t id) {
    constexpr int kAhead = 16;
    bool have = scanning_ && vendorAt_ <= id;
    for (int n = 0; have && ven_.buf.VendorID < id; ++n) {
      if (n == kAhead) {
        have = false;
        break;
      }
      have = ven_.acc.TryNext() == db::Level::Benign;
    }
    if (!have) {
      ven_.buf.clear();
      ven_.buf.VendorID = id;
      scanning_ = ven_.acc.SetFrom(APVendorRecord::KeyVendorID) == db::Level::Benign &&
                  ven_.acc.TryNext() == db::Level::Benign;
      if (!scanning_) return false;
    }
    vendorAt_ = ven_.buf.VendorID;
    if (ven_.buf.VendorID != id) {   // not on file: read as before (a cleared vendor), the read begun again
      scanning_ = false;
      return false;
    }
    vendor_ = ven_.buf.rec();
    vendorRead_ = true;
    return true;
  }
  uint32_t vendorAt_ = 0;
  Local<APDetailRecord> det_{"APDetail"};
  Local<JCManagerRecord> mgr_{"JCManager"};
  Local<JCHeaderRecord> job_{"JCHeader"};
};

}  // namespace

void streamAging(const APLimitsRecord& f, const SelectionContext& c, const AgingVendorSink& each) {
  // one moment of the payables for the whole report, its many short reads made in one go
  db::ReadTogether together;
  AgingReader(f, c).run(each);
}

AgingSelection selectAging(const APLimitsRecord& f, const SelectionContext& c) {
  AgingSelection s;
  streamAging(f, c, [&](AgingSelection& block) {
    for (auto& r : block.rows) s.rows.push_back(std::move(r));
    for (auto& cp : block.checks) s.checks.push_back(std::move(cp));
    s.invoiceJobs.merge(block.invoiceJobs);
    s.jobNames.merge(block.jobNames);
    return true;
  });
  // every invoice's payments together, for checksOf
  std::stable_sort(s.checks.begin(), s.checks.end(),
                   [](const CheckPayment& a, const CheckPayment& b) { return a.invoiceId < b.invoiceId; });
  return s;
}

}  // namespace twkap::analysis
