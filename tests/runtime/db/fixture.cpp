#include "fixture.h"

#include "db/store.h"

int execSql(db::Database& d, const std::string& sql) { return d.impl().exec(sql); }

void declareTestFiles() {
  static const bool done = [] {
    auto& d = db::dictionary();
    d.add(db::FileDecl<VendorRec>("TVendor", "TV")
              .field("VendorID", &VendorRec::VendorID)
              .field("VendorName", &VendorRec::VendorName)
              .field("Type", &VendorRec::Type)
              .field("Balance", &VendorRec::Balance)
              .date("Created", &VendorRec::Created)
              .field("Address", &VendorRec::Address)
              .field("Reserved", &VendorRec::Reserved)
              .field("Rate", &VendorRec::Rate)
              .key("KeyVendorID", {"VendorID"}, db::Unique | db::Primary)
              .key("KeyVendorName", {"VendorName"}, db::Dup | db::Opt | db::NoCase)
              .autoNumber("KeyVendorID")
              .alias("TVendorAlias", "TVA"));
    d.add(db::FileDecl<InvoiceRec>("TInvoice", "TI")
              .field("InvoiceID", &InvoiceRec::InvoiceID)
              .field("VendorID", &InvoiceRec::VendorID)
              .field("InvoiceNo", &InvoiceRec::InvoiceNo)
              .date("InvDate", &InvoiceRec::InvDate)
              .field("Amount", &InvoiceRec::Amount)
              .field("Wide", &InvoiceRec::Wide)
              .key("KeyInvoiceID", {"InvoiceID"}, db::Unique | db::Primary)
              .key("KeyVendorInvoice", {"VendorID", "InvoiceNo"}, db::Unique)
              .key("KeyVendorDateDown", {"VendorID", "-InvDate"}, db::Dup)
              .autoNumber("KeyInvoiceID"));
    d.add(db::FileDecl<BatchRec>("TBatch", "TB")
              .field("BatchNo", &BatchRec::BatchNo)
              .field("Description", &BatchRec::Description)
              .key("KeyBatchNo", {"BatchNo"}, db::Unique | db::Primary));
    d.add(db::FileDecl<LineRec>("TLine", "TL")
              .field("BatchNo", &LineRec::BatchNo)
              .field("LineNo", &LineRec::LineNo)
              .field("Memo", &LineRec::Memo)
              .key("KeyBatchLine", {"BatchNo", "LineNo"}, db::Unique | db::Primary)
              .autoNumber("KeyBatchLine"));
    d.relate({"TBatch", "KeyBatchNo", "TLine", "KeyBatchLine", db::OnDelete::Cascade});
    d.relate({"TVendor", "KeyVendorID", "TInvoice", "KeyVendorDateDown", db::OnDelete::Restrict});
    return true;
  }();
  (void)done;
}
