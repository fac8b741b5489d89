# Run by `cmake --install` (and so by the Debian package's build): writes the desktop entry by which MATE's and
# Xfce's screen savers list Vellomar, in share/applications/screensavers. They run a hack only from their own folder
# or XScreenSaver's, named by its full path, which is known only now: `cmake --install --prefix` chooses the prefix
# after the build is configured. Set before it: vellomar_entry_template, vellomar_hack_dir and vellomar_data_dir
# (the last two as GNUInstallDirs has them, relative to the prefix or absolute).
foreach(dir vellomar_hack_dir vellomar_data_dir)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(hack "${vellomar_hack_dir}/vellomar")
# Written in a scratch folder of this install's own: whoever installs may not own the build folder.
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(scratch "$ENV{TMPDIR}")
else()
  set(scratch /tmp)
endif()
string(RANDOM LENGTH 16 name)
set(scratch "${scratch}/vellomar-install-${name}")
configure_file("${vellomar_entry_template}" "${scratch}/vellomar.desktop" @ONLY)
file(INSTALL DESTINATION "${vellomar_data_dir}/applications/screensavers" TYPE FILE FILES "${scratch}/vellomar.desktop")
file(REMOVE_RECURSE "${scratch}")
