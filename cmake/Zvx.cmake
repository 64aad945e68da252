# Build helpers shared by every folder.

set(ZVX_WARNINGS -Wall -Wextra -Wno-unused-parameter -Winvalid-pch)

# Precompiled headers. The product's code gets the Qt headers that most of
# it includes, not whole Qt modules: a header of a whole module costs more to
# load in every compile than it saves there. The test programs include the
# test library whole (and with it all of QtCore), and their compiles are
# cheapest with the whole modules they use. Each set is built once and
# reused by every target of its kind.
set(ZVX_PCH_CORE
  <QtGlobal> <QObject> <QString> <QStringList> <QByteArray> <QList> <QVector>
  <QMap> <QHash> <QSet> <QVariant> <QDebug> <QFile> <QFileInfo> <QDir>
  <QCoreApplication> <QPointer> <QRegularExpression> <QTextStream> <QSettings>
  <QTimer>)
set(ZVX_PCH_GUI ${ZVX_PCH_CORE}
  <QWidget> <QDialog> <QLineEdit> <QPushButton> <QComboBox> <QCheckBox> <QLabel>
  <QMenu> <QAction> <QTableWidget> <QTreeWidget> <QTabWidget> <QSpinBox>
  <QVBoxLayout> <QHBoxLayout> <QHeaderView>)
set(ZVX_PCH_TEST_CORE <QtCore/QtCore> <QtTest/QtTest>)
set(ZVX_PCH_TEST_GUI <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets> <QtTest/QtTest>)

# zvx_add_pch(<name> LIBS <Qt targets> HEADERS <headers...>)
function(zvx_add_pch name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  add_library(${name} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch_dummy.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${ZVX_WARNINGS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()
zvx_add_pch(zvx_pch_core LIBS Qt5::Core HEADERS ${ZVX_PCH_CORE})
zvx_add_pch(zvx_pch_gui LIBS Qt5::Widgets HEADERS ${ZVX_PCH_GUI})
zvx_add_pch(zvx_pch_test_core LIBS Qt5::Core Qt5::Test HEADERS ${ZVX_PCH_TEST_CORE})
# The test library's header includes its network part when the program
# links the network module, as every widget test does through Gernix.
zvx_add_pch(zvx_pch_test_gui LIBS Qt5::Widgets Qt5::Network Qt5::Test HEADERS ${ZVX_PCH_TEST_GUI})

# zvx_setup_target(<target> [GUI] [TEST])
# Warnings and the precompiled header of the target's kind.
function(zvx_setup_target target)
  cmake_parse_arguments(ARG "GUI;TEST" "" "" ${ARGN})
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
  set(pch zvx_pch_core)
  if(ARG_GUI)
    set(pch zvx_pch_gui)
  endif()
  if(ARG_TEST)
    string(REPLACE zvx_pch_ zvx_pch_test_ pch ${pch})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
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
    # The widget tests' precompiled header was made with the network module
    # (see zvx_pch_test_gui); a test must have it too, or the header is not
    # used.
    target_link_libraries(${name} PRIVATE Qt5::Network)
    zvx_setup_target(${name} GUI TEST)
  else()
    zvx_setup_target(${name} TEST)
  endif()
  # A test file includes its own moc output, so the target's moc collection
  # file is empty; loading the test header (over 200 MB) for it would cost
  # more than the test's own compile.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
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
