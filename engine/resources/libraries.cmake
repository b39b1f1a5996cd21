# Property lists, images and fonts.
find_package(PkgConfig REQUIRED)
find_package(pugixml REQUIRED)
find_package(Freetype REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(engine_resources PRIVATE pugixml::pugixml Freetype::Freetype PkgConfig::STB)
# The application package folder the build writes its generated content to.
target_compile_definitions(engine_resources PRIVATE QUORVIN_DEFAULT_RESOURCE_ROOT="${CMAKE_BINARY_DIR}/Resources/")
