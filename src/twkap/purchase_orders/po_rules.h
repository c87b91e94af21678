// Purchase-order rules: what an open PO line commits to a job's budget line, a change-order detail
// and an item's quantity on order, and every operation that changes POs keeping those running
// figures equal to what the open lines say.  One formula serves the running upkeep and the
// company-wide rebuild, so that the rebuild of a company in step changes nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/po_commitment.h"
#include "twkap/shared/record_work.h"

namespace twkap::po {

std::vector<PODetailRecord> linesOf(uint32_t poid);   // in sequence order
bool readPO(uint32_t poid, POMasterRecord& head, ReadStamp* read = nullptr);
// The id of the PO with the number (cut to 15 characters, trailing blanks dropped); 0 when no PO
// has it or the number is blank.
uint32_t poIdOfNumber(const std::string& number);
// The PO's number, blank when the PO is not on file.
std::string poNumberOf(uint32_t poid);
long poCount();   // the POs on file
// Reads the PO into the PO file's record buffer (POM), where a list opened for selection or a form
// leaves the PO for its caller; false when it is not on file (the buffer then holds only the id).
bool placePO(uint32_t poid);

// The PO list: the POs it shows (the fully reconciled ones only with `withReconciled`), in file
// order, and their totals: the POs' amounts, and what is still open of those not overbilled.
std::vector<uint32_t> listedPOs(bool withReconciled);
struct ListTotals {
  rt::Decimal amount, open;
};
ListTotals listTotals(bool withReconciled);

// Saving a PO with its lines, all or nothing: the stored lines' commitments are taken back, the
// header and lines written (lines no longer in `lines` deleted), the new commitments posted, and for
// a new PO under automatic numbering the number taken from the counter inside the same transaction.
// `proposedNumber` is the counter's value offered when the PO was primed (0: none).  False after a
// message: nothing is written.
struct SaveOutcome {
  bool ok = false;
  std::string numberChangedFrom;   // the proposed number, when another station had used it
};
// What a PO names besides its vendor: the jobs and budget lines of the PO and of its lines.
NamedRecords recordsNamed(const POMasterRecord& head, const std::vector<PODetailRecord>& lines);
// `asOpened`: the lines as the form read them; a line still as opened is left as stored (receipts
// and postings since are kept), and a changed line another station changed meanwhile is refused
// with error 89 (nothing is written).  `headAsOpened`: the header as the form read it; only the
// fields the user changed are written over the header as it is stored now (another station's
// renumbering or print flag is kept), through the stored row's change counter, and a field changed
// here and there to different values is refused with error 89.
// `named`: the vendor as the form chose or showed it (readNamedVendor), and the jobs and budget lines
// of the PO and its lines as it read them (readNamed of recordsNamed): each the form read must still
// be that record, on file (one deleted, its number given to another since or not, is refused, named,
// and nothing is written).
SaveOutcome savePO(POMasterRecord& head, std::vector<PODetailRecord>& lines, bool isNew, uint32_t proposedNumber,
                   const std::vector<PODetailRecord>* asOpened = nullptr, const POMasterRecord* headAsOpened = nullptr,
                   const AsRead* named = nullptr);

// The next PO number of the counter, as offered to a new PO: the counter's, stepping over the
// numbers given already (reserves nothing).
uint32_t proposedPONumber();
bool autoNumbering();
// Whether a PO on file other than `except` has the number, read through the caller's `pom` (inside
// its unit of work, so that a number about to be taken is looked for where the taking writes).
bool poNumberTaken(Local<POMasterRecord>& pom, const std::string& number, uint32_t except = 0);
// Whether the number was given already: a PO on file other than `except` has it, or it was printed
// on a blank PO form. Every number the program hands out (a new PO's, a print batch's, a blank
// form's) steps over these; a number typed for a new PO may be a blank form's (the form filled in
// by hand, entered afterwards).
bool poNumberGiven(Local<POMasterRecord>& pom, const std::string& number, uint32_t except = 0);
// The numbers printed on blank PO forms (kept in the PO print file under kBlankFormRegister).
std::set<std::string> blankFormNumbers();
inline constexpr const char* kBlankFormRegister = "#BF";

// Deleting a PO: its commitments, its received stock not yet invoiced, its receipts, serial rows,
// lines, notes and the header go together or not at all.  False after a message.  The header is
// deleted as it was read (`asRead`, `read`): one another station changed or deleted since is
// refused, named, and nothing is deleted.
bool deletePO(const POMasterRecord& asRead, ReadStamp read);
// The PO numbered `poid`, as stored now, deleted so.
bool deletePO(uint32_t poid);

// A PO header stored with id 0 (left by an interrupted entry or an import) is removed before a new
// PO is added; it has no lines of its own.
void dropUnnumberedHeader();

// True while an invoice not yet posted (in a batch, or entered and not posted) reconciles the PO:
// such a PO may be viewed but neither changed nor deleted.
bool beingReconciled(uint32_t poid);

// A copy of a PO with its lines under a new number and dates, nothing received, invoiced or
// reconciled; its commitments are posted like those of any new PO.  The new PO's id, 0 after a
// message.
struct DuplicateDates {
  int32_t issue = 0, deliverAfter = 0, delivery = 0, deadline = 0;
};
uint32_t duplicatePO(uint32_t source, const std::string& number, const DuplicateDates& dates);

// The list's reconcile actions.
bool canUnreconcile(uint32_t poid);
bool markFullyReconciled(uint32_t poid);
bool unreconcile(uint32_t poid);

// Sets the lines' invoiced quantity/amount (what invoice entry does when it bills a line) and keeps
// the upkeep: used by packing-slip reconciliation and by invoice entry.
bool changeLines(uint32_t poid, const std::vector<PODetailRecord>& changed);

// Receiving `quantity` (ordered units) of a line into a location and bin, with one serial number per
// unit of a serial-numbered item.  Over-receipt counts what was invoiced.  A negative quantity (a
// packing slip lowered) takes stock back out of the line's latest receipts and their bins; serial-
// numbered units are not taken back.  False after a message.
bool receiveLine(uint32_t detailID, const rt::Decimal& quantity, const std::string& location, const std::string& bin,
                 const std::vector<std::string>& serials);

// The packing-slip form's totals: the subtotal is the sum of the lines' totals, and the total adds
// the PO's tax and freight (in Canada its GST and PST) as the PO form set them.  Saving writes the
// header with them.
rt::Decimal packingSlipTotal(const POMasterRecord& head, const rt::Decimal& subtotal);
bool savePackingSlipTotals(uint32_t poid);

// The company-wide rebuild of committed costs, change-order committed costs, quantities on order and
// the POs' reconciled totals from the lines.  `progress` gets whole percents.
struct RebuildResult {
  bool ok = false;
  long lines = 0;
};
RebuildResult rebuildCommitted(const std::function<void(int)>& progress = {});

// The PO form's tabs: the invoices that reconcile the PO, its attachments and its notes.
// Each posted invoice that reconciles the PO, with the quantity (two places) and amount of all its
// distribution lines.
struct ReconcilingInvoice {
  APInvRecord inv;
  rt::Decimal quantity, amount;
};
std::vector<ReconcilingInvoice> invoicesOf(uint32_t poid);
std::vector<ImagesRecord> attachmentsOf(uint32_t poid);
// The PO's notes; `read`, when given, keeps the row each was read from (by RecordID).
std::vector<NotesRecord> notesOf(uint32_t poid, AsRead* read = nullptr);
bool addPONote(uint32_t poid, const std::string& heading, const std::string& text);
// A note as the PO form read it (`note`, `read`), deleted, or its heading and text written over it:
// one another station changed or deleted since is refused, named (told), and nothing is written.
bool deletePONote(const NotesRecord& note, ReadStamp read);
bool changePONote(const NotesRecord& note, ReadStamp read, const std::string& heading, const std::string& text);

// The activity log of PO entry: "Added Purchase Order", "Changed Purchase Order", "Deleted Purchase
// Order", with the PO's number and vendor, when the company logs user activity; `missingVendor` names
// a vendor that is not on file.
void logPOActivity(const std::string& what, const POMasterRecord& head, const std::string& missingVendor = "");
// Whether the header differs from what was opened, field by field as stored (texts without their
// trailing blanks): a changed PO is what the activity log records.
bool headerChanged(const POMasterRecord& opened, const POMasterRecord& now);

// The PST percent of a province from the company's one rate table (shared with invoice entry);
// 0 for "None" or an unknown code.
rt::Decimal pstRate(const std::string& province);

// A PO's totals from its lines: the subtotal, and either the tax at the header's rate on the
// taxable lines plus shipping, or (Canada mode) GST at the company's rate and PST at the rate of the
// header's province.  Text lines count nothing.
struct Totals {
  rt::Decimal preTax, taxableSubtotal, tax, gst, pst, total;
};
Totals totalsOf(const POMasterRecord& head, const std::vector<PODetailRecord>& lines, bool canada, double gstRate);
void applyTotals(POMasterRecord& head, const Totals& t, bool canada);

// What the lines list shows of a line: "Text" and its text (up to 30 characters, a longer one cut
// to 27 and "..."), or the first 15 characters of the item and 30 of the description.
struct LineShown {
  std::string id, description;
};
LineShown lineShown(const PODetailRecord& line);

// Moving the line at row `at` (from 0) of a PO's lines: one row up or down, or to the top or the
// bottom with the rows between closing up.  Answers the row the line is on afterwards; a move past
// either end changes nothing.
enum class Move { Up, Down, Top, Bottom };
template <class T>
int moveRow(std::vector<T>& rows, int at, Move m) {
  const int n = int(rows.size());
  if (at < 0 || at >= n) return at;
  const auto it = rows.begin() + at;
  switch (m) {
    case Move::Up:
      if (at == 0) return at;
      std::iter_swap(it, it - 1);
      return at - 1;
    case Move::Down:
      if (at == n - 1) return at;
      std::iter_swap(it, it + 1);
      return at + 1;
    case Move::Top:
      std::rotate(rows.begin(), it, it + 1);
      return 0;
    case Move::Bottom:
      std::rotate(it, it + 1, rows.end());
      return n - 1;
  }
  return at;
}

// The caption of a file attached to a PO: its name with the setting "F", otherwise "Purchase Order
// #<number> from Vendor (<id>) <name>" (without " #" and the number when the PO has none), cut to
// 50 characters.
std::string poAttachmentCaption(const std::string& path, const std::string& captionSetting, const std::string& poNumber,
                                uint32_t vendor, const std::string& vendorName);

// Whether the user may change the number of a stored PO (the right kept in the user's record).
bool userMayChangePONumbers(const std::string& user);

// One PO a search offers: its number, its vendor's name and its id.
struct SearchHit {
  uint32_t id = 0;
  std::string number, vendor;
};
// The POs a search offers (every PO, or those not fully reconciled), in PO number order with their
// vendors' names; a PO whose vendor is not on file has a blank name.
std::vector<SearchHit> searchablePOs(bool all);
// The POs whose number or vendor name holds the text, without regard to case (leading blanks of
// the text count, trailing ones do not); a blank text keeps every PO.
std::vector<SearchHit> matchingPOs(const std::vector<SearchHit>& offered, const std::string& text);

}  // namespace twkap::po
