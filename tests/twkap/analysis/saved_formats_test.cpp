// The saved aging formats: two users and the owner's lock in the code that writes, duplicates with
// their picked lists, deletes that leave nothing behind, favourites, and picked lists written only
// with their format.
#include <functional>

#include "fixture.h"
#include "twkap/analysis/format_rules.h"
#include "twkap/check_register/register_rules.h"

namespace analysis_test {
namespace {

class SavedFormats : public AgingCompany {
 protected:
  static APLimitsRecord stored(uint32_t id) {
    db::Buffer<APLimitsRecord> b("APLimits");
    db::Access<APLimitsRecord> a(b);
    b.LimitID = id;
    EXPECT_EQ(a.TryFetch(APLimitsRecord::KeyLimitID), db::Level::Benign) << id;
    return b.rec();
  }
  static bool onFile(uint32_t id) {
    db::Buffer<APLimitsRecord> b("APLimits");
    db::Access<APLimitsRecord> a(b);
    b.LimitID = id;
    return a.TryFetch(APLimitsRecord::KeyLimitID) == db::Level::Benign;
  }
  static an::FormatLists someLists() {
    an::FormatLists l;
    l.vendors = {1, 3, 2};
    l.jobs = {"j1", "O'BRIEN"};
    l.accounts = {"2000"};
    l.vendorTests = {"1=North*"};
    return l;
  }
};

TEST_F(SavedFormats, ANewFormatHasItsDefaultsAndItsListsAreWrittenWithIt) {
  APLimitsRecord f;
  an::primeAgingFormat(f);
  f.ReportTitle = "Monday";
  EXPECT_EQ(rt::clip(f.Report.str()), "Posted Invoice Analysis");
  EXPECT_EQ(rt::clip(f.UserID.str()), "ANN");
  EXPECT_EQ(f.PayStatusOpen + f.PayStatusReady + f.PayStatusPaid, 2);
  for (auto [field, want] : {std::pair{f.InvoiceType.str(), "B"}, {f.DateLimitType.str(), "I"}, {f.ReportFormat.str(), "St"},
                             {f.InvoicePrintOrder.str(), "P"}, {f.JobNonJob.str(), "B"}, {f.CostCodeTo.str(), "A"},
                             {f.LabelFormat.str(), "User"}, {f.PrintOrder.str(), "B"}, {f.Orientation.str(), "P"}})
    EXPECT_EQ(rt::clip(field), want);
  EXPECT_EQ(f.BarColor, 14155735);
  std::string error;
  const an::FormatLists lists = someLists();
  ASSERT_TRUE(an::saveAgingFormat(f, &lists, error)) << error;
  ASSERT_NE(f.LimitID, 0u);
  an::FormatLists back = an::readFormatLists(f.LimitID);
  std::sort(back.vendors.begin(), back.vendors.end());
  EXPECT_EQ(back.vendors, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(back.accounts, std::vector<std::string>{"2000"});
  EXPECT_EQ(back.vendorTests, std::vector<std::string>{"1=North*"});
  // picked jobs are kept in capitals, so that the selection finds them whatever was typed
  std::sort(back.jobs.begin(), back.jobs.end());
  EXPECT_EQ(back.jobs, (std::vector<std::string>{"J1", "O'BRIEN"}));
  // the selection reads the same lists, a quote being a character like any other
  const an::PickedLists p = an::readPicked(f.LimitID);
  EXPECT_TRUE(p.jobs.count("O'BRIEN"));

  // Load Defaults empties the lists in the form only: the stored rows stay until the format is saved
  APLimitsRecord edited = stored(f.LimitID);
  an::loadAgingDefaults(edited);
  EXPECT_EQ(rt::clip(edited.ReportTitle.str()), "Monday");
  EXPECT_EQ(edited.LimitID, f.LimitID);
  EXPECT_EQ(an::readFormatLists(f.LimitID).vendors.size(), 3u);
  const an::FormatLists none;
  ASSERT_TRUE(an::saveAgingFormat(edited, &none, error)) << error;
  EXPECT_TRUE(an::readFormatLists(f.LimitID) == none);
}

// Opening a format puts right only the values its form cannot show; every value it can show stays.
TEST_F(SavedFormats, OpeningAFormatFixesOnlyWhatItsFormCannotShow) {
  struct Case {
    const char* what;
    std::function<void(APLimitsRecord&)> set;
    std::function<std::string(const APLimitsRecord&)> get;
    const char* want;
  };
  const auto jobs = [](const APLimitsRecord& f) { return rt::clip(f.JobNonJob.str()); };
  const auto order = [](const APLimitsRecord& f) { return rt::clip(f.CostCodeTo.str()); };
  const auto type = [](const APLimitsRecord& f) { return rt::clip(f.PrintOrder.str()); };
  const auto page = [](const APLimitsRecord& f) { return rt::clip(f.Orientation.str()); };
  const auto bars = [](const APLimitsRecord& f) { return std::to_string(f.BarColor); };
  const auto owner = [](const APLimitsRecord& f) { return rt::clip(f.UserID.str()); };
  const Case cases[] = {
      {"job invoices only", [](APLimitsRecord& f) { f.JobNonJob = "J"; }, jobs, "J"},
      {"non-job invoices only", [](APLimitsRecord& f) { f.JobNonJob = "N"; }, jobs, "N"},
      {"an unknown job choice", [](APLimitsRecord& f) { f.JobNonJob = "X"; }, jobs, "B"},
      {"vendors by number", [](APLimitsRecord& f) { f.CostCodeTo = "N"; }, order, "N"},
      {"no vendor order", [](APLimitsRecord& f) { f.CostCodeTo = ""; }, order, "A"},
      {"subcontractors only", [](APLimitsRecord& f) { f.PrintOrder = "S"; }, type, "S"},
      {"no vendor type", [](APLimitsRecord& f) { f.PrintOrder = ""; }, type, "B"},
      {"landscape", [](APLimitsRecord& f) { f.Orientation = "L"; }, page, "L"},
      {"no orientation", [](APLimitsRecord& f) { f.Orientation = ""; }, page, "P"},
      {"a bar colour of its own", [](APLimitsRecord& f) { f.BarColor = 255; }, bars, "255"},
      {"no bar colour", [](APLimitsRecord& f) { f.BarColor = 0; }, bars, "14155735"},
      {"another owner", [](APLimitsRecord& f) { f.UserID = "BOB"; }, owner, "BOB"},
      {"no owner", [](APLimitsRecord& f) { f.UserID = ""; }, owner, "ANN"},
  };
  for (const Case& c : cases) {
    APLimitsRecord f;
    an::primeAgingFormat(f);
    c.set(f);
    an::fixAgingFormat(f);
    EXPECT_EQ(c.get(f), c.want) << c.what;
  }
}

TEST_F(SavedFormats, TheOwnersLockHoldsInTheWriterForTwoUsers) {
  APLimitsRecord f;
  an::primeAgingFormat(f);
  f.ReportTitle = "Ann's locked";
  f.Locked = 1;
  std::string error;
  ASSERT_TRUE(an::saveAgingFormat(f, nullptr, error)) << error;
  const uint32_t id = f.LimitID;
  ASSERT_TRUE(an::addFavourite(f, an::kAgingCaption, error) == an::Favourite::Added);

  // Bob may look, copy, print and favour it, but neither change nor delete it
  UserID = "BOB";
  EXPECT_TRUE(an::lockedAgainstMe(stored(id)));
  APLimitsRecord changed = stored(id);
  changed.ReportFormat = "Su";
  EXPECT_FALSE(an::saveAgingFormat(changed, nullptr, error));
  EXPECT_EQ(error, "This report is locked and can only be modified or deleted by user ANN.");
  EXPECT_EQ(rt::clip(stored(id).ReportFormat.str()), "St");
  // unlocking it is a change too
  changed = stored(id);
  changed.Locked = 0;
  EXPECT_FALSE(an::saveAgingFormat(changed, nullptr, error));
  EXPECT_FALSE(an::deleteAgingFormat(id, error));
  EXPECT_TRUE(onFile(id));
  EXPECT_TRUE(an::addFavourite(stored(id), an::kAgingCaption, error) == an::Favourite::Added);
  EXPECT_TRUE(an::addFavourite(stored(id), an::kAgingCaption, error) == an::Favourite::AlreadyThere);
  const uint32_t copy = an::copyAgingFormat(id, error);
  ASSERT_NE(copy, 0u) << error;
  const APLimitsRecord c = stored(copy);
  EXPECT_EQ(rt::clip(c.UserID.str()), "BOB");
  EXPECT_EQ(c.Locked, 0);
  EXPECT_EQ(rt::clip(c.ReportTitle.str()), "Copy of Ann's locked");

  // Ann changes and deletes her own; the delete takes both users' favourites with it
  UserID = "ANN";
  changed = stored(id);
  changed.ReportFormat = "To";
  EXPECT_TRUE(an::saveAgingFormat(changed, nullptr, error)) << error;
  EXPECT_TRUE(an::deleteAgingFormat(id, error)) << error;
  EXPECT_FALSE(onFile(id));
  EXPECT_TRUE(onFile(copy));
  db::Buffer<MemLimitRecord> m("MemLimit");
  db::Access<MemLimitRecord> ma(m);
  ma.SetFile();
  while (ma.TryNext() == db::Level::Benign) EXPECT_NE(m.LimitID, id);

  // a format locked by a user no longer on file is anybody's
  APLimitsRecord orphan;
  an::primeAgingFormat(orphan);
  orphan.UserID = "ZED";
  orphan.Locked = 1;
  ASSERT_TRUE(an::saveAgingFormat(orphan, nullptr, error));
  EXPECT_FALSE(an::lockedAgainstMe(orphan));
  EXPECT_TRUE(an::deleteAgingFormat(orphan.LimitID, error)) << error;
}

TEST_F(SavedFormats, ADuplicateCopiesItsListsUnderItsOwnNumber) {
  APLimitsRecord f;
  an::primeAgingFormat(f);
  f.ReportTitle = std::string(40, 'T');
  std::string error;
  const an::FormatLists lists = someLists();
  ASSERT_TRUE(an::saveAgingFormat(f, &lists, error)) << error;
  const uint32_t first = an::copyAgingFormat(f.LimitID, error);
  const uint32_t second = an::copyAgingFormat(f.LimitID, error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_NE(first, second);
  EXPECT_EQ(rt::clip(stored(first).ReportTitle.str()), "Copy of " + std::string(32, 'T'));
  for (uint32_t id : {f.LimitID, first, second}) {
    an::FormatLists l = an::readFormatLists(id);
    EXPECT_EQ(l.vendors.size() + l.jobs.size() + l.accounts.size() + l.vendorTests.size(), 7u) << id;
  }
  // deleting the copy leaves the source's rows
  ASSERT_TRUE(an::deleteAgingFormat(first, error)) << error;
  EXPECT_TRUE(an::readFormatLists(first) == an::FormatLists{});
  EXPECT_EQ(an::readFormatLists(f.LimitID).vendors.size(), 3u);
  // a format no longer on file is neither copied nor deleted
  EXPECT_EQ(an::copyAgingFormat(first, error), 0u);
  EXPECT_FALSE(an::deleteAgingFormat(first, error));
}

// Two families on the one shared LimList and MemLimit: formats with the same number in two limits
// files keep their picked rows and favourites apart, and each family's lock holds in the writer by
// its own rule (the register's lock outlives its owner's user record, the aging's does not).
TEST_F(SavedFormats, TwoFamiliesShareTheRulesAndKeepTheirRowsApart) {
  namespace sf = twkap::saved_formats;
  namespace cr = twkap::check_register;
  std::string error;
  APLimitsRecord aging;
  an::primeAgingFormat(aging);
  aging.ReportTitle = "Aging";
  const an::FormatLists lists = someLists();
  ASSERT_TRUE(an::saveAgingFormat(aging, &lists, error)) << error;
  GLLimitsRecord reg;
  reg.LimitID = aging.LimitID;   // the same number in the other file
  reg.Report = cr::kFamily;
  reg.ReportTitle = "Register";
  reg.UserID = "ANN";
  {
    db::Buffer<GLLimitsRecord> b("GLLimits");
    db::Access<GLLimitsRecord> a(b);
    b = reg;
    ASSERT_EQ(a.TryInsert(), db::Level::Benign);
  }
  ASSERT_TRUE(cr::SetPickedVendors(reg.LimitID, {9}, error)) << error;
  EXPECT_EQ(cr::PickedVendors(reg.LimitID), std::vector<uint32_t>{9});
  EXPECT_EQ(an::readFormatLists(aging.LimitID).vendors.size(), 3u);
  ASSERT_EQ(sf::addFavourite(cr::kFormats, reg.LimitID, "Register", error), sf::Favourite::Added);
  EXPECT_EQ(sf::addFavourite(an::kAgingFormats, aging.LimitID, "Aging", error), sf::Favourite::Added);

  // deleting the register's format leaves the aging format's rows and favourite
  ASSERT_TRUE(sf::remove<GLLimitsRecord>(cr::kFormats, reg.LimitID, error)) << error;
  EXPECT_TRUE(cr::PickedVendors(reg.LimitID).empty());
  EXPECT_EQ(an::readFormatLists(aging.LimitID).vendors.size(), 3u);
  EXPECT_EQ(sf::addFavourite(an::kAgingFormats, aging.LimitID, "Aging", error), sf::Favourite::AlreadyThere);

  // locks by an owner no longer on file: the register's holds, the aging's does not
  GLLimitsRecord locked;
  locked.Report = cr::kFamily;
  locked.UserID = "ZED";
  locked.Locked = 1;
  ASSERT_TRUE(cr::SaveFormat(locked, error)) << error;
  APLimitsRecord orphan;
  an::primeAgingFormat(orphan);
  orphan.UserID = "ZED";
  orphan.Locked = 1;
  ASSERT_TRUE(an::saveAgingFormat(orphan, nullptr, error)) << error;
  locked.ReportTitle = "changed";
  EXPECT_FALSE(cr::SaveFormat(locked, error));
  EXPECT_EQ(error, "This report is locked and can only be modified or deleted by user ZED.");
  EXPECT_FALSE(cr::DeleteFormat(locked, error));
  EXPECT_TRUE(an::deleteAgingFormat(orphan.LimitID, error)) << error;
}

// A user takes off only his own favourites: another user's, or one already gone, is refused and
// nothing is deleted.
TEST_F(SavedFormats, AUserTakesOffOnlyHisOwnFavourite) {
  namespace sf = twkap::saved_formats;
  std::string error;
  APLimitsRecord f;
  an::primeAgingFormat(f);
  f.ReportTitle = "Aging";
  ASSERT_TRUE(an::saveAgingFormat(f, nullptr, error)) << error;
  auto favouriteOf = [&](const char* user) {
    const std::string me = UserID.str();
    UserID = user;
    EXPECT_EQ(sf::addFavourite(an::kAgingFormats, f.LimitID, user, error), sf::Favourite::Added) << error;
    const uint32_t id = sf::myFavourites().at(0).recordId;
    UserID = me;
    return id;
  };
  const uint32_t mine = favouriteOf("ADM"), anns = favouriteOf("ANN");
  UserID = "ADM";
  auto onFileIds = [] {
    std::vector<uint32_t> ids;
    for (const auto& m : twk_test::Records::all<MemLimitRecord>("MemLimit")) ids.push_back(m.RecordID);
    return ids;
  };
  const struct {
    const char* what;
    uint32_t id;
    bool removed;
    const char* error;
    std::vector<uint32_t> left;
  } cases[] = {
      {"another user's", anns, false, "This favourite report is another user's.", {mine, anns}},
      {"his own", mine, true, "", {anns}},
      {"one already gone", mine, false, nullptr, {anns}},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_EQ(sf::removeFavourite(c.id, error), c.removed) << c.what;
    if (c.error) {
      EXPECT_EQ(error, c.error) << c.what;
    } else {
      EXPECT_FALSE(error.empty()) << c.what;
    }
    EXPECT_EQ(onFileIds(), c.left) << c.what;
  }
}

}  // namespace
}  // namespace analysis_test
