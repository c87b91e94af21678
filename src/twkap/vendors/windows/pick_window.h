// A small pick list over rows held in memory, shared by the forms that offer one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "twkap/frame/windows/module_window.h"
#include "twkap/vendors/windows/vendor_ui.h"
#include "ui/browse.h"
#include "ui/manager.h"
#include "ui/services.h"

namespace twkap {

// A list of rows held in memory to choose one from (a vendor's items, a customer's ship-to
// addresses, the jobs whose names hold a typed text).  Answers the row chosen (from 0) or -1.
template <class T>
class PickWindow : public ModuleWindow<ui::WindowManager> {
 public:
  struct Column {
    std::string header;
    std::function<std::string(const T&)> text;
    int width;
  };
  PickWindow(const std::string& title, const std::string& procedure, std::vector<T> rows, const std::vector<Column>& columns)
      : ModuleWindow(title, procedure), rows_(std::move(rows)) {
    request = ui::SelectRecord;
    win.list("?Browse:1");
    win.buttons();
    win.button("?Select", "&Select");
    win.button("?Close", "Close");
    win.end();
    for (std::size_t i = 0; i < rows_.size(); ++i) at_.push_back(int(i));
    src_.field("ROW", [](const int& i) { return std::to_string(1000000 + i); }).order("ROW").identity([](const int& i) { return int64_t(i); });
    brw_ = std::make_unique<ui::Browse>(*this, win["?Browse:1"], src_);
    for (const auto& c : columns) brw_->column("", c.header, vendor_ui::shown([this, c] { return c.text(rows_[std::size_t(cur_)]); }), c.width);
    brw_->onPage(vendor_ui::greenBar);
    cancelButton("?Close", ui::RequestCancelled);
    onAccepted("?Select", [this] {
      if (!brw_->fetchSelected()) return;
      chosen_ = cur_;
      response = ui::RequestCompleted;
      close();
    });
    onKey("?Browse:1", ui::MouseLeft2, [this] { press("?Select"); });
  }
  int choose() { return Run() == ui::RequestCompleted ? chosen_ : -1; }
  const std::vector<T>& rows() const { return rows_; }

 private:
  std::vector<T> rows_;
  std::vector<int> at_;
  int cur_ = 0, chosen_ = -1;
  ui::VectorSource<int> src_{at_, cur_};
  std::unique_ptr<ui::Browse> brw_;
};

}  // namespace twkap
