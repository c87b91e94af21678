/*
 * Sends a message by one of two routes, picked from what the user typed as recipient: text with an
 * "@" goes through the report layer's mailer, and a short user id becomes a record of the
 * SuiteMail file. The request text is split into address and name first, and the address fills the
 * window. The functions that touch SuiteMail declare it themselves, so callers need no set-up
 * call. The previewer's e-mailer shares the mailer route, but in mode 2 builds a mailto address
 * instead.
 */
#include "suite/vendor_services/windows/email.h"

#include <cctype>
#include <exception>

#include "db/file.h"
#include "report/mail.h"
#include "rt/datetime.h"
#include "suite/vendor_services/windows/desktop.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace suite {

namespace {

// The limit of three is the width of ToUser in SuiteMailRecord. Characters are read as unsigned
// because isalnum is undefined for negative values. "AB1" passes; "A B" and "ABCD" do not.
bool isUserId(const std::string& s) {
  if (s.empty() || s.size() > 3) return false;
  for (unsigned char c : s)
    if (!std::isalnum(c)) return false;
  return true;
}

std::string trimmed(std::string s) {
  s = rt::clip(s);
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// Tells the user about a failure itself, so callers only pass the answer on. Missing settings are
// checked before loading, which gives them their own explanation; errors of loading and of sending
// both arrive as exceptions and share one message.
bool sendExternal(const std::string& toAddress, const std::string& toName, const std::string& subject,
                  const std::string& body, const std::string& attachment) {
  if (!report::mail::settingsGiven(report::mail::defaultSettingsPath())) {
    ui::message("The message could not be sent.|" + report::mail::noSettingsText(), "Unable to Send Email",
                ui::Icon::Exclamation);
    return false;
  }
  try {
    report::mail::Settings s = report::mail::loadSettings(report::mail::defaultSettingsPath());
    report::mail::Message m;
    m.toAddress = toAddress;
    m.toName = toName;
    m.subject = subject;
    m.body = body;
    m.attachment = attachment;
    report::mail::send(s, m);
    return true;
  } catch (const std::exception& e) {
    ui::message(std::string("The message could not be sent.|") + e.what(), "Unable to Send Email",
                ui::Icon::Exclamation);
    return false;
  }
}

class MailWindow : public ui::WindowManager {
 public:
  MailWindow() : WindowManager("Send an Email Message", "SENDEMAILMESSAGE") {
    // The entries are bound to the members below, which must therefore live as long as the window.
    // The lengths given for Subject and Message, 100 and 4000, are those of the SuiteMail fields.
    win.entry("?To", "To:", ui::use(to, "@s100"));
    win.entry("?Subject", "Subject:", ui::use(subject, "@s100"));
    win.text("?Body", "Message:", ui::use(body, "@s4000"));
    win.buttons();
    win.button("?Send", "&Send");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel");
    // Only an empty recipient keeps the window open. Whether the text is a user id or an address
    // is decided by SENDEMAILMESSAGE after the window has closed.
    onAccepted("?Send", [this] {
      if (trimmed(to).empty()) {
        ui::message("Please enter the user or the e-mail address to send to.", "Send an Email Message",
                    ui::Icon::Information);
        select("?To");
        return;
      }
      // Set before closing, because SENDEMAILMESSAGE takes any other result of Run as "nothing to
      // send".
      response = ui::RequestCompleted;
      close();
    });
  }
  std::string to, subject, body;
};

}  // namespace

void declareMailFile() {
  // A static local is initialised once, even with several threads calling, so the file cannot be
  // added to the dictionary twice.
  static const bool declared = [] {
    using R = SuiteMailRecord;
    // KeyToUser has MailID as its second part, so one user's messages are read in the order of
    // their numbers; internalMail relies on this for oldest first.
    db::dictionary().add(db::FileDecl<R>("SuiteMail", "SML")
                             .field("MailID", &R::MailID)
                             .field("ToUser", &R::ToUser)
                             .field("FromUser", &R::FromUser)
                             .date("SentDate", &R::SentDate)
                             .time("SentTime", &R::SentTime)
                             .field("Subject", &R::Subject)
                             .field("Body", &R::Body)
                             .field("Read", &R::Read)
                             .key("KeyMailID", {"MailID"}, db::Unique | db::Primary)
                             .key("KeyToUser", {"ToUser", "MailID"}, db::Dup | db::NoCase)
                             .autoNumber("KeyMailID"));
    return true;
  }();
  (void)declared;
}

bool sendInternalMail(const std::string& fromUser, const std::string& toUser, const std::string& subject,
                      const std::string& body) {
  declareMailFile();
  db::Buffer<SuiteMailRecord> b("SuiteMail");
  db::Access<SuiteMailRecord> a(b);
  b.clear();
  // The new MailID is obtained before the fields are filled; without one nothing is stored.
  if (a.PrimeAutoInc() != db::Level::Benign) return false;
  b.ToUser = toUser;
  b.FromUser = fromUser;
  b.SentDate = rt::today();
  b.SentTime = rt::clock();
  b.Subject = subject;
  b.Body = body;
  return a.Insert() == db::Level::Benign;
}

std::vector<SuiteMailRecord> internalMail(const std::string& user) {
  declareMailFile();
  db::Buffer<SuiteMailRecord> b("SuiteMail");
  db::Access<SuiteMailRecord> a(b);
  std::vector<SuiteMailRecord> out;
  b.clear();
  // The user has to be in the buffer before SetRange, which limits the reading to the first part
  // of KeyToUser. A range that cannot be set gives the same empty list as a user without messages.
  b.ToUser = user;
  if (a.SetRange(db::Key("KeyToUser"), 1) != db::Level::Benign) return out;
  while (a.TryNext() == db::Level::Benign) out.push_back(b.rec());
  return out;
}

Recipient parseEmailRequest(const std::string& request) {
  static const std::string lead = "Email to ";
  // Searching backwards from position 0 can only match at the very start, so this is a "begins
  // with" test, and it is case-sensitive.
  if (request.rfind(lead, 0) != 0) return {};
  std::string rest = trimmed(request.substr(lead.size()));
  // The last " <" is taken, so a name may contain one itself. For "Shop <x@y>" it is found at 4
  // and the text has 10 characters: the address is the 3 characters from 6, "x@y", and the name is
  // "Shop".
  size_t open = rest.rfind(" <");
  if (open != std::string::npos && !rest.empty() && rest.back() == '>')
    return {trimmed(rest.substr(open + 2, rest.size() - open - 3)), trimmed(rest.substr(0, open))};
  // An address in brackets without a name has no blank before the "<", so the search above misses
  // it and the brackets come off here.
  if (rest.size() > 1 && rest.front() == '<' && rest.back() == '>') rest = rest.substr(1, rest.size() - 2);
  return {trimmed(rest), ""};
}

bool SENDEMAILMESSAGE(const std::string& request, const std::string& fromUser) {
  MailWindow w;
  Recipient r = parseEmailRequest(request);
  w.to = r.address;
  if (w.Run() != ui::RequestCompleted) return false;
  const std::string to = trimmed(w.to);
  // The name belongs to the address of the request. Once the user has changed the address it is
  // dropped, or the message would go out under the wrong name.
  if (to.find('@') != std::string::npos)
    return sendExternal(to, to == r.address ? r.name : "", w.subject, w.body, "");
  if (!isUserId(to)) {
    ui::message("Please enter a user id or a valid email address.", "Unable to Send Email", ui::Icon::Information);
    return false;
  }
  if (!sendInternalMail(fromUser, to, w.subject, w.body)) {
    // sendInternalMail shows nothing itself, so the store's error is reported here.
    ui::message(db::errorText() + " Saving SuiteMail", "Unable to Send Email", ui::Icon::Exclamation);
    return false;
  }
  return true;
}

bool CPCSPDFEmailer(int mode, const std::string& attachment, const std::string& toAddress,
                    const std::string& toName, const std::string& subject, const std::string& body) {
  if (mode != 2) return sendExternal(rt::clip(toAddress), rt::clip(toName), subject, body, attachment);
  if (!attachment.empty()) {
    ui::message("The desktop's mail program cannot be given an attachment this way.", "Unable to Send Email",
                ui::Icon::Exclamation);
    return false;
  }
  std::string addr = rt::clip(toAddress);
  for (char c : addr)
    if (c == '\r' || c == '\n' || c == '<' || c == '>' || c == ',' || c == ';') addr.clear();
  // An empty recipient has no "@" either and ends here.
  if (addr.find('@') == std::string::npos) {
    ui::message("Please enter a valid email address.", "Unable to Send Email", ui::Icon::Information);
    return false;
  }
  // Success means only that the address was handed over; whether the user then sends the message
  // is not known here.
  if (!openUrl(mailtoUrl(addr, subject, body))) {
    ui::message("The mail program could not be opened.", "Unable to Send Email", ui::Icon::Exclamation);
    return false;
  }
  return true;
}

}  // namespace suite
