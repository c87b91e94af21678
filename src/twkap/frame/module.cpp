#include "twkap/frame/module.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "rt/text.h"
#include "suite/siblings.h"

namespace twkap {
namespace {

std::atomic<bool> g_initDone{false};
std::atomic<bool> g_killDone{false};


using SiblingEntry = void (*)(rt::ErrorClass*, rt::INIClass*);
using SiblingClose = void (*)();
struct Sibling {
  SiblingEntry init;
  SiblingClose kill;
};
// In the order they are started and closed.
#define TWK_SIBLING_ENTRIES(mod) {suite::mod::INIT, suite::mod::KILL},
const Sibling kSiblings[] = {TWK_SUITE_SIBLINGS(TWK_SIBLING_ENTRIES)};
#undef TWK_SIBLING_ENTRIES

void WriteTrace(bool closing) {
  if (!NetTraceSwitch(CommandLineArgs())) return;
  for (const auto& line : NetTraceLines(closing)) suite::NetDebugTrace(line);
}

// Built when the library is loaded, taken down when it is unloaded.
struct Loader {
  Loader() { ModuleStartup(); }
  ~Loader() { ModuleShutdown(); }
};

}  // namespace

ModuleObjects& Module() {
  static ModuleObjects* objects = new ModuleObjects;  // lives until the process ends
  return *objects;
}

std::vector<std::string> CommandLineArgs() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  bool first = true;
  while (std::getline(in, arg, '\0')) {
    if (!first) args.push_back(arg);
    first = false;
  }
  return ModuleSwitches(args);
}

std::vector<std::string> ModuleSwitches(std::vector<std::string> args) {
  // The host's "--twkap-NAME" is the module's "/NAME": the host's own options begin with "--".
  for (auto& a : args)
    if (a.rfind("--twkap-", 0) == 0) a = "/" + a.substr(8);
  return args;
}

bool NetTraceSwitch(const std::vector<std::string>& args) {
  auto has = [&](const char* s) {
    return std::any_of(args.begin(), args.end(), [&](const std::string& a) { return rt::lower(a) == s; });
  };
  if (has("/netnolog")) return false;
  for (const char* s : {"/nettalklog", "/nettalklogerrors", "/neterrors", "/netall"})
    if (has(s)) return true;
  return false;
}

std::vector<std::string> NetTraceLines(bool closing) {
  const std::string build = "[Nettalk Template] Built with GCC " __VERSION__ " 10000";
  if (closing)
    return {"[Nettalk Template] NetTalk Template version 12.05", build,
            "[Nettalk Template] Closing Down NetTalk (Object) version 12.05"};
  return {"[Nettalk Template] NetTalk Template version 12.05", build,
          "[Nettalk Template] NetTalk Object version 12.05", "[Nettalk Template] ABC Template Chain"};
}

void ModuleStartup() {
  ModuleObjects& m = Module();
  m.errorHandler.Init();
  try {
    m.settings.Init(".\\twkap.INI", 0, 0);
  } catch (const std::exception&) {
    // The current folder cannot hold the settings file: the manager stays closed and reads defaults.
  }
  rt::setSettings(&m.settings);
  if (!rt::hasErrors()) rt::setErrors(&m.errorHandler);
  m.fuzzy.Init();
  m.fuzzy.SetOption(suite::FuzzyClass::kNoCase, 1);
  m.fuzzy.SetOption(suite::FuzzyClass::kWordOnly, 0);
  std::error_code ec;
  const std::string cwd = std::filesystem::current_path(ec).string();
  suite::JSPELL_SETEXEPATH(cwd);
  m.spellSettingsFile = suite::JSPELL_GETINIFILENAME("sol.ini", 1);
  m.spellLanguage = "en_US";
  WriteTrace(false);
  // The auto-entry memory is kept in the company's database.
  m.autoEntry.InitGlobals();
}

void ModuleShutdown() {
  ModuleObjects& m = Module();
  suite::NetCloseCallBackWindow();
  WriteTrace(true);
  m.autoEntry.CloseWindow();
  m.fuzzy.Kill();
  m.settings.Kill();
  if (&rt::settings() == &m.settings) rt::setSettings(nullptr);
  if (&rt::errors() == &m.errorHandler) rt::setErrors(nullptr);
}

void INIT(rt::ErrorClass* errors, rt::INIClass* settings) {
  if (g_initDone.exchange(true)) return;
  if (errors) rt::setErrors(errors);
  if (settings) {
    rt::setSettings(settings);
  } else {
    // The module keeps its own settings file beside the program as the host runs it: the host may
    // have changed its working folder since the library was loaded.
    ModuleObjects& m = Module();
    try {
      m.settings.Kill();
      m.settings.Init(".\\twkap.INI", 0, 0);
    } catch (const std::exception&) {
    }
    rt::setSettings(&m.settings);
  }
  // Every file manager reports its errors through the current error handler, so making the
  // handler current hands it to the file manager of every file of the dictionary.
  for (const Sibling& s : kSiblings) s.init(errors, settings);
}

void KILL() {
  if (g_killDone.exchange(true)) return;
  for (const Sibling& s : kSiblings) s.kill();
}

namespace testing_only {
void ResetEntryFlags() {
  g_initDone = false;
  g_killDone = false;
}
}  // namespace testing_only

namespace {
Loader g_loader;
}  // namespace

}  // namespace twkap
