# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE). Without dpkg-shlibdeps
# CPack would make a .deb with no Depends line at all, noting it only in passing, and without file
# it stops with a message that names neither package: both are refused here, saying what to do.
if(CPACK_GENERATOR STREQUAL "DEB")
  # A program is one that may be run, as CPack's own search takes it.
  if(POLICY CMP0109)
    cmake_policy(SET CMP0109 NEW)
  endif()
  find_program(KELVORA_SHLIBDEPS dpkg-shlibdeps)
  find_program(KELVORA_FILE file)
  if(NOT KELVORA_SHLIBDEPS OR NOT KELVORA_FILE)
    message(FATAL_ERROR "cpack -G DEB needs dpkg-shlibdeps (from dpkg-dev), for the package's "
                        "Depends, and file: scripts/install-packages package installs them")
  endif()
endif()
