# What `cmake --install` puts in place, and the Debian package `make package` builds of it.
include(GNUInstallDirs)

install(TARGETS vornis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Manual pages go compressed, as Debian keeps them; man reads them either way.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/vornis.1.gz
                   COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/vornis.1 > ${CMAKE_BINARY_DIR}/vornis.1.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/vornis.1 VERBATIM)
add_custom_target(vornis-manual ALL DEPENDS ${CMAKE_BINARY_DIR}/vornis.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/vornis.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vornis.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vornis)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browse, inspect and convert Super NES cartridge images")
set(CPACK_PACKAGE_DESCRIPTION
    "A small full-screen terminal program for cartridge images kept for cartridge copiers: it\n"
    "lists a directory, shows the copier layout and cartridge header of any image, and\n"
    "converts between the Super Magicom, Multi Game Doctor and Binary Image layouts. Its\n"
    "commands info and convert do the same from scripts.")
set(CPACK_PACKAGE_CONTACT "Vornis maintainers <maintainers@users.noreply.c-seed-2d12d1b6.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "man-db")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
include(CPack)
