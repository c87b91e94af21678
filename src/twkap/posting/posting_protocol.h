// The lock-and-notification sequence that every posting of the module goes through: invoice
// batches, the check run, check voiding and invoice voiding. The caller adds its own checks
// before begin() and its own work after a successful handOff(); end() (or the destructor) clears
// the user's activity whatever happened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "twkap/shared/prompts.h"
#include "twkap/shared/sys_files.h"

namespace twkap {

enum class PostOperation : uint8_t { CheckRun = 6, InvoiceBatches = 9, CheckVoid = 10, InvoiceVoid = 14 };

// The protocol tells the user through the rules' one interface (prompts.h): "Please Wait ..." as a
// message (tell), a refusal or failure as a warning (warn).
using PostingPrompts = Prompts;

class PostingProtocol {
public:
  PostingProtocol(PostOperation op, PostingPrompts& prompts);
  ~PostingProtocol();
  PostingProtocol(const PostingProtocol&) = delete;
  PostingProtocol& operator=(const PostingProtocol&) = delete;

  // The current user's right to post, for the operations that require one; false after "Access Denied".
  bool checkRight();
  // Takes the company's posting lock together with the user's own activity, and turns the posting
  // alert off; false (nothing written) after the "Please Wait ..." message.
  bool begin();
  // The pre-posting backup, when the user asks for one.
  void backup();
  // Hands the data to the posting controller; true exactly when it posted.
  bool handOff();
  // Clears the user's activity and posting status. Safe to call more than once.
  void end();

  bool begun() const { return begun_; }
  // After an action stopped by an error: blanks this process's own activity in NetUser, if it still
  // holds one, so that no posting lock outlives the action that took it.
  static void releaseOwnLock();
  // The texts of the operation: its activity in NetUser and the closing line of the lock message.
  static const char* activity(PostOperation op);
  static const char* closingLine(PostOperation op);
  // The row of another user (or of this user in another process) that holds the company's posting
  // lock now, read without claiming anything; rows of processes that are gone do not count.
  static std::optional<NetUserRecord> lockHolder();
  // A check run is being printed at some station, this process included (its window holds the
  // posting lock for as long as it is open); rows of processes that are gone do not count.
  static bool checkRunUnderWay();
  // "Right now Ann B. is posting A/P Invoices.|You may post when they are finished."
  static std::string lockMessage(const NetUserRecord& holder, PostOperation op);

private:
  PostOperation op_;
  PostingPrompts& prompts_;
  bool begun_ = false;
};

}  // namespace twkap
