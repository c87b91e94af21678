/*
 * Turns the command line into an Options value and composes the default per-user folders from the
 * environment. parseOptions walks the arguments once from left to right; two local helpers take
 * the value after an option and move the loop's index past it. The first bad argument ends the
 * parse with a text in error and no options. Arguments are judged one at a time here, while main
 * refuses combinations such as copying both ways and makes the given paths absolute.
 */
#include "options.h"

#include <charconv>
#include <cstdlib>

namespace host {

namespace {
// The whole text must be a number: "12" gives 12, but "12x" stops at the x, short of end, and is
// refused. Empty text, a leading space or plus sign, and a number too large for int are refused
// too.
bool toInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}
}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as it stands, even one that looks like an option: "--user --demo"
    // sets the user to "--demo" and leaves demo off. An option given twice keeps its last value.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = "Option " + a + " needs a value.";
        return false;
      }
      into = args[++i];
      return true;
    };
    // The reference a stays bound to the option after value has moved i on, so the message names
    // the option and not the number typed. Both limits are allowed values.
    auto number = [&](int& into, int low, int high) {
      std::string text;
      if (!value(text)) return false;
      // The number may already be stored in the options when the range test fails; this does no
      // harm, because the failure makes parseOptions return nothing.
      if (!toInt(text, into) || into < low || into > high) {
        error = "Option " + a + " takes a whole number from " + std::to_string(low) + " to " +
                std::to_string(high) + ".";
        return false;
      }
      return true;
    };
    bool ok = true;
    // Exact names are tried before the two spellings of a module switch. "--twkap-" is 8
    // characters long, so "--twkap-ABC" is stored as "/ABC", just as if "/ABC" had been typed. An
    // argument that starts with a slash is thus a switch, unless an option before it took it as
    // its value.
    if (a == "--data" || a == "-d") ok = value(o.dataFolder);
    else if (a == "--server") ok = value(o.server);
    else if (a == "--copy-to-server") ok = value(o.copyToServer);
    else if (a == "--copy-from-server") ok = value(o.copyFromServer);
    else if (a == "--demo") o.demo = true;
    else if (a == "--demo-vendors") ok = number(o.demoVendors, 1, 10'000'000);
    else if (a == "--demo-invoices") ok = number(o.demoInvoicesPerVendor, 0, 100'000);
    else if (a == "--user" || a == "-u") ok = value(o.user);
    else if (a == "--password-file") ok = value(o.passwordFile);
    else if (a == "--system-password-file") ok = value(o.systemPasswordFile);
    else if (a == "--script") ok = value(o.scriptFile);
    else if (a == "--screenshot") ok = value(o.screenshotFile);
    else if (a == "--restore") ok = value(o.restoreFile);
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a.rfind("--twkap-", 0) == 0) o.moduleSwitches.push_back("/" + a.substr(8));
    else if (!a.empty() && a[0] == '/') o.moduleSwitches.push_back(a);
    else {
      // Plain words and empty arguments end here as well.
      error = "Unknown option " + a + ". Try twk --help.";
      return std::nullopt;
    }
    // The helper that failed has already set error.
    if (!ok) return std::nullopt;
  }
  return o;
}

// Written by hand apart from the parser: a new option, or a changed default such as the 5 invoices
// per vendor, has to be changed here as well.
std::string usageText() {
  return "Usage: twk [options]\n"
         "  --data DIR           company folder (default: the per-user company folder)\n"
         "  --server CONN        keep the company's records on a PostgreSQL server: a connection\n"
         "                       setting such as \"service=acme\" or \"host=db1 dbname=acme user=me\"\n"
         "                       (the password comes from ~/.pgpass, never from the command line)\n"
         "  --copy-to-server CONN    copy the company in --data to the server company, then exit;\n"
         "                       run as the company's owner role, it also sets up the clerks' group\n"
         "  --copy-from-server CONN  copy the server company into an empty --data folder, then exit\n"
         "  --demo               open the demo company, creating it on first use\n"
         "  --demo-vendors N     vendors added to a newly created demo company beside its own\n"
         "  --demo-invoices N    posted open invoices per added vendor (default 5)\n"
         "  --user ID            log in as this user\n"
         "  --password-file F    read the password from the first line of F (scripted use)\n"
         "  --system-password-file F  set the company's system password (unlocks secure batches)\n"
         "                       from the first line of F\n"
         "  --script FILE        replay a scenario file after logging in, then exit\n"
         "  --screenshot FILE    save a picture of the main window as PNG, then exit\n"
         "  --restore FILE       when the company's database is missing or damaged, put this\n"
         "                       backup of it (a file of its backups folder) in place and open it\n"
         "  --twkap-NAME         pass the switch /NAME to the module\n"
         "  --version, --help\n";
}

// A variable that is set but empty counts as unset. With only HOME=/home/me the result is
// /home/me/.config/twkap; with neither variable the folder is relative to the working folder. The
// folder is not created here.
std::string defaultSettingsFolder() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/twkap";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/twkap";
  return "./twkap-settings";
}

// The demo and the user's own company get sibling folders under one base, so that creating one
// never touches the other.
std::string defaultDataFolder(bool demo) {
  std::string base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.local/share";
  else base = ".";
  return base + "/twkap/" + (demo ? "demo" : "company");
}

}  // namespace host
