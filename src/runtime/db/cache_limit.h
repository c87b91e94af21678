// db/cache_limit.h — the memory a company file's page cache may hold.
#pragma once

#include "db/file.h"

namespace db {

// The most memory the company's page cache may hold, in MB (a company file; a server keeps its
// own); 0 sets it back to the usual 64 MB. A long unit of work that writes far more than it reads
// again (an import) holds less: the pages past the bound go to the write-ahead log.
void setCacheLimit(Database& d, int megabytes);

}  // namespace db
