/*
 * Compiles a user-designed form against the offered fields and prints it record by record.
 * Compiling checks the names, pictures and expressions once and leaves a flat list of values, each
 * tied to a band and an item. The layout names its controls by item index and the value pass finds
 * them by the same names, so the report must come from this form's layout. Values, totals and the
 * filter are read from whatever record the bindings hold at that moment, so a record is loaded
 * first. Totals and the opened filter live in the compiled form, so two runs of it must not
 * interleave.
 */
#include "designer/runtime.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

#include "rt/picture.h"
#include "rt/value.h"

namespace designer {

namespace {

std::string upper(std::string s) {
  // The cast keeps bytes above 127 from reaching toupper as negative numbers, for which its result
  // is undefined.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  // A blank string has nothing to keep, and substr from npos would throw, so it is answered apart.
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

report::Font reportFont(const Font& f) {
  report::Font r;
  r.name = f.face;
  r.size = f.size;
  r.bold = f.bold;
  r.italic = f.italic;
  r.underline = f.underline;
  r.color = f.color;
  return r;
}

report::Align reportAlign(Align a) {
  return a == Align::Center ? report::Align::Center : a == Align::Right ? report::Align::Right : report::Align::Left;
}

// Item 0 is "?1". The same name recurs in other bands, so a control is looked up through its band
// first. Layout and value pass both call this, which keeps them in step.
std::string controlName(size_t i) { return "?" + std::to_string(i + 1); }

// Header and footer go by fixed names, whatever the form calls them; other bands keep the name
// under which the layout added them.
std::string reportBandName(const Band& b) {
  return b.kind == BandKind::Header ? "header" : b.kind == BandKind::Footer ? "footer" : b.name;
}

}  // namespace

const Field* FieldList::find(const std::string& name) const {
  // Of two fields whose names differ only in case, the first in the list wins. Blanks are not
  // trimmed here, so callers trim first where they accept them.
  const std::string u = upper(name);
  for (const Field& f : fields)
    if (upper(f.name) == u) return &f;
  return nullptr;
}

std::string captionOf(const std::string& name) {
  const size_t colon = name.find(':');
  // Cuts at the first colon; a name without one is used whole.
  const std::string n = colon == std::string::npos ? name : name.substr(colon + 1);
  std::string out;
  auto isUp = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
  auto isLow = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
  auto isDig = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  for (size_t i = 0; i < n.size(); ++i) {
    const char c = n[i];
    // No break is added at the start or after a space already put out, so "Net_Total" gets one
    // space and not two.
    if (i > 0 && !out.empty() && out.back() != ' ') {
      const char p = n[i - 1];
      const bool next = i + 1 < n.size() && isLow(n[i + 1]);
      // Breaks come before a capital after a small letter or digit, before the last capital of a
      // run when a small letter follows, and where digits begin or end. "APCode" becomes "AP
      // Code": C follows P and is followed by o. In "VendorID" the D starts no word, as nothing
      // small follows it. An underscore after a digit is left out here because it turns into a
      // space itself.
      if ((isUp(c) && (isLow(p) || isDig(p))) || (isUp(c) && isUp(p) && next) || (isDig(c) && !isDig(p)) ||
          (!isDig(c) && isDig(p) && c != '_'))
        out += ' ';
    }
    out += c == '_' ? ' ' : c;
  }
  return out;
}

// The compiled state of one form. The values index into this copy of the form, so its bands and
// items must not change after compiling. The bindings are borrowed, as are the pointers found in
// them, and must outlive this object.
struct CompiledForm::Impl {
  Form form;
  const rt::Bindings* bindings = nullptr;
  std::string folder;
  struct Value {
    size_t band, item;
    const rt::Binding* field = nullptr;       // Field items
    std::unique_ptr<rt::Expression> expr;     // Expression items
    Total total = Total::None;                // group footer items: what they add up
    rt::Decimal sum;                          // over the group printed so far
    long long count = 0;
  };
  std::vector<Value> values;
  std::unique_ptr<rt::Expression> filter;
  // A filter written "=expression": the expression makes the filter's text when a run opens, and
  // that text is read as a filter over the same bound names (nothing else can be named in it).
  std::unique_ptr<rt::Expression> filterMaker;
  // The filter as written, "=" included; it is reported when the making expression fails before it
  // has made any text.
  std::string filterText;
  // filterOpen stays set after the first opening, even a failed one. selectNothing marks the
  // failed one and makes every record fail the filter.
  bool filterOpen = false, selectNothing = false;
  // The groups, from the outermost: the report's own (no field), then one per field that group
  // bands break on, in the order the form first names them.
  struct Level {
    // Spelled as the first band that names it; later bands are matched without regard to case.
    std::string on;
    const rt::Binding* key = nullptr;
  };
  // Level 0 is there from the start and its key stays null, so loops that read keys begin at 1.
  std::vector<Level> levels{Level{}};
  // Bands that are not group bands also hold 0 here, so the band's kind must be tested along with
  // its level.
  std::vector<size_t> levelOf;  // per band: its level (group bands)
  // Field name, and true when it sorts descending.
  std::vector<std::pair<std::string, bool>> order;
  // Picture paths by band and item; empty for other items and for pictures that are not loaded.
  std::vector<std::vector<std::string>> files;

  // Stops at the first problem by throwing. The bindings and the folder must be set beforehand,
  // since parsing and picture paths use them.
  void compile(const ParsedForm& pf, const FieldList& fields, bool checkType) {
    form = pf.form;
    // A form given without origins has no entries in pf.items; the default Origin then serves for
    // its errors.
    auto at = [&](size_t b, size_t i) {
      return b < pf.items.size() && i < pf.items[b].size() ? pf.items[b][i] : Origin{};
    };
    // Surrounding blanks are ignored but case counts, unlike in field names.
    if (checkType && trim(form.reportType) != trim(fields.reportType))
      throw FormError(0, 0, "The form is made for the report \"" + trim(form.reportType) + "\"; this is \"" +
                                fields.reportType + "\".");
    if (!trim(form.filter).empty()) {
      const std::string& text = form.filter;
      // Counts the characters cut off before the expression, so that an error can point into the
      // form's own text. With " =A+" at column 10, lead is 2; an error at position 3 of "A+" is
      // reported at column 10 + 2 + 2 = 14.
      size_t lead = 0;
      while (lead < text.size() && text[lead] == ' ') ++lead;
      const bool made = lead < text.size() && text[lead] == '=';
      if (made) ++lead;
      filterText = text;
      try {
        auto e = std::make_unique<rt::Expression>(rt::Expression::parse(text.substr(lead), *bindings));
        (made ? filterMaker : filter) = std::move(e);
      } catch (const rt::ExpressionError& e) {
        throw FormError(pf.filter.line, pf.filter.column + int(lead) + int(e.position ? e.position - 1 : 0),
                        "The filter cannot be used: " + e.reason);
      }
    }
    if (!trim(form.order).empty()) {
      size_t pos = 0;
      const std::string& o = form.order;
      // The loop also runs with pos equal to the size, so the empty part after a trailing comma is
      // checked too. "A,-B" gives "A" from 0 and "-B" from 2; pos then becomes 5 and the loop
      // ends.
      while (pos <= o.size()) {
        size_t comma = o.find(',', pos);
        if (comma == std::string::npos) comma = o.size();
        std::string part = trim(o.substr(pos, comma - pos));
        bool desc = false;
        // A plus sign means ascending, as does no sign; blanks may stand between the sign and the
        // name.
        if (!part.empty() && (part[0] == '-' || part[0] == '+')) {
          desc = part[0] == '-';
          part = trim(part.substr(1));
        }
        // A name must be both offered and bound: one that is merely bound is refused, and printing
        // can count on finding the binding again.
        if (!fields.find(part) || !bindings->find(part))
          throw FormError(pf.order.line, pf.order.column + int(pos),
                          "The order names \"" + part + "\", which this report does not offer.");
        order.emplace_back(part, desc);
        pos = comma + 1;
      }
    }
    files.resize(form.bands.size());
    levelOf.assign(form.bands.size(), 0);
    for (size_t b = 0; b < form.bands.size(); ++b) {
      const Band& band = form.bands[b];
      if (band.group()) {
        // A group band without a field stays at level 0 and prints around the whole report.
        const std::string on = trim(band.on);
        if (!on.empty()) {
          const rt::Binding* key = fields.find(on) ? bindings->find(on) : nullptr;
          if (!key)
            throw FormError(0, 0, "The group band \"" + band.name + "\" breaks on \"" + on +
                                      "\", which this report does not offer.");
          // Bands on the same field share a level, which pairs a header with its footer. Bands
          // breaking on "Vendor", "Date" and "VENDOR" get the levels 1, 2 and 1. The search starts
          // at 1 because level 0 has no field.
          size_t l = 1;
          while (l < levels.size() && upper(levels[l].on) != upper(on)) ++l;
          if (l == levels.size()) levels.push_back(Level{on, key});
          levelOf[b] = l;
        }
      }
      files[b].resize(band.items.size());
      for (size_t i = 0; i < band.items.size(); ++i) {
        const Item& it = band.items[i];
        const Origin o = at(b, i);
        // Throws at the item's place, so the code after a failed check does not run and may rely
        // on what was checked.
        auto fail = [&](const std::string& why, int offset = 0) {
          throw FormError(o.line, o.column + offset, why);
        };
        if (it.total != Total::None && (it.kind == ItemKind::Field || it.kind == ItemKind::Expression) &&
            band.kind != BandKind::GroupFooter)
          fail("A total prints only in a group footer.");
        // The picture is built just to see whether it parses and is then dropped; printing works
        // from the text again.
        if (!it.picture.empty() && (it.kind == ItemKind::Field || it.kind == ItemKind::Expression)) {
          try {
            rt::Picture p(it.picture);
          } catch (const std::exception&) {
            fail("\"" + it.picture + "\" is not a picture.");
          }
        }
        switch (it.kind) {
          case ItemKind::Field: {
            const rt::Binding* bnd = fields.find(it.value) ? bindings->find(it.value) : nullptr;
            if (!bnd) fail("The field \"" + it.value + "\" is not one this report offers.");
            // Values are added in band and item order. The binding is kept, not its value, so each
            // print reads the record then loaded.
            values.push_back(Value{b, i, bnd, nullptr, band.kind == BandKind::GroupFooter ? it.total : Total::None, {}, 0});
            break;
          }
          case ItemKind::Expression: {
            try {
              auto e = std::make_unique<rt::Expression>(rt::Expression::parse(it.value, *bindings));
              values.push_back(
                  Value{b, i, nullptr, std::move(e), band.kind == BandKind::GroupFooter ? it.total : Total::None, {}, 0});
            } catch (const rt::ExpressionError& e) {
              fail("The expression \"" + it.value + "\" cannot be used: " + e.reason +
                   (e.position ? " (at character " + std::to_string(e.position) + ")" : ""));
            }
            break;
          }
          case ItemKind::Picture:
            // A picture whose name is an expression ("=...") is not loaded: it prints nothing.
            if (!it.value.empty() && it.value[0] == '=') break;
            try {
              files[b][i] = pathInFolder(folder, it.value);
            } catch (const FormError& e) {
              // The path check knows nothing of the form's text, so its reason is thrown again
              // with the item's line and column.
              fail(e.reason);
            }
            break;
          default:
            break;
        }
      }
    }
  }

  // Opens the filter of a run: a made filter is worked out now.  False, with why, when it cannot
  // be: the run then selects nothing.
  bool openFilter(std::string& why) {
    // Set before anything can fail, so that a filter that cannot be made is not tried again for
    // every record.
    filterOpen = true;
    selectNothing = false;
    if (!filterMaker) return true;
    std::string made;
    try {
      // The text is kept outside the try block so that, when it does not parse, the message shows
      // what was made rather than the expression that made it.
      made = filterMaker->evaluate().toText();
      filter = std::make_unique<rt::Expression>(rt::Expression::parse(made, *bindings));
      return true;
    } catch (const rt::ExpressionError& e) {
      // Drops the filter an earlier opening may have left, which would otherwise outlive this
      // failure.
      filter.reset();
      selectNothing = true;
      why = e.reason + ":|" + (made.empty() ? filterText : made);
      return false;
    }
  }

  // Totals come from what was added up so far, while other items read the current record. A footer
  // that mixes both therefore needs the last record of its group loaded. All of them pass through
  // the item's picture.
  std::string textOf(const Value& v) const {
    const Item& it = form.bands[v.band].items[v.item];
    if (v.total == Total::Sum) return shownText(it, rt::Value(v.sum).toText());
    if (v.total == Total::Count) return shownText(it, std::to_string(v.count));
    rt::Value value;
    if (v.field) {
      value = v.field->read();
    } else {
      try {
        value = v.expr->evaluate();
      } catch (const rt::ExpressionError& e) {
        throw FormError(0, 0, "The expression \"" + it.value + "\" cannot be worked out: " + e.reason);
      }
    }
    return shownText(it, value.toText());
  }
  // Sets the values of one band (group == true) or of every band but the group bands.
  void set(report::Report& report, std::optional<size_t> band) const {
    for (const Value& v : values) {
      const Band& b = form.bands[v.band];
      // With a band given, its values alone are set; without one, group bands are passed over
      // because they get theirs just before printing.
      if (band ? v.band != *band : b.group()) continue;
      report.band(reportBandName(b)).control(controlName(v.item)).text = textOf(v);
    }
  }
  // The record now read counts towards every total.
  void accumulate() {
    // Adds to the totals of all levels at once, so an outer total does not depend on the inner
    // ones, which restart more often. It must run once per printed record, with that record
    // loaded.
    for (Value& v : values) {
      if (v.total == Total::None) continue;
      ++v.count;
      if (v.total == Total::Sum) {
        if (v.field) v.sum += v.field->read().toDecimal();
        else {
          try {
            v.sum += v.expr->evaluate().toDecimal();
          } catch (const rt::ExpressionError& e) {
            throw FormError(0, 0, "The expression \"" + form.bands[v.band].items[v.item].value +
                                      "\" cannot be worked out: " + e.reason);
          }
        }
      }
    }
  }
  // Slot 0 stays empty so that the indexes match those of levels.
  std::vector<rt::Value> keys() const {
    std::vector<rt::Value> out(levels.size());
    for (size_t l = 1; l < levels.size(); ++l) out[l] = levels[l].key->read();
    return out;
  }
  // The group headers of the levels from `from` inwards, with the record now read.
  void headers(report::Report& report, size_t from) const {
    for (size_t l = from; l < levels.size(); ++l)
      for (size_t b = 0; b < form.bands.size(); ++b)
        if (form.bands[b].kind == BandKind::GroupHeader && levelOf[b] == l) {
          set(report, b);
          report.print(form.bands[b].name);
        }
  }
  // The group footers of the levels from the innermost out to `to`, with the record now read (the
  // group's last); their totals start again.
  void footers(report::Report& report, size_t to) {
    // The decrement sits in the test so that the unsigned index can reach 0 without wrapping. With
    // three levels and `to` at 1, it visits 2 and then 1.
    for (size_t l = levels.size(); l-- > to;) {
      for (size_t b = 0; b < form.bands.size(); ++b)
        if (form.bands[b].kind == BandKind::GroupFooter && levelOf[b] == l) {
          set(report, b);
          report.print(form.bands[b].name);
        }
      // Cleared after all bands of the level have printed, since several footers may show the same
      // group. Totals of the levels further out keep running.
      for (Value& v : values)
        if (v.total != Total::None && levelOf[v.band] == l) {
          v.sum = rt::Decimal();
          v.count = 0;
        }
    }
  }
  void resetTotals() {
    for (Value& v : values) {
      v.sum = rt::Decimal();
      v.count = 0;
    }
  }
};

CompiledForm::CompiledForm(const ParsedForm& pf, const FieldList& fields, const rt::Bindings& bindings,
                           const std::string& folder, bool checkType)
    : d(std::make_unique<Impl>()) {
  // The address is stored, so the caller's bindings must live as long as this form.
  d->bindings = &bindings;
  d->folder = folder;
  d->compile(pf, fields, checkType);
}

CompiledForm::CompiledForm(const Form& form, const FieldList& fields, const rt::Bindings& bindings,
                           const std::string& folder, bool checkType)
    : d(std::make_unique<Impl>()) {
  d->bindings = &bindings;
  d->folder = folder;
  ParsedForm pf;
  // No origins are filled in, so errors carry default positions.
  pf.form = form;
  d->compile(pf, fields, checkType);
}

// Defined here because destroying or moving the pointer needs the complete Impl.
CompiledForm::~CompiledForm() = default;
CompiledForm::CompiledForm(CompiledForm&&) noexcept = default;
CompiledForm& CompiledForm::operator=(CompiledForm&&) noexcept = default;

const Form& CompiledForm::form() const { return d->form; }
const rt::Bindings& CompiledForm::bindings() const { return *d->bindings; }
const std::vector<std::pair<std::string, bool>>& CompiledForm::order() const { return d->order; }

report::Layout emptyLayout(const Form& form) {
  report::Layout l;
  l.title = form.name;
  l.paper.width = form.paper.width;
  l.paper.height = form.paper.height;
  l.paper.landscape = form.paper.landscape;
  l.paper.left = form.paper.left;
  l.paper.top = form.paper.top;
  l.paper.right = form.paper.right;
  l.paper.bottom = form.paper.bottom;
  return l;
}

report::Font printFont(const Form& form, const Band& band, const Item& item) {
  // The first font found is taken whole; an item's font is not completed from the band's or the
  // form's.
  return reportFont(item.font ? *item.font : band.font ? *band.font : form.font);
}

std::string shownText(const Item& item, const std::string& value) {
  return item.picture.empty() ? value : rt::formatPicture(value, item.picture);
}

report::Layout CompiledForm::layout() const {
  report::Layout l = emptyLayout(d->form);
  for (size_t b = 0; b < d->form.bands.size(); ++b) {
    const Band& band = d->form.bands[b];
    report::Band* rb = nullptr;
    // Header and footer fill the layout's two fixed bands. All others, group bands included,
    // become detail bands that are printed by name.
    if (band.kind == BandKind::Header) rb = &l.header;
    else if (band.kind == BandKind::Footer) rb = &l.footer;
    else rb = &l.addDetail(band.name, band.height);
    rb->height = band.height;
    for (size_t i = 0; i < band.items.size(); ++i) {
      const Item& it = band.items[i];
      // Numbered by item, not by value: a field after two texts is "?3", which is what the value
      // pass asks for.
      const std::string name = controlName(i);
      const report::Font font = printFont(d->form, band, it);
      switch (it.kind) {
        case ItemKind::Text:
          rb->add(report::textControl(name, it.value, it.x, it.y, it.width, it.height, font, reportAlign(it.align)));
          break;
        case ItemKind::Field:
        case ItemKind::Expression:
          // formatted here (setValues), so that a zero date prints blank as entries show it
          rb->add(report::fieldControl(name, "", it.x, it.y, it.width, it.height, font, reportAlign(it.align)));
          break;
        case ItemKind::Line:
          rb->add(report::lineControl(name, it.x, it.y, it.width, it.height, it.lineWidth, it.lineColor));
          break;
        case ItemKind::Box:
          rb->add(report::boxControl(name, it.x, it.y, it.width, it.height, it.fill, it.lineWidth, it.lineColor));
          break;
        case ItemKind::Picture: {
          report::Control c = report::imageControl(name, d->files[b][i], it.x, it.y, it.width, it.height);
          // A picture without a path keeps its control but does not show it.
          c.hidden = d->files[b][i].empty();
          rb->add(std::move(c));
          break;
        }
      }
    }
  }
  return l;
}

// The const of this class covers the pointer and not what it points to, so the calls from here on
// can change the filter and the totals.
bool CompiledForm::openFilter(std::string& why) const { return d->openFilter(why); }
bool CompiledForm::filterOpened() const { return d->filterOpen; }

bool CompiledForm::passes() const {
  // Covers callers that did not open the filter themselves. The reason is dropped here, and the
  // failure shows as no record passing.
  if (d->filterMaker && !d->filterOpen) {
    std::string why;
    d->openFilter(why);
  }
  // Must come before the next test: a failed opening leaves no filter, which would otherwise let
  // every record through.
  if (d->selectNothing) return false;
  if (!d->filter) return true;
  try {
    return d->filter->test();
  } catch (const rt::ExpressionError& e) {
    throw FormError(0, 0, "The filter cannot be worked out: " + e.reason);
  }
}

void CompiledForm::setValues(report::Report& report) const { d->set(report, std::nullopt); }

void CompiledForm::printRecord(report::Report& report) const {
  // One record alone is a whole report: its group bands print around it, its totals its own.
  d->resetTotals();
  d->accumulate();
  setValues(report);
  d->headers(report, 0);
  // A band of the record before has nothing to show when there is just one record.
  for (const Band& band : d->form.bands)
    if (band.kind == BandKind::Detail && !band.previous) report.print(band.name);
  d->footers(report, 0);
}

PrintOutcome printRecords(const CompiledForm& form, report::Report& report, RecordSource& source,
                          const PrintSettings& settings) {
  PrintOutcome out;
  const size_t total = source.count();
  std::vector<size_t> order(total);
  for (size_t i = 0; i < total; ++i) order[i] = i;
  const auto& keys = form.order();
  if (settings.formOrder && !keys.empty()) {
    std::vector<const rt::Binding*> bound;
    for (const auto& k : keys) bound.push_back(form.bindings().find(k.first));
    // The keys are read up front, because loading a record replaces what the bindings read and the
    // comparison needs two records at once.
    std::vector<std::vector<rt::Value>> values(total);
    for (size_t i = 0; i < total; ++i) {
      if (!source.load(i)) continue;
      for (const rt::Binding* b : bound) values[i].push_back(b ? b->read() : rt::Value());
    }
    // Stable, so records with equal keys keep the order of the source.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      for (size_t k = 0; k < keys.size(); ++k) {
        // A record that did not load has no keys and sorts behind those that did; two such records
        // count as equal.
        if (values[a].size() <= k || values[b].size() <= k) return values[a].size() > values[b].size();
        const int c = compare(values[a][k], values[b][k]);
        if (c != 0) return keys[k].second ? c > 0 : c < 0;
      }
      return false;
    });
  }
  CompiledForm::Impl& f = *form.d;
  f.resetTotals();
  const std::vector<Band>& bands = f.form.bands;
  bool any = false;
  size_t prev = 0, done = 0;
  std::vector<rt::Value> breaks;
  for (size_t i : order) {
    // The filter is tested after a successful load, since it reads the bound buffers.
    if (source.load(i) && (!settings.formFilter || form.passes())) {
      // A group breaks when its field's value changes: the footers of it and of the groups inside
      // it print with the record before (the group's last), then the headers with this one.
      std::vector<rt::Value> now = f.keys();
      // The first record opens all levels from 0, so the report's own header prints once.
      size_t from = 0;
      if (any) {
        // Starts as "no break"; the outermost changed field decides. With levels report, vendor
        // and date, a new date gives 2. A new vendor gives 1 and restarts the date group too, even
        // if the date is the same.
        from = f.levels.size();
        for (size_t l = 1; l < f.levels.size(); ++l)
          if (compare(now[l], breaks[l]) != 0) {
            from = l;
            break;
          }
        if (from < f.levels.size()) {
          source.load(prev);
          f.footers(report, from);
          // Brings back the new record, which the headers, totals and details below read.
          source.load(i);
        }
      }
      breaks = std::move(now);
      // a group header may start the page: the page's own bands have this record's values first
      if (from < f.levels.size()) form.setValues(report);
      f.headers(report, from);
      // Comes after the footers have cleared the closed groups, so this record counts towards the
      // new ones.
      f.accumulate();
      // Still needed when no group broke, as the call above is then skipped.
      form.setValues(report);
      for (size_t b = 0; b < bands.size(); ++b) {
        if (bands[b].kind != BandKind::Detail) continue;
        if (bands[b].previous) {
          // a band of the record before: nothing before the first record
          if (!any) continue;
          source.load(prev);
          // Overwrites this band alone with the earlier record's values; the header and footer
          // keep those of the current one.
          f.set(report, b);
          source.load(i);
        }
        report.print(bands[b].name);
      }
      if (settings.pagePerRecord) report.pageBreak();
      out.printed.push_back(i);
      any = true;
      prev = i;
    }
    // Counts skipped records as well, so progress reaches the total.
    ++done;
    if (settings.progress && !settings.progress(done, total)) {
      out.cancelled = true;
      break;
    }
  }
  if (any && !out.cancelled) {
    // The record loaded last may be one the filter refused, so the last printed one is loaded for
    // the footers. A cancelled run prints no closing footers, yet its report is ended.
    source.load(prev);
    f.footers(report, 0);
  }
  report.end();
  return out;
}

}  // namespace designer
