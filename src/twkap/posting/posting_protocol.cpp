#include "twkap/posting/posting_protocol.h"

#include <filesystem>

#include "db/file.h"
#include "rt/ini.h"
#include "suite/posting_services.h"
#include "twkap/posting/process_owner.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/presence.h"
#include "twkap/shared/record_work.h"

namespace twkap {

namespace {

ProcessOwner ownerOf(const NetUserRecord& r) { return {r.Host.str(), long(r.ProcessID), r.ProcessStart.str()}; }

// A posting process holds the mark of presence of its identity in the company from its first
// posting on (ProcessOwner::presenceMark), on a server as on a company file: the server ends it with
// the process's connection, the system drops the lock file's lock with the process, so a workstation
// on another machine tells a posting whose process ended from a live one. A process of this machine
// is asked directly.
bool alive(const ProcessOwner& o) {
  if (o.pid <= 0 || o.host.empty() || o.host == ProcessOwner::self().host) return o.running();
  return markHeld(o.presenceMark());
}

// Whether a row with an activity holds the lock against this process. Rows of other companies and
// blank activities never do; a row of this user is this process's own only when this process wrote
// it (the same user on another workstation locks like anyone else).
bool holdsLock(const NetUserRecord& r) {
  if (!(r.CompanyID == CompanyID.str()) || r.Activity.empty()) return false;
  if (r.UserID == UserID.str()) {
    if (r.Host.empty() && r.ProcessID == 0) return false;   // written by no posting of ours: our own row at rest
    if (ownerOf(r).sameAs(ProcessOwner::self())) return false;
  }
  return alive(ownerOf(r));
}

// A row at rest: no activity, no owner.
void atRest(NetUserRecord& r) {
  r.Activity = "";
  r.Status = 0;
  r.Host = "";
  r.ProcessID = 0;
  r.ProcessStart = "";
}

bool abandoned(const NetUserRecord& r) {
  return r.CompanyID == CompanyID.str() && !r.Activity.empty() && !alive(ownerOf(r));
}

// Walks NetUser in file order; clearAbandoned blanks the activities of processes that are gone
// (only inside the claiming transaction).
std::optional<NetUserRecord> scan(bool clearAbandoned) {
  db::Buffer<NetUserRecord> row("NetUser");
  db::Access<NetUserRecord> file(row);
  std::vector<NetUserRecord> gone;
  std::optional<NetUserRecord> holder;
  if (file.Open() != db::Level::Benign && db::errorCode() != db::FileAlreadyOpen) return std::nullopt;
  file.SetFile();
  while (file.TryNext() == db::Level::Benign) {
    if (holdsLock(row)) {
      holder = row.rec();
      break;
    }
    if (clearAbandoned && abandoned(row)) gone.push_back(row.rec());
  }
  for (const auto& g : gone) {
    row = g;
    if (file.TryFetch(NetUserRecord::KeyUserCompany) != db::Level::Benign) continue;
    atRest(row);
    file.TryUpdate();
  }
  return holder;
}

bool userRecord(const std::string& userId, UserFileRecord& out) {
  db::Buffer<UserFileRecord> user("UserFile");
  db::Access<UserFileRecord> file(user);
  user.UserID = userId;
  bool found = file.TryFetch(UserFileRecord::KeyUserID) == db::Level::Benign;
  out = found ? user.rec() : UserFileRecord{};
  return found;
}

}  // namespace

const char* PostingProtocol::activity(PostOperation op) {
  switch (op) {
    case PostOperation::CheckRun: return "posting A/P Checks";
    case PostOperation::InvoiceBatches: return "posting A/P Invoices";
    case PostOperation::CheckVoid:
    case PostOperation::InvoiceVoid: return "voiding A/P Invoices";
  }
  return "";
}

const char* PostingProtocol::closingLine(PostOperation op) {
  return op == PostOperation::CheckRun ? "You may print checks when they are finished." : "You may post when they are finished.";
}

std::optional<NetUserRecord> PostingProtocol::lockHolder() { return scan(false); }

bool PostingProtocol::checkRunUnderWay() {
  db::Buffer<NetUserRecord> row("NetUser");
  db::Access<NetUserRecord> file(row);
  if (file.Open() != db::Level::Benign && db::errorCode() != db::FileAlreadyOpen) return false;
  file.SetFile();
  while (file.TryNext() == db::Level::Benign)
    if (row.CompanyID == CompanyID.str() && row.Activity.str() == activity(PostOperation::CheckRun) &&
        alive(ownerOf(row)))
      return true;
  return false;
}

std::string PostingProtocol::lockMessage(const NetUserRecord& holder, PostOperation op) {
  UserFileRecord who;
  userRecord(holder.UserID.str(), who);
  // "Ann B.": the first name and the last name's initial, each only when there is one (else the
  // user's id)
  const std::string first = rt::clip(who.FirstName.str()), last = rt::clip(who.LastName.str());
  std::string name = first;
  if (!last.empty()) name += (name.empty() ? "" : " ") + last.substr(0, 1) + ".";
  if (name.empty()) name = rt::clip(holder.UserID.str());
  // On a server the posting's process holds its mark of presence there: the login that holds it is
  // named, whatever the row says of the user.
  std::string login;
  if (db::Database* d = db::Database::current(); d && d->isServer() && !d->inTransaction())
    login = d->PresenceHolder(ownerOf(holder).presenceMark());
  return "Right now " + name + " is " + holder.Activity.str() + ".|" +
         (login.empty() ? std::string() : "On the company's server that posting is held by " + login + ".|") + closingLine(op);
}

PostingProtocol::PostingProtocol(PostOperation op, PostingPrompts& prompts) : op_(op), prompts_(prompts) {}

PostingProtocol::~PostingProtocol() { end(); }

bool PostingProtocol::checkRight() {
  UserFileRecord user;
  if (!userRecord(UserID.str(), user)) prompts_.warn(db::errorText() + " Getting User Record", "Access Denied");
  if (user.PostAPInvoices != 0) return true;
  if (GLO.AudibleBeeps) prompts_.beep();
  prompts_.warn(op_ == PostOperation::InvoiceVoid ? "This user is not allowed to post Accounts Payable Invoices."
                                                      : "This user is not allowed to post Accounts Payable invoices.",
                   "Access Denied");
  return false;
}

bool PostingProtocol::begin() {
  if (begun_) return true;
  db::Database* d = db::Database::current();
  // this process's mark, held before its activity is written, so that no workstation takes the
  // activity for one left by a process that ended
  if (d && d->HoldPresence(ProcessOwner::self().presenceMark()) != db::Level::Benign) {
    prompts_.warn(db::errorText() + " Holding this workstation's presence", "Please Wait ...");
    return false;
  }
  // A quick look first: a posting under way elsewhere holds the database for its whole length, and
  // its activity (committed before it began) is visible without waiting for it.
  if (auto holder = scan(false)) {
    prompts_.tell(lockMessage(*holder, op_), "Please Wait ...");
    return false;
  }
  // The claim: the scan and the own activity in one unit of work, so that two workstations cannot
  // both pass. Inside a caller's unit it is part of the caller's work.
  WorkUnit claim(d, 10);
  if (!claim.ok()) {
    prompts_.tell("The company's data is busy with another user's work.|Please try again in a moment.",
                  "Please Wait ...");
    return false;
  }
  // On a database server two transactions read side by side: the claim makes the second wait for
  // the first one's commit, so that it sees the activity the first wrote.
  if (d->Claim("posting") != db::Level::Benign) {
    claim.rollback();
    // the company's posting lock on the server: the login that holds it is named
    const std::string holder = d->inTransaction() ? std::string() : d->ClaimHolder("posting");
    prompts_.tell("The company's data is busy with another user's work" +
                      (holder.empty() ? std::string() : " (the company's posting lock is held by " + holder + ")") +
                      ".|Please try again in a moment.",
                  "Please Wait ...");
    return false;
  }
  if (auto holder = scan(true)) {
    claim.rollback();
    prompts_.tell(lockMessage(*holder, op_), "Please Wait ...");
    return false;
  }
  db::Buffer<NetUserRecord> row("NetUser");
  db::Access<NetUserRecord> file(row);
  row.UserID = UserID.str();
  row.CompanyID = CompanyID.str();
  bool exists = file.TryFetch(NetUserRecord::KeyUserCompany) == db::Level::Benign;
  if (!exists) {
    row.clear();
    row.UserID = UserID.str();
    row.CompanyID = CompanyID.str();
  }
  ProcessOwner me = ProcessOwner::self();
  row.Activity = activity(op_);
  row.Host = me.host;
  row.ProcessID = int32_t(me.pid);
  row.ProcessStart = me.start;
  bool written = (exists ? file.TryUpdate() : file.TryInsert()) == db::Level::Benign;
  if (!written || !claim.commit()) {
    const std::string why = db::errorText();
    claim.rollback();
    prompts_.warn(why + " Saving NetUser", "Please Wait ...");
    return false;
  }
  begun_ = true;
  // The posting alert of the company: off while this posting runs.
  if (!ControlPath.empty())
    rt::putIni(std::filesystem::path(ControlPath.str()) / "NetNotify.ini", CompanyID.str(), "Posting Alert", "0");
  return true;
}

void PostingProtocol::backup() {
  UserFileRecord user;
  userRecord(UserID.str(), user);
  if (user.BackupBeforePosting) suite::twkmisc::PREPOSTBACKUP();
}

bool PostingProtocol::handOff() {
  if (!begun_) return false;
  PostType = uint8_t(op_);
  suite::twkmisc::POSTINGCONTROL();
  return PostType == PostDone;
}

void PostingProtocol::releaseOwnLock() {
  db::Database* d = db::Database::current();
  if (!d || !d->isOpen() || d->inTransaction()) return;
  db::Buffer<NetUserRecord> row("NetUser");
  db::Access<NetUserRecord> file(row);
  row.UserID = UserID.str();
  row.CompanyID = CompanyID.str();
  if (file.TryFetch(NetUserRecord::KeyUserCompany) != db::Level::Benign || row.Activity.empty()) return;
  if (!ownerOf(row).sameAs(ProcessOwner::self())) return;   // another workstation's posting of this user
  atRest(row);
  file.TryUpdate();
}

void PostingProtocol::end() {
  if (!begun_) return;
  begun_ = false;
  db::Buffer<NetUserRecord> row("NetUser");
  db::Access<NetUserRecord> file(row);
  row.UserID = UserID.str();
  row.CompanyID = CompanyID.str();
  if (file.TryFetch(NetUserRecord::KeyUserCompany) != db::Level::Benign) {
    prompts_.warn(db::errorText() + " Getting NetUser", "Posting");
    return;
  }
  atRest(row);
  if (file.TryUpdate() != db::Level::Benign) prompts_.warn(db::errorText() + " Saving NetUser", "Posting");
}

}  // namespace twkap
