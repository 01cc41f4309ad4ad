// draw_examples.cpp - draws the example pictures a new pagloom project starts with.
//
// Build and run from the repository root:
//
//     g++ -std=c++20 -O2 tools/draw_examples.cpp -o /tmp/dx && /tmp/dx examples/pictures
//
// Writes into the given folder (all PNG, 8-bit RGBA):
//   site.png                      site emblem for the index page header (36 x 36)
//   MySoft1_logo.png ..3          the three sample programs' logos     (36 x 36)
//   MySoft1_screenshot1.png       calculator, standard keypad           (480 x 320)
//   MySoft1_screenshot2.png       calculator, function plotter          (480 x 320)
//   MySoft2_screenshot1.png       paint program                         (480 x 320)
//   MySoft2_img1.png              paint program: layers diagram         (300 x 180)
//   MySoft2_img2.png              paint program: speed bar chart        (300 x 180)
//   app3_subapp1_screenshot1.png  music player                          (480 x 320)
//   app3_subapp2_screenshot1.png  sound editor                          (480 x 320)
//   app3_subapp2_screenshot2.png  equalizer                             (480 x 320)
//
// The pictures are made of anti-aliased vector shapes (coverage measured on a
// supersampling grid, limited to each shape's bounding box), pixel-aligned
// boxes and a small built-in bitmap font. Only the C++ standard library is
// used; the output is the same bytes on every run.

#include <map>
#include <string>
#include <vector>

#include "drawing.h"

namespace {

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------

// Places a shape drawn in its own units: unit point (u, v) lands on
// (ox + u * s, oy + v * s).
struct Xf {
    double ox, oy, s;
    P at(double u, double v) const { return {ox + u * s, oy + v * s}; }
};
Shape place(const Xf& t, Shape a) {
    Box b{t.ox + a.box.x0 * t.s, t.oy + a.box.y0 * t.s, t.ox + a.box.x1 * t.s, t.oy + a.box.y1 * t.s};
    return {[=](double x, double y) { return inside(a, (x - t.ox) / t.s, (y - t.oy) / t.s); }, b};
}

// Maps the unit square spanned by U and V from origin O (an affine frame)
// onto the page: a shape drawn in (u, v), both 0..100, lands on O + U u/100 + V v/100.
struct Frame {
    P o, u, v;
    P at(double a, double b) const { return o + u * (a / 100) + v * (b / 100); }
    P back(double x, double y) const {
        P d{x - o.x, y - o.y};
        double det = u.x * v.y - u.y * v.x;
        return {100 * (d.x * v.y - d.y * v.x) / det, 100 * (u.x * d.y - u.y * d.x) / det};
    }
};
Shape inFrame(const Frame& f, Shape a) {
    std::vector<P> corners{f.at(a.box.x0, a.box.y0), f.at(a.box.x1, a.box.y0), f.at(a.box.x0, a.box.y1),
                           f.at(a.box.x1, a.box.y1)};
    return {[=](double x, double y) {
                P q = f.back(x, y);
                return inside(a, q.x, q.y);
            },
            boxOf(corners)};
}

Paint placeP(const Xf& t, Paint p) {
    return [=](double x, double y) { return p((x - t.ox) / t.s, (y - t.oy) / t.s); };
}

// Colours are snapped to whole values so flat areas stay flat.
C snapC(C c) { return {std::round(c.r), std::round(c.g), std::round(c.b)}; }

// ---------------------------------------------------------------------------
// Pixel-aligned drawing
// ---------------------------------------------------------------------------

// Pixel-aligned boxes: x, y, width, height in whole pixels.
void box(Canvas& cv, int x, int y, int w, int h, C c, double opacity = 1.0) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) blend(cv, i, j, c, opacity);
}
void vgrad(Canvas& cv, int x, int y, int w, int h, C top, C bottom) {
    for (int j = 0; j < h; ++j) box(cv, x, y + j, w, 1, snapC(mix(top, bottom, h > 1 ? double(j) / (h - 1) : 0)));
}
void outline(Canvas& cv, int x, int y, int w, int h, C c) {
    box(cv, x, y, w, 1, c);
    box(cv, x, y + h - 1, w, 1, c);
    box(cv, x, y, 1, h, c);
    box(cv, x + w - 1, y, 1, h, c);
}
void panel(Canvas& cv, int x, int y, int w, int h, C bg, C edge) {
    box(cv, x, y, w, h, bg);
    outline(cv, x, y, w, h, edge);
}
void dottedH(Canvas& cv, int x0, int x1, int y, C c) {
    for (int i = x0; i <= x1; i += 2) blend(cv, i, y, c, 1);
}

// ---------------------------------------------------------------------------
// Bitmap font: 5 x 7 cells (proportional), lower-case descenders two rows below.
// ---------------------------------------------------------------------------

const std::map<char, std::vector<std::string>>& glyphs() {
    static const std::map<char, std::vector<std::string>> g = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
        {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
        {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
        {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
        {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
        {'c', {"....", "....", ".###", "#...", "#...", "#...", ".###"}},
        {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
        {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
        {'f', {"..##", ".#..", "####", ".#..", ".#..", ".#..", ".#.."}},
        {'g', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
        {'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}},
        {'i', {"#", ".", "#", "#", "#", "#", "#"}},
        {'j', {"..#", "...", "..#", "..#", "..#", "..#", "..#", "..#", "##."}},
        {'k', {"#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#"}},
        {'l', {"#", "#", "#", "#", "#", "#", "#"}},
        {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
        {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}},
        {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
        {'p', {".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
        {'q', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", "....#"}},
        {'r', {"....", "....", "#.##", "##..", "#...", "#...", "#..."}},
        {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
        {'t', {".#..", ".#..", "####", ".#..", ".#..", ".#..", "..##"}},
        {'u', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####"}},
        {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
        {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
        {'y', {".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
        {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
        {'.', {".", ".", ".", ".", ".", ".", "#"}},
        {',', {".", ".", ".", ".", ".", ".", "#", "#"}},
        {':', {".", ".", "#", ".", ".", "#", "."}},
        {'-', {"....", "....", "....", "####", "....", "....", "...."}},
        {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
        {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
        {'*', {".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "....."}},
        {'^', {"..#..", ".#.#.", "#...#"}},
        {'/', {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."}},
        {'(', {".#", "#.", "#.", "#.", "#.", "#.", ".#"}},
        {')', {"#.", ".#", ".#", ".#", ".#", ".#", "#."}},
        {'%', {"##..#", "##.#.", "...#.", "..#..", ".#...", ".#.##", "#..##"}},
        {'!', {"#", "#", "#", "#", "#", ".", "#"}},
        {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
        {'\'', {"#", "#", "."}},
        {'<', {"...#", "..#.", ".#..", "#...", ".#..", "..#.", "...#"}},
        {'>', {"#...", ".#..", "..#.", "...#", "..#.", ".#..", "#..."}},
        {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
    };
    return g;
}

struct Glyph {
    std::vector<std::string> rows;
    int left = 0, width = 0;
};

const Glyph& glyph(char ch) {
    static std::map<char, Glyph> cache;
    auto it = cache.find(ch);
    if (it != cache.end()) return it->second;
    Glyph gl;
    auto& g = glyphs();
    auto f = g.find(ch);
    if (f == g.end()) {
        gl.width = 3;  // space and anything unknown
    } else {
        gl.rows = f->second;
        int l = 99, r = -1;
        for (auto& row : gl.rows)
            for (int i = 0; i < int(row.size()); ++i)
                if (row[i] == '#') {
                    l = std::min(l, i);
                    r = std::max(r, i);
                }
        gl.left = l;
        gl.width = r - l + 1;
    }
    return cache.emplace(ch, gl).first->second;
}

int textWidth(const std::string& s, int scale = 1) {
    int w = 0;
    for (size_t k = 0; k < s.size(); ++k) w += (glyph(s[k]).width + (k + 1 < s.size() ? 1 : 0)) * scale;
    return w;
}

// Draws text with its cap top at y; returns the width drawn.
int text(Canvas& cv, int x, int y, const std::string& s, C c, int scale = 1, bool bold = false) {
    int x0 = x;
    for (char ch : s) {
        const Glyph& g = glyph(ch);
        for (int r = 0; r < int(g.rows.size()); ++r)
            for (int i = 0; i < int(g.rows[r].size()); ++i)
                if (g.rows[r][i] == '#') {
                    int px = x + (i - g.left) * scale, py = y + r * scale;
                    box(cv, px, py, scale + (bold ? 1 : 0), scale, c);
                }
        x += (g.width + 1 + (bold ? 1 : 0)) * scale;
    }
    return x - x0;
}
int textRight(Canvas& cv, int xr, int y, const std::string& s, C c, int scale = 1) {
    return text(cv, xr - textWidth(s, scale), y, s, c, scale);
}
int textCentre(Canvas& cv, int xc, int y, const std::string& s, C c, int scale = 1) {
    return text(cv, xc - textWidth(s, scale) / 2, y, s, c, scale);
}

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------

const C kWhite = rgb(0xFFFFFF);
const C kShadow = rgb(0x1A2230);
const C kText = rgb(0x2B2F36);
const C kDim = rgb(0x737B86);
const C kFaint = rgb(0xA3A9B2);
const C kLine = rgb(0xD3D7DD);
const C kBg = rgb(0xF1F2F4);
const C kBar = rgb(0xF8F9FA);

struct App {
    C light, base, dark;
};
const App kCalc{rgb(0xF6A04D), rgb(0xE27A1E), rgb(0xB35A0E)};
const App kPaint{rgb(0x5CC27A), rgb(0x2E9A57), rgb(0x1E7040)};
const App kMusic{rgb(0x9A7BDB), rgb(0x6C4CC0), rgb(0x4E3494)};
const App kSite{rgb(0x5B9BEA), rgb(0x2F6FD6), rgb(0x1A4BA6)};

// ---------------------------------------------------------------------------
// Emblems (36-unit grid, drawn anywhere at any size)
// ---------------------------------------------------------------------------

void tile(Canvas& cv, const Xf& t, const App& a) {
    Shape outer = rrect(2, 2, 34, 34, 7.5);
    shadow(cv, place(t, outer), 0, 1.0 * t.s, t.s > 0.7 ? 1 : 0, kShadow, 0.30);
    fill(cv, place(t, outer), a.dark);
    Shape inner = rrect(2.9, 2.9, 33.1, 33.1, 6.6);
    fill(cv, place(t, inner), placeP(t, linear({0, 3}, a.light, {0, 33}, a.base)));
    fill(cv, place(t, intersect(inner, ellipse(18, 4, 24, 13))), kWhite, 0.16);
}

void logoCalc(Canvas& cv, const Xf& t) {
    tile(cv, t, kCalc);
    Shape body = rrect(10, 6.5, 26, 29.5, 2.6);
    shadow(cv, place(t, body), 0, 0.8 * t.s, 0, kCalc.dark, 0.45);
    fill(cv, place(t, body), kWhite);
    fill(cv, place(t, rrect(12.3, 8.8, 23.7, 13.6, 0.8)), rgb(0x4A3320));
    fill(cv, place(t, rect(17.5, 11.6, 22.4, 12.5)), rgb(0xFFD39A));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double x = 12.3 + c * 4.1, y = 15.8 + r * 4.5;
            C col = (c == 2) ? kCalc.base : rgb(0x8A8F98);
            if (r == 2 && c == 2) col = kCalc.dark;
            fill(cv, place(t, rrect(x, y, x + 3.2, y + 3.3, 0.7)), col);
        }
}

void logoPaint(Canvas& cv, const Xf& t) {
    tile(cv, t, kPaint);
    Shape pal = minus(minus(rotated(ellipse(18, 18.5, 12.5, 10), 18, 18.5, -12), circle(21.5, 24, 2.6)),
                      circle(29.5, 26.5, 4.2));
    shadow(cv, place(t, pal), 0, 0.8 * t.s, 0, kPaint.dark, 0.45);
    fill(cv, place(t, pal), rgb(0xFFF6E6));
    struct Dot {
        double x, y;
        int c;
    };
    for (Dot d : {Dot{10.8, 19.5, 0xE53935}, Dot{12.8, 13.6, 0xFBC02D}, Dot{18.6, 11.4, 0x1E88E5},
                  Dot{24.4, 13.2, 0x8E24AA}, Dot{14.4, 24.6, 0x43A047}})
        fill(cv, place(t, circle(d.x, d.y, 2.5)), rgb(d.c));
    // A brush lying across the palette.
    Shape handle = rotated(rrect(20, 20.5, 34, 23, 1.2), 20, 21.75, -42);
    Shape tip = rotated(polygon({{15.5, 21.75}, {20.5, 20.3}, {20.5, 23.2}}), 20, 21.75, -42);
    fill(cv, place(t, unite(handle, tip)), kPaint.dark, 0.35);
}

void logoMusic(Canvas& cv, const Xf& t) {
    tile(cv, t, kMusic);
    Shape headA = rotated(ellipse(12.6, 25.2, 4.2, 3.1), 12.6, 25.2, -22);
    Shape headB = rotated(ellipse(24.6, 22.6, 4.2, 3.1), 24.6, 22.6, -22);
    Shape stems = unite(rect(15.3, 10.5, 17.0, 24.6), rect(27.3, 7.9, 29.0, 22.0));
    Shape beam = polygon({{15.3, 9.8}, {29.0, 7.0}, {29.0, 11.4}, {15.3, 14.2}});
    Shape note = unite({headA, headB, stems, beam});
    shadow(cv, place(t, note), 0, 0.8 * t.s, 0, kMusic.dark, 0.5);
    fill(cv, place(t, note), kWhite);
}

void siteEmblem(Canvas& cv, const Xf& t) {
    Shape disc = circle(18, 18, 16.2);
    shadow(cv, place(t, disc), 0, 1.0 * t.s, 1, kShadow, 0.30);
    fill(cv, place(t, disc), kSite.dark);
    fill(cv, place(t, circle(18, 18, 15.3)), placeP(t, linear({0, 3}, kSite.light, {0, 33}, kSite.base)));
    fill(cv, place(t, intersect(circle(18, 18, 15.3), ellipse(18, 6, 16, 10))), kWhite, 0.16);
    Shape g = gear(18, 18, 8.4, 11.6, 8, 0, 0, 0.16, 0.28);
    shadow(cv, place(t, g), 0, 0.8 * t.s, 0, kSite.dark, 0.5);
    fill(cv, place(t, minus(g, circle(18, 18, 4.4))), kWhite);
    fill(cv, place(t, circle(18, 18, 2.6)), rgb(0xFFC53D));
}

using Logo = void (*)(Canvas&, const Xf&);

Canvas emblem(Logo f) {
    Canvas cv = canvas(36, 36, {0, 0, 0}, 0.0);
    f(cv, {0, 0, 1});
    return cv;
}

// ---------------------------------------------------------------------------
// Toolbar icons (16-unit grid)
// ---------------------------------------------------------------------------

enum class Icon { New, Open, Save, Undo, Redo, Copy, Paste, ZoomIn, ZoomOut, Record, Play, Pause, Stop, Cut,
                  Shuffle, Repeat, Grid };

void icon(Canvas& cv, int x, int y, Icon which) {
    Xf t{double(x), double(y), 1};
    auto F = [&](Shape s, C c, double o = 1) { fill(cv, place(t, s), c, o); };
    const C ink = rgb(0x4B5563);
    switch (which) {
        case Icon::New:
            F(polygon({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}), rgb(0x7A8592));
            F(polygon({{4, 2}, {9.5, 2}, {12, 4.5}, {12, 14}, {4, 14}}), kWhite);
            F(polygon({{9.5, 1.5}, {12.5, 4.5}, {9.5, 4.5}}), rgb(0x7A8592));
            F(unite(rect(8, 8.5, 16, 10.5), rect(11, 5.5, 13, 13.5)), rgb(0x2E9A57));
            break;
        case Icon::Open:
            F(polygon({{1, 3}, {6, 3}, {7.5, 4.5}, {14, 4.5}, {14, 13}, {1, 13}}), rgb(0xC98E1B));
            F(polygon({{3, 7}, {15.5, 7}, {13.5, 13.5}, {1, 13.5}}), rgb(0xF4C04E));
            break;
        case Icon::Save:
            F(rrect(1.5, 1.5, 14.5, 14.5, 1.5), rgb(0x2F6FD6));
            F(rect(4, 1.5, 12, 6.5), kWhite);
            F(rect(9.5, 2.5, 11, 5.5), rgb(0x2F6FD6));
            F(rrect(3.5, 9, 12.5, 14.5, 0.6), rgb(0xDCE6F5));
            break;
        case Icon::Undo:
        case Icon::Redo: {
            auto arc = arcPts(8, 9.5, 4.8, 200, 400, 24);
            Shape s = unite(stroke(arc, 2.0), polygon({{0.8, 5.2}, {6.6, 5.6}, {2.6, 10.2}}));
            if (which == Icon::Redo) s = {[s](double px, double py) { return inside(s, 16 - px, py); }, {0, 0, 16, 16}};
            F(s, rgb(0x2F6FD6));
            break;
        }
        case Icon::Copy:
            F(rrect(1.5, 1.5, 10.5, 11.5, 1), ink);
            F(rrect(2.5, 2.5, 9.5, 10.5, 0.5), kWhite);
            F(rrect(5.5, 4.5, 14.5, 14.5, 1), ink);
            F(rrect(6.5, 5.5, 13.5, 13.5, 0.5), kWhite);
            for (int k = 0; k < 3; ++k) F(rect(8, 7.5 + k * 2, 12, 8.3 + k * 2), kFaint);
            break;
        case Icon::Paste:
            F(rrect(2, 2.5, 14, 15, 1.2), rgb(0xA0702A));
            F(rect(4, 5, 12, 13.5), kWhite);
            F(rrect(5, 1, 11, 4.5, 1), ink);
            for (int k = 0; k < 3; ++k) F(rect(5.5, 7 + k * 2, 10.5, 7.8 + k * 2), kFaint);
            break;
        case Icon::ZoomIn:
        case Icon::ZoomOut:
            F(minus(circle(6.5, 6.5, 5.5), circle(6.5, 6.5, 3.9)), ink);
            F(circle(6.5, 6.5, 3.9), rgb(0xDCEBFA));
            F(stroke({{10.5, 10.5}, {14.5, 14.5}}, 2.6), ink);
            F(rect(4.2, 5.8, 8.8, 7.2), ink);
            if (which == Icon::ZoomIn) F(rect(5.8, 4.2, 7.2, 8.8), ink);
            break;
        case Icon::Record:
            F(circle(8, 8, 6), rgb(0xD93A32));
            F(circle(6.5, 6.3, 2), kWhite, 0.35);
            break;
        case Icon::Play:
            F(polygon({{4, 2}, {14, 8}, {4, 14}}), rgb(0x2E9A57));
            break;
        case Icon::Pause:
            F(unite(rect(3.5, 2.5, 6.5, 13.5), rect(9.5, 2.5, 12.5, 13.5)), ink);
            break;
        case Icon::Stop:
            F(rrect(3, 3, 13, 13, 1), ink);
            break;
        case Icon::Cut:
            F(minus(circle(4.5, 12, 3), circle(4.5, 12, 1.6)), ink);
            F(minus(circle(11.5, 12, 3), circle(11.5, 12, 1.6)), ink);
            F(stroke({{6, 9.7}, {12, 1.5}}, 1.4), ink);
            F(stroke({{10, 9.7}, {4, 1.5}}, 1.4), ink);
            break;
        case Icon::Shuffle:
            F(stroke({{1.5, 4.5}, {5, 4.5}, {10, 11.5}, {12.5, 11.5}}, 1.6), ink);
            F(stroke({{1.5, 11.5}, {5, 11.5}, {10, 4.5}, {12.5, 4.5}}, 1.6), ink);
            F(polygon({{12, 1.5}, {15.5, 4.5}, {12, 7.5}}), ink);
            F(polygon({{12, 8.5}, {15.5, 11.5}, {12, 14.5}}), ink);
            break;
        case Icon::Repeat:
            F(stroke({{2.5, 9}, {2.5, 4.5}, {11.5, 4.5}}, 1.6), ink);
            F(stroke({{13.5, 7}, {13.5, 11.5}, {4.5, 11.5}}, 1.6), ink);
            F(polygon({{11, 1.5}, {14.5, 4.5}, {11, 7.5}}), ink);
            F(polygon({{5, 8.5}, {1.5, 11.5}, {5, 14.5}}), ink);
            break;
        case Icon::Grid:
            F(rect(1.5, 1.5, 14.5, 14.5), ink);
            F(rect(2.5, 2.5, 13.5, 13.5), kWhite);
            F(unite({rect(1.5, 5.5, 14.5, 6.3), rect(1.5, 9.7, 14.5, 10.5), rect(5.5, 1.5, 6.3, 14.5),
                     rect(9.7, 1.5, 10.5, 14.5)}),
              ink, 0.6);
            break;
    }
}

// ---------------------------------------------------------------------------
// Window chrome
// ---------------------------------------------------------------------------

struct Win {
    int w, h;
    int toolY, toolH;          // toolbar band
    int top, bottom;           // content band [top, bottom)
    int statusY;
    int nextTool = 6;          // x of the next toolbar button
};

Win window(Canvas& cv, const std::string& title, const App& a, Logo logo, const std::vector<std::string>& menus) {
    Win wn{cv.w, cv.h, 42, 30, 72, cv.h - 19, cv.h - 19};
    box(cv, 0, 0, cv.w, cv.h, kBg);
    // Title bar.
    vgrad(cv, 0, 0, cv.w, 24, a.base, mix(a.base, a.dark, 0.55));
    box(cv, 0, 0, cv.w, 1, a.light);
    logo(cv, {4, 4, 16.0 / 36});
    text(cv, 26, 8, title, kWhite);
    int bx = cv.w - 28;
    // Close, maximise, minimise.
    fill(cv, stroke({{bx + 10.0, 8.0}, {bx + 17.0, 15.0}}, 1.4), kWhite);
    fill(cv, stroke({{bx + 17.0, 8.0}, {bx + 10.0, 15.0}}, 1.4), kWhite);
    outline(cv, bx - 28 + 9, 8, 9, 8, kWhite);
    box(cv, bx - 28 + 9, 9, 9, 1, kWhite);
    box(cv, bx - 56 + 9, 14, 9, 2, kWhite);
    // Menu bar.
    box(cv, 0, 24, cv.w, 18, kBar);
    int mx = 8;
    for (auto& m : menus) {
        text(cv, mx, 29, m, kText);
        mx += textWidth(m) + 14;
    }
    box(cv, 0, 41, cv.w, 1, kLine);
    // Toolbar.
    vgrad(cv, 0, 42, cv.w, 30, rgb(0xFBFBFC), rgb(0xECEEF1));
    box(cv, 0, 71, cv.w, 1, kLine);
    // Status bar.
    box(cv, 0, wn.statusY, cv.w, 19, rgb(0xE9EBEE));
    box(cv, 0, wn.statusY, cv.w, 1, kLine);
    // Window edge.
    outline(cv, 0, 0, cv.w, cv.h, a.dark);
    return wn;
}

void status(Canvas& cv, const Win& wn, const std::string& left, const std::string& right) {
    text(cv, 8, wn.statusY + 7, left, kDim);
    if (!right.empty()) textRight(cv, wn.w - 10, wn.statusY + 7, right, kDim);
}

void toolButton(Canvas& cv, Win& wn, Icon ic, bool pressed = false) {
    int x = wn.nextTool, y = wn.toolY + 3;
    if (pressed) {
        fill(cv, rrect(x + 0.5, y + 0.5, x + 23.5, y + 23.5, 3), rgb(0xA9B8CC));
        fill(cv, rrect(x + 1.5, y + 1.5, x + 22.5, y + 22.5, 2.2), rgb(0xDCE6F2));
    }
    icon(cv, x + 4, y + 4, ic);
    wn.nextTool += 26;
}
void toolGap(Canvas& cv, Win& wn) {
    box(cv, wn.nextTool + 3, wn.toolY + 6, 1, 18, kLine);
    box(cv, wn.nextTool + 4, wn.toolY + 6, 1, 18, kWhite);
    wn.nextTool += 10;
}
// A text button; returns its width.
int button(Canvas& cv, int x, int y, int w, int h, const std::string& label, bool on, const App& a,
           bool strong = false) {
    C edge = on || strong ? a.dark : rgb(0xB7BDC6);
    fill(cv, rrect(x + 0.5, y + 0.5, x + w - 0.5, y + h - 0.5, 3), edge);
    if (strong)
        fill(cv, rrect(x + 1.5, y + 1.5, x + w - 1.5, y + h - 1.5, 2.2), linear({0, double(y)}, a.light, {0, double(y + h)}, a.base));
    else if (on)
        fill(cv, rrect(x + 1.5, y + 1.5, x + w - 1.5, y + h - 1.5, 2.2), mix(a.light, kWhite, 0.72));
    else
        fill(cv, rrect(x + 1.5, y + 1.5, x + w - 1.5, y + h - 1.5, 2.2), linear({0, double(y)}, kWhite, {0, double(y + h)}, rgb(0xEDEFF2)));
    textCentre(cv, x + w / 2, y + (h - 7) / 2, label, strong ? kWhite : on ? a.dark : kText);
    return w;
}
void textButton(Canvas& cv, Win& wn, const std::string& label, bool on, const App& a) {
    int w = textWidth(label) + 16;
    button(cv, wn.nextTool, wn.toolY + 4, w, 22, label, on, a);
    wn.nextTool += w + 4;
}

// Panel with a caption strip; returns the y below the caption.
int captioned(Canvas& cv, int x, int y, int w, int h, const std::string& caption) {
    panel(cv, x, y, w, h, kWhite, rgb(0xC3C8CF));
    vgrad(cv, x + 1, y + 1, w - 2, 17, rgb(0xF7F8F9), rgb(0xE9ECEF));
    box(cv, x + 1, y + 18, w - 2, 1, kLine);
    text(cv, x + 7, y + 6, caption, kText, 1, true);
    return y + 19;
}

// Simple deterministic noise in [-1, 1].
struct Rng {
    uint32_t s;
    double next() {
        s = s * 1664525u + 1013904223u;
        return double(s >> 8) / double(1u << 23) - 1.0;
    }
};

// ---------------------------------------------------------------------------
// Seven-segment digits for the calculator display
// ---------------------------------------------------------------------------

void sevenSeg(Canvas& cv, double x, double y, double w, double h, double t, char ch, C on, C off) {
    static const std::map<char, std::string> segs = {
        {'0', "abcdef"}, {'1', "bc"},    {'2', "abdeg"}, {'3', "abcdg"},   {'4', "bcfg"},    {'5', "acdfg"},
        {'6', "acdefg"}, {'7', "abc"},   {'8', "abcdefg"}, {'9', "abcdfg"}, {'-', "g"},      {' ', ""}};
    double sk = 0.12;
    auto skew = [&](P p) { return P{p.x + (y + h - p.y) * sk, p.y}; };
    double g = 0.7;
    auto horiz = [&](double x0, double x1, double yy) {
        x0 += g;
        x1 -= g;
        return polygon({skew({x0, yy}), skew({x0 + t / 2, yy - t / 2}), skew({x1 - t / 2, yy - t / 2}), skew({x1, yy}),
                        skew({x1 - t / 2, yy + t / 2}), skew({x0 + t / 2, yy + t / 2})});
    };
    auto vert = [&](double xx, double y0, double y1) {
        y0 += g;
        y1 -= g;
        return polygon({skew({xx, y0}), skew({xx + t / 2, y0 + t / 2}), skew({xx + t / 2, y1 - t / 2}), skew({xx, y1}),
                        skew({xx - t / 2, y1 - t / 2}), skew({xx - t / 2, y0 + t / 2})});
    };
    double L = x + t / 2, R = x + w - t / 2, T = y + t / 2, B = y + h - t / 2, M = (T + B) / 2;
    std::map<char, Shape> s = {{'a', horiz(L, R, T)}, {'b', vert(R, T, M)}, {'c', vert(R, M, B)},
                               {'d', horiz(L, R, B)}, {'e', vert(L, M, B)}, {'f', vert(L, T, M)},
                               {'g', horiz(L, R, M)}};
    if (ch == '.' || ch == ',') {
        fill(cv, circle(x + w * 0.3, B, t * 0.6), on);
        return;
    }
    std::string lit = segs.count(ch) ? segs.at(ch) : "";
    for (auto& [name, shape] : s) fill(cv, shape, lit.find(name) != std::string::npos ? on : off);
}

// ---------------------------------------------------------------------------
// MySoft1: calculator
// ---------------------------------------------------------------------------

void calcToolbar(Canvas& cv, Win& wn, int mode) {
    const char* modes[] = {"Standard", "Scientific", "Graph", "Converter"};
    for (int k = 0; k < 4; ++k) textButton(cv, wn, modes[k], k == mode, kCalc);
    wn.nextTool += 4;
    toolGap(cv, wn);
    toolButton(cv, wn, Icon::Copy);
    toolButton(cv, wn, Icon::Paste);
}

Canvas drawCalcStandard() {
    Canvas cv = canvas(480, 320, kBg, 1.0);
    Win wn = window(cv, "MySoft1 - Calculator", kCalc, logoCalc, {"File", "Edit", "View", "Tools", "Help"});
    calcToolbar(cv, wn, 0);

    // Display.
    int dx = 8, dy = 80, dw = 262, dh = 56;
    panel(cv, dx, dy, dw, dh, rgb(0xE4EBDD), rgb(0x9AA593));
    box(cv, dx + 1, dy + 1, dw - 2, 1, rgb(0xC9D2C1));
    textRight(cv, dx + dw - 8, dy + 7, "1234 + 56 * 7 =", rgb(0x66705F));
    text(cv, dx + 8, dy + 7, "DEG", rgb(0x66705F));
    text(cv, dx + 30, dy + 7, "M", rgb(0x66705F));
    std::string result = "1626";
    double cw = 17, gap = 6, ch = 28;
    double rx = dx + dw - 12 - result.size() * (cw + gap) + gap;
    for (size_t k = 0; k < 6; ++k) {  // two unlit leading digits
        double x = rx - (6 - result.size()) * (cw + gap) + k * (cw + gap);
        char c = k < 6 - result.size() ? '8' : result[k - (6 - result.size())];
        if (k < 6 - result.size())
            sevenSeg(cv, x, dy + 20, cw, ch, 3.6, ' ', rgb(0x26301F), rgb(0xD6DECE));
        else
            sevenSeg(cv, x, dy + 20, cw, ch, 3.6, c, rgb(0x26301F), rgb(0xD6DECE));
    }

    // Keypad.
    const char* keys[5][4] = {{"C", "(", ")", "/"}, {"7", "8", "9", "*"}, {"4", "5", "6", "-"},
                              {"1", "2", "3", "+"}, {"0", ".", "%", "="}};
    int kx = 8, ky = 142, kw = 63, kh = 28, kg = 3;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            int x = kx + c * (kw + kg), y = ky + r * (kh + 3);
            std::string k = keys[r][c];
            bool op = c == 3 || r == 0;
            bool eq = k == "=";
            C edge = eq ? kCalc.dark : rgb(0xB4BAC3);
            fill(cv, rrect(x + 0.5, y + 0.5, x + kw - 0.5, y + kh - 0.5, 3.5), edge);
            Paint face = eq ? linear({0, double(y)}, kCalc.light, {0, double(y + kh)}, kCalc.base)
                       : op ? linear({0, double(y)}, rgb(0xF6F1EA), {0, double(y + kh)}, rgb(0xE8E0D4))
                            : linear({0, double(y)}, kWhite, {0, double(y + kh)}, rgb(0xEEF0F3));
            fill(cv, rrect(x + 1.5, y + 1.5, x + kw - 1.5, y + kh - 1.5, 2.6), face);
            C ink = eq ? kWhite : k == "C" ? rgb(0xC0392B) : op ? kCalc.dark : kText;
            textCentre(cv, x + kw / 2 + 1, y + 7, k, ink, 2);
        }

    // History.
    int hx = 278, hy = 80, hw = 194, hh = 213;
    int y = captioned(cv, hx, hy, hw, hh, "History");
    struct Entry {
        const char *expr, *res;
    };
    Entry hist[] = {{"1234 + 56 * 7", "= 1626"}, {"sqrt(144)", "= 12"}, {"15% * 80", "= 12"},
                    {"2 / 3", "= 0.666667"}, {"(3 + 4) * 6", "= 42"}, {"1.25 * 4", "= 5"}};
    for (int k = 0; k < 6; ++k) {
        int ey = y + 4 + k * 31;
        if (k == 0) box(cv, hx + 1, ey - 4, hw - 2, 31, mix(kCalc.light, kWhite, 0.82));
        text(cv, hx + 8, ey + 3, hist[k].expr, kDim);
        textRight(cv, hx + hw - 10, ey + 14, hist[k].res, kText, 1);
        textRight(cv, hx + hw - 9, ey + 14, hist[k].res, kText, 1);
        if (k < 5) box(cv, hx + 6, ey + 26, hw - 12, 1, rgb(0xE6E8EB));
    }
    status(cv, wn, "Ready", "Memory: 42    Precision: 6");
    return cv;
}

Canvas drawCalcGraph() {
    Canvas cv = canvas(480, 320, kBg, 1.0);
    Win wn = window(cv, "MySoft1 - Graph", kCalc, logoCalc, {"File", "Edit", "View", "Tools", "Help"});
    calcToolbar(cv, wn, 2);
    toolGap(cv, wn);
    toolButton(cv, wn, Icon::ZoomIn);
    toolButton(cv, wn, Icon::ZoomOut);
    toolButton(cv, wn, Icon::Grid, true);

    // Function list.
    int lx = 8, ly = 80, lw = 160, lh = 213;
    int y = captioned(cv, lx, ly, lw, lh, "Functions");
    struct Fn {
        const char* label;
        C col;
        std::function<double(double)> f;
    };
    std::vector<Fn> fns = {{"y = sin(x)", rgb(0x2F6FD6), [](double x) { return std::sin(x); }},
                           {"y = x^2/4 - 1", kCalc.base, [](double x) { return x * x / 4 - 1; }},
                           {"y = x/2 + 1", rgb(0x2E9A57), [](double x) { return x / 2 + 1; }}};
    for (size_t k = 0; k < fns.size(); ++k) {
        int ry = y + 4 + int(k) * 24;
        if (k == 0) box(cv, lx + 1, ry - 2, lw - 2, 22, mix(kCalc.light, kWhite, 0.82));
        fill(cv, circle(lx + 14.5, ry + 9.5, 5), fns[k].col);
        fill(cv, circle(lx + 14.5, ry + 9.5, 2.2), kWhite);
        text(cv, lx + 26, ry + 6, fns[k].label, kText);
    }
    button(cv, lx + 8, y + 80, lw - 16, 22, "+ Add function", false, kCalc);
    int ry = y + 116;
    text(cv, lx + 8, ry, "Range", kText, 1, true);
    const char* ranges[2][3] = {{"x", "-6", "6"}, {"y", "-3", "4"}};
    for (int k = 0; k < 2; ++k) {
        int fy = ry + 14 + k * 26;
        text(cv, lx + 10, fy + 7, ranges[k][0], kDim);
        panel(cv, lx + 22, fy, 54, 20, kWhite, rgb(0xB7BDC6));
        text(cv, lx + 28, fy + 7, ranges[k][1], kText);
        text(cv, lx + 82, fy + 7, "to", kDim);
        panel(cv, lx + 96, fy, 54, 20, kWhite, rgb(0xB7BDC6));
        text(cv, lx + 102, fy + 7, ranges[k][2], kText);
    }

    // Plot.
    int px = 176, py = 80, pw = 296, ph = 213;
    panel(cv, px, py, pw, ph, kWhite, rgb(0xC3C8CF));
    double x0 = -6, x1 = 6, y0 = -3, y1 = 4;
    auto X = [&](double v) { return px + 1 + (v - x0) / (x1 - x0) * (pw - 2); };
    auto Y = [&](double v) { return py + 1 + (y1 - v) / (y1 - y0) * (ph - 2); };
    for (int gx = -5; gx <= 5; ++gx) box(cv, int(std::round(X(gx))), py + 1, 1, ph - 2, rgb(0xEEF0F3));
    for (int gy = -2; gy <= 3; ++gy) box(cv, px + 1, int(std::round(Y(gy))), pw - 2, 1, rgb(0xEEF0F3));
    int ax = int(std::round(X(0))), ay = int(std::round(Y(0)));
    box(cv, ax, py + 1, 1, ph - 2, rgb(0x8D949E));
    box(cv, px + 1, ay, pw - 2, 1, rgb(0x8D949E));
    for (int gx = -5; gx <= 5; ++gx) {
        if (gx == 0) continue;
        int tx = int(std::round(X(gx)));
        box(cv, tx, ay - 2, 1, 5, rgb(0x8D949E));
        textCentre(cv, tx + (gx < 0 ? -1 : 0), ay + 5, std::to_string(gx), kDim);
    }
    for (int gy = -2; gy <= 3; ++gy) {
        if (gy == 0) continue;
        int ty = int(std::round(Y(gy)));
        box(cv, ax - 2, ty, 5, 1, rgb(0x8D949E));
        textRight(cv, ax - 5, ty - 3, std::to_string(gy), kDim);
    }
    text(cv, ax - 8, ay + 5, "0", kDim);
    Shape clip = rect(px + 1, py + 1, px + pw - 1, py + ph - 1);
    for (auto it = fns.rbegin(); it != fns.rend(); ++it) {
        std::vector<P> pts;
        for (int k = 0; k <= 240; ++k) {
            double v = x0 + (x1 - x0) * k / 240.0;
            double fv = std::clamp(it->f(v), y0 - 1, y1 + 1);
            pts.push_back({X(v), Y(fv)});
        }
        fill(cv, intersect(stroke(pts, 2.0), clip), it->col);
    }
    // Trace point with a label.
    P tp{X(kPi / 2), Y(1)};
    fill(cv, circle(tp.x, tp.y, 4.5), rgb(0x2F6FD6));
    fill(cv, circle(tp.x, tp.y, 2.5), kWhite);
    int bx = int(tp.x) + 8, by = int(tp.y) - 26;
    fill(cv, rrect(bx + 0.5, by + 0.5, bx + 78.5, by + 17.5, 3), rgb(0x3B4350));
    text(cv, bx + 7, by + 5, "(1.57, 1.00)", kWhite);
    status(cv, wn, "Trace: y = sin(x)", "x = 1.57   y = 1.00   Zoom 100%");
    return cv;
}

// ---------------------------------------------------------------------------
// MySoft2: paint program
// ---------------------------------------------------------------------------

// The little landscape the paint program is editing, in a 100 x 100 frame.
void landscape(Canvas& cv, const Frame& f, double opacity = 1.0, int layers = 7) {
    auto F = [&](Shape s, Paint p) {
        fill(cv, inFrame(f, intersect(s, rect(0, 0, 100, 100))), [=](double x, double y) {
            P q = f.back(x, y);
            return p(q.x, q.y);
        }, opacity);
    };
    if (layers & 1) {
        F(rect(0, 0, 100, 100), linear({0, 0}, rgb(0x8CC8F2), {0, 70}, rgb(0xDDF0FB)));
        F(circle(78, 22, 9), solid(rgb(0xFFD24A)));
        F(unite({ellipse(22, 20, 10, 5), ellipse(30, 17, 8, 5), ellipse(15, 22, 6, 3.5)}), solid(kWhite));
        F(unite({ellipse(-10, 100, 70, 36), ellipse(80, 104, 70, 40)}), linear({0, 60}, rgb(0x7DC46A), {0, 100}, rgb(0x3F8E3E)));
    }
    if (layers & 2) {
        F(rect(52, 52, 76, 76), solid(rgb(0xF3E3C3)));
        F(polygon({{48, 54}, {64, 38}, {80, 54}}), solid(rgb(0xC8473C)));
        F(rect(60, 62, 67, 76), solid(rgb(0x8A5A35)));
        F(rect(70, 58, 74, 63), solid(rgb(0x8CC8F2)));
        F(rect(21.5, 58, 24.5, 78), solid(rgb(0x7A5230)));
        F(unite(circle(23, 52, 9), circle(18, 58, 6)), solid(rgb(0x2E7D3A)));
    }
}

Canvas drawPaint() {
    Canvas cv = canvas(480, 320, kBg, 1.0);
    Win wn = window(cv, "MySoft2 - landscape.png", kPaint, logoPaint, {"File", "Edit", "Image", "Layers", "Filters", "Help"});
    toolButton(cv, wn, Icon::New);
    toolButton(cv, wn, Icon::Open);
    toolButton(cv, wn, Icon::Save);
    toolGap(cv, wn);
    toolButton(cv, wn, Icon::Undo);
    toolButton(cv, wn, Icon::Redo);
    toolGap(cv, wn);
    toolButton(cv, wn, Icon::Cut);
    toolButton(cv, wn, Icon::Copy);
    toolButton(cv, wn, Icon::Paste);
    toolGap(cv, wn);
    toolButton(cv, wn, Icon::ZoomIn);
    toolButton(cv, wn, Icon::ZoomOut);
    // Brush size slider.
    int sx = wn.nextTool + 12;
    text(cv, sx, wn.toolY + 12, "Size", kText);
    box(cv, sx + 26, wn.toolY + 14, 70, 3, rgb(0xC3C8CF));
    box(cv, sx + 26, wn.toolY + 14, 28, 3, kPaint.base);
    fill(cv, circle(sx + 54.5, wn.toolY + 15.5, 5.5), rgb(0x8D949E));
    fill(cv, circle(sx + 54.5, wn.toolY + 15.5, 4.5), kWhite);
    text(cv, sx + 104, wn.toolY + 12, "12 px", kDim);

    int top = wn.top, bot = wn.bottom;
    // Tool palette.
    box(cv, 1, top, 54, bot - top, rgb(0xE9EBEE));
    box(cv, 55, top, 1, bot - top, kLine);
    auto T = [&](int k) { return Xf{double(5 + (k % 2) * 24), double(top + 6 + (k / 2) * 24), 1}; };
    const C ink = rgb(0x4B5563);
    for (int k = 0; k < 12; ++k) {
        Xf t = T(k);
        if (k == 2) {
            fill(cv, rrect(t.ox + 0.5, t.oy + 0.5, t.ox + 21.5, t.oy + 21.5, 3), rgb(0x9EC9AE));
            fill(cv, rrect(t.ox + 1.5, t.oy + 1.5, t.ox + 20.5, t.oy + 20.5, 2.2), rgb(0xDDF1E4));
        }
        Xf u{t.ox + 3, t.oy + 3, 1};
        auto F = [&](Shape s, C c) { fill(cv, place(u, s), c); };
        switch (k) {
            case 0:  // select
                for (int d = 0; d < 4; ++d) {
                    F(rect(2 + d * 3.5, 2, 3.8 + d * 3.5, 3), ink);
                    F(rect(2 + d * 3.5, 14, 3.8 + d * 3.5, 15), ink);
                    F(rect(2, 2 + d * 3.5, 3, 3.8 + d * 3.5), ink);
                    F(rect(14, 2 + d * 3.5, 15, 3.8 + d * 3.5), ink);
                }
                break;
            case 1:  // move
                F(unite({rect(7.8, 2, 9.2, 15), rect(2, 7.8, 15, 9.2), polygon({{8.5, 0.5}, {11.5, 4}, {5.5, 4}}),
                         polygon({{8.5, 16.5}, {11.5, 13}, {5.5, 13}}), polygon({{0.5, 8.5}, {4, 5.5}, {4, 11.5}}),
                         polygon({{16.5, 8.5}, {13, 5.5}, {13, 11.5}})}),
                  ink);
                break;
            case 2:  // brush
                F(rotated(rrect(7, 7.3, 17.5, 9.7, 1), 8.5, 8.5, -45), rgb(0xA0702A));
                F(rotated(rect(5, 7, 8, 10), 8.5, 8.5, -45), rgb(0x98A3AF));
                F(polygon({{1, 16}, {2, 11.5}, {4.2, 10}, {7, 12.8}, {5.5, 15}}), kPaint.dark);
                break;
            case 3:  // pencil
                F(rotated(polygon({{1, 8.5}, {5, 6.8}, {16, 6.8}, {16, 10.2}, {5, 10.2}}), 8.5, 8.5, -45), rgb(0xF0B429));
                F(rotated(polygon({{1, 8.5}, {3.4, 7.5}, {3.4, 9.5}}), 8.5, 8.5, -45), ink);
                break;
            case 4:  // bucket
                F(rotated(rrect(3, 5, 12, 15, 1.2), 7.5, 10, -25), ink);
                F(rotated(rect(4, 6, 11, 14), 7.5, 10, -25), kWhite);
                F(unite(circle(14.5, 12, 1.8), polygon({{12.7, 12}, {14.5, 7}, {16.3, 12}})), rgb(0x1E88E5));
                break;
            case 5:  // eraser
                F(rotated(rrect(2, 6, 15, 12, 1.2), 8.5, 9, -35), rgb(0xE57373));
                F(rotated(rrect(2, 6, 7, 12, 1.2), 8.5, 9, -35), rgb(0xF3F4F6));
                break;
            case 6:  // line
                F(stroke({{2, 15}, {15, 2}}, 1.6), ink);
                break;
            case 7:  // rectangle
                F(minus(rect(2, 4, 15, 13), rect(3.4, 5.4, 13.6, 11.6)), ink);
                break;
            case 8:  // ellipse
                F(minus(ellipse(8.5, 8.5, 7, 5.5), ellipse(8.5, 8.5, 5.6, 4.1)), ink);
                break;
            case 9:  // text
                text(cv, int(u.ox) + 3, int(u.oy) + 2, "A", ink, 2);
                break;
            case 10:  // colour picker
                F(rotated(rrect(1, 7.5, 12, 9.5, 1), 8.5, 8.5, -45), ink);
                F(rotated(rrect(10.5, 6.2, 16, 10.8, 2), 8.5, 8.5, -45), ink);
                break;
            case 11:  // zoom
                F(minus(circle(7, 7, 5.5), circle(7, 7, 3.9)), ink);
                F(stroke({{11, 11}, {15.5, 15.5}}, 2.6), ink);
                break;
        }
    }
    // Foreground and background colours.
    int cy = top + 6 + 6 * 24 + 6;
    fill(cv, rect(20, cy + 10, 44, cy + 34), rgb(0x707780));
    fill(cv, rect(21, cy + 11, 43, cy + 33), kWhite);
    fill(cv, rect(8, cy, 32, cy + 24), rgb(0x707780));
    fill(cv, rect(9, cy + 1, 31, cy + 23), kPaint.base);

    // Work area with the document.
    int ax = 56, aw = 316;
    box(cv, ax, top, aw, bot - top, rgb(0x8B929C));
    int docW = 260, docH = 170;
    int docX = ax + (aw - docW) / 2, docY = top + (bot - top - docH) / 2;
    shadow(cv, rect(docX, docY, docX + docW, docY + docH), 0, 2, 2, rgb(0x20252C), 0.45);
    Frame doc{{double(docX), double(docY)}, {double(docW), 0}, {0, double(docH)}};
    landscape(cv, doc);
    // Stroke in progress with the brush cursor.
    std::vector<P> path;
    for (int k = 0; k <= 40; ++k) {
        double t = k / 40.0;
        path.push_back({docX + 120 + 60 * t, docY + 120 + 14 * std::sin(t * kPi * 1.3)});
    }
    fill(cv, stroke(path, 6), rgb(0xF4C04E));
    P cur = path.back();
    fill(cv, minus(circle(cur.x, cur.y, 7), circle(cur.x, cur.y, 6)), rgb(0x20252C));
    fill(cv, minus(circle(cur.x, cur.y, 6), circle(cur.x, cur.y, 5)), kWhite);

    // Layers and colours.
    int rx = ax + aw, rw = 480 - 1 - rx;
    box(cv, rx, top, rw, bot - top, rgb(0xE9EBEE));
    box(cv, rx, top, 1, bot - top, kLine);
    int y = captioned(cv, rx + 5, top + 5, rw - 10, 104, "Layers");
    const char* names[] = {"Brush", "House", "Sky"};
    int masks[] = {0, 2, 1};
    for (int k = 0; k < 3; ++k) {
        int ly = y + 2 + k * 27;
        if (k == 0) box(cv, rx + 6, ly - 1, rw - 12, 26, rgb(0xDDF1E4));
        int tx = rx + 12, ty = ly + 3;
        // Checkerboard behind each thumbnail shows transparency.
        for (int j = 0; j < 18; j += 3)
            for (int i = 0; i < 27; i += 3) box(cv, tx + i, ty + j, 3, 3, ((i + j) / 3) % 2 ? rgb(0xDDE0E4) : kWhite);
        if (k == 0)
            fill(cv, stroke({{tx + 8.0, ty + 12.0}, {tx + 14.0, ty + 9.0}, {tx + 22.0, ty + 11.0}}, 2), rgb(0xF4C04E));
        else
            landscape(cv, Frame{{double(tx), double(ty)}, {27, 0}, {0, 18}}, 1.0, masks[k]);
        outline(cv, tx - 1, ty - 1, 29, 20, rgb(0xA3A9B2));
        text(cv, tx + 34, ty + 6, names[k], kText);
        // Visibility eye.
        Xf e{double(rx + rw - 24), double(ty + 5), 1};
        fill(cv, place(e, intersect(circle(6, 10, 8), circle(6, -2, 8))), rgb(0x6B7280));
        fill(cv, place(e, intersect(circle(6, 9.2, 7.2), circle(6, -1.2, 7.2))), kWhite);
        fill(cv, place(e, circle(6, 4, 2.2)), rgb(0x6B7280));
    }
    y = captioned(cv, rx + 5, top + 116, rw - 10, bot - top - 121, "Colors");
    const int swatches[] = {0x000000, 0x5F6670, 0xB0B6BE, 0xFFFFFF, 0xE53935, 0xFB8C00, 0xFBC02D, 0x43A047,
                            0x00897B, 0x1E88E5, 0x3949AB, 0x8E24AA, 0x8D6E63, 0xF48FB1, 0x81D4FA, 0xC5E1A5};
    for (int k = 0; k < 16; ++k) {
        int sx2 = rx + 12 + (k % 4) * 23, sy2 = y + 6 + (k / 4) * 21;
        box(cv, sx2, sy2, 19, 17, rgb(0x8D949E));
        box(cv, sx2 + 1, sy2 + 1, 17, 15, rgb(swatches[k]));
    }
    status(cv, wn, "260 x 170 px   Zoom 100%", "x: 180  y: 126   Brush 12 px");
    return cv;
}

// Inline picture 1: how layers stack into the picture.
Canvas drawLayers() {
    Canvas cv = canvas(300, 180, kWhite, 1.0);
    outline(cv, 0, 0, 300, 180, rgb(0xDDE1E6));
    text(cv, 12, 10, "Layers", kText, 1, true);
    // Each sheet lies flat: the picture's top edge is the far side.
    auto frameAt = [](double yTop) {
        return Frame{{96, yTop}, {76, 25}, {-76, 25}};
    };
    struct L {
        double y;
        const char *name, *note;
        int mask;
    };
    L ls[] = {{116, "Sky", "background", 1}, {74, "House", "shapes", 2}, {32, "Brush", "paint strokes", 4}};
    for (auto& l : ls) {
        Frame f = frameAt(l.y);
        Shape sheet = polygon({f.at(0, 0), f.at(100, 0), f.at(100, 100), f.at(0, 100)});
        shadow(cv, sheet, 0, 3, 2, kShadow, 0.25);
        if (l.mask == 1) {
            landscape(cv, f, 1.0, 1);
        } else {
            fill(cv, sheet, kWhite, 0.55);
            if (l.mask == 2) landscape(cv, f, 1.0, 2);
            if (l.mask == 4) {
                std::vector<P> path;
                for (int k = 0; k <= 30; ++k) {
                    double t = k / 30.0;
                    path.push_back(f.at(30 + 50 * t, 70 + 12 * std::sin(t * kPi * 1.3)));
                }
                fill(cv, stroke(path, 4), rgb(0xF4C04E));
            }
        }
        fill(cv, minus(sheet, polygon({f.at(1.2, 1.2), f.at(98.8, 1.2), f.at(98.8, 98.8), f.at(1.2, 98.8)})),
             rgb(0x6B7280));
        // Leader line from the right corner to the label.
        P c = f.at(100, 0);
        int ly = int(std::round(c.y));
        dottedH(cv, int(c.x) + 4, 196, ly, kFaint);
        fill(cv, circle(c.x + 1, ly + 0.5, 2), kPaint.base);
        text(cv, 202, ly - 8, l.name, kText, 1, true);
        text(cv, 202, ly + 3, l.note, kDim);
    }
    return cv;
}

// Inline picture 2: bar chart of filter times, old and new version.
Canvas drawChart() {
    Canvas cv = canvas(300, 180, kWhite, 1.0);
    outline(cv, 0, 0, 300, 180, rgb(0xDDE1E6));
    text(cv, 12, 10, "Filter time, ms (lower is better)", kText, 1, true);
    // Legend.
    int lx = 180, ly = 26;
    box(cv, lx, ly, 9, 9, rgb(0xB0B6BE));
    text(cv, lx + 13, ly + 1, "v1.0", kDim);
    box(cv, lx + 48, ly, 9, 9, kPaint.base);
    text(cv, lx + 61, ly + 1, "v1.1", kDim);
    int gx = 40, gy = 44, gw = 248, gh = 108;
    double vmax = 400;
    auto Y = [&](double v) { return gy + gh - int(std::round(v / vmax * gh)); };
    for (int v = 0; v <= 400; v += 100) {
        int y = Y(v);
        if (v) dottedH(cv, gx, gx + gw, y, rgb(0xC9CED5));
        textRight(cv, gx - 6, y - 3, std::to_string(v), kDim);
    }
    box(cv, gx, gy + gh, gw, 1, rgb(0x8D949E));
    struct G {
        const char* name;
        int a, b;
    };
    G groups[] = {{"Blur", 340, 190}, {"Sharpen", 260, 150}, {"Resize", 210, 95}, {"Rotate", 150, 120}};
    int slot = gw / 4;
    for (int k = 0; k < 4; ++k) {
        int cx = gx + k * slot + slot / 2;
        int bw = 20;
        int ya = Y(groups[k].a), yb = Y(groups[k].b);
        box(cv, cx - bw - 1, ya, bw, gy + gh - ya, rgb(0xB0B6BE));
        vgrad(cv, cx + 1, yb, bw, gy + gh - yb, kPaint.light, kPaint.base);
        textCentre(cv, cx - bw / 2 - 1, ya - 10, std::to_string(groups[k].a), kDim);
        textCentre(cv, cx + bw / 2 + 1, yb - 10, std::to_string(groups[k].b), kPaint.dark);
        textCentre(cv, cx, gy + gh + 7, groups[k].name, kText);
    }
    return cv;
}

// ---------------------------------------------------------------------------
// MySoft3: music player, sound editor, equalizer
// ---------------------------------------------------------------------------

Canvas drawPlayer() {
    Canvas cv = canvas(480, 320, kBg, 1.0);
    Win wn = window(cv, "MySoft3 - Player", kMusic, logoMusic, {"File", "Play", "Library", "View", "Help"});
    toolButton(cv, wn, Icon::Open);
    toolButton(cv, wn, Icon::Save);
    toolGap(cv, wn);
    toolButton(cv, wn, Icon::Shuffle);
    toolButton(cv, wn, Icon::Repeat, true);
    toolGap(cv, wn);
    textButton(cv, wn, "Library", false, kMusic);
    textButton(cv, wn, "Playlist", true, kMusic);
    // Search box.
    int sx = 330;
    fill(cv, rrect(sx + 0.5, wn.toolY + 4.5, 472.5, wn.toolY + 25.5, 10), rgb(0xB7BDC6));
    fill(cv, rrect(sx + 1.5, wn.toolY + 5.5, 471.5, wn.toolY + 24.5, 9), kWhite);
    Xf mg{double(sx + 8), double(wn.toolY + 9), 0.75};
    fill(cv, place(mg, unite(minus(circle(6.5, 6.5, 5.5), circle(6.5, 6.5, 3.9)), stroke({{10.5, 10.5}, {14.5, 14.5}}, 2.6))), kFaint);
    text(cv, sx + 24, wn.toolY + 12, "Search", kFaint);

    int top = wn.top;
    // Now playing.
    int ax = 20, ay = top + 10, as = 130;
    Shape art = rect(ax, ay, ax + as, ay + as);
    shadow(cv, art, 0, 2, 2, kShadow, 0.35);
    fill(cv, art, linear({double(ax), double(ay)}, rgb(0x3A1C71), {double(ax + as), double(ay + as)}, rgb(0xD76D77)));
    // Road to the horizon under a setting sun.
    double hz = ay + as * 0.58;
    fill(cv, intersect(art, circle(ax + as / 2.0, hz, 30)), linear({0, hz - 30}, rgb(0xFFD36E), {0, hz}, rgb(0xF2777A)));
    for (int k = 0; k < 4; ++k)
        fill(cv, intersect(circle(ax + as / 2.0, hz, 30), rect(ax + 30, hz - 22 + k * 6, ax + 100, hz - 19.5 + k * 6)),
             rgb(0x9E3D6B), 0.55);
    fill(cv, rect(ax, hz, ax + as, ay + as), linear({0, hz}, rgb(0x2A1450), {0, double(ay + as)}, rgb(0x12082A)));
    fill(cv, polygon({{ax + as / 2.0 - 2, hz}, {ax + as / 2.0 + 2, hz}, {ax + as / 2.0 + 40, double(ay + as)},
                      {ax + as / 2.0 - 40, double(ay + as)}}),
         rgb(0x3C2A66));
    for (int k = 0; k < 4; ++k) {
        double t0 = 0.1 + k * 0.24, t1 = t0 + 0.11;
        double y0 = hz + (ay + as - hz) * t0 * t0, y1 = hz + (ay + as - hz) * t1 * t1;
        fill(cv, polygon({{ax + as / 2.0 - 0.3 - 2 * t0, y0}, {ax + as / 2.0 + 0.3 + 2 * t0, y0},
                          {ax + as / 2.0 + 0.3 + 2 * t1, y1}, {ax + as / 2.0 - 0.3 - 2 * t1, y1}}),
             rgb(0xFFD36E));
    }
    fill(cv, rect(ax, hz - 0.5, ax + as, hz + 0.5), rgb(0xFF9F7A));
    int iy = ay + as + 10;
    textCentre(cv, ax + as / 2, iy, "Night Drive", kText, 1);
    textCentre(cv, ax + as / 2 + 1, iy, "Night Drive", kText, 1);
    textCentre(cv, ax + as / 2, iy + 12, "The Examples", kDim);
    // Progress.
    int py = iy + 28;
    fill(cv, rrect(ax, py, ax + as, py + 4, 2), rgb(0xD3D7DD));
    fill(cv, rrect(ax, py, ax + 55, py + 4, 2), kMusic.base);
    fill(cv, circle(ax + 55, py + 2, 5), kMusic.dark);
    fill(cv, circle(ax + 55, py + 2, 3.5), kWhite);
    text(cv, ax, py + 9, "1:42", kDim);
    textRight(cv, ax + as, py + 9, "4:05", kDim);
    // Transport.
    double tcx = ax + as / 2.0, tcy = py + 34;
    shadow(cv, circle(tcx, tcy, 14), 0, 1.5, 1, kShadow, 0.35);
    fill(cv, circle(tcx, tcy, 14), linear({0, tcy - 14}, kMusic.light, {0, tcy + 14}, kMusic.dark));
    fill(cv, unite(rect(tcx - 5, tcy - 6, tcx - 1.8, tcy + 6), rect(tcx + 1.8, tcy - 6, tcx + 5, tcy + 6)), kWhite);
    const C ink = rgb(0x4B5563);
    for (int side : {-1, 1}) {
        double bx = tcx + side * 38;
        std::vector<P> tri1{{bx - side * 5.0, tcy - 6}, {bx - side * 5.0, tcy + 6}, {bx + side * 2.0, tcy}};
        std::vector<P> tri2{{bx + side * 1.0, tcy - 6}, {bx + side * 1.0, tcy + 6}, {bx + side * 8.0, tcy}};
        fill(cv, unite(polygon(tri1), polygon(tri2)), ink);
        fill(cv, rect(side > 0 ? bx + 8 : bx - 9.5, tcy - 6, side > 0 ? bx + 9.5 : bx - 8, tcy + 6), ink);
    }

    // Playlist.
    int lx = 168, ly = top + 6, lw = 304, lh = wn.bottom - top - 12;
    panel(cv, lx, ly, lw, lh, kWhite, rgb(0xC3C8CF));
    vgrad(cv, lx + 1, ly + 1, lw - 2, 18, rgb(0xF7F8F9), rgb(0xE9ECEF));
    box(cv, lx + 1, ly + 19, lw - 2, 1, kLine);
    int cNum = lx + 8, cTitle = lx + 28, cArtist = lx + 142, cTime = lx + lw - 10;
    text(cv, cNum, ly + 7, "#", kDim);
    text(cv, cTitle, ly + 7, "Title", kDim);
    text(cv, cArtist, ly + 7, "Artist", kDim);
    textRight(cv, cTime, ly + 7, "Time", kDim);
    for (int x : {cTitle - 6, cArtist - 6, cTime - 30}) box(cv, x, ly + 4, 1, 12, kLine);
    struct Track {
        const char *title, *artist, *time;
    };
    Track tracks[] = {{"Morning Light", "Ana Rivers", "3:41"}, {"Night Drive", "The Examples", "4:05"},
                      {"Paper Boats", "Lumen", "3:12"},       {"Slow River", "Ana Rivers", "5:02"},
                      {"City Lights", "Northbound", "3:55"},  {"Old Radio", "The Examples", "2:48"},
                      {"Blue Hour", "Lumen", "4:20"},         {"Static", "Northbound", "3:33"},
                      {"Open Road", "Kite Hill", "4:11"},     {"Low Tide", "Kite Hill", "3:27"}};
    for (int k = 0; k < 10; ++k) {
        int ry = ly + 20 + k * 19;
        if (ry + 19 > ly + lh - 1) break;
        if (k == 1)
            box(cv, lx + 1, ry, lw - 2, 19, mix(kMusic.light, kWhite, 0.75));
        else if (k % 2)
            box(cv, lx + 1, ry, lw - 2, 19, rgb(0xF6F7F9));
        C ink2 = k == 1 ? kMusic.dark : kText;
        if (k == 1) {
            Xf sp{double(cNum - 1), double(ry + 5), 0.6};
            fill(cv, place(sp, polygon({{1, 5}, {5, 5}, {10, 1}, {10, 15}, {5, 11}, {1, 11}})), kMusic.dark);
            fill(cv, place(sp, minus(minus(circle(10, 8, 6), circle(10, 8, 4.3)), rect(0, 0, 11.5, 16))), kMusic.dark);
        } else {
            text(cv, cNum, ry + 6, std::to_string(k + 1), kDim);
        }
        text(cv, cTitle, ry + 6, tracks[k].title, ink2, 1, k == 1);
        text(cv, cArtist, ry + 6, tracks[k].artist, k == 1 ? kMusic.dark : kDim);
        textRight(cv, cTime, ry + 6, tracks[k].time, k == 1 ? kMusic.dark : kDim);
    }
    status(cv, wn, "Playing: Night Drive", "12 tracks, 48:16");
    return cv;
}

// One audio track's samples: a mix of tones under a phrase-like envelope.
std::vector<double> wave(int n, uint32_t seed, double density) {
    Rng r{seed};
    std::vector<double> env(n), out(n);
    // Envelope: several notes or words with attack and decay.
    int pos = int(n * 0.03);
    while (pos < n) {
        int length = int(n * (0.06 + 0.08 * (r.next() + 1) / 2));
        double amp = 0.45 + 0.5 * (r.next() + 1) / 2;
        for (int k = 0; k < length && pos + k < n; ++k) {
            double t = double(k) / length;
            double e = amp * std::min(1.0, t * 8) * std::pow(1 - t, 0.7);
            env[pos + k] = std::max(env[pos + k], e);
        }
        pos += int(length * (density + 0.3 * (r.next() + 1) / 2));
    }
    for (int k = 0; k < n; ++k) out[k] = env[k] * (0.55 + 0.45 * std::abs(r.next()));
    return out;
}

Canvas drawEditor() {
    Canvas cv = canvas(480, 320, kBg, 1.0);
    Win wn = window(cv, "MySoft3 - Sound Editor", kMusic, logoMusic, {"File", "Edit", "Effects", "View", "Help"});
    toolButton(cv, wn, Icon::Record);
    toolButton(cv, wn, Icon::Play);
    toolButton(cv, wn, Icon::Pause);
    toolButton(cv, wn, Icon::Stop);
    toolGap(cv, wn);
    toolButton(cv, wn, Icon::Cut);
    toolButton(cv, wn, Icon::Copy);
    toolButton(cv, wn, Icon::Paste);
    toolGap(cv, wn);
    toolButton(cv, wn, Icon::ZoomIn);
    toolButton(cv, wn, Icon::ZoomOut);
    // Time counter.
    int cx = 356;
    fill(cv, rrect(cx + 0.5, wn.toolY + 3.5, 472.5, wn.toolY + 26.5, 3), rgb(0x1E2230));
    text(cv, cx + 10, wn.toolY + 9, "0:03.20", rgb(0x9EF0B0), 2);

    int top = wn.top, bot = wn.bottom;
    int hx = 1, hw = 96, tx = hx + hw + 1, tw = 480 - 1 - tx;
    // Ruler.
    box(cv, hx, top, 480 - 2, 16, rgb(0xE9EBEE));
    box(cv, hx, top + 15, 480 - 2, 1, kLine);
    double pxPerSec = tw / 9.0;
    for (int k = 0; k <= 18; ++k) {
        int x = tx + int(std::round(k * pxPerSec / 2));
        box(cv, x, top + (k % 2 ? 11 : 8), 1, k % 2 ? 4 : 7, rgb(0x8D949E));
        if (k % 2 == 0 && k < 18) text(cv, x + 3, top + 4, "0:0" + std::to_string(k / 2), kDim);
    }
    int selA = tx + int(3.2 * pxPerSec), selB = tx + int(5.8 * pxPerSec);
    box(cv, selA, top, selB - selA, 15, mix(kMusic.light, kWhite, 0.5));
    for (int k = 6; k <= 11; ++k) {  // redraw ticks over the selection band
        int x = tx + int(std::round(k * pxPerSec / 2));
        box(cv, x, top + (k % 2 ? 11 : 8), 1, k % 2 ? 4 : 7, rgb(0x8D949E));
        if (k % 2 == 0) text(cv, x + 3, top + 4, "0:0" + std::to_string(k / 2), kDim);
    }

    struct Tr {
        const char* name;
        const char* kind;
        uint32_t seed;
        double density;
        C colour;
    };
    Tr trs[] = {{"Voice", "Mono", 7, 1.15, rgb(0x9C86E0)}, {"Music", "Stereo", 19, 0.55, rgb(0x6FC1E8)}};
    int y = top + 16;
    int th[] = {90, bot - top - 16 - 90 - 1};
    for (int t = 0; t < 2; ++t) {
        int h = th[t];
        // Header.
        box(cv, hx, y, hw, h, rgb(0xE9EBEE));
        box(cv, hx + hw, y, 1, h, kLine);
        text(cv, hx + 8, y + 8, trs[t].name, kText, 1, true);
        text(cv, hx + 8, y + 20, trs[t].kind, kDim);
        int bx = hx + 8, by = y + 34;
        button(cv, bx, by, 20, 16, "M", false, kMusic);
        button(cv, bx + 24, by, 20, 16, "S", t == 0, kMusic);
        box(cv, bx, by + 30, 70, 3, rgb(0xC3C8CF));
        box(cv, bx, by + 30, t == 0 ? 52 : 40, 3, kMusic.base);
        fill(cv, circle(bx + (t == 0 ? 52 : 40) + 0.5, by + 31.5, 4.5), rgb(0x8D949E));
        fill(cv, circle(bx + (t == 0 ? 52 : 40) + 0.5, by + 31.5, 3.5), kWhite);
        // Waveform area.
        box(cv, tx, y, tw, h, rgb(0x1E2230));
        box(cv, selA, y, selB - selA, h, rgb(0x343A52));
        int lanes = t == 0 ? 1 : 2;
        int laneH = (h - 1) / lanes;
        for (int ln = 0; ln < lanes; ++ln) {
            int mid = y + ln * laneH + laneH / 2;
            box(cv, tx, mid, tw, 1, rgb(0x3A4156));
            auto s = wave(tw, trs[t].seed + ln * 3, trs[t].density);
            if (ln == 1)  // the right channel follows the left one closely
            {
                auto l = wave(tw, trs[t].seed, trs[t].density);
                for (int k = 0; k < tw; ++k) s[k] = 0.8 * l[k] + 0.2 * s[k];
            }
            for (int k = 0; k < tw; ++k) {
                int amp = int(std::round(s[k] * (laneH / 2 - 4)));
                bool sel = tx + k >= selA && tx + k < selB;
                C c = sel ? mix(trs[t].colour, kWhite, 0.45) : trs[t].colour;
                if (amp > 0) box(cv, tx + k, mid - amp, 1, 2 * amp + 1, c);
                int rms = amp * 5 / 10;
                if (rms > 0) box(cv, tx + k, mid - rms, 1, 2 * rms + 1, mix(c, kWhite, 0.35));
            }
            if (ln == 0 && lanes == 2) box(cv, tx, y + laneH, tw, 1, rgb(0x2A3042));
        }
        y += h;
        box(cv, hx, y, 480 - 2, 1, rgb(0xB7BDC6));
        y += 1;
    }
    // Play head.
    int ph = tx + int(4.1 * pxPerSec);
    box(cv, ph, top, 1, bot - top, rgb(0xFF5A4E));
    fill(cv, polygon({{ph - 4.0, double(top)}, {ph + 5.0, double(top)}, {ph + 0.5, top + 6.0}}), rgb(0xFF5A4E));
    status(cv, wn, "44100 Hz   16-bit   Stereo", "Selection 0:03.20 - 0:05.80");
    return cv;
}

Canvas drawEqualizer() {
    Canvas cv = canvas(480, 320, kBg, 1.0);
    Win wn = window(cv, "MySoft3 - Equalizer", kMusic, logoMusic, {"File", "Edit", "Effects", "View", "Help"});
    toolButton(cv, wn, Icon::Play);
    toolButton(cv, wn, Icon::Stop);
    toolGap(cv, wn);
    // Preset drop-down.
    int dx = wn.nextTool + 4;
    text(cv, dx, wn.toolY + 12, "Preset", kText);
    int bx = dx + 40;
    fill(cv, rrect(bx + 0.5, wn.toolY + 4.5, bx + 110.5, wn.toolY + 25.5, 3), rgb(0xB7BDC6));
    fill(cv, rrect(bx + 1.5, wn.toolY + 5.5, bx + 109.5, wn.toolY + 24.5, 2.2), kWhite);
    text(cv, bx + 8, wn.toolY + 12, "Warm vinyl", kText);
    fill(cv, polygon({{bx + 95.0, wn.toolY + 13.0}, {bx + 103.0, wn.toolY + 13.0}, {bx + 99.0, wn.toolY + 18.0}}), kDim);
    button(cv, 340, wn.toolY + 4, 60, 22, "Reset", false, kMusic);
    button(cv, 406, wn.toolY + 4, 66, 22, "Apply", false, kMusic, true);

    int top = wn.top;
    // Spectrum analyser.
    int sx = 8, sy = top + 8, sw = 464, sh = 64;
    box(cv, sx, sy, sw, sh, rgb(0x1E2230));
    for (int k = 1; k < 4; ++k) box(cv, sx, sy + k * sh / 4, sw, 1, rgb(0x2A3042));
    Rng r{41};
    int bars = 58, bw = sw / bars;
    for (int k = 0; k < bars; ++k) {
        double f = double(k) / bars;
        double level = 0.78 * std::exp(-std::pow((f - 0.18) / 0.32, 2)) + 0.25 * std::exp(-std::pow((f - 0.62) / 0.15, 2));
        level = std::clamp(1.15 * level * (0.8 + 0.25 * r.next()) + 0.08, 0.04, 0.95);
        int hgt = int(level * (sh - 6));
        int x = sx + 3 + k * bw;
        for (int j = 0; j < hgt; j += 3) {
            double t = double(j) / (sh - 6);
            C c = t < 0.55 ? mix(rgb(0x6FC1E8), kMusic.light, t / 0.55) : mix(kMusic.light, rgb(0xF2777A), (t - 0.55) / 0.45);
            box(cv, x, sy + sh - 3 - j - 2, bw - 2, 2, snapC(c));
        }
        // Peak marker.
        int pk = std::min(sh - 6, hgt + 3 + int(2 * (r.next() + 1)));
        box(cv, x, sy + sh - 3 - pk - 1, bw - 2, 1, rgb(0xE8E9F0));
    }

    // Equalizer bands.
    int ey = sy + sh + 8, eh = wn.bottom - ey - 8;
    panel(cv, sx, ey, sw, eh, kWhite, rgb(0xC3C8CF));
    const char* freqs[] = {"31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
    double gains[] = {4, 6, 5, 2, -1, -2, 0, 2, 3, 1};
    int trackTop = ey + 16, trackBot = ey + eh - 26;
    auto GY = [&](double g) { return trackTop + (12 - g) / 24.0 * (trackBot - trackTop); };
    int x0 = sx + 56, step = (sw - 56 - 24) / 9;
    // dB scale.
    for (int g : {12, 6, 0, -6, -12}) {
        int yy = int(std::round(GY(g)));
        std::string lab = (g > 0 ? "+" : "") + std::to_string(g) + " dB";
        textRight(cv, sx + 44, yy - 3, lab, kDim);
        dottedH(cv, sx + 50, sx + sw - 10, yy, g == 0 ? rgb(0xA3A9B2) : rgb(0xDDE1E6));
    }
    // Response curve through the knobs.
    std::vector<P> curve;
    for (int k = 0; k <= 9 * 12; ++k) {
        double u = k / 12.0;
        int i = std::min(8, int(u));
        double t = u - i;
        double g0 = gains[std::max(0, i - 1)], g1 = gains[i], g2 = gains[i + 1], g3 = gains[std::min(9, i + 2)];
        // Catmull-Rom between neighbouring bands.
        double g = 0.5 * ((2 * g1) + (-g0 + g2) * t + (2 * g0 - 5 * g1 + 4 * g2 - g3) * t * t +
                          (-g0 + 3 * g1 - 3 * g2 + g3) * t * t * t);
        curve.push_back({x0 + u * step, GY(g)});
    }
    std::vector<P> area = curve;
    area.push_back({x0 + 9.0 * step, GY(0)});
    area.push_back({double(x0), GY(0)});
    fill(cv, polygon(area), kMusic.light, 0.22);
    for (int k = 0; k < 10; ++k) {
        int x = x0 + k * step;
        box(cv, x - 1, trackTop, 3, trackBot - trackTop, rgb(0xD3D7DD));
        box(cv, x, trackTop + 1, 1, trackBot - trackTop - 2, rgb(0xB7BDC6));
    }
    fill(cv, stroke(curve, 2), kMusic.base);
    for (int k = 0; k < 10; ++k) {
        int x = x0 + k * step;
        double yy = GY(gains[k]);
        Shape knob = rrect(x - 9, yy - 5, x + 10, yy + 6, 2.5);
        shadow(cv, knob, 0, 1, 1, kShadow, 0.35);
        fill(cv, knob, kMusic.dark);
        fill(cv, rrect(x - 8, yy - 4, x + 9, yy + 5, 1.8), linear({0, yy - 5}, kMusic.light, {0, yy + 6}, kMusic.base));
        fill(cv, rect(x - 4, yy, x + 5, yy + 1), kWhite, 0.8);
        textCentre(cv, x + 1, trackBot + 8, freqs[k], kText);
    }
    textCentre(cv, x0 + 9 * step + 1, trackBot + 18, "Hz", kDim);
    status(cv, wn, "10 bands   Preamp -2 dB", "Processing: on");
    return cv;
}

// How hard the PNG writer looks for repeats: these pictures are large and flat.
constexpr DeflateEffort kEffort{15, 256, true};

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dir = argc > 1 ? argv[1] : "examples/pictures";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    ok &= save(dir / "site.png", png(emblem(siteEmblem), kEffort));
    ok &= save(dir / "MySoft1_logo.png", png(emblem(logoCalc), kEffort));
    ok &= save(dir / "MySoft2_logo.png", png(emblem(logoPaint), kEffort));
    ok &= save(dir / "MySoft3_logo.png", png(emblem(logoMusic), kEffort));
    ok &= save(dir / "MySoft1_screenshot1.png", png(drawCalcStandard(), kEffort));
    ok &= save(dir / "MySoft1_screenshot2.png", png(drawCalcGraph(), kEffort));
    ok &= save(dir / "MySoft2_screenshot1.png", png(drawPaint(), kEffort));
    ok &= save(dir / "MySoft2_img1.png", png(drawLayers(), kEffort));
    ok &= save(dir / "MySoft2_img2.png", png(drawChart(), kEffort));
    ok &= save(dir / "app3_subapp1_screenshot1.png", png(drawPlayer(), kEffort));
    ok &= save(dir / "app3_subapp2_screenshot1.png", png(drawEditor(), kEffort));
    ok &= save(dir / "app3_subapp2_screenshot2.png", png(drawEqualizer(), kEffort));
    return ok ? 0 : 1;
}
