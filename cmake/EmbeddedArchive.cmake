# Packs build/dat into a deflated ZIP and assembles its bytes into an object file, so that every
# executable carries the archive as its resource 129.
set(DEMO_ARCHIVE ${CMAKE_BINARY_DIR}/orvane-alpha.zip)
get_property(DEMO_CONTENT_TARGETS GLOBAL PROPERTY DEMO_CONTENT_TARGETS)
get_property(DEMO_CONTENT_OUTPUTS GLOBAL PROPERTY DEMO_CONTENT_OUTPUTS)
file(MAKE_DIRECTORY ${DEMO_DAT_DIR})

# The packer runs on every build but rewrites the archive only when the tree changed, so an
# unchanged tree costs a directory scan and relinks nothing.
add_custom_target(archive ALL
    COMMAND pack_archive ${CMAKE_BINARY_DIR} dat ${DEMO_ARCHIVE}
    BYPRODUCTS ${DEMO_ARCHIVE}
    DEPENDS pack_archive ${DEMO_CONTENT_OUTPUTS}
    COMMENT "Packing build/dat into the embedded archive"
    VERBATIM)
if(DEMO_CONTENT_TARGETS)
    add_dependencies(archive ${DEMO_CONTENT_TARGETS})
endif()

add_library(demo_resources OBJECT ${CMAKE_SOURCE_DIR}/source/platform/posix/embedded_resources.S)
target_compile_definitions(demo_resources PRIVATE DEMO_ARCHIVE_PATH="${DEMO_ARCHIVE}")
set_source_files_properties(${CMAKE_SOURCE_DIR}/source/platform/posix/embedded_resources.S
    PROPERTIES OBJECT_DEPENDS ${DEMO_ARCHIVE})
add_dependencies(demo_resources archive)
