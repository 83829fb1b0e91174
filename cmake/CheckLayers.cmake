# Fails when a file of src/ includes a header of a layer above its own, of another layer on
# its own level, or, in src/ui/, a procedure's header instead of the model it draws; and
# when an engine (a file in an engine/ folder) includes the context, the window model, a
# control model or a procedure: engines know files, not windows.
# Usage: cmake -DSOURCE_DIR=<folder holding src/> -P CheckLayers.cmake
#
# platform -> core -> logfiles / search / worklist / awards / cards -> commands -> ui; testing
# (the test doubles) sits beside ui, and no layer of the product includes it.

cmake_minimum_required(VERSION 3.21)

set(rank_platform 0)
set(rank_core 1)
set(rank_logfiles 2)
set(rank_search 2)
set(rank_worklist 2)
set(rank_awards 2)
set(rank_cards 2)
set(rank_commands 3)
set(rank_ui 4)
set(rank_testing 4)
# What the view may use of the core: the window model it draws, the texts and the file names it shows.
set(ui_core_headers core/Context.h core/GridPages.h core/MainControls.h core/QsoRow.h core/SessionState.h core/Messages.h
  core/SpokenText.h core/Names.h core/TextSource.h)
# The headers of the core that hold or reach the context and the window model.
set(context_headers core/Context.h core/GridPages.h core/MainControls.h core/QsoRow.h core/SessionState.h core/HandlerScope.h
  core/Display.h core/Extract.h)
# The models of the window's controls and its message boxes, which an engine has no use for.
set(control_headers platform/CheckBox.h platform/Label.h platform/Mark.h platform/MenuItem.h
  platform/MessageBoxes.h platform/SortedListBox.h platform/TextBox.h platform/Timer.h)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(faults 0)
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT DEFINED rank_${layer})
    message(STATUS "src/${file}: ${layer}/ is no known layer")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue()  # a header beside the file
    endif()
    string(REGEX MATCH "^[^/]+" target "${header}")
    set(fault "")
    if(file MATCHES "/engine/" AND (header IN_LIST context_headers OR
        (target STREQUAL layer AND NOT header MATCHES "/engine/")))
      set(fault "an engine includes neither the context nor a procedure")
    elseif(file MATCHES "/engine/" AND header IN_LIST control_headers)
      set(fault "an engine knows no control of the window")
    elseif(target STREQUAL layer)
      continue()
    elseif(NOT DEFINED rank_${target})
      set(fault "${target}/ is no known layer")
    elseif(NOT rank_${target} LESS rank_${layer})
      set(fault "${target}/ is not below ${layer}/")
    elseif(layer STREQUAL "ui" AND target STREQUAL "core" AND NOT header IN_LIST ui_core_headers)
      set(fault "the view uses the core's model and texts only")
    elseif(layer STREQUAL "ui" AND NOT target MATCHES "^(commands|core|platform)$")
      set(fault "the view reaches the procedures through commands/ only")
    endif()
    if(fault)
      message(STATUS "src/${file} includes ${header}: ${fault}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layer order")
endif()
