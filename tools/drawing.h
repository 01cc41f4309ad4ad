// drawing.h - what the picture tools (draw_pictures.cpp, draw_examples.cpp)
// draw with: anti-aliased vector shapes, colours and paints, a premultiplied
// RGBA canvas, and a PNG writer with its own deflate.
//
// A shape is an inside test plus a box that holds it; filling measures
// coverage on a regular supersampling grid inside that box only. Only the C++
// standard library is used, and the output is the same bytes on every run.

#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

inline constexpr double kPi = 3.14159265358979323846;

inline double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

struct Point {
    double X, Y;
};

inline Point operator+(Point a, Point b) {
    return {a.X + b.X, a.Y + b.Y};
}
inline Point operator-(Point a, Point b) {
    return {a.X - b.X, a.Y - b.Y};
}
inline Point operator*(Point a, double s) {
    return {a.X * s, a.Y * s};
}
inline double Dot(Point a, Point b) {
    return a.X * b.X + a.Y * b.Y;
}
inline double Length(Point a) {
    return std::sqrt(Dot(a, a));
}
// Scales by 1 / Length, so the vector must not be zero: its length would be a divisor of 0.
inline Point Normalized(Point a) {
    return a * (1.0 / Length(a));
}
// A quarter turn that keeps the length. With y growing down it is clockwise on screen: (1, 0),
// pointing right, becomes (0, 1), pointing down.
inline Point Perpendicular(Point a) {
    return {-a.Y, a.X};
}
// t is not clamped, so values outside 0..1 give points on the same line beyond a or b.
inline Point Lerp(Point a, Point b, double t) {
    return a + (b - a) * t;
}

struct Box {
    double X0, Y0, X1, Y1;
};

inline Box BoxUnion(Box a, Box b) {
    return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
}
// Boxes that do not meet give an inverted result, with X0 > X1 or Y0 > Y1. No point passes the
// test in Inside for such a box, so it acts as an empty one.
inline Box BoxIntersection(Box a, Box b) {
    return {std::max(a.X0, b.X0), std::max(a.Y0, b.Y0), std::min(a.X1, b.X1), std::min(a.Y1, b.Y1)};
}
inline Box BoxAround(const std::vector<Point>& pts, double pad = 0) {
    // Starts inverted so that the first point replaces all four sides; coordinates must therefore
    // stay within +-1e9. An empty list leaves the box inverted, which Inside rejects everywhere
    // and AreaAround turns into an empty pixel range.
    Box b{1e9, 1e9, -1e9, -1e9};
    for (Point p : pts)
        b = BoxUnion(b, {p.X, p.Y, p.X, p.Y});
    return {b.X0 - pad, b.Y0 - pad, b.X1 + pad, b.Y1 + pad};
}
inline Box Grown(Box b, double pad) {
    return {b.X0 - pad, b.Y0 - pad, b.X1 + pad, b.Y1 + pad};
}

// A shape is an inside test on a point in pixel coordinates (y grows down,
// pixel (i, j) covers [i, i+1) x [j, j+1)) plus a box that holds it.
struct Shape {
    // May give true outside Bounds (Rect's test is true everywhere), so callers go through Inside
    // and do not call this directly.
    std::function<bool(double, double)> Contains;
    // Must hold the whole shape, because filling samples only here: a box that is too small cuts
    // the shape off, one that is too large only costs time.
    Box Bounds;
};

// The cheap box test runs first and spares the call through std::function for points that are far
// away. All four edges count as inside.
inline bool Inside(const Shape& s, double x, double y) {
    return x >= s.Bounds.X0 && x <= s.Bounds.X1 && y >= s.Bounds.Y0 && y <= s.Bounds.Y1 &&
           s.Contains(x, y);
}

inline Shape Circle(double cx, double cy, double r) {
    return {[=](double x, double y) {
                double dx = x - cx, dy = y - cy;
                return dx * dx + dy * dy <= r * r;
            },
            {cx - r, cy - r, cx + r, cy + r}};
}

// Scales each axis by its radius and tests against the unit circle, so rx and ry must not be 0.
inline Shape Ellipse(double cx, double cy, double rx, double ry) {
    return {[=](double x, double y) {
                double dx = (x - cx) / rx, dy = (y - cy) / ry;
                return dx * dx + dy * dy <= 1.0;
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

inline Shape RoundedRect(double x0, double y0, double x1, double y1, double r) {
    return {[=](double x, double y) {
                // qx and qy tell how far the point lies beyond the inner rectangle that is r
                // smaller on each side, 0 when within its span. For a 10 x 10 box with r = 3,
                // point (1, 1) gives 2 and 2, and 8 <= 9 is inside; the corner (0, 0) gives 3 and
                // 3, and 18 > 9 is cut off. r should be at most half the shorter side.
                double qx = std::max({x0 + r - x, 0.0, x - (x1 - r)});
                double qy = std::max({y0 + r - y, 0.0, y - (y1 - r)});
                return qx * qx + qy * qy <= r * r;
            },
            {x0, y0, x1, y1}};
}

// The box does all the work here: the test itself accepts any point and relies on Inside having
// checked Bounds.
inline Shape Rect(double x0, double y0, double x1, double y1) {
    return {[](double, double) { return true; }, {x0, y0, x1, y1}};
}

// Non-zero winding polygon.
inline Shape Polygon(std::vector<Point> pts) {
    // Has to be taken before the lambda below moves pts away.
    Box b = BoxAround(pts);
    return {[pts = std::move(pts)](double x, double y) {
                int wind = 0;
                size_t n = pts.size();
                for (size_t i = 0; i < n; ++i) {
                    Point a = pts[i], c = pts[(i + 1) % n];
                    // An edge counts as going down the screen when a.Y <= y < c.Y and as going up
                    // when c.Y <= y < a.Y. These half-open ranges count a vertex lying exactly at
                    // height y for one of its two edges only when the outline passes through, and
                    // they skip horizontal edges. The sign of the cross product then limits the
                    // count to edges on one side of the point.
                    if (a.Y <= y) {
                        if (c.Y > y && (c.X - a.X) * (y - a.Y) - (x - a.X) * (c.Y - a.Y) > 0)
                            ++wind;
                    } else {
                        if (c.Y <= y && (c.X - a.X) * (y - a.Y) - (x - a.X) * (c.Y - a.Y) < 0)
                            --wind;
                    }
                }
                return wind != 0;
            },
            b};
}

inline double SegmentDistanceSquared(Point p, Point a, Point b) {
    Point ab = b - a, ap = p - a;
    double l2 = Dot(ab, ab);
    // t is the place of the nearest point along the segment, clamped so that beyond the ends the
    // end point itself is nearest, which gives Stroke its round caps. A segment of zero length
    // uses t = 0 and becomes the distance to a. For p = (3, 4), a = (0, 0), b = (10, 0): t = 0.3,
    // d = (0, 4), result 16.
    double t = l2 > 0 ? std::clamp(Dot(ap, ab) / l2, 0.0, 1.0) : 0.0;
    Point d = ap - ab * t;
    return Dot(d, d);
}

// Tests the parts in order and stops at the first hit; each goes through Inside, so parts whose
// box is elsewhere cost only the box test. An empty list gives an inverted box and an empty shape.
inline Shape Unite(std::vector<Shape> v) {
    Box b{1e9, 1e9, -1e9, -1e9};
    for (auto& s : v)
        b = BoxUnion(b, s.Bounds);
    return {[v = std::move(v)](double x, double y) {
                for (auto& s : v)
                    if (Inside(s, x, y)) return true;
                return false;
            },
            b};
}
inline Shape Unite(Shape a, Shape b) {
    return Unite(std::vector<Shape>{std::move(a), std::move(b)});
}
// Removing b can only shrink a, so a's box still holds the result.
inline Shape Minus(Shape a, Shape b) {
    Box box = a.Bounds;
    return {[=](double x, double y) { return Inside(a, x, y) && !Inside(b, x, y); }, box};
}
inline Shape Intersect(Shape a, Shape b) {
    Box box = BoxIntersection(a.Bounds, b.Bounds);
    return {[=](double x, double y) { return Inside(a, x, y) && Inside(b, x, y); }, box};
}
inline Shape Shifted(Shape a, double dx, double dy) {
    Box b{a.Bounds.X0 + dx, a.Bounds.Y0 + dy, a.Bounds.X1 + dx, a.Bounds.Y1 + dy};
    // Moves the query point back by (dx, dy) instead of moving the shape, so any shape can be
    // shifted without knowing its form.
    return {[=](double x, double y) { return Inside(a, x - dx, y - dy); }, b};
}
// Rotates a shape about (cx, cy) by the given angle (degrees, clockwise on screen).
inline Shape Rotated(Shape a, double cx, double cy, double angleDeg) {
    double c = std::cos(Radians(angleDeg)), s = std::sin(Radians(angleDeg));
    std::vector<Point> corners;
    // The corners are turned forwards, and the new box is the upright one around them. It holds
    // the rotated shape but can be larger than needed, and it grows again with each nested
    // rotation.
    for (Point q : {Point{a.Bounds.X0, a.Bounds.Y0}, Point{a.Bounds.X1, a.Bounds.Y0},
                    Point{a.Bounds.X0, a.Bounds.Y1}, Point{a.Bounds.X1, a.Bounds.Y1}}) {
        double dx = q.X - cx, dy = q.Y - cy;
        corners.push_back({cx + c * dx - s * dy, cy + s * dx + c * dy});
    }
    return {[=](double x, double y) {
                double dx = x - cx, dy = y - cy;
                // Applies the opposite rotation to the query point (the signs of s are swapped
                // compared with the corners) and asks the unrotated shape.
                return Inside(a, cx + c * dx + s * dy, cy - s * dx + c * dy);
            },
            BoxAround(corners)};
}

// Thick open polyline with round caps and joins; long lines are cut into
// pieces so that each piece is only tested near its own box.
inline Shape Stroke(std::vector<Point> pts, double width) {
    double h = width / 2.0, r2 = h * h;
    auto piece = [=](std::vector<Point> q) {
        // Padded by half the width, because the line reaches that far on each side of its points.
        Box b = BoxAround(q, h);
        return Shape{[=, q = std::move(q)](double x, double y) {
                         Point p{x, y};
                         // A single point has no segment to measure, so it is drawn as a dot of
                         // the stroke's width.
                         if (q.size() == 1) return Dot(p - q[0], p - q[0]) <= r2;
                         for (size_t i = 0; i + 1 < q.size(); ++i)
                             if (SegmentDistanceSquared(p, q[i], q[i + 1]) <= r2) return true;
                         return false;
                     },
                     b};
    };
    if (pts.size() <= 12) return piece(std::move(pts));
    std::vector<Shape> parts;
    // Each piece takes up to 9 points but the start moves by 8, so neighbours share a point and no
    // segment is lost. 20 points give the pieces 0..8, 8..16 and 16..19. The condition i + 1 <
    // size keeps a last piece of one lone point from being made.
    for (size_t i = 0; i + 1 < pts.size(); i += 8) {
        size_t e = std::min(pts.size(), i + 9);
        parts.push_back(piece(std::vector<Point>(pts.begin() + long(i), pts.begin() + long(e))));
    }
    return Unite(std::move(parts));
}

// Points on a circular arc, angles in degrees, y down (90 deg points down).
inline std::vector<Point> ArcPoints(double cx, double cy, double r, double a0, double a1,
                                    int steps) {
    std::vector<Point> v;
    // Gives steps + 1 points, both ends included, so steps must be at least 1: with 0 the angle
    // would be 0 / 0. a1 may be less than a0 to run the other way.
    for (int i = 0; i <= steps; ++i) {
        double a = Radians(a0 + (a1 - a0) * i / steps);
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return v;
}

// Spur gear: teeth between rRoot and rTip, with a round hole. A tooth is a
// trapezoid: its half widths, as parts of one tooth period, are topHalf at the
// tip and baseHalf at the root.
inline Shape Gear(double cx, double cy, double rRoot, double rTip, int teeth, double phaseDeg,
                  double rHole, double topHalf, double baseHalf) {
    return {[=](double x, double y) {
                double dx = x - cx, dy = y - cy;
                double r = std::sqrt(dx * dx + dy * dy);
                // The two radius tests settle the hole, the outside and the solid body, so the
                // angle is only worked out in the ring between rRoot and rTip.
                if (r > rTip || r < rHole) return false;
                if (r <= rRoot) return true;
                double a = std::atan2(dy, dx) - Radians(phaseDeg);
                // Angle measured in tooth periods; taking off the floor leaves the place within
                // one period, 0 <= u < 1, also for negative angles. Since the middle of a tooth is
                // at 0.5, phaseDeg marks the middle of a gap: with 12 teeth the next tooth is
                // centred 15 degrees further on.
                double u = a * teeth / (2 * kPi);
                u -= std::floor(u);
                double d = std::abs(u - 0.5);  // 0 at the middle of a tooth
                // Outer radius allowed at this angle. On the flank it falls linearly from tip to
                // root: rRoot = 10, rTip = 12, topHalf = 0.1, baseHalf = 0.3 and d = 0.2 give 11.
                // That branch needs topHalf < d < baseHalf, so its divisor is above 0.
                double lim;
                if (d <= topHalf)
                    lim = rTip;
                else if (d >= baseHalf)
                    lim = rRoot;
                else
                    lim = rTip + (rRoot - rTip) * (d - topHalf) / (baseHalf - topHalf);
                return r <= lim;
            },
            {cx - rTip, cy - rTip, cx + rTip, cy + rTip}};
}

// ---------------------------------------------------------------------------
// Colour and canvas
// ---------------------------------------------------------------------------

struct Color {
    double R, G, B;  // 0..255
};

// Takes 0xRRGGBB: 0xFF8000 gives 255, 128, 0. Bits above the lowest 24 are ignored.
inline Color Rgb(int hex) {
    return {double((hex >> 16) & 255), double((hex >> 8) & 255), double(hex & 255)};
}
// Clamping t is what makes Linear hold its end colours beyond p0 and p1.
inline Color Mix(Color a, Color b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

using Paint = std::function<Color(double, double)>;

inline Paint Solid(Color c) {
    return [=](double, double) { return c; };
}
// Projects the point on the line from p0 to p1, so colour is constant along lines at right angles
// to it. From (0, 0) to (10, 0), x = 2.5 gives t = 0.25 at any y. The two points must differ,
// since l2 is the divisor.
inline Paint Linear(Point p0, Color c0, Point p1, Color c1) {
    Point d = p1 - p0;
    double l2 = Dot(d, d);
    return [=](double x, double y) { return Mix(c0, c1, Dot(Point{x, y} - p0, d) / l2); };
}

// Premultiplied RGBA canvas, values 0..255 for colour, 0..1 for alpha.
struct Canvas {
    int Width, Height;
    std::vector<double> R, G, B, A;
};

inline Canvas MakeCanvas(int w, int h, Color bg, double alpha) {
    // Widened before multiplying, so the product is not computed in int.
    size_t n = size_t(w) * h;
    return {w,
            h,
            std::vector<double>(n, bg.R * alpha),
            std::vector<double>(n, bg.G * alpha),
            std::vector<double>(n, bg.B * alpha),
            std::vector<double>(n, alpha)};
}

// Lays colour c over pixel (i, j) with opacity sa; pixels off the canvas are left alone.
inline void Blend(Canvas& cv, int i, int j, Color c, double sa) {
    // The range test must come before the index is built, as a negative i or j would turn into a
    // wrong k.
    if (i < 0 || j < 0 || i >= cv.Width || j >= cv.Height || sa <= 0) return;
    size_t k = size_t(j) * cv.Width + i;
    // The stored colour already carries its alpha, so only the new colour is multiplied by sa.
    // Laying 200 with sa = 0.5 over an opaque 100 gives 150, and alpha stays at 0.5 + 1 * 0.5 = 1.
    cv.R[k] = c.R * sa + cv.R[k] * (1 - sa);
    cv.G[k] = c.G * sa + cv.G[k] * (1 - sa);
    cv.B[k] = c.B * sa + cv.B[k] * (1 - sa);
    cv.A[k] = sa + cv.A[k] * (1 - sa);
}

inline constexpr int kSupersampling = 6;  // supersampling grid per pixel axis

struct Area {
    int I0, J0, I1, J1;  // pixel range, end exclusive
};
// Pixels that may touch the box, clamped to the canvas. A box from 2.3 to 7.6 gives the range 2 to
// 9, end exclusive; the spare pixel at the end just measures zero coverage. A box wholly off the
// canvas or inverted by 1e9 leaves nothing to loop over.
inline Area AreaAround(const Canvas& cv, Box b, int pad = 0) {
    return {std::clamp(int(std::floor(b.X0)) - pad, 0, cv.Width),
            std::clamp(int(std::floor(b.Y0)) - pad, 0, cv.Height),
            std::clamp(int(std::ceil(b.X1)) + 1 + pad, 0, cv.Width),
            std::clamp(int(std::ceil(b.Y1)) + 1 + pad, 0, cv.Height)};
}

// Samples sit at the centres of a 6 x 6 grid, so the result is a multiple of 1/36. An edge at the
// middle of a pixel leaves 3 of 6 columns inside: 18 / 36 = 0.5.
inline double Coverage(const Shape& s, int i, int j) {
    int hits = 0;
    for (int sy = 0; sy < kSupersampling; ++sy)
        for (int sx = 0; sx < kSupersampling; ++sx)
            if (Inside(s, i + (sx + 0.5) / kSupersampling, j + (sy + 0.5) / kSupersampling)) ++hits;
    return double(hits) / (kSupersampling * kSupersampling);
}

inline void Fill(Canvas& cv, const Shape& s, const Paint& p, double opacity = 1.0) {
    Area ar = AreaAround(cv, s.Bounds);
    for (int j = ar.J0; j < ar.J1; ++j)
        for (int i = ar.I0; i < ar.I1; ++i) {
            double m = Coverage(s, i, j);
            // The paint is asked once per pixel, at its centre; the soft edge comes from scaling
            // the opacity by coverage, not from averaging colours.
            if (m > 0) Blend(cv, i, j, p(i + 0.5, j + 0.5), m * opacity);
        }
}
inline void Fill(Canvas& cv, const Shape& s, Color c, double opacity = 1.0) {
    Fill(cv, s, Solid(c), opacity);
}

// Soft drop shadow: coverage of the shifted shape, box-blurred three times.
inline void Shadow(Canvas& cv, const Shape& s0, double dx, double dy, int radius, Color c,
                   double opacity) {
    Shape s = Shifted(s0, dx, dy);
    // Each of the three passes spreads the mask by radius pixels, so the window needs 3 * radius
    // around the shape, or the blur would be cut off.
    Area ar = AreaAround(cv, s.Bounds, 3 * radius + 1);
    int w = ar.I1 - ar.I0, h = ar.J1 - ar.J0;
    if (w <= 0 || h <= 0) return;
    std::vector<double> m(size_t(w) * h), t(m.size());
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            m[size_t(j) * w + i] = Coverage(s, ar.I0 + i, ar.J0 + j);
    // Each pass blurs rows from m into t, then columns from t back into m, so m holds the result
    // after any number of passes. A radius of 0 leaves the sharp mask.
    for (int pass = 0; pass < 3 && radius > 0; ++pass) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int x = i + k;
                    if (x >= 0 && x < w) sum += m[size_t(j) * w + x];
                }
                // Cells outside the window add 0 but still count in the divisor, so the mask fades
                // out at the border. With radius 2, a lone 1 becomes 0.2 in five cells.
                t[size_t(j) * w + i] = sum / (2 * radius + 1);
            }
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int y = j + k;
                    if (y >= 0 && y < h) sum += t[size_t(y) * w + i];
                }
                m[size_t(j) * w + i] = sum / (2 * radius + 1);
            }
    }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            Blend(cv, ar.I0 + i, ar.J0 + j, c, m[size_t(j) * w + i] * opacity);
}

// ---------------------------------------------------------------------------
// Bytes, pixels and the PNG writer: filtered rows, zlib stream with
// fixed-Huffman deflate
// ---------------------------------------------------------------------------

using Bytes = std::vector<uint8_t>;

inline void Put32BigEndian(Bytes& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8)
        v.push_back((x >> s) & 255);
}

inline uint8_t To8Bits(double v) {
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// Straight (non-premultiplied) colour of pixel k.
inline std::array<uint8_t, 4> PixelAt(const Canvas& cv, size_t k) {
    double a = cv.A[k];
    uint8_t a8 = To8Bits(a * 255.0);
    // Returning here also keeps the divisions below away from a zero alpha. All invisible pixels
    // become the same four zeros, whatever colour they held.
    if (a8 == 0) return {0, 0, 0, 0};
    return {To8Bits(cv.R[k] / a), To8Bits(cv.G[k] / a), To8Bits(cv.B[k] / a), a8};
}

inline uint32_t Crc32(const uint8_t* p, size_t n) {
    // Built once, on the first call: entry i is the effect of eight single-bit steps on byte i,
    // which lets the loop below take a whole byte at a time.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 255] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

inline uint32_t Adler32(const Bytes& d) {
    uint32_t a = 1, b = 0;
    for (uint8_t x : d) {
        // Reducing after each byte keeps both sums below 65521, so each fits in 16 bits for the
        // final packing. A single byte 5 gives a = 6, b = 6 and the result 0x00060006.
        a = (a + x) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Bytes fill from bit 0 upwards. Between calls PendingBits is 0..7, and Out lacks those last bits
// until FlushBits has run.
struct BitWriter {
    Bytes Out;
    uint32_t Pending = 0;  // bits not yet in Out
    int PendingBits = 0;
};

// Writes the low count bits of v, least significant bit first.
inline void PutBits(BitWriter& bw, uint32_t v, int count) {
    for (int i = 0; i < count; ++i) {
        bw.Pending |= ((v >> i) & 1u) << bw.PendingBits;
        if (++bw.PendingBits == 8) {
            bw.Out.push_back(uint8_t(bw.Pending));
            bw.Pending = 0;
            bw.PendingBits = 0;
        }
    }
}
// Writes a Huffman code of count bits, most significant bit first.
inline void PutCode(BitWriter& bw, uint32_t c, int count) {
    // Deflate stores numbers lowest bit first but Huffman codes highest bit first, so the code is
    // handed to PutBits one bit at a time from the top.
    for (int i = count - 1; i >= 0; --i)
        PutBits(bw, (c >> i) & 1u, 1);
}
inline void FlushBits(BitWriter& bw) {
    // The unused high bits of the last byte stay 0. On a byte boundary nothing is added.
    if (bw.PendingBits) bw.Out.push_back(uint8_t(bw.Pending));
    bw.Pending = 0;
    bw.PendingBits = 0;
}

// The fixed code table of deflate: 0..255 are literal bytes, 256 ends the block, 257 and up are
// match lengths. Symbol 65 is written as 0x71 in 8 bits, 144 as 0x190 in 9 bits, 256 as seven zero
// bits.
inline void PutFixedLiteral(BitWriter& bw, int sym) {
    if (sym < 144)
        PutCode(bw, 0x30 + sym, 8);
    else if (sym < 256)
        PutCode(bw, 0x190 + sym - 144, 9);
    else if (sym < 280)
        PutCode(bw, sym - 256, 7);
    else
        PutCode(bw, 0xC0 + sym - 280, 8);
}

// How hard deflate looks for matches: hash table size (bits), how many earlier
// places it tries at the most, and whether it prefers a longer match that
// starts one byte later (lazy matching).
struct DeflateEffort {
    int HashBits;
    int Chain;
    bool Lazy;
};

inline Bytes DeflateFixed(const Bytes& in, const DeflateEffort& effort) {
    static const int kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                        15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int kDistanceBase[30] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    BitWriter bw;
    PutBits(bw, 1, 1);  // final block
    PutBits(bw, 1, 2);  // fixed Huffman codes
    const int kHash = 1 << effort.HashBits, kWindow = 32768, kChain = effort.Chain;
    // head holds the latest position for each hash and prev links each position to the one before
    // it with the same hash; -1 ends a chain.
    std::vector<int> head(kHash, -1), prev(in.size(), -1);
    auto hash = [&](size_t i) {
        return ((in[i] << 10) ^ (in[i + 1] << 5) ^ in[i + 2]) & (kHash - 1);
    };
    auto insert = [&](size_t i) {
        // The hash reads three bytes, so the last two positions are never entered.
        if (i + 2 >= in.size()) return;
        int h = hash(i);
        prev[i] = head[h];
        head[h] = int(i);
    };
    auto longest = [&](size_t i, int& dist) {
        int bestLen = 0;
        if (i + 2 >= in.size()) return 0;
        int cand = head[hash(i)];
        int chain = 0;
        // Chains run from new to old, so the first candidate beyond the window ends the search.
        // Different bytes can share a hash, which is why the match is always compared byte by
        // byte.
        while (cand >= 0 && int(i) - cand <= kWindow && chain++ < kChain) {
            int l = 0;
            // A match may run past position i into the bytes it is about to describe, as the
            // decoder copies one byte at a time. Six equal bytes become one literal and a match of
            // length 5 at distance 1.
            while (l < 258 && i + l < in.size() && in[cand + l] == in[i + l])
                ++l;
            // Strictly longer, so among equal lengths the nearest place wins and its distance code
            // is the smallest.
            if (l > bestLen) {
                bestLen = l;
                dist = int(i) - cand;
                if (l == 258) break;
            }
            cand = prev[cand];
        }
        return bestLen;
    };
    size_t i = 0;
    while (i < in.size()) {
        int dist = 0;
        int bestLen = longest(i, dist);
        if (bestLen >= 3) {
            // Entered before the search at i + 1, so that search can find a match at distance 1.
            // Each position must be entered just once: a second time would make prev point at
            // itself.
            insert(i);
            if (effort.Lazy) {
                int dist2 = 0;
                int next = bestLen < 258 ? longest(i + 1, dist2) : 0;
                // The later match must be at least two bytes longer to make up for the extra
                // literal: 6 replaces 4, but 5 does not. Position i is already in the table, and
                // the next round searches i + 1 again.
                if (next > bestLen + 1) {
                    PutFixedLiteral(bw, in[i]);
                    ++i;
                    continue;
                }
            }
            int lc = 0;
            // Finds the last base not above the length; the rest goes into extra bits. Length 20
            // has base 19 at index 12, so symbol 269 is written, then 1 in 2 bits. Distances work
            // alike: 100 has base 97 at index 13, then 3 in 5 bits.
            while (lc < 28 && kLengthBase[lc + 1] <= bestLen)
                ++lc;
            PutFixedLiteral(bw, 257 + lc);
            PutBits(bw, uint32_t(bestLen - kLengthBase[lc]), kLengthExtra[lc]);
            int dc = 0;
            while (dc < 29 && kDistanceBase[dc + 1] <= dist)
                ++dc;
            PutCode(bw, uint32_t(dc), 5);
            PutBits(bw, uint32_t(dist - kDistanceBase[dc]), kDistanceExtra[dc]);
            // The skipped bytes are entered too, so later matches can start inside this one.
            for (int k = 1; k < bestLen; ++k)
                insert(i + k);
            i += bestLen;
        } else {
            PutFixedLiteral(bw, in[i]);
            insert(i);
            ++i;
        }
    }
    // The end-of-block symbol is needed even for empty input.
    PutFixedLiteral(bw, 256);
    FlushBits(bw);
    return bw.Out;
}

inline void PutPngChunk(Bytes& v, const char* type, const Bytes& data) {
    Put32BigEndian(v, uint32_t(data.size()));
    size_t start = v.size();
    v.insert(v.end(), type, type + 4);
    v.insert(v.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, hence start is taken after the
    // length. type must have at least four characters.
    Put32BigEndian(v, Crc32(v.data() + start, v.size() - start));
}

// Writes RGB when every pixel is opaque, RGBA otherwise.
inline Bytes Png(const Canvas& cv, const DeflateEffort& effort) {
    int w = cv.Width, h = cv.Height;
    bool opaque = true;
    // Judged on the rounded 8-bit alpha, so 0.999 counts as opaque, and dropping the alpha channel
    // loses nothing that would have been stored.
    for (size_t k = 0; k < cv.A.size(); ++k)
        if (PixelAt(cv, k)[3] != 255) opaque = false;
    int bpp = opaque ? 3 : 4;
    size_t stride = size_t(w) * bpp;
    std::vector<Bytes> rows(h, Bytes(stride));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            auto p = PixelAt(cv, size_t(j) * w + i);
            std::copy(p.begin(), p.begin() + bpp, rows[j].begin() + size_t(i) * bpp);
        }
    Bytes raw;
    Bytes zero(stride, 0);
    for (int j = 0; j < h; ++j) {
        const Bytes& cur = rows[j];
        // The row above the first one counts as all zeros. Both rows are unfiltered bytes, which
        // is what the decoder has rebuilt by the time it needs them.
        const Bytes& up = j ? rows[j - 1] : zero;
        // Pick the filter with the smallest sum of absolute residuals.
        int bestType = 0;
        Bytes best;
        long bestScore = -1;
        for (int type = 0; type < 5; ++type) {
            Bytes f(stride);
            long score = 0;
            for (size_t x = 0; x < stride; ++x) {
                // The left neighbour is the same channel of the previous pixel, bpp bytes back,
                // and 0 for the first pixel of a row.
                int a = x >= size_t(bpp) ? cur[x - bpp] : 0;
                int b = up[x];
                int c = x >= size_t(bpp) ? up[x - bpp] : 0;
                int pred = 0;
                switch (type) {
                    case 1:
                        pred = a;
                        break;
                    case 2:
                        pred = b;
                        break;
                    case 3:
                        pred = (a + b) / 2;
                        break;
                    case 4: {
                        // The Paeth predictor: whichever of left, up and upper left is nearest to
                        // a + b - c, with ties going in that order. For a = 10, b = 20, c = 10, pp
                        // is 20 and b is chosen.
                        int pp = a + b - c;
                        int pa = std::abs(pp - a), pb = std::abs(pp - b), pc = std::abs(pp - c);
                        pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                        break;
                    }
                    default:
                        break;
                }
                // Wraps modulo 256, which the decoder undoes by adding. The score reads the byte
                // as signed, so 255 counts as 1.
                f[x] = uint8_t(cur[x] - pred);
                score += f[x] < 128 ? f[x] : 256 - f[x];
            }
            // Only a strictly smaller score replaces the best, so ties keep the lower filter type.
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestType = type;
                best = std::move(f);
            }
        }
        raw.push_back(uint8_t(bestType));
        raw.insert(raw.end(), best.begin(), best.end());
    }
    // The zlib header; the deflate data follows, and then the Adler-32 of the uncompressed bytes,
    // not of the deflate output.
    Bytes z{0x78, 0x9C};
    Bytes d = DeflateFixed(raw, effort);
    z.insert(z.end(), d.begin(), d.end());
    Put32BigEndian(z, Adler32(raw));

    Bytes v{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    Put32BigEndian(ihdr, uint32_t(w));
    Put32BigEndian(ihdr, uint32_t(h));
    ihdr.push_back(8);               // bit depth
    ihdr.push_back(opaque ? 2 : 6);  // RGB or RGBA
    // Compression, filter and interlace method: the standard ones, with no interlacing.
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    PutPngChunk(v, "IHDR", ihdr);
    PutPngChunk(v, "IDAT", z);
    PutPngChunk(v, "IEND", {});
    return v;
}

inline bool SaveFile(const std::filesystem::path& p, const Bytes& data) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    // If the file could not be opened, the write does nothing and the stream stays failed, so this
    // one test covers both cases. Folders are not created here.
    if (!f) {
        std::cerr << "cannot write " << p.string() << "\n";
        return false;
    }
    std::cout << p.string() << " " << data.size() << " bytes\n";
    return true;
}
