// Each invoice form writes the invoice it opened and nothing else: from the form of one vendor's
// invoice, every window the form opens is opened with another vendor's records on file, its
// highlight moved (to the other vendor's row where it lists one) and closed; OK with nothing typed
// then changes, in SQL, only the form's own invoice and its lines.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "company_builder.h"
#include "company_setup.h"
#include "form_fixture.h"
#include "highlight_walk.h"
#include "report_to_pdf.h"
#include "table_snapshot.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "ui/browse.h"
#include "ui/driver.h"

using namespace invoices_test;

namespace {

class InvoiceFormRecords : public FormCompany {
 protected:
  // Vendors 7 (the form's) and 8 (the other), each with a posted subcontract of its own job holding
  // retention, and in batch 1 a trade invoice, an unposted subcontract billing and a retention
  // release of each: all entered and posted through the company builder.
  void SetUp() override {
    FormCompany::SetUp();
    InvoiceMOD() = InvoiceModuleVariables();
    // change orders switched on as the company's settings store the choice
    booksInPlaceOfSettings([](const SystemsRecord&, SystemsRecord& books) { books.UseChangeOrders = 1; });
    // jobs and their cost lines belong to job cost, which has no routine here to make them
    job("J1", "Library");
    job("J2", "Museum");
    twk_test::subcontractCostLine("J1");
    twk_test::subcontractCostLine("J2");
    // two change orders of the form's job, as job cost keeps them (no routine here makes them)
    for (auto [id, number] : {std::pair<uint32_t, const char*>{1, "CO1"}, {2, "CO2"}}) {
      JCCODRecord cod = twk_test::changeOrder(id, "J1", number, 10 + id, "100M", "Extra wall");
      put("JCCOD", cod);
    }
    ASSERT_TRUE(built.saveVendor(7, [](APVendorRecord& v) { v.VendorName = "Acme Supply"; }));
    ASSERT_TRUE(built.saveVendor(8, [](APVendorRecord& v) { v.VendorName = "Beacon Glass"; }));
    const uint32_t contractA = built.subcontract({.vendor = 7, .approved = 100000, .retention = 10000, .job = "J1"});
    const uint32_t contractB = built.subcontract({.vendor = 8, .approved = 200000, .retention = 20000, .job = "J2"});
    const uint32_t orderA = built.order(7, {twk_test::CompanyBuilder::jobLine("10", "1000")});
    built.order(8, {twk_test::CompanyBuilder::jobLine("5", "500")});
    built.openBatch(1);
    trade = {enterTrade(7, "J1"), enterTrade(8, "J2")};
    billed = enterOrderBilling(orderA);
    sub = {enterBilling(7, "J1"), enterBilling(8, "J2")};
    retention = {built.enterRetentionRelease(contractA, 5000), built.enterRetentionRelease(contractB, 7000)};
  }
  uint32_t enterTrade(uint32_t vendor, const char* job) {
    APDetBRecord onJob = twk_test::CompanyBuilder::line(10000, job);
    onJob.CostCode = "100M";
    auto e = built.entryOf(vendor, {onJob, twk_test::CompanyBuilder::line(2500)});
    if (vendor == 7) {   // paid by hand check: the form shows its checking account
      e.inv.PrePaid = 1;
      e.inv.CheckingAccount = "1000";
      e.inv.CheckNo = "4101";
      e.inv.PaidDate = rt::today();
    }
    return built.store(e);
  }
  // Two of the order's ten units billed by vendor 7, as trade entry bills an order.
  uint32_t enterOrderBilling(uint32_t order) {
    auto e = built.newEntry(7, "PO-BILL");
    e.po = invoices::loadPOLink(*invoices::findPO(order), 0);
    auto& l = e.po->lines.front();
    l.QtyThisInvoice = twk_test::CompanyBuilder::quantityOf("2");
    l.PriceThisInvoice = l.UnitPrice;
    l.PreTaxThisInvoice = twk_test::CompanyBuilder::amountOf(20000);
    l.TotalThisInvoice = twk_test::CompanyBuilder::amountOf(20000);
    return built.store(e);
  }
  uint32_t enterBilling(uint32_t vendor, const char* job) {
    auto e = built.newEntry(vendor, "SB-" + std::to_string(vendor), "S");
    e.inv.JobID = job;
    e.inv.CostCode = "100M";
    e.inv.ApprovedAmount = twk_test::CompanyBuilder::amountOf(30000);
    e.inv.PreTaxAmount = twk_test::CompanyBuilder::amountOf(30000);
    e.inv.Retention = twk_test::CompanyBuilder::amountOf(3000);
    if (vendor == 7) {   // paid by hand check: the form shows its checking account
      e.inv.PrePaid = 1;
      e.inv.CheckingAccount = "1000";
      e.inv.CheckNo = "4102";
      e.inv.PaidDate = rt::today();
    }
    EXPECT_TRUE(invoices::storeSubcontractEntry(built.answers, e, readCompanySettings(), std::nullopt)) << built.answers.text();
    return e.inv.InvoiceID;
  }

  std::function<void(ui::Screen&)> peek() {
    return [this](ui::Screen& w) {
      opened.push_back(w.title());
      twk_test::moveHighlightAndClose(w, others);
    };
  }
  // Presses `eq` on the form with the window it opens looked around and closed.
  std::function<void(ui::Screen&)> pressing(const char* eq, int tab = 0, const char* sheet = "?Sheet") {
    return [this, eq, tab, sheet](ui::Screen& f) {
      if (tab) f.choose(sheet, tab);
      drv.onNext(peek());
      f.press(eq);
    };
  }

  // The backcharge type chosen on the form's backcharge tab, as a user would, then `lookups` pressed in
  // turn with each list looked around; `typed` entries typed first (entry, text).
  std::function<void(ui::Screen&)> backcharge(int tab, const char* typeEq, const char* type,
                                              std::vector<std::pair<const char*, const char*>> typed,
                                              std::vector<const char*> lookups) {
    return [this, tab, typeEq, type, typed, lookups](ui::Screen& f) {
      f.choose("?Sheet", tab);
      f.choose(typeEq, type);
      for (const auto& [eq, text] : typed) f.type(eq, text);
      for (const char* eq : lookups) {
        drv.onNext(peek());
        f.press(eq);
      }
    };
  }
  // The windows that are not lists: the envelope's preview, a calendar, a note's form and the
  // attachment's file dialog, each opened and closed.
  // `what` noted as opened when the driver was shown something starting with `kind` by `act`.
  void noteShown(const char* what, const std::string& kind, const std::function<void()>& act) {
    const std::size_t n = drv.shown().size();
    act();
    for (std::size_t k = n; k < drv.shown().size(); ++k)
      if (drv.shown()[k].rfind(kind, 0) == 0) return opened.push_back(what);
  }
  std::function<void(ui::Screen&)> envelope() {
    return [this](ui::Screen& f) {
      noteShown("envelope", "message|Preview|", [&] {
        drv.answer("Close");
        f.press("?ENVELOPE");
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
  std::function<void(ui::Screen&)> note(int tab, const char* add) {
    return [this, tab, add](ui::Screen& f) {
      f.choose("?Sheet", tab);
      drv.onNext(peek());
      f.press(add);
    };
  }
  // A note added to the invoice through its own form, then the notes printed and the preview closed.
  std::function<void(ui::Screen&)> printedNote(int tab, const char* add, const char* print) {
    return [this, tab, add, print](ui::Screen& f) {
      f.choose("?Sheet", tab);
      drv.onNext([](ui::Screen& n) {
        n.type("?NOTE:Heading", "Disputed");
        n.press("?OK");
      });
      f.press(add);
      const auto pdf = dir() / "notes.pdf";
      twk_test::printNextReportTo(drv, pdf);
      f.press(print);
      if (std::filesystem::exists(pdf)) opened.push_back("printing");
    };
  }
  std::function<void(ui::Screen&)> attachment(int tab, const char* add) {
    return [this, tab, add](ui::Screen& f) {
      f.choose("?Sheet", tab);
      noteShown("attachment", "file|", [&] {
        drv.answerFile("");
        f.press(add);
      });
    };
  }

  struct Case {
    const char* what;
    std::function<void(ui::Screen&)> open;   // opens the form's window(s) and closes them
  };
  // The form `form` opened on invoice `own` for each case; OK with nothing typed, and only that
  // invoice's own rows changed.
  void check(const char* title, void (*form)(), uint32_t own, const std::vector<Case>& cases, int questions = 0) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      opened.clear();
      const auto before = twk_test::TableSnapshot::take();
      drv.onOpen(title, [&](ui::Screen& f) {
        c.open(f);
        for (int q = 0; q < questions; ++q) drv.answer(1);   // "Confirm Saving of Prepaid Invoice", "Confirm OverBilling"
        f.press("?OK");
      });
      openOn(own, ui::ChangeRecord, form);
      EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted) << joined(drv.shown());
      EXPECT_FALSE(opened.empty()) << "a window was opened";
      const auto after = twk_test::TableSnapshot::take();
      for (const auto& change : before.changesTo(after)) {
        if (change.table == "EasyAutoEntry") continue;   // the values OK remembers for the user's next typing
        // the invoice, its lines, and the hand check paying it (written again with the invoice)
        std::set<std::string> ownLines;
        const std::string ownOrder = orderOf(before, own);
        for (const auto& [id, row] : before.tables.at("APDetB"))
          if (row.at("InvoiceID") == std::to_string(own)) ownLines.insert(row.at("DetailID"));
        const bool ownRow =
            ((change.table == "APInvB" || change.table == "APDetB" || change.table == "APInvPmB") && change["InvoiceID"] == std::to_string(own)) ||
            (change.table == "APDetPmB" && ownLines.count(change["DetailID"])) ||
            (change.table == "JCCost" && change["JobID"] == "J1") ||
            (change.table == "PODetail" && change["POID"] == ownOrder) ||
            (change.table == "PORec" && change["InvoiceID"] == std::to_string(own)) ||
            (change.table == "Notes" && change["FileName"] == "APInvB" && change["EntityID"] == std::to_string(own));   // the contract's line names its subcontractor
        EXPECT_TRUE(ownRow) << change.describe() << " (windows: " << joined(opened) << ")";
        if (ownRow && change.before && change.after) {
          for (const char* key : {"VendorID", "JobID", "CostCode", "RemitTo", "PurchaseOrderID", "APAccount", "ControlAccount",
                                  "CheckingAccount", "InvoiceNo"})
            EXPECT_EQ(change.before->count(key) ? change.before->at(key) : "", change[key]) << change.describe();
        }
      }
    }
  }
  // The order the invoice bills ("" when none).
  static std::string orderOf(const twk_test::TableSnapshot& s, uint32_t invoice) {
    for (const auto& [id, row] : s.tables.at("APInvB"))
      if (row.at("InvoiceID") == std::to_string(invoice) && row.at("POID") != "0") return row.at("POID");
    return "";
  }
  static std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& t : v) s += (s.empty() ? "" : ", ") + t;
    return s;
  }

  twk_test::CompanyBuilder built;
  std::pair<uint32_t, uint32_t> trade, sub, retention;
  uint32_t billed = 0;   // vendor 7's invoice of its order
  std::vector<std::string> opened;
  std::set<std::string> others{"Beacon Glass", "8", "J2", "Museum", "SB-8"};
};

TEST_F(InvoiceFormRecords, TheTradeFormSavesItsOwnInvoiceWhateverItsWindowsRead) {
  // the line form's own windows looked around in turn, then its OK
  auto lineForm = [this](int row, std::vector<const char*> lookups) {
    return [this, row, lookups](ui::Screen& f) {
      f.choose("?Sheet", 2);
      f.select("?LineList", row);
      drv.onOpen("Changing Invoice Detail", [this, lookups](ui::Screen& l) {
        opened.push_back(l.title());
        for (const char* eq : lookups) {
          drv.onNext(peek());
          l.key(eq, ui::F2Key);
        }
        l.press("?OK");
      });
      f.press("?ChangeLine");
    };
  };
  check("Changing a Trade Invoice", UpdateAPInv, trade.first,
        {{"vendor list", pressing("?CALLLOOKUP")},
         {"more about the vendor", pressing("?VENDORINFO")},
         {"remit-to location", pressing("?REMITTO")},
         {"job list", pressing("?CALLLOOKUP:JOB")},
         {"payables account list", pressing("?CALLLOOKUP:AP")},
         {"checking account list", pressing("?CALLLOOKUP:3")},
         {"line form", lineForm(1, {})},
         {"job line's job and cost code lists", lineForm(1, {"?APDB:JobID", "?APDB:CostCode"})},
         {"account line's account list", lineForm(2, {"?APDB:ControlAccount"})},
         {"job line's change order list", lineForm(1, {"?APDB:ChangeOrder"})},
         {"envelope", envelope()},
         {"invoice date's calendar", calendar("?POPCALENDAR")},
         {"due date's calendar (F2)", calendar("", "?APIB:DueDate")},
         {"note form", note(5, "?INSERT:NOTE")},
         {"notes printed", printedNote(5, "?INSERT:NOTE", "?PRINTNOTES")},
         {"attachment", attachment(4, "?INSERTIMAGE")}},
        1);
  check("Changing a Trade Invoice", UpdateAPInv, billed,
        {{"purchase order list", [this](ui::Screen& f) {
            drv.answer(1);   // "Switch to Different PO?", asked before the list opens
            pressing("?CALLLOOKUP:4")(f);
          }}});
}

TEST_F(InvoiceFormRecords, TheSubcontractFormSavesItsOwnInvoiceWhateverItsWindowsRead) {
  check("Changing a Subcontract Invoice", UpdateAPSubInvoice, sub.first,
        {{"vendor list", pressing("?CALLLOOKUP:VENDOR")},
         {"more about the vendor", pressing("?VENDORINFO")},
         {"remit-to location", pressing("?REMITTO")},
         {"job list", pressing("?CALLLOOKUP:JOB")},
         {"cost code list", pressing("?CALLLOOKUP:COST")},
         {"subcontracts payable account list", pressing("?CALLLOOKUP:SP")},
         {"checking account list", pressing("?CALLLOOKUP:CHECKING")},
         {"subcontract information", pressing("?VIEWSUBCONTRACT", 1)},
         {"change order list", pressing("?CALLLOOKUP:CO")},
         {"backcharge account list", backcharge(2, "?APIB:BackChargeAccountType", "G/L Account", {{"?BackChargeAccount", "5000"}},
                                                {"?CALLLOOKUP:BCACCOUNT"})},
         {"backcharge job and cost code lists",
          backcharge(2, "?APIB:BackChargeAccountType", "Job", {{"?BackChargeJob", "J1"}, {"?BackChargeCostCode", "100M"}},
                     {"?CALLLOOKUP:BCJOB", "?CALLLOOKUP:BCCOST"})},
         {"envelope", envelope()},
         {"note form", note(6, "?INSERT:NOTE")},
         {"notes printed", printedNote(6, "?INSERT:NOTE", "?PRINT:NOTE")},
         {"attachment", attachment(5, "?INSERTIMAGE")}},
        2);
}

TEST_F(InvoiceFormRecords, TheRetentionFormSavesItsOwnInvoiceWhateverItsWindowsRead) {
  check("Changing a Retention Payment Invoice", twkap::UpdateAPRetInvoice, retention.first,
        {{"more about the vendor", pressing("?VENDORINFO")},
         {"remit-to location", pressing("?REMITTOADDRESS")},
         {"job list", pressing("?CALLJOBLOOKUP")},
         {"cost code list", pressing("?CALLCOSTCODELOOKUP")},
         {"checking account list", pressing("?CALLLOOKUP")},
         {"subcontract information", pressing("?VIEWSUBCONTRACT")},
         {"change order list", pressing("?CALLLOOKUP:CHANGEORDER")},
         {"backcharge account list", backcharge(3, "?APIB:BACKCHARGEACCOUNTTYPE", "G/L Account", {{"?BACKCHARGEACCOUNT", "5000"}},
                                                {"?CALLLOOKUP:2"})},
         {"backcharge job and cost code lists",
          backcharge(3, "?APIB:BACKCHARGEACCOUNTTYPE", "Job", {{"?BACKCHARGEJOB", "J1"}, {"?BACKCHARGECOSTCODE", "100M"}},
                     {"?CALLLOOKUP:3", "?CALLLOOKUP:4"})},
         {"envelope", envelope()},
         {"invoice date's calendar", calendar("?POPCALENDAR")},
         {"due date's calendar (F2)", calendar("", "?APIB:DUEDATE")},
         {"note form", note(7, "?INSERT")},
         {"notes printed", printedNote(7, "?INSERT", "?PRINTNOTES")},
         {"attachment", attachment(6, "?INSERTIMAGE")}});
}

}  // namespace
