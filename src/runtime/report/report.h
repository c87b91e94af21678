// The band report engine: printing bands onto pages kept as page files.
#pragma once

#include "report/layout.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace report {

class Report {
public:
  explicit Report(Layout layout);
  ~Report();  // deletes the report's page files
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  Layout& layout();
  Band& band(std::string_view name) { return layout().band(name); }

  // Places a band on the current page, starting a new page (with its header and footer) when it
  // does not fit.  On label stock a detail band takes the next label.  `keepWith`: the height
  // (mils) of what must follow the band on its page, such as a heading's first lines; the band
  // starts a new page when the two do not fit together.
  void print(std::string_view band, int keepWith = 0);
  void pageBreak();
  // Ends the last page and fills in the page counts of the page-of-pages texts.
  void end();

  const std::vector<std::string>& pages() const;  // page files, in order
  int pageCount() const;
  // Forgets the pages without deleting their files (the caller has taken them over).
  std::vector<std::string> releasePages();

  // Called with each page's file and number as soon as the page is finished (a preview showing the
  // pages while the rest are made). With a listener every page is written when it is finished,
  // without the page count, which end() fills in. The listener may throw to stop the report (the
  // exception reaches the caller of print or pageBreak; the pages made stay the report's).
  using PageReady = std::function<void(const std::string& file, int number)>;
  void onPageReady(PageReady listener);

  int copies() const;
  void setCopies(int n);
  const std::string& title() const;
  void setTitle(std::string t);

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// Called with a report's title and page files each time a report ends (a test looks at every page
// printed with it); none by default.
using PageObserver = std::function<void(const std::string& title, const std::vector<std::string>& pages)>;
void setPageObserver(PageObserver observer);

// Writes the page count into every page file of the list (their page-of-pages texts use it).
void assignPageOfPages(const std::vector<std::string>& pages);

// Deletes the page files of a list.
void removePages(const std::vector<std::string>& pages);

}  // namespace report
