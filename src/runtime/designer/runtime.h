// Printing a user-designed form: the field list a procedure offers, and the form compiled against
// it onto the report layer.  A form reads only the names the procedure bound; its expressions are
// those of the closed evaluator (rt/evaluate.h), parsed once when the form is compiled.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/form.h"
#include "report/layout.h"
#include "report/report.h"
#include "rt/evaluate.h"

namespace designer {

// One name a procedure offers to its forms.
struct Field {
  std::string name;     // the bound name, "APCP:VendorName"
  std::string caption;  // as the designer lists it, "Vendor Name"
  std::string picture;  // the picture a new field item takes, "@s50"
  std::string group;    // the file or group it belongs to, "APCPrint"
  std::optional<Font> font;  // the font a new field item takes; none = its band's
  int width = 0;             // the width of a new field item in mils; 0 = the designer's usual
};

// What a procedure offers: the fields and the bindings that read them.  Every field's name must be
// bound in `bindings`; nothing else of the bindings is reachable from a form.
struct FieldList {
  std::string reportType;  // the procedure's name; a form of another type is refused
  std::vector<Field> fields;
  const Field* find(const std::string& name) const;  // case-insensitive
};

// A caption made from a field's name: the prefix dropped and the name split into words
// ("APCP:TotalNetAmount" -> "Total Net Amount", "APV:VendorID" -> "Vendor ID", "Address1" ->
// "Address 1").
std::string captionOf(const std::string& name);

// The font an item prints in: its own, else its band's, else the form's.
report::Font printFont(const Form& form, const Band& band, const Item& item);
// A field's or expression's value as the item prints it: through its picture, when it has one.
std::string shownText(const Item& item, const std::string& value);

class RecordSource;
struct PrintSettings;
struct PrintOutcome;

// A form ready to print: its expressions parsed, its fields found, its pictures checked.
class CompiledForm {
 public:
  // Throws FormError (with the line and column of the form file when the form was read from text
  // with origins) for a form of another report type, an unknown field, a bad picture, a filter or
  // expression that does not parse, or a picture file outside `folder`.
  CompiledForm(const ParsedForm& form, const FieldList& fields, const rt::Bindings& bindings,
               const std::string& folder, bool checkType = true);
  CompiledForm(const Form& form, const FieldList& fields, const rt::Bindings& bindings,
               const std::string& folder, bool checkType = true);
  ~CompiledForm();
  CompiledForm(CompiledForm&&) noexcept;
  CompiledForm& operator=(CompiledForm&&) noexcept;

  const Form& form() const;
  const rt::Bindings& bindings() const;
  // The report layout of the form: its paper, its header, footer and detail bands with their
  // controls ("?1", "?2" ... per band, in item order).
  report::Layout layout() const;
  // Opens the filter for a run.  A filter written "=expression" is worked out now: the text the
  // expression makes is read as the filter, over the bound names only.  When it cannot be worked
  // out or read, answers false with why (the reason, ":|" and the filter's text) and the run
  // selects nothing.
  bool openFilter(std::string& why) const;
  bool filterOpened() const;
  // Whether the record the bindings read now passes the form's filter (true without one).
  bool passes() const;
  // The fields of the form's order, each with whether it is descending.
  const std::vector<std::pair<std::string, bool>>& order() const;
  // Sets every field and expression of the report's bands from the bindings as they read now, then
  // prints the detail bands in the form's order, inside the group bands as a group of its own.
  // Throws FormError when an expression cannot make its value.
  void printRecord(report::Report& report) const;
  // Sets the values only (the header and footer print with the values of the record set last);
  // group bands are set when they print.
  void setValues(report::Report& report) const;

 private:
  friend PrintOutcome printRecords(const CompiledForm&, report::Report&, RecordSource&, const PrintSettings&);
  struct Impl;
  std::unique_ptr<Impl> d;
};

// The records a form prints from: the procedure's own data operations over its view.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual size_t count() = 0;        // the records to go through
  virtual bool load(size_t i) = 0;   // puts record i (from 0) into the bound buffers; false: not there
};

struct PrintSettings {
  bool formOrder = true;      // sort the records by the form's order (else the source's order)
  bool formFilter = true;     // print only the records that pass the form's filter
  bool pagePerRecord = false; // each record on a page of its own
  // Called after each record (done, total); answering false cancels the run.
  std::function<bool(size_t, size_t)> progress;
};

struct PrintOutcome {
  std::vector<size_t> printed;  // the records printed, in the order printed
  bool cancelled = false;
};

// Prints the records of the source on the form: in the form's order when asked (the sort keys are
// read through the bindings), those that pass its filter.  Group headers print before the first
// record of each group, group footers after its last (the source loads that record again) with the
// group's totals; a detail band marked previous prints with the record before.  The report is
// ended.  Throws FormError when an expression cannot make its value.
PrintOutcome printRecords(const CompiledForm& form, report::Report& report, RecordSource& source,
                          const PrintSettings& settings = {});

// A band report of the form's paper and title, without bands.
report::Layout emptyLayout(const Form& form);

}  // namespace designer
