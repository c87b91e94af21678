// "Vendor Lists and Labels" from the Reports menu: a format added in its form and printed from the
// list, a locked format, Load Defaults then Cancel, Save and Print; every list and every label stock
// printing the same vendors from one format; the labels placed on each stock's sheet as its page
// file says; the detail list with its years paid, landscape; export lines; nothing to print.
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "../fixture.h"
#include "command.h"
#include "db/store.h"
#include "smtp_responder.h"
#include "report/page_check.h"
#include "report/pagefile.h"
#include "report/preview.h"
#include "report/report.h"
#include "twkap/vendor_lists/windows/vendor_list_report.h"
#include "twkap/vendor_lists/windows/vendor_list_windows.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/vendors/vendor_children.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace vendor_lists_test {
namespace {

class VendorListWindows : public VendorListCompany {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    VendorListCompany::SetUp();
    CompanyName = "Quarry Road Builders";
    DataPath = dir_.string();
    GLO.PrintPreview = 1;
    GlobalReportLimit = 0;
    GlobalRequest = GlobalResponse = 0;
    PreserveWindowLocations = 0;
    ReportFooterMessage = "";
  }
  void TearDown() override {
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    VendorListCompany::TearDown();
  }
  bool showed(const std::string& text) const {
    for (const auto& s : drv.shown())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  // The preview's "Generate PDF File" into `pdf`, not opened.
  void expectPdf(const std::string& pdf) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(pdf);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
  }
  // A stored format printed as the list's Print does it, to a PDF; its text.
  std::string printed(uint32_t id, const std::string& name) {
    const std::string pdf = (dir_ / (name + ".pdf")).string();
    expectPdf(pdf);
    APL = stored(id);
    twkap::BuildVendorListFilter();
    DecimalVariable = rt::Decimal((long long)id);
    vl::rebuildJobVendorList(stored(id));
    twkap::PRINTAPVENDORSERVER();
    return twk_test::pdfText(pdf);
  }
  // The format printed as `printed` does, with the pages the report made (into `pages`).
  std::string printed(uint32_t id, const std::string& name, std::vector<report::Page>& pages) {
    pages.clear();
    report::setPageObserver([&](const std::string&, const std::vector<std::string>& files) {
      for (const auto& file : files) pages.push_back(report::readPage(file));
    });
    const std::string text = printed(id, name);
    report::setPageObserver(nullptr);
    return text;
  }
  ui::Driver drv;
};

TEST_F(VendorListWindows, OnTheReportsMenuInPlaceOfTheSampleListing) {
  bool offered = false, sample = false;
  for (const auto& p : exportedProcedures()) {
    offered |= p.group == "&Reports" && p.name == "BrowseAPVendorListLimits";
    sample |= p.name == "SampleVendorListing";
  }
  EXPECT_TRUE(offered);
  EXPECT_FALSE(sample);
}

TEST_F(VendorListWindows, AddAFormatInItsFormThenPrintItFromTheList) {
  vendor(10, "Able Plumbing", [](APVendorRecord& v) { v.Phone = "555-1234"; });
  vendor(11, "Birch Electric");
  const std::string pdf = (dir_ / "names.pdf").string();
  drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
    EXPECT_TRUE(s.rows("?Browse:1").empty());
    drv.onOpen("Inserting a Vendor Listing", [](ui::Screen& f) {
      EXPECT_EQ(f.text("?APL:UserID"), "ANN");
      EXPECT_TRUE(f.hidden("?NumberGroup"));
      EXPECT_TRUE(f.hidden("?EditVendorList"));
      EXPECT_FALSE(f.disabled("?LabelFormat")) << "the stock button starts enabled whatever the format";
      EXPECT_TRUE(f.disabled("?OrientationGroup")) << "the orientation belongs to the detail list";
      EXPECT_TRUE(f.disabled("?WC:Days"));
      f.type("?APL:ReportTitle", "Everyone");
      f.press("?Format:Ph");
      EXPECT_TRUE(f.disabled("?LabelFormat"));
      f.press("?Format:De");
      EXPECT_FALSE(f.disabled("?OrientationGroup"));
      EXPECT_TRUE(f.disabled("?LabelFormat"));
      f.press("?Vendors:Range");
      EXPECT_FALSE(f.hidden("?NumberGroup"));
      EXPECT_TRUE(f.hidden("?NameGroup"));
      // "To" takes "From" when it gets the focus empty
      f.type("?APL:VendorFrom", "10");
      f.post(ui::Event::Selected, "?APL:VendorTo");
      EXPECT_NE(f.text("?APL:VendorTo").find("10"), std::string::npos);
      f.press("?Order:N");
      EXPECT_TRUE(f.hidden("?NumberGroup"));
      EXPECT_FALSE(f.hidden("?NameGroup"));
      f.press("?Vendors:All");
      f.press("?Order:I");
      f.check("?WC:Next", true);
      EXPECT_FALSE(f.disabled("?WC:Days"));
      f.check("?WC:Next", false);
      f.press("?Format:Ma");
      EXPECT_FALSE(f.disabled("?LabelFormat"));
      f.press("?Format:Na");
      f.press("?OK");
    });
    s.press("?Insert");
    ASSERT_EQ(s.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(s.cell("?Browse:1", 1, 1), "Everyone");
    s.select("?Browse:1", 1);
    expectPdf(pdf);
    s.press("?Print");
    s.press("?Close");
  });
  BrowseAPVendorListLimits();
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"Quarry Road Builders", "Vendor Listing", "Able Plumbing", "Birch Electric",
                           "Accounts Payable > Reports > Vendor Lists", "Report Title: Everyone", "Sort by Vendor Number"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

TEST_F(VendorListWindows, AnotherUsersLockedFormatIsReadOnlyAndLoadDefaultsThenCancelKeepsAll) {
  vendor(10, "Able Plumbing");
  UserID = "BOB";
  vl::FormatLists lists{{10}, {"1=x"}};
  const uint32_t bobs = format([](APLimitsRecord& f) { f.Locked = 1; f.ReportTitle = "Bob's"; });
  UserID = "ANN";
  const uint32_t mine = format([](APLimitsRecord& f) {
    f.ReportTitle = "Mine";
    f.SelectedVendors = 2;
    f.ReportFormat = "Ph";
  }, &lists);
  drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    s.select("?Browse:1", 1);   // "Bob's" sorts first
    drv.answer(1);
    s.press("?Delete");
    drv.onOpen("Changing a Vendor Listing", [](ui::Screen& f) {
      EXPECT_TRUE(f.disabled("?APL:ReportTitle"));
      EXPECT_TRUE(f.disabled("?APL:ReportFormat"));
      EXPECT_TRUE(f.disabled("?LoadDefaults"));
      EXPECT_TRUE(f.disabled("?LabelFormat")) << "nor is its label stock chosen anew";
      f.press("?OK");
    });
    s.press("?Change");
    s.select("?Browse:1", 2);
    drv.onOpen("Changing a Vendor Listing", [&](ui::Screen& f) {
      EXPECT_FALSE(f.hidden("?EditVendorList"));
      drv.answer(1);
      f.press("?LoadDefaults");
      EXPECT_TRUE(f.hidden("?EditVendorList"));
      f.press("?Cancel");
    });
    s.press("?Change");
    s.press("?Close");
  });
  BrowseAPVendorListLimits();
  EXPECT_TRUE(showed("This report is locked and can only be modified or deleted by user BOB."));
  EXPECT_TRUE(vl::fetchFormat(bobs, *std::make_unique<APLimitsRecord>()));
  EXPECT_EQ(stored(mine).SelectedVendors, 2);
  EXPECT_EQ(rt::clip(stored(mine).ReportFormat.str()), "Ph");
  EXPECT_EQ(vl::readFormatLists(mine), lists);
}

// Editing one picked list of a stored format replaces that list alone: the other kind's rows stay as
// they were, whichever of the two lists is edited.  Blank lines and repeats are left out; a value
// refused is named (the first of them), the editor stays open and, cancelled, the list stays as it
// was, as it does when the editor is cancelled (a vendor no longer on file kept too).  Only the vendors are added from a lookup.
TEST_F(VendorListWindows, EditingOnePickedListOfAFormatKeepsTheOther) {
  vendor(10, "Able Plumbing");
  vendor(12, "Cedar Roofing");
  vendor(14, "Delta Glass");
  struct Case {
    const char* title;
    const char* button;
    const char* editor;
    const char* typed;
    vl::FormatLists want;
    const char* refused = nullptr;   // the message of the value refused at OK; the editor then cancelled
    bool cancelled = false;          // the editor cancelled after the typing
    std::vector<uint32_t> held = {10, 12};   // the format's vendors before (16: no vendor on file now)
  };
  const Case cases[] = {
      {"Vendors edited", "?EditVendorList", "Vendor List", "14\n10", {{10, 14}, {"1=North*", "2=Bid"}}},
      {"Tests edited", "?VendorUD", "User Defined Vendor Tests", "3=Paving", {{10, 12}, {"3=Paving"}}},
      {"Tests of the first and last fields", "?VendorUD", "User Defined Vendor Tests", "1=Able\n15=Glass", {{10, 12}, {"1=Able", "15=Glass"}}},
      {"Tests repeated", "?VendorUD", "User Defined Vendor Tests", "3=Paving\n\n3=Paving  \n4=Bid", {{10, 12}, {"3=Paving", "4=Bid"}}},
      {"Vendor refused", "?EditVendorList", "Vendor List", "14\n99\n98", {{10, 12}, {"1=North*", "2=Bid"}},
       "message|Vendor List|\"99\" is not the number of a vendor on file."},
      {"Test refused", "?VendorUD", "User Defined Vendor Tests", "3=Paving\nPaving", {{10, 12}, {"1=North*", "2=Bid"}},
       "message|User Defined Vendor Tests|\"Paving\" is not a test: write the user field's number (1 to 15), \"=\" and the text."},
      {"Vendors cancelled", "?EditVendorList", "Vendor List", "14", {{10, 12, 16}, {"1=North*", "2=Bid"}}, nullptr, true, {10, 12, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const vl::FormatLists lists{c.held, {"1=North*", "2=Bid"}};
    const uint32_t id = format([&](APLimitsRecord& f) {
      f.ReportTitle = c.title;
      f.SelectedVendors = 2;
    }, &lists);
    drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
      for (int r = 1; r <= int(s.rows("?Browse:1").size()); ++r)
        if (s.cell("?Browse:1", r, 1) == c.title) s.select("?Browse:1", r);
      drv.onOpen("Changing a Vendor Listing", [&](ui::Screen& f) {
        drv.onOpen(c.editor, [&](ui::Screen& e) {
          bool lookup = true;
          try {
            e.control("?AddValue");
          } catch (const std::out_of_range&) {
            lookup = false;
          }
          EXPECT_EQ(lookup, std::string(c.button) == "?EditVendorList");
          e.type("?Values", c.typed);
          if (c.refused) {
            drv.answer(1);
            e.press("?OK");
            ASSERT_FALSE(drv.shown().empty());
            EXPECT_EQ(drv.shown().back(), c.refused);
            EXPECT_TRUE(e.open()) << "the editor stays open";
          }
          e.press(c.refused || c.cancelled ? "?Cancel" : "?OK");
        });
        f.press(c.button);
        f.press("?OK");
      });
      s.press("?Change");
      s.press("?Close");
    });
    BrowseAPVendorListLimits();
    vl::FormatLists back = vl::readFormatLists(id);
    std::sort(back.vendors.begin(), back.vendors.end());
    EXPECT_EQ(back, c.want);
  }
}

// A format opened from the list, retitled and saved keeps the order, vendor type and orientation it
// had; a value the form cannot show (blank, or a letter of no choice) is saved as a new format's.
TEST_F(VendorListWindows, AFormatOpenedAndSavedKeepsItsChoicesAndPutsRightWhatTheFormCannotShow) {
  struct Case {
    const char* title;
    std::function<void(APLimitsRecord&)> set;
    const char *order, *type, *orientation;
  };
  const Case cases[] = {
      {"By name", [](APLimitsRecord& f) { f.PrintOrder = "N"; }, "N", "B", "P"},
      {"Subcontractors", [](APLimitsRecord& f) { f.InvoiceType = "S"; }, "I", "S", "P"},
      {"Vendors", [](APLimitsRecord& f) { f.InvoiceType = "V"; }, "I", "V", "P"},
      {"Landscape", [](APLimitsRecord& f) { f.Orientation = "L"; f.ReportFormat = "De"; }, "I", "B", "L"},
      {"Blank", [](APLimitsRecord& f) { f.PrintOrder = f.InvoiceType = f.Orientation = ""; }, "I", "B", "P"},
      {"No choice", [](APLimitsRecord& f) { f.PrintOrder = f.InvoiceType = f.Orientation = "X"; }, "I", "B", "P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const uint32_t id = format([&](APLimitsRecord& f) {
      f.ReportTitle = c.title;
      c.set(f);
    });
    drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
      for (int r = 1; r <= int(s.rows("?Browse:1").size()); ++r)
        if (s.cell("?Browse:1", r, 1) == c.title) s.select("?Browse:1", r);
      drv.onOpen("Changing a Vendor Listing", [&](ui::Screen& f) {
        f.type("?APL:ReportTitle", std::string(c.title) + " again");
        f.press("?OK");
      });
      s.press("?Change");
      s.press("?Close");
    });
    BrowseAPVendorListLimits();
    const APLimitsRecord f = stored(id);
    EXPECT_EQ(rt::clip(f.ReportTitle.str()), std::string(c.title) + " again");
    EXPECT_EQ(rt::clip(f.PrintOrder.str()), c.order);
    EXPECT_EQ(rt::clip(f.InvoiceType.str()), c.type);
    EXPECT_EQ(rt::clip(f.Orientation.str()), c.orientation);
    EXPECT_EQ(rt::clip(f.UserID.str()), "ANN");
  }
}

// Each box of the format form is stored in its own field: ticked alone in a new format, OK stores
// that field set and every other box's field as a new format has it; the insurance rows' days go
// to their own row's field, the vendor type, the ends of the ranges and the report format to theirs.
TEST_F(VendorListWindows, EachBoxOfTheFormIsStoredInItsOwnField) {
  using Flag = uint8_t APLimitsRecord::*;
  struct Box {
    const char* eq;
    Flag field;
  };
  const Box boxes[] = {
      {"?APL:Overpayments", &APLimitsRecord::Overpayments},
      {"?APL:DuplicateNumber", &APLimitsRecord::DuplicateNumber},
      {"?WC:Expired", &APLimitsRecord::PayStatusOpen},
      {"?WC:Next", &APLimitsRecord::PayStatusUnposted},
      {"?WC:NonCompliant", &APLimitsRecord::DuplicateAmount},
      {"?GL:Expired", &APLimitsRecord::PayStatusReady},
      {"?GL:Next", &APLimitsRecord::PayStatusAsOf},
      {"?GL:NonCompliant", &APLimitsRecord::SelectedCostCodes},
      {"?EX:Expired", &APLimitsRecord::PayStatusPaid},
      {"?EX:Next", &APLimitsRecord::SeparateByJob},
      {"?EX:NonCompliant", &APLimitsRecord::SelectedDates},
      {"?AU:Expired", &APLimitsRecord::VendorsWithNoInvoices},
      {"?AU:Next", &APLimitsRecord::RetentionInAging},
      {"?AU:NonCompliant", &APLimitsRecord::RetentionInApprovedAmount},
      {"?APL:SelectedJobs", &APLimitsRecord::SelectedJobs},
      {"?APL:SelectedInvoices", &APLimitsRecord::SelectedInvoices},
  };
  auto added = [&](const std::string& title) {
    APLimitsRecord out;
    for (const auto& f : twk_test::Records::all<APLimitsRecord>("APLimits"))
      if (rt::clip(f.ReportTitle.str()) == title) out = f;
    EXPECT_NE(out.LimitID, 0u) << title;
    return out;
  };
  APLimitsRecord primed;
  vl::primeFormat(primed);
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.eq);
    drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
      drv.onOpen("Inserting a Vendor Listing", [&](ui::Screen& f) {
        f.type("?APL:ReportTitle", box.eq);
        f.press("?Format:De");   // the user-defined fields' box belongs to the detail list
        f.check(box.eq, true);
        f.press("?OK");
      });
      s.press("?Insert");
      s.press("?Close");
    });
    BrowseAPVendorListLimits();
    const APLimitsRecord stored = added(box.eq);
    for (const Box& b : boxes) EXPECT_EQ(stored.*b.field, b.field == box.field ? 1 : primed.*b.field) << b.eq;
  }
  // the days of each insurance row's "Expires Next:"
  drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
    drv.onOpen("Inserting a Vendor Listing", [&](ui::Screen& f) {
      f.type("?APL:ReportTitle", "Days");
      int days = 0;
      for (const char* k : {"WC", "GL", "EX", "AU"}) {
        f.check(std::string("?") + k + ":Next", true);
        f.type(std::string("?") + k + ":Days", std::to_string(days += 11));
      }
      // the vendor type chosen, and each end of both ranges, in its own field
      f.press("?Type:S");
      f.press("?Vendors:Range");
      f.type("?APL:VendorFrom", "2");
      f.type("?APL:VendorTo", "3");
      f.press("?Order:N");
      f.type("?APL:NameFrom", "Vendor 1");
      f.type("?APL:NameTo", "Vendor 2");
      f.press("?Format:Ph");
      f.press("?OK");
    });
    s.press("?Insert");
    s.press("?Close");
  });
  BrowseAPVendorListLimits();
  const APLimitsRecord days = added("Days");
  EXPECT_EQ(days.RefFrom.value(), rt::Decimal(11));
  EXPECT_EQ(days.RefTo.value(), rt::Decimal(22));
  EXPECT_EQ(days.FPFrom.value(), rt::Decimal(33));
  EXPECT_EQ(days.FPTo.value(), rt::Decimal(44));
  EXPECT_EQ(rt::clip(days.InvoiceType.str()), "S");
  EXPECT_EQ(int(days.VendorFrom), 2);
  EXPECT_EQ(int(days.VendorTo), 3);
  EXPECT_EQ(rt::clip(days.NameFrom.str()), "Vendor 1");
  EXPECT_EQ(rt::clip(days.NameTo.str()), "Vendor 2");
  EXPECT_EQ(rt::clip(days.ReportFormat.str()), "Ph");
}

TEST_F(VendorListWindows, SaveAndPrintWritesTheFormatAndPrintsItsLabels) {
  vendor(10, "Smith;John", [](APVendorRecord& v) {
    v.Address = "12 Quarry Road";
    v.City = "Denver";
    v.State = "CO";
    v.Zip = "80202";
  });
  const std::string pdf = (dir_ / "labels.pdf").string();
  drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
    drv.onOpen("Inserting a Vendor Listing", [&](ui::Screen& f) {
      f.type("?APL:ReportTitle", "Labels");
      f.press("?Format:Ma");
      // each stock of the label menu is the one its button names; a dismissed menu changes nothing
      drv.answerMenu(4);
      f.press("?LabelFormat");
      EXPECT_EQ(f.text("?LabelFormat"), "Select Label Format (5385)");
      drv.answerMenu(0);
      f.press("?LabelFormat");
      EXPECT_EQ(f.text("?LabelFormat"), "Select Label Format (5385)");
      drv.answerMenu(1);   // the first stock of the label menu: 5160
      f.press("?LabelFormat");
      EXPECT_EQ(f.text("?LabelFormat"), "Select Label Format (5160)");
      expectPdf(pdf);
      f.press("?SaveAndPrint");
      f.press("?Cancel");
    });
    s.press("?Insert");
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    s.press("?Close");
  });
  BrowseAPVendorListLimits();
  const std::string text = twk_test::pdfText(pdf);
  for (const char* want : {"John Smith", "12 Quarry Road", "Denver, CO", "80202"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("Vendor Listing"), std::string::npos) << "labels have no page header";
}

// One format, every report: the four lists and the four label stocks print the same vendors.
TEST_F(VendorListWindows, EveryListAndEveryLabelStockPrintsTheSameVendors) {
  insuredVendors();
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> conditions;
    std::vector<std::string> in;
  };
  const std::vector<Case> cases = {
      {"auto non-compliant or excess expired", [](APLimitsRecord& f) { f.RetentionInApprovedAmount = f.PayStatusPaid = 1; },
       {"Dune Paving", "Elm Trucking"}},
      {"workers comp in the last 40 days or liability today",
       [](APLimitsRecord& f) {
         f.PayStatusUnposted = 1;
         f.RefFrom = rt::Decimal(-40);
         f.PayStatusAsOf = 1;
       },
       {"Able Plumbing", "Cedar Roofing"}},
      {"subcontractors, inactive included", [](APLimitsRecord& f) { f.InvoiceType = "S"; }, {"Gum Concrete"}},
  };
  const std::vector<std::pair<const char*, const char*>> reports = {{"Na", ""},     {"Ph", ""},     {"Ad", ""},
                                                                     {"De", ""},     {"Ma", "5160"}, {"Ma", "5161"},
                                                                     {"Ma", "5366"}, {"Ma", "5385"}};
  // the preview offers "Export This Report" to the three lists that export, not to the detail list or a label stock
  for (const auto& [code, stock] : reports) {
    const uint32_t id = format([&](APLimitsRecord& f) {
      f.ReportFormat = code;
      f.LabelFormat = stock;
    });
    std::vector<std::string> captions;
    report::setPreviewHook([&](report::PreviewControl& p) {
      captions = p.buttonCaptions();
      p.press("Close");
    });
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    APL = stored(id);
    DecimalVariable = rt::Decimal((long long)id);
    vl::rebuildJobVendorList(stored(id));
    twkap::PRINTAPVENDORSERVER();
    report::setPreviewHook(nullptr);
    const bool exports = std::string(code) == "Na" || std::string(code) == "Ph" || std::string(code) == "Ad";
    EXPECT_EQ(std::find(captions.begin(), captions.end(), "Export This Report") != captions.end(), exports) << code << stock;
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Generate PDF File"), captions.end()) << code << stock;
  }
  int n = 0;
  for (const Case& c : cases)
    for (const auto& [code, stock] : reports) {
      const uint32_t id = format([&](APLimitsRecord& f) {
        c.conditions(f);
        f.ReportFormat = code;
        f.LabelFormat = stock;
      });
      const std::string text = printed(id, "r" + std::to_string(++n));
      for (const std::string& name : kAll) {
        const bool want = std::find(c.in.begin(), c.in.end(), name) != c.in.end();
        EXPECT_EQ(text.find(name) != std::string::npos, want) << c.what << ", " << code << stock << ": " << name;
      }
    }
}

// Each list exports its lines; each list and label prints each of the vendor's values in its own
// place: beside its caption, beside the name, or under the line before it.
TEST_F(VendorListWindows, ListsExportTheirLinesAndTheDescription) {
  vendor(10, "Able Plumbing", [](APVendorRecord& v) {
    v.Phone = "(902) 555-1234";   // long enough to be cut on a label
    v.Extension = "12";
    v.Address = "1 Main";
    v.Address2 = "Suite 9, Harbour Tower A";   // more than 20 characters, within a label's 25
    v.City = "Truro";
    v.State = "NS";
    v.Zip = "B2N";
    v.Fax = "555-9999";
    v.DueType = "N";
    v.DueDays = rt::Decimal(30);
    v.DiscountType = "D";   // the 10th of the month: unlike the due type
    v.DiscountDays = rt::Decimal(10);
    v.DiscountRate = rt::Decimal(2);
    v.RetentionRate = rt::Decimal(10);
    v.Contact = "Pat Lee";
    v.Email = "ap@able.example";
    v.WebSite = "able.example";
    v.DueTerms = "Net 30";
    v.DiscountTerms = "2% 10";
    v.CustomerAccount = "AC-77";
    v.Category = "Plumbing";
    v.FederalID = "12-3456789";
    v.DefaultAccount = "5100";
    v.APAccount = "2000";
    v.LiabCarrier = "Harbour Mutual";
    v.LiabPolicy = "GL-5501";
    // the boxes: no two neighbours alike, hold and active unlike each other
    v.HoldPayment = 1;
    v.PrintLienWaiver = 0;
    v.MailingList = 0;
    v.CoPayeeRequired = 1;
    v.Active = 0;
    v.SeparateChecks = 1;
    v.LineItemCheckStub = 0;
    // the detail list's other settings, each unlike its neighbours
    v.DBA = 1;
    v.DBAName = "Able Trading";
    v.Print1099 = 3;
    v.DefaultInvoiceType = 2;
    v.DefaultPayType = 1;
    v.Type = "S";
    v.DefaultTax = 7.25;
    v.SPAccount = "2100";
    v.CreditLimit = rt::Decimal(5000);
    v.DefaultCreditCard = "VISA-1";
    v.WarnInvoice = 1;
    v.WarnAdvance = 0;
    // four coverages, each its own carrier, policy, expiry, coverage and surcharge; the boxes alternate
    v.WCompFile = 1;
    v.WCompCarrier = "Coastal Comp";
    v.WCompPolicy = "WC-1";
    v.WCompExpire = rt::date(1, 31, 2026);
    v.WCompCoverage = rt::Decimal(100000);
    v.WCompSurcharge = rt::Decimal::fromScaled(150, 2);
    v.LiabFile = 0;
    v.LiabExpire = rt::date(2, 28, 2026);
    v.LiabCoverage = rt::Decimal(200000);
    v.LiabSurcharge = rt::Decimal::fromScaled(250, 2);
    v.ExLiabFile = 1;
    v.ExLiabCarrier = "Umbrella Re";
    v.ExLiabPolicy = "XL-3";
    v.ExLiabExpire = rt::date(3, 31, 2026);
    v.ExLiabCoverage = rt::Decimal(300000);
    v.ExLiabSurcharge = rt::Decimal::fromScaled(350, 2);
    v.AutoFile = 0;
    v.AutoCarrier = "Road Insurers";
    v.AutoPolicy = "AU-4";
    v.AutoExpire = rt::date(4, 30, 2026);
    v.AutoCoverage = rt::Decimal(400000);
    v.AutoSurcharge = rt::Decimal::fromScaled(450, 2);
  });
  {
    // an additional expiration, a note and a remit-to address, through the vendor form's own routines
    db::Buffer<ExpireRecord> e("Expire");
    e.clear();
    ASSERT_TRUE(twkap::insertVendorChild<ExpireRecord>(e, twkap::kExpirationsTab, [](ExpireRecord& x) {
      x.VendorID = 10;
      x.Document = "Bond";
      x.ExpireDate = rt::date(5, 31, 2026);
      x.Carrier = "Surety Co";
      x.PolicyNumber = "B-1";
      x.Surcharge = rt::Decimal::fromScaled(125, 2);
      x.EffectiveDate = rt::date(6, 1, 2025);
      x.Coverage = rt::Decimal(50000);
    }));
    db::Buffer<ARShipToRecord> r("ARShipTo");
    r.clear();
    ASSERT_TRUE(twkap::insertVendorChild<ARShipToRecord>(r, twkap::kRemitToTab, [](ARShipToRecord& a) {
      a.VendorID = 10;
      a.Name = "Able Remittance";
      a.Address1 = "PO Box 5";
      a.Address2 = "Dept 7";
      a.City = "Halifax";
      a.State = "QC";
      a.Zip = "B3H";
    }));
    ASSERT_TRUE(twkap::addVendorNote(10, "Terms call", "Asked for net 45", "ANN"));
  }
  vendor(15, "Aaron Tools", [](APVendorRecord& v) {   // first by name, second by number
    v.Address = "1234 Long Industrial Parkway West";    // 33 characters: the block's first line shows 25
    v.Address2 = "Building 7, Harbour Business Park";   // 33: the second line shows the 30 the list keeps
    v.City = "Lower Sackville North";                   // 21: the address list keeps 20
    v.Phone = "(902) 555-0100 x 777";                   // 20: a block shows 14, a card 18 after "Ph: "
    v.Extension = "123456";                             // 6: a block shows 5
    v.Fax = "(902) 555-0199 x 888";
  });
  vendor(20, "Bravo Supply and Fastener Distribution of Halifax");   // 49 characters: cut to 35, on paper 33
  vendor(123456, "Zeta Supply");   // a six-digit number
  vendor(123457, "ZETA SUPPLY");   // the same name but for its letter case: after it, as the name key reads
  {
    // the vendor rules never save a vendor without a name: old data may hold one, which only the name
    // list leaves out
    APVendorRecord nameless;
    nameless.VendorID = 11;
    nameless.Active = 1;
    put("APVendor", nameless);
  }
  // a text printed right after another on its line, or on the line under it
  struct Placed {
    const char* first;
    const char* then;
    bool under = false;
  };
  struct Want {
    const char* code;
    const char* stock;
    const char* lines;   // the export, where the list makes one
    std::vector<Placed> placed;
    std::vector<std::pair<const char*, bool>> ticks = {};   // the box before each caption, ticked or not
    uint32_t to = 10;                                       // the last vendor number
    std::function<void(APLimitsRecord&)> set = {};          // the format's further settings
    std::vector<std::string> params = {};   // the export's description lines, when not path, title, order and range
    std::vector<const char*> absent = {};   // texts the page does not hold
    std::vector<std::pair<const char*, const char*>> closed = {};   // a rule under the first text, above the second's own
  };
  // every selection that adds a description line, each keeping vendor 10 (a subcontractor whose
  // workers' comp expired): thirteen lines
  const auto everyLine = [](APLimitsRecord& f) {
    f.InvoiceType = "S";
    f.PayStatusOpen = f.PayStatusReady = f.PayStatusPaid = f.VendorsWithNoInvoices = 1;
    f.DuplicateAmount = f.SelectedCostCodes = f.SelectedDates = f.RetentionInApprovedAmount = 1;
  };
  const std::vector<std::string> nine = {"Accounts Payable > Reports > Vendor Lists", "Report Title: Export", "Subcontractors only",
                                         "Sort by Vendor Number", "Vendors: 10 TO 10", "Workers Comp Has Expired",
                                         "OR Gen Liability Has Expired", "OR Excess Liability Has Expired", "OR Auto Insurance Has Expired"};
  const Want wants[] = {
      {"Na", "", "ID\tName\r\n10\tAble Plumbing\r\n", {{"10", "Able Plumbing"}}},
      {"Na", "", nullptr, {{"123456", "Zeta Supply"}}, {}, 123456},
      // by name, two names alike but for their letter case in the name key's order: by number
      {"Na", "", "ID\tName\r\n123456\tZeta Supply\r\n123457\tZETA SUPPLY\r\n",
       {{"123456", "Zeta Supply"}, {"Zeta Supply", "123457"}, {"123457", "ZETA SUPPLY"}}, {}, 10,
       [](APLimitsRecord& f) {
         f.PrintOrder = "N";
         f.NameFrom = f.NameTo = "Zeta Supply";
       },
       {"Accounts Payable > Reports > Vendor Lists", "Report Title: Export", "Sort by Vendor Name", "Vendors: Zeta Supply TO Zeta Supply"}},
      // by number: 10, 15 and 20 across the one row, whatever their names' order
      {"Na", "", "ID\tName\r\n10\tAble Plumbing\r\n15\tAaron Tools\r\n20\tBravo Supply and Fastener Distribut\r\n",
       {{"20", "Bravo Supply and Fastener Distrib"}, {"Able Plumbing", "15"}, {"Aaron Tools", "20"}}, {}, 20},
      {"Ph", "", "ID\tName\tPhone Number\r\n10\tAble Plumbing\t(902) 555-1234 x12\r\n", {}},
      // each number beside its name; no phone and no extension print nothing
      {"Ph", "",
       "ID\tName\tPhone Number\r\n10\tAble Plumbing\t(902) 555-1234 x12\r\n11\t\t\r\n15\tAaron Tools\t(902) 555-0100 x 777\r\n"
       "20\tBravo Supply and Fastener Distribution of Halifax\t\r\n",
       {{"10", "Able Plumbing"}, {"15", "Aaron Tools"}, {"Able Plumbing", "(902) 555-1234 x12"}}, {}, 20},
      {"Ad", "",
       "ID\tVendor Name\tAddress 1\tAddress 2\tCity\tState\tZip\tPhone\tFax\r\n10\tAble Plumbing\t1 Main\tSuite 9, Harbour Tower A\tTruro\tNS\tB2N\t(902) 555-1234\t"
       "555-9999\r\n",
       {{"Able Plumbing", "10"}, {"1 Main", "Suite 9, Harbour Tower A", true}, {"Phone:", "(902) 555-1234"}, {"(902) 555-1234", "12"}, {"Fax:", "555-9999"}}},
      {"Ad", "",
       "ID\tVendor Name\tAddress 1\tAddress 2\tCity\tState\tZip\tPhone\tFax\r\n10\tAble Plumbing\t1 Main\tSuite 9, Harbour Tower A\tTruro\tNS\tB2N\t(902) 555-1234\t"
       "555-9999\r\n11\t\t\t\t\t\t\t\t\r\n15\tAaron Tools\t1234 Long Industrial Parkway W\tBuilding 7, Harbour Business P\tLower Sackville Nort\t\t\t"
       "(902) 555-0100\t(902) 555-0199\r\n",
       {{"1234 Long Industrial Park", "Building 7, Harbour Business P", true}, {"(902) 555-0100", "12345"}}, {}, 15},
      {"De", "", nullptr,
       {{"Able Plumbing", "#10"}, {"Phone:", "(902) 555-1234 x12"}, {"Fax:", "555-9999"}, {"Type:", "N"}, {"Days:", "30"},
        {"Type:", "D"}, {"Days:", "10"}, {"Percent:", "2.00%"},
        {"Default Retention:", "10.00%"}, {"1 Main", "Suite 9, Harbour Tower A", true}, {"Contact:", "Pat Lee"}, {"Email:", "ap@able.example"},
        {"Due Terms", "Net 30", true}, {"Discount Terms", "2% 10", true}, {"Customer Account:", "AC-77"},
        {"Classification:", "Plumbing"}, {"Federal ID Number:", "12-3456789"},
        {"Default GL Account:", "5100"}, {"Accounts Payable:", "2000"}, {"General Liability", "Harbour Mutual"},
        {"Harbour Mutual", "GL-5501"}, {"Name:", "Able Trading"}, {"1099 Settings", "Print 1099-NEC"},
        {"Preferred Invoice Type:", "Subcontract Invoice"}, {"Subcontract Invoice", "Subcontractor"},
        {"Default Invoice Pay Type:", "Open"}, {"Default Sales Tax Rate:", "7.250%"}, {"Subcontracts Payable:", "2100"},
        {"Credit Limit:", "5,000.00"}, {"Default Credit Card:", "VISA-1"},
        {"Workers Comp", "Coastal Comp"}, {"Coastal Comp", "WC-1"}, {"Excess Liability", "Umbrella Re"}, {"Umbrella Re", "XL-3"},
        {"Auto Insurance", "Road Insurers"}, {"Road Insurers", "AU-4"},
        // each coverage's expiry, coverage and surcharge on one line (under its carrier: the next row of the table)
        {"Expires 01/31/26", "Coverage 100,000.00"}, {"Coverage 100,000.00", "Surcharge 1.50%"},
        {"Expires 02/28/26", "Coverage 200,000.00"}, {"Coverage 200,000.00", "Surcharge 2.50%"},
        {"Expires 03/31/26", "Coverage 300,000.00"}, {"Coverage 300,000.00", "Surcharge 3.50%"},
        {"Expires 04/30/26", "Coverage 400,000.00"}, {"Coverage 400,000.00", "Surcharge 4.50%"},
        {"Bond", "05/31/26"}, {"05/31/26", "Surety Co"}, {"Surety Co", "B-1"}, {"B-1", "1.25%"}, {"1.25%", "06/01/25"},
        {"06/01/25", "50,000.00"}, {"Terms call", "Asked for net 45"}, {"Additional Expirations", "Bond", true},
        {"Notes", "06/15/26", true}, {"Additional Remit-to Addresses", "Name", true},
        {"Name", "Able Remittance", true}, {"Address 1", "PO Box 5", true}, {"Address 2", "Dept 7", true},
        {"City", "Halifax", true}, {"State", "QC", true}, {"Zip Code", "B3H", true}},
       {{"Hold All Invoice Payments", true}, {"Print Lien Waivers", false}, {"Mailing List", false}, {"Co Payee Required", true},
        {"Vendor is Active", false}, {"Print Separate Check for Each Invoice", true},
        {"Print Trade Invoice Detail on Check Stub", false}, {"DBA Vendor", true},
        {"Warn When Invoice Date Exceeds Expiration Date", true}, {"Warn 30 Days In Advance Of Expiration", false},
        {"Workers Comp", true}, {"General Liability", false}, {"Excess Liability", true}, {"Auto Insurance", false}},
       10, {}, {}, {},
       // the expirations, the notes and the remit-to addresses each closed by its rule
       {{"Bond", "Notes"}, {"Asked for net 45", "Additional Remit-to Addresses"}, {"B3H", "Page:"}}},
      // the expiry line of each coverage between its carrier and the next coverage's
      {"De", "", nullptr,
       {{"Coastal Comp", "Expires 01/31/26", true}, {"Expires 01/31/26", "Harbour Mutual", true},
        {"Expires 02/28/26", "Umbrella Re", true}, {"Expires 03/31/26", "Road Insurers", true},
        {"Road Insurers", "Expires 04/30/26", true}}},
      // the description in the footer, each line under the one before, the twelfth the last printed;
      // the export gives the first nine
      {"Na", "", "ID\tName\r\n10\tAble Plumbing\r\n",
       {{"Accounts Payable > Reports > Vendor Lists", "Report Title: Export", true}, {"Report Title: Export", "Subcontractors only", true},
        {"Subcontractors only", "Sort by Vendor Number", true}, {"Sort by Vendor Number", "Vendors: 10 TO 10", true},
        {"Vendors: 10 TO 10", "Workers Comp Has Expired", true}, {"Workers Comp Has Expired", "OR Gen Liability Has Expired", true},
        {"OR Gen Liability Has Expired", "OR Excess Liability Has Expired", true},
        {"OR Excess Liability Has Expired", "OR Auto Insurance Has Expired", true},
        {"OR Auto Insurance Has Expired", "OR Workers Comp is non-compliant", true},
        {"OR Workers Comp is non-compliant", "OR Gen Liability is non-compliant", true},
        {"OR Gen Liability is non-compliant", "OR Excess Liability is non-compliant", true},
        {"OR Excess Liability is non-compliant", "Printed by the office", true}},
       {}, 10, [&](APLimitsRecord& f) { everyLine(f); ReportFooterMessage = "Printed by the office"; }, nine,
       {"OR Auto Insurance is non-compliant"}},
      {"Ma", "5160", nullptr, {{"1 Main", "Suite 9, Harbour Tower A", true}}},
      // a long phone and fax on a card: 22 characters with their prefix
      {"Ma", "5385", nullptr, {{"Aaron Tools", "Ph: (902) 555-0100 x 7"}, {"1234 Long Industrial Park", "Fx: (902) 555-0199 x 8"}}, {}, 15},
      {"Ma", "5385", nullptr,
       {{"Suite 9, Harbour Tower A", "Truro, NS  B2N", true}, {"Able Plumbing", "Ph: (902) 555-1234"}, {"1 Main", "Fx: 555-9999"},
        {"Email: ap@able.example", "Website: able.example", true}, {"Website: able.example", "Contact: Pat Lee", true}}},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(std::string(w.code) + w.stock);
    const uint32_t id = format([&](APLimitsRecord& f) {
      f.ReportFormat = w.code;
      f.LabelFormat = w.stock;
      f.ReportTitle = "Export";
      f.SelectedVendors = 1;
      f.VendorFrom = 10;
      f.VendorTo = w.to;
      if (w.set) w.set(f);
    });
    std::vector<report::Page> pages;
    const std::string text = printed(id, std::string("placed-") + w.code, pages);
    // a text without its blanks either side, and a run of blanks within it read as one (the padding
    // of a figure after its name)
    auto squeezed = [](std::string t) {
      t = rt::clip(t);
      t.erase(0, t.find_first_not_of(' '));
      t.erase(std::unique(t.begin(), t.end(), [](char a, char b) { return a == ' ' && b == ' '; }), t.end());
      return t;
    };
    std::vector<report::Record> texts;
    for (const auto& page : pages)
      for (report::Record r : page.records) {
        r.text = squeezed(r.text);
        if (r.kind == report::RecordKind::Text && !r.text.empty()) texts.push_back(r);
      }
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
    std::map<std::string, int> seen;   // a caption met again is its next place down the page
    for (const Placed& p : w.placed) {
      int nth = seen[p.first]++;
      const report::Record* first = nullptr;
      for (const auto& r : texts)
        if (r.text == squeezed(p.first) && nth-- == 0) first = &r;
      ASSERT_NE(first, nullptr) << p.first << "\n" << text;
      const report::Record* next = nullptr;
      for (const auto& r : texts) {
        const bool follows = p.under ? std::abs(r.x - first->x) < 50 && r.y > first->y : std::abs(r.y - first->y) < 40 && r.x > first->x;
        if (follows && (!next || (p.under ? r.y < next->y : r.x < next->x))) next = &r;
      }
      ASSERT_NE(next, nullptr) << p.first << "\n" << text;
      EXPECT_EQ(next->text, squeezed(p.then)) << "after " << p.first;
    }
    for (const auto& [last, next] : w.closed) {
      const report::Record* a = nullptr;
      const report::Record* b = nullptr;
      for (const auto& r : texts) {
        if (r.text == last && !a) a = &r;
        if (r.text == next && a && !b && r.y > a->y) b = &r;
      }
      ASSERT_TRUE(a && b) << last << ", " << next;
      bool ruled = false;   // the rule under the last row, not the one the next heading draws above itself
      for (const auto& page : pages)
        for (const auto& r : page.records) ruled |= r.kind == report::RecordKind::Line && r.y > a->y && r.y < b->y - 40;
      EXPECT_TRUE(ruled) << "a rule after " << last;
    }
    for (const char* gone : w.absent)
      for (const auto& r : texts) EXPECT_NE(r.text, squeezed(gone)) << "printed";
    for (const auto& [caption, ticked] : w.ticks) {
      const report::Record* at = nullptr;
      for (const auto& r : texts)
        if (r.text == caption) at = &r;
      ASSERT_NE(at, nullptr) << caption;
      const report::Record* box = nullptr;   // the nearest box before the caption on its line
      for (const auto& page : pages)
        for (const auto& r : page.records)
          if (r.kind == report::RecordKind::Check && std::abs(r.y - at->y) < 40 && r.x < at->x && (!box || r.x > box->x)) box = &r;
      ASSERT_NE(box, nullptr) << caption;
      EXPECT_EQ((box->flags & 1) != 0, ticked) << caption;
    }
    if (!w.lines) continue;
    const std::string file = (dir_ / (std::string(w.code) + ".txt")).string();
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Export This Report"));
    drv.answerFile(file);
    APL = stored(id);
    DecimalVariable = rt::Decimal((long long)id);
    twkap::PRINTAPVENDORSERVER();
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    const std::string title = std::string(w.code) == "Ad" ? "Vendor Address Listing" : "Vendor Listing";
    std::vector<std::string> params = w.params;
    if (params.empty())
      params = {"Accounts Payable > Reports > Vendor Lists", "Report Title: Export", "Sort by Vendor Number",
                "Vendors: 10 TO " + std::to_string(w.to)};
    std::string tail = "\r\nReport Parameters:\r\n";
    for (const std::string& p : params) tail += p + "\r\n";
    EXPECT_EQ(all.str(), "Quarry Road Builders\r\n" + title + "\r\n\r\n" + w.lines + tail) << w.code;
  }
}

// The phone list by name: the rows sorted on the names' capitals (whatever their case), down the left column then the
// right (five vendors: rows 1 and 4, 2 and 5, then 3 alone); each phone with " x" and its
// extension, cut to 20; a name on paper cut to 35.
TEST_F(VendorListWindows, ThePhoneListRunsDownTwoColumnsByNameWithEachExtension) {
  const std::string longName = "Bravo Supply and Fastener Distribution of Halifax";   // 49 characters
  vendor(10, "delta Works", [](APVendorRecord& v) { v.Phone = "555-0001"; v.Extension = "12"; });
  vendor(11, "able Plumbing", [](APVendorRecord& v) { v.Extension = "7"; });
  vendor(12, "Charlie Co", [](APVendorRecord& v) { v.Phone = "(902) 555-0199 x4455"; v.Extension = "55"; });
  vendor(13, longName, [](APVendorRecord& v) { v.Phone = "555-0013"; });
  vendor(14, "echo Ltd", [](APVendorRecord& v) { v.Phone = "555-0014"; });
  const vl::FormatLists picked{{10, 11, 12, 13, 14}, {}};
  const uint32_t id = format([](APLimitsRecord& f) {
    f.ReportFormat = "Ph";
    f.PrintOrder = "N";
    f.SelectedVendors = 2;
  }, &picked);
  const std::string text = printed(id, "phones");
  const auto lineOf = [&](const std::string& what) {
    const size_t at = text.find(what);
    if (at == std::string::npos) return std::string("(\"" + what + "\" not printed)");
    const size_t from = text.rfind('\n', at) + 1;
    return text.substr(from, text.find('\n', at) - from);
  };
  struct Row { const char* left; const char* leftPhone; const char* right; const char* rightPhone; };
  const std::string shortName = longName.substr(0, 35);
  for (const Row& r : {Row{"able Plumbing", " x7", "delta Works", "555-0001 x12"},
                       Row{shortName.c_str(), "555-0013", "echo Ltd", "555-0014"},
                       Row{"Charlie Co", "(902) 555-0199 x4455", nullptr, nullptr}}) {
    const std::string line = lineOf(r.left);
    EXPECT_NE(line.find(r.leftPhone), std::string::npos) << line;
    if (!r.right) {
      for (const char* other : {"able", "Bravo", "delta", "echo"}) EXPECT_EQ(line.find(other), std::string::npos) << line;
      continue;
    }
    const size_t right = line.find(r.right);
    ASSERT_NE(right, std::string::npos) << "on the line of " << r.left << ": " << line;
    EXPECT_LT(line.find(r.left), right) << line;
    EXPECT_NE(line.find(r.rightPhone, right), std::string::npos) << line;
  }
  EXPECT_EQ(text.find(longName), std::string::npos) << "the name on paper is cut to 35";
  EXPECT_EQ(text.find("x4455 x"), std::string::npos) << "a 20-character phone keeps no room for its extension";
}

// A full page of each list, then the next entry alone on the next page, each page down its columns:
// 21 address blocks (seven rows of three), 189 names (63 rows of three), 126 phones (63 rows of two).
TEST_F(VendorListWindows, AFullPageOfEachListThenTheShortPage) {
  struct Case {
    const char* code;
    uint32_t perPage;
    std::vector<uint32_t> firstRow;   // the vendors of the first page's first row
  };
  const Case cases[] = {{"Ad", 21, {10, 17, 24}}, {"Na", 189, {10, 73, 136}}, {"Ph", 126, {10, 73}}};
  const auto firm = [](uint32_t id) {
    const std::string n = std::to_string(id);
    return "Firm " + std::string(3 - n.size(), '0') + n;
  };
  uint32_t made = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const uint32_t last = 10 + c.perPage;   // the second page's one entry
    for (; made <= last; ++made) vendor(made, firm(made), [](APVendorRecord& v) { v.City = "Truro"; });
    const uint32_t id = format([&](APLimitsRecord& f) {
      f.ReportFormat = c.code;
      f.SelectedVendors = 1;
      f.VendorFrom = 10;
      f.VendorTo = last;
    });
    const std::string text = printed(id, std::string("full-") + c.code);
    const size_t pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos) << text;
    const std::string first = text.substr(0, pageBreak), second = text.substr(pageBreak);
    EXPECT_NE(second.find(firm(last)), std::string::npos) << second;
    for (uint32_t v = 10; v < last; ++v) EXPECT_NE(first.find(firm(v)), std::string::npos) << v;
    EXPECT_EQ(first.find(firm(last)), std::string::npos);
    EXPECT_EQ(second.find(firm(last - 1)), std::string::npos);
    const size_t row = first.find(firm(10));
    ASSERT_NE(row, std::string::npos);
    const std::string line = first.substr(row, first.find('\n', row) - row);
    for (uint32_t v : c.firstRow) EXPECT_NE(line.find(firm(v)), std::string::npos) << line;
  }
}

// An address block as printed: the name in the report's font (not bold), the vendor's number in its
// box from 1.813 in to the block's rule, at its right; a 50-capital name kept short of the number,
// readable; by name, the blocks follow the names whatever their letter case.
TEST_F(VendorListWindows, AddressBlocksPrintTheNameInTheReportFontAndTheNumberAfterIt) {
  const std::string wide = "MOUNTAIN WEST MECHANICAL WORKS, INCORPORATED OF OR";   // 50 capitals
  vendor(10, wide, [](APVendorRecord& v) { v.City = "Bend"; });
  vendor(11, "able Supply", [](APVendorRecord& v) { v.City = "Salem"; });
  vendor(12, "Baker Tile", [](APVendorRecord& v) { v.City = "Eugene"; });
  const vl::FormatLists picked{{10, 11, 12}, {}};
  const uint32_t id = format([](APLimitsRecord& f) {
    f.ReportFormat = "Ad";
    f.PrintOrder = "N";
    f.SelectedVendors = 2;
  }, &picked);
  std::vector<report::Page> pages;
  const std::string text = printed(id, "blocks", pages);
  ASSERT_EQ(pages.size(), 1u) << text;
  const report::Page& page = pages[0];
  for (const auto& problem : report::pageProblems(page)) ADD_FAILURE() << problem.what;
  auto at = [&](const std::string& t) -> const report::Record* {
    for (const auto& r : page.records)
      if (r.kind == report::RecordKind::Text && r.text == t) return &r;
    return nullptr;
  };
  std::vector<int> across;
  for (const auto& [name, number] : {std::pair{std::string("able Supply"), "11"}, {std::string("Baker Tile"), "12"}, {wide, "10"}}) {
    const report::Record* n = at(name);
    const report::Record* i = at(number);
    ASSERT_TRUE(n && i) << name << "\n" << text;
    EXPECT_EQ(page.fonts.at(n->font).style & 1, 0) << name << " prints in the report's font, not bold";
    EXPECT_EQ(page.fonts.at(n->font).name, "Arial Narrow");
    EXPECT_LT(std::abs(i->y - n->y), 100) << name << ": one line";
    EXPECT_EQ(i->align, 2) << name;
    EXPECT_EQ(i->x - n->x, 1813) << name;
    EXPECT_EQ(i->x + i->w - n->x, 2400) << name << ": the number ends with the block's rule";
    if (name == wide) {
      EXPECT_LE(n->x + n->w, i->x + i->w - 100) << "the long name stops before the number's digits";
    }
    across.push_back(n->x);
  }
  EXPECT_TRUE(across[0] < across[1] && across[1] < across[2]) << "one row: able, Baker, MOUNTAIN down the three columns";
}

// The detail list's additional expirations and remit-to addresses at the widest their fields hold,
// saved through the vendor's own routines: every text whole and apart from the next, on both
// orientations.
TEST_F(VendorListWindows, TheDetailListsExpirationsAndRemitToAddressesPrintWholeAtTheirWidest) {
  vendor(10, "WASHINGTON-MCWILLIAMS MECHANICAL & WOODWORKING WM");
  for (int i = 0; i < 2; ++i) {
    db::Buffer<ARShipToRecord> r("ARShipTo");
    r.clear();
    ASSERT_TRUE(twkap::insertVendorChild<ARShipToRecord>(r, twkap::kRemitToTab, [&](ARShipToRecord& a) {
      a.VendorID = 10;
      a.Name = "WASHINGTON-MCWILLIAMS REMITTANCE CENTR " + std::to_string(i);   // 40 characters
      a.Address1 = "ACCOUNTS RECEIVABLE PROCESSING CENTER WW";
      a.Address2 = "SUITE 9999, WESTMINSTER BUILDING NORTH W";
      a.City = "WALLA WALLA WASHINGTON W";
      a.State = "WA";
      a.Zip = "99999-9999";
    })) << "remit-to " << i;
    db::Buffer<ExpireRecord> e("Expire");
    e.clear();
    ASSERT_TRUE(twkap::insertVendorChild<ExpireRecord>(e, twkap::kExpirationsTab, [&](ExpireRecord& x) {
      x.VendorID = 10;
      x.Document = "WWWWWWWWWWWWWWWWWWWW";
      x.Carrier = "WESTMINSTER MUTUAL INSURANCE W";
      x.PolicyNumber = "WMW-9999999999999999";
      x.Coverage = rt::Decimal::fromScaled(999999999999999LL, 2);
      x.Surcharge = rt::Decimal::fromScaled(99999, 2);
      x.ExpireDate = x.EffectiveDate = T;
      x.Certificate = x.AdditionalInsured = x.WaiverOfSubrogation = 1;
    })) << "expiration " << i;
  }
  for (const char* orientation : {"P", "L"}) {
    const uint32_t id = format([&](APLimitsRecord& f) {
      f.ReportFormat = "De";
      f.Orientation = orientation;
      f.SelectedVendors = 1;
      f.VendorFrom = 10;
      f.VendorTo = 10;
    });
    std::vector<report::Page> pages;
    const std::string text = printed(id, std::string("widest-") + orientation, pages);
    ASSERT_FALSE(pages.empty()) << orientation;
    std::vector<std::string> found;
    // landscape stretches the list across the wider page: the last column starts past a portrait
    // page's width there, and within it in portrait
    int32_t zipAt = -1, zipWidth = 0;
    for (const auto& page : pages)
      for (const auto& r : page.records)
        if (r.kind == report::RecordKind::Text && rt::clip(r.text.substr(std::min(r.text.find_first_not_of(' '), r.text.size()))) == "Zip Code")
          zipAt = r.x, zipWidth = r.w;
    ASSERT_GE(zipAt, 0) << orientation;
    if (std::string(orientation) == "L") {
      EXPECT_GT(zipAt, 8500) << "stretched 1.3 times across";
      EXPECT_EQ(zipWidth, 1300) << "and 1.3 times as wide";
    } else {
      EXPECT_LT(zipAt, 8500);
      EXPECT_EQ(zipWidth, 1000);
    }
    for (const auto& page : pages) {
      for (const auto& problem : report::pageProblems(page)) ADD_FAILURE() << orientation << ": " << problem.what;
      for (const auto& r : page.records)
        if (r.kind == report::RecordKind::Text) found.push_back(rt::clip(r.text.substr(std::min(r.text.find_first_not_of(' '), r.text.size()))));
    }
    for (const char* whole : {"WASHINGTON-MCWILLIAMS REMITTANCE CENTR 1", "9,999,999,999,999.99", "ACCOUNTS RECEIVABLE PROCESSING CENTER WW",
                              "SUITE 9999, WESTMINSTER BUILDING NORTH W", "WALLA WALLA WASHINGTON W", "99999-9999",
                              "WESTMINSTER MUTUAL INSURANCE W", "WMW-9999999999999999", "WWWWWWWWWWWWWWWWWWWW"})
      EXPECT_NE(std::find(found.begin(), found.end(), whole), found.end()) << orientation << ": " << whole << "\n" << text;
  }
}

// The detail list's address block reads down as a letter is addressed: the street, the second
// street line when there is one, then the city, state and ZIP; without a second line the city line
// follows the street.
TEST_F(VendorListWindows, TheDetailListsAddressReadsDownStreetSecondLineCity) {
  vendor(11, "Two Line Supply", [](APVendorRecord& v) {
    v.Address = "77 Quarry Road";
    v.Address2 = "Suite 400";
    v.City = "Fresno";
    v.State = "CA";
    v.Zip = "93701";
  });
  vendor(12, "One Line Supply", [](APVendorRecord& v) {
    v.Address = "88 Mill Street";
    v.City = "Visalia";
    v.State = "CA";
    v.Zip = "93291";
  });
  // a second line and a city line longer than the 35 characters the list prints of them
  vendor(13, "Long Line Supply", [](APVendorRecord& v) {
    v.Address = "5 Long Road";
    v.Address2 = "Unit 12, Harbourside Commerce Centre West";
    v.City = "Port Coquitlam Harbour Estate";
    v.State = "BC";
    v.Zip = "V3B 1A1";
  });
  vendor(14, "Long City Supply", [](APVendorRecord& v) {
    v.Address = "6 Short Road";
    v.City = "Port Coquitlam Harbour Meadow";
    v.State = "BC";
    v.Zip = "V3B 1A1";
  });
  const uint32_t id = format([&](APLimitsRecord& f) {
    f.ReportFormat = "De";
    f.SelectedVendors = 1;
    f.VendorFrom = 11;
    f.VendorTo = 14;
  });
  std::vector<report::Page> pages;
  printed(id, "address-order", pages);
  // the top of each text of the list, by its text
  std::map<std::string, int32_t> top;
  for (const auto& page : pages)
    for (const auto& r : page.records)
      if (r.kind == report::RecordKind::Text) top[rt::clip(r.text.substr(std::min(r.text.find_first_not_of(' '), r.text.size())))] = r.y;
  // neither vendor has expirations, notes or remit-to addresses, and the format leaves out the user-defined fields: none of those headings prints
  for (const char* heading : {"Additional Expirations", "Notes", "Additional Remit-to Addresses", "User Defined"})
    EXPECT_FALSE(top.count(heading)) << heading;
  // nor any rule of theirs: the only rule of each page is its footer's
  for (const auto& page : pages) {
    int32_t footer = -1;
    for (const auto& r : page.records)
      if (r.kind == report::RecordKind::Text && rt::clip(r.text) == "Page:") footer = r.y;
    ASSERT_GE(footer, 0);
    for (const auto& r : page.records)
      if (r.kind == report::RecordKind::Line) {
        EXPECT_GE(r.y, footer - 40) << "a rule in the list, at " << r.y;
      }
  }
  const std::vector<std::vector<const char*>> blocks = {{"77 Quarry Road", "Suite 400", "Fresno, CA 93701"},
                                                        {"88 Mill Street", "Visalia, CA 93291"},
                                                        {"5 Long Road", "Unit 12, Harbourside Commerce Centr", "Port Coquitlam Harbour Estate, BC V"},
                                                        {"6 Short Road", "Port Coquitlam Harbour Meadow, BC V"}};
  for (const auto& block : blocks) {
    for (const char* line : block) ASSERT_TRUE(top.count(line)) << line;
    for (size_t i = 1; i < block.size(); ++i) EXPECT_LT(top[block[i - 1]], top[block[i]]) << block[i - 1] << " above " << block[i];
  }
}

// A vendor at the widest its fields hold, printed by every list and on every label stock: no text
// over another, cut at its box, past its label or the sheet, or filled with '#'.
TEST_F(VendorListWindows, EveryListAndStockPrintsTheWidestVendorWholeAndApart) {
  vendor(10, "WASHINGTON-MCWILLIAMS MECHANICAL & WOODWORKING WM", [](APVendorRecord& v) {
    v.Address = "WESTMINSTER INDUSTRIAL PARK, BUILDING 99 NORTH WWW";
    v.Address2 = "SUITE 9999, ATTENTION ACCOUNTS RECEIVABLE WWWWWWWW";
    v.City = "WALLA WALLA WASHINGTON WWWWWWW";
    v.State = "WA";
    v.Zip = "99999-9999";
    v.Phone = "(999) 999-9999 x9999";
    v.Extension = "999999";
    v.Fax = "(999) 999-9999 x9999";
    v.Email = std::string(48, 'W') + "@example.com";
    v.WebSite = "WWW.WASHINGTON-MCWILLIAMS-MECHANICAL.COM";
    v.Contact = "WILHELMINA WASHINGTON-MCWILLIAMS WWWWWWW";
    v.CreditLimit = rt::Decimal::fromScaled(999999999999999LL, 2);
  });
  const std::pair<const char*, const char*> formats[] = {{"Na", ""}, {"Ph", ""}, {"Ad", ""}, {"De", ""},
                                                         {"Ma", "5160"}, {"Ma", "5161"}, {"Ma", "5366"}, {"Ma", "5385"}};
  for (const auto& [code, stock] : formats) {
    const uint32_t id = format([&](APLimitsRecord& f) {
      f.ReportFormat = code;
      f.LabelFormat = stock;
      f.SelectedVendors = 1;
      f.VendorFrom = 10;
      f.VendorTo = 10;
    });
    std::vector<report::Page> pages;
    const std::string text = printed(id, std::string("widest-") + code + stock, pages);
    ASSERT_FALSE(pages.empty()) << code << stock;
    EXPECT_NE(text.find("WASHINGTON-MCWILLIAMS"), std::string::npos) << code << stock << "\n" << text;
    for (const auto& page : pages)
      for (const auto& problem : report::pageProblems(page)) ADD_FAILURE() << code << stock << ": " << problem.what;
  }
}

TEST_F(VendorListWindows, TheDetailListPrintsTheYearsOfThe1099HistoryInLandscape) {
  vendor(10, "Able Plumbing", [](APVendorRecord& v) {
    v.Print1099 = 3;
    v.DBA = 1;
    v.DBAName = "Trading as Able";
    v.FederalID = "12-3456789";
    v.UD12 = "Twelfth field";
    v.UD1 = "First field";
    v.UD2 = "Second field, and more besides";   // 30: the list prints 20
  });
  // the vendor as the form reads it
  db::Buffer<APVendorRecord> settings("APVendor");
  {
    db::Access<APVendorRecord> a(settings);
    settings.VendorID = 10;
    ASSERT_EQ(a.TryFetch(APVendorRecord::KeyVendorID), db::Level::Benign);
  }
  for (int year = 2013; year <= 2025; ++year) {
    db::Buffer<APHistRecord> h("APHist");
    h.VendorID = 10;
    h.Year = int16_t(year);
    h.Amount = amountOf(100000 * (year - 2000) + 55);
    ASSERT_EQ(twkap::form1099::saveHistoryForm(h, settings, true, "", "ANN"), "") << year;
  }
  {
    // the second user-defined field's prompt, longer than the 20 characters printed of it
    const UserDefRecord before = twkap::loadVendorPrompts();
    UserDefRecord prompts = before;
    prompts.U1 = "Yard region";
    prompts.U2 = "Subcontractor regions code";
    ASSERT_TRUE(twkap::saveVendorPrompts(prompts, before));
  }
  {
    // an additional expiration, printed after the vendor's block
    db::Buffer<ExpireRecord> e("Expire");
    e.clear();
    ASSERT_TRUE(twkap::insertVendorChild<ExpireRecord>(e, twkap::kExpirationsTab, [](ExpireRecord& x) {
      x.VendorID = 10;
      x.Document = "Bond";
      x.ExpireDate = rt::date(5, 31, 2026);
    }));
  }
  const uint32_t id = format([](APLimitsRecord& f) {
    f.ReportFormat = "De";
    f.Orientation = "L";
    f.SelectedInvoices = 1;
    f.SelectedVendors = 1;   // vendor 10 alone, on the first page
    f.VendorFrom = f.VendorTo = 10;
  });
  std::vector<report::Page> pages;
  const std::string text = printed(id, "detail", pages);
  // the years run down under their heading, the latest first, each with its amount beside it
  ASSERT_FALSE(pages.empty());
  const auto at = [&](const std::string& t) -> const report::Record* {
    for (const auto& r : pages[0].records)
      if (r.kind == report::RecordKind::Text && rt::clip(rt::left(r.text)) == t) return &r;
    return nullptr;
  };
  const report::Record* above = at("Year");
  ASSERT_NE(above, nullptr) << text;
  for (int year = 2025; year >= 2016; --year) {
    const report::Record* y = at(std::to_string(year));
    const report::Record* amount = at(std::to_string(year - 2000) + ",000.55");
    ASSERT_TRUE(y && amount) << year << "\n" << text;
    EXPECT_EQ(y->x, above->x) << year;
    EXPECT_GT(y->y, above->y) << year << " under the line before it";
    EXPECT_LT(std::abs(amount->y - y->y), 40) << year << ": its amount beside it";
    EXPECT_GT(amount->x, y->x) << year;
    above = y;
  }
  // what follows the vendor's block starts under the tenth year's line
  const report::Record* following = at("Additional Expirations");
  ASSERT_NE(following, nullptr) << text;
  EXPECT_GE(following->y, above->y + 150) << "the additional expirations over the tenth year";
  // the user-defined fields three to a row under their heading (on the next page): the twelfth on the fourth row
  const auto onPage = [&](const std::string& t) -> std::pair<size_t, const report::Record*> {
    for (size_t p = 0; p < pages.size(); ++p)
      for (const auto& r : pages[p].records)
        if (r.kind == report::RecordKind::Text && rt::clip(rt::left(r.text)) == t) return {p, &r};
    return {0, nullptr};
  };
  const auto [headPage, head] = onPage("User Defined");
  const auto [firstPage, first] = onPage("First field");
  const auto [twelfthPage, twelfth] = onPage("Twelfth field");
  ASSERT_TRUE(head && first && twelfth) << text;
  EXPECT_EQ(firstPage, headPage);
  EXPECT_EQ(twelfthPage, headPage);
  EXPECT_GT(first->y, head->y);
  EXPECT_GT(twelfth->y, first->y);
  EXPECT_GT(twelfth->x, first->x);
  for (const char* want : {"Vendor Detail Listing", "Able Plumbing", "#10", "Print 1099-NEC", "Doing Business As...", "Trading as Able",
                           "Amount Paid by Year", "2025",
                           "25,000.55", "2016", "16,000.55", "Twelfth field", "First field", "Second field, and mo",
                           "Subcontractor region", "Yard region"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  for (const char* gone : {"2015", "15,000.55", "Second field, and mor", "Subcontractor regions"}) EXPECT_EQ(text.find(gone), std::string::npos) << gone;
}

// "Email Report (pdf)" from the detail list's preview: the PDF is made without a dialog and mailed
// as "Vendor List.pdf"; the detail list starts with no recipient, so an address another report left
// behind is not offered.
TEST_F(VendorListWindows, TheDetailListIsMailedToTheRecipientTheUserNames) {
  vendor(10, "Able Plumbing");
  const uint32_t id = format([](APLimitsRecord& f) {
    f.ReportFormat = "De";
    f.SelectedVendors = 1;
    f.VendorFrom = 10;
    f.VendorTo = 10;
  });
  twk_test::SmtpResponder smtp;
  const std::filesystem::path config = dir_ / "config";
  std::filesystem::create_directories(config / "twkap");
  std::ofstream(config / "twkap" / "mail.conf") << "server=127.0.0.1\nport=" << smtp.port() << "\ntls=none\nfrom=ap@example.com\n";
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string keep = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  MM.ToAddress = "supplier@acme.example";   // left by a mailed purchase order
  MM.ToName = "Acme Supply";
  MM.Subject = "";
  {
    // the user's own message text and signature, as the user record keeps them
    db::Buffer<UserFileRecord> u("UserFile");
    db::Access<UserFileRecord> a(u);
    u.UserID = UserID.str();
    ASSERT_EQ(a.TryFetch(UserFileRecord::KeyUserID), db::Level::Benign);
    u.EmailText = "Please find the list attached.";
    u.EmailSignature = "Ann, Quarry Road";
    ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
  }
  smtp.Serve();
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Email Report (pdf)"));
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  drv.onOpen("Email Report", [](ui::Screen& s) {
    EXPECT_EQ(s.text("?ToAddress"), "") << "no recipient left from another report";
    EXPECT_EQ(s.text("?ToName"), "");
    EXPECT_EQ(s.text("?Message"), "Please find the list attached.\n\nAnn, Quarry Road") << "the user's text and signature";
    s.type("?ToAddress", "office@quarry.example");
    s.press("?OK");
  });
  APL = stored(id);
  DecimalVariable = rt::Decimal((long long)id);
  twkap::PRINTAPVENDORSERVER();
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  const std::string msg = smtp.Message();
  EXPECT_NE(msg.find("office@quarry.example"), std::string::npos) << msg.substr(0, 2000);
  EXPECT_EQ(msg.find("supplier@acme.example"), std::string::npos);
  EXPECT_NE(msg.find("Vendor List.pdf"), std::string::npos) << msg.substr(0, 2000);
  EXPECT_NE(msg.find("JVBERi0"), std::string::npos) << "the PDF itself";
  EXPECT_NE(msg.find("Subject: Vendor List\r\n"), std::string::npos) << "without a subject, the PDF's name";

  // The message every mailed report offers: the user's text, a blank line and the signature, either
  // alone, or the standard sentence when the user keeps neither.
  struct Host : twkap::StandardReportHost {
    std::string ProcedureName() const override { return "PrintAPVDetail"; }
    std::string PrimaryFileName() const override { return "APVendor"; }
    long RecordsToProcess() override { return 0; }
    long PrimaryRecordCount() override { return 0; }
    bool OpenView() override { return true; }
    twkap::ReadResult NextRecord(long&) override { return twkap::ReadResult::End; }
    void OpenReport() override {}
    void PrintRecord() override {}
    void EndReport() override {}
    std::vector<std::string> Pages() override { return {}; }
  } host;
  const struct {
    const char* text;
    const char* signature;
    const char* message;
  } messages[] = {{"Please find the list attached.", "Ann, Quarry Road", "Please find the list attached.\n\nAnn, Quarry Road"},
                  {"Please find the list attached.", "", "Please find the list attached."},
                  {"", "Ann, Quarry Road", "Ann, Quarry Road"},
                  {"", "", "The report is attached as a PDF file."}};
  for (const auto& m : messages) {
    db::Buffer<UserFileRecord> u("UserFile");
    db::Access<UserFileRecord> a(u);
    u.UserID = UserID.str();
    ASSERT_EQ(a.TryFetch(UserFileRecord::KeyUserID), db::Level::Benign);
    u.EmailText = m.text;
    u.EmailSignature = m.signature;
    ASSERT_EQ(a.TryUpdate(), db::Level::Benign);
    EXPECT_EQ(host.EmailText(), m.message) << m.text << " / " << m.signature;
  }
}

TEST_F(VendorListWindows, NothingToPrintSaysHowManyVendorsTheLimitsExcluded) {
  vendor(10, "Able Plumbing");
  const uint32_t id = format([](APLimitsRecord& f) { f.InvoiceType = "S"; });
  APL = stored(id);
  DecimalVariable = rt::Decimal((long long)id);
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1);
  twkap::PRINTAPVENDORSERVER();
  EXPECT_TRUE(showed("Your Limits have excluded all 4 records!"));   // vendors 1 to 3 and 10
  // a list run for a format that is not on file: nothing to print, said
  DecimalVariable = rt::Decimal(999999LL);
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(1);
  twkap::PrintAPVName();
  // a vendor file that cannot be read to its end: said, and no list short of vendors is printed
  const uint32_t names = format([](APLimitsRecord& f) { f.ReportFormat = "Na"; });
  const uint32_t labels = format([](APLimitsRecord& f) {
    f.ReportFormat = "Ma";
    f.LabelFormat = "5160";
  });
  ASSERT_EQ(db::Database::current()->impl().exec("DROP TABLE \"APVendor\""), 0);
  struct Broken {
    uint32_t id;
    const char* title;
    const char* words;
  };
  for (const Broken& b : {Broken{names, "message|Vendor List Not Complete|The vendor file (APVendor) could not be read to the end: ",
                                 "|The list would be incomplete and has not been printed.|Mend the file and print again."},
                          Broken{labels, "message|Vendor Labels Not Complete|The vendor file (APVendor) could not be read to the end: ",
                                 "|The labels would be incomplete and have not been printed.|Mend the file and print again."}}) {
    APL = stored(b.id);
    DecimalVariable = rt::Decimal((long long)b.id);
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(1);
    const size_t before = drv.shown().size();
    twkap::PRINTAPVENDORSERVER();
    bool said = false;
    for (size_t k = before; k < drv.shown().size(); ++k)
      said |= drv.shown()[k].find(b.title) != std::string::npos && drv.shown()[k].find(b.words) != std::string::npos;
    EXPECT_TRUE(said) << b.title;
  }
  size_t nothing = 0;
  for (const auto& m : drv.shown()) nothing += m.find("Nothing to Print") != std::string::npos;
  EXPECT_EQ(nothing, 2u) << "only the first run, whose limits excluded every vendor, and the format not on file";
  // a labels format without a stock prints nothing and says nothing
  const uint32_t blank = format([](APLimitsRecord& f) { f.ReportFormat = "Ma"; });
  APL = stored(blank);
  DecimalVariable = rt::Decimal((long long)blank);
  const size_t before = drv.shown().size();
  twkap::PRINTAPVENDORSERVER();
  EXPECT_EQ(drv.shown().size(), before);
}

// The labels as printed, read back from the report's page files: each stock's labels a sheet, row
// by row, each line inside its label on the sheet, and the next label after a full sheet at the top
// left of a new one.
// Every text of every stock, with the widest values a vendor holds (50 capitals, a 60-character
// e-mail), stands inside its own label, whole and over no other: each label's name line at the label
// of its number, every text's box within the label it starts in, nothing cut or overprinted.
TEST_F(VendorListWindows, LabelsFallOnEachStocksLabelsAsItsPageFileSays) {
  for (const char* code : {"5160", "5161", "5366", "5385"}) {
    const vl::LabelStock* s = vl::labelStock(code);
    ASSERT_NE(s, nullptr);
    report::Report r(twkap::VendorLabelLayout(*s));
    const int count = s->perSheet() + 1;
    for (int i = 0; i < count; ++i) {
      auto wide = [&](const std::string& head, size_t size) { return (head + " WASHINGTON-MCWILLIAMS MECHANICAL WOODWORKING WMW").substr(0, size); };
      APVendorRecord v;
      v.VendorID = uint32_t(i + 1);
      v.VendorName = wide("V" + std::to_string(i), 50);
      v.Address = wide("1", 50);
      v.Address2 = wide("SUITE", 50);
      v.City = wide("C", 30);
      v.State = "WA";
      v.Zip = "99999-9999";
      v.Phone = "(999) 999-9999 x9999";
      v.Fax = "(999) 999-9999 x9999";
      v.Email = std::string(48, 'W') + "@example.com";
      v.WebSite = wide("WWW", 40);
      v.Contact = wide("MR", 40);
      twkap::PrintVendorLabel(r, *s, v);
    }
    r.end();
    ASSERT_EQ(r.pages().size(), 2u) << code;
    int label = 0;
    for (size_t p = 0; p < 2; ++p) {
      const report::Page page = report::readPage(r.pages()[p]);
      EXPECT_EQ(page.width, 8500);
      EXPECT_EQ(page.height, 11000);
      for (const auto& problem : report::pageProblems(page)) ADD_FAILURE() << code << ": " << problem.what;
      for (const auto& rec : page.records) {
        if (rec.kind != report::RecordKind::Text || rec.text.empty()) continue;
        // the label the text starts in
        const int col = (rec.x - s->left) / s->pitchX, row = (rec.y - s->top) / s->pitchY;
        const int left = s->left + col * s->pitchX, top = s->top + row * s->pitchY;
        EXPECT_LE(rec.x + rec.w, left + s->labelWidth) << code << " " << rec.text;
        EXPECT_LE(rec.y + rec.h, top + s->labelHeight) << code << " " << rec.text;
        // the phone and the fax at the side of their boxes the page file names
        for (const auto& [prefix, name] : {std::pair{"Ph: ", "Phone"}, {"Fx: ", "Fax"}})
          if (rec.text.rfind(prefix, 0) == 0)
            for (const vl::LabelLine& line : s->lines)
              if (line.name == name) {
                EXPECT_EQ(rec.align == 2, line.right) << code << " " << rec.text;
              }
        const size_t digits = rec.text.find_first_of("0123456789");
        if (rec.text[0] != 'V' || digits != 1) continue;   // the name line: "V<n> ..."
        const int n = std::stoi(rec.text.substr(1));
        const int onSheet = n - int(p) * s->perSheet();
        EXPECT_EQ(col, onSheet % s->across) << code << " label " << n;
        EXPECT_EQ(row, onSheet / s->across) << code << " label " << n;
        EXPECT_GE(rec.x, left) << code << " label " << n;
        EXPECT_GE(rec.y, top) << code << " label " << n;
        ++label;
      }
    }
    EXPECT_EQ(label, count) << code;
  }
}

// A rotary card's contact lines: each value after its own prefix, a blank field without its prefix
// either, the phone without its extension.
TEST_F(VendorListWindows, ARotaryCardPrefixesOnlyTheFieldsItHas) {
  const vl::LabelStock* s = vl::labelStock("5385");
  ASSERT_NE(s, nullptr);
  report::Report r(twkap::VendorLabelLayout(*s));
  APVendorRecord v;
  v.VendorID = 10;
  v.VendorName = "Able Plumbing";
  v.Phone = "555-1234";
  v.Extension = "12";
  v.Contact = "Dana Whitfield";
  v.WebSite = "able.example.com";
  twkap::PrintVendorLabel(r, *s, v);
  r.end();
  ASSERT_EQ(r.pages().size(), 1u);
  std::vector<std::string> texts;
  for (const auto& rec : report::readPage(r.pages()[0]).records)
    if (rec.kind == report::RecordKind::Text && !rec.text.empty()) texts.push_back(rec.text);
  for (const char* want : {"Ph: 555-1234", "Contact: Dana Whitfield", "Website: able.example.com"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want << " in " << ::testing::PrintToString(texts);
  for (const std::string& t : texts) {
    EXPECT_NE(t.rfind("Fx:", 0), 0u) << "no fax, no prefix: " << t;
    EXPECT_NE(t.rfind("Email:", 0), 0u) << "no e-mail, no prefix: " << t;
    EXPECT_EQ(t.find("x12"), std::string::npos) << "the card's phone has no extension: " << t;
  }
  // the name in bold, the lines under it in the report's font
  const report::Page page = report::readPage(r.pages()[0]);
  bool name = false, contact = false;
  for (const auto& rec : page.records) {
    if (rec.kind != report::RecordKind::Text) continue;
    if (rec.text == "Able Plumbing") {
      name = true;
      EXPECT_EQ(page.fonts.at(rec.font).style & 1, 1) << "the name in bold";
    }
    if (rec.text == "Contact: Dana Whitfield") {
      contact = true;
      EXPECT_EQ(page.fonts.at(rec.font).style & 1, 0) << "the contact in the report's font";
    }
  }
  EXPECT_TRUE(name && contact);
}

// "Print Report Directly to Default Printer" on Print's right-click menu: the report goes to the
// printer without a preview (the progress window says "Printing Report"; with no print service here
// the print dialog asks, and "Print to File (PDF)" takes the job), and the next Print previews again.
TEST_F(VendorListWindows, PrintMenusDirectPrintSkipsThePreviewForOneRun) {
  vendor(10, "Able Plumbing", [](APVendorRecord& v) {
    v.Phone = "555-1234";
    v.Extension = "12";
  });
  vendor(11, "Birch Electric", [](APVendorRecord& v) { v.Phone = "555-7000"; });
  format([](APLimitsRecord& f) {
    f.ReportFormat = "Ph";
    f.ReportTitle = "Phones";
  });
  const std::string printedFile = (dir_ / "printed.pdf").string(), previewed = (dir_ / "previewed.pdf").string();
  bool printing = false;
  drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    drv.answerMenu(2);   // "Print Report Directly to Default Printer"
    drv.onOpen("Printing Report", [&](ui::Screen&) { printing = true; });
    drv.answerPrinter("PDF:" + printedFile);
    s.click("?Print", 2, 2, ui::MouseRight);
    EXPECT_TRUE(printing);
    EXPECT_EQ(GLO.PrintPreview, 1) << "printing directly holds for one run";
    // a plain Print previews again
    expectPdf(previewed);
    s.press("?Print");
    s.press("?Close");
  });
  BrowseAPVendorListLimits();
  for (const std::string& file : {printedFile, previewed}) {
    const std::string text = twk_test::pdfText(file);
    for (const char* want : {"Vendor Listing", "Able Plumbing", "555-1234 x12", "Birch Electric", "Report Title: Phones"})
      EXPECT_NE(text.find(want), std::string::npos) << file << ": " << want << "\n" << text;
  }
  for (const auto& shown : drv.shown()) EXPECT_EQ(shown.find("Nothing to Print"), std::string::npos) << shown;
}

// "Vendor Listings" itself: Print on an empty list, favourites, the copy with its picked vendors and
// tests, one-format mode and the right-click menu of Print.
TEST_F(VendorListWindows, TheListsFavouritesCopyOneFormatModeAndPrintMenu) {
  drv.answer(1);
  drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
    EXPECT_EQ(s.control("?Browse:1").tip(), "List of Vendors");
    EXPECT_EQ(s.control("?Print").tip(), "Generate Report");
    EXPECT_EQ(s.control("?Insert").tip(), "Add a Vendor");
    EXPECT_EQ(s.control("?Change").tip(), "Change Highlighted Vendor");
    EXPECT_EQ(s.control("?Delete").tip(), "Delete Highlighted Vendor");
    s.press("?Print");
    s.press("?Close");
  });
  BrowseAPVendorListLimits();
  EXPECT_TRUE(showed("message|No Report Format Selected|This report cannot be printed without first creating"));

  vendor(10, "Able Plumbing");
  const vl::FormatLists lists{{10}, {"1=North"}};
  const uint32_t id = format([](APLimitsRecord& f) { f.ReportTitle = "Audit list"; }, &lists);
  drv.answer(1).answer(1);
  drv.answerMenu(3);   // "Cancel" of Print's menu
  drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
    s.select("?Browse:1", 1);
    s.press("?Favorite");
    s.press("?Favorite");
    s.press("?Copy");
    ASSERT_EQ(s.rows("?Browse:1").size(), 2u);
    EXPECT_EQ(s.cell("?Browse:1", 2, 1), "Copy of Audit list");
    s.select("?Browse:1", 1);
    s.click("?Print", 2, 2, ui::MouseRight);
    s.press("?Close");
  });
  BrowseAPVendorListLimits();
  EXPECT_TRUE(showed("message|Report Added|This report has now been added to your Favorite Report list"));
  EXPECT_TRUE(showed("message|Report Already Added|This report has already been added to your Favorite Report list."));
  EXPECT_TRUE(showed("popup|[~preview.ico]&Preview the Report to Screen|[~print.ico]Print Report Directly to Default Printer|[~cross.ico]Cancel"));
  EXPECT_EQ(GLO.PrintPreview, 1);
  uint32_t copy = 0;
  for (const auto& f : twk_test::Records::all<APLimitsRecord>("APLimits"))
    if (f.LimitID != id) copy = f.LimitID;
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(vl::readFormatLists(copy), lists) << "the picked vendors and tests travel with the copy";
  EXPECT_EQ(vl::readFormatLists(id), lists);

  GlobalReportLimit = int32_t(id);
  drv.onOpen("Vendor Listings", [&](ui::Screen& s) {
    EXPECT_EQ(s.rows("?Browse:1").size(), 1u);
    for (const char* b : {"?Insert", "?Delete", "?Favorite"}) EXPECT_TRUE(s.hidden(b)) << b;
    EXPECT_FALSE(s.hidden("?Copy"));
    s.press("?Close");
  });
  BrowseAPVendorListLimits();
  GlobalReportLimit = 0;
}

}  // namespace
}  // namespace vendor_lists_test
