// In-memory queues (lists of records) with the runtime's operations.
//
// A queue holds records of a plain struct whose fields are declared once by name, so that sorting
// and lookups can be given as text, the way list sort headers pass them:
//
//   struct VendorPick {
//     rt::String<50> name;
//     uint32_t id = 0;
//     static const rt::QueueFields<VendorPick>& queueFields() {
//       static const rt::QueueFields<VendorPick> f{{"VPQ:VendorName", &VendorPick::name},
//                                                  {"VPQ:VendorID", &VendorPick::id}};
//       return f;
//     }
//   };
//   rt::Queue<VendorPick> q;
//   q.sort("+UPPER(VPQ:VendorName),-VPQ:VendorID");
//
// Positions are 1-based. Operations that address a row answer 0, or kEntryNotFound when there is
// no such row. Texts compare as the runtime compares them (trailing blanks do not count); a field
// wrapped in UPPER() compares without regard to case; decimals compare exactly.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rt/decimal.h"
#include "rt/text.h"

namespace rt {

inline constexpr int kEntryNotFound = 30;

namespace queue_detail {

template <class T>
struct IsString : std::false_type {};
template <std::size_t N>
struct IsString<String<N>> : std::true_type {};
template <class T>
struct IsDec : std::false_type {};
template <int D, int P>
struct IsDec<Dec<D, P>> : std::true_type {};

inline int sign(std::strong_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }

inline int compareText(std::string_view a, std::string_view b, bool nocase) {
  // Case-blind: the folded keys compare byte by byte, as the store's case-blind keys do.
  return nocase ? sign(foldKey(a).compare(foldKey(b)) <=> 0) : sign(rt::compareText(a, b));
}

template <class T>
int compare(const T& a, const T& b, bool nocase) {
  if constexpr (IsString<T>::value) {
    return compareText(a.str(), b.str(), nocase);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return compareText(std::string_view(a), std::string_view(b), nocase);
  } else if constexpr (std::is_same_v<T, Decimal> || IsDec<T>::value) {
    return sign(rt::compare(Decimal(a), Decimal(b)));
  } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
    return a < b ? -1 : b < a ? 1 : 0;
  } else {
    return a < b ? -1 : b < a ? 1 : 0;  // arrays and other ordered types
  }
}

inline bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i]) != (b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i]))
      return false;
  return true;
}

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace queue_detail

// One named field of a queue's record.
template <class Rec>
class QueueField {
 public:
  template <class M>
  QueueField(std::string name, M Rec::*member)
      : name_(std::move(name)), compare_([member](const Rec& a, const Rec& b, bool nocase) {
          return queue_detail::compare(a.*member, b.*member, nocase);
        }) {}
  const std::string& name() const { return name_; }
  int compare(const Rec& a, const Rec& b, bool nocase) const { return compare_(a, b, nocase); }

 private:
  std::string name_;
  std::function<int(const Rec&, const Rec&, bool)> compare_;
};

template <class Rec>
using QueueFields = std::vector<QueueField<Rec>>;

// A compiled order: fields with their directions, e.g. from "+UPPER(APV:VENDORNAME),-APV:VendorID".
template <class Rec>
class SortOrder {
 public:
  struct Key {
    const QueueField<Rec>* field;
    bool descending;
    bool nocase;
  };

  SortOrder() = default;
  // Items are separated by commas; each is an optional '+' or '-' and a field name, optionally
  // wrapped in UPPER(). Names are matched without regard to case. Throws std::invalid_argument for
  // an unknown field or a malformed item.
  SortOrder(const QueueFields<Rec>& fields, std::string_view text) {
    using queue_detail::trim;
    std::size_t pos = 0;
    while (pos <= text.size()) {
      std::size_t comma = text.find(',', pos);
      if (comma == std::string_view::npos) comma = text.size();
      std::string_view item = trim(text.substr(pos, comma - pos));
      pos = comma + 1;
      if (item.empty()) {
        if (comma == text.size() && keys_.empty() && trim(text).empty()) break;
        throw std::invalid_argument("empty item in the order \"" + std::string(text) + "\"");
      }
      Key key{nullptr, false, false};
      if (item.front() == '+' || item.front() == '-') {
        key.descending = item.front() == '-';
        item = trim(item.substr(1));
      }
      if (item.size() > 7 && queue_detail::sameName(item.substr(0, 6), "UPPER(") && item.back() == ')') {
        key.nocase = true;
        item = trim(item.substr(6, item.size() - 7));
      }
      for (const QueueField<Rec>& f : fields)
        if (queue_detail::sameName(f.name(), item)) key.field = &f;
      if (!key.field) throw std::invalid_argument("unknown field \"" + std::string(item) + "\" in an order");
      keys_.push_back(key);
    }
  }

  bool empty() const { return keys_.empty(); }
  const std::vector<Key>& keys() const { return keys_; }

  // <0, 0, >0 as a comes before, with, or after b.
  int compare(const Rec& a, const Rec& b) const {
    for (const Key& k : keys_) {
      int c = k.field->compare(a, b, k.nocase);
      if (c) return k.descending ? -c : c;
    }
    return 0;
  }
  // Equal in every field of the order (directions do not matter).
  bool matches(const Rec& a, const Rec& b) const {
    for (const Key& k : keys_)
      if (k.field->compare(a, b, k.nocase)) return false;
    return true;
  }

 private:
  std::vector<Key> keys_;
};

template <class Rec>
class Queue {
 public:
  explicit Queue(const QueueFields<Rec>& fields) : fields_(&fields) {}
  Queue()
    requires requires { Rec::queueFields(); }
      : fields_(&Rec::queueFields()) {}

  const QueueFields<Rec>& fields() const { return *fields_; }
  SortOrder<Rec> order(std::string_view text) const { return SortOrder<Rec>(*fields_, text); }

  std::size_t records() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  // The position of the row last added, read, written or deleted (0 = none).
  std::size_t pointer() const { return pointer_; }

  // Adds at the end.
  void add(const Rec& r) {
    rows_.push_back(r);
    pointer_ = rows_.size();
  }
  // Adds at a position; a position past the end (or 0) adds at the end.
  void add(const Rec& r, std::size_t position) {
    if (position == 0 || position > rows_.size()) return add(r);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position - 1), r);
    pointer_ = position;
  }
  // Adds in the place the order gives, after the rows that sort equal.
  void add(const Rec& r, const SortOrder<Rec>& order) {
    auto it = std::upper_bound(rows_.begin(), rows_.end(), r,
                               [&](const Rec& a, const Rec& b) { return order.compare(a, b) < 0; });
    pointer_ = static_cast<std::size_t>(it - rows_.begin()) + 1;
    rows_.insert(it, r);
  }
  void add(const Rec& r, std::string_view order) { add(r, this->order(order)); }

  // Reads the row at a position into `out`.
  int get(std::size_t position, Rec& out) {
    if (position < 1 || position > rows_.size()) return kEntryNotFound;
    out = rows_[position - 1];
    pointer_ = position;
    return 0;
  }
  // Reads the first row equal to `key` in the order's fields into `key`.
  int get(Rec& key, const SortOrder<Rec>& fields) {
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (fields.matches(rows_[i], key)) {
        key = rows_[i];
        pointer_ = i + 1;
        return 0;
      }
    return kEntryNotFound;
  }
  int get(Rec& key, std::string_view fields) { return get(key, order(fields)); }

  // Where `key` belongs in a queue sorted by `order`: the position of the first row that does not
  // sort before it (records() + 1 when every row does).
  std::size_t position(const Rec& key, const SortOrder<Rec>& order) const {
    auto it = std::lower_bound(rows_.begin(), rows_.end(), key,
                               [&](const Rec& a, const Rec& b) { return order.compare(a, b) < 0; });
    return static_cast<std::size_t>(it - rows_.begin()) + 1;
  }
  std::size_t position(const Rec& key, std::string_view order) const { return position(key, this->order(order)); }

  // Replaces the row at a position (or at the pointer).
  int put(std::size_t position, const Rec& r) {
    if (position < 1 || position > rows_.size()) return kEntryNotFound;
    rows_[position - 1] = r;
    pointer_ = position;
    return 0;
  }
  int put(const Rec& r) { return put(pointer_, r); }

  // Deletes the row at a position (or at the pointer).
  int remove(std::size_t position) {
    if (position < 1 || position > rows_.size()) return kEntryNotFound;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(position - 1));
    pointer_ = position;
    return 0;
  }
  int remove() { return remove(pointer_); }

  void free() {
    rows_.clear();
    pointer_ = 0;
  }

  // Sorts by the order; rows that sort equal keep their order.
  void sort(const SortOrder<Rec>& order) {
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Rec& a, const Rec& b) { return order.compare(a, b) < 0; });
  }
  void sort(std::string_view order) { sort(this->order(order)); }

  // Direct access; positions are 1-based.
  const Rec* at(std::size_t position) const {
    return position >= 1 && position <= rows_.size() ? &rows_[position - 1] : nullptr;
  }
  Rec* at(std::size_t position) { return position >= 1 && position <= rows_.size() ? &rows_[position - 1] : nullptr; }
  auto begin() { return rows_.begin(); }
  auto end() { return rows_.end(); }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }

 private:
  const QueueFields<Rec>* fields_;
  std::vector<Rec> rows_;
  std::size_t pointer_ = 0;
};

}  // namespace rt
