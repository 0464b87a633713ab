# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

# The Debian package: scripts/package configures a build with
# DUNMARROW_DEBIAN_PACKAGE on and runs cpack -G DEB in it, which makes
# dunmarrow_<version>_<arch>.deb and its dunmarrow-dbgsym package.
set(DUNMARROW_MAINTAINER "" CACHE STRING
    "The package's maintainer, as \"Name <address>\" (whoever builds the package)")
set(DUNMARROW_FONT_PACKAGE fonts-paratype CACHE STRING
    "The Debian package that holds DUNMARROW_FONT_SOURCE")

# The font is the font package's own file, linked relatively as Debian
# Policy wants for links inside /usr.
set(package_prefix /usr)
file(RELATIVE_PATH font_link_target ${package_prefix}/${DUNMARROW_INSTALL_DATADIR}
     ${DUNMARROW_FONT_SOURCE})
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/font-link)
file(CREATE_LINK ${font_link_target} ${CMAKE_CURRENT_BINARY_DIR}/font-link/Advert-Regular.ttf
     SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/font-link/Advert-Regular.ttf
        DESTINATION ${DUNMARROW_INSTALL_DATADIR})

# The package's changelog, in Debian's format, made from CHANGELOG.md.
add_custom_command(OUTPUT changelog.gz
    COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            -DPACKAGE=dunmarrow -DMAINTAINER=${DUNMARROW_MAINTAINER} -DOUTPUT=changelog
            -P ${CMAKE_CURRENT_SOURCE_DIR}/debian-changelog.cmake
    COMMAND ${GZIP_EXECUTABLE} -9nf changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_SOURCE_DIR}/debian-changelog.cmake
    VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dunmarrow)
set(CPACK_PACKAGE_VENDOR "The Dunmarrow developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "steer the red box and dodge the falling blue drops")
set(CPACK_PACKAGE_DESCRIPTION [[
Dunmarrow is a small arcade game in an 800 x 600 window. Ten blue drops fall
from the top of the window while you steer a red box left and right along the
ground with the arrow keys. Every drop that reaches the ground scores a point;
every 150 points the level rises and the drops and the box get faster. A drop
that meets the box ends the game.
.
Each run opens with a title card and a READY? SET GO! countdown.]])
set(CPACK_PACKAGING_INSTALL_PREFIX ${package_prefix})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DUNMARROW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${DUNMARROW_FONT_PACKAGE})
# The main package is stripped; the symbols go into dunmarrow-dbgsym.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_STRIP_FILES OFF)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/mend-dbgsym.cmake)
include(CPack)
