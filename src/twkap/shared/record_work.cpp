#include "twkap/shared/record_work.h"

#include <vector>

#include "db/dictionary.h"
#include "rt/text.h"
#include "twkap/shared/record_fields.h"

namespace twkap {

namespace {
thread_local int openUnits = 0;                   // units of work alive on this thread
std::vector<rt::Message>& heldMessages() {        // notices waiting for the outermost unit's end
  thread_local std::vector<rt::Message> v;
  return v;
}
void showHeldMessages() {
  std::vector<rt::Message> held;
  held.swap(heldMessages());
  for (const auto& m : held) rt::present(m);
}
}  // namespace

WorkUnit::WorkUnit(db::FileList files, int waitSeconds, db::Durability durability) : tx_(waitSeconds, files, durability) {
  ++openUnits;
  if (!tx_.ok()) beginError_ = db::errorCode();
}

WorkUnit::WorkUnit(db::Database* database, int waitSeconds, db::Durability durability) : tx_(database, waitSeconds, durability) {
  ++openUnits;
  if (!tx_.ok()) beginError_ = db::errorCode();
}

WorkUnit::~WorkUnit() {
  tx_.Rollback();
  if (--openUnits == 0 && !heldMessages().empty()) {
    // never let a message escape a destructor run by an exception
    try {
      showHeldMessages();
    } catch (...) {
      heldMessages().clear();
    }
  }
}

bool WorkUnit::commit() { return tx_.Commit() == db::Level::Benign; }

void WorkUnit::rollback() { tx_.Rollback(); }

bool endedCleanly() { return db::errorCode() == db::RecordNotAvailable || db::errorCode() == db::NoError; }

int ask(const std::string& text, const std::string& title) {
  rt::Message m;
  m.text = text;
  m.title = title;
  m.icon = rt::Icon::Question;
  m.buttons = rt::Button::Yes | rt::Button::No;
  m.defaultButton = rt::Button::Yes;
  return rt::present(m);
}

void notify(const std::string& text, const std::string& title, rt::Icon icon) {
  rt::Message m;
  m.text = text;
  m.title = title;
  m.icon = icon;
  db::Database* d = db::Database::current();
  if (openUnits > 0 && d && d->inTransaction()) {
    heldMessages().push_back(std::move(m));
    return;
  }
  rt::present(m);
}

std::string errorTail(const char* tail) { return rt::clip(db::errorText()) + tail; }

bool changedElsewhere() { return db::errorCode() == db::RecordChanged; }

namespace {
// A record of the buffer's file in a buffer of its own: a read the caller's buffer must not see.
class SpareBuffer final : public db::BufferBase {
 public:
  explicit SpareBuffer(const db::BufferBase& like) : BufferBase(like.fileName()), ops_(like.def().ops), rec_(ops_.create()) {
    ops_.copy(rec_, like.record());
  }
  ~SpareBuffer() { ops_.destroy(rec_); }
  SpareBuffer(const SpareBuffer&) = delete;
  SpareBuffer& operator=(const SpareBuffer&) = delete;
  void* record() override { return rec_; }
  const void* record() const override { return rec_; }
  std::type_index recordType() const override { return ops_.type; }

 private:
  const db::RecordOps& ops_;
  void* rec_;
};

// Whether the record is gone from its file: no row holds its values of `key` (a unique key) now.
// The error of the refused write is kept for the caller.
bool goneFromFile(const db::BufferBase& b, const db::KeyDef& key) {
  const int code = db::errorCode();
  const std::string file = db::errorFile();
  SpareBuffer spare(b);
  db::AccessBase access(spare);
  const bool gone = access.TryFetch(db::Key(std::string_view(key.name))) != db::Level::Benign && db::errorCode() == db::RecordNotFound;
  db::setError(code, file);
  return gone;
}
}  // namespace

std::string writeRefusal(const db::BufferBase& b, const char* doing) {
  if (!changedElsewhere()) return errorTail((std::string(doing) + " " + b.fileName()).c_str());
  // the record named by its first unique key, as the store names a write sent ahead
  const db::FileDef& def = b.def();
  std::string key;
  const db::KeyDef* named = nullptr;
  for (const db::KeyDef& k : def.keys) {
    if (!k.unique()) continue;
    named = &k;
    for (const db::KeyPart& p : k.parts) {
      const db::FieldDef& f = def.fields[std::size_t(p.field)];
      const char* at = static_cast<const char*>(b.record()) + std::size_t(p.element) * f.stride;
      key += (key.empty() ? " (" : ", ") + f.name + " " + rt::clip(readFieldValue(f, at).toText());
    }
    if (!key.empty()) key += ")";
    break;
  }
  const bool gone = named && goneFromFile(b, *named);
  return rt::clip(db::errorText()) + doing + " " + b.fileName() + key + ": another station " +
         (gone ? "deleted" : "saved") + " this record after it was read here.";
}

std::string namedRefusal(NamedRow found, const std::string& what, const std::string& kind, const std::string& mend) {
  const std::string again = mend.empty() ? "Choose the " + kind + " again." : mend;
  switch (found) {
    case NamedRow::AsRead: return "";
    case NamedRow::Missing: return what + " is not on file: another station deleted it after it was chosen here. " + again;
    case NamedRow::Another:
      return what + " is not the " + kind + " chosen here: another station deleted that " + kind +
             " and its number now belongs to another. " + again;
  }
  return "";
}

}  // namespace twkap
