// Stock texts: ready-made texts a user picks instead of typing them again (the text of a purchase
// order's text line).  They are rows of the Notes file marked NOTE:FileName = "StockText", with
// NOTE:EntityID naming their kind ("PODetail" for PO lines), NOTE:Heading naming the text and
// NOTE:Note holding it.
#pragma once

#include <string>
#include <string_view>

#include "db/file.h"
#include "twkap/shared/misc_files.h"

namespace twkap::stock_texts {

inline constexpr const char* kStockTextFile = "StockText";   // NOTE:FileName of every stock text
inline constexpr const char* kPOLineKind = "PODetail";       // the kind of the PO lines' texts

// The kind a caller names (in ReportFilter), as stored in NOTE:EntityID; a blank name is the PO
// lines' kind.
std::string kindOf(std::string_view named);

bool isStockText(const NotesRecord& n, std::string_view kind);

// What keeps the stock text from being written, in the user's words; "" when nothing does.
std::string problem(const NotesRecord& n);

// Writes the stock text in `note` as one of `kind`: added under a new record id when `adding`,
// otherwise written over the row it was read from.  One transaction; "" or what went wrong.
std::string save(db::Buffer<NotesRecord>& note, std::string_view kind, bool adding);

// Deletes the stock text in `note` (read from its row); "" or what went wrong.
std::string remove(db::Buffer<NotesRecord>& note);

}  // namespace twkap::stock_texts
