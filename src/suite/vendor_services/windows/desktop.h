// Addresses handed to the desktop: web pages (the map of an address) and the mail program.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace suite {

// Percent-encoding of a URL component (RFC 3986): every byte but letters, digits and "-._~"
// becomes %XX, so that an address cannot add parameters or change the site.
std::string percentEncode(std::string_view text);

// The map page of an address: the address lines joined by ", " (blank parts left out).
std::string mapUrl(const std::string& address, const std::string& address2, const std::string& city,
                   const std::string& state, const std::string& zip, const std::string& country = "");

// A "mailto:" address with an encoded recipient, subject and body.
std::string mailtoUrl(const std::string& toAddress, const std::string& subject, const std::string& body);

// Opens an http, https or mailto URL with the desktop's program for it (no shell).  Anything else is
// refused.  Answers false when it could not be handed over.
bool openUrl(const std::string& url);
// Tests and hosts may take over the opening; an empty function restores the desktop's.
void setUrlOpener(std::function<bool(const std::string&)> opener);

// Shows an address on the map in the web browser; false when it has nothing to show.
bool OPENMAP(const std::string& address, const std::string& address2, const std::string& city,
             const std::string& state, const std::string& zip, const std::string& country = "");

}  // namespace suite
