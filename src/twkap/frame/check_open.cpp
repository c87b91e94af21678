#include "twkap/frame/check_open.h"

#include <chrono>
#include <thread>

#include "db/file.h"
#include "twkap/frame/standard_warning.h"

namespace twkap {
namespace {

// Creates a missing file and opens it; false after warning 4 or 5.
bool CreateAndOpenFile(db::AccessBase& file) {
  if (file.Open() == db::Level::Benign) return true;
  StandardWarningText(db::errorCode() == db::FileNotFound ? 4 : 5, file.name());
  return false;
}

}  // namespace

bool CheckOpen(db::AccessBase& file, std::optional<int> create, std::optional<int> /*openMode*/) {
  const bool exists = file.isOpen() || file.database().fileExists(file.def().name);
  if (!exists) {
    if (create && *create == 1) {
      if (!CreateAndOpenFile(file)) return false;
      return OpenSucceeded();
    }
    db::setError(db::FileNotFound, file.name());
    if (create) {  // a create flag other than 1
      StandardWarningText(4, file.name());
      return false;
    }
  } else {
    file.Open();
    if (db::errorCode() == db::FileLocked) {
      // Another station holds the file: wait a moment and try once more.  A lock is never
      // broken from here.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      file.Open();
    }
    switch (db::errorCode()) {
      case db::NoError:
      case db::FileAlreadyOpen:
        return OpenSucceeded();
      case db::BadRecordDeclaration:
        StandardWarningText(1, file.name());
        return false;
      case db::KeysNeedRebuild:
        if (StandardWarningText(2, file.name()) != 2) return false;
        if (file.database().RebuildKeys(file.def().name) != db::Level::Benign) {
          StandardWarningText(3, file.name());
          return false;
        }
        file.Open();
        break;
      default:
        break;
    }
  }
  if (db::errorCode() != db::NoError && db::errorCode() != db::FileAlreadyOpen) {
    StandardWarningText(30, file.name());
    EndRunWith("Disk Error");
    return false;
  }
  return OpenSucceeded();
}

}  // namespace twkap
