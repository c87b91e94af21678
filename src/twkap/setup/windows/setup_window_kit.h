// What the set-up windows share: a form over a record of its own, copied from and back to its file's
// buffer, saved through a set-up rule; and a plain list of a file (paged over a view, so a file of
// any size opens at once) with Add, Change and Delete, and Select when a field looks a record up.
#pragma once

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/view.h"
#include "rt/text.h"
#include "twkap/frame/windows/module_window.h"
#include "twkap/shared/globals.h"
#include "twkap/shared/record_work.h"
#include "ui/browse.h"
#include "ui/form.h"
#include "ui/manager.h"
#include "ui/services.h"
#include "ui/view_source.h"

namespace twkap::setup_ui {

// A value that is only shown.
inline ui::Use shown(std::function<std::string()> get) { return ui::use(std::move(get), [](const std::string&) { return true; }); }

// Says why a save or a delete was refused; true when there was nothing to say.
inline bool told(const std::string& problem, const std::string& title) {
  if (problem.empty()) return true;
  ui::message(problem, title, ui::Icon::Exclamation);
  return false;
}

// A form's OK, Cancel and Help buttons, in a row of their own at its foot.
void okCancelHelp(ui::WindowManager& w);

// A form of one record: the record it shows is its own (`rec()`), copied from the file's buffer
// `shared` as it opens (a new record primed by `prime`, which may read the buffer's key fields a
// caller left there), and saved through `save`; a save that is kept leaves the record as stored in
// the buffer, where the list that opened the form finds it again.
template <class R>
class SetupForm : public ModuleWindow<ui::Form> {
 public:
  using Save = std::function<std::string(db::Buffer<R>&, bool adding)>;
  SetupForm(const std::string& procedure, const std::string& what, db::Buffer<R>& shared, Save save)
      : ModuleWindow("", procedure, what), shared_(shared), own_(shared.fileName().c_str()), save_(std::move(save)) {}

  R& rec() { return own_.buf; }
  db::Buffer<R>& buffer() { return own_.buf; }
  bool adding() const { return request == ui::InsertRecord; }

  ui::Level Init() override {
    if (GlobalRequest != ui::InsertRecord) own_.buf = shared_;
    if (describe_ && GlobalRequest != ui::InsertRecord) description(describe_(own_.buf.rec()));
    const ui::Level l = ModuleWindow::Init();
    if (l == ui::Level::Benign && !adding())
      for (const std::string& eq : keys_) win[eq].readOnly(true);   // a key does not change: delete and add
    // a new record starts at its key, typed as the window opens (a form on tabs would give the keys
    // to its tab row)
    if (l == ui::Level::Benign && adding() && !keys_.empty()) select(keys_.front());
    return l;
  }
  void PrimeFields() override {
    R primed = shared_.rec();   // the key fields a caller left in the buffer
    own_.buf.clear();
    if (prime_) prime_(primed, own_.buf);
  }
  bool InsertAction() override { return saved(true); }
  bool ChangeAction() override { return saved(false); }
  std::string ActionMessage() const override {
    const char first = what_.empty() ? 'x' : char(std::tolower(static_cast<unsigned char>(what_[0])));
    const std::string a = std::string("aeio").find(first) == std::string::npos ? "a " : "an ";
    switch (request) {
      case ui::ViewRecord: return "Viewing " + a + what_;
      case ui::InsertRecord: return "Adding " + a + what_;
      case ui::ChangeRecord: return "Changing " + a + what_;
      default: return "";
    }
  }
  // A new record is saved now, before the records that belong to it (a job's budget lines) are
  // added; the form then goes on changing it.  False when the save was refused.
  bool savedFirst() {
    if (!adding()) return true;
    win.updateAll();
    if (!ValidateRecord() || !saved(true)) return false;
    request = ui::ChangeRecord;
    if (describe_) description(describe_(own_.buf.rec()));
    win.title(ActionMessage() + (desc_.empty() ? "" : "  (" + desc_ + ")"));
    for (const std::string& eq : keys_) win[eq].readOnly(true);
    keepShown();
    return true;
  }

 protected:
  // `prime(buffer as the caller left it, new record)`.
  void primeWith(std::function<void(const R&, R&)> prime) { prime_ = std::move(prime); }
  // Entries of the record's key, read-only once the record is on file.
  void keyEntries(std::vector<std::string> eqs) { keys_ = std::move(eqs); }
  // What the title names the record by when it is changed ("5100").
  void describedBy(std::function<std::string(const R&)> d) { describe_ = std::move(d); }

 private:
  bool saved(bool adding) {
    if (!told(save_(own_.buf, adding), what_ + " Not Saved")) return false;
    shared_ = own_.buf;
    return true;
  }
  db::Buffer<R>& shared_;
  Local<R> own_;
  Save save_;
  std::function<void(const R&, R&)> prime_;
  std::function<std::string(const R&)> describe_;
  std::vector<std::string> keys_;
};

// Runs the form of a record that belongs to the one `owner` shows (a job's budget line): on an Add
// the owner is saved first when it is new, then `prime` leaves the owner's key in the buffer the new
// record is primed from.
template <class Owner>
void ownedForm(Owner& owner, const std::function<void()>& prime, const std::function<void()>& form) {
  const uint8_t req = GlobalRequest;
  if (req == ui::InsertRecord) {
    if (!owner.savedFirst()) {
      GlobalRequest = 0;
      GlobalResponse = ui::RequestCancelled;
      return;
    }
    prime();
  }
  GlobalRequest = req;
  form();
}

struct ListColumn {
  std::string field, header;
  std::function<std::string()> text;
  int width;
};

// A list of a file's records over its buffer: its form opened by the list's buttons (the request in
// GlobalRequest), its delete asked and done by `remove` (on the record in the buffer), Select shown
// when it is opened to look a record up.
struct ListPlan {
  std::string title, selectTitle, procedure;   // selectTitle: the title when a field looks a record up
  db::AccessBase* file = nullptr;
  std::vector<ListColumn> columns;
  std::vector<std::string> order;                       // the view's order ("UPPER(GLM:Account)")
  std::function<void(const std::string&)> locate;       // the locator's text into the buffer's order fields
  const db::Key* range = nullptr;                       // only the rows under this key's first parts ...
  int rangeParts = 0;
  std::function<void()> prime;                          // ... whose values this puts in the buffer
  std::function<bool()> filter;                         // only the rows it accepts (a file without such a key)
  std::function<void()> form;                           // the record's form, by GlobalRequest
  std::function<std::string()> remove;                  // deletes the buffer's record: "" or why not
  std::function<std::string()> deleteQuestion;          // "Delete account 5100 Cash?"
  int width = 300;
  // Buttons of the list's own after Delete: each acts on the highlighted record (fetched into the
  // buffer first when `needsRow`), then the list is read again on the record left in the buffer.
  struct Extra {
    std::string eq, caption;
    bool needsRow = true;
    std::function<void()> act;
  };
  std::vector<Extra> extras;
};

class SetupList : public ModuleWindow<ui::WindowManager> {
 public:
  SetupList(ListPlan plan, int request);
  ui::Browse& browse() { return *brw_; }

 private:
  ListPlan plan_;
  std::string loc_;
  db::View view_;
  ui::ViewSource src_;
  std::unique_ptr<ui::Browse> brw_;
};

// The list opened from a menu (or by a field looking a record up, with the select request), run.
int runList(ListPlan plan, int request);

// A list of records inside a form (a job's budget lines): the list control `listEq` and its three
// buttons (no Change when `changeEq` is blank), over a view ranged on the form's record; made and
// driven by the form.
class EmbeddedList {
 public:
  EmbeddedList(ui::WindowManager& owner, const std::string& listEq, const std::string& insertEq, const std::string& changeEq,
               const std::string& deleteEq, int procedure, ListPlan plan);
  ui::Browse& browse() { return *brw_; }
  void refresh();

 private:
  ui::WindowManager& owner_;
  ListPlan plan_;
  db::View view_;
  ui::ViewSource src_;
  std::unique_ptr<ui::Browse> brw_;
};

// The Delete of a list: asks, deletes through the plan and says why when refused; the answer for
// GlobalResponse.
int askAndRemove(const ListPlan& plan);

// Runs a form of `F` (its request in GlobalRequest) and gives its answer in GlobalResponse.
template <class F>
void runForm() {
  F f;
  GlobalResponse = uint8_t(f.Run());
}

}  // namespace twkap::setup_ui
