# The test sources that draw through any backend of the graphics layer, shared by the builds that
# run them on a backend of their own: Direct3D 11 under Wine (tests/windows) and WebGL 2 in both
# browser engines (tests/web/suite). The native build lists them with its own OpenGL-only tests beside.
set(DEMO_DEVICE_SUITE_GPU_TESTS
    ${CMAKE_SOURCE_DIR}/tests/support/headless_fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/gpu/rasterizer_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/gpu/depth_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/gpu/shader_binding_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/gpu/sampling_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/gpu/object_lifetime_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/gpu/present_test.cpp
    # Counts the heap allocations of warm frames.
    ${CMAKE_SOURCE_DIR}/tests/support/allocation_counter.cpp)
set(DEMO_DEVICE_SUITE_ASSET_TESTS
    ${CMAKE_SOURCE_DIR}/tests/assets/asset_gpu_fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/headless_fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/assets/texture_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/assets/model_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/assets/dds_texture_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/failing_allocations.cpp)
set(DEMO_DEVICE_SUITE_RENDER_TESTS
    ${CMAKE_SOURCE_DIR}/tests/render/render_fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/headless_fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/render/graphics_device_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/render/fade_overlay_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/render/light_shader_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/render/skybox_renderer_test.cpp)
