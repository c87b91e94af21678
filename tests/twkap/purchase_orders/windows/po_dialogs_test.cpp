// The small windows of purchase-order entry driven as a user drives them: the PO search, the
// duplicate dialog and the purchasing agents' drop-list editor.
#include <string>
#include <vector>

#include "window_fixture.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/shared/globals.h"
#include "ui/browse.h"
#include "ui/driver.h"

using namespace po_test;

namespace {

class Search : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    APVendorRecord abc;
    abc.VendorID = 8;
    abc.VendorName = "ABC Supply";
    abc.Active = 1;
    put("APVendor", abc);
    // number, vendor, fully reconciled
    po(1, "PO-ABC-1", 7, false);
    po(2, "12", 7, false);
    po(3, "500", 8, false);
    po(4, "600", 7, true);
  }
  void po(uint32_t id, const char* number, uint32_t vendor, bool reconciled) {
    POMasterRecord h;
    h.POID = id;
    h.PONumber = number;
    h.VendorID = vendor;
    h.Reconciled = reconciled ? 2 : 0;
    h.RecTF = reconciled ? 1 : 0;
    h.SortPONumber = reconciled ? "" : number;
    h.SortVendorID = reconciled ? 0 : vendor;
    put("POMaster", h);
  }
  // The PO numbers listed, in order.
  static std::vector<std::string> numbers(ui::Screen& f) {
    std::vector<std::string> out;
    for (const auto& r : f.rows("?List1")) out.push_back(r[0]);
    return out;
  }
  void search(bool all, std::function<void(ui::Screen&)> fn) {
    po_ui::MOD().SearchAll = all ? 1 : 0;
    po_ui::MOD().SearchPOID = 0;
    drv.onOpen("Search the Purchase Order File", std::move(fn));
    SearchPOMaster();
  }
};

TEST_F(Search, OpensWithEveryOfferedPOAndFiltersOnGo) {
  using V = std::vector<std::string>;
  search(false, [&](ui::Screen& f) {
    EXPECT_EQ(f.control("?OK").text(), "OK");
    EXPECT_EQ(f.control("?Go").text(), "Go");
    EXPECT_EQ(numbers(f), (V{"12", "500", "PO-ABC-1"})) << "every open PO at once, in PO number order";
    const auto& rows = f.browse("?List1").rows();
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].cells[0].bg, i % 2 == 0 ? GLO.ListBoxGreenBar : ui::NoColor) << "alternate rows shaded, row " << i + 1;
    struct Case {
      const char* text;
      V found;
    };
    for (const Case& c : {Case{"abc", {"500", "PO-ABC-1"}}, Case{"ACME", {"12", "PO-ABC-1"}}, Case{" 12", {}},
                          Case{"12", {"12"}}, Case{"", {"12", "500", "PO-ABC-1"}}, Case{"zz", {}}}) {
      f.type("?SearchText", c.text);   // accepting the text is Go
      EXPECT_EQ(numbers(f), c.found) << "\"" << c.text << "\"";
      EXPECT_EQ(f.control("?List1").window().focused(), &f.control("?List1")) << "the list takes the focus";
      EXPECT_EQ(f.browse("?List1").selected(), c.found.empty() ? 0 : 1) << "its first row selected";
    }
    f.type("?SearchText", "500");
    f.press("?Go");
    f.press("?OK");
  });
  EXPECT_EQ(po_ui::MOD().SearchPOID, 3u);
}

TEST_F(Search, FullyReconciledPOsOnlyWhenTheListShowsThem) {
  search(true, [&](ui::Screen& f) {
    EXPECT_EQ(numbers(f), (std::vector<std::string>{"12", "500", "600", "PO-ABC-1"}));
    f.type("?SearchText", "600");
    f.control("?OK").focus();   // the focus landing on OK takes the highlighted PO
  });
  EXPECT_EQ(po_ui::MOD().SearchPOID, 4u);
  search(false, [&](ui::Screen& f) {
    f.type("?SearchText", "600");
    EXPECT_TRUE(f.rows("?List1").empty());
    f.press("?OK");   // nothing found: nothing handed back
  });
  EXPECT_EQ(po_ui::MOD().SearchPOID, 0u);
}

TEST_F(Search, CancelAndDoubleClick) {
  search(false, [&](ui::Screen& f) {
    f.select("?List1", 2);
    f.press("?Cancel");
  });
  EXPECT_EQ(po_ui::MOD().SearchPOID, 0u) << "Cancel leaves the caller's 0";
  search(false, [&](ui::Screen& f) { f.doubleClick("?List1", 2); });
  EXPECT_EQ(po_ui::MOD().SearchPOID, 3u);
}

}  // namespace
