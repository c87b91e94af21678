// The record work the purchase-order rules share: the files a PO operation writes, each with a
// buffer of its own, in one unit of work, and the read-change-write of one PO with the moves of
// its running figures.  Used by po_rules, po_receiving and po_rebuild only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/file.h"
#include "rt/text.h"
#include "twkap/purchase_orders/po_rules.h"
#include "twkap/shared/files.h"
#include "twkap/shared/record_work.h"

namespace twkap::po::work {

inline bool ok(db::Level l) { return l == db::Level::Benign; }
inline std::string clip(std::string_view s) { return rt::clip(std::string(s)); }

using Moves = CommitmentMoves;

// The files every PO operation writes, with buffers of their own.
struct Files {
  Local<POMasterRecord> pom{"POMaster"};
  Local<PODetailRecord> pod{"PODetail"};
  Local<JCCostRecord> jcc{"JCCost"};
  Local<JCCODRecord> cod{"JCCOD"};
  Local<INMasterRecord> inm{"INMaster"};
  Local<INItemRecord> ini{"INItem"};
  Local<INPurchRecord> inpu{"INPurch"};
  Local<INSerialRecord> ins{"INSerial"};
  Local<PODetSerRecord> pods{"PODetSer"};
  Local<SystemsRecord> sys{"Systems"};
  Files() {
    for (db::AccessBase* a : std::initializer_list<db::AccessBase*>{&pom.acc, &pod.acc, &jcc.acc, &cod.acc, &inm.acc, &ini.acc,
                                                                     &inpu.acc, &ins.acc, &pods.acc, &sys.acc})
      a->Open();
  }
  // The operation's unit of work: taken back on every way out but finish(true).
  std::optional<WorkUnit> work;
  db::Level begin() {
    work.emplace(db::FileList{pom.acc, pod.acc, jcc.acc, cod.acc, inm.acc, ini.acc, inpu.acc, ins.acc, pods.acc, sys.acc});
    return work->ok() ? db::Level::Benign : db::Level::Notify;
  }
  void rollback() {
    if (work) work->rollback();
  }

  // Applies the moves; false at the first failed write (the caller rolls back).
  bool apply(const Moves& m) {
    std::string file;
    return m.apply(file) || failed((" Saving " + file).c_str());
  }

  bool failed(const char* tail) {
    lastError = errorTail(tail);
    return false;
  }
  std::string lastError;

  std::vector<PODetailRecord> lines(uint32_t poid) {
    std::vector<PODetailRecord> out;
    pod.buf.clear();
    pod.buf.POID = poid;
    pod.acc.SetRange(pod.buf.KeyPOID, 1);
    while (ok(pod.acc.TryNext())) out.push_back(pod.buf);
    return out;
  }
  bool head(uint32_t poid) {
    pom.buf.clear();
    pom.buf.POID = poid;
    return ok(pom.acc.TryFetch(pom.buf.KeyPOID));
  }
  bool writeLine(const PODetailRecord& l) {
    pod.buf.clear();
    pod.buf.DetailID = l.DetailID;
    if (!ok(pod.acc.TryFetch(pod.buf.KeyDetailID))) return failed(" Saving PODetail");
    if (pod.buf.sameAs(l)) return true;
    static_cast<PODetailRecord&>(pod.buf) = l;
    return ok(pod.acc.TryUpdate()) || failed(" Saving PODetail");
  }

  // The end of a unit of work: commits, or rolls back and shows why.
  bool finish(bool good) {
    if (good && work && work->commit()) return true;
    if (good) lastError = errorTail(" Saving POMaster");
    rollback();
    notify(lastError.empty() ? errorTail("") : lastError);
    return false;
  }
};

// The line's detail type (stored without trailing blanks).
inline const std::string& type(const PODetailRecord& l) { return l.DetailType.str(); }

// Reads a PO and its lines, lets `change` alter them, and writes the lines that changed, the header
// and the moves of the running figures in one unit of work.
template <class F>
bool rework(uint32_t poid, F change) {
  Files f;
  if (!ok(f.begin())) {
    notify(errorTail(" Saving POMaster"));
    return false;
  }
  if (!f.head(poid)) return f.finish(f.failed(" Saving POMaster"));
  POMasterRecord head = f.pom.buf;
  std::vector<PODetailRecord> lines = f.lines(poid);
  Moves moves;
  moves.add(lines, -1);
  if (!change(f, head, lines)) {
    f.rollback();
    if (!f.lastError.empty()) notify(f.lastError);
    return false;
  }
  for (const auto& l : lines)
    if (!f.writeLine(l)) return f.finish(false);
  if (!f.head(poid)) return f.finish(f.failed(" Saving POMaster"));
  static_cast<POMasterRecord&>(f.pom.buf) = head;
  if (!ok(f.pom.acc.TryUpdate())) return f.finish(f.failed(" Saving POMaster"));
  moves.add(lines, +1);
  return f.finish(f.apply(moves));
}

}  // namespace twkap::po::work
