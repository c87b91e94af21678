// A company for the lien-waiver tests: the check company (vendors, a checking account, invoices
// selected for payment and paid by real check runs), its company name and address, and jobs J1 to
// J3 in Fresno, California, J1 with an owner on file.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "../checks/fixture.h"

namespace lien_test {

using namespace checks_test;

class LienWaivers : public CheckCompany {
 public:
  void SetUp() override {
    CheckCompany::SetUp();
    for (const char* id : {"J1", "J2", "J3"}) {
      JCHeaderRecord j;
      j.JobID = id;
      j.JobName = std::string("Job ") + id;
      j.Address = "10 Site Road";
      j.City = "Fresno";
      j.State = "CA";
      j.Zip = "93650";
      if (std::string(id) == "J1") {
        j.OwnerName = "Pine Valley Holdings";
        j.OwnerAddress = "1 Owner Way";
        j.OwnerCity = "Fresno";
        j.OwnerState = "CA";
        j.OwnerZip = "93701";
      }
      put("JCHeader", j);
    }
    update<SystemsRecord>("Systems", [](SystemsRecord&) { return true; }, [](SystemsRecord& s) {
      s.CompanyName = "Granite Builders Inc";
      s.Address1 = "500 Main St";
      s.City = "Sacramento";
      s.State = "CA";
      s.Zip = "95814";
    });
  }
  // The run's waivers by (vendor, check, job): amount in cents.
  std::map<std::tuple<uint32_t, std::string, std::string>, long long> waivers(int currentRun = 1) {
    std::map<std::tuple<uint32_t, std::string, std::string>, long long> out;
    for (const auto& l : all<APLienRecord>("APLien"))
      if (l.CurrentRun == currentRun) out[{l.VendorID, l.CheckNumber.str(), l.JobID.str()}] += money(l.Amount.value());
    return out;
  }
  RunCompletion run() {
    RunCompletion done = checkRun();
    EXPECT_TRUE(done.posted) << done.problem;
    return done;
  }
  std::string checkOf(uint32_t vendor) {
    // the check that paid the vendor's invoices, as the payments record it
    std::set<uint32_t> invoices;
    for (const auto& i : all<APInvRecord>("APInv"))
      if (i.VendorID == vendor) invoices.insert(i.InvoiceID);
    for (const auto& p : all<APInvPmtRecord>("APInvPmt"))
      if (invoices.count(p.InvoiceID) && !rt::clip(p.CheckNo.str()).empty()) return rt::clip(p.CheckNo.str());
    return "";
  }
};


}  // namespace lien_test
