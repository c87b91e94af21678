// Entries of invoice batches that name no ledger account reach the company's Missing Accounts
// account only after the user was told which they are and why, and agreed.
#include "fixture.h"

namespace posting_test {
namespace {

// The batch list's posting steps, over the real protocol.
struct ProtocolSteps : invoices::PostingSteps {
  Recorder prompts;
  PostingProtocol protocol{PostOperation::InvoiceBatches, prompts};
  bool begin() override { return protocol.begin(); }
  void backup() override {}
  bool handOff() override { return protocol.handOff(); }
  void end() override { protocol.end(); }
};

// Answers every question with the button given, and keeps what was asked.
struct Answering : Recorder {
  int button = 2;
  std::vector<std::string> asked;
  int ask(const std::string& text, const std::string&, const std::string&, int) override {
    asked.push_back(text);
    return button;
  }
};

long long net(const char* account) {
  long long c = 0;
  for (const auto& t : all<GLTransRecord>("GLTrans"))
    if (t.Account.str() == account) c += (t.DebitCredit.str() == "D" ? 1 : -1) * cents(t.Amount);
  return c;
}

class MissingAccounts : public PostingCompany {
 protected:
  // The company names no default job account and no GST account; its Missing Accounts account is 6000.
  void SetUp() override {
    PostingCompany::SetUp();
    db::Buffer<SystemsRecord> b("Systems");
    db::Access<SystemsRecord> a(b);
    a.SetFile();
    ASSERT_EQ(a.Next(), db::Level::Benign);
    b.DefaultJobAccount = "";
    b.VATaxAccount = "";
    b.MissingAccountsAccount = "6000";
    ASSERT_EQ(a.Update(), db::Level::Benign);
    batch(1);
    invoice(1, 2, {{"Job", "", 25000, "J1", "100M"}, {"G/L Account", "5100", 5000}}, 0, 1500);
    invoice(1, 1, {{"G/L Account", "5100", 8000}});
    tag(1);
  }
};

TEST_F(MissingAccounts, EachEntryWithoutAnAccountIsNamedWithItsInvoiceAmountAndWhy) {
  const AccountsSurvey s = entriesWithoutAccounts({1});
  ASSERT_TRUE(s.problem.empty()) << s.problem;
  EXPECT_EQ(s.missingAccount, "6000");
  ASSERT_EQ(s.entries.size(), 2u) << "the job line and the GST; the accounts named are not listed";
  EXPECT_EQ(s.entries[0].invoice, "Invoice INV-1 of Vendor 2 (batch 1)");
  EXPECT_EQ(s.entries[0].cents, 25000);
  EXPECT_NE(s.entries[0].what.find("line 1 (job J1 100M)"), std::string::npos) << s.entries[0].what;
  EXPECT_NE(s.entries[0].what.find("\"Default job account\""), std::string::npos) << s.entries[0].what;
  EXPECT_EQ(s.entries[1].cents, 1500);
  EXPECT_NE(s.entries[1].what.find("\"VAT/GST account\""), std::string::npos) << s.entries[1].what;
  EXPECT_NE(entriesWithoutAccountsText(s).find("($265.00 in all)"), std::string::npos) << entriesWithoutAccountsText(s);
  // with no company open nothing is surveyed, and the user is told why
  db::Database::setCurrent(nullptr);
  const AccountsSurvey none = entriesWithoutAccounts({1});
  db::Database::setCurrent(&db_);
  EXPECT_EQ(none.problem, "No company is open.");
  EXPECT_TRUE(none.entries.empty());
  EXPECT_EQ(entriesWithoutAccountsText(none), "") << "nothing to say";
}

// Each kind of line that names no account is said as what it is, by its number on the invoice: a
// job or an equipment line by the company's blank default account, another line as naming none. Each
// batch is surveyed alone; an invoice of a vendor not on file is left to the posting, which refuses it.
TEST_F(MissingAccounts, EachKindOfLineIsSaidAsWhatItIs) {
  struct Case {
    uint32_t vendor;
    LineSpec line;
    const char* equipment;
    const char* item;
    const char* says;   // "": nothing named
  } cases[] = {
      {1, {"G/L Account", "", 700}, "", "", "line 2 (G/L Account): the line names no account"},
      {1, {"Equipment", "", 800}, "E7", "",
       "line 2 (equipment E7): an equipment line posts to its account, and the \"Default equipment account\" account on the "
       "Ledger Accounts tab of Company Settings is blank"},
      {1, {"Inventory", "", 900}, "", "WIDGET", "line 2 (inventory WIDGET): the line names no account"},
      {1, {"Job", "", 1000, "J1", "100M"}, "", "",
       "line 2 (job J1 100M): a job line posts to the job's cost account, and the \"Default job account\" account on the "
       "Ledger Accounts tab of Company Settings is blank"},
      {77, {"G/L Account", "", 700}, "", "", ""},
  };
  uint16_t batchId = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    batch(batchId);
    const uint32_t id = invoice(batchId, c.vendor, {{"G/L Account", "5100", 100}, c.line});
    twk_test::Records::change<APDetailRecord>("APDetB", [&](const APDetailRecord& l) { return l.InvoiceID == id && l.ControlAccount.empty(); },
                                              [&](APDetailRecord& l) {
                                                l.EquipmentID = c.equipment;
                                                l.ItemID = c.item;
                                              });
    const AccountsSurvey s = entriesWithoutAccounts({batchId});
    ASSERT_TRUE(s.problem.empty()) << s.problem;
    if (!*c.says) {
      EXPECT_TRUE(s.entries.empty());
    } else {
      ASSERT_EQ(s.entries.size(), 1u);
      EXPECT_EQ(s.entries[0].invoice, "Invoice INV-" + std::to_string(id) + " of Vendor 1 (batch " + std::to_string(batchId) + ")");
      EXPECT_EQ(s.entries[0].cents, c.line.total);
      EXPECT_EQ(s.entries[0].what, c.says);
    }
    ++batchId;
  }
}

// A batch invoice paid when it was entered: its payment's entries are named with it alone, not with
// the other invoices of its batch (the company's payables account blank).
TEST_F(MissingAccounts, APaymentEnteredWithItsInvoiceIsNamedWithThatInvoiceAlone) {
  batch(2);
  const uint32_t paid = invoice(2, 1, {{"G/L Account", "5100", 600}});
  const uint32_t open = invoice(2, 3, {{"G/L Account", "5100", 700}});
  prepaid(paid, 600, "2001", "1000");
  twk_test::Records::change<SystemsRecord>("Systems", [](const SystemsRecord&) { return true; },
                                           [](SystemsRecord& s) { s.APAccount = ""; });
  const AccountsSurvey s = entriesWithoutAccounts({2});
  ASSERT_TRUE(s.problem.empty()) << s.problem;
  std::vector<std::pair<std::string, long long>> named;
  for (const auto& e : s.entries) named.emplace_back(e.invoice, e.cents);
  const std::string paidLabel = "Invoice INV-" + std::to_string(paid) + " of Vendor 1 (batch 2)";
  EXPECT_EQ(named, (std::vector<std::pair<std::string, long long>>{
                       {paidLabel, -600}, {paidLabel, 600}, {"Invoice INV-" + std::to_string(open) + " of Vendor 3 (batch 2)", -700}}));
}

// The user is shown the first twelve entries, one a line, and told how many more there are.
TEST_F(MissingAccounts, TheFirstTwelveEntriesAreListedAndTheRestCounted) {
  struct Case {
    size_t entries;
    const char* ends;
  } cases[] = {
      {1, "|Invoice 1, $1.00: line 1."},
      {12, "|Invoice 11, $11.00: line 11.|Invoice 12, $12.00: line 12."},
      {13, "|Invoice 12, $12.00: line 12.|... and 1 more."},
      {20, "|Invoice 12, $12.00: line 12.|... and 8 more."},
  };
  for (const Case& c : cases) {
    AccountsSurvey s;
    for (size_t i = 1; i <= c.entries; ++i) s.entries.push_back({"Invoice " + std::to_string(i), "line " + std::to_string(i), (long long)i * 100});
    const std::string text = entriesWithoutAccountsText(s);
    EXPECT_TRUE(text.ends_with(c.ends)) << c.entries << ": " << text;
  }
}

TEST_F(MissingAccounts, NoPostsNothingAndYesPostsThemToMissingAccountsSayingSo) {
  const Counts before = Counts::now();
  {
    Answering no;
    ProtocolSteps steps;
    EXPECT_FALSE(invoices::postTaggedBatches(no, steps, 1));
    ASSERT_EQ(no.asked.size(), 1u);
    EXPECT_NE(no.asked[0].find("Post them to the Missing Accounts account 6000"), std::string::npos) << no.asked[0];
    const Counts after = Counts::now();
    EXPECT_EQ(after.invoices, before.invoices);
    EXPECT_EQ(after.journal, before.journal);
  }
  Answering yes;
  yes.button = 1;
  ProtocolSteps steps;
  ASSERT_TRUE(invoices::postTaggedBatches(yes, steps, 1));
  EXPECT_EQ(net("6000"), 25000 + 1500);
  EXPECT_EQ(lastPosting().missingAccountsCents, 26500);
  EXPECT_NE(postedText(PostInvoiceBatches, lastPosting()).find("$265.00 named no account and went to the Missing Accounts account 6000"),
            std::string::npos)
      << postedText(PostInvoiceBatches, lastPosting());
  EXPECT_EQ(ledgerProblems(), std::vector<std::string>{});
}

TEST_F(MissingAccounts, WithoutAMissingAccountsAccountNothingIsPostedAndTheUserIsToldWhatToName) {
  db::Buffer<SystemsRecord> b("Systems");
  db::Access<SystemsRecord> a(b);
  a.SetFile();
  ASSERT_EQ(a.Next(), db::Level::Benign);
  b.MissingAccountsAccount = "";
  ASSERT_EQ(a.Update(), db::Level::Benign);
  Answering told;
  ProtocolSteps steps;
  EXPECT_FALSE(invoices::postTaggedBatches(told, steps, 1));
  EXPECT_TRUE(told.asked.empty());
  ASSERT_FALSE(told.texts.empty());
  EXPECT_NE(told.texts.back().find("Nothing was posted. Name the accounts"), std::string::npos) << told.texts.back();
  EXPECT_EQ(count<APInvRecord>("APInv"), 0);
  for (const auto& m : shown) ADD_FAILURE() << "the posting was tried: " << m.title << ": " << m.text;
}

}  // namespace
}  // namespace posting_test
