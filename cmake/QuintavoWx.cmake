# wxWidgets as two targets, linked only where used:
#   quintavo_wx_base  threads, configuration files, paths (no display)
#   quintavo_wx_core  windows and controls; brings wx base along
# The GUI target links both, so the base part is compiled the same way for
# either: wx-config's "wxUSE_GUI=0" for a base-only build is left out (it
# would contradict the GUI code linked beside it; nothing of the base API we
# use depends on it).

find_package(wxWidgets REQUIRED COMPONENTS base)
list(REMOVE_ITEM wxWidgets_DEFINITIONS "wxUSE_GUI=0")
add_library(quintavo_wx_base INTERFACE)
target_include_directories(quintavo_wx_base SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(quintavo_wx_base INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(quintavo_wx_base INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(quintavo_wx_base INTERFACE ${wxWidgets_LIBRARIES})

if(QUINTAVO_BUILD_GUI)
  find_package(wxWidgets REQUIRED COMPONENTS core base)
  add_library(quintavo_wx_core INTERFACE)
  target_link_libraries(quintavo_wx_core INTERFACE quintavo_wx_base ${wxWidgets_LIBRARIES})
endif()
