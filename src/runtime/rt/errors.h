// The error handler: numbered messages, the thread's error status, and the one current handler.
//
// Messages are shown through a presenter callback so that this layer stays free of any window
// system: the window layer installs one that shows a message box; tests install a recorder. With
// no presenter a message goes to stderr and answers its default button.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace rt {

enum class Icon { None, Information, Question, Exclamation, Stop, Tick };

// Buttons as the runtime numbers them; a set of buttons is the sum of its codes.
namespace Button {
inline constexpr int Ok = 1, Yes = 2, No = 4, Abort = 8, Retry = 16, Ignore = 32, Cancel = 64, Help = 128;
}

// What a presenter is asked to show. `text` may hold '|' line breaks.
struct Message {
  int id = 0;  // the message number; 0 for a free message
  std::string text;
  std::string title;
  Icon icon = Icon::Exclamation;
  int buttons = Button::Ok;
  int defaultButton = Button::Ok;
};

// Shows a message and returns the code of the button pressed.
using Presenter = std::function<int(const Message&)>;

// Installs the process-wide presenter (the window layer's message box); returns the previous one.
Presenter setPresenter(Presenter presenter);
// Shows a message through the installed presenter.
int present(const Message& message);

// An audible signal through the installed beeper (the window layer installs one that heeds the
// user's setting); nothing without one.  setBeeper returns the previous beeper.
using Beeper = std::function<void()>;
Beeper setBeeper(Beeper beeper);
void beep();

// What the window layer's barrier lets go of after an action stopped by an error: a subsystem that
// holds something for the length of an action (the posting lock) registers how to release it.
// Each cleanup runs once per failed action, in the order registered; it must not throw.
void addFaultCleanup(std::function<void()> cleanup);
void runFaultCleanups();

// The calling thread's error status: the last file error and the names it concerns.
struct ErrorStatus {
  int errorCode = 0;         // the runtime's error number (0 = none)
  std::string error;         // its text
  std::string fileError;     // the file driver's own code or text when errorCode is 90
  std::string fileName;      // the file the error concerns
  std::string fieldName;     // the field the error concerns
  std::string procedure;     // the procedure now running (SetProcedureName)
};
ErrorStatus& errorStatus();  // per thread

// Numbers of the standard messages.
namespace Msg {
inline constexpr int OpenFailed = 1, CreateFailed = 2, RecordNotFound = 3, RecordFetchError = 4,
                     DuplicateKey = 5, FileLocked = 6, RecordChanged = 7, AddFailed = 8, PutFailed = 9,
                     DeleteFailed = 10, RestrictUpdate = 11, RestrictDelete = 12, InsertDisabled = 13,
                     DeleteDisabled = 14, ChangeDisabled = 15, FieldOutOfRange = 16, FieldNotInFile = 17,
                     FieldRequired = 18, ConfirmDelete = 19, ConfirmCancel = 20, TransactionFailed = 21,
                     ViewOpenFailed = 22, CloseFailed = 23;
}

// The class library's error handler. One object may serve all threads: the status it reports is
// the calling thread's. Message texts and titles may hold the placeholders %File, %Field,
// %Procedure, %Error, %ErrorCode, %FileError and %Message (the caller's text).
class ErrorClass {
 public:
  ErrorClass();  // with the standard messages
  virtual ~ErrorClass() = default;

  void Init() {}
  void Kill() {}

  void SetProcedureName(std::string_view name = {});
  std::string GetProcedureName() const;
  void SetFile(std::string_view name);
  void SetField(std::string_view name);
  // Records the last file error of the calling thread (driver text/code for error 90).
  void SetFileError(int errorCode, std::string_view error, std::string_view fileError = {});
  int GetErrorCode() const;
  std::string GetError() const;
  std::string GetFileError() const;

  // Adds or replaces a numbered message.
  void AddMessage(int id, std::string text, std::string title, Icon icon = Icon::Exclamation,
                  int buttons = Button::Ok, int defaultButton = Button::Ok);
  bool HasMessage(int id) const;
  // The message as it would be shown now (placeholders filled); an unknown number gives a message
  // saying so.
  Message Compose(int id, std::string_view text = {}) const;

  // Shows message `id` and returns the button pressed. ThrowFile names the file first.
  virtual int ThrowMessage(int id, std::string_view text = {});
  int Throw(int id) { return ThrowMessage(id); }
  int ThrowFile(int id, std::string_view file);

  // A handler of its own (e.g. for a test) instead of the process-wide presenter.
  void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

 private:
  std::map<int, Message> messages_;
  Presenter presenter_;
};

// The current error handler: the one that file managers and procedures report through. Until a
// handler is set (the module's own at start-up, or the host's), a built-in one serves.
ErrorClass& errors();
// Makes `handler` current (null returns to the built-in one); returns the previous current handler
// (null when it was the built-in one).
ErrorClass* setErrors(ErrorClass* handler);
// True when a handler has been set.
bool hasErrors();

}  // namespace rt
