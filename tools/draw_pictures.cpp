// draw_pictures.cpp - draws pagloom's binary picture resources.
//
// The default build makes it (tools/CMakeLists.txt); the tests do not run it.
// Run it from the repository root after a build:
//
//     build/native/tools/pagloom_draw_pictures resources
//
// With no folder it writes into resources.
//
// Writes into the given folder:
//   btn1.bmp  help button face        (112 x 128, 24-bit DIB)
//   btn2.bmp  new-project button face (111 x 128, 24-bit DIB)
//   btn3.bmp  build button face       (113 x 128, 24-bit DIB)
//   app.ico   program icon            (16, 32, 48, 64 px, 32 bpp + AND mask)
//   zip.png   download-archive picture used on generated pages (48 x 48 RGBA)
//   site_icon.png site icon of a new project's index page (36 x 36 RGBA)
//
// Everything is drawn from simple vector shapes (circles, rounded rectangles,
// polygons, thick polylines) whose coverage is measured with a regular
// supersampling grid. Only the C++ standard library is used, and the output is
// the same bytes on every run.

#include <string>
#include <vector>

#include "drawing.h"

namespace {

// ---------------------------------------------------------------------------
// Curves and paints
// ---------------------------------------------------------------------------

std::vector<Point> QuadPoints(Point a, Point c, Point b, int steps = 24) {
    std::vector<Point> v;
    for (int i = 0; i <= steps; ++i) {
        double t = double(i) / steps;
        v.push_back(Lerp(Lerp(a, c, t), Lerp(c, b, t), t));
    }
    return v;
}

Paint Radial(Point c, double r, Color c0, Color c1) {
    return [=](double x, double y) { return Mix(c0, c1, Length(Point{x, y} - c) / r); };
}

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------

const Color kFace = Rgb(0xF0F0F0);  // button face grey
const Color kShadow = Rgb(0x202830);
const Color kWhite = Rgb(0xFFFFFF);
const Color kBlueLight = Rgb(0x5B9BEA);
const Color kBlue = Rgb(0x2F6FD6);
const Color kBlueDark = Rgb(0x1A4BA6);
const Color kBlueEdge = Rgb(0x153E8C);
const Color kGoldLight = Rgb(0xFFE07A);
const Color kGold = Rgb(0xF0B429);
const Color kGoldDark = Rgb(0xB87F12);
const Color kRed = Rgb(0xD2413A);
const Color kRedDark = Rgb(0x9E2A25);
const Color kGreenLight = Rgb(0x5CC26A);
const Color kGreen = Rgb(0x2E9E44);
const Color kGreenDark = Rgb(0x1B6E2D);
const Color kSteelLight = Rgb(0xD5DBE2);
const Color kSteel = Rgb(0x98A3AF);
const Color kSteelDark = Rgb(0x5D6873);
const Color kInk = Rgb(0x33404D);

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

// Help: a white question mark on a blue rounded square.
Canvas DrawHelp() {
    Canvas cv = MakeCanvas(112, 128, kFace, 1.0);
    double x0 = 12, y0 = 20, x1 = 100, y1 = 108, rad = 18;
    Shape tile = RoundedRect(x0, y0, x1, y1, rad);
    Shadow(cv, tile, 0, 3, 3, kShadow, 0.30);
    Fill(cv, tile, kBlueEdge);
    Shape inner = RoundedRect(x0 + 1.5, y0 + 1.5, x1 - 1.5, y1 - 1.5, rad - 1.5);
    Fill(cv, inner, Linear({0, y0}, kBlueLight, {0, y1}, kBlueDark));
    // Soft gloss on the upper half.
    Shape gloss = Intersect(inner, Ellipse(56, 22, 62, 40));
    Fill(cv, gloss, Linear({0, y0}, kWhite, {0, 62}, kBlueLight), 0.28);
    // Thin light rim at the top edge.
    Fill(cv, Minus(inner, Shifted(inner, 0, 1.4)), kWhite, 0.25);

    double cx = 56, cy = 52, r = 14.5, w = 11.5;
    std::vector<Point> path = ArcPoints(cx, cy, r, 195, 415, 80);
    Point e = path.back();
    Point tan{-std::sin(Radians(415)), std::cos(Radians(415))};
    double t = (e.X - cx) / -tan.X;
    Point ctl = e + tan * t;
    auto hook = QuadPoints(e, ctl, {cx, 75}, 24);
    path.insert(path.end(), hook.begin() + 1, hook.end());
    path.push_back({cx, 78});
    Shape mark = Unite(Stroke(path, w), Circle(cx, 92.5, 7));
    Shadow(cv, mark, 0, 2, 1, Rgb(0x0C2A66), 0.45);
    Fill(cv, mark, Linear({0, 34}, kWhite, {0, 100}, Rgb(0xE4ECF8)));
    return cv;
}

// New project: a lined note sheet with a pencil and a gold seal.
Canvas DrawNewProject() {
    Canvas cv = MakeCanvas(111, 128, kFace, 1.0);
    // Sheet with a folded top-right corner.
    double sx0 = 16, sy0 = 12, sx1 = 82, sy1 = 112, fold = 16;
    Shape sheet =
        Polygon({{sx0, sy0}, {sx1 - fold, sy0}, {sx1, sy0 + fold}, {sx1, sy1}, {sx0, sy1}});
    Shadow(cv, sheet, 1.5, 3, 3, kShadow, 0.30);
    Fill(cv, sheet, Rgb(0x8E99A6));
    Shape paper = Polygon({{sx0 + 1.2, sy0 + 1.2},
                           {sx1 - fold - 0.5, sy0 + 1.2},
                           {sx1 - 1.2, sy0 + fold + 0.5},
                           {sx1 - 1.2, sy1 - 1.2},
                           {sx0 + 1.2, sy1 - 1.2}});
    Fill(cv, paper, Linear({sx0, sy0}, kWhite, {sx1, sy1}, Rgb(0xEEF1F5)));
    // Ruled lines and margin.
    std::vector<Shape> lines;
    for (double y = 34; y <= 102; y += 8.5)
        lines.push_back(Rect(sx0 + 5, y - 0.6, sx1 - 5, y + 0.6));
    Fill(cv, Intersect(paper, Unite(lines)), Rgb(0x8FB0DE));
    Fill(cv, Rect(sx0 + 11, sy0 + 1.2, sx0 + 12.3, sy1 - 1.2), Rgb(0xE58A8A));
    // Title stroke on the top line.
    Fill(cv, Stroke({{sx0 + 17, 24}, {sx1 - 26, 24}}, 3.2), Rgb(0x5A6B80));
    // The fold.
    Shape flap = Polygon({{sx1 - fold, sy0}, {sx1, sy0 + fold}, {sx1 - fold, sy0 + fold}});
    Fill(cv, flap, Rgb(0x8E99A6));
    Shape flapIn = Polygon({{sx1 - fold + 1.2, sy0 + 3},
                            {sx1 - 3, sy0 + fold - 1.2},
                            {sx1 - fold + 1.2, sy0 + fold - 1.2}});
    Fill(cv, flapIn,
         Linear({sx1 - fold, sy0 + fold}, Rgb(0xD9DFE7), {sx1 - fold / 2, sy0 + fold / 2},
                Rgb(0xF6F8FA)));

    // Gold seal with ribbon tails, lower left.
    Point sc{33, 94};
    Shape tailL = Polygon({{sc.X - 7, sc.Y + 2},
                           {sc.X - 1, sc.Y + 4},
                           {sc.X - 5, sc.Y + 26},
                           {sc.X - 9, sc.Y + 21},
                           {sc.X - 14, sc.Y + 23}});
    Shape tailR = Polygon({{sc.X + 7, sc.Y + 2},
                           {sc.X + 1, sc.Y + 4},
                           {sc.X + 5, sc.Y + 26},
                           {sc.X + 9, sc.Y + 21},
                           {sc.X + 14, sc.Y + 23}});
    Shape tails = Unite(tailL, tailR);
    Shadow(cv, tails, 0.5, 1.5, 1, kShadow, 0.30);
    Fill(cv, tails, Linear({0, sc.Y}, kRed, {0, sc.Y + 26}, kRedDark));
    std::vector<Point> star;
    int spikes = 20;
    for (int i = 0; i < 2 * spikes; ++i) {
        double a = kPi * i / spikes;
        double rr = (i % 2 == 0) ? 15.5 : 13.5;
        star.push_back({sc.X + rr * std::cos(a), sc.Y + rr * std::sin(a)});
    }
    Shape seal = Polygon(star);
    Shadow(cv, seal, 0.5, 2, 2, kShadow, 0.35);
    Fill(cv, seal, kGoldDark);
    std::vector<Point> star2;
    for (Point p : star)
        star2.push_back(sc + (p - sc) * 0.91);
    Fill(cv, Polygon(star2),
         Linear({sc.X - 12, sc.Y - 12}, kGoldLight, {sc.X + 12, sc.Y + 12}, kGold));
    Fill(cv, Minus(Circle(sc.X, sc.Y, 9.6), Circle(sc.X, sc.Y, 8.4)), kGoldDark, 0.8);
    Fill(cv, Circle(sc.X, sc.Y, 8.4),
         Linear({sc.X + 8, sc.Y + 8}, kGoldLight, {sc.X - 8, sc.Y - 8}, kGold));
    // Small star in the middle of the seal.
    std::vector<Point> s5;
    for (int i = 0; i < 10; ++i) {
        double a = Radians(-90 + 36 * i);
        double rr = (i % 2 == 0) ? 6.0 : 2.6;
        s5.push_back({sc.X + rr * std::cos(a), sc.Y + 0.5 + rr * std::sin(a)});
    }
    Fill(cv, Polygon(s5), kGoldDark, 0.85);

    // Pencil, drawn along the x axis and then rotated into place.
    // Local frame: tip at (0,0), body towards +x.
    double length = 76, hw = 5.5;  // hw: half the width
    double ang = -52;              // rotation (degrees), tip lower left
    Point tip{52, 98};
    auto place = [&](Shape s) { return Shifted(Rotated(s, 0, 0, ang), tip.X, tip.Y); };
    double cone = 15, lead = 5;
    Shape body = Rect(cone, -hw, length - 12, hw);
    Shape wood = Polygon({{0, 0}, {cone, -hw}, {cone, hw}});
    Shape graphite = Polygon({{0, 0}, {lead, -hw * lead / cone}, {lead, hw * lead / cone}});
    Shape ferrule = Rect(length - 12, -hw - 0.3, length - 5, hw + 0.3);
    Shape eraser = RoundedRect(length - 6, -hw, length, hw, 2.5);
    Shape whole = Unite({body, wood, ferrule, eraser});
    Shadow(cv, place(whole), 2, 3, 2, kShadow, 0.30);
    Fill(cv, place(eraser), Linear({0, -hw}, Rgb(0xF4A7B4), {0, hw}, Rgb(0xD4707F)));
    Fill(cv, place(ferrule), [&](double x, double y) {
        // Shade across the pencil's width: convert to local coordinates.
        double dx = x - tip.X, dy = y - tip.Y;
        double c = std::cos(Radians(-ang)), s = std::sin(Radians(-ang));
        double ly = -s * dx + c * dy;
        double lx = c * dx + s * dy;
        Color base = Mix(kSteelLight, kSteelDark, (ly + hw) / (2 * hw));
        double ring = std::fmod(lx - (length - 12), 2.4);
        return ring < 0.8 ? Mix(base, kSteelDark, 0.35) : base;
    });
    Fill(cv, place(body), [&](double x, double y) {
        double dx = x - tip.X, dy = y - tip.Y;
        double c = std::cos(Radians(-ang)), s = std::sin(Radians(-ang));
        double ly = -s * dx + c * dy;
        double u = (ly + hw) / (2 * hw);  // 0 top side, 1 bottom side
        // Three facets.
        if (u < 0.33) return Mix(Rgb(0xFFD45C), Rgb(0xFBC531), u / 0.33);
        if (u < 0.67) return Mix(Rgb(0xF5B21F), Rgb(0xEFA716), (u - 0.33) / 0.34);
        return Mix(Rgb(0xDB8E0E), Rgb(0xC77C08), (u - 0.67) / 0.33);
    });
    Fill(cv,
         place(Unite(Rect(cone, -hw * 0.34 - 0.35, length - 12, -hw * 0.34 + 0.35),
                     Rect(cone, hw * 0.34 - 0.35, length - 12, hw * 0.34 + 0.35))),
         Rgb(0xB8760A), 0.45);
    Fill(cv, place(wood), [&](double x, double y) {
        double dx = x - tip.X, dy = y - tip.Y;
        double c = std::cos(Radians(-ang)), s = std::sin(Radians(-ang));
        double ly = -s * dx + c * dy;
        return Mix(Rgb(0xF7DDB5), Rgb(0xCFA46C), (ly + hw) / (2 * hw));
    });
    // Scalloped edge where the paint meets the wood.
    std::vector<Shape> scallops;
    for (int k = -1; k <= 1; ++k)
        scallops.push_back(Circle(cone, k * hw * 0.67, hw * 0.36));
    Fill(cv, place(Intersect(Unite(scallops), Rect(cone - 3, -hw, cone, hw))), Rgb(0xF0AE1E));
    Fill(cv, place(graphite), Rgb(0x3A3F46));
    return cv;
}

// Build: a globe with two gear wheels and a curved blue arrow.
Canvas DrawBuild() {
    Canvas cv = MakeCanvas(113, 128, kFace, 1.0);
    Point g{48, 56};
    double radius = 31;
    Shape globe = Circle(g.X, g.Y, radius);
    Shadow(cv, globe, 1, 3, 3, kShadow, 0.30);
    Fill(cv, globe, Rgb(0x17599E));
    Shape sea = Circle(g.X, g.Y, radius - 1.3);
    Fill(cv, sea, Radial({g.X - 10, g.Y - 12}, radius * 1.6, Rgb(0x7CC6F5), Rgb(0x1E6FBF)));
    // Land masses, clipped to the globe.
    Shape landA = Unite({Rotated(Ellipse(g.X - 12, g.Y - 14, 11, 7), g.X - 12, g.Y - 14, 25),
                         Rotated(Ellipse(g.X - 9, g.Y - 2, 5, 10), g.X - 9, g.Y - 2, -20),
                         Rotated(Ellipse(g.X - 2, g.Y + 14, 5.5, 11), g.X - 2, g.Y + 14, -15),
                         Ellipse(g.X - 19, g.Y - 19, 6, 4)});
    Shape landB = Unite({Rotated(Ellipse(g.X + 17, g.Y - 11, 10, 6), g.X + 17, g.Y - 11, -15),
                         Rotated(Ellipse(g.X + 17, g.Y + 6, 6, 9), g.X + 17, g.Y + 6, 20),
                         Ellipse(g.X + 24, g.Y + 22, 5, 3.5)});
    Shape land = Intersect(sea, Unite(landA, landB));
    Fill(cv, land, Radial({g.X - 10, g.Y - 12}, radius * 1.6, Rgb(0x8EDB6E), Rgb(0x2F8A36)));
    // Latitude and longitude lines.
    std::vector<Shape> grid;
    for (double f : {0.42, 0.80}) {
        double rx = radius * f;
        grid.push_back(
            Minus(Ellipse(g.X, g.Y, rx + 0.55, radius), Ellipse(g.X, g.Y, rx - 0.55, radius + 1)));
    }
    grid.push_back(Rect(g.X - 0.55, g.Y - radius, g.X + 0.55, g.Y + radius));
    for (double off : {-0.5, 0.0, 0.5})
        grid.push_back(Rect(g.X - radius, g.Y + off * radius * 1.25 - 0.55, g.X + radius,
                            g.Y + off * radius * 1.25 + 0.55));
    Fill(cv, Intersect(sea, Unite(grid)), kWhite, 0.35);
    // Highlight.
    Fill(cv, Intersect(sea, Ellipse(g.X - 9, g.Y - 15, 17, 11)),
         Radial({g.X - 9, g.Y - 15}, 17, kWhite, Rgb(0x9FD4F8)), 0.35);

    // Gears, lower right.
    Point big{80, 96}, small{99.5, 73.5};
    Shape gBig = Gear(big.X, big.Y, 15.5, 20.5, 11, 8, 0, 0.17, 0.30);
    Shape gSmall = Gear(small.X, small.Y, 8.8, 12.6, 7, 12, 0, 0.17, 0.30);
    Shape gears = Unite(gBig, gSmall);
    Shadow(cv, gears, 1, 3, 2, kShadow, 0.35);
    Fill(cv, gBig, kSteelDark);
    Fill(cv, gSmall, kSteelDark);
    Shape gBigIn = Gear(big.X, big.Y, 14.3, 19.3, 11, 8, 0, 0.17, 0.30);
    Shape gSmallIn = Gear(small.X, small.Y, 7.7, 11.4, 7, 12, 0, 0.17, 0.30);
    Fill(cv, gBigIn,
         Linear({big.X - 18, big.Y - 18}, kSteelLight, {big.X + 18, big.Y + 18}, kSteel));
    Fill(cv, gSmallIn,
         Linear({small.X - 11, small.Y - 11}, kSteelLight, {small.X + 11, small.Y + 11}, kSteel));
    // Hubs.
    Fill(cv, Minus(Circle(big.X, big.Y, 10), Circle(big.X, big.Y, 8.8)), kSteelDark, 0.5);
    Fill(cv, Circle(big.X, big.Y, 5.2), kSteelDark);
    Fill(cv, Circle(big.X, big.Y, 4.0), Rgb(0xE9EDF1));
    Fill(cv, Circle(small.X, small.Y, 3.4), kSteelDark);
    Fill(cv, Circle(small.X, small.Y, 2.3), Rgb(0xE9EDF1));

    // Curved arrow sweeping over the globe towards the gears.
    Point ac{50, 62};
    double ar = 45, aw = 7.5;
    double a0 = 203, a1 = 318;
    auto arc = ArcPoints(ac.X, ac.Y, ar, a0, a1, 96);
    Point e = arc.back();
    Point dir{-std::sin(Radians(a1)), std::cos(Radians(a1))};
    dir = Normalized(dir);
    Point nrm = Perpendicular(dir);
    double headW = 10.5, headL = 14;
    Shape head = Polygon({e + nrm * headW, e + dir * headL, e - nrm * headW});
    // Tail tapers slightly: build body from two arcs.
    std::vector<Point> bodyPoly;
    int n = 96;
    for (int i = 0; i <= n; ++i) {
        double t = double(i) / n;
        double a = Radians(a0 + (a1 - a0) * t);
        double hwid = aw / 2 * (0.55 + 0.45 * std::min(1.0, t * 2.2));
        bodyPoly.push_back({ac.X + (ar + hwid) * std::cos(a), ac.Y + (ar + hwid) * std::sin(a)});
    }
    for (int i = n; i >= 0; --i) {
        double t = double(i) / n;
        double a = Radians(a0 + (a1 - a0) * t);
        double hwid = aw / 2 * (0.55 + 0.45 * std::min(1.0, t * 2.2));
        bodyPoly.push_back({ac.X + (ar - hwid) * std::cos(a), ac.Y + (ar - hwid) * std::sin(a)});
    }
    Shape arrowBody = Unite(Polygon(bodyPoly), Circle(arc.front().X, arc.front().Y, aw / 2 * 0.55));
    Shape arrow = Unite(arrowBody, head);
    // White halo so the arrow reads against the globe.
    Shape halo{[arrow](double x, double y) {
                   for (int k = 0; k < 12; ++k) {
                       double a = 2 * kPi * k / 12;
                       if (Inside(arrow, x + 1.6 * std::cos(a), y + 1.6 * std::sin(a))) return true;
                   }
                   return Inside(arrow, x, y);
               },
               Grown(arrow.Bounds, 1.6)};
    Shadow(cv, arrow, 1, 2.5, 2, kShadow, 0.35);
    Fill(cv, halo, kWhite, 0.9);
    Fill(cv, arrow, kBlueEdge);
    Shape arrowIn{[arrow](double x, double y) {
                      for (int k = 0; k < 8; ++k) {
                          double a = 2 * kPi * k / 8;
                          if (!Inside(arrow, x + 1.1 * std::cos(a), y + 1.1 * std::sin(a)))
                              return false;
                      }
                      return true;
                  },
                  arrow.Bounds};
    Fill(cv, arrowIn, Linear({0, 12}, kBlueLight, {0, 60}, kBlue));
    return cv;
}

// Program icon: a green outline of a house, on a transparent background.
// The geometry is laid out on a 64-unit grid; horizontal and vertical strokes
// are snapped so that their edges fall on pixel boundaries at every size.
Canvas DrawIcon(int size) {
    Canvas cv = MakeCanvas(size, size, {0, 0, 0}, 0.0);
    double s = size / 64.0;
    int w = size <= 16 ? 2 : size <= 32 ? 3 : size <= 48 ? 4 : 5;  // stroke width, pixels
    auto snap = [&](double v, int width) { return std::round(v * s - width / 2.0) + width / 2.0; };
    auto scaled = [&](double x, double y) { return Point{x * s, y * s}; };
    double left = snap(13.5, w), right = snap(50.5, w), base = snap(56, w);
    std::vector<Shape> parts;
    // Roof: two slopes meeting at the ridge, overhanging the walls.
    double roofW = size <= 16 ? 1.9 : w;
    parts.push_back(Stroke({scaled(4.5, 31.5), scaled(32, 7), scaled(59.5, 31.5)}, roofW));
    // Walls and floor.
    double wallTop = 24 * s;
    parts.push_back(Stroke({{left, wallTop}, {left, base}, {right, base}, {right, wallTop}}, w));
    // Square bottom corners.
    parts.push_back(Rect(left - w / 2.0, base - w / 2.0, right + w / 2.0, base + w / 2.0));
    if (size <= 16) {
        // A solid door reads better than an outline at this size.
        parts.push_back(Rect(7, 10, 9, base));
    } else {
        int dw = std::max(2, w - 1);
        double dl = snap(26.5, dw), dr = snap(37.5, dw), dt = snap(40.5, dw);
        parts.push_back(Stroke({{dl, base}, {dl, dt}, {dr, dt}, {dr, base}}, dw));
        double cl = snap(43.5, dw), cr = snap(49.5, dw), ct = snap(10.5, dw);
        parts.push_back(Stroke({{cl, 17 * s}, {cl, ct}, {cr, ct}, {cr, 22.5 * s}}, dw));
    }
    Shape house = Unite(parts);
    Fill(cv, house, Linear({0, 0}, kGreenLight, {0, double(size)}, kGreen));
    return cv;
}

// Download archive: a zipped folder with a down arrow.
Canvas DrawZip() {
    const int kSize = 48;
    Canvas cv = MakeCanvas(kSize, kSize, {0, 0, 0}, 0.0);
    // Folder back with tab.
    Shape back = Unite(RoundedRect(3, 9, 45, 42, 2.5), RoundedRect(3, 6, 19, 14, 2));
    Fill(cv, back, Rgb(0xB9831A));
    Fill(cv, Unite(RoundedRect(4, 10, 44, 41, 1.8), RoundedRect(4, 7, 18, 13, 1.4)),
         Linear({0, 6}, Rgb(0xE9B64A), {0, 40}, Rgb(0xD49C2A)));
    // Front flap.
    Shape front = RoundedRect(2, 15, 46, 43, 2.5);
    Fill(cv, front, Rgb(0xB9831A));
    Fill(cv, RoundedRect(3, 16, 45, 42, 1.8),
         Linear({0, 15}, Rgb(0xFFD978), {0, 43}, Rgb(0xF2B83C)));
    Fill(cv, Rect(3, 16, 45, 17.2), kWhite, 0.45);
    // Zipper down the middle.
    double zx = 20;
    Fill(cv, Rect(zx - 2.5, 15.5, zx + 2.5, 42.5), Rgb(0x6B5530));
    for (int k = 0; k < 13; ++k) {
        double y = 16 + k * 2.0;
        double xa = (k % 2 == 0) ? zx - 2.6 : zx;
        Fill(cv, Rect(xa, y + 0.2, xa + 2.6, y + 1.4), Rgb(0xC9CED4));
    }
    // Pull tab.
    Fill(cv, RoundedRect(zx - 3.2, 17, zx + 3.2, 27, 1.6), Rgb(0x4F5963));
    Fill(cv, RoundedRect(zx - 2.2, 18, zx + 2.2, 26, 1.0),
         Linear({zx - 3, 0}, Rgb(0xE7EBEF), {zx + 3, 0}, Rgb(0x9AA4AE)));
    Fill(cv, RoundedRect(zx - 0.8, 21, zx + 0.8, 24.5, 0.8), Rgb(0x4F5963));
    // Green badge with a white down arrow, lower right.
    Point b{34.5, 33.5};
    double br = 11.5;
    Shadow(cv, Circle(b.X, b.Y, br), 0, 1, 1, kShadow, 0.35);
    Fill(cv, Circle(b.X, b.Y, br), kGreenDark);
    Fill(cv, Circle(b.X, b.Y, br - 1), Radial({b.X - 3, b.Y - 4}, br * 1.4, kGreenLight, kGreen));
    Shape arrow = Polygon({{b.X - 2.4, b.Y - 7},
                           {b.X + 2.4, b.Y - 7},
                           {b.X + 2.4, b.Y},
                           {b.X + 6, b.Y},
                           {b.X, b.Y + 6.8},
                           {b.X - 6, b.Y},
                           {b.X - 2.4, b.Y}});
    Fill(cv, arrow, kWhite);
    return cv;
}

// Site icon of a new project's index page: a globe of meridians and parallels.
Canvas DrawSiteIcon() {
    const int kSize = 36;
    Canvas cv = MakeCanvas(kSize, kSize, {0, 0, 0}, 0.0);
    const Point c{18, 18};
    const double r = 15.5;
    Shadow(cv, Circle(c.X, c.Y, r), 0, 1, 1, kShadow, 0.35);
    Fill(cv, Circle(c.X, c.Y, r), kBlueEdge);
    Fill(cv, Circle(c.X, c.Y, r - 1), Radial({c.X - 5, c.Y - 6}, r * 1.6, kBlueLight, kBlueDark));
    const double w = 1.3;
    Shape grid = Unite({
        Minus(Ellipse(c.X, c.Y, 6.5, r - 1.5), Ellipse(c.X, c.Y, 6.5 - w, r - 1.5 - w)),
        Minus(Ellipse(c.X, c.Y, 12, r - 1.5), Ellipse(c.X, c.Y, 12 - w, r - 1.5 - w)),
        Rect(c.X - w / 2, c.Y - r + 1.5, c.X + w / 2, c.Y + r - 1.5),
        Rect(c.X - r + 1.5, c.Y - w / 2, c.X + r - 1.5, c.Y + w / 2),
        Intersect(Rect(0, c.Y - 8 - w / 2, kSize, c.Y - 8 + w / 2), Circle(c.X, c.Y, r - 2)),
        Intersect(Rect(0, c.Y + 8 - w / 2, kSize, c.Y + 8 + w / 2), Circle(c.X, c.Y, r - 2)),
    });
    Fill(cv, grid, kWhite, 0.85);
    // A highlight on the upper left, as on a glass ball.
    Fill(cv, Intersect(Ellipse(c.X - 5, c.Y - 8, 7, 4), Circle(c.X, c.Y, r - 1)), kWhite, 0.25);
    return cv;
}

// ---------------------------------------------------------------------------
// File writers
// ---------------------------------------------------------------------------

void Put16(Bytes& v, uint32_t x) {
    v.push_back(x & 255);
    v.push_back((x >> 8) & 255);
}
void Put32(Bytes& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
void PutInfoHeader(Bytes& v, int w, int h, int bpp, uint32_t imageSize) {
    Put32(v, 40);
    Put32(v, uint32_t(w));
    Put32(v, uint32_t(h));
    Put16(v, 1);
    Put16(v, uint32_t(bpp));
    Put32(v, 0);  // BI_RGB
    Put32(v, imageSize);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, 0);
    Put32(v, 0);
}

Bytes Bmp24(const Canvas& cv) {
    uint32_t stride = (uint32_t(cv.Width) * 3 + 3) & ~3u;
    uint32_t imageSize = stride * uint32_t(cv.Height);
    Bytes v;
    v.push_back('B');
    v.push_back('M');
    Put32(v, 14 + 40 + imageSize);
    Put32(v, 0);
    Put32(v, 14 + 40);
    PutInfoHeader(v, cv.Width, cv.Height, 24, imageSize);
    for (int j = cv.Height - 1; j >= 0; --j) {
        size_t start = v.size();
        for (int i = 0; i < cv.Width; ++i) {
            auto p = PixelAt(cv, size_t(j) * cv.Width + i);
            v.push_back(p[2]);
            v.push_back(p[1]);
            v.push_back(p[0]);
        }
        while (v.size() - start < stride)
            v.push_back(0);
    }
    return v;
}

Bytes IconImage(const Canvas& cv) {
    int n = cv.Width;
    uint32_t xorSize = uint32_t(n) * n * 4;
    uint32_t maskStride = ((uint32_t(n) + 31) / 32) * 4;
    Bytes v;
    PutInfoHeader(v, n, 2 * n, 32, xorSize);
    for (int j = n - 1; j >= 0; --j)
        for (int i = 0; i < n; ++i) {
            auto p = PixelAt(cv, size_t(j) * n + i);
            v.push_back(p[2]);
            v.push_back(p[1]);
            v.push_back(p[0]);
            v.push_back(p[3]);
        }
    for (int j = n - 1; j >= 0; --j) {
        Bytes row(maskStride, 0);
        for (int i = 0; i < n; ++i)
            if (PixelAt(cv, size_t(j) * n + i)[3] == 0) row[i / 8] |= uint8_t(0x80 >> (i % 8));
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

Bytes Ico(const std::vector<Canvas>& images) {
    std::vector<Bytes> data;
    for (auto& c : images)
        data.push_back(IconImage(c));
    Bytes v;
    Put16(v, 0);
    Put16(v, 1);
    Put16(v, uint32_t(images.size()));
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t k = 0; k < images.size(); ++k) {
        v.push_back(uint8_t(images[k].Width & 255));
        v.push_back(uint8_t(images[k].Height & 255));
        v.push_back(0);  // colour count
        v.push_back(0);  // reserved
        Put16(v, 1);     // planes
        Put16(v, 32);    // bits per pixel
        Put32(v, uint32_t(data[k].size()));
        Put32(v, offset);
        offset += uint32_t(data[k].size());
    }
    for (auto& d : data)
        v.insert(v.end(), d.begin(), d.end());
    return v;
}

// How hard the PNG writer looks for repeats.
constexpr DeflateEffort kEffort{14, 128, false};

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dir = argc > 1 ? argv[1] : "resources";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    ok &= SaveFile(dir / "btn1.bmp", Bmp24(DrawHelp()));
    ok &= SaveFile(dir / "btn2.bmp", Bmp24(DrawNewProject()));
    ok &= SaveFile(dir / "btn3.bmp", Bmp24(DrawBuild()));
    ok &= SaveFile(dir / "app.ico", Ico({DrawIcon(16), DrawIcon(32), DrawIcon(48), DrawIcon(64)}));
    ok &= SaveFile(dir / "zip.png", Png(DrawZip(), kEffort));
    ok &= SaveFile(dir / "site_icon.png", Png(DrawSiteIcon(), kEffort));
    return ok ? 0 : 1;
}
