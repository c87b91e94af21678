#include "ui/view_source.h"

#include <stdexcept>

namespace ui {

namespace {
constexpr size_t kPlaces = 4096;
}

ViewSource& ViewSource::order(std::vector<std::string> fields) {
  orders_.push_back(std::move(fields));
  if (orders_.size() == 1) setOrder(1);
  return *this;
}

void ViewSource::setOrder(int n) {
  if (n < 1 || n > int(orders_.size())) return;
  view_.orderBy(orders_[size_t(n - 1)]);
  opened_ = view_.Open() == db::Level::Benign;
  reset();
}

bool ViewSource::setOrderText(const std::string& text) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find(',', i);
    if (j == std::string::npos) j = text.size();
    std::string f = text.substr(i, j - i);
    while (!f.empty() && f.front() == ' ') f.erase(0, 1);
    while (!f.empty() && f.back() == ' ') f.pop_back();
    if (!f.empty()) fields.push_back(f);
    i = j + 1;
  }
  if (fields.empty()) return false;
  try {
    view_.orderBy(fields);
    opened_ = view_.Open() == db::Level::Benign;
  } catch (const std::exception&) {
    // an order naming fields the view does not hold: back to the first order
    if (!orders_.empty()) setOrder(1);
    return false;
  }
  reset();
  return opened_;
}

void ViewSource::reset() {
  places_.clear();
  recent_.clear();
}

Pos ViewSource::remember() {
  int64_t id = primary_.position().rowId;
  if (!places_.count(id)) {
    recent_.push_back(id);
    if (recent_.size() > kPlaces) {
      places_.erase(recent_.front());
      recent_.pop_front();
    }
  }
  places_[id] = view_.position();
  return Pos{id, {}};
}

void ViewSource::read(const Pos* from, bool forward, bool inclusive, const std::function<bool(const Pos&)>& each) {
  if (!opened_) opened_ = view_.Open() == db::Level::Benign;
  if (!opened_) return;
  if (!from) {
    view_.Set();
  } else if (auto it = places_.find(from->id); it != places_.end()) {
    if (inclusive && fetch(*from) && keep() && !each(*from)) return;
    view_.setPosition(it->second);
  } else {
    // a row this source has not handed out: start from its values
    if (!fetch(*from)) {
      view_.Set();
    } else {
      view_.SetFrom();
      if (!forward) {
        // the view reads backwards from the first row at or after the values: step over them
        while (view_.Next() == db::Level::Benign && primary_.position().rowId != from->id) {
        }
        remember();
        if (inclusive && keep() && !each(*from)) return;
        view_.setPosition(places_[from->id]);
      } else if (!inclusive) {
        while (view_.Next() == db::Level::Benign)
          if (primary_.position().rowId == from->id) break;
      }
    }
  }
  while ((forward ? view_.Next() : view_.Previous()) == db::Level::Benign) {
    if (!keep()) continue;
    if (!each(remember())) return;
  }
}

std::optional<Pos> ViewSource::locate(const std::string& text) {
  if (!put_) return std::nullopt;
  if (!opened_) opened_ = view_.Open() == db::Level::Benign;
  put_(text);
  view_.SetFrom();
  while (view_.Next() == db::Level::Benign)
    if (keep()) return remember();
  return std::nullopt;
}

std::optional<Pos> ViewSource::locateRecord() {
  int64_t want = primary_.position().rowId;
  if (!want) return std::nullopt;
  if (!opened_) opened_ = view_.Open() == db::Level::Benign;
  view_.SetFrom();
  // twins of the same order values come one after the other
  for (int n = 0; n < 1000 && view_.Next() == db::Level::Benign; ++n)
    if (primary_.position().rowId == want) return remember();
  return std::nullopt;
}

bool ViewSource::fetch(const Pos& p) {
  return p.id > 0 && primary_.Reget(db::Position{p.id}) == db::Level::Benign;
}

int64_t ViewSource::estimate() {
  long n = view_.Records();
  return n < 0 ? 0 : n;
}

bool ViewSource::insert() { return primary_.Insert() == db::Level::Benign; }
bool ViewSource::update() { return primary_.Update() == db::Level::Benign; }
bool ViewSource::remove() { return primary_.Delete() == db::Level::Benign; }

}  // namespace ui
