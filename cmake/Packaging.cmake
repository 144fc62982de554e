# Where `cmake --install` puts the programs and their files (the standard places of
# GNUInstallDirs), and the Debian package that CPack builds from them.

# The desktop entry and icon serve the window; without it there is nothing for them to start.
if(TARGET quarvel)
  install(FILES ${PROJECT_SOURCE_DIR}/data/quarvel.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/quarvel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
# The window's help page, where documentation belongs.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/shell/quarvel.html)
  install(FILES ${PROJECT_SOURCE_DIR}/src/shell/quarvel.html DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvel)
set(CPACK_PACKAGE_VENDOR "QUARVEL developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "OS MasterMap GML to MapInfo MIF/MID converter")
set(CPACK_PACKAGE_DESCRIPTION
    "QUARVEL translates Ordnance Survey OS MasterMap GML files (Topography layer, Address\n\
Layer, ITN road network), plain or gzipped, into MapInfo Interchange Format: one MIF/MID\n\
file pair per layer type, styled by feature code. It has a desktop window (quarvel) and a\n\
command line (quarvel-cli) that converts several files at once.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QUARVEL developers <quarvel-dev@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What the programs link against on Debian 12.
set(QUARVEL_DEB_DEPENDS "libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1, zlib1g (>= 1:1.2.13)")
if(QUARVEL_WITH_ISAL)
  string(APPEND QUARVEL_DEB_DEPENDS ", libisal2")
endif()
if(TARGET quarvel)
  string(APPEND QUARVEL_DEB_DEPENDS ", libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4)")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${QUARVEL_DEB_DEPENDS}")
include(CPack)
