# Writes the Qt help project (twk.qhp) and collection project (twk.qhcp) for the pages given:
#   cmake -DWORK=<folder> -DPAGES=<page;page...> -P make_help_project.cmake
# Each page goes into the book as html/<its name>.  The index takes each page's <title> and every
# heading or section that carries an id (<h1 id="x">Title</h1>, <section id="x" title="Title">),
# so F1 and the index reach a window's own part of a page.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK}/html)
file(MAKE_DIRECTORY ${WORK}/html)
set(files "")
set(keywords "")
set(toc "")
set(names "")
foreach(page IN LISTS PAGES)
  get_filename_component(name ${page} NAME)
  if(name IN_LIST names)
    message(FATAL_ERROR "Two help pages are named ${name}: each page's name is the topic windows ask for")
  endif()
  list(APPEND names ${name})
  configure_file(${page} ${WORK}/html/${name} COPYONLY)
  string(APPEND files "      <file>html/${name}</file>\n")
  if(NOT name MATCHES "\\.htm$")
    continue()
  endif()
  file(READ ${page} text)
  string(REGEX MATCH "<title>([^<]*)</title>" _ "${text}")
  set(title "${CMAKE_MATCH_1}")
  if(title STREQUAL "")
    message(FATAL_ERROR "The help page ${page} has no <title>")
  endif()
  string(APPEND keywords "      <keyword name=\"${title}\" ref=\"html/${name}\"/>\n")
  # the book's first page is the top of the contents, not an entry under it as well
  set(listed TRUE)
  if(name STREQUAL "index.htm")
    set(listed FALSE)
  endif()
  if(listed)
    string(APPEND toc "      <section title=\"${title}\" ref=\"html/${name}\">\n")
  endif()
  string(REGEX MATCHALL "<(h[12]|section)[^>]* id=\"[^\"]+\"[^>]*>[^<]*" heads "${text}")
  foreach(h IN LISTS heads)
    string(REGEX MATCH "id=\"([^\"]+)\"" _ "${h}")
    set(id "${CMAKE_MATCH_1}")
    set(label "")
    if(h MATCHES "title=\"([^\"]+)\"")
      set(label "${CMAKE_MATCH_1}")
    elseif(h MATCHES ">([^<]+)$")
      set(label "${CMAKE_MATCH_1}")
    endif()
    string(STRIP "${label}" label)
    if(NOT label STREQUAL "")
      string(APPEND keywords "      <keyword name=\"${label}\" id=\"${id}\" ref=\"html/${name}#${id}\"/>\n")
      if(listed AND h MATCHES "^<section")
        string(APPEND toc "        <section title=\"${label}\" ref=\"html/${name}#${id}\"/>\n")
      endif()
    endif()
  endforeach()
  if(listed)
    string(APPEND toc "      </section>\n")
  endif()
endforeach()
file(WRITE ${WORK}/twk.qhp
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<QtHelpProject version=\"1.0\">
  <namespace>com.tarnwick.twkap</namespace>
  <virtualFolder>doc</virtualFolder>
  <filterSection>
    <toc>
    <section title=\"Tarnwick Accounts Payable\" ref=\"html/index.htm\">
${toc}    </section>
    </toc>
    <keywords>
${keywords}    </keywords>
    <files>
${files}    </files>
  </filterSection>
</QtHelpProject>
")
file(WRITE ${WORK}/twk.qhcp
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<QHelpCollectionProject version=\"1.0\">
  <docFiles>
    <register>
      <file>twk.qch</file>
    </register>
  </docFiles>
</QHelpCollectionProject>
")
