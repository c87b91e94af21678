#include "suite/vendor_services/windows/desktop.h"

#include "rt/text.h"
#include "ui/services.h"

namespace suite {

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

// The window layer checks the URL and hands it to the desktop (or to the opener taken over).
bool openUrl(const std::string& url) { return ui::openUrl(url); }

void setUrlOpener(std::function<bool(const std::string&)> f) { ui::setUrlOpener(std::move(f)); }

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
