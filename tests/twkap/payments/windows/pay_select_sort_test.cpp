// The payment selection list's order: by vendor name at opening, by any sortable header, back to
// the vendor id order on a Shift+click, and the same order again after every refill.
#include <cstdlib>

#include <algorithm>
#include <set>
#include <tuple>

#include "company_setup.h"
#include "fixture.h"
#include "rt/text.h"
#include "twkap/payments/windows/payment_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace payments_test {
namespace {

constexpr int kRec = 3, kName = 5;
const char* const kCaptions[] = {"", "", "Rec", "ID", "Name", "", "Invoice #", "Invoice", "Due", "Discount", "Job",
                                 "Open Amt.", "Open Ret.", "Discount", "Selected"};

struct Inv {
  uint32_t id, vendor;
  std::string name, no, job;
  int32_t date, due, discount;
};

class Sorting : public PayCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PayCompany::SetUp();
    ui::GlobalRequest = ui::GlobalResponse = 0;
    PreserveWindowLocations = 0;
    pay::PayMOD() = {};
    GlobalReportLimit = 0;
    // two vendors of one name but for its case, sorted as one name
    names_ = {{1, "zeta Supply"}, {2, "acme"}, {3, "ACME"}, {4, "Bolt & Nut"}};
    for (auto [id, name] : names_) {
      if (id == 4) {
        APVendorRecord v;
        v.VendorID = 4;
        v.Active = 1;
        put("APVendor", v);
      }
      vendor(id, [name = name](APVendorRecord& v) { v.VendorName = name; });
    }
  }
  void TearDown() override {
    GENERIC = 0;
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PayCompany::TearDown();
  }
  // An open invoice of the vendor with its dates, number and job.
  uint32_t invoice(uint32_t vendorId, int32_t date, int32_t due, const char* no, const char* job = "", int32_t discount = 0) {
    // a discount date comes with a discount, which entry asks for
    const uint32_t id = posted({.discount = discount ? 100 : 0, .discountExpires = discount, .vendor = vendorId, .number = no,
                                .date = date, .due = due, .job = job},
                               {{10000}});
    invs_.push_back({id, vendorId, rt::upper(names_.at(vendorId)), no, job, date, due, discount});
    return id;
  }
  // The invoices in an order: by the key, then the invoice date (for the vendor's id and name),
  // ties by the invoice's record.
  std::vector<uint32_t> expected(int column, bool desc) const {
    std::vector<Inv> v = invs_;
    auto key = [column](const Inv& i) -> std::tuple<std::string, long long> {
      switch (column) {
        case 3: return {"", i.id};
        case 4: return {"", i.vendor};
        case 5: return {i.name, 0};
        case 7: return {i.no, 0};
        case 8: return {"", i.date};
        case 9: return {"", i.due};
        case 10: return {"", i.discount};
        default: return {i.job, 0};
      }
    };
    const bool thenDate = column == 4 || column == 5;
    std::stable_sort(v.begin(), v.end(), [&](const Inv& a, const Inv& b) {
      if (key(a) != key(b)) return desc ? key(b) < key(a) : key(a) < key(b);
      if (thenDate && a.date != b.date) return a.date < b.date;
      return a.id < b.id;
    });
    std::vector<uint32_t> out;
    for (const Inv& i : v) out.push_back(i.id);
    return out;
  }
  // Every listed invoice, page by page.
  static std::vector<uint32_t> listed(ui::Screen& s) {
    std::vector<uint32_t> out;
    std::set<uint32_t> seen;
    ui::Browse& b = s.browse("?List");
    b.home();
    for (;;) {
      size_t before = out.size();
      for (const auto& r : s.rows("?List")) {
        const uint32_t id = uint32_t(std::stoul(r[kRec - 1]));
        if (seen.insert(id).second) out.push_back(id);
      }
      if (out.size() == before) break;
      b.pageDown();
    }
    return out;
  }
  // The headers that carry a mark; "" when none does.
  static std::string marked(ui::Screen& s) {
    std::string out;
    ui::Browse& b = s.browse("?List");
    for (int c = 1; c <= 15; ++c) {
      const std::string h = b.headerText(c);
      if (h != kCaptions[c - 1]) out += (out.empty() ? "" : ",") + h;
    }
    return out;
  }
  uint32_t highlighted(ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    return b.selected() ? uint32_t(std::stoul(s.cell("?List", b.selected(), kRec))) : 0;
  }
  void highlight(ui::Screen& s, uint32_t id) {
    const auto rows = s.rows("?List");
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r][kRec - 1] == std::to_string(id)) s.select("?List", int(r) + 1);
  }

  std::map<uint32_t, std::string> names_;
  std::vector<Inv> invs_;
  ui::Driver drv;
};

TEST_F(Sorting, OpensByVendorNameAndEachHeaderSortsByItsKeys) {
  invoice(1, kToday - 5, kToday + 9, "Z-9", "J2", kToday + 1);
  invoice(2, kToday - 1, kToday + 2, "a-1", "J1");
  const uint32_t mid = invoice(3, kToday - 3, kToday + 2, "B-7", "", kToday + 4);
  invoice(2, kToday - 3, kToday + 5, "A-1", "J3", kToday + 2);
  invoice(4, kToday - 2, kToday + 1, "C-3", "J1");
  invoice(1, kToday - 9, kToday + 7, "C-2", "J2");
  invoice(3, kToday - 7, kToday + 1, "b-7");
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(marked(s), "Name[+]");
    EXPECT_EQ(listed(s), expected(kName, false));
    struct Click { int column; const char* mark; bool desc; };
    const Click clicks[] = {{3, "Rec[+]", false},      {3, "Rec[-]", true},   {4, "ID[+]", false},          {4, "ID[-]", true},
                            {5, "Name[+]", false},     {5, "Name[-]", true},       {7, "Invoice #[+]", false},   {7, "Invoice #[-]", true},
                            {8, "Invoice[+]", false},  {10, "Discount[+]", false}, {10, "Discount[-]", true},    {11, "Job[+]", false},
                            {11, "Job[-]", true},      {9, "Due[+]", false},       {9, "Due[-]", true},          {9, "Due[+]", false}};
    for (const Click& c : clicks) {
      SCOPED_TRACE(c.mark);
      highlight(s, mid);
      s.header("?List", c.column);
      EXPECT_EQ(marked(s), c.mark);
      EXPECT_EQ(highlighted(s), mid);   // the highlighted invoice stays highlighted
      EXPECT_EQ(listed(s), expected(c.column, c.desc));
      s.press("?DeselectAll");   // a refill keeps the order
      EXPECT_EQ(listed(s), expected(c.column, c.desc));
    }
    s.close();
  });
  APPaySelect();
}

TEST_F(Sorting, ShiftClickAndRefillsKeepTheirOrder) {
  for (int i = 0; i < 6; ++i) {
    invoice(1, kToday - i, kToday + i % 3, "Z");
    invoice(2, kToday - 2 * i, kToday + 5 - i, "A");
    invoice(4, kToday - i % 2, kToday + 2 * i, "B");
  }
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    s.header("?List", 9);
    s.header("?List", 9);
    ASSERT_EQ(marked(s), "Due[-]");
    const uint32_t keep = expected(9, true)[4];
    highlight(s, keep);
    s.press("?DeselectAll");   // a refill: the order and the highlighted invoice again
    EXPECT_EQ(marked(s), "Due[-]");
    EXPECT_EQ(listed(s), expected(9, true));

    s.header("?List", 8, ui::ShiftKey);   // every header plain; by vendor id, then invoice date
    EXPECT_EQ(marked(s), "");
    EXPECT_EQ(listed(s), expected(4, false));
    s.press("?DeselectAll");
    EXPECT_EQ(listed(s), expected(4, false));

    // a column that sorts nothing: no change now, and the order as read after a refill
    s.header("?List", kName);
    ASSERT_EQ(listed(s), expected(kName, false));
    s.header("?List", 12);   // "Open Amt."
    EXPECT_EQ(marked(s), "Name[+]");
    EXPECT_EQ(listed(s), expected(kName, false));
    s.press("?DeselectAll");
    EXPECT_EQ(listed(s), expected(4, false));
    s.close();
  });
  APPaySelect();
}

TEST_F(Sorting, VendorsOfOneNameStayInInvoiceDateOrderAcrossPages) {
  // 70 invoices of "acme" and "ACME" with interleaved dates, and others around them
  for (int i = 0; i < 70; ++i) invoice(2 + i % 2, kToday - (i * 37) % 50, kToday, "N");
  for (int i = 0; i < 10; ++i) {
    invoice(4, kToday - i, kToday, "B");
    invoice(1, kToday - i, kToday, "Z");
  }
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    EXPECT_EQ(listed(s), expected(kName, false));
    s.header("?List", kName);
    EXPECT_EQ(listed(s), expected(kName, true));
    // from the middle of the ties, pages up and down
    ui::Browse& b = s.browse("?List");
    b.home();
    b.pageDown();
    b.pageDown();
    const uint32_t at = highlighted(s);
    b.pageUp();
    b.pageDown();
    EXPECT_EQ(highlighted(s), at);
    s.close();
  });
  APPaySelect();
}

TEST_F(Sorting, WithoutJobCostTheJobAndRetentionHeadersAreBlankAndSortNothing) {
  twk_test::setCompanyModes(false, false);   // the company keeps no jobs
  invoice(1, kToday - 5, kToday, "Z", "J2");
  invoice(2, kToday - 1, kToday, "A", "J1");
  drv.onOpen("Invoice Payment Selection", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?List");
    EXPECT_EQ(b.headerText(11), "");
    EXPECT_EQ(b.headerText(13), "");
    EXPECT_TRUE(s.control("?TotalOpenRet").hidden()) << "no retention total: " << s.text("?TotalOpenRet");
    EXPECT_FALSE(s.control("?TotalOpenAmount").hidden());
    s.header("?List", 11);
    EXPECT_EQ(b.headerText(5), "Name[+]");
    EXPECT_EQ(listed(s), expected(kName, false));
    s.header("?List", 4);   // the marks go back to the captions, blank ones blank
    EXPECT_EQ(b.headerText(11), "");
    EXPECT_EQ(b.headerText(13), "");
    EXPECT_EQ(b.headerText(4), "ID[+]");
    s.close();
  });
  APPaySelect();
}

}  // namespace
}  // namespace payments_test
