# System libraries, all found through pkg-config as IMPORTED targets named PkgConfig::<NAME>.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(GLIB     REQUIRED IMPORTED_TARGET glib-2.0 gobject-2.0 gthread-2.0 gio-2.0)
pkg_check_modules(GTK2     REQUIRED IMPORTED_TARGET gtk+-2.0 gdk-2.0 gdk-pixbuf-2.0 pango)
pkg_check_modules(GST      REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-base-1.0)
# The program drives appsrc and appsink through their signals and never loads these two; tests
# that call their functions link them.
pkg_check_modules(GST_APP  REQUIRED IMPORTED_TARGET gstreamer-app-1.0 gstreamer-audio-1.0)
pkg_check_modules(GCONF    REQUIRED IMPORTED_TARGET gconf-2.0)
pkg_check_modules(DBUS     REQUIRED IMPORTED_TARGET dbus-1 dbus-glib-1)
pkg_check_modules(LIBXML2  REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(GSOAP    REQUIRED IMPORTED_TARGET gsoapssl++)
pkg_check_modules(OPENSSL  REQUIRED IMPORTED_TARGET openssl)
pkg_check_modules(CURL     REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(X11      REQUIRED IMPORTED_TARGET x11 xtst)

# libcurl and libxml2 are opened on first use (app/core/lazy_library.h), which keeps the many
# libraries they pull in out of the program's start-up: the program takes their headers only.
# Tests and benchmarks may still link them for their own use.
foreach(package CURL LIBXML2)
  string(TOLOWER ${package} name)
  add_library(tunelark_${name}_headers INTERFACE)
  target_include_directories(tunelark_${name}_headers SYSTEM INTERFACE ${${package}_INCLUDE_DIRS})
  target_compile_options(tunelark_${name}_headers INTERFACE ${${package}_CFLAGS_OTHER})
endforeach()

if(TUNELARK_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TUNELARK_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
