# Build helpers shared by every folder.

set(ZVX_WARNINGS -Wall -Wextra -Wno-unused-parameter -Winvalid-pch)

# Precompiled headers: one core header set and one widget header set, each
# built once and reused by every target of its kind.
set(ZVX_PCH_CORE <QtCore/QtCore>)
set(ZVX_PCH_GUI <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>)

add_library(zvx_pch_core OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(zvx_pch_core PRIVATE Qt5::Core)
target_compile_options(zvx_pch_core PRIVATE ${ZVX_WARNINGS})
target_precompile_headers(zvx_pch_core PRIVATE ${ZVX_PCH_CORE})

add_library(zvx_pch_gui OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
target_link_libraries(zvx_pch_gui PRIVATE Qt5::Widgets)
target_compile_options(zvx_pch_gui PRIVATE ${ZVX_WARNINGS})
target_precompile_headers(zvx_pch_gui PRIVATE ${ZVX_PCH_GUI})

# zvx_setup_target(<target> [GUI])
# Warnings and the precompiled header of the target's kind.
function(zvx_setup_target target)
  cmake_parse_arguments(ARG "GUI" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${ZVX_WARNINGS})
  # The moc step of a target re-runs only when one of the headers it
  # already knows changes; a header newly picked up by a folder glob is not
  # one of them. When the source list changed since the last configure, drop
  # the step's time stamp so the next build runs it again.
  get_target_property(target_sources ${target} SOURCES)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old_list "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old_list)
  endif()
  if(NOT old_list STREQUAL "${target_sources}")
    file(WRITE ${list_file} "${target_sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
  if(ARG_GUI)
    target_precompile_headers(${target} REUSE_FROM zvx_pch_gui)
  else()
    target_precompile_headers(${target} REUSE_FROM zvx_pch_core)
  endif()
endfunction()

# zvx_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
# A Qt Test executable registered with CTest. Every test runs with its own
# home and XDG folders so user settings never leak between tests or into the
# developer's account, and with the offscreen platform for widgets.
# Sanitized programs run a few times slower.
if(ZVX_SANITIZE)
  set(ZVX_TEST_TIMEOUT 1200)
else()
  set(ZVX_TEST_TIMEOUT 300)
endif()
function(zvx_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(${name} PRIVATE
    ZVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZVX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(ARG_GUI)
    zvx_setup_target(${name} GUI)
  else()
    zvx_setup_target(${name})
  endif()
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/run"
    TIMEOUT ${ZVX_TEST_TIMEOUT})
  file(MAKE_DIRECTORY ${home}/config ${home}/data ${home}/cache ${home}/run)
  file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# zvx_add_folder_tests(LIBS <targets...> [GUI])
# One test per tst_*.cpp file of the calling folder.
function(zvx_add_folder_tests)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    if(ARG_GUI)
      zvx_add_test(${name} SOURCES ${src} LIBS ${ARG_LIBS} GUI)
    else()
      zvx_add_test(${name} SOURCES ${src} LIBS ${ARG_LIBS})
    endif()
  endforeach()
endfunction()

# zvx_folder_sources(<var>): the .cpp and .h files of the calling folder.
function(zvx_folder_sources var)
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# zvx_add_generator_library(<name>)
# A library of generator classes from the calling folder. Generator classes
# register themselves with the generation run through static objects, so the
# programs link these libraries whole (zvx_link_generators).
function(zvx_add_generator_library name)
  zvx_folder_sources(srcs)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} ${ZVX_LIBRARY_TYPE} ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt5::Core zvx_generation zvx_database zvx_pellor zvx_ulvex)
  zvx_setup_target(${name})
  set_property(GLOBAL APPEND PROPERTY ZVX_GENERATOR_LIBRARIES ${name})
endfunction()

# zvx_link_generators(<target>): links every generator library whole. A
# shared library's static objects all run when it is loaded, so it only has
# to stay on the program's list of needed libraries although the program
# names none of its symbols.
function(zvx_link_generators target)
  get_property(libs GLOBAL PROPERTY ZVX_GENERATOR_LIBRARIES)
  foreach(lib ${libs})
    if(ZVX_LIBRARY_TYPE STREQUAL "SHARED")
      target_link_libraries(${target} PRIVATE ${lib})
    else()
      target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endif()
  endforeach()
  if(ZVX_LIBRARY_TYPE STREQUAL "SHARED")
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
  endif()
endfunction()
