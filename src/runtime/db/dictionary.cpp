// The registry of declared files and the checks made while files are declared.
#include "db/dictionary.h"

#include <algorithm>
#include <cstring>

namespace db {

// Names match exactly, case included. The result is a position in `keys`, which addKey only
// appends to, so a stored index such as `autoKey` keeps its meaning as more keys are added.
int FileDef::keyIndex(std::string_view keyName) const {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].name == keyName) return int(i);
  return -1;
}

int FileDef::fieldIndex(std::string_view fieldName) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == fieldName) return int(i);
  return -1;
}

namespace {
// "Name" or "Name_3" (an element of an array field) → (field, element).
std::pair<int, int> resolveComponent(const FileDef& def, std::string_view name) {
  int f = def.fieldIndex(name);
  // The bare name of an array field is not accepted here. It falls through to the split below,
  // since a key part needs one particular element.
  if (f >= 0 && def.fields[f].count == 1) return {f, 0};
  auto us = name.rfind('_');
  // Splitting at the last underscore lets field names contain underscores themselves: "Net_Sum_2"
  // is tried as field "Net_Sum", element 2.
  if (us != std::string_view::npos) {
    int g = def.fieldIndex(name.substr(0, us));
    if (g >= 0) {
      int el = 0;
      for (char c : name.substr(us + 1)) {
        if (c < '0' || c > '9') return {-1, 0};
        el = el * 10 + (c - '0');
      }
      // Elements are written from 1 and stored from 0, so "Name_3" gives element 2. "Name_" leaves
      // `el` at 0 and is refused here.
      if (el >= 1 && el <= int(def.fields[g].count)) return {g, el - 1};
    }
  }
  return {-1, 0};
}
}  // namespace

// Components are resolved against the fields already in `def`, so those must be declared first.
// The key is built aside and appended last; a throw leaves `def.keys` as it was.
void addKey(FileDef& def, std::string name, const std::vector<std::string>& components, unsigned flags) {
  if (def.keyIndex(name) >= 0) throw std::invalid_argument(def.name + ": key declared twice: " + name);
  if (components.empty()) throw std::invalid_argument(def.name + ": key without components: " + name);
  KeyDef k;
  k.name = std::move(name);
  k.flags = flags;
  for (const std::string& c : components) {
    KeyPart p;
    std::string_view n = c;
    // The sign is stripped before the lookup: "-Date" becomes field "Date", descending. Without a
    // sign the part keeps its default direction.
    if (!n.empty() && (n[0] == '-' || n[0] == '+')) {
      p.descending = n[0] == '-';
      n.remove_prefix(1);
    }
    auto [f, el] = resolveComponent(def, n);
    if (f < 0) throw std::invalid_argument(def.name + ": key " + k.name + " names an undeclared field: " + c);
    if (def.fields[f].kind == Kind::Opaque)
      throw std::invalid_argument(def.name + ": key " + k.name + " cannot use the opaque field " + c);
    p.field = f;
    p.element = el;
    k.parts.push_back(p);
  }
  def.keys.push_back(std::move(k));
}

void setAutoNumber(FileDef& def, const std::string& keyName) {
  int k = def.keyIndex(keyName);
  if (k < 0) throw std::invalid_argument(def.name + ": auto-number on an undeclared key: " + keyName);
  // The number goes into the key's last component, so only that one has to be an integer. addKey
  // refuses empty keys, which makes `back()` valid for the keys it adds.
  const FieldDef& f = def.fields[def.keys[k].parts.back().field];
  switch (f.kind) {
    case Kind::Byte: case Kind::Short: case Kind::UShort: case Kind::Long: case Kind::ULong: break;
    default: throw std::invalid_argument(def.name + ": auto-numbered component must be an integer: " + f.name);
  }
  def.autoKey = k;
}

bool Dictionary::addFile(FileDef def) {
  auto check = [&](const std::string& n) {
    if (byName_.count(n)) throw std::invalid_argument("file declared twice: " + n);
  };
  check(def.name);
  for (auto& a : def.aliases) check(a.first);
  for (const FieldDef& f : def.fields) {
    if (f.addedFrom.empty()) continue;
    // A field cannot name itself as its source, and both kind and element count must agree.
    auto source = std::find_if(def.fields.begin(), def.fields.end(),
                               [&](const FieldDef& o) { return o.name == f.addedFrom && &o != &f; });
    if (source == def.fields.end() || source->kind != f.kind || source->count != f.count)
      throw std::invalid_argument(def.name + ": " + f.name + " starts from " + f.addedFrom +
                                  ", not a field of the same kind");
  }
  auto base = std::make_unique<FileDef>(std::move(def));
  // The map holds plain pointers to definitions owned through `defs_`. They stay valid when that
  // vector grows because each definition has its own heap allocation.
  byName_.emplace(base->name, base.get());
  std::vector<std::unique_ptr<FileDef>> aliases;
  for (auto& [aname, aprefix] : base->aliases) {
    // An alias is a full copy with its own name and prefix but the same `table`, which is how
    // files() and setSearchText tell it from the base.
    auto a = std::make_unique<FileDef>(*base);
    a->name = aname;
    a->prefix = aprefix;
    a->aliases.clear();
    byName_.emplace(aname, a.get());
    aliases.push_back(std::move(a));
  }
  defs_.push_back(std::move(base));
  for (auto& a : aliases) defs_.push_back(std::move(a));
  return true;
}

// Only the base definition takes the text; an alias name throws. Database::table looks the
// definition up by table name, so a table reached through an alias is opened with the base's.
void Dictionary::setSearchText(std::string_view fileName, std::function<std::string(const void*)> text) {
  for (auto& d : defs_)
    if (d->name == fileName && d->table == fileName) {
      d->searchText = std::move(text);
      return;
    }
  throw std::invalid_argument("search text for an undeclared file: " + std::string(fileName));
}

bool Dictionary::relate(Relation r) {
  const FileDef& p = get(r.parentFile);
  const FileDef& c = get(r.childFile);
  int pk = p.keyIndex(r.parentKey), ck = c.keyIndex(r.childKey);
  if (pk < 0 || ck < 0) throw std::invalid_argument("relation names an undeclared key: " + r.parentKey + " / " + r.childKey);
  // A child key may be longer than the parent's, not shorter: a two-part parent key accepts a
  // three-part child key and refuses a one-part one.
  if (c.keys[ck].parts.size() < p.keys[pk].parts.size())
    throw std::invalid_argument("relation: child key " + r.childKey + " is shorter than " + r.parentKey);
  relations_.push_back(std::move(r));
  return true;
}

const FileDef* Dictionary::find(std::string_view fileName) const {
  auto it = byName_.find(fileName);
  return it == byName_.end() ? nullptr : it->second;
}

const FileDef& Dictionary::get(std::string_view fileName) const {
  if (const FileDef* d = find(fileName)) return *d;
  throw std::out_of_range("file not declared: " + std::string(fileName));
}

// Aliases are left out, so Database::CreateAll asks for each table under its base definition, in
// order of declaration.
std::vector<const FileDef*> Dictionary::files() const {
  std::vector<const FileDef*> out;
  for (auto& d : defs_)
    if (d->name == d->table) out.push_back(d.get());
  return out;
}

std::vector<const Relation*> Dictionary::childrenOf(std::string_view table) const {
  std::vector<const Relation*> out;
  // Comparing tables instead of file names also finds relations declared through an alias of the
  // parent.
  for (auto& r : relations_)
    if (get(r.parentFile).table == table) out.push_back(&r);
  return out;
}

std::vector<const Relation*> Dictionary::parentsOf(std::string_view table) const {
  std::vector<const Relation*> out;
  for (auto& r : relations_)
    if (get(r.childFile).table == table) out.push_back(&r);
  return out;
}

// Built on the first call, so declarations that run during static initialisation already find it
// usable.
Dictionary& dictionary() {
  static Dictionary d;
  return d;
}

}  // namespace db
