// The vendor form's frame and the buttons around the save: titles, help by tab, the hold and type
// boxes, the remit-to choice, the balance recalculation and the wizard after a save.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "company_setup.h"
#include "command.h"
#include "file_held_elsewhere.h"
#include "company_builder.h"
#include "form_fixture.h"
#include "rt/datetime.h"
#include "rt/ini.h"
#include "rt/text.h"
#include "help_pages.h"
#include "suite/kits.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/driver.h"
#include "ui/help.h"
#include "ui/services.h"
#include "offscreen.h"

using namespace twkap;

namespace {

bool shownText(const ui::Driver& d, const std::string& part) {
  for (const auto& m : d.shown())
    if (m.find(part) != std::string::npos) return true;
  return false;
}

std::string trimmed(const std::string& t) { return rt::clip(rt::left(t)); }

class VendorFormFrame : public vendors_test::FormWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    FormWindow::SetUp();
    APVendorRecord v = vendor(1, "Northwest Regional Lumber and Supply Company", 1, "1 Main St");
    v.HoldPayment = 1;
    put("APVendor", v);
    put("APVendor", vendor(2, "Baker Bros", 1, "9 Elm Rd"));
  }
  // Opens vendor `id` with the request and drives the window whose title begins with `title`.
  void open(uint32_t id, int request, const std::string& title, const std::function<void(ui::Screen&)>& drive) {
    if (id) {
      APV.VendorID = id;
      ASSERT_EQ(Access_APVendor.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    } else {
      APV.clear();
    }
    GlobalRequest = request;
    d.onOpen(title, drive);
    UpdateAPVendor();
  }
};

// The title says what is done and, for a change, which vendor: its number, two blanks and its
// name, cut to 35 characters together.
TEST_F(VendorFormFrame, TitlesNameTheRequestAndTheVendor) {
  struct Case {
    uint32_t vendor;
    int request;
    std::string title;
  };
  const std::string described = rt::cutChars("1  Northwest Regional Lumber and Supply Company", 35);
  ASSERT_EQ(described, "1  Northwest Regional Lumber and Su");
  const Case cases[] = {
      {1, ChangeRecord, "Changing a Vendor  (" + described + ")"},
      {2, ChangeRecord, "Changing a Vendor  (2  Baker Bros)"},
      {1, ViewRecord, "Viewing a Vendor"},
      {0, InsertRecord, "Adding a Vendor  (New)"},
  };
  for (const Case& c : cases) {
    std::string title;
    open(c.vendor, c.request, c.title.substr(0, 12), [&](ui::Screen& s) {
      title = s.title();
      s.press("?Cancel");
    });
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(GlobalResponse, RequestCancelled) << c.title;
  }
}

// The Help button opens the topic of the tab in front, the General tab's as the form opens.
TEST_F(VendorFormFrame, TheHelpButtonNamesTheTabInFront) {
  twk_test::HelpPagesShown help;
  HelpName = dir_.string();
  auto last = [&] { return help.last(); };
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.press("?Help");
    EXPECT_NE(last().find("ap_vendors_general_information_tab"), std::string::npos) << last();
    s.choose("?CurrentTab", 10);
    s.press("?Help");
    EXPECT_NE(last().find("ap_notes_tab"), std::string::npos) << last();
    s.choose("?CurrentTab", 8);
    s.press("?Help");
    EXPECT_NE(last().find("ap_ap_v_remit_to"), std::string::npos) << last();
    s.press("?Cancel");
  });
}

// "Hold All Invoice Payments" is drawn red while it is ticked; choosing Subcontractor ticks "Print
// Lien Waivers", and choosing Vendor afterwards leaves it ticked.
TEST_F(VendorFormFrame, HoldIsRedAndASubcontractorPrintsLienWaivers) {
  const int32_t red = ui::rgb(255, 0, 0);
  open(1, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    EXPECT_EQ(s.control("?APV:HoldPayment").fontColor(), red);
    s.check("?APV:HoldPayment", false);
    EXPECT_NE(s.control("?APV:HoldPayment").fontColor(), red);
    s.check("?APV:HoldPayment", true);
    EXPECT_EQ(s.control("?APV:HoldPayment").fontColor(), red);
    s.check("?APV:PrintLienWaiver", false);
    s.choose("?APV:Type", 2);  // Subcontractor
    s.choose("?APV:Type", 1);  // Vendor
    s.press("?OK");
  });
  const APVendorRecord v = storedVendor(1);
  EXPECT_EQ(v.Type, "V");
  EXPECT_EQ(v.PrintLienWaiver, 1);
  EXPECT_EQ(v.HoldPayment, 1);

  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    EXPECT_NE(s.control("?APV:HoldPayment").fontColor(), red) << "a vendor not on hold";
    s.choose("?CurrentTab", 2);
    s.check("?APV:PrintLienWaiver", false);
    s.choose("?APV:Type", 3);  // Employee: no type but the subcontractor sets it
    s.press("?OK");
  });
  EXPECT_EQ(storedVendor(2).Type, "E");
  EXPECT_EQ(storedVendor(2).PrintLienWaiver, 0);
}

// Each box of the form is stored in its own field: ticked alone on a vendor whose boxes are all
// clear, OK stores that field set and every other box's field clear.
TEST_F(VendorFormFrame, EachBoxIsStoredInItsOwnField) {
  using Flag = uint8_t APVendorRecord::*;
  struct Box {
    const char* eq;
    int tab;
    Flag field;
  };
  const Box boxes[] = {
      {"?APV:DBA", 2, &APVendorRecord::DBA},
      {"?APV:Active", 2, &APVendorRecord::Active},
      {"?APV:CoPayeeRequired", 2, &APVendorRecord::CoPayeeRequired},
      {"?APV:HoldPayment", 2, &APVendorRecord::HoldPayment},
      {"?APV:MailingList", 2, &APVendorRecord::MailingList},
      {"?APV:SeparateChecks", 2, &APVendorRecord::SeparateChecks},
      {"?APV:LineItemCheckStub", 2, &APVendorRecord::LineItemCheckStub},
      {"?APV:PrintLienWaiver", 2, &APVendorRecord::PrintLienWaiver},
      {"?APV:WCompFile", 4, &APVendorRecord::WCompFile},
      {"?APV:WCompAdditionalInsured", 4, &APVendorRecord::WCompAdditionalInsured},
      {"?APV:WCompWaiverOfSubrogation", 4, &APVendorRecord::WCompWaiverOfSubrogation},
      {"?APV:LiabFile", 4, &APVendorRecord::LiabFile},
      {"?APV:LiabAdditionalInsured", 4, &APVendorRecord::LiabAdditionalInsured},
      {"?APV:LiabWaiverOfSubrogation", 4, &APVendorRecord::LiabWaiverOfSubrogation},
      {"?APV:ExLiabFile", 4, &APVendorRecord::ExLiabFile},
      {"?APV:ExLiabAdditionalInsured", 4, &APVendorRecord::ExLiabAdditionalInsured},
      {"?APV:ExLiabWaiverOfSubrogation", 4, &APVendorRecord::ExLiabWaiverOfSubrogation},
      {"?APV:AutoFile", 4, &APVendorRecord::AutoFile},
      {"?APV:AutoAdditionalInsured", 4, &APVendorRecord::AutoAdditionalInsured},
      {"?APV:AutoWaiverOfSubrogation", 4, &APVendorRecord::AutoWaiverOfSubrogation},
      {"?APV:WarnInvoice", 4, &APVendorRecord::WarnInvoice},
      {"?APV:WarnAdvance", 4, &APVendorRecord::WarnAdvance},
      {"?APV:ExpirationsOnStub", 4, &APVendorRecord::ExpirationsOnStub},
      {"?APV:ExpirationsOnSubStub", 4, &APVendorRecord::ExpirationsOnSubStub},
  };
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.eq);
    twk_test::Records::change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 2; },
                                              [&](APVendorRecord& v) {
                                                for (const Box& b : boxes) v.*b.field = 0;
                                              });
    open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
      s.choose("?CurrentTab", box.tab);
      s.check(box.eq, true);
      s.press("?OK");
    });
    const APVendorRecord stored = storedVendor(2);
    for (const Box& b : boxes) EXPECT_EQ(stored.*b.field, b.field == box.field ? 1 : 0) << b.eq;
  }
}

// Each insurance block's entries and its calendar go to that block's own fields: typed in all four
// blocks at once, OK stores each block's values where the block's own fields are.
TEST_F(VendorFormFrame, EachInsuranceBlockIsStoredInItsOwnFields) {
  struct Block {
    const char* key;
    const char* calendar;
    const char* compliance;   // the code of the compliance chosen
  };
  const Block blocks[] = {{"WComp", "?PopCalendar", "C"}, {"Liab", "?PopCalendar:2", "M"},
                          {"ExLiab", "?PopCalendar:3", "W"}, {"Auto", "?PopCalendar:4", "N"}};
  struct Stored {
    std::string carrier, policy, compliance;
    int32_t expire;
    rt::Decimal coverage, surcharge;
  };
  auto storedBlock = [](const APVendorRecord& v, int n) -> Stored {
    switch (n) {
      case 0: return {v.WCompCarrier.str(), v.WCompPolicy.str(), v.WCompCompliance.str(), v.WCompExpire, v.WCompCoverage.value(), v.WCompSurcharge.value()};
      case 1: return {v.LiabCarrier.str(), v.LiabPolicy.str(), v.LiabCompliance.str(), v.LiabExpire, v.LiabCoverage.value(), v.LiabSurcharge.value()};
      case 2: return {v.ExLiabCarrier.str(), v.ExLiabPolicy.str(), v.ExLiabCompliance.str(), v.ExLiabExpire, v.ExLiabCoverage.value(), v.ExLiabSurcharge.value()};
      default: return {v.AutoCarrier.str(), v.AutoPolicy.str(), v.AutoCompliance.str(), v.AutoExpire, v.AutoCoverage.value(), v.AutoSurcharge.value()};
    }
  };
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 4);
    for (int n = 0; n < 4; ++n) {
      const std::string k = blocks[n].key;
      s.type("?APV:" + k + "Carrier", "Carrier " + std::to_string(n + 1));
      s.type("?APV:" + k + "Policy", "P-" + std::to_string(n + 1));
      s.type("?APV:" + k + "Coverage", std::to_string((n + 1) * 1000));
      s.type("?APV:" + k + "Surcharge", std::to_string(n + 1));
      s.choose("?LOC:" + k + "Compliance", n + 2);
      d.answerDate(rt::date(3, n + 1, 2027));
      s.press(blocks[n].calendar);
    }
    s.press("?OK");
  });
  const APVendorRecord v = storedVendor(2);
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(blocks[n].key);
    const Stored b = storedBlock(v, n);
    EXPECT_EQ(rt::clip(b.carrier), "Carrier " + std::to_string(n + 1));
    EXPECT_EQ(rt::clip(b.policy), "P-" + std::to_string(n + 1));
    EXPECT_EQ(b.coverage, rt::Decimal((n + 1) * 1000));
    EXPECT_EQ(b.surcharge, rt::Decimal(n + 1));
    EXPECT_EQ(rt::clip(b.compliance), blocks[n].compliance);
    EXPECT_EQ(b.expire, rt::date(3, n + 1, 2027));
  }
}

// The form shows the vendor's stored choices as its boxes and drop-down texts (the account number's
// two boxes from one code, the preferred invoice and pay types, the compliance codes), and OK with
// nothing touched stores each of them as it was, an unknown value too.
TEST_F(VendorFormFrame, TheStoredChoicesAreShownAndKeptByAnUntouchedOk) {
  struct Case {
    uint8_t accountOnCheck, invoiceType, payType;
    char compliance;
    bool onFace, inDescription;
    const char *invoiceText, *payText, *complianceText;
  } cases[] = {
      {0, 0, 0, ' ', false, false, "No Preference", "No Preference", "Not Used"},
      {1, 1, 1, 'C', true, false, "Trade Invoice", "Open", "Compliant"},
      {2, 2, 2, 'M', false, true, "Subcontract Invoice", "Paid by Handwritten Check", "Compliant with minor deficiencies"},
      {3, 5, 3, 'W', true, true, "", "Paid by Credit Card", "Compliant with waiver(s) applied"},
      {3, 2, 7, 'N', true, true, "Subcontract Invoice", "", "Non compliant"},
  };
  auto ticked = [](ui::Screen& s, const char* eq) { return s.control(eq).choice() == 1; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.accountOnCheck) + " " + std::to_string(c.invoiceType) + " " + std::to_string(c.payType));
    twk_test::Records::change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 2; }, [&](APVendorRecord& v) {
      v.AccountOnCheck = c.accountOnCheck;
      v.DefaultInvoiceType = c.invoiceType;
      v.DefaultPayType = c.payType;
      v.WCompCompliance = std::string(1, c.compliance);
      v.AutoCompliance = std::string(1, c.compliance);
    });
    open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
      EXPECT_EQ(ticked(s, "?AccountOnCheckFace"), c.onFace);
      EXPECT_EQ(ticked(s, "?AccountInDescription"), c.inDescription);
      EXPECT_EQ(trimmed(s.text("?InvoiceType")), c.invoiceText);
      EXPECT_EQ(trimmed(s.text("?PayType")), c.payText);
      EXPECT_EQ(trimmed(s.text("?LOC:WCompCompliance")), c.complianceText);
      EXPECT_EQ(trimmed(s.text("?LOC:AutoCompliance")), c.complianceText);
      s.press("?OK");
    });
    const APVendorRecord after = storedVendor(2);
    EXPECT_EQ(after.AccountOnCheck, c.accountOnCheck);
    EXPECT_EQ(after.DefaultInvoiceType, c.invoiceType);
    EXPECT_EQ(after.DefaultPayType, c.payType);
    EXPECT_EQ(rt::clip(after.WCompCompliance.str()), rt::clip(std::string(1, c.compliance)));
    EXPECT_EQ(rt::clip(after.AutoCompliance.str()), rt::clip(std::string(1, c.compliance)));
  }
  // and what the user chooses is stored
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?InvoiceType", "Trade Invoice");
    s.choose("?PayType", "Open");
    s.check("?AccountOnCheckFace", false);
    s.choose("?LOC:WCompCompliance", "Compliant");
    s.press("?OK");
  });
  const APVendorRecord chosen = storedVendor(2);
  EXPECT_EQ(chosen.DefaultInvoiceType, 1);
  EXPECT_EQ(chosen.DefaultPayType, 1);
  EXPECT_EQ(chosen.AccountOnCheck, 2) << "the description only";
  EXPECT_EQ(chosen.WCompCompliance.str(), "C");
}

// "Default to one of the addresses below" takes the vendor's first remit-to address; a vendor
// without one stays with its main address. "Default to main Vendor Address" clears the default.
TEST_F(VendorFormFrame, TheRemitToChoiceTakesTheFirstAddressOrStaysWithTheMainOne) {
  for (uint32_t id : {42u, 43u}) {
    ARShipToRecord a;
    a.VendorID = 1;
    a.RecordID = id;
    a.Name = "Lockbox " + std::to_string(id);
    put("ARShipTo", a);
  }
  open(1, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 8);
    s.press("?RemitOption:Radio2");
    EXPECT_EQ(s.browse("?List:5").rows()[0].cells[0].icon, 1) << "the first address is the default";
    s.press("?OK");
  });
  EXPECT_EQ(storedVendor(1).DefaultRemitTo, "42");

  open(1, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 8);
    EXPECT_EQ(s.control("?RemitOption").choice(), 2);
    s.press("?RemitOption:Radio1");
    EXPECT_EQ(s.browse("?List:5").rows()[0].cells[0].icon, 2);
    s.press("?OK");
  });
  EXPECT_EQ(storedVendor(1).DefaultRemitTo, "");

  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 8);
    s.press("?RemitOption:Radio2");
    EXPECT_EQ(s.control("?RemitOption").choice(), 1) << "no address to take";
    s.press("?OK");
  });
  EXPECT_EQ(storedVendor(2).DefaultRemitTo, "");
}

// With activity logging on, OK on a vendor that was not changed writes no line; a change writes
// "Changed vendor (" with the number and the new name.
TEST_F(VendorFormFrame, OnlyAChangedVendorIsLogged) {
  struct Restore {
    ~Restore() { GLO.LogUserActivity = 0; }
  } restore;
  // the activity log is kept only when the setting is 2
  for (int setting : {0, 1}) {
    GLO.LogUserActivity = setting;
    open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
      s.type("?APV:VendorName", "Baker " + std::to_string(setting)).press("?OK");
    });
    EXPECT_EQ(storedVendor(2).VendorName.str(), "Baker " + std::to_string(setting));
    EXPECT_TRUE(all<UserLogRecord>("UserLog").empty()) << "setting " << setting;
  }
  GLO.LogUserActivity = 2;
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) { s.press("?OK"); });
  EXPECT_TRUE(all<UserLogRecord>("UserLog").empty());
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.type("?APV:VendorName", "Baker Brothers").press("?OK");
  });
  const auto log = all<UserLogRecord>("UserLog");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Description, "Changed vendor (2) Baker Brothers");
  EXPECT_EQ(log[0].Area, "AP Vendors");
  // the vendor's EFT account, changed in its window from the form, is logged as it is saved there
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    d.onOpen("EFT Settings", [&](ui::Screen& e) {
      e.type("?PRDD:BankName", "First Bank");
      e.type("?PRDD:Routing", "111000025");
      e.type("?PRDD:Account", "123456789");
      e.press("?OK");
    });
    s.press("?EFT");
    s.press("?Cancel");
  });
  const auto deps = all<PRDDepRecord>("PRDDep");
  ASSERT_FALSE(deps.empty());
  EXPECT_EQ(deps[0].Account, "123456789");
  bool eftLogged = false;
  for (const auto& l : all<UserLogRecord>("UserLog"))
    eftLogged = eftLogged || (l.Description == "Changed EFT account of vendor (2)" && l.Area == "AP Vendors");
  EXPECT_TRUE(eftLogged);
}

// With the company's duplicate check on, a vendor named as another (in any case) or at another's
// address is asked about, and No goes back to the field concerned on the General tab, nothing
// saved; with the check off nothing is asked.
TEST_F(VendorFormFrame, DuplicatesAreAskedAboutOnlyWhenTheCompanyChecksThem) {
  struct Case {
    const char* what;
    uint8_t check;
    const char *name, *address;
    const char* question;   // the title asked, nullptr: none, and the vendor is saved
    const char* field;      // where No leaves the focus
  } cases[] = {
      {"check off", 0, "baker bros", "1 Pine St", nullptr, nullptr},
      {"same name", 1, "BAKER BROS", "2 Pine St", "Duplicate Vendor Name Found", "?APV:VendorName"},
      {"same address", 1, "Cedar Mills", "9 ELM RD", "Duplicate Vendor Address Found", "?APV:Address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vendors_test::Company::change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                                                 [&](SystemsRecord& s) { s.CheckDuplicateVendors = c.check; });
    const APVendorRecord before = storedVendor(1);
    shown.clear();
    open(1, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
      s.type("?APV:VendorName", c.name).type("?APV:Address", c.address);
      s.choose("?CurrentTab", 3);
      answers = {rt::Button::No};
      s.press("?OK");
      if (!c.question) return;   // saved, and the form closed
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.back().title, c.question);
      EXPECT_EQ(s.control("?CurrentTab").choice(), 1);
      EXPECT_EQ(s.control(c.field).window().focused(), &s.control(c.field)) << c.field;
      d.answer("&Yes");  // cancel without saving what was typed
      s.press("?Cancel");
    });
    const APVendorRecord after = storedVendor(1);
    if (c.question) {
      EXPECT_EQ(after.VendorName.str(), before.VendorName.str()) << "nothing saved";
      EXPECT_EQ(after.Address.str(), before.Address.str());
    } else {
      for (const auto& m : shown) EXPECT_EQ(m.title.find("Duplicate"), std::string::npos) << m.title;
      EXPECT_EQ(after.VendorName.str(), c.name);
    }
  }
}

// The e-mail button needs an address with "@"; without one it says so and opens nothing.
TEST_F(VendorFormFrame, MailNeedsAnAddress) {
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.type("?APV:Email", "baker.example.com");
    d.answer(ui::ButtonOk);
    s.press("?SendEmail");
    EXPECT_TRUE(shownText(d, "message|Unable to Send Email|Please enter a valid email address."));
    d.answer("&Yes");  // cancel without saving the address typed
    s.press("?Cancel");
  });
}

// The form's e-mail button opens the internal mail at once: the choice of mail program is the
// vendor list's.
TEST_F(VendorFormFrame, MailFromTheFormIsInternal) {
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.type("?APV:Email", "baker@example.com");
    d.onOpen("Send an Email Message", [](ui::Screen& m) {
      EXPECT_EQ(m.text("?To"), "baker@example.com");
      m.press("?Cancel");
    });
    s.press("?SendEmail");
    EXPECT_FALSE(shownText(d, "Select Email Program"));
    d.answer("&Yes");  // cancel without saving the address typed
    s.press("?Cancel");
  });
}

// Lists with nothing to send leave their "Send List Contents To..." buttons disabled.
TEST_F(VendorFormFrame, NothingToSendFromEmptyLists) {
  NotesRecord n;
  n.RecordID = 5;
  n.VendorID = 1;
  n.Heading = "Call back";
  put("Notes", n);
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 10);
    EXPECT_TRUE(s.disabled("?SendTo:2"));
    s.choose("?CurrentTab", 6);
    EXPECT_TRUE(s.disabled("?SendTo"));
    s.press("?Cancel");
  });
  open(1, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 10);
    EXPECT_FALSE(s.disabled("?SendTo:2"));
    s.press("?Cancel");
  });
}

// In wizard mode a save stopped on a field steps the wizard back to that field's tab, and a saved
// new vendor brings the form back to the General tab for the next one.
TEST_F(VendorFormFrame, TheWizardStepsBackToTheFieldAndStartsTheNextVendorOnTheGeneralTab) {
  rt::putIni(rt::iniPath("\\TKSetup.ini", dir_), "Kelvro Tarnwick", "APVendorEntryWizard", "1");
  open(0, InsertRecord, "Adding a Vendor", [&](ui::Screen& s) {
    EXPECT_FALSE(s.hidden("?RequiredFieldLegend"));
    EXPECT_EQ(s.text("?TabTitle"), "General");
    s.press("?Next").press("?Next").press("?Next");
    EXPECT_EQ(s.text("?TabTitle"), "Expirations");
    s.press("?OK");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().title, "Required Field");
    EXPECT_EQ(shown.back().text, "Vendor Name is Required");
    EXPECT_EQ(s.control("?CurrentTab").choice(), 1);
    EXPECT_EQ(s.text("?TabTitle"), "General") << "the wizard is back on the name's tab";
    EXPECT_TRUE(s.disabled("?Back"));
    EXPECT_FALSE(s.disabled("?Next"));
    // a 1099 vendor without a Federal ID: Yes goes to the Miscellaneous tab to enter it
    s.type("?APV:VendorName", "Cedar Mills");
    s.press("?Next");
    s.choose("?APV:Print1099", 2);
    s.press("?Next").press("?Next");
    answers = {rt::Button::Yes};
    s.press("?OK");
    EXPECT_EQ(shown.back().title, "Missing Federal ID");
    EXPECT_EQ(s.control("?CurrentTab").choice(), 2);
    EXPECT_EQ(s.text("?TabTitle"), "Miscellaneous");
    EXPECT_FALSE(s.disabled("?Back"));
    s.choose("?APV:Print1099", 1);
    s.press("?Next").press("?Next");
    EXPECT_EQ(s.control("?CurrentTab").choice(), 4);
    s.press("?OK");
    EXPECT_EQ(s.control("?CurrentTab").choice(), 1);
    EXPECT_EQ(s.text("?TabTitle"), "General");
    EXPECT_TRUE(s.disabled("?Back"));
    EXPECT_EQ(s.text("?APV:VendorName"), "");
    s.press("?Cancel");
  });
  EXPECT_EQ(GlobalResponse, RequestCompleted) << "a vendor was saved in the run";
  bool saved = false;
  for (const auto& v : all<APVendorRecord>("APVendor")) saved = saved || v.VendorName.str() == "Cedar Mills";
  EXPECT_TRUE(saved);
}

// "&Add" on the Attachments tab picks files in the file dialog, each becoming one attachment
// captioned by its file name and typed by its extension; a dropped file asks about "this file",
// several about "these files", and No attaches nothing.
TEST_F(VendorFormFrame, AttachmentsComeFromTheFileDialogOrADrop) {
  const std::filesystem::path in = dir_ / "scans";
  std::filesystem::create_directories(in);
  for (const char* name : {"cert.PDF", "photo.jpeg", "book.xlsx", "notes.txt"}) std::ofstream(in / name) << name;
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 9);
    d.answerFiles({(in / "cert.PDF").string(), (in / "photo.jpeg").string()});
    s.press("?InsertImage");
    EXPECT_TRUE(shownText(d, "file|Select one or more files to Attach"));
    auto rows = s.rows("?ImageList");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "cert.PDF");
    EXPECT_EQ(rows[0][2], "PDF");
    EXPECT_EQ(rows[1][2], "Bitmap");
    d.answer("&No");
    s.drop({(in / "book.xlsx").string()});
    EXPECT_TRUE(shownText(d, "message|Attach?|Would you like to attach this file|to Vendor 2?"));
    EXPECT_EQ(s.rows("?ImageList").size(), 2u) << "No attaches nothing";
    d.answer("&Yes");
    s.drop({(in / "book.xlsx").string(), (in / "notes.txt").string()});
    EXPECT_TRUE(shownText(d, "message|Attach?|Would you like to attach these files|to Vendor 2?"));
    rows = s.rows("?ImageList");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2][2], "XL");
    EXPECT_EQ(rows[3][2], "TXT");
    // removing one asks first: No keeps the record and its stored copy, Yes removes both
    auto storedCopy = [&] {
      for (const auto& i : all<ImagesRecord>("Images"))
        if (i.Caption.str() == "notes.txt") return companyFilePath(i.FileName.str());
      return std::string();
    };
    const std::string copy = storedCopy();
    ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
    s.select("?ImageList", 4);
    d.answer("&No");
    s.press("?DeleteImage");
    EXPECT_TRUE(shownText(d, "message|Confirm Delete|Are you sure you want to delete the highlighted attachment?"));
    EXPECT_EQ(s.rows("?ImageList").size(), 4u) << "No keeps the attachment";
    EXPECT_EQ(storedCopy(), copy);
    EXPECT_TRUE(std::filesystem::exists(copy));
    s.select("?ImageList", 4);
    d.answer("&Yes");
    s.press("?DeleteImage");
    EXPECT_EQ(s.rows("?ImageList").size(), 3u);
    EXPECT_EQ(storedCopy(), "");
    EXPECT_FALSE(std::filesystem::exists(copy));
    s.press("?OK");
  });
  EXPECT_EQ(all<ImagesRecord>("Images").size(), 3u);
  EXPECT_EQ(storedVendor(2).Attachments, 1);
}

// "EFT Settings" opened to view shows the account read-only and OK saves nothing (so does the EFT
// button of a vendor form opened to view); a delete request is refused without opening the window.
TEST_F(VendorFormFrame, EftSettingsViewedOnlyAndNeverDeletedThere) {
  PRDDepRecord bank;
  bank.VendorID = 2;
  bank.BankName = "First Bank";
  bank.Routing = "111000025";
  bank.Account = "123456789";
  bank.Type = "C";
  ASSERT_EQ(saveVendorEft(bank, false, "ABC", 0, EftRead{}), EftSave::Saved);
  auto load = [] {
    PRDD.clear();
    PRDD.VendorID = 2;
    return db::Access<PRDDepRecord>(PRDD).TryFetch(PRDDepRecord::KeyVendorID) == db::Level::Benign;
  };
  ASSERT_TRUE(load());
  APV.VendorID = 2;
  GlobalRequest = ViewRecord;
  d.onOpen("EFT Settings", [&](ui::Screen& e) {
    for (const char* eq : {"?PRDD:BankName", "?PRDD:Routing", "?PRDD:Account"})
      EXPECT_TRUE(e.control(eq).isReadOnly()) << eq;
    EXPECT_TRUE(e.disabled("?PreNote"));
    EXPECT_EQ(e.control("?PreNote").value(), "0") << "a live account";
    e.press("?OK");
  });
  UpdatePRDDepVendor();
  EXPECT_EQ(GlobalResponse, RequestCancelled);
  ASSERT_TRUE(load());
  GlobalRequest = ViewRecord;
  d.onOpen("EFT Settings", [&](ui::Screen& e) { e.press("?Cancel"); });   // viewed: Cancel closes, nothing asked
  UpdatePRDDepVendor();
  EXPECT_EQ(GlobalResponse, RequestCancelled);
  auto deps = all<PRDDepRecord>("PRDDep");
  ASSERT_EQ(deps.size(), 1u);
  EXPECT_EQ(deps[0].Account, "123456789");
  EXPECT_FALSE(deps[0].Amount.isZero());

  // the vendor form opened to view shows the account the same way, and rebuilds no amounts paid
  open(2, ViewRecord, "Viewing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    EXPECT_TRUE(s.disabled("?Recalc"));
    d.onOpen("EFT Settings", [&](ui::Screen& e) {
      EXPECT_TRUE(e.control("?PRDD:Account").isReadOnly());
      e.press("?OK");
    });
    s.press("?EFT");
    s.press("?Cancel");
  });
  open(1, ViewRecord, "Viewing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    EXPECT_TRUE(s.disabled("?EFT")) << "no bank account to show";
    s.press("?Cancel");
  });
  EXPECT_EQ(all<PRDDepRecord>("PRDDep").size(), 1u);

  // a user who may not change vendors is refused a change there, the window not opened; he may view it
  {
    UserFileRecord u;
    u.UserID = "NOV";
    u.ChangeVendors = 0;
    u.TabRights = "1111111111";
    put("UserFile", u);
  }
  UserID = "NOV";
  for (const int req : {int(InsertRecord), int(ChangeRecord)}) {
    ASSERT_TRUE(load());
    GlobalRequest = req;
    UpdatePRDDepVendor();
    EXPECT_EQ(GlobalResponse, RequestCancelled) << req;
  }
  ASSERT_TRUE(load());
  GlobalRequest = ViewRecord;
  d.onOpen("EFT Settings", [&](ui::Screen& e) { e.press("?Cancel"); });
  UpdatePRDDepVendor();
  UserID = "ABC";
  const std::vector<std::string> opened = d.opened();
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "EFT Settings"), 4) << "opened to view only";
  EXPECT_EQ(all<PRDDepRecord>("PRDDep").size(), 1u);

  ASSERT_TRUE(load());
  GlobalRequest = DeleteRecord;
  d.answer(ui::ButtonOk);
  UpdatePRDDepVendor();
  EXPECT_TRUE(shownText(d, "|EFT Settings|Deleting this record is not allowed."));
  EXPECT_EQ(GlobalResponse, RequestCancelled);
  EXPECT_EQ(all<PRDDepRecord>("PRDDep").size(), 1u);
}

// The co-payee: a number on file shows its vendor's name; one that is not opens "Select a Vendor",
// whose choice replaces it (a cancelled choice keeps the field as typed, the focus back on it); the
// lookup button opens the same list. Opened only to view, the form opens no lookup.
TEST_F(VendorFormFrame, CoPayeeIsAVendorNamedBesideItsNumber) {
  put("APVendor", vendor(7, "Cobalt Supply"));
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    s.type("?APV:CoPayeeVendorID", "1");
    EXPECT_EQ(s.text("?CoPayeeName"), "Northwest Regional Lumber and Supply Com") << "40 characters of the name";
    d.onOpen("Select a Vendor", [](ui::Screen& l) { l.close(); });
    s.type("?APV:CoPayeeVendorID", "99");
    EXPECT_EQ(s.text("?APV:CoPayeeVendorID"), "99") << "kept as typed";
    d.onOpen("Select a Vendor", [](ui::Screen& l) {
      const auto rows = l.rows("?Browse:1");
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r][1] == "Cobalt Supply") l.select("?Browse:1", int(r) + 1);
      l.press("?Select:2");
    });
    s.type("?APV:CoPayeeVendorID", "98");
    EXPECT_EQ(s.text("?CoPayeeName"), "Cobalt Supply");
    d.onOpen("Select a Vendor", [](ui::Screen& l) { l.select("?Browse:1", 1).press("?Select:2"); });
    s.press("?CallLookup:3");
    EXPECT_EQ(s.text("?CoPayeeName"), "Baker Bros") << "the first vendor by name";
    s.press("?OK");
  });
  EXPECT_EQ(storedVendor(2).CoPayeeVendorID, 2u);

  open(2, ViewRecord, "Viewing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    EXPECT_EQ(s.text("?CoPayeeName"), "Baker Bros");
    s.press("?CallLookup:3");   // no list opens (the driver would fail on an unexpected window)
    s.press("?Cancel");
  });
}

// F2 in an account entry, the co-payee entry and the invoice list's job limit presses the entry's
// lookup button: the list the button opens opens.
TEST_F(VendorFormFrame, F2PressesTheLookupButtonBesideTheEntry) {
  struct Case {
    int tab;
    const char* entry;
    const char* button;
  };
  const Case cases[] = {{2, "?APV:DefaultAccount", "?CallLookup:5"}, {2, "?APV:DefaultCreditCard", "?CallLookup:4"},
                        {2, "?APV:APAccount", "?CallLookupAPAccount"}, {2, "?APV:SPAccount", "?CallLookupSPAccount"},
                        {2, "?APV:CoPayeeVendorID", "?CallLookup:3"},   {6, "?InvoiceJobLimit", "?CallLookup:2"}};
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.entry);
      s.choose("?CurrentTab", c.tab);
      std::string byKey, byButton;
      d.onNext([&](ui::Screen& l) { byKey = l.title(); l.close(); });
      s.key(c.entry, ui::F2Key);
      if (d.pendingHandlers() != 0) {
        ADD_FAILURE() << "F2 opened nothing";
        return;
      }
      d.onNext([&](ui::Screen& l) { byButton = l.title(); l.close(); });
      s.press(c.button);
      EXPECT_FALSE(byButton.empty());
      EXPECT_EQ(byKey, byButton);
    }
    s.press("?Cancel");
  });
}

// "&Preview 1099" opens the preview of the vendor's 1099 kind on the highlighted year.
TEST_F(VendorFormFrame, ThePreviewFollowsTheVendorsKindOf1099) {
  paidYear(2, 2025, "1200.00");
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    s.choose("?APV:Print1099", 4);  // 1099-NEC
    s.select("?List:6", 1);
    std::string title;
    d.onOpen("Previewing 1099", [&](ui::Screen& p) {
      title = p.title();
      p.close();
    });
    s.press("?Change:APHist");
    EXPECT_EQ(title.rfind("Previewing 1099-NEC", 0), 0u) << title;
    answers = {rt::Button::No};  // saved without a Federal ID
    s.press("?OK");
  });
  EXPECT_EQ(storedVendor(2).Print1099, 3);
}

// Without job cost the subcontract controls stay hidden and the legend takes one line; a new
// vendor is still a plain vendor ('V').
TEST_F(VendorFormFrame, WithoutJobCostTheSubcontractControlsStayHidden) {
  twk_test::setCompanyModes(false, false);   // the company keeps no jobs
  struct Restore {
    ~Restore() { twk_test::setCompanyModes(false, true); }
  } restore;
  open(0, InsertRecord, "Adding a Vendor", [&](ui::Screen& s) {
    for (const char* eq : {"?APV:RetentionRate", "?APV:PrintLienWaiver", "?APV:Type", "?InvoiceType", "?InvoiceJobLimit",
                           "?CallLookup:2", "?SPAccountRow", "?PrintLienWaiver",
                           "?APV:ExpirationsOnSubStub"})
      EXPECT_TRUE(s.hidden(eq)) << eq;
    EXPECT_FALSE(s.hidden("?APV:ExpirationsOnStub"));
    EXPECT_EQ(s.text("?FlagsLegend"),
              "* Flags Legend:  Invoice Type ('T'rade)     Pay Status ('O'pen  'R'eady to Pay  'P'aid)");
    if (const char* shots = std::getenv("TWK_SHOTS")) {
      s.choose("?CurrentTab", 2);
      s.save(std::string(shots) + "/generic-misc.png");
      s.choose("?CurrentTab", 6);
      s.save(std::string(shots) + "/generic-invoices.png");
    }
    s.type("?APV:VendorName", "Plain Supply").press("?OK");
    s.press("?Cancel");
  });
  bool plain = false;
  for (const auto& v : all<APVendorRecord>("APVendor")) plain = plain || (v.VendorName.str() == "Plain Supply" && v.Type.str() == "V");
  EXPECT_TRUE(plain);
}

// The purchase-order search's calendar searches with the date as it stands, then keeps the picked
// date for the next Search; "Search" finds the order issued that day.
TEST_F(VendorFormFrame, ThePurchaseOrderCalendarKeepsItsDateForTheNextSearch) {
  savedPO(2, "PO-100", 80001);
  savedPO(2, "PO-200", 80002);
  open(2, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 7);
    s.choose("?LOC:POSearchType", "Issue Date");
    EXPECT_FALSE(s.hidden("?LOC:POSearchDate"));
    EXPECT_TRUE(s.hidden("?LOC:POSearchString"));
    const std::size_t before = d.shown().size();
    d.answer(ui::ButtonOk).answerDate(80001);
    s.press("?PopCalendar:POSearchDate");
    ASSERT_GE(d.shown().size(), before + 2);
    EXPECT_EQ(d.shown()[before], "message|Search Unsuccessful|No purchase orders found within selected search criteria.")
        << "searched with the empty date first";
    EXPECT_EQ(d.shown()[before + 1].rfind("calendar|", 0), 0u);
    const std::size_t after = d.shown().size();
    s.press("?POSearchButton");
    EXPECT_EQ(d.shown().size(), after) << "found, nothing to say";
    EXPECT_EQ(s.cell("?POList", s.browse("?POList").selected(), 2), "PO-100");
    s.press("?Cancel");
  });
}

// "Send List Contents To..." of the invoice and notes lists heads its pages with the vendor.
TEST_F(VendorFormFrame, SentListsNameTheVendor) {
  booksInPlaceOfSettings();
  {  // invoice NW-4 entered and posted
    twk_test::CompanyBuilder built;
    auto e = built.entryOf(1, {twk_test::CompanyBuilder::line(10000)});
    e.inv.InvoiceNo = "NW-4";
    built.store(e);
    const PostingResult r = built.postBatch();
    ASSERT_TRUE(r.posted) << r.problem;
  }
  UserID = "ABC";
  NotesRecord n;
  n.RecordID = 5;
  n.VendorID = 1;
  n.Heading = "Call back";
  put("Notes", n);
  const std::string invoices = (dir_ / "invoices.pdf").string(), notes = (dir_ / "notes.pdf").string();
  open(1, ChangeRecord, "Changing a Vendor", [&](ui::Screen& s) {
    s.choose("?CurrentTab", 6);
    d.answer("P&DF File").answerFile(invoices);
    s.press("?SendTo");
    s.choose("?CurrentTab", 10);
    d.answer("P&DF File").answerFile(notes);
    s.press("?SendTo:2");
    s.press("?Cancel");
  });
  const std::string a = twk_test::pdfText(invoices), b = twk_test::pdfText(notes);
  if (a.empty()) GTEST_SKIP() << "pdftotext not available";
  EXPECT_NE(a.find("Invoices for Vendor (1) Northwest Regional Lumber and Supply Company"), std::string::npos) << a;
  EXPECT_NE(a.find("NW-4"), std::string::npos);
  EXPECT_NE(b.find("Notes for Vendor (1) Northwest Regional Lumber and Supply Company"), std::string::npos) << b;
  EXPECT_NE(b.find("Call back"), std::string::npos);
}

// The hold reason's letter case comes from the setup file: capitalised when the key is missing, as
// typed when it is empty, upper case for "UPR".
TEST_F(VendorFormFrame, TheHoldReasonTakesItsCaseFromTheSetupFile) {
  struct Case {
    const char* value;  // nullptr: no key
    bool capitalised, upper;
  };
  const Case cases[] = {{nullptr, true, false}, {"", false, false}, {"UPR", false, true}, {"CAP", true, false}};
  const std::string setup = rt::iniPath("\\TKSetup.ini", dir_).string();
  for (const Case& c : cases) {
    std::filesystem::remove(setup);
    if (c.value) rt::putIni(setup, "Kelvro Tarnwick", "API:HoldReason Case", c.value);
    HoldConfirmed() = "0";
    HoldReason() = "";
    d.onOpen("Placing a Payment Hold", [&](ui::Screen& s) {
      EXPECT_EQ(s.control("?HoldReason").isCapitalised(), c.capitalised) << (c.value ? c.value : "no key");
      EXPECT_EQ(s.control("?HoldReason").isUpper(), c.upper) << (c.value ? c.value : "no key");
      s.press("?Cancel");
    });
    HoldPayment();
    EXPECT_EQ(HoldConfirmed(), "0");
  }
}

// ---- figures recalculated from the vendor's posted invoices ----------------------------------------

class VendorFormFigures : public vendors_test::Company {
 protected:
  void SetUp() override {
    ASSERT_TRUE(offscreen);
    Company::SetUp();
    books();
    ui::Form::clearHistory();
    IniPath = folder().string();
    DataPath = folder().string();
    GENERIC = 0;
    ASSERT_TRUE(built.saveVendor(5, [](APVendorRecord& v) { v.VendorName = "Delta Concrete"; }));
    built.enterAndPost(5, {40000});
    built.enterAndPost(5, {12550});
  }
  void TearDown() override {
    for (auto& f : d.failures()) ADD_FAILURE() << f;
    Company::TearDown();
  }
  void changeVendor5(const std::function<void(ui::Screen&)>& drive) {
    APV.VendorID = 5;
    ASSERT_EQ(Access_APVendor.Fetch(APVendorRecord::KeyVendorID), db::Level::Benign);
    GlobalRequest = ChangeRecord;
    d.onOpen("Changing a Vendor", drive);
    UpdateAPVendor();
  }
  twk_test::CompanyBuilder built;
  ui::Driver d;
};

// "Recalculate Current Balance" asks first; Yes shows the open amount on the screen, and the file
// keeps its old balance until OK.
TEST_F(VendorFormFigures, TheCurrentBalanceIsRecalculatedOnTheScreenUntilOk) {
  change<APVendorRecord>("APVendor", [](const APVendorRecord& v) { return v.VendorID == 5; },
                         [](APVendorRecord& v) { v.CurrentBalance = *rt::Decimal::parse("1.00"); });
  changeVendor5([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    d.answer("&No");
    s.press("?CalcBalance");
    EXPECT_TRUE(shownText(d, "message|Confirm Recalculation|This process will recalculate the current balance for|"
                             "this vendor. |Do you wish to proceed?"));
    EXPECT_EQ(trimmed(s.text("?APV:CurrentBalance")), "1.00");
    d.answer("&Yes");
    s.press("?CalcBalance");
    EXPECT_EQ(trimmed(s.text("?APV:CurrentBalance")), "525.50");
    EXPECT_EQ(storedVendor(5).CurrentBalance.value(), *rt::Decimal::parse("1.00")) << "not saved yet";
    s.press("?OK");
  });
  EXPECT_EQ(storedVendor(5).CurrentBalance.value(), *rt::Decimal::parse("525.50"));
}

// "Recalculate Amount Paid" asks with Proceed and Cancel; Cancel changes nothing, Proceed rebuilds
// the years from the posted payments (none here: a year entered by hand goes) and says so.
TEST_F(VendorFormFigures, TheAmountsPaidAreRebuiltWhenTheUserProceeds) {
  paidYear(5, 2021, "300.00");
  changeVendor5([&](ui::Screen& s) {
    s.choose("?CurrentTab", 2);
    EXPECT_EQ(s.rows("?List:6").size(), 1u);
    d.answer("&Cancel");
    s.press("?Recalc");
    EXPECT_TRUE(shownText(d, "message|Recalculate Balances?|This program will recalculate Year to Date Paid |"
                             "balances for the current year and each prior year |for the current vendor record."));
    EXPECT_EQ(s.rows("?List:6").size(), 1u);
    // another station (a process of its own) holds the company's file longer than the rebuild waits (a
    // property of the company file: on the server the other station's unit holds rows, not the file)
    if (!db::Database::current()->isServer()) {
      twk_test::FileHeldElsewhere other((folder() / "company.db").string());
      ASSERT_TRUE(other.held());
      d.answer("&Proceed");
      d.answer(ui::ButtonOk);
      s.press("?Recalc");
      EXPECT_TRUE(other.release()) << "the other station";
      EXPECT_TRUE(shownText(d, "message|Recalculate Balances?|The amounts paid could not be recalculated; nothing was changed."));
      EXPECT_FALSE(shownText(d, "message|Process Complete|Figures have been recalculated."));
      EXPECT_EQ(s.rows("?List:6").size(), 1u) << "nothing changed";
    }
    {  // the right taken from the user while the form is open: refused where it writes, and said once
      change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                             [](UserFileRecord& u) { u.ChangeVendors = 0; });
      const std::size_t before = d.shown().size();
      d.answer("&Proceed");
      s.press("?Recalc");   // "Access Denied" is said by the rebuild's own check
      ASSERT_EQ(d.shown().size(), before + 1) << "the question, and no outcome after the refusal";
      EXPECT_EQ(s.rows("?List:6").size(), 1u) << "nothing changed";
      change<UserFileRecord>("UserFile", [](const UserFileRecord& u) { return u.UserID.str() == "ANN"; },
                             [](UserFileRecord& u) { u.ChangeVendors = 1; });
    }
    d.answer("&Proceed");
    d.answer(ui::ButtonOk);
    s.press("?Recalc");
    EXPECT_TRUE(shownText(d, "message|Process Complete|Figures have been recalculated."));
    EXPECT_TRUE(s.rows("?List:6").empty());
    s.press("?Cancel");
  });
  EXPECT_TRUE(all<APHistRecord>("APHist").empty()) << "written at once, kept after Cancel";
}

}  // namespace
