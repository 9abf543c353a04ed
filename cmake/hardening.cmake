# The hardening a distribution builds its programs with, on by default: stack protector, full
# RELRO with immediate binding, position-independent executables, and, where the compiler
# optimises (which the fortified checks need), _FORTIFY_SOURCE. -U first, so that a compiler that
# already defines it (as some distributions configure theirs) is not warned about a redefinition.
option(KELVORA_HARDENING "Build with the compiler's and linker's hardening options" ON)
if(NOT KELVORA_HARDENING)
  return()
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(optimised $<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>)
add_compile_options(-fstack-protector-strong $<${optimised}:-U_FORTIFY_SOURCE>
                    $<${optimised}:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro,-z,now)
unset(optimised)
