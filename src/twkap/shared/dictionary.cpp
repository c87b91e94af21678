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

// Whether a journal is the one a posting in the works takes, as the posting takes it: one above
// every other journal the ledger holds and every journal of which a record of what a bank file paid
// is kept, or the company's counter when that is higher. A journal whose record is kept (each
// posting keeps its record at its end, in the same transaction) is no longer one: nothing is posted
// or kept under the journal of a posting done, nor under a number a posting would not take.
const char* kPostingJournal = R"SQL(
DECLARE held bigint; counter bigint;
BEGIN
  -- read by the journal's index from the number asked down and up (the posting's own ledger rows,
  -- many in a large run, never read through)
  IF p_journal < 1 OR p_journal > 2147483647 OR EXISTS (SELECT 1 FROM "GLTrans" WHERE "JournalNo" > p_journal)
     OR EXISTS (SELECT 1 FROM "APBankPaid" WHERE "JournalNo" >= p_journal) THEN
    RETURN false;
  END IF;
  held := greatest(coalesce((SELECT max("JournalNo") FROM "GLTrans" WHERE "JournalNo" < p_journal), 0),
                   coalesce((SELECT max("JournalNo") FROM "APBankPaid"), 0));
  SELECT "NextJournalNo" INTO counter FROM "Systems" ORDER BY twk_id LIMIT 1;
  RETURN p_journal = held + 1 OR p_journal = counter;
END)SQL";

// A payment of the posting in the works posted under its journal (the company's function, run with
// the owner's rights for a clerk's login): a payment not posted yet, under the journal a posting in
// the works takes (twk_posting_journal). The bank account it is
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
    r."EFTRouting" := o."EFTRouting"; r."EFTAccount" := o."EFTAccount"; r."EFTSavings" := o."EFTSavings";
  ELSIF p_kind = 'run' AND (r."CheckNo" LIKE 'EFT%' OR r."CheckNo" = 'PreNote' OR r."HandCheck" = 4) THEN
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

// The record of what a posting's bank file paid kept under its journal (the company's function):
// its entries as the file holds them (one a line: vendor, check, checking account, routing,
// account, savings, pre-notification, cents, separated by tabs), which must be exactly what the
// journal's posted transfers of those checks pay (their voids' reversing payments aside), entry
// by entry, so that the record never pays what the journal's payments do not (the checks are read
// by their index: a posting without transfers reads none); the
// journal the one a posting in the works takes (twk_posting_journal). Line 0 holds the totals.
const char* kKeepBankPaid = R"SQL(
DECLARE j bigint := p_journal::bigint; differs text; entries bigint; total bigint;
BEGIN
  IF NOT twk_posting_journal(j) THEN
    RAISE EXCEPTION 'The record of what journal % paid is not kept: it is not the journal of a posting in the works.', j
      USING ERRCODE = '42501';
  END IF;
  WITH given AS (
    SELECT n AS line, string_to_array(t, E'\t') AS f FROM unnest(string_to_array(p_lines, E'\n')) WITH ORDINALITY AS g(t, n)
     WHERE t <> ''),
  lines AS (
    SELECT f[1]::bigint AS vendor, f[2] AS checkno, f[3] AS checking, f[4] AS routing, f[5] AS account, f[6]::bigint AS savings,
           f[7]::bigint AS prenote, CASE WHEN f[7] = '1' THEN 0 ELSE f[8]::bigint END AS cents FROM given),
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
  INSERT INTO "APBankPaid" ("JournalNo", "Line", "VendorID", "CheckNo", "CheckingAccount", "Routing", "Account", "Savings", "PreNote",
                            "Amount", "Entries")
  SELECT j, n, f[1]::bigint, f[2], f[3], f[4], f[5], f[6]::bigint, f[7]::bigint, CASE WHEN f[7] = '1' THEN 0 ELSE f[8]::bigint END, 0
    FROM (SELECT n, string_to_array(t, E'\t') AS f FROM unnest(string_to_array(p_lines, E'\n')) WITH ORDINALITY AS g(t, n)
           WHERE t <> '') e;
  SELECT count(*), coalesce(sum("Amount"), 0) INTO entries, total FROM "APBankPaid" WHERE "JournalNo" = j;
  INSERT INTO "APBankPaid" ("JournalNo", "Line", "Entries", "Amount") VALUES (j, 0, entries, total);
  RETURN '';
END)SQL";

void declarePostingFunctions() {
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
