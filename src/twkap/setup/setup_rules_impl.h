// The templates of setup_rules.h.
#pragma once

namespace twkap::setup {

template <class R>
std::string writeRecord(db::Buffer<R>& b, bool adding, const std::string& what, const std::function<std::string()>& check,
                        const std::function<std::string()>& after) {
  if (!maySetUp()) return kSetupDenied;
  const Held<R> before = holdRow(b);
  db::Access<R> a(b);
  a.Open();
  WorkUnit unit({a});
  if (!unit.ok()) return errorTail((" Saving " + what).c_str());
  if (check) {
    if (std::string p = check(); !p.empty()) {
      restoreRow(b, before);
      return p;
    }
  }
  if (adding) b.forgetRow();
  const bool numbered = adding && b.def().autoKey >= 0;
  if (numbered && a.TryPrimeAutoInc() != db::Level::Benign) {
    restoreRow(b, before);
    return errorTail((" Numbering " + what).c_str());
  }
  const db::Level l = adding ? a.TryInsert() : a.TryUpdate();
  std::string failure;
  if (l != db::Level::Benign) failure = writeFailure(what, adding);
  else if (after) failure = after();
  if (failure.empty() && !unit.commit()) failure = errorTail((" Saving " + what).c_str());
  if (!failure.empty() && numbered) a.CancelAutoInc();
  if (!failure.empty()) restoreRow(b, before);
  return failure;
}

template <class R>
std::string removeRecord(db::Buffer<R>& b, const std::string& what, const std::function<std::string()>& inUse,
                         const std::function<std::string()>& also) {
  if (!maySetUp()) return kSetupDenied;
  if (!b.rowId()) return "Choose the " + what + " to delete first.";
  db::Access<R> a(b);
  a.Open();
  WorkUnit unit({a});
  if (!unit.ok()) return errorTail((" Deleting " + what).c_str());
  if (inUse) {
    if (std::string p = inUse(); !p.empty()) return p;
  }
  if (a.TryDelete() != db::Level::Benign) return writeFailure(what, false);
  if (also) {
    if (std::string p = also(); !p.empty()) return p;
  }
  if (!unit.commit()) return errorTail((" Deleting " + what).c_str());
  return "";
}

template <class R>
std::optional<R> firstWhere(const char* file, const std::function<bool(const R&)>& pick) {
  Local<R> l(file);
  l.acc.Open();
  l.acc.SetFile();
  while (l.acc.TryNext() == db::Level::Benign)
    if (pick(l.buf.rec())) return l.buf.rec();
  return std::nullopt;
}

template <class R, class Set>
std::optional<R> firstInRange(const char* file, const db::Key& key, int parts, Set set, const std::function<bool(const R&)>& pick) {
  Local<R> l(file);
  l.acc.Open();
  l.buf.clear();
  set(l.buf);
  if (l.acc.SetRange(key, parts) != db::Level::Benign) return std::nullopt;
  while (l.acc.TryNext() == db::Level::Benign)
    if (!pick || pick(l.buf.rec())) return l.buf.rec();
  return std::nullopt;
}

}  // namespace twkap::setup
