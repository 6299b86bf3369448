/*
 * Asks DXGI what the first output of the first adapter can show: its modes in one fixed format,
 * and the desktop's size and refresh rate. Each query builds its own FirstOutput, whose destructor
 * releases the interfaces, so none of them outlives a call. Failures are not reported: the mode
 * list comes back empty, or the desktop keeps its default values.
 */
#include "platform/display_output.h"

#include <dxgi1_2.h>

namespace platform {
namespace {

template <typename T>
void ReleaseCom(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Adapter 0 and its output 0, through a factory of their own.
struct FirstOutput {
    IDXGIFactory1* factory = nullptr;
    IDXGIAdapter1* adapter = nullptr;
    IDXGIOutput* output = nullptr;

    FirstOutput() {
        if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory))) ||
            FAILED(factory->EnumAdapters1(0, &adapter)) || FAILED(adapter->EnumOutputs(0, &output))) {
            // Whatever was obtained before the failing step stays held for the destructor; callers
            // test only `output`.
            ReleaseCom(output);
        }
    }
    ~FirstOutput() {
        // Released in reverse order of acquisition.
        ReleaseCom(output);
        ReleaseCom(adapter);
        ReleaseCom(factory);
    }
    FirstOutput(const FirstOutput&) = delete;
    FirstOutput& operator=(const FirstOutput&) = delete;
};

std::vector<DisplayMode> ListModes() {
    std::vector<DisplayMode> modes;
    FirstOutput first;
    IDXGIOutput1* output = nullptr;
    if (first.output == nullptr ||
        FAILED(first.output->QueryInterface(__uuidof(IDXGIOutput1), reinterpret_cast<void**>(&output)))) {
        return modes;
    }
    // The first call, without an array, yields only the count; the second fills the array and
    // writes the count again, so the vector is cut to what was delivered.
    UINT count = 0;
    if (SUCCEEDED(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, nullptr)) && count != 0) {
        std::vector<DXGI_MODE_DESC> described(count);
        if (SUCCEEDED(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, described.data()))) {
            described.resize(count);
            for (const DXGI_MODE_DESC& mode : described) {
                modes.push_back({static_cast<std::int32_t>(mode.Width), static_cast<std::int32_t>(mode.Height),
                                 mode.RefreshRate.Numerator, mode.RefreshRate.Denominator});
            }
        }
    }
    ReleaseCom(output);
    return modes;
}

// The desktop's size and the rate of the mode closest to it (60 / 1 when the output names none).
DesktopReference Desktop() {
    DesktopReference desktop;
    FirstOutput first;
    DXGI_OUTPUT_DESC description{};
    if (first.output == nullptr || FAILED(first.output->GetDesc(&description))) {
        return desktop;
    }
    // The right and bottom edges are exclusive, so a span from 0 to 1920 gives a width of 1920.
    const RECT& area = description.DesktopCoordinates;
    desktop.width = area.right - area.left;
    desktop.height = area.bottom - area.top;
    // The refresh rate stays zero in the request, which leaves it open for the match.
    DXGI_MODE_DESC wanted{};
    wanted.Width = static_cast<UINT>(desktop.width);
    wanted.Height = static_cast<UINT>(desktop.height);
    wanted.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    DXGI_MODE_DESC closest{};
    if (SUCCEEDED(first.output->FindClosestMatchingMode(&wanted, &closest, nullptr))) {
        desktop.refreshNumerator = closest.RefreshRate.Numerator;
        desktop.refreshDenominator = closest.RefreshRate.Denominator;
    } else {
        desktop.refreshNumerator = 60;
        desktop.refreshDenominator = 1;
    }
    return desktop;
}

} // namespace

DisplayOutput QueryDisplayOutput() {
    DisplayOutput output;
    output.modes = ListModes();
    output.desktop = Desktop();
    return output;
}

} // namespace platform
