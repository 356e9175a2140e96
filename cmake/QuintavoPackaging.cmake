# A Debian package of the install tree: `cpack -G DEB` in the build
# directory writes quintavo_<version>_<arch>.deb. The dependencies come from
# dpkg-shlibdeps over the installed binaries, so they follow whatever
# libraries this machine built against.
set(CPACK_PACKAGE_NAME quintavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${QUINTAVO_AUTHOR_NAME}")
set(CPACK_PACKAGE_CONTACT "${QUINTAVO_AUTHOR_NAME} <${QUINTAVO_CONTACT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chromatic tuner with LED-style displays")
set(CPACK_PACKAGE_DESCRIPTION
  "Quintavo estimates the fundamental frequency of what is played or sung into
the audio input, finds the nearest note of the chosen tuning system (equal
temperament, just intonation or quarter-comma meantone) and shows the note,
its octave, the deviation in cents and the input level live, on LED-style
panels and bar graphs. quintavo-analyze runs the same analysis over audio
files on the command line.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUINTAVO_WEB_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's own texts (the buttons of its message boxes) in German and
# French; the program works without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wx3.2-i18n")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The build keeps its debugging information (line tables in the test
# script's builds) for the developer; the package ships stripped binaries,
# as Debian expects.
set(CPACK_STRIP_FILES ON)
# Debian installs below /usr whatever prefix the build tree was configured
# for; an installed program still finds its licence relative to itself.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The release history, in the format dpkg reads, as the package's changelog
# (compressed as policy asks; -n keeps the build reproducible).
find_program(GZIP gzip REQUIRED)
set(QUINTAVO_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${QUINTAVO_CHANGELOG_GZ}
  COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/data/changelog > ${QUINTAVO_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  COMMENT "Compressing the changelog"
)
add_custom_target(quintavo_changelog ALL DEPENDS ${QUINTAVO_CHANGELOG_GZ})
install(FILES ${QUINTAVO_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
