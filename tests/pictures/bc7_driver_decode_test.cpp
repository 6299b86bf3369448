// The BC7 encoder against a decoder that is not ours: the OpenGL driver's (Mesa on machines
// without a GPU), through a headless context. Every mode the encoder writes must come back from
// the driver exactly as the encoder computed it, which also checks its partition tables.
#include "bc7_encoder.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

class HeadlessGl {
public:
    HeadlessGl() {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            return;
        }
        m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API)) {
            return;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5, EGL_NONE};
        // No surface is drawn to: a context without a configuration is enough to decode.
        m_context = eglCreateContext(m_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
        m_ready = m_context != EGL_NO_CONTEXT && eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context);
    }
    ~HeadlessGl() {
        if (m_context != EGL_NO_CONTEXT) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(m_display, m_context);
        }
        if (m_display != EGL_NO_DISPLAY) {
            eglTerminate(m_display);
        }
    }
    bool Ready() const { return m_ready; }

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    bool m_ready = false;
};

// Blocks of every kind the sky has: flat, faint noise near black, and two-tone splits of many
// shapes with noise on top.
void MakeBlock(int trial, std::uint8_t* rgba) {
    unsigned seed = static_cast<unsigned>(trial) * 2654435761u + 1u;
    for (int i = 0; i < 16; ++i) {
        seed = seed * 1103515245u + 12345u;
        for (int c = 0; c < 3; ++c) {
            int value;
            switch (trial % 4) {
            case 0: value = (trial / 4) % 256; break;
            case 1: value = static_cast<int>((seed >> (10 + c)) & 7u); break;
            default: {
                const bool bright = trial % 4 == 2 ? (i % 4 + i / 4 + trial) % 5 < 2 : ((trial * 7 + i * (trial % 61 + 3)) >> 2) & 1;
                value = (bright ? 200 - c * 40 : 30 + c * 50) + static_cast<int>((seed >> (16 + c * 3)) & 15u);
            }
            }
            rgba[i * 4 + c] = static_cast<std::uint8_t>(value);
        }
        rgba[i * 4 + 3] = 255;
    }
}

TEST(Bc7DriverDecode, TheDriverDecodesEveryEncodedBlockExactlyAsTheEncoderPredicted) {
    HeadlessGl gl;
    ASSERT_TRUE(gl.Ready()) << "no headless OpenGL 4.5 context";
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::set<int> modes;
    for (int trial = 0; trial < 4000; ++trial) {
        std::uint8_t source[64];
        MakeBlock(trial, source);
        const pictures::bc7::BlockResult encoded = pictures::bc7::EncodeBlock(source);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_BPTC_UNORM, 4, 4, 0, 16, encoded.bits.data());
        std::uint8_t decoded[64];
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_EQ(std::memcmp(decoded, encoded.decoded.data(), 64), 0) << "block " << trial << " in mode " << encoded.mode;
        modes.insert(encoded.mode);
    }
    glDeleteTextures(1, &texture);
    EXPECT_EQ(modes, (std::set<int>{1, 3, 5, 6}));
}

} // namespace
