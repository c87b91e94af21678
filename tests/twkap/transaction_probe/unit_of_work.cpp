// The same work through a unit of work: builds.
#include "db/file.h"

bool throughAUnit() {
  db::Transaction work(nullptr, 5);
  return work.ok() && work.Commit() == db::Level::Benign;
}
