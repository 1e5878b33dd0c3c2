# The Debian packages, made by CPack's DEB generator from the install rules'
# components (scripts/package.sh runs it from a build configured for /usr):
#
#   library      libtalvik1            the plug-in
#   development  libtalvik-dev         its header, pkg-config file and CMake package
#   command      talvik                the command, the demonstration tables and
#                                      tariffs, the SQLite extension, the manual
#                                      pages, the completion and the documentation
#   python       python3-talvik        the Python package
#   postgresql   postgresql-15-talvik  the PostgreSQL extension
#
# Every package has the project's version (project() in CMakeLists.txt), the
# one place it is set; docs/changelog.md must have an entry for it, which
# becomes each package's changelog.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvik)
set(CPACK_PACKAGE_VENDOR "The Talvik developers")
set(CPACK_PACKAGE_CONTACT "Talvik maintainers <maintainers@talvik.example>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/cpack")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
# The PostgreSQL extension installs into the server's own (absolute) folders.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE talvik)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shlibs file of libtalvik1 (the one library with a soname).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/packaging/PackageDocuments.cmake")
# For that script: the changelog and the copyright every package carries.
set(CPACK_TALVIK_CHANGELOG "${CMAKE_SOURCE_DIR}/docs/changelog.md")
set(CPACK_TALVIK_COPYRIGHT "${CMAKE_CURRENT_LIST_DIR}/packaging/copyright")

set(packaging "${CMAKE_CURRENT_LIST_DIR}/packaging")
set(CPACK_COMPONENTS_ALL library development command)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME "libtalvik${PROJECT_VERSION_MAJOR}")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA "${packaging}/libtalvik/triggers")
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
    "Talvik casemix grouper plug-in\n"
    "Talvik turns hospital activity records (admitted spells, critical care\n"
    "periods, outpatient and emergency attendances, renal records) into\n"
    "Healthcare Resource Group codes, with validation errors and derived values.\n"
    "This is the shared library a host loads or links: C entry points that\n"
    "prepare a table set and group one request at a time.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtalvik-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "Talvik casemix grouper plug-in: development files\n"
    "The header talvik/talvik.h, the pkg-config file talvik.pc and the CMake\n"
    "package (find_package(talvik), the target talvik::talvik) for building a\n"
    "host of the Talvik plug-in.")

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME talvik)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION science)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SUGGESTS sqlite3)
set(CPACK_COMPONENT_COMMAND_DESCRIPTION
    "Talvik casemix grouper: the talvik command\n"
    "Groups files of hospital activity records (JSON lines or CSV, plain or\n"
    "gzip) into Healthcare Resource Groups on every core, explains a result,\n"
    "compares table sets, prices grouped records, builds and checks table sets\n"
    "and serves a grouping page. With the demonstration tables and tariffs, the\n"
    "SQLite extension, manual pages, bash completion and the documentation.")

if(TARGET talvik_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-talvik)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The extension module is built for this interpreter's version alone.
  math(EXPR python_next "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${python_next}), talvik (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-pandas, python3-numpy")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-dask, python3-distributed")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA "${packaging}/python3-talvik/postinst"
                                                "${packaging}/python3-talvik/prerm")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION
      "Talvik casemix grouper for Python\n"
      "The talvik package: a Grouper of its own table set that groups requests,\n"
      "pandas DataFrames of episodes (as talvik group groups CSV) and, with\n"
      "talvik.dask, Dask DataFrames on a cluster.")
endif()

if(TARGET talvik_postgresql)
  list(APPEND CPACK_COMPONENTS_ALL postgresql)
  execute_process(COMMAND "${TALVIK_PG_CONFIG}" --version OUTPUT_VARIABLE pg_version)
  string(REGEX MATCH "[0-9]+" pg_major "${pg_version}")
  set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_NAME "postgresql-${pg_major}-talvik")
  set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_SECTION database)
  set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_DEPENDS "postgresql-${pg_major}")
  set(CPACK_COMPONENT_POSTGRESQL_DESCRIPTION
      "Talvik casemix grouper for PostgreSQL ${pg_major}\n"
      "The extension talvik (CREATE EXTENSION talvik): functions that group\n"
      "requests held in jsonb columns and spells from tables of episodes, in\n"
      "parallel workers, and price the records grouped, with the demonstration\n"
      "tables and tariffs.")
endif()

include(CPack)

if(TALVIK_BUILD_TESTS)
  # The newest entry of the changelog is the project's version.
  add_test(NAME changelog_version
           COMMAND "${CMAKE_COMMAND}" "-DCHANGELOG=${CMAKE_SOURCE_DIR}/docs/changelog.md"
                   "-DVERSION=${PROJECT_VERSION}" -P "${packaging}/CheckChangelog.cmake")
endif()
