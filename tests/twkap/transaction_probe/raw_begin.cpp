// A rule that begins the database's transaction itself instead of through a unit of work: the
// build must refuse it.
#include "db/file.h"

void beginsByHand() { db::Database::current()->Begin(5); }
