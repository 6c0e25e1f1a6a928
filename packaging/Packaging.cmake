# The Debian package: `cpack -G DEB` in a build folder makes
# varnel_<version>-<release>_<arch>.deb from what `cmake --install` puts in
# place (the program, desktop entry and icons come from app/), with the
# metadata, the manual page and the files Debian wants in /usr/share/doc.
#
# lintian reports no error. What it still says, and why it stays:
# - W initial-upload-closes-no-bugs: the package is not meant for Debian's
#   archive, so there is no ITP bug to close.
# - I binary-has-unneeded-section .comment: CPack's strip leaves it.
include(GNUInstallDirs)

set(VARNEL_APPSTREAM_ID invalid.varnel.Varnel)
set(VARNEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/varnel)
set(VARNEL_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# Debian wants gzip without a name or time stamp, at the best compression.
set(VARNEL_GZIPPED "")
foreach(source varnel.1 changelog.Debian)
  set(zipped ${CMAKE_CURRENT_BINARY_DIR}/packaging/${source}.gz)
  add_custom_command(
    OUTPUT ${zipped}
    COMMAND gzip -9 -n -c ${VARNEL_PACKAGING_DIR}/${source} > ${zipped}
    DEPENDS ${VARNEL_PACKAGING_DIR}/${source}
    COMMENT "Compressing ${source}")
  list(APPEND VARNEL_GZIPPED ${zipped})
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${VARNEL_GZIPPED})

install(FILES ${VARNEL_PACKAGING_DIR}/${VARNEL_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/varnel.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VARNEL_PACKAGING_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${VARNEL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Varnel developers")
set(CPACK_PACKAGE_CONTACT "The Varnel developers <varnel@varnel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hex viewer and in-place byte editor")
# Lines of at most 80 characters, as Debian asks.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Varnel shows a file one page of 320 bytes at a time, as 20 rows of 16\n"
  "bytes: each row's address, every byte as a hex cell you can type over,\n"
  "and every byte again as a character of the Windows (1251) or DOS (866)\n"
  "code page.\n"
  "\n"
  "Each typed byte is written into the file at once: there is no save step\n"
  "and no undo. Files larger than 4 GiB page like small ones. The interface\n"
  "is in Russian.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's own texts in Russian (the Open dialog's): the interface is
# Russian only. The shared libraries found are added to this.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
include(CPack)
