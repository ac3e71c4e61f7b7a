# What `cmake --install` puts in place; debian/ packages exactly this.
include(GNUInstallDirs)

install(TARGETS vornis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Manual pages go compressed, as Debian keeps them; man reads them either way.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/vornis.1.gz
                   COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/vornis.1 > ${CMAKE_BINARY_DIR}/vornis.1.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/vornis.1 VERBATIM)
add_custom_target(vornis-manual ALL DEPENDS ${CMAKE_BINARY_DIR}/vornis.1.gz)
# Whatever builds the program (make run builds it alone) builds what is installed beside it,
# so that `cmake --install` works after any build.
add_dependencies(vornis vornis-manual vornis-completion)
install(FILES ${CMAKE_BINARY_DIR}/vornis.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/vornis.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME vornis)
