// A browse over a view of the record store: pages are read from the view's own position, so a
// file of any size is browsed without holding it.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/view.h"
#include "ui/browse.h"

namespace ui {

class ViewSource : public RowSource {
 public:
  // primary: the file manager of the view's primary file (its buffer holds the rows read)
  // The view is read a list's page at a time (64 rows a batch at least).
  ViewSource(db::View& view, db::AccessBase& primary) : view_(view), primary_(primary) { view_.batch(64); }

  // An order: "UPPER(APV:VendorName)", "-API:InvoiceDate" ...; the first is used at opening.
  ViewSource& order(std::vector<std::string> fields);
  // The locator: puts the typed text into the buffer (the first field of the order, the others
  // cleared), so that the view can start at or after it.
  ViewSource& locator(std::function<void(const std::string&)> put) { put_ = std::move(put); return *this; }
  // Puts the range's values into the buffer before every read from the start and every locate, so
  // that a ranged view always covers what it is meant to (the record a child list belongs to).
  ViewSource& prime(std::function<void()> fn) { prime_ = std::move(fn); return *this; }

  void read(const Pos* from, bool forward, bool inclusive, const std::function<bool(const Pos&)>& each) override;
  std::optional<Pos> locate(const std::string& text) override;
  std::optional<Pos> locateRecord() override;
  bool fetch(const Pos& p) override;
  ShownRecord keepShown() override;
  bool placeShown(const Pos& p, const ShownRecord& shown) override;
  int64_t estimate() override;
  // Where a row stands, for the scroll bar: counted while paging from an end, estimated from the
  // value of the order's first field between the first and the last row's where a row was reached
  // by a locator, else the ratio last known.
  double fraction(const Pos& p) override;
  std::optional<Pos> atFraction(double f) override;
  int orders() const override { return int(orders_.size()); }
  void setOrder(int n) override;
  bool setOrderText(const std::string& text) override;
  bool insert() override;
  bool update() override;
  bool reload() override;
  bool remove() override;
  void reset() override;

 private:
  struct Place { db::ViewPosition at; double rank = -1; };
  Pos remember(double rank);
  void bounds();               // the order values of the first and the last row (once per order)
  double keyRank();            // the buffer's row's rank estimated from its order value; -1 unknown
  bool keyValue(double& v, std::string* text = nullptr) const;
  bool putKeyValue(double v);
  const db::FieldDef* orderField() const;  // the order's first field, when it is the primary file's
  std::vector<std::string> current_;  // fields of the order in use
  int64_t records_ = -1;
  bool boundsKnown_ = false, bounded_ = false;
  double lo_ = 0, hi_ = 0;
  std::string prefix_;         // what the first and the last row's texts have in common
  size_t skip_ = 0;
  double lastRank_ = 0;
  db::View& view_;
  db::AccessBase& primary_;
  std::vector<std::vector<std::string>> orders_;
  std::function<void(const std::string&)> put_;
  std::function<void()> prime_;
  // the view's places of the rows handed out lately (a browse keeps only a page of them)
  std::unordered_map<int64_t, Place> places_;
  std::deque<int64_t> recent_;
  bool opened_ = false;
};

}  // namespace ui
