# What `cmake --install` puts where (GNUInstallDirs): the program in bin/, the assets in
# share/skyshift/ (found from the program at run time), and what a desktop needs to list it:
# the desktop entry, the icons, the AppStream metainfo and the man page. dist/ holds them;
# scripts/gen_icons.py and scripts/gen_manpage.py make the icons and the page.
set(SKY_APP_ID org.skyshift.skyshift)
install(TARGETS skyshift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/skyshift)
install(FILES ${PROJECT_SOURCE_DIR}/dist/${SKY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/${SKY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/dist/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/dist/skyshift.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(NOT SKYSHIFT_FUZZ)
  add_subdirectory(tests/install)
endif()
