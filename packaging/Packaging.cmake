# Installation.
#
# cmake --install (an installation of one user's own): the programs, the
# company picture LOGO.PNG, the square icon velkora.png and two desktop
# entries, all in one program folder; the programs create DADOS and PRIV
# beside them.
#
# The Debian package (cpack -G DEB in the build folder) adds the component
# "system", which a plain cmake --install leaves out: the programs live in
# /usr/lib/velkora, whose DADOS and PRIV are links to /var/lib/velkora
# (prepared by the package's postinst for the group "velkora"); velkora and
# velkora-bck on the PATH; desktop entries and the icon where the desktop
# finds them; the nightly backup (systemd timer and cron file, both off);
# the settings in /etc/velkora; copyright, changelog and a manual page.
set(VELKORA_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(VELKORA_PACKAGE_PREFIX /usr/lib/velkora)
set(staging "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${staging}")

install(FILES "${VELKORA_PACKAGING_DIR}/velkora.png" DESTINATION . COMPONENT user)
install(CODE "set(VELKORA_PACKAGING_DIR \"${VELKORA_PACKAGING_DIR}\")" COMPONENT user)
install(SCRIPT "${VELKORA_PACKAGING_DIR}/desktop_entries.cmake" COMPONENT user)

# The package's desktop entries: the icon by its theme name.
set(PROGRAM_DIR "${VELKORA_PACKAGE_PREFIX}")
set(ICON velkora)
configure_file("${VELKORA_PACKAGING_DIR}/Velkora.desktop.in" "${staging}/velkora.desktop" @ONLY)
configure_file("${VELKORA_PACKAGING_DIR}/Back-Up.desktop.in" "${staging}/velkora-backup.desktop"
               @ONLY)
configure_file("${VELKORA_PACKAGING_DIR}/changelog.in" "${staging}/changelog" @ONLY)
# Compressed without names or dates, so the package is the same every build.
foreach(text changelog velkora.1 velkora-bck.1)
  if(EXISTS "${staging}/${text}")
    set(source "${staging}/${text}")
  else()
    set(source "${VELKORA_PACKAGING_DIR}/${text}")
  endif()
  execute_process(COMMAND gzip -9 -n -c "${source}" OUTPUT_FILE "${staging}/${text}.gz")
endforeach()
file(CREATE_LINK /var/lib/velkora/DADOS "${staging}/DADOS" SYMBOLIC)
file(CREATE_LINK /var/lib/velkora/PRIV "${staging}/PRIV" SYMBOLIC)
file(CREATE_LINK ../lib/velkora/Velkora "${staging}/velkora" SYMBOLIC)
file(CREATE_LINK ../lib/velkora/velkora-bck "${staging}/velkora-bck" SYMBOLIC)

set(system COMPONENT system EXCLUDE_FROM_ALL)
install(FILES "${staging}/DADOS" "${staging}/PRIV" DESTINATION ${VELKORA_PACKAGE_PREFIX} ${system})
install(PROGRAMS "${VELKORA_PACKAGING_DIR}/system/backup-noturno"
        DESTINATION ${VELKORA_PACKAGE_PREFIX} ${system})
install(FILES "${staging}/velkora" "${staging}/velkora-bck" DESTINATION /usr/bin ${system})
install(FILES "${staging}/velkora.desktop" "${staging}/velkora-backup.desktop"
        DESTINATION /usr/share/applications ${system})
install(FILES "${VELKORA_PACKAGING_DIR}/velkora.png"
        DESTINATION /usr/share/icons/hicolor/256x256/apps ${system})
install(FILES "${VELKORA_PACKAGING_DIR}/copyright" "${staging}/changelog.gz"
        DESTINATION /usr/share/doc/velkora ${system})
install(FILES "${staging}/velkora.1.gz" "${staging}/velkora-bck.1.gz"
        DESTINATION /usr/share/man/man1 ${system})
install(FILES "${VELKORA_PACKAGING_DIR}/system/velkora-backup.service"
              "${VELKORA_PACKAGING_DIR}/system/velkora-backup.timer"
        DESTINATION /lib/systemd/system ${system})
install(FILES "${VELKORA_PACKAGING_DIR}/system/aliases.ini"
              "${VELKORA_PACKAGING_DIR}/system/backup.conf"
        DESTINATION /etc/velkora ${system})
install(FILES "${VELKORA_PACKAGING_DIR}/system/velkora-backup.cron"
        DESTINATION /etc/cron.d RENAME velkora-backup ${system})

# Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkora)
set(CPACK_PACKAGE_VENDOR Velkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velkora <suporte@velkora.com.br>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${VELKORA_PACKAGE_PREFIX})
set(CPACK_INSTALL_PREFIX ${VELKORA_PACKAGE_PREFIX})
# Absolute destinations (/usr/share, /etc) go into the package, not onto
# the machine that builds it.
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified system)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME velkora)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velkora <suporte@velkora.com.br>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.velkora.com.br")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ponto de venda para restaurantes e pizzarias")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velkora atende mesas e balcão (comandas), entregas por telefone e pizzas
de vários sabores, imprime cupons e pedidos de cozinha em impressoras
térmicas e guarda cadastros, caixa diário e relatórios.

O pacote traz também o Back-Up (cópias de segurança e restauração), o
velkora-bck (o mesmo sem janela, com cópia noturna opcional) e o Atualizar.
Os dados ficam em /var/lib/velkora, compartilhados pelos usuários do grupo
velkora.")
# The libraries the programs link are found by dpkg-shlibdeps; what they
# load at run time (the platform and SQLite plug-ins, the font of the PDFs)
# and what the scripts call are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, qt6-qpa-plugins, libqt6sql6-sqlite, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql")
# Stripped programs; their debug symbols go into velkora-dbgsym (the
# generator splits them out and strips the programs itself).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${VELKORA_PACKAGING_DIR}/postinst;${VELKORA_PACKAGING_DIR}/prerm;${VELKORA_PACKAGING_DIR}/postrm;${VELKORA_PACKAGING_DIR}/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
