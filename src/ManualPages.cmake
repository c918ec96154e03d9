# Manual pages. quarrow-cli's is made from its own --help and --version by help2man, so it
# says what the program says; the desktop program's page, which says more than its short
# --help, is written by hand. The page is English whatever the builder's session: help2man runs
# the program in the C locale, where it speaks English.
find_program(HELP2MAN help2man REQUIRED)

add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/quarrow-cli.1
    COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LC_ALL=C.UTF-8
            ${HELP2MAN} --no-info --section=1 --source=Quarrow
            --include=${PROJECT_SOURCE_DIR}/data/man/quarrow-cli.h2m
            --output=${CMAKE_CURRENT_BINARY_DIR}/quarrow-cli.1 $<TARGET_FILE:quarrow-cli>
    COMMAND ${CMAKE_COMMAND} -DPAGE=${CMAKE_CURRENT_BINARY_DIR}/quarrow-cli.1
            -P ${PROJECT_SOURCE_DIR}/cmake/ManualCommandHeadings.cmake
    DEPENDS quarrow-cli ${PROJECT_SOURCE_DIR}/data/man/quarrow-cli.h2m
            ${PROJECT_SOURCE_DIR}/cmake/ManualCommandHeadings.cmake
    COMMENT "Writing the manual page of quarrow-cli"
    VERBATIM)
set(manual_pages ${CMAKE_CURRENT_BINARY_DIR}/quarrow-cli.1)
if(QUARROW_BUILD_GUI)
    configure_file(${PROJECT_SOURCE_DIR}/data/man/quarrow.1.in
                   ${CMAKE_CURRENT_BINARY_DIR}/quarrow.1 @ONLY)
    list(APPEND manual_pages ${CMAKE_CURRENT_BINARY_DIR}/quarrow.1)
endif()

# Installed compressed, as Debian installs manual pages (gzip -9n: no name or time inside, so
# the same page gives the same file).
set(compressed_pages)
foreach(page ${manual_pages})
    add_custom_command(OUTPUT ${page}.gz
                       COMMAND gzip -9nkf ${page}
                       DEPENDS ${page}
                       VERBATIM)
    list(APPEND compressed_pages ${page}.gz)
endforeach()
add_custom_target(quarrow-manuals ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
