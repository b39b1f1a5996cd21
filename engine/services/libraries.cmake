# Settings store, HTTP, WebSocket, downloader, ZIP and audio.
find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
target_link_libraries(engine_services PRIVATE CURL::libcurl SQLite::SQLite3 Boost::headers OpenSSL::SSL OpenSSL::Crypto
  PkgConfig::MINIZIP ZLIB::ZLIB PkgConfig::SDL2_MIXER)
