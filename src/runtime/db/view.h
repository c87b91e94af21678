// db/view.h — views: a primary file with joined files, a range, an order and a filter, read record
// by record or in pages.
//
//   db::View v(Access_APInv);
//   v.join(Access_APVendor, APV.KeyVendorID, {"API:VendorID"});        // outer join on the vendor key
//   v.orderBy({"-API:InvoiceDate", "API:InvoiceID"});                     // or v.order(API.KeyVendorID)
//   v.filter([] { return API.PayStatus == "O"; });                        // our own filters: C++
//   v.filter(ReportFilter.str());                                         // outside text: the evaluator
//   v.Open(); v.Set();
//   while (v.Next() == db::Level::Benign) { ... API.InvoiceNo ... APV.VendorName ... }
//
// A browse pages over a view: `Page(100, false, row)` gives the 100 rows after the current
// position; `Page(100, true, row)` the 100 before it (nearest first).  position()/setPosition()
// remember a row to page from.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/file.h"

namespace db {

enum class JoinKind { Inner, Outer };

// A number computed from stored fields, for a view's order: fields of the view's files ("PRE:Field",
// integers and decimals of up to 18 digits) joined by + and -, and a floor at zero.  The names are
// resolved against the dictionary when the view opens; the order is worked out by the store, so
// no text of the expression ever reaches the SQL.
//   db::Expr::atLeastZero(db::Expr::field("POM:POAmount") - db::Expr::field("POM:AmountReconciled"))
class Expr {
 public:
  struct Node;
  static Expr field(std::string name);
  static Expr atLeastZero(Expr e);          // the value, 0 when it is below 0
  friend Expr operator+(Expr a, Expr b);
  friend Expr operator-(Expr a, Expr b);
  std::shared_ptr<const Node> node;
};

// A place in a view's order (opaque; copyable).
struct ViewPosition {
  std::shared_ptr<const void> state;
  bool valid() const { return state != nullptr; }
};

class View {
 public:
  explicit View(AccessBase& primary);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Joins `file` by `key`: its rows whose first links.size() key components equal the link fields
  // ("PRE:Field" of a file already in the view; a plain "Field" is the primary's).  Outer joins give
  // a primary row with a cleared buffer when nothing matches; one row per joined match otherwise.
  View& join(AccessBase& file, Key key, std::vector<std::string> links, JoinKind kind = JoinKind::Outer);
  View& order(Key key);                                // the primary's key
  View& orderBy(std::vector<std::string> fields);      // "PRE:Field", "-PRE:Field" (descending), "UPPER(PRE:Field)"
  // A computed field that orderBy may name ("POM:Remaining", "-POM:Remaining"): ordered by its
  // value, ties by the rows' identities, paged like any other order.
  View& compute(std::string name, Expr expr);
  // An order that begins with a field of an inner-joined file which leads one of that file's keys
  // (not an optional one) is read with that file driving: its key's order gives the first component,
  // and each of its records fetches its matches of the primary through the primary's keys, so
  // that a page needs only the rows it shows.  The same rows in the same order as otherwise; off
  // reads every order the plain way (the engine sorts the whole join).
  View& driveByJoin(bool on);
  // The fewest rows a read asks the engine for at a time (16 unless set; later batches grow to
  // 1024): a list that shows a page of rows in an order the engine sorts asks for its page at once.
  View& batch(std::size_t rows);
  View& range(Key key, int leading);                   // primary rows whose first components equal its buffer's (taken at Set)
  View& filter(std::function<bool()> test);            // reads the buffers; the view's own filters
  // A filter text from outside (a user's layout, ReportFilter): evaluated by the runtime's evaluator
  // with every field of the view bound as "PRE:Field".  Throws rt::ExpressionError for bad text.
  View& filter(std::string_view expression);
  View& clearFilter();
  // The primary's rows whose search text (FileDef::searchText) holds `text`, found through the
  // store's index of it; every row when `text` is empty.  Throws std::logic_error when the file keeps
  // no search text.  Records() does not count it.
  View& contains(std::string text);

  Level Open();
  void Close();
  Level Set();        // Next reads from the start, Previous from the end
  Level SetFrom();    // from the buffers' values of the order (first at or after)
  // From the row in the buffers itself: its order values and the identities of its records (the
  // joined files' as the buffers hold them), so that Next reads that row first and Previous reads
  // it and the rows before it, however many rows share its values.
  Level SetFromRecord();
  Level Next();       // 33 at the end
  Level Previous();
  // Up to n rows from the current position; row() is called with the buffers filled.
  std::size_t Page(std::size_t n, bool backwards, const std::function<void()>& row);
  ViewPosition position() const;   // the row last read
  void setPosition(const ViewPosition& p);
  long Records();                  // rows passing the range and the joins (the filter is not counted)
  // The joined files' records of the row in the primary's buffer, read again as the view joins them
  // (for a file joined one to many, the first match in the view's order); the view's place is kept.
  // Cleared buffers and 33 (quiet) when the view holds no row for it.
  Level FetchJoined();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace db
