// The PO company with vendors saved through the vendor rules and purchase orders saved through the
// PO rules, their totals worked out as the PO form works them out.
#pragma once

#include <string>
#include <vector>

#include "../purchase_orders/fixture.h"
#include "company_builder.h"
#include "twkap/purchase_orders/printing/po_print_records.h"

namespace po_print_test {

using namespace po_test;
namespace pp = twkap::po_print;

class PrintCompany : public Company, public twk_test::CompanyBuilder {
 protected:
  void SetUp() override {
    Company::SetUp();
    CompanyName = "Quarry Road Builders";
    GENERIC = 0;
    for (const char* id : {"ADM", "BOB"}) {
      UserFileRecord u;
      u.UserID = id;
      u.ChangeVendors = 1;
      u.ChangePONumbers = 1;
      u.EmailSignature = std::string("Regards, ") + id;
      put("UserFile", u);
    }
    ASSERT_TRUE(saveVendor(7, [](APVendorRecord& v) {
      v.VendorName = "Smith; John";
      v.Address = "12 Mill Lane";
      v.City = "Dover";
      v.State = "DE";
      v.Zip = "19901";
      v.Email = "orders@smith-supply.example.com";
      v.Phone = "302-555-0101";
    })) << (shown.empty() ? std::string() : shown.back());
    ASSERT_TRUE(saveVendor(8, [](APVendorRecord& v) { v.VendorName = "Other Vendor"; }));
    for (const char* id : {"1001", "1002"}) {
      JCHeaderRecord j;
      j.JobID = id;
      j.JobName = std::string("Job ") + id;
      j.Active = 1;
      put("JCHeader", j);
    }
    pp::state() = pp::PrintState{};
  }

 public:
  // A job line of `qty` at `price`, taxable or not.
  static PODetailRecord line(const char* qty, double price, uint8_t taxable = 1, const char* catalog = "") {
    PODetailRecord l = Company::jobLine("1001", "010100L", qty, price);
    l.Description = std::string("Anchor bolts ") + qty;
    l.ItemID = "BOLT";
    l.Taxable = taxable;
    l.VendorCatalogID = catalog;
    return l;
  }
  static PODetailRecord textLine(const std::string& text) {
    PODetailRecord l;
    l.TextFlag = 1;
    l.Text = text;
    return l;
  }
  // A PO of the vendor saved through the PO rules, its totals as the PO form sets them: the tax at
  // `taxRate` on the taxable lines and the freight (or, in Canada mode, GST and the province's PST).
  uint32_t order(uint32_t vendor, std::vector<PODetailRecord> lines, double taxRate = 0, const char* freight = "0",
                 bool canada = false, const char* province = "") {
    POMasterRecord h = Company::header(vendor);
    h.TaxRate = taxRate;
    h.FreightAmount = dec(freight);
    h.CheckNo = province;
    h.IssueDate = rt::today();
    h.DefaultJob = "1001";
    uint32_t seq = 0;
    for (auto& l : lines) l.SequenceNo = ++seq;
    const po::Totals t = po::totalsOf(h, lines, canada, 5.0);
    po::applyTotals(h, t, canada);
    EXPECT_TRUE(po::savePO(h, lines, true, po::proposedPONumber()).ok);
    return h.POID;
  }
  static POMasterRecord stored(uint32_t poid) {
    POMasterRecord h;
    EXPECT_TRUE(po::readPO(poid, h));
    return h;
  }
  // Prints through the print records only: the mode's value in DecimalVariable.
  static int build(const rt::Decimal& mode) {
    DecimalVariable = mode;
    return pp::CREATEPOPRINT();
  }
};

}  // namespace po_print_test
