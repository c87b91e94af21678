// "Make Bank File Again": the ACH file of a posted check run written again from its posted EFT
// payments, for a run whose file was lost (a crash between the posting and the file's final name
// leaves only a ".part" file).
#include <cstdlib>
#include <filesystem>

#include "twkap/checks/windows/check_windows.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/posting/ach_file.h"
#include "twkap/checks/run_lookups.h"
#include "twkap/windows/exports.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap::checks {
namespace {

class BankFileWindow : public ModuleWindow<ui::WindowManager> {
 public:
  BankFileWindow() : ModuleWindow("Make Bank File Again", "APRemakeBankFile") {
    journal_ = lastRunWithBankFile();
    win.prompt("?TEXT1", "The ACH file of a posted check run is written again from the entries its posting kept,");
    win.prompt("?TEXT2", "into the company's folder of bank files under a new name.");
    win.row();
    win.prompt("?JournalPrompt", "Journal of the Check Run");
    win.entry("?Journal", "", ui::use(journal_, "@n_9b"));
    win.end();
    win.buttons();
    win.button("?OK", "&Make File");
    win.button("?Cancel", "Cancel");
    win.end();
    onAccepted("?OK", [this] { make(); });
    cancelButton("?Cancel");
  }

 private:
  void make() {
    if (!win["?Journal"].update() || journal_ <= 0) {
      ui::message("Type the journal number of a posted check run (the posting register lists it).", "Make Bank File Again",
                  ui::Icon::Exclamation);
      win["?Journal"].focus();
      return;
    }
    // A second file of one journal pays its vendors twice if both reach the bank.
    if (const auto made = bankFilesMadeOfJournal(int32_t(journal_)); !made.empty()) {
      std::string list;
      for (const auto& f : made) list += "|    " + f.path + "|        (" + bankFileMadeText(f) + ")";
      if (ui::message("A bank file of journal " + std::to_string(journal_) + " was made before:" + list +
                          "||Send the bank only one of them: a second file pays its vendors again.|Make another file?",
                      "Bank File Made Before", ui::Icon::Question, "&Yes|&No", 2) != 1)
        return;
    }
    // The file pays the accounts the run paid: a vendor whose account changed since is named first.
    if (const auto changed = changedBankAccounts(int32_t(journal_)); !changed.empty()) {
      std::string list;
      for (const auto& c : changed) list += "|    " + c;
      if (ui::message("The bank accounts of journal " + std::to_string(journal_) + " are not all as the vendors' EFT Settings name them now:" +
                          list + "||Make the file?",
                      "Bank Account Changed", ui::Icon::Question, "&Yes|&No", 2) != 1)
        return;
    }
    std::string why;
    std::vector<std::string> leftOut;
    const std::string file = remakeAchFile(int32_t(journal_), why, &leftOut);
    if (file.empty()) {
      std::string voided;
      for (const auto& l : leftOut) voided += "|    " + l;
      ui::message("The bank file of journal " + std::to_string(journal_) + " could not be made: " + why + "." +
                      (voided.empty() ? std::string() : "||Voided since the run:" + voided),
                  "Make Bank File Again", ui::Icon::Exclamation);
      win["?Journal"].focus();
      return;
    }
    std::string voided;
    for (const auto& l : leftOut) voided += "|    " + l;
    ui::message("The bank file of journal " + std::to_string(journal_) + " is " + file + "." +
                    (voided.empty() ? std::string() : "||These payments were voided since the run and are not in the file:" + voided),
                "Make Bank File Again", ui::Icon::Information);
    close(ui::RequestCompleted);
  }
  long journal_ = 0;
};

}  // namespace

void APRemakeBankFile() {
  BankFileWindow w;
  w.Run();
}

// Opened by its plain name, as every window of the module; the name it was first offered under
// (with its namespace) still opens it, off the menus.
TWKAP_EXPORT("&Checks", 30, "Make &Bank File Again", APRemakeBankFile);
static const bool exportedUnderFirstName = ::twkap::registerProcedure(
    {"", 0, "Make Bank File Again", "twkap::checks::APRemakeBankFile", [] { APRemakeBankFile(); }});

}  // namespace twkap::checks
