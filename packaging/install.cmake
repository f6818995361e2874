# Installation (cmake --install) and the Debian package (cpack), included from
# launcher/CMakeLists.txt. Everything installed belongs to the component
# "rozorav", and the package holds that component only.
#
# Layout under the prefix:
#   libexec/rozorav/rozorav, kcore.rtl, rozorav-cli, rozorav-view  side by side: the launcher
#                                                 finds kcore.rtl beside itself
#   bin/rozorav, bin/rozorav-cli                  relative links to the above
#   share/applications/rozorav.desktop
#   share/metainfo/io.github.rozorav.rozorav.metainfo.xml   for software centres
#   share/mime/packages/rozorav-mime.xml          the protected files' type
#   share/icons/hicolor/{16x16,...,256x256}/apps/rozorav.png, scalable/apps/rozorav.svg
#   share/man/man1/rozorav.1.gz, rozorav-cli.1.gz the manual pages
#   share/doc/rozorav/copyright, changelog.gz     as Debian wants them
#
# The programs live in libexec, not lib: a package with ELF objects in a
# folder of lib gets ldconfig calls in maintainer scripts from CPack, which
# Debian forbids, and whose postrm would leave a removed package behind as
# "rc". This package has no maintainer script at all: dpkg's triggers on the
# mime, icon and application folders do the rest.

include(GNUInstallDirs)

set(ROZORAV_PROGRAM_DIR "${CMAKE_INSTALL_LIBEXECDIR}/rozorav" CACHE STRING
    "Folder under the prefix that holds rozorav, kcore.rtl and rozorav-cli")
set(ROZORAV_SKIN_TARGET "skin_gifs" CACHE STRING
    "Target that generates skin/icon16.gif, icon32.gif and icon48.gif in the build tree")
set(ROZORAV_PACKAGE_MAINTAINER "Rozorav developers <rozorav@users.noreply.github.com>" CACHE STRING
    "Maintainer field of the Debian package and signer of its changelog")
set(ROZORAV_HOMEPAGE "https://github.com/rozorav/rozorav" CACHE STRING
    "The project's home page, named by the package and the AppStream metadata")
set(ROZORAV_SCREENSHOT_URL "https://raw.githubusercontent.com/rozorav/rozorav/main/docs/screenshot.png"
    CACHE STRING "Where software centres fetch the window's screenshot (docs/screenshot.png)")

set(_rozorav_packaging ${CMAKE_BINARY_DIR}/packaging)
set(_rozorav_source ${CMAKE_CURRENT_LIST_DIR})
set(_rozorav_docdir ${CMAKE_INSTALL_DATADIR}/doc/rozorav)
set(ROZORAV_APPSTREAM_ID io.github.rozorav.rozorav)

# ---- The program -------------------------------------------------------------

if(TARGET rozorav)
  install(TARGETS rozorav RUNTIME DESTINATION ${ROZORAV_PROGRAM_DIR} COMPONENT rozorav)
endif()

# Commands on the PATH: links made here, installed as links. /proc/self/exe
# resolves them, so the launcher still looks beside the real program file.
file(RELATIVE_PATH _rozorav_bin_to_app /${CMAKE_INSTALL_BINDIR} /${ROZORAV_PROGRAM_DIR})
file(MAKE_DIRECTORY ${_rozorav_packaging}/path)
foreach(_command rozorav rozorav-cli)
  file(CREATE_LINK ${_rozorav_bin_to_app}/${_command} ${_rozorav_packaging}/path/${_command} SYMBOLIC)
endforeach()
if(TARGET rozorav)
  install(FILES ${_rozorav_packaging}/path/rozorav DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT rozorav)
endif()

# kernel/ and cli/ may be configured after this folder: their targets are
# looked for once the whole project has been read. Last come the stripped
# programs' .comment and .note sections (the compiler's name and version),
# which a plain strip keeps and Debian's own packages do not carry.
function(rozorav_install_companions app_dir bin_dir links man_dir manual objcopy)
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
  # The viewer: started by `rozorav --view`, beside it, never from the PATH.
  if(TARGET rozorav-view)
    install(TARGETS rozorav-view RUNTIME DESTINATION ${app_dir} COMPONENT rozorav)
  else()
    message(STATUS "packaging: no rozorav-view target; rozorav --view will not work")
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(_program rozorav kcore.rtl rozorav-cli rozorav-view)
        set(_file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${app_dir}/\${_program}\")
        if(EXISTS \"\${_file}\")
          execute_process(COMMAND \"${objcopy}\" --remove-section=.comment --remove-section=.note
                                  \"\${_file}\" COMMAND_ERROR_IS_FATAL ANY)
        endif()
      endforeach()
    endif()" COMPONENT rozorav)
endfunction()
find_program(ROZORAV_OBJCOPY NAMES objcopy REQUIRED)
cmake_language(EVAL CODE "
  cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL rozorav_install_companions
                 [[${ROZORAV_PROGRAM_DIR}]] [[${CMAKE_INSTALL_BINDIR}]] [[${_rozorav_packaging}/path]]
                 [[${CMAKE_INSTALL_MANDIR}]] [[${_rozorav_packaging}/rozorav-cli.1.gz]]
                 [[${ROZORAV_OBJCOPY}]])")

# ---- Manual pages and the changelog, gzip'd as Debian wants them ---------------

# -n keeps the name and date out, so that a rebuild writes the same bytes.
find_program(ROZORAV_GZIP NAMES gzip REQUIRED)
function(rozorav_gzip source output target)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${ROZORAV_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
rozorav_gzip(${CMAKE_SOURCE_DIR}/cli/rozorav-cli.1 ${_rozorav_packaging}/rozorav-cli.1.gz
             rozorav_cli_manual)
rozorav_gzip(${_rozorav_source}/rozorav.1 ${_rozorav_packaging}/rozorav.1.gz rozorav_manual)
if(TARGET rozorav)
  install(FILES ${_rozorav_packaging}/rozorav.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT rozorav)
endif()

# The package's version has no Debian revision (it is made here, from the
# sources): Debian calls that a native package, whose changelog is changelog.gz.
configure_file(${_rozorav_source}/debian/changelog.in ${_rozorav_packaging}/changelog @ONLY)
rozorav_gzip(${_rozorav_packaging}/changelog ${_rozorav_packaging}/changelog.gz rozorav_changelog)
install(FILES ${_rozorav_packaging}/changelog.gz ${_rozorav_source}/debian/copyright
        DESTINATION ${_rozorav_docdir} COMPONENT rozorav)

# ---- Desktop entry and AppStream metadata --------------------------------------

configure_file(${_rozorav_source}/rozorav.desktop.in ${_rozorav_packaging}/rozorav.desktop @ONLY)
install(FILES ${_rozorav_packaging}/rozorav.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT rozorav)
configure_file(${_rozorav_source}/rozorav.metainfo.xml.in
               ${_rozorav_packaging}/${ROZORAV_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${_rozorav_packaging}/${ROZORAV_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT rozorav)

# ---- The protected files' type ---------------------------------------------------

# dpkg's trigger on share/mime/packages has shared-mime-info rebuild its
# database, so the package needs no script of its own.
install(FILES ${_rozorav_source}/rozorav-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT rozorav)

# ---- Icons ------------------------------------------------------------------------

# One design in two drawings: icons/rozorav.svg, the skin's shield as a vector
# drawing, for the scalable icon and every size from 32 pixels; and at 16
# pixels the skin's own hand-drawn icon, where a scaled outline turns to mush.
# ImageMagick draws the GIF's first frame, its transparent colour see-through,
# as 8-bit RGBA; -strip keeps out the dates so that a rebuild writes the same
# bytes, as rsvg-convert always does.
find_program(ROZORAV_IMAGEMAGICK_CONVERT NAMES convert REQUIRED)
find_program(ROZORAV_RSVG_CONVERT NAMES rsvg-convert REQUIRED)

set(_rozorav_skin_dir ${CMAKE_BINARY_DIR}/skin)
set(_rozorav_svg ${_rozorav_source}/icons/rozorav.svg)
set(_rozorav_icons)
foreach(_size 16 32 48 64 128 256)
  set(_folder ${_rozorav_packaging}/icons/${_size}x${_size}/apps)
  set(_png ${_folder}/rozorav.png)
  if(_size EQUAL 16)
    add_custom_command(
      OUTPUT ${_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
      COMMAND ${ROZORAV_IMAGEMAGICK_CONVERT} ${_rozorav_skin_dir}/icon16.gif[0] -coalesce
              -strip PNG32:${_png}
      DEPENDS ${_rozorav_skin_dir}/icon16.gif
      COMMENT "Icon ${_size}x${_size} for the desktop"
      VERBATIM)
  else()
    add_custom_command(
      OUTPUT ${_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
      COMMAND ${ROZORAV_RSVG_CONVERT} --width=${_size} --height=${_size} --format=png
              --output=${_png} ${_rozorav_svg}
      DEPENDS ${_rozorav_svg}
      COMMENT "Icon ${_size}x${_size} for the desktop"
      VERBATIM)
  endif()
  list(APPEND _rozorav_icons ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          COMPONENT rozorav)
endforeach()
install(FILES ${_rozorav_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT rozorav)
add_custom_target(rozorav_icons ALL DEPENDS ${_rozorav_icons})
add_dependencies(rozorav_icons ${ROZORAV_SKIN_TARGET})

# ---- Debian package ------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rozorav)
set(CPACK_PACKAGE_VENDOR "${ROZORAV_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian's synopsis never starts with the package's name; no line of the
# long description is over 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture protector: hides a picture behind a password")
set(CPACK_PACKAGE_DESCRIPTION [[
Rozorav keeps a picture from other eyes: choose a picture, type a password
and save it protected; choose the protected file, type the same password and
get the picture back byte for byte.

The strong format encrypts with Argon2id and ChaCha20-Poly1305 (libsodium).
The legacy format, kept for files shared with an older tool, is not
encryption. The package holds the window, rozorav, and the command-line tool,
rozorav-cli, for many files at once and for scripts.]])
set(CPACK_PACKAGE_CONTACT "${ROZORAV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ROZORAV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ROZORAV_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};rozorav;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# dpkg-shlibdeps names what the programs link (Qt 6 Widgets, giflib,
# libsodium, the C++ runtime) with their least versions; the Chinese texts also
# need a CJK font, and Qt's own Chinese texts for the dialogs and buttons beside them;
# shared-mime-info reads the file type (its trigger runs on our mime/packages file).
# xdg-open shows a restored picture or its folder when the user asks.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, qt6-translations-l10n, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
