# Libraries that no package of the target platform serves are compiled here from their upstream
# sources, pinned to one commit each: from the copies of those commits in DEMO_THIRD_PARTY_DIR when
# they are there (checked against their SHA-256, so the offline build compiles exactly the pinned
# sources), fetched from upstream otherwise.
include_guard(GLOBAL)
include(FetchContent)

set(DEMO_THIRD_PARTY_DIR "${CMAKE_SOURCE_DIR}/../shared/third_party" CACHE PATH
    "Folder with the pinned source archives of the third-party libraries (used when present)")

# demo_fetch_pinned(<name> ARCHIVE <file> SHA256 <hash> REPOSITORY <url> COMMIT <id> [SOURCE_SUBDIR <dir>])
macro(demo_fetch_pinned name)
    cmake_parse_arguments(ARG "" "ARCHIVE;SHA256;REPOSITORY;COMMIT;SOURCE_SUBDIR" "" ${ARGN})
    set(extra "")
    if(ARG_SOURCE_SUBDIR)
        list(APPEND extra SOURCE_SUBDIR ${ARG_SOURCE_SUBDIR})
    endif()
    set(archive "${DEMO_THIRD_PARTY_DIR}/${ARG_ARCHIVE}")
    if(EXISTS "${archive}")
        message(STATUS "${name}: pinned sources from ${archive}")
        FetchContent_Declare(${name} URL "${archive}" URL_HASH SHA256=${ARG_SHA256} ${extra})
    else()
        message(STATUS "${name}: pinned commit ${ARG_COMMIT} from ${ARG_REPOSITORY}")
        FetchContent_Declare(${name} GIT_REPOSITORY ${ARG_REPOSITORY} GIT_TAG ${ARG_COMMIT} GIT_SHALLOW FALSE ${extra})
    endif()
    FetchContent_MakeAvailable(${name})
endmacro()
