// The paper 1099-NEC's field positions, read from its page file.
#include <gtest/gtest.h>

#include "twkap/form1099/page_file.h"

namespace {

using twkap::form1099::PageItem;
using twkap::form1099::pageFile;

TEST(PageFile, NecFieldsSitOnTheBoxesOfTheForm) {
  struct Want {
    const char* band;
    const char* name;
    int x, y;
    const char* picture;
  };
  const Want fields[] = {
      {"DetailBand", "SYS:CompanyName", 865, 354, "s40"},   {"DetailBand", "PayerOne", 865, 521, "s50"},
      {"DetailBand", "SYS:Phone", 865, 1021, "s14"},        {"DetailBand", "SYS:FedTaxID", 865, 1875, "s12"},
      {"DetailBand", "APV:FederalID", 2521, 1875, "s15"},   {"DetailBand", "APH:Box1", 5302, 1177, "n19.2b"},
      {"DetailBand", "APV:VendorName", 865, 2208, "s50"},   {"DetailBand", "VendorDBA", 865, 2385, "s50"},
      {"DetailBand", "APV:Address", 865, 2698, "s50"},      {"DetailBand", "APV:Address2", 865, 2865, "s50"},
      {"DetailBand", "RecipientThree", 865, 3198, "s50"},   {"DetailBand", "APH:Box4", 5302, 2896, "n19.2b"},
      {"DetailBand", "APH:Box16a", 3990, 4208, "n19.2b"},   {"DetailBand", "APH:Box17b", 5417, 4375, "s20"},
      {"DetailBand", "APH:Box18b", 6740, 4375, "n19.2b"},   {"DetailBand", "APV:CustomerAccount", 865, 4333, "s30"},
      {"PreformattedDetail", "APH:Year", 3052, 781, "n4"},  {"PreformattedDetail", "APH:Year:2", 7115, 781, "n4"},
      {"PreformattedDetail", "APH:Box1", 417, 3198, "n-19.2"}, {"PreformattedDetail", "APH:Box4:2", 5750, 3198, "n-19.2"},
      {"PreformattedDetail", "APV:FederalID", 2417, 2167, "s15"}, {"PreformattedDetail", "RecipientTwo:2", 4677, 2729, "s80"},
      {"Instructions", "LOC:Instructions1", 490, 625, "s3000"}, {"Instructions", "LOC:Instructions2", 4510, 625, "s3000"},
  };
  const auto& page = pageFile("1099nec");
  const struct { const char* band; int height; } bands[] = {{"DetailBand", 4560}, {"Space", 94}, {"PreformattedDetail", 4510}, {"Instructions", 5583}};
  for (const auto& b : bands) {
    ASSERT_NE(page.band(b.band), nullptr) << b.band;
    EXPECT_EQ(page.band(b.band)->height, b.height) << b.band;
  }
  for (const Want& w : fields) {
    SCOPED_TRACE(std::string(w.band) + " " + w.name);
    const PageItem* i = page.band(w.band)->item(w.name);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->kind, PageItem::Field);
    EXPECT_EQ(i->x, w.x);
    EXPECT_EQ(i->y, w.y);
    EXPECT_EQ(i->picture, w.picture);
  }
  // the 1099-NEC numbers its state boxes 5, 6 and 7
  const auto* blank = page.band("PreformattedDetail");
  EXPECT_EQ(blank->item("Box5Caption")->caption, "5 State tax withheld");
  EXPECT_EQ(blank->item("Box7Caption:2")->caption, "7 State income");
  EXPECT_THROW(pageFile("no such form"), std::invalid_argument);
}

}  // namespace
