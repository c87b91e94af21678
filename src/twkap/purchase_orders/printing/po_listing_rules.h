// The purchase order listing: its saved formats ("PO Listing" records of POLimits with their picked
// lists in LimList and favourites in MemLimit) and what one format lists.  Every write of a format is
// one unit of work, and the owner's lock is kept here, in the code that writes, not only by the
// windows.  The selection reads the PO files only; nothing of a run is written back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "twkap/shared/files.h"
#include "twkap/shared/saved_formats.h"

namespace twkap::po_print {

inline constexpr const char* kListingFamily = "PO Listing";
inline constexpr const char* kListingCaption = "Purchase Order Listing";
inline constexpr const char* kListingLimitFile = "POLimits";
extern const saved_formats::Family kListingFormats;

using Cents = long long;

// ---- saved formats -------------------------------------------------------------------------------

// The picked lists of a format as one edits them: written with the format, never before.
struct ListingLists {
  std::vector<uint32_t> pos;                  // "PONumber": the POs' internal ids
  std::vector<uint32_t> vendors;              // "VendorID"
  std::vector<std::string> jobs, costCodes;   // "JobID", "CostCode"
  bool operator==(const ListingLists&) const = default;
};
ListingLists readListingLists(uint32_t limitId);

// A new format: every reconciled status, by PO number, issue date type, jobs and non-jobs, whole
// POs, owned by the current user.
void primeListingFormat(POLimitsRecord& f);
// "Load Defaults": everything but the id and the title back to a new format's values (the lock
// and the orientation included); the picked lists stay.
void loadListingDefaults(POLimitsRecord& f);
// Values the form cannot show are put right (include choice, line limits, orientation, owner).
void fixListingFormat(POLimitsRecord& f);

// Whether the format is locked against the current user: locked by an owner who is another user
// still on file.
bool listingLockedAgainstMe(const POLimitsRecord& f);
std::string listingLockedText(const POLimitsRecord& f);

// Writes a format (a new one, id 0, is numbered first) with its picked lists when given, all or
// nothing.  A format stored locked against the current user is refused with the lock's text, and
// so is a change of owner or lock by anybody but the owner.
bool saveListingFormat(POLimitsRecord& f, const ListingLists* lists, std::string& error);
// Deletes a format with its picked lists and favourites; refused when locked against the user.
bool deleteListingFormat(uint32_t limitId, std::string& error);
// Copies a format with its picked lists as "Copy of <title>" for the current user, unlocked, dated
// today.  Answers the new id, 0 with `error` on failure (nothing written).
uint32_t copyListingFormat(uint32_t limitId, std::string& error);

using Favourite = saved_formats::Favourite;
Favourite addListingFavourite(const POLimitsRecord& f, std::string& error);

// ---- the listing ---------------------------------------------------------------------------------

// The sort key of a PO number (15 characters): a number of digits only is padded with "0" on the
// left; anything else (a blank number too) is "A", zeros and the number, after every numeric one.
std::string poSortKey(const std::string& number);

struct ListedPO {
  uint32_t poid = 0;
  std::string poSort, poNumber;
  int32_t issueDate = 0, deliverAfterDate = 0, deliveryDate = 0;
  std::string vendorName, vendorLines[3];
  Cents subTotal = 0, taxAmount = 0, poAmount = 0, originalAmount = 0;
  std::string shipToString, shipToName, shipToLines[3];
  std::string jobId, jobString1, jobString2, jobString3, vendorString;
};

struct ListedLine {
  uint32_t poRef = 0, detailId = 0, sequenceNo = 0;
  std::string itemId, vendorCatalogId, description, unitName, subsidiary, text;
  int32_t receiptDate = 0;
  rt::Decimal qtyOrdered, received;
  double unitPrice = 0;
  Cents totalAmount = 0, recAmount = 0;
  bool textLine = false;
};

struct ListedReconciliation {
  uint32_t detailId = 0;
  rt::Decimal quantity;
  double unitPrice = 0;
  Cents amount = 0;
  std::string description;
};

// What one format lists: the POs in print order, their lines in sequence order, the
// reconciliations in the order they were made, and the grand totals of the POs with a listed line.
struct Listing {
  std::vector<ListedPO> pos;
  std::vector<ListedLine> lines;
  std::vector<ListedReconciliation> reconciliations;
  Cents grandOpen = 0, grandOriginal = 0;
  // The listed lines of one PO, and the reconciliations of one line.
  std::vector<const ListedLine*> linesOf(uint32_t poid) const;
  std::vector<const ListedReconciliation*> reconciliationsOf(uint32_t detailId) const;
};

// The format as its form offers it in the company's mode.  Without job cost the form hides the job,
// cost-code and equipment limits, "Include", the job sequences, "New Page for each Job" and the
// inactive and closed jobs' choices, so none of them applies: the copy answered lists every PO
// whatever a format saved while the company kept job cost chose there (the stored format keeps
// those choices for the day job cost is turned on again).
POLimitsRecord listingAsOffered(const POLimitsRecord& stored);

// Lists the POs that the format, as its form offers it, lets through.  The format is taken as
// stored; open upper bounds are filled in on a copy only.
Listing selectListing(const POLimitsRecord& format, const ListingLists& lists);

// The limits description of the footer and the export, at most 100 characters a line, built from
// the format as stored and as its form offers it (no job choice without job cost).  All lines are answered; the report prints the first twelve.
std::vector<std::string> listingLimitLines(const POLimitsRecord& format, const ListingLists& lists);

// The date-limit captions of the form, and the type letter each stands for ("" for none).
inline constexpr const char* kDateChoices[] = {"No Date Limit", "Issue Date", "Acceptance Date",
                                               "Expected Delivery Date", "Deadline Date", "Approval Date"};
std::string dateChoiceOf(const POLimitsRecord& f);
void setDateChoice(POLimitsRecord& f, const std::string& choice);

}  // namespace twkap::po_print
