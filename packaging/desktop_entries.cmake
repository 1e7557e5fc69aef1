# Runs at install time: writes the desktop entries with the folder the
# programs were installed to (a per-user prefix or the package's /opt/velkora).
set(program_dir "${CMAKE_INSTALL_PREFIX}")
foreach(entry Velkora Back-Up)
  set(PROGRAM_DIR "${program_dir}")
  configure_file("${VELKORA_PACKAGING_DIR}/${entry}.desktop.in"
                 "$ENV{DESTDIR}${program_dir}/${entry}.desktop" @ONLY)
  message(STATUS "Installing: $ENV{DESTDIR}${program_dir}/${entry}.desktop")
endforeach()
