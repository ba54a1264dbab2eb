# How the program is installed on a Linux desktop, and its Debian package:
#   bin/quorvelle-print                            the program
#   lib/quorvelle-print/page-extensions/           its pages' web-process extension
#   share/applications/<application id>.desktop    the app menu entry
#   share/icons/hicolor/<size>/apps/<application id>.png|svg
#   share/metainfo/<application id>.metainfo.xml   the software centre's description
# `cmake --install build --prefix P` installs it anywhere; scripts/package builds
# the .deb, whose dependencies are worked out from the binaries.

set(QUORVELLE_RELEASE_DATE 2026-12-16)  # the day PROJECT_VERSION was released

install(TARGETS quorvelle-print RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorvelle-page-extension LIBRARY DESTINATION ${QUORVELLE_INSTALL_PAGE_EXTENSIONS_DIR})

set(desktop_entry ${PROJECT_BINARY_DIR}/generated/packaging/${QUORVELLE_APPLICATION_ID}.desktop)
set(metainfo ${PROJECT_BINARY_DIR}/generated/packaging/${QUORVELLE_APPLICATION_ID}.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/desktop-entry.desktop.in ${desktop_entry} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon in every size the assets hold, and the scalable one.
file(GLOB icon_pngs ${PROJECT_SOURCE_DIR}/ui/assets/icon-*.png)
foreach(icon IN LISTS icon_pngs)
  string(REGEX REPLACE ".*/icon-([0-9]+)\\.png$" "\\1" size ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QUORVELLE_APPLICATION_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/ui/assets/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QUORVELLE_APPLICATION_ID}.svg)

# The Debian package. It installs only files, so removing it leaves nothing but
# what the user's own runs made (settings, login-start entry, page storage).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvelle-print)
set(CPACK_PACKAGE_VENDOR Quorvelle)
set(CPACK_PACKAGE_CONTACT "Quorvelle <print@quorvelle.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "captura de tela com anotações, da bandeja")
set(CPACK_PACKAGE_DESCRIPTION
  "${QUORVELLE_PRODUCT_NAME} fica na bandeja e espera um atalho de teclado (Print Screen, por
padrão). O atalho congela todos os monitores e cobre cada um com uma camada onde
se seleciona uma região, anota, desfaz e refaz, e então se copia o resultado para a
área de transferência ou se salva como PNG.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A Wayland session's screenshots come through the desktop portal.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-desktop-portal)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
