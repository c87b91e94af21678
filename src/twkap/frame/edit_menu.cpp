/*
 * Opens documents through a callback and runs the right-click menu of entry fields.
 * OpenWithAssociatedProgram checks that the file exists, is of an accepted kind and is readable,
 * and calls the opener last, so a file that fails a check never reaches it. EditContextMenu builds
 * the menu text, lets the popup choose and passes the choice to ApplyEditChoice, which changes
 * neither control nor clipboard but returns the new texts for the caller to apply. The default
 * opener and notice are the one shared state.
 */
#include "twkap/frame/edit_menu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "rt/file_write.h"
#include "rt/text.h"

namespace twkap {
namespace {

// Guards g_open and g_notify, the defaults used when a caller passes no opener or notice.
std::mutex g_mutex;
DocumentOpener g_open;
OpenNotice g_notify;

// The kinds of file opened from here: documents and images whose programs show them and run
// nothing of theirs (no macro-enabled office files, no web pages or vector drawings with scripts).
constexpr std::array<const char*, 32> kDocuments{
    ".pdf", ".txt", ".csv", ".rtf", ".doc", ".docx", ".odt", ".xls", ".xlsx", ".ods", ".ppt", ".pptx", ".odp",
    ".png", ".jpg", ".jpeg", ".jpe", ".gif", ".bmp", ".tif", ".tiff", ".webp", ".heic", ".eml", ".msg", ".log",
    // the training videos
    ".mp4", ".m4v", ".webm", ".mkv", ".avi", ".wmv"};

}  // namespace

std::string OpenResultText(OpenResult r) {
  switch (r) {
    case OpenResult::Opened: return "";
    case OpenResult::FileNotFound: return "File not found";
    case OpenResult::PathNotFound: return "Path not found";
    case OpenResult::AccessDenied: return "Access denied";
    case OpenResult::NoProgram: return "No program associated with this file";
    case OpenResult::Refused: return "Only documents and images are opened from here";
  }
  return "";
}

bool IsOpenableDocument(const std::string& path) {
  // The list holds lower-case extensions with their dot, so REPORT.PDF matches and a name without
  // an extension is refused.
  const std::string ext = rt::lower(std::filesystem::path(path).extension().string());
  if (std::find_if(kDocuments.begin(), kDocuments.end(), [&](const char* e) { return ext == e; }) ==
      kDocuments.end())
    return false;
  // a program or script named like a document is still a program
  struct stat st {};
  // One execute bit, for owner, group or others, is enough to refuse a regular file.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111)) return false;
  // the company's own files are no documents (and are never opened behind the engine)
  std::string problem;
  const int fd = rt::openToRead(path, problem);
  if (fd < 0) return false;
  char head[4] = {};
  const ssize_t got = ::read(fd, head, 4);
  ::close(fd);
  const std::string h(head, got > 0 ? size_t(got) : 0);
  return !(h.rfind("#!", 0) == 0 || h.rfind("\x7f" "ELF", 0) == 0 || h.rfind("MZ", 0) == 0);
}

void SetDocumentOpener(DocumentOpener open, OpenNotice notify) {
  std::lock_guard lock(g_mutex);
  g_open = std::move(open);
  g_notify = std::move(notify);
}

OpenResult OpenWithAssociatedProgram(std::string_view fileName, const DocumentOpener& openIn,
                                     const OpenNotice& notifyIn) {
  DocumentOpener open = openIn;
  OpenNotice notify = notifyIn;
  {
    // The defaults are copied under the lock and called after its release, so a callback may
    // itself call SetDocumentOpener without a deadlock.
    std::lock_guard lock(g_mutex);
    if (!open) open = g_open;
    if (!notify) notify = g_notify;
  }
  const std::string name = rt::clip(fileName).substr(0, 255);
  namespace fs = std::filesystem;
  std::error_code ec;
  OpenResult r = OpenResult::Opened;
  const fs::path p(name);
  if (name.empty() || !fs::exists(p, ec)) {
    // PathNotFound needs a folder part that is no directory; a bare or empty name gives
    // FileNotFound.
    r = p.has_parent_path() && !fs::is_directory(p.parent_path(), ec) ? OpenResult::PathNotFound
                                                                      : OpenResult::FileNotFound;
  } else if (fs::is_directory(p, ec) || !IsOpenableDocument(name)) {
    r = OpenResult::Refused;
  } else if (::access(name.c_str(), R_OK) != 0) {
    r = OpenResult::AccessDenied;
  } else if (!open || !open(name)) {
    r = OpenResult::NoProgram;
  }
  if (r != OpenResult::Opened) {
    const std::string text = OpenResultText(r) + "\r\n" + name;
    if (notify)
      notify(text);
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  }
  return r;
}

std::string EditMenuText(const EditControlState& s, std::string_view clipboard,
                         std::string_view extraItems) {
  const bool sel = s.selEnd != 0;
  const bool clip = !rt::clip(clipboard).empty();
  const std::string extra = rt::clip(extraItems);
  std::string menu;
  // Items that do not apply stay in the menu with a leading ~, so Copy, Cut and Paste keep the
  // numbers 1 to 3 and the extra items begin at 4.
  if (sel && clip) menu = "&Copy|Cu&t|&Paste";
  else if (sel) menu = "&Copy|Cu&t|~&Paste";
  else if (clip) menu = "~&Copy|~Cu&t|&Paste";
  else if (!extra.empty()) menu = "~&Copy|~Cu&t|~&Paste";
  else return "";
  if (!extra.empty()) menu += "|-|" + extra;
  return menu;
}

EditMenuOutcome ApplyEditChoice(const EditControlState& s, std::string_view clipboardIn, int choice) {
  EditMenuOutcome o;
  std::string clip = rt::clip(clipboardIn);
  if (s.upper) clip = rt::upper(clip);
  // Positions count characters, not bytes: an accented letter is one character.
  const std::string& t = s.text;
  const int count = int(rt::charCount(t));
  const int S = s.selStart, E = s.selEnd;
  // The characters from `pos` (from 1) to the end, and those before `pos`.
  auto before = [&](int pos) { return rt::cutChars(t, size_t(std::clamp(pos - 1, 0, count))); };
  // before() clamps its position, so one outside the text gives an empty or the whole text; its
  // length in bytes tells from() where to cut.
  auto from = [&](int pos) { return t.substr(before(pos).size()); };
  std::string selected;
  // In "abcdef" with S 2 and E 4, from(2) is "bcdef" and the length 4 - 1 = 3 leaves "bcd".
  if (E != 0 && E >= S) selected = from(S).substr(0, before(E + 1).size() - before(S).size());
  switch (choice) {
    case 1:
      o.clipboardChanged = true;
      o.clipboard = rt::clip(selected);
      o.result = 0;
      break;
    case 2: {
      o.clipboardChanged = true;
      o.clipboard = rt::clip(selected);
      const std::string rest = S <= 1 ? from(E + 1) : before(S) + from(E + 1);
      o.textChanged = true;
      o.text = rt::clip(rest);
      o.selStart = S;
      o.result = 0;
      break;
    }
    case 3: {
      // Without a selection the text goes in at S and nothing is replaced. Pasting "XY" over
      // characters 2 to 4 of "abcdef" gives "aXYef" and a new selStart of 4.
      const std::string tail = E == 0 ? (S <= 1 ? t : from(S)) : from(E + 1);
      const std::string head = S <= 1 ? std::string() : before(S);
      o.textChanged = true;
      o.text = rt::clip(head + clip + tail);
      o.selStart = S + int(rt::charCount(clip));
      o.result = 0;
      break;
    }
    case 0: o.result = -1; break;
    // The caller's extra items count from 1: choice 4 gives 1.
    default: o.result = choice - 3;
  }
  return o;
}

EditMenuOutcome EditContextMenu(const EditControlState& s, std::string_view clipboard,
                                std::string_view extraItems,
                                const std::function<int(const std::string&)>& popup) {
  EditMenuOutcome o;
  if (!s.focused) return o;
  // Tested before the mouse position, so a focused control of another kind counts as handled
  // wherever the mouse is.
  if (s.kind == EditControlKind::Other) {
    o.result = 0;
    return o;
  }
  if (!s.mouseInside) return o;
  const std::string menu = EditMenuText(s, clipboard, extraItems);
  if (menu.empty()) return o;
  // Without a popup the choice is 0, which gives result -1.
  return ApplyEditChoice(s, clipboard, popup ? popup(menu) : 0);
}

}  // namespace twkap
