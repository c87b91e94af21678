/*
 * Writes a company's generated records in one fixed order of steps. A size without the demo gets
 * only the books and the added rows. Otherwise the company's details are saved first, under a user
 * taken from the user file, and that same user then carries the story.
 */
#include "demo.h"

#include "demo_work.h"
#include "starter_formats.h"
#include "twkap/shared/job_ids.h"

namespace host {

namespace demo {

// The administrator the demo is written by: the company's first user with the right to post.
std::string writingUser() {
  Local<UserFileRecord> u("UserFile");
  u.acc.Open();
  u.acc.SetFile();
  // Takes the first record holding both rights; when the records run out or a read fails, the loop
  // ends and the step fails.
  while (u.acc.TryNext() == db::Level::Benign)
    if (u.buf.PostAPInvoices == 1 && u.buf.ChangeVendors != 0) return rt::clip(u.buf.UserID.str());
  fail("users", "the company needs its administrator before its demo data is written");
}

}  // namespace demo

void generateDemoCompany(Company& company, const DemoSize& size) {
  using namespace demo;
  const rt::Date today = rt::today();
  if (!size.demo) {
    company.setName("Demo Construction Co.");
    writeBooks(today);
    writeAdded(size, today);
    return;
  }
  const std::string user = writingUser();
  CompanyDetails details = company.details();
  details.name = "Demo Construction Co.";
  details.address1 = "1200 Harbor Way";
  details.address2 = "Suite 300";
  details.city = "Riverton";
  details.state = "OR";
  details.zip = "97301";
  details.phone = "(503) 555-0142";
  details.fax = "(503) 555-0143";
  details.fedTaxId = "93-1234567";
  company.saveDetails(user, details);
  company.setName(details.name);

  Scope scope(company, user);
  writeBooks(today);
  // Comes after writeBooks, which inserts the job cost settings.
  loadJobCostLengths();
  writeStory(size, user, today, scope);
  writeSubcontractStatus();
  writeVendorLists();
  writeImportSources(today);
  writeImportSamples(today);
  writeAdded(size, today);
  dropStarterTwins();
}

}  // namespace host
