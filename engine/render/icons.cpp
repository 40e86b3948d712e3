// Named sprites and the procedural icons: small vector drawings rasterised
// on the CPU with signed distances, so every size stays crisp and no image
// files are needed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/render/render.h"

namespace vt {

namespace {

// Built on the first call, so registering from another file's static initialiser doesn't depend on
// start-up order. This map is separate from ProceduralIcon's cache: an icon id is not found here
// unless someone registers it.
std::map<std::string, std::shared_ptr<Texture>>& Sprites() {
    static std::map<std::string, std::shared_ptr<Texture>> s;
    return s;
}

// Paints shapes into a texture. Coordinates are -1..1 with y up; each shape
// is a signed distance (negative inside) in those units.
class Painter {
public:
    // Keeps a reference, so the texture must outlive the painter. The width alone sets n_ for both
    // axes, so the texture must be square.
    explicit Painter(Texture& t) : t_(t), n_(t.width()) {}

    using Sdf = std::function<float(Vec2)>;
    // Evaluates sdf once per pixel and blends c over what is already there, so the order of Paint
    // calls is the stacking order. Colour channels must stay in 0..1, since the byte casts below
    // don't clamp.
    void Paint(const Sdf& sdf, const Color& c) {
        const float px = 2.f / n_;  // one pixel in shape units
        std::vector<uint8_t>& p = t_.pixels();
        for (int y = 0; y < n_; ++y)
            for (int x = 0; x < n_; ++x) {
                // Samples at pixel centres and flips y, because row 0 is the top. With n_ = 8, px
                // is 0.25 and the first pixel maps to (-0.875, 0.875).
                const Vec2 q((x + 0.5f) * px - 1.f, 1.f - (y + 0.5f) * px);
                // Turns distance into a ramp one pixel wide: half a pixel inside gives 1, on the
                // edge 0.5, half a pixel outside 0. This relies on sdf growing about one unit per
                // unit; a steeper function gives a harder edge, a flatter one a blurrier edge.
                const float cov = glm::clamp(0.5f - sdf(q) / px, 0.f, 1.f) * c.a;
                if (cov <= 0.f) continue;
                uint8_t* d = &p[(static_cast<size_t>(y) * n_ + x) * 4];
                // Straight-alpha "over".
                const float da = d[3] / 255.f;
                // Example: white at coverage 0.5 over the 0.35 black rim gives alpha 0.5 + 0.35 *
                // 0.5 = 0.675 and a channel of 0.5 / 0.675, about 0.74.
                const float oa = cov + da * (1.f - cov);
                auto mix = [&](float src, uint8_t dst) {
                    // Dividing by oa stores the colour unmultiplied. An empty pixel has da = 0, so
                    // its black adds nothing and edges get no dark fringe.
                    return oa > 0 ? (src * cov + dst / 255.f * da * (1.f - cov)) / oa : 0.f;
                };
                d[0] = uint8_t(std::lround(mix(c.r, d[0]) * 255.f));
                d[1] = uint8_t(std::lround(mix(c.g, d[1]) * 255.f));
                d[2] = uint8_t(std::lround(mix(c.b, d[2]) * 255.f));
                d[3] = uint8_t(std::lround(oa * 255.f));
            }
    }

private:
    Texture& t_;
    int n_;
};

// ---- distance functions ----
float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
// w is half the line's thickness: r = 0.7 with w = 0.07 covers radii 0.63 to 0.77.
float Ring(Vec2 p, Vec2 c, float r, float w) { return std::fabs(glm::length(p - c) - r) - w; }
// h is the half size including the rounded corners: the box is shrunk by r, then grown back by it.
// Keep r no larger than the smaller half size, or the outline no longer matches h.
float Box(Vec2 p, Vec2 c, Vec2 h, float r = 0.f) {
    const Vec2 q = glm::abs(p - c) - h + Vec2(r);
    // The first term measures points outside the shrunk box, the second points inside it; at most
    // one of them is non-zero.
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
// A line with round ends; w is half its width, and the caps reach w beyond a and b.
float Segment(Vec2 p, Vec2 a, Vec2 b, float w) {
    const Vec2 pa = p - a, ba = b - a;
    // h is the position of the nearest point along a to b, clamped to the ends. The 1e-9 floor
    // avoids 0 / 0 when a equals b, which then gives a circle.
    const float h = glm::clamp(glm::dot(pa, ba) / std::max(1e-9f, glm::dot(ba, ba)), 0.f, 1.f);
    return glm::length(pa - ba * h) - w;
}
// Convex or concave polygon (even-odd), corners in order.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    // d holds a squared distance until the final square root. The list must not be empty, and
    // neighbouring corners must differ because the edge length is a divisor below.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.f;
    // j trails i and starts at the last corner, so the closing edge is included.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * glm::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        // Flips the sign for each edge crossed by a ray going right from p, so an odd count means
        // inside. The half-open height test counts a corner shared by two edges once, and either
        // winding works.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
float Union(float a, float b) { return std::min(a, b); }
// Keeps a where it lies outside b. Intersections are written inline below as std::max(a, b).
float Subtract(float a, float b) { return std::max(a, -b); }

const Color kWhite{1, 1, 1, 1};
const Color kShade{0, 0, 0, 0.35f};

// Every white icon gets a faint dark rim so it reads on light panels too.
void WithRim(Painter& p, const Painter::Sdf& f) {
    // Subtracting 0.05 grows the shape by that much, about 3 pixels at size 128. It must be
    // painted first so the white covers all but the rim; holes also darken inwards by the same
    // amount.
    p.Paint([&](Vec2 q) { return f(q) - 0.05f; }, kShade);
    p.Paint(f, kWhite);
}

// Counterclockwise for positive angles in radians, with y up.
Vec2 Rot(Vec2 v, float a) { return Vec2(v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)); }

float Arrow(Vec2 p, float angle) {
    // Turning the sample point by -angle turns the drawn shape by +angle.
    const Vec2 q = Rot(p, -angle);  // drawn pointing right, then turned
    return Union(Segment(q, Vec2(-0.6f, 0), Vec2(0.25f, 0), 0.13f),
                 Polygon(q, {Vec2(0.7f, 0), Vec2(0.1f, 0.5f), Vec2(0.1f, -0.5f)}));
}

float Gear(Vec2 p) {
    const float a = std::atan2(p.y, p.x);
    const float r = glm::length(p);
    // Eight teeth, from cos(8a). Multiplying by 3 and clamping flattens the wave into tips at
    // radius 0.76 and gaps at 0.48 with steep sides between them.
    const float teeth = 0.62f + 0.14f * glm::clamp(std::cos(a * 8.f) * 3.f, -1.f, 1.f);
    return Subtract(r - teeth, Circle(p, Vec2(0), 0.25f));
}

// Paints the layers of one icon back to front onto a transparent texture. An id that matches no
// branch paints nothing and returns false, which ProceduralIcon turns into nullptr.
bool DrawIcon(const std::string& id, Painter& P) {
    if (id == "app") {
        // The game's own icon (menus, the desktop): a seeker's sight cone
        // over the lawn, a hider peeking from below it.
        P.Paint([](Vec2 q) { return Box(q, Vec2(0), Vec2(0.92f), 0.3f); }, Color(0.24f, 0.55f, 0.25f, 1));
        P.Paint([](Vec2 q) { return Box(q, Vec2(0), Vec2(0.86f), 0.26f); }, Color(0.55f, 0.8f, 0.42f, 1));
        P.Paint([](Vec2 q) {
            const float wedge = Polygon(q, {Vec2(0, -0.2f), Vec2(-0.95f, 0.85f), Vec2(0.95f, 0.85f)});
            // Intersecting with the circle gives the wedge a curved far edge. The arc peaks at y =
            // 0.8, below the polygon's flat top at 0.85, so that straight edge never shows.
            return std::max(wedge, Circle(q, Vec2(0, -0.2f), 1.f));
        }, Color(1.f, 0.62f, 0.45f, 0.85f));
        P.Paint([](Vec2 q) { return Box(q, Vec2(0, -0.72f), Vec2(0.26f, 0.16f), 0.06f); }, Color(0.85f, 0.2f, 0.2f, 1));
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0, -0.32f), 0.33f); }, Color(0.25f, 0.15f, 0.08f, 1));
        // Smaller than the dark disc and shifted down by 0.04, so the dark one remains as a
        // crescent that is thickest at the top.
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0, -0.36f), 0.3f); }, Color(1.f, 0.83f, 0.22f, 1));
        P.Paint([](Vec2 q) { return Union(Circle(q, Vec2(-0.11f, -0.33f), 0.055f), Circle(q, Vec2(0.11f, -0.33f), 0.055f)); },
                Color(0.15f, 0.1f, 0.05f, 1));
    } else if (id == "coin") {
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0), 0.9f); }, Color(0.78f, 0.5f, 0.05f, 1));
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0), 0.74f); }, Color(1.f, 0.8f, 0.15f, 1));
        P.Paint([](Vec2 q) { return Ring(q, Vec2(0), 0.56f, 0.04f); }, Color(0.85f, 0.58f, 0.08f, 1));
        P.Paint([](Vec2 q) { return Box(q, Vec2(0), Vec2(0.1f, 0.36f), 0.08f); }, Color(0.85f, 0.58f, 0.08f, 1));
        P.Paint([](Vec2 q) { return Circle(q, Vec2(-0.32f, 0.38f), 0.12f); }, Color(1, 1, 0.85f, 0.8f));
    } else if (id == "pause") {
        WithRim(P, [](Vec2 q) { return Union(Box(q, Vec2(-0.3f, 0), Vec2(0.16f, 0.62f), 0.08f),
                                             Box(q, Vec2(0.3f, 0), Vec2(0.16f, 0.62f), 0.08f)); });
    } else if (id == "play") {
        // Subtracting 0.04 grows the triangle and rounds its corners; the tip moves from x = 0.7
        // to 0.74.
        WithRim(P, [](Vec2 q) { return Polygon(q, {Vec2(-0.45f, 0.65f), Vec2(0.7f, 0), Vec2(-0.45f, -0.65f)}) - 0.04f; });
    } else if (id == "gear") {
        WithRim(P, Gear);
    } else if (id == "cart") {
        WithRim(P, [](Vec2 q) {
            float d = Polygon(q, {Vec2(-0.6f, 0.45f), Vec2(0.75f, 0.45f), Vec2(0.55f, -0.2f), Vec2(-0.45f, -0.2f)});
            d = Union(d, Segment(q, Vec2(-0.85f, 0.7f), Vec2(-0.6f, 0.45f), 0.07f));
            d = Union(d, Segment(q, Vec2(-0.45f, -0.2f), Vec2(-0.5f, -0.4f), 0.06f));
            d = Union(d, Circle(q, Vec2(-0.35f, -0.6f), 0.14f));
            return Union(d, Circle(q, Vec2(0.45f, -0.6f), 0.14f));
        });
    } else if (id == "film") {
        WithRim(P, [](Vec2 q) {
            float d = Box(q, Vec2(-0.12f, 0), Vec2(0.55f, 0.42f), 0.1f);
            d = Union(d, Polygon(q, {Vec2(0.45f, 0.0f), Vec2(0.85f, 0.35f), Vec2(0.85f, -0.35f)}));
            // Holes at x = -0.45, -0.12 and 0.21. They are cut after the unions, since a later
            // union could fill them again.
            for (int i = 0; i < 3; ++i) d = Subtract(d, Box(q, Vec2(-0.45f + 0.33f * i, 0.28f), Vec2(0.08f, 0.06f)));
            for (int i = 0; i < 3; ++i) d = Subtract(d, Box(q, Vec2(-0.45f + 0.33f * i, -0.28f), Vec2(0.08f, 0.06f)));
            return d;
        });
    } else if (id == "speaker" || id == "speaker_off") {
        const bool off = id == "speaker_off";
        WithRim(P, [off](Vec2 q) {
            float d = Union(Box(q, Vec2(-0.55f, 0), Vec2(0.18f, 0.22f)),
                            Polygon(q, {Vec2(-0.45f, 0.22f), Vec2(0.05f, 0.6f), Vec2(0.05f, -0.6f), Vec2(-0.45f, -0.22f)}));
            if (off) {
                d = Union(d, Segment(q, Vec2(0.3f, 0.3f), Vec2(0.8f, -0.3f), 0.08f));
                return Union(d, Segment(q, Vec2(0.3f, -0.3f), Vec2(0.8f, 0.3f), 0.08f));
            }
            // Angle away from +X around the arcs' centre at x = 0.05; fabs makes the cut symmetric
            // above and below.
            const float ang = std::fabs(std::atan2(q.y, q.x - 0.05f));
            const float arcs = Union(Ring(q, Vec2(0.05f, 0), 0.38f, 0.06f), Ring(q, Vec2(0.05f, 0), 0.66f, 0.06f));
            // Keeps the rings within 0.8 radians, about 46 degrees, either side of +X. The limit
            // is an angle rather than a distance, so the arc ends are sharper than other edges.
            return Union(d, std::max(arcs, ang - 0.8f));
        });
    } else if (id == "note") {
        WithRim(P, [](Vec2 q) {
            float d = Circle(q, Vec2(-0.35f, -0.45f), 0.24f);
            d = Union(d, Circle(q, Vec2(0.45f, -0.3f), 0.24f));
            d = Union(d, Box(q, Vec2(-0.15f, 0.1f), Vec2(0.06f, 0.55f)));
            d = Union(d, Box(q, Vec2(0.65f, 0.22f), Vec2(0.06f, 0.52f)));
            // The beam's outer x values, -0.21 and 0.71, match the outer sides of the two stems,
            // and it covers both stem tops.
            return Union(d, Polygon(q, {Vec2(-0.21f, 0.65f), Vec2(0.71f, 0.8f), Vec2(0.71f, 0.55f), Vec2(-0.21f, 0.4f)}));
        });
    } else if (id == "vibrate") {
        WithRim(P, [](Vec2 q) {
            float d = Subtract(Box(q, Vec2(0), Vec2(0.3f, 0.6f), 0.1f), Box(q, Vec2(0, 0.05f), Vec2(0.2f, 0.42f), 0.03f));
            // s mirrors the zigzag to the left and right sides.
            for (float s : {-1.f, 1.f}) {
                d = Union(d, Segment(q, Vec2(s * 0.5f, 0.35f), Vec2(s * 0.62f, 0.12f), 0.045f));
                d = Union(d, Segment(q, Vec2(s * 0.62f, 0.12f), Vec2(s * 0.5f, -0.12f), 0.045f));
                d = Union(d, Segment(q, Vec2(s * 0.5f, -0.12f), Vec2(s * 0.62f, -0.35f), 0.045f));
            }
            return d;
        });
    } else if (id == "globe") {
        WithRim(P, [](Vec2 q) {
            float d = Ring(q, Vec2(0), 0.7f, 0.07f);
            d = Union(d, Segment(q, Vec2(-0.7f, 0), Vec2(0.7f, 0), 0.05f));
            d = Union(d, Segment(q, Vec2(0, -0.7f), Vec2(0, 0.7f), 0.05f));
            const Vec2 e(q.x / 0.35f, q.y / 0.7f);
            // Measures an ellipse as a unit circle in scaled space, then multiplies by 0.35 to
            // return to shape units. That is exact along x only; the line gets thicker towards the
            // top and bottom, where it meets the outer ring.
            d = Union(d, std::fabs(glm::length(e) - 1.f) * 0.35f - 0.05f);
            // Trimmed to the globe's circle: at y = 0.38 the circle is only about 0.59 wide each
            // side, so the ends at 0.7 would stick out.
            d = Union(d, std::max(Segment(q, Vec2(-0.7f, 0.38f), Vec2(0.7f, 0.38f), 0.045f), glm::length(q) - 0.7f));
            return Union(d, std::max(Segment(q, Vec2(-0.7f, -0.38f), Vec2(0.7f, -0.38f), 0.045f), glm::length(q) - 0.7f));
        });
    } else if (id == "arrow_right" || id == "arrow_left" || id == "arrow_up" || id == "arrow_down") {
        // Quarter turns in radians, counterclockwise from right; the last case is down.
        const float a = id == "arrow_right" ? 0.f : id == "arrow_up" ? 1.5707963f : id == "arrow_left" ? 3.1415926f : -1.5707963f;
        WithRim(P, [a](Vec2 q) { return Arrow(q, a); });
    } else if (id == "close") {
        WithRim(P, [](Vec2 q) {
            return Union(Segment(q, Vec2(-0.55f, -0.55f), Vec2(0.55f, 0.55f), 0.14f),
                         Segment(q, Vec2(-0.55f, 0.55f), Vec2(0.55f, -0.55f), 0.14f));
        });
    } else if (id == "check") {
        WithRim(P, [](Vec2 q) {
            return Union(Segment(q, Vec2(-0.6f, 0.0f), Vec2(-0.15f, -0.45f), 0.14f),
                         Segment(q, Vec2(-0.15f, -0.45f), Vec2(0.65f, 0.5f), 0.14f));
        });
    } else if (id == "lock") {
        WithRim(P, [](Vec2 q) {
            float d = Box(q, Vec2(0, -0.25f), Vec2(0.55f, 0.42f), 0.1f);
            // Keeps the part of the ring above y = 0.15. The body's top is at 0.17, so the cut
            // ends are hidden inside it.
            d = Union(d, std::max(Ring(q, Vec2(0, 0.2f), 0.35f, 0.09f), -(q.y - 0.15f)));
            return Subtract(d, Box(q, Vec2(0, -0.25f), Vec2(0.07f, 0.16f), 0.05f));
        });
    } else if (id == "star") {
        P.Paint([](Vec2 q) {
            std::vector<Vec2> v;
            for (int i = 0; i < 10; ++i) {
                // Starts straight up and steps 36 degrees; even corners are the points at radius
                // 0.85, odd ones the notches at 0.38.
                const float a = 1.5707963f + i * 3.1415926f / 5.f;
                const float r = (i % 2) ? 0.38f : 0.85f;
                v.push_back(Vec2(std::cos(a), std::sin(a)) * r);
            }
            return Polygon(q, v) - 0.03f;
        }, Color(1.f, 0.82f, 0.2f, 1));
    } else if (id == "speedUp") {
        // A boot with speed lines, on orange.
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0), 0.9f); }, Color(1.f, 0.55f, 0.1f, 1));
        WithRim(P, [](Vec2 q) {
            float d = Polygon(q, {Vec2(-0.05f, 0.55f), Vec2(0.3f, 0.55f), Vec2(0.3f, -0.1f), Vec2(0.62f, -0.25f),
                                  Vec2(0.62f, -0.45f), Vec2(-0.05f, -0.45f)});
            for (int i = 0; i < 3; ++i)
                d = Union(d, Segment(q, Vec2(-0.65f, 0.35f - 0.3f * i), Vec2(-0.22f, 0.35f - 0.3f * i), 0.06f));
            return d;
        });
    } else if (id == "visionUp") {
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0), 0.9f); }, Color(0.2f, 0.6f, 1.f, 1));
        WithRim(P, [](Vec2 q) {
            const Vec2 e(q.x / 0.7f, q.y / 0.38f);
            // Exact at the top and bottom but too small towards the left and right corners, so the
            // dark rim is wider there.
            float d = (glm::length(e) - 1.f) * 0.38f;
            return Subtract(d, Circle(q, Vec2(0), 0.2f));
        });
        // Painted after the white shape so it sits in the hole of radius 0.2, leaving a ring of
        // the blue disc around it.
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0), 0.12f); }, Color(0.1f, 0.2f, 0.45f, 1));
    } else if (id == "penetrate") {
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0), 0.9f); }, Color(0.55f, 0.3f, 0.9f, 1));
        // Painted before the arrow so that the arrow passes over the bar.
        P.Paint([](Vec2 q) { return Box(q, Vec2(0.05f, 0), Vec2(0.12f, 0.55f)); }, Color(0.85f, 0.75f, 1.f, 0.8f));
        WithRim(P, [](Vec2 q) { return Arrow(q, 0.f); });
    } else if (id == "goalDown") {
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0), 0.9f); }, Color(0.2f, 0.75f, 0.35f, 1));
        WithRim(P, [](Vec2 q) { return Arrow(q, -1.5707963f); });
    } else if (id == "invincible") {
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0), 0.9f); }, Color(0.95f, 0.75f, 0.1f, 1));
        WithRim(P, [](Vec2 q) {
            return Polygon(q, {Vec2(0, 0.62f), Vec2(0.5f, 0.45f), Vec2(0.45f, -0.1f), Vec2(0, -0.62f),
                               Vec2(-0.45f, -0.1f), Vec2(-0.5f, 0.45f)});
        });
    } else if (id == "counter") {
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0), 0.9f); }, Color(0.9f, 0.25f, 0.3f, 1));
        WithRim(P, [](Vec2 q) {
            return Polygon(q, {Vec2(0.15f, 0.7f), Vec2(-0.4f, -0.05f), Vec2(-0.02f, -0.05f), Vec2(-0.15f, -0.7f),
                               Vec2(0.4f, 0.08f), Vec2(0.02f, 0.08f)});
        });
    } else if (id == "rescueTimeDown") {
        P.Paint([](Vec2 q) { return Circle(q, Vec2(0), 0.9f); }, Color(0.1f, 0.7f, 0.75f, 1));
        WithRim(P, [](Vec2 q) {
            float d = Ring(q, Vec2(0), 0.55f, 0.08f);
            d = Union(d, Segment(q, Vec2(0), Vec2(0, 0.38f), 0.07f));
            return Union(d, Segment(q, Vec2(0), Vec2(0.28f, -0.12f), 0.07f));
        });
    } else {
        return false;
    }
    return true;
}

}  // namespace

void RegisterSprite(const std::string& name, std::shared_ptr<Texture> texture) {
    // Replacing an entry affects later lookups only; holders of the old pointer keep the old
    // picture. A null texture is stored, and FindSprite then returns nullptr as for a missing
    // name.
    Sprites()[name] = std::move(texture);
}

std::shared_ptr<Texture> FindSprite(const std::string& name) {
    auto& s = Sprites();
    // Uses find because operator[] would insert an empty entry for each unknown name.
    auto it = s.find(name);
    return it == s.end() ? nullptr : it->second;
}

std::shared_ptr<Texture> ProceduralIcon(const std::string& id, int size) {
    // Clamped before the key is made, so sizes 0 and 8 share one entry. The upper limit keeps one
    // icon to 4 MiB of pixels.
    size = glm::clamp(size, 8, 1024);
    // Entries are never removed, and callers asking for the same id and size share one texture, so
    // editing its pixels changes it for all of them.
    static std::map<std::pair<std::string, int>, std::shared_ptr<Texture>> cache;
    const auto key = std::make_pair(id, size);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto t = std::make_shared<Texture>(size, size);
    Painter p(*t);
    // Clearing t frees the texture that p refers to, so p must not be used after this line.
    if (!DrawIcon(id, p)) t = nullptr;  // remembered, so unknown ids cost a lookup only
    // Painter writes straight into pixels(), which leaves the version as it was, so the change is
    // announced here.
    if (t) t->MarkChanged();
    cache[key] = t;
    return t;
}

}  // namespace vt
