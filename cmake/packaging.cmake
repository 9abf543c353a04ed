# Packages made by `cpack -G DEB` and `cpack -G TGZ` from a build folder: the installed tree of
# bin/, libexec/kelvora/ and share/.
set(kelvora_default_contact "The kelvora authors <kelvora@example.org>")
set(KELVORA_PACKAGE_CONTACT "${kelvora_default_contact}" CACHE STRING
    "Maintainer of the Debian package: name and <address>")
# A build folder configured by an earlier version holds that version's default, which had no
# address: it takes the new default instead of stopping the configure.
if(KELVORA_PACKAGE_CONTACT STREQUAL "The kelvora authors")
  set(KELVORA_PACKAGE_CONTACT "${kelvora_default_contact}" CACHE STRING
      "Maintainer of the Debian package: name and <address>" FORCE)
endif()
if(NOT KELVORA_PACKAGE_CONTACT MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "KELVORA_PACKAGE_CONTACT is \"${KELVORA_PACKAGE_CONTACT}\": "
                      "give a name and an address, as in \"A. Maintainer <maintainer@example.org>\"")
endif()

set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_VENDOR "The kelvora authors")
set(CPACK_PACKAGE_CONTACT ${KELVORA_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puts a list file of 96-byte records into alphabetical order")
set(CPACK_PACKAGE_DESCRIPTION
    "kelvora sorts a list file of fixed-size records by their sort text, keeps a\n\
backup of it, and on request writes a boxed, numbered two-column listing to a\n\
text file. It runs on an exact 80 x 25 colour screen in the terminal, or\n\
headless with keys read from standard input, and ships its own small command\n\
interpreter for the copies and the sort.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_tools.cmake)

include(CPack)

# A stripped installation (`cmake --install --strip`, and every package, as CPACK_STRIP_FILES asks
# for one) also drops the compiler's version notes, which the programs do not need at run time.
# This runs after every other install rule, so the programs are in place.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${CMAKE_INSTALL_LIBEXECDIR}/kelvora/kelvora
                    ${CMAKE_INSTALL_LIBEXECDIR}/kelvora/kelvora-command
                    ${CMAKE_INSTALL_LIBEXECDIR}/kelvora/kelvora-keys ${CMAKE_INSTALL_BINDIR}/kelvora-list)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"strip \${program}: \${status}\")
      endif()
    endforeach()
  endif()")
