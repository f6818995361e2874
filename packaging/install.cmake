# Installation (cmake --install) and the Debian package (cpack), included from
# launcher/CMakeLists.txt. Everything installed belongs to the component
# "rozorav", and the package holds that component only.
#
# Layout under the prefix:
#   lib/rozorav/rozorav, kcore.rtl, rozorav-cli   side by side: the launcher
#                                                 finds kcore.rtl beside itself
#   bin/rozorav, bin/rozorav-cli                  relative links to the above
#   share/applications/rozorav.desktop
#   share/mime/packages/rozorav-mime.xml          the protected files' type
#   share/icons/hicolor/{16x16,32x32,48x48}/apps/rozorav.png
#   share/man/man1/rozorav-cli.1.gz                the tool's manual page

include(GNUInstallDirs)

set(ROZORAV_APP_DIR "lib/rozorav" CACHE STRING
    "Folder under the prefix that holds rozorav, kcore.rtl and rozorav-cli")
set(ROZORAV_SKIN_TARGET "skin_gifs" CACHE STRING
    "Target that generates skin/icon16.gif, icon32.gif and icon48.gif in the build tree")

set(_rozorav_packaging ${CMAKE_BINARY_DIR}/packaging)
set(_rozorav_source ${CMAKE_CURRENT_LIST_DIR})

# ---- The program -------------------------------------------------------------

if(TARGET rozorav)
  install(TARGETS rozorav RUNTIME DESTINATION ${ROZORAV_APP_DIR} COMPONENT rozorav)
endif()

# Commands on the PATH: links made here, installed as links. /proc/self/exe
# resolves them, so the launcher still looks beside the real program file.
file(RELATIVE_PATH _rozorav_bin_to_app /${CMAKE_INSTALL_BINDIR} /${ROZORAV_APP_DIR})
file(MAKE_DIRECTORY ${_rozorav_packaging}/path)
foreach(_command rozorav rozorav-cli)
  file(CREATE_LINK ${_rozorav_bin_to_app}/${_command} ${_rozorav_packaging}/path/${_command} SYMBOLIC)
endforeach()
if(TARGET rozorav)
  install(FILES ${_rozorav_packaging}/path/rozorav DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT rozorav)
endif()

# kernel/ and cli/ may be configured after this folder: their targets are
# looked for once the whole project has been read.
function(rozorav_install_companions app_dir bin_dir links man_dir manual)
  if(TARGET kcore)
    install(TARGETS kcore
            LIBRARY DESTINATION ${app_dir} COMPONENT rozorav
            RUNTIME DESTINATION ${app_dir} COMPONENT rozorav)
  else()
    message(STATUS "packaging: no kcore target; kcore.rtl is not installed")
  endif()
  if(TARGET rozorav-cli)
    install(TARGETS rozorav-cli RUNTIME DESTINATION ${app_dir} COMPONENT rozorav)
    install(FILES ${links}/rozorav-cli DESTINATION ${bin_dir} COMPONENT rozorav)
    install(FILES ${manual} DESTINATION ${man_dir}/man1 COMPONENT rozorav)
  else()
    message(STATUS "packaging: no rozorav-cli target; the command-line tool is not installed")
  endif()
endfunction()
cmake_language(EVAL CODE "
  cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL rozorav_install_companions
                 [[${ROZORAV_APP_DIR}]] [[${CMAKE_INSTALL_BINDIR}]] [[${_rozorav_packaging}/path]]
                 [[${CMAKE_INSTALL_MANDIR}]] [[${_rozorav_packaging}/rozorav-cli.1.gz]])")

# ---- The tool's manual page, gzip'd as Debian wants it -------------------------

# -n keeps the name and date out, so that a rebuild writes the same bytes.
find_program(ROZORAV_GZIP NAMES gzip REQUIRED)
add_custom_command(
  OUTPUT ${_rozorav_packaging}/rozorav-cli.1.gz
  COMMAND ${ROZORAV_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/cli/rozorav-cli.1
          > ${_rozorav_packaging}/rozorav-cli.1.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/cli/rozorav-cli.1
  COMMENT "Manual page of rozorav-cli"
  VERBATIM)
add_custom_target(rozorav_cli_manual ALL DEPENDS ${_rozorav_packaging}/rozorav-cli.1.gz)

# ---- Desktop entry -------------------------------------------------------------

configure_file(${_rozorav_source}/rozorav.desktop.in ${_rozorav_packaging}/rozorav.desktop @ONLY)
install(FILES ${_rozorav_packaging}/rozorav.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT rozorav)

# ---- The protected files' type ---------------------------------------------------

# dpkg's trigger on share/mime/packages has shared-mime-info rebuild its
# database, so the package needs no script of its own.
install(FILES ${_rozorav_source}/rozorav-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT rozorav)

# ---- Icons: the skin's GIF icons as PNG, which the icon theme wants -----------

# ImageMagick draws the first frame on the GIF's whole screen, outside it and
# its transparent colour see-through, as 8-bit RGBA; -strip keeps out the dates
# so that a rebuild writes the same bytes.
find_program(ROZORAV_IMAGEMAGICK_CONVERT NAMES convert REQUIRED)

set(_rozorav_skin_dir ${CMAKE_BINARY_DIR}/skin)
set(_rozorav_icons)
foreach(_size 16 32 48)
  set(_png ${_rozorav_packaging}/icons/${_size}x${_size}/apps/rozorav.png)
  add_custom_command(
    OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_rozorav_packaging}/icons/${_size}x${_size}/apps
    COMMAND ${ROZORAV_IMAGEMAGICK_CONVERT} ${_rozorav_skin_dir}/icon${_size}.gif[0] -coalesce
            -strip PNG32:${_png}
    DEPENDS ${_rozorav_skin_dir}/icon${_size}.gif
    COMMENT "Icon ${_size}x${_size} for the desktop"
    VERBATIM)
  list(APPEND _rozorav_icons ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          COMPONENT rozorav)
endforeach()
add_custom_target(rozorav_icons ALL DEPENDS ${_rozorav_icons})
add_dependencies(rozorav_icons ${ROZORAV_SKIN_TARGET})

# ---- Debian package ------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rozorav)
set(CPACK_PACKAGE_VENDOR "${ROZORAV_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ROZORAV_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "${ROZORAV_COMMENTS}.\nA small desktop tool: pick a picture, type a password and save it protected;\npick the protected file, type the password and get the picture back byte for byte.")
set(CPACK_PACKAGE_CONTACT "Rozorav developers <rozorav@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};rozorav;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# dpkg-shlibdeps names what the programs link (Qt 6 Widgets, giflib,
# libsodium, the C++ runtime) with their least versions; the Chinese texts also
# need a CJK font, and Qt's own Chinese texts for the dialogs and buttons beside them;
# shared-mime-info reads the file type (its trigger runs on our mime/packages file).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, qt6-translations-l10n, shared-mime-info")
include(CPack)
