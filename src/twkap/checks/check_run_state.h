// The check run's shared state: the queues and module variables that the check printing window,
// the dispatcher and builder (PRINTAPCHECKS, CREATEAPCPRINT) and the check layouts share, one
// instance per thread (CheckRun()); an instant check prints with a state of its own.
//
// Print records. Every printed check, EFT voucher and alignment sample is first one APCPrint
// record. The records of a pass belong to the run that built them: they are held in
// `PrintRecords` of this thread's state, in record order, never in a company-wide work table that
// another workstation's run could empty under us. Page n of a pass PDF is PrintRecords[n-1].
// Each record is also kept in APCHist: a run's before its page goes to the printer or the PDF
// (marked as its run's until the run is posted or cancelled, see check_run.h), an alignment
// sample's or instant check's when it prints.
//
// Window-free: the layouts (window layer) read this state; nothing here knows a window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rt/decimal.h"
#include "twkap/checks/continuation_lines.h"
#include "twkap/shared/ap_files.h"

namespace twkap::checks {

inline constexpr int kStubSlots = 17;   // stub-line slots of one print record

// One check chosen for printing (PayQueue): a group of payments of one payee.
struct PayEntry {
  uint32_t vendorId = 0;          // PAYVENDORID: payee vendor
  std::string vendorName;         // PAYVENDORNAME (35)
  rt::Decimal amount;             // PAYAMOUNT: check amount (the builder writes the stub total net)
  std::string jobId;              // PAYJOBID: job of the check when checks are grouped by job
  uint32_t coPayee = 0;           // PAYCOPAYEE (0 none)
  std::string coPayeeName;        // PAYCOPAYEENAME
  std::string checkNo;            // PAYCHECKNO: the plain number given to the check (also vouchers)
  int32_t group = 0;              // PAYAPIPID: the run mark (11 and up) on every payment of the check
  std::string type;               // PAYTYPE: invoice type of the group
  std::string entryMask;          // PAYENTRYMASK (lien waivers)
  int32_t cutoffDate = 0;         // PAYCUTOFFDATE (lien waivers)
  int32_t remitTo = 0;            // PAYREMITTO: ARShipTo id, 0 = the vendor's own address
  uint8_t eft = 0;                // PAYEFT: 0 check, 3 EFT payment
  uint8_t oneCheck = 0;           // PAYONECHECK
  uint32_t invoiceId = 0;         // the invoice of a one-check row (AVINVOICEID), else 0
  bool blankVoucher = false;      // an EFT voucher numbered on blank paper (from the voucher numbers)
  std::vector<uint32_t> paymentIds;   // the APInvPmt rows of this check (kept with the group)
};

// A stub line of the check being built (StubQueue).
struct StubLine {
  std::string checkNumber;        // SQ:CHECKNUMBER
  uint32_t invoiceId = 0;
  std::string invoiceNo;          // 30
  int32_t date = 0;
  std::string description;        // 60
  rt::Decimal gross, notPaid, discount, retained, backcharge, netAmount;
  uint32_t paymentId = 0;         // SQ:APIPRECORDID
};

// The page of the continuation sheet on which a check's lines begin (ContinuationPageQueue).
struct ContinuationPage {
  std::string checkNo;
  uint16_t pageNo = 0;
  std::string type;               // "Check" or "Voucher"
};

// A per-check PDF file written by the dispatcher (CheckPdfQueue).
struct CheckPdf {
  std::string fileName;
  std::string checkNo;            // the number as printed, leading zeros stripped
  uint32_t record = 0;            // 1-based position of its print record in the pass
  std::string pass;               // "All", "Checks" or "Vouchers"
};

// The stub-column variables that the stub bands print (SETMODULEVARIABLES).
struct StubColumns {
  std::array<rt::Decimal, kStubSlots> NOTPAID, DISCRET, DISCBKCHG;
  rt::Decimal TOTALNOTPAID, TOTALDISCRET, TOTALDISCBKCHG;
};

// The stub columns of one print record: DISCRET = discount + retained, DISCBKCHG = discount +
// backcharge; NOTPAID is the record's own not-paid amount (the part of the invoice left unpaid).
StubColumns SETMODULEVARIABLES(const APCPrintRecord& r);

// Stub-line slot n (1..17) of a print record, read and written as one line.
StubLine stubSlot(const APCPrintRecord& r, int n);
void setStubSlot(APCPrintRecord& r, int n, const StubLine& line);

struct CheckRunState {
  // Queues.
  std::vector<PayEntry> PayQueue;
  std::vector<StubLine> StubQueue;
  ContinuationLines ContinuationQueue;   // the stub lines that did not fit (held compactly, large runs on file)
  std::vector<ContinuationPage> ContinuationPageQueue;
  std::vector<CheckPdf> CheckPdfQueue;
  // The print records of the current pass, in record order (page n of the pass PDF = record n).
  std::vector<APCPrintRecord> PrintRecords;

  // The print records of the run's earlier passes (copies and reprints included): with
  // PrintRecords, the kept copies that the run writes to APCHist when it is posted.
  std::vector<APCPrintRecord> History;
  // The kept copies (APCHist ids) of the run's first records, History then PrintRecords in order,
  // written with the run's mark before they printed (reserveRunNumbers); and the checking account's
  // next check and voucher numbers before the run's first reservation and as its last one left them.
  std::vector<uint32_t> Reserved;
  int64_t NextCheckBefore = 0, NextVoucherBefore = 0, NextCheckReserved = 0, NextVoucherReserved = 0;
  // Forgets every record built (a run cancelled, or its records kept).
  void forgetRecords() {
    History.clear();
    PrintRecords.clear();
    Reserved.clear();
    NextCheckBefore = NextVoucherBefore = NextCheckReserved = NextVoucherReserved = 0;
  }

  // Module variables.
  std::string CheckFormat;        // MOD:CheckFormat (10): "9020" ... "Custom", "Sheetsmith"
  std::string CheckFormFile;      // MOD:CheckFormFile (250): user-designed check form
  uint8_t TradeStubLines = 15;    // MOD:TradeStubLines: lines on a trade stub of the layout
  uint8_t SubStubLines = 6;       // MOD:SubStubLines: lines on a subcontract stub
  std::string PrintPass = "All";  // MOD:PrintPass: "All", "Checks" or "Vouchers"
  std::string VoucherPaper = "Check";   // "Check" (check stock) or "Blank"
  std::string VoucherMode;        // MOD:VoucherMode: "EFT" while vouchers print on blank paper
  bool VoucherCompanyAddress = false;   // "Print Company Address on Voucher"
  int64_t VoucherNumber = 0;      // next EFT voucher number
  int64_t FirstCheck = 0;         // number the next check (or voucher) of the run gets
  int32_t CheckDate = 0;          // check date of the run
  uint16_t Copies = 1;            // MOD:Copies: print records built per check in one pass
  uint16_t CopyNumber = 0;        // MOD:CopyNumber
  std::string CheckOrder;         // MOD:CheckOrder: "A" by vendor name, else by vendor id
  bool IncludeJobInfo = false;    // job text in the stub descriptions
  bool SeparateChecksBySub = false;   // subcontract checks get type "S" and the contract summary
  bool SeparateChecksByJob = false;   // "Print Separate Checks by Job"
  char PaperMode = 'C';           // MOD:PaperMode: 'C' check stock, 'P' plain paper (paper swap)
  bool AlignmentCheck = false;    // MOD:AlignmentCheck
  // A preview of the checks: the records carry no bank numbers and no MICR line, the pages are
  // marked "VOID — PREVIEW" and cannot be printed; no right is needed and nothing is kept.
  bool Preview = false;
  std::string CheckingAccount;    // the run's checking account
  std::string RunFolder;          // the folder of this run's PDF files
  // The invoice of an instant check as its form holds it (it may not be stored yet); when empty the
  // builder reads the batch invoice.
  std::vector<APInvRecord> InstantInvoice;
  std::vector<APDetailRecord> InstantLines;   // its lines, with InstantInvoice

  // The company block (upper case, phone as stored) and the check lines under the name.
  std::string CompanyName, CompanyAddress1, CompanyAddress2, CompanyCity, CompanyState, CompanyZipCode,
      CompanyPhone;
  std::string COLINE1, COLINE2, COLINE3, COLINE4;
  // The same company data in its stored case (lien-waiver forms).
  std::string PlainCompanyName, PlainCompanyAddress1, PlainCompanyAddress2, PlainCompanyCity,
      PlainCompanyState, PlainCompanyZip, PlainCompanyPhone;

  // Empties the queues of a new window (PayQueue, continuation queues, PDFs, print records).
  void resetQueues();
};

// This thread's check run state.
CheckRunState& CheckRun();

// The company block and check lines from the company settings (COLINE1..4 as the checks print them).
void setCompanyBlock(CheckRunState& s, const std::string& name, const std::string& address1,
                     const std::string& address2, const std::string& city, const std::string& state,
                     const std::string& zip, const std::string& phone);

}  // namespace twkap::checks
