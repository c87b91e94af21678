// A rule that commits the database's transaction itself: the build must refuse it.
#include "db/file.h"

void commitsByHand() { db::Database::current()->Commit(); }
