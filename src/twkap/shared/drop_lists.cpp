/*
 * Lists, reads, adds, changes and deletes the values of named lists in the DropList file. An edit
 * begins with a read that hands back the row and its stamp; the save takes that stamp again to
 * detect a change made in between. Saving and deleting each run in their own unit of work and tell
 * the user why they failed before returning false.
 */
#include "twkap/shared/drop_lists.h"

#include <algorithm>

#include "rt/text.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_tab_lists.h"

namespace twkap {

namespace {
bool ok(db::Level l) { return l == db::Level::Benign; }
constexpr const char* kTitle = "Drop List";

// Another row of the list holds the value (case and trailing blanks ignored).
bool taken(std::string_view list, std::string_view value, uint32_t except) {
  // Both sides are clipped and folded, so "Net 30 " matches "NET 30". Skipping the row being
  // edited lets row 7 change only the case of its own value.
  const std::string want = rt::foldKey(rt::clip(value));
  for (const auto& r : dropListRows(list))
    if (r.RecordID != except && rt::foldKey(rt::clip(r.StringVal.str())) == want) return true;
  return false;
}
}  // namespace

std::vector<DropListRecord> dropListRows(std::string_view list) {
  std::vector<DropListRecord> out;
  Local<DropListRecord> d("DropList");
  d.acc.Open();
  d.buf.clear();
  d.buf.FieldName = std::string(list);
  // Only FieldName is filled, so the range covers the first key part and takes in every value of
  // the list. If it cannot be set, the result is empty, just like a list without values.
  if (!ok(d.acc.SetRange(DropListRecord::KeyFieldValue, 1))) return out;
  while (ok(d.acc.TryNext())) out.push_back(d.buf.rec());
  return out;
}

bool readDropListValue(uint32_t id, DropListRecord& out, ReadStamp& read) {
  Local<DropListRecord> d("DropList");
  d.buf.RecordID = id;
  if (!id || !ok(d.acc.TryFetch(DropListRecord::KeyRecordID))) return false;
  out = d.buf.rec();
  read = stampOf(d.buf);
  return true;
}

bool saveDropListValue(std::string_view list, uint32_t id, std::string_view value, std::string_view userId, int32_t today,
                       ReadStamp read) {
  const std::string v = rt::clip(value);
  if (v.empty()) {
    notify("Please enter a value for the list.", kTitle, rt::Icon::Exclamation);
    return false;
  }
  Local<DropListRecord> d("DropList");
  d.acc.Open();
  // the check and the write in one transaction, so that two stations cannot add the same value
  WorkUnit unit({d.acc});
  if (!unit.ok()) {
    notify(errorTail(id ? " Saving DropList" : " Adding DropList"));
    return false;
  }
  if (taken(list, v, id)) {
    notify("\"" + v + "\" is already in the list.", kTitle, rt::Icon::Exclamation);
    return false;
  }
  if (!id) {
    // Runs inside the open unit, so the new row counts only once the commit below succeeds.
    if (!addDropListValue(list, v, userId, today)) return false;
  } else {
    d.buf.clear();
    d.buf.RecordID = id;
    if (!ok(d.acc.TryFetch(DropListRecord::KeyRecordID))) {
      notify("This value is no longer in the list.", kTitle, rt::Icon::Exclamation);
      return false;
    }
    d.buf.StringVal = v;
    // over the value as the form read it: another station's change since is refused
    if (d.buf.rowId() != read.row) db::setError(db::RecordChanged, "DropList");
    else d.buf.setRow(read.row, read.rev);
    if (d.buf.rowId() != read.row || !ok(d.acc.TryUpdate())) {
      notify(writeRefusal(d.buf, " Saving") + (changedElsewhere() ? "|The value was not saved; what you typed is still in the "
                                                                    "form.  Cancel it and change the value again to see it "
                                                                    "as it is now."
                                                                  : ""),
             kTitle, rt::Icon::Exclamation);
      return false;
    }
  }
  if (!unit.commit()) {
    notify(errorTail(id ? " Saving DropList" : " Adding DropList"));
    return false;
  }
  return true;
}

bool removeDropListValue(uint32_t id) {
  Local<DropListRecord> d("DropList");
  d.acc.Open();
  WorkUnit unit({d.acc});
  d.buf.clear();
  d.buf.RecordID = id;
  // The steps stop at the first failure, so nothing is deleted unless the row was fetched, and an
  // id no longer on file ends in the same message.
  if (!unit.ok() || !ok(d.acc.TryFetch(DropListRecord::KeyRecordID)) || !ok(d.acc.TryDelete()) || !unit.commit()) {
    notify(errorTail(" Deleting DropList"));
    return false;
  }
  return true;
}

}  // namespace twkap
