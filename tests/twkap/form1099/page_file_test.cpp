// The paper 1099-NEC's field positions, read from its page file.
#include <gtest/gtest.h>

#include "twkap/form1099/page_file.h"

namespace {

using twkap::form1099::PageItem;
using twkap::form1099::pageFile;

// Compares a hand-kept table with what pageFile returns for one page. Band heights come first,
// then each listed field by band and name, then two captions and the lookup of an unknown page.
TEST(PageFile, NecFieldsSitOnTheBoxesOfTheForm) {
  struct Want {
    const char* band;
    const char* name;
    int x, y;
    // Compared whole with the item's own picture, so a changed width, sign or suffix fails the row
    // even if the field hasn't moved.
    const char* picture;
  };
  // A name is only meaningful within its band: APH:Box1 is at 5302,1177 in DetailBand and at
  // 417,3198 in PreformattedDetail, with a different picture. A name ending in :2 is an item of
  // its own; APH:Year and APH:Year:2 share y 781 but sit at x 3052 and 7115.
  const Want fields[] = {
      {"DetailBand", "SYS:CompanyName", 865, 354, "s40"},   {"DetailBand", "PayerOne", 865, 521, "s50"},
      {"DetailBand", "SYS:Phone", 865, 1021, "s14"},        {"DetailBand", "SYS:FedTaxID", 865, 1875, "s12"},
      {"DetailBand", "APV:FederalID", 2521, 1875, "s15"},   {"DetailBand", "APH:Box1", 5302, 1177, "n19.2b"},
      {"DetailBand", "APV:VendorName", 865, 2208, "s50"},   {"DetailBand", "VendorDBA", 865, 2385, "s50"},
      {"DetailBand", "APV:Address", 865, 2698, "s50"},      {"DetailBand", "APV:Address2", 865, 2865, "s50"},
      {"DetailBand", "RecipientThree", 865, 3198, "s50"},   {"DetailBand", "APH:Box4", 5302, 2896, "n19.2b"},
      {"DetailBand", "APH:Box16a", 3990, 4208, "n19.2b"},   {"DetailBand", "APH:Box17b", 5417, 4375, "s20"},
      {"DetailBand", "APH:Box18b", 6740, 4375, "n19.2b"},   {"DetailBand", "APV:CustomerAccount", 865, 4333, "s30"},
      {"PreformattedDetail", "APH:Year", 3052, 781, "n_4"},  {"PreformattedDetail", "APH:Year:2", 7115, 781, "n_4"},
      {"PreformattedDetail", "APH:Box1", 417, 3198, "n-19.2"}, {"PreformattedDetail", "APH:Box4:2", 5750, 3198, "n-19.2"},
      {"PreformattedDetail", "APV:FederalID", 2417, 2167, "s15"}, {"PreformattedDetail", "RecipientTwo:2", 4677, 2729, "s80"},
      {"Instructions", "LOC:Instructions1", 490, 625, "s3000"}, {"Instructions", "LOC:Instructions2", 4510, 625, "s3000"},
  };
  const auto& page = pageFile("1099nec");
  // Every band named in the fields table must also be listed here, because the field loop
  // dereferences page.band() without a check of its own.
  const struct { const char* band; int height; } bands[] = {{"DetailBand", 4560}, {"Space", 94}, {"PreformattedDetail", 4510}, {"Instructions", 5583}};
  for (const auto& b : bands) {
    // A fatal assertion returns from the test, so a missing band ends it here, before the field
    // loop can follow a null pointer.
    ASSERT_NE(page.band(b.band), nullptr) << b.band;
    EXPECT_EQ(page.band(b.band)->height, b.height) << b.band;
  }
  for (const Want& w : fields) {
    SCOPED_TRACE(std::string(w.band) + " " + w.name);
    const PageItem* i = page.band(w.band)->item(w.name);
    ASSERT_NE(i, nullptr);
    // item() finds captions as well as fields, as the Box5Caption lookup below shows, so finding
    // the name doesn't prove that it is a field.
    EXPECT_EQ(i->kind, PageItem::Field);
    EXPECT_EQ(i->x, w.x);
    EXPECT_EQ(i->y, w.y);
    EXPECT_EQ(i->picture, w.picture);
  }
  // the 1099-NEC numbers its state boxes 5, 6 and 7
  const auto* blank = page.band("PreformattedDetail");
  EXPECT_EQ(blank->item("Box5Caption")->caption, "5 State tax withheld");
  EXPECT_EQ(blank->item("Box7Caption:2")->caption, "7 State income");
  // An unknown page name has to throw; an empty page returned instead would fail here.
  EXPECT_THROW(pageFile("no such form"), std::invalid_argument);
}

// The other layouts: a few fields of each, where the form prints them.
TEST(PageFile, EveryLayoutPlacesItsBoxes) {
  struct Want {
    const char* page;
    const char* band;
    const char* name;
    int x, y;
  };
  // Each row names its page too, since layouts differ under similar names: box 7 is LOC:Box7 at
  // 4812,2354 on 1099misc2020 but APH:Box7 at 3437,2531 on 1099misc.
  const Want fields[] = {
      {"1099misc2020", "DetailBand", "APH:Box1", 3927, 354},   {"1099misc2020", "DetailBand", "LOC:Box7", 4812, 2354},
      {"1099misc2020", "DetailBand", "APH:Box10", 5302, 2896}, {"1099misc2020", "DetailBand", "APH:Box14", 5302, 3875},
      {"1099misc2020", "DetailBand", "APV:CustomerAccount", 865, 3875},
      {"1099misc2020", "PreformattedDetail", "LOC:Box7", 1354, 3844}, {"1099misc2020", "PreformattedDetail", "APH:Box10:2", 4480, 4198},
      {"1099misc2020", "PreformattedDetail", "APH:Box11:2", 5751, 4198}, {"1099misc2020", "DetailBand", "APH:Box11", 3927, 3365},
      {"1099misc", "DetailBand", "APH:Box7", 3437, 2531},      {"1099misc", "DetailBand", "APH:Box14", 4812, 3875},
      {"1099misc", "PreformattedDetail", "APH:Box13", 417, 4531},
      {"1099int", "DetailBand", "APH:Box1", 3437, 875},        {"1099int", "DetailBand", "APH:Box7String", 5292, 3229},
      {"1099int", "PreformattedDetail", "APH:Box11", 5396, 4312}, {"1099int", "PreformattedDetail", "APV:CustomerAccount", 1094, 4729},
      {"1096", "DetailBand", "SYS:CompanyName", 437, 948},      {"1096", "DetailBand", "Count1099", 3229, 2958},
      {"1096", "DetailBand", "Total1099", 6240, 2958},          {"1096", "DetailBand", "IntPrinted", 6479, 3781},
      {"1096", "DetailBand", "MiscPrinted", 729, 4469},         {"1096", "DetailBand", "NecPrinted", 1177, 4469},
  };
  for (const Want& w : fields) {
    SCOPED_TRACE(std::string(w.page) + " " + w.name);
    // The band pointer is used after this statement ends, so the page behind it must outlive the
    // pageFile call.
    const auto* band = pageFile(w.page).band(w.band);
    ASSERT_NE(band, nullptr);
    const PageItem* i = band->item(w.name);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->x, w.x);
    EXPECT_EQ(i->y, w.y);
    EXPECT_EQ(i->height, 170) << "a field or a text is one line of type high";
  }
  // the blank-paper forms' rules: the first line that starts at a place, with its length across and down
  struct Rule {
    const char* page;
    int x, y, width, height;
  };
  // A zero height means a rule running across, a zero width one running down. The first two meet
  // at a corner: 302 + 3802 = 4104, the x where the second starts.
  const Rule rules[] = {{"1099nec", 302, 250, 3802, 0}, {"1099nec", 4104, 250, 0, 3604}, {"1099int", 500, 250, 6900, 0}};
  for (const Rule& r : rules) {
    SCOPED_TRACE(std::string(r.page) + " " + std::to_string(r.x) + "," + std::to_string(r.y));
    const auto* band = pageFile(r.page).band("PreformattedDetail");
    ASSERT_NE(band, nullptr);
    const PageItem* found = nullptr;
    // Lines have no name to look up, so the items are scanned in order. The !found test keeps the
    // first match; without it a later line from the same point would replace it and its length
    // would be compared instead.
    for (const auto& i : band->items)
      if (!found && i.kind == PageItem::Line && i.x == r.x && i.y == r.y) found = &i;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->width, r.width);
    EXPECT_EQ(found->height, r.height);
  }
}

}  // namespace
