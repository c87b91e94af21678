// "Subcontract Information": the figures of one contract (a job's cost code, or one change order of
// it) and every billing that makes them, posted or waiting in a batch.
#include <memory>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/invoices/contract_figures.h"
#include "twkap/invoices/windows/subcontract_form.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/browse.h"
#include "ui/services.h"

namespace twkap {

namespace {

using namespace invoices;
using vendor_ui::shown;

std::string money(const rt::Decimal& d) { return rt::clip(rt::left(rt::format(d, "@n-14.2"))); }

class SubcontractInformation : public ModuleWindow<ui::WindowManager> {
 public:
  SubcontractInformation(ContractForm form, const APInvBRecord& inv)
      : ModuleWindow("Subcontract Information", "VIEWSUBCONTRACT") {
    const std::string job = rt::clip(inv.JobID.str()), code = rt::clip(inv.CostCode.str());
    const ContractFigures c = contractFigures(form, inv);
    billings_ = contractBillings(job, code, inv.ChangeOrderID);
    const auto line = budgetLine(job, code);
    jobText_ = job + "  " + jobName(job);
    codeText_ = code + "  " + (line ? rt::clip(line->Description.str()) : std::string());
    if (c.changeOrder) {
      const ChangeOrderInfo co = changeOrderInfo(inv.ChangeOrderID);
      changeOrderText_ = co.number + "  " + co.description;
    }
    figures_ = {{"Original Contract", c.originalContract}, {c.changeOrder ? "This Change Order" : "Change Orders", c.changeOrders},
                {"Current Contract", c.currentBudget}, {"Prior Billings", c.priorBillingAmount},
                {"Remaining", c.contractAmount() - c.priorBillingAmount},
                {"Retained to Date", retainedAmount(form, job, code)}};
    if (c.changeOrder) figures_.erase(figures_.begin()), figures_.erase(figures_.begin() + 1);
    win.entry("?Job", "Job", ui::use(jobText_, "@s60")).readOnly();
    win.entry("?CostCode", "Cost Code", ui::use(codeText_, "@s60")).readOnly();
    if (c.changeOrder) win.entry("?ChangeOrder", "Change Order", ui::use(changeOrderText_, "@s60")).readOnly();
    for (size_t n = 0; n < figures_.size(); ++n)
      win.entry("?Figure" + std::to_string(n + 1), figures_[n].first, ui::use(figures_[n].second, "@n-15.2")).readOnly().width(70);
    win.list("?Billings").width(370);
    win.buttons();
    win.button("?Close", "&Close");
    win.end();
    cancelButton("?Close");
    for (uint32_t k = 0; k < billings_.size(); ++k) rows_.push_back({k});
    src_.identity([](const Row& r) { return int64_t(r.at); }).numericField("at", [](const Row& r) { return double(r.at); });
    src_.order("at");
    list_ = std::make_unique<ui::Browse>(*this, win["?Billings"], src_);
    list_->column("", "Invoice #", shown([this] { return b().invoiceNo; }), 60);
    list_->column("", "Date", shown([this] { return b().date ? rt::format(b().date, "@d1") : std::string(); }), 40);
    list_->column("", "Batch", shown([this] { return b().batch.empty() ? std::string("Posted") : b().batch; }), 35);
    list_->column("", "Gross", shown([this] { return money(b().gross); }), 55, ui::Align::Right);
    list_->column("", "Retention", shown([this] { return money(b().retention); }), 50, ui::Align::Right);
    list_->column("", "Backcharges", shown([this] { return money(b().backcharges); }), 50, ui::Align::Right);
    list_->column("", "Approved", shown([this] { return money(b().approved); }), 55, ui::Align::Right);
  }
  ui::Level Init() override {
    const ui::Level l = ModuleWindow::Init();
    if (l == ui::Level::Benign) Open();
    return l;
  }

 private:
  struct Row {
    uint32_t at = 0;
  };
  const ContractBilling& b() const {
    static const ContractBilling none;
    return cur_.at < billings_.size() ? billings_[cur_.at] : none;
  }
  std::vector<ContractBilling> billings_;
  std::vector<std::pair<std::string, rt::Decimal>> figures_;
  std::string jobText_, codeText_, changeOrderText_;
  std::vector<Row> rows_;
  Row cur_;
  ui::VectorSource<Row> src_{rows_, cur_};
  std::unique_ptr<ui::Browse> list_;
};

}  // namespace

void viewSubcontractInformation(invoices::ContractForm form, const APInvBRecord& inv) {
  if (rt::clip(inv.JobID.str()).empty() || rt::clip(inv.CostCode.str()).empty()) {
    ui::message("Please select a Job and Cost Code first.", "No Contract Selected", ui::Icon::Information);
    return;
  }
  SubcontractInformation w(form, inv);
  w.Run();
}

}  // namespace twkap
