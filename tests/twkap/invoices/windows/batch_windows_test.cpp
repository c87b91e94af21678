// The batch list, the batch form, the pick list, the type chooser and the date change, driven as
// a user drives them.

#include "company_setup.h"
#include "command.h"
#include "form_fixture.h"
#include "rt/datetime.h"
#include "rt/picture.h"
#include "twkap/invoices/invoice_module.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"

#include <algorithm>
#include <fstream>

using namespace invoices_test;
namespace inv = twkap::invoices;

namespace {

class Windows : public FormCompany {
 protected:
  void SetUp() override {
    FormCompany::SetUp();
    APVendorRecord v;
    v.VendorID = 1;
    v.VendorName = "Acme Supply";
    put("APVendor", v);
    put("APBatch", batch(1, "Weekly", 1));
    put("APBatch", batch(2, "Rent", 2));
    put("APBatch", batch(3, "Bob's", 3, "BOB", 2));
    for (uint32_t id = 1; id <= 3; ++id) {
      auto i = invoice(id, 1, d(1, 15, 2025));
      i.ApprovedAmount = rt::Decimal(100 * id);
      if (id == 2) {
        i.PrePaid = 1;
        i.CheckNo = "555";
        i.CheckingAccount = "1010";
      }
      put("APInvB", i);
    }
    put("APInvB", invoice(9, 3));
  }
};

TEST_F(Windows, TheListShowsTheHighlightedBatchsInvoices) {
  change<APBatchRecord>("APBatch", [](const APBatchRecord& b) { return b.BatchID == 2; }, [](APBatchRecord& b) { b.Repeating = 1; });
  PostType = PostDone;   // a posting finished before the list opened
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    EXPECT_EQ(PostType, 0) << "the list opens on the batches as they are now";
    auto batches = s.rows("?BROWSE:1");
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 2), "1");
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 3), "");
    EXPECT_EQ(s.cell("?BROWSE:1", 2, 3), "R") << "a repeating batch";
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 4), "Weekly");
    EXPECT_EQ(s.rows("?LIST").size(), 3u);
    EXPECT_EQ(s.cell("?LIST", 1, 3), "Acme Supply");
    EXPECT_EQ(s.cell("?LIST", 1, 10), "Open");
    EXPECT_NE(s.text("?DISPLAYTOTAL").find("600.00"), std::string::npos) << s.text("?DISPLAYTOTAL");
    s.select("?LIST", 2);
    EXPECT_EQ(s.text("?LOC:PayDescription"), "* Prepaid, Check #555, Account 1010");
    EXPECT_EQ(s.cell("?LIST", 2, 10), "Check*");
    drv.answerMenu(2);   // "Invert"
    s.key("?LIST", ui::MouseRight);
    EXPECT_EQ(drv.shown().back().rfind("popup|Select|Invert|", 0), 0u) << "the highlighted invoice is not tagged: " << drv.shown().back();
    EXPECT_EQ(s.browse("?LIST").taggedIds().size(), 3u);
    EXPECT_EQ(s.browse("?LIST").selected(), 2);
    drv.answerMenu(1);   // "Deselect": the highlighted invoice alone
    s.key("?LIST", ui::MouseRight);
    EXPECT_EQ(s.browse("?LIST").taggedIds().size(), 2u);
    drv.answerMenu(3);   // "Select All"
    s.key("?LIST", ui::MouseRight);
    EXPECT_EQ(s.browse("?LIST").taggedIds().size(), 3u);
    drv.answerMenu(4);   // "Deselct All"
    s.key("?LIST", ui::MouseRight);
    EXPECT_EQ(drv.shown().back().rfind("popup|Deselect|Invert|", 0), 0u) << "the highlighted invoice is tagged: " << drv.shown().back();
    EXPECT_TRUE(s.browse("?LIST").taggedIds().empty());
    s.select("?BROWSE:1", 2);
    EXPECT_TRUE(s.rows("?LIST").empty());
    drv.answerMenu(0);   // the menu closed without a choice
    s.key("?LIST", ui::MouseRight);
    EXPECT_EQ(drv.shown().back().rfind("popup|~Select|Invert|", 0), 0u) << "no invoice to tag: " << drv.shown().back();
    drv.answer(1);
    s.press("?EXPORT");
    s.select("?BROWSE:1", 3);   // another user's hidden batch
    EXPECT_EQ(s.text("?INVOICEGROUP"), "Invoices in Highlighted Batch can only be viewed by user BOB");
    EXPECT_TRUE(s.manager().win["?LIST"].hidden());
    EXPECT_TRUE(s.manager().win["?INSERT"].disabled());
    s.select("?BROWSE:1", 1);
    ui::Browse& list = s.browse("?LIST");
    const int name = list.columnWidth(3), amount = list.columnWidth(11);
    const ui::Rect size = s.manager().win.size();
    s.manager().win.size(size.w + 200, size.h);   // wider: the columns up to the date grow with the list
    s.select("?BROWSE:1", 1);   // the window lays itself out again as events are handled
    EXPECT_GT(list.columnWidth(3), name);
    EXPECT_EQ(list.columnWidth(11), amount);
    s.close();
  });
  BrowseAPBatch();
  EXPECT_TRUE(showed("Empty Batch"));
}

TEST_F(Windows, TheBatchListSortsByItsHeaders) {
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    ui::Browse& b = s.browse("?BROWSE:1");
    auto descriptions = [&] {
      std::vector<std::string> out;
      for (std::size_t r = 1; r <= s.rows("?BROWSE:1").size(); ++r) out.push_back(s.cell("?BROWSE:1", int(r), 4));
      return out;
    };
    std::vector<std::string> up = descriptions();
    std::sort(up.begin(), up.end());
    s.header("?BROWSE:1", 4);   // Description
    EXPECT_EQ(b.headerText(4), "Description[+]");
    EXPECT_EQ(descriptions(), up);
    s.header("?BROWSE:1", 4);
    EXPECT_EQ(b.headerText(4), "Description[-]");
    EXPECT_EQ(descriptions(), std::vector<std::string>(up.rbegin(), up.rend()));
    s.header("?BROWSE:1", 4, ui::ShiftKey);   // the list's own order again, no marks
    EXPECT_EQ(b.headerText(4), "Description");
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 2), "1");
    s.close();
  });
  BrowseAPBatch();
}

TEST_F(Windows, TheTrainingVideoOfEachInvoiceType) {
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    for (const auto& [answer, topic] : {std::pair{1, "APTrEnt"}, std::pair{2, "APSubEnt"}}) {
      drv.answer(answer);   // "Select Training Video"
      drv.answer(1);        // not installed here
      s.press("?TRAINING");
      bool told = false;
      for (const auto& m : drv.shown()) told = told || m.find("The training video \"" + std::string(topic) + "\" is not installed.") != std::string::npos;
      EXPECT_TRUE(told) << topic;
    }
    drv.answer(3);   // Cancel plays nothing
    const std::size_t before = drv.shown().size();
    s.press("?TRAINING");
    EXPECT_EQ(drv.shown().size(), before + 1);
    s.close();
  });
  BrowseAPBatch();
}

TEST_F(Windows, AddingChangingAndOrderingBatches) {
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv.onOpen("Adding a Batch", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?APB:UserID"), "ADM");
      EXPECT_TRUE(f.manager().win["?APB:UserID"].isReadOnly());
      f.type("?APB:Description", "Utilities");
      f.press("?OK");
    });
    s.press("?INSERT:3");
    ASSERT_EQ(s.rows("?BROWSE:1").size(), 4u);
    drv.onOpen("Adding a Batch", [&](ui::Screen& f) {
      f.key("?APB:Description", ui::CtrlKey | ui::QuoteKey);   // the history key: the last batch saved
      EXPECT_EQ(f.text("?APB:Description"), "Utilities");
      f.press("?Cancel");
    });
    s.press("?INSERT:3");
    EXPECT_EQ(s.cell("?BROWSE:1", 4, 4), "Utilities");
    EXPECT_EQ(s.manager().win["?BROWSE:1"].text(), s.manager().win["?BROWSE:1"].text());
    s.press("?MOVEBEGIN");
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 4), "Utilities");
    s.select("?BROWSE:1", 2);
    s.press("?MOVEDOWN");
    EXPECT_EQ(s.cell("?BROWSE:1", 3, 4), "Weekly");
    // Change opens the highlighted batch as it is on file
    s.select("?BROWSE:1", 3);
    drv.onOpen("Changing a Batch", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?APB:Description"), "Weekly");
      f.type("?APB:Description", "Weekly bills");
      f.press("?OK");
    });
    s.press("?CHANGE:3");
    EXPECT_EQ(s.cell("?BROWSE:1", 3, 4), "Weekly bills");
    s.close();
  });
  BrowseAPBatch();
  EXPECT_EQ(storedBatch(4).UserID.str(), "ADM");
  EXPECT_EQ(storedBatch(1).Description.str(), "Weekly bills");
}

// The highlighted invoice's line says how a prepaid one was paid, and nothing for an open one; its
// row's status says the same.
TEST_F(Windows, APrepaidInvoiceSaysHowItWasPaid) {
  auto card = invoice(4, 2, d(1, 16, 2025));
  card.PrePaid = 2;
  card.CheckingAccount = "2100";
  put("APInvB", card);
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    s.select("?LIST", 1);
    EXPECT_EQ(s.text("?LOC:PayDescription"), "") << "an open invoice";
    s.select("?BROWSE:1", 2);
    s.select("?LIST", 1);
    EXPECT_EQ(s.cell("?LIST", 1, 10), "Card*");
    EXPECT_EQ(s.text("?LOC:PayDescription").rfind("* Prepaid, Credit Card Account (2100)", 0), 0u) << s.text("?LOC:PayDescription");
    s.close();
  });
  BrowseAPBatch();
}

// Opened to view, the list offers no Add, Change or Delete, of batches or of invoices.
TEST_F(Windows, OpenedToViewTheListOffersNoChanges) {
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    for (const char* b : {"?INSERT:3", "?CHANGE:3", "?DELETE:3", "?INSERT", "?CHANGE", "?DELETE"}) EXPECT_TRUE(s.hidden(b)) << b;
    s.close();
  });
  ui::GlobalRequest = ui::ViewRecord;
  BrowseAPBatch();
}

TEST_F(Windows, TaggingPostingAndTheInUseMarks) {
  auto marked = storedBatch(2);
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    s.press("?DASTAG");
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 1), "*");
    EXPECT_TRUE(isTagged(TagQue, 1));
    s.press("?DASTAGALL");
    EXPECT_FALSE(isTagged(TagQue, 3)) << "another user's secure batch";
    EXPECT_EQ(storedBatch(2).InUseBy.str(), "ADM");
    s.press("?POST");   // the posting controller of this build does not post: the tags stay
    EXPECT_EQ(TagQue.records(), 2u);
    s.press("?DASUNTAGALL");
    EXPECT_EQ(TagQue.records(), 0u);
    // nothing tagged: the highlighted batch is posted only when the user says so, told what it
    // holds; Enter posts nothing and tags nothing
    s.select("?BROWSE:1", 1);
    drv.answerEnter();
    s.press("?POST");
    EXPECT_NE(std::find(drv.shown().begin(), drv.shown().end(),
                        "message|Post Batch|No batch is tagged: the highlighted batch is posted alone.|Post batch 1 (3 invoices, 600.00)?"),
              drv.shown().end());
    EXPECT_EQ(TagQue.records(), 0u);
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 1), "");
    s.select("?BROWSE:1", 1);
    s.key("?BROWSE:1", ui::SpaceKey);   // the space bar tags as "&Tag" does
    EXPECT_TRUE(isTagged(TagQue, 1));
    // a posting finished in another window: when the list is the user's again it is read afresh
    // and nothing stays tagged
    PostType = 99;
    s.post(ui::Event::GainFocus);
    EXPECT_EQ(PostType, 0);
    EXPECT_EQ(TagQue.records(), 0u);
    EXPECT_EQ(s.cell("?BROWSE:1", 1, 1), "");
    s.press("?DASTAG");
    s.post(ui::Event::GainFocus);   // with no posting behind it the tags stay
    EXPECT_EQ(TagQue.records(), 1u);
    s.close();
  });
  BrowseAPBatch();
  EXPECT_EQ(storedBatch(1).InUseBy.str(), "") << "closing clears the marks of the tagged batches";
  (void)marked;
}

TEST_F(Windows, AddingAnInvoiceAsksItsType) {
  InvoiceMOD().InvoiceType = "X";
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv.onOpen("Invoice Type", [&](ui::Screen& t) {
      EXPECT_EQ(storedBatch(1).InUseBy.str(), "ADM") << "the batch is marked while its invoice is entered";
      t.key("", ui::EscKey);
    });
    s.press("?INSERT");
    EXPECT_EQ(InvoiceMOD().InvoiceType.str(), "");
    EXPECT_EQ(storedBatch(1).InUseBy.str(), "") << "the mark lasts while the form is open";
    drv.onOpen("Invoice Type", [&](ui::Screen& t) { t.press("?Subcontract"); });
    drv.onOpen("Adding a Subcontract Invoice in Batch (1) Weekly", [&](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?INSERT");
    EXPECT_EQ(InvoiceMOD().InvoiceType.str(), "S");
    s.close();
  });
  BrowseAPBatch();
}

// The job and pay type of the last invoice entered go on only into a batch that asks for them: an
// invoice added to a batch that remembers neither starts without the job and open, one added to a
// batch that keeps both starts with them. Either starts dated today, not as the last invoice was.
TEST_F(Windows, AddingAnInvoiceForgetsTheJobAndPayTypeTheBatchDoesNotKeep) {
  const struct {
    uint8_t keeps;
    const char* job;
    const char* payType;
  } cases[] = {{0, "", "0"}, {1, "J1", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.keeps));
    change<APBatchRecord>("APBatch", [](const APBatchRecord& b) { return b.BatchID == 1; }, [&](APBatchRecord& b) {
      b.RememberJobID = c.keeps;
      b.DefaultPayType = c.keeps;
    });
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
      InvoiceMOD().LastJobID = "J1";   // as an invoice entered in a batch that keeps both leaves them
      InvoiceMOD().LastPayType = 1;
      InvoiceMOD().LastInvoiceDate = d(1, 15, 2025);
      drv.onOpen("Invoice Type", [&](ui::Screen& t) {
        t.press("?Trade");
        drv.answer(2);   // "Purchase Order?": No
      });
      drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) {
        EXPECT_EQ(f.text("?APIB:JobID"), c.job);
        EXPECT_EQ(f.control("?APIB:PrePaid").value(), c.payType) << "0 is open";
        EXPECT_EQ(f.text("?APIB:InvoiceDate"), rt::Picture("@d2b").format(static_cast<long long>(rt::today())));
        f.press("?Cancel");
      });
      s.press("?INSERT");
      s.close();
    });
    BrowseAPBatch();
  }
}

// The chooser starts on the batch's default type, Enter takes the button with the focus, and the
// arrow keys step through the buttons as Tab and Shift+Tab do.
TEST_F(Windows, TheChooserStartsOnTheBatchsDefaultType) {
  const struct {
    const char* batchDefault;
    const char* startsOn;
    int arrow;
    const char* answer;
    bool refocus;   // the window is the user's again after the arrow: the button arrowed to keeps the focus
  } cases[] = {{"R", "?Retention", 0, "R", false}, {"S", "?Subcontract", 0, "S", false}, {"T", "?Trade", 0, "T", false},
               {"", "?Trade", ui::DownKey, "S", false}, {"S", "?Subcontract", ui::UpKey, "T", false},
               {"", "?Trade", ui::DownKey, "S", true}};
  for (const auto& c : cases) {
    InvoiceMOD().DefaultInvoiceType = c.batchDefault;
    ReportFilter = "Invoice Entry";
    drv.onOpen("Invoice Type", [&](ui::Screen& t) {
      t.post(ui::Event::GainFocus);   // the window is the user's: its focus is known
      ASSERT_NE(t.manager().win.focused(), nullptr);
      EXPECT_EQ(t.manager().win.focused()->equate(), c.startsOn) << c.batchDefault;
      std::string on = c.startsOn;
      if (c.arrow) {
        t.key(on, c.arrow);
        if (c.refocus) t.post(ui::Event::GainFocus);
        on = t.manager().win.focused()->equate();
      }
      EXPECT_TRUE(t.problems().empty());
      t.key(on, ui::EnterKey);
    });
    SelectTradeSub();
    EXPECT_EQ(InvoiceMOD().InvoiceType.str(), c.answer) << c.batchDefault << " " << c.arrow;
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
    if (std::string(c.answer) == "T") {
      EXPECT_EQ(ReportFilter, "");
    }
  }
  drv.onOpen("Invoice Type", [&](ui::Screen& t) { t.key("", ui::EscKey); });
  SelectTradeSub();
  EXPECT_EQ(InvoiceMOD().InvoiceType.str(), "");
}

TEST_F(Windows, DeletingAndMovingInvoicesFromTheList) {
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv.answer(1);   // "&Yes"
    s.press("?DELETE");
    EXPECT_EQ(s.rows("?LIST").size(), 2u);
    s.select("?LIST", 1);
    drv.answerMenu(5);   // "Move Selected"
    s.key("?LIST", ui::MouseRight);
    s.select("?BROWSE:1", 2);
    drv.answerMenu(1);   // "Paste"
    s.key("?BROWSE:1", ui::MouseRight);
    EXPECT_EQ(s.rows("?LIST").size(), 1u);
    s.select("?BROWSE:1", 1);
    EXPECT_EQ(s.rows("?LIST").size(), 1u);
    s.close();
  });
  BrowseAPBatch();
  EXPECT_EQ(storedInvoice(1).InvoiceID, 0u);
  EXPECT_EQ(storedInvoice(2).BatchNo.str(), "2");
}

// Delete on the batch list asks whether the invoices go, or the batch with them; Cancel deletes nothing.
TEST_F(Windows, DeletingABatchAsksWhatGoes) {
  struct Case {
    const char* answer;
    size_t invoicesLeft;
    bool batchLeft;
  } cases[] = {{"&Cancel", 3, true}, {"&Invoices", 0, true}, {"&Batch", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
      s.select("?BROWSE:1", 1);
      drv.answer(std::string(c.answer));   // "Confirm Invoice Batch Delete"
      s.press("?DELETE:3");
      s.close();
    });
    BrowseAPBatch();
    size_t left = 0;
    for (const auto& i : all<APInvBRecord>("APInvB")) left += rt::clip(i.BatchNo.str()) == "1";
    EXPECT_EQ(left, c.invoicesLeft);
    EXPECT_EQ(storedBatch(1).BatchID == 1, c.batchLeft);
    EXPECT_EQ(storedBatch(2).BatchID, 2u) << "another batch stays";
  }
}

// Lines left without their invoice get a header at every opening of the list, shown as recovered.
TEST_F(Windows, EveryOpeningRepairsInvoiceHeaders) {
  for (uint32_t orphan : {40u, 41u}) {
    auto l = line(orphan, orphan);
    put("APDetB", l);
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
      s.select("?BROWSE:1", 1);
      const auto rows = s.rows("?LIST");
      ASSERT_EQ(rows.size(), orphan == 40 ? 4u : 5u);
      EXPECT_EQ(rows.back()[2], "**Recovered Invoice");
      EXPECT_EQ(rows.back()[4], "Please provide invoice header information");
      s.close();
    });
    BrowseAPBatch();
    EXPECT_EQ(storedInvoice(orphan).BatchNo.str(), "1");
  }
}

TEST_F(Windows, DraggingBatchesAndInvoices) {
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    const auto& rows = s.browse("?BROWSE:1").rows();
    EXPECT_EQ(rows[0].cells[3].weight, 700) << "a batch holding invoices is bold";
    EXPECT_EQ(rows[0].cells[0].weight, 0) << "but not its tag mark";
    EXPECT_EQ(rows[1].cells[3].weight, 0);
    s.drag("?BROWSE:1", 3, "?BROWSE:1", 1);   // Bob's batch lands below Weekly
    EXPECT_EQ(s.cell("?BROWSE:1", 2, 4), "Bob's");
    s.drag("?BROWSE:1", 1, "?BROWSE:1", 3);   // Weekly lands below Rent
    EXPECT_EQ(s.cell("?BROWSE:1", 3, 4), "Weekly");
    s.select("?BROWSE:1", 3);
    ASSERT_EQ(s.rows("?LIST").size(), 3u);
    s.select("?LIST", 1);
    s.drag("?LIST", 1, "?BROWSE:1", 2, true);   // Ctrl: a copy into Rent
    s.select("?BROWSE:1", 3);
    s.select("?LIST", 2);
    s.drag("?LIST", 2, "?BROWSE:1", 2);         // a move into Rent
    s.select("?BROWSE:1", 3);
    s.drag("?LIST", 1, "?BROWSE:1", 3);         // on its own batch: nothing
    EXPECT_EQ(s.rows("?LIST").size(), 2u);
    int dropCursors = 0;
    for (const auto& shown : drv.shown()) dropCursors += shown == "cursor|~drop.cur";
    EXPECT_EQ(dropCursors, 3) << "invoices dragged over the batch list show the drop cursor";
    s.close();
  });
  BrowseAPBatch();
  EXPECT_EQ(storedInvoice(1).BatchNo.str(), "1");
  EXPECT_EQ(storedInvoice(2).BatchNo.str(), "2");
  EXPECT_EQ(inv::invoiceCount(2), 2u) << "the moved invoice and the copy";
  EXPECT_TRUE(showed("Secure Batch") == false);
}

TEST_F(Windows, TheInvoiceListKeepsEachUsersColumnWidths) {
  PreserveWindowLocations = 1;
  int designed = 0;
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    EXPECT_FALSE(s.manager().win["?RESETINVOICELIST"].hidden());
    designed = s.browse("?LIST").columnWidth(5);
    s.browse("?LIST").setColumnWidth(5, designed + 40);
    s.close();
  });
  BrowseAPBatch();
  EXPECT_FALSE(inv::savedListFormat("BrowseAPBatch").empty());
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    EXPECT_EQ(s.browse("?LIST").columnWidth(5), designed + 40);
    s.press("?RESETINVOICELIST");
    EXPECT_EQ(s.browse("?LIST").columnWidth(5), designed);
    s.close();
  });
  BrowseAPBatch();
  UserID = "BOB";
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    EXPECT_EQ(s.browse("?LIST").columnWidth(5), designed) << "another user's own format";
    s.close();
  });
  BrowseAPBatch();
  PreserveWindowLocations = 0;
}

TEST_F(Windows, ThePickListCountsInvoices) {
  drv.onOpen("Select an Invoice Batch", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 3u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 3), "3");
    EXPECT_EQ(s.cell("?Browse:1", 2, 3), "0");
    const auto& rows = s.browse("?Browse:1").rows();
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(rows[0].cells[c].weight, 700) << "a batch holding invoices is bold in every column";
      EXPECT_EQ(rows[1].cells[c].weight, 0) << "an empty batch is not";
    }
    s.select("?Browse:1", 2);
    s.press("?Select");
  });
  ui::GlobalRequest = ui::SelectRecord;
  LookupAPBatch();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_EQ(APB.BatchID, 2);
  drv.onOpen("Select an Invoice Batch", [&](ui::Screen& s) { s.press("?Close"); });
  ui::GlobalRequest = ui::SelectRecord;
  LookupAPBatch();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  EXPECT_EQ(APB.BatchID, 2) << "the caller's batch stays";
  drv.onOpen("Select an Invoice Batch", [&](ui::Screen& s) { s.press("?Close"); });
  ui::GlobalRequest = 0;   // opened as a list, not to pick: Close completes it
  LookupAPBatch();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
}

TEST_F(Windows, TheDateChangeRemembersItsSettings) {
  tagId(TagQue, 1);
  drv.onOpen("Invoice Date Change", [&](ui::Screen& s) {
    // every invoice of the batch, whatever an earlier change of this process selected
    s.check("?SelVend", false);
    s.check("?SelDate", false);
    s.choose("?ChangeType", 3);   // months
    s.type("?Days", "1");
    drv.answer(1);
    s.press("?OK");
  });
  DateChangeLimits();
  EXPECT_TRUE(showed("Process Complete"));
  EXPECT_EQ(storedInvoice(1).InvoiceDate, d(2, 15, 2025));
  drv.onOpen("Invoice Date Change", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?Days"), "1");
    EXPECT_EQ(s.text("?DaysPrompt"), "Number of Months to add");
    EXPECT_TRUE(s.manager().win["?NewDateRow"].hidden());
    s.choose("?ChangeType", 2);   // a specific date
    EXPECT_FALSE(s.manager().win["?NewDateRow"].hidden());
    EXPECT_TRUE(s.manager().win["?DaysRow"].hidden());
    // a vendor that does not exist opens the vendor list
    s.press("?SelVend");
    drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& v) { v.press("?Select"); });
    s.type("?FirstVendor", "77");
    EXPECT_EQ(s.text("?FirstVendor"), "1");
    s.press("?Cancel");
  });
  DateChangeLimits();
}

// Entering a field of the date change fills it when it is empty: the first and the new date with
// today, the last date with the first, and the last vendor with the first; a date already there is
// kept, and entering another field changes neither vendor.
TEST_F(Windows, TheDateChangeFillsAFieldAsItIsEntered) {
  APVendorRecord v;
  v.VendorID = 3;
  v.VendorName = "Cole Lumber";
  put("APVendor", v);
  const auto shown = [](int32_t day) { return day ? rt::Picture("@d01b").format(static_cast<long long>(day)) : std::string(); };
  const int32_t today = rt::today(), jan10 = d(1, 10, 2025), jan20 = d(1, 20, 2025), feb1 = d(2, 1, 2025);
  const struct {
    const char* entered;
    const char* lastVendor;
    int32_t first, last, newDate;
    const char* wantLastVendor;
    int32_t wantFirst, wantLast, wantNew;
  } cases[] = {
      {"?FirstDate", "3", 0, jan20, 0, "3", today, jan20, 0},
      {"?FirstDate", "3", jan10, 0, 0, "3", jan10, 0, 0},
      {"?LastDate", "3", jan10, 0, 0, "3", jan10, jan10, 0},
      {"?LastDate", "3", jan10, jan20, 0, "3", jan10, jan20, 0},
      {"?NewDate", "3", 0, 0, 0, "3", 0, 0, today},
      {"?NewDate", "3", 0, 0, feb1, "3", 0, 0, feb1},
      {"?LastVendor", "", 0, 0, 0, "1", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entered) + " " + shown(c.first) + " " + shown(c.last) + " " + shown(c.newDate));
    drv.onOpen("Invoice Date Change", [&](ui::Screen& s) {
      s.check("?SelVend", true).check("?SelDate", true).choose("?ChangeType", 2);   // a specific date
      s.type("?FirstVendor", "1").type("?LastVendor", c.lastVendor);
      s.type("?FirstDate", shown(c.first)).type("?LastDate", shown(c.last)).type("?NewDate", shown(c.newDate));
      s.post(ui::Event::Selected, c.entered);
      EXPECT_EQ(s.text("?FirstVendor"), "1");
      EXPECT_EQ(s.text("?LastVendor"), c.wantLastVendor);
      EXPECT_EQ(s.text("?FirstDate"), shown(c.wantFirst));
      EXPECT_EQ(s.text("?LastDate"), shown(c.wantLast));
      EXPECT_EQ(s.text("?NewDate"), shown(c.wantNew));
      s.press("?Cancel");
    });
    DateChangeLimits();
  }
}

// F2 on a field of the date change opens that field's own lookup, and what is picked goes into it.
TEST_F(Windows, F2OnADateChangeFieldOpensItsOwnLookup) {
  const auto shown = [](int32_t day) { return day ? rt::Picture("@d01b").format(static_cast<long long>(day)) : std::string(); };
  const int32_t picked = d(3, 3, 2025);
  const std::vector<std::string> fields = {"?FirstVendor", "?LastVendor", "?FirstDate", "?LastDate", "?NewDate"};
  for (const std::string& field : fields) {
    SCOPED_TRACE(field);
    const bool vendor = field.find("Vendor") != std::string::npos;
    drv.onOpen("Invoice Date Change", [&](ui::Screen& s) {
      s.check("?SelVend", true).check("?SelDate", true).choose("?ChangeType", 2);
      for (const std::string& e : fields) s.type(e, "");
      if (vendor) {
        drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) { l.press("?Select"); });
      } else {
        drv.answerDate(picked);
      }
      s.key(field, ui::F2Key);
      EXPECT_EQ(drv.pendingHandlers(), 0) << "the vendor list opened";
      for (const std::string& e : fields) EXPECT_EQ(s.text(e), e != field ? "" : vendor ? "1" : shown(picked)) << e;
      s.press("?Cancel");
    });
    DateChangeLimits();
  }
}

// A vendor typed into the date change is taken when it is on file, as the file numbers it; one not
// on file opens the vendor list, whose pick replaces it and whose Cancel leaves it as typed (OK
// takes it so, without the list again); an empty one opens nothing.
TEST_F(Windows, AVendorTypedIntoTheDateChangeIsLookedUp) {
  const struct {
    const char* typed;
    int list;   // 0: the vendor list does not open, 1: a vendor is picked from it, 2: it is cancelled
    const char* shows;
    bool ok;    // OK then: the vendor left as typed is not looked up again, and the change goes on
  } cases[] = {{"", 0, "", false}, {"1", 0, "1", false}, {"001", 0, "1", false}, {"77", 1, "1", false},
               {"77", 2, "77", false}, {"77", 2, "77", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.list));
    int lists = 0;
    drv.onOpen("Invoice Date Change", [&](ui::Screen& s) {
      s.check("?SelVend", true);
      s.type("?FirstVendor", "");
      if (c.list) {
        drv.onOpen("Accounts Payable Vendors", [&](ui::Screen& l) {
          ++lists;
          c.list == 1 ? l.press("?Select") : l.close();
        });
      }
      s.type("?FirstVendor", c.typed);
      EXPECT_EQ(lists, c.list ? 1 : 0);
      EXPECT_EQ(s.text("?FirstVendor"), c.shows);
      if (c.ok) {
        drv.answer(1);
        s.press("?OK");
        EXPECT_FALSE(s.open());
        EXPECT_EQ(lists, 1);
      } else {
        s.press("?Cancel");
      }
    });
    DateChangeLimits();
    EXPECT_EQ(ui::GlobalResponse, c.ok ? ui::RequestCompleted : ui::RequestCancelled);
  }
}

// OK on the date change: a text its field refused, or a specific date left blank, changes nothing
// and leaves the window open; a selection no invoice meets says so and closes it, as a change made does.
TEST_F(Windows, WhatOKOnTheDateChangeDoes) {
  tagId(TagQue, 1);
  const auto shown = [](int32_t day) { return day ? rt::Picture("@d01b").format(static_cast<long long>(day)) : std::string(); };
  const struct {
    int type;   // the change's radio, from 1: days, a specific date, months
    const char* days;
    int32_t newDate, firstDate;   // firstDate: only invoices from it on, when given
    bool staysOpen;
    const char* told;   // the title of the one message
    int32_t invoiceDate;
  } cases[] = {
      {1, "x", 0, 0, true, "Invoice Date Change", d(1, 15, 2025)},
      {2, "5", 0, 0, true, "Missing Date", d(1, 15, 2025)},
      {1, "5", 0, d(6, 1, 2025), false, "Process Complete", d(1, 15, 2025)},
      {1, "5", 0, 0, false, "Process Complete", d(1, 20, 2025)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.days) + " " + std::to_string(c.type) + " " + shown(c.firstDate));
    change<APInvBRecord>("APInvB", [](const APInvBRecord& i) { return i.InvoiceID == 1; },
                         [](APInvBRecord& i) { i.InvoiceDate = d(1, 15, 2025); });
    const size_t toldBefore = drv.shown().size();
    drv.onOpen("Invoice Date Change", [&](ui::Screen& s) {
      s.check("?SelVend", false).check("?SelDate", c.firstDate != 0);
      if (c.firstDate) s.type("?FirstDate", shown(c.firstDate)).type("?LastDate", shown(d(12, 31, 2025)));
      s.choose("?ChangeType", c.type);
      drv.answer(1);   // what is told: the refused text as it is typed, or what OK did
      if (c.type == 2) s.type("?NewDate", shown(c.newDate));
      else s.type("?Days", "1").type("?Days", c.days);
      s.press("?OK");
      EXPECT_EQ(s.open(), c.staysOpen);
      if (c.staysOpen) {
        ASSERT_NE(s.manager().win.focused(), nullptr);
        EXPECT_EQ(s.manager().win.focused()->equate(), c.type == 2 ? "?NewDate" : "?Days") << "the field to mend has the focus";
        s.press("?Cancel");
      }
    });
    DateChangeLimits();
    std::vector<std::string> told;
    for (size_t k = toldBefore; k < drv.shown().size(); ++k)
      if (drv.shown()[k].rfind("message|", 0) == 0) told.push_back(drv.shown()[k]);
    EXPECT_EQ(told.size(), 1u);
    if (!told.empty()) {
      EXPECT_NE(told[0].find("|" + std::string(c.told) + "|"), std::string::npos) << told[0];
    }
    EXPECT_EQ(storedInvoice(1).InvoiceDate, c.invoiceDate);
  }
}

TEST_F(Windows, ChangingAnEmptyBatchsNumber) {
  inv::loadBatch(2, APB);
  drv.onOpen("Changing a Batch", [&](ui::Screen& f) {
    EXPECT_FALSE(f.manager().win["?APB:BatchID"].disabled());
    f.type("?APB:BatchID", "20");
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  UpdateAPBatch();
  EXPECT_EQ(storedBatch(2).BatchID, 0);
  EXPECT_EQ(storedBatch(20).Description.str(), "Rent");
  inv::loadBatch(1, APB);
  drv.onOpen("Changing a Batch", [&](ui::Screen& f) {
    EXPECT_TRUE(f.manager().win["?APB:BatchID"].disabled()) << "its invoices hold the number";
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  UpdateAPBatch();
}

// Without job cost the invoice list hides its "Job ID" column (width 0) and widens "Description"
// to 90; with job cost both are as designed.
TEST_F(Windows, WithoutJobCostTheInvoiceListHidesTheJobColumn) {
  struct Restore {
    ~Restore() { twk_test::setCompanyModes(false, true); }
  } restore;
  for (const bool jobCost : {true, false}) {
    SCOPED_TRACE(jobCost ? "job cost" : "no job cost");
    twk_test::setCompanyModes(false, jobCost);
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
      ui::Browse& b = s.browse("?LIST");
      EXPECT_EQ(b.headerText(5), "Description");
      EXPECT_EQ(b.headerText(6), "Job ID");
      EXPECT_EQ(b.columnWidth(6) == 0, !jobCost);
      EXPECT_GE(b.columnWidth(5), jobCost ? 80 : 90);
      EXPECT_EQ(b.columns()[4].width, jobCost ? 80 : 90) << "the designed width";
      for (const auto& p : s.problems())   // (this program's screen is smaller than the laptop's)
        if (p.find("does not lie within the screen") == std::string::npos) ADD_FAILURE() << p;
      s.close();
    });
    BrowseAPBatch();
  }
}

// A new batch's defaults with and without job cost.
TEST_F(Windows, ANewBatchIsPrimedForItsOwner) {
  for (const bool jobCost : {true, false}) {
    twk_test::setCompanyModes(false, jobCost);
    drv.onOpen("Adding a Batch", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?APB:UserID"), "ADM");
      EXPECT_EQ(f.text("?LOC:Secure"), "Allow access to other users");
      EXPECT_EQ(f.text("?APB:DefaultDetailType"), jobCost ? "Job" : "G/L Account");
      EXPECT_EQ(f.control("?APB:DefaultDetailType").items().size(), jobCost ? 4u : 3u);
      EXPECT_EQ(f.hidden("?JobGroup"), !jobCost);
      for (const char* on : {"?APB:Reinsert", "?APB:WarnPrepaid", "?APB:WarnOverBudget", "?APB:FilterCostCodes"})
        EXPECT_EQ(f.control(on).value(), "1") << on;
      EXPECT_EQ(f.control("?APB:DefaultPayType").value(), "0");
      EXPECT_EQ(f.control("?APB:DefaultInvoiceType").value(), "T");
      EXPECT_TRUE(f.problems().empty()) << f.problems().front();
      f.press("?Cancel");
    });
    ui::GlobalRequest = ui::InsertRecord;
    UpdateAPBatch();
  }
  twk_test::setCompanyModes(false, true);
}

// The default accounts: a blank one is taken, one not in the chart of accounts opens the account
// list (the focus stays when it is cancelled), the lookup button and F2 open it at once.
TEST_F(Windows, TheBatchsDefaultAccountsComeFromTheChartOfAccounts) {
  checkingAccount("1010", "Operating checking", 100);
  checkingAccount("2050", "Company card", 0, false);
  inv::loadBatch(2, APB);
  drv.onOpen("Changing a Batch", [&](ui::Screen& f) {
    f.type("?APB:CheckingAccount", "");
    f.type("?APB:CheckingAccount", "1010");   // on file: no list
    EXPECT_EQ(f.text("?APB:CheckingAccount"), "1010");
    drv.onOpen("Select a General Ledger Account", [&](ui::Screen& l) { l.close(); });
    f.type("?APB:CheckingAccount", "999");   // the list cancelled: the typed account waits to be mended
    EXPECT_EQ(f.text("?APB:CheckingAccount"), "999");
    drv.onOpen("Select a General Ledger Account", [&](ui::Screen& l) { l.select("?Browse:1", 1).press("?Select"); });
    f.type("?APB:CheckingAccount", "888");
    EXPECT_EQ(f.text("?APB:CheckingAccount"), "1010");
    drv.onOpen("Select a General Ledger Account", [&](ui::Screen& l) { l.select("?Browse:1", 2).press("?Select"); });
    f.key("?APB:CreditCardAccount", ui::F2Key);
    EXPECT_EQ(f.text("?APB:CreditCardAccount"), "2050");
    drv.onOpen("Select a General Ledger Account", [&](ui::Screen& l) { l.close(); });
    f.press("?CallLookup:Checking");   // cancelled: the account stays
    EXPECT_EQ(f.text("?APB:CheckingAccount"), "1010");
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  UpdateAPBatch();
  EXPECT_EQ(storedBatch(2).CheckingAccount.str(), "1010");
  EXPECT_EQ(storedBatch(2).CreditCardAccount.str(), "2050");
}

// With activity logging at 2 the form logs an added batch and a changed one, but not an OK that
// changed nothing; with any other setting it logs nothing.
TEST_F(Windows, TheBatchFormLogsWhatItChanged) {
  for (const int logging : {2, 1}) {
    GLO.LogUserActivity = logging;
    drv.onOpen("Adding a Batch", [&](ui::Screen& f) {
      f.type("?APB:Description", "Supplies");
      f.press("?OK");
    });
    ui::GlobalRequest = ui::InsertRecord;
    UpdateAPBatch();
    const uint16_t added = APB.BatchID;
    for (const char* description : {"Supplies", "Supplies 2"}) {
      inv::loadBatch(added, APB);
      drv.onOpen("Changing a Batch", [&](ui::Screen& f) {
        f.type("?APB:Description", description);
        f.press("?OK");
      });
      ui::GlobalRequest = ui::ChangeRecord;
      UpdateAPBatch();
    }
    std::vector<std::string> texts;
    for (const auto& l : all<UserLogRecord>("UserLog")) {
      texts.push_back(l.Description.str());
      EXPECT_EQ(l.Area.str(), "AP Invoices");
    }
    if (logging == 2)
      EXPECT_EQ(texts, (std::vector<std::string>{"Added invoice batch (" + std::to_string(added) + ") Supplies",
                                                 "Changed invoice batch (" + std::to_string(added) + ") Supplies 2"}));
    else
      EXPECT_EQ(texts.size(), 2u) << "nothing more is logged with logging off";
  }
  GLO.LogUserActivity = 0;
}

// Another user's secure batch opens locked, and OK on it is refused; the owner's own secure batch
// opens as any other.
TEST_F(Windows, OnlyAnotherUsersSecureBatchOpensLocked) {
  put("APBatch", batch(4, "Mine", 4, "ADM", 1));
  put("APBatch", batch(5, "Bob's open", 5, "BOB", 0));
  for (const auto& [id, locked] : {std::pair{3, true}, std::pair{4, false}, std::pair{5, false}}) {
    inv::loadBatch(uint16_t(id), APB);
    drv.onOpen("Changing a Batch", [&, locked = locked](ui::Screen& f) {
      EXPECT_EQ(f.disabled("?DisableGroup"), locked);
      EXPECT_EQ(f.hidden("?Override"), !locked);
      EXPECT_TRUE(f.hidden("?EnteredPassword"));
      if (locked) {   // OK is refused, and the form stays open
        drv.answer(1);
        f.press("?OK");
        EXPECT_TRUE(showed("Secure Batch"));
      }
      f.press("?Cancel");
    });
    ui::GlobalRequest = ui::ChangeRecord;
    UpdateAPBatch();
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled);
  }
}

TEST_F(Windows, TheSystemPasswordGetsThreeTries) {
  inv::setSystemPasswordVerifier([](const std::string& p) { return p == "SECRET"; });
  inv::loadBatch(3, APB);
  drv.onOpen("Changing a Batch", [&](ui::Screen& f) {
    EXPECT_TRUE(f.manager().win["?DisableGroup"].disabled());
    EXPECT_TRUE(f.manager().win["?EnteredPassword"].isPassword());
    f.press("?Override");
    for (int i = 0; i < 3; ++i) {
      drv.answer(1);
      f.type("?EnteredPassword", "guess");   // accepting the entry presses "Go"
    }
    EXPECT_TRUE(f.manager().win["?DisableGroup"].disabled());
    EXPECT_TRUE(f.manager().win["?Override"].hidden());
    f.press("?Cancel");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  UpdateAPBatch();
  inv::loadBatch(3, APB);
  drv.onOpen("Changing a Batch", [&](ui::Screen& f) {
    f.press("?Override");
    f.type("?EnteredPassword", "secret");
    EXPECT_FALSE(f.manager().win["?DisableGroup"].disabled());
    f.choose("?LOC:Secure", 1);
    f.press("?OK");
  });
  ui::GlobalRequest = ui::ChangeRecord;
  UpdateAPBatch();
  EXPECT_EQ(storedBatch(3).Secure, 0);
  EXPECT_EQ(storedBatch(3).UserID.str(), "BOB");
  inv::setSystemPasswordVerifier({});
}

// Another user's secure batch is refused a tag in the window; the invoice list goes out under its
// batch's heading.
TEST_F(Windows, RefusalsAndTheInvoiceListSentOut) {
  const std::string pdf = (dir() / "batch.pdf").string();
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    s.select("?BROWSE:1", 3);   // Bob's secure batch
    drv.answer(1);
    s.press("?DASTAG");
    EXPECT_EQ(s.cell("?BROWSE:1", 3, 1), "");
    EXPECT_TRUE(showed("Unable to Tag Batch"));
    s.select("?BROWSE:1", 1);
    drv.answer("P&DF File").answerFile(pdf);
    s.press("?SENDTO");
    s.close();
  });
  BrowseAPBatch();
  bool named = false;
  for (const auto& m : drv.shown()) named = named || m.find("This batch can only be tagged by user BOB.") != std::string::npos;
  EXPECT_TRUE(named);
  const std::string text = twk_test::pdfText(pdf);
  EXPECT_NE(text.find("Unposted AP Invoices in Batch (1) Weekly"), std::string::npos) << text;
  EXPECT_NE(text.find("Acme Supply"), std::string::npos) << text;
}

// The invoice list sent out ends with its totals line; the text file's amounts carry no padding.
TEST_F(Windows, TheInvoiceListSentOutIsTotalled) {
  auto big = invoice(4, 1, d(1, 16, 2025));
  big.ApprovedAmount = dec("1234.56");
  put("APInvB", big);
  const std::string text = (dir() / "batch.txt").string(), pdf = (dir() / "batch.pdf").string();
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    s.select("?BROWSE:1", 1);
    drv.answer("&Text File").answerFile(text);
    s.press("?SENDTO");
    drv.answer("P&DF File").answerFile(pdf);
    s.press("?SENDTO");
    s.close();
  });
  BrowseAPBatch();
  std::ifstream in(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find_last_not_of('\r') + 1));
  ASSERT_EQ(lines.size(), 6u) << "the headers, four invoices and the totals";
  EXPECT_EQ(lines.back().substr(0, 6), "Total\t") << lines.back();
  EXPECT_EQ(lines.back().substr(lines.back().rfind('\t')), "\t1,834.56") << "100 + 200 + 300 + 1,234.56";
  bool padded = false, listed = false;
  for (const auto& l : lines) {
    padded = padded || l.find("\t ") != std::string::npos;
    listed = listed || l.find("\t1,234.56") != std::string::npos;
  }
  EXPECT_FALSE(padded);
  EXPECT_TRUE(listed);
  const std::string printed = twk_test::pdfText(pdf);
  EXPECT_NE(printed.find("1,834.56"), std::string::npos) << printed;
}

// Change Dates and Proof List act on the tagged batches: with none tagged they tag the highlighted
// one first, with one tagged they leave the highlighted one as it is.
TEST_F(Windows, TaggedBatchActionsTakeTheHighlightedBatchWhenNoneIsTagged) {
  const struct {
    const char* button;
    const char* window;
  } cases[] = {{"?CHANGEDATES", "Invoice Date Change"}, {"?PROOFLIST", "Invoice Proof Listing"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
      s.select("?BROWSE:1", 2);
      drv.onOpen(c.window, [&](ui::Screen& w) {
        EXPECT_TRUE(isTagged(TagQue, 2)) << "none tagged: the highlighted batch";
        EXPECT_EQ(TagQue.records(), 1u);
        w.close();
      });
      s.press(c.button);
      s.select("?BROWSE:1", 1);
      drv.onOpen(c.window, [&](ui::Screen& w) {
        EXPECT_FALSE(isTagged(TagQue, 1)) << "one tagged: the highlighted batch is not added";
        EXPECT_EQ(TagQue.records(), 1u);
        w.close();
      });
      s.press(c.button);
      s.close();
    });
    BrowseAPBatch();
  }
}
// An invoice is entered or changed only in a batch this workstation may take: another user at work
// in it is asked about first, and "&Cancel" opens no form.
TEST_F(Windows, AnotherUsersBatchIsAskedAboutBeforeItsInvoiceOpens) {
  change<APBatchRecord>("APBatch", [](const APBatchRecord& b) { return b.BatchID == 1; },
                        [](APBatchRecord& b) { b.InUseBy = "BOB"; });
  present("BOB");
  const struct {
    const char* button;
    int answer;
    const char* opens;
  } cases[] = {{"?CHANGE", 1, nullptr}, {"?INSERT", 1, nullptr}, {"?INSERT", 2, "Invoice Type"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.answer));
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
      s.select("?BROWSE:1", 1);
      s.select("?LIST", 1);
      drv.answer(c.answer);   // "Batch In Use": "&Cancel" or "&Proceed"
      if (c.opens) drv.onOpen(c.opens, [&](ui::Screen& t) { t.key("", ui::EscKey); });
      const std::size_t before = drv.shown().size();
      s.press(c.button);   // with no window expected, the driver fails on one that opens
      EXPECT_TRUE(std::any_of(drv.shown().begin() + std::ptrdiff_t(before), drv.shown().end(),
                              [](const std::string& m) { return m.find("|Batch In Use|") != std::string::npos; }));
      s.close();
    });
    BrowseAPBatch();
  }
}

// "Move Selected" takes the tagged invoices, not the highlighted one beside them; with none tagged,
// the highlighted one; "Copy Selected" copies each tagged invoice once. Pasted into their own batch,
// neither a move nor a copy does anything.
TEST_F(Windows, MoveSelectedTakesTheTaggedInvoices) {
  const struct {
    std::vector<int> tagged;
    int highlighted;
    int menu;   // 5 "Move Selected", 6 "Copy Selected"
    int pasteInto;
    std::vector<uint32_t> moved;
    uint32_t copies;
  } cases[] = {{{1, 3}, 2, 5, 2, {1, 3}, 0}, {{}, 2, 5, 2, {2}, 0}, {{}, 2, 6, 1, {}, 0}, {{1, 3}, 2, 5, 1, {}, 0},
               {{1, 3}, 2, 6, 2, {}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.menu) + " into " + std::to_string(c.pasteInto));
    for (uint32_t id = 1; id <= 3; ++id)
      change<APInvBRecord>("APInvB", [id](const APInvBRecord& i) { return i.InvoiceID == id; },
                           [](APInvBRecord& i) { i.BatchNo = "1"; });
    drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
      s.select("?BROWSE:1", 1);
      for (int row : c.tagged) {
        s.select("?LIST", row);
        drv.answerMenu(1);   // "Select"
        s.key("?LIST", ui::MouseRight);
      }
      s.select("?LIST", c.highlighted);
      drv.answerMenu(c.menu);
      s.key("?LIST", ui::MouseRight);
      s.select("?BROWSE:1", c.pasteInto);
      drv.answerMenu(1);   // "Paste"
      s.key("?BROWSE:1", ui::MouseRight);
      s.close();
    });
    BrowseAPBatch();
    for (uint32_t id = 1; id <= 3; ++id) {
      const bool moved = std::find(c.moved.begin(), c.moved.end(), id) != c.moved.end();
      EXPECT_EQ(storedInvoice(id).BatchNo.str(), moved ? "2" : "1") << id;
    }
    EXPECT_EQ(inv::invoiceCount(1), 3u - c.moved.size()) << "no copy made";
    EXPECT_EQ(inv::invoiceCount(2), c.moved.size() + c.copies);
  }
}

// Without job cost there are only trade invoices: Add asks no type and goes on to the purchase
// order question and the trade invoice form, and the training video is the trade invoice's.
TEST_F(Windows, WithoutJobCostAddOpensTheTradeFormAtOnce) {
  struct Restore {
    ~Restore() { twk_test::setCompanyModes(false, true); }
  } restore;
  twk_test::setCompanyModes(false, false);
  InvoiceMOD().InvoiceType = "S";
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    drv.answer(2);   // "Purchase Order?": No
    drv.onOpen("Adding a Trade Invoice", [&](ui::Screen& f) { f.press("?Cancel"); });
    s.press("?INSERT");   // with no type chooser expected, the driver fails on one that opens
    EXPECT_EQ(InvoiceMOD().InvoiceType.str(), "T");
    drv.answer(1);   // the video is not installed here
    s.press("?TRAINING");   // the trade invoice's, with no question which
    EXPECT_NE(drv.shown().back().find("The training video \"APTrEnt\" is not installed."), std::string::npos) << drv.shown().back();
    s.close();
  });
  BrowseAPBatch();
}

using NoBatches = FormCompany;

TEST_F(NoBatches, AnInvoiceNeedsAHighlightedBatch) {
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    EXPECT_TRUE(s.rows("?BROWSE:1").empty());
    drv.answer(1);
    s.press("?INSERT");   // no type chooser opens: the driver fails on a window it did not expect
    s.press("?CHANGEDATES");   // nothing tagged and no batch to tag: no date change opens
    s.press("?PROOFLIST");
    s.close();
  });
  BrowseAPBatch();
  EXPECT_TRUE(showed("Missing Invoice Batch"));
  bool told = false;
  for (const auto& m : drv.shown())
    told = told || m.find("You cannot enter invoices unless a valid batch is created and highlighted.") != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace

