/*
 * Stores what belongs to a saved report format: its picked numbers and texts as LimList rows, and
 * the users' favourites as MemLimit rows, both tied to the format by the family's file and the
 * limit id. Replacing a picked list deletes the old rows of its type and writes the new ones in
 * one unit of work. In detail, deleteRows, writeRows and deleteFavourites begin no unit
 * themselves, so a caller that needs all or nothing must hold one around them. Locks and
 * favourites are judged by comparing user ids clipped and in capitals.
 */
#include "twkap/shared/saved_formats.h"

namespace twkap::saved_formats {

std::vector<uint32_t> PickedLists::numbers(std::string_view type) const {
  std::vector<uint32_t> out;
  for (const auto& r : rows)
    if (r.type == type) out.push_back(r.number);
  return out;
}

std::vector<std::string> PickedLists::texts(std::string_view type) const {
  std::vector<std::string> out;
  for (const auto& r : rows)
    if (r.type == type) out.push_back(r.text);
  return out;
}

// Rows of other types keep their place and the new ones go to the end. An empty vector therefore
// just removes the type.
void PickedLists::setNumbers(const std::string& type, const std::vector<uint32_t>& values) {
  std::erase_if(rows, [&](const Picked& r) { return r.type == type; });
  for (uint32_t v : values) rows.push_back({type, {}, v});
}

void PickedLists::setTexts(const std::string& type, const std::vector<std::string>& values) {
  std::erase_if(rows, [&](const Picked& r) { return r.type == type; });
  for (const auto& v : values) rows.push_back({type, v, 0});
}

namespace {

// A format's stored rows (of one kind when given), in key order.
std::vector<LimListRecord> rowsOf(const Family& family, uint32_t limitId, const char* type) {
  std::vector<LimListRecord> out;
  // An id of 0 has no stored rows and is answered without opening a range.
  if (!limitId) return out;
  Local<LimListRecord> l("LimList");
  l.buf.LimitFile = family.file;
  l.buf.LimitID = limitId;
  // The range fixes the two leading key fields, LimitFile and LimitID; the type is filtered row by
  // row below.
  if (l.acc.SetRange(LimListRecord::KeyLimit, 2) != db::Level::Benign) return out;
  while (l.acc.TryNext() == db::Level::Benign)
    if (!type || rt::clip(l.buf.LimitType.str()) == type) out.push_back(l.buf.rec());
  return out;
}

bool userOnFile(const std::string& id) {
  Local<UserFileRecord> u("UserFile");
  // Only the first three characters are looked up, so "ABCD" is searched as "ABC".
  u.buf.UserID = id.substr(0, 3);
  return u.acc.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign;
}

std::string upper(std::string_view s) { return rt::upper(rt::clip(s)); }

}  // namespace

PickedLists readPicked(const Family& family, uint32_t limitId, const char* type) {
  PickedLists out;
  for (const auto& r : rowsOf(family, limitId, type))
    out.rows.push_back({rt::clip(r.LimitType.str()), rt::clip(r.StringValue.str()), r.NumericValue});
  return out;
}

bool replacePicked(const Family& family, uint32_t limitId, const std::string& type, const PickedLists& values,
                   std::string& error) {
  Local<LimListRecord> l("LimList");
  WorkUnit work({l.acc});
  if (!work.ok()) return error = errorTail(" Saving LimList"), false;
  // Only rows of `type` are deleted and written, even when `values` holds others. If either step
  // fails, `work` is destroyed uncommitted and the old rows come back.
  if (!detail::deleteRows(l, family, limitId, type.c_str(), error) ||
      !detail::writeRows(l, family, limitId, values, type.c_str(), error))
    return false;
  return work.commit() || (error = errorTail(" Saving LimList"), false);
}

// The lock counts only when `locked` is exactly 1 and a named owner is someone other than the
// current user. For a family with lockNeedsOwnerOnFile it also needs the owner to be found in
// UserFile.
bool lockedAgainstMe(const Family& family, uint8_t locked, const std::string& owner) {
  const std::string who = upper(owner);
  if (locked != 1 || who.empty() || who == upper(UserID.str())) return false;
  return !family.lockNeedsOwnerOnFile || userOnFile(who);
}

std::string lockedText(const std::string& owner) {
  return "This report is locked and can only be modified or deleted by user " + rt::clip(owner) + ".";
}

Favourite addFavourite(const Family& family, uint32_t limitId, const std::string& title, std::string& error) {
  Local<MemLimitRecord> m("MemLimit");
  // Walks the file from its start to find this user's favourite for the same format, so that a
  // second request adds no duplicate row.
  m.acc.SetFile();
  const std::string me = upper(UserID.str());
  while (m.acc.TryNext() == db::Level::Benign)
    if (m.buf.LimitID == limitId && rt::clip(m.buf.LimitFile.str()) == family.file && upper(m.buf.UserID.str()) == me)
      return Favourite::AlreadyThere;
  // The buffer still holds the last row of the walk, so it is emptied before the new favourite is
  // filled in.
  m.buf.clear();
  m.buf.LimitID = limitId;
  m.buf.UserID = UserID.str();
  m.buf.LimitFile = family.file;
  m.buf.Caption = family.caption;
  m.buf.ReportTitle = title;
  if (detail::insertNumbered(m) != db::Level::Benign) {
    error = errorTail(" Inserting MemLimit");
    return Favourite::Failed;
  }
  return Favourite::Added;
}

std::string changedElsewhereText(const char* file) {
  // The error is set first because errorText() words the current error; it stays set after the
  // return.
  db::setError(db::RecordChanged, file);
  return rt::clip(db::errorText()) + "|This format was saved or deleted at another station after you opened it, and nothing "
         "was saved.  Close the form and open the format again to see it as it is now.";
}

std::vector<FavouriteReport> myFavourites() {
  std::vector<FavouriteReport> out;
  Local<MemLimitRecord> m("MemLimit");
  m.acc.SetFile();
  const std::string me = upper(UserID.str());
  while (m.acc.TryNext() == db::Level::Benign)
    if (upper(m.buf.UserID.str()) == me)
      out.push_back({m.buf.RecordID, rt::clip(m.buf.LimitFile.str()), rt::clip(m.buf.Caption.str()), rt::clip(m.buf.ReportTitle.str()),
                     m.buf.LimitID});
  // Sorted by caption, then by title within a caption, both without regard to case.
  std::sort(out.begin(), out.end(), [](const FavouriteReport& a, const FavouriteReport& b) {
    return std::pair(upper(a.caption), upper(a.title)) < std::pair(upper(b.caption), upper(b.title));
  });
  return out;
}

bool removeFavourite(uint32_t recordId, std::string& error) {
  Local<MemLimitRecord> m("MemLimit");
  WorkUnit work({m.acc});
  m.buf.RecordID = recordId;
  // The unit is tested first: when it could not begin, no fetch runs that could replace the error
  // which errorTail reports.
  if (!work.ok() || m.acc.TryFetch(MemLimitRecord::KeyRecordID) != db::Level::Benign)
    return error = errorTail(" Deleting MemLimit"), false;
  // a user takes only his own favourites off
  if (upper(m.buf.UserID.str()) != upper(UserID.str())) return error = "This favourite report is another user's.", false;
  if (m.acc.TryDelete() != db::Level::Benign || !work.commit()) return error = errorTail(" Deleting MemLimit"), false;
  return true;
}

namespace detail {

// Works on a copy, so the caller's lists keep their spelling; types other than JobID and CostCode
// pass unchanged.
PickedLists capitals(const PickedLists& lists) {
  PickedLists out = lists;
  for (auto& r : out.rows)
    if (r.type == "JobID" || r.type == "CostCode") r.text = rt::upper(r.text);
  return out;
}

bool writeRows(Local<LimListRecord>& l, const Family& family, uint32_t limitId, const PickedLists& lists,
               const char* onlyType, std::string& error) {
  for (const auto& r : lists.rows) {
    // A null onlyType writes the rows of every type.
    if (onlyType && r.type != onlyType) continue;
    l.buf.clear();
    l.buf.LimitFile = family.file;
    l.buf.LimitID = limitId;
    l.buf.LimitType = r.type;
    l.buf.StringValue = r.text;
    l.buf.NumericValue = r.number;
    if (insertNumbered(l) != db::Level::Benign) return error = errorTail(" Inserting LimList"), false;
  }
  return true;
}

bool deleteRows(Local<LimListRecord>& l, const Family& family, uint32_t limitId, const char* onlyType,
                std::string& error) {
  // rowsOf reads through a buffer of its own and returns copies, so deleting through `l` does not
  // disturb the walk. Each row is fetched again by its RecordID to place `l` on it before the
  // delete.
  for (const auto& row : rowsOf(family, limitId, onlyType)) {
    l.buf.RecordID = row.RecordID;
    if (l.acc.TryFetch(LimListRecord::KeyRecordID) != db::Level::Benign || l.acc.TryDelete() != db::Level::Benign)
      return error = errorTail(" Deleting LimList"), false;
  }
  return true;
}

// Tells whether a save would hand another user's locked format to a new owner. With stored owner
// "ABC" and current user "XYZ", a new owner "abc" gives false and "XYZ" gives true. Unlike
// lockedAgainstMe, it does not look the owner up in UserFile.
bool ownerChangedAgainstLock(uint8_t locked, const std::string& storedOwner, const std::string& newOwner) {
  const std::string owner = upper(storedOwner);
  if (locked != 1 || owner.empty() || owner == upper(UserID.str())) return false;
  return upper(newOwner) != owner;
}

bool deleteFavourites(Local<MemLimitRecord>& m, const Family& family, uint32_t limitId, std::string& error) {
  // The ids are gathered before anything is deleted, because the fetch and delete below use the
  // same buffer and file manager as the walk and would move its place. Favourites of all users for
  // this format are taken, not just the current user's.
  std::vector<uint32_t> favourites;
  m.acc.SetFile();
  while (m.acc.TryNext() == db::Level::Benign)
    if (m.buf.LimitID == limitId && rt::clip(m.buf.LimitFile.str()) == family.file) favourites.push_back(m.buf.RecordID);
  for (uint32_t id : favourites) {
    m.buf.RecordID = id;
    if (m.acc.TryFetch(MemLimitRecord::KeyRecordID) != db::Level::Benign || m.acc.TryDelete() != db::Level::Benign)
      return error = errorTail(" Deleting MemLimit"), false;
  }
  return true;
}

}  // namespace detail
}  // namespace twkap::saved_formats
