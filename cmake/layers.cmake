# Layers the build enforces. Each folder of src/core and src/ui is a library of its own, and a
# library sees the headers of the folders it links and of no other: its include root is a folder
# of the build tree that holds a link to its own source folder only. An include up a layer (or
# across to a folder not declared) then fails to compile instead of creeping in.
#
#   pothivan_layer(<target> <folder or file under src/>... SOURCES <files> [PUBLIC <targets>]
#                  [PRIVATE <targets>])
#
# PUBLIC: the layers its headers include (its users need them too); PRIVATE: those only its
# sources include.
function(pothivan_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "SOURCES;PUBLIC;PRIVATE")
  add_library(${target} STATIC ${LAYER_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  foreach(entry IN LISTS LAYER_UNPARSED_ARGUMENTS)
    get_filename_component(parent ${root}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE ${root}/${entry})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${entry} ${root}/${entry} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
  if(LAYER_PUBLIC)
    target_link_libraries(${target} PUBLIC ${LAYER_PUBLIC})
  endif()
  if(LAYER_PRIVATE)
    target_link_libraries(${target} PRIVATE ${LAYER_PRIVATE})
  endif()
endfunction()
