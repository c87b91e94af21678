// db/dictionary.h — declaring the company's record files once, in C++.
//
// A file is a plain record struct plus a declaration: its fields (with kind and length), its keys,
// its auto-numbered key, its aliases.  The table, its indexes, and all reading and writing come from
// the declaration; no SQL is written per file.
//
//   struct APVendorRec {
//     uint32_t VendorID = 0;
//     rt::String<50> VendorName;
//     rt::String<1> Type;
//     rt::Dec<11, 2> Balance;
//     int32_t Created = 0;                       // a DATE
//     std::array<rt::String<40>, 3> Address;     // columns Address_1 .. Address_3
//     std::array<uint8_t, 20> Reserved{};        // kept byte for byte
//     static inline const db::Key KeyVendorID{"KeyVendorID"};   // key handles: APV.KeyVendorID
//     static inline const db::Key KeyVendorName{"KeyVendorName"};
//   };
//
//   const bool declared = db::dictionary().add(
//       db::FileDecl<APVendorRec>("APVendor", "APV")
//           .field("VendorID", &APVendorRec::VendorID).field("VendorName", &APVendorRec::VendorName)
//           .field("Type", &APVendorRec::Type).field("Balance", &APVendorRec::Balance)
//           .date("Created", &APVendorRec::Created).field("Address", &APVendorRec::Address)
//           .field("Reserved", &APVendorRec::Reserved)
//           .key("KeyVendorID", {"VendorID"}, db::Unique | db::Primary)
//           .key("KeyVendorName", {"VendorName"}, db::Dup | db::Opt | db::NoCase)
//           .autoNumber("KeyVendorID")
//           .alias("APVendorAlias", "APVA"));
//
//   db::Buffer<APVendorRec> APV{"APVendor"}, APVA{"APVendorAlias"};   // record buffers (db/file.h)
//   db::Access<APVendorRec> Access_APVendor{APV};                    // file manager
//   db::Relate<APVendorRec> Relate_APVendor{Access_APVendor};        // relation manager
//
//   APV.VendorID = 7;
//   if (Access_APVendor.Fetch(APV.KeyVendorID) == db::Level::Benign) { APV.VendorName = "Acme"; Access_APVendor.Update(); }
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#if __has_include("rt/decimal.h")
#include "rt/decimal.h"
#define TWK_DB_HAS_DECIMAL 1
#endif
#if __has_include("rt/text.h")
#include "rt/text.h"
#define TWK_DB_HAS_TEXT 1
#endif

namespace db {

// Key attributes, combined with |.  A key is unique unless Dup is given.
enum KeyFlag : unsigned {
  Unique = 0,
  Dup = 1,      // duplicates allowed (ties read in stored order)
  Opt = 2,      // rows whose key components are all blank or zero are left out of the key
  NoCase = 4,   // text components compare without regard to case
  Primary = 8,  // the file's primary key
};

enum class OnDelete { Cascade, Restrict, Clear };

// A key named in module code: `Access_APVendor.Fetch(APV.KeyVendorID)` or `Fetch("KeyVendorID")`.
struct Key {
  std::string_view name;
  constexpr Key(const char* n) : name(n) {}
  constexpr Key(std::string_view n) : name(n) {}
};

// ---- type-erased description of a declared file (filled by FileDecl; read by the store) ----------

enum class Kind : uint8_t { Byte, Short, UShort, Long, ULong, Date, Time, Real, Decimal, String, Opaque };

struct FieldDef {
  std::string name;        // column name; array fields give columns name_1 .. name_K
  Kind kind = Kind::Long;
  uint32_t offset = 0;     // of the first element inside the record
  uint32_t count = 1;      // elements: 1, or K for an array field
  uint32_t stride = 0;     // bytes from one element to the next
  uint32_t size = 0;       // characters of a STRING, bytes of an opaque stretch, digits of a DECIMAL
  int places = 0;          // DECIMAL places
  // Conversions for the runtime's value types (null for the plain kinds).
  __int128 (*getDec)(const void*) = nullptr;
  void (*setDec)(void*, __int128) = nullptr;
  std::string_view (*getText)(const void*) = nullptr;   // valid while the record lives
  void (*setText)(void*, std::string_view) = nullptr;
  // A field added to the record after tables were made: when such a table gains the field, each row
  // takes the value of this field of the same record (empty: the field starts blank).
  std::string addedFrom;
};

struct KeyPart {
  int field = 0;           // index into FileDef::fields
  int element = 0;         // 0-based element of an array field
  bool descending = false;
};

struct KeyDef {
  std::string name;
  std::vector<KeyPart> parts;
  unsigned flags = 0;
  bool unique() const { return !(flags & Dup); }
  bool optional() const { return flags & Opt; }
  bool noCase() const { return flags & NoCase; }
};

struct RecordOps {          // how the store makes, copies and drops records of the struct
  std::size_t size = 0;
  std::type_index type = typeid(void);
  void* (*create)() = nullptr;
  void (*destroy)(void*) = nullptr;
  void (*copy)(void* to, const void* from) = nullptr;
  void (*clear)(void*) = nullptr;
};

struct FileDef {
  std::string name;        // "APVendor"; also the table name
  std::string prefix;      // "APV"
  std::string table;       // the table (an alias shares its base file's table)
  std::vector<FieldDef> fields;
  std::vector<KeyDef> keys;
  int autoKey = -1;        // key whose last component is numbered on prime, or -1
  std::vector<std::pair<std::string, std::string>> aliases;  // (file name, prefix)
  RecordOps ops;
  // The text kept with each row for searches by any part of it (a column of its own with an index
  // for substrings), made from the record by its file's users; none when empty.
  std::function<std::string(const void* record)> searchText;
  int keyIndex(std::string_view keyName) const;            // -1 when not declared
  int fieldIndex(std::string_view fieldName) const;        // -1 when not declared
};

// ---- field kinds deduced from member types ------------------------------------------------------

template <class T, class = void>
struct FieldTraits;  // not a supported field type

template <> struct FieldTraits<uint8_t> { static constexpr Kind kind = Kind::Byte; };
template <> struct FieldTraits<int16_t> { static constexpr Kind kind = Kind::Short; };
template <> struct FieldTraits<uint16_t> { static constexpr Kind kind = Kind::UShort; };
template <> struct FieldTraits<int32_t> { static constexpr Kind kind = Kind::Long; };
template <> struct FieldTraits<uint32_t> { static constexpr Kind kind = Kind::ULong; };
template <> struct FieldTraits<double> { static constexpr Kind kind = Kind::Real; };

#ifdef TWK_DB_HAS_DECIMAL
template <int D, int P>
struct FieldTraits<rt::Dec<D, P>> {
  static_assert(D <= 38, "decimal fields are at most 38 digits");
  static constexpr Kind kind = Kind::Decimal;
  static void describe(FieldDef& f) {
    f.size = D;
    f.places = P;
    f.getDec = [](const void* p) -> __int128 { return static_cast<const rt::Dec<D, P>*>(p)->raw(); };
    f.setDec = [](void* p, __int128 v) { *static_cast<rt::Dec<D, P>*>(p) = rt::Dec<D, P>::fromRaw(v); };
  }
};
#endif
#ifdef TWK_DB_HAS_TEXT
template <std::size_t N>
struct FieldTraits<rt::String<N>> {
  static constexpr Kind kind = Kind::String;
  static void describe(FieldDef& f) {
    f.size = N;
    f.getText = [](const void* p) -> std::string_view { return static_cast<const rt::String<N>*>(p)->str(); };
    f.setText = [](void* p, std::string_view v) { *static_cast<rt::String<N>*>(p) = v; };
  }
};
#endif

namespace detail {
template <class T> struct IsStdArray : std::false_type {};
template <class T, std::size_t K> struct IsStdArray<std::array<T, K>> : std::true_type {
  using Element = T;
  static constexpr std::size_t size = K;
};

template <class T>
void describeElement(FieldDef& f) {
  f.kind = FieldTraits<T>::kind;
  f.stride = sizeof(T);
  if constexpr (requires(FieldDef& d) { FieldTraits<T>::describe(d); }) FieldTraits<T>::describe(f);
}
}  // namespace detail

// ---- declaring a file ---------------------------------------------------------------------------

// FileDecl<APVendorRec>("APVendor", "APV").field(...).key(...) — R is a plain record struct with
// default member initialisers.
template <class R>
class FileDecl {
 public:
  FileDecl(std::string name, std::string prefix) {
    def_.name = name;
    def_.table = std::move(name);
    def_.prefix = std::move(prefix);
    def_.ops.size = sizeof(R);
    def_.ops.type = typeid(R);
    def_.ops.create = []() -> void* { return new R(); };
    def_.ops.destroy = [](void* p) { delete static_cast<R*>(p); };
    def_.ops.copy = [](void* to, const void* from) { *static_cast<R*>(to) = *static_cast<const R*>(from); };
    def_.ops.clear = [](void* p) { *static_cast<R*>(p) = R(); };
  }

  // Kind from the member type: uint8_t BYTE, int16_t SHORT, uint16_t USHORT, int32_t LONG,
  // uint32_t ULONG, double REAL, rt::Dec<D,P> DECIMAL, rt::String<N> STRING,
  // std::array<uint8_t,N> an opaque stretch kept byte for byte, std::array<T,K> of the others
  // K columns name_1 .. name_K.
  template <class T>
  FileDecl& field(std::string name, T R::*member) {
    FieldDef f;
    f.name = std::move(name);
    f.offset = offsetOf(member);
    if constexpr (detail::IsStdArray<T>::value) {
      using E = typename detail::IsStdArray<T>::Element;
      if constexpr (std::is_same_v<E, uint8_t>) {
        f.kind = Kind::Opaque;
        f.size = detail::IsStdArray<T>::size;
        f.stride = sizeof(T);
      } else {
        detail::describeElement<E>(f);
        f.count = detail::IsStdArray<T>::size;
      }
    } else {
      detail::describeElement<T>(f);
    }
    def_.fields.push_back(std::move(f));
    return *this;
  }
  // The field declared last starts, in tables made before it existed, as a copy of `source`.
  FileDecl& addedFrom(std::string source) {
    def_.fields.back().addedFrom = std::move(source);
    return *this;
  }
  FileDecl& date(std::string name, int32_t R::*member) { return as(std::move(name), member, Kind::Date); }
  FileDecl& time(std::string name, int32_t R::*member) { return as(std::move(name), member, Kind::Time); }
  template <std::size_t K>
  FileDecl& date(std::string name, std::array<int32_t, K> R::*member) { return as(std::move(name), member, Kind::Date); }
  template <std::size_t K>
  FileDecl& time(std::string name, std::array<int32_t, K> R::*member) { return as(std::move(name), member, Kind::Time); }

  // Components by field name; "-Name" is a descending component; "Name_2" names one element of an
  // array field.  Throws std::invalid_argument for an undeclared field.
  FileDecl& key(std::string name, std::vector<std::string> components, unsigned flags = Unique);
  // The key's last component is given the next number when a record is primed.
  FileDecl& autoNumber(std::string keyName);
  // A second record buffer on the same table: alias("APVendorAlias", "APVA").
  FileDecl& alias(std::string aliasFileName, std::string aliasPrefix) {
    def_.aliases.emplace_back(std::move(aliasFileName), std::move(aliasPrefix));
    return *this;
  }

  const FileDef& def() const { return def_; }
  FileDef&& take() && { return std::move(def_); }

 private:
  static const R& probe() {
    static const R r{};
    return r;
  }
  template <class T>
  static uint32_t offsetOf(T R::*member) {
    const R& r = probe();
    return uint32_t(reinterpret_cast<const char*>(&(r.*member)) - reinterpret_cast<const char*>(&r));
  }
  template <class T>
  FileDecl& as(std::string name, T R::*member, Kind kind) {
    field(std::move(name), member);
    def_.fields.back().kind = kind;
    return *this;
  }
  FileDef def_;
};

void addKey(FileDef& def, std::string name, const std::vector<std::string>& components, unsigned flags);
void setAutoNumber(FileDef& def, const std::string& keyName);

template <class R>
FileDecl<R>& FileDecl<R>::key(std::string name, std::vector<std::string> components, unsigned flags) {
  addKey(def_, std::move(name), components, flags);
  return *this;
}
template <class R>
FileDecl<R>& FileDecl<R>::autoNumber(std::string keyName) {
  setAutoNumber(def_, keyName);
  return *this;
}

// parent key → child key: the child key's leading components hold the parent key's values.
struct Relation {
  std::string parentFile, parentKey, childFile, childKey;
  OnDelete onDelete = OnDelete::Restrict;
};

// The registry of declared files and relations.  One per process: db::dictionary().
class Dictionary {
 public:
  template <class R>
  bool add(FileDecl<R> decl) { return addFile(std::move(decl).take()); }
  bool addFile(FileDef def);          // also registers its aliases; a second declaration of a name throws
  bool relate(Relation r);            // files and keys must be declared already (throws otherwise)
  // Gives a declared base file its search text (see FileDef::searchText); before its table is opened.
  void setSearchText(std::string_view fileName, std::function<std::string(const void* record)> text);

  const FileDef* find(std::string_view fileName) const;   // a file or an alias; null when unknown
  const FileDef& get(std::string_view fileName) const;    // throws std::out_of_range when unknown
  std::vector<const FileDef*> files() const;              // base files (no aliases), in declaration order
  const std::vector<Relation>& relations() const { return relations_; }
  std::vector<const Relation*> childrenOf(std::string_view table) const;  // relations whose parent is the table
  std::vector<const Relation*> parentsOf(std::string_view table) const;

 private:
  std::vector<std::unique_ptr<FileDef>> defs_;
  std::map<std::string, const FileDef*, std::less<>> byName_;
  std::vector<Relation> relations_;
};

Dictionary& dictionary();

}  // namespace db
