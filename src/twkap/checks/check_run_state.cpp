#include "twkap/checks/check_run_state.h"

#include <vector>

#include "rt/text.h"

namespace twkap::checks {

namespace {

// The 17 slots of one column of the print record, by slot number.
#define TWK_SLOT_CASES(M) M(1) M(2) M(3) M(4) M(5) M(6) M(7) M(8) M(9) M(10) M(11) M(12) M(13) M(14) M(15) M(16) M(17)

template <typename Rec, typename Fn>
void withSlot(Rec& r, int n, Fn&& fn) {
  switch (n) {
#define TWK_SLOT(i)                                                                                   \
  case i:                                                                                             \
    fn(r.Invoice##i, r.Date##i, r.Description##i, r.Gross##i, r.Retained##i, r.NotPaid##i,            \
       r.Discount##i, r.Backcharge##i, r.NetAmount##i);                                               \
    break;
    TWK_SLOT_CASES(TWK_SLOT)
#undef TWK_SLOT
    default: break;
  }
}

}  // namespace

StubLine stubSlot(const APCPrintRecord& r, int n) {
  StubLine l;
  withSlot(r, n, [&](const auto& inv, const auto& date, const auto& desc, const auto& gross, const auto& ret,
                     const auto& notPaid, const auto& disc, const auto& bk, const auto& net) {
    l.invoiceNo = inv.str();
    l.date = date;
    l.description = desc.str();
    l.gross = gross;
    l.retained = ret;
    l.notPaid = notPaid;
    l.discount = disc;
    l.backcharge = bk;
    l.netAmount = net;
  });
  return l;
}

void setStubSlot(APCPrintRecord& r, int n, const StubLine& l) {
  withSlot(r, n, [&](auto& inv, auto& date, auto& desc, auto& gross, auto& ret, auto& notPaid, auto& disc,
                     auto& bk, auto& net) {
    inv = l.invoiceNo;
    date = l.date;
    desc = l.description;
    gross = l.gross;
    ret = l.retained;
    notPaid = l.notPaid;
    disc = l.discount;
    bk = l.backcharge;
    net = l.netAmount;
  });
}

StubColumns SETMODULEVARIABLES(const APCPrintRecord& r) {
  StubColumns c;
  for (int n = 1; n <= kStubSlots; ++n) {
    StubLine l = stubSlot(r, n);
    // What the check does not pay of the line's gross besides its discount and retention: the share
    // not approved, and a subcontract's backcharge (a trade stub has no column of its own for it), so
    // that gross less "Not Paid" less "Disc / Ret" is the line's net on every stub.
    c.NOTPAID[n - 1] = l.notPaid + l.backcharge;
    c.DISCRET[n - 1] = l.discount + l.retained;
    c.DISCBKCHG[n - 1] = l.discount + l.backcharge;
  }
  c.TOTALNOTPAID = rt::Decimal(r.TotalNotPaid) + rt::Decimal(r.TotalBackcharge);
  c.TOTALDISCRET = rt::Decimal(r.TotalDiscount) + rt::Decimal(r.TotalRetained);
  c.TOTALDISCBKCHG = rt::Decimal(r.TotalDiscount) + rt::Decimal(r.TotalBackcharge);
  return c;
}

void CheckRunState::resetQueues() {
  PayQueue.clear();
  StubQueue.clear();
  ContinuationQueue.clear();
  ContinuationPageQueue.clear();
  CheckPdfQueue.clear();
  forgetRecords();
}

CheckRunState& CheckRun() {
  static thread_local CheckRunState state;
  return state;
}

void setCompanyBlock(CheckRunState& s, const std::string& name, const std::string& address1,
                     const std::string& address2, const std::string& city, const std::string& state,
                     const std::string& zip, const std::string& phone) {
  s.PlainCompanyName = name;
  s.PlainCompanyAddress1 = address1;
  s.PlainCompanyAddress2 = address2;
  s.PlainCompanyCity = city;
  s.PlainCompanyState = state;
  s.PlainCompanyZip = zip;
  s.PlainCompanyPhone = phone;
  s.CompanyName = rt::upper(name);
  s.CompanyAddress1 = rt::upper(address1);
  s.CompanyAddress2 = rt::upper(address2);
  s.CompanyCity = rt::upper(city);
  s.CompanyState = rt::upper(state);
  s.CompanyZipCode = zip;
  s.CompanyPhone = phone;
  // Only the lines that have something to say, closed up: a company without an address or a
  // phone prints no lone "," and no bare "PHONE".
  auto trimmed = [](const std::string& t) { return rt::clip(rt::left(t)); };
  std::string cityLine = trimmed(s.CompanyCity);
  const std::string stateZip = trimmed(trimmed(s.CompanyState) + "  " + trimmed(s.CompanyZipCode));
  if (!stateZip.empty()) cityLine = cityLine.empty() ? stateZip : cityLine + ", " + stateZip;
  std::vector<std::string> lines;
  for (const std::string& l : {s.CompanyAddress1, s.CompanyAddress2, cityLine,
                               rt::clip(s.CompanyPhone).empty() ? std::string() : "PHONE  " + s.CompanyPhone})
    if (!rt::clip(l).empty()) lines.push_back(l);
  lines.resize(4);
  s.COLINE1 = lines[0];
  s.COLINE2 = lines[1];
  s.COLINE3 = lines[2];
  s.COLINE4 = lines[3];
}

}  // namespace twkap::checks
