#include "twkap/shared/record_work.h"

#include "rt/text.h"

namespace twkap {

WorkUnit::WorkUnit(db::FileList files, int waitSeconds) {
  db::Database* d = db::Database::current();
  if (d && d->inTransaction()) return;  // part of the caller's transaction
  ok_ = db::Begin(waitSeconds, files) == db::Level::Benign;
  own_ = ok_;
}

WorkUnit::~WorkUnit() {
  if (own_) db::Rollback();
}

bool WorkUnit::commit() {
  if (!ok_) return false;
  if (!own_) return true;
  own_ = false;
  return db::Commit() == db::Level::Benign;
}

bool endedCleanly() { return db::errorCode() == db::RecordNotAvailable || db::errorCode() == db::NoError; }

int ask(const std::string& text, const std::string& title) {
  rt::Message m;
  m.text = text;
  m.title = title;
  m.icon = rt::Icon::Question;
  m.buttons = rt::Button::Yes | rt::Button::No;
  m.defaultButton = rt::Button::Yes;
  return rt::present(m);
}

void notify(const std::string& text, const std::string& title, rt::Icon icon) {
  rt::Message m;
  m.text = text;
  m.title = title;
  m.icon = icon;
  rt::present(m);
}

std::string errorTail(const char* tail) { return rt::clip(db::errorText()) + tail; }

}  // namespace twkap
