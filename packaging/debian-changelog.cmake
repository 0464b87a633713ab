# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

# Writes a Debian changelog from CHANGELOG.md: each "## <version> (<date>)"
# section becomes one entry, each "- " item one "  * " line.
#   cmake -DCHANGELOG=CHANGELOG.md -DPACKAGE=name -DMAINTAINER="Name <address>"
#         -DOUTPUT=changelog -P debian-changelog.cmake
if(NOT MAINTAINER)
    message(FATAL_ERROR "the package's changelog needs a maintainer: set DUNMARROW_MAINTAINER")
endif()
file(STRINGS ${CHANGELOG} lines)
set(out "")
set(entry_end "")
foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9][^ ]*) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
        set(version ${CMAKE_MATCH_1})
        execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} 00:00:00"
                        OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
        string(APPEND out "${entry_end}${PACKAGE} (${version}) unstable; urgency=medium\n\n")
        set(entry_end "\n -- ${MAINTAINER}  ${when}\n\n")
    elseif(version AND line MATCHES "^- (.*)$")
        string(APPEND out "  * ${CMAKE_MATCH_1}\n")
    elseif(version AND line MATCHES "^  +(.*)$")
        string(APPEND out "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
if(NOT version)
    message(FATAL_ERROR "${CHANGELOG} has no \"## <version> (<date>)\" section")
endif()
string(APPEND out "${entry_end}")
string(REGEX REPLACE "\n\n$" "\n" out "${out}")
file(WRITE ${OUTPUT} "${out}")
