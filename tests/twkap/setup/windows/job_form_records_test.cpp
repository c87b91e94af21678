// The job form writes the job it opened and nothing else: from job J1's form, reached from Setup,
// Jobs, every window the form opens (the customer list, the budget line and change order forms and
// their own lists) is opened with job J2 and its lines on file, its highlight moved (to J2's or the
// other customer's row where it lists one) and closed; OK with nothing typed then changes, in SQL,
// only J1's own records.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "highlight_walk.h"
#include "setup_window_fixture.h"
#include "table_snapshot.h"
#include "twkap/setup/job_setup.h"

using namespace setup_test;
namespace su = twkap::setup;

namespace {

class JobFormRecords : public Windows {
 protected:
  // Cost codes, jobs J1 and J2 with a budget line each of both codes and a change order with a line,
  // all saved through the job set-up rules; two customers (receivables keeps them: no routine of
  // this module makes one).
  void SetUp() override {
    Windows::SetUp();
    for (const char* code : {"01000L", "02000M"}) {
      JCCodeRecord c;
      c.CostCode = code;
      c.Description = std::string("Code ") + code;
      saved<JCCodeRecord>("JCCode", c, su::saveCostCode);
    }
    for (uint32_t id : {1u, 2u}) {
      ARCustRecord c;
      c.CustomerID = id;
      c.CustomerName = id == 1 ? "City of Salem" : "County of Marion";
      put("ARCust", c);
    }
    for (const char* job : {"J1", "J2"}) {
      JCHeaderRecord j;
      j.JobID = job;
      j.JobName = std::string(job) == "J1" ? "Library" : "Museum";
      j.Active = 1;
      j.CustomerID = std::string(job) == "J1" ? 1 : 2;
      saved<JCHeaderRecord>("JCHeader", j, su::saveJob);
      for (const char* code : {"01000L", "02000M"}) {
        JCCostRecord l;
        l.JobID = job;
        l.EntryMask = code;
        l.Description = std::string(job) + " " + code;
        l.OriginalBudget = rt::Decimal(1000);
        saved<JCCostRecord>("JCCost", l, su::saveBudgetLine);
      }
      JCCOHRecord o;
      o.JobID = job;
      o.ChangeOrder = std::string("CO-") + job;
      o.Description = "Added scope";
      const uint32_t coid = saved<JCCOHRecord>("JCCOH", o, su::saveChangeOrder).COID;
      JCCODRecord d;
      d.COID = coid;
      d.JobID = job;
      d.CostCode = "01000L";
      d.Budget = rt::Decimal(250);
      saved<JCCODRecord>("JCCOD", d, su::saveChangeOrderLine);
    }
  }
  template <class R>
  static R saved(const char* file, const R& r, std::string (*save)(db::Buffer<R>&, bool)) {
    db::Buffer<R> b(file);
    b = r;
    b.forgetRow();
    const std::string problem = save(b, true);
    EXPECT_EQ(problem, "") << file;
    return b.rec();
  }
  std::function<void(ui::Screen&)> peek() {
    return [this](ui::Screen& w) {
      opened.push_back(w.title());
      twk_test::moveHighlightAndClose(w, others);
    };
  }
  // A form the job form opens from its list on tab `tab`: its lookups pressed in turn, then its
  // own OK (and for a change order, its line's form the same way).
  std::function<void(ui::Screen&)> listForm(int tab, const char* list, const char* button, const char* title,
                                           std::vector<const char*> lookups, bool orderLine = false) {
    return [=, this](ui::Screen& f) {
      f.choose("?Sheet", tab);
      f.select(list, 1);
      drv.onOpen(title, [=, this](ui::Screen& w) {
        opened.push_back(w.title());
        for (const char* eq : lookups) {
          drv.onNext(peek());
          w.press(eq);
        }
        if (orderLine) {
          drv.onOpen("Changing a Change Order Line", [this](ui::Screen& l) {
            opened.push_back(l.title());
            drv.onNext(peek());
            l.press("?LookupCost");
            l.press("?OK");
          });
          w.select("?Lines", 1).press("?ChangeLine");
        }
        w.press("?OK");
      });
      f.press(button);
    };
  }

  std::vector<std::string> opened;
  std::set<std::string> others{"J2", "Museum", "County of Marion", "02000M", "CO-J2"};
};

TEST_F(JobFormRecords, TheJobFormSavesItsOwnJobWhateverItsWindowsRead) {
  struct Case {
    const char* what;
    std::function<void(ui::Screen&)> open;
  };
  const Case cases[] = {
      {"customer list",
       [this](ui::Screen& f) {
         drv.onNext(peek());
         f.press("?LookupCustomer");
       }},
      {"budget line form", listForm(2, "?BudgetLines", "?ChangeLine", "Changing a Budget Line", {})},
      {"change order form and its line's cost codes",
       listForm(3, "?ChangeOrders", "?ChangeOrder", "Changing a Change Order", {}, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened.clear();
    const auto before = twk_test::TableSnapshot::take();
    fromSetupMenu("Jobs", "Jobs", [&](ui::Screen& s) {
      drv.onOpen("Changing a Job", [&](ui::Screen& f) {
        c.open(f);
        f.press("?OK");
      });
      s.select("?Browse:1", 1).press("?Change");
      s.press("?Close");
    });
    EXPECT_FALSE(opened.empty()) << "a window was opened";
    const auto after = twk_test::TableSnapshot::take();
    std::string windows;
    for (const auto& t : opened) windows += t + "; ";
    for (const auto& change : before.changesTo(after)) {
      if (change.table == "EasyAutoEntry") continue;   // the values OK remembers for the user's next typing
      const bool own = (change.table == "JCHeader" || change.table == "JCCost" || change.table == "JCCOH" || change.table == "JCCOD") &&
                       rt::clip(change["JobID"]) == "J1";
      EXPECT_TRUE(own) << change.describe() << " (windows: " << windows << ")";
      if (own && change.before && change.after) {
        for (const char* key : {"JobID", "JobName", "CustomerID", "EntryMask", "CostCode", "ChangeOrder", "COID"})
          EXPECT_EQ(change.before->count(key) ? change.before->at(key) : "", change[key]) << change.describe();
      }
    }
  }
}

}  // namespace
