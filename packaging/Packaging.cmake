# Installation: the programs (each app installs itself), the default picture
# and the desktop entries, all in one program folder. The data folder DADOS
# and the private folder PRIV are created beside them by the programs (a
# per-user installation) or by the package (a system one, group "velkora").
set(VELKORA_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}")
install(FILES "${VELKORA_PACKAGING_DIR}/LOGO.PNG" DESTINATION .)
install(CODE "set(VELKORA_PACKAGING_DIR \"${VELKORA_PACKAGING_DIR}\")")
install(SCRIPT "${VELKORA_PACKAGING_DIR}/desktop_entries.cmake")

# Debian package: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkora)
set(CPACK_PACKAGE_VENDOR Velkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Ponto de venda para restaurantes e pizzarias (Velkora, Back-Up, Atualizar)")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/velkora)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velkora <suporte@velkora.com.br>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The run-time libraries the programs link (ldd of the programs, dpkg -S),
# and the font the reports' PDFs embed; keep in step with what they use.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6sql6 (>= 6.4), libqt6sql6-sqlite, libqt6printsupport6 (>= 6.4), libqt6charts6 (>= 6.4), qt6-qpa-plugins, libcups2, libsodium23, libqrencode4, zlib1g, libdeflate0, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, acl")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${VELKORA_PACKAGING_DIR}/postinst;${VELKORA_PACKAGING_DIR}/prerm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
