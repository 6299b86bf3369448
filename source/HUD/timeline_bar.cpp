/*
 * Draws a timeline bar along the bottom of the screen and converts between pixel columns and
 * seconds on it. TimelineGeometry derives the bar's pixel edges from the screen size, and the same
 * edges serve both for placing the drawing and for reading a press. TimelineBar::Create makes the
 * vertex buffer, the shaders and the input layout once. Draw then rebuilds all the vertices on the
 * CPU on every call, uploads them and issues a single draw.
 */
#include "HUD/timeline_bar.h"

#include "gpu/shader_compiler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Takes positions already in clip space, so no matrix or constant buffer has to be bound.
const char* const kBarVertexShaderText = R"(
struct VertexInput
{
    float3 position : POSITION;
    float4 color : COLOR0;
};

struct PixelInput
{
    float4 position : SV_POSITION;
    float4 color : COLOR0;
};

PixelInput main(VertexInput input)
{
    PixelInput output;
    output.position = float4(input.position, 1.0f);
    output.color = input.color;
    return output;
}
)";

const char* const kBarPixelShaderText = R"(
struct PixelInput
{
    float4 position : SV_POSITION;
    float4 color : COLOR0;
};

float4 main(PixelInput input) : SV_Target
{
    return input.color;
}
)";

// Matches the input layout in Create: three position floats put the colour at byte 12, and the
// whole vertex takes 28 bytes. Changing a field means changing the layout and the shader input
// too.
struct BarVertex {
    float x, y, z;
    float r, g, b, a;
};

struct Rgba {
    float r, g, b, a;
};

// The track, the part played, the loop and the marker: four rectangles of two triangles each.
constexpr int kRectangles = 4;
// 24 vertices, the size of the buffer, of the array Draw fills and of the draw call. A further
// rectangle needs kRectangles raised, or Draw writes past the array.
constexpr int kVertices = kRectangles * 6;

constexpr Rgba kTrack{0.25f, 0.25f, 0.3f, 0.7f};
constexpr Rgba kPlayed{0.5f, 0.35f, 0.95f, 0.9f};
constexpr Rgba kLoop{1.0f, 0.6f, 0.2f, 0.9f};
constexpr Rgba kMarker{1.0f, 1.0f, 1.0f, 1.0f};

// Bar heights in pixels: the bar itself, the marker above and below it, the band a press counts in.
constexpr int kBottomMargin = 4;
constexpr int kBarHeight = 6;
constexpr int kMarkerOverhang = 5;
constexpr int kMarkerWidth = 3;
constexpr int kHitBand = 28;
constexpr int kSideMargin = 20;

} // namespace

// For 1280 x 720: left 20, right 1260, top 710, bottom 716, and presses count from row 692 down.
TimelineGeometry TimelineGeometry::For(int screenWidth, int screenHeight) {
    TimelineGeometry geometry;
    geometry.left = kSideMargin;
    // Keeps the bar at least one pixel wide on a very narrow screen, so SecondsAt does not divide
    // by zero: a width of 30 gives max(10, 21) = 21.
    geometry.right = std::max(screenWidth - kSideMargin, geometry.left + 1);
    geometry.bottom = screenHeight - kBottomMargin;
    geometry.top = geometry.bottom - kBarHeight;
    geometry.hitTop = screenHeight - kHitBand;
    return geometry;
}

// Reaches 10 pixels beyond each end, so that the first and last moments are easy to press;
// SecondsAt clamps those columns to the ends.
bool TimelineGeometry::Hit(int x, int y) const {
    return y >= hitTop && x >= left - kSideMargin / 2 && x <= right + kSideMargin / 2;
}

// On a 1280-pixel screen column 640 is 620 of 1240 pixels along, a share of 0.5, so half of
// kTimelineSeconds.
double TimelineGeometry::SecondsAt(int x) const {
    const double share = static_cast<double>(x - left) / static_cast<double>(right - left);
    return std::clamp(share, 0.0, 1.0) * kTimelineSeconds;
}

// The inverse of SecondsAt, kept fractional so that the marker can move by less than a pixel.
// Times outside the timeline land on its ends.
float TimelineGeometry::ColumnOf(double seconds) const {
    const double share = std::clamp(seconds / kTimelineSeconds, 0.0, 1.0);
    return static_cast<float>(left + share * (right - left));
}

TimelineBar::~TimelineBar() {
    Release();
}

// Starts from a released state, so it can be called again for another size. A failure leaves the
// objects made so far in place; Draw refuses to run without the full set.
bool TimelineBar::Create(gpu::Device* device, int screenWidth, int screenHeight) {
    Release();
    if (device == nullptr || screenWidth <= 0 || screenHeight <= 0) {
        return false;
    }
    m_screenWidth = screenWidth;
    m_screenHeight = screenHeight;
    m_geometry = TimelineGeometry::For(screenWidth, screenHeight);

    gpu::BufferDesc vertices;
    vertices.byteWidth = sizeof(BarVertex) * kVertices;
    // Dynamic and writable by the CPU, because Draw maps and refills it on every call.
    vertices.usage = gpu::Usage::Dynamic;
    vertices.bindFlags = gpu::kBindVertexBuffer;
    vertices.cpuAccessFlags = gpu::kCpuAccessWrite;
    if (gpu::Failed(device->CreateBuffer(vertices, nullptr, &m_vertexBuffer))) {
        return false;
    }

    gpu::Blob* vertexCode = gpu::CompileEmbeddedOrNull(kBarVertexShaderText, "vs_4_0");
    if (vertexCode == nullptr) {
        return false;
    }
    gpu::Result result =
        device->CreateVertexShader(vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(), &m_vertexShader);
    if (gpu::Succeeded(result)) {
        const gpu::InputElementDesc elements[] = {
            {"POSITION", 0, gpu::Format::R32G32B32_Float, 0, 0, gpu::InputClassification::PerVertex, 0},
            {"COLOR", 0, gpu::Format::R32G32B32A32_Float, 0, 12, gpu::InputClassification::PerVertex, 0},
        };
        // The layout is checked against the vertex shader's compiled input signature, so the code
        // blob must live until this call is done.
        result = device->CreateInputLayout(elements, 2, vertexCode->GetBufferPointer(), vertexCode->GetBufferSize(),
                                           &m_inputLayout);
    }
    // Released before the result is looked at, so the blob is freed on failure as well.
    vertexCode->Release();
    if (gpu::Failed(result)) {
        return false;
    }
    gpu::Blob* pixelCode = gpu::CompileEmbeddedOrNull(kBarPixelShaderText, "ps_4_0");
    if (pixelCode == nullptr) {
        return false;
    }
    result = device->CreatePixelShader(pixelCode->GetBufferPointer(), pixelCode->GetBufferSize(), &m_pixelShader);
    pixelCode->Release();
    return gpu::Succeeded(result);
}

// Expects the caller to have bound the overlay's blend state, and leaves its own shaders, layout,
// topology and vertex buffer bound on return.
bool TimelineBar::Draw(gpu::DeviceContext* context, double now, std::optional<double> loopStart,
                       std::optional<double> loopEnd) {
    if (context == nullptr || m_vertexBuffer == nullptr || m_vertexShader == nullptr || m_pixelShader == nullptr ||
        m_inputLayout == nullptr) {
        return false;
    }
    const TimelineGeometry& g = m_geometry;
    // Window pixels to clip space, y upwards.
    const auto clipX = [this](float x) { return 2.0f * x / static_cast<float>(m_screenWidth) - 1.0f; };
    // On 720 rows, row 0 maps to 1, row 360 to 0 and row 720 to -1.
    const auto clipY = [this](float y) { return 1.0f - 2.0f * y / static_cast<float>(m_screenHeight); };
    std::array<BarVertex, kVertices> vertices{};
    int next = 0;
    // Appends six vertices at `next`. Later rectangles are drawn over earlier ones, so the order
    // of the calls below is the stacking order.
    const auto rectangle = [&](float left, float top, float right, float bottom, Rgba colour) {
        const float x0 = clipX(left);
        const float x1 = clipX(right);
        const float y0 = clipY(top);
        const float y1 = clipY(bottom);
        // Clockwise on screen, the front faces' winding.
        for (const auto& [x, y] : {std::pair{x0, y1}, std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1},
                                  std::pair{x1, y0}, std::pair{x1, y1}}) {
            // Premultiplied, for the overlay's blend state.
            vertices[static_cast<std::size_t>(next++)] = {
                x, y, 0.0f, colour.r * colour.a, colour.g * colour.a, colour.b * colour.a, colour.a};
        }
    };
    const float top = static_cast<float>(g.top);
    const float bottom = static_cast<float>(g.bottom);
    // Serves as both the right edge of the part played and the middle of the marker, so the two
    // stay together.
    const float at = g.ColumnOf(now);
    rectangle(static_cast<float>(g.left), top, static_cast<float>(g.right), bottom, kTrack);
    rectangle(static_cast<float>(g.left), top, at, bottom, kPlayed);
    // One end alone is enough to show a loop; the missing one becomes the start or the end of the
    // timeline.
    if (loopStart || loopEnd) {
        const float from = g.ColumnOf(loopStart.value_or(0.0));
        // The rectangle below is at least one pixel wide, so a loop too short for the scale, or
        // with its end before its start, still shows.
        const float to = g.ColumnOf(loopEnd.value_or(kTimelineSeconds));
        // A thinner band over the middle of the bar, so that the part played shows through.
        rectangle(from, top + 2.0f, std::max(to, from + 1.0f), bottom - 2.0f, kLoop);
    } else {
        // A rectangle without area covers no pixels, but it keeps the marker at vertices 18 to 23
        // whether or not there is a loop.
        rectangle(0.0f, 0.0f, 0.0f, 0.0f, kLoop);
    }
    rectangle(at - kMarkerWidth / 2.0f, top - kMarkerOverhang, at + kMarkerWidth / 2.0f + 1.0f,
              bottom + kMarkerOverhang, kMarker);

    gpu::MappedSubresource mapped;
    // Discarding gives up the old contents so that the GPU can go on reading them undisturbed; the
    // whole buffer must then be written again, as the copy below does.
    if (gpu::Failed(context->Map(m_vertexBuffer, 0, gpu::MapType::WriteDiscard, 0, &mapped))) {
        return false;
    }
    std::memcpy(mapped.data, vertices.data(), sizeof vertices);
    context->Unmap(m_vertexBuffer, 0);

    const std::uint32_t stride = sizeof(BarVertex);
    const std::uint32_t offset = 0;
    context->IASetVertexBuffers(0, 1, &m_vertexBuffer, &stride, &offset);
    context->IASetPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    context->IASetInputLayout(m_inputLayout);
    context->VSSetShader(m_vertexShader);
    context->PSSetShader(m_pixelShader);
    context->Draw(kVertices, 0);
    return true;
}

// Runs at the start of Create and at destruction, so it has to cope with a bar that holds none,
// some or all of these four objects.
void TimelineBar::Release() {
    gpu::SafeRelease(m_vertexBuffer);
    gpu::SafeRelease(m_vertexShader);
    gpu::SafeRelease(m_pixelShader);
    gpu::SafeRelease(m_inputLayout);
}
