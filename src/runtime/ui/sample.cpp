/*
 * Keeps a queue of vendors in memory and opens two windows over it, a browse list and an update
 * form. Both windows share one record buffer and one source: the source reads the queue, the
 * columns and entry fields are bound to the buffer. A request comes in through GlobalRequest, and
 * the result of Run goes back through GlobalResponse. The list hands UpdateSample to its manager
 * as the procedure for changes, and fill gives the queue its rows.
 */
#include "ui/sample.h"

#include "rt/datetime.h"
#include "ui/browse.h"
#include "ui/form.h"
#include "ui/services.h"

namespace ui::sample {

std::vector<Vendor>& vendors() {
  static std::vector<Vendor> v;
  return v;
}
Vendor& buffer() {
  static Vendor b;
  return b;
}

// The lambda runs once, on the first call, so list and form work on the same source. A new record
// gets a number only while its id is 0; an id already typed is kept.
static VectorSource<Vendor>& file() {
  static VectorSource<Vendor> src = [] {
    VectorSource<Vendor> s(vendors(), buffer());
    s.field("SV:Name", [](const Vendor& v) { return v.name; })
        .numericField("SV:ID", [](const Vendor& v) { return double(v.id); })
        .field("SV:City", [](const Vendor& v) { return v.city; })
        .numericField("SV:Balance", [](const Vendor& v) { return v.balance.toDouble(); })
        .numericField("SV:Since", [](const Vendor& v) { return double(v.since); })
        .identity([](const Vendor& v) { return int64_t(v.id); })
        .autoNumber([](Vendor& v, int64_t n) { if (v.id == 0) v.id = int32_t(n); });
    // Equal names fall back on the ID. Keep these orders in the sequence of the list's tabs, name
    // then ID, since ordersByTab is given the sheet alone.
    s.order("+UPPER(SV:Name),SV:ID").order("SV:ID");
    return s;
  }();
  return src;
}

// Each value is worked out from i, so the same count gives the same vendors again. count must not
// be negative, as reserve takes it unsigned.
void fill(int count) {
  static const char* names[] = {"Acme Supply", "Zenith Steel", "Birch Lumber", "Cobalt Electric", "Delta Concrete",
                                "Evergreen Landscaping", "Foster Plumbing", "Granite Works", "Harbor Glass", "Iris Paint"};
  static const char* cities[] = {"Springfield", "Riverton", "Lakeside", "Fairview", "Georgetown"};
  auto& v = vendors();
  v.clear();
  v.reserve(size_t(count));
  for (int i = 1; i <= count; ++i) {
    Vendor r;
    r.id = i;
    // The first ten names stand bare and later ones carry their number, so none repeats: i = 11
    // gives "Acme Supply 11".
    r.name = std::string(names[(i - 1) % 10]) + (i > 10 ? " " + std::to_string(i) : "");
    r.city = cities[i % 5];
    // Runs from -1000.00 to 3999.99, so both signs occur: i = 1 gives 7919 - 100000 = -92081, or
    // -920.81.
    r.balance = rt::Decimal::fromScaled((i * 7919) % 500000 - 100000, 2);
    // Month, day, year. The day stays within 1 to 28, so it exists in any month.
    r.since = rt::validDate(1 + i % 12, 1 + i % 28, 2020 + i % 5);
    r.active = i % 4 != 0;
    r.terms = i % 2 ? "Net 30" : "Net 10";
    r.type = i % 3 ? "V" : "S";
    v.push_back(r);
  }
  file().reset();
}

namespace {

const int32_t Green = rgb(0, 128, 0), BrightGreen = rgb(0, 255, 0), GreenBar = rgb(232, 244, 232);

// The controls are added to the window as the members are initialised, so the order of declaration
// is the layout; moving a member moves its control.
class VendorList : public WindowManager {
 public:
  VendorList() : WindowManager("Sample Vendors", "BrowseSample") {}

  uint8_t showActive = 1, showInactive = 1;
  std::string locator;

  Control& loc = win.entry("?Locator", "Locate:", use(locator, "@s20")).width(90);
  Control& sheet = win.sheet("?CurrentTab");
  Control& byName = win.tab("?Tab:1", "by &Name");
  Control& byId = win.tab("?Tab:2", "by &ID");
  // The two end calls close the tab and then the sheet, so one list stands below both tabs.
  Control& list = (win.end().end(), win.list("?Browse:1"));
  Control& options = win.row();
  Control& active = win.check("?ShowActive", "Show Active Vendors", use(showActive, "@n1"));
  Control& inactive = win.check("?ShowInactive", "Show Inactive Vendors", use(showInactive, "@n1"));
  Control& bar = (win.stretch().end(), win.buttons());
  Control& select = win.button("?Select", "&Select", "Select Highlighted Vendor");
  Control& insert = win.button("?Insert:2", "&Add", "Add a New Vendor");
  Control& change = win.button("?Change:2", "&Change", "Make Changes to Highlighted Vendor");
  Control& del = win.button("?Delete:2", "&Delete", "Delete Highlighted Vendor");
  Control& closeB = win.button("?Close", "Close");
  Browse brw{*this, list, file()};

  Level Init() override {
    win.end();  // the button row
    win.limits(300, 160).size(440, 230).status({60, -1});
    // The request is copied before the globals are cleared, so a procedure opened from here
    // doesn't start with this window's request.
    request = GlobalRequest;
    GlobalRequest = GlobalResponse = 0;
    cancelButton("?Close", request == SelectRecord ? RequestCancelled : RequestCompleted);
    runProcedure(1, [] { UpdateSample(); });
    brw.column("SV:Attach", "", use([] { return std::string(); }, nullptr), 10).iconOnly = true;
    brw.column("SV:ID", "ID", use(buffer().id, "@n6"), 31, Align::Right);
    brw.column("SV:Name", "Vendor Name", use(buffer().name, "@s40"), 120);
    brw.column("SV:City", "City", use(buffer().city, "@s20"), 60);
    brw.column("SV:Balance", "Balance", use(buffer().balance, "@n-15.2b"), 60, Align::Right).editable = true;
    brw.column("SV:Since", "Since", use(buffer().since, "@d2"), 50);
    // Columns count from 1: ID, name and city are 2 to 4, balance and date 5 and 6, and the icon
    // column stays outside the groups.
    brw.group("Vendor", 2, 4).group("Account", 5, 6);
    brw.icons({"~attach.ico", "~checkoff.ico"});
    brw.locator(&loc).selectButton(select).updateButtons(&insert, &change, &del).tagging().headerSort();
    brw.ordersByTab(sheet).resetOn(active).resetOn(inactive);
    // Tests the row standing in the buffer. With both boxes clear no vendor passes.
    brw.filter([this] { return (showActive && buffer().active) || (showInactive && !buffer().active); });
    brw.onRow([](Row& r) {
      if (!buffer().active) r.colors(Green, NoColor, BrightGreen, NoColor);
      // Cell 0 is the SV:Attach column; a zero balance takes the second icon, like a negative one.
      r.cells[0].icon = buffer().balance.sign() > 0 ? 1 : 2;
    });
    brw.onPage([](std::vector<Row>& rows) {  // the green bar: odd rows of each loaded page
      for (size_t i = 0; i < rows.size(); i += 2)
        for (auto& c : rows[i].cells) c.bg = GreenBar;
    });
    list.alert(MouseRight);
    onKey("", InsertKey, [this] { press("?Insert:2"); });
    onKey("", AltKey | letterKey('I'), [this] { press("?Insert:2"); });
    return WindowManager::Init();
  }

  // Asks before the base class sees the press. message answers the position of the button, so only
  // 1, Yes, lets the delete go on; Escape counts as No.
  Level TakeAccepted() override {
    if (field("?Delete:2") &&
        message("Are you sure you want to delete the highlighted vendor?", "Confirm Delete", Icon::Question, "&Yes|&No") != 1)
      return Level::Notify;
    return WindowManager::TakeAccepted();
  }

  Level TakeNewSelection() override {
    Level l = WindowManager::TakeNewSelection();
    if (field("?Browse:1")) win.status(1, std::to_string(brw.selected()) + " of " + std::to_string(brw.rows().size()));
    return l;
  }

  Level TakeFieldEvent() override {
    if (event() == Event::AlertKey && field("?Browse:1") && keyCode() == MouseRight) {
      // Separators take no number, so the four tag commands are 1 to 4; a menu closed without a
      // choice gives 0.
      switch (popup("&Tag|&Untag|-|Tag &All|Untag A&ll|-|~Send List Contents To...")) {
        case 1: brw.tag(true); break;
        case 2: brw.tag(false); break;
        case 3: brw.tagAll(true); break;
        case 4: brw.tagAll(false); break;
        default: break;
      }
      return Level::Benign;
    }
    return WindowManager::TakeFieldEvent();
  }
};

// The entry fields are bound to the shared buffer itself, so typing changes it at once. As in the
// list, member order is layout order.
class VendorForm : public Form {
 public:
  VendorForm() : Form("Update the Sample Vendor", "UpdateSample", "Vendor") {}
  Vendor& v = buffer();
  Control& sheet = win.sheet("?CurrentTab");
  Control& general = win.tab("?Tab:1", "&General");
  Control& id = win.entry("?SV:ID", "Vendor ID:", use(v.id, "@n6")).width(40);
  Control& name = win.entry("?SV:Name", "Vendor Name:", use(v.name, "@s40")).required().capitalise().width(160);
  Control& city = win.entry("?SV:City", "City:", use(v.city, "@s20")).upper().width(90);
  Control& dateRow = win.row("", "Vendor Since:");
  Control& since = win.entry("?SV:Since", "", use(v.since, "@d2")).width(50);
  // The row must be closed before the next member is built, so the button is made, the row ended,
  // and the button looked up again by name for the reference.
  Control& cal = (win.button("?Calendar", "...", "Select a Date").width(16), win.stretch().end(), win["?Calendar"]);
  Control& other = win.tab("?Tab:2", "&Other");
  Control& balance = win.entry("?SV:Balance", "Balance:", use(v.balance, "@n-15.2")).width(70);
  Control& terms = win.dropList("?SV:Terms", "Terms:", use(v.terms, "@s20"));
  Control& activeC = win.check("?SV:Active", "Active", use(v.active, "@n1"));
  Control& type = win.option("?SV:Type", "Type", use(v.type, "@s1"));
  Control& r1 = win.radio("?SV:Type:Radio1", "Vendor", "V");
  Control& r2 = (win.radio("?SV:Type:Radio2", "Subcontractor", "S"), win.end().stretch().end().end(), win["?SV:Type:Radio2"]);
  Control& bar = win.buttons();
  Control& ok = win.button("?OK", "&OK");
  Control& cancel = (win.button("?Cancel", "&Cancel"), win.end(), win["?Cancel"]);

  Level Init() override {
    updateFile(file()).insertAnother();
    terms.items({"Net 30", "Net 10", "Due on receipt"});
    Level l = Form::Init();
    if (l != Level::Benign) return l;
    std::string d = std::to_string(v.id) + "  " + v.name;
    description(d.substr(0, 35));
    // The ID is the record's identity in the source, so it can be typed only while inserting.
    if (request != InsertRecord) id.disable();
    other.weight(v.balance.isZero() ? 400 : 700);  // bold when there is something to see on it
    onAccepted("?Calendar", [this] {
      // calendar gives 0 when cancelled, and the date then stays as it was.
      if (int d = calendar(v.since)) { v.since = d; since.display(); }
    });
    onKey("?SV:Since", F2Key, [this] { press("?Calendar"); });
    return Level::Benign;
  }

  void PrimeFields() override {
    // Assigning through the reference clears the shared buffer of the last vendor and keeps the
    // fields bound; the id of 0 is what lets autoNumber fill it.
    v = Vendor{};
    v.terms = "Net 30";
    v.since = rt::today();
  }

  bool ValidateRecord() override {
    if (v.name.empty()) {
      message("Vendor name is required.", "Required Entry", Icon::Exclamation, ButtonOk);
      select("?SV:Name");
      return false;
    }
    return true;
  }
};

}  // namespace

void BrowseSample() {
  VendorList w;
  // Set after Run, because Init clears GlobalResponse.
  GlobalResponse = uint8_t(w.Run());
}

void UpdateSample() {
  VendorForm w;
  GlobalResponse = uint8_t(w.Run());
}

void registerSamples() {
  registerProcedure("BrowseSample", BrowseSample);
  registerProcedure("UpdateSample", UpdateSample);
}

}  // namespace ui::sample
