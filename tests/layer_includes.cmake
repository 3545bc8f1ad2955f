# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source under SOURCE_DIR includes a header of a layer above its own, or of the
# other front end. Layers from the bottom: decoding, exports, live, batch; then cli and ui, with
# app on top of ui.
set(above_decoding exports live batch cli ui app)
set(above_exports live batch cli ui app)
set(above_live batch cli ui app)
set(above_batch cli ui app)
set(above_cli ui app)
set(above_ui cli app)

set(back_arrows "")
foreach(layer decoding exports live batch cli ui)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"")
    foreach(include ${includes})
      foreach(above ${above_${layer}})
        if(include MATCHES "^#include \"${above}/")
          file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
          string(APPEND back_arrows "\n  ${name}: ${include}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
# Inside the window's layer the commands and views see the window through its narrow view;
# only the window itself knows MainWindow.
file(GLOB_RECURSE ui_sources ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp)
foreach(source ${ui_sources})
  get_filename_component(file_name ${source} NAME_WE)
  if(file_name STREQUAL "main_window")
    continue()
  endif()
  file(STRINGS ${source} includes REGEX "^#include \"ui/window/main_window.h\"")
  foreach(include ${includes})
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    string(APPEND back_arrows "\n  ${name}: ${include}")
  endforeach()
endforeach()

if(back_arrows)
  message(FATAL_ERROR "includes against the layers:${back_arrows}")
endif()
