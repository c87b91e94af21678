#include "suite/vendor_services/desktop.h"

#include <fstream>
#include <mutex>

#include "rt/tempfiles.h"
#include "rt/text.h"
#include "ui/services.h"

namespace suite {

namespace {

std::mutex openerLock;
std::function<bool(const std::string&)>& opener() {
  static std::function<bool(const std::string&)> f;
  return f;
}

std::string htmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The window layer opens files with their program; a URL goes through a small page that forwards
// the browser to it.
bool openThroughPage(const std::string& url) {
  try {
    std::string path = rt::makeTempFile("html", "link");
    std::ofstream f(path, std::ios::trunc);
    const std::string u = htmlEscape(url);
    f << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0; url=" << u
      << "\"></head><body><a href=\"" << u << "\">" << u << "</a></body></html>\n";
    f.close();
    return f && ui::openDocument(path);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string percentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string mapUrl(const std::string& address, const std::string& address2, const std::string& city,
                   const std::string& state, const std::string& zip, const std::string& country) {
  std::string q;
  for (const std::string* part : {&address, &address2, &city, &state, &zip, &country}) {
    std::string s = rt::clip(*part);
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    if (s.empty()) continue;
    // the state and the zip follow the city as "City, ST 12345"
    q += q.empty() ? "" : (part == &zip ? " " : ", ");
    q += s;
  }
  if (q.empty()) return "";
  return "https://www.openstreetmap.org/search?query=" + percentEncode(q);
}

std::string mailtoUrl(const std::string& toAddress, const std::string& subject, const std::string& body) {
  std::string url = "mailto:" + percentEncode(rt::clip(toAddress));
  std::string sep = "?";
  if (!subject.empty()) url += sep + "subject=" + percentEncode(subject), sep = "&";
  if (!body.empty()) url += sep + "body=" + percentEncode(body);
  return url;
}

bool openUrl(const std::string& url) {
  const std::string u = rt::upper(url);
  if (u.rfind("HTTPS://", 0) != 0 && u.rfind("HTTP://", 0) != 0 && u.rfind("MAILTO:", 0) != 0) return false;
  for (unsigned char c : url)
    if (c <= ' ' || c == '"' || c == '<' || c == '>' || c >= 0x7F) return false;   // only encoded URLs
  std::function<bool(const std::string&)> f;
  {
    std::lock_guard<std::mutex> l(openerLock);
    f = opener();
  }
  return f ? f(url) : openThroughPage(url);
}

void setUrlOpener(std::function<bool(const std::string&)> f) {
  std::lock_guard<std::mutex> l(openerLock);
  opener() = std::move(f);
}

bool OPENMAP(const std::string& address, const std::string& address2, const std::string& city,
             const std::string& state, const std::string& zip, const std::string& country) {
  std::string url = mapUrl(address, address2, city, state, zip, country);
  if (url.empty()) {
    ui::message("There is no address to show on the map.", "Map", ui::Icon::Information);
    return false;
  }
  if (!openUrl(url)) {
    ui::message("The web browser could not be opened.", "Map", ui::Icon::Exclamation);
    return false;
  }
  return true;
}

}  // namespace suite
