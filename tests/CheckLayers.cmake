# The include rule between the folders, checked on the sources themselves:
#   cmake -DSOURCE_DIR=<repo> -P CheckLayers.cmake
# Fails, listing each offending line, when a lower folder includes the
# application layer, or when the data store includes a GUI header.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()

set(violations "")

function(check_folder folder pattern what)
  file(GLOB_RECURSE sources
    "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp"
    "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.c")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
      string(STRIP "${line}" line)
      list(APPEND violations "${relative}: ${line}  (${what})")
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

foreach(folder data engine look platform)
  check_folder(${folder} "app/" "${folder}/ may not include app/")
endforeach()
check_folder(data "(juce_gui_basics|juce_gui_extra|JuceHeader)"
  "data/ includes no GUI header")

if(violations)
  list(LENGTH violations count)
  string(REPLACE ";" "\n  " listed "${violations}")
  message(FATAL_ERROR "${count} include(s) break the layers:\n  ${listed}")
endif()
message(STATUS "Layers: every include looks down")
