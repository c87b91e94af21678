// The rules behind the vendor form's tabs, apart from its window: attachments, note tags, the
// user-defined labels, the tab captions, the wizard steps, the invoice and purchase-order history
// (rows, totals, searches) and the small conversions of the form's buttons.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rt/decimal.h"
#include "twkap/shared/files.h"

namespace twkap {

// ---- tabs ----------------------------------------------------------------------------------------

inline constexpr int kVendorTabs = 10;
inline constexpr int kGeneralTab = 1, kMiscellaneousTab = 2, kExpirationsTab = 4, kRemitToTab = 8, kAttachmentsTab = 9,
                     kNotesTab = 10;
// The captions of the ten tabs, with their access keys ("&General" ...).
extern const char* const kVendorTabCaptions[kVendorTabs];
// The help topic of a tab (1..10); "" for any other number.
std::string vendorHelpTopic(int tab);
// The next tab a wizard step lands on: from `current` backwards or forwards to the first tab that
// `available` allows; 0 when there is none in that direction.
int wizardStep(int current, bool forward, const std::function<bool(int)>& available);

// Which of the vendor's child files hold rows (the captions drawn bold).
struct VendorTabMarks {
  bool purchaseOrders = false, remitTo = false, attachments = false, notes = false;
};
VendorTabMarks vendorTabMarks(uint32_t vendorId);

// The invoice captions: any invoice, an open one ('O', 'R' or 'U'), a paid one ('P').  Stops reading
// as soon as both an open and a paid invoice were seen.
struct InvoiceMarks {
  bool any = false, open = false, paid = false;
};
InvoiceMarks vendorInvoiceMarks(uint32_t vendorId);

// ---- user-defined labels -------------------------------------------------------------------------

// The labels of the vendor file ("APVendor"); the record is created empty when it is missing.
// Messages: "Error Adding UserDef", or the file error and " Getting UserDef.".  With createMissing
// false (a form that only shows) nothing is written.
UserDefRecord loadVendorPrompts(bool createMissing = true);
// Writes the labels the user changed from `before` (the labels as the form read them) in one unit
// of work; the others stay as stored.  A label another station changed since to something else is
// refused ("Record Changed By Another Station ...") and nothing is written.  False (with its
// message) when they could not be written.
bool saveVendorPrompts(const UserDefRecord& prompts, const UserDefRecord& before);
rt::String<40>& promptField(UserDefRecord& prompts, int n);     // U1..U15
rt::String<40>& userDefinedField(APVendorRecord& vendor, int n);  // UD1..UD15

// ---- attachments ---------------------------------------------------------------------------------

// "PDF", "Bitmap", "DOC", "PPT", "TXT", "XL", "WebPage" or "Other", by the file's extension.
std::string attachmentTypeCode(std::string_view path);
// The caption of a new attachment: the file's name when the setting is "F", else "Vendor <id>".
std::string attachmentCaption(std::string_view path, uint32_t vendorId, std::string_view captionSetting);
// The picture shown for an attachment type: "~pdf.png" ...; "" for pictures (the file itself).
std::string attachmentIcon(std::string_view imageType);
// The picture of an attachment's preview: its type's picture, else its stored file, else (the file
// gone) "~nophoto.gif".
std::string attachmentPicture(std::string_view imageType, const std::string& storedFile);
// The folder the attached files are copied into: the company's attachment folder (one named
// relative to the company folder lies in it), or "Attachments" under the data folder when the
// company has none.
std::string attachmentFolder(const SystemsRecord& company);
// The files of a company kept in its own folder are named relative to it in its records, so that a
// company copied, moved or restored elsewhere keeps them: a path inside `folder` as the path relative
// to it, any other path (or any path of a company on a database server, whose workstations each
// have a folder of their own) as it is.
std::string pathInsideFolder(const std::string& path, const std::string& folder);
// The same inside the data folder of the company open now.
std::string companyRelativePath(const std::string& path);
// A stored file name as this company reads it now: a relative one inside the data folder; a full
// path as it is, or, when that file is gone (a company copied before its files were named relative
// to it), the file of that name in the company's attachment folder when one is there.
std::string companyFilePath(const std::string& stored);
// The name part of a path (after its last '/' or '\').
std::string fileNamePart(std::string_view path);
// A file's last-written date and time as day number and clock value; {0, 0} when unreadable.
std::pair<int32_t, int32_t> fileDateTime(const std::string& path);
// Copies `source` into `folder` (a new file, never over another or through a link) and records it for the vendor, with the file's own date and time
// (`today` and `now` when the file's cannot be read).  False (with its message) when the
// file could not be copied or recorded; nothing is left behind then.
bool attachVendorFile(uint32_t vendorId, const std::string& source, const std::string& folder,
                      std::string_view captionSetting, int32_t today, int32_t now);
// The attachment routine's copy: `source` copied into `folder` as a new file named for the owner
// and the Images record ("APInvB-12-40-scan.pdf"), made exclusively (never over another file, never
// through a link planted at that name; beside a plain file left there by work never saved, under the
// next free name "…-40-2-scan.pdf"). Answers the stored file's path, "" when it could not be copied.
std::string storeAttachmentFile(const std::string& ownerType, uint32_t ownerId, uint32_t recordId, const std::string& source,
                                const std::string& folder);
// Copies `source` into `folder` and records it as an attachment of the owner (`IMG:Type`,
// `IMG:NumericID`) under the caption given; nothing is left behind when it fails.
bool attachFile(const std::string& ownerType, uint32_t ownerId, const std::string& source, const std::string& folder,
                const std::string& caption, int32_t today, int32_t now);
// The same without a message, for work inside a unit of work: false with `why` set when it failed;
// `stored` is the stored copy's path (to be removed when the unit's writes are taken back).
bool attachFileQuietly(const std::string& ownerType, uint32_t ownerId, const std::string& source, const std::string& folder,
                       const std::string& caption, int32_t today, int32_t now, std::string& why, std::string& stored);
// Removes an attachment record and then its stored copy, when that lies in the attachment folder
// `folder` (a name elsewhere is never deleted).
bool removeVendorAttachment(uint32_t recordId, const std::string& folder);
// How new attachments are captioned ("F": by the file's name), from the suite's setup file.
std::string attachmentCaptionSetting();
// Removes stored attachment copies whose records are gone, each only when it lies in the company's
// attachment folder.
void removeStoredAttachments(const std::vector<std::string>& storedFiles);

// ---- note tags (TagQue2) -------------------------------------------------------------------------

bool noteTagged(uint32_t recordId);
bool toggleNoteTag(uint32_t recordId);   // answers whether the note is tagged now
void tagAllNotes(uint32_t vendorId);
void untagAllNotes();
// The notes "Print" prints: the vendor's tagged notes, or all its notes when none is tagged; newest
// first.
std::vector<NotesRecord> notesToPrint(uint32_t vendorId);
// Of some notes, those tagged (`tagged` runs beside them; all when none is tagged), newest first.
std::vector<NotesRecord> notesToPrint(const std::vector<NotesRecord>& notes, const std::vector<bool>& tagged);
// Of an owner's notes, the tagged ones, or all when none is tagged; newest first.
std::vector<NotesRecord> taggedOrAll(std::vector<NotesRecord> notes);
// A note's text cut into printed lines of at most `width` characters: at its line breaks ('|' or a
// new line), then between words where it can.
std::vector<std::string> wrapNoteText(std::string_view text, std::size_t width);

// ---- attachment preview --------------------------------------------------------------------------

struct PreviewBox {
  int x = 0, y = 0, w = 0, h = 0;
};
// The picture fitted into the box keeping its proportions, never enlarged, and centred where it is
// smaller than the box.  A picture without a size is placed at the box's corner with no size.
PreviewBox fitAttachmentPreview(int pictureWidth, int pictureHeight, const PreviewBox& box);

// ---- invoice history -----------------------------------------------------------------------------

enum class HistoryTab { All = 1, Open = 2, Paid = 3 };
// Icons of the invoice list: 1 attach, 2 no attachment, 3 held, 4 voided, 5 reverses a void.
struct InvoiceRowValues {
  rt::Decimal openAmount, paidAmount;   // BrowseOpenAmount, LOC:InvoicePayments
  std::string flag;                     // LOC:PayStatusFlag
  int markIcon = 0, attachIcon = 2;
};
InvoiceRowValues invoiceRowValues(const APInvRecord& inv);
// The invoice belongs to the tab's view under the job limit (blank: every job).
bool invoiceInTab(const APInvRecord& inv, HistoryTab tab, std::string_view jobLimit);

struct InvoiceTotals {
  rt::Decimal invoiced, paid, remaining;
  long invoices = 0, open = 0, fullyPaid = 0;
};
// One pass over the tab's view; nullopt when the invoices could not be read to the end.
std::optional<InvoiceTotals> invoiceTotals(uint32_t vendorId, HistoryTab tab, std::string_view jobLimit);

enum class InvoiceSearchType {
  None = 0, InvoiceNo, Description, InvoiceDate, Amount, PaidDate, CheckNo, AmountPaid, AmountRemaining
};
extern const std::vector<std::string> kInvoiceSearchTypes;   // "Invoice #" ... "Amount Remaining"
InvoiceSearchType invoiceSearchType(std::string_view text);
struct InvoiceSearch {
  InvoiceSearchType type = InvoiceSearchType::None;
  std::string text;
  int32_t date = 0;
  rt::Decimal amount;
  bool present() const;   // the value the type needs is given (a type outside the list always is)
};
// The search over the file: whole invoice and check numbers (case ignored), signed amounts.
bool matchesFileSearch(const APInvRecord& inv, const InvoiceSearch& s);
// The search over the rows the list holds: leading parts of the numbers, absolute amounts.
bool matchesListSearch(const APInvRecord& inv, const InvoiceSearch& s);

struct InvoiceHit {
  uint32_t invoiceId = 0;
  std::string invoiceNo, description, checkNo;
  int32_t invoiceDate = 0, paidDate = 0;
  rt::Decimal amount, amountPaid, amountRemaining;
};
std::vector<InvoiceHit> findInvoiceHits(uint32_t vendorId, const InvoiceSearch& s, HistoryTab tab,
                                        std::string_view jobLimit);
// Orders hits like the list: by the list column sorted (3, 4, 5, 8, 9, 10, 11, 13) ascending or
// descending; column 0 = the list's own order (newest invoice date first).
void sortInvoiceHits(std::vector<InvoiceHit>& hits, int column, bool descending);

// ---- purchase-order history ----------------------------------------------------------------------

extern const std::vector<std::string> kPOSearchTypes;   // "PO Number" ... "Remaining Amount"
bool matchesPOSearch(const POMasterRecord& po, std::string_view type, std::string_view text, int32_t date,
                     const rt::Decimal& amount);

// ---- buttons -------------------------------------------------------------------------------------

// "SMITH, JR; JOHN A" from the parts of an employee's name.
std::string employeeVendorName(std::string_view last, std::string_view suffix, std::string_view first,
                               std::string_view middle);
// "Email to Name <a@b>" or "Email to a@b"; "" when the address has no '@'.
std::string emailRecipient(std::string_view contact, std::string_view email);
// The zip and phone editors of the General tab.
std::string editZipCode(std::string_view zip);
std::string editPhoneNumber(std::string_view phone);

// ---- settings --------------------------------------------------------------------------------------

bool readInvoiceSortByDate();
void writeInvoiceSortByDate(bool on);
bool readVendorWizard();
void writeVendorWizard(bool on);

}  // namespace twkap
