// draw_examples.cpp - draws the example pictures a new pagloom project starts with.
//
// The default build makes it (tools/CMakeLists.txt); the tests do not run it.
// Run it from the repository root after a build:
//
//     build/native/tools/pagloom_draw_examples examples/pictures
//
// With no folder it writes into examples/pictures.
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
// (OriginX + u * Scale, OriginY + v * Scale).
struct Placement {
    // One Scale serves both directions, so circles stay round; it must be above zero, since Place
    // and PlacedPaint divide by it. The title bar logo uses {4, 4, 16.0 / 36}: unit 0 lands on 4
    // and unit 36 on 4 + 16 = 20.
    double OriginX, OriginY, Scale;
};
// The result holds copies of the placement and of the shape, so it stays usable after both
// arguments are gone. The bounding box is mapped forwards to the page, while the inside test maps
// page points back to units.
Shape Place(const Placement& t, Shape a) {
    Box b{t.OriginX + a.Bounds.X0 * t.Scale, t.OriginY + a.Bounds.Y0 * t.Scale,
          t.OriginX + a.Bounds.X1 * t.Scale, t.OriginY + a.Bounds.Y1 * t.Scale};
    // The inverse of the box mapping above; the two must agree, or parts of the shape would fall
    // outside its own box. With {4, 4, 16.0 / 36}, page x 12 goes back to (12 - 4) * 36 / 16 = 18,
    // the middle of an emblem.
    return {[=](double x, double y) {
                return Inside(a, (x - t.OriginX) / t.Scale, (y - t.OriginY) / t.Scale);
            },
            b};
}

// Maps the unit square spanned by U and V from Origin (an affine frame)
// onto the page: a shape drawn in (u, v), both 0..100, lands on
// Origin + U u/100 + V v/100.
struct Frame {
    // U and V are the page vectors of a full 100 units, not of one unit. They must not be parallel
    // or zero, because FrameUnits divides by their cross product. An upright 260 x 170 picture has
    // U {260, 0} and V {0, 170}.
    Point Origin, U, V;
};
// The page point of frame point (a, b).
Point FramePoint(const Frame& frame, double a, double b) {
    // With Origin {96, 116}, U {76, 25} and V {-76, 25}, frame point (100, 0) lands on (172, 141)
    // and (100, 100) on (96, 166).
    return frame.Origin + frame.U * (a / 100) + frame.V * (b / 100);
}
// The frame point of page point (x, y).
Point FrameUnits(const Frame& frame, double x, double y) {
    // Undoes FramePoint: take off the origin, then solve the two linear equations for a and b.
    Point d{x - frame.Origin.X, y - frame.Origin.Y};
    // Twice the signed area of the triangle spanned by U and V; it is zero only when they do not
    // span a plane. For U {76, 25} and V {-76, 25} it is 76 * 25 + 25 * 76 = 3800.
    double det = frame.U.X * frame.V.Y - frame.U.Y * frame.V.X;
    // Cramer's rule. For that slanted frame, a point offset from Origin by (76, 25) gives 100 *
    // 3800 / 3800 = 100 and 100 * (76 * 25 - 25 * 76) / 3800 = 0, so it is frame point (100, 0).
    return {100 * (d.X * frame.V.Y - d.Y * frame.V.X) / det,
            100 * (frame.U.X * d.Y - frame.U.Y * d.X) / det};
}
// Counterpart of Place for frames that may be slanted or stretched differently along each side.
Shape InFrame(const Frame& f, Shape a) {
    // All four corners are needed because a slanted frame can move any of them to the outside. For
    // U {76, 25} and V {-76, 25}, corners (0, 0) and (100, 100) share the same x, so a box around
    // those two alone would have no width.
    std::vector<Point> corners{
        FramePoint(f, a.Bounds.X0, a.Bounds.Y0), FramePoint(f, a.Bounds.X1, a.Bounds.Y0),
        FramePoint(f, a.Bounds.X0, a.Bounds.Y1), FramePoint(f, a.Bounds.X1, a.Bounds.Y1)};
    // Page points are taken back into frame units and tested there, so the shape itself is never
    // redrawn or approximated when the frame slants.
    return {[=](double x, double y) {
                Point q = FrameUnits(f, x, y);
                return Inside(a, q.X, q.Y);
            },
            BoxAround(corners)};
}

// Lets a gradient be written in the same units as the shape it fills. Without this step a gradient
// from 3 to 33 would be measured in page pixels and would not follow a logo that is moved or
// shrunk.
Paint PlacedPaint(const Placement& t, Paint p) {
    return
        [=](double x, double y) { return p((x - t.OriginX) / t.Scale, (y - t.OriginY) / t.Scale); };
}

// Colours are snapped to whole values so flat areas stay flat.
Color SnapColor(Color c) {
    // std::round takes halves away from zero, so a channel of 127.5 becomes 128.
    return {std::round(c.R), std::round(c.G), std::round(c.B)};
}

// ---------------------------------------------------------------------------
// Pixel-aligned drawing
// ---------------------------------------------------------------------------

// Pixel-aligned boxes: x, y, width, height in whole pixels.
void PixelBox(Canvas& cv, int x, int y, int w, int h, Color c, double opacity = 1.0) {
    // A width or height of zero or less draws nothing. Coordinates go to Blend as they are given,
    // without clipping in these loops.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Blend(cv, i, j, c, opacity);
}
// Made of rows one pixel high, each in a single snapped colour, so a row shows no variation from
// left to right.
void PixelGradient(Canvas& cv, int x, int y, int w, int h, Color top, Color bottom) {
    // Dividing by h - 1 makes the first row exactly top and the last exactly bottom: with h = 24
    // the last row has j = 23 and 23 / 23 = 1. A single row would divide zero by zero, so it takes
    // top instead.
    for (int j = 0; j < h; ++j)
        PixelBox(cv, x, y + j, w, 1, SnapColor(Mix(top, bottom, h > 1 ? double(j) / (h - 1) : 0)));
}
// The line lies inside the given box, on its outermost pixels. Corners are painted twice, which
// does not show because the colour is drawn at full opacity.
void PixelOutline(Canvas& cv, int x, int y, int w, int h, Color c) {
    PixelBox(cv, x, y, w, 1, c);
    PixelBox(cv, x, y + h - 1, w, 1, c);
    PixelBox(cv, x, y, 1, h, c);
    PixelBox(cv, x + w - 1, y, 1, h, c);
}
// The fill comes first since it covers the edge pixels too. What is left for content starts at (x
// + 1, y + 1) and measures w - 2 by h - 2, which is why callers keep adding 1 and taking off 2.
void PixelPanel(Canvas& cv, int x, int y, int w, int h, Color bg, Color edge) {
    PixelBox(cv, x, y, w, h, bg);
    PixelOutline(cv, x, y, w, h, edge);
}
// Both ends count, but x1 gets a dot only when it is an even distance from x0: from 40 to 288 the
// last dot is on 288, from 40 to 289 it is still on 288.
void DottedLine(Canvas& cv, int x0, int x1, int y, Color c) {
    for (int i = x0; i <= x1; i += 2)
        Blend(cv, i, y, c, 1);
}

// ---------------------------------------------------------------------------
// Bitmap font: 5 x 7 cells (proportional), lower-case descenders two rows below.
// ---------------------------------------------------------------------------

const std::map<char, std::vector<std::string>>& GlyphTable() {
    // Built at the first call and kept, so the returned reference stays valid. Rows run from the
    // top down and '#' is ink. The number of rows may differ from 7: '^' has 3, ',' has 8 and 'g'
    // has 9, since the readers go by each glyph's own row count. Every entry needs at least one
    // '#', or GlyphFor would work out a senseless width.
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

// A table entry with its ink measured, so that letters can be set close together whatever blank
// columns their rows have.
struct Glyph {
    std::vector<std::string> Rows;
    // Left is the first column holding ink and Width the number of columns from there to the last
    // one with ink. The rows keep their blank columns, so drawing has to subtract Left.
    int Left = 0, Width = 0;
};

// Measures each character once and keeps the result. Entries of a std::map do not move when others
// are added, so a returned reference stays good across later calls.
const Glyph& GlyphFor(char ch) {
    static std::map<char, Glyph> cache;
    auto it = cache.find(ch);
    if (it != cache.end()) return it->second;
    Glyph gl;
    auto& g = GlyphTable();
    auto f = g.find(ch);
    if (f == g.end()) {
        // Rows stays empty here, so DrawText paints nothing and only moves on by 3 + 1 pixels at
        // scale 1.
        gl.Width = 3;  // space and anything unknown
    } else {
        gl.Rows = f->second;
        // Starting values beyond every real column, so the first '#' found replaces both. For '1'
        // the ink reaches from column 1 to column 3, which gives Left 1 and Width 3.
        int l = 99, r = -1;
        for (auto& row : gl.Rows)
            for (int i = 0; i < int(row.size()); ++i)
                if (row[i] == '#') {
                    l = std::min(l, i);
                    r = std::max(r, i);
                }
        gl.Left = l;
        gl.Width = r - l + 1;
    }
    // The reference must be to the entry in the map; the local gl ends with this call.
    return cache.emplace(ch, gl).first->second;
}

// Measures from the first ink column to the last, with one blank column between characters and
// none after the final one. "to" is 4 + 1 + 5 = 10 at scale 1 and 20 at scale 2; empty text gives
// 0. Bold text comes out wider than this, as the extra column per character is not counted.
int TextWidth(const std::string& s, int scale = 1) {
    int w = 0;
    for (size_t k = 0; k < s.size(); ++k)
        w += (GlyphFor(s[k]).Width + (k + 1 < s.size() ? 1 : 0)) * scale;
    return w;
}

// Draws text with its cap top at y; returns the width drawn.
int DrawText(Canvas& cv, int x, int y, const std::string& s, Color c, int scale = 1,
             bool bold = false) {
    // Kept because x moves on with each character and the return value is the distance covered.
    int x0 = x;
    for (char ch : s) {
        // Characters outside the glyph table come back with no rows, so the loops below skip them
        // and only the advance counts.
        const Glyph& g = GlyphFor(ch);
        for (int r = 0; r < int(g.Rows.size()); ++r)
            for (int i = 0; i < int(g.Rows[r].size()); ++i)
                if (g.Rows[r][i] == '#') {
                    // Taking off Left puts the first ink column exactly on x. A '1' has Left 1, so
                    // its column 1 is drawn at x and not at x + 1. Descenders simply use rows 7
                    // and 8, below the baseline.
                    int px = x + (i - g.Left) * scale, py = y + r * scale;
                    // Bold makes each ink square one page pixel wider to the right, whatever the
                    // scale, which thickens upright strokes.
                    PixelBox(cv, px, py, scale + (bold ? 1 : 0), scale, c);
                }
        // Bold takes one more column so that the thickened strokes do not run into the next
        // character.
        x += (g.Width + 1 + (bold ? 1 : 0)) * scale;
    }
    // Includes the blank column after the last character, so it is one scale step more than
    // TextWidth for plain text: "to" returns 11 where TextWidth gives 10.
    return x - x0;
}
// xr is the first column after the text: "to" with xr = 100 starts at 90 and its last ink column
// is 99. It offers no bold, because TextWidth measures plain text only.
int DrawTextRight(Canvas& cv, int xr, int y, const std::string& s, Color c, int scale = 1) {
    return DrawText(cv, xr - TextWidth(s, scale), y, s, c, scale);
}
// Whole-number halving puts odd widths exactly on xc: a width of 5 starts at xc - 2 and ends at xc
// + 2. Even widths reach one pixel further to the left than to the right.
int DrawTextCentred(Canvas& cv, int xc, int y, const std::string& s, Color c, int scale = 1) {
    return DrawText(cv, xc - TextWidth(s, scale) / 2, y, s, c, scale);
}

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------

const Color kWhite = Rgb(0xFFFFFF);
// Drop shadows under tiles, sheets and knobs share this dark blue-grey; how strong it looks is set
// by the opacity at each call.
const Color kShadow = Rgb(0x1A2230);
// The greys from here on run from dark to light: main text, secondary text, faint marks, dividing
// lines, the window ground and the menu bar.
const Color kText = Rgb(0x2B2F36);
const Color kDim = Rgb(0x737B86);
const Color kFaint = Rgb(0xA3A9B2);
const Color kLine = Rgb(0xD3D7DD);
const Color kBg = Rgb(0xF1F2F4);
const Color kBar = Rgb(0xF8F9FA);

// The three shades that give a program its look. Light and Base are the two ends of gradients,
// while Dark serves for rims, pressed edges and text on light ground.
struct App {
    Color Light, Base, Dark;
};
// Each set is used both by the program's logo and by its windows, so changing a shade here keeps
// the two alike.
const App kCalc{Rgb(0xF6A04D), Rgb(0xE27A1E), Rgb(0xB35A0E)};
const App kPaint{Rgb(0x5CC27A), Rgb(0x2E9A57), Rgb(0x1E7040)};
const App kMusic{Rgb(0x9A7BDB), Rgb(0x6C4CC0), Rgb(0x4E3494)};
const App kSite{Rgb(0x5B9BEA), Rgb(0x2F6FD6), Rgb(0x1A4BA6)};

// ---------------------------------------------------------------------------
// Emblems (36-unit grid, drawn anywhere at any size)
// ---------------------------------------------------------------------------

void DrawTile(Canvas& cv, const Placement& t, const App& a) {
    // The tile covers 2 to 34 of the 36-unit grid. The margin of 2 units leaves room for the
    // shadow drawn next.
    Shape outer = RoundedRect(2, 2, 34, 34, 7.5);
    // The offset shrinks with the tile, while the argument after it is either 1 or 0: 1 at full
    // size, 0 at the title bar's scale of 16 / 36 = 0.44.
    Shadow(cv, Place(t, outer), 0, 1.0 * t.Scale, t.Scale > 0.7 ? 1 : 0, kShadow, 0.30);
    // A dark tile with a smaller light one on top leaves a rim. The inset is 0.9 units on each
    // side and the corner radius shrinks by the same 0.9, from 7.5 to 6.6, so the rim keeps its
    // width around the corners.
    Fill(cv, Place(t, outer), a.Dark);
    Shape inner = RoundedRect(2.9, 2.9, 33.1, 33.1, 6.6);
    Fill(cv, Place(t, inner), PlacedPaint(t, Linear({0, 3}, a.Light, {0, 33}, a.Base)));
    // The gloss ellipse is wider than the tile, so it is cut to the inner shape; otherwise it
    // would lighten the rim and the surroundings. At the middle it reaches down to 4 + 13 = 17,
    // about half way.
    Fill(cv, Place(t, Intersect(inner, Ellipse(18, 4, 24, 13))), kWhite, 0.16);
}

// Draws from back to front: tile, shadow, body, display, keys. Shapes are given in the 36-unit
// grid and every one passes through Place, which is what lets the same code draw the picture file
// and the small title bar logo.
void DrawCalcLogo(Canvas& cv, const Placement& t) {
    DrawTile(cv, t, kCalc);
    Shape body = RoundedRect(10, 6.5, 26, 29.5, 2.6);
    Shadow(cv, Place(t, body), 0, 0.8 * t.Scale, 0, kCalc.Dark, 0.45);
    Fill(cv, Place(t, body), kWhite);
    Fill(cv, Place(t, RoundedRect(12.3, 8.8, 23.7, 13.6, 0.8)), Rgb(0x4A3320));
    Fill(cv, Place(t, Rect(17.5, 11.6, 22.4, 12.5)), Rgb(0xFFD39A));
    // Keys stand 4.1 units apart and are 3.2 wide, so the last column runs from 20.5 to 23.7 and
    // ends flush with the display above. The last row ends at 24.8 + 3.3 = 28.1, inside the body's
    // 29.5.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double x = 12.3 + c * 4.1, y = 15.8 + r * 4.5;
            Color col = (c == 2) ? kCalc.Base : Rgb(0x8A8F98);
            // The bottom right key belongs to the coloured column as well, so its darker shade has
            // to be set after the column's.
            if (r == 2 && c == 2) col = kCalc.Dark;
            Fill(cv, Place(t, RoundedRect(x, y, x + 3.2, y + 3.3, 0.7)), col);
        }
}

void DrawPaintLogo(Canvas& cv, const Placement& t) {
    DrawTile(cv, t, kPaint);
    Shape pal =
        Minus(Minus(Rotated(Ellipse(18, 18.5, 12.5, 10), 18, 18.5, -12), Circle(21.5, 24, 2.6)),
              Circle(29.5, 26.5, 4.2));
    // The shadow is cast by the palette after both cut-outs: a hole inside it, and a bite from its
    // edge by a circle centred outside the ellipse. The tile therefore shows through them.
    Shadow(cv, Place(t, pal), 0, 0.8 * t.Scale, 0, kPaint.Dark, 0.45);
    Fill(cv, Place(t, pal), Rgb(0xFFF6E6));
    // Colour is a plain 0xRRGGBB number, turned into a Color by Rgb at the moment of drawing.
    struct PaintSpot {
        double X, Y;
        int Colour;
    };
    for (PaintSpot d : {PaintSpot{10.8, 19.5, 0xE53935}, PaintSpot{12.8, 13.6, 0xFBC02D},
                        PaintSpot{18.6, 11.4, 0x1E88E5}, PaintSpot{24.4, 13.2, 0x8E24AA},
                        PaintSpot{14.4, 24.6, 0x43A047}})
        Fill(cv, Place(t, Circle(d.X, d.Y, 2.5)), Rgb(d.Colour));
    // A brush lying across the palette.
    Shape handle = Rotated(RoundedRect(20, 20.5, 34, 23, 1.2), 20, 21.75, -42);
    // Handle and tip turn about the same point (20, 21.75) by the same angle, so they stay joined.
    // Before turning, the handle starts at x 20 and the tip ends at 20.5, a small overlap that
    // leaves no seam.
    Shape tip = Rotated(Polygon({{15.5, 21.75}, {20.5, 20.3}, {20.5, 23.2}}), 20, 21.75, -42);
    // One fill for the united shape: two separate fills at opacity 0.35 would show a darker patch
    // where handle and tip overlap.
    Fill(cv, Place(t, Unite(handle, tip)), kPaint.Dark, 0.35);
}

// The right note is the left one moved 12 units right and 2.6 up: heads, stem sides and stem ends
// all differ by these amounts. Moving one part means moving its partner too.
void DrawMusicLogo(Canvas& cv, const Placement& t) {
    DrawTile(cv, t, kMusic);
    Shape headA = Rotated(Ellipse(12.6, 25.2, 4.2, 3.1), 12.6, 25.2, -22);
    Shape headB = Rotated(Ellipse(24.6, 22.6, 4.2, 3.1), 24.6, 22.6, -22);
    Shape stems = Unite(Rect(15.3, 10.5, 17.0, 24.6), Rect(27.3, 7.9, 29.0, 22.0));
    Shape beam = Polygon({{15.3, 9.8}, {29.0, 7.0}, {29.0, 11.4}, {15.3, 14.2}});
    // United before drawing, so the whole note casts one shadow and no part of it darkens another.
    Shape note = Unite({headA, headB, stems, beam});
    Shadow(cv, Place(t, note), 0, 0.8 * t.Scale, 0, kMusic.Dark, 0.5);
    Fill(cv, Place(t, note), kWhite);
}

// A round counterpart of DrawTile with the same build: shadow, dark disc, lighter disc 0.9 units
// smaller that leaves a rim, and a gloss cut to the lighter disc.
void DrawSiteEmblem(Canvas& cv, const Placement& t) {
    Shape disc = Circle(18, 18, 16.2);
    Shadow(cv, Place(t, disc), 0, 1.0 * t.Scale, 1, kShadow, 0.30);
    Fill(cv, Place(t, disc), kSite.Dark);
    Fill(cv, Place(t, Circle(18, 18, 15.3)),
         PlacedPaint(t, Linear({0, 3}, kSite.Light, {0, 33}, kSite.Base)));
    Fill(cv, Place(t, Intersect(Circle(18, 18, 15.3), Ellipse(18, 6, 16, 10))), kWhite, 0.16);
    Shape g = Gear(18, 18, 8.4, 11.6, 8, 0, 0, 0.16, 0.28);
    // The shadow comes from the gear without its hole, so it also tints the ground seen through
    // the hole.
    Shadow(cv, Place(t, g), 0, 0.8 * t.Scale, 0, kSite.Dark, 0.5);
    Fill(cv, Place(t, Minus(g, Circle(18, 18, 4.4))), kWhite);
    // The hole has radius 4.4 and this dot 2.6, which leaves a ring of 1.8 units of blue between
    // dot and gear.
    Fill(cv, Place(t, Circle(18, 18, 2.6)), Rgb(0xFFC53D));
}

using Logo = void (*)(Canvas&, const Placement&);

// Takes any of the logo functions, since they share one signature. The canvas starts fully
// transparent, unlike the windows' opaque one, so the corners around a tile or disc stay clear on
// the page that shows it.
Canvas Emblem(Logo f) {
    Canvas cv = MakeCanvas(36, 36, {0, 0, 0}, 0.0);
    // Origin 0 and scale 1: one grid unit is one pixel, as the canvas has the grid's own size of
    // 36.
    f(cv, {0, 0, 1});
    return cv;
}

// ---------------------------------------------------------------------------
// Toolbar icons (16-unit grid)
// ---------------------------------------------------------------------------

enum class Icon {
    // The values only select a branch in DrawToolIcon; their order and numbers carry no meaning. A
    // new value needs a case there, otherwise its button stays blank.
    New,
    Open,
    Save,
    Undo,
    Redo,
    Copy,
    Paste,
    ZoomIn,
    ZoomOut,
    Record,
    Play,
    Pause,
    Stop,
    Cut,
    Shuffle,
    Repeat,
    Grid
};

void DrawToolIcon(Canvas& cv, int x, int y, Icon which) {
    // (x, y) is the top left of a 16 x 16 cell and one unit is one pixel. Inside each case the
    // fills go from back to front, and an outlined form is a dark shape with a smaller light one
    // on top, so swapping two lines can hide a part.
    Placement t{double(x), double(y), 1};
    auto fillPlaced = [&](Shape s, Color c, double o = 1) { Fill(cv, Place(t, s), c, o); };
    const Color ink = Rgb(0x4B5563);
    switch (which) {
        case Icon::New:
            fillPlaced(Polygon({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}), Rgb(0x7A8592));
            fillPlaced(Polygon({{4, 2}, {9.5, 2}, {12, 4.5}, {12, 14}, {4, 14}}), kWhite);
            fillPlaced(Polygon({{9.5, 1.5}, {12.5, 4.5}, {9.5, 4.5}}), Rgb(0x7A8592));
            // The plus sign comes last and reaches to x 16, over the page's right edge at 13, so
            // that it stands out as a badge.
            fillPlaced(Unite(Rect(8, 8.5, 16, 10.5), Rect(11, 5.5, 13, 13.5)), Rgb(0x2E9A57));
            break;
        case Icon::Open:
            fillPlaced(Polygon({{1, 3}, {6, 3}, {7.5, 4.5}, {14, 4.5}, {14, 13}, {1, 13}}),
                       Rgb(0xC98E1B));
            // The front flap covers the lower part of the folder's back drawn before it and leans
            // to the right to suggest an open folder.
            fillPlaced(Polygon({{3, 7}, {15.5, 7}, {13.5, 13.5}, {1, 13.5}}), Rgb(0xF4C04E));
            break;
        case Icon::Save:
            fillPlaced(RoundedRect(1.5, 1.5, 14.5, 14.5, 1.5), Rgb(0x2F6FD6));
            fillPlaced(Rect(4, 1.5, 12, 6.5), kWhite);
            fillPlaced(Rect(9.5, 2.5, 11, 5.5), Rgb(0x2F6FD6));
            fillPlaced(RoundedRect(3.5, 9, 12.5, 14.5, 0.6), Rgb(0xDCE6F5));
            break;
        case Icon::Undo:
        case Icon::Redo: {
            // The end angle runs on past 360 to 400, which keeps the points in one rising sequence
            // over a sweep of 200 degrees.
            auto arc = ArcPoints(8, 9.5, 4.8, 200, 400, 24);
            Shape s = Unite(Stroke(arc, 2.0), Polygon({{0.8, 5.2}, {6.6, 5.6}, {2.6, 10.2}}));
            // Redo is Undo mirrored in the 16-unit cell: a point at x is looked up at 16 - x, so
            // the arrow tip at 0.8 appears at 15.2. The lambda must hold a copy of the old s; with
            // a reference it would call itself without end. The whole cell serves as the bounding
            // box, since the old box would be on the wrong side.
            if (which == Icon::Redo)
                s = {[s](double px, double py) { return Inside(s, 16 - px, py); }, {0, 0, 16, 16}};
            fillPlaced(s, Rgb(0x2F6FD6));
            break;
        }
        case Icon::Copy:
            fillPlaced(RoundedRect(1.5, 1.5, 10.5, 11.5, 1), ink);
            fillPlaced(RoundedRect(2.5, 2.5, 9.5, 10.5, 0.5), kWhite);
            // The front sheet is drawn after the back one and hides its lower right corner; text
            // lines go on the front sheet only.
            fillPlaced(RoundedRect(5.5, 4.5, 14.5, 14.5, 1), ink);
            fillPlaced(RoundedRect(6.5, 5.5, 13.5, 13.5, 0.5), kWhite);
            for (int k = 0; k < 3; ++k)
                fillPlaced(Rect(8, 7.5 + k * 2, 12, 8.3 + k * 2), kFaint);
            break;
        case Icon::Paste:
            fillPlaced(RoundedRect(2, 2.5, 14, 15, 1.2), Rgb(0xA0702A));
            fillPlaced(Rect(4, 5, 12, 13.5), kWhite);
            fillPlaced(RoundedRect(5, 1, 11, 4.5, 1), ink);
            for (int k = 0; k < 3; ++k)
                fillPlaced(Rect(5.5, 7 + k * 2, 10.5, 7.8 + k * 2), kFaint);
            break;
        case Icon::ZoomIn:
        case Icon::ZoomOut:
            // A ring 1.6 units wide with the lens filled in separately, so the glass can have its
            // own tint.
            fillPlaced(Minus(Circle(6.5, 6.5, 5.5), Circle(6.5, 6.5, 3.9)), ink);
            fillPlaced(Circle(6.5, 6.5, 3.9), Rgb(0xDCEBFA));
            fillPlaced(Stroke({{10.5, 10.5}, {14.5, 14.5}}, 2.6), ink);
            fillPlaced(Rect(4.2, 5.8, 8.8, 7.2), ink);
            // The horizontal bar above is common to both icons and reads as a minus; crossing it
            // with an upright bar of the same length and thickness makes the plus.
            if (which == Icon::ZoomIn) fillPlaced(Rect(5.8, 4.2, 7.2, 8.8), ink);
            break;
        case Icon::Record:
            fillPlaced(Circle(8, 8, 6), Rgb(0xD93A32));
            fillPlaced(Circle(6.5, 6.3, 2), kWhite, 0.35);
            break;
        case Icon::Play:
            fillPlaced(Polygon({{4, 2}, {14, 8}, {4, 14}}), Rgb(0x2E9A57));
            break;
        case Icon::Pause:
            fillPlaced(Unite(Rect(3.5, 2.5, 6.5, 13.5), Rect(9.5, 2.5, 12.5, 13.5)), ink);
            break;
        case Icon::Stop:
            fillPlaced(RoundedRect(3, 3, 13, 13, 1), ink);
            break;
        case Icon::Cut:
            // Two finger rings below and two blades that cross at x 8; the right half mirrors the
            // left, each x becoming 16 - x.
            fillPlaced(Minus(Circle(4.5, 12, 3), Circle(4.5, 12, 1.6)), ink);
            fillPlaced(Minus(Circle(11.5, 12, 3), Circle(11.5, 12, 1.6)), ink);
            fillPlaced(Stroke({{6, 9.7}, {12, 1.5}}, 1.4), ink);
            fillPlaced(Stroke({{10, 9.7}, {4, 1.5}}, 1.4), ink);
            break;
        case Icon::Shuffle:
            // The two paths mirror each other top to bottom and cross in the middle. They end at x
            // 12.5, half a unit inside the arrowheads that start at 12, so no gap shows.
            fillPlaced(Stroke({{1.5, 4.5}, {5, 4.5}, {10, 11.5}, {12.5, 11.5}}, 1.6), ink);
            fillPlaced(Stroke({{1.5, 11.5}, {5, 11.5}, {10, 4.5}, {12.5, 4.5}}, 1.6), ink);
            fillPlaced(Polygon({{12, 1.5}, {15.5, 4.5}, {12, 7.5}}), ink);
            fillPlaced(Polygon({{12, 8.5}, {15.5, 11.5}, {12, 14.5}}), ink);
            break;
        case Icon::Repeat:
            // The lower path and arrowhead are the upper ones turned by 180 degrees about (8, 8):
            // each point (x, y) becomes (16 - x, 16 - y), as (2.5, 9) becomes (13.5, 7).
            fillPlaced(Stroke({{2.5, 9}, {2.5, 4.5}, {11.5, 4.5}}, 1.6), ink);
            fillPlaced(Stroke({{13.5, 7}, {13.5, 11.5}, {4.5, 11.5}}, 1.6), ink);
            fillPlaced(Polygon({{11, 1.5}, {14.5, 4.5}, {11, 7.5}}), ink);
            fillPlaced(Polygon({{5, 8.5}, {1.5, 11.5}, {5, 14.5}}), ink);
            break;
        case Icon::Grid:
            fillPlaced(Rect(1.5, 1.5, 14.5, 14.5), ink);
            fillPlaced(Rect(2.5, 2.5, 13.5, 13.5), kWhite);
            // The four lines are united because they are drawn at opacity 0.6: filled one by one,
            // their crossings would come out darker.
            fillPlaced(Unite({Rect(1.5, 5.5, 14.5, 6.3), Rect(1.5, 9.7, 14.5, 10.5),
                              Rect(5.5, 1.5, 6.3, 14.5), Rect(9.7, 1.5, 10.5, 14.5)}),
                       ink, 0.6);
            break;
    }
}

// ---------------------------------------------------------------------------
// Window chrome
// ---------------------------------------------------------------------------

struct Window {
    // Says where the bands of a drawn window lie, so that the code for the content does not repeat
    // these numbers. DrawWindow fills it in, and afterwards only NextTool changes.
    int Width, Height;
    int ToolY, ToolHeight;  // toolbar band
    int Top, Bottom;        // content band [Top, Bottom)
    int StatusY;
    // Each button or gap moves this on, so toolbar items stand in the order of the calls, and code
    // that places something after the last button reads it once all have been added.
    int NextTool = 6;  // x of the next toolbar button
};

Window DrawWindow(Canvas& cv, const std::string& title, const App& a, Logo logo,
                  const std::vector<std::string>& menus) {
    // The bands join without gaps: title 0 to 24, menu 24 to 42, toolbar 42 to 72, content from
    // there and 19 rows of status bar. In a 320 pixel high window content runs from 72 up to but
    // not including 301, which is 229 rows.
    Window wn{cv.Width, cv.Height, 42, 30, 72, cv.Height - 19, cv.Height - 19};
    PixelBox(cv, 0, 0, cv.Width, cv.Height, kBg);
    // Title bar.
    PixelGradient(cv, 0, 0, cv.Width, 24, a.Base, Mix(a.Base, a.Dark, 0.55));
    PixelBox(cv, 0, 0, cv.Width, 1, a.Light);
    // Scale 16 / 36 fits the emblem into 16 pixels, from 4 to 20, with 4 pixels free above and
    // below in the 24 pixel title bar.
    logo(cv, {4, 4, 16.0 / 36});
    DrawText(cv, 26, 8, title, kWhite);
    // Left edge of the close button's cell; the other two lie 28 and 56 pixels further left. At
    // width 480 the cross spans 462 to 469, while the other two signs start at 433 and 405.
    int bx = cv.Width - 28;
    // Close, maximise, minimise.
    Fill(cv, Stroke({{bx + 10.0, 8.0}, {bx + 17.0, 15.0}}, 1.4), kWhite);
    Fill(cv, Stroke({{bx + 17.0, 8.0}, {bx + 10.0, 15.0}}, 1.4), kWhite);
    PixelOutline(cv, bx - 28 + 9, 8, 9, 8, kWhite);
    // A second row under the upper edge makes it two pixels thick, like the title bar of a small
    // window.
    PixelBox(cv, bx - 28 + 9, 9, 9, 1, kWhite);
    PixelBox(cv, bx - 56 + 9, 14, 9, 2, kWhite);
    // Menu bar.
    PixelBox(cv, 0, 24, cv.Width, 18, kBar);
    int mx = 8;
    for (auto& m : menus) {
        DrawText(cv, mx, 29, m, kText);
        // Spacing follows the measured width of each caption, so menus of any length keep 14
        // pixels between them.
        mx += TextWidth(m) + 14;
    }
    PixelBox(cv, 0, 41, cv.Width, 1, kLine);
    // Toolbar.
    PixelGradient(cv, 0, 42, cv.Width, 30, Rgb(0xFBFBFC), Rgb(0xECEEF1));
    PixelBox(cv, 0, 71, cv.Width, 1, kLine);
    // Status bar.
    PixelBox(cv, 0, wn.StatusY, cv.Width, 19, Rgb(0xE9EBEE));
    PixelBox(cv, 0, wn.StatusY, cv.Width, 1, kLine);
    // Window edge.
    PixelOutline(cv, 0, 0, cv.Width, cv.Height, a.Dark);
    // The window's edge was drawn last, over the ends of all bands. Content drawn later must keep
    // to columns 1 to Width - 2, or it would paint over that edge.
    return wn;
}

void DrawStatus(Canvas& cv, const Window& wn, const std::string& left, const std::string& right) {
    // The left text always starts at x 8, and the right one ends before Width - 10; nothing checks
    // that they do not meet, so both must be short enough for the window.
    DrawText(cv, 8, wn.StatusY + 7, left, kDim);
    if (!right.empty()) DrawTextRight(cv, wn.Width - 10, wn.StatusY + 7, right, kDim);
}

void AddToolButton(Canvas& cv, Window& wn, Icon ic, bool pressed = false) {
    // Buttons are 24 pixels square and 26 apart. The first stands at x 6 and y 45, the next at x
    // 32.
    int x = wn.NextTool, y = wn.ToolY + 3;
    // The pressed look is a tinted plate behind the icon, so it has to be drawn before it; a
    // button that is not pressed has no plate.
    if (pressed) {
        Fill(cv, RoundedRect(x + 0.5, y + 0.5, x + 23.5, y + 23.5, 3), Rgb(0xA9B8CC));
        Fill(cv, RoundedRect(x + 1.5, y + 1.5, x + 22.5, y + 22.5, 2.2), Rgb(0xDCE6F2));
    }
    // An offset of 4 centres the 16 pixel icon in the 24 pixel button.
    DrawToolIcon(cv, x + 4, y + 4, ic);
    wn.NextTool += 26;
}
// A dark line beside a white one looks like a groove. The gap takes up 10 pixels in all.
void AddToolGap(Canvas& cv, Window& wn) {
    PixelBox(cv, wn.NextTool + 3, wn.ToolY + 6, 1, 18, kLine);
    PixelBox(cv, wn.NextTool + 4, wn.ToolY + 6, 1, 18, kWhite);
    wn.NextTool += 10;
}
// A text button; returns its width.
int DrawButton(Canvas& cv, int x, int y, int w, int h, const std::string& label, bool on,
               const App& a, bool strong = false) {
    // strong wins over on wherever both are set: it gets the full gradient and white text. Both
    // share the dark edge.
    Color edge = on || strong ? a.Dark : Rgb(0xB7BDC6);
    // The edge is a full-size shape and the face one pixel smaller on each side, so what remains
    // visible of the first is the outline.
    Fill(cv, RoundedRect(x + 0.5, y + 0.5, x + w - 0.5, y + h - 0.5, 3), edge);
    if (strong)
        Fill(cv, RoundedRect(x + 1.5, y + 1.5, x + w - 1.5, y + h - 1.5, 2.2),
             Linear({0, double(y)}, a.Light, {0, double(y + h)}, a.Base));
    else if (on)
        Fill(cv, RoundedRect(x + 1.5, y + 1.5, x + w - 1.5, y + h - 1.5, 2.2),
             Mix(a.Light, kWhite, 0.72));
    else
        Fill(cv, RoundedRect(x + 1.5, y + 1.5, x + w - 1.5, y + h - 1.5, 2.2),
             Linear({0, double(y)}, kWhite, {0, double(y + h)}, Rgb(0xEDEFF2)));
    // Glyphs without descenders are 7 rows high, so (h - 7) / 2 centres the label: a 22 pixel
    // button leaves 7 rows above it.
    DrawTextCentred(cv, x + w / 2, y + (h - 7) / 2, label, strong ? kWhite : on ? a.Dark : kText);
    return w;
}
void AddTextButton(Canvas& cv, Window& wn, const std::string& label, bool on, const App& a) {
    // Leaves 8 pixels on both sides of the label. "Graph" measures 28, so its button is 44 wide
    // and the next one starts 48 further on.
    int w = TextWidth(label) + 16;
    DrawButton(cv, wn.NextTool, wn.ToolY + 4, w, 22, label, on, a);
    wn.NextTool += w + 4;
}

// Panel with a caption strip; returns the y below the caption.
int DrawCaptionedPanel(Canvas& cv, int x, int y, int w, int h, const std::string& caption) {
    // One row of edge, 17 of caption and one of dividing line make the 19 rows that the result
    // adds to y. The caption strip keeps inside the panel's edge on the left and right.
    PixelPanel(cv, x, y, w, h, kWhite, Rgb(0xC3C8CF));
    PixelGradient(cv, x + 1, y + 1, w - 2, 17, Rgb(0xF7F8F9), Rgb(0xE9ECEF));
    PixelBox(cv, x + 1, y + 18, w - 2, 1, kLine);
    DrawText(cv, x + 7, y + 6, caption, kText, 1, true);
    return y + 19;
}

// Simple deterministic noise in [-1, 1].
struct Rng {
    // The whole state of the sequence: equal starting values give equal pictures on every run.
    uint32_t State;
};
// Moves the state on and returns the next value, so adding, removing or reordering calls changes
// everything drawn from the same Rng afterwards.
double NextNoise(Rng& rng) {
    // Unsigned arithmetic wraps around at 2 to the power 32, which this linear congruential step
    // relies on; a signed type would overflow instead.
    rng.State = rng.State * 1664525u + 1013904223u;
    // The lowest 8 bits repeat after short periods in such a generator and are dropped. The other
    // 24 bits divided by 2 to the power 23 give 0 up to just below 2, so the result reaches -1 but
    // not quite 1. A state of 0x80000000 gives 0.
    return double(rng.State >> 8) / double(1u << 23) - 1.0;
}

// ---------------------------------------------------------------------------
// Seven-segment digits for the calculator display
// ---------------------------------------------------------------------------

void DrawSevenSegment(Canvas& cv, double x, double y, double w, double h, double t, char ch,
                      Color on, Color off) {
    // The letters name the lit segments: a top, b and c right from top to bottom, d bottom, e
    // lower left, f upper left, g middle. The point and the comma have no entry because they are
    // drawn separately below.
    static const std::map<char, std::string> segs = {
        {'0', "abcdef"},  {'1', "bc"},     {'2', "abdeg"},  {'3', "abcdg"},
        {'4', "bcfg"},    {'5', "acdfg"},  {'6', "acdefg"}, {'7', "abc"},
        {'8', "abcdefg"}, {'9', "abcdfg"}, {'-', "g"},      {' ', ""}};
    // Slant of the digits: each pixel above the bottom edge moves a point 0.12 to the right. The
    // top of a digit 28 high moves by 3.36, the bottom not at all, so slanted digits reach a
    // little beyond their width w.
    double sk = 0.12;
    auto skew = [&](Point p) { return Point{p.X + (y + h - p.Y) * sk, p.Y}; };
    // Each segment is shortened by this much at both ends, which keeps neighbouring segments from
    // touching at the corners.
    double g = 0.7;
    // Builds a bar around the centre line yy as a hexagon: its ends are points that widen to the
    // full thickness t within t / 2, so bars meet at the corners along slanted edges. vert does
    // the same for upright bars.
    auto horiz = [&](double x0, double x1, double yy) {
        x0 += g;
        x1 -= g;
        return Polygon({skew({x0, yy}), skew({x0 + t / 2, yy - t / 2}),
                        skew({x1 - t / 2, yy - t / 2}), skew({x1, yy}),
                        skew({x1 - t / 2, yy + t / 2}), skew({x0 + t / 2, yy + t / 2})});
    };
    auto vert = [&](double xx, double y0, double y1) {
        y0 += g;
        y1 -= g;
        return Polygon({skew({xx, y0}), skew({xx + t / 2, y0 + t / 2}),
                        skew({xx + t / 2, y1 - t / 2}), skew({xx, y1}),
                        skew({xx - t / 2, y1 - t / 2}), skew({xx - t / 2, y0 + t / 2})});
    };
    // Centre lines lie half a thickness inside the box so that the bars' outer edges touch it.
    // With w = 17 and t = 3.6 the left line is at x + 1.8 and the right one at x + 15.2.
    double left = x + t / 2, right = x + w - t / 2, top = y + t / 2, bottom = y + h - t / 2,
           middle = (top + bottom) / 2;
    std::map<char, Shape> s = {
        {'a', horiz(left, right, top)},     {'b', vert(right, top, middle)},
        {'c', vert(right, middle, bottom)}, {'d', horiz(left, right, bottom)},
        {'e', vert(left, middle, bottom)},  {'f', vert(left, top, middle)},
        {'g', horiz(left, right, middle)}};
    // Returns before the segments are drawn, so a point leaves no unlit digit behind it.
    if (ch == '.' || ch == ',') {
        Fill(cv, Circle(x + w * 0.3, bottom, t * 0.6), on);
        return;
    }
    // A character without an entry lights nothing, just like a space: all seven segments are then
    // drawn in the off colour. This is how the display shows its empty places.
    std::string lit = segs.count(ch) ? segs.at(ch) : "";
    for (auto& [name, shape] : s)
        Fill(cv, shape, lit.find(name) != std::string::npos ? on : off);
}

// ---------------------------------------------------------------------------
// MySoft1: calculator
// ---------------------------------------------------------------------------

void DrawCalcToolbar(Canvas& cv, Window& wn, int mode) {
    // mode is the index of the pressed button, 0 to 3; another value would leave all four
    // unpressed.
    const char* modes[] = {"Standard", "Scientific", "Graph", "Converter"};
    for (int k = 0; k < 4; ++k)
        AddTextButton(cv, wn, modes[k], k == mode, kCalc);
    // The window is changed through the reference, so a caller can go on adding its own buttons
    // after these.
    wn.NextTool += 4;
    AddToolGap(cv, wn);
    AddToolButton(cv, wn, Icon::Copy);
    AddToolButton(cv, wn, Icon::Paste);
}

Canvas DrawCalcStandard() {
    Canvas cv = MakeCanvas(480, 320, kBg, 1.0);
    // Paints the whole canvas, so it has to come before anything else in the window.
    Window wn = DrawWindow(cv, "MySoft1 - Calculator", kCalc, DrawCalcLogo,
                           {"File", "Edit", "View", "Tools", "Help"});
    DrawCalcToolbar(cv, wn, 0);

    // Display.
    int dx = 8, dy = 80, dw = 262, dh = 56;
    PixelPanel(cv, dx, dy, dw, dh, Rgb(0xE4EBDD), Rgb(0x9AA593));
    PixelBox(cv, dx + 1, dy + 1, dw - 2, 1, Rgb(0xC9D2C1));
    DrawTextRight(cv, dx + dw - 8, dy + 7, "1234 + 56 * 7 =", Rgb(0x66705F));
    DrawText(cv, dx + 8, dy + 7, "DEG", Rgb(0x66705F));
    DrawText(cv, dx + 30, dy + 7, "M", Rgb(0x66705F));
    // Must be the value of the expression shown above it, as nothing is calculated: 1234 + 56 * 7
    // = 1234 + 392 = 1626. It may hold at most six digits, because the unsigned 6 - result.size()
    // below would wrap around.
    std::string result = "1626";
    double cw = 17, gap = 6, ch = 28;
    // Left edge of the first lit digit, worked out from the right: 258 - 4 * 23 + 6 = 172. The
    // added gap makes up for the one counted after the last digit, which therefore ends exactly at
    // 258.
    double rx = dx + dw - 12 - result.size() * (cw + gap) + gap;
    for (size_t k = 0; k < 6; ++k) {  // two unlit leading digits
        // Cell 0 lies (6 - 4) * 23 = 46 pixels left of the first lit digit, at 126, and cell 2 is
        // the first lit one, at 172.
        double x = rx - (6 - result.size()) * (cw + gap) + k * (cw + gap);
        char c = k < 6 - result.size() ? '8' : result[k - (6 - result.size())];
        if (k < 6 - result.size())
            DrawSevenSegment(cv, x, dy + 20, cw, ch, 3.6, ' ', Rgb(0x26301F), Rgb(0xD6DECE));
        else
            DrawSevenSegment(cv, x, dy + 20, cw, ch, 3.6, c, Rgb(0x26301F), Rgb(0xD6DECE));
    }

    // Keypad.
    const char* keys[5][4] = {{"C", "(", ")", "/"},
                              {"7", "8", "9", "*"},
                              {"4", "5", "6", "-"},
                              {"1", "2", "3", "+"},
                              {"0", ".", "%", "="}};
    // Four keys of 63 with three gaps of 3 are 261 pixels wide, in line with the display. Five
    // rows of 28 with gaps of 3 take 152 and end at 294, above the status bar at 301.
    int kx = 8, ky = 142, kw = 63, kh = 28, kg = 3;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            int x = kx + c * (kw + kg), y = ky + r * (kh + 3);
            std::string k = keys[r][c];
            // The right column and the top row get the tinted face. "=" lies in that column too,
            // which is why eq is tested before op in the choices below.
            bool op = c == 3 || r == 0;
            bool eq = k == "=";
            Color edge = eq ? kCalc.Dark : Rgb(0xB4BAC3);
            Fill(cv, RoundedRect(x + 0.5, y + 0.5, x + kw - 0.5, y + kh - 0.5, 3.5), edge);
            Paint face =
                eq   ? Linear({0, double(y)}, kCalc.Light, {0, double(y + kh)}, kCalc.Base)
                : op ? Linear({0, double(y)}, Rgb(0xF6F1EA), {0, double(y + kh)}, Rgb(0xE8E0D4))
                     : Linear({0, double(y)}, kWhite, {0, double(y + kh)}, Rgb(0xEEF0F3));
            Fill(cv, RoundedRect(x + 1.5, y + 1.5, x + kw - 1.5, y + kh - 1.5, 2.6), face);
            Color ink = eq ? kWhite : k == "C" ? Rgb(0xC0392B) : op ? kCalc.Dark : kText;
            // At scale 2 a character is 14 rows high, so y + 7 centres it in a key of 28.
            DrawTextCentred(cv, x + kw / 2 + 1, y + 7, k, ink, 2);
        }

    // History.
    int hx = 278, hy = 80, hw = 194, hh = 213;
    int y = DrawCaptionedPanel(cv, hx, hy, hw, hh, "History");
    // Expression and result are fixed texts, so a changed expression needs its result changed by
    // hand.
    struct HistoryEntry {
        const char *Expression, *Result;
    };
    HistoryEntry hist[] = {{"1234 + 56 * 7", "= 1626"}, {"sqrt(144)", "= 12"},
                           {"15% * 80", "= 12"},        {"2 / 3", "= 0.666667"},
                           {"(3 + 4) * 6", "= 42"},     {"1.25 * 4", "= 5"}};
    for (int k = 0; k < 6; ++k) {
        // Entries are 31 rows apart: with y = 99 the first text block starts at 103 and the sixth
        // at 258, inside the panel that ends at 293.
        int ey = y + 4 + k * 31;
        if (k == 0) PixelBox(cv, hx + 1, ey - 4, hw - 2, 31, Mix(kCalc.Light, kWhite, 0.82));
        DrawText(cv, hx + 8, ey + 3, hist[k].Expression, kDim);
        DrawTextRight(cv, hx + hw - 10, ey + 14, hist[k].Result, kText, 1);
        // Drawn again one pixel to the right of the line above, which makes the text bold;
        // DrawTextRight has no bold setting of its own.
        DrawTextRight(cv, hx + hw - 9, ey + 14, hist[k].Result, kText, 1);
        if (k < 5) PixelBox(cv, hx + 6, ey + 26, hw - 12, 1, Rgb(0xE6E8EB));
    }
    DrawStatus(cv, wn, "Ready", "Memory: 42    Precision: 6");
    return cv;
}

Canvas DrawCalcGraph() {
    Canvas cv = MakeCanvas(480, 320, kBg, 1.0);
    Window wn = DrawWindow(cv, "MySoft1 - Graph", kCalc, DrawCalcLogo,
                           {"File", "Edit", "View", "Tools", "Help"});
    // Leaves the window's NextTool behind the Paste button, so the zoom and grid buttons below
    // follow on in the same toolbar.
    DrawCalcToolbar(cv, wn, 2);
    AddToolGap(cv, wn);
    AddToolButton(cv, wn, Icon::ZoomIn);
    AddToolButton(cv, wn, Icon::ZoomOut);
    AddToolButton(cv, wn, Icon::Grid, true);

    // Function list.
    int lx = 8, ly = 80, lw = 160, lh = 213;
    int y = DrawCaptionedPanel(cv, lx, ly, lw, lh, "Functions");
    // The label is only text: the curve comes from Formula, and the two must be kept in step by
    // hand. std::function allows lambdas of different types in one list.
    struct PlotFunction {
        const char* Label;
        Color Colour;
        std::function<double(double)> Formula;
    };
    std::vector<PlotFunction> fns = {
        {"y = sin(x)", Rgb(0x2F6FD6), [](double x) { return std::sin(x); }},
        {"y = x^2/4 - 1", kCalc.Base, [](double x) { return x * x / 4 - 1; }},
        {"y = x/2 + 1", Rgb(0x2E9A57), [](double x) { return x / 2 + 1; }}};
    for (size_t k = 0; k < fns.size(); ++k) {
        int ry = y + 4 + int(k) * 24;
        // Highlights the first function, the same one that the trace point and the status bar
        // refer to.
        if (k == 0) PixelBox(cv, lx + 1, ry - 2, lw - 2, 22, Mix(kCalc.Light, kWhite, 0.82));
        Fill(cv, Circle(lx + 14.5, ry + 9.5, 5), fns[k].Colour);
        Fill(cv, Circle(lx + 14.5, ry + 9.5, 2.2), kWhite);
        DrawText(cv, lx + 26, ry + 6, fns[k].Label, kText);
    }
    DrawButton(cv, lx + 8, y + 80, lw - 16, 22, "+ Add function", false, kCalc);
    int ry = y + 116;
    DrawText(cv, lx + 8, ry, "Range", kText, 1, true);
    // These texts repeat the limits x0, x1, y0 and y1 used for the plot further down; changing one
    // without the other would make the panel disagree with the axes.
    const char* ranges[2][3] = {{"x", "-6", "6"}, {"y", "-3", "4"}};
    for (int k = 0; k < 2; ++k) {
        int fy = ry + 14 + k * 26;
        DrawText(cv, lx + 10, fy + 7, ranges[k][0], kDim);
        PixelPanel(cv, lx + 22, fy, 54, 20, kWhite, Rgb(0xB7BDC6));
        DrawText(cv, lx + 28, fy + 7, ranges[k][1], kText);
        DrawText(cv, lx + 82, fy + 7, "to", kDim);
        PixelPanel(cv, lx + 96, fy, 54, 20, kWhite, Rgb(0xB7BDC6));
        DrawText(cv, lx + 102, fy + 7, ranges[k][2], kText);
    }

    // Plot.
    int px = 176, py = 80, pw = 296, ph = 213;
    PixelPanel(cv, px, py, pw, ph, kWhite, Rgb(0xC3C8CF));
    // The visible range. The two lambdas below map it onto the inside of the panel, one pixel
    // within its border.
    double x0 = -6, x1 = 6, y0 = -3, y1 = 4;
    // x = -6 lands on 177 and x = 6 on 471, so one unit is 24.5 pixels wide and x = 0 lies on 324.
    auto toX = [&](double v) { return px + 1 + (v - x0) / (x1 - x0) * (pw - 2); };
    // Measured down from y1 because page rows grow downwards: 4 lands on 81, -3 on 292 and 0 on
    // 201.57, which is rounded to 202 for the axis.
    auto toY = [&](double v) { return py + 1 + (y1 - v) / (y1 - y0) * (ph - 2); };
    // Only the whole numbers inside the range get a grid line; -6 and 6 fall on the border. The
    // grid is drawn before the axes so that these cover its lines through zero.
    for (int gx = -5; gx <= 5; ++gx)
        PixelBox(cv, int(std::round(toX(gx))), py + 1, 1, ph - 2, Rgb(0xEEF0F3));
    for (int gy = -2; gy <= 3; ++gy)
        PixelBox(cv, px + 1, int(std::round(toY(gy))), pw - 2, 1, Rgb(0xEEF0F3));
    int ax = int(std::round(toX(0))), ay = int(std::round(toY(0)));
    PixelBox(cv, ax, py + 1, 1, ph - 2, Rgb(0x8D949E));
    PixelBox(cv, px + 1, ay, pw - 2, 1, Rgb(0x8D949E));
    for (int gx = -5; gx <= 5; ++gx) {
        // The axes cross here, and a single "0" is placed beside the crossing after both loops.
        if (gx == 0) continue;
        int tx = int(std::round(toX(gx)));
        PixelBox(cv, tx, ay - 2, 1, 5, Rgb(0x8D949E));
        // A minus sign makes the label wider to the left, so negative numbers move one pixel to
        // bring the digit nearer its tick.
        DrawTextCentred(cv, tx + (gx < 0 ? -1 : 0), ay + 5, std::to_string(gx), kDim);
    }
    for (int gy = -2; gy <= 3; ++gy) {
        if (gy == 0) continue;
        int ty = int(std::round(toY(gy)));
        PixelBox(cv, ax - 2, ty, 5, 1, Rgb(0x8D949E));
        DrawTextRight(cv, ax - 5, ty - 3, std::to_string(gy), kDim);
    }
    DrawText(cv, ax - 8, ay + 5, "0", kDim);
    // The inside of the panel without its border, used to cut curves that leave the visible range.
    Shape clip = Rect(px + 1, py + 1, px + pw - 1, py + ph - 1);
    // Goes backwards so that the first function in the list is painted last and lies on top where
    // the curves cross.
    for (auto it = fns.rbegin(); it != fns.rend(); ++it) {
        std::vector<Point> pts;
        // 241 points over 12 units are 0.05 units or about 1.2 pixels apart, close enough for
        // straight pieces to look curved.
        for (int k = 0; k <= 240; ++k) {
            double v = x0 + (x1 - x0) * k / 240.0;
            // Limits values to -4 to 5, one unit beyond the visible range on each side. A curve
            // that goes further still leaves the plot before it is flattened, and the clip removes
            // the flat part: x * x / 4 - 1 is 8 at x = 6 and becomes 5.
            double fv = std::clamp(it->Formula(v), y0 - 1, y1 + 1);
            pts.push_back({toX(v), toY(fv)});
        }
        Fill(cv, Intersect(Stroke(pts, 2.0), clip), it->Colour);
    }
    // Trace point with a label.
    Point tp{toX(kPi / 2), toY(1)};
    // sin(pi / 2) is 1, so the ring sits exactly on the sine curve, and the drawn label (1.57,
    // 1.00) gives the same point rounded.
    Fill(cv, Circle(tp.X, tp.Y, 4.5), Rgb(0x2F6FD6));
    Fill(cv, Circle(tp.X, tp.Y, 2.5), kWhite);
    // Places the label to the upper right of the point, on whole pixels because DrawText needs
    // them: the point (362.48, 171.43) gives 370 and 145.
    int bx = int(tp.X) + 8, by = int(tp.Y) - 26;
    Fill(cv, RoundedRect(bx + 0.5, by + 0.5, bx + 78.5, by + 17.5, 3), Rgb(0x3B4350));
    DrawText(cv, bx + 7, by + 5, "(1.57, 1.00)", kWhite);
    DrawStatus(cv, wn, "Trace: y = sin(x)", "x = 1.57   y = 1.00   Zoom 100%");
    return cv;
}

// ---------------------------------------------------------------------------
// MySoft2: paint program
// ---------------------------------------------------------------------------

// The little landscape the paint program is editing, in a 100 x 100 frame.
void DrawLandscape(Canvas& cv, const Frame& f, double opacity = 1.0, int layers = 7) {
    // Shape and paint both go through the frame, so the picture keeps its look at any size or
    // slant. The shape is first cut to the 100 x 100 square, which lets hills and other parts be
    // drawn larger than the picture.
    auto fillPlaced = [&](Shape s, Paint p) {
        Fill(
            cv, InFrame(f, Intersect(s, Rect(0, 0, 100, 100))),
            [=](double x, double y) {
                Point q = FrameUnits(f, x, y);
                return p(q.X, q.Y);
            },
            opacity);
    };
    // Bit 1 of layers is the background: sky, sun, clouds and hills, in this order from back to
    // front.
    if (layers & 1) {
        fillPlaced(Rect(0, 0, 100, 100), Linear({0, 0}, Rgb(0x8CC8F2), {0, 70}, Rgb(0xDDF0FB)));
        fillPlaced(Circle(78, 22, 9), Solid(Rgb(0xFFD24A)));
        fillPlaced(Unite({Ellipse(22, 20, 10, 5), Ellipse(30, 17, 8, 5), Ellipse(15, 22, 6, 3.5)}),
                   Solid(kWhite));
        // Both hills are centred at the lower edge or below it, and the left one also beyond the
        // left side; only their upper arcs remain after the cut to the square.
        fillPlaced(Unite({Ellipse(-10, 100, 70, 36), Ellipse(80, 104, 70, 40)}),
                   Linear({0, 60}, Rgb(0x7DC46A), {0, 100}, Rgb(0x3F8E3E)));
    }
    // Bit 2 holds the house and the tree on clear ground, so it can be shown alone on a sheet or a
    // thumbnail. A brush stroke is not part of this function: its callers draw their own.
    if (layers & 2) {
        fillPlaced(Rect(52, 52, 76, 76), Solid(Rgb(0xF3E3C3)));
        fillPlaced(Polygon({{48, 54}, {64, 38}, {80, 54}}), Solid(Rgb(0xC8473C)));
        fillPlaced(Rect(60, 62, 67, 76), Solid(Rgb(0x8A5A35)));
        fillPlaced(Rect(70, 58, 74, 63), Solid(Rgb(0x8CC8F2)));
        fillPlaced(Rect(21.5, 58, 24.5, 78), Solid(Rgb(0x7A5230)));
        fillPlaced(Unite(Circle(23, 52, 9), Circle(18, 58, 6)), Solid(Rgb(0x2E7D3A)));
    }
}

Canvas DrawPaint() {
    Canvas cv = MakeCanvas(480, 320, kBg, 1.0);
    Window wn = DrawWindow(cv, "MySoft2 - landscape.png", kPaint, DrawPaintLogo,
                           {"File", "Edit", "Image", "Layers", "Filters", "Help"});
    // Every button takes 26 pixels and every gap 10, so after these twelve calls and the two zoom
    // buttons NextTool has moved to where the slider begins.
    AddToolButton(cv, wn, Icon::New);
    AddToolButton(cv, wn, Icon::Open);
    AddToolButton(cv, wn, Icon::Save);
    AddToolGap(cv, wn);
    AddToolButton(cv, wn, Icon::Undo);
    AddToolButton(cv, wn, Icon::Redo);
    AddToolGap(cv, wn);
    AddToolButton(cv, wn, Icon::Cut);
    AddToolButton(cv, wn, Icon::Copy);
    AddToolButton(cv, wn, Icon::Paste);
    AddToolGap(cv, wn);
    AddToolButton(cv, wn, Icon::ZoomIn);
    AddToolButton(cv, wn, Icon::ZoomOut);
    // Brush size slider.
    int sx = wn.NextTool + 12;
    DrawText(cv, sx, wn.ToolY + 12, "Size", kText);
    // The knob belongs at the end of the coloured part: the bar starts at sx + 26 and 28 of its 70
    // pixels are filled, which puts the knob's centre at sx + 54.5.
    PixelBox(cv, sx + 26, wn.ToolY + 14, 70, 3, Rgb(0xC3C8CF));
    PixelBox(cv, sx + 26, wn.ToolY + 14, 28, 3, kPaint.Base);
    Fill(cv, Circle(sx + 54.5, wn.ToolY + 15.5, 5.5), Rgb(0x8D949E));
    Fill(cv, Circle(sx + 54.5, wn.ToolY + 15.5, 4.5), kWhite);
    DrawText(cv, sx + 104, wn.ToolY + 12, "12 px", kDim);

    int top = wn.Top, bot = wn.Bottom;
    // Tool palette.
    PixelBox(cv, 1, top, 54, bot - top, Rgb(0xE9EBEE));
    PixelBox(cv, 55, top, 1, bot - top, kLine);
    // Two columns, filled row by row, 24 pixels apart. Slot 5 is column 1 of row 2, so it starts
    // at x 29 and y 72 + 6 + 48 = 126.
    auto toolSlot = [&](int k) {
        return Placement{double(5 + (k % 2) * 24), double(top + 6 + (k / 2) * 24), 1};
    };
    const Color ink = Rgb(0x4B5563);
    for (int k = 0; k < 12; ++k) {
        Placement t = toolSlot(k);
        // Slot 2 is the brush and is shown as the chosen tool; the plate goes under the icon that
        // is drawn after it.
        if (k == 2) {
            Fill(cv,
                 RoundedRect(t.OriginX + 0.5, t.OriginY + 0.5, t.OriginX + 21.5, t.OriginY + 21.5,
                             3),
                 Rgb(0x9EC9AE));
            Fill(cv,
                 RoundedRect(t.OriginX + 1.5, t.OriginY + 1.5, t.OriginX + 20.5, t.OriginY + 20.5,
                             2.2),
                 Rgb(0xDDF1E4));
        }
        // Icons sit 3 pixels inside their slot and are centred on (8.5, 8.5), the point about
        // which the slanted ones turn.
        Placement u{t.OriginX + 3, t.OriginY + 3, 1};
        auto fillPlaced = [&](Shape s, Color c) { Fill(cv, Place(u, s), c); };
        // The slot number alone decides the icon, so exchanging two tools means exchanging their
        // case numbers, and the highlighted slot above has to follow the brush.
        switch (k) {
            case 0:  // select
                // Four dashes on each side, 1.8 long and 3.5 apart, form the dotted selection
                // frame: the last one runs from 12.5 to 14.3.
                for (int d = 0; d < 4; ++d) {
                    fillPlaced(Rect(2 + d * 3.5, 2, 3.8 + d * 3.5, 3), ink);
                    fillPlaced(Rect(2 + d * 3.5, 14, 3.8 + d * 3.5, 15), ink);
                    fillPlaced(Rect(2, 2 + d * 3.5, 3, 3.8 + d * 3.5), ink);
                    fillPlaced(Rect(14, 2 + d * 3.5, 15, 3.8 + d * 3.5), ink);
                }
                break;
            case 1:  // move
                fillPlaced(Unite({Rect(7.8, 2, 9.2, 15), Rect(2, 7.8, 15, 9.2),
                                  Polygon({{8.5, 0.5}, {11.5, 4}, {5.5, 4}}),
                                  Polygon({{8.5, 16.5}, {11.5, 13}, {5.5, 13}}),
                                  Polygon({{0.5, 8.5}, {4, 5.5}, {4, 11.5}}),
                                  Polygon({{16.5, 8.5}, {13, 5.5}, {13, 11.5}})}),
                           ink);
                break;
            case 2:  // brush
                // Handle and metal ring are drawn lying flat and turned together about (8.5, 8.5),
                // so they stay in line. The bristles are given directly in their final place.
                fillPlaced(Rotated(RoundedRect(7, 7.3, 17.5, 9.7, 1), 8.5, 8.5, -45),
                           Rgb(0xA0702A));
                fillPlaced(Rotated(Rect(5, 7, 8, 10), 8.5, 8.5, -45), Rgb(0x98A3AF));
                fillPlaced(Polygon({{1, 16}, {2, 11.5}, {4.2, 10}, {7, 12.8}, {5.5, 15}}),
                           kPaint.Dark);
                break;
            case 3:  // pencil
                fillPlaced(Rotated(Polygon({{1, 8.5}, {5, 6.8}, {16, 6.8}, {16, 10.2}, {5, 10.2}}),
                                   8.5, 8.5, -45),
                           Rgb(0xF0B429));
                // The dark lead covers the point of the body drawn just before. It is turned about
                // the same centre by the same angle, otherwise it would come off the tip.
                fillPlaced(Rotated(Polygon({{1, 8.5}, {3.4, 7.5}, {3.4, 9.5}}), 8.5, 8.5, -45),
                           ink);
                break;
            case 4:  // bucket
                fillPlaced(Rotated(RoundedRect(3, 5, 12, 15, 1.2), 7.5, 10, -25), ink);
                fillPlaced(Rotated(Rect(4, 6, 11, 14), 7.5, 10, -25), kWhite);
                fillPlaced(
                    Unite(Circle(14.5, 12, 1.8), Polygon({{12.7, 12}, {14.5, 7}, {16.3, 12}})),
                    Rgb(0x1E88E5));
                break;
            case 5:  // eraser
                fillPlaced(Rotated(RoundedRect(2, 6, 15, 12, 1.2), 8.5, 9, -35), Rgb(0xE57373));
                fillPlaced(Rotated(RoundedRect(2, 6, 7, 12, 1.2), 8.5, 9, -35), Rgb(0xF3F4F6));
                break;
            case 6:  // line
                fillPlaced(Stroke({{2, 15}, {15, 2}}, 1.6), ink);
                break;
            case 7:  // rectangle
                // Cutting a smaller rectangle out leaves a frame 1.4 units wide with nothing
                // inside, so the slot's ground shows through.
                fillPlaced(Minus(Rect(2, 4, 15, 13), Rect(3.4, 5.4, 13.6, 11.6)), ink);
                break;
            case 8:  // ellipse
                fillPlaced(Minus(Ellipse(8.5, 8.5, 7, 5.5), Ellipse(8.5, 8.5, 5.6, 4.1)), ink);
                break;
            case 9:  // text
                // The letter comes from the bitmap font, which needs whole pixels; the slot's
                // origin has no fraction, so the conversions lose nothing.
                DrawText(cv, int(u.OriginX) + 3, int(u.OriginY) + 2, "A", ink, 2);
                break;
            case 10:  // colour picker
                fillPlaced(Rotated(RoundedRect(1, 7.5, 12, 9.5, 1), 8.5, 8.5, -45), ink);
                fillPlaced(Rotated(RoundedRect(10.5, 6.2, 16, 10.8, 2), 8.5, 8.5, -45), ink);
                break;
            case 11:  // zoom
                fillPlaced(Minus(Circle(7, 7, 5.5), Circle(7, 7, 3.9)), ink);
                fillPlaced(Stroke({{11, 11}, {15.5, 15.5}}, 2.6), ink);
                break;
        }
    }
    // Foreground and background colours.
    int cy = top + 6 + 6 * 24 + 6;
    // The background colour's square is drawn first, so that the foreground's square overlaps it.
    Fill(cv, Rect(20, cy + 10, 44, cy + 34), Rgb(0x707780));
    Fill(cv, Rect(21, cy + 11, 43, cy + 33), kWhite);
    Fill(cv, Rect(8, cy, 32, cy + 24), Rgb(0x707780));
    Fill(cv, Rect(9, cy + 1, 31, cy + 23), kPaint.Base);

    // Work area with the document.
    int ax = 56, aw = 316;
    PixelBox(cv, ax, top, aw, bot - top, Rgb(0x8B929C));
    int docW = 260, docH = 170;
    // Centres the document in the work area with whole-number halves: 56 + 28 = 84 across and 72 +
    // 59 / 2 = 101 down.
    int docX = ax + (aw - docW) / 2, docY = top + (bot - top - docH) / 2;
    Shadow(cv, Rect(docX, docY, docX + docW, docY + docH), 0, 2, 2, Rgb(0x20252C), 0.45);
    // One frame unit is 2.6 pixels wide but only 1.7 high, so the sun, a circle of radius 9 in the
    // frame, becomes an ellipse of 23.4 by 15.3.
    Frame doc{{double(docX), double(docY)}, {double(docW), 0}, {0, double(docH)}};
    DrawLandscape(cv, doc);
    // Stroke in progress with the brush cursor.
    std::vector<Point> path;
    // The stroke is given in page pixels relative to the document's corner, not in frame units, so
    // it would not follow if the document were made larger.
    for (int k = 0; k <= 40; ++k) {
        double t = k / 40.0;
        path.push_back({docX + 120 + 60 * t, docY + 120 + 14 * std::sin(t * kPi * 1.3)});
    }
    Fill(cv, Stroke(path, 6), Rgb(0xF4C04E));
    Point cur = path.back();
    // A dark ring around a white one keeps the cursor visible on light and dark parts of the
    // picture. Its centre is the last point of the stroke.
    Fill(cv, Minus(Circle(cur.X, cur.Y, 7), Circle(cur.X, cur.Y, 6)), Rgb(0x20252C));
    Fill(cv, Minus(Circle(cur.X, cur.Y, 6), Circle(cur.X, cur.Y, 5)), kWhite);

    // Layers and colours.
    int rx = ax + aw, rw = 480 - 1 - rx;
    PixelBox(cv, rx, top, rw, bot - top, Rgb(0xE9EBEE));
    PixelBox(cv, rx, top, 1, bot - top, kLine);
    int y = DrawCaptionedPanel(cv, rx + 5, top + 5, rw - 10, 104, "Layers");
    const char* names[] = {"Brush", "House", "Sky"};
    // The entries belong to names by index and are the bits DrawLandscape takes. The first is
    // never read, since the brush row draws its own stroke.
    int masks[] = {0, 2, 1};
    for (int k = 0; k < 3; ++k) {
        int ly = y + 2 + k * 27;
        if (k == 0) PixelBox(cv, rx + 6, ly - 1, rw - 12, 26, Rgb(0xDDF1E4));
        // The thumbnail is 27 x 18 pixels, a multiple of the 3 pixel checkerboard squares, so no
        // square is cut off at its edges.
        int tx = rx + 12, ty = ly + 3;
        // Checkerboard behind each thumbnail shows transparency.
        for (int j = 0; j < 18; j += 3)
            for (int i = 0; i < 27; i += 3)
                PixelBox(cv, tx + i, ty + j, 3, 3, ((i + j) / 3) % 2 ? Rgb(0xDDE0E4) : kWhite);
        if (k == 0)
            Fill(cv,
                 Stroke({{tx + 8.0, ty + 12.0}, {tx + 14.0, ty + 9.0}, {tx + 22.0, ty + 11.0}}, 2),
                 Rgb(0xF4C04E));
        else
            DrawLandscape(cv, Frame{{double(tx), double(ty)}, {27, 0}, {0, 18}}, 1.0, masks[k]);
        // Lies one pixel outside the thumbnail on all sides, hence 29 x 20, and covers none of it.
        PixelOutline(cv, tx - 1, ty - 1, 29, 20, Rgb(0xA3A9B2));
        DrawText(cv, tx + 34, ty + 6, names[k], kText);
        // Visibility eye.
        Placement e{double(rx + rw - 24), double(ty + 5), 1};
        // Two circles of radius 8, centred at y 10 and y -2, overlap in a lens from y 2 to y 6,
        // the shape of an eye. The pupil is centred between them at y 4.
        Fill(cv, Place(e, Intersect(Circle(6, 10, 8), Circle(6, -2, 8))), Rgb(0x6B7280));
        Fill(cv, Place(e, Intersect(Circle(6, 9.2, 7.2), Circle(6, -1.2, 7.2))), kWhite);
        Fill(cv, Place(e, Circle(6, 4, 2.2)), Rgb(0x6B7280));
    }
    y = DrawCaptionedPanel(cv, rx + 5, top + 116, rw - 10, bot - top - 121, "Colors");
    const int swatches[] = {0x000000, 0x5F6670, 0xB0B6BE, 0xFFFFFF, 0xE53935, 0xFB8C00,
                            0xFBC02D, 0x43A047, 0x00897B, 0x1E88E5, 0x3949AB, 0x8E24AA,
                            0x8D6E63, 0xF48FB1, 0x81D4FA, 0xC5E1A5};
    for (int k = 0; k < 16; ++k) {
        // Column from the remainder, row from the quotient: swatch 5 stands in column 1 of row 1.
        // Each is a grey box of 19 x 17 with the colour one pixel inside it, so that white still
        // has an edge.
        int sx2 = rx + 12 + (k % 4) * 23, sy2 = y + 6 + (k / 4) * 21;
        PixelBox(cv, sx2, sy2, 19, 17, Rgb(0x8D949E));
        PixelBox(cv, sx2 + 1, sy2 + 1, 17, 15, Rgb(swatches[k]));
    }
    DrawStatus(cv, wn, "260 x 170 px   Zoom 100%", "x: 180  y: 126   Brush 12 px");
    return cv;
}

// Inline picture 1: how layers stack into the picture.
Canvas DrawLayers() {
    Canvas cv = MakeCanvas(300, 180, kWhite, 1.0);
    PixelOutline(cv, 0, 0, 300, 180, Rgb(0xDDE1E6));
    DrawText(cv, 12, 10, "Layers", kText, 1, true);
    // Each sheet lies flat: the picture's top edge is the far side.
    auto frameAt = [](double yTop) { return Frame{{96, yTop}, {76, 25}, {-76, 25}}; };
    struct LayerSheet {
        // Page row of the sheet's far corner. The sheet reaches 50 rows further down, because both
        // sides of its frame drop by 25.
        double Y;
        const char *Name, *Note;
        // Values 1 and 2 are passed on to DrawLandscape; 4 is handled in the loop below, which
        // draws the paint stroke itself.
        int Mask;
    };
    // Ordered from the lowest sheet to the highest, since later sheets are painted over earlier
    // ones. They start 42 rows apart and are 50 high, so each covers 8 rows of the one below.
    LayerSheet ls[] = {{116, "Sky", "background", 1},
                       {74, "House", "shapes", 2},
                       {32, "Brush", "paint strokes", 4}};
    for (auto& l : ls) {
        Frame f = frameAt(l.Y);
        // The sheet's outline goes around its corners in turn; swapping two of them would give a
        // shape that crosses itself.
        Shape sheet = Polygon({FramePoint(f, 0, 0), FramePoint(f, 100, 0), FramePoint(f, 100, 100),
                               FramePoint(f, 0, 100)});
        Shadow(cv, sheet, 0, 3, 2, kShadow, 0.25);
        if (l.Mask == 1) {
            DrawLandscape(cv, f, 1.0, 1);
        } else {
            // At opacity 0.55 the sheet below still shows through. The sky sheet needs no such
            // ground, as its picture covers it entirely.
            Fill(cv, sheet, kWhite, 0.55);
            if (l.Mask == 2) DrawLandscape(cv, f, 1.0, 2);
            if (l.Mask == 4) {
                std::vector<Point> path;
                for (int k = 0; k <= 30; ++k) {
                    double t = k / 30.0;
                    // The path runs in frame units and so lies flat on the sheet, while its stroke
                    // width of 4 below is measured in page pixels.
                    path.push_back(FramePoint(f, 30 + 50 * t, 70 + 12 * std::sin(t * kPi * 1.3)));
                }
                Fill(cv, Stroke(path, 4), Rgb(0xF4C04E));
            }
        }
        // Removing the same sheet shrunk by 1.2 units on each side leaves a thin border that
        // slants with the frame. It comes last, over the picture's edge.
        Fill(cv,
             Minus(sheet, Polygon({FramePoint(f, 1.2, 1.2), FramePoint(f, 98.8, 1.2),
                                   FramePoint(f, 98.8, 98.8), FramePoint(f, 1.2, 98.8)})),
             Rgb(0x6B7280));
        // Leader line from the right corner to the label.
        Point c = FramePoint(f, 100, 0);
        // A whole row for the line and the texts. The corner lies 25 rows below the sheet's start:
        // 141 for the sky sheet, whose dots run from 176 to 196.
        int ly = int(std::round(c.Y));
        DottedLine(cv, int(c.X) + 4, 196, ly, kFaint);
        Fill(cv, Circle(c.X + 1, ly + 0.5, 2), kPaint.Base);
        // Name and note stand on either side of the leader line's row: the name's 7 rows end just
        // above it and the note begins 3 rows below.
        DrawText(cv, 202, ly - 8, l.Name, kText, 1, true);
        DrawText(cv, 202, ly + 3, l.Note, kDim);
    }
    return cv;
}

// Inline picture 2: bar chart of filter times, old and new version.
Canvas DrawChart() {
    Canvas cv = MakeCanvas(300, 180, kWhite, 1.0);
    PixelOutline(cv, 0, 0, 300, 180, Rgb(0xDDE1E6));
    DrawText(cv, 12, 10, "Filter time, ms (lower is better)", kText, 1, true);
    // Legend.
    int lx = 180, ly = 26;
    PixelBox(cv, lx, ly, 9, 9, Rgb(0xB0B6BE));
    DrawText(cv, lx + 13, ly + 1, "v1.0", kDim);
    PixelBox(cv, lx + 48, ly, 9, 9, kPaint.Base);
    DrawText(cv, lx + 61, ly + 1, "v1.1", kDim);
    int gx = 40, gy = 44, gw = 248, gh = 108;
    // Must be at least the largest time, or that bar would rise above the plot.
    double vmax = 400;
    // Rounds the height to whole pixels, so bars and grid lines have sharp edges. 340 gives 340 /
    // 400 * 108 = 91.8, rounded to 92, and row 44 + 108 - 92 = 60; 0 gives 152, the base line.
    auto toY = [&](double v) { return gy + gh - int(std::round(v / vmax * gh)); };
    for (int v = 0; v <= 400; v += 100) {
        int y = toY(v);
        // Zero gets its label but no dots, as the solid base line is drawn at that row after the
        // loop.
        if (v) DottedLine(cv, gx, gx + gw, y, Rgb(0xC9CED5));
        DrawTextRight(cv, gx - 6, y - 3, std::to_string(v), kDim);
    }
    PixelBox(cv, gx, gy + gh, gw, 1, Rgb(0x8D949E));
    struct Timing {
        const char* Name;
        int Before, After;
    };
    Timing groups[] = {
        {"Blur", 340, 190}, {"Sharpen", 260, 150}, {"Resize", 210, 95}, {"Rotate", 150, 120}};
    int slot = gw / 4;
    for (int k = 0; k < 4; ++k) {
        // Middle of the group's slot: slots are 62 pixels wide, so the first centre is 40 + 31 =
        // 71.
        int cx = gx + k * slot + slot / 2;
        int bw = 20;
        int ya = toY(groups[k].Before), yb = toY(groups[k].After);
        // The two bars of a group keep two pixels between them: with cx = 71 the left covers 50 to
        // 69 and the right 72 to 91. Their heights reach down to the base line at gy + gh.
        PixelBox(cv, cx - bw - 1, ya, bw, gy + gh - ya, Rgb(0xB0B6BE));
        PixelGradient(cv, cx + 1, yb, bw, gy + gh - yb, kPaint.Light, kPaint.Base);
        // Each number is centred over its own bar, 11 pixels from cx. Starting 10 rows above the
        // bar leaves 3 rows free under the 7 row digits.
        DrawTextCentred(cv, cx - bw / 2 - 1, ya - 10, std::to_string(groups[k].Before), kDim);
        DrawTextCentred(cv, cx + bw / 2 + 1, yb - 10, std::to_string(groups[k].After), kPaint.Dark);
        DrawTextCentred(cv, cx, gy + gh + 7, groups[k].Name, kText);
    }
    return cv;
}

// ---------------------------------------------------------------------------
// MySoft3: music player, sound editor, equalizer
// ---------------------------------------------------------------------------

Canvas DrawPlayer() {
    Canvas cv = MakeCanvas(480, 320, kBg, 1.0);
    Window wn = DrawWindow(cv, "MySoft3 - Player", kMusic, DrawMusicLogo,
                           {"File", "Play", "Library", "View", "Help"});
    AddToolButton(cv, wn, Icon::Open);
    AddToolButton(cv, wn, Icon::Save);
    AddToolGap(cv, wn);
    AddToolButton(cv, wn, Icon::Shuffle);
    AddToolButton(cv, wn, Icon::Repeat, true);
    AddToolGap(cv, wn);
    AddTextButton(cv, wn, "Library", false, kMusic);
    AddTextButton(cv, wn, "Playlist", true, kMusic);
    // Search box.
    int sx = 330;
    Fill(cv, RoundedRect(sx + 0.5, wn.ToolY + 4.5, 472.5, wn.ToolY + 25.5, 10), Rgb(0xB7BDC6));
    Fill(cv, RoundedRect(sx + 1.5, wn.ToolY + 5.5, 471.5, wn.ToolY + 24.5, 9), kWhite);
    // Scale 0.75 shrinks the magnifier of the 16-unit toolbar icons to 12 pixels so that it fits
    // the search box.
    Placement mg{double(sx + 8), double(wn.ToolY + 9), 0.75};
    Fill(cv,
         Place(mg, Unite(Minus(Circle(6.5, 6.5, 5.5), Circle(6.5, 6.5, 3.9)),
                         Stroke({{10.5, 10.5}, {14.5, 14.5}}, 2.6))),
         kFaint);
    DrawText(cv, sx + 24, wn.ToolY + 12, "Search", kFaint);

    int top = wn.Top;
    // Now playing.
    int ax = 20, ay = top + 10, as = 130;
    Shape art = Rect(ax, ay, ax + as, ay + as);
    // Drawn before the picture, which then covers all of the shadow but its lower edge.
    Shadow(cv, art, 0, 2, 2, kShadow, 0.35);
    Fill(cv, art,
         Linear({double(ax), double(ay)}, Rgb(0x3A1C71), {double(ax + as), double(ay + as)},
                Rgb(0xD76D77)));
    // Road to the horizon under a setting sun.
    double hz = ay + as * 0.58;
    // A full circle centred on the horizon row hz; its lower half disappears when the ground is
    // painted over it below, which leaves a setting sun.
    Fill(cv, Intersect(art, Circle(ax + as / 2.0, hz, 30)),
         Linear({0, hz - 30}, Rgb(0xFFD36E), {0, hz}, Rgb(0xF2777A)));
    // Darker stripes across the sun, 6 rows apart and cut to its circle. The last ends 1.5 rows
    // above the horizon, so all of them lie in the visible half.
    for (int k = 0; k < 4; ++k)
        Fill(cv,
             Intersect(Circle(ax + as / 2.0, hz, 30),
                       Rect(ax + 30, hz - 22 + k * 6, ax + 100, hz - 19.5 + k * 6)),
             Rgb(0x9E3D6B), 0.55);
    Fill(cv, Rect(ax, hz, ax + as, ay + as),
         Linear({0, hz}, Rgb(0x2A1450), {0, double(ay + as)}, Rgb(0x12082A)));
    // The road widens from 4 pixels at the horizon to 80 at the picture's lower edge.
    Fill(cv,
         Polygon({{ax + as / 2.0 - 2, hz},
                  {ax + as / 2.0 + 2, hz},
                  {ax + as / 2.0 + 40, double(ay + as)},
                  {ax + as / 2.0 - 40, double(ay + as)}}),
         Rgb(0x3C2A66));
    for (int k = 0; k < 4; ++k) {
        // Positions are evenly spaced in t, but the rows below use its square, so the lane marks
        // grow longer and further apart towards the viewer. Of the 54.6 rows of ground, the first
        // mark covers about 1.9 and the last about 10.5.
        double t0 = 0.1 + k * 0.24, t1 = t0 + 0.11;
        double y0 = hz + (ay + as - hz) * t0 * t0, y1 = hz + (ay + as - hz) * t1 * t1;
        Fill(cv,
             Polygon({{ax + as / 2.0 - 0.3 - 2 * t0, y0},
                      {ax + as / 2.0 + 0.3 + 2 * t0, y0},
                      {ax + as / 2.0 + 0.3 + 2 * t1, y1},
                      {ax + as / 2.0 - 0.3 - 2 * t1, y1}}),
             Rgb(0xFFD36E));
    }
    // A thin bright line over the joint where sun, ground and road meet.
    Fill(cv, Rect(ax, hz - 0.5, ax + as, hz + 0.5), Rgb(0xFF9F7A));
    int iy = ay + as + 10;
    DrawTextCentred(cv, ax + as / 2, iy, "Night Drive", kText, 1);
    // The same text one pixel further right, to make it bold while keeping it centred.
    DrawTextCentred(cv, ax + as / 2 + 1, iy, "Night Drive", kText, 1);
    DrawTextCentred(cv, ax + as / 2, iy + 12, "The Examples", kDim);
    // Progress.
    int py = iy + 28;
    Fill(cv, RoundedRect(ax, py, ax + as, py + 4, 2), Rgb(0xD3D7DD));
    // 55 of 130 pixels is a share of 0.42, which fits the times written below: 1:42 of 4:05 is 102
    // of 245 seconds, also 0.42. Changing one means changing the others.
    Fill(cv, RoundedRect(ax, py, ax + 55, py + 4, 2), kMusic.Base);
    Fill(cv, Circle(ax + 55, py + 2, 5), kMusic.Dark);
    Fill(cv, Circle(ax + 55, py + 2, 3.5), kWhite);
    DrawText(cv, ax, py + 9, "1:42", kDim);
    DrawTextRight(cv, ax + as, py + 9, "4:05", kDim);
    // Transport.
    double tcx = ax + as / 2.0, tcy = py + 34;
    Shadow(cv, Circle(tcx, tcy, 14), 0, 1.5, 1, kShadow, 0.35);
    Fill(cv, Circle(tcx, tcy, 14), Linear({0, tcy - 14}, kMusic.Light, {0, tcy + 14}, kMusic.Dark));
    Fill(cv,
         Unite(Rect(tcx - 5, tcy - 6, tcx - 1.8, tcy + 6),
               Rect(tcx + 1.8, tcy - 6, tcx + 5, tcy + 6)),
         kWhite);
    const Color ink = Rgb(0x4B5563);
    // Draws the previous and next buttons as mirror images: every horizontal distance is
    // multiplied by side.
    for (int side : {-1, 1}) {
        double bx = tcx + side * 38;
        std::vector<Point> tri1{
            {bx - side * 5.0, tcy - 6}, {bx - side * 5.0, tcy + 6}, {bx + side * 2.0, tcy}};
        std::vector<Point> tri2{
            {bx + side * 1.0, tcy - 6}, {bx + side * 1.0, tcy + 6}, {bx + side * 8.0, tcy}};
        Fill(cv, Unite(Polygon(tri1), Polygon(tri2)), ink);
        // The end bar cannot simply be mirrored by side, since a Rect needs its left edge before
        // its right one; both cases are therefore written out.
        Fill(cv, Rect(side > 0 ? bx + 8 : bx - 9.5, tcy - 6, side > 0 ? bx + 9.5 : bx - 8, tcy + 6),
             ink);
    }

    // Playlist.
    int lx = 168, ly = top + 6, lw = 304, lh = wn.Bottom - top - 12;
    PixelPanel(cv, lx, ly, lw, lh, kWhite, Rgb(0xC3C8CF));
    PixelGradient(cv, lx + 1, ly + 1, lw - 2, 18, Rgb(0xF7F8F9), Rgb(0xE9ECEF));
    PixelBox(cv, lx + 1, ly + 19, lw - 2, 1, kLine);
    // Left edges of the columns, except cTime, which is a right edge, because times are aligned on
    // the right.
    int cNum = lx + 8, cTitle = lx + 28, cArtist = lx + 142, cTime = lx + lw - 10;
    DrawText(cv, cNum, ly + 7, "#", kDim);
    DrawText(cv, cTitle, ly + 7, "Title", kDim);
    DrawText(cv, cArtist, ly + 7, "Artist", kDim);
    DrawTextRight(cv, cTime, ly + 7, "Time", kDim);
    for (int x : {cTitle - 6, cArtist - 6, cTime - 30})
        PixelBox(cv, x, ly + 4, 1, 12, kLine);
    struct Track {
        const char *Title, *Artist, *Time;
    };
    Track tracks[] = {
        {"Morning Light", "Ana Rivers", "3:41"}, {"Night Drive", "The Examples", "4:05"},
        {"Paper Boats", "Lumen", "3:12"},        {"Slow River", "Ana Rivers", "5:02"},
        {"City Lights", "Northbound", "3:55"},   {"Old Radio", "The Examples", "2:48"},
        {"Blue Hour", "Lumen", "4:20"},          {"Static", "Northbound", "3:33"},
        {"Open Road", "Kite Hill", "4:11"},      {"Low Tide", "Kite Hill", "3:27"}};
    for (int k = 0; k < 10; ++k) {
        int ry = ly + 20 + k * 19;
        // Stops before a row that would touch the panel's lower edge. Rows start at 98 and are 19
        // high, so the tenth ends at 288 and still fits above 294; a longer list would simply be
        // cut off.
        if (ry + 19 > ly + lh - 1) break;
        // The playing track is tested first: its index is odd, so otherwise it would get the plain
        // stripe of every second row.
        if (k == 1)
            PixelBox(cv, lx + 1, ry, lw - 2, 19, Mix(kMusic.Light, kWhite, 0.75));
        else if (k % 2)
            PixelBox(cv, lx + 1, ry, lw - 2, 19, Rgb(0xF6F7F9));
        Color ink2 = k == 1 ? kMusic.Dark : kText;
        if (k == 1) {
            // A loudspeaker takes the place of the number for the playing track; scale 0.6 brings
            // it down to the height of the text.
            Placement sp{double(cNum - 1), double(ry + 5), 0.6};
            Fill(cv, Place(sp, Polygon({{1, 5}, {5, 5}, {10, 1}, {10, 15}, {5, 11}, {1, 11}})),
                 kMusic.Dark);
            // A ring with everything left of x 11.5 cut away leaves just the arc on the right, the
            // sound wave in front of the speaker.
            Fill(
                cv,
                Place(sp, Minus(Minus(Circle(10, 8, 6), Circle(10, 8, 4.3)), Rect(0, 0, 11.5, 16))),
                kMusic.Dark);
        } else {
            DrawText(cv, cNum, ry + 6, std::to_string(k + 1), kDim);
        }
        DrawText(cv, cTitle, ry + 6, tracks[k].Title, ink2, 1, k == 1);
        DrawText(cv, cArtist, ry + 6, tracks[k].Artist, k == 1 ? kMusic.Dark : kDim);
        DrawTextRight(cv, cTime, ry + 6, tracks[k].Time, k == 1 ? kMusic.Dark : kDim);
    }
    DrawStatus(cv, wn, "Playing: Night Drive", "12 tracks, 48:16");
    return cv;
}

// One audio track's samples: a mix of tones under a phrase-like envelope.
std::vector<double> WaveSamples(int n, uint32_t seed, double density) {
    // The result depends on n, seed and density alone. Each statement below draws at most one
    // value from r, so the order of the draws is fixed by the language and the samples repeat
    // exactly.
    Rng r{seed};
    std::vector<double> env(n), out(n);
    // Envelope: several notes or words with attack and decay.
    int pos = int(n * 0.03);
    // Places one note per turn. The loop ends only because pos grows each time, so n and density
    // must not be tiny: with n = 381 and density 0.55 the smallest step is 12 samples.
    while (pos < n) {
        // NextNoise shifted and halved gives 0 to 1, so a note lasts from 6 to 14 percent of the
        // track: 22 to 53 samples for n = 381.
        int length = int(n * (0.06 + 0.08 * (NextNoise(r) + 1) / 2));
        double amp = 0.45 + 0.5 * (NextNoise(r) + 1) / 2;
        for (int k = 0; k < length && pos + k < n; ++k) {
            double t = double(k) / length;
            // Rises from zero to full height in the first eighth of the note, then fades out to
            // its end.
            double e = amp * std::min(1.0, t * 8) * std::pow(1 - t, 0.7);
            // Where notes overlap the louder one counts. Adding them up could take the samples
            // past the height the drawing allows.
            env[pos + k] = std::max(env[pos + k], e);
        }
        // The step is the note's length times density to density + 0.3. With 1.15 every note is
        // followed by a pause, as in speech; with 0.55 the next always starts before the last has
        // ended, which gives a continuous sound.
        pos += int(length * (density + 0.3 * (NextNoise(r) + 1) / 2));
    }
    for (int k = 0; k < n; ++k)
        out[k] = env[k] * (0.55 + 0.45 * std::abs(NextNoise(r)));
    return out;
}

Canvas DrawEditor() {
    Canvas cv = MakeCanvas(480, 320, kBg, 1.0);
    Window wn = DrawWindow(cv, "MySoft3 - Sound Editor", kMusic, DrawMusicLogo,
                           {"File", "Edit", "Effects", "View", "Help"});
    AddToolButton(cv, wn, Icon::Record);
    AddToolButton(cv, wn, Icon::Play);
    AddToolButton(cv, wn, Icon::Pause);
    AddToolButton(cv, wn, Icon::Stop);
    AddToolGap(cv, wn);
    AddToolButton(cv, wn, Icon::Cut);
    AddToolButton(cv, wn, Icon::Copy);
    AddToolButton(cv, wn, Icon::Paste);
    AddToolGap(cv, wn);
    AddToolButton(cv, wn, Icon::ZoomIn);
    AddToolButton(cv, wn, Icon::ZoomOut);
    // Time counter.
    int cx = 356;
    Fill(cv, RoundedRect(cx + 0.5, wn.ToolY + 3.5, 472.5, wn.ToolY + 26.5, 3), Rgb(0x1E2230));
    DrawText(cv, cx + 10, wn.ToolY + 9, "0:03.20", Rgb(0x9EF0B0), 2);

    int top = wn.Top, bot = wn.Bottom;
    // Track headers take columns 1 to 96, then comes a dividing line, and the waveforms have the
    // 381 columns from 98 to 478, up to the window's edge.
    int hx = 1, hw = 96, tx = hx + hw + 1, tw = 480 - 1 - tx;
    // Ruler.
    PixelBox(cv, hx, top, 480 - 2, 16, Rgb(0xE9EBEE));
    PixelBox(cv, hx, top + 15, 480 - 2, 1, kLine);
    // Nine seconds fill the width, about 42.3 pixels each. Ruler, selection and play head all use
    // this number, so they stay in line with one another.
    double pxPerSec = tw / 9.0;
    // One tick for every half second. Even values of k are whole seconds and get a longer tick and
    // a label; the label at the right end is left out, as there is no room for it.
    for (int k = 0; k <= 18; ++k) {
        int x = tx + int(std::round(k * pxPerSec / 2));
        PixelBox(cv, x, top + (k % 2 ? 11 : 8), 1, k % 2 ? 4 : 7, Rgb(0x8D949E));
        if (k % 2 == 0 && k < 18) DrawText(cv, x + 3, top + 4, "0:0" + std::to_string(k / 2), kDim);
    }
    // Seconds 3.2 and 5.8 become columns 233 and 343; the status bar names the same two times. The
    // end column itself is not part of the selection.
    int selA = tx + int(3.2 * pxPerSec), selB = tx + int(5.8 * pxPerSec);
    PixelBox(cv, selA, top, selB - selA, 15, Mix(kMusic.Light, kWhite, 0.5));
    // Starts at the tick for 3 seconds although it stands at 225, left of the band: its label runs
    // from 228 to 246 and was partly covered. The tick for 6 seconds at 352 lies beyond the band.
    for (int k = 6; k <= 11; ++k) {  // redraw ticks over the selection band
        int x = tx + int(std::round(k * pxPerSec / 2));
        PixelBox(cv, x, top + (k % 2 ? 11 : 8), 1, k % 2 ? 4 : 7, Rgb(0x8D949E));
        if (k % 2 == 0) DrawText(cv, x + 3, top + 4, "0:0" + std::to_string(k / 2), kDim);
    }

    struct AudioTrack {
        const char* Name;
        const char* Kind;
        // Seed and Density are handed to WaveSamples and settle the look of the waveform.
        uint32_t Seed;
        double Density;
        Color Colour;
    };
    AudioTrack trs[] = {{"Voice", "Mono", 7, 1.15, Rgb(0x9C86E0)},
                        {"Music", "Stereo", 19, 0.55, Rgb(0x6FC1E8)}};
    int y = top + 16;
    // The second track takes what is left of the 229 rows after the ruler, the first track and its
    // dividing line: 229 - 16 - 90 - 1 = 122.
    int th[] = {90, bot - top - 16 - 90 - 1};
    for (int t = 0; t < 2; ++t) {
        int h = th[t];
        // Header.
        PixelBox(cv, hx, y, hw, h, Rgb(0xE9EBEE));
        PixelBox(cv, hx + hw, y, 1, h, kLine);
        DrawText(cv, hx + 8, y + 8, trs[t].Name, kText, 1, true);
        DrawText(cv, hx + 8, y + 20, trs[t].Kind, kDim);
        int bx = hx + 8, by = y + 34;
        DrawButton(cv, bx, by, 20, 16, "M", false, kMusic);
        DrawButton(cv, bx + 24, by, 20, 16, "S", t == 0, kMusic);
        PixelBox(cv, bx, by + 30, 70, 3, Rgb(0xC3C8CF));
        // Filled part of the volume slider. The knob below repeats the same 52 or 40, so both must
        // change together.
        PixelBox(cv, bx, by + 30, t == 0 ? 52 : 40, 3, kMusic.Base);
        Fill(cv, Circle(bx + (t == 0 ? 52 : 40) + 0.5, by + 31.5, 4.5), Rgb(0x8D949E));
        Fill(cv, Circle(bx + (t == 0 ? 52 : 40) + 0.5, by + 31.5, 3.5), kWhite);
        // Waveform area.
        PixelBox(cv, tx, y, tw, h, Rgb(0x1E2230));
        PixelBox(cv, selA, y, selB - selA, h, Rgb(0x343A52));
        // One lane for the mono track and two for the stereo one; this follows the index t, not
        // the text in Kind.
        int lanes = t == 0 ? 1 : 2;
        // One row is set aside before dividing: 89 rows for the single lane and 121 / 2 = 60 for
        // each of the two.
        int laneH = (h - 1) / lanes;
        for (int ln = 0; ln < lanes; ++ln) {
            int mid = y + ln * laneH + laneH / 2;
            PixelBox(cv, tx, mid, tw, 1, Rgb(0x3A4156));
            // One sample per pixel column. The second lane starts from another seed, which gives
            // it a different waveform to mix in.
            auto s = WaveSamples(tw, trs[t].Seed + ln * 3, trs[t].Density);
            if (ln == 1)  // the right channel follows the left one closely
            {
                auto l = WaveSamples(tw, trs[t].Seed, trs[t].Density);
                // Four fifths of the left channel and one fifth of its own waveform make the two
                // lanes look alike without being the same.
                for (int k = 0; k < tw; ++k)
                    s[k] = 0.8 * l[k] + 0.2 * s[k];
            }
            for (int k = 0; k < tw; ++k) {
                // Leaves 4 rows free at the lane's edges: in a lane of 60 rows the height is at
                // most 0.95 * 26, rounded to 25, above and below the middle.
                int amp = int(std::round(s[k] * (laneH / 2 - 4)));
                bool sel = tx + k >= selA && tx + k < selB;
                Color c = sel ? Mix(trs[t].Colour, kWhite, 0.45) : trs[t].Colour;
                // Reaches equally far above and below the middle row, which accounts for the odd
                // height 2 * amp + 1.
                if (amp > 0) PixelBox(cv, tx + k, mid - amp, 1, 2 * amp + 1, c);
                // A lighter core of half the height, rounded down: amp 5 gives 2. It is painted
                // over the taller bar and so has to follow it.
                int rms = amp * 5 / 10;
                if (rms > 0) PixelBox(cv, tx + k, mid - rms, 1, 2 * rms + 1, Mix(c, kWhite, 0.35));
            }
            // Separates the two lanes of a stereo track; the line goes on after the first lane's
            // waveform.
            if (ln == 0 && lanes == 2) PixelBox(cv, tx, y + laneH, tw, 1, Rgb(0x2A3042));
        }
        y += h;
        PixelBox(cv, hx, y, 480 - 2, 1, Rgb(0xB7BDC6));
        // The dividing line takes one row, so the next track begins just below it.
        y += 1;
    }
    // Play head.
    int ph = tx + int(4.1 * pxPerSec);
    // Drawn after both tracks and the ruler so that it runs unbroken across all of them.
    PixelBox(cv, ph, top, 1, bot - top, Rgb(0xFF5A4E));
    Fill(cv, Polygon({{ph - 4.0, double(top)}, {ph + 5.0, double(top)}, {ph + 0.5, top + 6.0}}),
         Rgb(0xFF5A4E));
    DrawStatus(cv, wn, "44100 Hz   16-bit   Stereo", "Selection 0:03.20 - 0:05.80");
    return cv;
}

Canvas DrawEqualizer() {
    Canvas cv = MakeCanvas(480, 320, kBg, 1.0);
    Window wn = DrawWindow(cv, "MySoft3 - Equalizer", kMusic, DrawMusicLogo,
                           {"File", "Edit", "Effects", "View", "Help"});
    AddToolButton(cv, wn, Icon::Play);
    AddToolButton(cv, wn, Icon::Stop);
    AddToolGap(cv, wn);
    // Preset drop-down.
    int dx = wn.NextTool + 4;
    DrawText(cv, dx, wn.ToolY + 12, "Preset", kText);
    int bx = dx + 40;
    Fill(cv, RoundedRect(bx + 0.5, wn.ToolY + 4.5, bx + 110.5, wn.ToolY + 25.5, 3), Rgb(0xB7BDC6));
    Fill(cv, RoundedRect(bx + 1.5, wn.ToolY + 5.5, bx + 109.5, wn.ToolY + 24.5, 2.2), kWhite);
    DrawText(cv, bx + 8, wn.ToolY + 12, "Warm vinyl", kText);
    Fill(cv,
         Polygon({{bx + 95.0, wn.ToolY + 13.0},
                  {bx + 103.0, wn.ToolY + 13.0},
                  {bx + 99.0, wn.ToolY + 18.0}}),
         kDim);
    DrawButton(cv, 340, wn.ToolY + 4, 60, 22, "Reset", false, kMusic);
    // The last argument makes this the window's main button, with the full gradient and white
    // text.
    DrawButton(cv, 406, wn.ToolY + 4, 66, 22, "Apply", false, kMusic, true);

    int top = wn.Top;
    // Spectrum analyser.
    int sx = 8, sy = top + 8, sw = 464, sh = 64;
    PixelBox(cv, sx, sy, sw, sh, Rgb(0x1E2230));
    for (int k = 1; k < 4; ++k)
        PixelBox(cv, sx, sy + k * sh / 4, sw, 1, Rgb(0x2A3042));
    // A fixed seed, so the spectrum is the same on every run. Each bar takes two values from it,
    // first for its level and then for its peak.
    Rng r{41};
    int bars = 58, bw = sw / bars;
    for (int k = 0; k < bars; ++k) {
        double f = double(k) / bars;
        // Two bell curves over the width: a tall, broad one at 18 percent and a lower, narrow one
        // at 62 percent.
        double level = 0.78 * std::exp(-std::pow((f - 0.18) / 0.32, 2)) +
                       0.25 * std::exp(-std::pow((f - 0.62) / 0.15, 2));
        // Noise varies each bar by a factor of 0.55 to 1.05 before the fixed 0.08 is added. The
        // limits keep bars between 2 and 55 of the 58 usable rows, so none vanishes or fills the
        // display.
        level = std::clamp(1.15 * level * (0.8 + 0.25 * NextNoise(r)) + 0.08, 0.04, 0.95);
        int hgt = int(level * (sh - 6));
        int x = sx + 3 + k * bw;
        // Bars are stacks of segments, two rows lit and one dark, built from the bottom up.
        for (int j = 0; j < hgt; j += 3) {
            double t = double(j) / (sh - 6);
            // The colour depends on height alone, so equal heights match in all bars. It goes from
            // blue to violet up to 0.55 and from there to red; both parts give violet at 0.55, so
            // there is no jump.
            Color c = t < 0.55 ? Mix(Rgb(0x6FC1E8), kMusic.Light, t / 0.55)
                               : Mix(kMusic.Light, Rgb(0xF2777A), (t - 0.55) / 0.45);
            PixelBox(cv, x, sy + sh - 3 - j - 2, bw - 2, 2, SnapColor(c));
        }
        // Peak marker.
        int pk = std::min(sh - 6, hgt + 3 + int(2 * (NextNoise(r) + 1)));
        PixelBox(cv, x, sy + sh - 3 - pk - 1, bw - 2, 1, Rgb(0xE8E9F0));
    }

    // Equalizer bands.
    int ey = sy + sh + 8, eh = wn.Bottom - ey - 8;
    PixelPanel(cv, sx, ey, sw, eh, kWhite, Rgb(0xC3C8CF));
    const char* freqs[] = {"31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
    // Gains in dB, one for each entry of freqs, within the -12 to 12 that the scale covers. Both
    // lists need ten values because the loops below count to ten.
    double gains[] = {4, 6, 5, 2, -1, -2, 0, 2, 3, 1};
    int trackTop = ey + 16, trackBot = ey + eh - 26;
    // 12 dB lies at trackTop and -12 at trackBot. With 168 and 267 the 24 dB share 99 rows, so 0
    // dB falls on 217.5.
    auto gainY = [&](double g) { return trackTop + (12 - g) / 24.0 * (trackBot - trackTop); };
    // Ten bands have nine steps between them: (464 - 56 - 24) / 9 = 42 pixels each in whole
    // numbers. The 56 on the left make room for the dB labels.
    int x0 = sx + 56, step = (sw - 56 - 24) / 9;
    // dB scale.
    for (int g : {12, 6, 0, -6, -12}) {
        int yy = int(std::round(gainY(g)));
        // std::to_string writes the minus sign itself, so only the plus is added here, and 0 stays
        // without a sign.
        std::string lab = g > 0 ? "+" : "";
        lab += std::to_string(g) + " dB";
        DrawTextRight(cv, sx + 44, yy - 3, lab, kDim);
        DottedLine(cv, sx + 50, sx + sw - 10, yy, g == 0 ? Rgb(0xA3A9B2) : Rgb(0xDDE1E6));
    }
    // Response curve through the knobs.
    std::vector<Point> curve;
    // Twelve points per step and one more for the end, 109 in all.
    for (int k = 0; k <= 9 * 12; ++k) {
        double u = k / 12.0;
        // At the last point u is 9, but the piece must still be number 8, with t = 1. Piece 9
        // would need gains[10], which does not exist.
        int i = std::min(8, int(u));
        double t = u - i;
        // Four neighbouring gains shape each piece, and at both ends the outermost one is used
        // twice. The curve passes through g1 at t = 0 and g2 at t = 1, so it meets every knob.
        // Half way between the first two bands, with 4, 4, 6 and 5, it gives 5.06.
        double g0 = gains[std::max(0, i - 1)], g1 = gains[i], g2 = gains[i + 1],
               g3 = gains[std::min(9, i + 2)];
        // Catmull-Rom between neighbouring bands.
        double g = 0.5 * ((2 * g1) + (-g0 + g2) * t + (2 * g0 - 5 * g1 + 4 * g2 - g3) * t * t +
                          (-g0 + 3 * g1 - 3 * g2 + g3) * t * t * t);
        curve.push_back({x0 + u * step, gainY(g)});
    }
    std::vector<Point> area = curve;
    // Closes the curve into an area by returning along the 0 dB line. The right end comes first
    // because the curve has just arrived there.
    area.push_back({x0 + 9.0 * step, gainY(0)});
    area.push_back({double(x0), gainY(0)});
    Fill(cv, Polygon(area), kMusic.Light, 0.22);
    // The slots go over the tinted area but under the curve, and the knobs come last of all, on
    // top of both.
    for (int k = 0; k < 10; ++k) {
        int x = x0 + k * step;
        PixelBox(cv, x - 1, trackTop, 3, trackBot - trackTop, Rgb(0xD3D7DD));
        PixelBox(cv, x, trackTop + 1, 1, trackBot - trackTop - 2, Rgb(0xB7BDC6));
    }
    Fill(cv, Stroke(curve, 2), kMusic.Base);
    for (int k = 0; k < 10; ++k) {
        int x = x0 + k * step;
        double yy = gainY(gains[k]);
        // 19 pixels wide around the middle of column x, and centred on the gain's row, so the
        // white mark on it sits where the curve passes.
        Shape knob = RoundedRect(x - 9, yy - 5, x + 10, yy + 6, 2.5);
        Shadow(cv, knob, 0, 1, 1, kShadow, 0.35);
        Fill(cv, knob, kMusic.Dark);
        Fill(cv, RoundedRect(x - 8, yy - 4, x + 9, yy + 5, 1.8),
             Linear({0, yy - 5}, kMusic.Light, {0, yy + 6}, kMusic.Base));
        Fill(cv, Rect(x - 4, yy, x + 5, yy + 1), kWhite, 0.8);
        DrawTextCentred(cv, x + 1, trackBot + 8, freqs[k], kText);
    }
    DrawTextCentred(cv, x0 + 9 * step + 1, trackBot + 18, "Hz", kDim);
    DrawStatus(cv, wn, "10 bands   Preamp -2 dB", "Processing: on");
    return cv;
}

// How hard the PNG writer looks for repeats: these pictures are large and flat.
constexpr DeflateEffort kEffort{15, 256, true};

}  // namespace

int main(int argc, char** argv) {
    // Without an argument the folder is taken relative to the current directory, hence the advice
    // to run this from the repository root.
    std::filesystem::path dir = argc > 1 ? argv[1] : "examples/pictures";
    // Passing ec selects the form that reports failure without throwing, and a folder that already
    // exists is no error. The value is not examined; the exit code rests on the results of
    // SaveFile.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Stays true only as long as every SaveFile reports success.
    bool ok = true;
    // &= evaluates its right side whatever ok already is, so one picture that cannot be saved does
    // not keep the rest from being drawn; && would skip them. Each picture has a canvas of its
    // own, so the order of these lines does not matter.
    ok &= SaveFile(dir / "site.png", Png(Emblem(DrawSiteEmblem), kEffort));
    ok &= SaveFile(dir / "MySoft1_logo.png", Png(Emblem(DrawCalcLogo), kEffort));
    ok &= SaveFile(dir / "MySoft2_logo.png", Png(Emblem(DrawPaintLogo), kEffort));
    ok &= SaveFile(dir / "MySoft3_logo.png", Png(Emblem(DrawMusicLogo), kEffort));
    ok &= SaveFile(dir / "MySoft1_screenshot1.png", Png(DrawCalcStandard(), kEffort));
    ok &= SaveFile(dir / "MySoft1_screenshot2.png", Png(DrawCalcGraph(), kEffort));
    ok &= SaveFile(dir / "MySoft2_screenshot1.png", Png(DrawPaint(), kEffort));
    ok &= SaveFile(dir / "MySoft2_img1.png", Png(DrawLayers(), kEffort));
    ok &= SaveFile(dir / "MySoft2_img2.png", Png(DrawChart(), kEffort));
    ok &= SaveFile(dir / "app3_subapp1_screenshot1.png", Png(DrawPlayer(), kEffort));
    ok &= SaveFile(dir / "app3_subapp2_screenshot1.png", Png(DrawEditor(), kEffort));
    ok &= SaveFile(dir / "app3_subapp2_screenshot2.png", Png(DrawEqualizer(), kEffort));
    // A single failed picture is enough for exit code 1, which lets a calling script notice it.
    return ok ? 0 : 1;
}
