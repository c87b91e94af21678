// "Lien Waiver Settings": the company's layout of each release type (A, B, a designed form or
// none) and the designed form's file, as the lien-waiver print dispatch reads them.
#include <array>
#include <filesystem>
#include <string>

#include "rt/text.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/lien_waivers/designed_release.h"
#include "twkap/lien_waivers/lien_rules.h"
#include "twkap/lien_waivers/windows/lien_windows.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"
#include "ui/services.h"

namespace twkap {

namespace {

using lien::ReleaseType;

// Edits how each of the four release types is laid out. The constructor reads the settings into
// code_ and file_, both indexed by the type's enum value, and builds one group of controls per
// type whose names end in that value plus one. Accepting a layout or picking a file goes through
// showFile, which opens the file controls for a designed form only. save copies the screen back,
// hands the settings over with the stamp read_ taken at opening, and closes the window only when
// no problem comes back.
class LienSettingsWindow : public ModuleWindow<ui::WindowManager> {
 public:
  LienSettingsWindow() : ModuleWindow("Lien Waiver Settings", "LienWaiverSettings") {
    std::string problem;
    const lien::Settings s = lien::readSettings(true, &problem);
    if (!problem.empty()) ui::message(problem, "Lien Waiver Settings", ui::Icon::Exclamation);
    read_ = s.read;
    for (ReleaseType t : lien::kReleaseOrder) {
      const int i = int(t);
      // A stored code above 3 has no line in the layout list, so it is shown as 0, Not printed: 7
      // becomes 0 while 2 stays layout B.
      code_[size_t(i)] = s.codes[size_t(i)] <= 3 ? s.codes[size_t(i)] : 0;
      file_[size_t(i)] = s.files[size_t(i)];
    }
    win.prompt("?SettingsNote", "Each release type prints on layout A, layout B or the company's designed form.");
    for (ReleaseType t : lien::kReleaseOrder) {
      const std::string n = std::to_string(int(t) + 1);
      const size_t i = size_t(t);
      win.group("?TypeGroup:" + n, lien::releaseTypeName(t));
      win.dropList("?Layout:" + n, "Layout:", ui::use(code_[i], "@n1"))
          .items({"Layout A", "Layout B", "Designed form", "Not printed"}, {"1", "2", "3", "0"});
      win.row("?FileRow:" + n, "Designed form file:");
      win.entry("?File:" + n, "", ui::use(file_[i], "@s80")).width(160);
      win.button("?PickFile:" + n, "...", "Choose the designed form in the company's form folder");
      win.end();
      win.end();
      onAccepted("?Layout:" + n, [this, i] { showFile(i); });
      onAccepted("?PickFile:" + n, [this, i] { pickFile(i); });
    }
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.button("?Help", "&Help");
    win.end();
    cancelButton("?Cancel");
    onAccepted("?OK", [this] { save(); });
    for (size_t i = 0; i < 4; ++i) showFile(i);
  }

 private:
  void showFile(size_t i) {
    const std::string n = std::to_string(i + 1);
    win["?Layout:" + n].update();
    for (const std::string& eq : {"?File:" + n, "?PickFile:" + n}) win[eq].disable(code_[i] != 3);
  }
  void pickFile(size_t i) {
    const std::string folder = check_layouts::checkFormFolder(DataPath.str());
    std::string path = folder + "/" + (rt::clip(file_[i]).empty() ? std::string(lien::kDefaultReleaseForm) : rt::clip(file_[i]));
    if (!ui::fileDialog("Designed Lien Release Form", path, "Designed Forms|*.twkform|All Files|*.*")) return;
    // kept as the name inside the form folder, as the dispatch and the designer name it
    const std::filesystem::path chosen(path);
    // A form in a subfolder keeps its relative path, so sub/a.twkform below the folder is stored
    // as that. A path that climbs out with .., or has no relative form because it is on another
    // drive, is cut to its file name.
    const std::string inside = chosen.lexically_relative(folder).string();
    file_[i] = !inside.empty() && inside.rfind("..", 0) != 0 ? inside : chosen.filename().string();
    code_[i] = 3;
    // The new code 3 must reach the screen before showFile runs, because showFile first reads the
    // layout control back into code_ and would otherwise restore the old choice.
    win.displayAll();
    showFile(i);
  }
  void save() {
    win.updateAll();
    lien::Settings s;
    s.read = read_;
    for (size_t i = 0; i < 4; ++i) {
      s.codes[i] = code_[i];
      s.files[i] = rt::clip(file_[i]);
    }
    if (const std::string problem = lien::saveSettings(s, UserID.str(), DataPath.str()); !problem.empty()) {
      ui::message(problem, "Lien Waiver Settings Not Saved", ui::Icon::Exclamation);
      return;
    }
    close(ui::RequestCompleted);
  }

  std::array<uint8_t, 4> code_{1, 1, 1, 1};
  ReadStamp read_;   // the settings' row as this window read it
  std::array<std::string, 4> file_;
};

}  // namespace

void LienWaiverSettings() {
  LienSettingsWindow w;
  GlobalResponse = uint8_t(w.Run());
}

TWKAP_EXPORT("&Reports", 451, "Lien Waiver &Settings", LienWaiverSettings);

}  // namespace twkap
