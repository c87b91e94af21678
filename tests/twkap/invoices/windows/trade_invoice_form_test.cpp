// The trade invoice form driven as a user drives it: entered from the batch list, changed,
// abandoned, and stored with its lines.
#include <cstdlib>
#include <dlfcn.h>
#include <sqlite3.h>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "../../checks/windows/test_layout.h"
#include "command.h"
#include "form_fixture.h"
#include "report_to_pdf.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/setup/ledger_checks.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "ui/browse.h"
#include "ui/fit.h"
#include "ui/services.h"
#include "ui/driver.h"

using namespace invoices_test;

namespace {

class TradeForm : public FormCompany {
 protected:
  // A Canadian company (GST at 5 %) whose vendor 7 is in British Columbia.
  void canadianCompanyWithVendorInBC() {
    SystemsRecord sys;
    sys.RecordID = 1;
    sys.VATaxPercent = dec("5");
    put("Systems", sys);
    change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; },
                           [](APVendorRecord& v) { v.State = "BC"; });
  }
  // Instant checks allowed, printed on the 9020 stock from account 1010, whose next check is 300.
  void instantChecksOn9020() {
    checkingAccount("1010", "Operating", 300);
    SystemsRecord sys;
    sys.RecordID = 1;
    sys.CheckFormat = "9020";
    put("Systems", sys);
    instantChecksAllowed();
  }
  void SetUp() override {
    FormCompany::SetUp();
    InvoiceMOD() = InvoiceModuleVariables();
    twkap::invoices::forgetVendorNames();   // the names a session keeps are this company's
    APVendorRecord v = activeVendor(7, "Acme Supply");
    v.DueTerms = "Net 30";
    v.APAccount = "2000";
    put("APVendor", v);
    put("APBatch", batch(1, "Weekly", 1));
    auto i = invoice(5, 1, rt::date(3, 2, 2026), 7);
    i.ApprovedAmount = dec("300");
    i.PreTaxAmount = dec("300");
    put("APInvB", i);
    for (uint32_t d = 1; d <= 3; ++d) {
      auto l = line(d, 5);
      l.Amount = dec("100");
      l.TotalAmount = dec("100");
      l.Taxable = 1;
      put("APDetB", l);
    }
  }
  struct Stored {
    std::vector<std::string> rows;
    bool operator==(const Stored&) const = default;
  };
  // Every stored invoice and line, field by field as the lists show them.
  Stored stored() {
    Stored s;
    for (const auto& i : all<APInvBRecord>("APInvB"))
      s.rows.push_back(std::to_string(i.InvoiceID) + " " + i.InvoiceNo.str() + " " + i.ApprovedAmount.value().toString() + " " +
                       i.Tax.value().toString() + " " + i.Description.str() + " " + std::to_string(i.DueDate));
    for (const auto& l : all<APDetBRecord>("APDetB"))
      s.rows.push_back(std::to_string(l.DetailID) + " " + l.TaxAmount.value().toString() + " " + l.TotalAmount.value().toString());
    return s;
  }
  void openOn(uint32_t invoiceId, int req) { FormCompany::openOn(invoiceId, req, UpdateAPInv); }
  // Vendors 8 "Acme Steel", 9 "Acme Old Yard" (inactive) and 10 "Birch Timber", each due net its
  // number of days under the terms "Net <number>"; Acme Steel preferring subcontract invoices when asked.
  void threeMoreVendors(bool acmeSteelPrefersSubcontracts) {
    for (auto [id, name, active] : std::initializer_list<std::tuple<uint32_t, const char*, uint8_t>>{
             {8, "Acme Steel", 1}, {9, "Acme Old Yard", 0}, {10, "Birch Timber", 1}}) {
      APVendorRecord v;
      v.VendorID = id;
      v.VendorName = name;
      v.Active = active;
      v.DueType = "N";
      v.DueDays = id;
      v.DueTerms = "Net " + std::to_string(id);
      v.DefaultInvoiceType = acmeSteelPrefersSubcontracts && id == 8 ? 2 : 0;
      put("APVendor", v);
    }
  }
  // Order 1001 (id 77) of vendor 7 for job J1: two job lines of 4 at 25.00, taxed by `taxable`.
  void orderOfTwoParts(const std::function<void(POMasterRecord&)>& header = {}, uint8_t taxable = 0) {
    POMasterRecord po;
    po.POID = 77;
    po.PONumber = "1001";
    po.VendorID = 7;
    po.DefaultJob = "J1";
    if (header) header(po);
    put("POMaster", po);
    for (uint32_t n = 0; n < 2; ++n) {
      PODetailRecord d;
      d.POID = 77;
      d.DetailID = 501 + n;
      d.Description = "Part " + std::to_string(n + 1);
      d.DetailType = "Job";
      d.JobID = "J1";
      d.QtyOrdered = rt::Decimal(4);
      d.UnitPrice = 25;
      d.Taxable = taxable;
      put("PODetail", d);
    }
  }
};

TEST_F(TradeForm, TaxIsSpreadOverTheLinesAndStoredOnOK) {
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "7");
    EXPECT_EQ(f.rows("?LineList").size(), 3u);
    f.type("?APIB:Tax", "10.00");
    EXPECT_EQ(f.cell("?LineList", 3, 3), "3.34") << "the last line takes the remainder";
    EXPECT_EQ(f.text("?INVOICETOTAL"), "310.00");
    f.choose("?Sheet", 2);
    drv.onOpen("Adding Invoice Detail", [](ui::Screen& l) { l.press("?Cancel"); });
    f.key("", ui::InsertKey);   // Insert on the Line Item Detail tab adds a line
    f.check("?APIB:OneCheck", true);
    f.key("", ui::F10Key);      // F10 is OK
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const APInvBRecord i = storedInvoice(5);
  EXPECT_EQ(i.ApprovedAmount.value(), dec("310"));
  EXPECT_EQ(i.OneCheck, 1) << "Print Separate Check for This Invoice";
  EXPECT_EQ(i.LineItemCheckStub, 0);
  rt::Decimal tax;
  for (const auto& l : all<APDetBRecord>("APDetB")) tax += l.TaxAmount.value();
  EXPECT_EQ(tax, dec("10"));
}

// Outside GST mode the tax button computes the vendor's sales tax and spreads it over the taxable
// lines, as a tax typed is.
TEST_F(TradeForm, TheTaxButtonSpreadsTheVendorsSalesTax) {
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; },
                         [](APVendorRecord& v) { v.DefaultTax = 10; });
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.press("?CALCTAX");
    EXPECT_EQ(f.text("?APIB:Tax"), "30.00");
    f.key("", ui::F10Key);
  });
  openOn(5, ui::ChangeRecord);
  std::vector<std::string> taxes;
  for (const auto& l : all<APDetBRecord>("APDetB")) taxes.push_back(l.TaxAmount.value().toString());
  EXPECT_EQ(taxes, (std::vector<std::string>{"10.00", "10.00", "10.00"}));
  EXPECT_EQ(storedInvoice(5).NonDiscountable.value(), dec("30"));
}

// The tax button changes nothing where it computes nothing: on an invoice only viewed, and where no
// line is taxable (said once, the tax left as it was).
TEST_F(TradeForm, TheTaxButtonChangesNothingWhereItComputesNothing) {
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; },
                         [](APVendorRecord& v) { v.DefaultTax = 10; });
  change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; }, [](APInvBRecord& i) {
    i.Tax = dec("12");
    i.ApprovedAmount = dec("312");
  });
  struct Case {
    const char* name;
    int request;
    bool taxableLines;
    const char* told;   // the message's title ("": none)
  };
  const Case cases[] = {
      {"viewed", ui::ViewRecord, true, ""},
      {"no taxable line", ui::ChangeRecord, false, "No Taxable Line Items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t d = 1; d <= 3; ++d)
      change<APDetBRecord>("APDetB", [d](const APDetBRecord& l) { return l.DetailID == d; },
                           [&](APDetBRecord& l) { l.Taxable = c.taxableLines ? 1 : 0; });
    const std::size_t before = drv.shown().size();
    drv.onOpen(c.request == ui::ViewRecord ? "View Record" : "Changing a Trade Invoice", [&](ui::Screen& f) {
      if (*c.told) drv.answer(1);
      f.press("?CALCTAX");
      EXPECT_EQ(f.text("?APIB:Tax"), "12.00");
      EXPECT_EQ(f.text("?INVOICETOTAL"), "312.00");
      f.press("?Cancel");
    });
    openOn(5, c.request);
    std::vector<std::string> told(drv.shown().begin() + long(before), drv.shown().end());
    EXPECT_EQ(told.size(), *c.told ? 1u : 0u) << ::testing::PrintToString(told);
    if (*c.told && !told.empty()) {
      EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    }
  }
}

// OK alone stores the invoice as it was read: the sales tax and the shipping are not spread over the
// lines again, and a non-discountable amount the user cleared is not taken from the tax again.
TEST_F(TradeForm, OKAloneSpreadsNothingAgain) {
  change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; }, [](APInvBRecord& i) {
    i.Tax = dec("10");
    i.Freight = dec("6");
    i.NonDiscountable = rt::Decimal();
    i.ApprovedAmount = dec("316");
  });
  change<APDetBRecord>("APDetB", [](const APDetBRecord& l) { return l.DetailID == 1; }, [](APDetBRecord& l) {
    l.TaxAmount = dec("10");
    l.FreightAmount = dec("6");
    l.TotalAmount = dec("116");
  });
  for (uint32_t d = 1; d <= 3; ++d)
    change<APDetBRecord>("APDetB", [d](const APDetBRecord& l) { return l.DetailID == d; }, [](APDetBRecord& l) { l.ApplyShipping = 1; });
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) { f.key("", ui::F10Key); });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  std::vector<std::string> shares;
  for (const auto& l : all<APDetBRecord>("APDetB"))
    shares.push_back(l.TaxAmount.value().toString() + " " + l.FreightAmount.value().toString());
  EXPECT_EQ(shares, (std::vector<std::string>{"10.00 6.00", "0.00 0.00", "0.00 0.00"}));
  EXPECT_EQ(storedInvoice(5).NonDiscountable.value(), rt::Decimal());
}

// A GST amount typed over the computed one sets the invoice's GST rate in Canada only; a company in
// GST mode elsewhere keeps the invoice's rate, and OK alone keeps it everywhere (the tax button's GST,
// taken from the GST lines alone, need not be the rate of the whole pre-tax amount).
TEST_F(TradeForm, AGSTAmountTypedSetsTheInvoicesRateInCanadaOnly) {
  struct Case {
    const char* name;
    bool canada;
    const char* typed;   // the GST typed (nullptr: OK alone)
    double rate;         // the invoice's GST rate stored
  };
  const Case cases[] = {
      {"Canada, GST typed", true, "12.00", 4.0},
      {"GST mode outside Canada, GST typed", false, "12.00", 5.0},
      {"Canada, OK alone", true, nullptr, 5.0},
  };
  canadianCompanyWithVendorInBC();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; }, [](APInvBRecord& i) {
      i.PreTaxAmount = dec("300");
      i.VATaxAmount = dec("10");   // 5% of the two GST lines
      i.VATaxRate = 5.0;
      i.ApprovedAmount = dec("310");
      i.PSTProvince = "BC";
    });
    twk_test::setCompanyModes(c.canada);
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      if (c.typed) f.type("?APIB:VATaxAmount", c.typed);
      f.press("?OK");
    });
    openOn(5, ui::ChangeRecord);
    twk_test::setCompanyModes(false);
    EXPECT_DOUBLE_EQ(storedInvoice(5).VATaxRate, c.rate);
  }
}

TEST_F(TradeForm, CancelAfterAnyEditLeavesTheBatchAsItWas) {
  const Stored before = stored();
  struct Edit {
    const char* what;
    std::function<void(ui::Screen&)> edit;
  } edits[] = {
      {"tax", [](ui::Screen& f) { f.type("?APIB:Tax", "12.00"); }},
      {"shipping", [this](ui::Screen& f) {
         drv.answer(1);   // no line is subject to shipping: the amount goes back to 0
         f.type("?APIB:Freight", "5.00");
         EXPECT_TRUE(showed("No Line Items Found"));
       }},
      {"description", [](ui::Screen& f) { f.type("?APIB:Description", "changed"); }},
      {"invoice date", [](ui::Screen& f) { f.type("?APIB:InvoiceDate", "4/1/2026"); }},
      {"vendor", [](ui::Screen& f) { f.type("?ENTEREDVENDOR", "acme"); }},
      {"discount", [](ui::Screen& f) { f.type("?DISCOUNTRATE", "2"); }},
      {"a deleted line", [this](ui::Screen& f) {
         f.select("?LineList", 1);
         drv.answer(1);
         f.press("?DeleteLine");
         EXPECT_EQ(f.rows("?LineList").size(), 2u);
       }},
      {"a line kept by No to the delete", [this](ui::Screen& f) {
         f.select("?LineList", 1);
         drv.answer(2);   // "Confirm Delete": No
         f.press("?DeleteLine");
         EXPECT_TRUE(showed("Confirm Delete"));
         EXPECT_EQ(f.rows("?LineList").size(), 3u);
         EXPECT_EQ(f.text("?INVOICETOTAL"), "300.00");
       }},
  };
  for (auto& e : edits) {
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      e.edit(f);
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << e.what;
    EXPECT_EQ(stored(), before) << e.what;
  }
  // a new invoice abandoned leaves no invoice, no line and no number behind
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "7");
    f.type("?APIB:InvoiceNo", "X-1");
    // no line to delete: Delete asks nothing and deletes nothing
    const size_t asked = drv.shown().size();
    f.press("?DeleteLine");
    EXPECT_EQ(drv.shown().size(), asked);
    EXPECT_TRUE(f.rows("?LineList").empty());
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  EXPECT_EQ(stored(), before);
}

// A viewed invoice takes no line: Insert on its lines opens no line form; nor another vendor: its
// vendor lookup opens no vendor list.
TEST_F(TradeForm, AViewedInvoiceTakesNoLine) {
  const Stored before = stored();
  drv.onOpen("View Record", [&](ui::Screen& f) {
    f.choose("?Sheet", 2);
    f.key("", ui::InsertKey);
    EXPECT_EQ(f.rows("?LineList").size(), 3u);
    f.press("?CALLLOOKUP");
    f.press("?Cancel");
  });
  openOn(5, ui::ViewRecord);
  const auto opened = drv.opened();
  EXPECT_TRUE(std::none_of(opened.begin(), opened.end(), [](const std::string& t) { return t.find("Invoice Detail") != std::string::npos; }));
  EXPECT_TRUE(std::none_of(opened.begin(), opened.end(), [](const std::string& t) { return t == "Accounts Payable Vendors"; }));
  EXPECT_EQ(stored(), before);
}

TEST_F(TradeForm, AttachmentsAreKeptOnlyWhenTheInvoiceIsSaved) {
  const std::string file = (dir() / "Scan.2024.pdf").string();
  { std::ofstream(file) << "%PDF-1.4"; }
  for (bool save : {false, true}) {
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      f.choose("?Sheet", 4);
      drv.answer(2);   // "Attach?": No attaches nothing
      f.drop({file});
      EXPECT_TRUE(showed("Attach?"));
      EXPECT_EQ(f.rows("?ImageList").size(), 0u);
      drv.answer(1);   // "Attach?": Yes
      f.drop({file});
      ASSERT_EQ(f.rows("?ImageList").size(), 1u);
      EXPECT_EQ(f.cell("?ImageList", 1, 1), "Scan.2024.pdf");
      EXPECT_FALSE(f.hidden("?IMAGE")) << "previewed";
      f.press("?ATTACHMENTCLICKREGION");   // a click on the preview opens the document
      EXPECT_EQ(drv.openedDocuments().size(), save ? 2u : 1u);
      f.press(save ? "?OK" : "?Cancel");
    });
    openOn(5, ui::ChangeRecord);
    const auto images = all<ImagesRecord>("Images");
    ASSERT_EQ(images.size(), save ? 1u : 0u) << (save ? "saved" : "cancelled");
    if (save) {
      EXPECT_EQ(images[0].Type.str(), "APInvB");
      EXPECT_EQ(images[0].NumericID, 5u);
      EXPECT_EQ(images[0].ImageType.str(), "PDF");
      EXPECT_NE(images[0].FileName.str(), file) << "a copy of its own is kept";
    }
  }
}

// From the batch list: an invoice saved with an attachment shows the attachment picture in the
// list, and loses it when its attachment is deleted.
TEST_F(TradeForm, TheBatchListShowsWhichInvoicesHaveAttachments) {
  const std::string file = (dir() / "Scan.pdf").string();
  { std::ofstream(file) << "%PDF-1.4"; }
  const std::string second = (dir() / "Receipt.pdf").string();
  { std::ofstream(second) << "%PDF-1.4"; }
  auto picture = [](ui::Screen& s) {
    ui::Browse& b = s.browse("?LIST");
    return b.rows().empty() ? std::string("no row") : b.iconShown(b.rows()[0].cells[0].icon);
  };
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    s.select("?BROWSE:1", 1);
    EXPECT_EQ(picture(s), "");
    s.select("?LIST", 1);
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      f.choose("?Sheet", 4);
      drv.answer(1);   // "Attach?"
      f.drop({file});
      f.press("?OK");
    });
    s.press("?CHANGE");
    EXPECT_EQ(picture(s), "~attach.ico");
    // saved again as it was, and with a second file: the stored attachment still counts
    s.select("?LIST", 1);
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) { f.press("?OK"); });
    s.press("?CHANGE");
    EXPECT_EQ(picture(s), "~attach.ico") << "saved again unchanged";
    s.select("?LIST", 1);
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      f.choose("?Sheet", 4);
      drv.answer(1);   // "Attach?"
      f.drop({second});
      EXPECT_EQ(f.rows("?ImageList").size(), 2u);
      f.press("?OK");
    });
    s.press("?CHANGE");
    EXPECT_EQ(picture(s), "~attach.ico") << "a second file attached";
    s.select("?LIST", 1);
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      f.choose("?Sheet", 4);
      f.select("?ImageList", 1);
      drv.answer("&No");
      f.press("?DELETEIMAGE");
      EXPECT_EQ(f.rows("?ImageList").size(), 2u) << "No keeps the attachment";
      drv.answer("&Yes");
      f.press("?DELETEIMAGE");
      EXPECT_EQ(f.rows("?ImageList").size(), 1u);
      f.select("?ImageList", 1);
      drv.answer("&Yes");
      f.press("?DELETEIMAGE");
      EXPECT_EQ(f.rows("?ImageList").size(), 0u);
      f.press("?OK");
    });
    s.press("?CHANGE");
    EXPECT_EQ(picture(s), "");
    s.close();
  });
  ui::GlobalRequest = 0;
  BrowseAPBatch();
  EXPECT_EQ(all<APInvBRecord>("APInvB").front().Attachments, 0);
}

TEST_F(TradeForm, NotesAreKeptOnlyWhenTheInvoiceIsSaved) {
  // a note of vendor 5, whose number is the invoice's: not the invoice's note
  NotesRecord vendorNote;
  vendorNote.RecordID = 90;
  vendorNote.FileName = "APVendor";
  vendorNote.EntityID = "5";
  vendorNote.Heading = "Vendor's note";
  put("Notes", vendorNote);
  auto invoiceNotes = [this] {
    std::vector<NotesRecord> out;
    for (const auto& n : all<NotesRecord>("Notes"))
      if (n.RecordID != 90) out.push_back(n);
    return out;
  };
  for (bool save : {false, true}) {
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      f.choose("?Sheet", 5);
      drv.onOpen("Note", [](ui::Screen& n) {   // cancelled: no note is added
        n.type("?NOTE:Heading", "Never kept");
        n.press("?Cancel");
      });
      f.press("?INSERT:NOTE");
      EXPECT_TRUE(f.rows("?NoteList").empty()) << "a cancelled note was added";
      drv.onOpen("Note", [](ui::Screen& n) {
        n.type("?NOTE:Heading", "Disputed");
        n.type("?NOTE:Note", "Two boxes short");
        n.press("?OK");
      });
      f.press("?INSERT:NOTE");
      ASSERT_EQ(f.rows("?NoteList").size(), 1u);
      EXPECT_EQ(f.cell("?NoteList", 1, 3), "Disputed");
      f.press(save ? "?OK" : "?Cancel");
    });
    openOn(5, ui::ChangeRecord);
    const auto notes = invoiceNotes();
    ASSERT_EQ(notes.size(), save ? 1u : 0u);
    bool vendorsKept = false;
    for (const auto& n : all<NotesRecord>("Notes"))
      vendorsKept = vendorsKept || (n.RecordID == 90 && n.FileName.str() == "APVendor");
    EXPECT_TRUE(vendorsKept) << "the vendor's note stays the vendor's";
    if (save) {
      EXPECT_EQ(notes[0].FileName.str(), "APInvB");
      EXPECT_EQ(notes[0].EntityID.str(), "5");
      EXPECT_EQ(notes[0].Note.str(), "Two boxes short");
    }
  }
}

// The notes are tagged (button, space bar, a click in the tag column) and printed: the tagged ones,
// or all when none is tagged, saved or not; every list goes to the send-to window while it has rows.
TEST_F(TradeForm, NotesAreTaggedPrintedAndSent) {
  const auto pdf = dir() / "invoice-notes.pdf";
  auto printTo = [&] { twk_test::printNextReportTo(drv, pdf); };
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_TRUE(f.disabled("?SENDTO:3")) << "no notes yet";
    EXPECT_FALSE(f.disabled("?SENDTO:2")) << "the invoice has lines";
    f.choose("?Sheet", 5);
    for (const char* heading : {"Short shipped", "Price agreed"}) {
      drv.onOpen("Note", [heading](ui::Screen& n) {
        n.type("?NOTE:Heading", heading);
        n.type("?NOTE:Note", std::string(heading) + " with the supplier");
        n.press("?OK");
      });
      f.press("?INSERT:NOTE");
    }
    ASSERT_EQ(f.rows("?NoteList").size(), 2u);
    EXPECT_FALSE(f.disabled("?SENDTO:3"));
    f.select("?NoteList", 2).press("?DASTAG");
    EXPECT_EQ(f.browse("?NoteList").rows()[1].cells[0].icon, 2) << "tagged";
    EXPECT_EQ(f.browse("?NoteList").rows()[0].cells[0].icon, 1);
    printTo();
    f.press("?PRINTNOTES");
    std::string text = twk_test::pdfText(pdf.string());
    EXPECT_NE(text.find("Price agreed with the supplier"), std::string::npos) << text;
    EXPECT_NE(text.find("Acme Supply"), std::string::npos) << text;
    EXPECT_EQ(text.find("Short shipped"), std::string::npos) << "only the tagged note\n" << text;
    f.select("?NoteList", 2).key("?NoteList", ui::SpaceKey);   // the space bar untags it
    EXPECT_EQ(f.browse("?NoteList").rows()[1].cells[0].icon, 1);
    f.press("?DASTAGALL");
    EXPECT_EQ(f.browse("?NoteList").rows()[0].cells[0].icon, 2);
    f.press("?DASUNTAGALL");
    printTo();
    f.press("?PRINTNOTES");
    text = twk_test::pdfText(pdf.string());
    EXPECT_NE(text.find("Short shipped"), std::string::npos) << "none tagged: every note\n" << text;
    EXPECT_NE(text.find("Price agreed"), std::string::npos) << text;
    const auto sent = dir() / "notes.txt";
    drv.answer(3);   // "&Text File"
    drv.answerFile(sent.string());
    f.press("?SENDTO:3");
    std::ifstream in(sent);
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("Short shipped with the supplier"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Price agreed with the supplier"), std::string::npos) << lines;
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_TRUE(all<NotesRecord>("Notes").empty()) << "nothing kept without OK";
}

// The vendor-name list: a typed start that several active vendors' names share offers them there;
// dropped down it holds every vendor; a pick takes the vendor's defaults.
// A vendor who prefers subcontract invoices is asked about, and No leaves the invoice without a
// vendor and otherwise as it was; an inactive vendor is named; a cancelled vendor list changes
// nothing.
TEST_F(TradeForm, AVendorsPreferenceAndInactivityAreToldWhenChosen) {
  APVendorRecord sub = activeVendor(20, "Subs Only");
  sub.DefaultInvoiceType = 2;
  sub.DueType = "N";
  sub.DueDays = 10;
  sub.DueTerms = "Net 10";
  put("APVendor", sub);
  APVendorRecord old = activeVendor(21, "Old Yard");
  old.Active = 0;
  old.DueTerms = "Net 5";
  put("APVendor", old);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    const std::string due = f.text("?APIB:DueDate"), terms = f.text("?APIB:Terms");
    drv.answer(2);   // "Preferred Invoice Type Warning": No
    f.type("?ENTEREDVENDOR", "20");
    EXPECT_TRUE(showed("Preferred Invoice Type Warning"));
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "");
    EXPECT_EQ(f.text("?LOCALVENDORNAME"), "");
    f.post(ui::Event::GainFocus);
    const ui::Control* focused = f.manager().win.focused();
    EXPECT_EQ(focused ? focused->equate() : "", "?ENTEREDVENDOR");
    EXPECT_EQ(f.text("?APIB:DueDate"), due);
    EXPECT_EQ(f.text("?APIB:Terms"), terms);
    drv.answer(2);   // the one active vendor a typed name matches is asked about as its number is: No
    f.type("?ENTEREDVENDOR", "subs");
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "");
    EXPECT_EQ(f.text("?APIB:Terms"), terms);
    // OK without a vendor is refused: the vendor declined is not saved on the invoice
    f.press("?OK");
    EXPECT_EQ(storedInvoice(5).VendorID, 7u);
    drv.answer(1);   // Yes: the vendor is taken
    f.type("?ENTEREDVENDOR", "20");
    EXPECT_EQ(f.text("?APIB:Terms"), "Net 10");
    EXPECT_FALSE(showed("Inactive Vendor Selected"));
    drv.answer(1);
    f.type("?ENTEREDVENDOR", "21");
    EXPECT_TRUE(showed("Inactive Vendor Selected"));
    EXPECT_EQ(f.text("?APIB:Terms"), "Net 5");
    bool named = false;
    for (const auto& m : drv.shown()) named = named || m.find("Old Yard has been marked inactive!") != std::string::npos;
    EXPECT_TRUE(named);
    drv.onOpen("Accounts Payable Vendors", [](ui::Screen& v) { v.close(); });
    f.press("?CALLLOOKUP");
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "21");
    EXPECT_EQ(f.text("?APIB:Terms"), "Net 5");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

// A discount typed as a rate or an amount expires by the vendor's discount terms; a sales tax typed
// on an invoice without a non-discountable amount becomes that amount, so the discount is of the
// amount before tax.
TEST_F(TradeForm, ADiscountTypedExpiresByTheVendorsTerms) {
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; }, [](APVendorRecord& v) {
    v.DiscountType = "N";
    v.DiscountDays = 10;
  });
  for (const bool asRate : {true, false}) {
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?APIB:DiscountExpires"), "");
      f.choose("?Sheet", 3);
      if (asRate) f.type("?DISCOUNTRATE", "2");
      else f.type("?APIB:Discount", "6.00");
      EXPECT_EQ(f.text("?APIB:Discount"), "6.00");
      EXPECT_EQ(f.text("?APIB:DiscountExpires"), "3/12/26");
      f.type("?APIB:Tax", "10.00");
      EXPECT_EQ(f.text("?APIB:NonDiscountable"), "10.00");
      EXPECT_EQ(f.text("?APIB:Discount"), "6.00") << "2% of the 300.00 before tax";
      f.type("?APIB:NonDiscountable", "50.00");
      EXPECT_EQ(f.text("?APIB:Discount"), "5.20") << "2% of the 310.00 less 50.00";
      f.type("?APIB:Tax", "20.00");
      EXPECT_EQ(f.text("?APIB:NonDiscountable"), "50.00") << "a non-discountable amount typed stays";
      EXPECT_EQ(f.text("?APIB:Discount"), "5.40") << "2% of the 320.00 less 50.00";
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
  }
}

// With activity logging at 2 a saved trade invoice is logged: an added one always, a changed one only
// when it differs from what was opened.
TEST_F(TradeForm, SavedInvoicesAreLogged) {
  GLO.LogUserActivity = 2;
  for (const char* number : {"", "N5-B"}) {
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      if (*number) f.type("?APIB:InvoiceNo", number);
      f.press("?OK");
    });
    openOn(5, ui::ChangeRecord);
  }
  account("6100", "Repairs");
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "7");
    f.type("?APIB:InvoiceNo", "T-1");
    f.choose("?Sheet", 2);
    drv.onOpen("Adding Invoice Detail", [](ui::Screen& l) {
      l.choose("?APDB:DetailType", "G/L Account");
      l.type("?APDB:ControlAccount", "6100");
      l.type("?APDB:Amount", "42.50");
      l.press("?OK");
    });
    f.key("", ui::InsertKey);
    f.check("?APIB:LineItemCheckStub", true);
    f.press("?OK");
  });
  openOn(0, ui::InsertRecord);
  GLO.LogUserActivity = 0;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.InvoiceNo.str() == "T-1") {
      EXPECT_EQ(i.LineItemCheckStub, 1) << "Print Line Item Detail on Check Stub";
      EXPECT_EQ(i.OneCheck, 0);
    }
  std::vector<std::string> texts;
  for (const auto& l : all<UserLogRecord>("UserLog")) texts.push_back(l.Description.str());
  EXPECT_EQ(texts, (std::vector<std::string>{"Changed invoice #N5-B from vendor (7) Acme Supply for $300.00",
                                             "Added invoice #T-1 from vendor (7) Acme Supply for $42.50"}));
}

// A vendor number not on file or a name no active vendor's name starts with opens the vendor list:
// a vendor chosen there is taken, a cancelled list leaves the invoice without a vendor. The number
// kept for "no such vendor" is never taken for a name.
TEST_F(TradeForm, AVendorNotFoundOpensTheVendorList) {
  APVendorRecord kept = activeVendor(65532, "Kept Number Supply");
  kept.DueTerms = "Net 1";
  put("APVendor", kept);
  for (const char* typed : {"999", "nobody"}) {
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      drv.onOpen("Accounts Payable Vendors", [](ui::Screen& v) { v.close(); });
      f.type("?ENTEREDVENDOR", typed);
      EXPECT_EQ(f.text("?LOCALVENDORNAME"), "") << typed;
      EXPECT_NE(f.text("?APIB:Terms"), "Net 1") << typed;
      EXPECT_EQ(f.text("?ENTEREDVENDOR"), typed) << "what was typed stays to be corrected";
      f.type("?APIB:NotApproved", "0.00");   // the form shown again before OK takes its entries
      EXPECT_EQ(f.text("?ENTEREDVENDOR"), typed) << "no vendor number put in place of what was typed";
      f.dropDown("?LOCALVENDORNAME");
      EXPECT_EQ(f.text("?LOCALVENDORNAME"), "") << "the whole name list chooses no vendor for an invoice without one";
      f.press("?OK");   // refused: the list was closed without a vendor
      EXPECT_EQ(storedInvoice(5).VendorID, 7u) << typed;
      f.type("?APIB:NotApproved", "0.00");   // the form's figures shown again
      EXPECT_EQ(f.text("?ENTEREDVENDOR"), typed) << "shown again, still what was typed";
      drv.onOpen("Accounts Payable Vendors", [](ui::Screen& v) {
        EXPECT_EQ(ReportFilter.str(), "Invoice Entry") << "the list serves invoice entry every time";
        v.press("?Select");
      });
      f.type("?ENTEREDVENDOR", typed);
      EXPECT_NE(f.text("?ENTEREDVENDOR"), "") << typed;
      EXPECT_NE(f.text("?LOCALVENDORNAME"), "") << typed;
      drv.answer(1);
      f.press("?OK");
    });
    openOn(5, ui::ChangeRecord);
    EXPECT_NE(storedInvoice(5).VendorID, 0u) << typed;
  }
}

TEST_F(TradeForm, TheVendorNameListOffersTheMatchingVendors) {
  threeMoreVendors(true);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "acme");
    EXPECT_EQ(f.control("?LOCALVENDORNAME").items(), (std::vector<std::string>{"Acme Steel", "Acme Supply"}))
        << "the active vendors whose names start so";
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "8") << "the first is taken";
    EXPECT_FALSE(showed("Preferred Invoice Type Warning")) << "taken without its questions: it may not be the one meant";
    f.choose("?LOCALVENDORNAME", "Acme Supply");
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "7");
    EXPECT_EQ(f.text("?APIB:Terms"), "Net 30") << "the picked vendor's defaults";
    f.type("?APIB:Terms", "Net 77");
    f.choose("?LOCALVENDORNAME", "Acme Supply");   // chosen again: its defaults are not taken twice
    EXPECT_EQ(f.text("?APIB:Terms"), "Net 77");
    f.dropDown("?LOCALVENDORNAME");
    const auto all = f.control("?LOCALVENDORNAME").items();
    EXPECT_EQ(all, (std::vector<std::string>{"Acme Old Yard", "Acme Steel", "Acme Supply", "Birch Timber"}));
    EXPECT_EQ(f.text("?LOCALVENDORNAME"), "Acme Supply");
    f.choose("?LOCALVENDORNAME", "Birch Timber");
    EXPECT_EQ(f.control("?LOCALVENDORNAME").items(), all) << "the whole list, once read, stays";
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "10");
    EXPECT_EQ(f.text("?APIB:Terms"), "Net 10");
    f.type("?ENTEREDVENDOR", "acme");
    EXPECT_FALSE(showed("Preferred Invoice Type Warning"));
    drv.answer(1);   // the first match chosen from the list is asked about now: Yes
    f.choose("?LOCALVENDORNAME", "Acme Steel");
    EXPECT_TRUE(showed("Preferred Invoice Type Warning"));
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "8");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  // the first match taken, the terms typed over its own: OK saves them as typed, asking nothing
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "acme");
    f.type("?APIB:Terms", "Net 99");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(storedInvoice(5).VendorID, 8u);
  EXPECT_EQ(rt::clip(storedInvoice(5).Terms.str()), "Net 99");
}

// The vendor list's options of active and inactive vendors, changed there (chosen or not), are the
// name list's too: dropped down again, it holds the vendors the vendor list shows. The typed name's
// matches stay offered as such: the first one chosen from them takes its defaults.
TEST_F(TradeForm, TheNameListShowsTheVendorsTheVendorListShows) {
  threeMoreVendors(false);
  struct Case {
    bool active, inactive;   // the vendor list's options as left there
    std::vector<std::string> names;
  } cases[] = {
      {true, false, {"Acme Steel", "Acme Supply", "Birch Timber"}},
      {false, true, {"Acme Old Yard"}},
      {true, true, {"Acme Old Yard", "Acme Steel", "Acme Supply", "Birch Timber"}},
  };
  for (const auto& c : cases) {
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      f.dropDown("?LOCALVENDORNAME");   // read as the options were
      drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& v) {
        v.check("?ShowActive", c.active).check("?ShowInactive", c.inactive);
        v.close();
      });
      f.press("?CALLLOOKUP");
      f.dropDown("?LOCALVENDORNAME");
      EXPECT_EQ(f.control("?LOCALVENDORNAME").items(), c.names) << c.active << c.inactive;
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
  }
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "acme");
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "8") << "the first match taken";
    drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& v) {
      v.check("?ShowInactive", false);
      v.close();
    });
    f.press("?CALLLOOKUP");
    f.type("?APIB:Terms", "Net 77");
    f.choose("?LOCALVENDORNAME", "Acme Steel");
    EXPECT_EQ(f.text("?APIB:Terms"), "Net 8") << "the match chosen takes its defaults";
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

// A changed description goes to the lines still carrying the old one; the envelope of the vendor.
TEST_F(TradeForm, TheDescriptionGoesToTheLinesAndTheEnvelopePrints) {
  auto l = line(4, 5);
  l.Amount = dec("100");
  l.TotalAmount = dec("100");
  l.Taxable = 1;
  l.Description = "Freight";
  put("APDetB", l);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.type("?APIB:Description", "March delivery");
    f.type("?APIB:Description", "March deliveries");
    drv.answer("Close");
    f.press("?ENVELOPE");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  std::vector<std::string> descriptions;
  for (const auto& d : all<APDetBRecord>("APDetB")) descriptions.push_back(d.Description.str());
  EXPECT_EQ(descriptions, (std::vector<std::string>{"March deliveries", "March deliveries", "March deliveries", "Freight"}));
  bool previewed = false;
  for (const auto& m : drv.shown()) previewed = previewed || m == "message|Preview|1 pages";
  EXPECT_TRUE(previewed) << "the vendor's envelope";
}

// The calendars beside the dates: a picked invoice date sets the due date from the vendor's terms;
// F2 in a date opens its calendar.
TEST_F(TradeForm, DatesArePickedFromTheirCalendars) {
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    auto shown = [](int32_t d) { return rt::clip(rt::left(rt::format(static_cast<long long>(d), "@d2b"))); };
    drv.answerDate(rt::date(3, 15, 2026));
    f.press("?POPCALENDAR");
    EXPECT_EQ(f.text("?APIB:InvoiceDate"), shown(rt::date(3, 15, 2026)));
    EXPECT_EQ(f.text("?APIB:DueDate"), shown(rt::date(4, 14, 2026))) << "net 30 from the picked date";
    drv.answerDate(rt::date(4, 20, 2026));
    f.key("?APIB:DueDate", ui::F2Key);
    EXPECT_EQ(f.text("?APIB:DueDate"), shown(rt::date(4, 20, 2026)));
    drv.answerDate(0);   // cancelled: the date stays
    f.press("?POPCALENDAR:2");
    EXPECT_EQ(f.text("?APIB:DueDate"), shown(rt::date(4, 20, 2026)));
    drv.answerDate(0);   // the invoice date's calendar cancelled: its terms are not applied again
    f.press("?POPCALENDAR");
    EXPECT_EQ(f.text("?APIB:DueDate"), shown(rt::date(4, 20, 2026)));
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

// The lines list keeps the user's column widths when the suite keeps window places.
TEST_F(TradeForm, TheLinesListKeepsTheUsersColumnWidths) {
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_TRUE(f.hidden("?RESETLIST")) << "window places are not kept";
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  PreserveWindowLocations = 1;
  int designed = 0, last = 0, lastDesigned = 0;
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_FALSE(f.hidden("?RESETLIST"));
    designed = f.browse("?LineList").columnWidth(3);
    f.browse("?LineList").setColumnWidth(3, designed + 30);
    last = int(f.browse("?LineList").columns().size());   // the last column's width is kept too
    lastDesigned = f.browse("?LineList").columnWidth(last);
    f.browse("?LineList").setColumnWidth(last, lastDesigned + 20);
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_EQ(f.browse("?LineList").columnWidth(3), designed + 30);
    EXPECT_EQ(f.browse("?LineList").columnWidth(last), lastDesigned + 20);
    std::string kept;   // the user's widths are kept as they show, one to a column in the list's order
    for (int c = 1; c <= last; ++c) kept += (c > 1 ? "," : "") + std::to_string(f.browse("?LineList").columnWidth(c));
    EXPECT_EQ(invoices::savedListFormat("UpdateAPInv"), kept);
    f.press("?RESETLIST");
    EXPECT_EQ(f.browse("?LineList").columnWidth(3), designed);
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  // widths kept for fewer columns than the list has: the columns beyond keep their own
  invoices::saveListFormat("UpdateAPInv", "30,40");
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_EQ(f.browse("?LineList").columnWidth(2), 40);
    EXPECT_EQ(f.browse("?LineList").columnWidth(3), designed);
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  PreserveWindowLocations = 0;
}

TEST_F(TradeForm, RemitToMoreInfoAndInsuranceWarnings) {
  ARShipToRecord other;
  other.VendorID = 7;
  other.RecordID = 40;
  other.Name = "Acme Lockbox";
  other.City = "Dover";
  put("ARShipTo", other);
  ARShipToRecord foreign = other;
  foreign.VendorID = 8;
  foreign.RecordID = 41;
  put("ARShipTo", foreign);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    drv.onOpen("Remit To Location", [&](ui::Screen& r) {
      EXPECT_EQ(r.text("?VendorName"), "Acme Supply");
      ASSERT_EQ(r.rows("?List").size(), 1u) << "only the vendor's own addresses";
      EXPECT_TRUE(r.disabled("?List"));
      r.press("?RemitType:O");
      r.select("?List", 1);
      r.press("?OK");
    });
    f.press("?REMITTO");
    drv.onOpen("Remit To Location", [&](ui::Screen& r) {
      EXPECT_FALSE(r.disabled("?List")) << "the chosen address is shown chosen";
      r.press("?RemitType:D");
      r.press("?Cancel");   // the choice is not taken
    });
    f.press("?REMITTO");
    drv.onOpen("Additional Vendor Information", [&](ui::Screen& m) {
      EXPECT_EQ(m.text("?VLine1"), "Acme Supply");
      m.press("?OK");
    });
    f.press("?VENDORINFO");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(storedInvoice(5).RemitTo, 40u);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    drv.onOpen("Remit To Location", [&](ui::Screen& r) {
      r.press("?RemitType:D");
      r.press("?OK");
    });
    f.press("?REMITTO");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(storedInvoice(5).RemitTo, 0u) << "the vendor's own address";
  // no vendor yet: there is no address to choose, the button opens nothing
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.press("?REMITTO");
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  const auto opened = drv.opened();
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "Remit To Location"), 3);
  // ... nor does More, and no envelope is printed
  const size_t openedBefore = drv.opened().size(), shownBefore = drv.shown().size();
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.press("?VENDORINFO");
    f.press("?ENVELOPE");
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  const auto openedSince = drv.opened();
  EXPECT_EQ(std::vector<std::string>(openedSince.begin() + long(openedBefore), openedSince.end()),
            std::vector<std::string>{"Adding a Trade Invoice in Batch (1) Weekly"});
  const auto shownSince = drv.shown();
  EXPECT_EQ(std::vector<std::string>(shownSince.begin() + long(shownBefore), shownSince.end()), std::vector<std::string>{});

  APVendorRecord v;
  v.VendorID = 9;
  v.VendorName = "Late Insurer";
  v.Active = 1;
  v.WarnInvoice = 1;
  v.LiabExpire = rt::today() - 3;
  put("APVendor", v);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    drv.answer(1);
    f.type("?ENTEREDVENDOR", "9");
    EXPECT_TRUE(showed("Expiration Warning!"));
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

// The remit-to window of an invoice opens on the invoice's address highlighted; OK takes the
// highlighted address of the vendor, or on the default choice the vendor's own; Cancel keeps the
// invoice's. Opened from an invoice viewed, it offers no changes: no OK, and Insert adds nothing;
// opened to change, Insert opens the address form.
TEST_F(TradeForm, TheRemitToWindowTakesTheHighlightedAddress) {
  change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ADM"; },
                         [](UserFileRecord& u) { u.ChangeVendors = 1; });   // the addresses may be changed
  // a vendor with no other address yet: Change and Delete have none to act on, Add opens the address form
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    drv.onOpen("Remit To Location", [&](ui::Screen& r) {
      r.press("?RemitType:O");
      const size_t opened = drv.opened().size();
      r.press("?Change");
      r.press("?Delete");
      EXPECT_EQ(drv.opened().size(), opened) << "no address form opened";
      drv.onOpen("Adding a Remit To Address", [](ui::Screen& a) { a.press("?Cancel"); });
      r.press("?Insert");
      EXPECT_EQ(drv.pendingHandlers(), 0) << "the address form opened";
      drv.answer(1);   // OK with no address chosen is refused
      r.press("?OK");
      EXPECT_TRUE(showed("Remit To Location"));
      ASSERT_TRUE(r.open());
      r.press("?Cancel");
    });
    f.press("?REMITTO");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  for (uint32_t id : {40u, 42u}) {
    ARShipToRecord a;
    a.VendorID = 7;
    a.RecordID = id;
    a.Name = id == 40 ? "Acme Lockbox" : "Acme West";
    put("ARShipTo", a);
  }
  const struct {
    uint32_t remitTo;   // the invoice's as it opens
    const char* radio;  // pressed in the window ("" none)
    int row;            // selected in the list (0 none)
    const char* update; // "?Insert" or "?Change" pressed next, the address form saved ("" none)
    const char* button;
    uint32_t saved;
  } cases[] = {
      {42, "", 0, "", "?OK", 42},
      {40, "", 0, "", "?OK", 40},
      {40, "", 2, "", "?OK", 42},
      {42, "?RemitType:D", 0, "", "?OK", 0},
      {0, "?RemitType:O", 1, "", "?OK", 40},
      {42, "", 1, "", "?Cancel", 42},
      // the address changed, or the one added, is highlighted when the form closes
      {40, "", 2, "?Change", "?OK", 42},
      {40, "", 0, "?Insert", "?OK", 43},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.remitTo) + " " + c.radio + " " + std::to_string(c.row) + " " + c.update + " " + c.button);
    change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; },
                         [&](APInvBRecord& i) { i.RemitTo = c.remitTo; });
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      drv.onOpen("Remit To Location", [&](ui::Screen& r) {
        EXPECT_FALSE(r.hidden("?OK"));
        if (*c.radio) r.press(c.radio);
        if (c.row) r.select("?List", c.row);
        if (std::string(c.update) == "?Change") {
          drv.onOpen("Changing a Remit To Address", [&](ui::Screen& a) {
            EXPECT_EQ(a.text("?ARS:Name"), "Acme West") << "the address highlighted";
            a.type("?ARS:Address1", "PO Box 7");
            a.press("?OK");
          });
        } else if (*c.update) {
          drv.onOpen("Adding a Remit To Address", [](ui::Screen& a) {
            a.type("?ARS:Name", "Acme North");
            a.type("?ARS:Address1", "PO Box 5");
            a.press("?OK");
          });
        }
        if (*c.update) {
          r.press(c.update);
          EXPECT_EQ(drv.pendingHandlers(), 0) << "the address form opened";
        }
        r.press(c.button);
      });
      f.press("?REMITTO");
      f.press("?OK");
    });
    openOn(5, ui::ChangeRecord);
    EXPECT_EQ(storedInvoice(5).RemitTo, c.saved);
  }
  drv.onOpen("View Record", [&](ui::Screen& f) {
    drv.onOpen("Remit To Location", [&](ui::Screen& r) {
      for (const char* b : {"?Insert", "?Change", "?Delete", "?OK"}) EXPECT_TRUE(r.hidden(b)) << b;
      r.key("?List", ui::InsertKey);   // no address window opens
      r.press("?Cancel");
    });
    f.press("?REMITTO");
    f.press("?Cancel");
  });
  openOn(5, ui::ViewRecord);
  // an address gone from the file since the list was read is not changed: no address form opens
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    drv.onOpen("Remit To Location", [&](ui::Screen& r) {
      change<ARShipToRecord>("ARShipTo", [](const ARShipToRecord& a) { return a.RecordID == 42; },
                             [](ARShipToRecord& a) { a.RecordID = 142; });
      r.select("?List", 2);
      const size_t opened = drv.opened().size();
      r.press("?Change");
      EXPECT_EQ(drv.opened().size(), opened) << "no address form opened";
      r.press("?Cancel");
    });
    f.press("?REMITTO");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  // opened to change, its Add opens the address form
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    drv.onOpen("Remit To Location", [&](ui::Screen& r) {
      drv.onOpen("Adding a Remit To Address", [](ui::Screen& a) { a.press("?Cancel"); });
      r.key("?List", ui::InsertKey);
      EXPECT_EQ(drv.pendingHandlers(), 0) << "the address form opened";
      r.press("?Cancel");
    });
    f.press("?REMITTO");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

// The hand check of an invoice never takes the number the check of a ledger check group of its
// account holds: typed, it is refused and cleared; the next available number steps over it.
TEST_F(TradeForm, AHandChecksNumberNeverTakesALedgerGroupsCheckNumber) {
  booksInPlaceOfSettings([](const SystemsRecord&, SystemsRecord&) {});
  change<GLMasterRecord>("GLMaster", [](const GLMasterRecord& g) { return g.Account.str() == "1010"; },
                         [](GLMasterRecord& g) { g.NextCheckNumber = 300; });
  twkap::setup::setSetupRight([](const std::string&) { return true; });
  db::Buffer<GLTransGroupRecord> group("GLTransGroup");
  group.CheckingAccount = "1010";
  group.CheckNo = "300";
  group.CheckDate = rt::today();
  group.PayeeName = "Astoria Water District";
  ASSERT_EQ(twkap::setup::saveLedgerGroup(group, true), "");
  twkap::setup::setSetupRight(nullptr);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.press("?PayHand");
    f.type("?APIB:CheckingAccount", "1010");
    drv.answer(1);   // "Check Number Already Used"
    f.type("?APIB:CheckNo", "300");
    EXPECT_TRUE(showed("Check Number Already Used"));
    EXPECT_NE(drv.shown().back().find("Check number 300 of account 1010 is the check of ledger check group " +
                                      std::to_string(group.RecordID)),
              std::string::npos)
        << drv.shown().back();
    EXPECT_EQ(f.text("?APIB:CheckNo"), "");
    drv.answer(1);   // "Assign Next Available Check Number?"
    f.press("?CALLLOOKUP:CHECKNO");
    EXPECT_EQ(f.text("?APIB:CheckNo"), "301");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

TEST_F(TradeForm, CheckNumbersOfAHandPaidInvoice) {
  // hand check 299 from account 1010, paying an invoice entered and posted, posted from payment selection
  booksInPlaceOfSettings([](const SystemsRecord&, SystemsRecord&) {});
  auto checking1010 = [](const GLMasterRecord& g) { return g.Account.str() == "1010"; };
  change<GLMasterRecord>("GLMaster", checking1010, [](GLMasterRecord& g) { g.NextCheckNumber = 300; });
  {
    twk_test::CompanyBuilder built;
    const uint32_t paid = built.enterAndPost(7, {10000});
    built.selectByHandCheck(paid, "299", rt::today(), "1010");
    built.postHandPayments();
    twk_test::CompanyBuilder::booksAgree("the hand check");
  }
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.press("?PayHand");
    f.type("?APIB:CheckingAccount", "1010");
    drv.answer(1);   // "Duplicate Check Number Warning": Yes, the number stays
    f.type("?APIB:CheckNo", "299");
    EXPECT_TRUE(showed("Duplicate Check Number Warning"));
    EXPECT_EQ(f.text("?APIB:CheckNo"), "299");
    f.type("?APIB:CheckNo", "305");
    drv.answer(2);   // "Duplicate Check Number Warning": No
    f.type("?APIB:CheckNo", "299");
    EXPECT_EQ(f.text("?APIB:CheckNo"), "");
    f.type("?APIB:CheckNo", "305");
    drv.answer(2);   // "Assign Next Available Check Number?": No, the number typed stays
    f.press("?CALLLOOKUP:CHECKNO");
    EXPECT_EQ(f.text("?APIB:CheckNo"), "305");
    drv.answer(1);   // "Assign Next Available Check Number?"
    f.press("?CALLLOOKUP:CHECKNO");
    EXPECT_EQ(f.text("?APIB:CheckNo"), "300");
    EXPECT_TRUE(f.hidden("?PRINTCHECK")) << "the user has no right to print instant checks";
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  instantChecksAllowed();
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_FALSE(f.hidden("?PRINTCHECK"));
    drv.answer(2);   // "Print Check?": No
    f.press("?PRINTCHECK");
    EXPECT_TRUE(showed("Print Check?"));
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(storedInvoice(5).CheckNo.str(), "300");
  EXPECT_EQ(all<APInvPmBRecord>("APInvPmB").size(), 1u);
  for (const auto& g : all<GLMasterRecord>("GLMaster"))
    if (checking1010(g)) {
      EXPECT_EQ(g.NextCheckNumber.value(), rt::Decimal(301));
    }
}

// Each pay type brings its own payment fields: a hand check the batch's checking account, a card
// payment a card account in place of the checking account, Open none at all.
TEST_F(TradeForm, PayTypesBringTheirOwnAccounts) {
  checkingAccount("1000", "Operating", 300, false);
  GLMasterRecord card;
  card.Account = "2100";
  card.Description = "Visa";
  card.Type = "V";
  put("GLMaster", card);
  change<APBatchRecord>("APBatch", [](const APBatchRecord& b) { return b.BatchID == 1; },
                        [](APBatchRecord& b) { b.CheckingAccount = "1000"; });
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.press("?PayHand");
    EXPECT_EQ(f.text("?APIB:CheckingAccount"), "1000");
    EXPECT_EQ(f.control("?APIB:CheckingAccount").promptText(), "Checking Acct");
    EXPECT_EQ(f.text("?APIB:PaidDate"), "3/02/2026") << "paid on the invoice date";
    f.type("?APIB:InvoiceDate", "3/05/2026");
    EXPECT_EQ(f.text("?APIB:PaidDate"), "3/05/2026") << "the paid date follows the invoice date";
    EXPECT_EQ(InvoiceMOD().LastInvoiceDate, rt::date(3, 5, 2026)) << "the next new invoice proposes it";
    f.press("?PayCard");
    EXPECT_EQ(f.control("?APIB:CheckingAccount").promptText(), "Card Acct");
    EXPECT_EQ(f.control("?APIB:CheckNo").promptText(), "Pay Type");
    EXPECT_EQ(f.text("?APIB:CheckingAccount"), "2100") << "the checking account is no card account";
    EXPECT_EQ(f.text("?APIB:CheckNo"), "Card");
    EXPECT_EQ(f.text("?LOC:AccountDesc"), "Visa");
    f.press("?PayOpen");
    EXPECT_EQ(f.text("?APIB:CheckingAccount"), "");
    EXPECT_EQ(f.text("?APIB:CheckNo"), "");
    EXPECT_EQ(f.text("?APIB:PaidDate"), "");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  const APInvBRecord i = storedInvoice(5);
  EXPECT_EQ(i.PrePaid, 0);
  EXPECT_EQ(rt::clip(i.CheckingAccount.str()), "");
  EXPECT_EQ(i.PaidDate, 0);
}

// The checking account's name shows whole beside its entry, the Print Check button on the row of the
// check number (it used to cut "Operating Checking" to "Operating Checl").
TEST_F(TradeForm, TheCheckingAccountsNameShowsWhole) {
  checkingAccount("1000", "Operating Checking", 300, false);
  change<APBatchRecord>("APBatch", [](const APBatchRecord& b) { return b.BatchID == 1; },
                        [](APBatchRecord& b) { b.CheckingAccount = "1000"; });
  instantChecksAllowed();   // the Print Check button shows
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.press("?PayHand");
    ASSERT_FALSE(f.hidden("?PRINTCHECK"));
    EXPECT_EQ(f.text("?LOC:AccountDesc"), "Operating Checking");
    for (const auto& p : f.problems())
      EXPECT_EQ(p.find("Operating Check"), std::string::npos) << p;
    // What the window draws: the name measured in its font fits the box of its control, and that
    // box lies clear of every other control of the rows around it (the Print Check button above all).
    EXPECT_TRUE(ui::showsWhole(f.control("?LOC:AccountDesc"), "Operating Checking")) << "the name is cut in its box";
    for (const char* other : {"?PRINTCHECK", "?CALLLOOKUP:3", "?APIB:CheckingAccount", "?APIB:CheckNo", "?CALLLOOKUP:CHECKNO"})
      EXPECT_FALSE(ui::overlap(f.control("?LOC:AccountDesc"), f.control(other))) << "the account's name lies under " << other;
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

// A vendor's default pay type is the invoice's when the vendor is chosen, with the fields and the
// account that pay type brings; a vendor without one makes a hand-paid invoice open again.
TEST_F(TradeForm, TheVendorsPayTypeBringsItsPaymentFields) {
  GLMasterRecord card;
  card.Account = "2100";
  card.Description = "Visa";
  card.Type = "V";
  put("GLMaster", card);
  APVendorRecord byCard = activeVendor(30, "Card Paid Co");
  byCard.DefaultPayType = 3;
  put("APVendor", byCard);
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; },
                         [](APVendorRecord& v) { v.DefaultPayType = 0; });
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "30");
    EXPECT_EQ(f.control("?APIB:PrePaid").value(), "2") << "paid by credit card";
    EXPECT_FALSE(f.hidden("?APIB:CheckingAccount"));
    EXPECT_EQ(f.text("?APIB:CheckNo"), "Card");
    EXPECT_EQ(f.text("?APIB:CheckingAccount"), "2100");
    EXPECT_EQ(f.text("?APIB:PaidDate"), "3/02/2026");
    f.type("?ENTEREDVENDOR", "7");
    EXPECT_TRUE(f.hidden("?APIB:CheckingAccount")) << "open again";
    EXPECT_EQ(f.text("?APIB:CheckNo"), "");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

// Print Check on an invoice with no number: No to "Missing Invoice Number" goes on to the check,
// which prints with the invoice stored as it is, the question not asked again on the way.
TEST_F(TradeForm, NoToTheMissingInvoiceNumberGoesOnToTheCheck) {
  checkingAccount("1010", "Operating", 300);
  SystemsRecord sys;
  sys.RecordID = 1;
  sys.CheckFormat = "9020";
  sys.AskInvoiceNumber = 1;
  put("Systems", sys);
  instantChecksAllowed();
  change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; }, [](APInvBRecord& i) { i.InvoiceNo = ""; });
  std::vector<std::string> printed;
  checks_test::StandInLayout standIn("PrintAP9020", [&](const checks::CheckLayoutCall& call) {
    for (const auto& r : call.run.PrintRecords) printed.push_back(r.CheckNumber.str() + " " + rt::Decimal(r.TotalNetAmount).toString());
    return checks_test::testLayout(call);
  });
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.press("?PayHand");
    f.type("?APIB:CheckingAccount", "1010");
    f.type("?APIB:CheckNo", "300");
    const size_t before = drv.shown().size();
    drv.answer(2);   // "Missing Invoice Number": No
    drv.answer(1);   // "Print Check?"
    drv.answer(1);   // one copy
    drv.onOpen("Switch to Check Stock!", [&](ui::Screen& p) { p.press("?Continue"); });
    drv.onOpen("Switch to Plain Paper!", [&](ui::Screen& p) { p.press("?Continue"); });
    drv.answer(1);   // "Remember Check Number?"
    f.press("?PRINTCHECK");
    std::vector<std::string> asked;
    for (size_t k = before; k < drv.shown().size(); ++k)
      if (drv.shown()[k].find("|Missing Invoice Number|") != std::string::npos) asked.push_back(drv.shown()[k]);
    EXPECT_EQ(asked.size(), 1u) << "asked once, by Print Check";
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  standIn.restore();   // later tests print through the real layout
  EXPECT_EQ(printed, (std::vector<std::string>{"300 300.00"}));
  EXPECT_EQ(storedInvoice(5).InstantChecksPrinted, 1);
  EXPECT_EQ(storedInvoice(5).InvoiceNo.str(), "");
}

// The instant check of a hand-paid invoice of a vendor that needs a co-payee and prints lien
// waivers: the co-payee chosen in "Assign Co-Payee" is named in the posting log, two copies print
// the stored invoice's check, the count rises by one, and the waiver of the check is made once and
// listed in the lien waivers window opened at "Print Lien Waiver?" (an earlier check's waiver on
// file goes to the previous runs).
TEST_F(TradeForm, AnInstantCheckWithACoPayeeAndALienWaiver) {
  instantChecksOn9020();
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; }, [](APVendorRecord& v) {
    v.CoPayeeRequired = 1;
    v.PrintLienWaiver = 1;
  });
  APVendorRecord lender;
  lender.VendorID = 9;
  lender.VendorName = "First Lenders";
  lender.Active = 1;
  put("APVendor", lender);
  for (uint32_t d = 1; d <= 3; ++d)   // the lines' one job becomes the invoice's
    change<APDetBRecord>("APDetB", [d](const APDetBRecord& l) { return l.DetailID == d; }, [](APDetBRecord& l) { l.JobID = "J100"; });
  {   // an earlier instant check's waiver: waiver 1
    APInvBRecord earlier;
    earlier.VendorID = 7;
    earlier.JobID = "J100";
    earlier.CheckNo = "250";
    earlier.PaidDate = rt::date(2, 1, 2026);
    earlier.ApprovedAmount = dec("125");
    std::string problem;
    ASSERT_TRUE(invoices::makeInstantCheckWaiver(earlier, problem)) << problem;
  }
  std::vector<std::string> printed;
  checks_test::StandInLayout standIn("PrintAP9020", [&](const checks::CheckLayoutCall& call) {
    for (const auto& r : call.run.PrintRecords) printed.push_back(r.CheckNumber.str() + " " + rt::Decimal(r.TotalNetAmount).toString());
    return checks_test::testLayout(call);
  });
  int paperPrompts = 0;
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.press("?PayHand");
    f.type("?APIB:CheckingAccount", "1010");
    f.type("?APIB:CheckNo", "300");
    f.type("?APIB:PaidDate", "3/2/26");
    drv.answer(1);   // "Print Check?"
    drv.answer(1);   // "Add Co-Payee?"
    drv.onOpen("Assign Co-Payee", [](ui::Screen& d) {
      d.type("?CoPayee", "9");
      EXPECT_EQ(d.text("?SelectedVendorName"), "First Lenders");
      d.press("?OK");
    });
    drv.answer(2);   // two copies
    drv.onOpen("Switch to Check Stock!", [&](ui::Screen& p) { ++paperPrompts, p.press("?Continue"); });
    drv.onOpen("Switch to Plain Paper!", [&](ui::Screen& p) { ++paperPrompts, p.press("?Continue"); });
    drv.answer(1);   // "Remember Check Number?"
    drv.answer(1);   // "Print Lien Waiver?"
    drv.onOpen("Print Lien Waiver Forms", [](ui::Screen& s) {
      const auto rows = s.rows("?List");
      ASSERT_EQ(rows.size(), 1u) << "the current run: this check's waiver";
      EXPECT_EQ(rt::clip(rt::left(rows[0][4])), "300.00");
      s.close();
    });
    f.press("?PRINTCHECK");
    EXPECT_TRUE(showed("Add Co-Payee?"));
    EXPECT_TRUE(showed("Print Lien Waiver?"));
    EXPECT_EQ(invoices::instantCheckCoPayee(), 9u);

    // a reprint cancelled at the copies prints nothing, makes no second waiver, and forgets the co-payee
    drv.answer(1);   // "Re-Print Check?"
    drv.answer(2);   // "Add Co-Payee?": No
    drv.answer(5);   // Cancel
    f.press("?PRINTCHECK");
    EXPECT_TRUE(showed("Re-Print Check?"));
    EXPECT_EQ(invoices::instantCheckCoPayee(), 0u);
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  standIn.restore();   // later tests print through the real layout
  EXPECT_EQ(printed, (std::vector<std::string>{"300 300.00", "300 300.00"}));
  EXPECT_EQ(paperPrompts, 2) << "the copies print between one check-stock and one plain-paper prompt";
  EXPECT_EQ(storedInvoice(5).InstantChecksPrinted, 1);
  EXPECT_EQ(all<GLMasterRecord>("GLMaster").front().NextCheckNumber.value(), rt::Decimal(301));
  const auto log = all<PostLogRecord>("PostLog");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Text.str().rfind("InstantCheck(AP)  Amt: $300.00  Payee: (7)Acme Supply AND (9)First Lenders  Check#: 300  "
                                    "Date: 03/02/26  Account: 1010", 0),
            0u)
      << log[0].Text.str();
  const auto waivers = all<APLienRecord>("APLien");
  ASSERT_EQ(waivers.size(), 2u);
  EXPECT_EQ(waivers[0].CurrentRun, 0) << "the earlier check's waiver";
  EXPECT_EQ(waivers[1].CheckNumber.str(), "300");
  EXPECT_EQ(waivers[1].JobID.str(), "J100");
  EXPECT_EQ(rt::Decimal(waivers[1].Amount), dec("300"));
  EXPECT_EQ(waivers[1].CurrentRun, 1);
}

// An alignment check the printing refuses says why, between its two paper prompts; the invoice is
// not stored or counted.
TEST_F(TradeForm, AnAlignmentCheckThePrintingRefusesSaysWhy) {
  instantChecksOn9020();
  checks_test::StandInLayout standIn("PrintAP9020", [](const checks::CheckLayoutCall&) {
    checks::CheckLayoutResult refused;
    refused.problem = "The printer is out of check stock.";
    return refused;
  });
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.press("?PayHand");
    f.type("?APIB:CheckingAccount", "1010");
    f.type("?APIB:CheckNo", "300");
    drv.answer(1);   // "Print Check?"
    drv.answer(4);   // "&Alignment"
    drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?Continue"); });
    drv.onOpen("Switch to Plain Paper?", [](ui::Screen& p) { p.press("?Continue"); });
    drv.answer(1);   // the printing's refusal
    f.press("?PRINTCHECK");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  standIn.restore();   // later tests print through the real layout
  EXPECT_EQ(drv.shown().empty() ? std::string() : drv.shown().back(), "message|Print Check?|The printer is out of check stock.");
  EXPECT_EQ(storedInvoice(5).InstantChecksPrinted, 0);
}

// The lien waiver of an instant check: made and offered for printing; not made again for a check
// that has one (nothing said); and, when the store refuses it, the refusal told, the check printed
// and counted all the same, and no waiver offered.
TEST_F(TradeForm, TheLienWaiverOfAnInstantCheckIsMadeOnceAndARefusalIsTold) {
  if (db::Database::current()->isServer()) GTEST_SKIP() << "the refusal is made with a trigger in the company file";
  instantChecksOn9020();
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; }, [](APVendorRecord& v) { v.PrintLienWaiver = 1; });
  for (uint32_t d = 1; d <= 3; ++d)   // the lines' one job becomes the invoice's
    change<APDetBRecord>("APDetB", [d](const APDetBRecord& l) { return l.DetailID == d; }, [](APDetBRecord& l) { l.JobID = "J100"; });
  checks_test::StandInLayout standIn("PrintAP9020", [](const checks::CheckLayoutCall& call) { return checks_test::testLayout(call); });
  // the store's own library, to make a trigger in the company file
  const auto open = reinterpret_cast<decltype(&sqlite3_open)>(::dlsym(RTLD_DEFAULT, "sqlite3_open"));
  const auto exec = reinterpret_cast<decltype(&sqlite3_exec)>(::dlsym(RTLD_DEFAULT, "sqlite3_exec"));
  const auto close = reinterpret_cast<decltype(&sqlite3_close)>(::dlsym(RTLD_DEFAULT, "sqlite3_close"));
  ASSERT_TRUE(open && exec && close);
  auto sql = [&](const char* statement) {
    sqlite3* h = nullptr;
    ASSERT_EQ(open(path().c_str(), &h), SQLITE_OK);
    EXPECT_EQ(exec(h, statement, nullptr, nullptr, nullptr), SQLITE_OK) << statement;
    close(h);
  };
  const struct Case {
    const char* name;
    const char* check;
    bool madeBefore;       // the vendor's waiver of this check is on file already
    bool refused;          // the store refuses a new waiver
    bool offered;          // "Print Lien Waiver?" asked
    size_t waiversAfter;   // the vendor's waivers of this check
  } cases[] = {
      {"a new check's waiver", "300", false, false, true, 1},
      {"a check that has its waiver", "301", true, false, false, 1},
      {"a waiver the store refuses", "302", false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.madeBefore) {
      APInvBRecord earlier;
      earlier.VendorID = 7;
      earlier.JobID = "J100";
      earlier.CheckNo = c.check;
      earlier.PaidDate = rt::date(2, 1, 2026);
      earlier.ApprovedAmount = dec("300");
      std::string problem;
      ASSERT_TRUE(invoices::makeInstantCheckWaiver(earlier, problem)) << problem;
    }
    if (c.refused) sql("CREATE TRIGGER refuse BEFORE INSERT ON APLien BEGIN SELECT RAISE(ABORT, 'refused'); END");
    change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; }, [](APInvBRecord& i) { i.InstantChecksPrinted = 0; });
    const size_t shownBefore = drv.shown().size();
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      f.press("?PayHand");
      f.type("?APIB:CheckingAccount", "1010");
      f.type("?APIB:CheckNo", c.check);
      f.type("?APIB:PaidDate", "3/2/26");
      drv.answer(1);   // "Print Check?"
      drv.answer(1);   // one copy
      drv.onOpen("Switch to Check Stock!", [](ui::Screen& p) { p.press("?Continue"); });
      drv.onOpen("Switch to Plain Paper!", [](ui::Screen& p) { p.press("?Continue"); });
      drv.answer(2);   // "Remember Check Number?": No
      if (c.offered) drv.answer(2);   // "Print Lien Waiver?": not now
      if (c.refused) drv.answer(1);   // the refusal told
      f.press("?PRINTCHECK");
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
    if (c.refused) sql("DROP TRIGGER refuse");
    std::vector<std::string> said;
    for (size_t k = shownBefore; k < drv.shown().size(); ++k)
      if (drv.shown()[k].rfind("message|", 0) == 0) said.push_back(drv.shown()[k]);
    ASSERT_GE(said.size(), 2u) << ::testing::PrintToString(said);   // "Print Check?" and the copies
    said.erase(said.begin(), said.begin() + 2);
    std::vector<std::string> expected = {"Remember Check Number?"};
    if (c.offered) expected.push_back("Print Lien Waiver?");
    if (c.refused) expected.push_back(" Inserting APLien");
    ASSERT_EQ(said.size(), expected.size()) << ::testing::PrintToString(said);
    for (size_t k = 0; k < said.size(); ++k) EXPECT_NE(said[k].find(expected[k]), std::string::npos) << said[k];
    EXPECT_EQ(storedInvoice(5).InstantChecksPrinted, 1) << "the check printed and counted";
    size_t waivers = 0;
    for (const auto& w : all<APLienRecord>("APLien")) waivers += w.VendorID == 7 && w.CheckNumber.str() == c.check;
    EXPECT_EQ(waivers, c.waiversAfter);
  }
  standIn.restore();   // later tests print through the real layout
}

// The default job: by number, by part of its name, or from the job list; closed and inactive jobs
// are refused or asked about, and the job's important notes pop up.
TEST_F(TradeForm, AJobNotOnFileOpensTheJobList) {
  JobIDLen = 4;   // job numbers are filled with '0' to this length
  JCHeaderRecord j;
  j.JobID = "J100";
  j.JobName = "School Gym";
  j.Active = 1;
  put("JCHeader", j);
  j.JobID = "J200";
  j.JobName = "Old Mill";
  j.Closed = 1;
  put("JCHeader", j);
  j.JobID = "J300";
  j.JobName = "Harbour Wall";
  j.Closed = 0;
  j.Active = 0;
  put("JCHeader", j);
  NotesRecord n;
  n.RecordID = 1;
  n.JobID = "J100";
  n.RemindType = 1;
  n.Heading = "Retainage";
  n.Note = "Ten percent held to completion";
  put("Notes", n);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    drv.answer(1);   // the important note
    f.type("?APIB:JobID", "gym");   // part of a name: the one job that holds it
    EXPECT_EQ(f.text("?APIB:JobID"), "J100");
    EXPECT_TRUE(showed("Important Job Note"));
    drv.answer(1);   // "Job is Closed"
    f.type("?APIB:JobID", "mill");
    EXPECT_TRUE(showed("Job is Closed"));
    EXPECT_EQ(f.text("?APIB:JobID"), "");
    drv.answer(2);   // "Assign to Inactive Job?": No
    f.type("?APIB:JobID", "J300");
    EXPECT_EQ(f.text("?APIB:JobID"), "");
    drv.answer(1);   // Yes
    f.type("?APIB:JobID", "J300");
    EXPECT_EQ(f.text("?APIB:JobID"), "J300");
    EXPECT_EQ(f.text("?LOC:JobName"), "Harbour Wall");
    drv.onOpen("Select a Job", [&](ui::Screen& l) {
      ASSERT_EQ(l.rows("?Browse:1").size(), 3u);
      l.select("?Browse:1", 1);
      l.press("?Select");
    });
    drv.answer(1);   // the important note again
    f.type("?APIB:JobID", "NOPE");
    EXPECT_EQ(f.text("?APIB:JobID"), "J100");
    EXPECT_EQ(f.text("?LOC:JobName"), "School Gym");
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  JobIDLen = 10;
}

// The batch a new invoice is entered in is the one it is saved in: deleted at another station after
// the form opened and another batch given its number, OK is refused, naming the batch, and nothing
// is saved in the newcomer.
TEST_F(TradeForm, OkRefusesABatchGivenAgainSinceTheFormOpened) {
  account("6100", "Repairs");
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    f.type("?ENTEREDVENDOR", "7");
    f.type("?APIB:InvoiceNo", "T-B");
    f.choose("?Sheet", 2);
    drv.onOpen("Adding Invoice Detail", [](ui::Screen& l) {
      l.choose("?APDB:DetailType", "G/L Account");
      l.type("?APDB:ControlAccount", "6100");
      l.type("?APDB:Amount", "50.00");
      l.press("?OK");
    });
    f.key("", ui::InsertKey);
    ASSERT_EQ(f.rows("?LineList").size(), 1u);
    // another station: batch 1 deleted with its invoices ("&Batch"), a new batch given its number
    Script other;
    other.answers = {2};
    bool gone = false;
    invoices::deleteBatch(other, 1, &gone);
    ASSERT_TRUE(gone);
    APBatchRecord newcomer;
    invoices::primeBatch(newcomer, false);
    newcomer.BatchID = 1;
    newcomer.Description = "Another station's";
    ASSERT_TRUE(invoices::saveBatch(other, newcomer, true, false));
    const size_t shownBefore = drv.shown().size();
    drv.answer(1);
    f.press("?OK");
    std::string told;
    for (size_t i = shownBefore; i < drv.shown().size(); ++i) told += drv.shown()[i];
    EXPECT_NE(told.find("Batch 1 is not the batch chosen here"), std::string::npos) << told;
    ASSERT_TRUE(f.open()) << "the form stays open with what was typed";
    EXPECT_EQ(f.text("?APIB:InvoiceNo"), "T-B");
    drv.answer(1);
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  EXPECT_TRUE(all<APInvBRecord>("APInvB").empty()) << "nothing was saved in the newcomer";
}

// An invoice billing a purchase order, entered from the batch list: the order's lines as the PO
// Reconciliation tab lists them (text lines left out, the item before the description, what is not
// yet received less what another unposted invoice reconciles, green bars, sorted by description),
// the training video, and the question before switching to another order, asked before the order
// list opens; an order with an inventory line offers no "Mark as Fully Received".
TEST_F(TradeForm, ThePurchaseOrderTabListsTheOrdersLinesAndAsksBeforeSwitching) {
  GLO.ListBoxGreenBar = 0x00E0FFE0;
  auto orderLine = [](uint32_t po, uint32_t id, const char* item, const char* description, const char* type, int ordered,
                      int invoiced, bool text = false) {
    PODetailRecord d;
    d.POID = po;
    d.DetailID = id;
    d.SequenceNo = id;
    d.ItemID = item;
    d.Description = description;
    d.DetailType = type;
    d.JobID = "J1";
    d.QtyOrdered = rt::Decimal(ordered);
    d.QtyInvoiced = rt::Decimal(invoiced);
    d.UnitPrice = 2.5;
    d.TextFlag = text ? 1 : 0;
    put("PODetail", d);
  };
  for (auto [id, number] : {std::pair{77u, "1001"}, std::pair{78u, "1002"}}) {
    POMasterRecord po;
    po.POID = id;
    po.PONumber = number;
    po.VendorID = 7;
    put("POMaster", po);
  }
  orderLine(77, 501, "AA", "washers", "Job", 10, 3);
  orderLine(77, 502, "", "Deliver to the north gate", "", 0, 0, true);
  orderLine(77, 503, "", "Gravel", "Job", 4, 0);
  orderLine(78, 601, "BOLT", "Anchor bolts", "Inventory", 5, 0);
  // another invoice still in a batch reconciles 2 of the washers
  auto other = invoice(6, 1, rt::date(3, 2, 2026), 7);
  other.POID = 77;
  other.PurchaseOrderID = "1001";
  put("APInvB", other);
  PORecRecord r;
  r.RecordID = 1;
  r.DetailID = 501;
  r.InvoiceID = 6;
  r.RecType = "I";
  r.QtyReconciled = rt::Decimal(2);
  put("PORec", r);
  // the 3 invoiced were reconciled by invoice 90, posted since: counted in the quantity invoiced only
  r.RecordID = 2;
  r.InvoiceID = 90;
  r.QtyReconciled = rt::Decimal(3);
  put("PORec", r);
  std::filesystem::create_directories(std::filesystem::path(DataPath.str()) / "Training");
  std::ofstream(std::filesystem::path(DataPath.str()) / "Training" / "PORec.mp4") << "video";

  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv.onOpen("Invoice Type", [&](ui::Screen& t) {
      t.press("?Trade");
      drv.answer(1);   // "Purchase Order?": Yes
    });
    drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
      EXPECT_FALSE(f.hidden("?TRAINING")) << "the training video of PO reconciliation";
      // OK before an order is chosen opens no order list: the invoice, without a vendor, stays
      const std::size_t windows = drv.opened().size();
      f.press("?OK");
      EXPECT_EQ(drv.opened().size(), windows) << "OK opens no purchase order list";
      ASSERT_TRUE(f.open());
      EXPECT_EQ(f.text("?APIB:PurchaseOrderID"), "");
      // a number no order has opens the order list; closed, the number is given up
      bool listed = false;
      drv.onOpen("Purchase Orders", [&listed](ui::Screen& l) {
        listed = true;
        l.close();
      });
      f.type("?APIB:PurchaseOrderID", "Q-17");
      EXPECT_TRUE(listed) << "the order list opens for a number no order has";
      EXPECT_EQ(f.text("?APIB:PurchaseOrderID"), "");
      drv.answer(1);   // "Reconcile Purchase Order?": another invoice reconciles it; Yes
      f.type("?APIB:PurchaseOrderID", "1001");
      EXPECT_TRUE(showed("Reconcile Purchase Order?"));
      ASSERT_EQ(f.rows("?POList").size(), 2u) << "the text line is not listed";
      const ui::Browse& b = f.browse("?POList");
      std::vector<std::string> heads;
      for (int c = 1; c <= 6; ++c) heads.push_back(b.headerText(c));
      EXPECT_EQ(heads, (std::vector<std::string>{"Description", "Not Rec'd", "This Inv.", "Unit Cost", "Ext. Cost", "Tax & Shipping"}));
      EXPECT_EQ(f.cell("?POList", 1, 1), "(AA) washers");
      EXPECT_EQ(f.cell("?POList", 1, 2), "5.0000") << "10 ordered, 3 invoiced, 2 on the other unposted invoice";
      EXPECT_EQ(f.cell("?POList", 1, 4), "2.500");
      EXPECT_EQ(b.rows()[0].cells[0].bg, GLO.ListBoxGreenBar) << "green bars";
      EXPECT_EQ(b.rows()[1].cells[0].bg, ui::NoColor);
      EXPECT_FALSE(f.hidden("?MARK100PERCENT"));
      f.header("?POList", 1);
      EXPECT_EQ(f.cell("?POList", 1, 1), "Gravel") << "sorted by the description, not the item before it";
      f.press("?TRAINING");
      ASSERT_EQ(drv.openedDocuments().size(), 1u);
      EXPECT_NE(drv.openedDocuments()[0].find("PORec.mp4"), std::string::npos);
      EXPECT_EQ(f.browse("?ImageList").headerText(1), "Description");
      EXPECT_EQ(f.browse("?NoteList").headerText(3), "Heading");

      // a typed number is asked about once it is found; No keeps the order
      drv.answer(2);   // "Switch to Different Purchase Order?": No
      f.type("?APIB:PurchaseOrderID", "1002");
      EXPECT_TRUE(showed("Switch to Different Purchase Order?"));
      EXPECT_EQ(f.text("?APIB:PurchaseOrderID"), "1001");
      // the lookup asks before its list opens; No opens nothing
      drv.answer(2);   // "Switch to Different PO?": No
      f.press("?CALLLOOKUP:4");
      EXPECT_TRUE(showed("Switch to Different PO?"));
      drv.answer(1);   // Yes: the list opens
      drv.onOpen("Purchase Orders", [&](ui::Screen& l) {
        l.select("?Browse:1", 2);
        l.press("?Select");
      });
      f.press("?CALLLOOKUP:4");
      EXPECT_EQ(f.text("?APIB:PurchaseOrderID"), "1002");
      // the number of the order held, typed again, asks nothing
      const std::size_t asked = drv.shown().size();
      f.type("?APIB:PurchaseOrderID", "1002");
      EXPECT_EQ(drv.shown().size(), asked) << "no switch is asked to the order held";
      EXPECT_TRUE(f.hidden("?MARK100PERCENT")) << "an order with an inventory line is reconciled line by line";
      // no line of the order is billed yet: a sales tax typed has no line to go to
      drv.answer(1);
      f.type("?APIB:Tax", "10");
      bool told = false;
      for (const auto& m : drv.shown())
        told = told || m.find("No Taxable Line Items|No Taxable Line Items Exist,|Tax will be reset to 0.") != std::string::npos;
      EXPECT_TRUE(told) << "the purchase-order lines' own text";
      f.press("?Cancel");
    });
    s.press("?INSERT");
    s.close();
  });
  BrowseAPBatch();
  // a saved invoice billing the order with the inventory line opens without the button too
  auto saved = invoice(8, 1, rt::date(3, 2, 2026), 7);
  saved.POID = 78;
  saved.PurchaseOrderID = "1002";
  put("APInvB", saved);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_TRUE(f.hidden("?MARK100PERCENT"));
    EXPECT_FALSE(f.hidden("?TRAINING"));
    f.press("?Cancel");
  });
  openOn(8, ui::ChangeRecord);

  // entered without its order, an invoice keeps a PO number typed as a reference only: an open order
  // of that number is said beside it, with how its lines are billed
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv.onOpen("Invoice Type", [&](ui::Screen& t) {
      t.press("?Trade");
      drv.answer(2);   // "Purchase Order?": No
    });
    drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
      f.type("?APIB:PurchaseOrderID", "1001");
      EXPECT_EQ(f.note("?APIB:PurchaseOrderID"),
                "PO 1001 is kept as a reference only: its lines are billed by Add, answering Yes to the purchase order question.");
      EXPECT_TRUE(f.hidden("?POTAB"));
      f.type("?APIB:PurchaseOrderID", "Q-17");
      EXPECT_EQ(f.note("?APIB:PurchaseOrderID"), "") << "no order of that number";
      f.press("?Cancel");
    });
    s.press("?INSERT");
    s.close();
  });
  BrowseAPBatch();
  // viewed, an invoice's order is neither switched, listed nor reconciled
  drv.onOpen("View Record", [&](ui::Screen& f) {
    const std::size_t told = drv.shown().size(), windows = drv.opened().size();
    f.press("?CALLLOOKUP:4");
    f.select("?POList", 1);
    f.press("?ChangePOLine");
    EXPECT_EQ(drv.shown().size(), told) << "nothing is asked";
    EXPECT_EQ(drv.opened().size(), windows) << "nothing opens";
    f.press("?Cancel");
  });
  openOn(8, ui::ViewRecord);
}

// The lines list shows each line's cost distribution, amount, tax with shipping and total; in
// Canada the distribution and the amount only.
// In Canada the tax button takes GST from the lines taxed by both taxes or GST only and PST from
// those taxed by both or PST only; a GST amount typed over it goes into the totals and its rate.
TEST_F(TradeForm, InCanadaGSTAndPSTComeFromTheirOwnLines) {
  canadianCompanyWithVendorInBC();
  const std::pair<const char*, uint8_t> lines[] = {{"100", 1}, {"50", 2}, {"30", 3}, {"20", 0}};
  for (uint32_t d = 1; d <= 4; ++d) {
    if (d == 4) put("APDetB", line(4, 5));
    change<APDetBRecord>("APDetB", [d](const APDetBRecord& l) { return l.DetailID == d; }, [&](APDetBRecord& l) {
      l.Amount = dec(lines[d - 1].first);
      l.TotalAmount = dec(lines[d - 1].first);
      l.Taxable = lines[d - 1].second;
    });
  }
  change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; }, [](APInvBRecord& i) {
    i.PreTaxAmount = dec("200");
    i.ApprovedAmount = dec("200");
    i.PSTProvince = "BC";
  });
  twk_test::setCompanyModes(true);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?APIB:PSTProvince"), "BC");
    EXPECT_EQ(f.control("?CALCTAX").tip(), "Calculate GST at 5.000%\nand PST at 7.000%");
    f.press("?CALCTAX");
    EXPECT_EQ(f.text("?APIB:VATaxAmount"), "7.50");
    EXPECT_EQ(f.text("?APIB:PSTAmount"), "9.10");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "216.60");
    EXPECT_EQ(f.text("?INVOICETOTAL"), "216.60");
    f.post(ui::Event::GainFocus);
    const ui::Control* focused = f.manager().win.focused();
    EXPECT_EQ(focused ? focused->equate() : "", "?APIB:PSTAmount");
    f.type("?APIB:VATaxAmount", "10.00");
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "219.10");
    EXPECT_EQ(f.text("?INVOICETOTAL"), "219.10");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  twk_test::setCompanyModes(false);
  const APInvBRecord i = storedInvoice(5);
  EXPECT_EQ(i.VATaxAmount.value(), dec("10"));
  EXPECT_EQ(i.PSTAmount.value(), dec("9.10"));
  EXPECT_EQ(i.ApprovedAmount.value(), dec("219.10"));
  EXPECT_DOUBLE_EQ(i.VATaxRate, 5.0);
  rt::Decimal pst;
  for (const auto& l : all<APDetBRecord>("APDetB")) pst += l.PSTAmount.value();
  EXPECT_EQ(pst, dec("9.10")) << "the PST is spread over its lines";
}

// The vendor's state becomes the invoice's PST province only where the invoice has none: an invoice
// stored with its own province keeps it through opening, the vendor chosen again and OK, and its
// tax button charges that province's PST.
TEST_F(TradeForm, TheVendorsStateFillsOnlyABlankPSTProvince) {
  canadianCompanyWithVendorInBC();
  const struct {
    const char* stored;
    bool chooseAgain;   // the vendor typed again over itself
    const char* kept;
    const char* tip;
  } cases[] = {
      {"ON", false, "ON", "Calculate GST at 5.000%\nand PST at 8.000%"},
      {"ON", true, "ON", "Calculate GST at 5.000%\nand PST at 8.000%"},
      {"", true, "BC", "Calculate GST at 5.000%\nand PST at 7.000%"},
  };
  twk_test::setCompanyModes(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + (c.chooseAgain ? ", the vendor chosen again" : ""));
    change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; },
                         [&](APInvBRecord& i) { i.PSTProvince = c.stored; });
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?APIB:PSTProvince"), c.chooseAgain ? c.stored : c.kept);
      if (c.chooseAgain) f.type("?ENTEREDVENDOR", f.text("?ENTEREDVENDOR"));
      EXPECT_EQ(f.text("?APIB:PSTProvince"), c.kept);
      EXPECT_EQ(f.control("?CALCTAX").tip(), c.tip);
      f.press("?OK");
    });
    openOn(5, ui::ChangeRecord);
    EXPECT_EQ(storedInvoice(5).PSTProvince.str(), c.kept);
  }
  twk_test::setCompanyModes(false);
}

// A PST province typed: one on file shows its percent; one not on file is told and the percent
// stays that of the province before; cleared, no percent shows and nothing is told.
TEST_F(TradeForm, APSTProvinceTypedShowsItsPercent) {
  canadianCompanyWithVendorInBC();
  change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; },
                       [](APInvBRecord& i) { i.PSTProvince = "BC"; });
  const struct {
    const char* typed;
    bool told;            // "... is not a province code."
    const char* percent;  // shown beside the province
  } cases[] = {
      {"ON", false, "  8.000%"},
      {"XX", true, "  7.000%"},
      {"", false, ""},
  };
  twk_test::setCompanyModes(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?PSTPROVINCEPERCENT"), "  7.000%");
      const size_t before = drv.shown().size();
      if (c.told) drv.answer(1);
      f.type("?APIB:PSTProvince", c.typed);
      const auto shown = drv.shown();
      bool told = false;
      for (size_t k = before; k < shown.size(); ++k) told = told || shown[k].find("is not a province code") != std::string::npos;
      EXPECT_EQ(told, c.told);
      EXPECT_EQ(f.text("?PSTPROVINCEPERCENT"), c.percent);
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
  }
  twk_test::setCompanyModes(false);
}

// A PST province not on file, told as it is typed, stops OK with the same words and the invoice keeps
// the province it had; mended, OK saves it.
TEST_F(TradeForm, APSTProvinceNotOnFileStopsOK) {
  canadianCompanyWithVendorInBC();
  change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; },
                       [](APInvBRecord& i) { i.PSTProvince = "BC"; });
  twk_test::setCompanyModes(true);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    drv.answer(1);
    f.type("?APIB:PSTProvince", "XX");
    drv.answer(1);
    f.press("?OK");
    EXPECT_EQ(drv.shown().back(), "message|Missing Information|\"XX\" is not a province code.");
    EXPECT_EQ(storedInvoice(5).PSTProvince.str(), "BC") << "nothing saved";
    f.type("?APIB:PSTProvince", "ON");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  twk_test::setCompanyModes(false);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(storedInvoice(5).PSTProvince.str(), "ON");
}

TEST_F(TradeForm, TheLinesListAndItsColumnsInCanada) {
  change<APDetBRecord>("APDetB", [](const APDetBRecord& l) { return l.DetailID == 1; }, [](APDetBRecord& l) {
    l.AccountDisplay = "Job: J1 0100M";
    l.TaxAmount = rt::Decimal(5);
    l.FreightAmount = rt::Decimal(2);
    l.TotalAmount = rt::Decimal(107);
  });
  for (const char* country : {"", "Canada"}) {
    twk_test::setCompanyModes(std::string(country) == "Canada");
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      const ui::Browse& b = f.browse("?LineList");
      EXPECT_EQ(b.headerText(1), "Cost Distribution");
      EXPECT_EQ(f.cell("?LineList", 1, 1), "Job: J1 0100M");
      EXPECT_EQ(f.cell("?LineList", 1, 3), "7.00") << "tax and shipping";
      EXPECT_EQ(f.cell("?LineList", 1, 4), "107.00");
      if (std::string(country) == "Canada") {
        EXPECT_EQ(b.columnWidth(1), 210);
        EXPECT_EQ(b.columnWidth(3), 0);
        EXPECT_EQ(b.columnWidth(4), 0);
      } else {
        EXPECT_GT(b.columnWidth(3), 0);
      }
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
  }
  twk_test::setCompanyModes(false);
}

// Print Check refuses an invoice without lines without a beep, and one of no amount with one.
TEST_F(TradeForm, OnlyTheZeroAmountRefusalOfPrintCheckBeeps) {
  checkingAccount("1010", "Operating", 300);
  instantChecksAllowed();
  GLO.AudibleBeeps = 1;
  struct Case {
    uint32_t invoice;   // 0: a new invoice of vendor 7, without lines
    const char* disputed;
    const char* refusal;
    int beeps;
  };
  for (const Case& c : {Case{0, "", "No Line Items Entered", 0}, Case{5, "-300", "No Amount Entered", 1}}) {
    drv.beeps = 0;
    drv.onOpen(c.invoice ? "Changing a Trade Invoice" : "Adding a Trade Invoice", [&](ui::Screen& f) {
      if (!c.invoice) f.type("?ENTEREDVENDOR", "7");
      f.press("?PayHand");
      f.type("?APIB:CheckingAccount", "1010");
      f.type("?APIB:CheckNo", "300");
      if (*c.disputed) f.type("?APIB:NotApproved", c.disputed);
      drv.answer(1);
      f.press("?PRINTCHECK");
      EXPECT_TRUE(showed(c.refusal));
      EXPECT_EQ(drv.beeps, c.beeps) << c.refusal;
      f.press("?Cancel");
    });
    openOn(c.invoice, c.invoice ? ui::ChangeRecord : ui::InsertRecord);
  }
  GLO.AudibleBeeps = 0;
}

// Print Check on an invoice without a number asks for one when the company asks: Yes goes to the
// number, "Don't Ask" stops the question for good and goes on to the check number.
TEST_F(TradeForm, PrintCheckAsksForAMissingInvoiceNumber) {
  SystemsRecord sys;
  sys.RecordID = 1;
  sys.AskInvoiceNumber = 1;
  put("Systems", sys);
  instantChecksAllowed();
  change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; }, [](APInvBRecord& i) { i.InvoiceNo = ""; });
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    auto focusedOn = [&](const char* eq) { return f.manager().win.focused() == &f.control(eq); };
    f.press("?PayHand");
    drv.answer(1);   // "Missing Invoice Number": Yes
    f.press("?PRINTCHECK");
    EXPECT_TRUE(showed("Missing Invoice Number"));
    EXPECT_TRUE(focusedOn("?APIB:InvoiceNo"));
    drv.answer(3);   // "&Don't Ask": no number, and the check number is asked for next
    f.press("?PRINTCHECK");
    EXPECT_TRUE(focusedOn("?APIB:CheckNo")) << "the blank check number is the next thing to fill";
    const std::size_t asked = drv.shown().size();
    f.press("?PRINTCHECK");
    EXPECT_EQ(drv.shown().size(), asked) << "asked no more";
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
  bool text = false;
  for (const auto& m : drv.shown()) text = text || m.find("No invoice number has been entered.  Do you wish to enter one?") != std::string::npos;
  EXPECT_TRUE(text);
  EXPECT_EQ(all<SystemsRecord>("Systems").front().AskInvoiceNumber, 0) << "Don't Ask is kept by the company";
}

// The vendor group shows the vendor's phone, fax and contact under their prompts, and its number
// entry shows a whole vendor number.
TEST_F(TradeForm, TheVendorGroupShowsPhoneFaxAndContact) {
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; }, [](APVendorRecord& v) {
    v.Phone = "(802) 555-0142";
    v.Fax = "(802) 555-0143";
    v.Contact = "Pat O'Neil";
  });
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    const std::vector<std::pair<const char*, const char*>> shown{
        {"?VPROMPT1", "Phone:"}, {"?VLINE1", "(802) 555-0142"}, {"?VPROMPT2", "Fax:"},
        {"?VLINE2", "(802) 555-0143"}, {"?VPROMPT3", "Contact:"}, {"?VLINE3", "Pat O'Neil"}};
    for (const auto& [eq, text] : shown) {
      EXPECT_EQ(f.text(eq), text) << eq;
      EXPECT_FALSE(f.hidden(eq)) << eq;
    }
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "7");
    EXPECT_TRUE(ui::showsWhole(f.control("?ENTEREDVENDOR"), "99999999")) << "an eight-digit vendor number fits";
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

TEST_F(TradeForm, AnInvoiceBillingAPurchaseOrder) {
  orderOfTwoParts();
  InvoiceMOD().ReconcilePO = 1;
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_TRUE(f.disabled("?ENTEREDVENDOR")) << "the vendor comes from the order";
    EXPECT_TRUE(f.disabled("?LOCALVENDORNAME")) << "nor is it picked from the vendor-name list";
    f.type("?APIB:PurchaseOrderID", "1001");
    EXPECT_EQ(f.text("?ENTEREDVENDOR"), "7");
    EXPECT_TRUE(f.disabled("?LOCALVENDORNAME"));
    ASSERT_EQ(f.rows("?POList").size(), 2u);
    f.check("?MARK100PERCENT", true);
    EXPECT_EQ(f.cell("?POList", 2, 3), "4.0000");
    EXPECT_EQ(f.text("?INVOICETOTAL"), "200.00");
    f.type("?APIB:InvoiceNo", "PO-INV");
    f.press("?OK");
  });
  openOn(0, ui::InsertRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  const auto recs = all<PORecRecord>("PORec");
  ASSERT_EQ(recs.size(), 2u);
  const APInvBRecord saved = storedInvoice(recs[0].InvoiceID);
  EXPECT_EQ(saved.POID, 77u);
  EXPECT_EQ(saved.ApprovedAmount.value(), rt::Decimal(200));
  // opened again, the marks are back; Cancel leaves the reconciliation as it was
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_EQ(f.cell("?POList", 1, 3), "4.0000");
    f.check("?MARK100PERCENT", false);
    f.press("?Cancel");
  });
  openOn(saved.InvoiceID, ui::ChangeRecord);
  EXPECT_EQ(all<PORecRecord>("PORec").size(), 2u);
}

// Marked in full, an order's invoice takes the order's GST and its lines' PST in Canada; a company in
// GST mode elsewhere keeps the GST typed on the invoice.
TEST_F(TradeForm, AnOrderMarkedInFullTakesItsGSTAndPSTInCanadaOnly) {
  canadianCompanyWithVendorInBC();
  orderOfTwoParts([](POMasterRecord& po) {
    po.DiscountAmount = dec("10");   // the order's GST
    po.OtherCharges = dec("14");     // the order's PST
  }, 1);
  InvoiceMOD().ReconcilePO = 1;
  struct Case {
    const char* name;
    bool canada;
    const char* gst, *pst, *total;
  };
  const Case cases[] = {
      {"Canada", true, "10.00", "14.00", "224.00"},
      {"GST mode outside Canada", false, "12.00", "0.00", "212.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twk_test::setCompanyModes(c.canada);
    drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
      f.type("?APIB:PurchaseOrderID", "1001");
      if (!c.canada) f.type("?APIB:VATaxAmount", "12.00");
      f.check("?MARK100PERCENT", true);
      EXPECT_EQ(f.text("?APIB:VATaxAmount"), c.gst);
      EXPECT_EQ(f.text("?APIB:PSTAmount"), c.pst);
      EXPECT_EQ(f.text("?INVOICETOTAL"), c.total);
      f.press("?Cancel");
    });
    openOn(0, ui::InsertRecord);
  }
  twk_test::setCompanyModes(false);
}

TEST_F(TradeForm, JobCostLookupsKeepToTheJob) {
  for (const char* job : {"J1", "J2"}) {
    JCCostRecord c;
    c.JobID = job;
    c.CostCode = std::string(job) + "-02000S";
    c.EntryMask = c.CostCode.str();
    c.RecordID = c.JobID.str() + "-" + c.CostCode.str();
    put("JCCost", c);
  }
  put("JCCOD", changeOrder(3, "J1", "CO-1", 1, "02000S"));
  JobField = "J1";
  drv.onOpen("Select a Cost Code", [](ui::Screen& l) {
    ASSERT_EQ(l.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(l.cell("?Browse:1", 1, 1), "J1-02000S");
    l.press("?Close");
  });
  BROWSEJCCOST();
  AccountField = "SubOnly";
  drv.onOpen("Select a Change Order", [](ui::Screen& l) {
    ASSERT_EQ(l.rows("?Browse:1").size(), 1u);
    l.select("?Browse:1", 1);
    l.press("?Select");
  });
  LOOKUPCHANGEORDER();
  EXPECT_EQ(twkap::Test, 1) << "the chosen change order's detail, not its header (3)";
  EXPECT_EQ(JobField.str(), "CO-1");
  EXPECT_EQ(ReportFilter.str(), "02000S");
}

// Every tab of the form fits a 1366x768 screen; TWK_PICTURES names a folder for screenshots.
TEST_F(TradeForm, FitsTheScreen) {
  const char* pictures = std::getenv("TWK_PICTURES");
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    ui::Window& w = f.manager().win;
    const ui::Rect least = w.minimumSize();
    EXPECT_LE(w.duX(least.w), 1366);
    EXPECT_LE(w.duY(least.h), 768);
    for (int t = 2; t <= 5; ++t) {
      f.choose("?Sheet", t);
      EXPECT_LE(w.duY(w.size().h), 768) << "tab " << t;
      if (pictures) f.save(std::string(pictures) + "/trade invoice tab " + std::to_string(t) + ".png");
    }
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

TEST_F(TradeForm, TheWizardStepsThroughTheFormAndIsRemembered) {
  const char* marks[] = {"?RequiredVendor", "?RequiredInvoiceDate", "?RequiredLegend"};
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_TRUE(f.hidden("?NEXT"));
    for (const char* m : marks) EXPECT_TRUE(f.hidden(m)) << m << " without the wizard";
    f.check("?ENTRYWIZARD", true);
    EXPECT_FALSE(f.hidden("?NEXT"));
    for (const char* m : marks) EXPECT_FALSE(f.hidden(m)) << m << " with the wizard";
    EXPECT_EQ(f.control("?RequiredVendor").text(), "*");
    EXPECT_TRUE(f.disabled("?BACK"));
    EXPECT_TRUE(f.disabled("?OK"));
    EXPECT_TRUE(f.disabled("?TOTALGROUP"));
    f.press("?NEXT");
    f.press("?NEXT");
    f.press("?NEXT");
    EXPECT_FALSE(f.disabled("?OK")) << "the last step finishes";
    EXPECT_TRUE(f.disabled("?NEXT"));
    EXPECT_TRUE(f.disabled("?VendorGroup"));
    f.type("?APIB:Tax", "0");
    f.press("?OK");   // Finish stores the invoice
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted) << "Finish saved the invoice";
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_FALSE(f.hidden("?NEXT")) << "the wizard setting is kept";
    for (const char* m : marks) EXPECT_FALSE(f.hidden(m)) << m << " with the wizard kept";
    f.check("?ENTRYWIZARD", false);
    for (const char* m : marks) EXPECT_TRUE(f.hidden(m)) << m << " once the wizard is off";
    f.press("?Cancel");
  });
  openOn(5, ui::ChangeRecord);
}

TEST_F(TradeForm, TheHistoryKeyRecallsTheLastInvoiceSaved) {
  put("APInvB", invoice(6, 1, rt::date(3, 3, 2026), 7));
  put("APDetB", line(9, 6));
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    f.type("?APIB:Description", "March delivery");
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?APIB:Description"), "");
    f.key("?APIB:Description", ui::CtrlKey | ui::GraveKey);
    EXPECT_EQ(f.text("?APIB:Description"), "March delivery");
    f.press("?Cancel");
  });
  openOn(6, ui::ChangeRecord);
}

TEST_F(TradeForm, SwapPaperTellsWhichPaper) {
  const std::string printer = ui::currentPrinter();
  const struct {
    char code;
    const char *title, *first, *second;
  } cases[] = {
      {'C', "Switch to Check Stock!", "Before printing checks make sure you do one of the following:",
       "Insert blank checks into the printer for check printing"},
      {'P', "Switch to Plain Paper!", "Now that all checks have been printed, you must do one of the following:",
       "Remove checks from the printer and replace them with plain paper for reports."},
  };
  for (const auto& c : cases) {
    const char code = c.code;
    InvoiceMOD().PaperCode = code;
    drv.onOpen(c.title, [&](ui::Screen& w) {
      EXPECT_EQ(w.text("?Text1"), c.first);
      EXPECT_EQ(w.text("?Text2"), c.second);
      if (code == 'C') {   // "Print Setup" switches the printer the check goes to
        drv.answerPrinter("Blank Checks 2");
        w.press("?PrintSetup");
        EXPECT_EQ(ui::currentPrinter(), "Blank Checks 2");
        ui::setCurrentPrinter(printer);
      }
      w.press("?Continue");
    });
    SwapPaperWindowAP();
  }
}

// In a batch that goes on with the next invoice, the line form opens again after each line until it
// is cancelled, and OK clears the form and says which invoice it saved.
TEST_F(TradeForm, OkOnANewInvoiceSaysItWasSaved) {
  change<APBatchRecord>("APBatch", [](const APBatchRecord& b) { return b.BatchID == 1; }, [](APBatchRecord& b) { b.Reinsert = 1; });
  account("6100", "Repairs");
  JCHeaderRecord j;
  j.JobID = "J100";
  j.JobName = "Gymnasium";
  j.Active = 1;
  put("JCHeader", j);
  InvoiceMOD().RememberJob = 0;   // the batch does not ask to keep the job
  drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?SAVEDNOTE"), "");
    f.type("?APIB:InvoiceDate", "3/10/2026");
    f.type("?APIB:JobID", "J100");
    f.type("?ENTEREDVENDOR", "7");
    f.type("?APIB:InvoiceNo", "T-9");
    f.choose("?Sheet", 2);
    f.choose("?Sheet", 3);
    f.type("?DISCOUNTRATE", "2");
    f.choose("?Sheet", 2);
    for (const char* amount : {"50.00", "25.00"})
      drv.onOpen("Adding Invoice Detail", [amount](ui::Screen& l) {
        l.choose("?APDB:DetailType", "G/L Account");
        l.type("?APDB:ControlAccount", "6100");
        l.type("?APDB:Amount", amount);
        l.press("?OK");
      });
    drv.onOpen("Adding Invoice Detail", [](ui::Screen& l) { l.press("?Cancel"); });
    f.key("", ui::InsertKey);
    ASSERT_EQ(f.rows("?LineList").size(), 2u);
    EXPECT_EQ(f.text("?APIB:ApprovedAmount"), "75.00");
    f.press("?OK");
    EXPECT_EQ(f.text("?APIB:InvoiceNo"), "") << "a fresh invoice";
    EXPECT_EQ(f.text("?SAVEDNOTE"), "Invoice T-9 of Acme Supply was saved; enter the next invoice.");
    EXPECT_EQ(f.text("?APIB:InvoiceDate"), "3/10/2026") << "the next invoice is dated as the one saved";
    EXPECT_EQ(f.text("?APIB:JobID"), "") << "the job goes on only where the batch asks for it";
    EXPECT_EQ(f.control("?Sheet").choice(), 2) << "the next invoice starts on its lines";
    EXPECT_TRUE(f.hidden("?APIB:Discount:2"));
    f.press("?Cancel");
  });
  openOn(0, ui::InsertRecord);
  uint32_t stored = 0;
  for (const auto& i : all<APInvBRecord>("APInvB"))
    if (i.InvoiceNo.str() == "T-9") stored = i.InvoiceID;
  ASSERT_NE(stored, 0u);
  std::size_t lines = 0;
  for (const auto& l : all<APDetBRecord>("APDetB")) lines += l.InvoiceID == stored;
  EXPECT_EQ(lines, 2u);
}

TEST_F(TradeForm, FromTheBatchListANewInvoiceTakesTheVendorsDefaults) {
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv.onOpen("Invoice Type", [&](ui::Screen& t) {
      t.press("?Trade");
      drv.answer(2);   // "Purchase Order?": No
    });
    drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
      EXPECT_TRUE(showed("Purchase Order?"));
      EXPECT_TRUE(f.hidden("?TRAINING")) << "the PO reconciliation video goes with the PO tab";
      f.type("?APIB:InvoiceDate", "3/10/2026");
      f.type("?ENTEREDVENDOR", "acm");
      EXPECT_EQ(f.text("?LOCALVENDORNAME"), "Acme Supply");
      EXPECT_EQ(f.text("?APIB:Terms"), "Net 30");
      EXPECT_EQ(f.text("?APIB:APAccount"), "2000");
      EXPECT_EQ(f.text("?APIB:DueDate"), "4/09/2026");
      drv.answer(1);   // "No Line Items Entered"
      f.press("?OK");
      EXPECT_TRUE(showed("No Line Items Entered"));
      f.press("?Cancel");
    });
    s.press("?INSERT");
    s.close();
  });
  BrowseAPBatch();
  EXPECT_EQ(all<APInvBRecord>("APInvB").size(), 1u);
}

}  // namespace

namespace {

// The tax fields follow the company's mode: in GST mode the GST line with the company's abbreviation
// and percent, the PST province, its percent and the PST; otherwise the sales tax alone. The tax
// button shows with what it computes, and only when there is something to compute.
TEST_F(TradeForm, TheTaxFieldsFollowTheCompanysMode) {
  struct Case {
    const char* what;
    const char* gstPercent;   // SYS:VATaxPercent
    double vendorTax;         // APV:DefaultTax
    bool gstShown, buttonShown;
    const char* tip;          // the tax button's tip when shown
  } cases[] = {
      {"no GST, no vendor rate", "0", 0, false, false, ""},
      {"no GST, the vendor's sales tax", "0", 8.25, false, true, "Calculate sales \ntax at 8.250%"},
      {"GST mode", "5", 0, true, true, ""},
  };
  for (const auto& c : cases) {
    if (all<SystemsRecord>("Systems").empty()) {
      SystemsRecord s;
      s.RecordID = 1;
      put("Systems", s);
    }
    change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; }, [&](SystemsRecord& s) {
      s.VATaxPercent = dec(c.gstPercent);
      s.VATAbbreviation = "HST";
    });
    change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 7; },
                           [&](APVendorRecord& v) { v.DefaultTax = c.vendorTax; });
    drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
      EXPECT_EQ(f.hidden("?GSTLINE"), !c.gstShown) << c.what;
      EXPECT_EQ(f.hidden("?PSTPROVINCELINE"), !c.gstShown) << c.what;
      EXPECT_EQ(f.hidden("?APIB:PSTAmount"), !c.gstShown) << c.what;
      EXPECT_EQ(f.hidden("?APIB:Tax"), c.gstShown) << c.what << ": the sales tax only outside GST mode";
      if (c.gstShown) {
        EXPECT_EQ(f.text("?VATABBREVIATION"), "HST") << c.what;
        EXPECT_EQ(f.text("?VATAXPERCENT"), "5.000%") << c.what;
      }
      EXPECT_EQ(f.hidden("?CALCTAX"), !c.buttonShown) << c.what;
      if (*c.tip) {
        EXPECT_EQ(f.control("?CALCTAX").tip(), c.tip) << c.what;
      }
      f.press("?Cancel");
    });
    openOn(5, ui::ChangeRecord);
  }
}

}  // namespace

// Saving an invoice whose instant check is printed but not posted reminds the user to post it: a
// notice with the information icon, after which the invoice is saved.
TEST_F(TradeForm, SavingAnInvoiceWithAnUnpostedInstantCheckRemindsToPostIt) {
  change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 5; }, [](APInvBRecord& i) { i.InstantChecksPrinted = 1; });
  drv.onOpen("Changing a Trade Invoice", [&](ui::Screen& f) {
    drv.answer(1);   // "Remember to Post This Invoice!"
    f.press("?OK");
  });
  openOn(5, ui::ChangeRecord);
  EXPECT_TRUE(showed("Remember to Post This Invoice!"));
  const auto& icons = drv.messageIcons();
  EXPECT_NE(std::find(icons.begin(), icons.end(), "Remember to Post This Invoice!|Information"), icons.end());
  EXPECT_EQ(storedInvoice(5).InstantChecksPrinted, 1);
}
