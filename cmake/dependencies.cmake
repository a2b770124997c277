# Every library the project links, found once here so each subsystem only names targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(EXPAT REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
if(CORVANE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  find_package(spdlog QUIET)
endif()
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Standalone Asio is header-only.
add_library(corvane_asio INTERFACE)
target_compile_definitions(corvane_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(corvane_asio INTERFACE Threads::Threads)
if(CORVANE_SANITIZE STREQUAL "thread")
  # ThreadSanitizer does not model bare fences. Asio's handler fences only repeat the ordering its scheduler
  # lock already gives, so the sanitizer build leaves them out rather than report what it cannot see.
  target_compile_definitions(corvane_asio INTERFACE ASIO_DISABLE_FENCED_BLOCK)
endif()

# The font the engine's text metrics use.
set(CORVANE_DEFAULT_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
