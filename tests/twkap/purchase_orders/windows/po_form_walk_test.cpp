// The PO form's lists, keys and set-up as the user meets them: Delete and a double-click on the
// lists act through their buttons, the attachments show their dates with leading zeros, and a new
// PO starts without a ship-to type.
#include <ctime>
#include <filesystem>
#include <fstream>

#include <utime.h>

#include "window_fixture.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "ui/browse.h"
#include "twkap/vendors/vendor_form_logic.h"

using namespace po_test;

namespace {

class FormWalk : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    po_ui::MOD().Reinsert = 0;
    po_ui::MOD().ViewOnly = 0;
  }
  void TearDown() override {
    po_ui::MOD().Reinsert = 1;
    Windows::TearDown();
  }
  // how many times something was shown: "message|Preview|1 pages", or a message's title
  int shownCount(const std::string& what) const {
    int n = 0;
    for (const auto& s : drv.shown()) n += s == what || s.find("|" + what + "|") != std::string::npos;
    return n;
  }
  void openPO(uint32_t id, int request, const std::string& title, std::function<void(ui::Screen&)> fn) {
    ASSERT_TRUE(po::readPO(id, POM));
    drv.onOpen(title, std::move(fn));
    ui::GlobalRequest = uint8_t(request);
    UpdatePOMaster();
  }
};

// Delete on the lines, notes and attachments lists asks and deletes; a double-click on an
// attachment opens its form.  Nothing happens on a PO only to be viewed.
TEST_F(FormWalk, EnterDeleteAndDoubleClickOnTheListsWorkThroughTheirButtons) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10), jobLine("1002", "010100L", "2", 20)});
  ASSERT_TRUE(po::addPONote(id, "Gate", "North gate only"));
  ASSERT_TRUE(po::addPONote(id, "Crane", "Crane on site Monday"));
  const auto file = std::filesystem::path(DataPath.str()) / "plan.pdf";
  std::ofstream(file) << "PDF";
  {
    // a file of 5 March 2026: its date shows with leading zeros
    std::tm t{};
    t.tm_year = 126, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 12;
    const utimbuf u{std::mktime(&t), std::mktime(&t)};
    ASSERT_EQ(::utime(file.c_str(), &u), 0);
  }
  IniPath = DataPath.str();   // the suite's setup file, with the caption setting
  openPO(id, ui::ChangeRecord, "Changing a Purchase Order", [&](ui::Screen& f) {
    ASSERT_EQ(f.rows("?Lines").size(), 2u);
    f.select("?Lines", 2);
    drv.answer("&No");   // "Confirm Delete"
    f.key("?Lines", ui::DeleteKey);
    EXPECT_TRUE(showed("Confirm Delete"));
    EXPECT_EQ(f.rows("?Lines").size(), 2u) << "No keeps the line";
    drv.answer("&Yes");
    f.key("?Lines", ui::DeleteKey);
    ASSERT_EQ(f.rows("?Lines").size(), 1u);
    EXPECT_EQ(f.control("?LineTab").weight(), 700);
    drv.answer("&Yes");
    f.select("?Lines", 1).key("?Lines", ui::DeleteKey);
    EXPECT_TRUE(f.rows("?Lines").empty());
    EXPECT_EQ(f.control("?LineTab").weight(), 400) << "no line left: the caption in normal weight";

    f.choose("?Sheet", 4);
    ASSERT_EQ(f.rows("?Notes").size(), 2u);
    drv.answer("&Yes");
    f.key("?Notes", ui::DeleteKey);
    EXPECT_EQ(f.rows("?Notes").size(), 1u);

    f.choose("?Sheet", 3);
    drv.answer("&Yes");   // "Attach?"
    f.drop({file.string()});
    ASSERT_EQ(f.rows("?Attachments").size(), 1u);
    EXPECT_EQ(f.cell("?Attachments", 1, 2), "03/05/26");
    bool opened = false;
    drv.onNext([&](ui::Screen& a) {
      opened = true;
      a.press("?Cancel");
    });
    f.doubleClick("?Attachments", 1);
    EXPECT_TRUE(opened) << "a double-click changes the attachment";
    drv.answer("&Yes");
    f.select("?Attachments", 1).key("?Attachments", ui::DeleteKey);
    EXPECT_TRUE(f.rows("?Attachments").empty());
    f.press("?Cancel");
  });
  EXPECT_EQ(po::linesOf(id).size(), 2u) << "Cancel keeps the deleted lines";
  EXPECT_EQ(po::notesOf(id).size(), 1u) << "notes are written at once";

  const std::size_t asked = drv.shown().size();
  openPO(id, ui::ViewRecord, "View Record", [&](ui::Screen& f) {
    f.select("?Lines", 1).key("?Lines", ui::DeleteKey);
    f.choose("?Sheet", 4);
    f.select("?Notes", 1).key("?Notes", ui::DeleteKey);
    f.press("?Cancel");
  });
  EXPECT_EQ(drv.shown().size(), asked) << "viewing asks nothing and opens nothing";
  EXPECT_EQ(po::notesOf(id).size(), 1u);
}

// A new PO starts with no ship-to type and no ship-to entry; choosing "Company" brings the
// company's address and keeps the contact.
TEST_F(FormWalk, ANewPOStartsWithoutAShipToTypeAndCompanyBringsTheCompanysAddress) {
  {
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    a.Open();
    a.SetFile();
    ASSERT_EQ(a.TryNext(), db::Level::Benign);
    b.CompanyName = "Harbour Builders Ltd";
    b.Address1 = "12 Quay Road";
    b.City = "Halifax";
    b.State = "NS";
    b.Zip = "B3H 1A1";
    a.Update();
  }
  insertPO([&](ui::Screen& f) {
    EXPECT_EQ(f.text("?POM:ShipToType"), "");
    for (const char* e : {"?POM:ShipToJob", "?POM:ShipToVendor", "?POM:ShipToCustomer", "?Alternate"}) EXPECT_TRUE(f.hidden(e)) << e;
    EXPECT_EQ(f.text("?POM:ShipToName"), "");
    drv.onOpen("Shipping Information", [&](ui::Screen& w) {
      w.type("?POM:ShipToContact", "Sam Ode");
      w.press("?OK");
    });
    f.press("?ShipToButton");
    f.choose("?POM:ShipToType", "Company");
    EXPECT_EQ(f.text("?POM:ShipToName"), "Harbour Builders Ltd");
    EXPECT_EQ(f.text("?POM:ShipToAddress1"), "12 Quay Road");
    EXPECT_EQ(f.text("?CityStateZipString"), "Halifax, NS  B3H 1A1");
    drv.onOpen("Shipping Information", [&](ui::Screen& w) {
      EXPECT_EQ(w.text("?POM:ShipToContact"), "Sam Ode") << "the contact stays";
      w.press("?OK");
    });
    f.press("?ShipToButton");
    f.press("?Cancel");
  });
}

// Repeated inserts: the next PO starts with the vendor just used, checked as if typed, so an
// inactive vendor is asked about again and No leaves the new PO without a vendor.
TEST_F(FormWalk, ARepeatedInsertChecksTheVendorItKeeps) {
  APVendorRecord v;
  v.VendorID = 9;
  v.VendorName = "Zeta Inc";
  v.DueTerms = "Net 30";
  v.Active = 0;
  put("APVendor", v);
  po_ui::MOD().Reinsert = 1;
  auto asked = [&] { return shownCount("Inactive Vendor Selected"); };
  insertPO([&](ui::Screen& f) {
    drv.answer("&Yes");
    f.type("?EnteredVendor", "9");
    ASSERT_EQ(asked(), 1);
    EXPECT_EQ(f.text("?POM:Terms"), "Net 30");
    f.type("?POM:PONumber", "5001");
    drv.answer("&Yes");   // "Save with No Line Items"
    drv.answer("&No");    // the inactive vendor of the next PO
    f.press("?OK");
    EXPECT_EQ(asked(), 2) << "the kept vendor is checked again";
    EXPECT_EQ(f.text("?EnteredVendor"), "");
    EXPECT_EQ(f.text("?LocalVendorName"), "");
    f.press("?Cancel");
  });
  ASSERT_TRUE(po::poWithNumber("5001", 0));
}

// A PO is read as it stands when the form opens it: one changed since the list read it shows the
// stored values, and one deleted meanwhile opens no window and answers cancelled.
TEST_F(FormWalk, AStoredPOIsReadAgainWhenTheFormOpens) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  ASSERT_TRUE(po::readPO(id, POM));
  POMasterRecord stale = POM;
  {
    db::Buffer<POMasterRecord> b("POMaster");
    db::Access<POMasterRecord> a(b);
    a.Open();
    b.POID = id;
    ASSERT_EQ(a.TryFetch(POMasterRecord::KeyPOID), db::Level::Benign);
    b.FOB = "Origin";
    a.Update();
  }
  drv.onOpen("Changing a Purchase Order", [&](ui::Screen& f) {
    EXPECT_EQ(f.text("?POM:FOB"), "Origin");
    f.press("?Cancel");
  });
  POM = stale;
  ui::GlobalRequest = ui::ChangeRecord;
  UpdatePOMaster();

  ASSERT_TRUE(po::deletePO(id));
  for (int request : {int(ui::ChangeRecord), int(ui::ViewRecord)}) {
    const std::size_t windows = drv.opened().size();
    POM = stale;
    ui::GlobalRequest = uint8_t(request);
    UpdatePOMaster();
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << request;
    EXPECT_EQ(drv.opened().size(), windows) << "no window for a PO that is gone";
  }
  EXPECT_TRUE(po::linesOf(id).empty());
}

// The PO form hands the PO back in the buffer on the row it is stored on: saved there and deleted
// next from that buffer, it is deleted; deleted from a buffer another station's save has overtaken
// since, it is refused and kept.
TEST_F(FormWalk, APOIsDeletedFromTheBufferItsFormHandsBack) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  // the list places the PO in the buffer, its form saves it with FOB "Origin"
  auto saveInForm = [&] {
    ASSERT_TRUE(po::placePO(id));
    drv.onOpen("Changing a Purchase Order", [](ui::Screen& f) {
      f.type("?POM:FOB", "Origin");
      f.press("?OK");
    });
    ui::GlobalRequest = ui::ChangeRecord;
    UpdatePOMaster();
    ASSERT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  };
  ASSERT_NO_FATAL_FAILURE(saveInForm());

  // another station saves the PO: the buffer's read is overtaken
  POMasterRecord other;
  ASSERT_TRUE(po::readPO(id, other));
  {
    db::Buffer<POMasterRecord> b("POMaster");
    db::Access<POMasterRecord> a(b);
    a.Open();
    b.POID = id;
    ASSERT_EQ(a.TryFetch(POMasterRecord::KeyPOID), db::Level::Benign);
    const POMasterRecord handedBack = POM;
    b.FOB = "Destination";
    a.Update();
    ui::GlobalRequest = ui::DeleteRecord;
    UpdatePOMaster();
    EXPECT_EQ(ui::GlobalResponse, ui::RequestCancelled) << "a Delete over another station's save";
    ASSERT_TRUE(po::readPO(id, other));
    EXPECT_EQ(rt::clip(other.FOB.str()), "Destination");
    EXPECT_EQ(rt::clip(handedBack.FOB.str()), "Origin");
  }
  // opened again, saved, and deleted from the buffer handed back
  ASSERT_NO_FATAL_FAILURE(saveInForm());
  ui::GlobalRequest = ui::DeleteRecord;
  UpdatePOMaster();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted) << "the PO as saved was not deleted";
  EXPECT_FALSE(po::readPO(id, other));
  // the older form deletes the PO in the buffer as this one does, without opening
  const uint32_t older = newPO({jobLine("1001", "010100L", "1", 10)});
  ASSERT_TRUE(po::placePO(older));
  ui::GlobalRequest = ui::DeleteRecord;
  UpdatePOMasterSaved();
  EXPECT_EQ(ui::GlobalResponse, ui::RequestCompleted);
  EXPECT_FALSE(po::readPO(older, other));
}

// "Shipping Information" takes 10 characters of the carrier; a longer carrier typed on the form
// stays whole unless it is changed there, and a longer one typed there is refused, never cut.
TEST_F(FormWalk, ShippingInformationTakesTenCharactersOfTheCarrier) {
  insertPO([&](ui::Screen& f) {
    f.type("?POM:ShipVia", "Overland Freight Co");
    drv.onOpen("Shipping Information", [&](ui::Screen& w) {
      EXPECT_EQ(w.text("?POM:ShipVia"), "Overland F");
      w.type("?POM:ShipToName", "Dock 4");
      w.press("?OK");
    });
    f.press("?ShipToButton");
    EXPECT_EQ(f.text("?POM:ShipVia"), "Overland Freight Co") << "unchanged in the dialog";
    EXPECT_EQ(f.text("?POM:ShipToName"), "Dock 4");
    drv.onOpen("Shipping Information", [&](ui::Screen& w) {
      w.type("?POM:ShipVia", "UPS Ground Express");
      EXPECT_EQ(w.note("?POM:ShipVia"), "The text is longer than the 10 characters this field holds.");
      drv.answer(1);   // OK names the entry and its reason
      w.press("?OK");
      ASSERT_TRUE(w.open()) << "nothing taken from a carrier cut to 10 characters";
      w.type("?POM:ShipVia", "UPS Ground");
      w.press("?OK");
    });
    f.press("?ShipToButton");
    EXPECT_EQ(f.text("?POM:ShipVia"), "UPS Ground");
    f.press("?Cancel");
  });
}

// A typed tax amount stays what was typed: the rate worked out from it is kept whole, so the
// amount saved, and shown again when the PO is opened, is the one typed.
TEST_F(FormWalk, ATypedTaxAmountIsSavedAsTyped) {
  struct Case {
    double taxable;
    const char* typed;
    const char* stored;
    const char* rate;   // as the entry shows it
  };
  for (const Case& c : {Case{125, "10.00", "10", "8.000%"}, Case{1000000, "12,345.67", "12345.67", "1.235%"}, Case{30, "10.00", "10", "33.333%"}}) {
    PODetailRecord l = jobLine("1001", "010100L", "1", c.taxable);
    l.Taxable = 1;
    const uint32_t id = newPO({l});
    openPO(id, ui::ChangeRecord, "Changing a Purchase Order", [&](ui::Screen& f) {
      f.type("?POM:TaxAmount", c.typed);
      EXPECT_EQ(f.text("?TaxRate"), c.rate);
      f.press("?OK");
    });
    POMasterRecord h;
    ASSERT_TRUE(po::readPO(id, h));
    EXPECT_EQ(h.TaxAmount.value(), *rt::Decimal::parse(c.stored)) << c.typed;
    openPO(id, ui::ChangeRecord, "Changing a Purchase Order", [&](ui::Screen& f) {
      EXPECT_EQ(f.text("?POM:TaxAmount"), c.typed) << "opened again";
      f.press("?Cancel");
    });
  }
}

// "Envelope / Label" previews the envelope of the PO's vendor; without a vendor it does nothing.
TEST_F(FormWalk, TheEnvelopeIsTheVendors) {
  auto previews = [&] { return shownCount("message|Preview|1 pages"); };
  insertPO([&](ui::Screen& f) {
    f.press("?Envelope");
    EXPECT_EQ(previews(), 0) << "no vendor, no envelope";
    f.type("?EnteredVendor", "7");
    drv.answer("Close");
    f.press("?Envelope");
    EXPECT_EQ(previews(), 1);
    f.press("?Cancel");
  });
}

// The preview shows a document by its type's picture and a picture file by its stored copy; a
// picture whose stored copy is gone shows "~nophoto.gif".
TEST_F(FormWalk, ThePreviewOfAnAttachmentWhoseCopyIsGone) {
  const uint32_t id = newPO({jobLine("1001", "010100L", "1", 10)});
  const auto dir = std::filesystem::path(DataPath.str());
  std::ofstream(dir / "site.jpg") << "JPG";
  std::ofstream(dir / "quote.doc") << "DOC";
  IniPath = DataPath.str();
  auto shownPicture = [](ui::Screen& f) { return f.control("?Image").imageFile(); };
  openPO(id, ui::ChangeRecord, "Changing a Purchase Order", [&](ui::Screen& f) {
    f.choose("?Sheet", 3);
    drv.answer("&Yes");
    f.drop({(dir / "quote.doc").string(), (dir / "site.jpg").string()});
    ASSERT_EQ(f.rows("?Attachments").size(), 2u);
    f.select("?Attachments", 1);
    EXPECT_EQ(shownPicture(f), "~worddoc.png");
    f.press("?Cancel");
  });
  for (const auto& img : po::attachmentsOf(id))
    if (rt::clip(img.ImageType.str()) == "Bitmap") std::filesystem::remove(companyFilePath(img.FileName.str()));
  openPO(id, ui::ChangeRecord, "Changing a Purchase Order", [&](ui::Screen& f) {
    f.choose("?Sheet", 3);
    f.select("?Attachments", 2);
    EXPECT_EQ(shownPicture(f), "~nophoto.gif");
    EXPECT_FALSE(f.hidden("?Image"));
    f.press("?Cancel");
  });
}

// A click on a column header of the attachments sorts them by that column; the lines keep the
// order the user gave them.
TEST_F(FormWalk, TheAttachmentsSortByTheirHeadersTheLinesKeepTheirOrder) {
  const uint32_t id = newPO({jobLine("1002", "010100L", "1", 10), jobLine("1001", "010100L", "1", 20)});
  const auto dir = std::filesystem::path(DataPath.str());
  std::vector<std::string> files;
  for (const char* name : {"quote.pdf", "site.jpg", "alpha.doc"}) {
    std::ofstream(dir / name) << name;
    files.push_back((dir / name).string());
  }
  IniPath = DataPath.str();
  auto column = [](ui::Screen& f, const char* list, int c) {
    std::vector<std::string> out;
    for (const auto& r : f.rows(list)) out.push_back(r[std::size_t(c - 1)]);
    return out;
  };
  openPO(id, ui::ChangeRecord, "Changing a Purchase Order", [&](ui::Screen& f) {
    f.header("?Lines", 1);
    EXPECT_EQ(column(f, "?Lines", 3), (std::vector<std::string>{"1.0000", "1.0000"}));
    EXPECT_EQ(f.rows("?Lines")[0][4], "10.00") << "the lines stay in their own order";
    f.choose("?Sheet", 3);
    drv.answer("&Yes");
    f.drop(files);
    EXPECT_EQ(column(f, "?Attachments", 1), (std::vector<std::string>{"quote.pdf", "site.jpg", "alpha.doc"}));
    f.header("?Attachments", 1);
    EXPECT_EQ(column(f, "?Attachments", 1), (std::vector<std::string>{"alpha.doc", "quote.pdf", "site.jpg"}));
    f.header("?Attachments", 3);
    EXPECT_EQ(column(f, "?Attachments", 3), (std::vector<std::string>{"Bitmap", "DOC", "PDF"}));
    f.press("?Cancel");
  });
}

}  // namespace
