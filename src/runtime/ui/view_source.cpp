#include "ui/view_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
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
  current_ = orders_[size_t(n - 1)];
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
    current_ = fields;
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
  records_ = -1;
  boundsKnown_ = false;
}

Pos ViewSource::remember(double rank) {
  int64_t id = primary_.position().rowId;
  if (!places_.count(id)) {
    recent_.push_back(id);
    if (recent_.size() > kPlaces) {
      places_.erase(recent_.front());
      recent_.pop_front();
    }
  }
  places_[id] = Place{view_.position(), rank};
  return Pos{id, {}};
}

static std::string upperText(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The value of the order's first field in the buffer, as a number that keeps the order: numbers as
// they are, texts by six characters after what the first and the last row have in common.
const db::FieldDef* ViewSource::orderField() const {
  if (current_.empty()) return nullptr;
  std::string f = upperText(current_.front());
  while (!f.empty() && (f.front() == '+' || f.front() == '-' || f.front() == ' ')) f.erase(0, 1);
  if (f.rfind("UPPER(", 0) == 0 && f.back() == ')') f = f.substr(6, f.size() - 7);
  size_t colon = f.find(':');
  const db::FileDef& def = primary_.def();
  if (colon != std::string::npos && f.substr(0, colon) != upperText(def.prefix)) return nullptr;  // a joined file's
  f = f.substr(colon == std::string::npos ? 0 : colon + 1);
  for (auto& d : def.fields)
    if (upperText(d.name) == f) return &d;
  return nullptr;
}

bool ViewSource::keyValue(double& v, std::string* text) const {
  const db::FieldDef* fd = orderField();
  if (!fd) return false;
  const auto* p = static_cast<const uint8_t*>(primary_.buffer().record()) + fd->offset;
  auto as = [p](auto t) { std::memcpy(&t, p, sizeof t); return double(t); };
  switch (fd->kind) {
    case db::Kind::Byte: v = as(uint8_t()); return true;
    case db::Kind::Short: v = as(int16_t()); return true;
    case db::Kind::UShort: v = as(uint16_t()); return true;
    case db::Kind::Long: case db::Kind::Date: case db::Kind::Time: v = as(int32_t()); return true;
    case db::Kind::ULong: v = as(uint32_t()); return true;
    case db::Kind::Real: v = as(double()); return true;
    case db::Kind::Decimal: if (!fd->getDec) return false; v = double(fd->getDec(p)); return true;
    case db::Kind::String: {
      if (!fd->getText) return false;
      std::string t = upperText(std::string(fd->getText(p)));
      v = 0;
      for (size_t i = skip_; i < skip_ + 6; ++i) v = v * 256 + (i < t.size() ? static_cast<unsigned char>(t[i]) : 0);
      if (text) *text = std::move(t);
      return true;
    }
    default: return false;
  }
}

void ViewSource::bounds() {
  // an order led by a joined file's field or a computed one has no value here to rank rows by
  if (!boundsKnown_ && !orderField()) {
    estimate();   // counted now: counting starts a ranged view afresh
    boundsKnown_ = true;
    bounded_ = false;
    return;
  }
  if (!boundsKnown_ && estimate() > 1) {
    // the first and the last row's values; the buffer and the view's place are put back after
    const db::FileDef& def = primary_.def();
    void* saved = def.ops.create();
    def.ops.copy(saved, primary_.buffer().record());
    int64_t row = primary_.buffer().rowId(), rev = primary_.buffer().revision();
    boundsKnown_ = true;
    skip_ = 0;
    std::string first, last;
    bounded_ = view_.Set() == db::Level::Benign && view_.Next() == db::Level::Benign && keyValue(lo_, &first) &&
               view_.Set() == db::Level::Benign && view_.Previous() == db::Level::Benign && keyValue(hi_, &last);
    if (bounded_ && !first.empty()) {  // texts: count from where the first and the last row differ
      while (skip_ < first.size() && skip_ < last.size() && first[skip_] == last[skip_]) ++skip_;
      prefix_ = first.substr(0, skip_);
      keyValue(hi_);  // the buffer holds the last row
      view_.Set();
      view_.Next();
      keyValue(lo_);
    }
    def.ops.copy(primary_.buffer().record(), saved);
    primary_.buffer().setRow(row, rev);
    def.ops.destroy(saved);
  }
}

double ViewSource::keyRank() {
  int64_t n = estimate();
  double v = 0;
  if (n < 2 || !boundsKnown_ || !bounded_ || hi_ == lo_ || !keyValue(v)) return -1;
  return std::clamp((v - lo_) / (hi_ - lo_), 0.0, 1.0) * double(n - 1);
}

// The inverse of keyValue: a new record in the buffer whose order field holds the value.
bool ViewSource::putKeyValue(double v) {
  const db::FieldDef* fd = orderField();
  if (!fd) return false;
  auto* p = static_cast<uint8_t*>(primary_.buffer().record()) + fd->offset;
  auto put = [p](auto t) { std::memcpy(p, &t, sizeof t); };
  const double r = std::round(v);
  switch (fd->kind) {
    case db::Kind::Byte: put(uint8_t(r)); return true;
    case db::Kind::Short: put(int16_t(r)); return true;
    case db::Kind::UShort: put(uint16_t(r)); return true;
    case db::Kind::Long: case db::Kind::Date: case db::Kind::Time: put(int32_t(r)); return true;
    case db::Kind::ULong: put(uint32_t(r)); return true;
    case db::Kind::Real: put(v); return true;
    case db::Kind::Decimal: if (!fd->setDec) return false; fd->setDec(p, __int128(r)); return true;
    case db::Kind::String: {
      if (!fd->setText) return false;
      std::string t = prefix_;
      char bytes[6];
      double rest = std::floor(std::max(0.0, v));
      for (int i = 5; i >= 0; --i) {
        bytes[i] = char(static_cast<unsigned char>(std::fmod(rest, 256.0)));
        rest = std::floor(rest / 256.0);
      }
      // The value between two keys is made of whole characters only (a store on a server takes
      // nothing but valid UTF-8): it stops before the first byte that is not plain ASCII.
      for (char b : bytes) {
        if (b == 0 || static_cast<unsigned char>(b) >= 0x80) break;
        t += b;
      }
      fd->setText(p, t);
      return true;
    }
    default: return false;
  }
}

// The row at a place of the scroll bar (the thumb dragged): the ends exactly, between them the
// first row at or after the value that stands there between the first and the last row's.
std::optional<Pos> ViewSource::atFraction(double f) {
  if (!opened_) opened_ = view_.Open() == db::Level::Benign;
  if (!opened_) return std::nullopt;
  bounds();
  const int64_t n = estimate();
  if (n < 1) return std::nullopt;
  auto end = [&](bool first) -> std::optional<Pos> {
    view_.Set();
    while ((first ? view_.Next() : view_.Previous()) == db::Level::Benign)
      if (keep()) return remember(first ? 0.0 : double(n - 1));
    return std::nullopt;
  };
  if (f <= 0 || n < 2) return end(true);
  if (f >= 1) return end(false);
  if (!bounded_ || hi_ == lo_ || !putKeyValue(lo_ + f * (hi_ - lo_))) return std::nullopt;
  view_.SetFrom();
  while (view_.Next() == db::Level::Benign)
    if (keep()) return remember(f * double(n - 1));  // the thumb stays where it was let go
  return end(false);
}

double ViewSource::fraction(const Pos& p) {
  int64_t n = estimate();
  auto it = places_.find(p.id);
  if (it != places_.end() && it->second.rank >= 0) lastRank_ = it->second.rank;
  return n > 1 ? std::clamp(lastRank_ / double(n - 1), 0.0, 1.0) : 0.0;
}

void ViewSource::read(const Pos* from, bool forward, bool inclusive, const std::function<bool(const Pos&)>& each) {
  if (!from && prime_) prime_();
  if (!opened_) opened_ = view_.Open() == db::Level::Benign;
  if (!opened_) return;
  bounds();
  // the rank of the row before the first one read, counted on from an end or from a known row;
  // -2: not known
  double rank = forward ? -1 : double(estimate());
  if (!from) {
    view_.Set();
  } else if (auto it = places_.find(from->id); it != places_.end()) {
    rank = it->second.rank >= 0 ? it->second.rank : -2;
    if (inclusive && fetch(*from) && keep() && !each(*from)) return;
    view_.setPosition(it->second.at);
  } else {
    // a row this source has not handed out: start from its values
    if (!fetch(*from)) {
      view_.Set();
    } else {
      const double est = keyRank();
      view_.SetFromRecord();
      if (!forward) {
        // the view reads backwards from the first row at or after the values: step over them
        while (view_.Next() == db::Level::Benign && primary_.position().rowId != from->id) {
        }
        rank = est >= 0 ? est : -2;
        remember(est);
        if (inclusive && keep() && !each(*from)) return;
        view_.setPosition(places_[from->id].at);
      } else {
        rank = est < 0 ? -2 : inclusive ? est - 1 : est;
        if (!inclusive)
          while (view_.Next() == db::Level::Benign)
            if (primary_.position().rowId == from->id) break;
      }
    }
  }
  while ((forward ? view_.Next() : view_.Previous()) == db::Level::Benign) {
    if (rank >= -1) rank += forward ? 1 : -1;
    if (!keep()) continue;
    if (!each(remember(rank >= 0 ? rank : -1))) return;
  }
}

std::optional<Pos> ViewSource::locate(const std::string& text) {
  if (prime_) prime_();
  if (!put_) return std::nullopt;
  if (!opened_) opened_ = view_.Open() == db::Level::Benign;
  bounds();
  put_(text);
  view_.SetFrom();
  while (view_.Next() == db::Level::Benign)
    if (keep()) return remember(keyRank());
  return std::nullopt;
}

std::optional<Pos> ViewSource::locateRecord() {
  int64_t want = primary_.position().rowId;
  if (!want) return std::nullopt;
  if (!opened_) opened_ = view_.Open() == db::Level::Benign;
  bounds();
  // the order's values of joined files come from the record's own joined records (the buffers of
  // a joined file may hold whatever the view read last)
  view_.FetchJoined();
  view_.SetFromRecord();
  // twins of the same order values come one after the other
  for (int n = 0; n < 1000 && view_.Next() == db::Level::Benign; ++n)
    if (primary_.position().rowId == want) return remember(keyRank());
  return std::nullopt;
}

// The row's primary record and the records joined to it: the joined files' buffers hold whatever
// row the view read last (the end of a page), never the highlighted row's by themselves.
bool ViewSource::fetch(const Pos& p) {
  if (p.id <= 0 || primary_.Reget(db::Position{p.id}) != db::Level::Benign) return false;
  view_.FetchJoined();   // a row whose joined record went away keeps cleared buffers for it
  return true;
}

ShownRecord ViewSource::keepShown() {
  const db::FileDef& def = primary_.def();
  const db::BufferBase& b = primary_.buffer();
  void* copy = def.ops.create();
  def.ops.copy(copy, b.record());
  return {std::shared_ptr<const void>(copy, [destroy = def.ops.destroy](const void* r) { destroy(const_cast<void*>(r)); }),
          b.rowId(), b.revision()};
}

// The primary record as read when the row was shown, on its row as it stood then; the joined records
// as they are now (they are not deleted with it).
bool ViewSource::placeShown(const Pos& p, const ShownRecord& shown) {
  if (!shown.record || shown.row != p.id) return fetch(p);
  db::BufferBase& b = primary_.buffer();
  primary_.def().ops.copy(b.record(), shown.record.get());
  b.setRow(shown.row, shown.rev);
  view_.FetchJoined();
  return true;
}

int64_t ViewSource::estimate() {
  if (records_ < 0) {
    long n = view_.Records();
    records_ = n < 0 ? 0 : n;
  }
  return records_;
}

bool ViewSource::insert() { records_ = -1; return primary_.Insert() == db::Level::Benign; }
bool ViewSource::update() { return primary_.Update() == db::Level::Benign; }
bool ViewSource::reload() { return fetch(Pos{primary_.position().rowId, {}}); }
bool ViewSource::remove() { records_ = -1; return primary_.Delete() == db::Level::Benign; }

}  // namespace ui
