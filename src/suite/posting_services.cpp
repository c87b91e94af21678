#include "suite/posting_services.h"

#include <cstdio>

namespace suite {

namespace {
PostingServices& installed() {
  static PostingServices s;
  return s;
}
void run(void (*entry)(), const char* name) {
  if (entry)
    entry();
  else
    std::fprintf(stderr, "twk: %s is not installed\n", name);
}
}  // namespace

PostingServices registerPostingServices(const PostingServices& services) {
  PostingServices before = installed();
  installed() = services;
  return before;
}

namespace twkmisc {
// Without an installed controller the post type stays as it was: nothing is reported as posted.
void POSTINGCONTROL() { run(installed().control, "POSTINGCONTROL"); }
void PREPOSTBACKUP() { run(installed().backup, "PREPOSTBACKUP"); }
void GETPOSTINGCLEARANCE() { run(installed().clearance, "GETPOSTINGCLEARANCE"); }
void DATAINTEGRITYPROGRESS() { run(installed().integrity, "DATAINTEGRITYPROGRESS"); }
}  // namespace twkmisc

}  // namespace suite
