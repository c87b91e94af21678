// The module's start and close: the module-wide objects, twkap:INIT and twkap:KILL.
#pragma once
#include <string>
#include <vector>

#include "rt/errors.h"
#include "rt/settings.h"
#include "suite/kits.h"

namespace twkap {

// Module-wide objects, built when the library is loaded and destroyed when it is unloaded.
struct ModuleObjects {
  suite::EasyAutoEntryClass autoEntry;
  suite::FuzzyClass fuzzy;
  rt::ErrorClass errorHandler;
  rt::INIClass settings;
  std::string spellSettingsFile;   // full name of "sol.ini"
  std::string spellLanguage;       // "en_US"
};
ModuleObjects& Module();

// twkap:INIT — adopts the host's error handler and settings manager (a null keeps the module's
// own), hands the error handler to every file manager and starts the sibling modules.  Only the
// first call does anything.
void INIT(rt::ErrorClass* errors, rt::INIClass* settings);
// twkap:KILL — closes the sibling modules.  Only the first call does anything.
void KILL();

// Load and unload of the library (run by the library itself).
void ModuleStartup();
void ModuleShutdown();

// The command-line switch that decides the network trace: true when "/netnolog" is absent and one
// of "/nettalklog", "/nettalklogerrors", "/neterrors", "/netall" is given.
bool NetTraceSwitch(const std::vector<std::string>& args);
// The trace lines written at start-up (closing false) or close-down (closing true).
std::vector<std::string> NetTraceLines(bool closing);

// The process's command line (without the program name), as the module reads its switches.
std::vector<std::string> CommandLineArgs();
// A command line's switches as the module reads them: "--twkap-NAME" given to the host is "/NAME".
std::vector<std::string> ModuleSwitches(std::vector<std::string> args);

namespace testing_only {
// Clears the once-only flags of INIT and KILL so that a test can run them again.
void ResetEntryFlags();
}  // namespace testing_only

}  // namespace twkap
