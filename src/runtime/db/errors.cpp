// The current file error of each thread, its texts, and the reporter of loud operations.
#include <mutex>

#include "db/file.h"

#if __has_include("rt/errors.h")
#include "rt/errors.h"
// Set only when the runtime's header is found; without it publish() does nothing and an error with
// no reporter installed goes no further than this thread's state.
#define TWK_DB_HAS_RT_ERRORS 1
#endif

namespace db {

namespace {
struct ErrorState {
  int code = 0;
  std::string file, driverCode, driverText;
};
// One per thread, so the functions below read and write it without a lock.
thread_local ErrorState state;
void publish();

std::mutex reporterMutex;
// Shared by all threads: hold reporterMutex while using the returned reference.
ErrorReporter& reporter() {
  static ErrorReporter r;
  return r;
}
}  // namespace

std::string errorTextFor(int code) {
  switch (code) {
    case NoError: return "";
    case FileNotFound: return "File Not Found";
    case AccessDenied: return "Access Denied";
    case FileLocked: return "File Is Already Locked";
    case RecordNotAvailable: return "Record Not Available";
    case RecordNotFound: return "Record Not Found";
    case FileNotOpen: return "File Not Open";
    case DuplicateKey: return "Creates Duplicate Key";
    case KeysNeedRebuild: return "Invalid Key File";
    case BadRecordDeclaration: return "Invalid Record Declaration";
    case FileAlreadyOpen: return "File Already Open";
    case TransactionActive: return "Transaction Already Active";
    case RelatedRecords: return "Related Records Exist";
    case RecordChanged: return "Record Changed By Another Station";
    case DriverError: return "File System Error";
    // A number outside the list still gets a text: 7 gives "Error 7".
    default: return "Error " + std::to_string(code);
  }
}

int errorCode() { return state.code; }
std::string errorText() { return errorTextFor(state.code); }
std::string driverErrorCode() { return state.driverCode; }
std::string driverErrorText() { return state.driverText; }
std::string errorFile() { return state.file; }

void clearError() {
  // The file is tested too, because setError can record a file name with code 0.
  if (state.code || !state.file.empty()) {
    state = ErrorState{};
    publish();
  }
}

namespace {
// Keeps the runtime's error status (ERRORCODE(), ERROR(), FILEERROR()) in step with the store's.
void publish() {
#ifdef TWK_DB_HAS_RT_ERRORS
  rt::ErrorStatus& st = rt::errorStatus();
  st.errorCode = state.code;
  st.error = errorTextFor(state.code);
  // Only error 90 fills this: text "disk full" with code "13" becomes "disk full (13)". Other
  // codes blank it, so no earlier engine message lingers.
  st.fileError = state.code == DriverError ? state.driverText + " (" + state.driverCode + ")" : std::string();
  st.fileName = state.file;
#endif
}

#ifdef TWK_DB_HAS_RT_ERRORS
// The error code is tested before the operation, so a locked file during "Insert" gives
// FileLocked, not AddFailed. An operation not listed, such as "Open", ends at OpenFailed.
int messageFor(const ErrorReport& r) {
  using namespace rt::Msg;
  if (r.code == FileLocked) return rt::Msg::FileLocked;
  if (r.code == RecordChanged) return rt::Msg::RecordChanged;
  if (r.code == DuplicateKey) return rt::Msg::DuplicateKey;
  if (r.code == RelatedRecords) return RestrictDelete;
  const std::string& op = r.operation;
  if (op == "Fetch" || op == "Reget") return r.code == RecordNotFound ? rt::Msg::RecordNotFound : RecordFetchError;
  if (op == "Next" || op == "Previous") return RecordFetchError;
  if (op == "Insert" || op == "Prime") return AddFailed;
  if (op == "Update") return PutFailed;
  if (op == "Delete") return DeleteFailed;
  if (op == "Commit") return TransactionFailed;
  if (op == "View") return ViewOpenFailed;
  return OpenFailed;
}
#endif
}  // namespace

void setError(int code, std::string_view file) {
  state.code = code;
  state.file = std::string(file);
  state.driverCode.clear();
  state.driverText.clear();
  publish();
}

// Internal: an error of the storage engine, kept with the engine's own code and message.
void setDriverError(int code, std::string_view file, int engineCode, std::string_view engineText) {
  // Must come first, since it empties the driver fields; the second publish() then passes on the
  // engine's details filled in below.
  setError(code, file);
  state.driverCode = std::to_string(engineCode);
  state.driverText = std::string(engineText);
  publish();
}

ErrorReporter setErrorReporter(ErrorReporter r) {
  std::lock_guard lock(reporterMutex);
  // After the swap r holds the former reporter, which is returned. Installing an empty one brings
  // back the default handling.
  std::swap(reporter(), r);
  return r;
}

// Internal: hands the current error to the reporter.
void reportError(const char* operation) {
  // A copy, so a reporter that clears or sets the error does not change the report it is reading.
  ErrorReport rep{state.code, errorText(), state.file, state.driverCode, state.driverText, operation};
  ErrorReporter r;
  {
    std::lock_guard lock(reporterMutex);
    // Copied under the lock but called after its release: a reporter that itself calls
    // setErrorReporter would otherwise lock the same mutex twice.
    r = reporter();
  }
  if (r) {
    r(rep);
    return;
  }
#ifdef TWK_DB_HAS_RT_ERRORS
  rt::errors().ThrowFile(messageFor(rep), rep.file);
#endif
}

}  // namespace db
