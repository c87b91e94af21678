// Private temporary files.
//
// Each process gets one folder of its own (mode 0700, made with mkdtemp under $TMPDIR or /tmp) on
// first use. Files in it get unpredictable unique names, created atomically. The folder and all it
// holds are removed when the process exits normally, or earlier through removeTempFiles(). The
// process holds a lock on its folder while it lives; the folders of processes that died without
// removing theirs are removed when another process makes its own.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace rt {

// The process's private temporary folder (no trailing slash), created on first use.
// Throws std::system_error when it cannot be made.
std::string tempFolder();

// Creates a new empty file (mode 0600) in the private folder and returns its full name. `extension`
// may be given with or without its dot ("pdf", ".wmf"); `prefix` begins the name (letters, digits,
// '-' and '_' only; anything else is dropped). Throws std::system_error on failure.
std::string makeTempFile(std::string_view extension = {}, std::string_view prefix = "twk");

// A new empty sub-folder (mode 0700) of the private folder.
std::string makeTempSubfolder(std::string_view prefix = "dir");

// A new empty file beside `path` ("<path>.part-XXXXXX"), made exclusively under an unpredictable
// name so that no planted link is followed, with `mode` less the process's creation mask. Write
// into it, then rename it over `path`. Throws std::system_error on failure.
std::string makeFileBeside(const std::string& path, mode_t mode = 0666);

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t creationMask();

// Held folders: a folder that a living process keeps open under an exclusive lock, marked as held
// only once the lock is taken. Other processes of the same user remove such folders when their
// lock is free again (the process that made them ended without removing them).

// Takes the lock on the just-made folder `path` and marks it held. Returns the descriptor to keep
// open for as long as the folder is in use (closing it frees the folder), or -1.
int holdFolder(const std::string& path);

// Removes, from `base`, this user's real folders (links never followed) whose names `accepts` takes
// and whose holder ended. A folder without the held mark is removed only when `goneUnmarked`, given,
// says so for its name (folders made before they were marked).
void removeAbandonedFolders(const std::string& base, const std::function<bool(const std::string& name)>& accepts,
                            const std::function<bool(const std::string& name)>& goneUnmarked = {});

// Removes the private folder with everything in it. A later call of tempFolder() makes a new one.
void removeTempFiles();

}  // namespace rt
