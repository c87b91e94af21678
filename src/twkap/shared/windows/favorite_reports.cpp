// "Favorite Reports": the saved formats the user added with "Add to Favorite Reports", each opened
// in its family's list on that one format (Change, Duplicate and Print; no Add, Delete or
// favourites), and taken off the list with Remove.
#include <memory>

#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/saved_formats.h"
#include "twkap/shared/windows/saved_formats_windows.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/windows/exports.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

namespace {

// The browse does not run over the reports themselves but over at_, a list of indexes into rows_;
// cur_ is the index at hand, and the columns look up caption and title through it.
class FavoriteReports : public ModuleWindow<ui::WindowManager> {
 public:
  FavoriteReports() : ModuleWindow("Favorite Reports", "BrowseFavoriteReports") {
    win.list("?Browse:1").tip("Your favorite reports");
    win.buttons();
    win.button("?Open", "&Open", "Open the highlighted report's format");
    win.button("?Remove", "&Remove", "Take the highlighted report off your favorites");
    win.button("?Close", "Close");
    win.button("?Help", "&Help");
    win.end();
    read();
    // Adding 1000000 gives the indexes equal length, so sorting them as text keeps their number
    // order: 1000002 comes before 1000010, where "2" would come after "10". The reports thus
    // appear in the order myFavourites gave them.
    src_.field("ROW", [](const int& i) { return std::to_string(1000000 + i); }).order("ROW").identity([](const int& i) { return int64_t(i); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column("", "Report", vendor_ui::shown([this] { return rows_[size_t(cur_)].caption; }), 120);
    brw_->column("", "Report Title", vendor_ui::shown([this] { return rows_[size_t(cur_)].title; }), 160);
    brw_->onPage(vendor_ui::greenBar);
    cancelButton("?Close", ui::RequestCompleted);
    onAccepted("?Open", [this] { open(); });
    onAccepted("?Remove", [this] { remove(); });
    onKey("?Browse:1", ui::MouseLeft2, [this] { press("?Open"); });
  }

 private:
  // rows_ and at_ must be rebuilt together, or an index could point past the end of the reports.
  void read() {
    rows_ = saved_formats::myFavourites();
    at_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) at_.push_back(int(i));
  }
  // Guards every use of rows_[cur_]: it needs a non-empty list, a highlighted row and a fetch that
  // works, tested in that order.
  bool current() { return !rows_.empty() && brw_->selected() > 0 && brw_->fetchSelected(); }
  void open() {
    if (!current()) return;
    // A copy, so the message below does not depend on rows_ or cur_ after the other window has
    // run.
    const saved_formats::FavouriteReport f = rows_[size_t(cur_)];
    if (!OpenFavourite(f.file, f.caption, f.limitId))
      ui::message("No report of this program prints \"" + f.caption + "\" formats.", "Favorite Reports", ui::Icon::Exclamation);
  }
  void remove() {
    if (!current()) return;
    std::string error;
    // When the removal fails, its own error text is shown and the list is left alone.
    if (!saved_formats::removeFavourite(rows_[size_t(cur_)].recordId, error)) {
      ui::message(error, "Favorite Reports", ui::Icon::Exclamation);
      return;
    }
    // Removal shifts the later indexes down, so the lists are rebuilt and the browse starts over
    // from the top.
    read();
    brw_->resetFromStart();
  }

  std::vector<saved_formats::FavouriteReport> rows_;
  std::vector<int> at_;
  int cur_ = 0;
  // Refers to at_ and cur_, which have to be declared before it.
  ui::VectorSource<int> src_{at_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace

void BrowseFavoriteReports() {
  FavoriteReports w;
  GlobalResponse = uint8_t(w.Run());
}

TWKAP_EXPORT("&Reports", 5, "&Favorite Reports", BrowseFavoriteReports);

}  // namespace twkap
