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
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page is made from --help by help2man, so that it says what the program built
# says. The command line alone builds without it (./run.sh installs no help2man).
find_program(QUARVEL_HELP2MAN help2man)
if(QUARVEL_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  set(QUARVEL_MAN_PAGE ${PROJECT_BINARY_DIR}/quarvel-cli.1)
  add_custom_command(
    OUTPUT ${QUARVEL_MAN_PAGE}
    COMMAND ${QUARVEL_HELP2MAN} --no-info --section=1
            "--name=OS MasterMap GML to MapInfo MIF/MID converter"
            --output=${QUARVEL_MAN_PAGE} $<TARGET_FILE:quarvel-cli>
    DEPENDS quarvel-cli
    COMMENT "Making the manual page quarvel-cli.1 from --help"
    VERBATIM)
  add_custom_target(quarvel-cli-man ALL DEPENDS ${QUARVEL_MAN_PAGE})
  install(FILES ${QUARVEL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
elseif(NOT CMAKE_CROSSCOMPILING)
  message(STATUS "help2man not found: the manual page quarvel-cli(1) is not made")
endif()

# The licences of the libraries linked into the programs, taken from the system that builds
# them (Debian keeps each package's in /usr/share/doc/PACKAGE/copyright) rather than copied
# into the repository, so that they are the texts of the very versions linked. Each entry:
# what is linked, then the package whose copyright file tells its licence.
set(QUARVEL_NOTICES
    "zlib (linked dynamically)|zlib1g"
    "CLI11 (compiled into quarvel-cli)|libcli11-dev"
    "The C++ runtime, libstdc++ and libgcc (GPL with the GCC Runtime Library Exception)|libstdc++6")
if(QUARVEL_WITH_ISAL)
  list(APPEND QUARVEL_NOTICES "ISA-L (linked dynamically)|libisal2")
endif()
if(TARGET quarvel AND NOT WIN32)
  list(APPEND QUARVEL_NOTICES "Qt 6 (linked dynamically, used under the LGPLv3)|libqt6core6")
endif()
set(QUARVEL_NOTICES_FILE ${PROJECT_BINARY_DIR}/third-party-licences.txt)
set(notices "The QUARVEL programs are under the MIT licence (LICENSE). They link the libraries\n\
below, whose licences follow as the building system's packages state them.\n")
set(notices_complete TRUE)
foreach(entry IN LISTS QUARVEL_NOTICES)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 library)
  list(GET entry 1 package)
  set(copyright /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${copyright})
    set(notices_complete FALSE)
    continue()
  endif()
  file(READ ${copyright} text)
  string(APPEND notices "\n======== ${library}: ${package} ========\n\n${text}")
endforeach()
# Elsewhere than on Debian the texts are not where this looks: nothing half is shipped.
if(notices_complete AND NOT CMAKE_CROSSCOMPILING)
  file(WRITE ${QUARVEL_NOTICES_FILE} "${notices}")
  install(FILES ${QUARVEL_NOTICES_FILE} DESTINATION ${CMAKE_INSTALL_DOCDIR})
elseif(NOT CMAKE_CROSSCOMPILING)
  message(STATUS "The linked libraries' licences are not under /usr/share/doc: not installed")
endif()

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
