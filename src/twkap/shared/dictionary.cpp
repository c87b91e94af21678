#include "twkap/shared/dictionary.h"

#include <exception>
#include <mutex>

#include "db/dictionary.h"
#include "db/file.h"
#include "db/server_company.h"
#include "twkap/vendors/vendor_logic.h"

namespace twkap {

const std::vector<std::string>& invoiceSumGroups() {
  static const std::vector<std::string> g{"PayStatusFlag", "Type", "Discount<>0", "DiscountExpires", "Payments<>0"};
  return g;
}

const std::vector<std::string>& invoiceSums() {
  static const std::vector<std::string> s{"ApprovedAmount",      "BackCharged",      "WCSurchargeAmount",
                                          "Retention",           "Payments",         "DiscountTaken",
                                          "PendingPayments",     "DiscountToBePosted", "RetentionBillingsApplied",
                                          "RetentionToBePosted", "Discount"};
  return s;
}

namespace {

// The journal a posting takes, as the posting begins (the company's function, called once by every
// posting on a clerk's login, first thing in its transaction): the company's posting lock is taken
// for the rest of the transaction, and the journal is the company's counter's (or the one given,
// when higher) unless the ledger, a record of what a bank file paid, a posted payment or a posting
// begun before holds it or one above it: then one above them all. The posting in the works is kept with the
// server session and transaction that took it (twk_posting); the company's functions post and keep
// under that journal only in that session and transaction, while it holds the posting lock.
const char* kBeginPosting = R"SQL(
DECLARE j bigint := p_journal::bigint; held bigint;
BEGIN
  PERFORM pg_advisory_xact_lock(hashtext(current_schema()), hashtext('posting'));
  j := greatest(j, (SELECT "NextJournalNo" FROM "Systems" ORDER BY twk_id LIMIT 1));
  held := greatest(coalesce((SELECT max("JournalNo") FROM "GLTrans"), 0), coalesce((SELECT max("JournalNo") FROM "APBankPaid"), 0),
                   coalesce((SELECT max(journal) FROM twk_posting), 0),
                   coalesce((SELECT max("PostedJournalNo") FROM "APInvPmt" WHERE "Posted" = 1), 0));
  IF j IS NULL OR j < 1 THEN j := 1; END IF;
  IF j <= held THEN j := held + 1; END IF;
  IF j > 2147483647 THEN
    RAISE EXCEPTION 'The ledger holds journal %, the last there can be; nothing was posted.', held USING ERRCODE = '42501';
  END IF;
  DELETE FROM twk_posting;
  INSERT INTO twk_posting (journal, pid, txid, login) VALUES (j, pg_backend_pid(), txid_current(), session_user);
  RETURN j::text;
END)SQL";

// Whether the journal is that of the posting this server process began in this transaction
// (twk_begin_posting), which holds the company's posting lock to its end (a lock taken for a
// transaction is let go only with it); a posting whose bank file's record is kept is done.
const char* kPostingJournal = R"SQL(
BEGIN
  RETURN EXISTS (SELECT 1 FROM twk_posting WHERE journal = p_journal AND pid = pg_backend_pid() AND txid = txid_current());
END)SQL";

// A payment of the posting in the works posted under its journal (the company's function, run with
// the owner's rights for a clerk's login): a payment not posted yet, under the journal a posting in
// the works takes, in the session and transaction that began it (twk_posting_journal); a run's
// transfer only where the journal's ledger rows pay its check, a void's reversing payment only
// where they void it. The bank account it is
// sent to is never taken from the caller: a check run's transfer or pre-notification ('run') is sent
// to the vendor's bank on file (whose change needs the right to change vendors), a void's reversing
// payment ('void') carries the account of the posted payment it takes back (refused when it takes
// back none), anything else keeps none.
const char* kPostPayment = R"SQL(
DECLARE r "APInvPmt"%ROWTYPE; o "APInvPmt"%ROWTYPE; b "PRDDep"%ROWTYPE; j bigint := p_journal::bigint; v bigint;
BEGIN
  SELECT * INTO r FROM "APInvPmt" WHERE "RecordID" = p_id::bigint FOR UPDATE;
  IF NOT FOUND THEN RAISE EXCEPTION 'Payment % is not on file; nothing was posted.', p_id USING ERRCODE = '42501'; END IF;
  IF r."Posted" = 1 THEN RAISE EXCEPTION 'Payment % is posted already.', p_id USING ERRCODE = '42501'; END IF;
  IF NOT twk_posting_journal(j) THEN
    RAISE EXCEPTION 'Journal % is not the journal of a posting in the works; payment % was not posted.', j, p_id
      USING ERRCODE = '42501';
  END IF;
  r."EFTRouting" := ''; r."EFTAccount" := ''; r."EFTSavings" := 0;
  IF p_kind = 'void' THEN
    SELECT * INTO o FROM "APInvPmt" WHERE "Posted" = 1 AND "InvoiceID" = r."InvoiceID" AND "CheckNo" = r."CheckNo"
       AND "CheckingAccount" = r."CheckingAccount" AND "PostedJournalNo" < j AND "AmountPaid" = -r."AmountPaid"
       AND "RetentionPaid" = -r."RetentionPaid" AND "DiscountTaken" = -r."DiscountTaken"
       AND ("AmountPaid" <> 0 OR "RetentionPaid" <> 0 OR "DiscountTaken" <> 0)
     ORDER BY "PostedJournalNo" LIMIT 1;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'Payment % takes back no posted payment of check %; nothing was posted.', p_id, r."CheckNo" USING ERRCODE = '42501';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM "GLTrans" WHERE "JournalNo" = j AND "CheckNo" = r."CheckNo" AND "SourceCode" = 'APV') THEN
      RAISE EXCEPTION 'Payment % takes back check %, which journal % of the ledger does not void; nothing was posted.', p_id, r."CheckNo", j
        USING ERRCODE = '42501';
    END IF;
    r."EFTRouting" := o."EFTRouting"; r."EFTAccount" := o."EFTAccount"; r."EFTSavings" := o."EFTSavings";
  ELSIF p_kind = 'run' AND (r."CheckNo" LIKE 'EFT%' OR r."CheckNo" = 'PreNote' OR r."HandCheck" = 4) THEN
    IF r."AmountPaid" + r."RetentionPaid" <> 0 AND r."HandCheck" <> 4 AND r."CheckNo" <> 'PreNote'
       AND NOT EXISTS (SELECT 1 FROM "GLTrans" WHERE "JournalNo" = j AND "CheckNo" = r."CheckNo" AND "SourceCode" = 'A/P') THEN
      RAISE EXCEPTION 'Payment % of transfer % is not posted: journal % of the ledger does not pay it.', p_id, r."CheckNo", j
        USING ERRCODE = '42501';
    END IF;
    SELECT "VendorID" INTO v FROM "APInv" WHERE "InvoiceID" = r."InvoiceID";
    SELECT * INTO b FROM "PRDDep" WHERE "VendorID" = v ORDER BY twk_id LIMIT 1;
    IF FOUND THEN
      r."EFTRouting" := rtrim(b."Routing"); r."EFTAccount" := rtrim(b."Account");
      r."EFTSavings" := CASE WHEN b."Type" = 'S' THEN 1 ELSE 0 END;
    END IF;
  END IF;
  UPDATE "APInvPmt" SET "Posted" = 1, "PostedJournalNo" = j, "EFTRouting" = r."EFTRouting", "EFTAccount" = r."EFTAccount",
         "EFTSavings" = r."EFTSavings"
   WHERE twk_id = r.twk_id;
  RETURN r."EFTRouting" || E'\t' || r."EFTAccount" || E'\t' || r."EFTSavings";
END)SQL";

// The record of what a posting's bank file paid kept under its journal (the company's function), as
// the posting's last write: its entries as the file holds them (one a line: vendor, check, checking
// account, routing, account, savings, pre-notification, cents, separated by tabs), each entry in one
// line and none paying less than nothing, which must be exactly what the journal's posted transfers
// of those checks pay (their voids' reversing payments aside), entry by entry, and what the
// journal's ledger rows drew on the bank for each check (its cash entry), so that the record never
// pays what the journal's payments and ledger do not (the checks are read by their index: a posting
// without transfers reads none); the journal that of the posting in the works of this session and
// transaction (twk_posting_journal), which is done once its record is kept. Line 0 holds the totals.
// The lines given, parsed (a common table expression of each statement that reads them).
#define TWK_KEPT_LINES                                                                                                       \
  "kept_lines AS (SELECT n AS line, f[1]::bigint AS vendor, f[2] AS checkno, f[3] AS checking, f[4] AS routing, "           \
  "f[5] AS account, f[6]::bigint AS savings, f[7]::bigint AS prenote, CASE WHEN f[7] = '1' THEN 0 ELSE f[8]::bigint END AS cents " \
  "FROM (SELECT n, string_to_array(t, E'\\t') AS f FROM unnest(string_to_array(p_lines, E'\\n')) WITH ORDINALITY AS g(t, n) "  \
  "WHERE t <> '') e)"
const char* kKeepBankPaid = R"SQL(
DECLARE j bigint := p_journal::bigint; differs text; entries bigint; total bigint;
BEGIN
  IF NOT twk_posting_journal(j) THEN
    RAISE EXCEPTION 'The record of what journal % paid is not kept: it is not the journal of a posting in the works.', j
      USING ERRCODE = '42501';
  END IF;
  WITH )SQL" TWK_KEPT_LINES R"SQL(
  SELECT string_agg(checkno || ' to vendor ' || vendor, ', ') INTO differs FROM kept_lines WHERE cents < 0;
  IF differs IS NOT NULL THEN
    RAISE EXCEPTION 'The record of what journal % paid is not kept: a bank file''s entry never pays less than nothing (%).', j, differs
      USING ERRCODE = '42501';
  END IF;
  WITH )SQL" TWK_KEPT_LINES R"SQL(
  SELECT string_agg(checkno || ' to vendor ' || vendor, ', ') INTO differs
    FROM (SELECT vendor, checkno FROM kept_lines GROUP BY vendor, checkno, checking, routing, account, savings, prenote
           HAVING count(*) > 1) d;
  IF differs IS NOT NULL THEN
    RAISE EXCEPTION 'The record of what journal % paid is not kept: an entry is given in more than one line (%).', j, differs
      USING ERRCODE = '42501';
  END IF;
  WITH )SQL" TWK_KEPT_LINES R"SQL(, lines AS (SELECT * FROM kept_lines),
  paid AS (
    SELECT i."VendorID" AS vendor, p."CheckNo" AS checkno, p."CheckingAccount" AS checking, p."EFTRouting" AS routing,
           p."EFTAccount" AS account, p."EFTSavings" AS savings,
           CASE WHEN p."HandCheck" = 4 OR p."CheckNo" = 'PreNote' THEN 1 ELSE 0 END AS prenote,
           CASE WHEN p."HandCheck" = 4 OR p."CheckNo" = 'PreNote' THEN 0 ELSE p."AmountPaid" + p."RetentionPaid" END AS cents
      FROM "APInvPmt" p LEFT JOIN "APInv" i ON i."InvoiceID" = p."InvoiceID"
     WHERE p."Posted" = 1 AND p."CheckNo" IN (SELECT checkno FROM lines) AND p."PostedJournalNo" = j
       AND (p."CheckNo" LIKE 'EFT%' OR p."CheckNo" = 'PreNote' OR p."HandCheck" = 4)
       AND NOT EXISTS (SELECT 1 FROM "APInvPmt" o WHERE o."Posted" = 1 AND o."PostedJournalNo" < j AND o."InvoiceID" = p."InvoiceID"
                          AND o."CheckNo" = p."CheckNo" AND o."CheckingAccount" = p."CheckingAccount"
                          AND o."AmountPaid" = -p."AmountPaid" AND o."RetentionPaid" = -p."RetentionPaid"
                          AND o."DiscountTaken" = -p."DiscountTaken")),
  a AS (SELECT vendor, checkno, checking, routing, account, savings, prenote, sum(cents) AS cents FROM lines GROUP BY 1, 2, 3, 4, 5, 6, 7),
  b AS (SELECT vendor, checkno, checking, routing, account, savings, prenote, sum(cents) AS cents FROM paid GROUP BY 1, 2, 3, 4, 5, 6, 7)
  SELECT string_agg(coalesce(a.checkno, b.checkno) || ' to vendor ' || coalesce(a.vendor, b.vendor), ', ') INTO differs
    FROM a FULL JOIN b ON a.vendor = b.vendor AND a.checkno = b.checkno AND a.checking = b.checking AND a.routing = b.routing
                      AND a.account = b.account AND a.savings = b.savings AND a.prenote = b.prenote
   WHERE a.cents IS DISTINCT FROM b.cents;
  IF differs IS NOT NULL THEN
    RAISE EXCEPTION 'The record of what journal % paid is not kept: it does not pay what the journal''s posted transfers pay (%).', j, differs
      USING ERRCODE = '42501';
  END IF;
  -- each check's transfers what the journal's ledger rows drew on its checking account for it
  WITH )SQL" TWK_KEPT_LINES R"SQL(
  SELECT string_agg(c.checkno || ' from checking account ' || c.checking, ', ') INTO differs
    FROM (SELECT checkno, checking, sum(cents) AS cents FROM kept_lines WHERE prenote = 0 GROUP BY 1, 2) c
   WHERE c.cents <> coalesce((SELECT sum(CASE WHEN g."DebitCredit" = 'C' THEN g."Amount" ELSE -g."Amount" END) FROM "GLTrans" g
                                WHERE g."JournalNo" = j AND g."CheckNo" = c.checkno AND g."Account" = c.checking
                                  AND g."SourceCode" = 'A/P'), 0);
  IF differs IS NOT NULL THEN
    RAISE EXCEPTION 'The record of what journal % paid is not kept: the journal''s ledger rows do not draw it on the bank (%).', j, differs
      USING ERRCODE = '42501';
  END IF;
  INSERT INTO "APBankPaid" ("JournalNo", "Line", "VendorID", "CheckNo", "CheckingAccount", "Routing", "Account", "Savings", "PreNote",
                            "Amount", "Entries")
  WITH )SQL" TWK_KEPT_LINES R"SQL(
  SELECT j, line, vendor, checkno, checking, routing, account, savings, prenote, cents, 0 FROM kept_lines;
  SELECT count(*), coalesce(sum("Amount"), 0) INTO entries, total FROM "APBankPaid" WHERE "JournalNo" = j;
  INSERT INTO "APBankPaid" ("JournalNo", "Line", "Entries", "Amount") VALUES (j, 0, entries, total);
  -- the posting done: nothing more is posted or kept under its journal
  UPDATE twk_posting SET txid = 0 WHERE journal = j;
  RETURN '';
END)SQL";
#undef TWK_KEPT_LINES

void declarePostingFunctions() {
  // the posting in the works, one at a time, kept with the server session and transaction that began it
  db::addServerTable("twk_posting", "journal bigint PRIMARY KEY, pid integer NOT NULL, txid bigint NOT NULL, login name NOT NULL, "
                                    "begun timestamptz NOT NULL DEFAULT now()");
  db::addServerFunction("twk_begin_posting", "(p_journal text)", "text", kBeginPosting);
  db::addServerFunction("twk_posting_journal", "(p_journal bigint)", "boolean", kPostingJournal);
  db::addServerFunction("twk_post_payment", "(p_id text, p_journal text, p_kind text)", "text", kPostPayment);
  db::addServerFunction("twk_keep_bank_paid", "(p_journal text, p_lines text)", "text", kKeepBankPaid);
}

}  // namespace

void declareDictionary() {
  static std::once_flag once;
  static std::exception_ptr failure;
  std::call_once(once, [] {
    try {
      db::Dictionary& d = db::dictionary();
      declare_ap_files(d);
      declare_po_files(d);
      declare_jc_files(d);
      declare_gl_files(d);
      declare_in_files(d);
      declare_ar_files(d);
      declare_pr_files(d);
      declare_sys_files(d);
      declare_misc_files(d);
      declare_other_files(d);
      declare_relations(d);
      declareVendorSearchLine(d);   // the vendor search's indexed line
      db::keepSums("APInv", invoiceSumGroups(), invoiceSums());
      // On a server company a posted payment (a void's reversing payment among them) is kept as the
      // posting wrote it: what it paid, by which check from which account, under which journal, and
      // the bank account an electronic payment was sent to. The run's bank file made again is checked
      // against them. No clerk's login adds a payment posted, posts one, changes those fields
      // afterwards nor removes the posted payment: the posting posts them through the company's
      // function twk_post_payment (a void adds a reversing payment of its own).
      db::keepServerFields("APInvPmt", "Posted", "1",
                           {"InvoiceID", "CheckNo", "CheckingAccount", "AmountPaid", "DiscountTaken", "RetentionPaid",
                            "PostedJournalNo", "HandCheck", "EFTRouting", "EFTAccount", "EFTSavings"},
                           "a posted payment (what it paid, by which check, under which journal) nor the bank account a "
                           "posted electronic payment was sent to");
      // What a posted run's bank file paid is read by the clerks and written only by the company's
      // function twk_keep_bank_paid, which keeps it from the posting's own payments.
      db::setClerkRights("APBankPaid", db::ClerkRights::ReadOnly);
      declarePostingFunctions();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

namespace {
// Loading the module declares the files, so that buffers work before the module's start-up (tests,
// tools); a faulty declaration is reported by the next explicit call.
const bool declaredAtLoad = [] {
  try {
    declareDictionary();
    return true;
  } catch (...) {
    return false;
  }
}();
}  // namespace

}  // namespace twkap
