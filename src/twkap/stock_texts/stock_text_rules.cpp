/*
 * Checks, writes and deletes the stock texts kept in the Notes file. save() calls problem()
 * itself, so a caller that skipped the check is still refused, and it sets file name, kind, date
 * and user whatever the form left in them. save() and remove() each work in a WorkUnit and answer
 * an empty string for success, otherwise the words to show the user.
 */
#include "twkap/stock_texts/stock_text_rules.h"

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"

namespace twkap::stock_texts {

namespace {
bool ok(db::Level l) { return l == db::Level::Benign; }
constexpr std::size_t kKindSize = 20;   // NOTE:EntityID
}  // namespace

std::string kindOf(std::string_view named) {
  std::string kind = rt::clip(std::string(named));
  kind.erase(0, kind.find_first_not_of(' '));
  if (kind.empty()) return kPOLineKind;
  // Blanks are trimmed before the cut, so "  PODetail" is stored as "PODetail" and keeps all its
  // characters.
  return kind.substr(0, kKindSize);
}

bool isStockText(const NotesRecord& n, std::string_view kind) {
  return rt::clip(n.FileName.str()) == kStockTextFile && rt::clip(n.EntityID.str()) == kindOf(kind);
}

std::string problem(const NotesRecord& n) {
  if (rt::clip(n.Heading.str()).empty()) return "Please enter a heading for the stock text.";
  if (rt::clip(n.Note.str()).empty()) return "Please enter the text of the stock text.";
  return "";
}

std::string save(db::Buffer<NotesRecord>& note, std::string_view kind, bool adding) {
  if (std::string p = problem(note.rec()); !p.empty()) return p;
  const Held<NotesRecord> before = holdRow(note);
  db::Access<NotesRecord> a(note);
  a.Open();
  WorkUnit unit({a});
  if (!unit.ok()) return errorTail(" Saving Stock Text");
  NotesRecord typed = note.rec();
  typed.FileName = kStockTextFile;
  typed.EntityID = kindOf(kind);
  typed.Date = rt::today();
  typed.UserID = UserID.str();
  bool written;
  if (adding) {
    written = ok(a.PrimeRecord());
    if (written) {
      // PrimeRecord leaves the new id in the buffer, and it must be taken over before the next
      // line overwrites the buffer with `typed`.
      typed.RecordID = note.RecordID;
      note = typed;
      written = ok(a.TryInsert());
      if (!written) a.CancelAutoInc();
    }
  } else {
    note = typed;
    // The row and revision held at the start are set again, so the update goes to the row that was
    // read and a change by another station shows as RecordChanged.
    note.setRow(before.row, before.rev);
    written = ok(a.TryUpdate());
  }
  std::string failure;
  if (!written)
    failure = db::errorCode() == db::RecordChanged
                  ? "This stock text was changed by another station.  Close the form and open the text again."
                  : errorTail(" Saving Stock Text");
  else if (!unit.commit())
    failure = errorTail(" Saving Stock Text");
  if (!failure.empty()) restoreRow(note, before);   // nothing was kept: the form shows what was typed
  return failure;
}

std::string remove(db::Buffer<NotesRecord>& note) {
  if (rt::clip(note.FileName.str()) != kStockTextFile) return "This note is not a stock text.";
  db::Access<NotesRecord> a(note);
  a.Open();
  WorkUnit unit({a});
  if (!unit.ok() || !ok(a.TryDelete()) || !unit.commit()) return errorTail(" Deleting Stock Text");
  return "";
}

}  // namespace twkap::stock_texts
