# Installs the program like a desktop program (executables, a header
# template, desktop entry, AppStream entry, icon, MIME type, manual pages,
# README and copyright) and packs it as a Debian package with CPack: `cpack`
# in the build folder writes pelvane_<version>-<revision>_<arch>.deb.
include(GNUInstallDirs)

set(PELVANE_MAINTAINER "Pelvane developers <pelvane@example.org>" CACHE STRING
    "The Debian package's maintainer, as \"Name <address>\"; also signs its changelog")
set(PELVANE_DEBIAN_REVISION 1)
set(PELVANE_DEBIAN_VERSION ${PROJECT_VERSION}-${PELVANE_DEBIAN_REVISION})

set(PELVANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# pelvane-convert is installed once it is part of the build.
set(PELVANE_INSTALL_CONVERT OFF)
if(TARGET pelvane-convert)
  set(PELVANE_INSTALL_CONVERT ON)
endif()

set(pelvane_programs pelvane pelvane-header)
set(pelvane_manuals pelvane pelvane-header)
if(PELVANE_INSTALL_CONVERT)
  list(APPEND pelvane_programs pelvane-convert)
  list(APPEND pelvane_manuals pelvane-convert)
endif()
install(TARGETS ${pelvane_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The header template the program finds under $XDG_DATA_DIRS, made by our own
# pelvane-header at build time.
set(PELVANE_HEADER_TEMPLATE ${CMAKE_BINARY_DIR}/share/header2)
add_custom_command(
  OUTPUT ${PELVANE_HEADER_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share
  COMMAND pelvane-header ${PELVANE_HEADER_TEMPLATE}
  DEPENDS pelvane-header
  COMMENT "Writing the header template share/header2"
  VERBATIM)
add_custom_target(pelvane_header_template ALL DEPENDS ${PELVANE_HEADER_TEMPLATE})
install(FILES ${PELVANE_HEADER_TEMPLATE} DESTINATION ${CMAKE_INSTALL_DATADIR}/pelvane)

install(FILES ${PELVANE_PACKAGING_DIR}/pelvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PELVANE_PACKAGING_DIR}/io.github.pelvane.Pelvane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PELVANE_PACKAGING_DIR}/pelvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PELVANE_PACKAGING_DIR}/pelvane-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME pelvane.xml)

# Writes `source` compressed as Debian keeps manual pages and changelogs to
# `output` (-n: no name or time stamp, so the same file always gives the same
# bytes).
function(pelvane_gzip source output)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(pelvane_compressed_manuals)
foreach(page ${pelvane_manuals})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  pelvane_gzip(${PELVANE_PACKAGING_DIR}/${page}.1 ${compressed})
  list(APPEND pelvane_compressed_manuals ${compressed})
endforeach()
install(FILES ${pelvane_compressed_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# /usr/share/doc/pelvane, where the About box sends the user: the README, the
# copyright and the package's changelog.
configure_file(${PELVANE_PACKAGING_DIR}/changelog.Debian.in ${CMAKE_BINARY_DIR}/doc/changelog.Debian @ONLY)
set(pelvane_changelog ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
pelvane_gzip(${CMAKE_BINARY_DIR}/doc/changelog.Debian ${pelvane_changelog})
add_custom_target(pelvane_compressed_docs ALL DEPENDS ${pelvane_compressed_manuals} ${pelvane_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PELVANE_PACKAGING_DIR}/copyright ${pelvane_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PELVANE_PACKAGING_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pelvane)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PELVANE_DEBIAN_REVISION})
set(CPACK_PACKAGE_CONTACT ${PELVANE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "view FS98 aircraft textures and turn them into bitmaps and back")
set(CPACK_PACKAGE_DESCRIPTION
    "Pelvane shows the headerless 8-bit textures of the flight simulator FS98\n\
(.r8 files and an aircraft's .0af to .9af), turns them into Windows bitmaps\n\
that any paint program opens, and turns repainted bitmaps back into\n\
textures. It also shows an aircraft's ten textures side by side.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
# The program's own catalogues are built into it; Qt's, for its standard
# dialogs, come with this package.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)

# Builds the package into a temporary folder and checks what it holds; not in
# the sanitizer tree, whose programs are not the ones a package holds.
if(NOT PELVANE_SANITIZE)
  add_test(NAME package
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package_test.sh
                   ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${PELVANE_INSTALL_CONVERT})
endif()
