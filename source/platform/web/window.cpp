#include "platform/window.h"

#include "platform/console.h"
#include "platform/web/page_window.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <string>

// The page's <canvas id="canvas"> is the demo's only window: registering the class finds it, creating
// the window gives it its drawing buffer, destroying it hides it again.

EM_JS(int, PageHasCanvas, (), {
    return typeof document != "undefined" && document.getElementById("canvas") ? 1 : 0;
});

// Whatever size the drawing buffer has, the canvas fills the browser window as far as its aspect
// ratio lets it, centred, with black around it; it stays hidden until shown.
EM_JS(void, StyleCanvasAsWindow, (), {
    var style = document.getElementById("canvas").style;
    style.position = "fixed";
    style.left = "0";
    style.top = "0";
    style.width = "100%";
    style.height = "100%";
    style.margin = "0";
    style.padding = "0";
    style.border = "0";
    style.outline = "none";
    style.display = "block";
    style.objectFit = "contain";
    style.objectPosition = "50% 50%";
    style.background = "#000";
    style.visibility = "hidden";
});

EM_JS(void, ShowCanvas, (int visible), {
    var canvas = document.getElementById("canvas");
    canvas.style.visibility = visible ? "visible" : "hidden";
    if (visible) {
        canvas.tabIndex = 0;
        canvas.focus();
    }
});

EM_JS(void, SetCanvasCursor, (int visible), {
    var canvas = typeof document != "undefined" ? document.getElementById("canvas") : null;
    if (canvas) canvas.style.cursor = visible ? "" : "none";
});

namespace platform {
namespace {

constexpr const char* kCanvas = "#canvas";

WindowProcedure g_procedure = nullptr;
std::string g_lastError;
bool g_windowExists = false;

// The module and the window have no handles of their own here; stable non-null tokens serve.
char g_moduleToken = 0;
char g_windowToken = 0;

} // namespace

namespace web {

WindowProcedure ClassProcedure() { return g_procedure; }

void ReportWindowFailure(const std::string& reason) {
    g_lastError = reason;
    DebugOutput("window: " + reason + "\n");
}

} // namespace web

ModuleHandle OwnModule() { return reinterpret_cast<ModuleHandle>(&g_moduleToken); }

bool RegisterWindowClass(ModuleHandle, const char16_t*, WindowProcedure procedure) {
    if (PageHasCanvas() == 0) {
        web::ReportWindowFailure("the page has no <canvas id=\"canvas\"> to show the demo in");
        return false;
    }
    g_procedure = procedure;
    web::ListenToPage();
    web::ListenToPointer();
    return true;
}

void UnregisterWindowClass(const char16_t*, ModuleHandle) {
    if (g_procedure == nullptr) {
        return;
    }
    web::StopListeningToPage();
    web::StopListeningToPointer();
    web::ClearQueuedMessages();
    g_procedure = nullptr;
}

std::string WindowSystemError() { return g_lastError; }

ScreenSize PrimaryScreenSize() {
    if (g_procedure == nullptr) {
        return {};
    }
    return web::ScreenInDevicePixels();
}

// The position is the page's to decide: the canvas is always centred in the browser window.
WindowHandle CreateDemoWindow(const char16_t*, const char16_t*, int, int, int width, int height, ModuleHandle) {
    if (g_procedure == nullptr) {
        return nullptr;
    }
    const EMSCRIPTEN_RESULT sized = emscripten_set_canvas_element_size(kCanvas, width, height);
    if (sized != EMSCRIPTEN_RESULT_SUCCESS) {
        web::ReportWindowFailure("cannot give the canvas a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " drawing buffer (result " + std::to_string(sized) + ")");
        return nullptr;
    }
    StyleCanvasAsWindow();
    g_windowExists = true;
    return reinterpret_cast<WindowHandle>(&g_windowToken);
}

void ShowAndFocus(WindowHandle window) {
    if (window == nullptr || !g_windowExists) {
        return;
    }
    ShowCanvas(1);
}

void DestroyDemoWindow(WindowHandle window) {
    if (window == nullptr || !g_windowExists) {
        return;
    }
    if (g_procedure != nullptr) {
        g_procedure(Message{MessageKind::Destroy, 0});
    }
    ShowCanvas(0);
    g_windowExists = false;
}

void ShowCursor(bool show) { SetCanvasCursor(show ? 1 : 0); }

} // namespace platform
