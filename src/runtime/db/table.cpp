// A declared file as a table: columns, indexes, the codec between record structs and columns, and
// the prepared statements of each file and key (in the SQL both engines run).
#include <algorithm>
#include <cstring>

#include "db/store.h"

#include "rt/text.h"

namespace db {

// An embedded double quote is doubled, so any name stays a single SQL identifier: a"b comes out as
// "a""b".
std::string Table::quote(std::string_view name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + '"';
}

namespace {

// 18 digits are the most that always fit a 64-bit integer: 10^18 - 1 does, while a 19-digit number
// can pass 2^63. The column type, the binding, the reading and the blank literal all ask this one
// question. A column made as text but bound as a number would no longer sort or read back.
bool wideDecimal(const FieldDef& f) { return f.kind == Kind::Decimal && f.size > 18; }

// Decimals wider than 18 digits are kept as 39 characters that sort as the numbers do: "1" and the
// 38-digit value for zero and above, "0" and 10^38 minus the magnitude below zero.
std::string encodeWide(__int128 v) {
  // 10^38 cannot be written as a literal, so it is multiplied up once. It still fits a signed
  // 128-bit integer, whose largest value is about 1.7 * 10^38.
  static const __int128 kTen38 = [] {
    __int128 t = 1;
    for (int i = 0; i < 38; ++i) t *= 10;
    return t;
  }();
  bool neg = v < 0;
  // Taking a negative value from 10^38 turns its order the right way round: -5 is stored as "0"
  // and 99...95, -4 as "0" and 99...96, so -4 sorts after -5. The leading "0" puts both below
  // zero, which starts with "1".
  __int128 m = neg ? kTen38 + v : v;
  std::string s(39, '0');
  s[0] = neg ? '0' : '1';
  // The digits are filled from the right and the loop runs on after m has reached zero, which
  // keeps the leading zeros. Without them, texts of different lengths would not sort as numbers.
  // Position 0 is the sign and is left alone.
  for (int i = 38; i >= 1; --i) {
    s[i] = char('0' + int(m % 10));
    m /= 10;
  }
  return s;
}

__int128 decodeWide(std::string_view s) {
  if (s.size() != 39 || (s[0] != '0' && s[0] != '1')) return 0;  // damaged outside the program
  __int128 m = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    // At most 38 digits are gathered, so m stays below 10^38 and cannot overflow.
    m = m * 10 + (s[i] - '0');
  }
  if (s[0] == '1') return m;
  __int128 t = 1;
  for (int i = 0; i < 38; ++i) t *= 10;
  // The reverse of the complement in encodeWide: 99...95 less 10^38 is -5.
  return m - t;
}

// The limit is 10^size, and the value must lie strictly inside it: a size of 5 takes -99999 to
// 99999. The loop stops at 38 because one more multiplication by ten would overflow the 128-bit
// integer.
bool decimalFits(const FieldDef& f, __int128 v) {
  __int128 limit = 1;
  for (uint32_t i = 0; i < f.size && i < 38; ++i) limit *= 10;
  return v < limit && v > -limit;
}

// Elements are counted from 0 here, while the column names count them from 1. A field that is not
// an array is element 0.
inline char* elementPtr(const FieldDef& f, int e, void* rec) {
  return static_cast<char*>(rec) + f.offset + std::size_t(e) * f.stride;
}
inline const char* elementPtr(const FieldDef& f, int e, const void* rec) {
  return static_cast<const char*>(rec) + f.offset + std::size_t(e) * f.stride;
}

void bindValue(Query& s, int i, const FieldDef& f, const char* p) {
  switch (f.kind) {
    case Kind::Byte: s.bindInt(i, *reinterpret_cast<const uint8_t*>(p)); break;
    case Kind::Short: s.bindInt(i, *reinterpret_cast<const int16_t*>(p)); break;
    case Kind::UShort: s.bindInt(i, *reinterpret_cast<const uint16_t*>(p)); break;
    case Kind::Long: case Kind::Date: case Kind::Time: s.bindInt(i, *reinterpret_cast<const int32_t*>(p)); break;
    case Kind::ULong: s.bindInt(i, *reinterpret_cast<const uint32_t*>(p)); break;
    case Kind::Real: s.bindReal(i, *reinterpret_cast<const double*>(p)); break;
    case Kind::Decimal: {
      __int128 v = f.getDec(p);
      // The 39-character form goes only to columns that createSql made for a wide decimal; a
      // narrower one goes in as a plain integer. Changing either side alone would mix two forms in
      // one column.
      if (wideDecimal(f)) s.bindText(i, encodeWide(v));
      else s.bindInt(i, int64_t(v));
      break;
    }
    case Kind::String: s.bindText(i, f.getText(p), true); break;
    case Kind::Opaque: s.bindBlob(i, p, f.size, true); break;
  }
}

// Reads one column into its field; false when the stored value does not fit the field (the field is
// then left zero).
bool readValue(Query& s, int c, const FieldDef& f, char* p) {
  switch (f.kind) {
    case Kind::Byte: *reinterpret_cast<uint8_t*>(p) = uint8_t(s.getInt(c)); break;
    case Kind::Short: *reinterpret_cast<int16_t*>(p) = int16_t(s.getInt(c)); break;
    case Kind::UShort: *reinterpret_cast<uint16_t*>(p) = uint16_t(s.getInt(c)); break;
    case Kind::Long: case Kind::Date: case Kind::Time: *reinterpret_cast<int32_t*>(p) = int32_t(s.getInt(c)); break;
    case Kind::ULong: *reinterpret_cast<uint32_t*>(p) = uint32_t(s.getInt(c)); break;
    case Kind::Real: *reinterpret_cast<double*>(p) = s.getReal(c); break;
    case Kind::Decimal: {
      __int128 v = wideDecimal(f) ? decodeWide(s.getText(c)) : __int128(s.getInt(c));
      // The range is checked before the field is touched, because the declared size may be smaller
      // than what the column holds. A stored 12345 read into a field of 4 digits is past the limit
      // of 10000, so the field becomes 0 and the false result lets readRow name it.
      if (!decimalFits(f, v)) {
        f.setDec(p, 0);
        return false;
      }
      f.setDec(p, v);
      break;
    }
    case Kind::String: f.setText(p, s.getText(c)); break;
    case Kind::Opaque: {
      std::string_view b = s.getBlob(c);
      std::size_t n = std::min<std::size_t>(b.size(), f.size);
      if (n) std::memcpy(p, b.data(), n);
      // A stored value longer than the field is cut to the field's size, and the rest of a shorter
      // one is zeroed, so no bytes of the previous record remain in a reused buffer.
      if (n < f.size) std::memset(p + n, 0, f.size - n);
      break;
    }
  }
  return true;
}

}  // namespace

// The SQL text of an empty field, used where an optional key leaves out blank rows and where
// migrate fills an added field. A wide decimal lives in a text column, so its blank is zero in
// encodeWide's form, a "1" followed by zeros, and not the number 0.
std::string Table::blankLiteral(const FieldDef& f) {
  switch (f.kind) {
    case Kind::String: return "''";
    case Kind::Decimal: return wideDecimal(f) ? "'100000000000000000000000000000000000000'" : "0";
    default: return "0";
  }
}

Engine& Table::engine() const { return *db_.engine; }

// Widening to 64 bits keeps the largest unsigned 32-bit value positive. Kinds that hold no plain
// integer (real, decimal, text, opaque) give 0.
int64_t Table::getInt(const FieldDef& f, int e, const void* rec) {
  const char* p = elementPtr(f, e, rec);
  switch (f.kind) {
    case Kind::Byte: return *reinterpret_cast<const uint8_t*>(p);
    case Kind::Short: return *reinterpret_cast<const int16_t*>(p);
    case Kind::UShort: return *reinterpret_cast<const uint16_t*>(p);
    case Kind::Long: case Kind::Date: case Kind::Time: return *reinterpret_cast<const int32_t*>(p);
    case Kind::ULong: return *reinterpret_cast<const uint32_t*>(p);
    default: return 0;
  }
}

int64_t Table::maxInt(const FieldDef& f) {
  switch (f.kind) {
    case Kind::Byte: return UINT8_MAX;
    case Kind::Short: return INT16_MAX;
    case Kind::UShort: return UINT16_MAX;
    case Kind::ULong: return UINT32_MAX;
    default: return INT32_MAX;
  }
}

// The casts keep only the low bits, so the caller has to stay within maxInt: 70000 put into an
// unsigned 16-bit field would become 4464. Kinds without an integer form are left unchanged.
void Table::setInt(const FieldDef& f, int e, void* rec, int64_t v) {
  char* p = elementPtr(f, e, rec);
  switch (f.kind) {
    case Kind::Byte: *reinterpret_cast<uint8_t*>(p) = uint8_t(v); break;
    case Kind::Short: *reinterpret_cast<int16_t*>(p) = int16_t(v); break;
    case Kind::UShort: *reinterpret_cast<uint16_t*>(p) = uint16_t(v); break;
    case Kind::Long: case Kind::Date: case Kind::Time: *reinterpret_cast<int32_t*>(p) = int32_t(v); break;
    case Kind::ULong: *reinterpret_cast<uint32_t*>(p) = uint32_t(v); break;
    default: break;
  }
}

void Table::bindField(Query& s, int param, const FieldDef& f, int e, const void* rec) {
  bindValue(s, param, f, elementPtr(f, e, rec));
}

// Decimals of any width come out in the 39-character form here, even those whose column is an
// integer, and an opaque field gives all its bytes, zero bytes included. Equal values therefore
// give equal texts, but the text is not always what a user would type.
std::string Table::fieldText(const FieldDef& f, int e, const void* rec) {
  const char* p = elementPtr(f, e, rec);
  switch (f.kind) {
    case Kind::Real: return std::to_string(*reinterpret_cast<const double*>(p));
    case Kind::Decimal: return encodeWide(f.getDec(p));
    case Kind::String: return std::string(f.getText(p));
    case Kind::Opaque: return std::string(p, f.size);
    default: return std::to_string(getInt(f, e, rec));
  }
}

// Array elements are numbered from 1 in the column names: element 0 of a field Line with several
// elements is "Line_1", while a single field keeps its bare name. columnNames, createSql,
// keyColumn and migrate spell names by the same rule, and existing tables are recognised by it, so
// it cannot change in one place only.
std::string Table::column(const FieldDef& f, int e) {
  return quote(f.count == 1 ? f.name : f.name + "_" + std::to_string(e + 1));
}

// The name is returned unquoted, because storedNames compares it with the names the engine
// reports; callers quote it when they build SQL.
std::string Table::foldName(const FieldDef& f, int e) {
  return "twk_fold_" + (f.count == 1 ? f.name : f.name + "_" + std::to_string(e + 1));
}

// Collects the text components of the case-blind keys, each field element once even when several
// keys use it. The order of first appearance becomes the order of the folded columns in the table.
// Reordering such keys in a declaration can thus change the layout that open compares, and the
// table is then copied into the new order.
Table::Table(Database::Impl& db, const FileDef& def) : db_(db), def_(def) {
  for (const KeyDef& k : def_.keys) {
    if (!k.noCase()) continue;
    for (const KeyPart& p : k.parts) {
      if (def_.fields[p.field].kind != Kind::String) continue;
      bool known = false;
      for (const FoldCol& c : folds_) known |= c.field == p.field && c.element == p.element;
      if (!known) folds_.push_back({p.field, p.element});
    }
  }
}

std::string Table::foldColumn(int field, int element, const std::string& q) const {
  for (const FoldCol& c : folds_)
    if (c.field == field && c.element == element) return q + quote(foldName(def_.fields[field], element));
  return {};
}

// Without a stored folded column the folding is done by the SQL function twk_fold while the
// statement runs. Folded columns are written with rt::foldKey by bindRecord and with twk_fold by
// migrate, so both must fold alike, or a lookup would miss rows.
std::string Table::foldExpr(int field, int element, const std::string& q) const {
  std::string c = foldColumn(field, element, q);
  return c.empty() ? "twk_fold(" + q + column(def_.fields[field], element) + ")" : c;
}

std::string Table::foldColumnList() const {
  std::string s;
  for (const FoldCol& c : folds_) s += "," + quote(foldName(def_.fields[c.field], c.element));
  if (searched()) s += std::string(",") + kSearchColumn;
  return s;
}

// This order ties the statements together: createSql makes the columns in it and bindRecord binds
// in it. The first two names are the identity and the change counter, so loops over the written
// columns start at index 2 and names[i] belongs to parameter i-1.
std::vector<std::string> Table::storedNames() const {
  std::vector<std::string> names = columnNames();
  for (const FoldCol& c : folds_) names.push_back(foldName(def_.fields[c.field], c.element));
  if (searched()) names.push_back(kSearchColumn);
  return names;
}

std::string Table::searchCondition(const std::string& qualifier, int param) const {
  return engine().searchCondition(def_.table, qualifier, param);
}

std::vector<std::string> Table::columnNames() const {
  std::vector<std::string> names{"twk_id", "twk_rev"};
  for (const FieldDef& f : def_.fields) {
    if (f.count == 1) names.push_back(f.name);
    else
      for (uint32_t e = 1; e <= f.count; ++e) names.push_back(f.name + "_" + std::to_string(e));
  }
  return names;
}

// Only the identity, the counter and the declared fields are listed, in the order readRow counts
// through them. The folded columns and the search text are left out, since a record has no place
// for them.
std::string Table::columnList(const std::string& q) const {
  std::string s;
  for (const std::string& n : columnNames()) {
    if (!s.empty()) s += ',';
    s += q + quote(n);
  }
  return s;
}

// The table name is a parameter because migrate builds the new table beside the old one. The
// columns must come out in the order of storedNames: open compares the two lists element by
// element, and a difference makes it copy or refuse the table.
std::string Table::createSql(const std::string& table) const {
  // AUTOINCREMENT: a deleted row's identity is never handed to a new row, so a buffer read before a
  // delete can never match (identity and change counter) a row added after it.
  Engine& en = engine();
  // Neither insert statement names twk_rev, so a new row's counter starts at this default of 0,
  // and each update raises it by one.
  std::string s = "CREATE TABLE " + quote(table) + " (twk_id " + en.idColumn() + ", twk_rev BIGINT NOT NULL DEFAULT 0";
  for (const FieldDef& f : def_.fields) {
    for (uint32_t e = 1; e <= f.count; ++e) {
      s += ", " + quote(f.count == 1 ? f.name : f.name + "_" + std::to_string(e)) + " " + en.columnType(f, wideDecimal(f));
    }
  }
  for (const FoldCol& c : folds_) s += ", " + quote(foldName(def_.fields[c.field], c.element)) + " " + en.foldColumnType();
  if (searched()) s += std::string(", ") + kSearchColumn + " " + en.foldColumnType();
  return s + ")";
}

// For a case-blind key a text component is read through its folded column, which the constructor
// has provided for every such component. The value compared with it must be folded too, as bindKey
// does.
std::string Table::keyColumn(int key, int part, const std::string& q) const {
  const KeyDef& k = def_.keys[key];
  const KeyPart& p = k.parts[part];
  const FieldDef& f = def_.fields[p.field];
  if (k.noCase() && f.kind == Kind::String) return foldColumn(p.field, p.element, q);
  return q + quote(f.count == 1 ? f.name : f.name + "_" + std::to_string(p.element + 1));
}

// Holds for rows in which at least one component is not blank: a text A and a number B give
// ("A"<>'' OR "B"<>0). The same condition stands in the key's index and in the reads by that key,
// because an engine uses a partial index only when the query implies the index's condition. Rows
// with a wholly blank key are therefore not found through an optional key.
std::string Table::optionalCondition(int key, const std::string& q) const {
  if (key < 0 || !def_.keys[key].optional()) return {};
  const KeyDef& k = def_.keys[key];
  std::string s = "(";
  for (std::size_t i = 0; i < k.parts.size(); ++i) {
    const FieldDef& f = def_.fields[k.parts[i].field];
    if (i) s += " OR ";
    s += q + quote(f.count == 1 ? f.name : f.name + "_" + std::to_string(k.parts[i].element + 1)) + "<>" +
         blankLiteral(f);
  }
  return s + ")";
}

int Table::open() {
  // The table is made, or found anew after the unit that made it was rolled back: the writes of
  // rows gathered hold what the server said of the table as it was (the type of its row, which a
  // table made again has anew), so they are prepared again at their next use.
  insert_.reset();
  insertWithId_.reset();
  update_.reset();
  updateNoKeys_.reset();
  delete_.reset();
  // On a server, a table already made is used as it is: no lock, no statement that would wait for
  // the other workstations' open transactions.
  if (engine().isServer()) {
    std::vector<std::string> existing;
    if (!engine().columns(def_.table, existing, def_.name)) return errorCode();
    // The lists must agree in order as well as in names, since the order is part of the layout.
    bool ready = existing == storedNames();
    // A clerk's login changes no table: one in the current layout is used as its owner made it.
    if (!engine().makesTables() && !ready) {
      setDriverError(AccessDenied, def_.name, 0,
                     "The company's table " + def_.table + " is " + (existing.empty() ? "missing" : "of an earlier layout") +
                         " on the server: its owner opens the company (or runs twk --copy-to-server) to bring it up to date.");
      return AccessDenied;
    }
    // the owner's connection also finds every index made (one question for all of them)
    std::vector<std::string> indexes;
    // One question fetches all index names, and only when the table is otherwise ready. If that
    // fails, has() asks for each index by itself.
    const bool listed = ready && engine().makesTables() && engine().indexNames(def_.table, indexes);
    auto has = [&](const std::string& name) {
      if (!listed) return engine().hasIndex(name);
      // Names are compared on their first 63 characters, so a long index name still matches when
      // the server lists it cut to that length. Comparing whole names would report such an index
      // as missing at every login.
      return std::find(indexes.begin(), indexes.end(), name.substr(0, 63)) != indexes.end();
    };
    for (std::size_t k = 0; k < def_.keys.size(); ++k)
      ready = ready && (!engine().makesTables() || has(indexName(int(k))));
    ready = ready && (!searched() || !engine().makesTables() || has(def_.table + "_" + kSearchColumn));
    if (ready) {
      columns_ = int(columnNames().size());
      // Two slots for each key: fetchStmt keeps the plain statement at key*2 and the locking one
      // right after it.
      fetch_.resize(def_.keys.size() * 2);
      return openKeptSums(false);
    }
    // A table the company does not have yet: made with its indexes in one round trip, under the
    // company's lock (a second workstation making it at the same moment finds it made).
    if (existing.empty()) {
      std::string sql = createSql(def_.table);
      // The words go in directly after "CREATE TABLE ", so this relies on createSql starting with
      // exactly that text.
      sql.insert(std::string("CREATE TABLE ").size(), "IF NOT EXISTS ");
      for (std::size_t k = 0; k < def_.keys.size(); ++k) sql += ";" + indexSql(int(k));
      // The engine either gives the search index as SQL, which joins the batch, or gives an empty
      // string, and then makeSearchIndex is called once the table exists.
      const std::string search = searched() ? engine().searchIndexSql(def_.table) : std::string();
      if (!search.empty()) sql += ";" + search;
      if (int e = engine().execMaking(sql, def_.name)) return e;
      if (searched() && search.empty())
        if (int e = engine().makeSearchIndex(def_.table, true, def_.name)) return e;
      columns_ = int(columnNames().size());
      fetch_.resize(def_.keys.size() * 2);
      return openKeptSums(true);
    }
  }
  // The result is held in a variable so that the schema lock is released on failure as well as on
  // success.
  engine().lockSchema(true);
  int e = openLocked();
  engine().lockSchema(false);
  return e;
}

std::string Table::indexSql(int k) const {
  const KeyDef& key = def_.keys[std::size_t(k)];
  std::string s = std::string("CREATE ") + (key.unique() ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + quote(indexName(k)) +
                  " ON " + quote(def_.table) + " (";
  for (std::size_t i = 0; i < key.parts.size(); ++i) {
    if (i) s += ", ";
    // Each component's direction is built into the index, so a key with mixed directions is read
    // in order straight from it. A backwards read flips every direction, which is the same index
    // walked from its end.
    s += keyColumn(k, int(i)) + (key.parts[i].descending ? " DESC" : "");
  }
  if (withRowId(k)) s += ", twk_id";
  s += ")";
  if (key.optional()) s += " WHERE " + optionalCondition(k);
  return s;
}

int Table::openLocked() {
  columns_ = int(columnNames().size());
  std::vector<std::string> existing;
  if (!engine().columns(def_.table, existing, def_.name)) return errorCode();
  // Starts as true, and only the branch that finds a current table clears it. It tells the search
  // index and the kept summary that the table was made afresh.
  bool remade = true;
  // A file the company has not used yet, or of an earlier layout, is made or brought up to date under
  // the company file's write lock, its columns read again there: a second workstation opening it at
  // the same moment waits and then finds it done. Both making it, the later was refused "table already
  // exists"; both bringing it up to date, the later copied the rows by the layout it had read before
  // the first was done, blanking what had been saved in the added fields since.
  const bool current = !existing.empty() && existing == storedNames() && engine().neverReusesIds(def_.table);
  // The function calls itself once: this call opens the transaction, and the inner one sees it
  // open, reads the columns again and does the work. An error inside rolls everything back, so a
  // half-made table is not left behind.
  if (!current && !engine().isServer() && !engine().inTransaction()) {
    if (int e = engine().begin(5, false, def_.name)) return e;
    if (int e = openLocked()) {
      engine().rollback();
      return e;
    }
    return engine().commit(def_.name);
  }
  if (existing.empty()) {
    if (int e = db_.exec(createSql(def_.table), def_.name)) return e;
  } else if (!earlierLayout(existing)) {
    // A column the declaration does not know means the table is not an earlier form of this
    // record. It is refused rather than copied, since a copy would drop that column's data.
    setError(BadRecordDeclaration, def_.name);
    return BadRecordDeclaration;
  } else if (!current) {
    // This branch also takes a table whose columns all match but whose identities could be given
    // out again; copying it into a table made by createSql cures that.
    if (int e = migrate(existing)) return e;
  } else {
    remade = false;
  }
  for (std::size_t k = 0; k < def_.keys.size(); ++k) {
    // Run for a current table too, so an index that has gone missing comes back. After migrate it
    // is needed in any case, because the old table's indexes went with it.
    if (int e = db_.exec(indexSql(int(k)), def_.name)) return e;
    // The index an earlier version made without the row id.
    const std::string plain = def_.table + "_" + def_.keys[k].name;
    // The old index is dropped only when its name still differs after both are cut to 63
    // characters. With a long table or key name the "_id" ending would be cut away, the two names
    // would be one, and the drop would remove the index just made.
    if (withRowId(int(k)) && plain.substr(0, 63) != indexName(int(k)).substr(0, 63))
      if (int e = db_.exec("DROP INDEX IF EXISTS " + quote(plain), def_.name)) return e;
  }
  if (searched())
    if (int e = engine().makeSearchIndex(def_.table, remade, def_.name)) return e;
  fetch_.resize(def_.keys.size() * 2);
  return openKeptSums(remade);
}

// A table made by an earlier layout of the record: its own columns in order, or some of them (the
// fields added to the record since are missing, folded key columns may be missing).
bool Table::earlierLayout(const std::vector<std::string>& existing) const {
  // The current layout passes as well; whether a copy is needed is decided by openLocked, not
  // here.
  if (existing == storedNames() || existing == columnNames()) return true;
  std::vector<std::string> stored = storedNames();
  if (existing.size() < 2 || existing[0] != "twk_id" || existing[1] != "twk_rev") return false;
  // Order is not checked on this path, because migrate copies by column name. One unknown name is
  // enough to refuse the table.
  for (const std::string& n : existing)
    if (std::find(stored.begin(), stored.end(), n) == stored.end()) return false;
  return true;
}

// Brings a table of an earlier layout (ids that could be reused, no folded key columns, fields the
// record did not have yet) to the current one on either engine: rows, identities (and the identities
// never to be given again) and change counters kept; an added field blank, or a copy of the field
// its declaration names; all or nothing.
int Table::migrate(const std::vector<std::string>& existing) {
  auto had = [&](const std::string& n) { return std::find(existing.begin(), existing.end(), n) != existing.end(); };
  auto name = [](const FieldDef& f, uint32_t e) { return f.count == 1 ? f.name : f.name + "_" + std::to_string(e + 1); };
  // the stored value of element e of f, or what an added field starts as
  auto value = [&](const FieldDef& f, uint32_t e) {
    if (had(name(f, e))) return quote(name(f, e));
    // The source field counts only if the old table really had that column, and elements are
    // paired by number: element 3 of the new field copies element 3 of the source. Where the
    // source has no such element, the new one starts blank.
    if (!f.addedFrom.empty()) {
      const int source = def_.fieldIndex(f.addedFrom);
      if (source >= 0 && had(name(def_.fields[source], e))) return quote(name(def_.fields[source], e));
    }
    return blankLiteral(f);
  };
  const std::string fresh = "twk_new_" + def_.table;
  // The two lists grow in step: the nth expression in from fills the nth column in cols. A column
  // added to one has to be added to the other at the same place.
  std::string cols = columnList(), from = "twk_id,twk_rev";
  for (const FieldDef& f : def_.fields)
    for (uint32_t e = 0; e < f.count; ++e) from += "," + value(f, e);
  for (const FoldCol& c : folds_) {
    const FieldDef& f = def_.fields[c.field];
    cols += "," + quote(foldName(f, c.element));
    // Folded columns are computed again from the text instead of copied, so this works for old
    // tables with or without them, and for a folded column whose field is itself new.
    from += ",twk_fold(" + value(f, uint32_t(c.element)) + ")";
  }
  // The search text is built by a function of the declaration that works on a record, which SQL
  // cannot call. A new search column is therefore copied as '' and filled row by row after the
  // copy; one that was already there is copied as it is.
  const bool fill = searched() && !had(kSearchColumn);
  if (searched()) {
    cols += std::string(",") + kSearchColumn;
    from += fill ? std::string(",''") : std::string(",") + kSearchColumn;
  }
  // The order matters: a leftover of the temporary table goes first, the rows and the used
  // identities are taken over while the old table still exists, and the rename comes last because
  // the name is free only after the drop. No semicolon is added after the text from
  // keepIdentities, so that text has to end its own statement.
  std::string sql = "DROP TABLE IF EXISTS " + quote(fresh) + ";" + createSql(fresh) + ";INSERT INTO " +
                    quote(fresh) + " (" + cols + ") SELECT " + from + " FROM " + quote(def_.table) + ";" +
                    engine().keepIdentities(def_.table, fresh) + "DROP TABLE " + quote(def_.table) +
                    // the summary kept of the table goes with its triggers (made again from the rows)
                    (keepsSums() ? ";DROP TABLE IF EXISTS " + quote(keptSumsTable(def_.table)) : std::string()) +
                    ";ALTER TABLE " + quote(fresh) + " RENAME TO " + quote(def_.table);
  const bool own = !engine().inTransaction();
  if (int e = engine().beginStep(own, "twk_migrate", def_.name)) return e;
  int e = db_.exec(sql, def_.name);
  if (!e && fill) e = fillSearchText();
  // Called on failure too, with the flag telling it whether to keep or undo the step. An error of
  // the copy is returned ahead of one from ending the step.
  const int end = engine().endStep(own, "twk_migrate", e == 0, def_.name);
  return e ? e : end;
}

// Each row is read into a scratch record, because the search text is made from the whole record.
// The update touches neither the columns being read nor the change counter, so the rows keep the
// counters they were copied with.
int Table::fillSearchText() {
  QueryPtr read = engine().prepare("SELECT " + columnList() + " FROM " + quote(def_.table), def_.name);
  QueryPtr write = engine().prepare("UPDATE " + quote(def_.table) + " SET " + kSearchColumn + "=?1 WHERE twk_id=?2",
                                    def_.name);
  if (!read || !write) return errorCode();
  std::unique_ptr<void, void (*)(void*)> rec(def_.ops.create(), def_.ops.destroy);
  int rc;
  while ((rc = read->step()) == kRow) {
    int64_t id = 0, rev = 0;
    if (int e = readRow(*read, 0, rec.get(), id, rev)) return e;
    write->reset();
    write->bindText(1, def_.searchText(rec.get()));
    write->bindInt(2, id);
    if (int e = write->step(); e != kDone) return e;
  }
  return rc;
}

// Parameters follow storedNames from its third entry on. With three single fields and one folded
// key, starting at 1, the fields take 1 to 3, the folded text 4, and the result is 5, where the
// caller can go on with the identity and the counter.
int Table::bindRecord(Query& s, int i, const void* rec) const {
  for (const FieldDef& f : def_.fields)
    for (uint32_t e = 0; e < f.count; ++e) bindValue(s, i++, f, elementPtr(f, int(e), rec));
  for (const FoldCol& c : folds_) {
    const FieldDef& f = def_.fields[c.field];
    s.bindText(i++, rt::foldKey(f.getText(elementPtr(f, c.element, rec))));
  }
  if (searched()) s.bindText(i++, def_.searchText(rec));
  return i;
}

// The parameter number moves on for columns that are skipped as well, so each key column keeps the
// number that bindRecord and keysSameStmt use. The search text belongs to no key and is not bound.
void Table::bindKeyColumns(Query& s, int i, const void* rec) {
  if (keyed_.empty()) keyed_ = keyColumns();
  std::size_t c = 0;
  for (const FieldDef& f : def_.fields)
    for (uint32_t e = 0; e < f.count; ++e, ++i, ++c)
      if (keyed_[c]) bindValue(s, i, f, elementPtr(f, int(e), rec));
  for (const FoldCol& fc : folds_) {
    const FieldDef& f = def_.fields[fc.field];
    if (keyed_[c]) s.bindText(i, rt::foldKey(f.getText(elementPtr(f, fc.element, rec))));
    ++i;
    ++c;
  }
}

// readValue stands before the test of bad on purpose: the other way round, the first damaged field
// would end the reading and the column count, leaving the later fields unread.
std::string Table::readRecord(Query& s, int c, void* rec) const {
  std::string bad;
  for (const FieldDef& f : def_.fields)
    for (uint32_t e = 0; e < f.count; ++e)
      if (!readValue(s, c++, f, elementPtr(f, int(e), rec)) && bad.empty())
        bad = f.count == 1 ? f.name : f.name + "_" + std::to_string(e + 1);
  return bad;
}

// For a key of A and B with one fixed component, a later page reads WHERE "A"=?1 AND ("B",twk_id)
// > (?2,?3) and ends in LIMIT ?4; the first page has only "A"=?1 and LIMIT ?2. The identity in the
// comparison keeps rows with equal key values from being skipped or read twice between pages. The
// key must be a declared one, not -1.
std::string Table::scanSql(int key, int range, const std::vector<int>& fields, bool after) const {
  std::string sql = "SELECT twk_id";
  for (int i : fields) {
    const FieldDef& f = def_.fields[size_t(i)];
    for (uint32_t e = 0; e < f.count; ++e) sql += "," + column(f, int(e));
  }
  sql += " FROM " + quote(def_.table);
  std::vector<std::string> terms;
  const std::string opt = optionalCondition(key);
  if (!opt.empty()) terms.push_back(opt);
  for (int i = 0; i < range; ++i) terms.push_back(keyColumn(key, i) + "=?" + std::to_string(i + 1));
  const int n = int(def_.keys[size_t(key)].parts.size());
  if (after) {
    // past the row before: the rest of the key and the identity compared as one value
    std::string lhs, rhs;
    for (int i = range; i < n; ++i) {
      lhs += keyColumn(key, i) + ",";
      rhs += "?" + std::to_string(i + 1) + ",";
    }
    terms.push_back("(" + lhs + "twk_id) > (" + rhs + "?" + std::to_string(n + 1) + ")");
  }
  for (std::size_t i = 0; i < terms.size(); ++i) sql += (i ? " AND " : " WHERE ") + terms[i];
  return sql + " ORDER BY " + orderBy(key, false) + " LIMIT ?" + std::to_string(after ? n + 2 : range + 1);
}

// Columns are taken in the order of the list given, with every element of an array field, just as
// scanSql selects them. Fields not in the list keep what the record held before.
std::string Table::readFields(Query& s, int c, const std::vector<int>& fields, void* rec) const {
  std::string bad;
  for (int i : fields) {
    const FieldDef& f = def_.fields[size_t(i)];
    for (uint32_t e = 0; e < f.count; ++e)
      if (!readValue(s, c++, f, elementPtr(f, int(e), rec)) && bad.empty())
        bad = f.count == 1 ? f.name : f.name + "_" + std::to_string(e + 1);
  }
  return bad;
}

int Table::readRow(Query& s, int c, void* rec, int64_t& id, int64_t& rev) const {
  // Identity and counter are taken before the fields, so the caller has both even when a damaged
  // value makes the result an error.
  id = s.getInt(c);
  rev = s.getInt(c + 1);
  std::string bad = readRecord(s, c + 2, rec);
  if (bad.empty()) return 0;
  std::string text = def_.name + " record " + std::to_string(id) + ": the stored value of " + bad +
                     " is wider than the field";
  setDriverError(DriverError, def_.name, 0, text);
  return DriverError;
}

// The fold flag matters only for text; any other kind is bound as stored. bindKey can therefore
// pass a key's case-blind setting for all its components.
void Table::bindFieldFolded(Query& s, int param, const FieldDef& f, int e, const void* rec, bool fold) {
  const char* p = elementPtr(f, e, rec);
  if (fold && f.kind == Kind::String) {
    s.bindText(param, rt::foldKey(f.getText(p)));
  } else {
    bindValue(s, param, f, p);
  }
}

void Table::bindKey(Query& s, int key, int parts, const void* rec) const {
  const KeyDef& k = def_.keys[key];
  for (int i = 0; i < parts; ++i)
    bindFieldFolded(s, i + 1, def_.fields[k.parts[i].field], k.parts[i].element, rec, k.noCase());
}

// For a key of Invoice and Line this asks for MAX("Line") where "Invoice"=?1; a key with a single
// component has no condition and looks at the whole table. When no row matches, MAX gives NULL.
// The components are compared in the fields' own columns, not the folded ones.
Query* Table::autoMaxStmt() {
  if (autoMax_) return prepare(autoMax_, {});
  const KeyDef& k = def_.keys[size_t(def_.autoKey)];
  const KeyPart& last = k.parts.back();
  std::string sql = "SELECT MAX(" + column(def_.fields[size_t(last.field)], last.element) + ") FROM " + quote(def_.table);
  for (std::size_t i = 0; i + 1 < k.parts.size(); ++i)
    sql += std::string(i ? " AND " : " WHERE ") + column(def_.fields[size_t(k.parts[i].field)], k.parts[i].element) + "=?" +
           std::to_string(i + 1);
  return prepare(autoMax_, sql);
}

namespace {
// The fields stay in the order given, because the same fields in another order make a statement
// with other column positions.
std::vector<int> scanId(int key, int range, const std::vector<int>& fields, bool after) {
  std::vector<int> id{key, range, int(after)};
  id.insert(id.end(), fields.begin(), fields.end());
  return id;
}
}  // namespace

QueryPtr Table::takeScan(int key, int range, const std::vector<int>& fields, bool after) {
  auto it = scans_.find(scanId(key, range, fields, after));
  // Moving the statement out leaves a null slot behind, which is how a read inside this read
  // notices that it is in use and prepares its own.
  if (it != scans_.end() && it->second) return std::move(it->second);
  return engine().prepare(scanSql(key, range, fields, after), def_.name);
}

void Table::giveScan(int key, int range, const std::vector<int>& fields, bool after, QueryPtr q) {
  if (!q) return;
  q->reset();
  QueryPtr& slot = scans_[scanId(key, range, fields, after)];
  // When an inner read has already filled the slot with its own statement, that one stays and q is
  // destroyed on return.
  if (!slot) slot = std::move(q);
}

// A filled slot ignores the SQL, which is why callers pass {} once their statement exists. The
// table keeps ownership, and the next request for the same slot resets the statement, so a caller
// must be done with its rows by then. A failed prepare leaves the slot empty, and the next call
// tries again.
Query* Table::prepare(QueryPtr& slot, const std::string& sql) {
  if (!slot) {
    slot = engine().prepare(sql, def_.name);
    if (!slot) return nullptr;
  }
  slot->reset();
  return slot.get();
}

// A component runs downwards when exactly one of its own direction and the reading direction is
// reversed: a key of A and descending B read backwards gives "A" DESC, "B", twk_id DESC. The
// identity at the end decides between equal keys, so every row has one definite place.
std::string Table::orderBy(int key, bool backwards, const std::string& q) const {
  std::string s;
  if (key >= 0) {
    const KeyDef& k = def_.keys[key];
    for (std::size_t i = 0; i < k.parts.size(); ++i)
      s += keyColumn(key, int(i), q) + ((k.parts[i].descending != backwards) ? " DESC, " : ", ");
  }
  return s + q + "twk_id" + (backwards ? " DESC" : "");
}

// For A, B and twk_id as ?1 to ?3, ascending and strict, level 2 is A=?1 AND B=?2 AND twk_id>?3,
// level 1 is A=?1 AND B>?2, and level 0 is A>?1. The level must be below the number of terms.
std::string positionLevel(const std::vector<OrderComp>& comps, bool strict, std::size_t level) {
  std::string s;
  for (std::size_t i = 0; i < level; ++i) s += comps[i].expr + "=?" + std::to_string(comps[i].param) + " AND ";
  const OrderComp& c = comps[level];
  // Only the last term may include equality. With >= on an earlier term, rows equal to the
  // position there would appear in a deeper run and again in this one.
  const bool strictOp = strict || level + 1 < comps.size();
  return s + c.expr + (c.desc ? (strictOp ? "<" : "<=") : (strictOp ? ">" : ">=")) + "?" + std::to_string(c.param);
}

bool Table::withRowId(int key) const { return !def_.keys[key].unique() && !engine().indexesHoldRowId(); }

// The ending gives an index that holds the row id a name of its own, so IF NOT EXISTS does not
// take an older index without it for the same one.
std::string Table::indexName(int key) const {
  return def_.table + "_" + def_.keys[key].name + (withRowId(key) ? "_id" : "");
}

// This must match the number of terms keyCondition builds. With three components and one fixed,
// AtKey has 2 runs and After 3, the identity being the extra one. When AtKey has every component
// fixed no term is left, but one query is still needed, hence the lower bound of 1.
int Table::positionLevels(int key, int range, From from) const {
  if (from == From::Start) return 1;
  const int n = key >= 0 ? int(def_.keys[key].parts.size()) : 0;
  return std::max(1, n - range + (from == From::AtKey ? 0 : 1));
}

std::string Table::keyCondition(int key, int range, bool backwards, From from, int level, const std::string& q) const {
  int n = key >= 0 ? int(def_.keys[key].parts.size()) : 0;
  std::vector<std::string> terms;
  for (int i = 0; i < range && i < n; ++i) terms.push_back(keyColumn(key, i, q) + "=?" + std::to_string(i + 1));
  std::vector<OrderComp> comps;
  if (from != From::Start) {
    for (int i = range; i < n; ++i)
      comps.push_back({keyColumn(key, i, q), def_.keys[key].parts[i].descending != backwards, i + 1});
    // AtKey leaves the identity out because it starts at the first row with the key's values,
    // whatever its identity. For a key of A and B with A fixed, After read backwards at level 1
    // gives "A"=?1 AND "B"=?2 AND twk_id<?3.
    if (from != From::AtKey) comps.push_back({q + "twk_id", backwards, n + 1});
  }
  if (!comps.empty()) terms.push_back(positionLevel(comps, from == From::After, std::size_t(level)));
  std::string opt = optionalCondition(key, q);
  if (!opt.empty()) terms.push_back(opt);
  std::string s;
  for (auto& t : terms) s += (s.empty() ? "" : " AND ") + t;
  return s;
}

Query* Table::fetchStmt(int key, bool lock) {
  auto& slot = fetch_[std::size_t(key) * 2 + lock];
  if (slot) {
    slot->reset();
    return slot.get();
  }
  // All components are fixed, so the order only matters for a key with duplicates, where the row
  // with the lowest identity is the one returned.
  int n = int(def_.keys[key].parts.size());
  return prepare(slot, "SELECT " + columnList() + " FROM " + quote(def_.table) + " WHERE " +
                           keyCondition(key, n, false, From::Start, 0) + " ORDER BY " + orderBy(key, false) + " LIMIT 1" +
                           (lock ? engine().forUpdate() : ""));
}

Query* Table::cursorStmt(int key, int range, bool backwards, From from, int level) {
  // Each choice has its own bits: from in 0 to 3, backwards in 4, level in 6 to 12, range in 13 to
  // 19 and the key above them. Adding 1 to the key turns the stored order, -1, into 0. Level and
  // range must stay below 128, or two different statements would share a slot.
  uint32_t id = uint32_t(key + 1) << 20 | uint32_t(range) << 13 | uint32_t(level) << 6 | uint32_t(backwards) << 4 |
                uint32_t(from);
  auto& slot = cursors_[id];
  if (slot) {
    slot->reset();
    return slot.get();
  }
  // n counts all the key's components, not just the fixed ones, so the row limit is at ?(n+2) for
  // every starting mode and level.
  int n = key >= 0 ? int(def_.keys[key].parts.size()) : 0;
  std::string where = keyCondition(key, range, backwards, from, level);
  // The parameter of the row id is named even when the condition does not use it.
  return prepare(slot, "SELECT " + columnList() + " FROM " + quote(def_.table) +
                           (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + orderBy(key, backwards) +
                           " LIMIT ?" + std::to_string(n + 2));
}

void Table::gatherRows(Query& s, RowsWrite::Kind kind, const std::vector<bool>& written) const {
  if (!engine().isServer()) return;
  RowsWrite w;
  w.kind = kind;
  w.table = def_.table;
  // A delete binds only the identity and the counter, so it has no record columns to describe.
  if (kind != RowsWrite::Delete) {
    // bindRecord's parameters: the fields' elements, the folded keys, the search text
    for (const FieldDef& f : def_.fields)
      for (uint32_t e = 0; e < f.count; ++e)
        w.types += f.kind == Kind::Real                                          ? 'r'
                   : f.kind == Kind::String || (f.kind == Kind::Decimal && wideDecimal(f)) ? 't'
                   : f.kind == Kind::Opaque                                      ? 'b'
                                                                                 : 'i';
    w.types += std::string(folds_.size() + (searched() ? 1 : 0), 't');
    const std::vector<std::string> names = storedNames();
    if (names.size() - 2 != w.types.size() || written.size() != w.types.size()) return;   // not this layout: row by row
    // A column that is bound but not written gets an empty name while its type stays in the list,
    // so the later parameters keep their positions.
    for (std::size_t i = 2; i < names.size(); ++i) w.columns.push_back(written[i - 2] ? quote(names[i]) : std::string());
  }
  // an insert's identity; an update's or a delete's identity and change counter
  w.types += kind == RowsWrite::Insert ? "i" : "ii";
  if (kind == RowsWrite::Insert) w.columns.push_back("twk_id");
  s.gather(std::move(w));
}

Query* Table::insertStmt() {
  if (!insert_) {
    std::string cols, params;
    auto names = storedNames();
    for (std::size_t i = 2; i < names.size(); ++i) {
      cols += (i > 2 ? "," : "") + quote(names[i]);
      // The first two names are not inserted, so names[2] takes ?1. The engine gives the identity,
      // and the counter starts at its default.
      params += (i > 2 ? ",?" : "?") + std::to_string(i - 1);
    }
    return prepare(insert_, "INSERT INTO " + quote(def_.table) + " (" + cols + ") VALUES (" + params + ")" + engine().onDuplicateNothing() +
                               (engine().sqliteHandle() ? "" : " RETURNING twk_id"));
  }
  return prepare(insert_, {});
}

Query* Table::insertWithIdStmt() {
  if (!insertWithId_) {
    std::string cols, params;
    auto names = storedNames();
    // With five stored names the three written columns take ?1 to ?3 and the identity ?4, the
    // number bindRecord returns when it starts at 1.
    for (std::size_t i = 2; i < names.size(); ++i) {
      cols += quote(names[i]) + ",";
      params += "?" + std::to_string(i - 1) + ",";
    }
    // A duplicate key is the server's error (the unit fails whatever it was): a plain insert, without
    // the look into every unique index first that inserting nothing on a duplicate costs.
    Query* s = prepare(insertWithId_, "INSERT INTO " + quote(def_.table) + " (" + cols + "twk_id) VALUES (" + params + "?" +
                                          std::to_string(names.size() - 1) + ")");
    if (s) gatherRows(*s, RowsWrite::Insert, std::vector<bool>(names.size() - 2, true));
    return s;
  }
  return prepare(insertWithId_, {});
}

std::string Table::recordText(const void* rec) const {
  for (const KeyDef& k : def_.keys) {
    if (!k.unique()) continue;
    std::string s;
    for (const KeyPart& p : k.parts) {
      const FieldDef& f = def_.fields[std::size_t(p.field)];
      s += (s.empty() ? " (" : ", ") + f.name + " " + fieldText(f, int(p.element), rec);
    }
    return s.empty() ? s : s + ")";
  }
  return {};
}

// Names are compared in quoted form because keyColumn returns them quoted. For a case-blind
// component it is the folded column that is marked, so a change of case alone does not count as a
// change of that key.
std::vector<bool> Table::keyColumns() const {
  std::vector<std::string> names = storedNames();
  std::vector<bool> out(names.size() - 2, false);
  for (std::size_t k = 0; k < def_.keys.size(); ++k)
    for (std::size_t i = 0; i < def_.keys[k].parts.size(); ++i) {
      const std::string col = keyColumn(int(k), int(i));
      for (std::size_t c = 2; c < names.size(); ++c)
        if (quote(names[c]) == col) out[c - 2] = true;
    }
  return out;
}

Query* Table::updateStmt(bool keys) {
  QueryPtr& slot = keys ? update_ : updateNoKeys_;
  if (!slot) {
    std::string set;
    auto names = storedNames();
    // With keys true the mask is all false and every column is written. Otherwise the key columns
    // drop out of the SET list, but the remaining ones keep their parameter numbers, so bindRecord
    // serves both statements.
    const std::vector<bool> keyed = keys ? std::vector<bool>(names.size() - 2, false) : keyColumns();
    for (std::size_t i = 2; i < names.size(); ++i)
      if (!keyed[i - 2]) set += quote(names[i]) + "=?" + std::to_string(i - 1) + ",";
    int n = int(names.size()) - 2;
    // The row is found only while its counter is still the one the caller read. A save by someone
    // else has raised it, and this update then changes no row instead of overwriting that save.
    Query* s = prepare(slot, "UPDATE " + quote(def_.table) + " SET " + set + "twk_rev=twk_rev+1 WHERE twk_id=?" +
                                 std::to_string(n + 1) + " AND twk_rev=?" + std::to_string(n + 2));
    if (s) {
      std::vector<bool> written(keyed.size());
      for (std::size_t i = 0; i < keyed.size(); ++i) written[i] = !keyed[i];
      gatherRows(*s, RowsWrite::Update, written);
    }
    return s;
  }
  return prepare(slot, {});
}

// IS treats two NULLs as equal and gives 0, not NULL, when one side is NULL, so the answer is a
// plain 0 or 1. No row at all means that the row is gone or its counter has moved on.
Query* Table::keysSameStmt() {
  if (!keysSame_) {
    auto names = storedNames();
    const std::vector<bool> keyed = keyColumns();
    std::string same;
    // compared byte for byte: a case-blind column's collation would call a changed value the same
    for (std::size_t i = 2; i < names.size(); ++i)
      if (keyed[i - 2]) same += (same.empty() ? "" : " AND ") + quote(names[i]) + " IS ?" + std::to_string(i - 1) + " COLLATE BINARY";
    if (same.empty()) return nullptr;
    int n = int(names.size()) - 2;
    return prepare(keysSame_, "SELECT " + same + " FROM " + quote(def_.table) + " WHERE twk_id=?" + std::to_string(n + 1) +
                                  " AND twk_rev=?" + std::to_string(n + 2));
  }
  return prepare(keysSame_, {});
}

Query* Table::deleteStmt() {
  if (!delete_) {
    // The parameters are numbered from 1 here because no record is bound ahead of them. As with
    // the update, a counter that has moved on leaves the row in place.
    Query* s = prepare(delete_, "DELETE FROM " + quote(def_.table) + " WHERE twk_id=?1 AND twk_rev=?2");
    if (s) gatherRows(*s, RowsWrite::Delete, {});
    return s;
  }
  return prepare(delete_, {});
}
Query* Table::countStmt() {
  // Counts the whole table, including the rows an optional key leaves out, so the number can be
  // larger than what a read by such a key returns.
  if (!count_) return prepare(count_, "SELECT COUNT(*) FROM " + quote(def_.table));
  return prepare(count_, {});
}
Query* Table::regetStmt(bool lock) {
  // The locking and the plain read differ in their SQL, so each has its own slot. Neither tests
  // the counter: the row is read as it is now, along with its current counter.
  QueryPtr& slot = lock ? regetLocked_ : reget_;
  if (!slot)
    return prepare(slot, "SELECT " + columnList() + " FROM " + quote(def_.table) + " WHERE twk_id=?1" +
                             (lock ? engine().forUpdate() : ""));
  return prepare(slot, {});
}

}  // namespace db
