// The save of the vendor form as one unit of work.
#include "db/scan.h"
#include "rt/text.h"
#include "suite/vendor_services/images.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/shared/proposed_number.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap {

namespace {

// The number of the stored vendor the buffer was read from (the form's copy of it when the row is
// gone, which the write then refuses as changed elsewhere).
uint32_t savedNumber(const db::Buffer<APVendorRecord>& v, const APVendorRecord& before) {
  Local<APVendorRecord> stored("APVendor");
  if (v.rowId() != 0 && stored.acc.Reget({v.rowId()}) == db::Level::Benign) return stored.buf.VendorID;
  return before.VendorID;
}

// Why the vendor may not be deleted while others name it as their co-payee ("" when none does): a
// vendor given its number later would become their co-payee, and that of the checks paid so.
std::string coPayeeKept(uint32_t vendorId) {
  std::string named;
  Local<APVendorRecord> other("APVendor");
  other.buf.clear();
  db::ScanFields(other.acc, APVendorRecord::KeyVendorID, 0, {"CoPayeeVendorID", "VendorName"}, [&] {
    if (other.buf.CoPayeeVendorID != vendorId || other.buf.VendorID == vendorId) return true;
    named = "vendor (" + std::to_string(other.buf.VendorID) + ") " + rt::clip(other.buf.VendorName.str());
    return false;
  });
  if (!named.empty())
    return "This vendor is the co-payee of " + named + " and cannot be deleted.|Choose another co-payee for that vendor, "
           "or make this vendor inactive instead.";
  Local<APInvPmtRecord> paid("APInvPmt");
  paid.buf.CoPayee = vendorId;
  if (paid.acc.SetRange(APInvPmtRecord::KeyCoPayee, 1) == db::Level::Benign && paid.acc.TryNext() == db::Level::Benign)
    return "This vendor has checks paid to it as co-payee on file and cannot be deleted.|Make the vendor inactive instead.";
  return "";
}

}  // namespace

SaveResult saveVendor(const VendorSave& how, db::Access<APVendorRecord>& access) {
  db::Buffer<APVendorRecord>& v = access.buf();
  const bool insert = how.request == 1, change = how.request == 2;
  SaveResult result;
  if (!insert && !change) return result;  // a form that only shows a vendor saves nothing

  // The user's rights are checked here, where the record is written, whatever the window showed.
  if (!requireVendorTabRights(how.userId, vendorTabsChanged(how.before, v.rec()))) {
    result.stop = SaveStop::Rights;
    result.outcome = SaveOutcome::Stopped;
    return result;
  }
  // Checks and questions come first: nothing is written while the user is being asked.
  result.stop = runVendorSaveChecks(v, how.checkDuplicates);
  if (result.stop != SaveStop::None) {
    result.outcome = SaveOutcome::Stopped;
    return result;
  }
  std::string note;
  if (change) {
    const SystemsRecord company = readCompanySettings();
    if (company.VendorChangeNotes != 0) {
      note = vendorChangeNote(how.before, v, how.prompts);
      if (!note.empty() && company.VendorChangeNotes != 1 &&
          ask("Add a note describing changes to this Vendor?", "Add Note?") != rt::Button::Yes)
        note.clear();
    }
  }
  const std::string remitBefore = insert ? std::string() : how.before.DefaultRemitTo.str();
  const bool remit = rt::clip(v.DefaultRemitTo.str()) != rt::clip(remitBefore) &&
                     countRemitToChanges(v.VendorID, v.DefaultRemitTo.str()) > 0 && askRemitToChange();
  const bool changed = insert || !v.sameAs(how.before);

  Local<APInvRecord> inv("APInv");
  Local<CMMasterRecord> cm("CMMaster");
  Local<NotesRecord> notes("Notes");
  Local<UserLogRecord> log("UserLog");
  WorkUnit unit({access, inv.acc, cm.acc, notes.acc, log.acc});
  if (!unit.ok()) {
    notify(errorTail(" Saving APVendor"));
    return result;
  }
  if (insert) {
    // The number is the form's own only once saved: a number it offered that another station took
    // meanwhile gives way to the next free one; a typed one another vendor holds is refused. Read
    // under the claim, so that two stations adding vendors on a server take their numbers in turn.
    if (db::Database* d = db::Database::current(); !d || d->Claim("vendor numbers") != db::Level::Benign) {
      notify(errorTail(" Saving APVendor"));
      return result;
    }
    // A number no vendor holds is still not free while records of an earlier vendor under it are on
    // file (its bank record, notes, attachments, a co-payee naming it): the new vendor would inherit them.
    VendorNumberRecords records;
    auto taken = [&](uint32_t n) { return vendorIdInUse(n) || records.has(n); };
    if (taken(v.VendorID)) {
      const bool held = vendorIdInUse(v.VendorID);
      const uint32_t next = how.proposed == v.VendorID ? firstFreeNumber(v.VendorID + 1, kLargestVendorID, taken) : 0;
      if (next == 0) {
        unit.rollback();
        notify("Vendor ID " + std::to_string(v.VendorID) +
                   (held ? " is already used by another vendor." : " still has records of an earlier vendor on file.") +
                   "|Choose another number.",
               "Vendor ID In Use", rt::Icon::Exclamation);
        result.stop = SaveStop::VendorID;
        result.outcome = SaveOutcome::Stopped;
        return result;
      }
      result.numberChangedFrom = v.VendorID;
      v.VendorID = next;
    }
  }
  // A saved vendor keeps its number: its bank record, notes, phones, attachments and dealings stay
  // under it, so a change may not move it to another, whatever the window or station asks.
  if (const uint32_t saved = change ? savedNumber(v, how.before) : v.VendorID; v.VendorID != saved) {
    unit.rollback();
    notify("A saved vendor keeps its number: Vendor ID " + std::to_string(saved) +
               " cannot be changed to " + std::to_string(v.VendorID) + ".",
           "Vendor ID Not Changed", rt::Icon::Exclamation);
    result.stop = SaveStop::VendorID;
    result.outcome = SaveOutcome::Stopped;
    return result;
  }
  // the co-payee it names: on file, and the one the form showed (a number given again since names another)
  {
    Local<APVendorRecord> coPayee("APVendor");
    if (const std::string why = namedVendorRefusal(coPayee, v.CoPayeeVendorID, how.named, "Co-payee"); !why.empty()) {
      unit.rollback();
      notify(why, "Vendor Not Saved", rt::Icon::Exclamation);
      result.stop = SaveStop::CoPayee;
      result.outcome = SaveOutcome::Stopped;
      return result;
    }
  }
  if (change && v.HoldPayment != how.before.HoldPayment && PropagateHoldFlag(v.VendorID, v.HoldPayment) < 0) return result;
  SyncContactRecord(v);
  if (!note.empty() && !addVendorNote(v.VendorID, "Changes to Vendor", note, how.userId)) return result;
  if (remit && applyRemitToChange(v.VendorID, v.DefaultRemitTo.str()) < 0) return result;
  if ((insert ? access.TryInsert() : access.TryUpdate()) != db::Level::Benign) {
    // The rollback clears the store's error: the form learns of the conflict from the result.
    if (change && db::errorCode() == db::RecordChanged) result.stop = SaveStop::ChangedElsewhere;
    notify(errorTail(" Saving APVendor"));
    return result;
  }
  if (changed)
    logUserActivity(how.logSetting, how.userId, kVendorArea,
                    vendorLogText(insert ? "Added" : "Changed", v.VendorID, v.VendorName.str()));
  if (!unit.commit()) {
    notify(errorTail(" Saving APVendor"));
    return result;
  }
  UpdateVendorColor(v);
  if (result.numberChangedFrom)
    tellNumberChanged("Vendor ID", std::to_string(result.numberChangedFrom), std::to_string(v.VendorID));
  result.outcome = SaveOutcome::Saved;
  return result;
}

std::string vendorKeptText(std::string_view childFile) {
  static const std::pair<std::string_view, std::string_view> kinds[] = {
      {"APInv", "invoices"},           {"APInvB", "invoices in a batch"}, {"POMaster", "purchase orders"},
      {"APLien", "lien waivers"},      {"APHist", "1099 history"},        {"GLTrans", "ledger transactions"},
      {"INVendor", "inventory items"},
  };
  std::string what = "records";
  for (const auto& [file, words] : kinds)
    if (rt::sameNoCase(childFile, file)) what = std::string(words);
  return "This vendor has " + what + " on file and cannot be deleted.|Make the vendor inactive instead.";
}

bool deleteVendor(const APVendorRecord& asRead, ReadStamp read, std::string_view userId, int logSetting) {
  if (!requireVendorChangeRight(readUserRights(userId))) return false;
  Local<APVendorRecord> v("APVendor");
  Local<ImagesRecord> img("Images");
  Local<UserLogRecord> log("UserLog");
  const uint32_t vendorId = asRead.VendorID;
  const std::string name = asRead.VendorName.str();
  std::vector<std::string> files;
  {
    WorkUnit unit({v.acc, img.acc, log.acc});
    if (!unit.ok()) {
      notify(errorTail(" Deleting APVendor"));
      return false;
    }
    // The vendor as it was read, through the relation manager: the vendor's own details go with it,
    // and its dealings (invoices, purchase orders, history) forbid the delete; one another station
    // changed or deleted since is refused. A stray record numbered 0 owns nothing.
    if (const std::string why = vendorId ? coPayeeKept(vendorId) : ""; !why.empty()) {
      unit.rollback();
      notify(why, "Vendor Not Deleted", rt::Icon::Exclamation);
      return false;
    }
    db::Relate<APVendorRecord> related(v.acc);
    const db::Level deleted = !placeAsRead(v.buf, asRead, read) ? db::Level::Notify
                              : vendorId                        ? related.Delete(false)
                                                                : v.acc.TryDelete();
    if (deleted != db::Level::Benign) {
      if (db::errorCode() == db::RelatedRecords)
        notify(vendorKeptText(db::errorFile()), "Vendor Not Deleted", rt::Icon::Exclamation);
      else if (changedElsewhere())
        notify(writeRefusal(v.buf, " Deleting") + "|Nothing was deleted.", "Vendor Not Deleted", rt::Icon::Exclamation);
      else
        notify(errorTail(" Deleting APVendor"));
      return false;
    }
    std::vector<db::Position> rows;
    img.buf.Type = "APVendor";
    img.buf.NumericID = vendorId;
    img.acc.SetRange(ImagesRecord::KeyTypeNumericID, 2);
    while (img.acc.TryNext() == db::Level::Benign) rows.push_back(img.acc.position());
    for (db::Position p : rows) {
      if (img.acc.Reget(p) != db::Level::Benign || img.acc.TryDelete() != db::Level::Benign) return false;
      files.push_back(companyFilePath(img.buf.FileName.str()));
    }
    logUserActivity(logSetting, userId, kVendorArea, vendorLogText("Deleted", vendorId, name));
    if (!unit.commit()) {
      notify(errorTail(" Deleting APVendor"));
      return false;
    }
  }
  const std::string folder = attachmentFolder(readCompanySettings());
  for (const auto& f : files) suite::REMOVEIMAGEFILE(f, folder);
  return true;
}

bool deleteVendor(uint32_t vendorId, std::string_view userId, int logSetting) {
  APVendorRecord v;
  ReadStamp read;
  if (!readRecord("APVendor", APVendorRecord::KeyVendorID, [&](auto& b) { b.VendorID = vendorId; }, v, &read)) return false;
  return deleteVendor(v, read, userId, logSetting);
}

}  // namespace twkap
