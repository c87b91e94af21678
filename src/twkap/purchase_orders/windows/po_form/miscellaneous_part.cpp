// The PO form's Miscellaneous group: number, dates, default job, purchasing agent and tax code.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "rt/datetime.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "twkap/shared/job_ids.h"
#include "twkap/shared/typed_numbers.h"
#include "twkap/frame/windows/report_output.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/frame/windows/search_dialog.h"
#include "rt/ini.h"
#include "twkap/frame/edit_menu.h"
#include "twkap/invoices/line_rules.h"
#include "twkap/invoices/trade_entry.h"
#include "twkap/invoices/windows/invoice_windows.h"
#include "twkap/vendors/windows/vendor_form_windows.h"
#include "twkap/purchase_orders/po_pricing.h"
#include "twkap/vendors/vendor_form_logic.h"
#include "twkap/vendors/vendor_logic.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/purchase_orders/windows/po_procedures.h"
#include "twkap/purchase_orders/windows/po_windows.h"
#include "twkap/purchase_orders/windows/po_form/po_form.h"
#include "twkap/shared/files.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/windows/drop_list_editor.h"
#include "twkap/stock_texts/stock_text_rules.h"
#include "twkap/stock_texts/windows/stock_texts.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "twkap/vendors/windows/vendor_windows.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "twkap/windows/exports.h"

namespace twkap::po_form {
namespace {

class MiscellaneousPart : public POFormPart {
 public:
  using POFormPart::POFormPart;

  void Build() override {
    win.group("?MiscGroup", "Miscellaneous");
    win.entry("?POM:PONumber", "PO Number", text(h_.PONumber));
    dateSpins(form, h_, poDates());
    win.row();
    win.entry("?POM:DefaultJob", "Default Job", text(h_.DefaultJob)).width(50);   // room for its ten characters
    win.button("?LookupDefaultJob", "", "Choose the default job").icon("Lookup.ico");
    win.end();
    if (!older_) win.entry("?POM:ShipToProvince", "Project", text(h_.ShipToProvince));
    win.dropCombo("?POM:PreparedBy", "Purch. Agent", text(h_.PreparedBy));
    win.entry("?POM:FOB", "FOB", text(h_.FOB));
    win.entry("?POM:ShipVia", "Ship Via", text(h_.ShipVia));
    win.check("?POM:Taxable", "Taxable", ui::use(h_.Taxable, "@n1"));
    win.check("?LOC:GST", "Subject to GST", ui::use(gst_));
    win.check("?LOC:PST", "Subject to PST", ui::use(pst_));
    win.end();
  }

  void Wire() override {
    for (const char* box : {"?LOC:GST", "?LOC:PST"})
      onAccepted(box, [this, box] {
        win[box].update();
        h_.Taxable = invoices::canadianTaxCode(gst_, pst_);
        totals();
      });
    onAccepted("?POM:DefaultJob", [this] {
      if (!acceptingAll()) defaultJobTaken(false);
    });
    onAccepted("?LookupDefaultJob", [this] { defaultJobTaken(true); });
    onAccepted("?POM:PONumber", [this] {
      win["?POM:PONumber"].update();
      // the one number typed ("02605" is PO 2605); marks that write no one number are refused here
      const TypedNumber typed = readDocumentNumber(h_.PONumber.str(), "PO Number");
      if (!typed.problem.empty()) {
        ui::message(typed.problem, "PO Number", ui::Icon::Exclamation);
        select("?POM:PONumber");
        return;
      }
      h_.PONumber = typed.text;
      win["?POM:PONumber"].display();
      const std::string n = typed.text;
      if (!po::warnDuplicatePONumbers() || !po::poWithNumber(n, h_.POID)) return;
      WarningBeep();
      if (ui::message("Purchase Order Number " + n + " has already been entered.||Re-enter the Purchase Order number?", "Duplicate PO Number Warning",
                      ui::Icon::Exclamation, "&Yes|&No", 1) == 1) {
        h_.PONumber = std::string();
        win["?POM:PONumber"].display();
        select("?POM:PONumber");
      }
    });
    onAccepted("?POM:PreparedBy", [this] { agentTyped(); });
    win["?POM:PreparedBy"].alert(ui::F2Key);
    onKey("?POM:PreparedBy", ui::F2Key, [this] {
      if (viewOnly_ || !agentEditor(ui::SelectRecord)) return;
      h_.PreparedBy = clip(DPL.StringVal.str());
      win["?POM:PreparedBy"].display();
    });
    onAccepted("?POM:Taxable", [this] {
      win["?POM:Taxable"].update();
      for (auto& l : lines_) l.rec.Taxable = h_.Taxable;
      totals();
    });
    form.lookupKey("?POM:DefaultJob", "?LookupDefaultJob");
  }

  void Open() override {
    // without job cost the Project takes the Default Job's place (the older form shows neither)
    win["?POM:DefaultJob"].hide(GENERIC != 0);
    win["?LookupDefaultJob"].hide(GENERIC != 0);
    if (!older_) win["?POM:ShipToProvince"].hide(GENERIC == 0);
    // Canada mode: GST and PST boxes in place of Taxable
    win["?POM:Taxable"].hide(canada_);
    win["?LOC:GST"].hide(!canada_);
    win["?LOC:PST"].hide(!canada_);
    // the dates the company does not use are hidden
    hideDates(form, poDates(), form.company_);
    // a user without the right to change PO numbers keeps a stored PO's number
    if (req_ != ui::InsertRecord && !po::userMayChangePONumbers(UserID.str())) win["?POM:PONumber"].disable();
    win["?POM:PreparedBy"].items(po::purchasingAgents());
  }

  void Derive() override { invoices::canadianTaxBoxes(h_.Taxable, gst_, pst_); }

  // The Taxable box is hidden in Canada mode and reads back as taxed by both: the GST and PST
  // boxes say which taxes apply.
  void Complete() override {
    if (canada_) h_.Taxable = invoices::canadianTaxCode(gst_, pst_);
  }

 private:
  // A purchasing agent typed that is not on the list is offered to the list's editor for adding.
  void agentTyped() {
    if (acceptingAll() || viewOnly_) return;
    win["?POM:PreparedBy"].update();
    const std::string agent = clip(h_.PreparedBy.str());
    if (agent.empty() || po::isPurchasingAgent(agent)) return;
    DPL.clear();
    DPL.StringVal = agent;
    if (agentEditor(ui::InsertRecord)) h_.PreparedBy = clip(DPL.StringVal.str());
  }
  // The purchasing agents' list in the drop-list editor (F2 in the agent: a value chosen there
  // becomes the PO's agent); the combo offers the list as it is afterwards.
  bool agentEditor(int request) {
    if (req_ == ui::ViewRecord) return false;
    ReportFilter = std::string(po::kPurchasingAgentList);
    GlobalRequest = uint8_t(request);
    UPDATEDROPLIST();
    const bool chosen = GlobalResponse == ui::RequestCompleted;
    GlobalRequest = GlobalResponse = 0;
    win["?POM:PreparedBy"].items(po::purchasingAgents());
    win["?POM:PreparedBy"].display();
    return chosen;
  }

  // A default job must be open to new transactions; an inactive one is taken only when confirmed.
  // The default job typed or chosen from the job list (a job not on file opens the list).
  void defaultJobTaken(bool fromList) {
    if (viewOnly_) return;
    win["?POM:DefaultJob"].update();
    if (!fromList && !clip(h_.DefaultJob.str()).empty()) {
      h_.DefaultJob = invoices::chooseJob(h_.DefaultJob.str(), false);
      win["?POM:DefaultJob"].display();
    }
    if (fromList || (!clip(h_.DefaultJob.str()).empty() && !po::jobState(clip(h_.DefaultJob.str())).found)) {
      JCH.clear();
      JCH.JobID = h_.DefaultJob.str();
      const bool chosen = chooseFrom(BROWSEJCHEADER);
      if (chosen) h_.DefaultJob = JCH.JobID.str();
      else if (!po::jobState(clip(h_.DefaultJob.str())).found) h_.DefaultJob = std::string();   // a job not on file is not kept
      win["?POM:DefaultJob"].display();
      if (!chosen) {
        select("?POM:DefaultJob");
        return;
      }
    }
    const std::string job = clip(h_.DefaultJob.str());
    const auto j = po::jobState(job);
    if (!j.found) return;
    if (jobTakesTransactions(job, j)) {
      // the job (an inactive one once confirmed) brings its purchase tax rate and important notes
      if (!j.apTaxRate.isZero() && !canada_) {
        h_.Taxable = 1;
        taxRate_ = j.apTaxRate;
        h_.TaxRate = taxRate_.toDouble();
        totals();
      }
      showNotes(po::importantJobNotes(job), "Important Job Note");
      return;
    }
    h_.DefaultJob = std::string();
    win["?POM:DefaultJob"].display();
    select("?POM:DefaultJob");
  }

  POMasterRecord& h_ = form.h_;
  const int& req_ = form.req_;
  const bool& older_ = form.older_;
  const bool& canada_ = form.canada_;
  const bool& viewOnly_ = form.viewOnly_;
  bool& gst_ = form.gst_;
  bool& pst_ = form.pst_;
  rt::Decimal& taxRate_ = form.taxRate_;
  std::vector<FormLine>& lines_ = form.lines_;
};

}  // namespace

std::unique_ptr<POFormPart> makeMiscellaneousPart(POForm& f) { return std::make_unique<MiscellaneousPart>(f); }

}  // namespace twkap::po_form
