/*
 * Shows a select list over an inventory file and hands the key of the chosen record back to the
 * caller. The three lookups open their files, describe the columns, the locator and an optional
 * filter and form to one list class, and run it. The list works on the file's global record:
 * columns and filters read it, locators set it, and after a completed selection the lookup takes
 * the key from it. The caller's string is written only then, so a cancelled list leaves it as it
 * was.
 */
#include "twkap/invoices/windows/inventory_lookups.h"

#include <functional>
#include <memory>
#include <vector>

#include "db/view.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/line_lookups.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/shared/files.h"
#include "twkap/shared/on_file.h"
#include "ui/browse.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap::invoices {

namespace {

// `text` takes no argument because it reads the file's global record: it gives the value of
// whichever record is loaded when it is called.
struct Column {
  std::string field, header;
  std::function<std::string()> text;
  int width;
};

// One select list over a file in the order of its first column, with a locator.
class InventoryList : public ModuleWindow<ui::WindowManager> {
 public:
  // `form`: the record's form, which the list's Add and Change open (an added record is highlighted).
  InventoryList(const std::string& title, const std::string& procedure, db::AccessBase& file, const std::vector<Column>& columns,
                std::function<void(const std::string&)> locate, std::function<bool()> filter = {}, std::function<void()> form = {})
      : ModuleWindow(title, procedure), view_(file), src_(view_, file) {
    request = ui::SelectRecord;
    win.entry("?Locator", "Locate:", ui::use(loc_, "@s30"));
    win.list("?Browse:1");
    // ?Insert and ?Change exist only when a form was given, so their wiring below stands behind
    // the same test.
    if (form) {
      win.row();
      win.button("?Insert", "&Add");
      win.button("?Change", "&Change");
      win.end();
    }
    win.buttons();
    win.button("?Select", "&Select");
    win.button("?Close", "Close");
    win.end();
    // The first column doubles as the sort key, so `columns` must not be empty. With INV:ItemID in
    // front the order is UPPER(INV:ItemID), which ignores the case of the keys.
    src_.order({"UPPER(" + columns.front().field + ")"}).locator(std::move(locate));
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    // The setter accepts any value and stores nothing, so a column shows its text without being
    // able to alter the record.
    for (const auto& c : columns) brw_->column(c.field, c.header, ui::use(c.text, [](const std::string&) { return true; }), c.width);
    brw_->locator(&win["?Locator"]).selectButton(win["?Select"]);
    if (filter) brw_->filter(std::move(filter));
    if (form) {
      brw_->updateButtons(&win["?Insert"], &win["?Change"], nullptr, 1);
      // An empty page has no record to change, so Change is off while there are no rows.
      brw_->onPage([this](std::vector<ui::Row>& rows) { win["?Change"].disable(rows.empty()); });
      runProcedure(1, std::move(form));
    }
    cancelButton("?Close", ui::RequestCancelled);
  }
  ui::Level Init() override {
    // The window opens only when the base set-up returns Benign; any other level is passed on with
    // the window unopened.
    const ui::Level l = ModuleWindow::Init();
    if (l == ui::Level::Benign) Open();
    return l;
  }

 private:
  std::string loc_;
  // The order of these members matters: src_ is built on view_ and brw_ on src_, and destruction
  // runs in reverse, so the browse goes before the source it reads.
  db::View view_;
  ui::ViewSource src_;
  std::unique_ptr<ui::Browse> brw_;
};

bool chosen(InventoryList& w) { return w.Run() == ui::RequestCompleted; }

}  // namespace

bool lookupInventoryItem(uint32_t vendorId, std::string& item) {
  Access_INVendor.Open();
  Access_INMaster.Open();
  // Starts at the full list, so a vendor that supplies no items gets it without a question.
  int choice = 1;
  if (vendorSuppliesItems(vendorId)) {
    choice = ui::message("Select from all items or just items supplied by |Vendor (" + std::to_string(vendorId) + ") " +
                             twkap::vendorName(vendorId) + "?",
                         "Limit by Vendor?", ui::Icon::Question, "&All Items|&Vendor Only|&Cancel", 1);
    // Cancel is button 3; that or any other answer besides 1 and 2 ends the lookup with `item`
    // untouched.
    if (choice != 1 && choice != 2) return false;
  }
  if (choice == 2) {
    // These rows come from the vendor's item records, so the key is taken from INV and not INM. No
    // form is passed, so this list has no Add or Change.
    InventoryList w("Select an Item of the Vendor", "BROWSEINVENDOR", Access_INVendor,
                    {{"INV:ItemID", "Item ID", [] { return INV.ItemID.str(); }, 80},
                     {"INV:VendorCatalogID", "Catalog ID", [] { return INV.VendorCatalogID.str(); }, 80},
                     {"INV:UnitName", "Unit", [] { return INV.UnitName.str(); }, 30}},
                    [](const std::string& t) { INV.clear(); INV.ItemID = t; }, [vendorId] { return INV.VendorID == vendorId; });
    if (!chosen(w)) return false;
    item = INV.ItemID.str();
    return true;
  }
  InventoryList w("Select an Item", "BROWSEINMASTER", Access_INMaster,
                  {{"INM:ItemID", "Item ID", [] { return INM.ItemID.str(); }, 80},
                   {"INM:Description", "Description", [] { return INM.Description.str(); }, 160},
                   {"INM:StockUnit", "Unit", [] { return INM.StockUnit.str(); }, 30}},
                  [](const std::string& t) { INM.clear(); INM.ItemID = t; }, {}, [] { UpdateINMaster(); });
  if (!chosen(w)) return false;
  item = INM.ItemID.str();
  return true;
}

bool lookupInventoryLocation(std::string& location) {
  Access_INLoc.Open();
  InventoryList w("Select a Location", "BROWSEINLOC", Access_INLoc,
                  {{"INL:LocationID", "Location", [] { return INL.LocationID.str(); }, 60},
                   {"INL:Description", "Description", [] { return INL.Description.str(); }, 160}},
                  [](const std::string& t) { INL.clear(); INL.LocationID = t; }, {}, [] { UpdateINLoc(); });
  if (!chosen(w)) return false;
  location = INL.LocationID.str();
  return true;
}

bool lookupInventoryBin(const std::string& location, std::string& bin) {
  Access_INBin.Open();
  InventoryList w("Select an Area", "BROWSEINBIN", Access_INBin,
                  {{"INBN:BinID", "Area", [] { return INBN.BinID.str(); }, 60},
                   {"INBN:Description", "Description", [] { return INBN.Description.str(); }, 160}},
                  [](const std::string& t) { INBN.clear(); INBN.BinID = t; }, [location] { return INBN.LocationID.str() == location; },
                  [location] {
                    // A new area starts from a cleared record with the location already set, since
                    // the filter would hide it from this list under another location. A change
                    // keeps the record as loaded.
                    if (GlobalRequest == ui::InsertRecord) {
                      INBN.clear();
                      INBN.LocationID = location;
                    }
                    UpdateINBin();
                  });
  if (!chosen(w)) return false;
  bin = INBN.BinID.str();
  return true;
}

}  // namespace twkap::invoices
