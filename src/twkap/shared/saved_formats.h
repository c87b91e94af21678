// Saved report formats, the same for every report family that keeps its limits as records of a
// limits file (APLimits, GLLimits, POLimits ...): one record per format with a title, an owner and a
// lock; the values picked one by one as LimList rows of the format; each user's favourites as
// MemLimit rows.  Every write of a format goes through here, each in one unit of work, and the
// owner's lock is kept here, in the code that writes, not only by the windows.
//
//   const saved_formats::Family kAging{"APLimits", "Posted Invoice Analysis", "A/P Posted Invoice Analysis"};
//   saved_formats::save(kAging, format, &picked, error);
//
// A format record type R has the fields LimitID, UserID, Report, ReportTitle, ModifyDate and Locked
// and the keys KeyLimitID and KeyReport.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::saved_formats {

struct Family {
  const char* file;      // the limits file, also LL:LimitFile and ML:LimitFile of the family's rows
  const char* report;    // the family's name in the record's Report field
  const char* caption;   // the caption of a favourite ("A/P Posted Invoice Analysis")
  // Whether a lock holds only while its owner is still a user on file (a format locked by a user
  // since removed is anybody's); false: the owner's lock holds whatever became of the owner.
  bool lockNeedsOwnerOnFile = true;
  // Whether the file holds records of other uses too, so that a stored record is one of the
  // family's formats only when its Report is the family's: any other is never written, deleted or
  // copied through the family.
  bool onlyOwnReport = false;
  // Whether a locked format keeps its owner: anybody but the owner saving it under another owner's
  // name is refused, even where the lock itself no longer holds.
  bool lockedOwnerKept = false;
};

// One picked value of a format: its kind ("VendorID", "JobID", "APAccounts", "APVendorUD" ...) and
// its text or number.
struct Picked {
  std::string type;
  std::string text;
  uint32_t number = 0;
  bool operator==(const Picked&) const = default;
};

// The picked values of a format as a form edits them: in memory until the format is written.
class PickedLists {
 public:
  std::vector<Picked> rows;
  std::vector<uint32_t> numbers(std::string_view type) const;
  std::vector<std::string> texts(std::string_view type) const;
  void setNumbers(const std::string& type, const std::vector<uint32_t>& values);
  void setTexts(const std::string& type, const std::vector<std::string>& values);
  bool empty() const { return rows.empty(); }
  bool operator==(const PickedLists&) const = default;
};

// The stored picked values of a format (of one kind when `type` is given), in key order.
PickedLists readPicked(const Family& family, uint32_t limitId, const char* type = nullptr);
// Replaces the stored rows of one kind, in one unit of work.
bool replacePicked(const Family& family, uint32_t limitId, const std::string& type, const PickedLists& values,
                   std::string& error);

// Locked against the current user: locked by an owner who is another user (still on file, when the
// family asks for it).
bool lockedAgainstMe(const Family& family, uint8_t locked, const std::string& owner);
std::string lockedText(const std::string& owner);
template <class R>
bool lockedAgainstMe(const Family& family, const R& f) { return lockedAgainstMe(family, f.Locked, f.UserID.str()); }
template <class R>
std::string lockedText(const R& f) { return lockedText(f.UserID.str()); }

enum class Favourite { Added, AlreadyThere, Failed };
Favourite addFavourite(const Family& family, uint32_t limitId, const std::string& title, std::string& error);

// One of the current user's favourite reports: the format's file, id, family caption and title.
struct FavouriteReport {
  uint32_t recordId = 0;
  std::string file, caption, title;
  uint32_t limitId = 0;
};
// The current user's favourites, by caption and title.
std::vector<FavouriteReport> myFavourites();
// Takes one of the current user's favourites off the list (the format stays); false with `error`.
bool removeFavourite(uint32_t recordId, std::string& error);

// A format as stored in `file`, by its id, whatever report it was saved for; nothing when not on file.
template <class R>
std::optional<R> readFormat(const char* file, uint32_t limitId) {
  Local<R> g(file);
  g.buf.LimitID = limitId;
  if (g.acc.TryFetch(R::KeyLimitID) != db::Level::Benign) return std::nullopt;
  return g.buf.rec();
}

// A format read by id into a caller's buffer with its row: the file's buffer a report run reads its
// format from.  False when it is not on file.
template <class R>
bool placeFormat(db::Buffer<R>& buffer, uint32_t limitId) {
  return placeRecord(buffer, R::KeyLimitID, [&](R& r) { r.LimitID = limitId; });
}

namespace detail {
bool writeRows(Local<LimListRecord>& l, const Family& family, uint32_t limitId, const PickedLists& lists,
               const char* onlyType, std::string& error);
bool deleteRows(Local<LimListRecord>& l, const Family& family, uint32_t limitId, const char* onlyType,
                std::string& error);
// A format locked by an owner other than the current user saved under yet another owner's name.
bool ownerChangedAgainstLock(uint8_t locked, const std::string& storedOwner, const std::string& newOwner);
bool deleteFavourites(Local<MemLimitRecord>& m, const Family& family, uint32_t limitId, std::string& error);
// The picked jobs and cost codes in capitals, as every report compares them.
PickedLists capitals(const PickedLists& lists);
template <class R>
db::Level insertNumbered(Local<R>& l) {
  const db::Level n = l.acc.TryPrimeAutoInc();
  return n == db::Level::Benign ? l.acc.TryInsert() : n;
}
template <class R>
bool fetch(const Family& family, Local<R>& g, uint32_t limitId) {
  g.buf.LimitID = limitId;
  return limitId && g.acc.TryFetch(R::KeyLimitID) == db::Level::Benign &&
         (!family.onlyOwnReport || rt::clip(g.buf.Report.str()) == family.report);
}
inline std::string tail(const char* verb, const char* file) { return errorTail((std::string(" ") + verb + " " + file).c_str()); }
}  // namespace detail

// The row a form read a format from: a save refuses the format when it was written meanwhile.
struct ReadAt {
  int64_t revision = 0;
};

// A format as stored, by its id, with the row it was read from; nothing when not on file.
template <class R>
std::optional<std::pair<R, ReadAt>> readHeld(const char* file, uint32_t limitId) {
  Local<R> g(file);
  g.buf.LimitID = limitId;
  if (!limitId || g.acc.TryFetch(R::KeyLimitID) != db::Level::Benign) return std::nullopt;
  return std::pair<R, ReadAt>{g.buf.rec(), ReadAt{g.buf.revision()}};
}

// The text of a format saved (or deleted) at another station since the form read it.
std::string changedElsewhereText(const char* file);

// Writes a format with its picked values when given (all of its rows replaced), all or nothing.  A
// new format (id 0, or an id not on file) is numbered first.  A format stored locked against the
// current user is refused with the lock's text and nothing is written.  Given `readAt`, the format
// as the form read it: refused with "Record Changed By Another Station" when another station saved
// or deleted it since.  A family that keeps only its own records gives the format its Report; the
// picked jobs and cost codes are kept in capitals.
template <class R>
bool save(const Family& family, R& f, const PickedLists* lists, std::string& error,
          const std::optional<ReadAt>& readAt = std::nullopt) {
  Local<R> g(family.file);
  Local<LimListRecord> l("LimList");
  WorkUnit work({g.acc, l.acc});
  if (!work.ok()) return error = detail::tail("Saving", family.file), false;
  if (family.onlyOwnReport) f.Report = family.report;
  if (detail::fetch(family, g, f.LimitID)) {
    const bool ownerChanged =
        family.lockedOwnerKept && detail::ownerChangedAgainstLock(g.buf.Locked, g.buf.UserID.str(), f.UserID.str());
    if (lockedAgainstMe(family, g.buf.rec()) || ownerChanged) return error = lockedText(g.buf.rec()), false;
    const int64_t row = g.buf.rowId(), rev = readAt ? readAt->revision : g.buf.revision();
    g.buf = f;
    g.buf.setRow(row, rev);
    if (g.acc.TryUpdate() != db::Level::Benign)
      return error = db::errorCode() == db::RecordChanged ? changedElsewhereText(family.file) : detail::tail("Saving", family.file),
             false;
  } else if (readAt && f.LimitID) {
    return error = changedElsewhereText(family.file), false;   // deleted since it was read
  } else {
    g.buf = f;
    g.buf.LimitID = 0;
    if (detail::insertNumbered(g) != db::Level::Benign) return error = detail::tail("Inserting", family.file), false;
  }
  const uint32_t id = g.buf.LimitID;
  if (lists) {
    const PickedLists kept = detail::capitals(*lists);
    if (!detail::deleteRows(l, family, id, nullptr, error) || !detail::writeRows(l, family, id, kept, nullptr, error)) return false;
  }
  if (!work.commit()) return error = detail::tail("Saving", family.file), false;
  f.LimitID = id;
  return true;
}

// Deletes a format with its picked values and every user's favourite of it; refused when locked
// against the current user.
template <class R>
bool remove(const Family& family, uint32_t limitId, std::string& error) {
  Local<R> g(family.file);
  Local<LimListRecord> l("LimList");
  Local<MemLimitRecord> m("MemLimit");
  WorkUnit work({g.acc, l.acc, m.acc});
  if (!work.ok() || !detail::fetch(family, g, limitId)) return error = detail::tail("Deleting", family.file), false;
  if (lockedAgainstMe(family, g.buf.rec())) return error = lockedText(g.buf.rec()), false;
  if (g.acc.TryDelete() != db::Level::Benign) return error = detail::tail("Deleting", family.file), false;
  if (!detail::deleteRows(l, family, limitId, nullptr, error) || !detail::deleteFavourites(m, family, limitId, error)) return false;
  if (!work.commit()) return error = detail::tail("Deleting", family.file), false;
  return true;
}

// Copies a format with its picked values as "Copy of <title>" for the current user, unlocked and
// dated today.  Answers the new id, 0 with `error` when nothing was written.
template <class R>
uint32_t copy(const Family& family, uint32_t limitId, std::string& error) {
  Local<R> g(family.file);
  Local<LimListRecord> l("LimList");
  WorkUnit work({g.acc, l.acc});
  if (!work.ok() || !detail::fetch(family, g, limitId)) return error = detail::tail("Inserting", family.file), 0;
  const PickedLists rows = readPicked(family, limitId);
  const std::string title = "Copy of " + rt::clip(g.buf.ReportTitle.str());
  g.buf.LimitID = 0;
  g.buf.ReportTitle = title.substr(0, 40);
  g.buf.UserID = UserID.str();
  g.buf.ModifyDate = rt::today();
  g.buf.Locked = 0;
  if (detail::insertNumbered(g) != db::Level::Benign) return error = detail::tail("Inserting", family.file), 0;
  const uint32_t id = g.buf.LimitID;
  if (!detail::writeRows(l, family, id, rows, nullptr, error)) return 0;
  if (!work.commit()) return error = detail::tail("Inserting", family.file), 0;
  return id;
}

// A format stored without an id (0) is given the next number in place, so that a report finds it
// alone; nothing is done to a format with an id.  False with `error` when it could not be written.
template <class R>
bool number(const Family& family, R& f, std::string& error) {
  if (f.LimitID) return true;
  Local<R> g(family.file);
  WorkUnit work({g.acc});
  g.buf.LimitID = 0;
  if (!work.ok() || g.acc.TryFetch(R::KeyLimitID) != db::Level::Benign) return error = detail::tail("Autoincrementing", family.file), false;
  const int64_t row = g.buf.rowId(), rev = g.buf.revision();
  Local<R> n(family.file);
  if (n.acc.TryPrimeAutoInc() != db::Level::Benign) return error = detail::tail("Autoincrementing", family.file), false;
  const uint32_t id = n.buf.LimitID;
  g.buf = f;
  g.buf.LimitID = id;
  g.buf.setRow(row, rev);
  if (g.acc.TryUpdate() != db::Level::Benign || !work.commit()) return error = detail::tail("Saving", family.file), false;
  f.LimitID = id;
  return true;
}

// "Load Defaults" of a form: the id and the title kept, everything else a new format's values
// through `prime`.  It works on the form's copy only; nothing is written or deleted until the form
// saves the format.
template <class R, class Prime>
void loadDefaults(R& f, Prime prime) {
  R fresh{};
  fresh.LimitID = f.LimitID;
  fresh.ReportTitle = f.ReportTitle.str();
  prime(fresh);
  f = fresh;
}

}  // namespace twkap::saved_formats
