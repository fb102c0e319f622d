# Run at build time (cmake -P): builds the one-page user manual from the help
# pages, and writes a C++ source that carries the pages, their stylesheet and the
# manual inside the program (HelpPages::getShippedFiles).
#   HELP_DIR     the folder of the pages
#   CHAPTERS     the pages that make the manual, in order, comma-separated (no ".html")
#   OUT_MANUAL   the manual to write
#   OUT_SOURCE   the C++ source to write
#   VERSION      the program's version

string(REPLACE "," ";" CHAPTERS "${CHAPTERS}")
file(READ "${HELP_DIR}/help.css" css)

set(contents "")
set(chapters "")
foreach(chapter IN LISTS CHAPTERS)
  file(READ "${HELP_DIR}/${chapter}.html" page)
  string(REGEX MATCH "<h1>([^<]*)</h1>" heading "${page}")
  if(NOT heading)
    message(FATAL_ERROR "${chapter}.html has no <h1> heading")
  endif()
  set(title "${CMAKE_MATCH_1}")
  string(FIND "${page}" "<main>" body_start)
  string(FIND "${page}" "</main>" body_end)
  if(body_start LESS 0 OR body_end LESS body_start)
    message(FATAL_ERROR "${chapter}.html has no <main> part")
  endif()
  math(EXPR body_start "${body_start} + 6")
  math(EXPR body_length "${body_end} - ${body_start}")
  string(SUBSTRING "${page}" ${body_start} ${body_length} body)
  # Links between pages become links within the manual.
  string(REGEX REPLACE "href=\"[a-z-]+\\.html#([a-z0-9-]+)\"" "href=\"#\\1\"" body "${body}")
  string(REGEX REPLACE "href=\"([a-z-]+)\\.html\"" "href=\"#\\1\"" body "${body}")
  string(APPEND contents "      <li><a href=\"#${chapter}\">${title}</a></li>\n")
  string(APPEND chapters "<section class=\"chapter\" id=\"${chapter}\">\n${body}</section>\n")
endforeach()

file(WRITE "${OUT_MANUAL}" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Velmora User Manual</title>
<style>
${css}</style>
</head>
<body>
<header class=\"manual\">
  <h1 class=\"manual\">Velmora User Manual</h1>
  <p class=\"lead\">Velmora ${VERSION}. Every chapter of this manual is also a page of its own in the Help folder.</p>
  <nav class=\"contents\">
    <h2>Contents</h2>
    <ol>
${contents}    </ol>
  </nav>
</header>
<main>
${chapters}</main>
</body>
</html>
")

# The shipped files, as byte arrays.
file(GLOB help_files RELATIVE "${HELP_DIR}" "${HELP_DIR}/*.html" "${HELP_DIR}/*.css")
set(entries "")
set(arrays "")
set(index 0)
foreach(name IN LISTS help_files)
  list(APPEND shipped "Help|${name}|${HELP_DIR}/${name}")
endforeach()
get_filename_component(manual_name "${OUT_MANUAL}" NAME)
list(APPEND shipped "Documentation|${manual_name}|${OUT_MANUAL}")

foreach(entry IN LISTS shipped)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(GET parts 1 name)
  list(GET parts 2 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char file${index}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"${folder}\", \"${name}\", file${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUT_SOURCE}.tmp" "// Made by docs/help/EmbedHelp.cmake from docs/help; do not edit.
#include \"app/HelpPages.h\"

namespace
{
${arrays}
const HelpPages::ShippedFile shippedFiles[] = {
${entries}};
} // namespace

const HelpPages::ShippedFile* HelpPages::getShippedFiles()
{
    return shippedFiles;
}

int HelpPages::getNumShippedFiles()
{
    return (int)(sizeof(shippedFiles) / sizeof(shippedFiles[0]));
}
")
# Unchanged pages leave the source's time alone, so nothing is recompiled.
file(COPY_FILE "${OUT_SOURCE}.tmp" "${OUT_SOURCE}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT_SOURCE}.tmp")
