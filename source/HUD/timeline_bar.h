#pragma once

#include "gpu/device.h"

#include <optional>

// The minute as a bar along the bottom of demo-debug's overlay: the part played so far, the loop
// when one is set, and a marker at the moment shown. The author clicks or drags on it to go to a
// moment; where it lies and which moment a point of it stands for are in TimelineGeometry.
struct TimelineGeometry {
    // The bar in window pixels (y downwards): x from left to right, y from top to bottom.
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    // The band a press on it counts for: the bottom of the screen, somewhat wider than the bar.
    int hitTop = 0;

    static TimelineGeometry For(int screenWidth, int screenHeight);
    bool Hit(int x, int y) const;
    // The demo time at window column x: 0 at the left end, the demo's length at the right, and
    // kept within the two for a pointer dragged beyond them.
    double SecondsAt(int x) const;
    // The column of demo time `seconds`.
    float ColumnOf(double seconds) const;
};

// The demo's length the bar shows, in seconds.
inline constexpr double kTimelineSeconds = 60.0;

class TimelineBar {
public:
    TimelineBar() = default;
    ~TimelineBar();
    TimelineBar(const TimelineBar&) = delete;
    TimelineBar& operator=(const TimelineBar&) = delete;

    // The shaders and the vertex buffer for a screen of the given size. False when any cannot be
    // made (the bar is then not drawn).
    bool Create(gpu::Device* device, int screenWidth, int screenHeight);
    // Draws the bar for demo time `now` and the loop [loopStart, loopEnd) when there is one, in
    // front of everything, with the overlay's blend state (premultiplied alpha) as bound.
    bool Draw(gpu::DeviceContext* context, double now, std::optional<double> loopStart, std::optional<double> loopEnd);
    void Release();

    const TimelineGeometry& Geometry() const { return m_geometry; }

private:
    TimelineGeometry m_geometry;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    gpu::Buffer* m_vertexBuffer = nullptr;
    gpu::VertexShader* m_vertexShader = nullptr;
    gpu::PixelShader* m_pixelShader = nullptr;
    gpu::InputLayout* m_inputLayout = nullptr;
};
