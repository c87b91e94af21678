// The demo company's saved vendor-list formats: each list and each label stock once, and a list of
// the vendors whose insurance has run out, written through the family's rules.
#include "demo_work.h"
#include "twkap/vendor_lists/vendor_list_rules.h"

namespace host::demo {

void writeVendorLists() {
  namespace vl = twkap::vendor_lists;
  struct Format {
    const char* title;
    const char* code;
    const char* stock;
    const char* order;
    bool insurance;
  };
  const Format formats[] = {{"Vendor Names", "Na", "", "N", false},       {"Vendor Phone Numbers", "Ph", "", "N", false},
                            {"Vendor Addresses", "Ad", "", "N", false},   {"Vendor Details", "De", "", "I", false},
                            {"Insurance Expired", "Na", "", "N", true},   {"Mailing Labels 5160", "Ma", "5160", "N", false},
                            {"Mailing Labels 5161", "Ma", "5161", "N", false}, {"File Folder Labels", "Ma", "5366", "N", false},
                            {"Rotary Cards", "Ma", "5385", "N", false}};
  for (const Format& d : formats) {
    APLimitsRecord f;
    vl::primeFormat(f);
    f.ReportTitle = d.title;
    f.ReportFormat = d.code;
    f.LabelFormat = d.stock;
    f.PrintOrder = d.order;
    f.SelectedInvoices = std::string(d.code) == "De";
    f.ModifyDate = rt::today();
    if (d.insurance) f.PayStatusOpen = f.PayStatusReady = f.PayStatusPaid = f.VendorsWithNoInvoices = 1;
    std::string error;
    if (!vl::saveFormat(f, nullptr, error)) fail("vendor lists", error);
  }
}

}  // namespace host::demo
