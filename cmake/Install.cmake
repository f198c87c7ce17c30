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

# `cpack -G DEB` in a build folder: a .deb whose dependencies dpkg-shlibdeps reads from the
# program's libraries, plus the font the window draws its text with.
set(CPACK_PACKAGE_NAME skyshift)
set(CPACK_PACKAGE_VENDOR "the skyshift developers")
set(CPACK_PACKAGE_CONTACT "the skyshift developers <skyshift@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "car that drives and flies through ten missions in one city")
set(CPACK_PACKAGE_DESCRIPTION "skyshift is a single-player 3D action game: a car that transforms between a road
form and a flying form, ten missions in one city, coins for every kill, a garage
of vehicles to buy and repaint, and a daily spin wheel.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)

if(BUILD_TESTING AND NOT SKYSHIFT_FUZZ)
  add_subdirectory(tests/install)
endif()
