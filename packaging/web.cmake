# The web: one static folder that scripts/build-web installs and packs as
# dunmarrow-<version>-web.zip, with index.html at its root.
install(FILES web/index.html ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
install(FILES $<TARGET_FILE:dunmarrow> $<TARGET_FILE_DIR:dunmarrow>/dunmarrow.wasm DESTINATION .)
install(FILES ${DUNMARROW_FONT_SOURCE} DESTINATION . RENAME Advert-Regular.ttf)
install(FILES ${DUNMARROW_FONT_LICENSE} DESTINATION . RENAME Advert-Regular-LICENSE.txt)
