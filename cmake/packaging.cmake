# The installed layout and the Debian package (CPack):
#   /usr/bin/sonavi, /usr/bin/sonavi-sim
#   /usr/share/sonavi/           the data, as the program folder holds it
#                                (Sonavi.ini is the template each user's copy
#                                is made from; no portable marker)
#   /usr/share/applications/, /usr/share/metainfo/, /usr/share/icons/hicolor/
#   /usr/share/man/man1/, /usr/share/doc/sonavi/
# cmake --build build/release --target package writes
# build/release/sonavi_<version>_<arch>.deb.
#
# The program finds its data as ../share/sonavi/ from its own folder
# (base/program_folder.h), so bin and share must stay side by side.

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(SONAVI_APP_ID org.sonavi.sonavi)
set(SONAVI_RELEASE_DATE 2027-01-03 CACHE STRING "Date of this version's release, for the metainfo")
set(SONAVI_SCREENSHOT_URL "https://sonavi.invalid/screenshots/sonavi-instrument.png"
    CACHE STRING "Where the metainfo's screenshot is published (the file is data/desktop/screenshots/)")
set(SONAVI_PACKAGE_MAINTAINER "The Sonavi developers <sonavi@lists.invalid>"
    CACHE STRING "The Debian package's maintainer")
set(SONAVI_SCREENSHOT_WIDTH 1920)
set(SONAVI_SCREENSHOT_HEIGHT 1080)

set(sonavi_data_dir ${CMAKE_INSTALL_DATADIR}/sonavi)
set(sonavi_desktop_dir ${CMAKE_SOURCE_DIR}/data/desktop)
set(sonavi_package_files ${CMAKE_BINARY_DIR}/package-files)

# The programs.
install(TARGETS sonavi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET sonavi-sim)
  install(TARGETS sonavi-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The data, as stage-program.sh lays out the program folder: the generated
# pictures, icons and sounds, then the hand-written pages over the generated
# course files.
install(FILES ${CMAKE_SOURCE_DIR}/data/Sonavi.ini DESTINATION ${sonavi_data_dir})
install(DIRECTORY ${SONAVI_ASSETS_DIR}/Images ${SONAVI_ASSETS_DIR}/icons ${SONAVI_ASSETS_DIR}/Html
        DESTINATION ${sonavi_data_dir})
install(FILES ${SONAVI_ASSETS_DIR}/click.wav DESTINATION ${sonavi_data_dir})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/Html DESTINATION ${sonavi_data_dir})

# The desktop: entry, icons, metainfo with its screenshot.
install(FILES ${sonavi_desktop_dir}/${SONAVI_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${SONAVI_ASSETS_DIR}/desktop/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
configure_file(${sonavi_desktop_dir}/${SONAVI_APP_ID}.metainfo.xml.in
               ${sonavi_package_files}/${SONAVI_APP_ID}.metainfo.xml @ONLY)
install(FILES ${sonavi_package_files}/${SONAVI_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the package's documents, compressed as Debian wants them
# (gzip -9n: no name, no time, the same bytes on every build).
find_program(SONAVI_GZIP gzip REQUIRED)
set(sonavi_compressed)
foreach(page sonavi.1 sonavi-sim.1)
  configure_file(${CMAKE_SOURCE_DIR}/data/man/${page} ${sonavi_package_files}/${page} @ONLY)
  list(APPEND sonavi_compressed ${sonavi_package_files}/${page})
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog ${sonavi_package_files}/changelog COPYONLY)
list(APPEND sonavi_compressed ${sonavi_package_files}/changelog)
set(sonavi_compressed_outputs)
foreach(file IN LISTS sonavi_compressed)
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND ${SONAVI_GZIP} -9nc ${file} > ${file}.gz
                     DEPENDS ${file}
                     COMMENT "Compressing ${file}")
  list(APPEND sonavi_compressed_outputs ${file}.gz)
endforeach()
add_custom_target(sonavi_package_files ALL DEPENDS ${sonavi_compressed_outputs})
install(FILES ${sonavi_package_files}/sonavi.1.gz ${sonavi_package_files}/sonavi-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${sonavi_package_files}/changelog.gz ${CMAKE_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sonavi)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sonavi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT ${SONAVI_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SONAVI_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries come from dpkg-shlibdeps on the installed programs. What they
# load at run time is named here: Qt's X11 and Wayland platform plugins, and
# the fonts the windows ask for ("Arial", "Times", "Courier" are found as
# Liberation's metric twins).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-qpa-plugins")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "training simulator of transcranial Doppler ultrasound")
# The extended description; CPack puts the summary before it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Sonavi runs a real-time model of the heart, the neck arteries, the
vertebrobasilar system and the Circle of Willis, with baroreflex, cerebral
autoregulation, CO2 reactivity and intracranial pressure, and a simulated
pulsed-wave Doppler instrument: its scrolling spectrum with the velocity
envelope and beat indices, and the Doppler sound.

Students and clinicians place the probe on the acoustic windows of the
head, set pathologies on an anatomy display of the Circle of Willis and
read a textbook whose links set the simulated patient and instrument.
sonavi-sim runs the same simulation without a screen.")
include(CPack)
