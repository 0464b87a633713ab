# The web: one static folder that scripts/build-web installs and packs as
# dunmarrow-<version>-web.zip, with index.html at its root.
install(FILES web/index.html ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
install(FILES $<TARGET_FILE:dunmarrow> $<TARGET_FILE_DIR:dunmarrow>/dunmarrow.wasm DESTINATION .)
# The font cut to the game's characters (the top CMakeLists.txt), with the
# whole font's licence.
install(FILES ${DUNMARROW_WEB_FONT} DESTINATION .)
install(FILES ${DUNMARROW_FONT_LICENSE} DESTINATION . RENAME Advert-Regular-LICENSE.txt)
