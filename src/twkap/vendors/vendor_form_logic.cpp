// The rules behind the vendor form's tabs.
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "db/file.h"
#include "db/view.h"
#include "rt/datetime.h"
#include "rt/file_write.h"
#include "rt/ini.h"
#include "rt/text.h"
#include "suite/vendor_services/images.h"
#include "twkap/shared/invoice_amounts.h"
#include "twkap/shared/record_work.h"
#include "twkap/shared/company_settings.h"

namespace twkap {

namespace {

// Both sides are put in capitals, and searching backwards from position 0 can only match at the
// very start. An empty prefix matches any text, which is why matchesListSearch rules out blank
// input before calling this.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return rt::upper(text).rfind(rt::upper(prefix), 0) == 0;
}
constexpr const char* kSection = "Kelvro Tarnwick";
std::filesystem::path settingsFile(const char* name) { return rt::iniPath(name, IniPath.str()); }

}  // namespace

// ---- tabs ----------------------------------------------------------------------------------------

const char* const kVendorTabCaptions[kVendorTabs] = {"&General",    "&Miscellaneous", "&Terms",
                                                    "&Expirations", "&User Defined",  "Invoice &History",
                                                    "&Purchase Order History", "&Remit To", "Attachments", "&Notes"};

// Tabs count from 1 and the topics from 0, so tab 3 gives the third entry. The topics stand in the
// same order as kVendorTabCaptions and must be changed with it; a number outside the tabs gives an
// empty string.
std::string vendorHelpTopic(int tab) {
  static const char* topics[] = {"ap_vendors_general_information_tab", "ap_miscellanous_tab", "ap_vendors_terms_tab",
                                 "ap_insurance_and_expirations_tab",   "ap_user_defined_tab", "ap_invoice_history_tab",
                                 "ap_PurchaseOrderTab",                "ap_ap_v_remit_to",    "ap_vend_attach_tab",
                                 "ap_notes_tab"};
  if (tab < 1 || tab > kVendorTabs) return "";
  return std::string("html/AP_Vendors.htm#") + topics[tab - 1];
}

// Walks from the tab next to the current one in the asked direction and returns the first that is
// available. Going forward from 3 with 4 unavailable and 5 available gives 5. The result 0 means
// there is none left that way; it cannot be mistaken for a tab, as tabs start at 1.
int wizardStep(int current, bool forward, const std::function<bool(int)>& available) {
  for (int t = current + (forward ? 1 : -1); t >= 1 && t <= kVendorTabs; t += forward ? 1 : -1)
    if (available(t)) return t;
  return 0;
}

// Finds out which tabs have something to show for the vendor. Each block limits a file to the
// vendor's key and reads at most one row, as one is enough to set the mark. A range that cannot be
// set leaves the mark off.
VendorTabMarks vendorTabMarks(uint32_t vendorId) {
  VendorTabMarks m;
  if (vendorId == 0) return m;   // no vendor: other owners' records carry 0
  {
    Local<POMasterRecord> po("POMaster");
    po.buf.VendorID = vendorId;
    m.purchaseOrders = po.acc.SetRange(POMasterRecord::KeyVendorID, 1) == db::Level::Benign &&
                       po.acc.TryNext() == db::Level::Benign;
  }
  {
    Local<ARShipToRecord> s("ARShipTo");
    s.buf.VendorID = vendorId;
    m.remitTo = s.acc.SetRange(ARShipToRecord::KeyVendorID, 1) == db::Level::Benign && s.acc.TryNext() == db::Level::Benign;
  }
  {
    Local<ImagesRecord> i("Images");
    i.buf.Type = "APVendor";
    i.buf.NumericID = vendorId;
    // Both key parts are fixed here. Images are kept for owners of several types, so the number
    // alone could find another owner's picture.
    m.attachments = i.acc.SetRange(ImagesRecord::KeyTypeNumericID, 2) == db::Level::Benign &&
                    i.acc.TryNext() == db::Level::Benign;
  }
  {
    Local<NotesRecord> n("Notes");
    n.buf.VendorID = vendorId;
    m.notes = n.acc.SetRange(NotesRecord::KeyVendorID, 1) == db::Level::Benign && n.acc.TryNext() == db::Level::Benign;
  }
  return m;
}

// Reads the vendor's invoices until both an open and a paid one have been seen, since further rows
// could change nothing. An invoice that is neither still sets `any`. No vendor gives no marks.
InvoiceMarks vendorInvoiceMarks(uint32_t vendorId) {
  InvoiceMarks m;
  if (vendorId == 0) return m;
  Local<APInvRecord> i("APInvAlias");
  i.buf.VendorID = vendorId;
  if (i.acc.SetRange(APInvRecord::KeyVendorID, 1) != db::Level::Benign) return m;
  while (!(m.open && m.paid) && i.acc.TryNext() == db::Level::Benign) {
    m.any = true;
    if (invoicePaidInFull(i.buf)) m.paid = true;
    else if (invoiceOpen(i.buf)) m.open = true;
  }
  return m;
}

// ---- user-defined labels -------------------------------------------------------------------------

UserDefRecord loadVendorPrompts(bool createMissing) {
  // Gives the label record in every case: the stored row, a blank one when the row or the file
  // does not exist, or a blank one after a message when the read failed for another reason. Only
  // the missing case may add a row, and only if the caller asked for it.
  Local<UserDefRecord> u("UserDef");
  u.buf.File = "APVendor";
  db::Level l = u.acc.TryFetch(UserDefRecord::KeyFile);
  if (l == db::Level::Benign) return u.buf.rec();
  if (db::errorCode() == db::RecordNotFound || db::errorCode() == db::FileNotFound) {
    u.buf.clear();
    u.buf.File = "APVendor";
    if (createMissing && u.acc.TryInsert() != db::Level::Benign) notify("Error Adding UserDef");
    return u.buf.rec();
  }
  notify(errorTail(" Getting UserDef."));
  // The file could not be read, so whether a row exists is unknown; nothing is inserted here,
  // whatever createMissing says.
  UserDefRecord r;
  r.File = "APVendor";
  return r;
}

// Merges the labels edited in the form into the row as it is stored now. `before` holds what the
// form started from, so three versions of each label are compared, and changes made elsewhere to
// other labels are kept.
bool saveVendorPrompts(const UserDefRecord& prompts, const UserDefRecord& before) {
  Local<UserDefRecord> u("UserDef");
  // The unit is opened before the row is read, so the comparison and the write rest on the same
  // work.
  WorkUnit unit({u.acc});
  if (!unit.ok()) {
    notify(errorTail(" Writing UserDef."));
    return false;
  }
  u.buf.File = "APVendor";
  const bool found = u.acc.TryFetch(UserDefRecord::KeyFile) == db::Level::Benign;
  if (!found) {
    u.buf.clear();
    u.buf.File = "APVendor";
  }
  // only the labels changed here; one another station changed since to something else is refused
  UserDefRecord mine = prompts, was = before;
  bool changed = false, clash = false;
  for (int n = 1; n <= 15; ++n) {
    rt::String<40>& now = promptField(u.buf, n);
    if (promptField(mine, n) == promptField(was, n)) continue;
    // Say the form started from "Region" and the user typed "Area". If the row still holds
    // "Region", "Area" is written; if it already holds "Area", there is nothing to do; if it now
    // holds "Zone", that is a clash.
    if (now != promptField(was, n) && now != promptField(mine, n)) clash = true;
    if (now != promptField(mine, n)) {
      now = promptField(mine, n).str();
      changed = true;
    }
  }
  // One clash refuses the whole set. Labels already changed by the loop exist only in the buffer,
  // and returning here keeps them from being written.
  if (clash) {
    db::setError(db::RecordChanged, "UserDef");
    notify(writeRefusal(u.buf, " Saving") + "|The field labels were not saved; what you typed is still in the form.  Close it "
                                            "and open the vendor again to see the labels as they are now.",
           "", rt::Icon::Exclamation);
    return false;
  }
  // With no difference left there is nothing to write, and that counts as success.
  if (!changed) return true;
  if ((found ? u.acc.TryUpdate() : u.acc.TryInsert()) == db::Level::Benign && unit.commit()) return true;
  notify(errorTail(" Writing UserDef."));
  return false;
}

// Gives label n as a reference, so callers can read it or assign to it. Numbers outside 1 to 15
// are moved to the nearest end: 0 gives U1 and 20 gives U15.
rt::String<40>& promptField(UserDefRecord& p, int n) {
  rt::String<40>* f[] = {&p.U1, &p.U2, &p.U3, &p.U4, &p.U5, &p.U6, &p.U7, &p.U8,
                         &p.U9, &p.U10, &p.U11, &p.U12, &p.U13, &p.U14, &p.U15};
  return *f[std::clamp(n, 1, 15) - 1];
}

// The vendor's values, numbered as the labels in promptField: value n belongs under label n, with
// the same limits applied.
rt::String<40>& userDefinedField(APVendorRecord& v, int n) {
  rt::String<40>* f[] = {&v.UD1, &v.UD2, &v.UD3, &v.UD4, &v.UD5, &v.UD6, &v.UD7, &v.UD8,
                         &v.UD9, &v.UD10, &v.UD11, &v.UD12, &v.UD13, &v.UD14, &v.UD15};
  return *f[std::clamp(n, 1, 15) - 1];
}

// ---- attachments ---------------------------------------------------------------------------------

std::string fileNamePart(std::string_view path) {
  // Either kind of slash ends the folder part, so paths written on Windows are split correctly on
  // other systems too. A path that ends in a slash gives an empty name.
  std::size_t at = path.find_last_of("/\\");
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string attachmentTypeCode(std::string_view path) {
  const std::string name = fileNamePart(path);  // a dot in a folder name is no extension
  std::size_t dot = name.rfind('.');
  // The text after the last dot, in capitals, decides by its first two letters: "photo.jpeg" gives
  // "JP" and so Bitmap, "letter.docx" gives "DO" and so DOC. A name without a dot ends up as
  // Other.
  std::string ext = dot == std::string::npos ? "" : rt::upper(name.substr(dot + 1)).substr(0, 10);
  const std::string two = ext.substr(0, 2);
  if (two == "PD") return "PDF";
  if (two == "TI" || two == "BM" || two == "JP" || two == "GI") return "Bitmap";
  if (two == "DO") return "DOC";
  if (two == "PP") return "PPT";
  if (two == "TX") return "TXT";
  if (two == "XL") return "XL";
  if (two == "HT") return "WebPage";
  return "Other";
}

// The setting "F" captions an attachment with its file name. Any other value gives the vendor's
// number, as in "Vendor 12".
std::string attachmentCaption(std::string_view path, uint32_t vendorId, std::string_view setting) {
  if (setting == "F") return fileNamePart(path);
  return "Vendor " + std::to_string(vendorId);
}

// The type codes are those attachmentTypeCode gives. Bitmap has no icon on purpose of the caller:
// attachmentPicture takes the empty result as the sign to show the file itself.
std::string attachmentIcon(std::string_view type) {
  const std::string t = rt::clip(type);
  if (t == "PDF") return "~pdf.png";
  if (t == "DOC") return "~worddoc.png";
  if (t == "XL") return "~xldoc.png";
  if (t == "PPT") return "~ppdoc.png";
  if (t == "TXT") return "~textfile.png";
  if (t == "WebPage") return "~web.png";
  if (t == "Other") return "~OtherFile.png";
  return "";
}

// Types with an icon are answered without touching the disk. For the rest the stored name is
// resolved to a real path, and a file that is missing or cannot be examined gives the placeholder
// picture.
std::string attachmentPicture(std::string_view imageType, const std::string& storedFile) {
  if (std::string icon = attachmentIcon(imageType); !icon.empty()) return icon;
  std::error_code ec;
  const std::string file = companyFilePath(storedFile);
  return !file.empty() && std::filesystem::is_regular_file(file, ec) ? file : "~nophoto.gif";
}

namespace {
std::filesystem::path dataFolder() { return std::filesystem::path(DataPath.str().empty() ? "." : rt::clip(DataPath.str())); }
// With no database open this is false, and the paths are treated as local ones.
bool onServer() {
  const db::Database* d = db::Database::current();
  return d && d->isServer();
}
}  // namespace

std::string attachmentFolder(const SystemsRecord& company) {
  // A blank setting means "Attachments" under the data folder, and a relative one is taken from
  // the data folder too: "Scans" under /data/co gives /data/co/Scans. An absolute setting is used
  // as it stands.
  std::string f = rt::clip(company.AttachmentFolder.str());
  if (f.empty()) return (dataFolder() / "Attachments").string();
  if (std::filesystem::path(f).is_relative()) return (dataFolder() / f).lexically_normal().string();
  return f;
}

// Shortens a path to the part below the folder: /data/co/Attachments/a.pdf within /data/co becomes
// Attachments/a.pdf. Blank or relative paths, paths outside the folder, and all paths while
// working on a server come back whole, only clipped.
std::string pathInsideFolder(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  const std::string p = rt::clip(path), f = rt::clip(folder);
  if (p.empty() || f.empty() || fs::path(p).is_relative() || onServer()) return p;
  std::error_code ec;
  // Both sides are normalized before they are compared, since the comparison works on the text of
  // the paths alone; a leftover "." or ".." would otherwise hide that one lies inside the other.
  const fs::path base = fs::absolute(fs::path(f), ec).lexically_normal();
  if (ec) return p;
  const fs::path rel = fs::path(p).lexically_normal().lexically_relative(base);
  // An empty result means the two have no common root, "." means the path is the folder itself,
  // and a leading ".." means it lies outside. None of these can be stored as a name within the
  // folder.
  if (rel.empty() || rel == "." || *rel.begin() == "..") return p;
  return rel.string();
}

std::string companyRelativePath(const std::string& path) {
  return DataPath.str().empty() ? rt::clip(path) : pathInsideFolder(path, DataPath.str());
}

// The way back from companyRelativePath: turns a stored name into a path that can be opened. The
// result is not a promise that the file exists; callers such as attachmentPicture test that
// themselves.
std::string companyFilePath(const std::string& stored) {
  namespace fs = std::filesystem;
  const std::string s = rt::clip(stored);
  if (s.empty()) return s;
  if (fs::path(s).is_relative()) return (dataFolder() / s).lexically_normal().string();
  std::error_code ec;
  if (fs::exists(s, ec)) return s;
  // A full path that no longer exists may come from a folder that has since moved, so the same
  // file name is looked for in the present attachment folder. If it is not there either, the
  // stored path is returned unchanged.
  const fs::path here = fs::path(attachmentFolder(readCompanySettings())) / fs::path(s).filename();
  return fs::is_regular_file(here, ec) ? here.string() : s;
}

// Gives the file's last write time, in local time, as a date and a time number. The pair {0, 0}
// means it could not be found out, and attachFileQuietly then uses the moment of attaching.
std::pair<int32_t, int32_t> fileDateTime(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  if (ec) return {0, 0};
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
  std::tm local{};
  if (!::localtime_r(&t, &local)) return {0, 0};
  // The C library counts months from 0 and years from 1900, hence the additions.
  const int32_t date = rt::validDate(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  if (date == 0) return {0, 0};
  // tm_sec may be 60 in a leap second, which is brought back to 59.
  return {date, rt::time(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59))};
}

bool attachVendorFile(uint32_t vendorId, const std::string& source, const std::string& folder,
                      std::string_view captionSetting, int32_t today, int32_t now) {
  return attachFile("APVendor", vendorId, source, folder, attachmentCaption(source, vendorId, captionSetting), today, now);
}

// Copies the source into the folder under a name made of owner type, owner number and record
// number, and returns the full path, or an empty string when it could not be stored. For record
// 345 of vendor 12, bill.pdf becomes APVendor-12-345-bill.pdf.
std::string storeAttachmentFile(const std::string& ownerType, uint32_t ownerId, uint32_t recordId, const std::string& source,
                                const std::string& folder) {
  namespace fs = std::filesystem;
  // a name of its own in the company's folder, so attachments never collide (a plain file left by
  // work that was never saved keeps its name and the new copy takes the next free one; anything
  // else in the way, a link, refuses the copy)
  std::error_code ec;
  // a folder made here is owner-only, as the copies in it
  if (fs::create_directories(folder, ec)) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  const std::string head = ownerType + "-" + std::to_string(ownerId) + "-" + std::to_string(recordId) + "-";
  fs::path stored = fs::path(folder) / (head + fileNamePart(source));
  // If that name is taken by a plain file, the next one tried is APVendor-12-345-2-bill.pdf, then
  // 3 and so on. symlink_status looks at a link itself and not at its target, so a link ends the
  // search like a free name and is left to the copy step.
  for (int n = 2; n < 100 && fs::is_regular_file(fs::symlink_status(stored, ec)); ++n)
    stored = fs::path(folder) / (head + std::to_string(n) + "-" + fileNamePart(source));
  if (stored.string().size() > 250 || !suite::STOREIMAGEFILE(source, stored.string())) return "";
  return stored.string();
}

// Attaches a file to any owner without showing a message: `why` gets the reason on failure,
// `storedPath` the copy's place on success. The source is tested first, then a record number is
// taken, the file copied, and the row written last, so a row does not appear without its file.
bool attachFileQuietly(const std::string& ownerType, uint32_t ownerId, const std::string& source, const std::string& folder,
                       const std::string& caption, int32_t today, int32_t now, std::string& why, std::string& storedPath) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) {
    why = "The file could not be attached:|" + source;
    return false;
  }
  // the company's own files (its database above all) are never copied as an attachment
  if (const std::string problem = rt::readSourceProblem(source); !problem.empty()) {
    why = "The file could not be attached:|" + problem;
    return false;
  }
  Local<ImagesRecord> img("Images");
  img.buf.clear();
  // The number has to be known before the copy is made, because it is part of the stored name.
  if (img.acc.TryPrimeAutoInc() != db::Level::Benign) {
    why = errorTail(" Autoincrementing Images");
    return false;
  }
  const fs::path stored = storeAttachmentFile(ownerType, ownerId, img.buf.RecordID, source, folder);
  if (stored.empty()) {
    // No row will use the number, so it is given back. Nothing has to be removed here, as there is
    // no stored path yet.
    img.acc.CancelAutoInc();
    why = "The file could not be copied to the attachment folder:|" + source;
    return false;
  }
  // the copy goes again on every way out but a stored record, an exception included
  struct Copy {
    // Refers to `stored`, which is declared earlier and so is destroyed after this object. The
    // removal uses an error code because an exception must not leave a destructor.
    const fs::path& path;
    bool kept = false;
    ~Copy() {
      std::error_code gone;
      if (!kept) fs::remove(path, gone);
    }
  } copy{stored};
  img.buf.Type = ownerType;
  img.buf.NumericID = ownerId;
  // A copy inside the data folder is stored by its relative path, so the row stays right if the
  // whole folder is moved. companyFilePath turns it back into a full one.
  img.buf.FileName = companyRelativePath(stored.string());
  img.buf.Caption = caption;
  img.buf.ImageType = attachmentTypeCode(source);
  // The attachment keeps the file's own date and time; a file whose time cannot be read takes
  // the moment it was attached.
  const auto [fileDate, fileTime] = fileDateTime(source);
  // Date and time fall back separately, each when it is 0. A file written in the moment whose time
  // number is 0 would keep its date and take the present time.
  img.buf.FileDate = fileDate ? fileDate : today;
  img.buf.FileTime = fileTime ? fileTime : now;
  if (img.acc.TryInsert() != db::Level::Benign) {
    why = "Error Inserting Images";
    return false;
  }
  // Set only after the insert has succeeded; from here on the copy belongs to the row.
  copy.kept = true;
  storedPath = stored.string();
  return true;
}

bool attachFile(const std::string& ownerType, uint32_t ownerId, const std::string& source, const std::string& folder,
                const std::string& caption, int32_t today, int32_t now) {
  std::string why, stored;
  if (attachFileQuietly(ownerType, ownerId, source, folder, caption, today, now, why, stored)) return true;
  // The start of the text tells problems with the file from problems with the database, and only
  // the first kind gets a title and an icon. The messages built in attachFileQuietly must keep
  // these opening words.
  notify(why, why.rfind("The file could not", 0) == 0 ? "Attach" : "",
         why.rfind("The file could not", 0) == 0 ? rt::Icon::Exclamation : rt::Icon::None);
  return false;
}

std::string attachmentCaptionSetting() {
  return rt::getIni(rt::iniPath("\\TKSetup.ini", IniPath.str()), "Kelvro Tarnwick", "AttachmentCaption", "F");
}

// The folder is worked out once for all files and handed over with each path. An empty list
// returns before the settings are read.
void removeStoredAttachments(const std::vector<std::string>& storedFiles) {
  if (storedFiles.empty()) return;
  const std::string folder = attachmentFolder(readCompanySettings());
  for (const auto& f : storedFiles) suite::REMOVEIMAGEFILE(companyFilePath(f), folder);
}

// Deletes the row first and the file after it. If the row cannot be deleted, its file stays, so a
// remaining row still has something to show. False also means the row was not found, in that case
// without a message.
bool removeVendorAttachment(uint32_t recordId, const std::string& folder) {
  Local<ImagesRecord> img("Images");
  img.buf.RecordID = recordId;
  if (img.acc.TryFetch(ImagesRecord::KeyRecordID) != db::Level::Benign) return false;
  // The path is taken while the buffer still holds the row that is about to go.
  const std::string stored = companyFilePath(img.buf.FileName.str());
  if (img.acc.TryDelete() != db::Level::Benign) {
    notify(errorTail(" Deleting Images"));
    return false;
  }
  suite::REMOVEIMAGEFILE(stored, folder);
  return true;
}

// ---- note tags -----------------------------------------------------------------------------------

namespace {
// Finds where an id stands, or would have to stand, in the shared tag list. This is a binary
// search, so TagQue2 must stay in rising ID order; toggleNoteTag keeps it so by inserting at this
// very place.
auto tagPlace(uint32_t id) {
  return std::lower_bound(TagQue2.begin(), TagQue2.end(), int32_t(id),
                          [](const TagQue2Record& r, int32_t v) { return r.ID < v; });
}
}  // namespace

// The place found may belong to the next higher id, so the id itself is compared as well.
bool noteTagged(uint32_t recordId) {
  auto it = tagPlace(recordId);
  return it != TagQue2.end() && it->ID == int32_t(recordId);
}

// Turns a note's tag on or off and returns the new state, true for tagged.
bool toggleNoteTag(uint32_t recordId) {
  auto it = tagPlace(recordId);
  // The queue's own calls count positions from 1, the iterators from 0. With ids 5 and 9 tagged, 7
  // goes in at position 2, between them.
  const std::size_t at = std::size_t(it - TagQue2.begin()) + 1;
  if (it != TagQue2.end() && it->ID == int32_t(recordId)) {
    TagQue2.remove(at);
    return false;
  }
  TagQue2.add(TagQue2Record{int32_t(recordId)}, at);
  return true;
}

// Replaces all tags with those of this vendor's notes; tags left from another vendor are dropped
// even when the vendor number is 0.
void tagAllNotes(uint32_t vendorId) {
  TagQue2.free();
  if (vendorId == 0) return;
  Local<NotesRecord> n("Notes");
  n.buf.VendorID = vendorId;
  if (n.acc.SetRange(NotesRecord::KeyVendorID, 1) != db::Level::Benign) return;
  while (n.acc.TryNext() == db::Level::Benign)
    if (!noteTagged(n.buf.RecordID)) toggleNoteTag(n.buf.RecordID);
}

void untagAllNotes() { TagQue2.free(); }

// Reads all of the vendor's notes, looks up the tag of each, and leaves the choice and the order
// to the version below that takes both lists.
std::vector<NotesRecord> notesToPrint(uint32_t vendorId) {
  std::vector<NotesRecord> all;
  Local<NotesRecord> n("Notes");
  n.buf.VendorID = vendorId;
  if (n.acc.SetRange(NotesRecord::KeyVendorID, 1) == db::Level::Benign)
    while (n.acc.TryNext() == db::Level::Benign) all.push_back(n.buf.rec());
  std::vector<bool> tags;
  for (const NotesRecord& r : all) tags.push_back(noteTagged(r.RecordID));
  return notesToPrint(all, tags);
}

// The same choice for notes the caller already holds, without reading the file.
std::vector<NotesRecord> taggedOrAll(std::vector<NotesRecord> notes) {
  std::vector<bool> tags;
  for (const NotesRecord& r : notes) tags.push_back(noteTagged(r.RecordID));
  return notesToPrint(notes, tags);
}

// Chooses the tagged notes, or all of them when none is tagged, and sorts the result. isTagged
// runs parallel to notes; where it is shorter, the remaining notes count as untagged.
std::vector<NotesRecord> notesToPrint(const std::vector<NotesRecord>& notes, const std::vector<bool>& isTagged) {
  std::vector<NotesRecord> all = notes, tagged;
  for (std::size_t n = 0; n < notes.size(); ++n)
    if (n < isTagged.size() && isTagged[n]) tagged.push_back(notes[n]);
  std::vector<NotesRecord>& out = tagged.empty() ? all : tagged;
  std::stable_sort(out.begin(), out.end(), [](const NotesRecord& a, const NotesRecord& b) {
    // The newest date comes first. Notes of the same day follow in order of their record number,
    // lowest first.
    return a.Date != b.Date ? a.Date > b.Date : a.RecordID < b.RecordID;
  });
  return std::move(out);
}

// Breaks text into lines of at most `width` characters, starting a new one at each "|" or line
// feed. Blank lines between paragraphs are kept, those at the end are dropped, so empty text gives
// no lines.
std::vector<std::string> wrapNoteText(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  // With a width of 0 the cut below could be 0 as well, and the loop would never use up the
  // paragraph.
  if (width == 0) width = 1;
  std::size_t start = 0;
  // The start may equal the size, so text that is empty or ends in a separator gets one last pass
  // over an empty piece. Since `start` moves one past `end`, the pass that reaches the end of the
  // text is the last.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("|\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view para = text.substr(start, end - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    while (!para.empty() && para.back() == ' ') para.remove_suffix(1);
    if (para.empty()) lines.emplace_back();
    while (!para.empty()) {
      std::size_t cut = para.size();
      if (cut > width) {
        // The search begins at `width` itself, so a space just after a full line counts. At width
        // 11, "hello brave world" is cut into "hello brave" and "world"; at width 10 the last
        // space within reach is the one after "hello".
        cut = para.rfind(' ', width);
        if (cut == std::string_view::npos || cut == 0) cut = width;   // a word longer than a line
      }
      std::string_view line = para.substr(0, cut);
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      lines.emplace_back(line);
      para.remove_prefix(cut);
      while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
    }
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// ---- attachment preview --------------------------------------------------------------------------

PreviewBox fitAttachmentPreview(int pictureWidth, int pictureHeight, const PreviewBox& box) {
  // A picture without a size gives an empty box at the corner, and the division below cannot meet
  // a zero height.
  if (pictureWidth <= 0 || pictureHeight <= 0) return {box.x, box.y, 0, 0};
  const double ratio = double(pictureWidth) / double(pictureHeight);
  double w = pictureWidth, h = pictureHeight;
  // The height is limited first, then the width. Limiting the width only makes the height smaller,
  // so the first limit still holds afterwards. A picture that already fits keeps its size and is
  // not enlarged.
  if (h > box.h) {
    h = box.h;
    w = h * ratio;
  }
  if (w > box.w) {
    w = box.w;
    h = w / ratio;
  }
  PreviewBox fit;
  // Adding 0.5 rounds to the nearest whole number. A picture of 800 by 600 in a box of 400 by 200
  // becomes 267 by 200 and starts 66 to the right of the box's left edge.
  fit.w = int(w + 0.5);
  fit.h = int(h + 0.5);
  fit.x = fit.w < box.w ? box.x + (box.w - fit.w) / 2 : box.x;
  fit.y = fit.h < box.h ? box.y + (box.h - fit.h) / 2 : box.y;
  return fit;
}

// ---- invoice history -----------------------------------------------------------------------------

InvoiceRowValues invoiceRowValues(const APInvRecord& inv) {
  InvoiceRowValues v;
  v.openAmount = invoiceRemaining(inv);
  v.paidAmount = invoicePaid(inv);
  v.flag = invoicePayFlag(inv);
  // A hold on an invoice with status "O" wins over a void mark. Otherwise the direction of the
  // link decides: invoice 100 pointing to 120 gets icon 4, invoice 120 pointing to 100 gets icon
  // 5.
  if (inv.HoldPayment == 1 && inv.PayStatusFlag.str() == "O") v.markIcon = 3;
  else if (inv.VoidInvoiceID != 0) v.markIcon = inv.VoidInvoiceID > inv.InvoiceID ? 4 : 5;
  v.attachIcon = inv.Attachments == 1 ? 1 : 2;
  return v;
}

// The job limit is tested first and applies to all tabs, without regard to upper or lower case; a
// blank one limits nothing. The tab then decides by the invoice's payment state.
bool invoiceInTab(const APInvRecord& inv, HistoryTab tab, std::string_view jobLimit) {
  const std::string limit = rt::upper(rt::clip(jobLimit));
  if (!limit.empty() && rt::upper(inv.JobID.str()) != limit) return false;
  switch (tab) {
    case HistoryTab::Open: return invoiceOpen(inv);
    case HistoryTab::Paid: return invoicePaidInFull(inv);
    case HistoryTab::All: break;
  }
  return true;
}

// Adds up the invoices the tab would show, using the same filter and the same row values as the
// list, so totals and rows agree. No vendor gives zeros, while a failed read gives no value at
// all, so the caller can tell the two apart.
std::optional<InvoiceTotals> invoiceTotals(uint32_t vendorId, HistoryTab tab, std::string_view jobLimit) {
  InvoiceTotals t;
  if (vendorId == 0) return t;
  Local<APInvRecord> i("APInvAlias");
  i.buf.VendorID = vendorId;
  if (i.acc.SetRange(APInvRecord::KeyVendorID, 1) != db::Level::Benign) return std::nullopt;
  while (i.acc.TryNext() == db::Level::Benign) {
    if (!invoiceInTab(i.buf, tab, jobLimit)) continue;
    InvoiceRowValues v = invoiceRowValues(i.buf);
    t.invoiced += i.buf.ApprovedAmount.value();
    t.paid += v.paidAmount;
    t.remaining += v.openAmount;
    ++t.invoices;
    // Each counted invoice goes to one of the two, so fullyPaid and open together make up
    // `invoices`. Here open means anything not paid in full.
    if (invoicePaidInFull(i.buf)) ++t.fullyPaid;
    else ++t.open;
  }
  // The loop ends in the same way at the last row and at a read error. This tells them apart, so a
  // sum over only part of the invoices is not passed off as the total.
  if (!endedCleanly()) return std::nullopt;
  return t;
}

const std::vector<std::string> kInvoiceSearchTypes = {"Invoice #", "Description", "Invoice Date", "Amount",
                                                      "Paid Date", "Check #",     "Amount Paid",  "Amount Remaining"};

InvoiceSearchType invoiceSearchType(std::string_view text) {
  // The position in the list plus one is the enum value, so "Description", the second text, gives
  // 2. The list and the enum have to keep the same order. Unknown text gives None.
  for (std::size_t i = 0; i < kInvoiceSearchTypes.size(); ++i)
    if (rt::clip(text) == kInvoiceSearchTypes[i]) return InvoiceSearchType(i + 1);
  return InvoiceSearchType::None;
}

// Tells whether the value that belongs to the chosen type has been filled in; the values of the
// other types are not looked at. With no type chosen there is nothing to miss, so the answer is
// true.
bool InvoiceSearch::present() const {
  switch (type) {
    case InvoiceSearchType::InvoiceNo:
    case InvoiceSearchType::Description:
    case InvoiceSearchType::CheckNo: return !rt::clip(text).empty();
    case InvoiceSearchType::InvoiceDate:
    case InvoiceSearchType::PaidDate: return date != 0;
    case InvoiceSearchType::Amount:
    case InvoiceSearchType::AmountPaid:
    case InvoiceSearchType::AmountRemaining: return !amount.isZero();
    case InvoiceSearchType::None: break;
  }
  return true;
}

// The strict comparison used by findInvoiceHits: numbers must be equal as a whole apart from case,
// and amounts must agree in sign. Only the description may match in part. With no type chosen each
// invoice passes.
bool matchesFileSearch(const APInvRecord& inv, const InvoiceSearch& s) {
  const std::string t = rt::upper(rt::clip(s.text));
  switch (s.type) {
    case InvoiceSearchType::InvoiceNo: return rt::upper(inv.InvoiceNo.str()) == t;
    case InvoiceSearchType::Description: return rt::upper(inv.Description.str()).find(t) != std::string::npos;
    case InvoiceSearchType::InvoiceDate: return inv.InvoiceDate == s.date;
    case InvoiceSearchType::Amount: return inv.ApprovedAmount.value() == s.amount;
    case InvoiceSearchType::PaidDate: return inv.PaidDate == s.date;
    case InvoiceSearchType::CheckNo: return rt::upper(inv.CheckNo.str()) == t;
    case InvoiceSearchType::AmountPaid: return invoicePaid(inv) == s.amount;
    case InvoiceSearchType::AmountRemaining: return invoiceRemaining(inv) == s.amount;
    case InvoiceSearchType::None: break;
  }
  return true;
}

// The looser comparison: invoice and check numbers match by their beginning and amounts without
// their sign, so 100 also finds a credit of -100. A value not filled in, or no type, matches
// nothing, the opposite of matchesFileSearch.
bool matchesListSearch(const APInvRecord& inv, const InvoiceSearch& s) {
  const std::string t = rt::clip(s.text);
  switch (s.type) {
    case InvoiceSearchType::InvoiceNo: return !t.empty() && startsWithNoCase(inv.InvoiceNo.str(), t);
    case InvoiceSearchType::Description: return !t.empty() && rt::upper(inv.Description.str()).find(rt::upper(t)) != std::string::npos;
    case InvoiceSearchType::CheckNo: return !t.empty() && startsWithNoCase(inv.CheckNo.str(), t);
    case InvoiceSearchType::InvoiceDate: return s.date != 0 && inv.InvoiceDate == s.date;
    case InvoiceSearchType::PaidDate: return s.date != 0 && inv.PaidDate == s.date;
    case InvoiceSearchType::Amount: return !s.amount.isZero() && inv.ApprovedAmount.value().abs() == s.amount.abs();
    case InvoiceSearchType::AmountPaid: return !s.amount.isZero() && invoicePaid(inv).abs() == s.amount.abs();
    case InvoiceSearchType::AmountRemaining: return !s.amount.isZero() && invoiceRemaining(inv).abs() == s.amount.abs();
    case InvoiceSearchType::None: break;
  }
  return false;
}

// Collects the vendor's invoices that belong to the tab and match the search. No vendor, or a
// range that cannot be set, gives an empty list.
std::vector<InvoiceHit> findInvoiceHits(uint32_t vendorId, const InvoiceSearch& s, HistoryTab tab,
                                        std::string_view jobLimit) {
  std::vector<InvoiceHit> hits;
  if (vendorId == 0) return hits;
  Local<APInvRecord> i("APInvAlias");
  i.buf.VendorID = vendorId;
  // Both keys begin with the vendor and only that part is fixed, so the same invoices are read
  // either way. The choice settles the order in which they come.
  const db::Key& key = s.type == InvoiceSearchType::InvoiceNo ? APInvRecord::KeyVendorInvoiceNo : APInvRecord::KeyVendorID;
  if (i.acc.SetRange(key, 1) != db::Level::Benign) return hits;
  while (i.acc.TryNext() == db::Level::Benign) {
    if (!invoiceInTab(i.buf, tab, jobLimit) || !matchesFileSearch(i.buf, s)) continue;
    // The next TryNext refills the buffer, so what the list needs is taken out now.
    InvoiceHit h;
    h.invoiceId = i.buf.InvoiceID;
    h.invoiceNo = i.buf.InvoiceNo.str();
    h.description = i.buf.Description.str();
    h.checkNo = i.buf.CheckNo.str();
    h.invoiceDate = i.buf.InvoiceDate;
    h.paidDate = i.buf.PaidDate;
    h.amount = i.buf.ApprovedAmount.value();
    h.amountPaid = invoicePaid(i.buf);
    h.amountRemaining = invoiceRemaining(i.buf);
    hits.push_back(std::move(h));
  }
  return hits;
}

void sortInvoiceHits(std::vector<InvoiceHit>& hits, int column, bool descending) {
  // Sorts by whatever value the given function takes from a row. Descending swaps the two sides
  // instead of reversing the result, so rows with equal values keep their earlier order in both
  // directions.
  auto by = [&](auto key) {
    std::stable_sort(hits.begin(), hits.end(), [&](const InvoiceHit& a, const InvoiceHit& b) {
      return descending ? key(b) < key(a) : key(a) < key(b);
    });
  };
  switch (column) {
    case 3: by([](const InvoiceHit& h) { return rt::upper(h.invoiceNo); }); break;
    case 4: by([](const InvoiceHit& h) { return rt::upper(h.description); }); break;
    case 5: by([](const InvoiceHit& h) { return h.invoiceDate; }); break;
    case 8: by([](const InvoiceHit& h) { return h.paidDate; }); break;
    case 9: by([](const InvoiceHit& h) { return rt::upper(h.checkNo); }); break;
    case 10: by([](const InvoiceHit& h) { return h.amount; }); break;
    case 11: by([](const InvoiceHit& h) { return h.amountPaid; }); break;
    case 13: by([](const InvoiceHit& h) { return h.invoiceId; }); break;
    // A column without a case of its own falls back to the newest invoice first, and `descending`
    // has no effect there.
    default:
      std::stable_sort(hits.begin(), hits.end(),
                       [](const InvoiceHit& a, const InvoiceHit& b) { return a.invoiceDate > b.invoiceDate; });
  }
}

// ---- purchase-order history ----------------------------------------------------------------------

const std::vector<std::string> kPOSearchTypes = {"PO Number",       "Issue Date",        "Job ID",
                                                 "Original Amount", "Reconciled Amount", "Remaining Amount"};

// Compares one purchase order with the value that goes with the type; the others are ignored.
// Amounts are compared without their sign, and the remaining amount is worked out here: 500
// ordered and 120 reconciled is found by 380. An unknown type matches nothing.
bool matchesPOSearch(const POMasterRecord& po, std::string_view type, std::string_view text, int32_t date,
                     const rt::Decimal& amount) {
  const std::string t = rt::clip(type), s = rt::clip(text);
  if (t == "PO Number") return startsWithNoCase(po.PONumber.str(), s);
  if (t == "Job ID") return startsWithNoCase(po.DefaultJob.str(), s);
  if (t == "Issue Date") return po.IssueDate == date;
  if (t == "Original Amount") return po.POAmount.value().abs() == amount.abs();
  if (t == "Reconciled Amount") return po.AmountReconciled.value().abs() == amount.abs();
  if (t == "Remaining Amount") return (po.POAmount.value() - po.AmountReconciled.value()).abs() == amount.abs();
  return false;
}

// ---- buttons -------------------------------------------------------------------------------------

std::string employeeVendorName(std::string_view last, std::string_view suffix, std::string_view first,
                               std::string_view middle) {
  // Builds "Last, Jr; First M". The last name is cut to 20 characters and the suffix to 8, and a
  // blank suffix leaves out its comma as well.
  std::string n = rt::clip(last.substr(0, 20));
  if (!rt::clip(suffix).empty()) n += ", " + rt::clip(suffix.substr(0, 8));
  return n + "; " + rt::clip(first) + " " + rt::clip(middle);
}

std::string emailRecipient(std::string_view contact, std::string_view email) {
  // Without an "@" there is no address to write to, and the empty result says so. A blank contact
  // leaves the address alone, without the angle brackets.
  if (email.find('@') == std::string_view::npos) return "";
  if (rt::clip(contact).empty()) return "Email to " + rt::clip(email);
  return "Email to " + rt::clip(contact) + " <" + rt::clip(email) + ">";
}

std::string editZipCode(std::string_view zip) {
  const std::string z = rt::clip(zip);
  // Exactly nine digits get the hyphen: "123456789" becomes "12345-6789". The cast is needed
  // because isdigit is undefined for negative char values.
  if (z.size() == 9 && std::all_of(z.begin(), z.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return z.substr(0, 5) + "-" + z.substr(5);
  return z;   // anything else (a foreign postal code ...) stays as typed
}

std::string editPhoneNumber(std::string_view phone) {
  // Puts ten digits in the form (555) 123-4567 and seven in the form 123-4567, however they were
  // separated: "555.123.4567" gives the first.
  std::string digits;
  for (char c : phone)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  // A letter, a plus sign or any other character means the text holds more than a plain number,
  // such as an extension. It is then returned as typed, only clipped, since formatting the digits
  // alone would lose that part.
  bool onlyNumberChars = std::all_of(phone.begin(), phone.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '(' || c == ')' || c == '.';
  });
  if (onlyNumberChars && digits.size() == 10)
    return "(" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + digits.substr(6);
  if (onlyNumberChars && digits.size() == 7) return digits.substr(0, 3) + "-" + digits.substr(3);
  return rt::clip(phone);
}

// ---- settings --------------------------------------------------------------------------------------

bool readInvoiceSortByDate() {
  // Any value but blank and "0" means on; a missing entry reads as blank and so means off.
  std::string v = rt::getIni(settingsFile("\\Tarnwick.ini"), kSection, "APInvSortByDate", "");
  return !v.empty() && v != "0";
}
void writeInvoiceSortByDate(bool on) {
  rt::putIni(settingsFile("\\Tarnwick.ini"), kSection, "APInvSortByDate", on ? "1" : "0");
}
bool readVendorWizard() {
  // The same reading of the value as for the sort setting, but from the other settings file.
  std::string v = rt::getIni(settingsFile("\\TKSetup.ini"), kSection, "APVendorEntryWizard", "0");
  return !v.empty() && v != "0";
}
void writeVendorWizard(bool on) {
  rt::putIni(settingsFile("\\TKSetup.ini"), kSection, "APVendorEntryWizard", on ? "1" : "0");
}

}  // namespace twkap
