# The browser tests of the web build: node scripts (one *.test.js per area) that serve this build
# folder on the loopback interface and drive two engines: Debian's headless Chromium over the
# DevTools protocol and Debian's Firefox ESR over WebDriver BiDi, both through puppeteer-core.
# scripts/test.sh runs them with `ctest` in build/web after the web build.
enable_testing()
find_program(DEMO_NODE node REQUIRED)
find_program(DEMO_NPM npm REQUIRED)
find_program(DEMO_CHROMIUM chromium-headless-shell REQUIRED)

# puppeteer-core, exactly as the lock file pins it, installed into the build folder (never into the
# sources); it downloads no browser. Installed again only when the lock file changes.
set(DEMO_WEB_TEST_MODULES ${CMAKE_BINARY_DIR}/test-node)
add_custom_command(OUTPUT ${DEMO_WEB_TEST_MODULES}/installed.stamp
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/package.json ${CMAKE_CURRENT_LIST_DIR}/package-lock.json
            ${DEMO_WEB_TEST_MODULES}
    COMMAND ${DEMO_NPM} ci --prefix ${DEMO_WEB_TEST_MODULES} --ignore-scripts --no-audit --no-fund
    COMMAND ${CMAKE_COMMAND} -E touch ${DEMO_WEB_TEST_MODULES}/installed.stamp
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/package.json ${CMAKE_CURRENT_LIST_DIR}/package-lock.json
    COMMENT "Installing the browser tests' node modules"
    VERBATIM)
add_custom_target(web_test_modules ALL DEPENDS ${DEMO_WEB_TEST_MODULES}/installed.stamp)

# Each test runs in both engines: Debian's headless Chromium, and Debian's Firefox ESR on an X server
# of its own (xvfb-run), since headless Firefox offers no WebGL 2; Firefox plays its sound through a
# PulseAudio server of the test's own (harness.js).
find_program(DEMO_FIREFOX firefox-esr REQUIRED)
find_program(DEMO_XVFB_RUN xvfb-run REQUIRED)
find_program(DEMO_PULSEAUDIO pulseaudio REQUIRED)
file(GLOB DEMO_WEB_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.js)
set(DEMO_WEB_TEST_ENVIRONMENT
    "NODE_PATH=${DEMO_WEB_TEST_MODULES}/node_modules;DEMO_WEB_DIR=${CMAKE_BINARY_DIR};DEMO_CHROMIUM=${DEMO_CHROMIUM};DEMO_FIREFOX=${DEMO_FIREFOX};DEMO_HOST_BUILD_DIR=${DEMO_HOST_BUILD_DIR}")
foreach(script ${DEMO_WEB_TESTS})
    get_filename_component(name ${script} NAME)
    string(REPLACE ".test.js" "" name ${name})
    add_test(NAME Web.chromium.${name} COMMAND ${DEMO_NODE} --test ${script})
    # A browser keeps two cores busy (its page and its GPU process drawing on the processor); tests
    # that play in real time must not starve each other.
    set_tests_properties(Web.chromium.${name} PROPERTIES TIMEOUT 300 PROCESSORS 2
        ENVIRONMENT "${DEMO_WEB_TEST_ENVIRONMENT};DEMO_BROWSER=chromium")
    add_test(NAME Web.firefox.${name}
        COMMAND ${DEMO_XVFB_RUN} -a -s "-screen 0 1920x1080x24 -noreset" ${DEMO_NODE} --test ${script})
    set_tests_properties(Web.firefox.${name} PROPERTIES TIMEOUT 600 PROCESSORS 2
        ENVIRONMENT "${DEMO_WEB_TEST_ENVIRONMENT};DEMO_BROWSER=firefox")
endforeach()
# The picture comparison runs the page and demo-capture up to 40 s of demo time, frame by frame.
set_tests_properties(Web.chromium.frames Web.firefox.frames PROPERTIES TIMEOUT 1200)
# The real minute in real time, and the minute with the page away: `ctest -LE slow` skips them.
set_tests_properties(Web.chromium.minute Web.firefox.minute Web.chromium.interruptions Web.firefox.interruptions
    PROPERTIES LABELS slow)
# Firefox's hidden-tab case runs a second page beside the demo, and renders its sound on the page's
# own threads: on a crowded machine they starve and the music heard stutters, which the clock's lean
# (the picture at most a tenth faster) takes most of the second the test allows to make up.
set_tests_properties(Web.firefox.interruptions PROPERTIES PROCESSORS 4)

# The page's scripts on their own, in node against stand-ins for the browser's interfaces: what the
# browsers cannot be made to do exactly (an output latency held at a value, a playhead set).
file(GLOB DEMO_WEB_NODE_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/node/*.test.js)
foreach(script ${DEMO_WEB_NODE_TESTS})
    get_filename_component(name ${script} NAME)
    string(REPLACE ".test.js" "" name ${name})
    add_test(NAME WebNode.${name} COMMAND ${DEMO_NODE} --test ${script})
endforeach()
