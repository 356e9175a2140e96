# One directory under src/ is one layer and one target. Its headers are
# included as "<layer>/<file>.h" from an include root that holds a link to
# that directory alone, so a target sees the headers of exactly the layers it
# links and nothing above them.
function(quintavo_layer_includes target)
  get_filename_component(layer "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(root "${PROJECT_BINARY_DIR}/include/${layer}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${layer}" SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE "${root}")
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

# Headers a layer generates at configure time (version texts) live in a root
# of their own beside it, under the same layer name.
function(quintavo_layer_configure target input output)
  get_filename_component(layer "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(root "${PROJECT_BINARY_DIR}/generated/${layer}")
  configure_file("${input}" "${root}/${layer}/${output}" @ONLY)
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
