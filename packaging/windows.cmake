# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

# Windows: one folder that runs as it is, which scripts/build-windows installs
# (cmake --install --strip) and packs as dunmarrow-<version>-win32.zip. The
# executable, its font under the name it loads, and the Allegro DLLs it
# imports sit side by side; the C and C++ runtimes are linked into the
# executable, and everything else it imports comes with Windows. The zip is
# not CPack's: its archives take their order from the file system and their
# modes and owners from the builder, and the zip must be the same for
# everyone.

# The executable's icon, version and manifest, from the one version in project().
set(DUNMARROW_ICON ${PROJECT_SOURCE_DIR}/assets/dunmarrow.ico)
set(DUNMARROW_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/dunmarrow.exe.manifest)
set(DUNMARROW_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE . , DUNMARROW_VERSION_COMMAS ${DUNMARROW_VERSION_QUAD})
string(SUBSTRING ${DUNMARROW_RELEASE_DATE} 0 4 DUNMARROW_RELEASE_YEAR)
configure_file(dunmarrow.exe.manifest.in ${DUNMARROW_MANIFEST} @ONLY)
configure_file(dunmarrow.rc.in ${CMAKE_CURRENT_BINARY_DIR}/dunmarrow.rc @ONLY)
target_sources(dunmarrow PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/dunmarrow.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/dunmarrow.rc APPEND PROPERTY
             OBJECT_DEPENDS ${DUNMARROW_ICON} ${DUNMARROW_MANIFEST})

install(TARGETS dunmarrow RUNTIME DESTINATION .)
install(FILES ${DUNMARROW_FONT_SOURCE} DESTINATION . RENAME Advert-Regular.ttf)
install(FILES ${DUNMARROW_FONT_LICENSE} DESTINATION . RENAME Advert-Regular-LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# The DLLs live in bin/ of the prefix that pkg-config found Allegro in; they
# stay whole there for debugging. An install with --strip strips the copies
# as it strips the executable.
string(REGEX MATCH "^[0-9]+\\.[0-9]+" allegro_dll_version ${ALLEGRO_CORE_VERSION})
foreach(module allegro allegro_font allegro_ttf allegro_primitives allegro_dialog)
    set(name ${module}-${allegro_dll_version}.dll)
    set(dll ${ALLEGRO_CORE_PREFIX}/bin/${name})
    if(NOT EXISTS ${dll})
        message(FATAL_ERROR "Allegro DLL not found: ${dll}")
    endif()
    install(FILES ${dll} DESTINATION .)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${name}\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
