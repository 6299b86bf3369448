#include "ship_texture.h"

#include "noise.h"
#include "ship_atlas.h"

#include <cmath>
#include <functional>

namespace pictures {

namespace {

struct Canvas {
    std::vector<Vec3> colour;
    int width, height;
    Vec3& At(int x, int y) { return colour[static_cast<std::size_t>(y) * width + x]; }
};

void Fill(Canvas& c, const AtlasRect& r, const std::function<Vec3(int, int)>& f) {
    for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            c.At(x, y) = f(x, y);
        }
    }
}

// Plating: the region is split recursively into panels; each panel gets a slightly different
// tone, a dark seam with a light bevel along its edges and rivets along some of them.
void Plate(Canvas& c, const AtlasRect& r, Random& random, Vec3 base, double minPanel, std::uint32_t seed) {
    struct Panel {
        double x0, y0, x1, y1;
    };
    std::vector<Panel> panels;
    std::function<void(Panel, int)> split = [&](Panel p, int depth) {
        const double w = p.x1 - p.x0, h = p.y1 - p.y0;
        const bool canSplitX = w > 2 * minPanel, canSplitY = h > 2 * minPanel;
        if (depth > 6 || (!canSplitX && !canSplitY) || (depth > 2 && random.Uniform() < 0.18)) {
            panels.push_back(p);
            return;
        }
        const bool alongX = canSplitX && (!canSplitY || w * random.Uniform(0.6, 1.4) > h);
        const double t = random.Uniform(0.3, 0.7);
        if (alongX) {
            const double m = std::round(p.x0 + w * t);
            split({p.x0, p.y0, m, p.y1}, depth + 1);
            split({m, p.y0, p.x1, p.y1}, depth + 1);
        } else {
            const double m = std::round(p.y0 + h * t);
            split({p.x0, p.y0, p.x1, m}, depth + 1);
            split({p.x0, m, p.x1, p.y1}, depth + 1);
        }
    };
    split({static_cast<double>(r.x0), static_cast<double>(r.y0), static_cast<double>(r.x1), static_cast<double>(r.y1)}, 0);
    for (const Panel& p : panels) {
        const double tone = random.Uniform(0.93, 1.06);
        const bool rivets = random.Uniform() < 0.5;
        const bool vented = random.Uniform() < 0.08 && (p.x1 - p.x0) > 30 && (p.y1 - p.y0) > 20;
        for (int y = static_cast<int>(p.y0); y < static_cast<int>(p.y1); ++y) {
            for (int x = static_cast<int>(p.x0); x < static_cast<int>(p.x1); ++x) {
                const double dx0 = x - p.x0, dx1 = p.x1 - 1 - x, dy0 = y - p.y0, dy1 = p.y1 - 1 - y;
                const double edge = std::min(std::min(dx0, dx1), std::min(dy0, dy1));
                const Vec3 pos{x * 0.05, y * 0.05, seed * 1.0};
                const double grime = 0.5 + 0.5 * Fbm(pos, 5, seed);
                const double streak = Fbm(Vec3{x * 0.004, y * 0.12, seed * 2.0}, 3, seed + 1);
                Vec3 colour = base * (tone * (0.9 + 0.12 * grime) * (1.0 - 0.06 * Saturate(streak)));
                if (edge < 1.0) {
                    colour = colour * 0.42;  // seam
                } else if (edge < 2.0 && (dx0 < 2.0 || dy0 < 2.0)) {
                    colour = colour * 1.12;  // bevel catching the light
                } else if (edge < 2.0) {
                    colour = colour * 0.8;
                }
                if (rivets && edge >= 3.0 && edge < 4.5) {
                    const double along = (dx0 < 4.5 || dx1 < 4.5) ? y : x;
                    if (std::fmod(along, 7.0) < 1.5) {
                        colour = colour * 0.7;
                    }
                }
                if (vented && edge > 6 && std::fmod(static_cast<double>(y), 4.0) < 1.6) {
                    colour = colour * 0.45;  // grille slots
                }
                c.At(x, y) = colour;
            }
        }
    }
}

void Stripe(Canvas& c, const AtlasRect& r, int y0, int y1, Vec3 colour) {
    for (int y = std::max(r.y0, y0); y < std::min(r.y1, y1); ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
            // Paint keeps the seams and grime of the plate below it.
            const Vec3 below = c.At(x, y);
            const double luminance = (below.x + below.y + below.z) / 3.0;
            c.At(x, y) = colour * (luminance / 0.7);
        }
    }
}

// Lettering seen from outside the hull: the atlas wraps the right flank upwards and the left
// flank downwards, so the right flank's text is drawn upside down and the left flank's mirrored.
void Letter(Canvas& c, const FontAtlas& font, int x, int y, const std::string& text, Vec3 colour, double scale,
            bool flipX, bool flipY) {
    int width = 0;
    for (const char ch : text) {
        width += ch == ' ' ? static_cast<int>(8 * scale) : static_cast<int>(font.glyphs[static_cast<std::size_t>(ch - kFirstGlyph)].width * scale) + static_cast<int>(2 * scale);
    }
    const int height = static_cast<int>(kFontHeight * scale);
    const int x0 = x;
    for (const char ch : text) {
        const int index = ch - kFirstGlyph;
        if (ch == ' ') {
            x += static_cast<int>(8 * scale);
            continue;
        }
        const FontAtlas::Glyph& g = font.glyphs[static_cast<std::size_t>(index)];
        const int w = static_cast<int>(g.width * scale), h = static_cast<int>(kFontHeight * scale);
        for (int gy = 0; gy < h; ++gy) {
            for (int gx = 0; gx < w; ++gx) {
                const int sx = g.x + std::min(g.width - 1, static_cast<int>(gx / scale));
                const int sy = std::min(kFontHeight - 1, static_cast<int>(gy / scale));
                const double a = font.image.At(sx, sy)[3] / 255.0;
                const int lx = x + gx - x0, ly = gy;
                const int tx = x0 + (flipX ? width - 1 - lx : lx), ty = y + (flipY ? height - 1 - ly : ly);
                if (tx >= 0 && ty >= 0 && tx < c.width && ty < c.height) {
                    c.At(tx, ty) = Lerp(c.At(tx, ty), colour, a * 0.92);
                }
            }
        }
        x += w + static_cast<int>(2 * scale);
    }
}

} // namespace

Image MakeShipTexture(const FontAtlas& lettering) {
    Canvas c{std::vector<Vec3>(static_cast<std::size_t>(kShipTextureWidth) * kShipTextureHeight), kShipTextureWidth,
             kShipTextureHeight};
    Random random(1101);

    // Hull: the fuselage maps its length to x (nose at the left) and its circumference to y
    // (right side at the top edge, then top, left side, bottom, right side again).
    const Vec3 hullWhite{0.80, 0.81, 0.83};
    Plate(c, kHullRegion, random, hullWhite, 16, 71);
    const int h = kHullRegion.y1;
    // Dark spine along the top and a blue stripe down each flank.
    Stripe(c, kHullRegion, static_cast<int>(h * 0.22), static_cast<int>(h * 0.28), Vec3{0.30, 0.32, 0.36});
    Stripe(c, kHullRegion, static_cast<int>(h * 0.08), static_cast<int>(h * 0.115), Vec3{0.16, 0.32, 0.62});
    Stripe(c, kHullRegion, static_cast<int>(h * 0.385), static_cast<int>(h * 0.42), Vec3{0.16, 0.32, 0.62});
    Stripe(c, kHullRegion, static_cast<int>(h * 0.58), static_cast<int>(h * 0.92), Vec3{0.52, 0.54, 0.57});  // darker belly
    // Orange nose band.
    for (int y = 0; y < h; ++y) {
        for (int x = 40; x < 62; ++x) {
            c.At(x, y) = Mul(c.At(x, y), Vec3{1.15, 0.62, 0.25});
        }
    }
    // Hull lettering on both flanks, written nose to tail.
    Letter(c, lettering, 250, static_cast<int>(h * 0.12), "Y-11  ORVANE", Vec3{0.12, 0.14, 0.18}, 0.75, false, true);
    Letter(c, lettering, 250, static_cast<int>(h * 0.43), "Y-11  ORVANE", Vec3{0.12, 0.14, 0.18}, 0.75, true, false);
    // Scorching towards the tail, where the exhaust passes.
    Fill(c, {520, 0, 640, h}, [&](int x, int y) {
        const double t = SmoothStep(520, 640, x) * (0.6 + 0.4 * Fbm(Vec3{x * 0.03, y * 0.03, 5}, 4, 77));
        return c.At(x, y) * (1.0 - 0.55 * t);
    });

    // Wings and nacelles: grey plating with red-orange chevrons and a roundel.
    Plate(c, kWingRegion, random, Vec3{0.70, 0.71, 0.73}, 14, 81);
    Fill(c, kWingRegion, [&](int x, int y) {
        const double fx = static_cast<double>(x - kWingRegion.x0) / (kWingRegion.x1 - kWingRegion.x0);
        const double fy = static_cast<double>(y - kWingRegion.y0) / (kWingRegion.y1 - kWingRegion.y0);
        Vec3 colour = c.At(x, y);
        const double luminance = (colour.x + colour.y + colour.z) / 3.0 / 0.7;
        // Chevron near the wing tip (fy near 1 is the tip): two bands bent at the chord middle.
        const double chevron = fy - 0.25 * std::fabs(fx - 0.5);
        if ((chevron > 0.66 && chevron < 0.71) || (chevron > 0.74 && chevron < 0.77)) {
            colour = Vec3{0.85, 0.30, 0.10} * luminance;
        }
        // Roundel on the outer wing.
        const double rx = (fx - 0.45) * 416, ry = (fy - 0.45) * 190;
        const double rr = std::sqrt(rx * rx + ry * ry);
        if (rr < 26) {
            colour = (rr < 11 ? Vec3{0.85, 0.85, 0.88} : (rr < 19 ? Vec3{0.15, 0.30, 0.62} : Vec3{0.85, 0.85, 0.88})) * luminance;
        }
        // Trailing-edge flaps: a darker strip along one long side.
        if (fx > 0.86 && fx < 0.88) {
            colour = colour * 0.5;
        }
        return colour;
    });

    // Canopy glass: deep blue, lighter towards the top, with a sky reflection streak and frame.
    Fill(c, kGlassRegion, [&](int x, int y) {
        const double fx = static_cast<double>(x - kGlassRegion.x0) / (kGlassRegion.x1 - kGlassRegion.x0);
        const double fy = static_cast<double>(y - kGlassRegion.y0) / (kGlassRegion.y1 - kGlassRegion.y0);
        Vec3 colour = Lerp(Vec3{0.10, 0.22, 0.40}, Vec3{0.02, 0.04, 0.09}, fy);
        const double streak = std::exp(-std::pow((fx * 0.7 + fy - 0.45) / 0.05, 2));
        colour = colour + Vec3{0.55, 0.65, 0.75} * (streak * (1 - fy));
        const double frameX = std::fmod(fx * 4.0, 1.0);
        if (frameX < 0.04 || fy > 0.93) {
            colour = Vec3{0.25, 0.26, 0.28};
        }
        return colour;
    });

    // Engine metal: dark, ribbed, with heat tint.
    Fill(c, kMetalRegion, [&](int x, int y) {
        const double fy = static_cast<double>(y - kMetalRegion.y0) / (kMetalRegion.y1 - kMetalRegion.y0);
        const double ribs = std::fmod(static_cast<double>(x), 10.0) < 2.0 ? 0.7 : 1.0;
        const double n = 0.5 + 0.5 * Fbm(Vec3{x * 0.08, y * 0.08, 9}, 4, 91);
        Vec3 colour = Vec3{0.26, 0.27, 0.30} * (ribs * (0.85 + 0.3 * n));
        colour = Lerp(colour, Vec3{0.35, 0.25, 0.30}, SmoothStep(0.6, 1.0, fy) * 0.6);  // heat-blued lip
        return colour;
    });

    // Exhaust glow: white-hot centre through cyan to a deep blue rim.
    Fill(c, kGlowRegion, [&](int x, int y) {
        const double fx = (x + 0.5 - kGlowRegion.x0) / (kGlowRegion.x1 - kGlowRegion.x0) * 2 - 1;
        const double fy = (y + 0.5 - kGlowRegion.y0) / (kGlowRegion.y1 - kGlowRegion.y0) * 2 - 1;
        const double r = std::sqrt(fx * fx + fy * fy);
        const Vec3 hot{1.0, 1.0, 1.0}, mid{0.35, 0.85, 1.0}, rim{0.10, 0.18, 0.55};
        Vec3 colour = r < 0.35 ? Lerp(hot, mid, r / 0.35) : Lerp(mid, rim, Saturate((r - 0.35) / 0.6));
        colour = colour * (1.0 + 0.08 * std::sin(r * 40.0));  // shock rings
        return colour;
    });

    // Painted fins: deep red with plating.
    Plate(c, kPaintRegion, random, Vec3{0.66, 0.16, 0.12}, 12, 95);
    Fill(c, kPaintRegion, [&](int x, int y) {
        const double fy = static_cast<double>(y - kPaintRegion.y0) / (kPaintRegion.y1 - kPaintRegion.y0);
        return fy < 0.18 ? c.At(x, y) * 1.35 + Vec3{0.15, 0.15, 0.12} : c.At(x, y);  // pale fin tips
    });

    Image image(kShipTextureWidth, kShipTextureHeight);
    for (int y = 0; y < kShipTextureHeight; ++y) {
        for (int x = 0; x < kShipTextureWidth; ++x) {
            const Vec3 v = c.At(x, y);
            image.Set(x, y, v.x, v.y, v.z);
        }
    }
    return image;
}

} // namespace pictures
