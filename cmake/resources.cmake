# The resource packer, and the functions that put its output into a module. See resources/README.md.

set(HVML_PACKER ${PROJECT_BINARY_DIR}/resource_packer/resource_packer)

# The packer runs during the build, so it is compiled for the build machine, which CMake's own rules cannot do here.
function(hvml_build_packer)
  find_program(HVML_HOST_CXX NAMES g++ c++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/resource_packer/*.cpp)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/resource_packer)
  foreach(source IN LISTS sources ITEMS ${PROJECT_SOURCE_DIR}/src/support/byte_writer.cpp)
    cmake_path(GET source STEM stem)
    set(object resource_packer/${stem}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} ${HVML_HOST_CXX} -std=c++20 -Wall -Wextra -Werror
              -Wno-missing-field-initializers -I${PROJECT_SOURCE_DIR}/include -I${PROJECT_SOURCE_DIR}/src
              -MMD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d)
    list(APPEND objects ${object})
  endforeach()
  add_custom_command(OUTPUT ${HVML_PACKER} COMMAND ${HVML_HOST_CXX} ${objects} -o ${HVML_PACKER} DEPENDS ${objects})
  add_custom_target(hvml_packer DEPENDS ${HVML_PACKER})
endfunction()

# hvml_pack_resources(PACKAGE SOURCE...): makes a resource file and an export list from resource sources.
function(hvml_pack_resources package)
  set(stem ${PROJECT_BINARY_DIR}/resource_packer/${package})
  add_custom_command(
    OUTPUT ${stem}.hvr ${stem}.def
    COMMAND ${HVML_PACKER} pack ${stem}.hvr ${stem}.def ${ARGN}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DEPENDS ${HVML_PACKER} ${ARGN})
  add_custom_target(${package}_resources DEPENDS ${stem}.hvr ${stem}.def)
  add_dependencies(${package}_resources hvml_packer)
endfunction()

# Links a library or program with a package's exports, and appends the package's resource file to it.
function(hvml_attach_resources target package)
  set(stem ${PROJECT_BINARY_DIR}/resource_packer/${package})
  add_dependencies(${target} ${package}_resources)
  target_link_options(${target} PRIVATE ${stem}.def)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${stem}.hvr ${stem}.def)
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${HVML_PACKER} append ${stem}.hvr $<TARGET_FILE:${target}>)
endfunction()

if(WIN32)
  hvml_build_packer()
  file(GLOB_RECURSE library_resources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.rsrc)
  hvml_pack_resources(hvml ${library_resources})
endif()
