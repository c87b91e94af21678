// A retention payment invoice saved at one station while another pays or releases the same
// retention: the save reads the posted invoices again inside its own unit of work and refuses a
// release of more than they still hold, naming the invoice, what it holds now and what to do;
// nothing is written then, and the invoice is not left marked as reserved.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "fixture.h"
#include "sql_books.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/shared/invoice_amounts.h"

namespace payments_test {
namespace {

namespace inv = twkap::invoices;

class RetentionStations : public PayCompany {
 public:
  // A subcontract of vendor 1 approved 100.00 holding 10.00 retention, posted, all but the retention
  // paid by a posted hand check.
  // Each on a job of its own, so that the contracts' retention stays apart.
  uint32_t contract(const std::string& job) {
    costCode(job);
    const uint32_t id = subcontract(Subcontract{.vendor = 1, .approved = 10000, .retention = 1000, .job = job.c_str()});
    selectByHandCheck(id, "H" + std::to_string(id), kToday);
    postHandPayments(kToday);
    EXPECT_EQ(twkap::payableCents(stored(id)), 0) << "only the retention is owed";
    EXPECT_EQ(twkap::retentionHeldCents(stored(id)), 1000);
    return id;
  }
  static inv::Contract contractOf(uint32_t id) {
    const APInvRecord held = stored(id);
    return {held.JobID.str(), held.CostCode.str(), held.ChangeOrderID, held.VendorID};
  }

  // Ann's retention form: the invoice (new, or one saved before and opened again) with the lines
  // it read when it opened; OK saves `cents` spread over them as the form saves it.
  struct Form {
    APInvBRecord inv;
    bool insert = true;
    std::vector<inv::ReleaseLine> opening, lines;
    twkap::ReadStamp read;   // the row the invoice was read from (or last saved to)
  };
  Form open(uint32_t contractId, uint32_t savedId = 0) {
    Form f;
    const inv::Contract c = contractOf(contractId);
    if (savedId) {
      EXPECT_TRUE(inv::loadRetentionInvoice(savedId, f.inv, f.read));
      f.insert = false;
      f.opening = inv::storedReleaseLines(savedId);
    } else {
      entryBatch();
      db::Buffer<APInvBRecord> nb("APInvB");
      db::Access<APInvBRecord> na(nb);
      na.Open();
      EXPECT_EQ(na.TryPrimeAutoInc(), db::Level::Benign);
      f.inv.InvoiceID = nb.InvoiceID;
      f.inv.BatchNo = std::to_string(entryBatch());
      f.inv.Type = "R";
      f.inv.PayStatusFlag = "O";
      f.inv.InvoiceDate = kToday;
      f.inv.InvoiceNo = "ANN-" + std::to_string(contractId);
      f.inv.JobID = c.jobId;
      f.inv.CostCode = c.costCode;
      f.inv.VendorID = c.vendorId;
    }
    f.lines = inv::buildReleaseLines(c, f.opening);
    return f;
  }
  bool save(Form& f, long long cents, bool* heldChanged = nullptr) {
    const rt::Decimal amount = centsAmount(cents);
    inv::spreadRelease(f.lines, amount, 1);
    inv::approveRelease(f.inv, amount);
    EXPECT_EQ(inv::checkRetentionForSave(answers, f.inv, amount, inv::sumReleased(f.lines)), inv::RetentionField::None)
        << answers.text();
    answers.told.clear();
    return inv::saveRetentionInvoice(answers, f.inv, f.insert, f.opening, f.lines, heldChanged, &f.read);
  }
  static APInvBRecord storedInvoice(uint32_t id) {
    for (const auto& i : all<APInvBRecord>("APInvB"))
      if (i.InvoiceID == id) return i;
    return {};
  }
  static size_t releaseLinesOf(uint32_t invoiceId) {
    size_t n = 0;
    for (const auto& d : all<APDetBRecord>("APDetB")) n += d.InvoiceID == invoiceId;
    return n;
  }

  // Bob's station: `work` runs in a process of its own on the same company (a connection and
  // session of its own on a server); its answer is the process's exit code.
  int atBobsStation(const std::function<int()>& work) {
    const std::string file = path();
    const pid_t pid = ::fork();
    if (pid == 0) {
      db::Database own;
      if (own.Open(file) != db::Level::Benign) ::_exit(10);
      db::Database::setCurrent(&own);
      UserID = "BOB";
      ::_exit(work());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  }
  // Bob's hand-check payment of `cents` of the invoice's retention (the pending payment form's
  // save), posted as the check printing window posts it unless `post` is false.
  int payRetention(uint32_t id, long long cents, bool post) {
    return atBobsStation([&] {
      APInvPmtRecord p;
      p.InvoiceID = id;
      p.RetentionPaid = centsAmount(cents);
      p.HandCheck = 1;
      p.CheckNo = "B" + std::to_string(id);
      p.PaidDate = kToday;
      p.CheckingAccount = "1000";
      std::string why;
      if (!pay::savePendingPayment(p, pay::paymentLines(id, 0), &why)) return 11;
      if (!post) return 0;
      return postHandPaymentsAlone(kToday, true).posted ? 0 : 12;
    });
  }
};

TEST_F(RetentionStations, ARetentionPaidOrReleasedAtAnotherStationIsNotReservedAgain) {
  struct Case {
    const char* name;
    long long annBefore;                                   // a release Ann saved before (0: none)
    std::function<int(RetentionStations&, uint32_t)> bob;  // what Bob's station does meanwhile
    long long annReleases;                                 // what Ann's form then saves
    const char* says;                                      // nullptr: saved
    long long heldAfter, reservedAfter;                    // the invoice's retention held and reserved then
  };
  const Case cases[] = {
      {"paid by a hand check posted", 0, [](RetentionStations& t, uint32_t id) { return t.payRetention(id, 1000, true); }, 1000,
       "holds $0.00 of retention now", 0, 0},
      {"selected for payment", 0, [](RetentionStations& t, uint32_t id) { return t.payRetention(id, 1000, false); }, 1000,
       "holds $10.00 of retention now, $10.00 of it selected for payment or reserved by another retention payment invoice", 1000,
       1000},
      {"released by a release posted", 0,
       [](RetentionStations& t, uint32_t id) {
         return t.atBobsStation([&] { return t.postRetentionRelease(id, 1000) ? 0 : 11; });
       },
       1000, "holds $0.00 of retention now", 0, 0},
      {"paid in part", 0, [](RetentionStations& t, uint32_t id) { return t.payRetention(id, 400, true); }, 1000,
       "holds $6.00 of retention now", 600, 0},
      {"nothing done there", 0, [](RetentionStations&, uint32_t) { return 0; }, 1000, nullptr, 1000, 1000},
      // Ann's own invoice, saved releasing 4.00 and opened again: its own reservation is its own,
      // what Bob selected of the rest is not
      {"the rest selected, Ann's release raised", 400,
       [](RetentionStations& t, uint32_t id) { return t.payRetention(id, 600, false); }, 1000,
       "holds $10.00 of retention now, $6.00 of it selected for payment", 1000, 1000},
      {"the rest selected, Ann's release kept", 400,
       [](RetentionStations& t, uint32_t id) { return t.payRetention(id, 600, false); }, 400, nullptr, 1000, 1000},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t id = contract("J" + std::to_string(++n));
    uint32_t saved = 0;
    if (c.annBefore) {
      Form first = open(id);
      ASSERT_TRUE(save(first, c.annBefore)) << answers.text();
      saved = first.inv.InvoiceID;
      ASSERT_EQ(twkap::cents(stored(id).RetentionToBePosted), c.annBefore);
    }
    Form form = open(id, saved);   // what Ann's form reads when it opens
    ASSERT_EQ(inv::sumRemaining(form.lines), centsAmount(1000));
    ASSERT_EQ(c.bob(*this, id), 0) << "Bob's station";
    const APInvRecord afterBob = stored(id);
    const size_t linesBefore = all<APDetBRecord>("APDetB").size();
    bool heldChanged = false;
    const bool ok = save(form, c.annReleases, &heldChanged);
    if (!c.says) {
      EXPECT_TRUE(ok) << answers.text();
      EXPECT_FALSE(heldChanged);
      EXPECT_EQ(twkap::cents(stored(id).RetentionToBePosted), c.reservedAfter);
      EXPECT_EQ(stored(id).PayStatusFlag.str(), "U") << "reserved by Ann's release";
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(heldChanged) << "the form reads the lines again";
      const std::string said = answers.text();
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
      EXPECT_NE(said.find("Invoice " + stored(id).InvoiceNo.str() + " holds"), std::string::npos) << "names the invoice: " << said;
      EXPECT_NE(said.find("cannot release $10.00"), std::string::npos) << said;
      EXPECT_NE(said.find("Enter the amount to pay again"), std::string::npos) << "says what to do: " << said;
      // nothing written: no invoice, no line, the reservation and the mark as Bob left them
      EXPECT_EQ(all<APDetBRecord>("APDetB").size(), linesBefore);
      if (!saved) {
        EXPECT_EQ(storedInvoice(form.inv.InvoiceID).InvoiceID, 0u);
      } else {
        EXPECT_EQ(releaseLinesOf(saved), 1u);
        EXPECT_EQ(twkap::cents(storedInvoice(saved).ApprovedAmount), c.annBefore);
      }
      EXPECT_EQ(twkap::cents(stored(id).RetentionToBePosted), twkap::cents(afterBob.RetentionToBePosted));
      EXPECT_EQ(twkap::cents(stored(id).RetentionToBePosted), c.reservedAfter);
      EXPECT_EQ(stored(id).PayStatusFlag.str(), afterBob.PayStatusFlag.str());
      if (!saved) {
        EXPECT_NE(stored(id).PayStatusFlag.str(), "U") << "not marked as reserved by a release";
      }
    }
    EXPECT_EQ(twkap::retentionHeldCents(stored(id)), c.heldAfter);
    EXPECT_LE(twkap::cents(stored(id).RetentionToBePosted), twkap::retentionHeldCents(stored(id)));
    // Ann's form, having read the lines again, releases what is left
    if (c.says && c.heldAfter > c.reservedAfter) {
      Form again = open(id);
      ASSERT_EQ(inv::sumRemaining(again.lines), centsAmount(c.heldAfter - c.reservedAfter));
      ASSERT_TRUE(save(again, c.heldAfter - c.reservedAfter)) << answers.text();
    }
    // the releases saved are posted and bill what they reserved; Bob's selection waiting is cleared
    if (!all<APInvBRecord>("APInvB").empty()) {
      const twkap::PostingResult r = postBatch();
      ASSERT_TRUE(r.posted) << r.problem;
    }
    if (!pending(id).empty()) {
      std::string why;
      EXPECT_TRUE(pay::deselectInvoice(id, &why)) << why;
    }
    EXPECT_GE(twkap::retentionHeldCents(stored(id)), 0) << "never billed twice";
    EXPECT_EQ(twkap::cents(stored(id).RetentionToBePosted), 0) << "nothing left reserved";
  }
  booksAgree("the releases of retention paid elsewhere");
  sqlBooksAgree(path(), "the releases of retention paid elsewhere");
}

}  // namespace
}  // namespace payments_test
