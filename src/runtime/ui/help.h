// The program's help book: Qt's compiled help (twk.qch, with its full-text search) and the collection
// the program opens (twk.qhc, with the contents and the index), built from the pages kept beside each
// window's code.  A topic is a page of the book with an optional anchor ("html/AP_Vendors.htm#x").
#pragma once
#include <string>
#include <vector>

namespace ui {

// The collection file found beside the program (share/twk/help/twk.qhc, or TWK_HELP_BOOK); "" when none.
std::string helpBookFile();
// The address of a topic in the book ("qthelp://…/html/page.htm#anchor"); "" when the book lacks the page.
std::string helpUrl(const std::string& topic);
// The text of a page of the book (an address from helpUrl, or a topic); "" when there is none.
std::string helpPage(const std::string& urlOrTopic);
// Every page of the book, as topics ("html/page.htm").
std::vector<std::string> helpTopics();
// The index of the book: its keywords, each with the topic it leads to.
std::vector<std::pair<std::string, std::string>> helpIndex();
// Pages holding every word of the query (the book's full-text search); topics, best first.
std::vector<std::string> searchHelp(const std::string& query);
// Opens the help window at the page (contents, index and search beside it).  Under the test driver
// the window is not shown: "help|URL" is noted among what was shown.
bool showHelp(const std::string& url);

}  // namespace ui
