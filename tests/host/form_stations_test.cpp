// Two and three stations on one company, each its own process started as the program starts (the
// company opened by the host, the login, the user's settings, the session joined), working the
// forms the way their users do: a form opened at one station, the same record saved at another,
// then saved at the first. Every form's save is its own routine, called as the form's OK calls it
// with the copy the form read and what its user typed. The batch list is the window itself, driven
// at its station while another station enters invoices.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <QAbstractItemModel>
#include <QTableView>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "company.h"
#include "company_builder.h"
#include "company_setup.h"
#include "db/server_company.h"
#include "demo.h"
#include "designer/form.h"
#include "options.h"
#include "records.h"
#include "rt/datetime.h"
#include "rt/errors.h"
#include "rt/text.h"
#include "server_clerk.h"
#include "station_company.h"
#include "station_process.h"
#include "twkap/checks/check_run.h"
#include "twkap/checks/check_run_state.h"
#include "twkap/checks/check_setup.h"
#include "twkap/form1099/form1099_rules.h"
#include "twkap/invoices/batch_rules.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/retention_notes.h"
#include "twkap/invoices/retention_rules.h"
#include "twkap/invoices/subcontract_entry.h"
#include "twkap/invoices/trade_save.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/lien_waivers/lien_rules.h"
#include "twkap/payments/pay_limits.h"
#include "twkap/payments/payment_rules.h"
#include "twkap/payments/windows/payment_windows.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/setup/job_setup.h"
#include "twkap/setup/setup_rules.h"
#include "twkap/setup/windows/setup_forms.h"
#include "twkap/shared/drop_lists.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/on_file.h"
#include "twkap/shared/record_work.h"
#include "twkap/vendors/vendor_tab_lists.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/driver.h"

namespace {

namespace fs = std::filesystem;
namespace inv = twkap::invoices;
namespace pay = twkap::payments;
using twkap::ReadStamp;
constexpr const char* kPassword = "station-password-1";

// ---- the station -------------------------------------------------------------------------------

// What the station showed its user since the last command (every message, the answer its default).
std::vector<std::string>& shownMessages() {
  static std::vector<std::string> v;
  return v;
}
std::string lastShown() { return shownMessages().empty() ? std::string() : shownMessages().back(); }

// A form of the table: opened on a record as the form reads it, typed into, saved as its OK saves.
struct HeldForm {
  virtual ~HeldForm() = default;
  virtual std::string open(const std::string& key) = 0;   // "" when open, else why not
  virtual void type(const std::string& text) = 0;
  virtual std::string shown() const = 0;                   // what the typed field holds in the form
  virtual std::string save() = 0;                          // "" when saved, else what the user was told
  // Delete, as the form's (or its list's) Delete deletes the record read: "" when deleted, else what
  // the user was told.
  virtual std::string remove() { return "no Delete on this form"; }
  // A recalculation of the form's figures, as its button runs it: "" when done, else why not.
  virtual std::string recalculate() { return "no recalculation on this form"; }
};

uint32_t batchInvoice(const std::string& number) {
  for (const auto& i : twk_test::Records::all<twkap::APInvBRecord>("APInvB"))
    if (rt::clip(i.InvoiceNo.str()) == number) return i.InvoiceID;
  return 0;
}
uint32_t postedInvoice(const std::string& number) {
  for (const auto& i : twk_test::Records::all<twkap::APInvRecord>("APInv"))
    if (rt::clip(i.InvoiceNo.str()) == number) return i.InvoiceID;
  return 0;
}
std::string toldOf(const twk_test::BuilderAnswers& a) { return a.told.empty() ? lastShown() : a.told.back(); }
// The invoice list's Delete of a batch invoice as the list read it, the question answered Yes.
std::string removeBatchInvoice(const twkap::APInvBRecord& i, ReadStamp read) {
  twk_test::BuilderAnswers a;
  return inv::deleteInvoice(a, uint16_t(std::atoi(i.BatchNo.str().c_str())), i, read) ? "" : toldOf(a);
}

// Trade and subcontract invoices: the entry as the form loads it; the description typed.
struct InvoiceForm : HeldForm {
  bool subcontract;
  inv::TradeEntry e;
  explicit InvoiceForm(bool sub) : subcontract(sub) {}
  std::string open(const std::string& key) override {
    const uint32_t id = batchInvoice(key);
    return id && (subcontract ? inv::loadSubcontractEntry(id, e) : inv::loadTradeEntry(id, e)) ? "" : "no invoice " + key;
  }
  void type(const std::string& t) override { e.inv.Description = t; }
  std::string shown() const override { return rt::clip(e.inv.Description.str()); }
  std::string save() override {
    twk_test::BuilderAnswers a;
    if (subcontract) return inv::storeSubcontractEntry(a, e, twkap::readCompanySettings(), std::nullopt) ? "" : toldOf(a);
    inv::totalsFromLines(e);
    return inv::storeTradeEntry(a, e) ? "" : toldOf(a);
  }
  std::string remove() override { return removeBatchInvoice(e.inv, e.read.of("APInvB", e.inv.InvoiceID)); }
};

// A retention payment invoice: the invoice and its release lines as the form opens them.
struct RetentionForm : HeldForm {
  twkap::APInvBRecord inv;
  ReadStamp read;
  std::vector<inv::ReleaseLine> opening, lines;
  std::string open(const std::string& key) override {
    const uint32_t id = batchInvoice(key);
    if (!id || !inv::loadRetentionInvoice(id, inv, read)) return "no invoice " + key;
    opening = inv::storedReleaseLines(id);
    lines = opening;
    return "";
  }
  void type(const std::string& t) override { inv.Description = t; }
  std::string shown() const override { return rt::clip(inv.Description.str()); }
  std::string save() override {
    twk_test::BuilderAnswers a;
    return inv::saveRetentionInvoice(a, inv, false, opening, lines, nullptr, &read) ? "" : toldOf(a);
  }
  std::string remove() override { return removeBatchInvoice(inv, read); }
};

// A vendor: the form's own buffer placed on the record; the contact typed (or its federal id).
struct VendorForm : HeldForm {
  bool federal;
  explicit VendorForm(bool federalId = false) : federal(federalId) {}
  db::Buffer<twkap::APVendorRecord> v{"APVendor"};
  db::Access<twkap::APVendorRecord> access{v};
  twkap::APVendorRecord before;
  std::string open(const std::string& key) override {
    if (!twkap::placeRecord(v, twkap::APVendorRecord::KeyVendorID, [&](auto& b) { b.VendorID = uint32_t(std::stoul(key)); }))
      return "no vendor " + key;
    before = v.rec();
    return "";
  }
  void type(const std::string& t) override {
    if (federal) v.FederalID = t;
    else v.Contact = t;
  }
  std::string shown() const override { return rt::clip((federal ? v.FederalID.str() : v.Contact.str())); }
  std::string save() override {
    twkap::VendorSave how;
    how.request = 2;
    how.before = before;
    how.userId = rt::clip(twkap::UserID.str());
    const twkap::SaveResult r = twkap::saveVendor(how, access);
    if (r.outcome != twkap::SaveOutcome::Saved) return lastShown();
    before = v.rec();
    return "";
  }
  std::string remove() override {
    return twkap::deleteVendor(v.rec(), twkap::stampOf(v), rt::clip(twkap::UserID.str()), 0) ? "" : lastShown();
  }
  // "Recalculate Amount Paid" of the Miscellaneous tab, on the form's own buffer.
  std::string recalculate() override {
    const auto done = twkap::recalcVendorPaid(v, rt::today(), rt::clip(twkap::UserID.str()));
    return done && *done == twkap::YtdResult::Done ? "" : "not recalculated: " + lastShown();
  }
};

// A pending payment of a posted invoice: as the selection form lists it; the amount typed.
struct PaymentForm : HeldForm {
  twkap::APInvPmtRecord p;
  ReadStamp read;
  std::string open(const std::string& key) override {
    const uint32_t id = postedInvoice(key);
    twkap::AsRead listed;
    const auto pays = pay::pendingPayments(id, &listed);
    if (pays.empty()) return "no pending payment of " + key;
    p = pays.front();
    read = listed.of("APInvPmt", p.RecordID);
    return "";
  }
  void type(const std::string& t) override { p.AmountPaid = *rt::Decimal::parse(t); }
  std::string shown() const override { return p.AmountPaid.value().toString(); }
  std::string save() override {
    auto shares = pay::paymentLines(p.InvoiceID, p.RecordID);
    if (p.RecordID && !shares.empty()) pay::spreadAmountChange(shares, twkap::cents(p.AmountPaid.value()));
    std::string why;
    return pay::savePendingPayment(p, shares, &why, read) ? "" : why;
  }
  std::string remove() override {
    std::string why;
    return pay::deletePendingPayment(p, read, &why) ? "" : why;
  }
};

// "Select Items for Payment" of a posted invoice: a hold and its reason typed.
struct SelectItemsForm : HeldForm {
  twkap::APInvRecord inv, opened;
  std::string open(const std::string& key) override {
    const uint32_t id = postedInvoice(key);
    if (!twkap::readRecord("APInv", twkap::APInvRecord::KeyInvoiceID, [&](auto& b) { b.InvoiceID = id; }, inv)) return "no invoice " + key;
    opened = inv;
    return "";
  }
  void type(const std::string& t) override {
    inv.HoldPayment = 1;
    inv.HoldReason = t;
  }
  std::string shown() const override { return rt::clip(inv.HoldReason.str()); }
  std::string save() override {
    std::string message, title;
    return pay::saveSelectItems(inv, opened, &message, &title) ? "" : message;
  }
};

// A purchase order: the header and lines as the PO form reads them; the shipping instructions typed.
struct POForm : HeldForm {
  twkap::POMasterRecord head, headOpened;
  ReadStamp read;
  std::vector<twkap::PODetailRecord> lines, linesOpened;
  std::string open(const std::string& key) override {
    uint32_t poid = 0;
    for (const auto& h : twk_test::Records::all<twkap::POMasterRecord>("POMaster"))
      if (rt::clip(h.PONumber.str()) == key) poid = h.POID;
    if (!poid || !twkap::readRecord("POMaster", twkap::POMasterRecord::KeyPOID, [&](auto& b) { b.POID = poid; }, head, &read))
      return "no PO " + key;
    headOpened = head;
    lines = linesOpened = twkap::po::linesOf(head.POID);
    return "";
  }
  void type(const std::string& t) override { head.ShipToInstructions = t; }
  std::string shown() const override { return rt::clip(head.ShipToInstructions.str()); }
  std::string save() override {
    shownMessages().clear();
    return twkap::po::savePO(head, lines, false, 0, &linesOpened, &headOpened).ok ? "" : lastShown();
  }
  std::string remove() override {
    shownMessages().clear();
    return twkap::po::deletePO(head, read) ? "" : lastShown();
  }
};

// A new purchase order on the PO form: the number it proposes (the company's next PO number) kept,
// a line of the job, its shipping instructions typed; OK takes the counter's number.
struct NewPOForm : HeldForm {
  twkap::POMasterRecord head;
  std::vector<twkap::PODetailRecord> lines;
  uint32_t proposed = 0;
  std::string open(const std::string&) override {
    const auto vendors = twk_test::Records::all<twkap::APVendorRecord>("APVendor");
    if (vendors.empty()) return "no vendor";
    proposed = twkap::po::proposedPONumber();
    head.PONumber = std::to_string(proposed);
    head.VendorID = vendors.front().VendorID;
    head.IssueDate = rt::today();
    lines = {twk_test::CompanyBuilder::jobLine("2", "150.00")};
    head.POAmount = twk_test::CompanyBuilder::quantityOf("150.00");
    head.PreTaxAmount = head.POAmount.value();
    return "";
  }
  void type(const std::string& t) override { head.ShipToInstructions = t; }
  std::string shown() const override { return rt::clip(head.ShipToInstructions.str()); }
  std::string save() override {
    shownMessages().clear();
    return twkap::po::savePO(head, lines, true, proposed).ok ? "" : lastShown();
  }
};

// Forms that name a vendor (the key: the vendor's number, after the batch for an invoice: "BATCH
// VENDOR"), the vendor taken as the form takes it when its user chooses it (its row kept); the text
// typed is the record's own (the invoice number, the PO's shipping instructions), the co-payee form
// names the vendor as the co-payee of the first vendor on file.
// A new trade invoice ("BATCH VENDOR [JOB [COSTCODE]]": a line of the job and cost code when named)
// takes its batch, its lines' jobs and budget lines as its form shows them; "po BATCH PO" bills
// the whole of the PO numbered PO (its vendor the invoice's).
struct NamingTradeForm : HeldForm {
  inv::TradeEntry e;
  std::string open(const std::string& key) override {
    std::istringstream in(key);
    std::string first, job, code;
    int batch = 0;
    uint32_t vendor = 0;
    in >> first;
    const bool billing = first == "po";
    if (billing) {
      std::string number;
      in >> batch >> number;
      const auto po = inv::findPONumber(number);
      if (!po) return "no PO " + key;
      e.po = inv::loadPOLink(*po, 0);
      inv::markAllReceived(*e.po, true, 0, rt::Decimal());
      e.inv.POID = po->POID;
      vendor = po->VendorID;
    } else {
      batch = std::atoi(first.c_str());
      in >> vendor >> job >> code;
    }
    twkap::APVendorRecord v;
    twkap::APBatchRecord b;
    if (!inv::loadBatch(uint16_t(batch), b)) return "no batch " + key;
    if (!twkap::readNamedVendor(vendor, v, e.read)) return "no vendor " + key;
    e.inv.BatchNo = std::to_string(batch);
    e.inv.VendorID = vendor;
    e.inv.Type = "T";
    e.inv.InvoiceDate = rt::today();
    e.inv.PayStatusFlag = "O";
    e.lines = {twk_test::CompanyBuilder::line(4200, job.c_str())};
    e.lines.front().CostCode = code;
    inv::totalsFromLines(e);
    if (billing) e.lines.clear();
    twkap::readNamed(inv::recordsNamed(e), e.read);
    return "";
  }
  void type(const std::string& t) override { e.inv.InvoiceNo = t; }
  std::string shown() const override { return rt::clip(e.inv.InvoiceNo.str()); }
  std::string save() override {
    twk_test::BuilderAnswers a;
    return inv::storeTradeEntry(a, e) ? "" : toldOf(a);
  }
};
// A new PO of the vendor ("VENDOR [JOB]": its line of the job when one is named).
struct NamingPOForm : HeldForm {
  twkap::POMasterRecord head;
  std::vector<twkap::PODetailRecord> lines;
  twkap::AsRead named;
  std::string open(const std::string& key) override {
    std::istringstream in(key);
    uint32_t vendor = 0;
    std::string job;
    in >> vendor >> job;
    twkap::APVendorRecord v;
    if (!twkap::readNamedVendor(vendor, v, named)) return "no vendor " + key;
    head.VendorID = v.VendorID;
    head.IssueDate = rt::today();
    lines = {twk_test::CompanyBuilder::jobLine("2", "150.00")};
    if (!job.empty()) lines.front().JobID = job, lines.front().CostCode = "";
    twkap::readNamed(twkap::po::recordsNamed(head, lines), named);
    head.POAmount = twk_test::CompanyBuilder::quantityOf("150.00");
    head.PreTaxAmount = head.POAmount.value();
    return "";
  }
  void type(const std::string& t) override { head.ShipToInstructions = t; }
  std::string shown() const override { return rt::clip(head.ShipToInstructions.str()); }
  std::string save() override {
    shownMessages().clear();
    head.PONumber = std::to_string(twkap::po::proposedPONumber());
    return twkap::po::savePO(head, lines, true, 0, nullptr, nullptr, &named).ok ? "" : lastShown();
  }
};
struct CoPayeeForm : HeldForm {
  db::Buffer<twkap::APVendorRecord> v{"APVendor"};
  db::Access<twkap::APVendorRecord> access{v};
  twkap::APVendorRecord before;
  twkap::AsRead named;
  std::string open(const std::string& key) override {
    const auto vendors = twk_test::Records::all<twkap::APVendorRecord>("APVendor");
    twkap::APVendorRecord coPayee;
    if (vendors.empty() || !twkap::placeVendor(v, vendors.front().VendorID) ||
        !twkap::readNamedVendor(uint32_t(std::stoul(key)), coPayee, named))
      return "no vendor " + key;
    before = v.rec();
    v.CoPayeeVendorID = coPayee.VendorID;
    return "";
  }
  void type(const std::string& t) override { v.Contact = t; }
  std::string shown() const override { return rt::clip(v.Contact.str()); }
  std::string save() override {
    twkap::VendorSave how;
    how.request = 2;
    how.before = before;
    how.userId = rt::clip(twkap::UserID.str());
    how.named = named;
    return twkap::saveVendor(how, access).outcome == twkap::SaveOutcome::Saved ? "" : lastShown();
  }
};
// A new retention payment invoice in a batch ("BATCH ..."), releasing 1.00 of the first contract that
// holds retention, as the retention form makes one: its batch, job and budget line as the form shows
// them; its description typed.
struct NamingRetentionForm : HeldForm {
  twkap::APInvBRecord r;
  std::vector<inv::ReleaseLine> lines;
  twkap::AsRead named;
  std::string open(const std::string& key) override {
    const int batch = std::atoi(key.c_str());
    for (const auto& p : twk_test::Records::all<twkap::APInvRecord>("APInv"))
      if (!r.InvoiceID && rt::clip(p.Type.str()) == "S" && inv::outstandingRetention(p) >= rt::Decimal(1)) {
        const inv::Contract c{p.JobID.str(), p.CostCode.str(), p.ChangeOrderID, p.VendorID};
        twkap::APVendorRecord v;
        if (!twkap::readVendor(p.VendorID, v)) return "no subcontractor of " + rt::clip(p.InvoiceNo.str());
        db::Buffer<twkap::APInvBRecord> nb("APInvB");
        db::Access<twkap::APInvBRecord> na(nb);
        if (na.TryPrimeAutoInc() != db::Level::Benign) return "no invoice number";
        r.InvoiceID = nb.InvoiceID;
        r.BatchNo = std::to_string(batch);
        r.Type = "R";
        r.PayStatusFlag = "O";
        r.InvoiceDate = rt::today();
        r.InvoiceNo = "R-NAMED";
        r.JobID = c.jobId;
        r.CostCode = c.costCode;
        r.ChangeOrderID = c.changeOrderId;
        inv::takeRetentionSubcontractor(r, v);
        lines = inv::buildReleaseLines(c, {});
        inv::spreadRelease(lines, rt::Decimal(1), 1);
        inv::approveRelease(r, rt::Decimal(1));
      }
    if (!r.InvoiceID) return "no contract holds retention";
    twkap::readNamed(inv::retentionNamed(r), named);
    return "";
  }
  void type(const std::string& t) override { r.Description = t; }
  std::string shown() const override { return rt::clip(r.Description.str()); }
  std::string save() override {
    twk_test::BuilderAnswers a;
    return inv::saveRetentionInvoice(a, r, true, {}, lines, nullptr, nullptr, &named) ? "" : toldOf(a);
  }
};
// A subcontract invoice of the batches ("INVOICE JOB CODE") backcharging 10.00 to the job's cost code,
// chosen as the subcontract form's Backcharges tab chooses it: the job and budget line kept as read.
struct NamingSubcontractForm : InvoiceForm {
  NamingSubcontractForm() : InvoiceForm(true) {}
  std::string open(const std::string& key) override {
    std::istringstream in(key);
    std::string number, job, code;
    in >> number >> job >> code;
    if (std::string why = InvoiceForm::open(number); !why.empty()) return why;
    inv::SubcontractBilling b;
    inv::openingFigures(b, e.inv);
    e.inv.BackChargeAccountType = "Job";
    inv::setBackchargeAccount(e.inv, {job, code, ""});
    e.inv.BackCharged = rt::Decimal(10);
    inv::calcInvoiceTotals(b, e.inv);
    twkap::NamedRecords charged;
    charged.backcharge(e.inv);
    twkap::readNamed(charged, e.read);
    return "";
  }
};
// A line of a trade invoice of the batches ("INVOICE JOB"), made a line of the job on the line form
// and saved by the line form's own OK: the job as the form took it.
struct NamingLineForm : HeldForm {
  twkap::APDetBRecord line;
  twkap::AsRead named;
  std::string open(const std::string& key) override {
    std::istringstream in(key);
    std::string number, job;
    in >> number >> job;
    inv::TradeEntry e;
    if (!inv::loadTradeEntry(batchInvoice(number), e) || e.lines.empty()) return "no invoice " + number;
    line = e.lines.front();
    line.DetailType = "Job";
    line.JobID = job;
    line.CostCode = "";
    twkap::NamedRecords job_;
    job_.job(job, "");
    twkap::readNamed(job_, named);
    return "";
  }
  void type(const std::string& t) override { line.Description = t; }
  std::string shown() const override { return rt::clip(line.Description.str()); }
  std::string save() override {
    twk_test::BuilderAnswers a;
    return inv::saveLine(a, line, false, "", &named) ? "" : toldOf(a);
  }
};
// The first pending payment of a posted invoice ("INVOICE VENDOR"), the vendor made its co-payee as
// the pending payment form takes one; its amount typed.
struct NamingPaymentForm : HeldForm {
  PaymentForm f;
  twkap::AsRead named;
  std::string open(const std::string& key) override {
    std::istringstream in(key);
    std::string number;
    uint32_t vendor = 0;
    in >> number >> vendor;
    if (std::string why = f.open(number); !why.empty()) return why;
    twkap::APVendorRecord v;
    if (!twkap::readNamedVendor(vendor, v, named)) return "no vendor " + key;
    f.p.CoPayee = vendor;
    return "";
  }
  void type(const std::string& t) override { f.type(t); }
  std::string shown() const override { return f.shown(); }
  std::string save() override {
    auto shares = pay::paymentLines(f.p.InvoiceID, f.p.RecordID);
    if (!shares.empty()) pay::spreadAmountChange(shares, twkap::cents(f.p.AmountPaid.value()));
    std::string why;
    return pay::savePendingPayment(f.p, shares, &why, f.read, &named) ? "" : why;
  }
};
// The batch form on a batch: its description typed.
struct BatchForm : HeldForm {
  twkap::APBatchRecord batch;
  ReadStamp read;
  std::string open(const std::string& key) override {
    return inv::loadBatch(uint16_t(std::atoi(key.c_str())), batch, &read) ? "" : "no batch " + key;
  }
  void type(const std::string& t) override { batch.Description = t; }
  std::string shown() const override { return rt::clip(batch.Description.str()); }
  std::string save() override {
    twk_test::BuilderAnswers a;
    return inv::saveBatch(a, batch, false, false, batch.BatchID, read) ? "" : toldOf(a);
  }
};

uint32_t poNumbered(const std::string& number) {
  for (const auto& h : twk_test::Records::all<twkap::POMasterRecord>("POMaster"))
    if (rt::clip(h.PONumber.str()) == number) return h.POID;
  return 0;
}

// A note's form: the first note of a record as its notes list reads it (`listed`, with their rows);
// its text typed.
struct NoteForm : HeldForm {
  twkap::NotesRecord note;
  ReadStamp read;
  virtual std::vector<twkap::NotesRecord> listed(const std::string& key, twkap::AsRead& rows) const = 0;
  std::string open(const std::string& key) override {
    twkap::AsRead rows;
    const auto notes = listed(key, rows);
    if (notes.empty()) return "no note of " + key;
    note = notes.front();
    read = rows.of("Notes", note.RecordID);
    return "";
  }
  void type(const std::string& t) override { note.Note = t; }
  std::string shown() const override { return rt::clip(note.Note.str()); }
};

// The first note of a PO as the PO form's notes list reads it (written at once, as the note window's
// OK writes it).
struct PONoteForm : NoteForm {
  std::vector<twkap::NotesRecord> listed(const std::string& key, twkap::AsRead& rows) const override {
    return twkap::po::notesOf(poNumbered(key), &rows);
  }
  std::string save() override {
    shownMessages().clear();
    return twkap::po::changePONote(note, read, note.Heading.str(), note.Note.str()) ? "" : lastShown();
  }
  std::string remove() override {
    shownMessages().clear();
    return twkap::po::deletePONote(note, read) ? "" : lastShown();
  }
};

// The first note of a retention payment invoice as its form's notes list reads it.
struct RetentionNoteForm : NoteForm {
  std::vector<twkap::NotesRecord> listed(const std::string& key, twkap::AsRead& rows) const override {
    return inv::retentionNotes(batchInvoice(key), &rows);
  }
  std::string save() override {
    twk_test::BuilderAnswers a;
    return inv::saveRetentionNote(note, false, a, read) ? "" : toldOf(a);
  }
  std::string remove() override {
    twk_test::BuilderAnswers a;
    return inv::deleteRetentionNote(note, read, a) ? "" : toldOf(a);
  }
};

// A job of the job set-up: the form's buffer placed on it; its name typed.
struct JobForm : HeldForm {
  db::Buffer<twkap::JCHeaderRecord> j{"JCHeader"};
  std::string open(const std::string& key) override {
    return twkap::placeRecord(j, twkap::JCHeaderRecord::KeyJobID, [&](auto& b) { b.JobID = key; }) ? "" : "no job " + key;
  }
  void type(const std::string& t) override { j.JobName = t; }
  std::string shown() const override { return rt::clip(j.JobName.str()); }
  std::string save() override { return twkap::setup::saveJob(j, false); }
  std::string remove() override { return twkap::setup::removeJob(j); }
};

// A checking account's bank in the check set-up: its first bank line typed.
struct BankForm : HeldForm {
  twkap::checks::CheckSetup setup;
  twkap::checks::BankDetails bank;
  std::string open(const std::string& key) override {
    setup = twkap::checks::readCheckSetup(key);
    bank = twkap::checks::readBankDetails(key);
    return bank.row ? "" : "no bank of " + key;
  }
  void type(const std::string& t) override { bank.lines[0] = t; }
  std::string shown() const override { return rt::clip(bank.lines[0]); }
  std::string save() override { return twkap::checks::saveCheckSetup(setup, &bank); }
};

// Company Settings: the settings as the window opens them; the company's name typed (or another
// setting named, or the report footer kept beside the settings record).
struct SettingsForm : HeldForm {
  host::Company& company;
  std::string field;
  host::CompanySetup opened, entered;
  explicit SettingsForm(host::Company& c, std::string typedField = "CompanyName") : company(c), field(std::move(typedField)) {}
  std::string open(const std::string&) override {
    opened = entered = company.setup();
    return "";
  }
  void type(const std::string& t) override { (field == "reportFooter" ? entered.reportFooter : entered[field]) = t; }
  std::string shown() const override { return rt::clip(field == "reportFooter" ? entered.reportFooter : entered[field]); }
  std::string save() override {
    try {
      company.saveSetup(rt::clip(twkap::UserID.str()), entered, opened);
      opened = entered;
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
};

// A user in the Users window, as the window shows it from the list; the first name typed.
struct UserForm : HeldForm {
  host::Company& company;
  host::UserEntry read, entered;
  explicit UserForm(host::Company& c) : company(c) {}
  std::string open(const std::string& key) override {
    for (const host::UserEntry& e : company.users())
      if (e.userId == key) {
        read = entered = e;
        return "";
      }
    return "no user " + key;
  }
  void type(const std::string& t) override { entered.firstName = t; }
  std::string shown() const override { return rt::clip(entered.firstName); }
  std::string save() override {
    try {
      company.saveUser(rt::clip(twkap::UserID.str()), entered, &read);
      return open(entered.userId);
    } catch (const std::exception& e) {
      return e.what();
    }
  }
};

// 1099 Printing Options: the options record as the window reads it; the 1096 contact typed (or the
// company's 1099 minimum).
struct Options1099Form : HeldForm {
  bool minimum;
  twkap::APLimitsRecord opt;
  ReadStamp read;
  rt::Decimal minimumShown, minimumRead;
  explicit Options1099Form(bool min) : minimum(min) {}
  std::string open(const std::string&) override {
    minimumShown = minimumRead = twkap::form1099::companyMinimum();
    return twkap::form1099::fetchOptions(opt, &read.row, &read.rev);
  }
  void type(const std::string& t) override {
    if (minimum) minimumShown = *rt::Decimal::parse(t);
    else opt.LienCPFilename = t;
  }
  std::string shown() const override { return minimum ? minimumShown.toString() : rt::clip(opt.LienCPFilename.str()); }
  std::string save() override {
    const std::string why = twkap::form1099::saveOptions(opt, read, minimumShown, minimumRead);
    if (why.empty()) minimumRead = minimumShown;
    return why;
  }
};

// The 1099 history form on a row of the list: the row and its vendor as the form reads them; the
// vendor's federal id typed.
struct History1099Form : HeldForm {
  db::Buffer<twkap::APHistRecord> hist{"APHist"};
  db::Buffer<twkap::APVendorRecord> vendor{"APVendor"};
  std::string open(const std::string& key) override {
    if (!twkap::form1099::placeHistory(hist, uint32_t(std::stoul(key))) || !twkap::placeVendor(vendor, hist.VendorID))
      return "no 1099 history row " + key;
    return "";
  }
  void type(const std::string& t) override { vendor.FederalID = t; }
  std::string shown() const override { return rt::clip(vendor.FederalID.str()); }
  std::string save() override { return twkap::form1099::saveHistoryForm(hist, vendor, false, "", rt::clip(twkap::UserID.str())); }
};

// A lien waiver as its form opens it from the list; its comments typed.
struct LienWaiverForm : HeldForm {
  twkap::APLienRecord w;
  ReadStamp read;
  std::string open(const std::string& key) override {
    const auto found = twkap::lien::fetchWaiver(uint32_t(std::stoul(key)), &read);
    if (!found) return "no lien waiver " + key;
    w = *found;
    return "";
  }
  void type(const std::string& t) override { w.Comments = t; }
  std::string shown() const override { return rt::clip(w.Comments.str()); }
  std::string save() override {
    std::string problem;
    return twkap::lien::saveWaiver(w, rt::clip(twkap::UserID.str()), problem, read) ? "" : problem;
  }
};

// Lien Waiver Settings: the layout of the first release type chosen ("0" to "2").
struct LienSettingsForm : HeldForm {
  twkap::lien::Settings s;
  std::string open(const std::string&) override {
    std::string problem;
    s = twkap::lien::readSettings(true, &problem);
    return problem;
  }
  void type(const std::string& t) override { s.codes[0] = uint8_t(std::stoi(t)); }
  std::string shown() const override { return std::to_string(s.codes[0]); }
  std::string save() override { return twkap::lien::saveSettings(s, rt::clip(twkap::UserID.str()), rt::clip(twkap::DataPath.str())); }
};

// The company's check set-up: its stub lines on user-designed checks typed.
struct CheckSetupForm : HeldForm {
  twkap::checks::CheckSetup opened, entered;
  std::string open(const std::string&) override {
    opened = entered = twkap::checks::readCheckSetup("");
    return "";
  }
  void type(const std::string& t) override { entered.designedStubLines = std::stoi(t); }
  std::string shown() const override { return std::to_string(entered.designedStubLines); }
  std::string save() override {
    const std::string why = twkap::checks::saveCheckSetup(entered, nullptr, &opened);
    if (why.empty()) opened = entered;
    return why;
  }
};

// The payment selection limits: the first job of the range typed.
struct PayLimitsForm : HeldForm {
  twkap::APLimitsRecord rec;
  ReadStamp read;
  std::string open(const std::string&) override {
    std::string error;
    return pay::ensurePayLimits(rec, nullptr, &error, &read) ? "" : error;
  }
  void type(const std::string& t) override { rec.JobFrom = t; }
  std::string shown() const override { return rt::clip(rec.JobFrom.str()); }
  std::string save() override {
    std::string error;
    return pay::savePayLimits(rec, &error, read) ? "" : error;
  }
};

// A drop list's value, changed in the drop-list editor: the value typed.
struct DropListForm : HeldForm {
  twkap::DropListRecord row;
  ReadStamp read;
  std::string value;
  std::string open(const std::string& key) override {
    if (!twkap::readDropListValue(uint32_t(std::stoul(key)), row, read)) return "no drop list value " + key;
    value = rt::clip(row.StringVal.str());
    return "";
  }
  void type(const std::string& t) override { value = t; }
  std::string shown() const override { return value; }
  std::string save() override {
    return twkap::saveDropListValue(row.FieldName.str(), row.RecordID, value, rt::clip(twkap::UserID.str()), rt::today(), read)
               ? ""
               : lastShown();
  }
};

// The vendor form's field labels: the first label typed.
struct PromptsForm : HeldForm {
  twkap::UserDefRecord opened, entered;
  std::string open(const std::string&) override {
    opened = entered = twkap::loadVendorPrompts(false);
    return "";
  }
  void type(const std::string& t) override { entered.U1 = t; }
  std::string shown() const override { return rt::clip(entered.U1.str()); }
  std::string save() override {
    if (!twkap::saveVendorPrompts(entered, opened)) return lastShown();
    opened = entered;
    return "";
  }
};

// A vendor's amount paid in a year, edited in its cell of the vendor form's list (the key: the
// row's RecordID); the amount typed.
struct PaidYearForm : HeldForm {
  twkap::APHistRecord read;
  std::string typed;
  std::string open(const std::string& key) override {
    db::Buffer<twkap::APHistRecord> b("APHist");
    if (!twkap::placeRecord(b, twkap::APHistRecord::KeyRecordID, [&](auto& r) { r.RecordID = uint32_t(std::stoul(key)); }))
      return "no amount paid " + key;
    read = b.rec();
    typed = read.Amount.value().toString();
    return "";
  }
  void type(const std::string& t) override { typed = t; }
  std::string shown() const override { return typed; }
  std::string save() override {
    shownMessages().clear();
    const twkap::APHistRecord listed = read;
    const bool saved = twkap::editPaidYear(read.RecordID, 2, typed, [listed](const twkap::APHistRecord& r) {
      return r.Year == listed.Year && r.Amount.value() == listed.Amount.value();
    });
    return saved ? "" : lastShown();
  }
};

// Check printing's laser print height: its code chosen.
struct PrintHeightForm : HeldForm {
  uint8_t read = 0, chosen = 0;
  std::string open(const std::string&) override {
    read = chosen = twkap::readCompanySettings().LaserPrintHeight;
    return "";
  }
  void type(const std::string& t) override { chosen = uint8_t(std::stoi(t)); }
  std::string shown() const override { return std::to_string(chosen); }
  std::string save() override {
    const std::string why = twkap::checks::storeLaserPrintHeight(chosen, read);
    if (why.empty()) read = chosen;
    return why;
  }
};

// A user-designed form in the form designer, opened from a form folder both stations use (the key:
// the file's path); its name typed.
struct DesignedForm : HeldForm {
  std::string folder, name;
  designer::Form form;
  designer::FormFileRead read;
  std::string open(const std::string& key) override {
    folder = fs::path(key).parent_path().string();
    name = fs::path(key).filename().string();
    try {
      read = designer::readFormFile(designer::pathInFolder(folder, name));
      if (!read.existed) return "no form " + key;
      form = designer::parseForm(read.text);
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  void type(const std::string& t) override { form.name = t; }
  std::string shown() const override { return form.name; }
  std::string save() override {
    try {
      designer::saveFormInFolder(form, folder, name, &read);
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
};

std::unique_ptr<HeldForm> makeForm(const std::string& name, host::Company& company) {
  if (name == "trade" || name == "subcontract") return std::make_unique<InvoiceForm>(name == "subcontract");
  if (name == "retention") return std::make_unique<RetentionForm>();
  if (name == "vendor" || name == "vendorfed") return std::make_unique<VendorForm>(name == "vendorfed");
  if (name == "options1099" || name == "minimum1099") return std::make_unique<Options1099Form>(name == "minimum1099");
  if (name == "hist1099") return std::make_unique<History1099Form>();
  if (name == "lienwaiver") return std::make_unique<LienWaiverForm>();
  if (name == "liensettings") return std::make_unique<LienSettingsForm>();
  if (name == "checksetup") return std::make_unique<CheckSetupForm>();
  if (name == "paylimits") return std::make_unique<PayLimitsForm>();
  if (name == "droplist") return std::make_unique<DropListForm>();
  if (name == "prompts") return std::make_unique<PromptsForm>();
  if (name == "printheight") return std::make_unique<PrintHeightForm>();
  if (name == "paidyear") return std::make_unique<PaidYearForm>();
  if (name == "designedform") return std::make_unique<DesignedForm>();
  if (name == "payment") return std::make_unique<PaymentForm>();
  if (name == "selectitems") return std::make_unique<SelectItemsForm>();
  if (name == "po") return std::make_unique<POForm>();
  if (name == "ponote") return std::make_unique<PONoteForm>();
  if (name == "retentionnote") return std::make_unique<RetentionNoteForm>();
  if (name == "job") return std::make_unique<JobForm>();
  if (name == "bank") return std::make_unique<BankForm>();
  if (name == "settings") return std::make_unique<SettingsForm>(company);
  if (name == "settingsmin") return std::make_unique<SettingsForm>(company, "MinimumAmount1099");
  if (name == "user") return std::make_unique<UserForm>(company);
  if (name == "settingsfooter") return std::make_unique<SettingsForm>(company, "reportFooter");
  if (name == "settingsphone") return std::make_unique<SettingsForm>(company, "Phone");
  if (name == "newpo") return std::make_unique<NewPOForm>();
  if (name == "namingtrade") return std::make_unique<NamingTradeForm>();
  if (name == "namingpo") return std::make_unique<NamingPOForm>();
  if (name == "copayee") return std::make_unique<CoPayeeForm>();
  if (name == "namingpayment") return std::make_unique<NamingPaymentForm>();
  if (name == "namingretention") return std::make_unique<NamingRetentionForm>();
  if (name == "namingsubcontract") return std::make_unique<NamingSubcontractForm>();
  if (name == "namingline") return std::make_unique<NamingLineForm>();
  if (name == "batch") return std::make_unique<BatchForm>();
  return nullptr;
}

// The batch list window at this station: the batch highlighted, its total answered; then, while the
// window stays open, "again" highlights another batch and this one again (the list read anew from
// its view) and answers the total shown, "close" closes it.
std::string batchListAt(uint16_t batch) {
  ui::Driver drv;
  drv.timeoutMs = 600'000;   // the window stays open while the other station works
  std::string out = "ok";
  drv.onOpen("Accounts Payable Invoices", [&](ui::Screen& s) {
    auto rowOf = [&](uint16_t id) {
      const auto rows = s.rows("?BROWSE:1");
      for (size_t r = 0; r < rows.size(); ++r)
        if (s.cell("?BROWSE:1", int(r + 1), 2) == std::to_string(id)) return int(r + 1);
      return 0;
    };
    const int row = rowOf(batch);
    if (!row) {
      twk_test::stationReply("fail no batch " + std::to_string(batch));
      s.close();
      return;
    }
    s.select("?BROWSE:1", row);
    twk_test::stationReply("total " + rt::clip(s.text("?DISPLAYTOTAL")));
    for (std::string line; std::getline(std::cin, line);) {
      if (line == "again") {
        s.select("?BROWSE:1", row == 1 ? 2 : 1);
        s.select("?BROWSE:1", rowOf(batch));
        twk_test::stationReply("total " + rt::clip(s.text("?DISPLAYTOTAL")));
      } else {
        break;   // "close"
      }
    }
    s.close();
  });
  twkap::BrowseAPBatch();
  for (const auto& f : drv.failures()) out = "fail " + f;
  return out;
}

// An invoice window at this station (`kind`: trade, subcontract or retention), changing the invoice
// numbered `number`: `typed` typed as its description, then "open" answered; the test's "ok" presses
// OK (a refusal's message answered) and is answered with the window's state ("open" or "closed"),
// the description it shows and the message it gave; "close" leaves the window (Cancel, a question
// answered Yes).
std::string invoiceWindowAt(const std::string& kind, const std::string& number, const std::string& typed) {
  struct Window {
    const char* title;
    const char* description;
    void (*run)();
  };
  const std::map<std::string, Window> windows{
      {"trade", {"Changing a Trade Invoice", "?APIB:Description", twkap::UpdateAPInv}},
      {"subcontract", {"Changing a Subcontract Invoice", "?APIB:Description", twkap::UpdateAPSubInvoice}},
      {"retention", {"Changing a Retention Payment Invoice", "?APIB:DESCRIPTION", twkap::UpdateAPRetInvoice}},
  };
  const auto w = windows.find(kind);
  if (w == windows.end()) return "fail unknown window " + kind;
  const uint32_t id = batchInvoice(number);
  if (!id || !twkap::placeRecord(twkap::APIB, twkap::APInvBRecord::KeyInvoiceID, [&](auto& b) { b.InvoiceID = id; }) ||
      !inv::loadBatch(uint16_t(std::atoi(twkap::APIB.BatchNo.str().c_str())), twkap::APB))
    return "fail no invoice " + number;
  ui::Driver drv;
  drv.timeoutMs = 600'000;   // the window stays open while the other station works
  bool opened = false;
  drv.onOpen(w->second.title, [&](ui::Screen& f) {
    opened = true;
    f.type(w->second.description, typed);
    twk_test::stationReply("open");
    std::string line;
    std::getline(std::cin, line);   // "ok"
    drv.answer(1);
    f.press("?OK");
    std::string told;
    for (const std::string& m : drv.shown())
      if (m.rfind("message|", 0) == 0) told = m;
    std::replace(told.begin(), told.end(), '\n', ' ');
    const bool stays = f.open() && !f.manager().closing();   // a saved invoice's form is closing
    twk_test::stationReply(std::string(stays ? "open" : "closed") + " " + rt::clip(f.text(w->second.description)) + " | " + told);
    std::getline(std::cin, line);   // "close"
    if (stays) {
      drv.answer(1);   // cancel without saving: Yes
      f.press("?Cancel");
    }
  });
  ui::GlobalRequest = ui::ChangeRecord;
  w->second.run();
  if (!opened) {   // the window refused to open: the test is told instead of "open"
    std::string why = drv.failures().empty() ? (drv.shown().empty() ? "" : drv.shown().back()) : drv.failures().front();
    std::replace(why.begin(), why.end(), '\n', ' ');
    return "fail the window did not open: " + why;
  }
  return "closed";
}

// "Selecting an Invoice for Payment" at this station on the posted invoice numbered `number`, with
// `copayee` (when not 0) made the co-payee of its first pending payment on the pending payment form;
// then "open" answered. The test's "cancel", "escape" or "closebox" leaves it that way, answered with
// the window's state ("open" or "closed") and the messages it gave (a window Cancel keeps open is
// then closed as the program's end closes it).
std::string selectItemsWindowAt(const std::string& number, uint32_t copayee) {
  const uint32_t id = postedInvoice(number);
  if (!id || !twkap::placeRecord(twkap::API, twkap::APInvRecord::KeyInvoiceID, [&](auto& b) { b.InvoiceID = id; }))
    return "fail no invoice " + number;
  ui::Driver drv;
  drv.timeoutMs = 600'000;   // the window stays open while the other station works
  bool opened = false;
  drv.onOpen("Selecting an Invoice for Payment", [&](ui::Screen& f) {
    opened = true;
    if (copayee) {
      f.select("?PendingList", 1);
      drv.onOpen("Update Pending Payments", [&](ui::Screen& p) {
        p.check("?CoPayeeFlag", true);
        p.type("?APIP:CoPayee", std::to_string(copayee));
        p.press("?OK");
      });
      f.press("?Change");
    }
    twk_test::stationReply(drv.failures().empty() ? "open" : "fail " + drv.failures().front());
    std::string way;
    std::getline(std::cin, way);
    const size_t before = drv.shown().size();
    for (int i = 0; i < 2; ++i) drv.answer(1);   // whatever Cancel asks: its first answer
    if (way == "cancel") f.press("?Cancel");
    else if (way == "escape") f.key("", ui::EscKey);
    else f.close();   // "closebox"
    std::string told;
    for (size_t i = before; i < drv.shown().size(); ++i) told += (told.empty() ? "" : " ") + drv.shown()[i];
    std::replace(told.begin(), told.end(), '\n', ' ');
    const bool stays = f.manager().isOpen() && !f.manager().closing();
    twk_test::stationReply(std::string(stays ? "open" : "closed") + " | " + told);
    if (stays) f.manager().close(ui::RequestCancelled);
  });
  ui::GlobalRequest = ui::ChangeRecord;
  twkap::UpdateAPPaySelect();
  if (!opened) return "fail the window did not open";
  return "closed";
}

// The first pending payment of the posted invoice numbered `number`, as the selection form lists it,
// made a hand check numbered `check` from account `account` and saved as its form saves it; then the
// hand payments posted as the check printing window posts them (a check run printing no checks).
std::string handPaidAt(const std::string& number, const std::string& check, const std::string& account) {
  PaymentForm f;
  if (std::string why = f.open(number); !why.empty()) return "fail " + why;
  f.p.HandCheck = 1;
  f.p.CheckNo = check;
  f.p.CheckingAccount = account;
  f.p.PaidDate = rt::today();
  if (std::string why = f.save(); !why.empty()) return "fail " + why;
  twkap::checks::CheckRunState& run = twkap::checks::CheckRun();
  run = twkap::checks::CheckRunState{};
  run.CheckingAccount = account;
  run.CheckDate = rt::today();
  run.CheckOrder = "N";
  const twkap::checks::RunCompletion done = twkap::checks::completeCheckRun(run, {}, false);
  run = twkap::checks::CheckRunState{};
  return done.posted ? "ok" : "fail " + done.problem;
}

// A new pending payment of `amount` on the posted invoice numbered `number`, saved as the pending
// payment form saves one (the amount spread over the lines as a typed amount is).
std::string pendingAddedAt(const std::string& number, const std::string& amount) {
  twkap::APInvPmtRecord p;
  p.InvoiceID = postedInvoice(number);
  p.AmountPaid = *rt::Decimal::parse(amount);
  auto lines = pay::paymentLines(p.InvoiceID, 0);
  pay::spreadAmountChange(lines, twkap::cents(p.AmountPaid.value()));
  std::string why;
  return pay::savePendingPayment(p, lines, &why) ? "ok" : "fail " + why;
}

// The posted invoice numbered `number` selected for payment as Payment Selection's buttons select it
// (`how`: "check" by the check run, else a hand check numbered `how` from `account`), or held with
// `how` as the reason ("hold"): "ok", or "fail" and why.
std::string paySelectedAt(const std::string& what, const std::string& number, const std::string& how, const std::string& account) {
  const uint32_t id = postedInvoice(number);
  if (!id) return "fail no invoice " + number;
  twk_test::BuilderAnswers a;
  std::string why;
  if (what == "hold") return pay::setHold(id, true, how, &why) ? "ok" : "fail " + why;
  pay::PayValues v;
  if (how != "check") {
    v.kind = pay::HandCheck;
    v.handCheckNumber = how;
    v.handCheckDate = rt::today();
    v.handCheckAccount = account;
  }
  const pay::Selected s = pay::selectInvoice(a, id, v);
  return s.done ? "ok" : "fail " + s.problem + toldOf(a);
}

// A click in the tag column of loaded row `row` of the list, as its user ticks the row.
void tagRow(ui::Screen& s, const std::string& list, int row) {
  auto* table = static_cast<QTableView*>(s.control(list).widget());
  const int middle = table->visualRect(table->model()->index(row - 1, 0)).center().y();
  int du = 0;
  while (s.manager().win.duY(du) < middle) ++du;   // the dialog unit at the row's middle
  s.click(list, 3, du);
}

// A list window at this station (`kind`: vendors, pos, invoices, payselect, vendorinvoices: the
// vendor form's Invoice History of the invoice's vendor) with the row of `key` (a vendor id, a PO
// number, a batch invoice's or a posted invoice's number) highlighted, answered "shown"; the test's
// "press" presses the list's Delete (Payment Selection's Deselect, the vendor form's Place Hold on
// Highlighted Invoice), "press select|selectall|deselectall|hold" Payment Selection's Select, Select
// All and Deselect All (the row tagged first) or Hold, "press selecteverything" Select All with no
// row tagged (every row the list lists), "press handcheck|eft" Handcheck/Credit Card (hand check
// 88199 of the first bank account) and EFT (the highlighted invoice); each question is answered with its first
// button (Yes), a hold's reason given, and the press is answered with the messages shown ("told
// ...") and, in Payment Selection, " | row " and the row's selected amount as it shows it then (in
// the vendor form's Invoice History the row's pay flag);
// "close" closes the window.
std::string listWindowAt(const std::string& kind, const std::string& key) {
  struct ListWindow {
    const char* title;
    const char* list;
    int column;   // the column that holds the key
    const char* button;
    void (*run)();
  };
  const std::map<std::string, ListWindow> windows{
      {"vendors", {"Accounts Payable Vendors", "?Browse:1", 2, "?Delete:2", twkap::BrowseAPVendor}},
      {"pos", {"Purchase Orders", "?Browse:1", 4, "?Delete", twkap::BrowsePOMaster}},
      {"taggedpos", {"Purchase Orders", "?Browse:1", 4, "?Delete", twkap::BrowsePOMaster}},   // tagged, then Delete's "Tagged"
      {"invoices", {"Accounts Payable Invoices", "?LIST", 4, "?DELETE", twkap::BrowseAPBatch}},
      {"payselect", {"Invoice Payment Selection", "?List", 3, "?Deselect", twkap::APPaySelect}},
      {"jobs", {"Jobs", "?Browse:1", 1, "?Delete", twkap::Jobs}},   // the list's own Delete request
      {"vendorinvoices", {"Changing a Vendor", "?Browse:2", 13, "?PlaceHold", twkap::UpdateAPVendor}},
      // the batch list's Delete batch: "&Invoices" (its invoices, not the batch) answered
      {"batches", {"Accounts Payable Invoices", "?BROWSE:1", 2, "?DELETE:3", twkap::BrowseAPBatch}},
  };
  const std::map<std::string, std::string> paySelectButtons{{"select", "?Select"},           {"selectall", "?SelectAll"},
                                                             {"selecteverything", "?SelectAll"}, {"deselectall", "?DeselectAll"},
                                                             {"hold", "?Hold"},                  {"handcheck", "?HandCheck"},
                                                             {"eft", "?EFT"}};
  const auto w = windows.find(kind);
  if (w == windows.end()) return "fail unknown list " + kind;
  const bool invoiceRows = kind == "payselect" || kind == "vendorinvoices";
  const std::string cellKey = invoiceRows ? std::to_string(postedInvoice(key)) : key;
  if (kind == "vendorinvoices") {   // the vendor form on the invoice's vendor, as its list opens it
    twkap::APInvRecord i;
    if (!twkap::readPostedInvoice(postedInvoice(key), i)) return "fail no invoice " + key;
    if (!twkap::placeRecord(twkap::APV, twkap::APVendorRecord::KeyVendorID, [&](auto& v) { v.VendorID = i.VendorID; }))
      return "fail no vendor of " + key;
    ui::GlobalRequest = ui::ChangeRecord;
  }
  std::string batch;   // the batch list: the invoice's batch highlighted first
  if (kind == "invoices")
    for (const auto& i : twk_test::Records::all<twkap::APInvBRecord>("APInvB"))
      if (rt::clip(i.InvoiceNo.str()) == key) batch = std::to_string(std::atoi(i.BatchNo.str().c_str()));
  ui::Driver drv;
  drv.timeoutMs = 600'000;   // the window stays open while the other station works
  bool opened = false;
  drv.onOpen(w->second.title, [&](ui::Screen& s) {
    opened = true;
    // the row of `text` in `column` of the list, paging down from the top; 0 when not listed
    auto rowOf = [&](const std::string& list, int column, const std::string& text) {
      s.key(list, ui::HomeKey);
      for (int page = 0; page < 200; ++page) {
        const auto rows = s.rows(list);
        for (size_t r = 0; r < rows.size(); ++r)
          if (rt::clip(rows[r][size_t(column - 1)]) == text) return int(r + 1);
        const std::vector<std::string> last = rows.empty() ? std::vector<std::string>{} : rows.back();
        s.key(list, ui::PgDnKey);
        const auto after = s.rows(list);
        if (after.empty() || after.back() == last) return 0;
      }
      return 0;
    };
    std::string line;
    if (!batch.empty()) {
      const int b = rowOf("?BROWSE:1", 2, batch);
      if (b) s.select("?BROWSE:1", b);
    }
    if (kind == "vendorinvoices") s.choose("?CurrentTab", 6);   // Invoice History
    const int row = rowOf(w->second.list, w->second.column, cellKey);
    if (!row) {
      twk_test::stationReply("fail " + key + " is not listed");
    } else {
      s.select(w->second.list, row);
      if (kind == "taggedpos") s.press("?Tag");
      twk_test::stationReply("shown");
      std::getline(std::cin, line);   // "press" [BUTTON]
      const std::string which = line.size() > 6 ? line.substr(6) : "";
      std::string button = w->second.button;
      if (!which.empty()) {
        const auto b = paySelectButtons.find(which);
        if (kind != "payselect" || b == paySelectButtons.end()) {
          twk_test::stationReply("fail no button " + which + " in " + kind);
          std::getline(std::cin, line);   // "close"
          s.close();
          return;
        }
        button = b->second;
      }
      if (which == "selectall" || which == "deselectall") tagRow(s, w->second.list, row);
      if (which == "handcheck")   // a hand check of the company's first bank account
        drv.onOpen("Hand Payment Information", [&](ui::Screen& h) {
          const auto banks = twk_test::Records::all<twkap::GLBankRecord>("GLBank");
          h.type("?HandCheckNumber", "88199");
          if (!banks.empty()) h.type("?HandCheckAccount", rt::clip(banks.front().Account.str()));
          h.press("?OK");
        });
      if (which == "hold" || kind == "vendorinvoices")
        drv.onOpen("Placing a Payment Hold", [&](ui::Screen& h) {
          h.type(kind == "payselect" ? "?MOD:HoldReason" : "?HoldReason", "A held this").press("?PlaceHold");
        });
      const std::size_t before = drv.shown().size();
      shownMessages().clear();
      if (kind == "taggedpos") drv.answer(2);   // "Delete Which Purchase Orders?": the tagged ones
      // every listed invoice: the vendors' notices answered, a co-payee asked for left unchosen
      const int questions = which == "selecteverything" ? 100 : 3;
      if (which == "selecteverything") drv.onOpen("Assign Co-Payee", [](ui::Screen& c) { c.close(); });
      for (int i = 0; i < questions; ++i) drv.answer(1);
      s.press(button);
      // the window's messages, and the notices of the routines it called
      std::string told;
      for (std::size_t i = before; i < drv.shown().size(); ++i)
        if (drv.shown()[i].rfind("message|", 0) == 0) told += (told.empty() ? "" : " / ") + drv.shown()[i];
      for (const std::string& m : shownMessages()) told += (told.empty() ? "" : " / ") + m;
      std::replace(told.begin(), told.end(), '\n', ' ');
      if (kind == "payselect") {   // the row as the list shows it now
        const int now = rowOf(w->second.list, w->second.column, cellKey);
        told += " | row " + (now ? rt::clip(s.cell(w->second.list, now, 15)) : std::string("gone"));
      }
      if (kind == "vendorinvoices") {   // the row's pay flag as the list shows it now, the page as it stands
        std::string flag = "gone";
        for (const auto& cells : s.rows(w->second.list))
          if (rt::clip(cells[size_t(w->second.column - 1)]) == cellKey) flag = rt::clip(cells[6]);
        told += " | row " + flag;
      }
      twk_test::stationReply("told " + (told.empty() ? std::string("nothing") : told));
    }
    std::getline(std::cin, line);   // "close"
    s.close();
  });
  w->second.run();
  return opened ? "closed" : "fail the list did not open";
}

// The in-use mark of batch `batch` as this station's user works it, every "Batch In Use" question
// answered Proceed: "tag" (the batch list's Tag), "untagall" (Untag All, as the list's Close clears
// its tags), "enter" (an invoice form of the batch opened from the list), "leave" (that form left,
// its Cancel), "delete NUMBER" (an invoice of the batch deleted from the list, Yes to the question),
// "post" (Post Tagged Batches) and "move" (the batch's first invoice moved to another batch), each
// "Batch In Use" answered Cancel there.
// Answered "asked" or "quiet" (whether "Batch In Use" was asked), and for a tag the batch's tag.
std::string batchMarkAt(const std::string& what, uint16_t batch, const std::string& number) {
  twk_test::BuilderAnswers a;
  a.answers = {2, 1};
  std::string out;
  if (what == "tag") {
    inv::toggleBatchTag(a, batch);
    out = twkap::isTagged(twkap::TagQue, batch) ? " tagged" : " untagged";
  } else if (what == "untagall") {
    inv::untagAllBatches(a);
  } else if (what == "enter") {
    if (!inv::takeBatchForEntry(a, batch)) out = " refused";
  } else if (what == "leave") {
    inv::leaveBatchEntry(a, batch);
  } else if (what == "delete") {
    if (!inv::deleteInvoice(a, batch, batchInvoice(number))) out = " refused " + toldOf(a);
  } else if (what == "post") {   // Post Tagged Batches, "Batch In Use" answered Cancel; nothing is posted here
    struct NoPosting : inv::PostingSteps {
      bool begin() override { return false; }
      void backup() override {}
      bool handOff() override { return false; }
      void end() override {}
    } steps;
    a.answers = {1};
    inv::postTaggedBatches(a, steps, batch);
  } else if (what == "move") {   // the batch's first invoice moved to another batch, "Batch In Use" answered Cancel
    uint16_t target = 0;
    for (const auto& other : twk_test::Records::all<twkap::APBatchRecord>("APBatch"))
      if (other.BatchID != batch && !target) target = other.BatchID;
    uint32_t first = 0;
    for (const auto& i : twk_test::Records::all<twkap::APInvBRecord>("APInvB"))
      if (std::atoi(i.BatchNo.str().c_str()) == batch && !first) first = i.InvoiceID;
    if (!first || !target) return "fail no invoice to move";
    a.answers = {1};
    if (inv::moveCopyInvoices(a, false, {first}, target).done) out = " moved";
  } else {
    return "fail unknown mark command " + what;
  }
  return (a.saw("Batch In Use") ? "asked" : "quiet") + out;
}

// Disabled in the test program's own run: started only as a station (--gtest_also_run_disabled_tests).
TEST(FormStationChild, DISABLED_Run) {
  const char* folder = std::getenv("TWK_STATION_FOLDER");
  if (!folder) GTEST_SKIP() << "runs as a station of FormsAtTwoStations only";
  db::routeFileCompaniesToTestServer("");   // a company file, also in the suite's server pass
  rt::setPresenter([](const rt::Message& m) {   // nobody to ask: the default answer, the text kept
    shownMessages().push_back(m.title + ": " + m.text);
    return m.defaultButton;
  });
  // the start of the program (host main): its settings folder, the company opened and checked, the
  // login, the user's settings, the session joined
  const std::string settings = host::defaultSettingsFolder();
  fs::create_directories(settings);
  ::chmod(settings.c_str(), 0700);
  const char* server = std::getenv("TWK_STATION_SERVER");
  const char* schema = std::getenv("TWK_STATION_SCHEMA");
  const char* user = std::getenv("TWK_STATION_USER");
  const std::string userId = user ? user : "ADM";
  host::Company company(folder, server ? server : "", schema ? schema : "");
  ASSERT_EQ(company.login(userId, kPassword), host::LoginResult::Accepted);
  company.setGlobals(userId, settings);
  inv::joinCompany();
  // as the program's start: the set-up records and how checks print are the administrators' to change
  const host::AdministratorRights rights(company);
  twkap::GlobalDate = 0;
  twk_test::CompanyBuilder b;
  std::map<std::string, std::unique_ptr<HeldForm>> forms;
  twk_test::stationReply("ready");
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream in(line);
    std::string cmd, name, rest;
    in >> cmd >> name;
    std::getline(in >> std::ws, rest);
    shownMessages().clear();
    if (cmd == "open" || cmd == "look") {   // open FORM KEY; look FORM KEY: a fresh open, its field answered
      auto f = makeForm(name, company);
      if (!f) {
        twk_test::stationReply("fail unknown form " + name);
        continue;
      }
      const std::string why = f->open(rest);
      if (!why.empty()) {
        twk_test::stationReply("fail " + why);
        continue;
      }
      twk_test::stationReply(cmd == "look" ? f->shown() : "ok");
      if (cmd == "open") forms[name] = std::move(f);
    } else if (cmd == "addnote") {   // addnote ponote PO / addnote retentionnote INVOICE: a note added as its form adds one
      bool added = false;
      if (name == "ponote") {
        added = twkap::po::addPONote(poNumbered(rest), "Gate", "First note");
      } else if (name == "retentionnote") {
        twkap::NotesRecord n;
        n.FileName = "APInvB";
        n.EntityID = std::to_string(batchInvoice(rest));
        n.Date = rt::today();
        n.UserID = twkap::UserID.str();
        n.Note = "First note";
        twk_test::BuilderAnswers a;
        twkap::ReadStamp read;
        added = batchInvoice(rest) && inv::saveRetentionNote(n, true, a, read);
      }
      twk_test::stationReply(added ? "ok" : "fail no note added to " + rest);
    } else if (cmd == "free") {   // free FORM: the key of a record nothing else names, which its Delete may delete
      std::string key;
      if (name == "vendor") {   // a new vendor, saved as the vendor form saves one
        db::Buffer<twkap::APVendorRecord> form("APVendor");
        db::Access<twkap::APVendorRecord> access(form);
        twkap::APVendorRecord fresh;
        twkap::primeNewVendor(fresh, twkap::readCompanySettings());
        twkap::VendorNumberList numbers;
        numbers.build();
        fresh.VendorID = numbers.proposal(false);
        fresh.VendorName = "Station Delete Supply";
        fresh.Active = 1;
        form = fresh;
        form.forgetRow();
        twkap::VendorSave how;
        how.userId = rt::clip(twkap::UserID.str());
        how.request = 1;
        how.proposed = fresh.VendorID;
        if (twkap::saveVendor(how, access).outcome == twkap::SaveOutcome::Saved) key = std::to_string(form.VendorID);
      } else if (name == "job") {   // a new job, saved as the job form saves one
        db::Buffer<twkap::JCHeaderRecord> j("JCHeader");
        // a number no job has yet (the server's company is shared by the cases)
        int number = 9901;
        for (const auto& job : twk_test::Records::all<twkap::JCHeaderRecord>("JCHeader"))
          if (std::atoi(rt::clip(job.JobID.str()).c_str()) >= number) number = std::atoi(rt::clip(job.JobID.str()).c_str()) + 1;
        j.JobID = std::to_string(number);
        j.JobName = "Station delete job";
        const std::string why = twkap::setup::saveJob(j, true);
        key = why.empty() ? rt::clip(j.JobID.str()) : "";
        if (!why.empty()) name += ": " + why;
      } else if (name == "budget") {   // free budget JOB: a budget line of the job, of the first material cost code
        std::string code;
        for (const auto& c : twk_test::Records::all<twkap::JCCodeRecord>("JCCode"))
          if (code.empty() && twkap::setup::costTypeOf(rt::clip(c.CostCode.str())) == "M") code = rt::clip(c.CostCode.str());
        db::Buffer<twkap::JCCostRecord> l("JCCost");
        l.JobID = rest;
        l.CostCode = code;
        l.Description = "Station budget line";
        l.OriginalBudget = rt::Decimal(1000);
        const std::string why = code.empty() ? "no material cost code" : twkap::setup::saveBudgetLine(l, true);
        key = why.empty() ? rest + " " + code : "";
        if (!why.empty()) name += ": " + why;
      } else if (name == "po") {   // free po [NUMBER]: a new PO as the PO form saves one (of the number typed)
        twkap::POMasterRecord head;
        const auto vendors = twk_test::Records::all<twkap::APVendorRecord>("APVendor");
        head.VendorID = vendors.empty() ? 0 : vendors.front().VendorID;
        head.IssueDate = rt::today();
        head.PONumber = rest.empty() ? std::to_string(twkap::po::proposedPONumber()) : rest;
        std::vector<twkap::PODetailRecord> lines{twk_test::CompanyBuilder::jobLine("2", "150.00")};
        head.POAmount = twk_test::CompanyBuilder::quantityOf("150.00");
        head.PreTaxAmount = head.POAmount.value();
        if (twkap::po::savePO(head, lines, true, rest.empty() ? std::stoul(head.PONumber.str()) : 0).ok) key = rt::clip(head.PONumber.str());
        else name += ": " + lastShown();
      } else if (name == "batch") {   // free batch [ID]: a new batch as the batch form saves one (of the number typed)
        twkap::APBatchRecord batch;
        inv::primeBatch(batch, false);
        batch.Description = "Station batch";
        batch.BatchID = uint16_t(rest.empty() ? 0 : std::atoi(rest.c_str()));
        twk_test::BuilderAnswers a;
        if (inv::saveBatch(a, batch, true, false)) key = std::to_string(batch.BatchID);
        else name += ": " + toldOf(a);
      }
      twk_test::stationReply(key.empty() ? "fail no free " + name : "ok " + key);
    } else if (cmd == "unbudget") {   // unbudget JOB CODE: the budget line deleted as Budget Lines deletes it
      std::istringstream more(rest);
      std::string code;
      more >> code;
      db::Buffer<twkap::JCCostRecord> l("JCCost");
      const bool found = twkap::placeRecord(l, twkap::JCCostRecord::KeyRecordID,
                                            [&](auto& b) { b.RecordID = inv::jobCostRecordId(name, code, twkap::CostCodeLen); });
      const std::string why = found ? twkap::setup::removeBudgetLine(l) : "no budget line " + code + " of job " + name;
      twk_test::stationReply(why.empty() ? "deleted" : "fail " + why);
    } else if (cmd == "dropbatch") {   // dropbatch ID: the batch list's Delete batch of an empty batch, "&Batch" answered
      twk_test::BuilderAnswers a;
      a.answers = {2};
      bool gone = false;
      inv::deleteBatch(a, uint16_t(std::atoi(name.c_str())), &gone);
      twk_test::stationReply(gone ? "deleted" : "fail " + toldOf(a));
    } else if (cmd == "eftvendor") {   // eftvendor vendor: a new vendor saved by EFT Settings, held in its form
      // the vendor form saves a new vendor first (as proposed from its Available list), then EFT
      // Settings saves its bank record; the form goes on holding the vendor as saved
      auto f = std::make_unique<VendorForm>();
      twkap::APVendorRecord fresh;
      twkap::primeNewVendor(fresh, twkap::readCompanySettings());
      twkap::VendorNumberList numbers;
      numbers.build();
      fresh.VendorID = numbers.proposal(false);
      fresh.VendorName = "Station EFT Supply";
      f->v = fresh;
      f->v.forgetRow();
      twkap::VendorSave how;
      how.userId = rt::clip(twkap::UserID.str());
      how.request = 1;
      how.proposed = fresh.VendorID;
      std::string out = "fail the new vendor was not saved: " + lastShown();
      if (twkap::saveVendor(how, f->access).outcome == twkap::SaveOutcome::Saved) {
        f->before = f->v.rec();
        twkap::PRDDepRecord bank;
        bank.VendorID = int32_t(f->v.VendorID);
        bank.BankName = "First Station Bank";
        bank.Routing = "111000025";
        bank.Account = "123456789";
        bank.Type = "C";
        out = twkap::saveVendorEft(bank, true, how.userId, 0, {}) == twkap::EftSave::Saved
                  ? "ok " + std::to_string(f->v.VendorID)
                  : "fail the bank record was not saved: " + lastShown();
        forms[name] = std::move(f);
      }
      twk_test::stationReply(out);
    } else if (cmd == "renumber") {   // renumber vendor NUMBER: another number chosen on the open vendor form
      auto it = forms.find(name);
      auto* f = it == forms.end() ? nullptr : dynamic_cast<VendorForm*>(it->second.get());
      if (f) f->v.VendorID = uint32_t(std::stoul(rest));
      twk_test::stationReply(f ? "ok" : "fail " + name + " is not an open vendor form");
    } else if (cmd == "type" || cmd == "shown" || cmd == "save" || cmd == "delete" || cmd == "recalc") {   // type FORM TEXT; shown FORM; save FORM; delete FORM; recalc FORM
      auto it = forms.find(name);
      if (it == forms.end()) {
        twk_test::stationReply("fail " + name + " is not open");
      } else if (cmd == "type") {
        it->second->type(rest);
        twk_test::stationReply("ok");
      } else if (cmd == "shown") {
        twk_test::stationReply(it->second->shown());
      } else if (cmd == "recalc") {
        const std::string why = it->second->recalculate();
        twk_test::stationReply(why.empty() ? "recalculated" : "fail " + why);
      } else if (cmd == "delete") {
        std::string told = it->second->remove();
        std::replace(told.begin(), told.end(), '\n', ' ');
        twk_test::stationReply(told.empty() ? "deleted" : "refused " + told);
      } else {
        const std::string told = it->second->save();
        std::string flat = told;
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        twk_test::stationReply(told.empty() ? "saved" : "refused " + flat);
      }
    } else if (cmd == "make") {   // make lienwaiver|droplist|hist1099: one made by its own routine, its key answered
      const auto vendors = twk_test::Records::all<twkap::APVendorRecord>("APVendor");
      const uint32_t vendorId = vendors.empty() ? 0 : vendors.front().VendorID;
      const std::string user = rt::clip(twkap::UserID.str());
      std::string out = "fail unknown kind " + name;
      if (name == "lienwaiver") {
        twkap::APLienRecord typed;
        typed.VendorID = vendorId;
        typed.CheckNumber = "4711";
        typed.Amount = rt::Decimal(250);
        std::string problem;
        out = twkap::lien::addWaiver(typed, user, problem) ? "ok " + std::to_string(typed.RecordID) : "fail " + problem;
      } else if (name == "droplist") {
        // a value the list does not hold yet (the server's company is shared by the cases)
        std::string agent = "Lee Stationer";
        auto listed = [](const std::string& v) {
          for (const auto& d : twkap::dropListRows("POM Purchasing Agent"))
            if (rt::clip(d.StringVal.str()) == v) return std::to_string(d.RecordID);
          return std::string();
        };
        for (int n = 2; !listed(agent).empty(); ++n) agent = "Lee Stationer " + std::to_string(n);
        out = twkap::saveDropListValue("POM Purchasing Agent", 0, agent, user, rt::today()) && !listed(agent).empty()
                  ? "ok " + listed(agent)
                  : "fail " + lastShown();
      } else if (name == "designedform") {   // designedform FOLDER: a check form saved there by the designer
        designer::Form f;
        f.reportType = "PrintAPCheckFM";
        f.name = "Checks";
        f.bands.push_back(designer::Band{designer::BandKind::Detail, "Detail", 3000});
        try {
          out = "ok " + designer::saveFormInFolder(f, rest, "stations.twkform");
        } catch (const std::exception& e) {
          out = std::string("fail ") + e.what();
        }
      } else if (name == "hist1099") {
        db::Buffer<twkap::APHistRecord> h("APHist");
        db::Buffer<twkap::APVendorRecord> v("APVendor");
        h.VendorID = vendorId;
        // a year the vendor has no row of yet (the server's company is shared by the cases)
        h.Year = 2019;
        for (const auto& row : twk_test::Records::all<twkap::APHistRecord>("APHist"))
          if (row.VendorID == vendorId && row.Year <= h.Year) h.Year = int16_t(row.Year - 1);
        h.Amount = rt::Decimal(300);
        const std::string why = twkap::placeVendor(v, vendorId) ? twkap::form1099::saveHistoryForm(h, v, true, "", user) : "no vendor";
        out = why.empty() ? "ok " + std::to_string(h.RecordID) + " " + std::to_string(vendorId) : "fail " + why;
      }
      twk_test::stationReply(out);
    } else if (cmd == "release") {   // release: a retention invoice of a contract that holds retention
      std::string out = "fail no contract holds retention";
      for (const auto& p : twk_test::Records::all<twkap::APInvRecord>("APInv"))
        if (rt::clip(p.Type.str()) == "S" && inv::outstandingRetention(p) >= rt::Decimal(1)) {
          b.enterRetentionRelease(p.InvoiceID, 100);
          out = batchInvoice(b.lastReleaseNumber()) ? "ok " + b.lastReleaseNumber() : "fail " + b.answers.text();
          break;
        }
      twk_test::stationReply(out);
    } else if (cmd == "enter") {   // enter BATCH N PREFIX VENDOR: N invoices of two lines in the batch
      std::istringstream more(name + " " + rest);
      int batch = 0, n = 0;
      std::string prefix;
      uint32_t vendor = 0;
      more >> batch >> n >> prefix >> vendor;
      b.enterIn(uint16_t(batch));
      std::string out = "ok";
      for (int i = 1; i <= n && out == "ok"; ++i) {
        inv::TradeEntry e = b.newEntry(vendor, prefix + "-" + std::to_string(i));
        e.lines = {twk_test::CompanyBuilder::line(1000 + i), twk_test::CompanyBuilder::line(250)};
        inv::totalsFromLines(e);
        if (!inv::storeTradeEntry(b.answers, e)) out = "fail invoice " + std::to_string(i) + ": " + b.answers.text();
      }
      twk_test::stationReply(out);
    } else if (cmd == "window") {   // window KIND NUMBER TEXT: an invoice window, see invoiceWindowAt
      std::istringstream more(rest);
      std::string number, typed;
      more >> number;
      std::getline(more >> std::ws, typed);
      twk_test::stationReply(invoiceWindowAt(name, number, typed));
    } else if (cmd == "selectwindow") {   // selectwindow NUMBER [COPAYEE]: see selectItemsWindowAt
      twk_test::stationReply(selectItemsWindowAt(name, rest.empty() ? 0 : uint32_t(std::stoul(rest))));
    } else if (cmd == "handpay") {   // handpay NUMBER CHECK ACCOUNT: see handPaidAt
      std::istringstream more(rest);
      std::string check, account;
      more >> check >> account;
      twk_test::stationReply(handPaidAt(name, check, account));
    } else if (cmd == "addpayment") {   // addpayment NUMBER AMOUNT: see pendingAddedAt
      twk_test::stationReply(pendingAddedAt(name, rest));
    } else if (cmd == "payselect" || cmd == "payhold") {   // payselect NUMBER check|CHECK [ACCOUNT]; payhold NUMBER REASON
      std::istringstream more(rest);
      std::string how, account;
      more >> how >> account;
      twk_test::stationReply(paySelectedAt(cmd == "payhold" ? "hold" : "select", name, how, account));
    } else if (cmd == "list") {   // list KIND KEY: a list window, see listWindowAt
      twk_test::stationReply(listWindowAt(name, rest));
    } else if (cmd == "mark") {   // mark WHAT BATCH [NUMBER]: a batch's in-use mark, see batchMarkAt
      std::istringstream more(rest);
      int batch = 0;
      std::string number;
      more >> batch >> number;
      twk_test::stationReply(batchMarkAt(name, uint16_t(batch), number));
    } else if (cmd == "batchlist") {   // batchlist BATCH: the batch list window, see batchListAt
      twk_test::stationReply(batchListAt(uint16_t(std::atoi(name.c_str()))));
    } else if (cmd == "quit") {
      forms.clear();
      twk_test::stationReply("bye");
      return;
    } else {
      twk_test::stationReply("fail unknown command " + cmd);
    }
  }
}

// ---- the test's side ---------------------------------------------------------------------------

using twk_test::StationProcess;

// The demo company as a first start makes it, made once; each case works on a copy (a company file)
// or on a server company of its own.
class FormsAtTwoStations : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    db::routeFileCompaniesToTestServer("");   // the stations' own company file, also in the server pass
    made_ = (fs::current_path() / "forms-made").string();
    twk_test::makeFileCompany(made_, kPassword);
  }

 protected:
  void SetUp() override {
    folder_ = (fs::current_path() / ("forms-company-" + std::to_string(++cases_))).string();
    fs::remove_all(folder_);
    fs::copy(made_, folder_, fs::copy_options::recursive);
  }
  virtual ~FormsAtTwoStations() = default;
  // Station "b" works as the clerk CLK, the others as the administrator ADM.
  static std::string userOf(const std::string& station) { return station == "b" ? "CLK" : "ADM"; }
  virtual std::unique_ptr<StationProcess> start(const std::string& name) {
    return std::make_unique<StationProcess>("FormStationChild.DISABLED_Run", folder_,
                                            (fs::current_path() / ("forms-home-" + std::to_string(cases_) + "-" + name)).string(),
                                            std::vector<std::string>{"TWK_STATION_USER=" + userOf(name)});
  }
  // One answer of a fresh reader of the company's tables.
  virtual std::string value(const std::string& sql) const { return twk_test::fileValue(folder_ + "/company.db", sql); }

  // Stations A, B (the clerk) and C, a retention payment invoice made at A ("ok " and its number in
  // `release`), the newest PO's number, and a note added to each at A.
  struct Three {
    std::unique_ptr<StationProcess> a, b, c;
    std::string release, po;
  };
  void startThree(Three& st) {
    st.a = start("a");
    st.b = start("b");
    st.c = start("c");
    st.release = st.a->ask("release");
    ASSERT_EQ(st.release.rfind("ok ", 0), 0u) << st.release;
    st.po = value("SELECT \"PONumber\" FROM \"POMaster\" ORDER BY \"POID\" DESC LIMIT 1");
    ASSERT_EQ(st.a->ask("addnote ponote " + st.po), "ok");
    ASSERT_EQ(st.a->ask("addnote retentionnote " + st.release.substr(3)), "ok");
  }
  static void expectToldOfAnotherStation(const std::string& told) {
    std::string lower = told;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    EXPECT_NE(lower.find("another station"), std::string::npos) << "A is not told of the other station's change: " << told;
  }

  // The forms of records two stations can save: A opens, the other station (the clerk where a clerk
  // works, else another administrator) saves the same record, A saves. The other station's save
  // is kept (a fresh open shows it), A is told that another station changed the record, nothing of
  // A's save is written, and A's form still holds what A typed. The forms of the records (invoices,
  // payments, POs, vendors, jobs) or of the settings and set-up, each part on stations of its own.
  enum class SaveForms { Records, Settings };
  void aFormsSaveNeverLandsOnAnotherStationsSave(SaveForms part) {
    Three st;
    ASSERT_NO_FATAL_FAILURE(startThree(st));
    auto &a = st.a, &b = st.b, &c = st.c;
    const std::string &release = st.release, &po = st.po;
    // records the demo company has none of, each made by its own routine
    std::map<std::string, std::string> made;
    for (const char* kind : {"lienwaiver", "droplist", "hist1099"}) {
      const std::string answer = a->ask(std::string("make ") + kind);
      ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
      made[kind] = answer.substr(3);
    }
    const std::string designed = a->ask("make designedform " + folder_ + "-forms");
    ASSERT_EQ(designed.rfind("ok ", 0), 0u) << designed;
    const std::string histRow = made["hist1099"].substr(0, made["hist1099"].find(' '));
    const std::string histVendor = made["hist1099"].substr(made["hist1099"].find(' ') + 1);
    // the other station saves through `otherForm` (the same form when none is named) on `otherKey`;
    // `recalc`: A recalculates the form's figures after that save, before its own
    struct Row {
      std::string form, key, other, mine, theirs, otherForm = "", otherKey = "";
      bool recalc = false;
    };
    const std::vector<Row> records{
        {"trade", "CL-90733", "b", "A typed this", "B saved this"},
        {"subcontract", "SSE-1002-02", "b", "A typed this", "B saved this"},
        {"retention", release.substr(3), "b", "A typed this", "B saved this"},
        {"vendor", value("SELECT min(\"VendorID\") FROM \"APVendor\""), "b", "A typed this", "B saved this"},
        {"vendor", value("SELECT min(\"VendorID\") FROM \"APVendor\""), "b", "A typed again", "B saved again", "", "", true},
        {"payment", "EOS-56302", "b", "11.00", "12.00"},
        {"selectitems", "CL-90702", "b", "A typed this", "B saved this"},
        {"po", po, "b", "A typed this", "B saved this"},
        {"ponote", po, "b", "A typed this", "B saved this"},
        {"retentionnote", release.substr(3), "b", "A typed this", "B saved this"},
        {"job", value("SELECT min(\"JobID\") FROM \"JCHeader\""), "c", "A typed this", "B saved this"},
        {"bank", value("SELECT min(\"Account\") FROM \"GLBank\""), "c", "A typed this", "B saved this"},
    };
    const std::vector<Row> settings{
        {"settings", "company", "c", "A typed this", "B saved this"},
        {"settingsfooter", "company", "c", "A typed this", "B saved this"},
        {"user", "CLK", "c", "A typed this", "B saved this"},
        {"options1099", "company", "c", "A typed this", "B saved this"},
        {"minimum1099", "company", "c", "700.00", "800.00", "settingsmin"},
        {"hist1099", histRow, "b", "11-1111111", "22-2222222", "vendorfed", histVendor},
        {"paidyear", histRow, "c", "11.00", "12.00"},
        {"lienwaiver", made["lienwaiver"], "b", "A typed this", "B saved this"},
        {"liensettings", "company", "b", "2", "0"},
        {"checksetup", "company", "c", "5", "7"},
        {"paylimits", "company", "b", "AJOB", "BJOB"},
        {"droplist", made["droplist"], "b", "A typed this", "B saved this"},
        {"prompts", "vendors", "b", "A typed this", "B saved this"},
        {"printheight", "company", "b", "3", "4"},
        {"designedform", designed.substr(3), "b", "A typed this", "B saved this"},
    };
    for (const Row& r : part == SaveForms::Records ? records : settings) {
      SCOPED_TRACE(r.form + " " + r.key);
      StationProcess& other = r.other == "b" ? *b : *c;
      const std::string otherForm = r.otherForm.empty() ? r.form : r.otherForm, otherKey = r.otherKey.empty() ? r.key : r.otherKey;
      ASSERT_EQ(a->ask("open " + r.form + " " + r.key), "ok");
      ASSERT_EQ(a->ask("type " + r.form + " " + r.mine), "ok");
      ASSERT_EQ(other.ask("open " + otherForm + " " + otherKey), "ok");
      ASSERT_EQ(other.ask("type " + otherForm + " " + r.theirs), "ok");
      ASSERT_EQ(other.ask("save " + otherForm), "saved");
      if (r.recalc) {
        ASSERT_EQ(a->ask("recalc " + r.form), "recalculated");
      }
      const std::string told = a->ask("save " + r.form);
      EXPECT_EQ(told.rfind("refused ", 0), 0u) << "A's save landed on the other station's: " << told;
      expectToldOfAnotherStation(told);
      EXPECT_EQ(a->ask("shown " + r.form), r.mine) << "what A typed is gone from A's form";
      EXPECT_EQ(c->ask("look " + r.form + " " + r.key), r.theirs) << "the other station's save was not kept";
    }
    a->quit();
    b->quit();
    c->quit();
  }

  // The forms' Delete of a record two stations can save: A opens it (or its list reads it), the
  // other station saves the record, A deletes it. Refused: A is told that another station changed
  // it, nothing is deleted, and the other station's save is kept (a fresh open shows it).
  void aFormsDeleteNeverTakesAnotherStationsSave() {
    Three st;
    ASSERT_NO_FATAL_FAILURE(startThree(st));
    auto &a = st.a, &b = st.b, &c = st.c;
    const std::string &release = st.release, &po = st.po;
    const std::string vendor = c->ask("free vendor"), job = c->ask("free job");
    ASSERT_EQ(vendor.rfind("ok ", 0), 0u) << vendor;
    ASSERT_EQ(job.rfind("ok ", 0), 0u) << job;
    struct Row {
      std::string form, key, other, theirs;
    };
    const std::vector<Row> rows{
        {"ponote", po, "b", "B saved again"},   // the notes before the records they belong to
        {"retentionnote", release.substr(3), "b", "B saved again"},
        {"trade", "CL-90733", "b", "B saved again"},
        {"subcontract", "SSE-1002-02", "b", "B saved again"},
        {"retention", release.substr(3), "b", "B saved again"},
        {"vendor", vendor.substr(3), "b", "B saved again"},
        {"payment", "EOS-56302", "b", "13.00"},
        {"po", po, "b", "B saved again"},
        {"job", job.substr(3), "c", "B saved again"},
    };
    for (const Row& r : rows) {
      SCOPED_TRACE(r.form + " " + r.key);
      StationProcess& other = r.other == "b" ? *b : *c;
      ASSERT_EQ(a->ask("open " + r.form + " " + r.key), "ok");
      ASSERT_EQ(other.ask("open " + r.form + " " + r.key), "ok");
      ASSERT_EQ(other.ask("type " + r.form + " " + r.theirs), "ok");
      ASSERT_EQ(other.ask("save " + r.form), "saved");
      const std::string told = a->ask("delete " + r.form);
      EXPECT_EQ(told.rfind("refused ", 0), 0u) << "A's Delete took the other station's save: " << told;
      expectToldOfAnotherStation(told);
      EXPECT_EQ(c->ask("look " + r.form + " " + r.key), r.theirs) << "the other station's save was not kept";
    }
    a->quit();
    b->quit();
    c->quit();
  }

  // A list's Delete (Payment Selection's Deselect) and the other actions a list takes on its rows
  // (Payment Selection's Select, Select All, Deselect All and Hold, the vendor form's Place Hold on
  // Highlighted Invoice) take the row as the list showed it: A's list shows the row, station B (C
  // for a set-up record) saves the record or deletes it, or selects the invoice for payment (by the
  // check run, by hand check, in part) or holds it, A presses the button. Refused: A is told that
  // another station changed (or deleted) the record, naming the invoice, the other station's save is
  // kept as it saved it, and Payment Selection's row and the vendor form's show the invoice as it is
  // now. A selection A's own list showed is selected anew by Select: its pending payments are replaced.
  void aListsDeleteTakesTheRowAsShown() {
    auto a = start("a");
    auto b = start("b");
    auto c = start("c");
    const std::string saved = c->ask("free vendor"), gone = c->ask("free vendor");
    ASSERT_EQ(saved.rfind("ok ", 0), 0u) << saved;
    ASSERT_EQ(gone.rfind("ok ", 0), 0u) << gone;
    // records no other case works on: the open PO before the newest, invoices of this week's batch,
    // an invoice the demo selected for payment
    const std::string po = value("SELECT \"PONumber\" FROM \"POMaster\" ORDER BY \"POID\" DESC LIMIT 1 OFFSET 1");
    struct Row {
      std::string list, key, form, theirs;   // theirs blank: B deletes the record
      std::string other = "b";               // the station that saves or deletes it (C: set-up records)
      std::string press = "";                // the button A presses: the list's Delete when blank
      std::string work = "";                 // the other station's payment command in place of a form's save
      bool own = false;                      // the work is A's own, done before its list shows the row
      std::string target = "";               // the invoice the work is on, when not the row shown
    };
    const std::string job = c->ask("free job");
    ASSERT_EQ(job.rfind("ok ", 0), 0u) << job;
    // open invoices nothing is selected or held on yet, one for each row that pays one
    int next = 0;
    // (`ready`: of a vendor set up for EFT, its pre-notification sent; each invoice taken once)
    std::set<std::string> used;
    auto openInvoice = [&](bool ready = false) {
      const std::string query =
          "SELECT i.\"InvoiceNo\" FROM \"APInv\" i JOIN \"APVendor\" v ON v.\"VendorID\" = i.\"VendorID\" WHERE "
          "upper(i.\"PayStatusFlag\") = 'O' AND i.\"PendingPayments\" = 0 AND i.\"RetentionToBePosted\" = 0 AND "
          "i.\"DiscountToBePosted\" = 0 AND i.\"HoldPayment\" = 0 AND i.\"NotApproved\" = 0 AND i.\"Payments\" = 0 AND "
          "i.\"ApprovedAmount\" > 0 AND v.\"CoPayeeRequired\" = 0 AND i.\"InvoiceNo\" <> '' AND (SELECT count(*) FROM "
          "\"APInv\" j WHERE j.\"InvoiceNo\" = i.\"InvoiceNo\") = 1 " +
          std::string(ready ? "AND EXISTS (SELECT 1 FROM \"PRDDep\" d WHERE d.\"VendorID\" = i.\"VendorID\" AND d.\"Routing\" <> '' AND "
                              "d.\"Amount\" <> 0) "
                            : "") +
          "ORDER BY i.\"InvoiceID\" LIMIT 1 OFFSET ";
      std::string number;
      for (int n = 0; number.empty() || used.count(number); ++n) {
        number = value(query + std::to_string(ready ? n : next++));
        if (number.empty() || number.rfind("(error", 0) == 0) return std::string();
      }
      used.insert(number);
      return number;
    };
    const std::string account = value("SELECT min(\"Account\") FROM \"GLBank\"");
    // the invoice's hold, pending total and unposted payments (count, amount, kind, check number)
    auto payState = [&](const std::string& number) {
      return value("SELECT i.\"HoldPayment\" || ' ' || i.\"PendingPayments\" || ' / ' || (SELECT count(*) || ' ' || "
                   "coalesce(sum(p.\"AmountPaid\"), 0) || ' ' || coalesce(max(p.\"HandCheck\"), -1) || ' [' || "
                   "coalesce(max(p.\"CheckNo\"), '') || ']' FROM \"APInvPmt\" p WHERE p.\"InvoiceID\" = i.\"InvoiceID\" AND "
                   "p.\"Posted\" <> 1) FROM \"APInv\" i WHERE i.\"InvoiceNo\" = '" + number + "'");
    };
    auto digits = [](const std::string& text) {   // a money figure's digits, without leading zeros
      std::string d;
      for (char ch : text)
        if (std::isdigit(static_cast<unsigned char>(ch))) d += ch;
      return d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
    };
    std::vector<Row> paying;
    auto pays = [&](const std::string& list, const std::string& press, const std::string& work, bool own = false) {
      const std::string number = openInvoice();
      ASSERT_FALSE(number.empty()) << "no open invoice left for " << press << " after " << work;
      std::string command = work == "hold" ? "payhold " + number + " B held this" : "payselect " + number + " " + work;
      if (work != "check" && work != "hold" && work != "part") command += " " + account;
      if (work == "part") command = "addpayment " + number + " 100.00";
      paying.push_back({list, number, "", "", "b", press, command, own});
    };
    // B pays 100.00 of an invoice of a vendor set up for EFT, A selects it by EFT
    const std::string eftInvoice = openInvoice(true);
    ASSERT_FALSE(eftInvoice.empty()) << "no open invoice of a vendor ready for EFT";
    ASSERT_NO_FATAL_FAILURE(pays("payselect", "select", "88101"));          // B pays by hand check
    ASSERT_NO_FATAL_FAILURE(pays("payselect", "select", "part"));           // B pays 100.00 of it
    ASSERT_NO_FATAL_FAILURE(pays("payselect", "select", "hold"));           // B holds it
    ASSERT_NO_FATAL_FAILURE(pays("payselect", "selectall", "88102"));
    ASSERT_NO_FATAL_FAILURE(pays("payselect", "selectall", "part"));
    ASSERT_NO_FATAL_FAILURE(pays("payselect", "deselectall", "check"));     // B selects it for the check run
    ASSERT_NO_FATAL_FAILURE(pays("payselect", "deselectall", "88103"));
    ASSERT_NO_FATAL_FAILURE(pays("payselect", "hold", "88104"));
    ASSERT_NO_FATAL_FAILURE(pays("vendorinvoices", "", "88105"));           // the vendor form's Place Hold
    ASSERT_NO_FATAL_FAILURE(pays("payselect", "select", "88106", true));    // A's own hand check, shown in A's list
    ASSERT_NO_FATAL_FAILURE(pays("payselect", "handcheck", "part"));       // B pays 100.00 of it, A's hand check
    paying.push_back({"payselect", eftInvoice, "", "", "b", "eft", "addpayment " + eftInvoice + " 100.00"});
    // Select All over every row, A's list showing its first page: B pays by hand check the invoice
    // the list shows last, a row it has not drawn (the last row, as it selects every open invoice)
    {
      const std::string listOrder = "FROM \"APInv\" i JOIN \"APVendor\" v ON v.\"VendorID\" = i.\"VendorID\" WHERE "
                                    "upper(i.\"PayStatusFlag\") = 'O' AND i.\"InvoiceNo\" <> '' AND (SELECT count(*) FROM \"APInv\" j "
                                    "WHERE j.\"InvoiceNo\" = i.\"InvoiceNo\") = 1 ";
      const std::string first = value("SELECT i.\"InvoiceNo\" " + listOrder + "ORDER BY upper(v.\"VendorName\"), i.\"InvoiceDate\" LIMIT 1");
      std::string taken;
      for (const Row& r : paying) taken += (taken.empty() ? "'" : ", '") + r.key + "'";
      const std::string last = value("SELECT i.\"InvoiceNo\" " + listOrder + "AND i.\"InvoiceNo\" NOT IN (" + taken + ") AND "
                                     "i.\"PendingPayments\" = 0 AND i.\"HoldPayment\" = 0 AND "
                                     "i.\"NotApproved\" = 0 AND i.\"ApprovedAmount\" > i.\"Payments\" AND v.\"CoPayeeRequired\" = 0 "
                                     "ORDER BY upper(v.\"VendorName\") DESC, i.\"InvoiceDate\" DESC LIMIT 1");
      ASSERT_FALSE(first.empty() || last.empty() || first == last) << first << " " << last;
      paying.push_back({"payselect", first, "", "", "b", "selecteverything", "payselect " + last + " 88107 " + account, false, last});
    }
    const std::vector<Row> rows{
        {"vendors", saved.substr(3), "vendor", "B saved again"},
        {"vendors", gone.substr(3), "vendor", ""},
        {"pos", po, "po", "B saved again"},
        {"taggedpos", po, "po", "B saved again"},
        {"invoices", "NWP-33301", "trade", "B saved again"},
        {"invoices", "EOS-56410", "trade", ""},
        {"payselect", "MF-78101", "payment", "14.00"},
        {"jobs", job.substr(3), "job", "C saved again", "c"},
    };
    std::vector<Row> all = rows;
    all.insert(all.end(), paying.begin(), paying.end());
    for (const Row& r : all) {
      SCOPED_TRACE(r.list + " " + r.key + " " + r.press +
                   (!r.work.empty() ? (r.own ? ", A's own " : ", at " + r.other + ": ") + r.work
                                    : (r.theirs.empty() ? ", deleted at " : ", saved at ") + r.other));
      StationProcess& other = r.own ? *a : r.other == "b" ? *b : *c;
      if (r.own) {
        ASSERT_EQ(other.ask(r.work), "ok");
      }
      ASSERT_EQ(a->ask("list " + r.list + " " + r.key), "shown");
      if (r.own) {
        // A's list showed A's own selection
      } else if (!r.work.empty()) {
        ASSERT_EQ(other.ask(r.work), "ok");
      } else {
        ASSERT_EQ(other.ask("open " + r.form + " " + r.key), "ok");
        if (r.theirs.empty()) {
          ASSERT_EQ(other.ask("delete " + r.form), "deleted");
        } else {
          ASSERT_EQ(other.ask("type " + r.form + " " + r.theirs), "ok");
          ASSERT_EQ(other.ask("save " + r.form), "saved");
        }
      }
      const std::string target = r.target.empty() ? r.key : r.target;
      const std::string saved = r.work.empty() ? "" : payState(target);
      const std::string told = a->ask(r.press.empty() ? "press" : "press " + r.press);
      EXPECT_EQ(a->ask("close"), "closed");
      if (r.own) {
        // the hand check A's list showed is replaced by the check run's payment of the invoice in full
        EXPECT_EQ(told.find("another station"), std::string::npos) << told;
        const std::string now = payState(r.key);
        EXPECT_NE(now.find(" / 1 "), std::string::npos) << "one pending payment: " << now;
        EXPECT_NE(now.find(" 0 []"), std::string::npos) << "by the check run: " << now;
        continue;
      }
      expectToldOfAnotherStation(told);
      if (!r.work.empty()) {
        EXPECT_EQ(payState(target), saved) << "the other station's selection or hold is not as it saved it";
        EXPECT_NE(told.find(target), std::string::npos) << "the invoice is not named: " << told;
        if (r.list == "payselect" && r.target.empty()) {   // the row shows the invoice as it is now
          const std::string pending = saved.substr(saved.find(' ') + 1, saved.find(" / ") - saved.find(' ') - 1);
          EXPECT_EQ(digits(told.substr(told.rfind(" | row "))), digits(pending)) << told;
        }
        if (r.list == "vendorinvoices") {   // the row shows the invoice as it is now: selected for payment
          EXPECT_EQ(told.substr(told.rfind(" | row ")), " | row R") << told;
        }
      } else if (r.theirs.empty()) {
        EXPECT_NE(told.find("another station deleted"), std::string::npos) << "A is not told the record was deleted: " << told;
      } else {
        EXPECT_EQ(c->ask("look " + r.form + " " + r.key), r.theirs) << "the other station's save was not kept";
      }
    }
    a->quit();
    b->quit();
    c->quit();
  }

  // A batch's "Batch In Use" mark stays while the workstation that set it is in the batch: B (the
  // clerk) opens an invoice form of the batch, A works the batch in the ways of each row (over B's
  // mark with Proceed, or before B came), then C tags the batch: C is asked "Batch In Use". A and C
  // are one user: C in the batch, A over C's mark leaves it standing, and B is asked. A station that
  // entered over the mark keeps the batch in use after the marking one leaves, until it leaves too.
  void aBatchMarkIsClearedOnlyByItsWorkstation() {
    const std::string batch = value("SELECT min(\"BatchID\") FROM \"APBatch\" WHERE \"Description\"='Monthly rent'");
    ASSERT_FALSE(batch.empty());
    auto a = start("a");
    auto b = start("b");
    auto c = start("c");
    std::map<std::string, StationProcess*> at{{"a", a.get()}, {"b", b.get()}, {"c", c.get()}};
    struct Step {
      std::string station, what, answer;
    };
    struct Row {
      std::string name;
      std::vector<Step> steps;
      std::string inside = "b", asker = "c";   // the station in the batch, the one asked after
    };
    const std::vector<Row> rows{
        {"A tags the free batch, B enters it, A closes its list",
         {{"a", "tag", "quiet tagged"}, {"b", "enter", "quiet"}, {"a", "untagall", "quiet"}}},
        {"B enters, A enters with Proceed and cancels its form",
         {{"b", "enter", "quiet"}, {"a", "enter", "asked"}, {"a", "leave", "quiet"}}},
        {"B enters, A tags with Proceed and closes its list",
         {{"b", "enter", "quiet"}, {"a", "tag", "asked tagged"}, {"a", "untagall", "quiet"}}},
        {"B enters, A tags with Proceed and untags",
         {{"b", "enter", "quiet"}, {"a", "tag", "asked tagged"}, {"a", "tag", "quiet untagged"}}},
        {"B enters, A moves an invoice out of the batch: asked first",
         {{"b", "enter", "quiet"}, {"a", "move", "asked"}}},
        {"B enters, A deletes an invoice of the batch with Proceed",
         {{"b", "enter", "quiet"}, {"a", "delete LF-RENT", "asked"}}},
        {"A tags the free batch, B enters it, A posts the tagged batch: asked first",
         {{"a", "tag", "quiet tagged"}, {"b", "enter", "quiet"}, {"a", "post", "asked"}}},
        {"C enters, A (C's user) enters with Proceed and cancels its form",
         {{"c", "enter", "quiet"}, {"a", "enter", "asked"}, {"a", "leave", "quiet"}}, "c", "b"},
        {"B enters, A enters with Proceed, B leaves while A stays",
         {{"b", "enter", "quiet"}, {"a", "enter", "asked"}, {"b", "leave", "quiet"}}, "a", "c"},
        {"C enters, A (C's user) enters with Proceed, C leaves while A stays",
         {{"c", "enter", "quiet"}, {"a", "enter", "asked"}, {"c", "leave", "quiet"}}, "a", "b"},
    };
    for (const auto& [name, steps, inside, asker] : rows) {
      SCOPED_TRACE(name);
      for (const Step& s : steps) {
        std::istringstream in(s.what);
        std::string what, number;
        in >> what >> number;
        ASSERT_EQ(at[s.station]->ask("mark " + what + " " + batch + " " + number), s.answer) << s.station << " " << s.what;
      }
      EXPECT_EQ(at[asker]->ask("mark tag " + batch), "asked tagged") << asker << " was not told that " << inside << " is in the batch";
      // every station out of the batch again
      EXPECT_EQ(at[asker]->ask("mark untagall " + batch).rfind("quiet", 0), 0u);
      EXPECT_EQ(at[inside]->ask("mark leave " + batch).rfind("quiet", 0), 0u);
      EXPECT_EQ(a->ask("mark untagall " + batch).rfind("quiet", 0), 0u);
      EXPECT_EQ(value("SELECT \"InUseBy\" FROM \"APBatch\" WHERE \"BatchID\"=" + batch), "");
    }
    a->quit();
    b->quit();
    c->quit();
  }

  // A new vendor saved by EFT Settings keeps its number: the form (at A, where it was saved) or
  // another station (the clerk, where one works) choosing another number for it is refused, told
  // why, and the vendor, its bank record and the note of the bank record stay together under the
  // number it was saved with; no vendor appears under the other number.
  void aSavedVendorKeepsItsNumber() {
    auto a = start("a");
    auto b = start("b");
    auto count = [&](const char* file, const std::string& vendor) {
      return value(std::string("SELECT count(*) FROM \"") + file + "\" WHERE \"VendorID\"=" + vendor);
    };
    for (const std::string renumberedAt : {"a", "b"}) {
      SCOPED_TRACE("renumbered at " + renumberedAt);
      const std::string saved = a->ask("eftvendor vendor");
      ASSERT_EQ(saved.rfind("ok ", 0), 0u) << saved;
      const std::string number = saved.substr(3), other = std::to_string(std::stoul(number) + 500);
      StationProcess& at = renumberedAt == "a" ? *a : *b;
      if (renumberedAt == "b") {
        ASSERT_EQ(b->ask("open vendor " + number), "ok");
      }
      ASSERT_EQ(at.ask("renumber vendor " + other), "ok");
      const std::string told = at.ask("save vendor");
      EXPECT_EQ(told.rfind("refused ", 0), 0u) << "the saved vendor was renumbered: " << told;
      EXPECT_NE(told.find("A saved vendor keeps its number"), std::string::npos) << told;
      EXPECT_EQ(count("APVendor", number), "1");
      EXPECT_EQ(count("PRDDep", number), "1") << "the bank record is not the vendor's";
      EXPECT_NE(count("Notes", number), "0") << "the note of the bank record is not the vendor's";
      for (const char* file : {"APVendor", "PRDDep", "Notes"}) {
        EXPECT_EQ(count(file, other), "0") << file << " under the number chosen";
      }
    }
    a->quit();
    b->quit();
  }

  // The invoice windows themselves (trade, subcontract, retention payment): open at A with a
  // description typed, the invoice saved at B, OK at A: refused with the other station's change
  // named, the window still open with what A typed, and B's save kept.
  void theInvoiceWindowsKeepWhatWasTyped() {
    auto a = start("a");
    auto b = start("b");
    const std::string release = a->ask("release");
    ASSERT_EQ(release.rfind("ok ", 0), 0u) << release;
    for (const auto& [kind, number] : std::vector<std::pair<std::string, std::string>>{
             {"trade", "CL-90733"}, {"subcontract", "SSE-1002-02"}, {"retention", release.substr(3)}}) {
      SCOPED_TRACE(kind + " " + number);
      ASSERT_EQ(a->ask("window " + kind + " " + number + " A typed this"), "open");
      ASSERT_EQ(b->ask("open " + kind + " " + number), "ok");
      ASSERT_EQ(b->ask("type " + kind + " B saved this"), "ok");
      ASSERT_EQ(b->ask("save " + kind), "saved");
      const std::string after = a->ask("ok");
      EXPECT_EQ(after.rfind("open A typed this | message|Invoice Not Saved|Record Changed By Another Station Saving APInvB (InvoiceID ", 0), 0u)
          << after;
      EXPECT_EQ(a->ask("close"), "closed");
      EXPECT_EQ(b->ask("look " + kind + " " + number), "B saved this");
    }
    a->quit();
    b->quit();
  }

  // Company Settings open at C (on a clerk's login on the server); another station's work moves the
  // numbers and choices every user's work moves on (a PO saved takes the next PO number, the laser
  // print height set): C's OK saves what C typed and keeps the other station's numbers. A real
  // setting changed at another station still refuses C's OK, which writes nothing.
  void companySettingsAfterAnotherStationsWork() {
    auto a = start("a");
    auto b = start("b");
    auto c = start("c");
    const std::string height = value("SELECT \"LaserPrintHeight\" FROM \"Systems\"");
    ASSERT_FALSE(height.empty());
    const std::string otherHeight = std::to_string((std::stoi(height) + 1) % 5);
    struct Row {
      std::string what;
      StationProcess& other;
      std::string form, typed;
      bool saved;   // C's save goes through
    };
    const std::vector<Row> rows{
        {"B saves a PO: the next PO number moves", *b, "newpo", "Deliver to the gate", true},
        {"B sets the laser print height", *b, "printheight", otherHeight, true},
        {"A changes the company's phone", *a, "settingsphone", "555-0199", false},
    };
    const auto counters = [&] {
      return value("SELECT \"NextPONumber\" FROM \"Systems\"") + " " + value("SELECT \"LaserPrintHeight\" FROM \"Systems\"");
    };
    int n = 0;
    for (const Row& r : rows) {
      SCOPED_TRACE(r.what);
      const std::string typed = "C typed this " + std::to_string(++n);
      ASSERT_EQ(c->ask("open settings company"), "ok");
      ASSERT_EQ(c->ask("type settings " + typed), "ok");
      const std::string before = counters(), phone = value("SELECT \"Phone\" FROM \"Systems\"");
      ASSERT_EQ(r.other.ask("open " + r.form + " company"), "ok");
      ASSERT_EQ(r.other.ask("type " + r.form + " " + r.typed), "ok");
      ASSERT_EQ(r.other.ask("save " + r.form), "saved");
      const std::string moved = counters();
      const std::string told = c->ask("save settings");
      if (r.saved) {
        ASSERT_NE(moved, before) << "the other station's work moved nothing";
        EXPECT_EQ(told, "saved") << "another station's work refused Company Settings";
        EXPECT_EQ(value("SELECT \"CompanyName\" FROM \"Systems\""), typed);
        EXPECT_EQ(counters(), moved) << "Company Settings wrote its numbers as it read them over the other station's";
        EXPECT_EQ(value("SELECT \"Phone\" FROM \"Systems\""), phone);
      } else {
        EXPECT_EQ(told.rfind("refused ", 0), 0u) << "C's save landed on the other station's setting: " << told;
        expectToldOfAnotherStation(told);
        EXPECT_NE(value("SELECT \"CompanyName\" FROM \"Systems\""), typed);
        EXPECT_EQ(value("SELECT \"Phone\" FROM \"Systems\""), r.typed) << "the other station's setting was not kept";
      }
    }
    a->quit();
    b->quit();
    c->quit();
  }

  // The batch list at A shows a batch's total; B enters invoices into that batch; A highlights
  // another batch and this one again: the total shown is the one on file, B's invoices included.
  void theBatchTotalIsTheOneOnFile() {
    const std::string batch = value("SELECT min(\"BatchID\") FROM \"APBatch\" WHERE \"Description\"='This week''s invoices'");
    ASSERT_FALSE(batch.empty());
    const std::string vendor = value("SELECT min(\"VendorID\") FROM \"APVendor\"");
    auto sumOnFile = [&] {
      return value("SELECT sum(\"ApprovedAmount\") FROM \"APInvB\" WHERE \"BatchNo\"='" + batch + "'");
    };
    auto digits = [](const std::string& s) {
      std::string d;
      for (char ch : s)
        if (std::isdigit(static_cast<unsigned char>(ch))) d += ch;
      d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
      return d;
    };
    auto a = start("a");
    auto b = start("b");
    const std::string before = a->ask("batchlist " + batch);
    ASSERT_EQ(before.rfind("total ", 0), 0u) << before;
    EXPECT_EQ(digits(before), digits(sumOnFile())) << before;
    ASSERT_EQ(b->ask("enter " + batch + " 2 BT " + vendor), "ok");
    const std::string after = a->ask("again");
    EXPECT_NE(digits(after), digits(before)) << "the total shown is the one from before B's invoices: " << after;
    EXPECT_EQ(digits(after), digits(sumOnFile())) << after;
    EXPECT_EQ(a->ask("close"), "ok");
    a->quit();
    b->quit();
  }

  // "Selecting an Invoice for Payment" open at A while another station changes, adds, deletes or
  // pays (a hand check posted by the check run) one of the invoice's pending payments, or after A's
  // own user made a payment's co-payee another vendor on the pending payment form; then A leaves by
  // Cancel, Escape or the close box. A's window closes without a word and writes nothing: the
  // pending payments stay as they were saved, the other station's and A's own alike, with the
  // invoice's pending total and its lines' co-payees as the saves left them.
  void leavingSelectItemsKeepsThePendingPaymentsAsSaved() {
    auto a = start("a");
    auto b = start("b");
    auto c = start("c");
    const std::string fuel = "MF-78101", slab = "GR-21003";   // each selected in full, once
    const std::string account = value("SELECT min(\"Account\") FROM \"GLBank\"");
    // amounts as stored, in cents
    auto pending = [&](const std::string& number) {   // "count amount" of the unposted payments
      return value("SELECT count(*) || ' ' || coalesce(sum(p.\"AmountPaid\"), 0) FROM \"APInvPmt\" p JOIN "
                   "\"APInv\" i ON i.\"InvoiceID\" = p.\"InvoiceID\" WHERE i.\"InvoiceNo\" = '" + number + "' AND p.\"Posted\" <> 1");
    };
    auto invoiceCents = [&](const std::string& number) {
      return value("SELECT \"PendingPayments\" FROM \"APInv\" WHERE \"InvoiceNo\" = '" + number + "'");
    };
    auto coPayees = [&](const std::string& number) {   // the payments' co-payees, then the lines'
      return value("SELECT min(p.\"CoPayee\") || ' ' || max(p.\"CoPayee\") FROM \"APInvPmt\" p JOIN \"APInv\" i ON i.\"InvoiceID\" = "
                   "p.\"InvoiceID\" WHERE i.\"InvoiceNo\" = '" + number + "' AND p.\"Posted\" <> 1") + " / " +
             value("SELECT min(d.\"CoPayee\") || ' ' || max(d.\"CoPayee\") FROM \"APDetail\" d JOIN \"APInv\" i ON i.\"InvoiceID\" = "
                   "d.\"InvoiceID\" WHERE i.\"InvoiceNo\" = '" + number + "'");
    };
    struct Row {
      std::string what, number, copayee, other;
      std::vector<std::pair<std::string, std::string>> theirs;   // the other station's commands and answers
      std::string way;
      std::string pending, invoice, coPayees;                     // as stored after A leaves
    };
    const std::vector<Row> rows{
        {"A's co-payee", fuel, "1", "", {}, "cancel", "1 104470", "104470", "1 1 / 1 1"},
        {"B's change", fuel, "", "b", {{"open payment " + fuel, "ok"}, {"type payment 1000.00", "ok"}, {"save payment", "saved"}}, "cancel",
         "1 100000", "100000", ""},
        {"B's new payment", fuel, "", "b", {{"addpayment " + fuel + " 44.70", "ok"}}, "escape", "2 104470", "104470", ""},
        {"B's delete", fuel, "", "b", {{"open payment " + fuel, "ok"}, {"delete payment", "deleted"}}, "closebox", "1 4470", "4470", ""},
        {"C's check run", slab, "", "c", {{"handpay " + slab + " 88001 " + account, "ok"}}, "cancel", "0 0", "0", ""},
    };
    for (const Row& r : rows) {
      SCOPED_TRACE(r.what + " on " + r.number + ", A leaves by " + r.way);
      ASSERT_EQ(a->ask("selectwindow " + r.number + (r.copayee.empty() ? "" : " " + r.copayee)), "open");
      for (const auto& [command, answer] : r.theirs) ASSERT_EQ((r.other == "b" ? *b : *c).ask(command), answer) << command;
      EXPECT_EQ(a->ask(r.way), "closed | ") << "A's window did not close as it should, or said something";
      EXPECT_EQ(a->answer(), "closed");
      EXPECT_EQ(pending(r.number), r.pending) << "the pending payments are not as they were saved";
      EXPECT_EQ(invoiceCents(r.number), r.invoice) << "the invoice's pending total";
      if (!r.coPayees.empty()) {
        EXPECT_EQ(coPayees(r.number), r.coPayees) << "the payment's and the lines' co-payees";
      }
    }
    a->quit();
    b->quit();
    c->quit();
  }

  // A save names only the records it read: A's form names a record C made (a vendor: a new trade
  // invoice's, a new PO's, the first vendor's co-payee, a pending payment's co-payee; a job of a trade
  // invoice's line or of a PO's line; a budget line of a trade invoice's line, the one a subcontract
  // invoice's backcharge is charged to; the PO a trade invoice bills; a trade invoice's batch, a
  // retention payment invoice's; a job an invoice line takes on the line form), B deletes that record
  // (nothing names it yet; C, an administrator, a job or budget line) and C adds another, given its
  // number. A's OK is refused, naming the record and the other station, and nothing of A's save is
  // written: the invoice, the PO, the co-payee, the payment.
  void aSaveNamesOnlyTheRecordsItRead() {
    auto a = start("a");
    auto b = start("b");
    auto c = start("c");
    const std::string batch = value("SELECT min(\"BatchID\") FROM \"APBatch\" WHERE \"Description\"='This week''s invoices'");
    const std::string vendor = value("SELECT min(\"VendorID\") FROM \"APVendor\"");
    ASSERT_FALSE(batch.empty());
    const std::string trade = "SELECT count(*) FROM \"APInvB\" WHERE \"InvoiceNo\"='A-NAMED'";
    const std::string po = "SELECT count(*) FROM \"POMaster\" WHERE \"ShipToInstructions\"='A-NAMED'";
    const std::string line = value("SELECT min(\"InvoiceNo\") FROM \"APInvB\" WHERE \"BatchNo\"='" + batch + "' AND \"Type\"='T'");
    struct Row {
      std::string kind, form, keyBefore, named, written;   // written: what A's save would have written
    };
    const std::vector<Row> rows{
        {"vendor", "namingtrade", batch + " ", "Vendor ", trade},
        {"vendor", "namingpo", "", "Vendor ", po},
        {"vendor", "copayee", "", "Co-payee ", "SELECT count(*) FROM \"APVendor\" WHERE \"Contact\"='A-NAMED'"},
        {"vendor", "namingpayment", "EOS-56302 ", "Co-payee ", "SELECT count(*) FROM \"APInvPmt\" WHERE \"AmountPaid\"=1500"},
        {"job", "namingtrade", batch + " " + vendor + " ", "Job ", trade},
        {"job", "namingpo", vendor + " ", "Job ", po},
        {"budget", "namingtrade", batch + " " + vendor + " ", "Cost code ", trade},
        {"budget", "namingsubcontract", "SSE-1002-02 ", "Cost code ",
         "SELECT count(*) FROM \"APInvB\" WHERE \"InvoiceNo\"='SSE-1002-02' AND (\"Description\"='A-NAMED' OR \"BackChargeAccountType\"='Job')"},
        {"po", "namingtrade", "po " + batch + " ", "purchase order", trade},
        {"batch", "namingtrade", "", "Batch ", trade},
        {"batch", "namingretention", "", "Batch ", "SELECT count(*) FROM \"APInvB\" WHERE \"Description\"='A-NAMED'"},
        {"job", "namingline", line + " ", "Job ", "SELECT count(*) FROM \"APDetB\" WHERE \"Description\"='A-NAMED'"},
    };
    for (const Row& r : rows) {
      SCOPED_TRACE(r.kind + " of " + r.form);
      // the record C makes, B deletes, and C makes again under its number
      std::string job;
      if (r.kind == "budget") {
        const std::string made = c->ask("free job");
        ASSERT_EQ(made.rfind("ok ", 0), 0u) << made;
        job = " " + made.substr(3);
      }
      const std::string made = c->ask("free " + r.kind + job);
      ASSERT_EQ(made.rfind("ok ", 0), 0u) << made;
      const std::string key = made.substr(3);
      // the form's key: the batch takes the vendor after it
      ASSERT_EQ(a->ask("open " + r.form + " " + r.keyBefore + key + (r.kind == "batch" ? " " + vendor : "")), "ok");
      ASSERT_EQ(a->ask("type " + r.form + (r.form == "namingpayment" ? " 15.00" : " A-NAMED")), "ok");
      std::string again = "free " + r.kind;
      // the clerk deletes, or C where only an administrator may (jobs and their budget lines)
      StationProcess& deleter = r.kind == "job" || r.kind == "budget" ? *c : *b;
      if (r.kind == "vendor" || r.kind == "job") {
        ASSERT_EQ(deleter.ask("open " + r.kind + " " + key), "ok");
        ASSERT_EQ(deleter.ask("delete " + r.kind), "deleted");
      } else if (r.kind == "budget") {
        ASSERT_EQ(deleter.ask("unbudget " + key), "deleted");
        again += job;
      } else if (r.kind == "po") {
        ASSERT_EQ(b->ask("open po " + key), "ok");
        ASSERT_EQ(b->ask("delete po"), "deleted");
        again += " " + key;
      } else {
        ASSERT_EQ(b->ask("dropbatch " + key), "deleted");
        again += " " + key;
      }
      ASSERT_EQ(c->ask(again), "ok " + key) << "C's new record was not given the deleted one's number";
      const std::string told = a->ask("save " + r.form);
      EXPECT_EQ(told.rfind("refused ", 0), 0u) << "A's save named C's record: " << told;
      const std::string named = r.kind == "budget" ? r.named + key.substr(key.find(' ') + 1) + " of job " + key.substr(0, key.find(' '))
                                : r.kind == "po"   ? r.named
                                                   : r.named + key;
      EXPECT_NE(told.find(named), std::string::npos) << "the record is not named: " << told;
      expectToldOfAnotherStation(told);
      EXPECT_EQ(value(r.written), "0") << "A's save was written";
      if (r.kind == "vendor") {
        EXPECT_EQ(value("SELECT count(*) FROM \"APVendor\" WHERE \"CoPayeeVendorID\"=" + key), "0");
      }
    }
    a->quit();
    b->quit();
    c->quit();
  }

  // The batch list's Delete batch takes the batch as the list showed it: A's list shows a batch of
  // two invoices C entered; B adds an invoice to it, saves the batch record or one of its invoices;
  // A deletes the batch's invoices. A's two are deleted, B's invoice is kept and A told so; after B's
  // save of the batch record or of an invoice A is refused, told of the other station, and nothing
  // is deleted. No other batch loses an invoice.
  void theBatchListDeletesTheBatchAsShown() {
    auto a = start("a");
    auto b = start("b");
    auto c = start("c");
    const std::string vendor = value("SELECT min(\"VendorID\") FROM \"APVendor\"");
    struct Row {
      std::string what, batch;
      std::vector<std::pair<std::string, std::string>> theirs;   // B's commands and answers
      std::string left;                                          // the batch's invoices after A's Delete
    };
    const std::vector<Row> rows{
        {"B adds an invoice", "77", {{"enter 77 1 BN " + vendor, "ok"}}, "1 BN-1 BN-1"},
        {"B saves the batch record", "78", {{"open batch 78", "ok"}, {"type batch B saved this", "ok"}, {"save batch", "saved"}},
         "2 A78-1 A78-2"},
        {"B saves the batch's second invoice", "79", {{"open trade A79-2", "ok"}, {"type trade B saved this", "ok"}, {"save trade", "saved"}},
         "2 A79-1 A79-2"},
    };
    for (const Row& r : rows) {
      SCOPED_TRACE(r.what);
      ASSERT_EQ(c->ask("enter " + r.batch + " 2 A" + r.batch + " " + vendor), "ok");
      const std::string others = "SELECT count(*) FROM \"APInvB\" WHERE \"BatchNo\"<>'" + r.batch + "'";
      const std::string othersBefore = value(others);
      ASSERT_EQ(a->ask("list batches " + r.batch), "shown");
      for (const auto& [command, answer] : r.theirs) ASSERT_EQ(b->ask(command), answer) << command;
      const std::string told = a->ask("press");
      EXPECT_EQ(a->ask("close"), "closed");
      expectToldOfAnotherStation(told);
      EXPECT_EQ(value("SELECT count(*) || ' ' || min(\"InvoiceNo\") || ' ' || max(\"InvoiceNo\") FROM \"APInvB\" WHERE \"BatchNo\"='" +
                      r.batch + "'"),
                r.left)
          << told;
      if (r.left.rfind("1 ", 0) == 0) {
        EXPECT_NE(told.find("BN-1"), std::string::npos) << "A is not told which invoice was kept: " << told;
      }
      EXPECT_EQ(value("SELECT count(*) FROM \"APBatch\" WHERE \"BatchID\"=" + r.batch), "1");
      EXPECT_EQ(value(others), othersBefore) << "invoices of other batches were deleted";
    }
    a->quit();
    b->quit();
    c->quit();
  }

  std::string folder_;
  static inline std::string made_;
  static inline int cases_ = 0;
};

// The same on a company of the database server (TWK_TEST_SERVER): station A on the owner's login,
// B on a clerk's (TWK_TEST_CLERK), C on the other clerk's (TWK_TEST_CLERK2), each with its own local
// data folder; each case's company is made by its owner's program, so that no case meets the
// records another made.
class FormsAtTwoServerStations : public FormsAtTwoStations {
 public:
  static void SetUpTestSuite() {}   // no company file: each case makes its server company

 protected:
  void SetUp() override {
    if (const std::string why = twk_test::noServerStations(); !why.empty()) GTEST_SKIP() << why;
    folder_ = (fs::current_path() / ("forms-server-" + std::to_string(++cases_))).string();
    fs::remove_all(folder_);
    schema_ = "formstations_" + std::to_string(::getpid()) + "_" + std::to_string(cases_);
    const std::string owner = folder_ + "-owner";
    twk_test::makeServerCompany(owner, schema_, kPassword);
    // the company's folders, named in its settings, are the owner's workstation's: these stations
    // share its machine, so Company Settings saved at them finds the folders it names
    host::Company c(owner, twk_test::testServer(), schema_);
    const host::CompanySetup shown = c.setup();
    for (const host::SettingEntry& e : host::companySetupEntries())
      if (e.kind == host::SettingKind::Folder && !shown[e.field].empty()) fs::create_directories(shown[e.field]);
    db::Database::setCurrent(nullptr);
  }
  void TearDown() override {
    if (!schema_.empty()) twk_test::dropServerCompany(schema_);
    schema_.clear();
  }
  std::unique_ptr<StationProcess> start(const std::string& name) override {
    const std::string home = folder_ + "/home-" + name;
    return std::make_unique<StationProcess>("FormStationChild.DISABLED_Run", home + "/data", home,
                                            std::vector<std::string>{"TWK_STATION_USER=" + userOf(name),
                                                                     "TWK_STATION_SERVER=" + twk_test::stationLogin(name),
                                                                     "TWK_STATION_SCHEMA=" + schema_});
  }
  std::string value(const std::string& sql) const override { return twk_test::serverValue(schema_, sql); }
  static inline std::string schema_;
};

TEST_F(FormsAtTwoStations, ARecordsFormSaveNeverLandsOnAnotherStationsSave) { aFormsSaveNeverLandsOnAnotherStationsSave(SaveForms::Records); }
TEST_F(FormsAtTwoStations, ASettingsFormSaveNeverLandsOnAnotherStationsSave) { aFormsSaveNeverLandsOnAnotherStationsSave(SaveForms::Settings); }
TEST_F(FormsAtTwoStations, AFormsDeleteNeverTakesAnotherStationsSave) { aFormsDeleteNeverTakesAnotherStationsSave(); }
TEST_F(FormsAtTwoStations, TheBatchTotalIsTheOneOnFile) { theBatchTotalIsTheOneOnFile(); }
TEST_F(FormsAtTwoStations, AListsDeleteTakesTheRowAsShown) { aListsDeleteTakesTheRowAsShown(); }
TEST_F(FormsAtTwoStations, ABatchMarkIsClearedOnlyByItsWorkstation) { aBatchMarkIsClearedOnlyByItsWorkstation(); }
TEST_F(FormsAtTwoStations, TheInvoiceWindowsKeepWhatWasTyped) { theInvoiceWindowsKeepWhatWasTyped(); }
TEST_F(FormsAtTwoStations, CompanySettingsAfterAnotherStationsWork) { companySettingsAfterAnotherStationsWork(); }
TEST_F(FormsAtTwoStations, LeavingSelectItemsKeepsThePendingPaymentsAsSaved) { leavingSelectItemsKeepsThePendingPaymentsAsSaved(); }
TEST_F(FormsAtTwoStations, ASavedVendorKeepsItsNumber) { aSavedVendorKeepsItsNumber(); }
TEST_F(FormsAtTwoStations, ASaveNamesOnlyTheRecordsItRead) { aSaveNamesOnlyTheRecordsItRead(); }
TEST_F(FormsAtTwoStations, TheBatchListDeletesTheBatchAsShown) { theBatchListDeletesTheBatchAsShown(); }
TEST_F(FormsAtTwoServerStations, ARecordsFormSaveNeverLandsOnAnotherStationsSave) { aFormsSaveNeverLandsOnAnotherStationsSave(SaveForms::Records); }
TEST_F(FormsAtTwoServerStations, ASettingsFormSaveNeverLandsOnAnotherStationsSave) { aFormsSaveNeverLandsOnAnotherStationsSave(SaveForms::Settings); }
TEST_F(FormsAtTwoServerStations, AFormsDeleteNeverTakesAnotherStationsSave) { aFormsDeleteNeverTakesAnotherStationsSave(); }
TEST_F(FormsAtTwoServerStations, TheBatchTotalIsTheOneOnFile) { theBatchTotalIsTheOneOnFile(); }
TEST_F(FormsAtTwoServerStations, AListsDeleteTakesTheRowAsShown) { aListsDeleteTakesTheRowAsShown(); }
TEST_F(FormsAtTwoServerStations, ABatchMarkIsClearedOnlyByItsWorkstation) { aBatchMarkIsClearedOnlyByItsWorkstation(); }
TEST_F(FormsAtTwoServerStations, TheInvoiceWindowsKeepWhatWasTyped) { theInvoiceWindowsKeepWhatWasTyped(); }
TEST_F(FormsAtTwoServerStations, CompanySettingsAfterAnotherStationsWork) { companySettingsAfterAnotherStationsWork(); }
TEST_F(FormsAtTwoServerStations, LeavingSelectItemsKeepsThePendingPaymentsAsSaved) { leavingSelectItemsKeepsThePendingPaymentsAsSaved(); }
TEST_F(FormsAtTwoServerStations, ASavedVendorKeepsItsNumber) { aSavedVendorKeepsItsNumber(); }
TEST_F(FormsAtTwoServerStations, ASaveNamesOnlyTheRecordsItRead) { aSaveNamesOnlyTheRecordsItRead(); }
TEST_F(FormsAtTwoServerStations, TheBatchListDeletesTheBatchAsShown) { theBatchListDeletesTheBatchAsShown(); }

}  // namespace
