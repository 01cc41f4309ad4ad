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

inline double deg(double d) { return d * kPi / 180.0; }

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

struct P {
    double x, y;
};

inline P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
inline P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
inline P operator*(P a, double s) { return {a.x * s, a.y * s}; }
inline double dot(P a, P b) { return a.x * b.x + a.y * b.y; }
inline double len(P a) { return std::sqrt(dot(a, a)); }
inline P norm(P a) { return a * (1.0 / len(a)); }
inline P perp(P a) { return {-a.y, a.x}; }
inline P lerp(P a, P b, double t) { return a + (b - a) * t; }

struct Box {
    double x0, y0, x1, y1;
};

inline Box boxUnion(Box a, Box b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
inline Box boxMeet(Box a, Box b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
inline Box boxOf(const std::vector<P>& pts, double pad = 0) {
    Box b{1e9, 1e9, -1e9, -1e9};
    for (P p : pts) b = boxUnion(b, {p.x, p.y, p.x, p.y});
    return {b.x0 - pad, b.y0 - pad, b.x1 + pad, b.y1 + pad};
}
inline Box grow(Box b, double pad) { return {b.x0 - pad, b.y0 - pad, b.x1 + pad, b.y1 + pad}; }

// A shape is an inside test on a point in pixel coordinates (y grows down,
// pixel (i, j) covers [i, i+1) x [j, j+1)) plus a box that holds it.
struct Shape {
    std::function<bool(double, double)> in;
    Box box;
};

inline bool inside(const Shape& s, double x, double y) {
    return x >= s.box.x0 && x <= s.box.x1 && y >= s.box.y0 && y <= s.box.y1 && s.in(x, y);
}

inline Shape circle(double cx, double cy, double r) {
    return {[=](double x, double y) {
                double dx = x - cx, dy = y - cy;
                return dx * dx + dy * dy <= r * r;
            },
            {cx - r, cy - r, cx + r, cy + r}};
}

inline Shape ellipse(double cx, double cy, double rx, double ry) {
    return {[=](double x, double y) {
                double dx = (x - cx) / rx, dy = (y - cy) / ry;
                return dx * dx + dy * dy <= 1.0;
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

inline Shape rrect(double x0, double y0, double x1, double y1, double r) {
    return {[=](double x, double y) {
                double qx = std::max({x0 + r - x, 0.0, x - (x1 - r)});
                double qy = std::max({y0 + r - y, 0.0, y - (y1 - r)});
                return qx * qx + qy * qy <= r * r;
            },
            {x0, y0, x1, y1}};
}

inline Shape rect(double x0, double y0, double x1, double y1) {
    return {[](double, double) { return true; }, {x0, y0, x1, y1}};
}

// Non-zero winding polygon.
inline Shape polygon(std::vector<P> pts) {
    Box b = boxOf(pts);
    return {[pts = std::move(pts)](double x, double y) {
                int wind = 0;
                size_t n = pts.size();
                for (size_t i = 0; i < n; ++i) {
                    P a = pts[i], c = pts[(i + 1) % n];
                    if (a.y <= y) {
                        if (c.y > y && (c.x - a.x) * (y - a.y) - (x - a.x) * (c.y - a.y) > 0) ++wind;
                    } else {
                        if (c.y <= y && (c.x - a.x) * (y - a.y) - (x - a.x) * (c.y - a.y) < 0) --wind;
                    }
                }
                return wind != 0;
            },
            b};
}

inline double segDist2(P p, P a, P b) {
    P ab = b - a, ap = p - a;
    double l2 = dot(ab, ab);
    double t = l2 > 0 ? std::clamp(dot(ap, ab) / l2, 0.0, 1.0) : 0.0;
    P d = ap - ab * t;
    return dot(d, d);
}

inline Shape unite(std::vector<Shape> v) {
    Box b{1e9, 1e9, -1e9, -1e9};
    for (auto& s : v) b = boxUnion(b, s.box);
    return {[v = std::move(v)](double x, double y) {
                for (auto& s : v)
                    if (inside(s, x, y)) return true;
                return false;
            },
            b};
}
inline Shape unite(Shape a, Shape b) { return unite(std::vector<Shape>{std::move(a), std::move(b)}); }
inline Shape minus(Shape a, Shape b) {
    Box box = a.box;
    return {[=](double x, double y) { return inside(a, x, y) && !inside(b, x, y); }, box};
}
inline Shape intersect(Shape a, Shape b) {
    Box box = boxMeet(a.box, b.box);
    return {[=](double x, double y) { return inside(a, x, y) && inside(b, x, y); }, box};
}
inline Shape shifted(Shape a, double dx, double dy) {
    Box b{a.box.x0 + dx, a.box.y0 + dy, a.box.x1 + dx, a.box.y1 + dy};
    return {[=](double x, double y) { return inside(a, x - dx, y - dy); }, b};
}
// Rotates a shape about (cx, cy) by the given angle (degrees, clockwise on screen).
inline Shape rotated(Shape a, double cx, double cy, double angleDeg) {
    double c = std::cos(deg(angleDeg)), s = std::sin(deg(angleDeg));
    std::vector<P> corners;
    for (P q : {P{a.box.x0, a.box.y0}, P{a.box.x1, a.box.y0}, P{a.box.x0, a.box.y1}, P{a.box.x1, a.box.y1}}) {
        double dx = q.x - cx, dy = q.y - cy;
        corners.push_back({cx + c * dx - s * dy, cy + s * dx + c * dy});
    }
    return {[=](double x, double y) {
                double dx = x - cx, dy = y - cy;
                return inside(a, cx + c * dx + s * dy, cy - s * dx + c * dy);
            },
            boxOf(corners)};
}

// Thick open polyline with round caps and joins; long lines are cut into
// pieces so that each piece is only tested near its own box.
inline Shape stroke(std::vector<P> pts, double width) {
    double h = width / 2.0, r2 = h * h;
    auto piece = [=](std::vector<P> q) {
        Box b = boxOf(q, h);
        return Shape{[=, q = std::move(q)](double x, double y) {
                         P p{x, y};
                         if (q.size() == 1) return dot(p - q[0], p - q[0]) <= r2;
                         for (size_t i = 0; i + 1 < q.size(); ++i)
                             if (segDist2(p, q[i], q[i + 1]) <= r2) return true;
                         return false;
                     },
                     b};
    };
    if (pts.size() <= 12) return piece(std::move(pts));
    std::vector<Shape> parts;
    for (size_t i = 0; i + 1 < pts.size(); i += 8) {
        size_t e = std::min(pts.size(), i + 9);
        parts.push_back(piece(std::vector<P>(pts.begin() + long(i), pts.begin() + long(e))));
    }
    return unite(std::move(parts));
}

// Points on a circular arc, angles in degrees, y down (90 deg points down).
inline std::vector<P> arcPts(double cx, double cy, double r, double a0, double a1, int steps) {
    std::vector<P> v;
    for (int i = 0; i <= steps; ++i) {
        double a = deg(a0 + (a1 - a0) * i / steps);
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return v;
}

// Spur gear: teeth between rRoot and rTip, with a round hole. A tooth is a
// trapezoid: its half widths, as parts of one tooth period, are topHalf at the
// tip and baseHalf at the root.
inline Shape gear(double cx, double cy, double rRoot, double rTip, int teeth, double phaseDeg, double rHole,
                  double topHalf, double baseHalf) {
    return {[=](double x, double y) {
                double dx = x - cx, dy = y - cy;
                double r = std::sqrt(dx * dx + dy * dy);
                if (r > rTip || r < rHole) return false;
                if (r <= rRoot) return true;
                double a = std::atan2(dy, dx) - deg(phaseDeg);
                double u = a * teeth / (2 * kPi);
                u -= std::floor(u);
                double d = std::abs(u - 0.5);  // 0 at the middle of a tooth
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

struct C {
    double r, g, b;  // 0..255
};

inline C rgb(int hex) { return {double((hex >> 16) & 255), double((hex >> 8) & 255), double(hex & 255)}; }
inline C mix(C a, C b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

using Paint = std::function<C(double, double)>;

inline Paint solid(C c) {
    return [=](double, double) { return c; };
}
inline Paint linear(P p0, C c0, P p1, C c1) {
    P d = p1 - p0;
    double l2 = dot(d, d);
    return [=](double x, double y) { return mix(c0, c1, dot(P{x, y} - p0, d) / l2); };
}

// Premultiplied RGBA canvas, values 0..255 for colour, 0..1 for alpha.
struct Canvas {
    int w, h;
    std::vector<double> r, g, b, a;
};

inline Canvas canvas(int w, int h, C bg, double alpha) {
    size_t n = size_t(w) * h;
    return {w, h, std::vector<double>(n, bg.r * alpha), std::vector<double>(n, bg.g * alpha),
            std::vector<double>(n, bg.b * alpha), std::vector<double>(n, alpha)};
}

// Lays colour c over pixel (i, j) with opacity sa; pixels off the canvas are left alone.
inline void blend(Canvas& cv, int i, int j, C c, double sa) {
    if (i < 0 || j < 0 || i >= cv.w || j >= cv.h || sa <= 0) return;
    size_t k = size_t(j) * cv.w + i;
    cv.r[k] = c.r * sa + cv.r[k] * (1 - sa);
    cv.g[k] = c.g * sa + cv.g[k] * (1 - sa);
    cv.b[k] = c.b * sa + cv.b[k] * (1 - sa);
    cv.a[k] = sa + cv.a[k] * (1 - sa);
}

inline constexpr int kSS = 6;  // supersampling grid per pixel axis

struct Area {
    int i0, j0, i1, j1;  // pixel range, end exclusive
};
inline Area areaOf(const Canvas& cv, Box b, int pad = 0) {
    return {std::clamp(int(std::floor(b.x0)) - pad, 0, cv.w), std::clamp(int(std::floor(b.y0)) - pad, 0, cv.h),
            std::clamp(int(std::ceil(b.x1)) + 1 + pad, 0, cv.w), std::clamp(int(std::ceil(b.y1)) + 1 + pad, 0, cv.h)};
}

inline double cover(const Shape& s, int i, int j) {
    int hits = 0;
    for (int sy = 0; sy < kSS; ++sy)
        for (int sx = 0; sx < kSS; ++sx)
            if (inside(s, i + (sx + 0.5) / kSS, j + (sy + 0.5) / kSS)) ++hits;
    return double(hits) / (kSS * kSS);
}

inline void fill(Canvas& cv, const Shape& s, const Paint& p, double opacity = 1.0) {
    Area ar = areaOf(cv, s.box);
    for (int j = ar.j0; j < ar.j1; ++j)
        for (int i = ar.i0; i < ar.i1; ++i) {
            double m = cover(s, i, j);
            if (m > 0) blend(cv, i, j, p(i + 0.5, j + 0.5), m * opacity);
        }
}
inline void fill(Canvas& cv, const Shape& s, C c, double opacity = 1.0) { fill(cv, s, solid(c), opacity); }

// Soft drop shadow: coverage of the shifted shape, box-blurred three times.
inline void shadow(Canvas& cv, const Shape& s0, double dx, double dy, int radius, C c, double opacity) {
    Shape s = shifted(s0, dx, dy);
    Area ar = areaOf(cv, s.box, 3 * radius + 1);
    int w = ar.i1 - ar.i0, h = ar.j1 - ar.j0;
    if (w <= 0 || h <= 0) return;
    std::vector<double> m(size_t(w) * h), t(m.size());
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) m[size_t(j) * w + i] = cover(s, ar.i0 + i, ar.j0 + j);
    for (int pass = 0; pass < 3 && radius > 0; ++pass) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int x = i + k;
                    if (x >= 0 && x < w) sum += m[size_t(j) * w + x];
                }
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
        for (int i = 0; i < w; ++i) blend(cv, ar.i0 + i, ar.j0 + j, c, m[size_t(j) * w + i] * opacity);
}

// ---------------------------------------------------------------------------
// Bytes, pixels and the PNG writer: filtered rows, zlib stream with
// fixed-Huffman deflate
// ---------------------------------------------------------------------------

using Bytes = std::vector<uint8_t>;

inline void put32be(Bytes& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back((x >> s) & 255);
}

inline uint8_t to8(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Straight (non-premultiplied) colour of pixel k.
inline std::array<uint8_t, 4> pixel(const Canvas& cv, size_t k) {
    double a = cv.a[k];
    uint8_t a8 = to8(a * 255.0);
    if (a8 == 0) return {0, 0, 0, 0};
    return {to8(cv.r[k] / a), to8(cv.g[k] / a), to8(cv.b[k] / a), a8};
}

inline uint32_t crc32(const uint8_t* p, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 255] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

inline uint32_t adler32(const Bytes& d) {
    uint32_t a = 1, b = 0;
    for (uint8_t x : d) {
        a = (a + x) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

struct BitWriter {
    Bytes out;
    uint32_t acc = 0;
    int n = 0;
};

// Writes the low count bits of v, least significant bit first.
inline void putBits(BitWriter& bw, uint32_t v, int count) {
    for (int i = 0; i < count; ++i) {
        bw.acc |= ((v >> i) & 1u) << bw.n;
        if (++bw.n == 8) {
            bw.out.push_back(uint8_t(bw.acc));
            bw.acc = 0;
            bw.n = 0;
        }
    }
}
// Writes a Huffman code of count bits, most significant bit first.
inline void putCode(BitWriter& bw, uint32_t c, int count) {
    for (int i = count - 1; i >= 0; --i) putBits(bw, (c >> i) & 1u, 1);
}
inline void flushBits(BitWriter& bw) {
    if (bw.n) bw.out.push_back(uint8_t(bw.acc));
    bw.acc = 0;
    bw.n = 0;
}

inline void fixedLiteral(BitWriter& bw, int sym) {
    if (sym < 144)
        putCode(bw, 0x30 + sym, 8);
    else if (sym < 256)
        putCode(bw, 0x190 + sym - 144, 9);
    else if (sym < 280)
        putCode(bw, sym - 256, 7);
    else
        putCode(bw, 0xC0 + sym - 280, 8);
}

// How hard deflate looks for matches: hash table size (bits), how many earlier
// places it tries at the most, and whether it prefers a longer match that
// starts one byte later (lazy matching).
struct DeflateEffort {
    int hashBits;
    int chain;
    bool lazy;
};

inline Bytes deflateFixed(const Bytes& in, const DeflateEffort& effort) {
    static const int lenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                     33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    BitWriter bw;
    putBits(bw, 1, 1);  // final block
    putBits(bw, 1, 2);  // fixed Huffman codes
    const int kHash = 1 << effort.hashBits, kWindow = 32768, kChain = effort.chain;
    std::vector<int> head(kHash, -1), prev(in.size(), -1);
    auto hash = [&](size_t i) { return ((in[i] << 10) ^ (in[i + 1] << 5) ^ in[i + 2]) & (kHash - 1); };
    auto insert = [&](size_t i) {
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
        while (cand >= 0 && int(i) - cand <= kWindow && chain++ < kChain) {
            int l = 0;
            while (l < 258 && i + l < in.size() && in[cand + l] == in[i + l]) ++l;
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
            insert(i);
            if (effort.lazy) {
                int dist2 = 0;
                int next = bestLen < 258 ? longest(i + 1, dist2) : 0;
                if (next > bestLen + 1) {
                    fixedLiteral(bw, in[i]);
                    ++i;
                    continue;
                }
            }
            int lc = 0;
            while (lc < 28 && lenBase[lc + 1] <= bestLen) ++lc;
            fixedLiteral(bw, 257 + lc);
            putBits(bw, uint32_t(bestLen - lenBase[lc]), lenExtra[lc]);
            int dc = 0;
            while (dc < 29 && distBase[dc + 1] <= dist) ++dc;
            putCode(bw, uint32_t(dc), 5);
            putBits(bw, uint32_t(dist - distBase[dc]), distExtra[dc]);
            for (int k = 1; k < bestLen; ++k) insert(i + k);
            i += bestLen;
        } else {
            fixedLiteral(bw, in[i]);
            insert(i);
            ++i;
        }
    }
    fixedLiteral(bw, 256);
    flushBits(bw);
    return bw.out;
}

inline void pngChunk(Bytes& v, const char* type, const Bytes& data) {
    put32be(v, uint32_t(data.size()));
    size_t start = v.size();
    v.insert(v.end(), type, type + 4);
    v.insert(v.end(), data.begin(), data.end());
    put32be(v, crc32(v.data() + start, v.size() - start));
}

// Writes RGB when every pixel is opaque, RGBA otherwise.
inline Bytes png(const Canvas& cv, const DeflateEffort& effort) {
    int w = cv.w, h = cv.h;
    bool opaque = true;
    for (size_t k = 0; k < cv.a.size(); ++k)
        if (pixel(cv, k)[3] != 255) opaque = false;
    int bpp = opaque ? 3 : 4;
    size_t stride = size_t(w) * bpp;
    std::vector<Bytes> rows(h, Bytes(stride));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            auto p = pixel(cv, size_t(j) * w + i);
            std::copy(p.begin(), p.begin() + bpp, rows[j].begin() + size_t(i) * bpp);
        }
    Bytes raw;
    Bytes zero(stride, 0);
    for (int j = 0; j < h; ++j) {
        const Bytes& cur = rows[j];
        const Bytes& up = j ? rows[j - 1] : zero;
        // Pick the filter with the smallest sum of absolute residuals.
        int bestType = 0;
        Bytes best;
        long bestScore = -1;
        for (int type = 0; type < 5; ++type) {
            Bytes f(stride);
            long score = 0;
            for (size_t x = 0; x < stride; ++x) {
                int a = x >= size_t(bpp) ? cur[x - bpp] : 0;
                int b = up[x];
                int c = x >= size_t(bpp) ? up[x - bpp] : 0;
                int pred = 0;
                switch (type) {
                    case 1: pred = a; break;
                    case 2: pred = b; break;
                    case 3: pred = (a + b) / 2; break;
                    case 4: {
                        int pp = a + b - c;
                        int pa = std::abs(pp - a), pb = std::abs(pp - b), pc = std::abs(pp - c);
                        pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                        break;
                    }
                    default: break;
                }
                f[x] = uint8_t(cur[x] - pred);
                score += f[x] < 128 ? f[x] : 256 - f[x];
            }
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestType = type;
                best = std::move(f);
            }
        }
        raw.push_back(uint8_t(bestType));
        raw.insert(raw.end(), best.begin(), best.end());
    }
    Bytes z{0x78, 0x9C};
    Bytes d = deflateFixed(raw, effort);
    z.insert(z.end(), d.begin(), d.end());
    put32be(z, adler32(raw));

    Bytes v{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    put32be(ihdr, uint32_t(w));
    put32be(ihdr, uint32_t(h));
    ihdr.push_back(8);               // bit depth
    ihdr.push_back(opaque ? 2 : 6);  // RGB or RGBA
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    pngChunk(v, "IHDR", ihdr);
    pngChunk(v, "IDAT", z);
    pngChunk(v, "IEND", {});
    return v;
}

inline bool save(const std::filesystem::path& p, const Bytes& data) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!f) {
        std::cerr << "cannot write " << p.string() << "\n";
        return false;
    }
    std::cout << p.string() << " " << data.size() << " bytes\n";
    return true;
}
