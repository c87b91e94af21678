#include "rt/errors.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace rt {
namespace {

std::mutex presenterMutex;
Presenter& globalPresenter() {
  static Presenter p;
  return p;
}

std::string clip(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

int defaultPresenter(const Message& m) {
  std::string text = m.text;
  for (char& c : text)
    if (c == '|') c = '\n';
  std::fprintf(stderr, "[%s] %s\n", m.title.c_str(), text.c_str());
  return m.defaultButton;
}

std::atomic<ErrorClass*> current{nullptr};

}  // namespace

Presenter setPresenter(Presenter presenter) {
  std::lock_guard lock(presenterMutex);
  Presenter old = std::move(globalPresenter());
  globalPresenter() = std::move(presenter);
  return old;
}

int present(const Message& message) {
  Presenter p;
  {
    std::lock_guard lock(presenterMutex);
    p = globalPresenter();
  }
  return p ? p(message) : defaultPresenter(message);
}

namespace {
Beeper& globalBeeper() {
  static Beeper b;
  return b;
}
}  // namespace

namespace {
std::vector<std::function<void()>>& faultCleanups() {
  static std::vector<std::function<void()>> v;
  return v;
}
}  // namespace

void addFaultCleanup(std::function<void()> cleanup) {
  std::lock_guard lock(presenterMutex);
  faultCleanups().push_back(std::move(cleanup));
}

void runFaultCleanups() {
  std::vector<std::function<void()>> all;
  {
    std::lock_guard lock(presenterMutex);
    all = faultCleanups();
  }
  for (auto& c : all) {
    try {
      c();
    } catch (...) {
    }
  }
}

Beeper setBeeper(Beeper beeper) {
  std::lock_guard lock(presenterMutex);
  Beeper old = std::move(globalBeeper());
  globalBeeper() = std::move(beeper);
  return old;
}

void beep() {
  Beeper b;
  {
    std::lock_guard lock(presenterMutex);
    b = globalBeeper();
  }
  if (b) b();
}

ErrorStatus& errorStatus() {
  thread_local ErrorStatus status;
  return status;
}

ErrorClass::ErrorClass() {
  using namespace Msg;
  const Icon X = Icon::Exclamation, Q = Icon::Question;
  AddMessage(OpenFailed, "Error: (%Error) attempting to open the file %File.", "File Open Error", X);
  AddMessage(CreateFailed, "Error: (%Error) attempting to create the file %File.", "File Creation Error", X);
  AddMessage(RecordNotFound, "The record was not found in the file %File.", "Record Not Available", X);
  AddMessage(RecordFetchError, "Error: (%Error) reading a record of the file %File.", "Record Retrieval Error", X);
  AddMessage(DuplicateKey, "Adding this record would create a duplicate entry in the file %File.%Message",
             "Duplicate Key Error", X);
  AddMessage(FileLocked, "The file %File is in use by another user.|Do you want to try again?", "File Locked", X,
             Button::Retry + Button::Cancel, Button::Retry);
  AddMessage(RecordChanged, "This record was changed by another station.", "Record Changed", X);
  AddMessage(AddFailed, "An error was experienced during the update of record.  Error: %Error.",
             "Record Insert Error", X);
  AddMessage(PutFailed, "An error (%Error) was experienced when attempting to update a record from the file %File.",
             "Update Operation Error", X);
  AddMessage(DeleteFailed, "An error (%Error) was experienced when attempting to delete a record from the file %File.",
             "Delete Operation Error", X);
  AddMessage(RestrictUpdate,
             "This record is referenced from the file %File.  Linking field(s) have been restricted from change "
             "and have been reset to original values.",
             "Referential Integrity Update Error", X);
  AddMessage(RestrictDelete,
             "This record is referenced from the file %File.  This record cannot be deleted while these "
             "references exist.",
             "Referential Integrity Delete Error", X);
  AddMessage(InsertDisabled,
             "This procedure was called to insert a record, however inserts are not allowed for this procedure.  "
             "Press OK to return to the calling procedure",
             "Invalid Request", X);
  AddMessage(DeleteDisabled,
             "This procedure was called to delete a record, however deletions are not allowed for this "
             "procedure.  Press OK to return to the calling procedure",
             "Invalid Request", X);
  AddMessage(ChangeDisabled,
             "This procedure was called to change a record, however changes are not allowed for this "
             "procedure.  Press OK to return to the calling procedure",
             "Invalid Request", X);
  AddMessage(FieldOutOfRange, "The value of %Field is out of range.%Message", "Range Error", X);
  AddMessage(FieldNotInFile, "The value for %Field must be found in the %File file.", "Field Contents Error", X);
  AddMessage(FieldRequired, "%Field is a required field.", "Required Field", X);
  AddMessage(ConfirmDelete, "Are you sure you want to delete the highlighted record?", "Confirm Delete", Q,
             Button::Yes + Button::No, Button::No);
  AddMessage(ConfirmCancel, "Are you sure you want to cancel?", "Confirm Cancel", Q,
             Button::Yes + Button::No + Button::Cancel, Button::No);
  AddMessage(TransactionFailed, "The transaction was not completed.  Error: %Error.", "Transaction Error", X);
  AddMessage(ViewOpenFailed, "Error: (%Error) opening the view of the file %File.", "View Error", X);
  AddMessage(CloseFailed, "Error: (%Error) attempting to close the file %File.", "File Close Error", X);
}

void ErrorClass::SetProcedureName(std::string_view name) { errorStatus().procedure = clip(name); }
std::string ErrorClass::GetProcedureName() const { return errorStatus().procedure; }
void ErrorClass::SetFile(std::string_view name) { errorStatus().fileName = clip(name); }
void ErrorClass::SetField(std::string_view name) { errorStatus().fieldName = clip(name); }

void ErrorClass::SetFileError(int errorCode, std::string_view error, std::string_view fileError) {
  ErrorStatus& s = errorStatus();
  s.errorCode = errorCode;
  s.error = clip(error);
  s.fileError = clip(fileError);
}

int ErrorClass::GetErrorCode() const { return errorStatus().errorCode; }
std::string ErrorClass::GetError() const { return errorStatus().error; }
std::string ErrorClass::GetFileError() const { return errorStatus().fileError; }

void ErrorClass::AddMessage(int id, std::string text, std::string title, Icon icon, int buttons, int defaultButton) {
  messages_[id] = Message{id, std::move(text), std::move(title), icon, buttons, defaultButton};
}

bool ErrorClass::HasMessage(int id) const { return messages_.count(id) != 0; }

Message ErrorClass::Compose(int id, std::string_view text) const {
  auto it = messages_.find(id);
  Message m = it != messages_.end()
                  ? it->second
                  : Message{id, "Unknown error message number " + std::to_string(id) + ".%Message", "Error",
                            Icon::Exclamation, Button::Ok, Button::Ok};
  const ErrorStatus& s = errorStatus();
  // %Error reads "text (code)"; for a driver error the driver's own text is added.
  std::string error = s.error.empty() ? std::to_string(s.errorCode) : s.error + " (" + std::to_string(s.errorCode) + ")";
  if (s.errorCode == 90 && !s.fileError.empty()) error += " " + s.fileError;
  const std::pair<std::string_view, std::string> fills[] = {
      {"%FileError", s.fileError}, {"%File", s.fileName},       {"%Field", s.fieldName},
      {"%Procedure", s.procedure}, {"%ErrorCode", std::to_string(s.errorCode)},
      {"%Error", error},           {"%Message", clip(text)}};
  // One pass, so that a filled-in name that happens to hold a placeholder stays as it is.
  auto fill = [&](const std::string& tmpl) {
    std::string out;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
      bool done = false;
      if (tmpl[i] == '%')
        for (const auto& [name, value] : fills)
          if (tmpl.compare(i, name.size(), name) == 0) {
            // The caller's text glued to a sentence is set off by two blanks.
            if (name == "%Message" && !value.empty() && i > 0 && tmpl[i - 1] != ' ') out += "  ";
            out += value;
            i += name.size() - 1;
            done = true;
            break;
          }
      if (!done) out += tmpl[i];
    }
    return out;
  };
  m.text = fill(m.text);
  m.title = fill(m.title);
  if (!s.procedure.empty()) m.title += " (" + s.procedure + ")";
  return m;
}

int ErrorClass::ThrowMessage(int id, std::string_view text) {
  Message m = Compose(id, text);
  return presenter_ ? presenter_(m) : present(m);
}

int ErrorClass::ThrowFile(int id, std::string_view file) {
  SetFile(file);
  return ThrowMessage(id);
}

namespace {
ErrorClass& builtIn() {
  static ErrorClass handler;
  return handler;
}
}  // namespace

ErrorClass& errors() {
  ErrorClass* h = current.load();
  return h ? *h : builtIn();
}

ErrorClass* setErrors(ErrorClass* handler) { return current.exchange(handler); }

bool hasErrors() { return current.load() != nullptr; }

}  // namespace rt
