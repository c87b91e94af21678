/*
 * Turns mail settings and a message into one MIME text and hands it to libcurl for delivery over
 * SMTP. send() refuses settings it cannot use, has buildMessage() check the header values and
 * assemble headers, body and optional attachment, and then lets curl pull the text through
 * readChunk(). The settings live in a key=value file that saveSettings() writes and loadSettings()
 * parses. Problems found on the way are thrown as Error, and settingsGiven() tells a caller
 * beforehand whether a send is worth trying.
 */
#include "report/mail.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rt/file_write.h"

namespace report::mail {

namespace {

// The carriage return counts as a blank, so a settings file with CRLF line ends reads like one
// with plain line feeds. A text of blanks alone gives an empty string.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A line break inside a value would end its header, or its line in the settings file, and make the
// rest of the value count as a new one.
void refuseLineBreaks(const char* what, const std::string& v) {
  if (v.find_first_of("\r\n") != std::string::npos) throw Error(std::string("The ") + what + " holds a line break");
}

// Checks the form only: something before and after the '@', and none of the characters that have a
// meaning of their own in an address header. The callers put the address between angle brackets
// unescaped, so '<' and '>' must not get through.
void checkAddress(const char* what, const std::string& a) {
  refuseLineBreaks(what, a);
  auto at = a.find('@');
  if (a.empty() || at == 0 || at == std::string::npos || at + 1 == a.size() ||
      a.find_first_of(" \t<>\",;()[]\\") != std::string::npos)
    throw Error(std::string("The ") + what + " \"" + a + "\" is not an e-mail address");
}

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four 6-bit characters, with '=' standing for
// missing bytes: "Ma" gives 4D 61 00, the indexes 19, 22 and 4, and so "TWE=". With `wrap`, lines
// break after 76 characters, which hold 57 input bytes.
std::string base64(const std::string& in, bool wrap) {
  std::string out;
  out.reserve(in.size() * 4 / 3 + in.size() / 57 * 2 + 8);
  size_t line = 0;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t n = uint32_t(static_cast<unsigned char>(in[i])) << 16;
    if (i + 1 < in.size()) n |= uint32_t(static_cast<unsigned char>(in[i + 1])) << 8;
    if (i + 2 < in.size()) n |= static_cast<unsigned char>(in[i + 2]);
    out += kB64[(n >> 18) & 63];
    out += kB64[(n >> 12) & 63];
    out += i + 1 < in.size() ? kB64[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kB64[n & 63] : '=';
    if (wrap && (line += 4) == 76) {
      out += "\r\n";
      line = 0;
    }
  }
  // Ends a short last line too, so that the boundary written after it starts on a line of its own.
  // A full last line already has its line end.
  if (wrap && line) out += "\r\n";
  return out;
}

// Control characters other than tab count as not plain, so headerText encodes a text that holds
// one.
bool ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80 || (c < 0x20 && c != '\t')) return false;
  return true;
}

// A header text as it may appear in a header: plain when it is ASCII, else an encoded word.
std::string headerText(const std::string& s) { return ascii(s) ? s : "=?UTF-8?B?" + base64(s, false) + "?="; }

// A plain name goes into quotes with its own quotes and backslashes escaped, so commas and other
// special characters in it do not split the address. An encoded word must stand outside quotes to
// be decoded, hence the separate branch.
std::string mailbox(const std::string& name, const std::string& address) {
  if (name.empty()) return "<" + address + ">";
  if (!ascii(name)) return headerText(name) + " <" + address + ">";
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" <" + address + ">";
}

// The generator is shared by the whole process, and the lock keeps threads from advancing it at
// the same time. 16 divides the generator's range evenly, so each digit is equally likely.
std::string randomHex(int n) {
  static std::mt19937_64 rng{std::random_device{}()};
  static std::mutex lock;
  std::lock_guard g(lock);
  std::string out;
  for (int i = 0; i < n; ++i) out += "0123456789abcdef"[rng() % 16];
  return out;
}

// Through the program's one check of what it reads: never one of the company's own files.
std::string readFile(const std::string& path) {
  std::string out, problem;
  if (!rt::readWholeFile(path, out, problem)) throw Error("Cannot read the attachment " + path + ": " + problem);
  return out;
}

// Gives a bare line feed its carriage return and leaves existing pairs alone: "a\nb\r\nc" becomes
// "a\r\nb\r\nc". MIME text needs CRLF line ends before it is put into base64.
std::string withCrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

// An empty XDG_CONFIG_HOME counts as unset. Without HOME as well, the path is relative to the
// current folder.
std::string defaultSettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string base = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.config";
  return base + "/twkap/mail.conf";
}

Settings loadSettings(const std::string& path) {
  // Through the program's one check of a settings file it reads: a name that leads to an open
  // database, its log or its shared memory is never opened (closing it would drop the process's
  // locks on the company). The owner and mode are those of the very file read.
  std::string problem;
  const int fd = rt::openToRead(path, problem, rt::ReadAs::Settings);
  if (fd < 0) throw Error("Cannot read the mail settings " + path + ": " + problem);
  struct stat st {};
  // A failed fstat is only noted here, since owner and mode matter just when the file turns out to
  // hold a password.
  const bool statted = ::fstat(fd, &st) == 0;
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) problem = std::strerror(errno);
      break;
    }
    text.append(buf, size_t(n));
  }
  ::close(fd);
  if (!problem.empty()) throw Error("Cannot read the mail settings " + path + ": " + problem);
  std::istringstream in(text);
  Settings s;
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
    // Splits at the first '=', so a value may itself contain one: "password=a=b" gives "a=b".
    // Lines without '=' are skipped, and when a key is repeated its last line wins.
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Unknown keys are ignored. A `tls` value other than "none" or "ssl" means STARTTLS, so a
    // misspelt one does not turn encryption off. A port that is not a number becomes 0 and is
    // refused below, while a missing port line keeps the default of 587.
    if (key == "server") s.server = value;
    else if (key == "port") s.port = std::atoi(value.c_str());
    else if (key == "tls") s.tls = value == "none" ? Tls::None : value == "ssl" ? Tls::Implicit : Tls::StartTls;
    else if (key == "from") s.from = value;
    else if (key == "fromname") s.fromName = value;
    else if (key == "user") s.user = value;
    else if (key == "password") s.password = value;
  }
  if (!s.password.empty()) {
    // The mask covers the group and other bits: mode 0640 leaves 040 and is refused, 0600 leaves 0
    // and passes. Settings without a password are accepted with any owner and mode.
    if (!statted || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
      throw Error("The mail settings " + path +
                  " hold a password but can be read by other users; make the file readable by its owner only "
                  "(mode 0600)");
  }
  if (s.port <= 0 || s.port > 65535) throw Error("The mail settings give no valid port");
  return s;
}

void saveSettings(const std::string& path, const Settings& s) {
  const std::pair<const char*, const std::string*> texts[] = {{"server", &s.server}, {"sender address", &s.from},
                                                              {"sender name", &s.fromName}, {"user", &s.user},
                                                              {"password", &s.password}};
  // The values are checked before the disk is touched, so refused settings change nothing there.
  for (const auto& [what, value] : texts) refuseLineBreaks(what, *value);
  if (s.port <= 0 || s.port > 65535) throw Error("The port must be a number from 1 to 65535");
  // The sender may be left empty here; buildMessage refuses an empty one when a message is sent.
  if (!s.from.empty()) checkAddress("sender address", s.from);
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code ec;
  // Only a folder created here has its mode set; one that already exists keeps its own.
  if (target.has_parent_path() && !fs::exists(target.parent_path(), ec)) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) throw Error("Cannot create the folder " + target.parent_path().string() + ": " + ec.message());
    ::chmod(target.parent_path().c_str(), 0700);
  }
  std::ostringstream text;
  text << "server=" << s.server << "\nport=" << s.port << "\ntls="
       << (s.tls == Tls::None ? "none" : s.tls == Tls::Implicit ? "ssl" : "starttls") << "\nfrom=" << s.from
       << "\nfromname=" << s.fromName << "\nuser=" << s.user << "\n";
  if (!s.password.empty()) text << "password=" << s.password << "\n";
  // The one way the program writes a file: made beside the target and put in its place, never
  // through a link nor over one of the company's files or an open database, owner-only.
  try {
    rt::writeWholeFile(path, text.str(), rt::kOwnerOnly | rt::kReplaceAsked);
  } catch (const rt::WriteRefused& e) {
    throw Error("Cannot write the mail settings " + path + ": " + e.what());
  }
}

std::string buildMessage(const Settings& s, const Message& m) {
  checkAddress("sender address", s.from);
  checkAddress("recipient address", m.toAddress);
  refuseLineBreaks("sender name", s.fromName);
  refuseLineBreaks("recipient name", m.toName);
  refuseLineBreaks("subject", m.subject);
  std::string attachName =
      m.attachmentName.empty() ? std::filesystem::path(m.attachment).filename().string() : m.attachmentName;
  refuseLineBreaks("attachment name", attachName);
  // The name is placed between quotes in two part headers without escaping, so neither character
  // may occur in it.
  for (char c : attachName)
    if (c == '"' || c == '\\') throw Error("The attachment name holds a quote or backslash");

  char date[64];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &tm);  // the C locale's English names
  std::string domain = s.from.substr(s.from.find('@') + 1);
  // "_" is not in the base64 alphabet, so the boundary cannot turn up inside the encoded body or
  // attachment.
  std::string boundary = "=_twk_" + randomHex(24);

  std::string out;
  out += "From: " + mailbox(s.fromName, s.from) + "\r\n";
  out += "To: " + mailbox(m.toName, m.toAddress) + "\r\n";
  out += "Subject: " + headerText(m.subject) + "\r\n";
  out += std::string("Date: ") + date + "\r\n";
  out += "Message-ID: <" + randomHex(32) + "@" + domain + ">\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "This is a multi-part message in MIME format.\r\n";
  out += "--" + boundary + "\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: base64\r\n\r\n";
  // Base64 keeps long body lines at 76 characters and carries UTF-8 through servers that take only
  // 7-bit text.
  out += base64(withCrLf(m.body), true);
  if (!m.attachment.empty()) {
    std::string data = readFile(m.attachment);
    std::string name = ascii(attachName) ? attachName : headerText(attachName);
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/pdf; name=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    out += base64(data, true);
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

namespace {
// Read position in a message that is referenced, not copied; the string must outlive the transfer.
struct Upload {
  const std::string& data;
  size_t pos = 0;
};
// curl calls this repeatedly, and each call copies what fits and moves on. At the end of the
// message `len` is 0, which tells curl that the upload is complete.
size_t readChunk(char* buf, size_t size, size_t n, void* user) {
  auto* u = static_cast<Upload*>(user);
  size_t len = std::min(size * n, u->data.size() - u->pos);
  std::memcpy(buf, u->data.data() + u->pos, len);
  u->pos += len;
  return len;
}
}  // namespace

// A missing file, or one that names no server, answers false.
bool settingsGiven(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  try {
    return !loadSettings(path).server.empty();
  } catch (const Error&) {
    return true;  // settings that cannot be read are reported by the send, with their reason
  }
}

std::string noSettingsText() {
  return "No mail server has been entered yet, so nothing can be e-mailed.|"
         "Enter the mail server in Company \u2192 Mail Settings, then send it again.";
}

void send(const Settings& s, const Message& m) {
  if (s.server.empty()) throw Error("No mail server is set up");
  // A login crosses the network only inside TLS.
  if (!s.user.empty() && s.tls == Tls::None)
    throw Error("The mail server is set up without TLS; a user and password are sent only over TLS");
  refuseLineBreaks("server", s.server);
  // Built before curl is started, so a bad address or an unreadable attachment is reported without
  // contacting the server.
  const std::string message = buildMessage(s, m);
  static std::once_flag once;
  // curl's global setup must run once before its handles are used, and call_once also holds back
  // other threads until it is done.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw Error("Cannot start the mail transfer");
  std::string url = (s.tls == Tls::Implicit ? "smtps://" : "smtp://") + s.server + ":" + std::to_string(s.port);
  std::string from = "<" + s.from + ">", to = "<" + m.toAddress + ">";
  // curl keeps the pointer to this list instead of copying it, so the list has to live until the
  // transfer is over. The same goes for `up`.
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcpt(curl_slist_append(nullptr, to.c_str()), curl_slist_free_all);
  Upload up{message};
  char err[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, readChunk);
  curl_easy_setopt(c, CURLOPT_READDATA, &up);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
  // Limits the whole transfer, including the upload of a large attachment; the next option limits
  // the connecting phase alone.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, long(s.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // Keeps curl from using signals for its timeouts, which would affect the other threads of the
  // program.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of going on
  // unencrypted with the login. Implicit TLS needs no option, as the smtps scheme asks for it.
  if (s.tls == Tls::StartTls) curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  if (!s.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, s.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, s.password.c_str());
  }
  CURLcode rc = curl_easy_perform(c);
  // `err` holds curl's detailed reason when it gave one; if it stayed empty, the general text for
  // the code is used.
  if (rc != CURLE_OK)
    throw Error("The e-mail could not be sent: " + std::string(*err ? err : curl_easy_strerror(rc)));
}

}  // namespace report::mail
