// E-mail of report PDFs over SMTP.
#pragma once

#include <stdexcept>
#include <string>

namespace report::mail {

class Error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class Tls { None, StartTls, Implicit };

struct Settings {
  std::string server;
  int port = 587;
  Tls tls = Tls::StartTls;
  std::string from, fromName;
  std::string user, password;  // the password is never written to a log or a message
  int timeoutSeconds = 60;
};

// The user's mail settings file: $XDG_CONFIG_HOME/twkap/mail.conf (or ~/.config/twkap/mail.conf).
std::string defaultSettingsPath();

// Reads "key=value" lines: server, port, tls (none, starttls, ssl), from, fromname, user, password.
// A file that holds a password must belong to the user and be readable by the user alone (mode
// 0600); otherwise it is refused.  Read through the program's check of the settings files it reads:
// a name that leads to an open database, its log or its shared memory is refused unopened.  Throws
// Error.
Settings loadSettings(const std::string& path);

// Whether the settings at `path` name a mail server, so that sending can be tried; and what the user
// is told when they do not (where the settings are entered).
bool settingsGiven(const std::string& path);
std::string noSettingsText();

// Writes the settings to `path` in the form loadSettings reads, creating the folder (owner-only)
// when missing.  The file is written beside the old one with mode 0600 and then put in its place,
// so a failed write leaves the old settings whole; a link, a company's file or an open database at
// `path` is refused and left as it is.  Values holding a line break are refused.
// Throws Error.
void saveSettings(const std::string& path, const Settings& s);

struct Message {
  std::string toAddress, toName, subject, body;
  std::string attachment;      // file to attach (a PDF), may be empty
  std::string attachmentName;  // name shown to the receiver; default: the file's own name
};

// The complete MIME message (headers, text part, base64 attachment).  Header fields holding a
// carriage return or line feed, and malformed addresses, are refused with Error.
std::string buildMessage(const Settings& s, const Message& m);

// Sends the message; throws Error with the server's or the transport's reason on failure.
void send(const Settings& s, const Message& m);

}  // namespace report::mail
