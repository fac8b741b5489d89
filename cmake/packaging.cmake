# The Debian package: `cpack -G DEB` in the build folder (or the `package` target) makes
# vellomar_<version>_<arch>.deb from the files that `cmake --install --prefix /usr` puts in place.

# The changelog's latest entry is the version being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/debian/changelog vellomar_latest_change LIMIT_COUNT 1)
if(NOT vellomar_latest_change MATCHES "^vellomar \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "resources/debian/changelog: the latest entry is not for version ${PROJECT_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellomar)
set(CPACK_PACKAGE_VENDOR Orlenk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Packaged programs carry no debugging symbols; the build folder keeps them.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Vellomar developers <${VELLOMAR_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "climbing screen saver: a stick figure leads a random rock wall")
# The long description as the control file shows it: lines under 80 characters, paragraphs apart.
set(CPACK_PACKAGE_DESCRIPTION [[
Vellomar draws a stick-figure climber who leads a random wall of holds and
cracks that fills the screen, one limb per second. It clips the rope into
protection, dynos for holds and falls onto the rope or to the ground; when it
tops out, the belayer seconds the route and cleans the protection, and a new
wall follows.

It runs as an XScreenSaver hack (its entries are installed for
xscreensaver-settings and for the screen savers of MATE and Xfce), full
screen or in a window on X11 and Wayland desktops, and headless to record a
climb. The figure, the difficulty and the colours are set in its own
settings dialog.]])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is read off the program's libraries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xsecurelock | mate-screensaver | xfce4-screensaver")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Folders as the packages of the system have them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
