# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

# The web: one static folder that scripts/build-web installs, stamps (the
# service worker's build) and packs as dunmarrow-<version>-web.zip, with
# index.html at the zip's root. The page's own code is in src/shell/web/.
# Every file of the page's folder goes as it is: the folder is the list
# (index.html preloads its modules: tests/support/check-page-modules).
file(GLOB web_page_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/shell/web/*)
install(FILES ${web_page_files} DESTINATION .)
# With its extension, so that a server says it is text and a browser shows it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/assets/dunmarrow-192.png DESTINATION . RENAME icon-192.png)
install(FILES ${PROJECT_SOURCE_DIR}/assets/dunmarrow-512.png DESTINATION . RENAME icon-512.png)
# The runtime, which scripts/build-web then gzips in place (unpack.js).
install(FILES $<TARGET_FILE:dunmarrow> $<TARGET_FILE_DIR:dunmarrow>/dunmarrow.wasm DESTINATION .)
# The font cut to the game's characters (the top CMakeLists.txt), gzipped
# by scripts/build-web too, with the whole font's licence.
install(FILES ${DUNMARROW_WEB_FONT} DESTINATION .)
install(FILES ${DUNMARROW_FONT_LICENSE} DESTINATION . RENAME Advert-Regular-LICENSE.txt)
