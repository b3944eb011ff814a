# Run by cpack once the files of the package are staged, before it builds the
# package: what a Debian package holds that `cmake --install` does not
# install. The manual pages are compressed, and the package's doc folder gets
# the copyright file (the licence, in Debian's format) and the changelog.
# CPACK_TAVREL_SOURCE_DIR is the tree's root.
set(racine ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
if(EXISTS ${racine}${CPACK_PACKAGING_INSTALL_PREFIX})
  set(racine ${racine}${CPACK_PACKAGING_INSTALL_PREFIX})
endif()
set(doc ${racine}/share/doc/${CPACK_PACKAGE_NAME})

# gzip -9n: the same bytes on every build (no name, no time stamp).
function(compresser source destination)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${destination} RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "gzip ${source}: ${r}")
  endif()
endfunction()

file(GLOB_RECURSE pages ${racine}/share/man/*.[0-9])
foreach(page ${pages})
  compresser(${page} ${page}.gz)
  file(REMOVE ${page})
endforeach()

# The changelog's latest entry must be the version being packaged.
file(STRINGS ${CPACK_TAVREL_SOURCE_DIR}/packaging/changelog entete LIMIT_COUNT 1)
if(NOT entete MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${entete}\", not version ${CPACK_PACKAGE_VERSION}")
endif()
file(MAKE_DIRECTORY ${doc})
compresser(${CPACK_TAVREL_SOURCE_DIR}/packaging/changelog ${doc}/changelog.gz)

# Debian's machine-readable copyright format, from LICENSE: its holder, and
# its text indented by one space, an empty line written " .".
file(READ ${CPACK_TAVREL_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "^MIT License\n+Copyright \\(c\\) ([^\n]+)\n+")
  message(FATAL_ERROR "LICENSE does not begin with the MIT licence's title and copyright line")
endif()
set(titulaire ${CMAKE_MATCH_1})
string(LENGTH "${CMAKE_MATCH_0}" debut)
string(SUBSTRING "${licence}" ${debut} -1 texte)
string(REGEX REPLACE "\n+$" "" texte "${texte}")
string(REPLACE "\n\n" "\n.\n" texte "${texte}")
string(REPLACE "\n" "\n " texte "${texte}")
# The licence is the copyright file's business in a package.
file(REMOVE ${doc}/LICENSE)
file(WRITE ${doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${titulaire}
License: Expat
 ${texte}
")
