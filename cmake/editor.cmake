# The editor, REV Arozezor (Qt 6 Widgets), over the vov library.
#
# Its sources live in core/ (document model, facade, processors), task/
# (worker tasks), helpers/image/ (widget-free image helpers) and ui/
# (windows, view, menus), one class per file pair, each layer in folders by
# subject (the README's Layout names them). The layers run one way,
# ui/ -> task/ -> core/ -> vov: core/, task/ and helpers/image/ are the
# static library `arozezor_core`, which links QtCore and QtGui but not
# QtWidgets and does not see ui/, so an include of a ui/ header or of a
# widget from below fails to compile. ui/ is the static library `arozezor`
# over it, which the program and the editor's tests link; Qt never enters
# the vov library.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets Network Xml)
# The image view draws with fixed-function OpenGL 1.x and names GL errors
# through GLU.
find_package(OpenGL REQUIRED COMPONENTS OpenGL)

file(GLOB_RECURSE VOV_EDITOR_CORE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/core/*.cpp
  ${PROJECT_SOURCE_DIR}/helpers/image/*.cpp
  ${PROJECT_SOURCE_DIR}/task/*.cpp)
file(GLOB_RECURSE VOV_EDITOR_CORE_HEADERS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/core/*.h
  ${PROJECT_SOURCE_DIR}/helpers/image/*.h
  ${PROJECT_SOURCE_DIR}/task/*.h)
file(GLOB_RECURSE VOV_EDITOR_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/*.cpp)
# ui/resources/ holds the licence's own small program.
list(FILTER VOV_EDITOR_SOURCES EXCLUDE REGEX "/ui/resources/")
list(FILTER VOV_EDITOR_SOURCES EXCLUDE REGEX "/ui/main\\.cpp$")
file(GLOB_RECURSE VOV_EDITOR_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/*.h)
# Dialog forms, compiled by uic into ui_<form>.h where a dialog includes it
# (uic finds a form beside the file that includes its header).
# The output settings dialogs take their controls' signals by slot name. An
# operation dialog set up on the dialog itself connects its form's controls
# itself: uic's connections by name would give a slot a second link besides
# the one the dialog cuts for quiet updates, and bind the base's OK and
# Cancel slots a second time.
file(GLOB_RECURSE VOV_EDITOR_FORMS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/*.ui)
set_source_files_properties(${PROJECT_SOURCE_DIR}/ui/operations/detail/noise_elimination.ui
  PROPERTIES AUTOUIC_OPTIONS "--no-autoconnection")
file(GLOB VOV_EDITOR_RESOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/resources/*.qrc)

if(NOT VOV_EDITOR_SOURCES)
  return()
endif()

# core/, task/ and helpers/ see only themselves: their include folder holds
# links to those folders and no ui/. A widget header reached through Qt's own
# include root (<QtWidgets/...>) meets the stand-in for QtWidgets' global
# header first, which stops the compile.
set(VOV_EDITOR_CORE_INCLUDE ${CMAKE_CURRENT_BINARY_DIR}/arozezor_core_include)
file(MAKE_DIRECTORY ${VOV_EDITOR_CORE_INCLUDE}/QtWidgets)
foreach(layer core helpers task)
  if(NOT EXISTS ${VOV_EDITOR_CORE_INCLUDE}/${layer})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${VOV_EDITOR_CORE_INCLUDE}/${layer} SYMBOLIC)
  endif()
endforeach()
file(CONFIGURE OUTPUT ${VOV_EDITOR_CORE_INCLUDE}/QtWidgets/qtwidgetsglobal.h CONTENT
  "#error \"core/, task/ and helpers/ sit below the widgets: QtWidgets belongs to ui/\"\n")

add_library(arozezor_core STATIC ${VOV_EDITOR_CORE_SOURCES} ${VOV_EDITOR_CORE_HEADERS})
set_target_properties(arozezor_core PROPERTIES AUTOMOC ON)
target_include_directories(arozezor_core BEFORE PRIVATE ${VOV_EDITOR_CORE_INCLUDE})
target_include_directories(arozezor_core INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(arozezor_core PUBLIC vov Qt6::Core Qt6::Gui Qt6::Xml)
target_precompile_headers(arozezor_core PRIVATE ${VOV_EDITOR_PCH_CORE})
vov_editor_build(arozezor_core)

# A quoted include that climbs out of core/ ("../ui/x.h", or
# "../../ui/x.h" from helpers/image/ or a sub-folder) is found beside the
# including file, past the include folder above: the layers' check stops the
# build on such a line before arozezor_core compiles.
set(VOV_EDITOR_LAYERS_STAMP ${CMAKE_CURRENT_BINARY_DIR}/arozezor_core_layers.stamp)
add_custom_command(OUTPUT ${VOV_EDITOR_LAYERS_STAMP}
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${VOV_EDITOR_LAYERS_STAMP}
          -P ${PROJECT_SOURCE_DIR}/cmake/editor_layers.cmake
  DEPENDS ${VOV_EDITOR_CORE_SOURCES} ${VOV_EDITOR_CORE_HEADERS} ${PROJECT_SOURCE_DIR}/cmake/editor_layers.cmake
  COMMENT "Checking that core/, task/ and helpers/ include nothing of ui/"
  VERBATIM)
add_custom_target(arozezor_core_layers DEPENDS ${VOV_EDITOR_LAYERS_STAMP})
add_dependencies(arozezor_core arozezor_core_layers)

# The Russian translation: ui/resources/translations/ru_RU.ts compiled by
# Qt's lrelease into ru_RU.qm and built into the program's resources as
# ":/translations/translations/ru_RU.qm" (see ui/application/translator_path.h).
find_program(VOV_LRELEASE lrelease HINTS /usr/lib/qt6/bin ${QT6_INSTALL_PREFIX}/bin NO_CACHE REQUIRED)
set(VOV_EDITOR_TS ${PROJECT_SOURCE_DIR}/ui/resources/translations/ru_RU.ts)
set(VOV_EDITOR_QM_DIR ${CMAKE_CURRENT_BINARY_DIR}/translations)
set(VOV_EDITOR_QM ${VOV_EDITOR_QM_DIR}/ru_RU.qm)
file(WRITE ${VOV_EDITOR_QM_DIR}/translations.qrc.in
  "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/translations/translations\">\n"
  "    <file>ru_RU.qm</file>\n  </qresource>\n</RCC>\n")
configure_file(${VOV_EDITOR_QM_DIR}/translations.qrc.in ${VOV_EDITOR_QM_DIR}/translations.qrc COPYONLY)
add_custom_command(OUTPUT ${VOV_EDITOR_QM}
  COMMAND ${VOV_LRELEASE} -silent ${VOV_EDITOR_TS} -qm ${VOV_EDITOR_QM}
  DEPENDS ${VOV_EDITOR_TS}
  COMMENT "Compiling the Russian translation"
  VERBATIM)
add_custom_command(OUTPUT ${VOV_EDITOR_QM_DIR}/qrc_translations.cpp
  COMMAND Qt6::rcc --name translations --output ${VOV_EDITOR_QM_DIR}/qrc_translations.cpp
          ${VOV_EDITOR_QM_DIR}/translations.qrc
  DEPENDS ${VOV_EDITOR_QM} ${VOV_EDITOR_QM_DIR}/translations.qrc
  WORKING_DIRECTORY ${VOV_EDITOR_QM_DIR}
  VERBATIM)
set_source_files_properties(${VOV_EDITOR_QM_DIR}/qrc_translations.cpp PROPERTIES
  SKIP_AUTOMOC ON SKIP_AUTOUIC ON SKIP_AUTORCC ON)
# Every text of the sources that Qt's lupdate finds has a finished
# translation there: the test build checks it (ctest editor.translation_complete),
# and `cmake --build <build> --target update_translation` adds the sources'
# new texts to ru_RU.ts, unfinished, and drops those no source has any more
# (tests/editor/translation_check.cpp).
find_program(VOV_LUPDATE lupdate HINTS /usr/lib/qt6/bin ${QT6_INSTALL_PREFIX}/bin NO_CACHE REQUIRED)
add_executable(arozezor_translation_check EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/editor/translation_check.cpp)
target_link_libraries(arozezor_translation_check PRIVATE Qt6::Core)
add_custom_target(update_translation
  COMMAND arozezor_translation_check --update ${VOV_LUPDATE} ${PROJECT_SOURCE_DIR} ${VOV_EDITOR_TS}
  VERBATIM)
if(VOV_BUILD_TESTS)
  set_target_properties(arozezor_translation_check PROPERTIES EXCLUDE_FROM_ALL OFF)
  add_test(NAME editor.translation_complete
    COMMAND arozezor_translation_check ${VOV_LUPDATE} ${PROJECT_SOURCE_DIR} ${VOV_EDITOR_TS})
endif()

add_library(arozezor STATIC ${VOV_EDITOR_SOURCES} ${VOV_EDITOR_HEADERS} ${VOV_EDITOR_FORMS}
  ${VOV_EDITOR_RESOURCES} ${VOV_EDITOR_QM_DIR}/qrc_translations.cpp)
set_target_properties(arozezor PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
target_include_directories(arozezor PUBLIC ${PROJECT_SOURCE_DIR})
# The forms' headers that uic makes from the forms ("ui_<form>.h"), which the
# dialogs' headers include.
target_include_directories(arozezor PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/arozezor_autogen/include)
target_link_libraries(arozezor PUBLIC arozezor_core vov
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::OpenGL Qt6::OpenGLWidgets Qt6::Network Qt6::Xml
  OpenGL::GL OpenGL::GLU)
target_precompile_headers(arozezor PRIVATE ${VOV_EDITOR_PCH_CORE} ${VOV_EDITOR_PCH_UI})
vov_editor_build(arozezor)

# The display's ICC profile as the X11 colour manager publishes it on the
# root window (read only when the editor runs on xcb).
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(XCB IMPORTED_TARGET xcb)
endif()
if(XCB_FOUND)
  foreach(target arozezor_core arozezor)
    target_link_libraries(${target} PRIVATE PkgConfig::XCB)
    target_compile_definitions(${target} PRIVATE VOV_EDITOR_HAS_XCB)
  endforeach()
endif()

# The themes' style sheets are read at run time from the program's own
# folder: vov_editor_style_sheets(<target>) copies them beside the target's
# file after each build.
set(VOV_EDITOR_STYLE_SHEETS
  ${PROJECT_SOURCE_DIR}/ui/resources/styles/DarkGrey.qss
  ${PROJECT_SOURCE_DIR}/ui/resources/styles/LightGrey.qss)
function(vov_editor_style_sheets target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VOV_EDITOR_STYLE_SHEETS} $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()

# The licence agreement "license_en.pdf", which the about box opens from the
# program's folder: written at build time from the text
# ui/resources/license/license_en.txt (Qt's PDF writer, offscreen);
# vov_editor_license(<target>) puts it beside the target's file.
add_executable(arozezor_license_pdf ${PROJECT_SOURCE_DIR}/ui/resources/license/make_license_pdf.cpp)
target_link_libraries(arozezor_license_pdf PRIVATE Qt6::Gui)
set(VOV_EDITOR_LICENSE_TEXT ${PROJECT_SOURCE_DIR}/ui/resources/license/license_en.txt)
set(VOV_EDITOR_LICENSE_PDF ${CMAKE_CURRENT_BINARY_DIR}/license/license_en.pdf)
add_custom_command(OUTPUT ${VOV_EDITOR_LICENSE_PDF}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/license
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:arozezor_license_pdf> ${VOV_EDITOR_LICENSE_TEXT} ${VOV_EDITOR_LICENSE_PDF}
  DEPENDS arozezor_license_pdf ${VOV_EDITOR_LICENSE_TEXT}
  COMMENT "Writing the licence agreement's PDF"
  VERBATIM)
add_custom_target(arozezor_license DEPENDS ${VOV_EDITOR_LICENSE_PDF})
function(vov_editor_license target)
  add_dependencies(${target} arozezor_license)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VOV_EDITOR_LICENSE_PDF} $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()

# The program. Its file is named "REV Arozezor"; the CMake target cannot
# carry a space in its name, so it is arozezor_editor with that output name
# (`ninja "REV Arozezor"` builds it by its file name).
if(EXISTS ${PROJECT_SOURCE_DIR}/ui/main.cpp)
  add_executable(arozezor_editor ${PROJECT_SOURCE_DIR}/ui/main.cpp)
  set_target_properties(arozezor_editor PROPERTIES OUTPUT_NAME "REV Arozezor" AUTOMOC ON)
  target_link_libraries(arozezor_editor PRIVATE arozezor)
  vov_editor_style_sheets(arozezor_editor)
  vov_editor_license(arozezor_editor)

  # `cmake --install`: the program with its style sheets, its licence and the
  # programs the library's drivers start beside it, a desktop entry whose
  # "Open with" passes the files as arguments, and the application icon.
  include(GNUInstallDirs)
  get_property(VOV_DRIVER_PROGRAMS GLOBAL PROPERTY VOV_DRIVER_PROGRAMS)
  install(TARGETS arozezor_editor ${VOV_DRIVER_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${VOV_EDITOR_STYLE_SHEETS} ${VOV_EDITOR_LICENSE_PDF} DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/ui/resources/arozezor.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/ui/resources/art/editor.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME arozezor.svg)
  install(FILES ${PROJECT_SOURCE_DIR}/ui/resources/art/editor.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME arozezor.png)
endif()
