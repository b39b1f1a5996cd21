# Property lists, images and fonts.
find_package(PkgConfig REQUIRED)
find_package(pugixml REQUIRED)
find_package(Freetype REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(engine_resources PRIVATE pugixml::pugixml Freetype::Freetype PkgConfig::STB)
