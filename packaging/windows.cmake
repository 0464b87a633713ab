# Windows: one folder that runs as it is, packed as
# dunmarrow-<version>-win32.zip. The executable, its font under the name it
# loads, and the Allegro DLLs it imports sit side by side; the C and C++
# runtimes are linked into the executable, and everything else it imports
# comes with Windows.
install(TARGETS dunmarrow RUNTIME DESTINATION .)
install(FILES ${DUNMARROW_FONT_SOURCE} DESTINATION . RENAME Advert-Regular.ttf)
install(FILES ${DUNMARROW_FONT_LICENSE} DESTINATION . RENAME Advert-Regular-LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# The DLLs live in bin/ of the prefix that pkg-config found Allegro in.
string(REGEX MATCH "^[0-9]+\\.[0-9]+" allegro_dll_version ${ALLEGRO_CORE_VERSION})
foreach(module allegro allegro_font allegro_ttf allegro_primitives allegro_dialog)
    set(dll ${ALLEGRO_CORE_PREFIX}/bin/${module}-${allegro_dll_version}.dll)
    if(NOT EXISTS ${dll})
        message(FATAL_ERROR "Allegro DLL not found: ${dll}")
    endif()
    install(FILES ${dll} DESTINATION .)
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME dunmarrow-${PROJECT_VERSION}-win32)
set(CPACK_STRIP_FILES ON)
include(CPack)
