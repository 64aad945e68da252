# The compiled-in resources of the desktop program's windows: the icons, the
# J1939 template project, which is built from its text form, and the
# reference PGN sets of the PGN import dialog, built from their PGN/SPN text
# documentation; the template of the other editions goes beside the
# programs as data/mt.data, and the template objects of the service masks
# as data/objects.data.
# The resource source is compiled into zvx_gui_resources; a program calls
# initGuiResources() (gui/common) once before it shows a window.

set(res_dir ${CMAKE_CURRENT_LIST_DIR})
set(gen_dir ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${gen_dir} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data)

set(template_j1939 ${gen_dir}/mtj1939.data)
set(template_other ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data/mt.data)
add_custom_command(OUTPUT ${template_j1939}
  COMMAND zvx_projecttemplate ${res_dir}/databases/mtj1939.qvxt ${template_j1939}
  DEPENDS zvx_projecttemplate ${res_dir}/databases/mtj1939.qvxt
  COMMENT "Template project mtj1939.data" VERBATIM)
add_custom_command(OUTPUT ${template_other}
  COMMAND zvx_projecttemplate ${res_dir}/databases/mt.qvxt ${template_other}
  DEPENDS zvx_projecttemplate ${res_dir}/databases/mt.qvxt
  COMMENT "Template project mt.data" VERBATIM)
# The EnergyBus template, from its object table (the text form drops the
# wizard source and changed-by-user columns that the assistant relies on).
set(template_p454 ${gen_dir}/p454_database.data)
add_custom_command(OUTPUT ${template_p454}
  COMMAND zvx_templatetable ${res_dir}/databases/p454_database.txt ${template_p454}
  DEPENDS zvx_templatetable ${res_dir}/databases/p454_database.txt
  COMMENT "EnergyBus template p454_database.data" VERBATIM)
set(template_objects ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data/objects.data)
add_custom_command(OUTPUT ${template_objects}
  COMMAND zvx_projecttemplate ${res_dir}/databases/objects.qvxt ${template_objects}
  DEPENDS zvx_projecttemplate ${res_dir}/databases/objects.qvxt
  COMMENT "Template database objects.data" VERBATIM)
# The template databases beside the programs; the service masks (and so
# every program and test that links them) depend on them.
add_custom_target(zvx_template_databases DEPENDS ${template_other} ${template_objects})

set(ZVX_PGN_SETS "")
foreach(set j1939 nmea2000)
  set(output ${gen_dir}/${set}.qvxp)
  add_custom_command(OUTPUT ${output}
    COMMAND zvx_pgnreference ${res_dir}/databases/${set}_doc.txt ${output}
    DEPENDS zvx_pgnreference ${res_dir}/databases/${set}_doc.txt
    COMMENT "Reference PGN set ${set}.qvxp" VERBATIM)
  list(APPEND ZVX_PGN_SETS ${output})
endforeach()
set(ZVX_PGN_SET_J1939 ${gen_dir}/j1939.qvxp)
set(ZVX_PGN_SET_NMEA2000 ${gen_dir}/nmea2000.qvxp)

file(GLOB icons CONFIGURE_DEPENDS ${res_dir}/icon/*.png)
set(ZVX_ICON_ENTRIES "")
foreach(icon ${icons})
  get_filename_component(name ${icon} NAME)
  string(APPEND ZVX_ICON_ENTRIES "    <file alias=\"icon/${name}\">${icon}</file>\n")
endforeach()
set(ZVX_TEMPLATE_J1939 ${template_j1939})
set(ZVX_TEMPLATE_P454 ${template_p454})
set(ZVX_RES_DIR ${res_dir})
configure_file(${res_dir}/zvx_gui.qrc.in ${gen_dir}/zvx_gui.qrc @ONLY)

add_custom_command(OUTPUT ${gen_dir}/qrc_zvx_gui.cpp
  COMMAND Qt5::rcc --name zvx_gui ${gen_dir}/zvx_gui.qrc -o ${gen_dir}/qrc_zvx_gui.cpp
  DEPENDS ${gen_dir}/zvx_gui.qrc ${template_j1939} ${template_p454} ${template_other} ${ZVX_PGN_SETS} ${icons} ${res_dir}/txt/ChangeLog.txt
  COMMENT "Resources zvx_gui" VERBATIM)
add_library(zvx_gui_resources ${ZVX_LIBRARY_TYPE} ${gen_dir}/qrc_zvx_gui.cpp)
set_target_properties(zvx_gui_resources PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(zvx_gui_resources PUBLIC Qt5::Core)
