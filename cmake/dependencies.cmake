# Third-party packages, all from Debian (installed by `./run deps`).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(GTest REQUIRED)
if(HARBOR_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Lua's C++ build, so that a Lua error unwinds C++ frames instead of longjmp-ing over them.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4-c++)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

add_library(harbor_httplib INTERFACE)
target_compile_definitions(harbor_httplib INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)
target_link_libraries(harbor_httplib INTERFACE OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
# Debian ships cpp-httplib split: the header declares, the shared library defines.
target_link_libraries(harbor_httplib INTERFACE cpp-httplib)
