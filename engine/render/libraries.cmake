# OpenGL through EGL (offscreen contexts; entry points are loaded at run time, so no libGL), stb
# for writing screenshots.
find_package(PkgConfig REQUIRED)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(STB_WRITE REQUIRED IMPORTED_TARGET stb)
target_link_libraries(engine_render PRIVATE PkgConfig::EGL PkgConfig::STB_WRITE)
