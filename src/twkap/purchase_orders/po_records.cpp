// What the PO windows read and keep beside a PO: the invoices that billed it, how a line shows,
// its attachments and notes, the activity log, and the PO's totals.
#include "twkap/purchase_orders/po_rules.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "db/file.h"
#include "rt/datetime.h"
#include "rt/text.h"
#include "suite/vendor_services/images.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/pst_rates.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_work.h"

namespace twkap::po {

using namespace work;

// Walks the PO's APInv rows by KeyPOID and, for each one, adds up its APDetail rows by
// KeyInvoiceID. A poid of 0 gives an empty list, because the loop tests it before reading;
// otherwise every invoice carrying no PO would match.
std::vector<ReconcilingInvoice> invoicesOf(uint32_t poid) {
  std::vector<ReconcilingInvoice> out;
  Local<APInvRecord> inv("APInv");
  inv.acc.Open();
  inv.buf.clear();
  inv.buf.POID = poid;
  inv.acc.SetRange(inv.buf.KeyPOID, 1);
  Local<APDetailRecord> det("APDetail");
  det.acc.Open();
  while (poid && ok(inv.acc.TryNext())) {
    ReconcilingInvoice r{inv.buf, {}, {}};
    det.buf.clear();
    det.buf.InvoiceID = inv.buf.InvoiceID;
    det.acc.SetRange(det.buf.KeyInvoiceID, 1);
    while (ok(det.acc.TryNext())) {
      r.quantity += rt::Decimal(det.buf.Quantity);
      r.amount += rt::Decimal(det.buf.Amount);
    }
    // Rounded once, after the sum, so fractions of single detail rows are not lost one by one. The
    // amount stays as summed.
    r.quantity = r.quantity.rounded(2);
    out.push_back(r);
  }
  return out;
}

LineShown lineShown(const PODetailRecord& line) {
  if (line.TextFlag) {
    const std::string t = rt::clip(line.Text.str());
    // The result never exceeds 30 characters: a text of 31 shows its first 27 and three dots.
    return {"Text", t.size() <= 30 ? t : t.substr(0, 27) + "..."};
  }
  return {rt::clip(line.ItemID.str()).substr(0, 15), rt::clip(line.Description.str()).substr(0, 30)};
}

// The range covers both key parts, Type and NumericID, so the loop needs no filter of its own.
// savePO sets the header's Attachments flag by whether this list is empty.
std::vector<ImagesRecord> attachmentsOf(uint32_t poid) {
  std::vector<ImagesRecord> out;
  Local<ImagesRecord> img("Images");
  img.acc.Open();
  img.buf.clear();
  img.buf.Type = "POMaster";
  img.buf.NumericID = poid;
  img.acc.SetRange(img.buf.KeyTypeNumericID, 2);
  while (poid && ok(img.acc.TryNext())) out.push_back(img.buf);
  return out;
}

std::vector<NotesRecord> notesOf(uint32_t poid, AsRead* read) {
  std::vector<NotesRecord> out;
  // Emptied even when no note is found, so stamps from an earlier PO cannot linger.
  if (read) read->clear();
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  n.buf.clear();
  n.buf.EntityID = std::to_string(poid);
  n.acc.SetRange(n.buf.KeyEntityID, 1);
  while (poid && ok(n.acc.TryNext()))
    if (clip(n.buf.FileName.str()) == "POMaster") {
      out.push_back(n.buf);
      if (read) read->keep(n.buf, n.buf.RecordID);
    }
  return out;
}

bool addPONote(uint32_t poid, const std::string& heading, const std::string& text) {
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  if (!ok(n.acc.PrimeRecord())) {
    notify(errorTail(" Adding Note"));
    return false;
  }
  n.buf.FileName = "POMaster";
  n.buf.EntityID = std::to_string(poid);
  n.buf.Date = rt::today();
  n.buf.Heading = heading;
  n.buf.Note = text;
  n.buf.UserID = UserID.str();
  if (!ok(n.acc.TryInsert())) {
    notify(errorTail(" Adding Note"));
    return false;
  }
  return true;
}

// Refuses a note that is not a PO's, without a message. The deletion goes through the stamp taken
// when notesOf read the note, and a refusal is reported to the user.
bool deletePONote(const NotesRecord& note, ReadStamp read) {
  if (clip(note.FileName.str()) != "POMaster") return false;
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  if (!ok(deleteAsRead(n, note, read))) {
    notify(writeRefusal(n.buf, " Deleting"));
    return false;
  }
  return true;
}

bool changePONote(const NotesRecord& note, ReadStamp read, const std::string& heading, const std::string& text) {
  if (clip(note.FileName.str()) != "POMaster") return false;
  Local<NotesRecord> n("Notes");
  n.acc.Open();
  // Starts from the note as read, so only heading and text differ; its date and user stay those of
  // the note's creation.
  NotesRecord changed = note;
  changed.Heading = heading;
  changed.Note = text;
  if (!ok(writeAsRead(n, changed, read))) {
    notify(writeRefusal(n.buf, " Saving"));
    return false;
  }
  return true;
}

bool headerChanged(const POMasterRecord& opened, const POMasterRecord& now) {
  db::Buffer<POMasterRecord> b("POMaster");
  b = now;
  return !b.sameAs(opened);
}

// Builds a text such as "Deleted Purchase Order #2605 for Vendor (12) Name", leaving out the
// number when it is blank. deletePO calls this after its transaction has finished, with its own
// copy of the header.
void logPOActivity(const std::string& what, const POMasterRecord& head, const std::string& missingVendor) {
  std::string text = what;
  if (!clip(head.PONumber.str()).empty()) text += " #" + clip(head.PONumber.str());
  Local<APVendorRecord> v("APVendor");
  v.acc.Open();
  v.buf.clear();
  v.buf.VendorID = head.VendorID;
  const std::string name = ok(v.acc.TryFetch(v.buf.KeyVendorID)) ? clip(v.buf.VendorName.str()) : missingVendor;
  text += " for Vendor (" + std::to_string(head.VendorID) + ") " + name;
  logUserActivity(GLO.LogUserActivity, UserID.str(), "PO Enter Purchase Orders", rt::cutChars(text, 100));
}

// Zero both for a province without PST and for one with no percentage found, so callers can
// multiply without checking.
rt::Decimal pstRate(const std::string& province) {
  if (!isPSTProvince(clip(province))) return rt::Decimal();
  return pstPercent(clip(province)).value_or(rt::Decimal());
}

// Taxable 1 counts for both taxes, 2 for GST only, 3 for PST only; other values add to preTax
// alone. Lines of 100, 50 and 20 with codes 1, 2 and 3 give preTax 170, GST base 150, PST base 120
// and taxable 100. Text lines are skipped.
Totals totalsOf(const POMasterRecord& head, const std::vector<PODetailRecord>& lines, bool canada, double gstRate) {
  Totals t;
  rt::Decimal taxable, gst, pst;
  for (const auto& l : lines) {
    if (l.TextFlag) continue;
    const rt::Decimal amount = l.TotalAmount;
    t.preTax += amount;
    if (l.Taxable == 1) taxable += amount;
    if (l.Taxable == 1 || l.Taxable == 2) gst += amount;
    if (l.Taxable == 1 || l.Taxable == 3) pst += amount;
  }
  if (canada) {
    t.gst = (rt::Decimal::fromDouble(gstRate, 4) * gst / rt::Decimal(100)).rounded(2);
    // The province code is taken from the header's CheckNo.
    t.pst = (pstRate(head.CheckNo.str()) * pst / rt::Decimal(100)).rounded(2);
    t.total = t.preTax + t.gst + t.pst;
  } else {
    // The rate at its full precision (10 places). A tax amount typed by the user is kept as typed
    // while the rate still gives it back within what the rate's ten places can hold (half of its
    // last place on these lines, and half a cent): at a large amount those places alone would not
    // give the typed cents back. Changed lines or another rate move the tax further: it follows
    // the rate again.
    const rt::Decimal rate = rt::Decimal::fromDouble(head.TaxRate, 10);
    const rt::Decimal typed = head.TaxAmount;
    t.tax = (rate * taxable / rt::Decimal(100)).rounded(2);
    // The rate is a percentage, so half of its tenth place is 5 in the 13th place per unit of
    // taxable amount. On 1,000 the slack is barely over half a cent, so a typed tax one cent off
    // is replaced; on 10,000,000,000 it is a full cent and the typed tax stays.
    const rt::Decimal slack = taxable * rt::Decimal::fromScaled(5, 13) + rt::Decimal::fromScaled(5, 3);
    const rt::Decimal gap = t.tax > typed ? t.tax - typed : typed - t.tax;
    // A typed tax of zero counts as none typed, and with nothing taxable the computed zero stands.
    if (!typed.isZero() && !taxable.isZero() && gap <= slack) t.tax = typed;
    t.total = t.preTax + t.tax + rt::Decimal(head.FreightAmount);
  }
  t.taxableSubtotal = taxable;
  return t;
}

// In Canada, GST is kept in DiscountAmount and PST in OtherCharges, with TaxAmount zeroed;
// elsewhere those two are zeroed. The TaxAmount stored here is what totalsOf next reads as the
// typed tax.
void applyTotals(POMasterRecord& head, const Totals& t, bool canada) {
  head.PreTaxAmount = t.preTax;
  head.TaxAmount = canada ? rt::Decimal() : t.tax;
  head.DiscountAmount = canada ? t.gst : rt::Decimal();
  head.OtherCharges = canada ? t.pst : rt::Decimal();
  head.POAmount = t.total;
}

std::string poAttachmentCaption(const std::string& path, const std::string& captionSetting, const std::string& poNumber,
                                uint32_t vendor, const std::string& vendorName) {
  if (rt::clip(captionSetting) == "F") return fileNamePart(path);
  std::string c = "Purchase Order";
  if (!rt::clip(poNumber).empty()) c += " #" + rt::clip(poNumber);
  c += " from Vendor (" + std::to_string(vendor) + ") " + rt::clip(vendorName);
  // The vendor name comes last, so it is the first to be shortened by the 50-character limit.
  return rt::cutChars(c, 50);
}

}  // namespace twkap::po
