# SPDX-License-Identifier: MIT
# Folivant's texts in German and French, compiled by lrelease and embedded in the window library
# under :/translations, where the program looks for the user's language at start.
set(FOLIVANT_TS_FILES ${CMAKE_CURRENT_LIST_DIR}/folivant_de.ts
                      ${CMAKE_CURRENT_LIST_DIR}/folivant_fr.ts)
target_sources(folivant_window PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../uilanguage.cpp
                                       ${CMAKE_CURRENT_LIST_DIR}/../uilanguage.h)
if(QT_MAJOR_VERSION EQUAL 6)
  qt_add_translations(folivant_window TS_FILES ${FOLIVANT_TS_FILES} RESOURCE_PREFIX /translations
                      LUPDATE_OPTIONS -no-obsolete -locations none)
else()
  qt5_add_translation(FOLIVANT_QM_FILES ${FOLIVANT_TS_FILES})
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/folivant_translations.qrc)
  set(entries "")
  foreach(qm ${FOLIVANT_QM_FILES})
    get_filename_component(name ${qm} NAME)
    string(APPEND entries "    <file alias=\"${name}\">${qm}</file>\n")
  endforeach()
  file(WRITE ${qrc}
       "<RCC>\n  <qresource prefix=\"/translations\">\n${entries}  </qresource>\n</RCC>\n")
  qt5_add_resources(FOLIVANT_TRANSLATION_SOURCES ${qrc} OPTIONS -name folivant_translations)
  set_source_files_properties(${FOLIVANT_TRANSLATION_SOURCES} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(folivant_window PRIVATE ${FOLIVANT_TRANSLATION_SOURCES})
  target_compile_definitions(folivant_window PRIVATE FOLIVANT_TRANSLATIONS_NEED_INIT)
endif()
