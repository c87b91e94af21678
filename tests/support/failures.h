// Failures injected at every step of an operation: each write it makes in turn throws an exception
// or is refused by the store (as a full disk would), and after each the company must be exactly as
// before, nothing may be left held, and the program must go on saving.
//
// The steps are learnt first: the operation runs once inside a unit of work of the test's own that
// is then rolled back, and the store's write probe lists every write it made. Then, for each step
// (each change of file or kind of write, and the last write), the operation runs again with that
// write failing. After each case:
//  - no transaction is left open;
//  - every file the operation writes (and the files related to them) holds, whole, the rows, row
//    identities, change counters and values it held before (the posting lock's NetUser row, taken
//    and let go around the operation, is checked for its lock only);
//  - no posting activity is left in NetUser (the posting lock);
//  - a save made afterwards through a unit of work reaches the disk: a second connection sees it.
// An exception that leaves the operation is handled as the window layer's barrier does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/file.h"
#include "rt/errors.h"
#include "twkap/shared/files.h"

namespace twk_test {

// A record of any declared file, for reading whole tables without their types.
class AnyRecord : public db::BufferBase {
 public:
  explicit AnyRecord(const db::FileDef& def) : db::BufferBase(def.name), def_(def), rec_(def.ops.create()) {}
  ~AnyRecord() { def_.ops.destroy(rec_); }
  AnyRecord(const AnyRecord&) = delete;
  void* record() override { return rec_; }
  const void* record() const override { return rec_; }
  std::type_index recordType() const override { return def_.ops.type; }

 private:
  const db::FileDef& def_;
  void* rec_;
};

struct StoredRow {
  int64_t id, rev;
  std::shared_ptr<void> rec;
};
using TableImage = std::vector<StoredRow>;

inline TableImage imageOf(const db::FileDef& def, db::Database* on = nullptr) {
  AnyRecord b(def);
  db::AccessBase a(b, on);
  TableImage rows;
  a.Open();
  a.SetFile();
  while (a.TryNext() == db::Level::Benign) {
    std::shared_ptr<void> copy(def.ops.create(), def.ops.destroy);
    def.ops.copy(copy.get(), b.record());
    rows.push_back({b.rowId(), b.revision(), copy});
  }
  return rows;
}

// "" when the images are equal, else the first difference.
inline std::string differenceOf(const db::FileDef& def, const TableImage& was, const TableImage& now) {
  if (was.size() != now.size())
    return def.name + ": " + std::to_string(was.size()) + " rows before, " + std::to_string(now.size()) + " now";
  for (std::size_t i = 0; i < was.size(); ++i) {
    if (was[i].id != now[i].id || was[i].rev != now[i].rev)
      return def.name + ": row " + std::to_string(was[i].id) + " (change " + std::to_string(was[i].rev) + ") is now row " +
             std::to_string(now[i].id) + " (change " + std::to_string(now[i].rev) + ")";
    if (!db::sameRecord(def, was[i].rec.get(), now[i].rec.get())) return def.name + ": row " + std::to_string(now[i].id) + " changed";
  }
  return {};
}

enum class Fault { Throw, Refuse };

struct Step {
  std::string file, op;
};

// The writes `op` makes, learnt inside a unit of work of the test's own that is rolled back.
inline std::vector<Step> stepsOf(const std::function<void()>& op) {
  std::vector<Step> steps;
  db::WriteProbe was = db::setWriteProbe([&](const std::string& file, const char* o) {
    steps.push_back({file, o});
    return true;
  });
  {
    db::Transaction learning(nullptr, 5);
    op();
  }
  db::setWriteProbe(was);
  return steps;
}

// Fails `op` at each step as described above. `companyPath` opens the second connection.
inline void failAtEveryStep(const std::string& what, const std::string& companyPath, const std::function<void()>& op) {
  db::Database& d = *db::Database::current();
  const std::vector<Step> steps = stepsOf(op);
  ASSERT_FALSE(steps.empty()) << what << " made no writes";
  ASSERT_FALSE(d.inTransaction());
  // The files to compare: those written and those related to them. The posting lock's own row
  // (NetUser) is taken and let go by the protocol around the operation: it is checked for its lock.
  std::set<std::string> names{"Notes"};
  for (const Step& s : steps) {
    const db::FileDef& def = db::dictionary().get(s.file);
    names.insert(def.table);
    for (const db::Relation* r : db::dictionary().childrenOf(def.table)) names.insert(r->childFile);
  }
  names.erase("NetUser");
  // the second connection, as another process would see the company
  db::Database other;
  ASSERT_EQ(other.Open(companyPath), db::Level::Benign);
  db::Database::setCurrent(&d);
  std::vector<std::pair<const db::FileDef*, TableImage>> before;
  for (const std::string& n : names)
    if (const db::FileDef* def = db::dictionary().find(n)) before.emplace_back(def, imageOf(*def));
  // The steps: each change of file or kind of write, and the last write; the posting lock's own
  // writes (NetUser) are the protocol's, not the operation's.
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].file == "NetUser") continue;
    const bool changes = i == 0 || steps[i].file != steps[i - 1].file || steps[i].op != steps[i - 1].op;
    if (changes || i + 1 == steps.size()) at.push_back(i);
  }
  for (std::size_t index : at) {
    for (Fault fault : {Fault::Throw, Fault::Refuse}) {
      const std::string name = what + ", write " + std::to_string(index + 1) + " of " + std::to_string(steps.size()) + " (" +
                               steps[index].op + " " + steps[index].file + ") " +
                               (fault == Fault::Throw ? "throws" : "is refused");
      SCOPED_TRACE(name);
      std::size_t n = 0;
      db::WriteProbe was = db::setWriteProbe([&](const std::string&, const char*) {
        if (n++ != index) return true;
        if (fault == Fault::Throw) throw std::runtime_error("injected failure");
        return false;
      });
      try {
        op();
      } catch (const std::runtime_error&) {
        // the window layer's barrier
        db::abandonWork();
        rt::runFaultCleanups();
      }
      db::setWriteProbe(was);
      EXPECT_GT(n, index) << "the failing write was never reached";
      EXPECT_FALSE(d.inTransaction()) << "a transaction was left open";
      for (const auto& [def, image] : before) {
        const std::string diff = differenceOf(*def, image, imageOf(*def));
        EXPECT_EQ(diff, "");
      }
      for (const auto& row : imageOf(db::dictionary().get("NetUser")))
        EXPECT_TRUE(static_cast<twkap::NetUserRecord*>(row.rec.get())->Activity.empty()) << "the posting lock is still held";
      // A save afterwards reaches the disk.
      db::Buffer<twkap::NotesRecord> note("Notes");
      db::Access<twkap::NotesRecord> notes(note);
      {
        db::Transaction save(5, {notes});
        ASSERT_TRUE(save.ok()) << db::errorText();
        note.clear();
        note.EntityID = "after-failure";
        note.Heading = "Saved afterwards";
        ASSERT_EQ(notes.TryInsert(), db::Level::Benign) << db::errorText() << " " << db::driverErrorText();
        ASSERT_EQ(save.Commit(), db::Level::Benign) << db::errorText();
      }
      {
        bool seen = false;
        for (const auto& row : imageOf(db::dictionary().get("Notes"), &other))
          seen = seen || static_cast<twkap::NotesRecord*>(row.rec.get())->EntityID == "after-failure";
        EXPECT_TRUE(seen) << "the save made after the failure is not on disk";
      }
      ASSERT_EQ(notes.TryDelete(), db::Level::Benign);
    }
  }
}

}  // namespace twk_test
