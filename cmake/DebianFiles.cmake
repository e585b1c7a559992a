# Run by CPack on the staged tree before it packs it: what Debian wants beside what
# `cmake --install` puts in place. The man pages compressed, the copyright file and a changelog.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_ORVANE_DOCDIR}")

function(compress file)
    # -n: no name and time stamp, so that one commit always gives the same package.
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
endfunction()

file(GLOB pages "${root}/${CPACK_ORVANE_MANDIR}/man*/*.[1-9]")
foreach(page IN LISTS pages)
    compress("${page}")
endforeach()

# The project names a licence only when one is configured; none is made up here.
if(CPACK_ORVANE_LICENSE)
    set(license "${CPACK_ORVANE_LICENSE}")
else()
    set(license "No licence is named for Orvane.")
endif()
file(WRITE "${doc}/copyright" "Orvane ${CPACK_PACKAGE_VERSION}\n")
if(CPACK_DEBIAN_PACKAGE_HOMEPAGE)
    file(APPEND "${doc}/copyright" "${CPACK_DEBIAN_PACKAGE_HOMEPAGE}\n")
endif()
file(APPEND "${doc}/copyright" "\n${CPACK_ORVANE_LEGAL_NOTICE}\n\n${license}\n")

# The changelog's date in the form Debian wants, from the release date.
execute_process(COMMAND date -u -R -d "${CPACK_ORVANE_RELEASE_DATE}"
    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "date could not read the release date ${CPACK_ORVANE_RELEASE_DATE}")
endif()
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(WRITE "${doc}/changelog.Debian" "${CPACK_PACKAGE_NAME} (${version}) unstable; urgency=medium

  * Orvane ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_PACKAGE_CONTACT}  ${date}
")
compress("${doc}/changelog.Debian")
