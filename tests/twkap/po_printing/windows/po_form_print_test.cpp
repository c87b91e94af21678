// Purchase orders printed on the standard form from the PO windows' entries: continued pages and
// totals, GST/PST, e-mail to the vendor's tagged addresses, the printing limits' batch.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

#include "command.h"
#include "fixture.h"
#include "smtp_responder.h"
#include "twkap/frame/report_strings.h"
#include "twkap/purchase_orders/printing/windows/po_print_windows.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/windows/exports.h"
#include "ui/driver.h"
#include "offscreen.h"

namespace po_print_test {
namespace {

namespace fs = std::filesystem;

// A mail server of the test's own, named in the mail settings the program reads (under the company's
// folder) while it lives; the settings' folder the process had before is given back after.
struct MailServer {
  mutable twk_test::SmtpResponder smtp;
  std::string oldXdg;
  bool hadXdg = std::getenv("XDG_CONFIG_HOME") != nullptr;
  MailServer() {
    const fs::path conf = fs::path(twkap::DataPath.str()) / "xdg";
    fs::create_directories(conf / "twkap");
    if (hadXdg) oldXdg = std::getenv("XDG_CONFIG_HOME");
    ::setenv("XDG_CONFIG_HOME", conf.c_str(), 1);
    std::ofstream(conf / "twkap" / "mail.conf") << "server=127.0.0.1\nport=" << smtp.port() << "\ntls=none\nfrom=ap@example.com\n";
  }
  ~MailServer() {
    if (hadXdg) ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }
};


class FormPrint : public PrintCompany {
 protected:
  // The next report printed goes to `file` as a PDF that is not opened ("View PDF?" No).
  void printsToPdf(const std::string& file) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Generate PDF File"));
    drv.answerFile(file);
    drv.answer(std::string("&No"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
  }
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    PrintCompany::SetUp();
    out_ = fs::path(DataPath.str()) / "out";
    fs::create_directories(out_);
    GLO.PrintPreview = 1;
    GLO.PreviewZoom = 0;
    PreserveWindowLocations = 0;
  }
  void TearDown() override {
    for (auto& f : drv.failures()) ADD_FAILURE() << f;
    EXPECT_EQ(drv.pendingHandlers(), 0) << "a window of the test never opened";
    PrintCompany::TearDown();
  }
  // Vendor 7's contact with an e-mail address, beside the vendor's own address.
  static void addContact() {
    ContactRecord c;
    c.RecordID = 1;
    c.VendorID = 7;
    c.FirstName = "Bo";
    c.LastName = "Dean";
    c.Email = "bo@smith-supply.example.com";
    put("Contact", c);
  }
  // Prints the PO as the PO form's Print does, choosing "Generate PDF File" in the preview.
  std::string printToPdf(uint32_t poid, const std::string& name) {
    const std::string pdf = (out_ / name).string();
    printsToPdf(pdf);
    twkap::PrintSavedPO(poid);
    return twk_test::pdfText(pdf);
  }
  static std::string money(const Decimal& d) {
    std::string t = rt::Picture("@n-17.2").format(d);
    return t.substr(t.find_first_not_of(' '));
  }
  fs::path out_;
  ui::Driver drv;
};

TEST_F(FormPrint, ThePrintingWindowsAreOnThePurchaseOrdersMenu) {
  std::set<std::string> names;
  for (const auto& p : twkap::exportedProcedures())
    if (p.group == "&Purchase Orders") names.insert(p.name);
  for (const char* n : {"LimitPrintPOs", "ConfirmBlankPO", "PurchaseOrderDummy", "BrowsePOMaster"})
    EXPECT_TRUE(names.count(n)) << n;
}

TEST_F(FormPrint, AManyLinePOPrintsOnContinuedPagesWithTotalsThatAreThePOs) {
  std::vector<PODetailRecord> lines;
  for (int i = 1; i <= 70; ++i) {
    lines.push_back(line(std::to_string(i).c_str(), 12.5 + i, i % 3 ? 1 : 0, i == 5 ? "CAT-55" : ""));
    if (i % 20 == 0) lines.push_back(textLine("Deliver line " + std::to_string(i) + " to the north gate before noon, and call the site office at 555-0199 first."));
  }
  const uint32_t id = order(7, lines, 7.25, "48.10");
  const POMasterRecord h = stored(id);
  const std::string text = printToPdf(id, "Many.pdf");
  EXPECT_NE(text.find("Continued on next page"), std::string::npos) << text;
  EXPECT_NE(text.find("1 of 3"), std::string::npos) << "three pages, numbered";
  EXPECT_NE(text.find("3 of 3"), std::string::npos);
  EXPECT_NE(text.find("NUMBER: " + rt::clip(h.PONumber.str())), std::string::npos);
  EXPECT_NE(text.find("John Smith"), std::string::npos) << "the name kept as Last; First";
  EXPECT_NE(text.find("VENDOR CAT.#"), std::string::npos);
  EXPECT_NE(text.find("Deliver line 40 to the north gate"), std::string::npos);
  EXPECT_NE(text.find("Quarry Road Builders"), std::string::npos);
  EXPECT_NE(text.find("Dover, DE 19901"), std::string::npos) << "the vendor's city line with its ZIP";
  // the lines in the order entered, the text lines under theirs
  EXPECT_LT(text.find("Anchor bolts 1 "), text.find("Anchor bolts 2 "));
  EXPECT_LT(text.find("Anchor bolts 20 "), text.find("Deliver line 20 "));
  EXPECT_LT(text.find("Deliver line 20 "), text.find("Anchor bolts 21 "));
  EXPECT_LT(text.find("Deliver line 40 "), text.find("Deliver line 60 "));
  // the totals block: subtotal, the tax and the freight the PO form set, and its total
  const std::string tax = money(Decimal(h.TaxAmount)), sub = money(Decimal(h.PreTaxAmount)), total = money(Decimal(h.POAmount));
  for (const std::string& want : {std::string("Subtotal:"), sub, std::string("Tax (7.250%):"), tax, std::string("Freight:"),
                                  std::string("48.10"), std::string("TOTAL SUM OF"), total})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(Decimal(h.PreTaxAmount) + Decimal(h.TaxAmount) + dec("48.10"), Decimal(h.POAmount));
  // "Continued" never on the page the totals land on
  const size_t last = text.rfind("TOTAL SUM OF");
  EXPECT_EQ(text.find("Continued on next page", last), std::string::npos);
}

// Each value of the PO's header prints under its own heading, none under its neighbour's.
TEST_F(FormPrint, EachHeaderValuePrintsUnderItsHeading) {
  const uint32_t id = order(7, {line("4", 250.0)});
  change<POMasterRecord>("POMaster", [id](const POMasterRecord& r) { return r.POID == id; }, [](POMasterRecord& r) {
    r.PreparedBy = "Agentname";
    r.ShipToContact = "Contactname";
    r.DeliveryDate = rt::today() + 3;
    r.ShipVia = "Truckname";
    r.FOB = "Fobplace";
    r.ShipToInstructions = "Gatenote";
    r.Terms = "Termsnote";
  });
  const std::string pdf = (out_ / "Headings.pdf").string();
  printsToPdf(pdf);
  twkap::PrintSavedPO(id);
  const auto words = twk_test::pdfWords(pdf);
  ASSERT_FALSE(words.empty());
  // the heading's first word, followed on its line by `next` when there is one
  auto heading = [&](const std::string& first, const std::string& next) -> const twk_test::PdfWord* {
    for (const auto& w : words) {
      if (w.text != first) continue;
      if (next.empty()) return &w;
      for (const auto& n : words)
        if (n.page == w.page && n.text == next && std::abs(n.y0 - w.y0) < 1 && n.x0 > w.x1 && n.x0 - w.x1 < 10) return &w;
    }
    return nullptr;
  };
  const std::string delivery = rt::Picture("@d01").format(static_cast<long long>(rt::today() + 3));
  const struct {
    const char *first, *next;
    std::string value;
  } cells[] = {{"PURCH.", "AGENT", "Agentname"}, {"CONTACT", "", "Contactname"},
               {"DELIVERY", "DATE", delivery.substr(delivery.find_first_not_of(' '))},
               {"SHIP", "VIA", "Truckname"},  {"F.O.B.", "", "Fobplace"},
               {"INSTRUCTIONS", "", "Gatenote"}, {"PROJECT", "", "Job"},
               {"JOB", "#", "1001"},             {"TERMS", "", "Termsnote"}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.first);
    const twk_test::PdfWord* h = heading(c.first, c.next);
    ASSERT_NE(h, nullptr);
    int under = 0;
    for (const auto& w : words)
      if (w.page == h->page && w.text == c.value && std::abs(w.x0 - h->x0) < 2 && w.y0 > h->y1 - 1 && w.y0 - h->y1 < 12) ++under;
    EXPECT_EQ(under, 1) << c.value;
  }
}

// The company block prints the company's phone only where "Print the phone number on purchase
// orders" asks for it, and the unit price column is headed apart from the unit's.
TEST_F(FormPrint, ThePhoneFollowsItsOptionAndThePriceHasItsHeading) {
  for (const bool phoneOnForms : {false, true}) {
    SCOPED_TRACE(phoneOnForms ? "phone asked for" : "phone not asked for");
    setSystems([&](SystemsRecord& s) {
      s.Phone = "503-555-0142";
      s.PhoneOnForms = phoneOnForms ? 1 : 0;
    });
    const uint32_t id = order(7, {line("4", 250.0)}, 0, "0");
    const std::string text = printToPdf(id, phoneOnForms ? "Phone.pdf" : "NoPhone.pdf");
    EXPECT_EQ(text.find("503-555-0142") != std::string::npos, phoneOnForms) << text;
    EXPECT_NE(text.find("PRICE"), std::string::npos) << text;
  }
}

TEST_F(FormPrint, InCanadaTheFormPrintsGstAndPst) {
  setSystems([](SystemsRecord& s) {
    s.CanadaMode = 1;
    s.VATAbbreviation = "GST";
  });
  const uint32_t id = order(7, {line("4", 250.0), line("2", 10.0, 0)}, 0, "0", true, "ON");
  const POMasterRecord h = stored(id);
  const std::string text = printToPdf(id, "Canada.pdf");
  for (const std::string& want : {std::string("Subtotal:"), std::string("GST:"), money(Decimal(h.DiscountAmount)),
                                  std::string("PST (ON):"), money(Decimal(h.OtherCharges)), money(Decimal(h.POAmount))})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_EQ(text.find("Tax ("), std::string::npos);
  // Each amount on the row of its own label, as the PO holds it: the subtotal, the GST, the PST of
  // the province and the total.
  ASSERT_NE(Decimal(h.DiscountAmount), Decimal(h.OtherCharges)) << "GST and PST differ, so that a swap shows";
  const auto words = twk_test::pdfWords((out_ / "Canada.pdf").string());
  auto amountBeside = [&](const std::string& label) -> std::string {
    for (const auto& w : words) {
      if (w.text != label) continue;
      // the last word to the right of the label on its row
      const twk_test::PdfWord* amount = nullptr;
      for (const auto& a : words)
        if (a.page == w.page && a.x0 > w.x1 && std::abs(a.y0 - w.y0) < 3 && (!amount || a.x0 > amount->x0)) amount = &a;
      if (amount) return amount->text;
    }
    return "(no " + label + " on the page)";
  };
  EXPECT_EQ(amountBeside("Subtotal:"), money(Decimal(h.PreTaxAmount)));
  EXPECT_EQ(amountBeside("GST:"), money(Decimal(h.DiscountAmount)));
  EXPECT_EQ(amountBeside("(ON):"), money(Decimal(h.OtherCharges)));
  EXPECT_EQ(Decimal(h.PreTaxAmount) + Decimal(h.DiscountAmount) + Decimal(h.OtherCharges), Decimal(h.POAmount));
}

TEST_F(FormPrint, AnEmailedPOGoesToTheTaggedAddressesWithItsOwnPdf) {
  const MailServer mail;
  twk_test::SmtpResponder& smtp = mail.smtp;
  addContact();
  ContactRecord untagged;   // a contact left untagged gets nothing
  untagged.RecordID = 2;
  untagged.VendorID = 7;
  untagged.FirstName = "Cy";
  untagged.LastName = "Lowe";
  untagged.Email = "cy@smith-supply.example.com";
  put("Contact", untagged);
  const uint32_t other = order(8, {line("9", 99.0)});
  const uint32_t id = order(7, {line("3", 40.0)});
  const std::string number = rt::clip(stored(id).PONumber.str());
  const std::string otherNumber = rt::clip(stored(other).PONumber.str());
  // another user's print records stand in the file meanwhile
  UserID = "BOB";
  DecimalVariable = Decimal(other);
  ASSERT_EQ(pp::CREATEPOPRINT(), 1);
  UserID = "ADM";

  smtp.Serve(2);
  drv.onOpen("Generating Report", [](ui::Screen&) {});
  drv.answer(std::string("Email PO (pdf)"));
  drv.onOpen("Please Wait...", [](ui::Screen&) {});
  drv.onOpen("Select Email Recipient(s)", [](ui::Screen& s) {
    EXPECT_TRUE(s.problems().empty()) << s.problems().front();
    const auto rows = s.rows("?List");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(s.hidden("?eSubject")) << "one recipient tagged: subject and message hidden";
    s.select("?List", 2).key("?List", ui::SpaceKey);   // the contact tagged too
    EXPECT_FALSE(s.hidden("?eSubject"));
    s.type("?eSubject", "Order for the Mill Lane job");
    s.press("?Proceed");
  });
  twkap::PrintSavedPO(id);
  const auto messages = smtp.Messages();
  ASSERT_EQ(messages.size(), 2u);
  for (const auto& m : messages) EXPECT_EQ(m.find("cy@smith-supply.example.com"), std::string::npos) << "not tagged";
  const char* to[] = {"orders@smith-supply.example.com", "bo@smith-supply.example.com"};
  for (size_t i = 0; i < 2; ++i) {
    const std::string& m = messages[i];
    EXPECT_NE(m.find(to[i]), std::string::npos) << m.substr(0, 600);
    EXPECT_NE(m.find("Order for the Mill Lane job"), std::string::npos);
    EXPECT_NE(m.find("Purchase Order " + number + ".pdf"), std::string::npos);
    // the attachment is this PO's form and no other's
    const size_t pdfAt = m.find("JVBERi0");
    ASSERT_NE(pdfAt, std::string::npos);
    const size_t end = m.find("--", pdfAt);
    const fs::path pdf = out_ / ("mailed" + std::to_string(i) + ".pdf");
    std::ofstream(pdf, std::ios::binary) << twk_test::base64Decode(m.substr(pdfAt, end - pdfAt));
    const std::string text = twk_test::pdfText(pdf.string());
    EXPECT_NE(text.find("NUMBER: " + number), std::string::npos) << text;
    EXPECT_EQ(text.find("NUMBER: " + otherNumber), std::string::npos) << "never another user's PO";
  }
}

TEST_F(FormPrint, TheLimitWindowPrintsABatchAndNumbersItFromTheCounter) {
  const uint32_t a = order(7, {line("1", 5.0)}), b = order(8, {line("1", 6.0)});
  drv.onOpen("Purchase Order Printing Limits", [](ui::Screen& s) {
    EXPECT_TRUE(s.problems().empty()) << s.problems().front();
    EXPECT_TRUE(s.disabled("?POL:POFrom")) << "the range opens disabled";
    s.press("?POL:SelectedPONumbers");
    EXPECT_FALSE(s.disabled("?POL:POFrom"));
    s.type("?POL:POFrom", "");
    s.press("?POL:SelectedPONumbers");
    EXPECT_TRUE(s.disabled("?POL:POFrom"));
    s.press("?AssignAll");
    s.type("?PONUMBER", "7001");
    s.press("?OK");
  });
  drv.answer(std::string("&Yes"));   // "Replace PO Numbers?"
  printsToPdf((out_ / "Batch.pdf").string());
  twkap::LimitPrintPOs();
  EXPECT_EQ(rt::clip(stored(a).PONumber.str()), "7001");
  EXPECT_EQ(rt::clip(stored(b).PONumber.str()), "7002");
  EXPECT_EQ(pp::generateRecord().RefFrom, 7003u);
  // flagged once written: an unprinted-only batch now finds none
  EXPECT_EQ(rt::clip(stored(a).PrintFlag.str()), "1");
  const std::string text = twk_test::pdfText((out_ / "Batch.pdf").string());
  EXPECT_NE(text.find("NUMBER: 7001"), std::string::npos);
  EXPECT_NE(text.find("NUMBER: 7002"), std::string::npos);
  EXPECT_NE(text.find("Other Vendor"), std::string::npos);
  // one PO printed alone afterwards, from the PO form, keeps the number the batch gave it
  EXPECT_NE(printToPdf(a, "Alone.pdf").find("NUMBER: 7001"), std::string::npos);
  EXPECT_EQ(rt::clip(stored(a).PONumber.str()), "7001");
  EXPECT_EQ(pp::generateRecord().RefFrom, 7003u);
}

// A batch printed straight to the printer is flagged as printed only when its pages reached the
// printer (here the print dialog's file): a cancelled print dialog or a print that failed leaves every
// PO of it unprinted, so the next unprinted-only batch prints them.
TEST_F(FormPrint, ABatchIsFlaggedPrintedOnlyWhenItsPagesReachedThePrinter) {
  struct Case {
    const char* name;
    std::string printer;  // the print dialog's answer ("" = cancelled)
    bool failed;          // the print fails and says why
    bool printed;
  };
  const std::string good = (out_ / "Printed.pdf").string(), bad = (out_ / "no such folder" / "Printed.pdf").string();
  std::vector<uint32_t> ids;
  for (const Case& c : {Case{"the print dialog cancelled", "", false, false}, Case{"a print that failed", "PDF:" + bad, true, false},
                        Case{"printed", "PDF:" + good, false, true}}) {
    SCOPED_TRACE(c.name);
    ids.push_back(order(7, {line("1", 5.0)}));
    GLO.PrintPreview = 0;
    drv.onOpen("Purchase Order Printing Limits", [](ui::Screen& s) { s.press("?OK"); });
    drv.onOpen("Printing Report", [](ui::Screen&) {});
    drv.answerPrinter(c.printer);
    if (c.failed) drv.answer(1);  // "The report was not printed."
    const size_t shown = drv.shown().size();
    twkap::LimitPrintPOs();
    for (const auto& f : drv.failures()) ADD_FAILURE() << f;
    for (uint32_t id : ids) EXPECT_EQ(rt::clip(stored(id).PrintFlag.str()) == "1", c.printed) << "PO " << id;
    bool told = false;
    for (size_t k = shown; k < drv.shown().size(); ++k) told = told || drv.shown()[k].find("The report was not printed.") != std::string::npos;
    EXPECT_EQ(told, c.failed);
  }
  const std::string text = twk_test::pdfText(good);
  for (uint32_t id : ids) EXPECT_NE(text.find("NUMBER: " + rt::clip(stored(id).PONumber.str())), std::string::npos) << text;
}

// With "Flag POs as 'Printed' after Printing" unticked the batch prints and leaves its POs as
// unprinted, so that a later batch of unprinted POs still finds them.
TEST_F(FormPrint, ABatchPrintedWithTheFlagUntickedLeavesItsPOsUnprinted) {
  const uint32_t a = order(7, {line("1", 5.0)});
  drv.onOpen("Purchase Order Printing Limits", [](ui::Screen& s) {
    s.check("?SETPRINTEDFLAG", false);
    s.press("?OK");
  });
  printsToPdf((out_ / "Unflagged.pdf").string());
  twkap::LimitPrintPOs();
  for (const auto& f : drv.failures()) ADD_FAILURE() << f;
  EXPECT_NE(twk_test::pdfText((out_ / "Unflagged.pdf").string()).find("NUMBER: " + rt::clip(stored(a).PONumber.str())),
            std::string::npos);
  EXPECT_NE(rt::clip(stored(a).PrintFlag.str()), "1");
}

// A user without the right to change PO numbers: the printing limits offer no renumbering, and the
// print run refuses to renumber whoever asks it; a batch that selects no PO says why.
TEST_F(FormPrint, OnlyAUserWithTheRightRenumbersAndAnEmptyBatchSaysWhy) {
  const uint32_t a = order(7, {line("1", 5.0)}), b = order(8, {line("1", 6.0)});
  auto numbers = [] {
    std::vector<std::string> out;
    for (const auto& h : all<POMasterRecord>("POMaster")) out.push_back(rt::clip(h.PONumber.str()));
    return out;
  };
  const std::vector<std::string> before = numbers();
  UserFileRecord clerk;
  clerk.UserID = "CLK";
  put("UserFile", clerk);
  UserID = "CLK";
  auto said = [&](const std::string& title) {
    for (const auto& s : drv.shown())
      if (s.find("|" + title + "|") != std::string::npos) return s;
    return std::string();
  };
  // the print run, as any caller reaches it
  pp::PrintState& st = pp::state();
  st.printCondition = "All";
  st.assignPONumber = "A";
  st.poNumber = 7001;
  EXPECT_EQ(build(Decimal(0)), 0);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Purchase Orders Not Renumbered");
  EXPECT_TRUE(st.told) << "told why: the printing has no \"Nothing to Print...\" to add";
  EXPECT_EQ(numbers(), before);
  EXPECT_TRUE(pp::userRecords().empty());
  // the print run as the printing windows start it says only why, not "Nothing to Print..." too
  DecimalVariable = Decimal(0);
  twkap::PRINTPURCHASEORDERSERVER();
  EXPECT_EQ(shown.back(), "Purchase Orders Not Renumbered");
  EXPECT_EQ(said("Nothing to Print..."), "");
  EXPECT_EQ(numbers(), before);
  // the window: no renumbering offered; printed POs only selects none of the two
  drv.onOpen("Purchase Order Printing Limits", [](ui::Screen& s) {
    EXPECT_TRUE(s.disabled("?AssignAll"));
    EXPECT_FALSE(s.disabled("?AssignBlank"));
    s.press("?Printed");
    s.press("?OK");
  });
  drv.answer(1);   // "Nothing to Print..."
  twkap::LimitPrintPOs();
  UserID = "ADM";
  EXPECT_NE(said("Nothing to Print...").find("Your Limits have excluded both records!"), std::string::npos)
      << (drv.shown().empty() ? "" : drv.shown().back());
  EXPECT_EQ(numbers(), before);
  for (uint32_t id : {a, b}) EXPECT_NE(rt::clip(stored(id).PrintFlag.str()), "1");
}

// "Beginning PO Number" takes what the company's counter can hold: a 12-digit number is refused
// naming the field, nothing is printed or numbered and the counter stays; the counter's top prints.
TEST_F(FormPrint, ABeginningNumberPastTheCounterIsRefusedNamingTheField) {
  const uint32_t a = order(7, {line("1", 5.0)});
  const std::string before = rt::clip(stored(a).PONumber.str());
  drv.onOpen("Purchase Order Printing Limits", [&](ui::Screen& s) {
    s.press("?AssignAll");
    s.type("?PONUMBER", "999999999999");
    EXPECT_NE(s.note("?PONUMBER"), "") << "the refusal shows beside the entry";
    drv.answer(1);
    s.press("?OK");
    EXPECT_EQ(s.title(), "Purchase Order Printing Limits") << "Print is stopped";
    EXPECT_EQ(s.text("?PONUMBER"), "999999999999") << "the typed number stays to be mended";
    EXPECT_EQ(rt::clip(stored(a).PONumber.str()), before) << "nothing numbered";
    s.type("?PONUMBER", "4294967295");
    EXPECT_EQ(s.note("?PONUMBER"), "");
    drv.answer(std::string("&Yes"));   // "Replace PO Numbers?"
    printsToPdf((out_ / "Top.pdf").string());
    s.press("?OK");
  });
  twkap::LimitPrintPOs();
  bool named = false;
  for (const auto& m : drv.shown()) named = named || m.find("Beginning PO Number: ") != std::string::npos;
  EXPECT_TRUE(named) << (drv.shown().empty() ? "" : drv.shown().front());
  EXPECT_EQ(rt::clip(stored(a).PONumber.str()), "4294967295") << "the counter's top is a number it holds";
  EXPECT_NE(twk_test::pdfText((out_ / "Top.pdf").string()).find("NUMBER: 4294967295"), std::string::npos);
}

// "Print Blank PO" on the PO list: the dialog's texts, the option it starts on, and what each choice
// prints and does to the company's counter; a number typed while another option is chosen is not
// printed, and "Use this PO Number" with none typed prints nothing until one is.
TEST_F(FormPrint, TheBlankFormFromThePOListPrintsTheChosenNumber) {
  const char* const intro =
      "This procedure will print a blank Purchase Order form.|If you desire, you may have the system assign the "
      "next available Purchase Order number.";
  const struct Case {
    const char* name;
    bool autoNumbering;
    int choose;           // radio pressed, 0: left as the dialog starts
    const char* typed;    // typed into the number entry
    bool blankFirst;      // "Use this PO Number" with the entry blank first
    const char* printed;  // number on the form
    uint32_t nextAfter;   // the company's next number afterwards
  } cases[] = {
      {"next number", true, 0, "999", false, "1045", 1046},
      {"typed number", true, 2, "X-77", true, "X-77", 1045},
      {"no number", true, 3, "555", false, "", 1045},
      {"numbering off", false, 0, "", false, "", 1045},
      {"numbering off, typed", false, 2, "B-12", false, "B-12", 1045},
  };
  const char* radios[] = {"", "?AssignNext", "?AssignTyped", "?AssignNone"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setSystems([&](SystemsRecord& s) {
      s.AutoNumberPOs = c.autoNumbering;
      s.NextPONumber = 1045;
    });
    const std::string pdf = (out_ / (std::string(c.name) + ".pdf")).string();
    drv.onOpen("Purchase Orders", [&](ui::Screen& list) {
      drv.onOpen("Blank Purchase Order Printing", [&](ui::Screen& s) {
        EXPECT_TRUE(s.problems().empty()) << s.problems().front();
        EXPECT_EQ(s.text("?Intro"), intro);
        EXPECT_EQ(s.text("?SelectPrompt"), "Please select an option below:");
        EXPECT_EQ(s.text("?AssignTyped"), "Use this PO Number");
        EXPECT_EQ(s.text("?AssignNone"), "Print blank Purchase Order with no PO Number");
        EXPECT_EQ(s.hidden("?AssignNext"), !c.autoNumbering);
        if (c.autoNumbering) {
          // 1045 once the first form printed it is never offered again
          EXPECT_EQ(s.text("?AssignNext"), std::string("Assign the next PO Number (") + (&c == &cases[0] ? "1045" : "1046") + ")");
        }
        EXPECT_EQ(s.control("?MOD:AssignPONumber").choice(), c.autoNumbering ? 1 : 3);
        EXPECT_EQ(s.text("?MOD:AssignedPONumber"), "");
        EXPECT_FALSE(s.disabled("?MOD:AssignedPONumber"));
        s.save((out_ / (std::string(c.name) + ".png")).string());
        if (c.choose) s.press(radios[c.choose]);
        if (c.blankFirst) {
          drv.answer(1);   // "No PO Number Provided": OK
          const size_t opened = drv.opened().size();
          s.press("?OK");
          EXPECT_EQ(drv.shown().back(), "message|No PO Number Provided|Please provide a PO Number.");
          EXPECT_EQ(s.manager().win.focused(), &s.control("?MOD:AssignedPONumber")) << "the focus goes to the number";
          EXPECT_EQ(drv.opened().size(), opened) << "nothing printed";
        }
        if (*c.typed) s.type("?MOD:AssignedPONumber", c.typed);
        printsToPdf(pdf);
        s.press("?OK");
      });
      list.press("?PrintBlank");
      list.press("?Close");
    });
    twkap::BrowsePOMaster();
    const auto recs = pp::userRecords();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].POID, pp::kBlankPOID);
    EXPECT_EQ(rt::clip(recs[0].PONumber.str()), c.printed);
    EXPECT_EQ(all<SystemsRecord>("Systems")[0].NextPONumber, c.nextAfter);
    const std::string text = twk_test::pdfText(pdf);
    EXPECT_NE(text.find("MATERIALS AND/OR SERVICES TO BE FURNISHED"), std::string::npos);
    if (*c.printed) {
      EXPECT_NE(text.find(std::string("NUMBER: ") + c.printed), std::string::npos) << text;
    }
  }
}

// Cancel prints nothing; a number another station took while the dialog was open (a PO saved with
// it) is not printed again: the form takes the counter's next number when it prints.
TEST_F(FormPrint, TheBlankFormsNextNumberIsTakenWhenItPrints) {
  setSystems([](SystemsRecord& s) { s.NextPONumber = 1045; });
  ui::GlobalRequest = ui::SelectRecord;   // left by a lookup before
  drv.onOpen("Blank Purchase Order Printing", [](ui::Screen& s) {
    EXPECT_EQ(ui::GlobalRequest, 0) << "the dialog starts with no request pending";
    s.press("?Cancel");
  });
  twkap::ConfirmBlankPO();
  EXPECT_TRUE(pp::userRecords().empty());
  EXPECT_EQ(all<SystemsRecord>("Systems")[0].NextPONumber, 1045u);

  const std::string pdf = (out_ / "Taken.pdf").string();
  drv.onOpen("Blank Purchase Order Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?AssignNext"), "Assign the next PO Number (1045)");
    const uint32_t other = order(8, {line("1", 5.0)});   // the other station's new PO takes 1045
    EXPECT_EQ(rt::clip(stored(other).PONumber.str()), "1045");
    printsToPdf(pdf);
    s.press("?OK");
  });
  twkap::ConfirmBlankPO();
  ASSERT_EQ(pp::userRecords().size(), 1u);
  EXPECT_EQ(rt::clip(pp::userRecords()[0].PONumber.str()), "1046");
  EXPECT_EQ(all<SystemsRecord>("Systems")[0].NextPONumber, 1047u);
  EXPECT_NE(twk_test::pdfText(pdf).find("NUMBER: 1046"), std::string::npos);
}

// After a batch numbered from the company's next number, the blank-form dialog offers the number it
// then prints: the one after the batch's, never the batch's own.
TEST_F(FormPrint, TheBlankFormOffersTheNumberItPrints) {
  setSystems([](SystemsRecord& s) { s.NextPONumber = 1045; });
  const uint32_t waiting = order(8, {line("1", 5.0)});   // numbered 1045 by the PO form, then cleared
  {
    POMasterRecord h = stored(waiting);
    h.PONumber = "";
    auto lines = twk_test::CompanyBuilder::orderLines(waiting);
    ASSERT_TRUE(po::savePO(h, lines, false, 0).ok);
  }
  setSystems([](SystemsRecord& s) { s.NextPONumber = 1045; });
  pp::PrintState& st = pp::state();
  st.printCondition = "All";
  st.assignPONumber = "B";
  st.poNumberRead = pp::generateRecord().RefFrom;
  st.poNumber = 1045;
  ASSERT_EQ(build(Decimal(0)), 1);
  ASSERT_EQ(rt::clip(stored(waiting).PONumber.str()), "1045") << "the batch gave 1045";
  const std::string pdf = (out_ / "Offered.pdf").string();
  drv.onOpen("Blank Purchase Order Printing", [&](ui::Screen& s) {
    EXPECT_EQ(s.text("?AssignNext"), "Assign the next PO Number (1046)");
    printsToPdf(pdf);
    s.press("?OK");
  });
  twkap::ConfirmBlankPO();
  ASSERT_EQ(pp::userRecords().size(), 1u);
  EXPECT_EQ(rt::clip(pp::userRecords()[0].PONumber.str()), "1046");
  EXPECT_NE(twk_test::pdfText(pdf).find("NUMBER: 1046"), std::string::npos);
}

// The recipients window sends nothing when the user says so: Cancel after tagging every address, and
// Proceed with none tagged, which asks first ("No" keeps the window open).
TEST_F(FormPrint, NoRecipientTaggedOrCancelSendsNothing) {
  addContact();
  const uint32_t id = order(7, {line("3", 40.0)});
  const auto mail = [this, id](std::function<void(ui::Screen&)> choose) {
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Email PO (pdf)"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    drv.onOpen("Select Email Recipient(s)", std::move(choose));
    twkap::PrintSavedPO(id);
  };
  mail([](ui::Screen& s) {
    ASSERT_EQ(s.rows("?List").size(), 2u);
    s.select("?List", 2).key("?List", ui::SpaceKey);
    EXPECT_FALSE(s.hidden("?eSubject")) << "two tagged: the subject can be changed for both";
    EXPECT_TRUE(s.problems().empty()) << s.problems().front();   // the grown window cuts nothing
    s.press("?Cancel");
  });
  mail([this](ui::Screen& s) {
    s.select("?List", 1).key("?List", ui::SpaceKey);   // the only tagged row untagged
    drv.answer(std::string("&No"));
    s.press("?Proceed");
    EXPECT_EQ(s.title(), "Select Email Recipient(s)") << "No keeps the window";
    drv.answer(std::string("&Yes"));
    s.press("?Proceed");
  });
  mail([](ui::Screen& s) {
    s.select("?List", 2).key("?List", ui::SpaceKey);
    s.close();   // the close box, as Cancel: nothing is sent
  });
  int asked = 0;
  for (const auto& m : drv.shown()) {
    asked += m.rfind("message|Continue Without Emailing?|", 0) == 0;
    EXPECT_EQ(m.find("was not sent"), std::string::npos) << "no e-mail was tried: " << m;
  }
  EXPECT_EQ(asked, 2);
}

// Where an e-mailed PO goes: a PO printed alone straight to its vendor's one address; alone for a
// vendor with no address on file, through the mail window; a batch from the printing limits (one PO in
// it) through the mail window to the address the user types, never to the vendor of the PO mailed
// before, and Cancel there sends nothing. The batch is flagged as printed once it is sent, not when cancelled.
TEST_F(FormPrint, WhereAnEmailedPOGoes) {
  const MailServer mail;
  twk_test::SmtpResponder& smtp = mail.smtp;
  const struct Case {
    const char* name;
    bool batch;
    uint32_t vendor;
    const char* typed;   // typed in the mail window; "" no mail window opens, nullptr its Cancel
    const char* to;      // the one message's recipient, nullptr none sent
    bool ownPO = false;  // a batch of its own new PO, the only one not yet printed
  } cases[] = {
      {"alone, vendor without an address", false, 8, "clerk@example.com", "clerk@example.com"},
      {"alone", false, 7, "", "orders@smith-supply.example.com"},
      // after a PO alone: the batch goes to no vendor's address of that PO's
      {"batch, cancelled", true, 7, nullptr, nullptr},
      {"batch", true, 7, "buyer@example.com", "buyer@example.com"},
      // a batch that selects one PO is still a batch: through the mail window
      {"batch of one PO", true, 7, "one@example.com", "one@example.com", true},
  };
  size_t sent = 0;
  const uint32_t batched = order(7, {line("1", 5.0)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t id = c.batch && !c.ownPO ? batched : order(c.vendor, {line("1", 6.0)});
    if (c.batch) drv.onOpen("Purchase Order Printing Limits", [](ui::Screen& s) { s.press("?OK"); });
    drv.onOpen("Generating Report", [](ui::Screen&) {});
    drv.answer(std::string("Email PO (pdf)"));
    drv.onOpen("Please Wait...", [](ui::Screen&) {});
    if (!c.typed || *c.typed) {
      drv.onOpen("Email Report", [&c](ui::Screen& s) {
        if (!c.typed) {
          s.press("?Cancel");
          return;
        }
        s.type("?ToAddress", c.typed).press("?OK");
      });
    }
    if (c.to) smtp.Serve(1);
    if (c.batch) twkap::LimitPrintPOs();
    else twkap::PrintSavedPO(id);
    const auto messages = smtp.Messages();
    ASSERT_EQ(messages.size(), sent + (c.to ? 1 : 0));
    sent = messages.size();
    if (c.to) {
      EXPECT_NE(messages.back().find(c.to), std::string::npos) << messages.back().substr(0, 600);
      EXPECT_NE(messages.back().find("JVBERi0"), std::string::npos) << "the PO's form attached";
    }
    // the batch is flagged as printed once it is sent, and only then
    if (c.batch) {
      EXPECT_EQ(rt::clip(stored(id).PrintFlag.str()) == "1", c.to != nullptr);
    }
  }
}

// The printing limits as the window opens them: the counter where the last batch left it and the
// range reset; a number no PO has opens the PO lookup and stays as typed when it is cancelled;
// unticking the range blanks both ends; "Print a Dummy PO" prints the sample on the company's form
// and leaves the window open; Cancel prints nothing and keeps the reset range.
TEST_F(FormPrint, TheLimitWindowOpensOnTheCounterAndPrintsADummy) {
  const uint32_t a = order(7, {line("1", 5.0)});
  // the record as a batch that ended at 1051 left it, with a range the window is to reset
  POLimitsRecord g = pp::resetGenerateRange();
  g.SelectedPONumbers = 1;
  g.POFrom = "1";
  g.POTo = "9";
  ASSERT_TRUE(pp::saveGenerateRange(g));
  {
    db::Buffer<POLimitsRecord> b("POLimits");
    db::Access<POLimitsRecord> acc(b);
    b.LimitID = g.LimitID;
    ASSERT_EQ(acc.TryFetch(POLimitsRecord::KeyLimitID), db::Level::Benign);
    b.RefFrom = 1051;
    ASSERT_EQ(acc.TryUpdate(), db::Level::Benign);
  }
  const std::string dummy = (out_ / "Dummy.pdf").string();
  drv.onOpen("Purchase Order Printing Limits", [&](ui::Screen& s) {
    EXPECT_EQ(rt::clip(s.text("?PONUMBER")), "1051");
    EXPECT_EQ(rt::clip(s.text("?POL:POFrom")), "");
    EXPECT_TRUE(s.disabled("?POL:POFrom")) << "the range opens unticked";
    s.press("?POL:SelectedPONumbers");
    drv.onOpen("Purchase Orders", [](ui::Screen& l) { l.close(); });
    s.type("?POL:POFrom", "NO-SUCH-PO");
    EXPECT_EQ(rt::clip(s.text("?POL:POFrom")), "NO-SUCH-PO") << "a cancelled lookup leaves the text";
    s.type("?POL:POTo", rt::clip(stored(a).PONumber.str()));
    s.press("?POL:SelectedPONumbers");
    EXPECT_EQ(rt::clip(s.text("?POL:POFrom")), "");
    EXPECT_EQ(rt::clip(s.text("?POL:POTo")), "");
    printsToPdf(dummy);
    s.press("?Dummy");
    EXPECT_EQ(s.title(), "Purchase Order Printing Limits") << "the window stays open";
    s.press("?Cancel");
  });
  twkap::LimitPrintPOs();
  const std::string text = twk_test::pdfText(dummy);
  for (const char* want : {"NUMBER: JG-2991349", "First Line Item on Purchase Order", "Fifth Line Item on Purchase Order",
                           "Big Truck", "Get it here on time please.", "Net 30", "Dallas"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  const POLimitsRecord after = pp::generateRecord();
  EXPECT_EQ(after.SelectedPONumbers, 0);
  EXPECT_EQ(rt::clip(after.POFrom.str()), "");
  EXPECT_EQ(after.RefFrom, 1051u) << "Cancel hands out no number";
  EXPECT_NE(rt::clip(stored(a).PrintFlag.str()), "1") << "nothing of the company's was printed";
}

}  // namespace
}  // namespace po_print_test
