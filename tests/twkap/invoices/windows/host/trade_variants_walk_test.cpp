// A trade invoice billing a purchase order, entered from the host's menus on a company of one's own
// set up through Company Settings: as a Canadian company (GST and PST in place of sales tax) and as
// a company without job cost. Each walk reconciles an order line, marks the order in full, spreads
// a tax and the shipping over the order's lines, saves and posts; the books are read in SQL.
#include <string>
#include <vector>

#include "host_books.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/company_settings.h"
#include "twkap/shared/tax_mode.h"
#include "ui/browse.h"

namespace {

using namespace twkap;

class TradeVariants : public host_books::HostBooks {
 protected:
  void SetUp() override {
    HostBooks::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(account("2200", "GST Paid"), "");
    ASSERT_TRUE(builder_.saveVendor(1, [](APVendorRecord& v) {
      v.VendorName = "Coastal Building Supply";
      v.City = "Kamloops";
      v.State = "BC";
      v.DefaultAccount = "5100";
    })) << builder_.answers.text();
  }
  void TearDown() override {
    HostBooks::TearDown();
    applyCompanyModes(SystemsRecord{});   // the next test starts as a company without either mode
  }

  // A purchase order of vendor 1 saved through the PO rules with its totals as the PO form makes
  // them: lines of account 5100 of (quantity, unit price, tax code).
  struct OrderLine {
    const char* quantity;
    double price;
    uint8_t taxable;
  };
  void order(const char* number, std::vector<OrderLine> wanted, double taxRate = 0) {
    POMasterRecord h;
    h.PONumber = number;
    h.VendorID = 1;
    h.IssueDate = rt::today();
    h.CheckNo = "BC";   // the order's PST province
    h.TaxRate = taxRate;
    std::vector<PODetailRecord> lines;
    int n = 0;
    for (const OrderLine& w : wanted) {
      PODetailRecord l;
      l.DetailType = "G/L Account";
      l.Account = "5100";
      l.Description = "Item " + std::to_string(++n);
      l.QtyOrdered = *rt::Decimal::parse(w.quantity);
      l.UnitPrice = w.price;
      l.PreTaxAmount = (l.QtyOrdered.value() * rt::Decimal::fromDouble(w.price, 2)).rounded(2);
      l.TotalAmount = l.PreTaxAmount.value();
      l.Taxable = w.taxable;
      lines.push_back(l);
    }
    const SystemsRecord sys = readCompanySettings();
    po::applyTotals(h, po::totalsOf(h, lines, canadianTaxes(), sys.VATaxPercent.value().toDouble()), canadianTaxes());
    ASSERT_TRUE(po::savePO(h, lines, true, 0).ok);
  }

  // A Canadian company: GST 5 % to account 2200, PST of British Columbia.
  void canadianCompany() {
    companySettings([&](host::CompanyWindow& w) {
      tick(w, "CanadaMode", true);
      type(w, "VATaxPercent", "5");
      type(w, "Province", "BC");
      type(w, "VATaxAccount", "2200");
    });
  }

  // Accounts Payable Invoices: a batch added and a trade invoice of no order entered in `form`,
  // left unposted.
  void enterWithoutOrder(const std::function<void(ui::Screen&)>& form) {
    drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
      drv_.onOpen("Adding a Batch", [&](ui::Screen& f) {
        f.type("?APB:Description", "Lines");
        f.press("?OK");
      });
      s.press("?INSERT:3");
      s.select("?BROWSE:1", 1);
      drv_.onOpen("Invoice Type", [](ui::Screen& t) { t.press("?Trade"); });
      drv_.answer("&No");
      drv_.onOpen("Adding a Trade Invoice", form);
      s.press("?INSERT");
      s.close();
    });
    choose("BrowseAPBatch");
  }

  // Accounts Payable Invoices: a batch added, a trade invoice of an order entered in `form`, then
  // the batch posted.
  void enterAndPost(bool askedType, const std::function<void(ui::Screen&)>& form,
                    const std::function<void(ui::Screen&)>& reopened = nullptr) {
    drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
      drv_.onOpen("Adding a Batch", [&](ui::Screen& f) {
        f.type("?APB:Description", "Orders");
        f.press("?OK");
      });
      s.press("?INSERT:3");
      s.select("?BROWSE:1", 1);
      if (askedType) drv_.onOpen("Invoice Type", [](ui::Screen& t) { t.press("?Trade"); });
      drv_.answer("&Yes");   // "Is there a Purchase Order associated with this Invoice?"
      drv_.onOpen("Adding a Trade Invoice", form);
      s.press("?INSERT");
      if (reopened) {
        s.select("?LIST", 1);
        drv_.onOpen("Changing a Trade Invoice", reopened);
        s.press("?CHANGE");
      }
      drv_.answer("&Yes");   // "Post Batch": the highlighted batch, none tagged
      drv_.answer(1);   // "Posting Complete"
      s.press("?POST");
      s.close();
    });
    choose("BrowseAPBatch");
  }

  // Line `row` of the order's list reconciled: `drive` fills the reconciliation window.
  void reconcile(ui::Screen& f, int row, const std::function<void(ui::Screen&)>& drive) {
    f.select("?POList", row);
    drv_.onOpen("Reconciling Purchase Order Detail", drive);
    f.press("?ChangePOLine");
  }

  // The invoice lines in the batch (before posting) each add up; their shares of PST and shipping
  // add up to the invoice's.
  void linesAddUp(const char* table, const char* invoices) {
    SCOPED_TRACE(table);
    EXPECT_EQ(number(std::string("SELECT COUNT(*) FROM \"") + table +
                     "\" WHERE \"TotalAmount\" <> \"Amount\" + \"TaxAmount\" + \"PSTAmount\" + \"FreightAmount\""),
              0);
    for (const char* f : {"PSTAmount", "FreightAmount"}) {
      const std::string head = std::string(f) == "PSTAmount" ? "PSTAmount" : "Freight";
      EXPECT_EQ(number(std::string("SELECT SUM(\"") + f + "\") FROM \"" + table + "\""),
                number("SELECT SUM(\"" + head + "\") FROM \"" + invoices + "\""))
          << f;
    }
    EXPECT_EQ(number(std::string("SELECT SUM(\"TotalAmount\") FROM \"") + table + "\"") +
                  number(std::string("SELECT SUM(\"VATaxAmount\") FROM \"") + invoices + "\""),
              number(std::string("SELECT SUM(\"ApprovedAmount\") FROM \"") + invoices + "\""))
        << "the lines and the GST make the invoice";
  }
  // A message "title|text" was shown.
  bool told(const std::string& message) const {
    for (const auto& m : drv_.shown())
      if (m == "message|" + message) return true;
    return false;
  }
  static std::string net(const char* account) {
    return std::string("SELECT COALESCE(SUM(CASE WHEN \"DebitCredit\"='D' THEN \"Amount\" ELSE -\"Amount\" END), 0) "
                       "FROM \"GLTrans\" WHERE \"Account\" = '") + account + "'";
  }
};

// A Canadian company: the order's lines list its GST and PST boxes in place of "Taxable"; a line
// reconciled gives the invoice its GST and PST; marked in full the invoice takes the order's GST and
// each line its PST; a PST typed is spread over the lines it taxes and the shipping over every line
// billed; the lines list shows only the distribution and the amount. Posted, the GST is in its
// account and the PST and shipping in the lines' costs.
TEST_F(TradeVariants, ACanadianCompanyBillsAnOrderWithGSTAndPST) {
  canadianCompany();
  ASSERT_TRUE(canadianTaxes());
  order("CA-1", {{"10", 10.0, 1}, {"4", 25.0, 2}, {"1", 50.0, 0}});
  enterAndPost(true, [&](ui::Screen& f) {
    f.type("?APIB:PurchaseOrderID", "CA-1");
    f.type("?APIB:InvoiceNo", "CA-INV-1");
    EXPECT_TRUE(f.hidden("?APIB:Tax")) << "no sales tax in Canada";
    EXPECT_EQ(f.text("?APIB:PSTProvince"), "BC");
    // the order's lines
    ASSERT_EQ(f.rows("?POList").size(), 3u);
    EXPECT_EQ(f.cell("?POList", 1, 1), "Item 1");
    EXPECT_EQ(f.cell("?POList", 2, 2), "4.0000") << "not received";
    // the first line reconciled with GST only, then with both taxes again
    reconcile(f, 1, [](ui::Screen& r) {
      EXPECT_TRUE(r.hidden("?POD:Taxable"));
      EXPECT_FALSE(r.hidden("?LOC:GST"));
      EXPECT_FALSE(r.hidden("?LOC:PST"));
      EXPECT_EQ(r.control("?LOC:GST").value(), "1");
      EXPECT_EQ(r.control("?LOC:PST").value(), "1");
      EXPECT_EQ(r.text("?POD:QtyThisInvoice"), "10.0000");
      r.check("?LOC:PST", false);
      r.press("?OK");
    });
    EXPECT_EQ(f.text("?APIB:VATaxAmount"), "5.00") << "5 % GST on the line billed";
    EXPECT_EQ(f.text("?APIB:PSTAmount"), "0.00") << "the line is now GST only";
    drv_.answer(1);
    f.type("?APIB:PSTAmount", "3.00");
    EXPECT_TRUE(told("No Taxable Line Items|No PST Taxable Line Items Exist,|PST Tax will be reset to 0."));
    EXPECT_EQ(f.text("?APIB:PSTAmount"), "0.00");
    reconcile(f, 1, [](ui::Screen& r) {
      EXPECT_EQ(r.control("?LOC:GST").value(), "1");
      EXPECT_EQ(r.control("?LOC:PST").value(), "0") << "GST only";
      r.check("?LOC:PST", true);
      r.press("?OK");
    });
    EXPECT_EQ(f.text("?APIB:VATaxAmount"), "5.00");
    EXPECT_EQ(f.text("?APIB:PSTAmount"), "7.00") << "7 % BC PST on the line";
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "112.00");
    // the whole order marked: its GST, and PST on the line it taxes
    f.check("?MARK100PERCENT", true);
    EXPECT_EQ(f.text("?APIB:PreTaxAmount"), "250.00");
    EXPECT_EQ(f.text("?APIB:VATaxAmount"), "10.00") << "the order's GST";
    EXPECT_EQ(f.text("?APIB:PSTAmount"), "7.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "267.00");
    EXPECT_EQ(f.cell("?POList", 1, 6), "107.00");
    EXPECT_EQ(f.cell("?POList", 2, 6), "100.00") << "GST only: no PST on the line";
    // unmarked: nothing billed, no GST or PST; marked again
    f.check("?MARK100PERCENT", false);
    EXPECT_EQ(f.text("?APIB:VATaxAmount"), "0.00");
    EXPECT_EQ(f.text("?APIB:PSTAmount"), "0.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "0.00");
    f.check("?MARK100PERCENT", true);
    EXPECT_EQ(f.text("?APIB:VATaxAmount"), "10.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "267.00");
    // a PST typed goes onto the one line PST taxes; shipping onto every line billed
    f.type("?APIB:PSTAmount", "14.00");
    EXPECT_EQ(f.cell("?POList", 1, 6), "114.00");
    EXPECT_EQ(f.cell("?POList", 2, 6), "100.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "274.00");
    f.type("?APIB:Freight", "25.00");
    EXPECT_EQ(f.cell("?POList", 1, 6), "124.00");
    EXPECT_EQ(f.cell("?POList", 2, 6), "110.00");
    EXPECT_EQ(f.cell("?POList", 3, 6), "55.00") << "the last line takes what is left";
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "299.00");
    f.press("?OK");
    linesAddUp("APDetB", "APInvB");
    EXPECT_EQ(number("SELECT COUNT(*) FROM \"APDetB\" WHERE \"Taxable\" = 1 AND \"Amount\" = 10000"), 1)
        << "the first line keeps both taxes";
    if (f.open()) f.press("?Cancel");
  }, [&](ui::Screen& f) {   // opened again: the taxes, the shipping and the lines' shares as saved
    EXPECT_EQ(f.text("?APIB:VATaxAmount"), "10.00");
    EXPECT_EQ(f.text("?APIB:PSTAmount"), "14.00");
    EXPECT_EQ(f.text("?APIB:Freight"), "25.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "299.00");
    EXPECT_EQ(f.cell("?POList", 1, 6), "124.00");
    EXPECT_EQ(f.cell("?POList", 2, 6), "110.00");
    EXPECT_EQ(f.cell("?POList", 3, 6), "55.00");
    f.press("?OK");
  });
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"APInv\""), 1) << "posted";
  EXPECT_EQ(number("SELECT \"VATaxAmount\" FROM \"APInv\""), 1000);
  EXPECT_EQ(number("SELECT \"PSTAmount\" FROM \"APInv\""), 1400);
  EXPECT_EQ(number(net("2200")), 1000) << "the GST paid account";
  EXPECT_EQ(number(net("5100")), 25000 + 1400 + 2500) << "the lines' costs carry the PST and the shipping";
  EXPECT_EQ(number(net("2000")), -29900) << "the payable";
  linesAddUp("APDetail", "APInv");
  twk_test::CompanyBuilder::booksAgree("the Canadian invoice of the order posted");
}

// A Canadian company's invoice entered line by line: its lines list shows a wide distribution and
// the amount, not the tax with shipping nor the total; the tax button takes GST and PST from the
// lines each taxes, and a PST typed is shared by the lines PST taxes.
TEST_F(TradeVariants, ACanadianCompanysLinesListShowsTheDistributionAndAmount) {
  canadianCompany();
  enterWithoutOrder([&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "1");
    f.type("?APIB:InvoiceNo", "CA-L-1");
    const ui::Browse& b = f.browse("?LineList");
    EXPECT_EQ(b.headerText(1), "Cost Distribution");
    EXPECT_EQ(b.columnWidth(1), 210);
    EXPECT_EQ(b.columnWidth(3), 0) << "no tax and shipping";
    EXPECT_EQ(b.columnWidth(4), 0) << "no total";
    // three lines: both taxes, GST only, PST only; the batch adds one after another until cancelled
    struct {
      const char* amount;
      bool gst, pst;
    } const wanted[] = {{"100.00", true, true}, {"50.00", true, false}, {"100.00", false, true}};
    std::function<void(size_t)> line = [&](size_t k) {
      drv_.onOpen("Adding Invoice Detail", [&, k](ui::Screen& l) {
        if (k == std::size(wanted)) return void(l.press("?Cancel"));
        l.type("?APDB:ControlAccount", "5100");
        l.type("?APDB:Amount", wanted[k].amount);
        l.check("?LOC:GST", wanted[k].gst);
        l.check("?LOC:PST", wanted[k].pst);
        l.press("?OK");
        line(k + 1);
      });
    };
    line(0);
    f.choose("?Sheet", 2);
    f.key("", ui::InsertKey);
    ASSERT_EQ(f.rows("?LineList").size(), 3u);
    f.press("?CALCTAX");
    EXPECT_EQ(f.text("?APIB:VATaxAmount"), "7.50") << "5 % of the lines GST taxes";
    EXPECT_EQ(f.text("?APIB:PSTAmount"), "14.00") << "7 % of the lines PST taxes";
    // a PST typed: shared by the lines PST taxes; the GST-only line takes none
    f.type("?APIB:PSTAmount", "7.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "264.50");
    f.press("?OK");
    if (f.open()) f.press("?Cancel");
  });
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APDetB\" WHERE \"Taxable\" = 1 AND \"PSTAmount\" = 350"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APDetB\" WHERE \"Taxable\" = 3 AND \"PSTAmount\" = 350"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APDetB\" WHERE \"Taxable\" = 2 AND \"PSTAmount\" = 0"), 1);
  linesAddUp("APDetB", "APInvB");
}

// A Canadian company's invoice entered line by line takes its GST and PST from its lines after each
// line, without the tax button: a 100.00 line taxed by both gives 5.00 and 7.00, a 200.00 line after
// it 15.00 and 21.00, and a line deleted takes its taxes with it; saved, the invoice keeps them and
// its lines carry their PST.
TEST_F(TradeVariants, ACanadianInvoiceTakesItsTaxesAgainAfterEachLine) {
  canadianCompany();
  enterWithoutOrder([&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "1");
    f.type("?APIB:InvoiceNo", "CA-L-2");
    // the taxes the invoice shows when each line form opens: after 0, 1 and 2 lines
    std::vector<std::pair<std::string, std::string>> taxes;
    const char* amounts[] = {"100.00", "200.00"};
    std::function<void(size_t)> line = [&](size_t k) {
      drv_.onOpen("Adding Invoice Detail", [&, k](ui::Screen& l) {
        taxes.push_back({f.text("?APIB:VATaxAmount"), f.text("?APIB:PSTAmount")});
        if (k == std::size(amounts)) return void(l.press("?Cancel"));
        l.type("?APDB:ControlAccount", "5100");
        l.type("?APDB:Amount", amounts[k]);
        l.check("?LOC:GST", true);
        l.check("?LOC:PST", true);
        l.press("?OK");
        line(k + 1);
      });
    };
    line(0);
    f.choose("?Sheet", 2);
    f.key("", ui::InsertKey);
    ASSERT_EQ(f.rows("?LineList").size(), 2u);
    EXPECT_EQ(taxes, (std::vector<std::pair<std::string, std::string>>{{"0.00", "0.00"}, {"5.00", "7.00"}, {"15.00", "21.00"}}));
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "336.00");
    // the 100.00 line deleted: the taxes of the 200.00 line alone
    f.select("?LineList", 1);
    drv_.answer("&Yes");
    f.press("?DeleteLine");
    ASSERT_EQ(f.rows("?LineList").size(), 1u);
    EXPECT_EQ(f.text("?APIB:VATaxAmount"), "10.00");
    EXPECT_EQ(f.text("?APIB:PSTAmount"), "14.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "224.00");
    f.press("?OK");
    if (f.open()) f.press("?Cancel");
  });
  EXPECT_EQ(number("SELECT \"VATaxAmount\" FROM \"APInvB\""), 1000);
  EXPECT_EQ(number("SELECT \"PSTAmount\" FROM \"APInvB\""), 1400);
  EXPECT_EQ(number("SELECT \"PreTaxAmount\" FROM \"APInvB\""), 20000);
  linesAddUp("APDetB", "APInvB");
}

// A company of one's own warns of an invoice number its vendor has used, with no setting changed:
// Enter answers the warning without keeping the number (the focus goes back to it), Yes keeps it
// and goes on to the job. The proof listing format it starts with checks for duplicate numbers and
// amounts and for subcontract overpayments.
TEST_F(TradeVariants, ANewCompanyWarnsOfADuplicateNumberAndEnterKeepsNone) {
  twkap::invoices::TradeEntry posted = builder_.entryOf(1, {twk_test::CompanyBuilder::line(240000)});
  ASSERT_NE(builder_.postNumbered(posted, "", "OSC-2211"), 0u);
  enterWithoutOrder([&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "1");
    auto focusedOn = [&](const char* eq) { return f.control(eq).window().focused() == &f.control(eq); };
    drv_.answerEnter();   // "Duplicate Invoice Warning"
    f.type("?APIB:InvoiceNo", "OSC-2211");
    EXPECT_TRUE(focusedOn("?APIB:InvoiceNo")) << "Enter keeps no duplicate: the number is to be changed";
    drv_.answer("&Yes");
    f.type("?APIB:InvoiceNo", "osc-2211");
    EXPECT_TRUE(focusedOn("?APIB:JobID")) << "Yes keeps it";
    drv_.answer("&Yes");   // "Do you want to cancel without saving the changes?"
    f.press("?Cancel");
  });
  long warned = 0;
  for (const auto& m : drv_.shown())
    warned += m.rfind("message|Duplicate Invoice Warning|Invoice Number OSC-2211 from Vendor 1|has already been entered.", 0) == 0;
  EXPECT_EQ(warned, 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APLimits\" WHERE \"ReportTitle\" = 'Batches before posting' AND \"DuplicateNumber\" = 1 "
                   "AND \"DuplicateAmount\" = 1 AND \"Overpayments\" = 1"),
            1);
}

// The invoice number as trade entry takes it: a number the vendor's posted invoice has in other
// letters ("hos-100" beside "HOS-100") is the duplicate the import refuses, and is named as one; a
// number longer than its 30 characters is refused where it is typed and stops OK, never cut.
TEST_F(TradeVariants, AnInvoiceNumberIsComparedInAnyCaseAndNeverCut) {
  companySettings([&](host::CompanyWindow& w) { tick(w, "CheckDuplicateInvoices", true); });
  twkap::invoices::TradeEntry posted = builder_.entryOf(1, {twk_test::CompanyBuilder::line(10000)});
  ASSERT_NE(builder_.postNumbered(posted, "", "HOS-100"), 0u);
  const std::string tooLong(40, '7'), longest(30, '8');
  drv_.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv_.onOpen("Adding a Batch", [&](ui::Screen& f) {
      f.type("?APB:Description", "Numbers");
      f.press("?OK");
    });
    s.press("?INSERT:3");
    // the new batch, beside the one the posted invoice was entered in
    const auto batches = s.rows("?BROWSE:1");
    int at = 0;
    for (size_t r = 0; r < batches.size(); ++r)
      for (const auto& cell : batches[r])
        if (cell == "Numbers") at = int(r) + 1;
    ASSERT_NE(at, 0);
    s.select("?BROWSE:1", at);
    drv_.onOpen("Invoice Type", [](ui::Screen& t) { t.press("?Trade"); });
    drv_.answer("&No");
    drv_.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
      f.type("?ENTEREDVENDOR", "1");
      drv_.answer("&No");   // "Duplicate Invoice Warning": another number, then
      f.type("?APIB:InvoiceNo", "hos-100");
      bool warned = false;
      for (const auto& m : drv_.shown())
        warned |= m.rfind("message|Duplicate Invoice Warning|Invoice Number HOS-100 from Vendor 1|has already been entered.", 0) == 0;
      EXPECT_TRUE(warned) << "the posted HOS-100 is named";
      // a number longer than the entry holds: refused where typed, and OK is refused with it
      f.type("?APIB:InvoiceNo", tooLong);
      EXPECT_EQ(f.note("?APIB:InvoiceNo"), "The text is longer than the 30 characters this field holds.");
      drv_.onOpen("Adding Invoice Detail", [&](ui::Screen& l) {
        l.type("?APDB:ControlAccount", "5100");
        l.type("?APDB:Amount", "25.00");
        l.press("?OK");
        drv_.onOpen("Adding Invoice Detail", [](ui::Screen& again) { again.press("?Cancel"); });
      });
      f.choose("?Sheet", 2);
      f.key("", ui::InsertKey);
      const size_t before = drv_.shown().size();
      drv_.answer(1);
      f.press("?OK");
      ASSERT_TRUE(f.open()) << "nothing saved from a number cut to 30 characters";
      bool named = false;
      for (size_t m = before; m < drv_.shown().size(); ++m) named |= drv_.shown()[m].find("30 characters") != std::string::npos;
      EXPECT_TRUE(named) << "OK names the entry's reason";
      EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvB\""), 0);
      f.type("?APIB:InvoiceNo", longest);
      f.press("?OK");
      if (f.open()) f.press("?Cancel");
    });
    s.press("?INSERT");
    s.close();
  });
  choose("BrowseAPBatch");
  EXPECT_EQ(number("SELECT COUNT(*) FROM \"APInvB\" WHERE \"InvoiceNo\" = '" + longest + "'"), 1) << "all 30 characters kept";
}

// An order line received in part: its reconciliation proposes what was ordered and not yet invoiced
// (100), and says beside it what the packing slips received and not yet billed (60); billing the 60
// received says nothing more, and the invoice posts 750.00.
TEST_F(TradeVariants, AnOrderLineReceivedInPartSaysWhatWasReceivedBesideTheProposal) {
  order("PQ-1", {{"100", 12.50, 0}});
  const auto detail = number("SELECT \"DetailID\" FROM \"PODetail\"");
  ASSERT_TRUE(po::receiveLine(uint32_t(detail), rt::Decimal(60), "", "", {}));
  ASSERT_EQ(number("SELECT \"QtyRcvdNotInvoiced\" FROM \"PODetail\""), 600000);
  enterAndPost(true, [&](ui::Screen& f) {
    f.type("?APIB:PurchaseOrderID", "PQ-1");
    f.type("?APIB:InvoiceNo", "PQ-INV-1");
    reconcile(f, 1, [](ui::Screen& r) {
      EXPECT_EQ(r.text("?POD:QtyThisInvoice"), "100.0000") << "ordered and not yet invoiced";
      EXPECT_EQ(r.note("?POD:QtyThisInvoice"), "60.0000 received by packing slip and not yet billed; this invoice bills 100.0000.");
      r.type("?POD:QtyThisInvoice", "60");
      EXPECT_EQ(r.note("?POD:QtyThisInvoice"), "");
      EXPECT_EQ(r.text("?POD:PreTaxThisInvoice"), "750.00");
      r.press("?OK");
    });
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "750.00");
    f.press("?OK");
    if (f.open()) f.press("?Cancel");
  });
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"APInv\""), 1) << "posted";
  EXPECT_EQ(number("SELECT \"ApprovedAmount\" FROM \"APInv\""), 75000);
  twk_test::CompanyBuilder::booksAgree("the order billed as received");
}

// A company without job cost: the invoice of an order offers no job; the reconciliation asks
// "Taxable" (no GST or PST); the order's sales tax goes to its taxable line when marked in full, a
// tax typed is spread over the taxable lines and shipping over every line billed; posted, the
// lines' costs carry their tax and shipping.
TEST_F(TradeVariants, WithoutJobCostAnOrderIsBilledWithSalesTax) {
  companySettings([&](host::CompanyWindow& w) { tick(w, "NoJobCost", false); });   // "Job cost is installed", cleared
  ASSERT_EQ(GENERIC, 1);
  order("NJ-1", {{"10", 10.0, 1}, {"4", 25.0, 0}}, 8.0);
  enterAndPost(false, [&](ui::Screen& f) {
    f.type("?APIB:PurchaseOrderID", "NJ-1");
    f.type("?APIB:InvoiceNo", "NJ-INV-1");
    EXPECT_TRUE(f.hidden("?JOBGROUP")) << "no job without job cost";
    EXPECT_TRUE(f.hidden("?APIB:PSTAmount"));
    ASSERT_EQ(f.rows("?POList").size(), 2u);
    drv_.answer(1);   // nothing billed yet: no line takes shipping
    f.type("?APIB:Freight", "5.00");
    EXPECT_TRUE(told("No Line Items Subject to Shipping|No line items are subject to shipping,|Shipping Amount will be reset to 0."));
    EXPECT_EQ(f.text("?APIB:Freight"), "0.00");
    const ui::Browse& b = f.browse("?POList");
    const char* heads[] = {"Description", "Not Rec'd", "This Inv.", "Unit Cost", "Ext. Cost", "Tax & Shipping"};
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(b.headerText(c), heads[c - 1]) << c;
    EXPECT_EQ(f.cell("?POList", 1, 4), "10.000") << "the unit cost with three places";
    reconcile(f, 2, [](ui::Screen& r) {
      EXPECT_FALSE(r.hidden("?POD:Taxable"));
      EXPECT_TRUE(r.hidden("?LOC:GST"));
      EXPECT_TRUE(r.hidden("?LOC:PST"));
      EXPECT_EQ(r.text("?Distribution1").find("Account 5100"), 0u) << r.text("?Distribution1");
      r.press("?OK");
    });
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "100.00");
    drv_.answer(1);   // the one line billed is not taxable
    f.type("?APIB:Tax", "3.00");
    EXPECT_TRUE(told("No Taxable Line Items|No Taxable Line Items Exist,|Tax will be reset to 0."));
    EXPECT_EQ(f.text("?APIB:Tax"), "0.00");
    f.check("?MARK100PERCENT", true);
    EXPECT_EQ(f.text("?APIB:Tax"), "8.00") << "the order's sales tax";
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "208.00");
    f.type("?APIB:Tax", "9.00");
    EXPECT_EQ(f.cell("?POList", 1, 6), "109.00") << "the tax onto the taxable line";
    EXPECT_EQ(f.cell("?POList", 2, 6), "100.00");
    f.type("?APIB:Freight", "20.00");
    EXPECT_EQ(f.cell("?POList", 1, 6), "119.00");
    EXPECT_EQ(f.cell("?POList", 2, 6), "110.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "229.00");
    f.press("?OK");
    EXPECT_EQ(number("SELECT SUM(\"TaxAmount\") FROM \"APDetB\""), number("SELECT SUM(\"Tax\") FROM \"APInvB\""));
    linesAddUp("APDetB", "APInvB");
    EXPECT_EQ(number("SELECT COUNT(*) FROM \"APDetB\" WHERE \"JobID\" <> ''"), 0);
    if (f.open()) f.press("?Cancel");
  });
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"APInv\""), 1) << "posted";
  EXPECT_EQ(number(net("5100")), 22900) << "the lines' costs carry the tax and the shipping";
  EXPECT_EQ(number(net("2000")), -22900);
  linesAddUp("APDetail", "APInv");
  twk_test::CompanyBuilder::booksAgree("the invoice of the order posted without job cost");
}

// Without job cost, an order's taxable lines reconciled one by one: each takes the tax of the
// order's rate until the last, which takes what is left of the order's tax, so that the invoice
// bills the order's tax to the cent.
TEST_F(TradeVariants, WithoutJobCostTheLastTaxableLineTakesWhatIsLeftOfTheOrdersTax) {
  companySettings([&](host::CompanyWindow& w) { tick(w, "NoJobCost", false); });
  order("NJ-2", {{"1", 10.10, 1}, {"1", 10.10, 1}, {"1", 10.10, 1}}, 8.25);
  ASSERT_EQ(number("SELECT \"TaxAmount\" FROM \"POMaster\""), 250) << "8.25 % of 30.30";
  enterAndPost(false, [&](ui::Screen& f) {
    f.type("?APIB:PurchaseOrderID", "NJ-2");
    f.type("?APIB:InvoiceNo", "NJ-INV-2");
    for (int row : {1, 2, 3})
      reconcile(f, row, [&](ui::Screen& r) {
        EXPECT_EQ(r.text("?POD:TaxThisInvoice"), row < 3 ? "0.83" : "0.84") << row;
        r.press("?OK");
      });
    EXPECT_EQ(f.text("?APIB:Tax"), "2.50");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "32.80");
    f.press("?OK");
    if (f.open()) f.press("?Cancel");
  });
  ASSERT_EQ(number("SELECT COUNT(*) FROM \"APInv\""), 1) << "posted";
  EXPECT_EQ(number("SELECT SUM(\"TaxAmount\") FROM \"APDetail\""), number("SELECT \"TaxAmount\" FROM \"POMaster\""));
  EXPECT_EQ(number("SELECT \"Tax\" FROM \"APInv\""), 250);
  linesAddUp("APDetail", "APInv");
  twk_test::CompanyBuilder::booksAgree("the order billed line by line");
}

}  // namespace
