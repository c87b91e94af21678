// Every window of the program, opened through the driver at its opening size on a 1366x768 screen
// over the demo company: no text cut or elided in its control, no control outside the window or the
// screen, no icon missing or shown as a word, and a help page for each.  A picture of every window
// (and of every tab of its sheets) is saved in the build folder for a reviewer to look through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTableView>
#include <QTableWidget>
#include <regex>
#include <sqlite3.h>

#include "admin_windows.h"
#include "company.h"
#include "demo.h"
#include "company_builder.h"
#include "demo_fixture.h"
#include "dialogs.h"
#include "twkap/check_layouts/user_form_file.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/check_register/windows/check_register_windows.h"
#include "twkap/checks/windows/check_dialogs.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/import_export/purchase_orders/windows/po_import_windows.h"
#include "twkap/form1099/windows/form1099_windows.h"
#include "twkap/import_export/windows/invoice_import_windows.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/line_procedures.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "report/preview.h"
#include "ui/browse.h"
#include "ui/help.h"
#include "rt/errors.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/module.h"
#include "twkap/frame/window_furniture.h"
#include "twkap/shared/globals.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "ui/form.h"
#include "ui/manager.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

// A screen of 1366x768 for the offscreen platform, set before the application is made.
const bool laptopScreen = [] {
  const std::string file = (fs::temp_directory_path() / "twk-window-check-screen.json").string();
  std::ofstream(file) << R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,)"
                      << R"( "screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                      << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  return ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).c_str(), 1) == 0;
}();

const fs::path kPictures = TWK_WINDOW_PICTURES;

std::string fileName(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return s;
}

// A name as a window shows it and a help page names it: no Alt mark, no colon or star after it.
std::string plainName(std::string t) {
  for (char& c : t)
    if (c == '|' || c == '\n') c = ' ';
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '&' && i + 1 < t.size() && t[i + 1] != '&') continue;
    out += char(std::tolower(static_cast<unsigned char>(t[i])));
  }
  while (!out.empty() && (out.back() == ':' || out.back() == ' ' || out.back() == '*' || out.back() == '.')) out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(0, 1);
  return out;
}

std::string unescape(std::string t) {
  for (const auto& [from, to] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}})
    for (size_t at; (at = t.find(from)) != std::string::npos;) t.replace(at, std::string(from).size(), to);
  return t;
}

// The part of a help page about one window: the section with the topic's anchor, else the first
// section, else the whole page.
std::string sectionOf(const std::string& page, const std::string& topic) {
  const auto hash = topic.find('#');
  size_t from = std::string::npos;
  if (hash != std::string::npos) from = page.find("id=\"" + topic.substr(hash + 1) + "\"");
  else from = page.find("<section");
  if (from == std::string::npos) return hash == std::string::npos ? page : std::string();
  const size_t start = page.rfind('<', from);
  const size_t end = page.find("</section>", from);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The controls a help section names: the terms of its <dl class="controls">.
std::vector<std::string> namedControls(const std::string& section) {
  std::vector<std::string> out;
  const size_t dl = section.find("<dl class=\"controls\">");
  if (dl == std::string::npos) return out;
  const std::string list = section.substr(dl, section.find("</dl>", dl) - dl);
  static const std::regex term("<dt>([^<]*)</dt>");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), term); it != std::sregex_iterator(); ++it)
    out.push_back(unescape((*it)[1].str()));
  return out;
}

class WindowCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(laptopScreen);
    root_ = fs::current_path() / "window-check";
    fs::remove_all(root_);
    fs::create_directories(root_);
    folder_ = (root_ / "demo").string();
    host::DemoSize size;
    size.vendors = 24;
    size.invoicesPerVendor = 4;
    company_ = demo_test::makeDemoCompany(folder_, {"ADM", "window-check-pass", "Administrator", ""}, size).release();
    company_->setGlobals("ADM", root_.string());
    widestValues();
    host::setSuiteWindowSettings();  // the windows open as the program opens them: lists full height
    errors_ = new rt::ErrorClass;
    twkap::INIT(errors_, nullptr);
    for (const auto& p : twkap::exportedProcedures()) ui::registerProcedure(p.name, p.run);
    twkap::check_layouts::setCheckSetupRight([](const std::string& u) { return company_->isAdministrator(u); });
    twkap::setup::setSetupRight([](const std::string& u) { return company_->isAdministrator(u); });
    fs::create_directories(kPictures);
  }
  // The widest values the company's fields hold, written by the routines that write them: a vendor
  // whose name fills its field, a posted invoice of it whose number and description
  // fill theirs and whose amounts are the largest the lists' pictures show, and a purchase order
  // line at the widest quantity, unit price and total.
  static constexpr uint32_t kWideVendor = 999999;
  static void widestValues() {
    using namespace twkap;
    UserID = "ADM";
    twk_test::CompanyBuilder b;
    ASSERT_TRUE(b.saveVendor(kWideVendor, [](APVendorRecord& v) {
      v.VendorName = "Ashworth-McWilliams Mechanical and Woodworking, WM";  // 50 characters
      v.Address = "Suite 4400, Mountainview Commerce Park, Building W";  // 50
      v.City = "Westminster-McMillan Heights W";                      // 30
      v.Contact = "Wilhelmina Montgomery-Worthington, Mgr.";            // 40
      v.Email = "wilhelmina.montgomery-worthington@ashworth-mcwilliams.com";  // 57
    })) << b.answers.text();
    std::vector<APDetBRecord> lines{twk_test::CompanyBuilder::line(99'999'999'99), twk_test::CompanyBuilder::line(1)};
    lines[0].Description = "Mechanical work, west wing, levels M1 to M9, per W";
    twkap::invoices::TradeEntry e = b.entryOf(kWideVendor, lines);
    e.inv.Description = "Mechanical and woodworking, west wing, Warehouse M";
    b.postNumbered(e, "", "WMW-MMMM-WWWW-0000000000000099");  // 30 characters
    for (const auto& p : demo_test::all<POMasterRecord>("POMaster")) {
      const auto stored = po::linesOf(p.POID);
      if (stored.empty() || stored[0].DetailType.str() != "Job") continue;
      PODetailRecord l = stored[0];
      l.POID = 0;
      l.DetailID = 0;
      l.Description = "Mechanical package, west wing, levels M1 to M9, WW";
      l.QtyOrdered = *rt::Decimal::parse("999999.9999");  // "999,999.9999", as wide as its picture
      l.UnitPrice = 99.9999;
      l.PreTaxAmount = l.TotalAmount = *rt::Decimal::parse("99999899.99");  // "99,999,899.99"
      POMasterRecord h;
      h.PONumber = "0001-WMW-99999";  // first in number order
      h.VendorID = kWideVendor;
      h.IssueDate = rt::today();
      h.POAmount = h.PreTaxAmount = l.TotalAmount.value();
      std::vector<PODetailRecord> wide{l};
      EXPECT_TRUE(po::savePO(h, wide, true, 0).ok);
      break;
    }
  }

  static void TearDownTestSuite() {
    twkap::check_layouts::setCheckSetupRight(nullptr);
    twkap::setup::setSetupRight(nullptr);
    twkap::KILL();
    delete errors_;
    delete company_;
  }

  // Looks at the window as it opened, and at each tab of its sheets; saves their pictures.
  void look(ui::Screen& s, const std::string& name) {
    seen_.insert(name);
    ui::WindowManager& m = s.manager();
    auto record = [&](const std::string& picture) {
      for (const std::string& p : s.problems()) problems_[name].push_back(p);
      // the window's bottom on a laptop's screen: a title bar of 30 pixels and a desktop panel of
      // 32 the test's screen does not draw (it draws thin frames and no panel)
      QWidget* w = m.win.widget();
      const QRect frame = w->frameGeometry();
      const int top = w->geometry().top() - frame.top(), bottom = frame.bottom() - w->geometry().bottom();
      if (w->screen() && w->height() + std::max(top, 30) + bottom + 32 > w->screen()->availableGeometry().height())
        problems_[name].push_back("the window is " + std::to_string(w->height()) +
                                  " pixels tall: with a title bar and a desktop panel its bottom is off a 768-pixel screen");
      s.save((kPictures / (fileName(picture) + ".png")).string());
    };
    record(name);
    helpOf(s, name);
    {  // what the window holds, for whoever writes its help page
      std::ofstream list(kPictures / (fileName(name) + ".controls.txt"));
      list << m.procedure() << "\t" << m.win.title() << "\n";
      for (const auto& c : m.win.controls())
        list << int(c->kind()) << "\t" << c->equate() << "\t" << c->text() << "\t" << c->promptText() << "\t" << c->tip() << "\n";
      for (ui::Browse* b : m.browses())
        for (const auto& col : b->columns()) list << "column\t" << col.header << "\n";
    }
    for (const auto& c : m.win.controls()) {
      if (c->kind() != ui::Kind::Sheet || c->hidden()) continue;
      auto* tabs = static_cast<QTabWidget*>(c->widget());
      if (tabs->tabBar()->isHidden()) continue;  // a wizard's pages are looked at as it steps
      const int was = tabs->currentIndex();
      for (int i = 0; i < tabs->count(); ++i) {
        if (i == was || !tabs->isTabVisible(i)) continue;
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        record(name + " tab " + std::to_string(i + 1) + " " + tabs->tabText(i).remove('&').toStdString());
      }
      tabs->setCurrentIndex(was);
    }
  }

  // Every text the window shows: captions, prompts, tips, tab captions, list headers, its title.
  static std::set<std::string> textsOf(ui::WindowManager& m) {
    std::set<std::string> t{plainName(m.win.title())};
    for (const auto& c : m.win.controls()) {
      for (const std::string& x : {c->text(), c->promptText(), c->tip()})
        if (!x.empty()) t.insert(plainName(x));
      if (auto* tabs = qobject_cast<QTabWidget*>(c->widget()))
        for (int i = 0; i < tabs->count(); ++i) t.insert(plainName(tabs->tabText(i).toStdString()));
      if (auto* g = qobject_cast<QGroupBox*>(c->widget())) t.insert(plainName(g->title().toStdString()));
    }
    for (ui::Browse* b : m.browses())
      for (const auto& col : b->columns()) t.insert(plainName(col.header));
    return t;
  }
  static std::set<std::string> textsOf(QWidget* top) {
    std::set<std::string> t{plainName(top->windowTitle().toStdString())};
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (auto* l = qobject_cast<QLabel*>(w)) t.insert(plainName(l->text().toStdString()));
      if (auto* b = qobject_cast<QAbstractButton*>(w)) t.insert(plainName(b->text().toStdString()));
      if (auto* g = qobject_cast<QGroupBox*>(w)) t.insert(plainName(g->title().toStdString()));
      if (auto* tabs = qobject_cast<QTabWidget*>(w))
        for (int i = 0; i < tabs->count(); ++i) t.insert(plainName(tabs->tabText(i).toStdString()));
      if (auto* tw = qobject_cast<QTableWidget*>(w))
        for (int c = 0; c < tw->columnCount(); ++c)
          if (tw->horizontalHeaderItem(c)) t.insert(plainName(tw->horizontalHeaderItem(c)->text().toStdString()));
      if (auto* mb = qobject_cast<QMenuBar*>(w))
        for (QAction* a : mb->actions()) t.insert(plainName(a->text().toStdString()));
    }
    return t;
  }

  // Where a window's help is written: the help folder beside the source file that makes the window
  // (the file naming its procedure), the page named by its topic.
  static std::string whereToWrite(const std::string& procedure, const std::string& topic) {
    const fs::path src = fs::path(TWK_SOURCE_DIR) / "src";
    std::string maker;
    const std::string quoted = "\"" + procedure + "\"";
    if (!procedure.empty())
      for (const auto& f : fs::recursive_directory_iterator(src)) {
        if (f.path().extension() != ".cpp" && f.path().extension() != ".h") continue;
        if (f.path().filename() == "window_furniture.cpp" || f.path().filename() == "exports.cpp") continue;
        std::ifstream in(f.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find(quoted) != std::string::npos) {
          maker = fs::relative(f.path(), TWK_SOURCE_DIR).string();
          break;
        }
      }
    const std::string page = topic.empty() ? std::string("PAGE.htm") : fs::path(topic.substr(0, topic.find('#'))).filename().string();
    const std::string part = topic.find('#') == std::string::npos ? std::string() : " with a <section id=\"" + topic.substr(topic.find('#') + 1) + "\">";
    std::string folder = maker.empty() ? std::string("the help folder beside the window's code") : fs::path(maker).parent_path().string() + "/help";
    if (maker.find("/windows/") != std::string::npos && fs::path(maker).parent_path().filename() != "windows")
      folder = maker.substr(0, maker.find("/windows/") + 9) + "help";  // a window's own folder under windows/ shares its help folder
    std::string where = "write " + folder + "/" + page + part;
    if (!maker.empty()) where += " (the window is made in " + maker + ")";
    if (topic.empty()) where = "give \"" + procedure + "\" a help topic in src/twkap/frame/window_furniture.cpp and " + where;
    return where;
  }

  // The window's help: its topic in the book, a page part for it naming only what it shows, and F1
  // opening it there.
  void helpSection(const std::string& name, const std::string& topic, const std::set<std::string>& texts,
                   const std::string& procedure = "") {
    if (topic.empty()) {
      problems_[name].push_back("has no help topic: " + whereToWrite(procedure, topic));
      return;
    }
    const std::string url = ui::helpUrl(topic);
    if (url.empty()) {
      problems_[name].push_back("its help page " + topic + " is not in the help book: " + whereToWrite(procedure, topic));
      return;
    }
    const std::string section = sectionOf(ui::helpPage(url), topic);
    if (section.empty()) {
      problems_[name].push_back("its help page has no part " + topic + ": " + whereToWrite(procedure, topic));
      return;
    }
    for (const std::string& term : namedControls(section)) {
      bool found = texts.count(plainName(term)) > 0;
      if (!found && term.find(", ") != std::string::npos) {  // "Vendors, Invoices, Payments": each shown
        found = true;
        std::stringstream parts(term);
        for (std::string part; std::getline(parts, part, ',');) found = found && texts.count(plainName(part)) > 0;
      }
      if (!found) problems_[name].push_back("its help names \"" + term + "\", which the window does not show");
    }
  }
  void helpOf(ui::Screen& s, const std::string& name) {
    ui::WindowManager& m = s.manager();
    const size_t before = d_.shown().size();
    s.key("", ui::F1Key);
    std::string opened;
    for (size_t i = before; i < d_.shown().size(); ++i)
      if (d_.shown()[i].rfind("help|", 0) == 0) opened = d_.shown()[i].substr(5);
    const std::string topic(twkap::HelpTopicFor(m.procedure()));
    if (opened.empty()) {
      problems_[name].push_back("F1 opens no help page (its topic: \"" + topic + "\")");
      helpSection(name, topic, textsOf(m), m.procedure());
      return;
    }
    if (!topic.empty() && opened != ui::helpUrl(topic)) problems_[name].push_back("F1 opens " + opened + ", not " + topic);
    const std::string shown = opened.substr(opened.find("/doc/") + 5);  // "html/page.htm#part"
    helpSection(name, shown, textsOf(m), m.procedure());
  }

  // A window of the host itself, shown as it opens.
  void lookAtHost(QWidget* w, const std::string& name) {
    w->show();
    QApplication::processEvents();
    for (const std::string& p : ui::widgetProblems(w)) problems_[name].push_back(p);
    w->grab().save(QString::fromStdString((kPictures / (fileName(name) + ".png")).string()), "PNG");
    helpSection(name, w->property("twkHelpTopic").toString().toStdString(), textsOf(w));
    w->hide();
  }

  // What the company's database has committed: SQLite's data version, seen from a connection of
  // the test's own, moves with every commit of the program's.
  static int64_t dataVersion() {
    static sqlite3* db = [] {
      sqlite3* h = nullptr;
      sqlite3_open_v2(company_->databasePath().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
      return h;
    }();
    sqlite3_stmt* q = nullptr;
    int64_t v = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
      v = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    return v;
  }

  // Each money and id entry of a window with an OK button (a form opened to view excepted): a
  // refused text typed over the accepted value it shows (letters in a number; for an amount also a
  // number wider than the entry) keeps the window open on OK, which names the entry and why, and nothing
  // is written to the company.  The entry then shows its value again.  The window keeps its size and
  // place through all that typing: nothing moves under the user's mouse.
  void refuseEachEntry(ui::Screen& s, const std::string& name) {
    if (auto* form = dynamic_cast<ui::Form*>(&s.manager()); form && form->request == ui::ViewRecord) return;
    ui::Control* ok = s.manager().win.find("?OK");
    if (!ok || ok->hidden() || ok->disabled() || ok->kind() != ui::Kind::Button) return;
    QWidget* top = s.manager().win.widget();
    const QRect before = top->frameGeometry();
    struct Kept {
      std::function<void()> check;
      ~Kept() { check(); }
    } kept{[&, top, before] {
      if (!s.open()) return;
      const QRect after = top->frameGeometry();
      if (after != before)
        problems_[name].push_back("the window moved or changed its size while the user typed: " + std::to_string(before.width()) +
                                  "x" + std::to_string(before.height()) + " at " + std::to_string(before.x()) + "," +
                                  std::to_string(before.y()) + ", then " + std::to_string(after.width()) + "x" +
                                  std::to_string(after.height()) + " at " + std::to_string(after.x()) + "," + std::to_string(after.y()));
    }};
    for (auto& c : s.manager().win.controls()) {
      if (c->kind() != ui::Kind::Entry || !c->binding() || c->disabled() || c->isReadOnly() || c->hidden()) continue;
      const std::string pic = rt::lower(c->binding().picture);
      if (pic.rfind("@n", 0) != 0 && pic.rfind("@e", 0) != 0) continue;
      const std::string was = c->text(), eq = c->equate(), prompt = c->promptText();
      if (was.find('#') != std::string::npos) continue;
      const bool money = pic.find('.') != std::string::npos;
      std::vector<std::string> refused{"1O"};
      if (money) refused.push_back(std::string(size_t(rt::picture(c->binding().picture).width()) + 1, '9'));
      ++swept_;
      for (const std::string& typed : refused) {
        const int64_t before = dataVersion();
        const size_t told = d_.shown().size();
        d_.answer(ui::ButtonOk);
        s.type(eq, typed);
        s.press("?OK");
        if (!s.open()) {
          problems_[name].push_back("OK closed the form over \"" + typed + "\" refused in " + prompt);
          return;
        }
        if (dataVersion() != before) problems_[name].push_back("OK wrote over \"" + typed + "\" refused in " + prompt);
        if (d_.shown().size() == told || d_.shown().back().find("|" + prompt + ": ") == std::string::npos)
          problems_[name].push_back("OK over \"" + typed + "\" in " + prompt + " does not name the entry");
        if (s.text(eq) != typed) problems_[name].push_back("the refused \"" + typed + "\" in " + prompt + " was not kept");
      }
      c->release();  // the value taken is shown again
      c->display();
    }
  }

  // The next window that opens is looked at, then driven by `then` (which leaves it open or not);
  // a window `then` leaves open is closed.
  void next(const std::string& name, std::function<void(ui::Screen&)> then = {}) {
    d_.onNext([this, name, then](ui::Screen& s) {
      look(s, name);
      refuseEachEntry(s, name);
      if (then) then(s);
      if (s.open()) s.close();
    });
  }

  // A procedure called as another window would call it, with the request given.
  void call(const std::string& name, int request, const std::function<void()>& fn,
            std::function<void(ui::Screen&)> then = {}) {
    twkap::GlobalRequest = uint8_t(request);
    twkap::GlobalResponse = 0;
    next(name, then);
    fn();
    twkap::GlobalRequest = twkap::GlobalResponse = 0;
  }
  static void cancel(ui::Screen& s) {
    for (const char* b : {"?Cancel", "?CANCEL", "?CancelButton", "?CANCELBUTTON", "?Close", "?CLOSE"})
      if (ui::Control* c = s.manager().win.find(b); c && !c->hidden() && !c->disabled()) {
        s.press(b);
        return;
      }
  }

  void open(const std::string& procedure, std::function<void(ui::Screen&)> then = {}) {
    twkap::GlobalRequest = 0;
    next(procedure, then);
    EXPECT_TRUE(ui::callProcedure(procedure)) << procedure;
  }

  // Each previewer that opens is looked at, then closed.
  void watchPreviews(std::vector<std::string>& titles) {
    report::setPreviewHook([this, &titles](report::PreviewControl& p) {
      lookAtPreview(titles);
      p.press("Close");
    });
  }

  // The previewer on the screen: titled by what it shows, whole on the screen, nothing in it cut.
  void lookAtPreview(std::vector<std::string>& titles) {
    QWidget* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == "ReportPreview") shown = w;
  if (shown) {
    const std::string title = shown->windowTitle().toStdString();
    titles.push_back(title);
    const std::string name = "Preview " + title;
    for (const std::string& problem : ui::widgetProblems(shown)) problems_[name].push_back(problem);
    const QRect screen = shown->screen()->availableGeometry(), frame = shown->frameGeometry();
    if (!screen.contains(frame))
      problems_[name].push_back("the previewer (" + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                                ") does not lie within the screen");
    static const std::regex internal("(Print|Browse|Update)[A-Z][A-Za-z0-9]+");
    if (std::regex_search(title, internal)) problems_[name].push_back("is titled with a procedure's name");
    shown->grab().save(QString::fromStdString((kPictures / (fileName(name) + ".png")).string()), "PNG");
  } else {
    ADD_FAILURE() << "a previewer was not shown";
  }
  }

  static inline fs::path root_;
  static inline std::string folder_;
  static inline host::Company* company_ = nullptr;
  static inline rt::ErrorClass* errors_ = nullptr;
  ui::Driver d_;
  std::set<std::string> seen_;
  std::map<std::string, std::vector<std::string>> problems_;
  bool reportMessages_ = false;
  int swept_ = 0;  // entries refuseEachEntry typed into

  void TearDown() override {
    for (const auto& [window, list] : problems_)
      for (const std::string& p : list) ADD_FAILURE() << window << ": " << p;
    for (const std::string& f : d_.failures())
      if (!reportMessages_ || f.rfind("unexpected message", 0) != 0) ADD_FAILURE() << "driver: " << f;
  }
};

TEST_F(WindowCheck, Vendors) {
  open("BrowseAPVendor", [&](ui::Screen& s) {
    next("UpdateAPVendor (add)", [](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?Insert:2");
    next("UpdateAPVendor (change)", [](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?Change:2");
    next("SearchAPVendor");
    s.press("?Search");
    next("DeactivateVendors");
    s.press("?Deactivate");
  });
}

// Every form this check opens has each money and id entry refused in turn (refuseEachEntry); here the
// vendor form changing a vendor and the four invoice forms adding one, and "Purchase Order Printing
// Limits", whose "Beginning PO Number" is a 32-bit counter: twelve digits are refused, never wrapped.
TEST_F(WindowCheck, ARefusedEntryStopsEveryForm) {
  using namespace twkap;
  swept_ = 0;
  open("BrowseAPVendor", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    next("UpdateAPVendor (change)", cancel);
    s.press("?Change:2");
  });
  EXPECT_GT(swept_, 0) << "the vendor form's entries were refused in turn";
  for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (*)()>>{
           {"UpdateAPInv (add)", [] { APIB.clear(); UpdateAPInv(); }},
           {"UpdateAPSubInvoice (add)", [] { APIB.clear(); UpdateAPSubInvoice(); }},
           {"UpdateAPRetInvoice (add)", [] { APIB.clear(); UpdateAPRetInvoice(); }},
           {"UpdateAPDetail (add)", [] { APDB.clear(); UpdateAPDetail(); }}}) {
    swept_ = 0;
    call(name, InsertRecord, fn, cancel);
    EXPECT_GT(swept_, 0) << name;
  }
  open("LimitPrintPOs", [&](ui::Screen& s) {
    d_.answer(ui::ButtonOk);
    s.type("?PONUMBER", "123456789012");
    s.press("?OK");
    EXPECT_TRUE(s.open());
    EXPECT_NE(d_.shown().back().find("|Beginning PO Number: The number is too large for this field."), std::string::npos)
        << d_.shown().back();
    cancel(s);
  });
}

TEST_F(WindowCheck, VendorSmallWindows) {
  using namespace twkap;
  call("BrowseAPVendorAlias", SelectRecord, [] { BrowseAPVendorAlias(); });
  call("UpdateRemitTo", InsertRecord, [] { ARS.clear(); GlobalReportLimit = 1; UpdateRemitTo(); }, cancel);
  GlobalReportLimit = 0;
  call("HoldPayment", 0, [] { HoldPayment(); }, cancel);
  call("UpdatePRDDepVendor", InsertRecord, [] { PRDD.clear(); PRDD.VendorID = 1; UpdatePRDDepVendor(); }, cancel);
  call("UpdateVendorNote", InsertRecord, [] { NOTE.clear(); NOTE.VendorID = 1; UpdateVendorNote(); }, cancel);
  call("UPDATEPHONE", InsertRecord, [] { PHO.clear(); UPDATEPHONE(); }, cancel);
  call("UPDATECONTACT", InsertRecord, [] { CON.clear(); UPDATECONTACT(); }, cancel);
  call("UPDATEEXPIRE", InsertRecord, [] { EXP.clear(); UPDATEEXPIRE(); }, cancel);
  call("BROWSEGLMASTER", SelectRecord, [] { BROWSEGLMASTER(); });
  call("BROWSEJCHEADER", SelectRecord, [] { BROWSEJCHEADER(); });
  call("BROWSEJCCODE", SelectRecord, [] { BROWSEJCCODE(); });
  call("BROWSEPREMP", SelectRecord, [] { BROWSEPREMP(); });
  call("BROWSEARCUST", SelectRecord, [] { BROWSEARCUST(); });
}

TEST_F(WindowCheck, InvoiceWindows) {
  using namespace twkap;
  call("LookupAPBatch", SelectRecord, [] { LookupAPBatch(); });
  call("SelectTradeSub", 0, [] { SelectTradeSub(); }, cancel);
  call("UpdateAPInv (add)", InsertRecord, [] { APIB.clear(); UpdateAPInv(); }, cancel);
  call("UpdateAPSubInvoice (add)", InsertRecord, [] { APIB.clear(); UpdateAPSubInvoice(); }, cancel);
  call("UpdateAPRetInvoice (add)", InsertRecord, [] { APIB.clear(); UpdateAPRetInvoice(); }, cancel);
  call("UpdateAPDetail (add)", InsertRecord, [] { APDB.clear(); UpdateAPDetail(); }, cancel);
  call("ChangeRemitToLocation", 0, [] { ChangeRemitToLocation(); }, cancel);
  call("SwapPaperWindowAP", 0, [] { SwapPaperWindowAP(); }, cancel);
  call("ViewVendorInfo", 0, [] { APV.clear(); APV.VendorID = 1; ViewVendorInfo(); }, cancel);
}

TEST_F(WindowCheck, PaymentWindows) {
  using namespace twkap;
  call("UpdateAPPaymentLimits", ChangeRecord, [] { UpdateAPPaymentLimits(); }, cancel);
  call("GetHandcheckInfo", 0, [] { GetHandcheckInfo(); }, cancel);
  call("VendorPreNotification", 0, [] { VendorPreNotification(); }, cancel);
  call("PlacePaymentHold", 0, [] { PlacePaymentHold(); }, cancel);
  call("GetCoPayee", 0, [] { GetCoPayee(); }, cancel);
  // no preview; the demo's voided check is listed, printed to a file
  d_.answer("&No").answerPrintToFile((root_ / "void-list.pdf").string()).answer(1);
  d_.onOpen("Printing Report", [this](ui::Screen& s) { look(s, "Printing Report"); });
  PrintVoidList();
}

TEST_F(WindowCheck, PurchaseOrderWindows) {
  using namespace twkap;
  call("UpdatePOMaster (add)", InsertRecord, [] { POM.clear(); UpdatePOMaster(); }, cancel);
  call("UpdatePOMasterSaved (add)", InsertRecord, [] { POM.clear(); UpdatePOMasterSaved(); }, cancel);
  call("SearchPOMaster", 0, [] { SearchPOMaster(); }, cancel);
  call("RecalcCommitted", 0, [] { RecalcCommitted(); }, cancel);
}

// The windows other windows open: payment entry and its distribution, the PO line, shipping,
// packing-slip reconciliation and duplication, voids and their batch, the check run's dialogs and
// the serial number window, each over the demo's own records.
TEST_F(WindowCheck, WindowsOpenedFromOtherWindows) {
  using namespace twkap;
  // an open trade invoice of the demo, and a purchase order with lines awaiting their packing slip
  APInvRecord openInv;
  for (const auto& i : demo_test::all<APInvRecord>("APInv"))
    if (!openInv.InvoiceID && i.Type.str() == "T" && !i.PaidDate && !i.PrePaid && !i.HoldPayment &&
        !twkap::payments::paymentLines(i.InvoiceID, 0).empty())
      openInv = i;
  ASSERT_NE(openInv.InvoiceID, 0u) << "the demo has an open invoice with line items";
  POMasterRecord order;
  for (const auto& p : demo_test::all<POMasterRecord>("POMaster"))
    if (!order.POID && !po::linesOf(p.POID).empty()) order = p;
  ASSERT_NE(order.POID, 0u) << "the demo has a purchase order with lines";

  call("UpdateAPPaySelect", ChangeRecord, [&] { API = openInv; UpdateAPPaySelect(); }, cancel);
  call("UpdateAPInvPmt (add)", InsertRecord, [&] { API = openInv; APIP.clear(); APIP.InvoiceID = openInv.InvoiceID; UpdateAPInvPmt(); },
       [this](ui::Screen& f) {
         f.check("?PayInFull", false);
         EXPECT_FALSE(f.rows("?LineList").empty()) << "the payment form lists the invoice's line items";
         f.select("?LineList", 1);
         next("UpdatePaymentDistribution", cancel);
         f.press("?PayItem");
         cancel(f);
       });

  call("UpdatePOMaster (change)", ChangeRecord, [&] { POM = order; UpdatePOMaster(); }, [this](ui::Screen& f) {
    next("UpdatePODetail (add)", cancel);
    f.press("?Insert");
    next("EnterShipToAddress", cancel);
    f.press("?ShipToButton");
    cancel(f);
  });
  call("UpdatePOReconcile", ChangeRecord, [&] { POM = order; UpdatePOReconcile(); }, cancel);
  call("ReconcilePODetail1", ChangeRecord, [&] { POD = po::linesOf(order.POID)[0]; ReconcilePODetail1(); }, cancel);
  call("ReconcilePODetail", ChangeRecord, [&] {
    POD = po::linesOf(order.POID)[0];
    POM = order;
    APIB.clear();
    APIB.VendorID = order.VendorID;
    APIB.PurchaseOrderID = order.PONumber;
    ReconcilePODetail();
  }, cancel);
  {
    std::string number = "D-" + rt::clip(order.PONumber.str());
    po::DuplicateDates dates;
    call("DuplicatePO", 0, [&] { DuplicatePO(order, number, dates); }, cancel);
  }

  open("BrowseAPVoid", [&](ui::Screen& s) {
    next("UpdateAPVoid (add)", cancel);
    s.press("?INSERT:2");
    d_.answer("&Yes");   // "Voids Not Posted": the demo's voids left waiting
  });
  // a check queued to be voided with copies of its invoices put into a batch: posting asks for the
  // batch (the window is closed unanswered, so nothing is posted)
  {
    const auto checks = twkap::payments::voidableChecks(0);
    ASSERT_FALSE(checks.empty()) << "the demo has a posted check";
    twkap::payments::CheckVoid v = checks.front();
    v.method = "B";
    v.reason = "Lost in the mail";
    std::set<uint32_t> queued;  // the demo's own queued voids stay
    for (const auto& q : demo_test::all<APVoidRecord>("APVoid")) queued.insert(q.RecordID);
    std::string why;
    ASSERT_TRUE(twkap::payments::queueCheckVoid(v, &why)) << why;
    open("BrowseAPVoid", [&](ui::Screen& s) {
      next("GetBatchNumber");
      s.press("?POST");
      d_.answer("&Yes");   // "Voids Not Posted"
    });
    for (const auto& q : demo_test::all<APVoidRecord>("APVoid"))
      if (!q.Posted && !queued.count(q.RecordID)) twkap::payments::removeCheckVoid(q.RecordID);
  }
  open("BrowseAPInvoiceVoid", [&](ui::Screen& s) {
    if (s.rows("?Browse:1").empty()) return;
    s.select("?Browse:1", 1);
    next("GetBatchNumber2", cancel);
    s.press("?Void");
  });

  checks::CheckRunState run;
  run.CheckingAccount = rt::clip(SYS.DefaultCheckingAccount.str());
  run.PaperMode = 'C';
  d_.answer(1);  // "Do you really want to cancel the check run?"
  call("SwapPaperWindow", 0, [&] { checks::SwapPaperWindow(run); }, cancel);
  call("EFTPaperWindow", 0, [&] { checks::EFTPaperWindow(run); }, cancel);
  checks::PayEntry printed;
  printed.vendorId = openInv.VendorID;
  printed.vendorName = "Beacon Glass & Glazing";
  printed.amount = rt::Decimal(1234567);
  printed.checkNo = "10001";
  run.PayQueue = {printed, printed, printed};
  run.PayQueue[1].checkNo = "10002";
  // a vendor whose name fills the check row's 35 characters, and a vendor number of six digits
  run.PayQueue[2].vendorId = kWideVendor;
  run.PayQueue[2].vendorName = "Ashworth-McWilliams Mechanical and ";
  run.PayQueue[2].amount = *rt::Decimal::parse("-99999999.99");
  run.PayQueue[2].checkNo = "999999999999999";
  std::vector<checks::PayEntry> good;
  call("APCheckReprintWindow", 0, [&] { checks::APCheckReprintWindow(run, good); }, [this](ui::Screen& s) {
    // individual checks: one moved to the checks to print again, its amount whole there too
    s.choose("?REPRINTTYPE", 2);
    s.select("?LIST1", 3);
    s.press("?ADD");
    look(s, "APCheckReprintWindow individual");
    cancel(s);
  });

  // a purchase order line that would take its budget line over: the figures at their widest
  {
    po::BudgetTest t;
    t.found = t.over = true;
    t.job = "J1001";
    t.costCode = "01-100";
    // each at the widest its picture shows
    t.budget = *rt::Decimal::parse("999999999.99");        // "999,999,999.99"
    t.costToDate = *rt::Decimal::parse("-99999999.99");    // "-99,999,999.99"
    t.committed = *rt::Decimal::parse("-9999999999.99");   // "-9,999,999,999.99"
    t.line = *rt::Decimal::parse("-9999999.99");           // "-9,999,999.99"
    t.total = *rt::Decimal::parse("-999999999.99");        // "-999,999,999.99"
    call("OverBudgetWarning", 0, [&] { po_form::OverBudgetContinue(t); }, cancel);
  }

  twkap::GlobalRequest = InsertRecord;
  next("EditSerialNo", cancel);
  EXPECT_TRUE(ui::callProcedure("EditSerialNo"));
  twkap::GlobalRequest = 0;
}

// A remark beside an entry covers nothing: not the column heads over the quantity of a PO line
// received in part, not the invoice number of a trade invoice whose PO number is kept as a reference.
TEST_F(WindowCheck, ARemarkBesideAnEntryCoversNothing) {
  using namespace twkap;
  POMasterRecord wide;
  for (const auto& p : demo_test::all<POMasterRecord>("POMaster"))
    if (p.PONumber.str() == "0001-WMW-99999") wide = p;
  ASSERT_NE(wide.POID, 0u) << "the widest order";
  PODetailRecord line = po::linesOf(wide.POID)[0];
  ASSERT_TRUE(po::receiveLine(line.DetailID, rt::Decimal(1), "", "", {}));
  line = po::linesOf(wide.POID)[0];
  call("ReconcilePODetail received in part", ChangeRecord, [&] {
    POD = line;
    POM = wide;
    APIB.clear();
    APIB.VendorID = wide.VendorID;
    APIB.PurchaseOrderID = wide.PONumber;
    ReconcilePODetail();
  }, [](ui::Screen& r) {
    EXPECT_NE(r.note("?POD:QtyThisInvoice"), "") << "the quantity received is said beside the proposal";
    cancel(r);
  });

  POMasterRecord open;
  for (const auto& p : demo_test::all<POMasterRecord>("POMaster"))
    if (!open.POID && p.Reconciled != 2 && !po::linesOf(p.POID).empty()) open = p;
  ASSERT_NE(open.POID, 0u) << "the demo has an order not yet billed";
  // the form as the user has it: the PO number typed, the invoice number next
  twkap::GlobalRequest = InsertRecord;
  d_.onNext([this, open](ui::Screen& f) {
    f.type("?APIB:PurchaseOrderID", rt::clip(open.PONumber.str()));
    EXPECT_NE(f.note("?APIB:PurchaseOrderID"), "") << "the number kept as a reference is said beside it";
    f.typeIn("?APIB:InvoiceNo", "INV-1");
    look(f, "UpdateAPInv (add) with a PO number as a reference");
    cancel(f);
  });
  APIB.clear();
  UpdateAPInv();
  twkap::GlobalRequest = 0;
}

// The subcontract and retention invoices paid by hand check on a job with a long name: the payment
// fields shown take no room from the job, cost code or vendor, and nothing is cut.
TEST_F(WindowCheck, AContractInvoicePaidByHandCheckOnAJobWithALongName) {
  using namespace twkap;
  const struct {
    const char* name;
    void (*open)();
    const char *job, *jobName, *checkingAccount;
    std::function<void(ui::Screen&)> payByHand;
  } forms[] = {
      {"UpdateAPRetInvoice (add) paid by hand check", [] { UpdateAPRetInvoice(); }, "?APIB:JOBID", "?JobName", "?APIB:CHECKINGACCOUNT",
       [](ui::Screen& f) { f.check("?APIB:PREPAID", true); }},
      {"UpdateAPSubInvoice (add) paid by hand check", [] { UpdateAPSubInvoice(); }, "?APIB:JobID", "?TempJobName",
       "?APIB:CheckingAccount", [](ui::Screen& f) { f.press("?PayHand"); }},
  };
  for (const auto& c : forms) {
    twkap::GlobalRequest = InsertRecord;
    d_.onNext([this, &c](ui::Screen& f) {
      f.type(c.job, "J1001");
      EXPECT_EQ(f.text(c.jobName), "Riverton Public Library Renovation") << c.name;
      c.payByHand(f);
      EXPECT_FALSE(f.hidden(c.checkingAccount)) << c.name;
      look(f, c.name);
      cancel(f);
    });
    APIB.clear();
    c.open();
    twkap::GlobalRequest = 0;
  }
}

TEST_F(WindowCheck, SetUpWindows) {
  using namespace twkap;
  call("UpdateAPCheckRegisterLimits (add)", InsertRecord, [] { UpdateAPCheckRegisterLimits(); }, cancel);
  call("BROWSETEXT", SelectRecord, [] { BROWSETEXT(); });
}

TEST_F(WindowCheck, InvoiceBatches) {
  open("BrowseAPBatch", [&](ui::Screen& s) {
    next("UpdateAPBatch (add)", [](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?INSERT:3");
  });
}

// A batch invoice whose description fills its field (50 characters): the invoice list widens its
// columns for it only as far as the screen lets the window grow, so that the columns after it (Date,
// Status, Amount) stay in sight at their width.
TEST_F(WindowCheck, AWideInvoiceDescriptionLeavesTheLastColumnsInSight) {
  twkap::UserID = "ADM";
  twk_test::CompanyBuilder b;
  b.openBatch(77);
  twkap::invoices::TradeEntry e = b.entryOf(kWideVendor, {twk_test::CompanyBuilder::line(99'999'999'99)});
  e.inv.Description = "Mechanical and woodworking, west wing, Warehouse M";   // 50 characters
  ASSERT_EQ(rt::clip(e.inv.Description.str()).size(), 50u);
  ASSERT_NE(b.store(e), 0u);
  // more invoices than a page of the list holds: the list fits its columns to this batch's rows
  for (int n = 0; n < 60; ++n) {
    twkap::invoices::TradeEntry more = b.entryOf(kWideVendor, {twk_test::CompanyBuilder::line(100 + n)});
    more.inv.Description = "Lumber";
    ASSERT_NE(b.store(more), 0u);
  }
  open("BrowseAPBatch", [&](ui::Screen& s) {
    const auto batches = s.rows("?BROWSE:1");
    int row = 0;
    for (size_t r = 0; r < batches.size(); ++r)
      if (batches[r].size() > 1 && rt::clip(batches[r][1]) == "77") row = int(r) + 1;
    ASSERT_GT(row, 0) << "batch 77 in the list";
    s.select("?BROWSE:1", row);
    ui::Browse& list = s.browse("?LIST");
    ASSERT_FALSE(s.rows("?LIST").empty());
    ASSERT_EQ(rt::clip(s.cell("?LIST", 1, 5)), rt::clip(e.inv.Description.str())) << "the long description on the first row";
    EXPECT_TRUE(list.columnsFit()) << "no column past the list's right edge";
    for (const char* head : {"Date", "Status", "Amount"})
      for (int c = 1; c <= int(list.columns().size()); ++c) {
        if (list.headerText(c) != head) continue;
        EXPECT_GE(list.columnWidth(c), list.columns()[size_t(c - 1)].width - 1) << head << " at its width";
      }
    const QRect screen = s.manager().win.widget()->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(s.manager().win.widget()->frameGeometry())) << "the window on the screen";
    // the description shortened shows its whole text as its tip; the window passes the layout check
    auto* table = qobject_cast<QTableView*>(s.manager().win["?LIST"].widget());
    ASSERT_NE(table, nullptr);
    bool tip = false;
    for (int c = 0; c < table->model()->columnCount(); ++c)
      if (table->model()->headerData(c, Qt::Horizontal).toString() == "Description")
        tip = table->model()->index(0, c).data(Qt::ToolTipRole).toString().toStdString() == rt::clip(e.inv.Description.str());
    EXPECT_TRUE(tip) << "the whole description as the cell's tip";
    for (const auto& p : s.problems()) ADD_FAILURE() << p;
  });
}

TEST_F(WindowCheck, InvoiceImportAndExport) {
  open("BrowseAPBatch", [&](ui::Screen& s) {
    s.select("?BROWSE:1", 1);
    next("ImportAPInv", [&](ui::Screen& w) {
      next("UpdateAPInvImport (add)", [&](ui::Screen& f) {
        next("UpdateAPInvImportItem", cancel);
        f.press("?Insert:H");
        next("UpdateAPDetailImportItem", cancel);
        f.press("?Insert:D");
        f.press("?Cancel");
      });
      w.press("?INSERT");
      w.press("?CLOSE");
    });
    s.press("?IMPORT");
    if (!s.rows("?LIST").empty()) {
      next("ExportAPInv", cancel);
      s.press("?EXPORT");
    }
  });
  call("BrowseErrQue", 0, [] {
    twkap::BrowseErrQue({{2, "Vendor ID: 77 is not on file; add the vendor or correct the file.", true},
                         {0, "Totals don't match on InvoiceID: 7 (lines 90.00 and tax 10.00)", false}});
  }, cancel);
}

// The pictures of a list's column, row by row: the icon file each row shows, "" where it shows none.
std::vector<std::string> iconsOf(ui::WindowManager& m, const std::string& list, int column) {
  std::vector<std::string> out;
  for (ui::Browse* b : m.browses())
    if (b->list().equate() == list)
      for (const ui::Row& r : b->rows()) out.push_back(b->iconShown(r.cells[size_t(column - 1)].icon));
  return out;
}

TEST_F(WindowCheck, PaymentSelection) {
  open("APPaySelect", [&](ui::Screen& s) {
    // the status columns show a picture where there is a status and nothing where there is none:
    // never the unticked box that stands for "nothing selected", "no attachments", "not EFT-ready"
    const auto selection = iconsOf(s.manager(), "?List", 1), eft = iconsOf(s.manager(), "?List", 6);
    ASSERT_FALSE(selection.empty());
    for (const auto& column : {selection, iconsOf(s.manager(), "?List", 2), eft})
      for (const std::string& f : column) EXPECT_EQ(rt::lower(f).find("checkoff"), std::string::npos) << f;
    EXPECT_NE(std::count(selection.begin(), selection.end(), ""), 0) << "invoices not selected show nothing";
    EXPECT_NE(std::count_if(selection.begin(), selection.end(), [](const std::string& f) { return !f.empty(); }), 0)
        << "the demo's selected invoice shows its picture";
    // the EFT column: the picture for a vendor ready for EFT, nothing for one that is not
    const auto vendors = s.rows("?List");
    for (size_t r = 0; r < vendors.size() && r < eft.size(); ++r) {
      const uint32_t vendor = uint32_t(std::stoul(vendors[r][3]));
      EXPECT_EQ(eft[r], twkap::payments::eftReadyVendor(vendor) ? "~eft.ico" : "") << "vendor " << vendor;
    }
    next("ViewPaymentIconLegend");
    s.press("?Legend");
  });
}

TEST_F(WindowCheck, PurchaseOrders) {
  open("BrowsePOMaster", [&](ui::Screen& s) {
    next("UpdatePOMaster (add)", [](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?Insert");
  });
  open("BrowsePOMasterNew");
  open("PickPOMaster");
  open("BrowsePOReconcile");
  open("BrowsePriorityQ");
  open("PurchasingAgents");
  open("LimitPrintPOs");
  open("ConfirmBlankPO", cancel);
  open("ImportPOMaster", [&](ui::Screen& s) {
    // the demo's purchasing portal file reads without an error: two purchase orders
    ASSERT_EQ(s.rows("?Sources").size(), 2u);
    s.select("?Sources", 2);
    ASSERT_EQ(s.cell("?Sources", 2, 1), "Purchasing portal (one file)");
    s.press("?Preview");
    EXPECT_EQ(s.rows("?PreviewList").size(), 2u);
    EXPECT_FALSE(s.disabled("?Import"));
    next("UpdatePOMasterImport (add)", [&](ui::Screen& f) {
      next("UpdatePOMasterImportItem", cancel);
      f.press("?HeaderInsert");
      f.press("?Cancel");
    });
    s.press("?Insert");
  });
  call("BrowseErrQuePO", 0, [] { twkap::BrowseErrQuePO({{3, "Vendor ID: 99"}, {0, "Totals don't match on POID: 2"}}, 1); }, cancel);
  call("ExportPO", 0, [] { twkap::ExportPO({1}); }, cancel);
}

TEST_F(WindowCheck, PostedInvoiceAnalysis) {
  open("BrowseAPAgingLimits", [&](ui::Screen& s) {
    next("UpdateAPAgingLimits (add)", [](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?Insert");
  });
}

// "Favorite Reports" over the demo's favourites, and the list it opens on one format.
TEST_F(WindowCheck, FavoriteReports) {
  open("BrowseFavoriteReports", [&](ui::Screen& s) {
    ASSERT_FALSE(s.rows("?Browse:1").empty()) << "the demo keeps favourite reports";
    s.select("?Browse:1", 1);
    next("Favorite report's list", cancel);
    s.press("?Open");
    s.press("?Close");
  });
  EXPECT_EQ(d_.pendingHandlers(), 0) << "every window looked at opened";
}

TEST_F(WindowCheck, VendorListsAndLabels) {
  open("BrowseAPVendorListLimits", [&](ui::Screen& s) {
    next("UpdateAPVendorListLimits (add)", [](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?Insert");
  });
}

TEST_F(WindowCheck, ProofListingAndTaxReports) {
  for (const auto& [list, form] : {std::pair{"BrowseAPProofLimits", "UpdateAPProofLimits (add)"},
                                   std::pair{"BrowseAPTaxReportLimits", "UpdateAPTaxReportLimits (add)"},
                                   std::pair{"BrowseGSTPSTLimits", "UpdateGSTPSTLimits (add)"}})
    open(list, [&, form = form](ui::Screen& s) {
      next(form, [](ui::Screen& f) { f.press("?Cancel"); });
      s.press("?Insert");
    });
}

TEST_F(WindowCheck, PurchaseOrderListingAndForms) {
  open("BrowsePOListLimits", [&](ui::Screen& s) {
    next("UpdatePOListLimits (add)", [](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?Insert");
  });
  for (const char* procedure : {"DesignPurchaseOrderForm", "DesignPOListForm", "DesignVendorListForm", "DesignAPAgingForm", "DesignAPLienReleaseForm"}) open(procedure, cancel);
  EXPECT_EQ(d_.pendingHandlers(), 0) << "every window looked at opened";
}

// The 1099 windows: the printing options of the Reports menu, the 1099 history form and the
// electronic filing dialog it opens, and the vendor form's preview of a year's 1099 of each type.
TEST_F(WindowCheck, Form1099Windows) {
  using namespace twkap;
  open("Print1099Setup", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?MinimumAmount1099"), "$600.00") << "the company's 1099 minimum is shown";
    next("UpdateAPHist (add)", cancel);
    s.press("?Insert");
    next("MagneticMediaDialog", cancel);
    s.press("?Electronic");
  });
  EXPECT_EQ(form1099::companyMinimum().toString(), "600.00") << "closing the options keeps the company's 1099 minimum";
  open("RecalcYTD", cancel);
  APVendorRecord vendor;
  for (const auto& v : demo_test::all<APVendorRecord>("APVendor"))
    if (!vendor.VendorID && v.Print1099) vendor = v;
  ASSERT_NE(vendor.VendorID, 0u) << "the demo has a 1099 vendor";
  for (const auto& [name, preview] : {std::pair{"Preview1099Nec", &Preview1099Nec}, std::pair{"Preview1099Misc", &Preview1099Misc},
                                      std::pair{"Preview1099Int", &Preview1099Int}})
    call(name, ChangeRecord, [&, preview = preview] {
      APV = vendor;
      APH.clear();
      APH.VendorID = vendor.VendorID;
      APH.Year = 2026;
      APH.Amount = *rt::Decimal::parse("9999999.99");
      preview();
    }, cancel);
  EXPECT_EQ(d_.pendingHandlers(), 0) << "every window looked at opened";
}

// Subcontract status: the saved formats and their form, the review list and the review of a
// subcontract, and the subcontract invoice utility.
TEST_F(WindowCheck, SubcontractStatusAndReview) {
  open("BrowseAPSubLimits", [&](ui::Screen& s) {
    next("UpdateAPSubLimits (add)", cancel);
    s.press("?Insert");
  });
  open("BrowseAPSubRev", [&](ui::Screen& s) {
    ASSERT_FALSE(s.rows("?Browse:1").empty()) << "the demo has subcontracts";
    next("UpdateAPSubRev", cancel);
    s.select("?Browse:1", 1);
    s.press("?Change");
  });
  open("FixAPDetail", cancel);
  EXPECT_EQ(d_.pendingHandlers(), 0) << "every window looked at opened";
}

// The as-of listing's saved formats and their form, and the cash requirements list.
TEST_F(WindowCheck, AsOfListingAndCashRequirements) {
  open("BrowseAPAsOfLimits", [&](ui::Screen& s) {
    next("UpdateAPAsOfLimits (add)", cancel);
    s.press("?Insert");
  });
  open("BrowseAPTemp", cancel);
  EXPECT_EQ(d_.pendingHandlers(), 0) << "every window looked at opened";
}

// The progress windows of the reports the saved-format lists print: the as-of listing, the cash
// requirements report and the purchase order listings.
TEST_F(WindowCheck, SavedFormatReportWindows) {
  reportMessages_ = true;  // what the reports say as they are cancelled or find nothing
  for (const char* procedure : {"PrintAPOpenAsOf", "CreateCashReq", "PrintPOListing", "PrintPOListFM", "PrintVendorListFM", "PrintAPAgingFM"}) open(procedure, cancel);
  EXPECT_EQ(d_.pendingHandlers(), 0) << "every window looked at opened";
}

TEST_F(WindowCheck, ChecksAndSetUp) {
  open("CheckOptions");
  open("CheckingAccountSetup");
  open("StockTexts");
  open("BrowseAPCheckRegisterLimits");
  open("BrowseAPVoid", [&](ui::Screen&) { d_.answer("&Yes"); });   // "Voids Not Posted": the demo's voids left waiting
  open("BrowseAPInvoiceVoid");
}

// The company's own records (Setup menu): each list, the form of its first record and of a new one,
// and the forms opened from those forms.
TEST_F(WindowCheck, CompanyRecords) {
  auto changeAndAdd = [&](const std::string& form, std::function<void(ui::Screen&)> inChange = {}) {
    return [this, form, inChange](ui::Screen& s) {
      next(form + " (change)", [inChange](ui::Screen& f) {
        if (inChange) inChange(f);
        cancel(f);
      });
      s.press("?Change");
      next(form + " (add)", cancel);
      s.press("?Insert");
    };
  };
  open("ChartOfAccounts", changeAndAdd("UpdateGLMaster"));
  open("FiscalPeriods", [&](ui::Screen& s) {
    changeAndAdd("UpdateGLFiscal")(s);
    next("NewFiscalYear", cancel);
    s.press("?NewYear");
  });
  open("CostCodes", changeAndAdd("UpdateJCCode"));
  open("Employees", changeAndAdd("UpdatePREmp"));
  open("Jobs", changeAndAdd("UpdateJCHeader", [&](ui::Screen& f) {
    f.choose("?Sheet", 2);
    next("UpdateJCCost (change)", cancel);
    f.press("?ChangeLine");
    f.choose("?Sheet", 3);
    next("UpdateJCCOH (change)", [&](ui::Screen& o) {
      next("UpdateJCCOD (change)", cancel);
      o.press("?ChangeLine");
      cancel(o);
    });
    f.press("?ChangeOrder");
  }));
  open("Equipment", changeAndAdd("UpdateEQHeader", [&](ui::Screen& f) {
    next("UpdateEQCost (change)", cancel);
    f.press("?ChangeCost");
  }));
  open("EquipmentCostCategories", changeAndAdd("UpdateEQCode"));
  open("InventoryItems", changeAndAdd("UpdateINMaster", [&](ui::Screen& f) {
    next("UpdateINCnvrt (change)", cancel);
    f.press("?ChangeUnit");
  }));
  open("InventoryLocations", changeAndAdd("UpdateINLoc", [&](ui::Screen& f) {
    next("UpdateINBin (change)", cancel);
    f.press("?ChangeBin");
  }));
  open("LedgerCheckGroups", [&](ui::Screen& s) {
    next("UpdateGLTransGroup (add)", [&](ui::Screen& f) {
      f.type("?GLTG:PayeeName", "Riverton Public Library District");
      next("UpdateGLTransB (add)", cancel);
      f.press("?InsertLine");   // the group is saved first
      f.press("?OK");
    });
    s.press("?Insert");
  });
  open("Customers", [&](ui::Screen& s) {
    next("UpdateARCust (add)", [&](ui::Screen& f) {
      f.type("?ARC:CustomerName", "Riverton Public Library District");
      next("UpdateARShipTo (add)", cancel);
      f.press("?InsertShipTo");
      f.press("?OK");
    });
    s.press("?Insert");
  });
  open("Contacts", [&](ui::Screen& s) {
    next("UpdateCMMaster (add)", cancel);
    s.press("?Insert");
  });
  EXPECT_EQ(d_.pendingHandlers(), 0) << "every window looked at opened";
}

TEST_F(WindowCheck, TheHostsOwnWindows) {
  host::MainWindow main("Demo Construction Co.", "ADM", company_);
  lookAtHost(&main, "Main window");
  host::CompanyWindow settings(*company_, "ADM");
  lookAtHost(&settings, "Company Settings");
  // each tab of the company's set-up, as the user sees it
  auto* setupTabs = settings.findChild<QTabWidget*>("tabs");
  ASSERT_NE(setupTabs, nullptr);
  for (int t = 1; t < setupTabs->count(); ++t) {
    setupTabs->setCurrentIndex(t);
    lookAtHost(&settings, "Company Settings " + setupTabs->tabText(t).toStdString());
  }
  host::OptionsDialog options((root_ / "options").string());
  lookAtHost(&options, "Options");
  host::UsersWindow users(*company_, "ADM");
  lookAtHost(&users, "Users");
  host::PasswordDialog password(*company_, "ADM");
  lookAtHost(&password, "Change Password");
  host::MailSettingsDialog mail((root_ / "mail.ini").string());
  lookAtHost(&mail, "Mail Settings");
  host::NewAdministratorDialog first(QString::fromStdString((root_ / "new").string()));
  lookAtHost(&first, "New Company");
  host::LoginDialog login("Demo Construction Co.", [](const std::string&, const std::string&) { return false; }, 3);
  lookAtHost(&login, "Log In");
  fs::create_directories(fs::path(folder_) / "backups");
  if (fs::exists(fs::path(folder_) / "company.db"))
    fs::copy_file(fs::path(folder_) / "company.db", fs::path(folder_) / "backups" / "company-20261201-080000.db",
                  fs::copy_options::overwrite_existing);
  else  // a server company: the window lists the backups the folder holds
    std::ofstream(fs::path(folder_) / "backups" / "company-20261201-080000.db") << "backup";
  host::RestoreDialog restore("The company's database is empty.", folder_);
  lookAtHost(&restore, "Company Cannot Be Opened");
}

// A window without its help page is named with the file to write: the help folder beside the code
// that makes the window, the page and the part its topic names.
TEST_F(WindowCheck, AWindowWithoutHelpNamesThePageToWrite) {
  EXPECT_EQ(whereToWrite("OverBudgetWarning", "html/PO_New_Page.htm#over_budget"),
            "write src/twkap/purchase_orders/windows/help/PO_New_Page.htm with a <section id=\"over_budget\"> "
            "(the window is made in src/twkap/purchase_orders/windows/po_form/line_windows.cpp)");
  const std::string none = whereToWrite("GetBatchNumber", "");
  EXPECT_EQ(none.rfind("give \"GetBatchNumber\" a help topic in src/twkap/frame/window_furniture.cpp and write "
                       "src/twkap/payments/windows/help/", 0), 0u) << none;
}

// The help book: built with the program, its index and its search find the windows' pages.
TEST_F(WindowCheck, TheHelpBookHasAnIndexAndSearch) {
  ASSERT_FALSE(ui::helpBookFile().empty()) << "the help book is not beside the program";
  const auto topics = ui::helpTopics();
  EXPECT_NE(std::find(topics.begin(), topics.end(), "html/AP_Vendors.htm"), topics.end());
  bool indexed = false;
  for (const auto& [word, topic] : ui::helpIndex()) indexed = indexed || (word == "Log In" && topic == "html/TWK_Host.htm#log_in");
  EXPECT_TRUE(indexed) << "the index leads to the log-in window's part of the host's page";
  const auto found = ui::searchHelp("administrator");
  EXPECT_NE(std::find(found.begin(), found.end(), "html/TWK_Host.htm"), found.end()) << "full-text search";
  // a newcomer finds how to set up a company by the index and by searching for what is missing
  bool setUp = false;
  for (const auto& [word, topic] : ui::helpIndex()) setUp = setUp || (word == "Setting Up a Company" && topic.rfind("html/TWK_Setting_Up.htm", 0) == 0);
  EXPECT_TRUE(setUp) << "the index leads to \"Setting Up a Company\"";
  for (const char* words : {"ledger account", "checking account"}) {
    const auto pages = ui::searchHelp(words);
    EXPECT_NE(std::find(pages.begin(), pages.end(), "html/TWK_Setting_Up.htm"), pages.end()) << words;
  }
  // the aging is found by that name: in the index, and by searching for it
  bool aging = false;
  for (const auto& [word, topic] : ui::helpIndex())
    aging = aging || (word.rfind("Aging", 0) == 0 && topic.rfind("html/AP_Posted_Invoice_Analysis.htm", 0) == 0);
  EXPECT_TRUE(aging) << "the index leads to the aging";
  const auto agingPages = ui::searchHelp("aging");
  EXPECT_NE(std::find(agingPages.begin(), agingPages.end(), "html/AP_Posted_Invoice_Analysis.htm"), agingPages.end());
}

}  // namespace

namespace {

// The report windows of the menus (their progress windows) and the check form's designer.
TEST_F(WindowCheck, LienWaiverWindows) {
  open("LienWaiversMenu", [&](ui::Screen& s) {
    s.choose("?RunSheet", 2);
    next("LookupAPLien");
    s.press("?Create");
    next("LimitLienDelete");
    s.press("?Delete");
  });
  open("LienWaiverSettings", [&](ui::Screen& s) {
    s.choose("?Layout:2", "Designed form");
    s.press("?Cancel");
  });
  open("LienReleasesOfOneWaiver", [&](ui::Screen& s) { s.press("?Close"); });
  EXPECT_EQ(d_.pendingHandlers(), 0) << "every window looked at opened";
}

// The demo's saved format "Vendor Names" in the APLimits buffer, to be printed by PRINTAPVENDORSERVER.
void demoVendorNames() {
  db::Buffer<twkap::APLimitsRecord> b("APLimits");
  db::Access<twkap::APLimitsRecord> a(b);
  a.SetFile();
  while (a.TryNext() == db::Level::Benign)
    if (rt::clip(b.ReportTitle.str()) == "Vendor Names") {
      twkap::APL = b.rec();
      twkap::DecimalVariable = rt::Decimal((long long)b.LimitID);
      return;
    }
  ADD_FAILURE() << "the demo has no format \"Vendor Names\"";
}

TEST_F(WindowCheck, ReportWindows) {
  reportMessages_ = true;  // what the reports say as they are cancelled or find nothing
  demoVendorNames();
  for (const char* procedure : {"PostingRegister", "PRINTAPVENDORSERVER", "DesignAPCheckForm"}) open(procedure, cancel);
  EXPECT_EQ(d_.pendingHandlers(), 0) << "every window looked at opened";
}

// The previewer of every report of the menus and of a check run's preview: titled by what it
// shows (never by an internal procedure name), whole on the screen, nothing in it cut.
TEST_F(WindowCheck, ReportPreviews) {
  reportMessages_ = true;
  std::vector<std::string> titles;
  watchPreviews(titles);
  twkap::GLO.PrintPreview = 1;
  demoVendorNames();
  for (const char* procedure : {"PostingRegister", "PRINTAPVENDORSERVER", "PrintVoidList", "PurchaseOrderDummy"}) {
    d_.onOpen("Generating Report", [](ui::Screen&) {});
    d_.answer("&Yes");  // a report that asks whether to preview is previewed
    twkap::GlobalRequest = 0;
    ui::callProcedure(procedure);
  }
  report::setPreviewHook({});
  EXPECT_GE(titles.size(), 4u) << "each report was previewed";
}

// The aging previewed as it is made, from its list of saved formats: the previewer shown on the first
// page, with its running page count and its Cancel button, is whole on the screen with nothing cut,
// as it is once the report is whole.
TEST_F(WindowCheck, AgingPreviewWhileMade) {
  reportMessages_ = true;
  std::vector<std::string> titles, whileMade;
  watchPreviews(titles);
  std::vector<std::string> captions, texts;
  report::setPreviewStartHook([&](report::PreviewControl& c) {
    captions = c.buttonCaptions();
    texts = c.pageTexts();
    lookAtPreview(whileMade);
    if (!whileMade.empty()) whileMade.back() += " (while made)";
  });
  twkap::GLO.PrintPreview = 1;
  open("BrowseAPAgingLimits", [&](ui::Screen& s) {
    const auto rows = s.rows("?Browse:1");
    int standard = 0;
    for (size_t k = 0; k < rows.size() && !standard; ++k)
      for (const std::string& cell : rows[k])
        if (cell.find("Standard aging") != std::string::npos) standard = int(k) + 1;
    ASSERT_GT(standard, 0) << "the demo keeps a standard aging format";
    s.select("?Browse:1", standard);
    d_.onOpen("Generating Report", [](ui::Screen&) {});
    d_.answer("&Yes");  // previewed, if asked
    s.press("?Print");
    s.press("?Close");
  });
  report::setPreviewStartHook(nullptr);
  report::setPreviewHook({});
  ASSERT_EQ(whileMade.size(), 1u) << "the aging was shown while it was made";
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Cancel"), captions.end()) << "Cancel offered while made";
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.find("Aging") != std::string::npos; }))
      << "the aging's first page shown";
  EXPECT_EQ(titles.size(), 1u) << "and previewed whole";
}

// The preview of a check run: the demo's selected invoices, previewed on plain paper from the check
// printing window.
TEST_F(WindowCheck, CheckRunPreview) {
  reportMessages_ = true;
  std::vector<std::string> titles;
  watchPreviews(titles);
  bool checksShown = false;
  d_.onOpen("Check Printing", [&](ui::Screen& s) {
    d_.onOpen("Generating Report", [](ui::Screen&) {});
    d_.onOpen("Please Wait...", [](ui::Screen&) {});
    d_.onOpen("Electronic Funds Transfer Vouchers", [](ui::Screen& v) { v.press("?CONTINUE"); });
    d_.onOpen("Generating Report", [](ui::Screen&) {});
    d_.answer(1);  // "The checks were previewed; nothing was printed, recorded or posted."
    const size_t before = titles.size();
    s.press("?PREVIEW");
    checksShown = titles.size() > before;
    d_.answer(1);  // "Do you really want to cancel the check run?"
    s.press("?CANCELBUTTON");
  });
  twkap::GlobalRequest = 0;
  ui::callProcedure("CheckOptions");
  EXPECT_TRUE(checksShown) << "the check run was previewed";
  report::setPreviewHook({});
}

}  // namespace
