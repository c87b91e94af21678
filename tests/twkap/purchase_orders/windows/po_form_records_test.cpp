// The PO form writes the order it opened and nothing else: from one vendor's order, every window
// the form opens is opened with another vendor's order, job and vendor on file, its highlight moved
// (to the other vendor's row where it lists one) and closed; OK with nothing typed then changes, in
// SQL, only the form's own order, its lines and the commitments of its jobs.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "company_builder.h"
#include "company_setup.h"
#include "highlight_walk.h"
#include "table_snapshot.h"
#include "window_fixture.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_windows.h"

using namespace po_test;

namespace {

class POFormRecords : public Windows {
 protected:
  // Vendor 8 saved through the vendor rules beside the fixture's vendor 7; an order of each saved
  // through the PO rules: 7's shipped to job 1001 with its lines there, 8's of job 1002.
  void SetUp() override {
    Windows::SetUp();
    po_ui::MOD().Reinsert = 0;
    postingBooks();   // the ledger and the user's right to change vendors
    twk_test::CompanyBuilder built;
    ASSERT_TRUE(built.saveVendor(8, [](APVendorRecord& v) { v.VendorName = "Beacon Glass"; }));
    // an account line beside the job lines of the form's order
    PODetailRecord onAccount;
    onAccount.DetailType = "G/L Account";
    onAccount.Account = "5000";
    onAccount.Description = "Freight";
    onAccount.QtyOrdered = dec("1");
    onAccount.UnitPrice = 15;
    onAccount.TotalAmount = dec("15");
    own = order(7, "1001", {onAccount}, [](POMasterRecord& h) {
      h.ShipToType = "Job";
      h.ShipToJob = "1001";
      h.DefaultJob = "1001";
    });
    other = order(8, "1002", {}, [](POMasterRecord& h) { h.DefaultJob = "1002"; });
    GLMasterRecord g;
    g.Account = "5990";
    g.Description = "Beacon Glass freight";
    put("GLMaster", g);
    // change orders on PO lines, as the company's settings store the choice, and two of the order's
    // job as job cost keeps them (no routine here makes them)
    setSystems([](SystemsRecord& s) { s.POChangeOrders = 1; });
    for (auto [id, number] : {std::pair<uint32_t, const char*>{5, "CO-8"}, {6, "CO-9"}}) {
      JCCODRecord d = twk_test::changeOrder(id, "1001", number, 6 + id, "010100L", "Extra footing");
      put("JCCOD", d);
    }
    // customers belong to receivables, which has no routine here to make them
    for (auto [id, name] : {std::pair<uint32_t, const char*>{1, "Acme Homes"}, {2, "Beacon Glass"}}) {
      ARCustRecord c;
      c.CustomerID = id;
      c.CustomerName = name;
      put("ARCust", c);
    }
  }
  void TearDown() override {
    po_ui::MOD().Reinsert = 1;
    Windows::TearDown();
  }
  static uint32_t order(uint32_t vendor, const char* job, const std::vector<PODetailRecord>& more,
                        const std::function<void(POMasterRecord&)>& edit) {
    POMasterRecord h = header(vendor);
    edit(h);
    std::vector<PODetailRecord> lines{jobLine(job, "010100L", "2", 10), jobLine(job, "020200M", "1", 40)};
    for (auto& l : lines) l.Description = "Lumber";
    Decimal total = dec("60");
    for (const auto& l : more) {
      lines.push_back(l);
      total += Decimal(l.TotalAmount);
    }
    h.POAmount = total;
    EXPECT_TRUE(po::savePO(h, lines, true, po::proposedPONumber()).ok);
    return h.POID;
  }
  std::function<void(ui::Screen&)> peek() {
    return [this](ui::Screen& w) {
      opened.push_back(w.title());
      twk_test::moveHighlightAndClose(w, others);
    };
  }
  std::function<void(ui::Screen&)> pressing(const char* eq) {
    return [this, eq](ui::Screen& f) {
      drv.onNext(peek());
      f.press(eq);
    };
  }
  // The line form on the order's first line, its lookups pressed in turn, then its OK.
  std::function<void(ui::Screen&)> lineForm(std::vector<const char*> lookups, int row = 1) {
    return [this, lookups, row](ui::Screen& f) {
      f.choose("?Sheet", 1);
      f.select("?Lines", row);
      drv.onOpen("Changing Purchase Order Detail", [this, lookups](ui::Screen& l) {
        opened.push_back(l.title());
        for (const char* eq : lookups) {
          drv.onNext(peek());
          l.press(eq);
        }
        l.press("?OK");
      });
      f.press("?Change");
    };
  }

  // The ship-to type chosen on the form, as a user would, with `id` typed, then its list looked around.
  std::function<void(ui::Screen&)> shipTo(const char* type, const char* id) {
    return [this, type, id](ui::Screen& f) {
      f.choose("?POM:ShipToType", type);
      f.type(std::string("?POM:ShipTo") + type, id);
      pressing((std::string("?LookupShipTo") + type).c_str())(f);
    };
  }

  // `what` noted as opened when the driver was shown something starting with `kind` by `act`.
  void noteShown(const char* what, const std::string& kind, const std::function<void()>& act) {
    const std::size_t n = drv.shown().size();
    act();
    for (std::size_t k = n; k < drv.shown().size(); ++k)
      if (drv.shown()[k].rfind(kind, 0) == 0) return opened.push_back(what);
  }
  // The windows that are not lists: the envelope's preview, a calendar, the note form, the notes
  // printed and the attachment's file dialog, each opened and closed.
  std::function<void(ui::Screen&)> envelope() {
    return [this](ui::Screen& f) {
      noteShown("envelope", "message|Preview|", [&] {
        drv.answer("Close");
        f.press("?Envelope");
      });
    };
  }
  std::function<void(ui::Screen&)> calendar(const char* button, const char* date = nullptr) {
    return [this, button, date](ui::Screen& f) {
      noteShown("calendar", "calendar|", [&] {
        drv.answerDate(0);
        if (date) f.key(date, ui::F2Key);
        else f.press(button);
      });
    };
  }
  std::function<void(ui::Screen&)> note() {
    return [this](ui::Screen& f) {
      f.choose("?Sheet", 4);
      drv.onNext(peek());
      f.press("?AddNote");
    };
  }
  // A note added to the order through its own form, then the notes printed to a file.
  std::function<void(ui::Screen&)> printedNote() {
    return [this](ui::Screen& f) {
      f.choose("?Sheet", 4);
      drv.onNext([](ui::Screen& n) {
        n.type("?Heading", "Disputed");
        n.type("?Note", "Two boxes short");
        n.press("?OK");
      });
      f.press("?AddNote");
      const auto pdf = std::filesystem::path(path()).parent_path() / "notes.pdf";
      std::filesystem::remove(pdf);
      drv.onOpen("Generating Report", [](ui::Screen&) {});
      drv.answer(std::string("Generate PDF File"));
      drv.answerFile(pdf.string());
      drv.onOpen("Please Wait...", [](ui::Screen&) {});
      drv.answer(std::string("&No"));   // "View PDF?"
      f.press("?PrintNotes");
      if (std::filesystem::exists(pdf)) opened.push_back("printing");
    };
  }
  std::function<void(ui::Screen&)> attachment() {
    return [this](ui::Screen& f) {
      f.choose("?Sheet", 3);
      noteShown("attachment", "file|", [&] {
        drv.answerFile("");
        f.press("?Attach");
      });
    };
  }

  uint32_t own = 0, other = 0;
  std::vector<std::string> opened;
  std::set<std::string> others{"Beacon Glass", "8", "1002", "Job 1002", "5990", "Beacon Glass freight"};
};

TEST_F(POFormRecords, ThePOFormSavesItsOwnOrderWhateverItsWindowsRead) {
  struct Case {
    const char* what;
    std::function<void(ui::Screen&)> open;
  };
  const Case cases[] = {{"vendor list", pressing("?LookupVendor")},
                        {"ship-to job list", pressing("?LookupShipToJob")},
                        {"default job list", pressing("?LookupDefaultJob")},
                        {"shipping information", pressing("?ShipToButton")},
                        {"line form", lineForm({})},
                        {"line form's job and cost code lists", lineForm({"?LookupJob", "?LookupCostCode"})},
                        {"line form's change order list", lineForm({"?LookupChangeOrder"})},
                        {"account line's account list", lineForm({"?LookupAccount"}, 3)},
                        {"ship-to vendor list", shipTo("Vendor", "7")},
                        {"ship-to customer list", shipTo("Customer", "1")},
                        {"more about the vendor", [this](ui::Screen& f) {
                           noteShown("vendor information", "message|Additional", [&] {
                             drv.answer(1);
                             f.press("?MoreVendorInfo");
                           });
                         }},
                        {"envelope", envelope()},
                        {"issue date's calendar", calendar("?IssueCalendar")},
                        {"issue date's calendar (F2)", calendar("", "?POM:IssueDate")},
                        {"note form", note()},
                        {"notes printed", printedNote()},
                        {"attachment", attachment()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened.clear();
    const auto before = twk_test::TableSnapshot::take();
    const std::size_t failed = drv.failures().size();
    changePO(own, [&](ui::Screen& f) {
      c.open(f);
      f.press("?OK");
    });
    EXPECT_FALSE(opened.empty()) << "a window was opened";
    for (std::size_t k = failed; k < drv.failures().size(); ++k) ADD_FAILURE() << drv.failures()[k];
    const auto after = twk_test::TableSnapshot::take();
    std::string windows;
    for (const auto& t : opened) windows += t + "; ";
    for (const auto& change : before.changesTo(after)) {
      if (change.table == "EasyAutoEntry") continue;   // the values OK remembers for the user's next typing
      const bool ownRow = ((change.table == "POMaster" || change.table == "PODetail") && change["POID"] == std::to_string(own)) ||
                          (change.table == "JCCost" && change["JobID"] == "1001") ||
                          (change.table == "Notes" && change["FileName"] == "POMaster" && change["EntityID"] == std::to_string(own));
      EXPECT_TRUE(ownRow) << change.describe() << " (windows: " << windows << ")";
      if (ownRow && change.before && change.after) {
        for (const char* key : {"VendorID", "PONumber", "ShipToJob", "DefaultJob", "JobID", "CostCode", "Account"})
          EXPECT_EQ(change.before->count(key) ? change.before->at(key) : "", change[key]) << change.describe();
      }
    }
  }
}

}  // namespace
