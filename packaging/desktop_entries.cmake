# Runs at install time (cmake --install, an installation of one user's own):
# writes the desktop entries with the folder the programs were installed to
# and the square icon installed beside them.
set(program_dir "${CMAKE_INSTALL_PREFIX}")
foreach(entry Velkora Back-Up)
  set(PROGRAM_DIR "${program_dir}")
  set(ICON "${program_dir}/velkora.png")
  configure_file("${VELKORA_PACKAGING_DIR}/${entry}.desktop.in"
                 "$ENV{DESTDIR}${program_dir}/${entry}.desktop" @ONLY)
  message(STATUS "Installing: $ENV{DESTDIR}${program_dir}/${entry}.desktop")
endforeach()
