// What is wrong with a printed page as a reader sees it: texts printed over each other, a text cut
// at its box's side or running over a rule, a text past the paper's edge or under a picture, a
// picture past the paper's edge, a field filled with '#'.
#pragma once

#include <string>
#include <vector>

#include "report/pagefile.h"

namespace report {

struct PageProblem {
  std::string what;      // e.g. "\"Cascadia Mutual Insurance\" over \"GL-880393\""
  double x = 0, y = 0;   // where, in mils from the page's top-left corner
};

// The problems of one page, each once, in the order its texts were drawn.
std::vector<PageProblem> pageProblems(const Page& page);

}  // namespace report
