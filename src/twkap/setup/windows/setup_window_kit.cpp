#include "twkap/setup/windows/setup_window_kit.h"

#include "twkap/frame/windows/furniture.h"
#include "twkap/vendors/windows/vendor_windows.h"

namespace twkap::setup_ui {

namespace {
constexpr int kFormProcedure = 1;

void makeColumns(ui::Browse& b, const ListPlan& plan) {
  for (const auto& c : plan.columns) b.column(c.field, c.header, shown(c.text), c.width);
  if (plan.filter) b.filter(plan.filter);
}

void prepare(db::View& view, ui::ViewSource& src, const ListPlan& plan) {
  if (plan.range) view.range(*plan.range, plan.rangeParts);
  if (plan.prime) src.prime(plan.prime);
  src.order(plan.order);
  if (plan.locate) src.locator(plan.locate);
}
}  // namespace

int askAndRemove(const ListPlan& plan) {
  GlobalRequest = 0;
  const std::string question = plan.deleteQuestion ? plan.deleteQuestion() : "Delete this record?";
  if (ui::message(question, "Confirm Delete", ui::Icon::Question, "&Yes|&No", 2) != 1) return ui::RequestCancelled;
  return told(plan.remove(), "Not Deleted") ? ui::RequestCompleted : ui::RequestCancelled;
}

SetupList::SetupList(ListPlan plan, int req)
    : ModuleWindow(req == ui::SelectRecord && !plan.selectTitle.empty() ? plan.selectTitle : plan.title, plan.procedure),
      plan_(std::move(plan)), view_(*plan_.file), src_(view_, *plan_.file) {
  request = req;
  win.entry("?Locator", "Locate:", ui::use(loc_, "@s30"));
  win.list("?Browse:1").width(plan_.width);
  win.row();
  win.button("?Insert", "&Add");
  win.button("?Change", "&Change");
  win.button("?Delete", "&Delete");
  for (const auto& e : plan_.extras) win.button(e.eq, e.caption);
  win.end();
  win.buttons();
  win.button("?Select", "&Select");
  win.button("?Close", "Close");
  win.button("?Help", "&Help");
  win.end();
  prepare(view_, src_, plan_);
  brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
  makeColumns(*brw_, plan_);
  brw_->locator(&win["?Locator"]).selectButton(win["?Select"]);
  brw_->updateButtons(&win["?Insert"], &win["?Change"], &win["?Delete"], kFormProcedure);
  brw_->onPage([this](std::vector<ui::Row>& rows) {
    ShadeRows(rows);
    win["?Change"].disable(rows.empty());
    win["?Delete"].disable(rows.empty());
    for (const auto& e : plan_.extras)
      if (e.needsRow) win[e.eq].disable(rows.empty());
  });
  for (const auto& e : plan_.extras)
    onAccepted(e.eq, [this, e] {
      if (e.needsRow && !brw_->fetchSelected()) return;
      e.act();
      if (!brw_->reposition()) brw_->reset();
    });
  runProcedure(kFormProcedure, [this] {
    if (GlobalRequest == ui::DeleteRecord) {
      GlobalResponse = uint8_t(askAndRemove(plan_));
      return;
    }
    plan_.form();
  });
  cancelButton("?Close", ui::RequestCancelled);
}

int runList(ListPlan plan, int request) {
  SetupList w(std::move(plan), request);
  return w.Run();
}

EmbeddedList::EmbeddedList(ui::WindowManager& owner, const std::string& listEq, const std::string& insertEq,
                           const std::string& changeEq, const std::string& deleteEq, int procedure, ListPlan plan)
    : owner_(owner), plan_(std::move(plan)), view_(*plan_.file), src_(view_, *plan_.file) {
  prepare(view_, src_, plan_);
  brw_ = std::make_unique<ui::Browse>(owner_, owner_.win[listEq], src_);
  makeColumns(*brw_, plan_);
  brw_->updateButtons(&owner_.win[insertEq], changeEq.empty() ? nullptr : &owner_.win[changeEq], &owner_.win[deleteEq], procedure);
  brw_->onPage([this, changeEq, deleteEq](std::vector<ui::Row>& rows) {
    ShadeRows(rows);
    if (owner_.request == ui::ViewRecord) return;
    if (!changeEq.empty()) owner_.win[changeEq].disable(rows.empty());
    owner_.win[deleteEq].disable(rows.empty());
  });
  owner_.runProcedure(procedure, [this] {
    if (GlobalRequest == ui::DeleteRecord) {
      GlobalResponse = uint8_t(askAndRemove(plan_));
      return;
    }
    plan_.form();
  });
}

void EmbeddedList::refresh() { brw_->resetFromStart(); }

void okCancelHelp(ui::WindowManager& w) {
  w.win.buttons();
  w.win.button("?OK", "OK");
  w.win.button("?Cancel", "Cancel");
  w.win.button("?Help", "&Help");
  w.win.end();
  w.okButton("?OK");
  w.cancelButton("?Cancel");
}

}  // namespace twkap::setup_ui
