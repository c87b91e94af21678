// The suite's posting services as the module calls them: the posting controller, the pre-posting
// backup, the posting clearance of the check run and the data check before it.  The suite's entry
// points live here; the work itself needs the company's record files, so the module's window-free
// posting core installs it when the module is loaded (registerPostingServices).
#pragma once

namespace suite {

struct PostingServices {
  void (*control)() = nullptr;     // reads PostType (and the globals of its post type); leaves 99 when posted
  void (*backup)() = nullptr;      // a copy of the company's data before a posting
  void (*clearance)() = nullptr;   // PermissionGranted 1 when the other users of the company let a run go on
  void (*integrity)() = nullptr;   // CloseAll 9 when the data must not be posted to
};

// Installs the services (the module's load does it); returns the ones installed before.
PostingServices registerPostingServices(const PostingServices& services);

namespace twkmisc {
void POSTINGCONTROL();
void PREPOSTBACKUP();
void GETPOSTINGCLEARANCE();
void DATAINTEGRITYPROGRESS();
}  // namespace twkmisc

}  // namespace suite
