// Forms: one record added, changed, deleted or viewed, by the request in GlobalRequest.
#pragma once
#include <map>
#include <string>

#include "ui/manager.h"

namespace ui {

class RowSource;

// The question a window holding typed changes asks before it drops them ("The vendor has been
// changed.|Do you want to cancel without saving the changes?", No the default): true to drop them.
bool mayDiscardChanges(const std::string& what, const std::string& title);

class Form : public WindowManager {
 public:
  // what: the record's name in the titles ("Vendor" gives "Adding a Vendor" ...)
  Form(std::string title, std::string procedure, std::string what);

  // the file the form writes (insert, update, remove of the record in the buffer)
  Form& updateFile(RowSource& file) { file_ = &file; return *this; }
  Form& insertAnother(bool on = true) { another_ = on; return *this; }
  Form& description(std::string d) { desc_ = std::move(d); return *this; }  // shown after the action

  Level Init() override;
  void Ask() override;
  Level TakeCompleted() override;
  Level TakeWindowEvent() override;
  Level TakeFieldEvent() override;
  Level TakeAccepted() override;
  Level TakeCloseEvent() override;

  // Whether a field of the record (a control named with its prefix, "?APV:VendorName") shows
  // other than when the form opened or was last saved; Cancel, Esc and the close box ask before
  // such changes are thrown away.
  bool changed() const;
  void keepShown();  // what the form shows now counts as unchanged

  // the save, by request; false leaves the form open
  virtual bool ValidateRecord() { return true; }
  virtual bool PrimeRecord();   // a new record: calls PrimeFields
  virtual bool InsertAction();
  virtual bool ChangeAction();
  virtual bool DeleteAction();
  virtual std::string ActionMessage() const;  // "Adding a Vendor" ...
  // Reads the record being changed again as it is stored now (after another station changed
  // it); false when it cannot.  By default through the form's file.  A form that saves through
  // its own file managers overrides both.
  virtual bool CanReloadRecord() const { return file_ != nullptr; }
  virtual bool ReloadRecord();

  bool viewOnly() const { return request == ViewRecord; }
  int saved() const { return saved_; }
  // field history: the texts of the last saved record of this procedure
  static void clearHistory();
  std::string history(const std::string& eq) const;

 protected:
  // After a save refused because another station changed the record: offers to load the saved
  // record and remarks what the user typed beside each field that differs.  Called by the form
  // itself when its file reports error 89, and by forms whose own save learns of the conflict.
  void offerReload();
  RowSource* file_ = nullptr;
  std::string what_, desc_;
  bool another_ = false;
  int saved_ = 0;

 private:
  void keepHistory();
  bool mayDiscard();  // asks when there are changes; false keeps the form open
  std::map<const Control*, std::pair<std::string, std::string>> shown_;
};

}  // namespace ui
