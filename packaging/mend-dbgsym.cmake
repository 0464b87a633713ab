# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS).
# CPack's debug-symbol package lists its file in md5sums under the absolute
# path of cpack's staging folder, so the package names a file that does not
# exist and differs with the build folder; and it has no copyright file or
# changelog. This rebuilds it as Debian's own dbgsym packages are: md5sums
# relative to the root, and usr/share/doc/<name>-dbgsym a link to the
# documentation of the package it depends on.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.ddeb$")
        continue()
    endif()
    set(tree ${package}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)

    file(STRINGS ${tree}/DEBIAN/control name REGEX "^Package: ")
    string(REGEX REPLACE "^Package: (.*)-dbgsym$" "\\1" main_package "${name}")

    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
    list(SORT files)
    set(sums "")
    foreach(path IN LISTS files)
        file(MD5 ${tree}/${path} sum)
        string(APPEND sums "${sum}  ${path}\n")
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${sums}")

    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CHMOD ${tree}/usr/share ${tree}/usr/share/doc DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    # Debug files are data to the debugger, not programs, as dh_strip leaves them.
    list(TRANSFORM files PREPEND ${tree}/ OUTPUT_VARIABLE paths)
    file(CHMOD ${tree}/DEBIAN/md5sums ${paths} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(CREATE_LINK ${main_package} ${tree}/usr/share/doc/${main_package}-dbgsym SYMBOLIC)

    # The same times as the rest of the package, when the build fixes them.
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        execute_process(COMMAND find ${tree} -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build ${tree} ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
