// The form designer's window: the user places, moves, resizes and edits the items of a form's
// bands on a drawing of the page, with the field list the calling procedure offers, undo, save and
// a test print.  Fields are dragged from the field list onto the page (or added with Add Field).
// The mouse places and drags items (the lower-right corner resizes) on a 50-mil
// grid; the arrow keys move the selected item and Shift with an arrow resizes it; Delete removes
// it; Ctrl+Z undoes.  Group header and footer bands break on a field of the list (or on nothing: the
// whole report) and their fields add up over the group (Total); a detail band may print with the
// record before.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/form.h"
#include "designer/runtime.h"
#include "ui/browse.h"
#include "ui/manager.h"

namespace designer {

inline constexpr int kGrid = 50;  // mils

struct EditorSetup {
  std::string folder;    // the company's form folder
  std::string fileName;  // the form file in it; empty or missing = a new form
  FieldList fields;
  const rt::Bindings* bindings = nullptr;  // the bindings of the fields (for checking expressions)
  Form blank;            // what a new form starts as (paper, bands)
  // The test print: prints the form as it stands (the caller fills the bindings with a sample).
  std::function<void(const Form&)> testPrint;
  // Told the full path of the file after each save.
  std::function<void(const std::string&)> saved;
};

class Editor : public ui::WindowManager {
 public:
  Editor(std::string title, std::string procedure);
  ~Editor() override;

  // Before Run: what to edit.  Throws FormError when the existing file cannot be read (the caller
  // shows it and does not open the window).
  void setup(EditorSetup s);

  // The editing operations behind the buttons, keys and mouse.
  const Form& form() const { return form_; }
  int band() const { return band_; }        // the band being edited, from 0
  int selected() const { return item_; }    // the selected item of that band, -1 none
  void chooseBand(int b);
  void select(int item);
  // Adds an item to the current band below its last item and selects it; answers false (with a
  // message) when the value is refused.
  bool add(ItemKind kind, const std::string& value = "");
  bool addBand(BandKind kind, const std::string& name, int height);
  // The group band being edited breaks on the field (its name or caption; blank: the whole report);
  // false (with a message) when the report does not offer it.
  bool breakOn(const std::string& fieldOrCaption);
  // The field highlighted in the field list, placed at x, y of a band (a drop from the list).
  bool dropField(int band, int x, int y);
  void moveSelected(int dx, int dy);   // mils
  void resizeSelected(int dw, int dh);
  void placeSelected(int x, int y, int w, int h);
  bool changeSelected(const Item& item);  // false (with a message) when refused
  void deleteSelected();
  bool undo();
  bool save();       // false (with a message) when the form cannot be saved
  bool open();       // loads the file named in the window (asking first about unsaved changes)
  bool dirty() const { return form_ != saved_; }
  const std::string& path() const { return path_; }

  // The drawing: where an item of the current band lies on the canvas, in pixels of the canvas.
  struct Box { int x, y, w, h; };
  Box itemBox(int band, int item) const;
  Box itemBoxAt(int band, int item, int bandTopPx) const;   // the band's top already known
  double scale() const { return scale_; }  // pixels per mil

  ui::Level Init() override;
  ui::Level TakeEvent() override;
  ui::Level TakeCloseEvent() override;

 private:
  friend class Canvas;
  void remember();  // the form as it is now goes on the undo list
  bool keepOrSaveChanges();
  bool take(Form next);  // the changed form, when it checks (with a message when not); undoable  // asks about unsaved changes; false when the user cancels
  void showProperties();
  void takeProperties();
  void refresh();
  bool check(const Form& f, std::string& why) const;
  int bandTop(int band) const;  // pixels

  EditorSetup setup_;
  Form form_, saved_;
  std::vector<Form> undo_;
  std::string path_;
  FormFileRead read_;   // the form file as opened or last saved here: a save goes over it only as it was
  int band_ = 0, item_ = -1;
  double scale_ = 0.08;
  // property panel values
  int px_ = 0, py_ = 0, pw_ = 0, ph_ = 0;
  std::string value_, picture_, face_, fileName_;
  double size_ = 10;
  int bold_ = 0;
  std::string align_ = "Left";
  std::string bandName_;
  int bandHeight_ = 0;
  std::string breakOn_, total_ = "None";
  int previous_ = 0;
  struct FieldRow {
    int64_t id = 0;
    std::string caption, name, picture, group;
  };
  std::vector<FieldRow> rows_;
  FieldRow row_;
  std::unique_ptr<ui::VectorSource<FieldRow>> source_;
  std::unique_ptr<ui::Browse> list_;
  class Canvas* canvas_ = nullptr;
};

}  // namespace designer
