# Windows: one folder that runs as it is, packed as
# dunmarrow-<version>-win32.zip. The executable, its font under the name it
# loads, and the Allegro DLLs it imports sit side by side; the C and C++
# runtimes are linked into the executable, and everything else it imports
# comes with Windows.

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

# The DLLs live in bin/ of the prefix that pkg-config found Allegro in. The
# zip gets stripped copies; the prefix keeps them whole for debugging.
string(REGEX MATCH "^[0-9]+\\.[0-9]+" allegro_dll_version ${ALLEGRO_CORE_VERSION})
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/stripped)
set(stripped_dlls "")
foreach(module allegro allegro_font allegro_ttf allegro_primitives allegro_dialog)
    set(name ${module}-${allegro_dll_version}.dll)
    set(dll ${ALLEGRO_CORE_PREFIX}/bin/${name})
    if(NOT EXISTS ${dll})
        message(FATAL_ERROR "Allegro DLL not found: ${dll}")
    endif()
    set(stripped ${CMAKE_CURRENT_BINARY_DIR}/stripped/${name})
    add_custom_command(OUTPUT ${stripped}
        COMMAND ${CMAKE_STRIP} --strip-all -o ${stripped} ${dll}
        DEPENDS ${dll} VERBATIM)
    list(APPEND stripped_dlls ${stripped})
    install(FILES ${stripped} DESTINATION .)
endforeach()
add_custom_target(stripped_dlls ALL DEPENDS ${stripped_dlls})

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME dunmarrow-${PROJECT_VERSION}-win32)
set(CPACK_STRIP_FILES ON) # the executable; build-windows/game keeps it whole
include(CPack)
