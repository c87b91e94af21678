#include <gtest/gtest.h>

#include "twkap/frame/window_furniture.h"

namespace twkap {
namespace {

TEST(WindowFurniture, LooksUpWindowsByProcedureName) {
  const WindowFurniture* v = FurnitureFor("updateapvendor");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->procedure, "UpdateAPVendor");
  EXPECT_EQ(v->helpTopic, "html/AP_Vendors.htm#ap_insert_or_change_a_vendor_entry_screen");
  EXPECT_TRUE(v->commitOnOk);
  EXPECT_EQ(v->historyKey, HistoryKey::Grave);
  EXPECT_EQ(v->emptyCase, CaseRule::Entry);
  EXPECT_EQ(v->maxWidth, -1);
  EXPECT_TRUE(v->resizer && v->enterNavigation && v->editMenu && v->dateEntries);
  EXPECT_EQ(FurnitureFor("NoSuchWindow"), nullptr);
  // the suite's window globals are settings, not windows
  for (const char* global : {"StartX", "StartY", "OpenMax", "MaxHeight", "PreserveWindowLocations"})
    EXPECT_EQ(FurnitureFor(global), nullptr) << global;
}

TEST(WindowFurniture, PerWindowValues) {
  const auto* remit = FurnitureFor("UpdateRemitTo");
  EXPECT_EQ(remit->helpTopic, "html/AP_Vendors.htm#remit_to_address");
  EXPECT_EQ(remit->emptyCase, CaseRule::Cap);
  EXPECT_FALSE(remit->savesPosition);
  const auto* deact = FurnitureFor("DeactivateVendors");
  EXPECT_FALSE(deact->fontOverride);
  EXPECT_TRUE(deact->fullHeight && deact->savesPosition && deact->placedAtStart);
  EXPECT_EQ(deact->helpTopic, "html/AP_Vendors.htm#deactivate_vendors");
  const auto* hist = FurnitureFor("UpdateAPHist");
  EXPECT_TRUE(hist->alwaysRestores);
  EXPECT_FALSE(hist->placedAtStart);
  EXPECT_EQ(FurnitureFor("BrowseAPBatch")->maxWidth, 2000);
  EXPECT_FALSE(FurnitureFor("RecalcYTD")->hasNavigator);
  EXPECT_EQ(FurnitureFor("BrowseAPVendor")->rememberedEntries,
            (std::vector<std::string_view>{"?VendorLocator"}));
}

TEST(WindowFurniture, NeverRemembersBankOrTaxNumbers) {
  for (const auto& w : AllWindowFurniture())
    for (auto name : w.rememberedEntries)
      for (auto secret : {"?PRDD:Account", "?PRDD:Routing", "?APV:FederalID", "?TransmitterCode"})
        EXPECT_NE(name, secret) << w.procedure;
  EXPECT_EQ(FurnitureFor("UpdatePRDDepVendor")->rememberedEntries,
            (std::vector<std::string_view>{"?PRDD:BankName"}));
}

}  // namespace
}  // namespace twkap
