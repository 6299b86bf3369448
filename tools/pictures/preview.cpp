/*
 * Draws meshes into shaded pictures on the CPU and rearranges or shrinks finished pictures. The
 * mesh renderer measures the mesh along the view axes, projects each triangle onto a sample grid
 * twice the output size in both directions, keeps the nearest surface per sample and averages the
 * samples into pixels. The cube map layout and the box filter work on pixel bytes alone. The three
 * functions share no state, and each returns a new picture and leaves its input unchanged.
 */
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pictures {

Image RenderMesh(const Mesh& mesh, const PreviewView& view, int width, int height, const Image* texture, Vec3 towardsLight) {
    constexpr int kSuper = 2;
    const int w = width * kSuper, h = height * kSuper;
    // Depth grows along view.forward, so smaller is nearer, and the maximum lets the first surface
    // to cover a sample win.
    std::vector<double> depth(static_cast<std::size_t>(w) * h, std::numeric_limits<double>::max());
    std::vector<Vec3> colour(static_cast<std::size_t>(w) * h, Vec3{0.07, 0.08, 0.10});
    const Vec3 light = Normalize(towardsLight);

    // An empty mesh leaves these bounds reversed, but then no triangle uses them and the result is
    // plain background.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const MeshVertex& v : mesh.vertices) {
        minX = std::min(minX, Dot(v.position, view.right));
        maxX = std::max(maxX, Dot(v.position, view.right));
        minY = std::min(minY, Dot(v.position, view.up));
        maxY = std::max(maxY, Dot(v.position, view.up));
    }
    // The smaller ratio makes both extents fit, and 0.9 leaves a margin. With 400 by 200 samples
    // and a mesh 4 wide and 1 high, the ratios are 100 and 200, so the scale is 90 and the mesh
    // spans 360 samples.
    const double scale = 0.9 * std::min(w / (maxX - minX), h / (maxY - minY));
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;

    for (std::size_t t = 0; t + 2 < mesh.vertices.size(); t += 3) {
        const MeshVertex* v[3] = {&mesh.vertices[t], &mesh.vertices[t + 1], &mesh.vertices[t + 2]};
        double sx[3], sy[3], sz[3];
        for (int i = 0; i < 3; ++i) {
            sx[i] = w / 2.0 + (Dot(v[i]->position, view.right) - cx) * scale;
            sy[i] = h / 2.0 - (Dot(v[i]->position, view.up) - cy) * scale;
            sz[i] = Dot(v[i]->position, view.forward);
        }
        // Twice the signed area; its sign follows the winding. Dividing by it below makes the
        // weights positive inside for either winding, so back faces are drawn too, while edge-on
        // triangles are skipped to avoid dividing by almost zero.
        const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
        if (std::fabs(area) < 1e-12) {
            continue;
        }
        const Vec3 faceNormal = Normalize(Cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position));
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // Weights of the corners at the sample's centre. For corners (0,0), (4,0), (0,4)
                // the area is 16, and the sample at (0.5, 0.5) gets 0.75, 0.125 and 0.125.
                const double b0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                const double b1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                const double b2 = 1 - b0 - b1;
                // A zero weight counts as inside, so triangles sharing an edge leave no gap along
                // it.
                if (b0 < 0 || b1 < 0 || b2 < 0) {
                    continue;
                }
                // Plain linear weights are exact here because the projection is orthographic;
                // perspective would need a correction by depth.
                const double z = b0 * sz[0] + b1 * sz[1] + b2 * sz[2];
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                if (z >= depth[i]) {
                    continue;
                }
                depth[i] = z;
                if (!texture) {
                    // Both sides lit alike, so a wrongly wound triangle would not hide here;
                    // the tests check the winding.
                    const double lambert = std::fabs(Dot(faceNormal, light));
                    const double g = 0.18 + 0.75 * lambert;
                    colour[i] = Vec3{g, g, g * 1.03};
                    continue;
                }
                const double u = b0 * v[0]->u + b1 * v[1]->u + b2 * v[2]->u;
                const double tv = b0 * v[0]->v + b1 * v[1]->v + b2 * v[2]->v;
                const int tx = std::clamp(static_cast<int>(u * texture->width), 0, texture->width - 1);
                // v counts from the bottom but rows from the top, so v = 1 reads row 0, and v = 0
                // gives the height itself, which the clamp brings back to the last row.
                const int ty = std::clamp(static_cast<int>((1.0 - tv) * texture->height), 0, texture->height - 1);
                const std::uint8_t* texel = texture->At(tx, ty);
                const Vec3 n = Normalize(v[0]->normal * b0 + v[1]->normal * b1 + v[2]->normal * b2);
                const double lambert = std::max(0.0, Dot(n, light));
                const Vec3 reflection = Normalize(n * (2 * lambert) - light);
                // Without the lambert test, a surface turned from the light would have the
                // reflection -light and could show a highlight on its dark side.
                const double specular = lambert > 0 ? std::pow(std::max(0.0, Dot(reflection, view.forward * -1.0)), 32.0) * 0.5 : 0;
                const double lit = std::min(1.0, 0.3 + lambert);
                colour[i] = Vec3{texel[0] / 255.0, texel[1] / 255.0, texel[2] / 255.0} * lit + Vec3{specular, specular, specular};
            }
        }
    }
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Vec3 sum;
            for (int j = 0; j < kSuper; ++j) {
                for (int i = 0; i < kSuper; ++i) {
                    sum = sum + colour[static_cast<std::size_t>(y * kSuper + j) * w + x * kSuper + i];
                }
            }
            sum = sum * (1.0 / (kSuper * kSuper));
            image.Set(x, y, sum.x, sum.y, sum.z);
        }
    }
    return image;
}

Image CubeCross(const std::array<Image, 6>& faces) {
    // The first face sets the cell size, so the other faces must be at least that large.
    const int n = faces[0].width;
    Image cross(4 * n, 3 * n);
    for (std::size_t i = 0; i < cross.rgba.size(); i += 4) {
        cross.rgba[i] = cross.rgba[i + 1] = cross.rgba[i + 2] = 40;
        cross.rgba[i + 3] = 255;
    }
    // Face index and its cell in the cross (column, row).
    const int cells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
    for (int f = 0; f < 6; ++f) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const std::uint8_t* s = faces[static_cast<std::size_t>(f)].At(x, y);
                std::uint8_t* d = cross.At(cells[f][0] * n + x, cells[f][1] * n + y);
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
            }
        }
    }
    return cross;
}

Image Downscale(const Image& image, int factor) {
    // Integer division drops leftover columns and rows at the right and bottom: width 1030 with
    // factor 4 gives 257, leaving two columns unread. The factor must not be zero.
    Image out(image.width / factor, image.height / factor);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int j = 0; j < factor; ++j) {
                    for (int i = 0; i < factor; ++i) {
                        sum += image.At(x * factor + i, y * factor + j)[c];
                    }
                }
                // Adding half the divisor rounds to nearest: with factor 2, a sum of 11 gives 13 /
                // 4 = 3, where plain division would give 2.
                out.At(x, y)[c] = static_cast<std::uint8_t>((sum + factor * factor / 2) / (factor * factor));
            }
        }
    }
    return out;
}

} // namespace pictures
