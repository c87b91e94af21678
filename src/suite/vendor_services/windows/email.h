// E-mail of the suite: internal messages between the company's users (kept in the company's
// "SuiteMail" file) and e-mail to outside addresses through the report layer's mailer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rt/text.h"

namespace suite {

// One internal message.
struct SuiteMailRecord {
  uint32_t MailID = 0;
  rt::String<3> ToUser;
  rt::String<3> FromUser;
  int32_t SentDate = 0;
  int32_t SentTime = 0;
  rt::String<100> Subject;
  rt::String<4000> Body;
  uint8_t Read = 0;
};

// Registers the "SuiteMail" file in the record store's dictionary (once; later calls do nothing).
void declareMailFile();

// Stores an internal message for another user.  Answers false (with db's error set) when it could
// not be written.
bool sendInternalMail(const std::string& fromUser, const std::string& toUser, const std::string& subject,
                      const std::string& body);
// The messages of a user, oldest first.
std::vector<SuiteMailRecord> internalMail(const std::string& user);

// The recipient of a "Email to Name <address>" (or "Email to address") request: the address and
// the name; both empty when the text is no such request.
struct Recipient {
  std::string address, name;
};
Recipient parseEmailRequest(const std::string& request);

// The e-mail window "Send an Email Message": To (a user id of the company or an e-mail address),
// Subject and Message, filled from the request text.  A user id is sent as an internal message,
// an address through the mailer with the user's mail settings.  fromUser is the current user.
// Answers true when a message was sent.
bool SENDEMAILMESSAGE(const std::string& request, const std::string& fromUser);

// The previewer kit's e-mailer.  Mode 2 hands the message to the desktop's mail program (a
// "mailto:" address; an attachment cannot travel that way and is refused); any other mode sends it
// through the mailer with the user's mail settings.  Answers true when handed over.
bool CPCSPDFEmailer(int mode, const std::string& attachment, const std::string& toAddress,
                    const std::string& toName, const std::string& subject, const std::string& body);

}  // namespace suite
