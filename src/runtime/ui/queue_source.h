// A browse over an rt::Queue: the list shows the queue in its own order; an order text sorts it.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include "rt/queue.h"
#include "ui/browse.h"

namespace ui {

// A Pos here is just a 1-based place in the queue, so it goes stale once rows are sorted, added or
// removed; identity() lets a row be found again. Rows pass through the one shared buffer, and both
// it and the queue are held by reference and must outlive this object.
template <class Rec>
class QueueSource : public RowSource {
 public:
  QueueSource(rt::Queue<Rec>& q, Rec& buffer) : q_(q), buf_(buffer) {}

  // The locator: puts the typed text into a blank record, found then in the queue's order.
  QueueSource& locator(std::function<void(Rec&, const std::string&)> put) { put_ = std::move(put); return *this; }
  // Rows are found again after a change by this number (the record's own id).
  QueueSource& identity(std::function<int64_t(const Rec&)> id) { id_ = std::move(id); return *this; }
  // The first order given sorts the queue at once; later ones wait for setOrder, which counts from
  // 1.
  QueueSource& order(const std::string& text) {
    orders_.push_back(text);
    if (orders_.size() == 1) setOrder(1);
    return *this;
  }

  void read(const Pos* from, bool forward, bool inclusive, const std::function<bool(const Pos&)>& each) override {
    int64_t n = int64_t(q_.records());
    int64_t i = from ? std::clamp<int64_t>(from->id, 1, n + 1) : (forward ? 1 : n);
    // A start past the end reads backward from the last row, even when exclusive: with 5 rows,
    // place 9 begins at 5, not 4.
    if (from && from->id > n && !forward) i = n;
    else if (from && !inclusive) i += forward ? 1 : -1;
    for (; i >= 1 && i <= n; i += forward ? 1 : -1) {
      // The buffer is filled before keep() and the callback run, so both can look at the row
      // there.
      buf_ = *q_.at(size_t(i));
      if (keep() && !each(Pos{i, {}})) return;
    }
  }
  std::optional<Pos> locate(const std::string& text) override {
    if (!put_ || order_.empty()) return std::nullopt;
    Rec key{};
    put_(key, text);
    // Starts at the key's place in the sort order and moves on past rows that keep() turns down.
    for (auto i = int64_t(q_.position(key, order_)); i <= int64_t(q_.records()); ++i) {
      buf_ = *q_.at(size_t(i));
      if (keep()) return Pos{i, {}};
    }
    return std::nullopt;
  }
  std::optional<Pos> locateRecord() override {
    if (!id_) return std::nullopt;
    int64_t want = id_(buf_);
    for (size_t i = 1; i <= q_.records(); ++i)
      if (id_(*q_.at(i)) == want) return Pos{int64_t(i), {}};
    return std::nullopt;
  }
  bool fetch(const Pos& p) override {
    // A negative place becomes 0, as the unsigned cast would turn it into a huge number.
    const Rec* r = q_.at(size_t(std::max<int64_t>(p.id, 0)));
    if (r) buf_ = *r;
    return r != nullptr;
  }
  int64_t estimate() override { return int64_t(q_.records()); }
  double fraction(const Pos& p) override {
    return q_.records() > 1 ? double(p.id - 1) / double(q_.records() - 1) : 0.0;
  }
  std::optional<Pos> atFraction(double f) override {
    if (q_.empty()) return std::nullopt;
    // Rounds to the nearest row: with 5 rows, 0.5 gives 1 + int(2.5) = 3, and fraction() of 3 is
    // 0.5 again.
    return Pos{1 + int64_t(f * double(q_.records() - 1) + 0.5), {}};
  }
  int orders() const override { return int(orders_.size()); }
  void setOrder(int n) override {
    if (n >= 1 && n <= int(orders_.size())) setOrderText(orders_[size_t(n - 1)]);
  }
  bool setOrderText(const std::string& text) override {
    try {
      // A text that throws here leaves the previous order and the rows as they were.
      order_ = q_.order(text);
    } catch (const std::invalid_argument&) {
      return false;
    }
    // The buffer's contents are held across the sort, so a record being edited there survives it.
    Rec keepBuf = buf_;
    q_.sort(order_);
    buf_ = keepBuf;
    return true;
  }
  bool insert() override {
    if (order_.empty()) q_.add(buf_);
    else q_.add(buf_, order_);
    return true;
  }
  bool update() override {
    // Needs identity(), and the buffer must still carry the stored row's id; otherwise nothing is
    // written and the answer is false.
    auto p = locateRecord();
    return p && q_.put(size_t(p->id), buf_) == 0;
  }
  bool remove() override {
    auto p = locateRecord();
    return p && q_.remove(size_t(p->id)) == 0;
  }

 private:
  rt::Queue<Rec>& q_;
  Rec& buf_;
  rt::SortOrder<Rec> order_;
  std::vector<std::string> orders_;
  std::function<void(Rec&, const std::string&)> put_;
  std::function<int64_t(const Rec&)> id_;
};

}  // namespace ui
