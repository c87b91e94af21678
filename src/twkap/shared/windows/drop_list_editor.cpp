// The drop-list editor: the values of one named list in value order, a small form to add or change
// one, delete with a question, and Select when a form looks a value up.
#include "twkap/shared/windows/drop_list_editor.h"

#include <memory>
#include <string>
#include <vector>

#include "rt/datetime.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/drop_lists.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {
namespace {

using vendor_ui::greenBar;
using vendor_ui::shown;

// One value of the list, added (id 0) or changed.
class DropListValueForm : public ModuleWindow<ui::WindowManager> {
 public:
  // The form works directly on the caller's string through value_, so that string must outlive the
  // form, and after a cancel it may hold text that was never saved. Callers use it only when Run
  // answers RequestCompleted.
  DropListValueForm(std::string list, uint32_t id, std::string& value, ReadStamp read = {})
      : ModuleWindow(id ? "Changing a Drop List Value" : "Adding a Drop List Value", "UpdateDropListValue"),
        list_(std::move(list)), id_(id), value_(value), read_(read) {
    win.row("", "List:");
    win.string("?ListName", shown([this] { return list_; }));
    win.end();
    win.entry("?DPL:StringVal", "Value", ui::use(value_, "@s50"));
    win.buttons();
    win.button("?OK", "OK");
    win.button("?Cancel", "Cancel");
    win.end();
    cancelButton("?Cancel", ui::RequestCancelled);
    onAccepted("?OK", [this] {
      win.updateAll();
      // A refused save leaves the form open with the focus on the value, so the user can correct
      // it or cancel; response is set to completed only after a save that worked.
      if (!saveDropListValue(list_, id_, value_, UserID.str(), rt::today(), read_)) {
        select("?DPL:StringVal");
        return;
      }
      // The caller gets the value clipped, the same shape in which reload compares it with the
      // rows.
      value_ = rt::clip(value_);
      response = ui::RequestCompleted;
      close();
    });
  }

 private:
  std::string list_;
  uint32_t id_;
  std::string& value_;
  ReadStamp read_;   // the value's row as the form read it
};

// The window that lists the values and starts each action on them. Rows live in rows_, and cur_ is
// the one record that the source, the column and the button handlers share, so a handler calls
// fetchSelected before it uses cur_.
class DropListEditor : public ModuleWindow<ui::WindowManager> {
 public:
  DropListEditor(int req, std::string list)
      : ModuleWindow("Drop List: " + list, "UPDATEDROPLIST"), list_(std::move(list)) {
    request = req;
    win.list("?Browse:1").width(220);
    win.row();
    win.button("?Insert", "&Add");
    win.button("?Change", "&Change");
    win.button("?Delete", "&Delete");
    win.end();
    win.buttons();
    win.button("?Select", "&Select");
    win.button("?Close", "Close");
    win.end();
    // Sorting goes by the value in capitals, while a row is identified by its RecordID, so two
    // rows with equal text remain distinct.
    src_.field("VALUE", [](const DropListRecord& r) { return r.StringVal.str(); })
        .order("UPPER(VALUE)")
        .identity([](const DropListRecord& r) { return int64_t(r.RecordID); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    brw_->column("", "Value", shown([this] { return cur_.StringVal.str(); }), 220);
    // With no rows there is nothing to change, delete or select, so those buttons go grey; Add
    // stays usable, which is how an empty list gets its first value.
    brw_->onPage([this](std::vector<ui::Row>& rows) {
      greenBar(rows);
      win["?Change"].disable(rows.empty());
      win["?Delete"].disable(rows.empty());
      win["?Select"].disable(rows.empty());
    });
    onAccepted("?Insert", [this] { edit(0); });
    onAccepted("?Change", [this] {
      if (brw_->fetchSelected()) edit(cur_.RecordID);
    });
    onAccepted("?Delete", [this] { remove(); });
    onAccepted("?Select", [this] {
      if (!brw_->fetchSelected()) return;
      // The whole record goes into DPL before the window closes, since that buffer is where the
      // caller finds the chosen value.
      DPL = cur_;
      response = ui::RequestCompleted;
      close();
    });
    // Closing without a choice is a cancel for a form that asked for a value, but a normal end
    // when the list was opened just for upkeep.
    cancelButton("?Close", req == ui::SelectRecord ? ui::RequestCancelled : ui::RequestCompleted);
  }
  ui::Level Init() override {
    // The rows are read before the base class sets the window up, so the browse has its data from
    // the start.
    rows_ = dropListRows(list_);
    const ui::Level l = ModuleWindow::Init();
    win["?Select"].hide(request != ui::SelectRecord);
    win["?Browse:1"].alert(ui::InsertKey).alert(ui::MouseLeft2);
    return l;
  }
  ui::Level TakeEvent() override {
    // Both keys are turned into a press of the matching button, so they run the same handlers as
    // the buttons do.
    if (event() == ui::Event::AlertKey && field("?Browse:1")) {
      if (keyCode() == ui::InsertKey) {
        post(ui::Event::Accepted, "?Insert");
        return ui::Level::Benign;
      }
      if (keyCode() == ui::MouseLeft2) {   // a double-click selects, or changes the value
        post(ui::Event::Accepted, request == ui::SelectRecord ? "?Select" : "?Change");
        return ui::Level::Benign;
      }
    }
    return ModuleWindow::TakeEvent();
  }

 private:
  void edit(uint32_t id) {
    // a value changed is read as it is on file now: the form saves over that row
    DropListRecord stored;
    ReadStamp read;
    // Another user may have removed the value since the list was read. In that case the list is
    // read again instead of opening a form on a row that is gone; an id of 0 skips the read, as
    // there is no row yet.
    if (id && !readDropListValue(id, stored, read)) {
      ui::message("This value is no longer in the list.", "Drop List", ui::Icon::Exclamation);
      reload("");
      return;
    }
    std::string value = id ? rt::clip(stored.StringVal.str()) : std::string();
    DropListValueForm f(list_, id, value, read);
    if (f.Run() != ui::RequestCompleted) return;
    // Reloading on the value just saved puts the highlight on it at its new place in the order.
    reload(value);
  }
  void remove() {
    if (!brw_->fetchSelected()) return;
    const std::string value = rt::clip(cur_.StringVal.str());
    // Buttons are numbered from 1, so only Yes goes on to the delete.
    if (ui::message("Are you sure you want to delete \"" + value + "\" from the list?", "Confirm Delete", ui::Icon::Question,
                    "&Yes|&No", 2) != 1)
      return;
    // The list is read again only if the removal succeeded; otherwise it stays as it was, on the
    // same row.
    if (removeDropListValue(cur_.RecordID)) reload("");
  }
  // The list read again, on the value given (or from the start).
  void reload(const std::string& value) {
    rows_ = dropListRows(list_);
    src_.reset();
    // Values are compared by their folded key, and the first match wins. A blank value matches no
    // row, so reload("") falls through to the start of the list, as does a value no longer found.
    const std::string want = rt::foldKey(value);
    for (const auto& r : rows_)
      if (!value.empty() && rt::foldKey(rt::clip(r.StringVal.str())) == want) {
        // cur_ has to hold the wanted row before reposition, which takes no argument and is told
        // the place in no other way.
        cur_ = r;
        brw_->reposition();
        select("?Browse:1");
        return;
      }
    brw_->resetFromStart();
    select("?Browse:1");
  }

  std::string list_;
  std::vector<DropListRecord> rows_;
  DropListRecord cur_;
  // Built from rows_ and cur_, so both must be declared above it; brw_ comes last and is therefore
  // destroyed before the source it reads.
  ui::VectorSource<DropListRecord> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace

// The insert request goes straight to the one-value form and never shows the list; other requests
// open the list, which itself tells select from upkeep. Both paths end in giveResponse, so the
// caller gets an answer either way.
void UPDATEDROPLIST() {
  const int req = takeRequest();
  const std::string list = rt::clip(ReportFilter.str());
  if (req == ui::InsertRecord) {
    // a value typed in a form that the list does not have: offered for adding
    std::string value = rt::clip(DPL.StringVal.str());
    DropListValueForm f(list, 0, value);
    const int response = f.Run();
    if (response == ui::RequestCompleted) {
      // DPL is replaced only after a completed save, and cleared first so that nothing of an
      // earlier record stays behind the two fields set here. After a cancel the caller's buffer is
      // as it was.
      DPL.clear();
      DPL.FieldName = list;
      DPL.StringVal = value;
    }
    giveResponse(response);
    return;
  }
  DropListEditor w(req, list);
  giveResponse(w.Run());
}

}  // namespace twkap
