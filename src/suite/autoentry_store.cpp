// The auto-entry memory in the company's database.
#include <algorithm>

#include "db/dictionary.h"
#include "db/file.h"
#include "rt/text.h"
#include "suite/kits.h"

namespace suite {
namespace {

struct AutoEntryRecord {
  uint32_t RecordID = 0;
  rt::String<60> Section;   // the window (procedure) that remembers
  rt::String<60> Entry;     // the entry's equate
  rt::String<250> Value;
  int32_t Used = 0;         // larger is newer
  static inline const db::Key KeyRecordID{"KeyRecordID"};
  static inline const db::Key KeyEntryUsed{"KeyEntryUsed"};
};

struct Rows {
  // The buffer is declared before the file access because the access is constructed from it.
  db::Buffer<AutoEntryRecord> buf{DatabaseAutoEntryStore::kFileName};
  db::Access<AutoEntryRecord> file{buf};
  // The entry's rows, newest first.
  std::vector<AutoEntryRecord> read(const std::string& section, const std::string& entry,
                                    std::vector<db::Position>* at = nullptr) {
    std::vector<AutoEntryRecord> out;
    buf.clear();
    buf.Section = section;
    buf.Entry = entry;
    // The range fixes the key's first two fields, section and entry, and the descending third
    // field puts the newest row first. If it cannot be set, the result is empty.
    if (file.SetRange(buf.KeyEntryUsed, 2) != db::Level::Benign) return out;
    while (file.TryNext() == db::Level::Benign) {
      out.push_back(buf.rec());
      // Positions run parallel to the returned rows, so at[i] belongs to row i.
      if (at) at->push_back(file.position());
    }
    return out;
  }
};

}  // namespace

void declareAutoEntryFile() {
  // The static's initializer runs once per process, and a declaration already in the dictionary is
  // left as it is.
  static const bool declared = [] {
    if (db::dictionary().find(DatabaseAutoEntryStore::kFileName)) return true;
    db::dictionary().add(db::FileDecl<AutoEntryRecord>(DatabaseAutoEntryStore::kFileName, "EAE")
                             .field("RecordID", &AutoEntryRecord::RecordID)
                             .field("Section", &AutoEntryRecord::Section)
                             .field("Entry", &AutoEntryRecord::Entry)
                             .field("Value", &AutoEntryRecord::Value)
                             .field("Used", &AutoEntryRecord::Used)
                             .key("KeyRecordID", {"RecordID"}, db::Unique | db::Primary)
                             .key("KeyEntryUsed", {"Section", "Entry", "-Used"}, db::Dup | db::NoCase)
                             .autoNumber("KeyRecordID"));
    return true;
  }();
  (void)declared;
}

std::vector<std::string> DatabaseAutoEntryStore::values(const std::string& section,
                                                        const std::string& entry) {
  std::vector<std::string> out;
  // The name is checked here as well as at registration, so a sensitive entry yields nothing even
  // when the store is called directly.
  if (!db::Database::current() || IsSensitiveEntry(entry)) return out;
  declareAutoEntryFile();
  Rows rows;
  for (const auto& r : rows.read(section, entry)) out.push_back(r.Value.str());
  return out;
}

void DatabaseAutoEntryStore::remember(const std::string& section, const std::string& entry,
                                      const std::string& value) {
  if (!db::Database::current() || IsSensitiveEntry(entry) || value.empty()) return;
  declareAutoEntryFile();
  Rows rows;
  std::vector<db::Position> at;
  // All rows and positions are read before anything is deleted, so deleting does not disturb the
  // walk through the range.
  const auto old = rows.read(section, entry, &at);
  int32_t newest = 0;
  for (const auto& r : old) newest = std::max(newest, r.Used);
  // The same value is kept once, at the front; the oldest beyond the limit are forgotten.
  size_t kept = 1;
  // kept starts at 1 for the value about to be added. With a limit of 3 and rows A, B, C,
  // remembering D keeps A and B and deletes C; remembering B deletes only the old B.
  for (size_t i = 0; i < old.size(); ++i) {
    // The new value passes through the field's type first, so both sides are compared in stored
    // form.
    const bool same = old[i].Value.str() == rt::String<250>(value).str();
    if (same || kept >= size_t(EasyAutoEntryClass::kMaxValues)) {
      if (rows.file.Reget(at[i]) == db::Level::Benign) rows.file.TryDelete();
    } else {
      ++kept;
    }
  }
  rows.buf.clear();
  if (rows.file.PrimeRecord() != db::Level::Benign) return;
  rows.buf.Section = section;
  rows.buf.Entry = entry;
  rows.buf.Value = value;
  // One more than the highest number found puts this row first; an entry with no rows starts at 1.
  rows.buf.Used = newest + 1;
  rows.file.TryInsert();
}

}  // namespace suite
