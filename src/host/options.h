#pragma once
// Command line of the twk host program.
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
  std::string dataFolder;          // company folder; empty = the default per-user folder
  std::string server;              // the company's database on a server: a libpq connection setting
  std::string copyToServer;        // copy the folder's company file to this server company, then exit
  std::string copyFromServer;      // copy this server company into the folder's company file, then exit
  bool demo = false;               // open (or create) the demo company
  int demoVendors = 0;             // vendors added to a newly generated demo company beside its own
  int demoInvoicesPerVendor = 5;   // posted open invoices of each added vendor
  std::string user;                // log in as this user (asked when empty)
  std::string passwordFile;        // read the password from the first line of this file
  std::string systemPasswordFile;  // sets the company's system password from the first line of this file
  std::string scriptFile;          // replay a scenario file after logging in, then exit
  std::string screenshotFile;      // save a picture of the main window, then exit
  std::string restoreFile;         // put this backup of the company in place before opening it
  std::vector<std::string> moduleSwitches;  // switches passed on to the module (/name or --twkap-name)
  bool help = false;
  bool version = false;
};

// Parses argv; returns an error text in `error` (and nullopt) for a bad command line.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

std::string usageText();

// The default company folder: $XDG_DATA_HOME/twkap/company (or ~/.local/share/...), and
// .../demo for the demo company.
std::string defaultDataFolder(bool demo);

// The user's own settings folder ($XDG_CONFIG_HOME/twkap or ~/.config/twkap): the suite's INI
// folder and the program's working folder, where the module keeps its window positions.
std::string defaultSettingsFolder();

}  // namespace host
