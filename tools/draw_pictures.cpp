// draw_pictures.cpp - draws pagloom's binary picture resources.
//
// Build and run from the repository root:
//
//     g++ -std=c++20 -O2 tools/draw_pictures.cpp -o /tmp/draw && /tmp/draw resources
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

std::vector<P> quadPts(P a, P c, P b, int steps = 24) {
    std::vector<P> v;
    for (int i = 0; i <= steps; ++i) {
        double t = double(i) / steps;
        v.push_back(lerp(lerp(a, c, t), lerp(c, b, t), t));
    }
    return v;
}

Paint radial(P c, double r, C c0, C c1) {
    return [=](double x, double y) { return mix(c0, c1, len(P{x, y} - c) / r); };
}

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------

const C kFace = rgb(0xF0F0F0);  // button face grey
const C kShadow = rgb(0x202830);
const C kWhite = rgb(0xFFFFFF);
const C kBlueLight = rgb(0x5B9BEA);
const C kBlue = rgb(0x2F6FD6);
const C kBlueDark = rgb(0x1A4BA6);
const C kBlueEdge = rgb(0x153E8C);
const C kGoldLight = rgb(0xFFE07A);
const C kGold = rgb(0xF0B429);
const C kGoldDark = rgb(0xB87F12);
const C kRed = rgb(0xD2413A);
const C kRedDark = rgb(0x9E2A25);
const C kGreenLight = rgb(0x5CC26A);
const C kGreen = rgb(0x2E9E44);
const C kGreenDark = rgb(0x1B6E2D);
const C kSteelLight = rgb(0xD5DBE2);
const C kSteel = rgb(0x98A3AF);
const C kSteelDark = rgb(0x5D6873);
const C kInk = rgb(0x33404D);

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

// Help: a white question mark on a blue rounded square.
Canvas drawHelp() {
    Canvas cv = canvas(112, 128, kFace, 1.0);
    double x0 = 12, y0 = 20, x1 = 100, y1 = 108, rad = 18;
    Shape tile = rrect(x0, y0, x1, y1, rad);
    shadow(cv, tile, 0, 3, 3, kShadow, 0.30);
    fill(cv, tile, kBlueEdge);
    Shape inner = rrect(x0 + 1.5, y0 + 1.5, x1 - 1.5, y1 - 1.5, rad - 1.5);
    fill(cv, inner, linear({0, y0}, kBlueLight, {0, y1}, kBlueDark));
    // Soft gloss on the upper half.
    Shape gloss = intersect(inner, ellipse(56, 22, 62, 40));
    fill(cv, gloss, linear({0, y0}, kWhite, {0, 62}, kBlueLight), 0.28);
    // Thin light rim at the top edge.
    fill(cv, minus(inner, shifted(inner, 0, 1.4)), kWhite, 0.25);

    double cx = 56, cy = 52, r = 14.5, w = 11.5;
    std::vector<P> path = arcPts(cx, cy, r, 195, 415, 80);
    P e = path.back();
    P tan{-std::sin(deg(415)), std::cos(deg(415))};
    double t = (e.x - cx) / -tan.x;
    P ctl = e + tan * t;
    auto hook = quadPts(e, ctl, {cx, 75}, 24);
    path.insert(path.end(), hook.begin() + 1, hook.end());
    path.push_back({cx, 78});
    Shape mark = unite(stroke(path, w), circle(cx, 92.5, 7));
    shadow(cv, mark, 0, 2, 1, rgb(0x0C2A66), 0.45);
    fill(cv, mark, linear({0, 34}, kWhite, {0, 100}, rgb(0xE4ECF8)));
    return cv;
}

// New project: a lined note sheet with a pencil and a gold seal.
Canvas drawNewProject() {
    Canvas cv = canvas(111, 128, kFace, 1.0);
    // Sheet with a folded top-right corner.
    double sx0 = 16, sy0 = 12, sx1 = 82, sy1 = 112, fold = 16;
    Shape sheet = polygon({{sx0, sy0}, {sx1 - fold, sy0}, {sx1, sy0 + fold}, {sx1, sy1}, {sx0, sy1}});
    shadow(cv, sheet, 1.5, 3, 3, kShadow, 0.30);
    fill(cv, sheet, rgb(0x8E99A6));
    Shape paper = polygon({{sx0 + 1.2, sy0 + 1.2},
                           {sx1 - fold - 0.5, sy0 + 1.2},
                           {sx1 - 1.2, sy0 + fold + 0.5},
                           {sx1 - 1.2, sy1 - 1.2},
                           {sx0 + 1.2, sy1 - 1.2}});
    fill(cv, paper, linear({sx0, sy0}, kWhite, {sx1, sy1}, rgb(0xEEF1F5)));
    // Ruled lines and margin.
    std::vector<Shape> lines;
    for (double y = 34; y <= 102; y += 8.5) lines.push_back(rect(sx0 + 5, y - 0.6, sx1 - 5, y + 0.6));
    fill(cv, intersect(paper, unite(lines)), rgb(0x8FB0DE));
    fill(cv, rect(sx0 + 11, sy0 + 1.2, sx0 + 12.3, sy1 - 1.2), rgb(0xE58A8A));
    // Title stroke on the top line.
    fill(cv, stroke({{sx0 + 17, 24}, {sx1 - 26, 24}}, 3.2), rgb(0x5A6B80));
    // The fold.
    Shape flap = polygon({{sx1 - fold, sy0}, {sx1, sy0 + fold}, {sx1 - fold, sy0 + fold}});
    fill(cv, flap, rgb(0x8E99A6));
    Shape flapIn = polygon({{sx1 - fold + 1.2, sy0 + 3}, {sx1 - 3, sy0 + fold - 1.2}, {sx1 - fold + 1.2, sy0 + fold - 1.2}});
    fill(cv, flapIn, linear({sx1 - fold, sy0 + fold}, rgb(0xD9DFE7), {sx1 - fold / 2, sy0 + fold / 2}, rgb(0xF6F8FA)));

    // Gold seal with ribbon tails, lower left.
    P sc{33, 94};
    Shape tailL = polygon({{sc.x - 7, sc.y + 2}, {sc.x - 1, sc.y + 4}, {sc.x - 5, sc.y + 26}, {sc.x - 9, sc.y + 21}, {sc.x - 14, sc.y + 23}});
    Shape tailR = polygon({{sc.x + 7, sc.y + 2}, {sc.x + 1, sc.y + 4}, {sc.x + 5, sc.y + 26}, {sc.x + 9, sc.y + 21}, {sc.x + 14, sc.y + 23}});
    Shape tails = unite(tailL, tailR);
    shadow(cv, tails, 0.5, 1.5, 1, kShadow, 0.30);
    fill(cv, tails, linear({0, sc.y}, kRed, {0, sc.y + 26}, kRedDark));
    std::vector<P> star;
    int spikes = 20;
    for (int i = 0; i < 2 * spikes; ++i) {
        double a = kPi * i / spikes;
        double rr = (i % 2 == 0) ? 15.5 : 13.5;
        star.push_back({sc.x + rr * std::cos(a), sc.y + rr * std::sin(a)});
    }
    Shape seal = polygon(star);
    shadow(cv, seal, 0.5, 2, 2, kShadow, 0.35);
    fill(cv, seal, kGoldDark);
    std::vector<P> star2;
    for (P p : star) star2.push_back(sc + (p - sc) * 0.91);
    fill(cv, polygon(star2), linear({sc.x - 12, sc.y - 12}, kGoldLight, {sc.x + 12, sc.y + 12}, kGold));
    fill(cv, minus(circle(sc.x, sc.y, 9.6), circle(sc.x, sc.y, 8.4)), kGoldDark, 0.8);
    fill(cv, circle(sc.x, sc.y, 8.4), linear({sc.x + 8, sc.y + 8}, kGoldLight, {sc.x - 8, sc.y - 8}, kGold));
    // Small star in the middle of the seal.
    std::vector<P> s5;
    for (int i = 0; i < 10; ++i) {
        double a = deg(-90 + 36 * i);
        double rr = (i % 2 == 0) ? 6.0 : 2.6;
        s5.push_back({sc.x + rr * std::cos(a), sc.y + 0.5 + rr * std::sin(a)});
    }
    fill(cv, polygon(s5), kGoldDark, 0.85);

    // Pencil, drawn along the x axis and then rotated into place.
    // Local frame: tip at (0,0), body towards +x.
    double L = 76, hw = 5.5;  // length and half width
    double ang = -52;         // rotation (degrees), tip lower left
    P tip{52, 98};
    auto place = [&](Shape s) { return shifted(rotated(s, 0, 0, ang), tip.x, tip.y); };
    double cone = 15, lead = 5;
    Shape body = rect(cone, -hw, L - 12, hw);
    Shape wood = polygon({{0, 0}, {cone, -hw}, {cone, hw}});
    Shape graphite = polygon({{0, 0}, {lead, -hw * lead / cone}, {lead, hw * lead / cone}});
    Shape ferrule = rect(L - 12, -hw - 0.3, L - 5, hw + 0.3);
    Shape eraser = rrect(L - 6, -hw, L, hw, 2.5);
    Shape whole = unite({body, wood, ferrule, eraser});
    shadow(cv, place(whole), 2, 3, 2, kShadow, 0.30);
    fill(cv, place(eraser), linear({0, -hw}, rgb(0xF4A7B4), {0, hw}, rgb(0xD4707F)));
    fill(cv, place(ferrule), [&](double x, double y) {
        // Shade across the pencil's width: convert to local coordinates.
        double dx = x - tip.x, dy = y - tip.y;
        double c = std::cos(deg(-ang)), s = std::sin(deg(-ang));
        double ly = -s * dx + c * dy;
        double lx = c * dx + s * dy;
        C base = mix(kSteelLight, kSteelDark, (ly + hw) / (2 * hw));
        double ring = std::fmod(lx - (L - 12), 2.4);
        return ring < 0.8 ? mix(base, kSteelDark, 0.35) : base;
    });
    fill(cv, place(body), [&](double x, double y) {
        double dx = x - tip.x, dy = y - tip.y;
        double c = std::cos(deg(-ang)), s = std::sin(deg(-ang));
        double ly = -s * dx + c * dy;
        double u = (ly + hw) / (2 * hw);  // 0 top side, 1 bottom side
        // Three facets.
        if (u < 0.33) return mix(rgb(0xFFD45C), rgb(0xFBC531), u / 0.33);
        if (u < 0.67) return mix(rgb(0xF5B21F), rgb(0xEFA716), (u - 0.33) / 0.34);
        return mix(rgb(0xDB8E0E), rgb(0xC77C08), (u - 0.67) / 0.33);
    });
    fill(cv, place(unite(rect(cone, -hw * 0.34 - 0.35, L - 12, -hw * 0.34 + 0.35),
                         rect(cone, hw * 0.34 - 0.35, L - 12, hw * 0.34 + 0.35))),
         rgb(0xB8760A), 0.45);
    fill(cv, place(wood), [&](double x, double y) {
        double dx = x - tip.x, dy = y - tip.y;
        double c = std::cos(deg(-ang)), s = std::sin(deg(-ang));
        double ly = -s * dx + c * dy;
        return mix(rgb(0xF7DDB5), rgb(0xCFA46C), (ly + hw) / (2 * hw));
    });
    // Scalloped edge where the paint meets the wood.
    std::vector<Shape> scallops;
    for (int k = -1; k <= 1; ++k) scallops.push_back(circle(cone, k * hw * 0.67, hw * 0.36));
    fill(cv, place(intersect(unite(scallops), rect(cone - 3, -hw, cone, hw))), rgb(0xF0AE1E));
    fill(cv, place(graphite), rgb(0x3A3F46));
    return cv;
}

// Build: a globe with two gear wheels and a curved blue arrow.
Canvas drawBuild() {
    Canvas cv = canvas(113, 128, kFace, 1.0);
    P g{48, 56};
    double R = 31;
    Shape globe = circle(g.x, g.y, R);
    shadow(cv, globe, 1, 3, 3, kShadow, 0.30);
    fill(cv, globe, rgb(0x17599E));
    Shape sea = circle(g.x, g.y, R - 1.3);
    fill(cv, sea, radial({g.x - 10, g.y - 12}, R * 1.6, rgb(0x7CC6F5), rgb(0x1E6FBF)));
    // Land masses, clipped to the globe.
    Shape landA = unite({rotated(ellipse(g.x - 12, g.y - 14, 11, 7), g.x - 12, g.y - 14, 25),
                         rotated(ellipse(g.x - 9, g.y - 2, 5, 10), g.x - 9, g.y - 2, -20),
                         rotated(ellipse(g.x - 2, g.y + 14, 5.5, 11), g.x - 2, g.y + 14, -15),
                         ellipse(g.x - 19, g.y - 19, 6, 4)});
    Shape landB = unite({rotated(ellipse(g.x + 17, g.y - 11, 10, 6), g.x + 17, g.y - 11, -15),
                         rotated(ellipse(g.x + 17, g.y + 6, 6, 9), g.x + 17, g.y + 6, 20),
                         ellipse(g.x + 24, g.y + 22, 5, 3.5)});
    Shape land = intersect(sea, unite(landA, landB));
    fill(cv, land, radial({g.x - 10, g.y - 12}, R * 1.6, rgb(0x8EDB6E), rgb(0x2F8A36)));
    // Latitude and longitude lines.
    std::vector<Shape> grid;
    for (double f : {0.42, 0.80}) {
        double rx = R * f;
        grid.push_back(minus(ellipse(g.x, g.y, rx + 0.55, R), ellipse(g.x, g.y, rx - 0.55, R + 1)));
    }
    grid.push_back(rect(g.x - 0.55, g.y - R, g.x + 0.55, g.y + R));
    for (double off : {-0.5, 0.0, 0.5}) grid.push_back(rect(g.x - R, g.y + off * R * 1.25 - 0.55, g.x + R, g.y + off * R * 1.25 + 0.55));
    fill(cv, intersect(sea, unite(grid)), kWhite, 0.35);
    // Highlight.
    fill(cv, intersect(sea, ellipse(g.x - 9, g.y - 15, 17, 11)),
         radial({g.x - 9, g.y - 15}, 17, kWhite, rgb(0x9FD4F8)), 0.35);

    // Gears, lower right.
    P big{80, 96}, small{99.5, 73.5};
    Shape gBig = gear(big.x, big.y, 15.5, 20.5, 11, 8, 0, 0.17, 0.30);
    Shape gSmall = gear(small.x, small.y, 8.8, 12.6, 7, 12, 0, 0.17, 0.30);
    Shape gears = unite(gBig, gSmall);
    shadow(cv, gears, 1, 3, 2, kShadow, 0.35);
    fill(cv, gBig, kSteelDark);
    fill(cv, gSmall, kSteelDark);
    Shape gBigIn = gear(big.x, big.y, 14.3, 19.3, 11, 8, 0, 0.17, 0.30);
    Shape gSmallIn = gear(small.x, small.y, 7.7, 11.4, 7, 12, 0, 0.17, 0.30);
    fill(cv, gBigIn, linear({big.x - 18, big.y - 18}, kSteelLight, {big.x + 18, big.y + 18}, kSteel));
    fill(cv, gSmallIn, linear({small.x - 11, small.y - 11}, kSteelLight, {small.x + 11, small.y + 11}, kSteel));
    // Hubs.
    fill(cv, minus(circle(big.x, big.y, 10), circle(big.x, big.y, 8.8)), kSteelDark, 0.5);
    fill(cv, circle(big.x, big.y, 5.2), kSteelDark);
    fill(cv, circle(big.x, big.y, 4.0), rgb(0xE9EDF1));
    fill(cv, circle(small.x, small.y, 3.4), kSteelDark);
    fill(cv, circle(small.x, small.y, 2.3), rgb(0xE9EDF1));

    // Curved arrow sweeping over the globe towards the gears.
    P ac{50, 62};
    double ar = 45, aw = 7.5;
    double a0 = 203, a1 = 318;
    auto arc = arcPts(ac.x, ac.y, ar, a0, a1, 96);
    P e = arc.back();
    P dir{-std::sin(deg(a1)), std::cos(deg(a1))};
    dir = norm(dir);
    P nrm = perp(dir);
    double headW = 10.5, headL = 14;
    Shape head = polygon({e + nrm * headW, e + dir * headL, e - nrm * headW});
    // Tail tapers slightly: build body from two arcs.
    std::vector<P> bodyPoly;
    int n = 96;
    for (int i = 0; i <= n; ++i) {
        double t = double(i) / n;
        double a = deg(a0 + (a1 - a0) * t);
        double hwid = aw / 2 * (0.55 + 0.45 * std::min(1.0, t * 2.2));
        bodyPoly.push_back({ac.x + (ar + hwid) * std::cos(a), ac.y + (ar + hwid) * std::sin(a)});
    }
    for (int i = n; i >= 0; --i) {
        double t = double(i) / n;
        double a = deg(a0 + (a1 - a0) * t);
        double hwid = aw / 2 * (0.55 + 0.45 * std::min(1.0, t * 2.2));
        bodyPoly.push_back({ac.x + (ar - hwid) * std::cos(a), ac.y + (ar - hwid) * std::sin(a)});
    }
    Shape arrowBody = unite(polygon(bodyPoly), circle(arc.front().x, arc.front().y, aw / 2 * 0.55));
    Shape arrow = unite(arrowBody, head);
    // White halo so the arrow reads against the globe.
    Shape halo{[arrow](double x, double y) {
                   for (int k = 0; k < 12; ++k) {
                       double a = 2 * kPi * k / 12;
                       if (inside(arrow, x + 1.6 * std::cos(a), y + 1.6 * std::sin(a))) return true;
                   }
                   return inside(arrow, x, y);
               },
               grow(arrow.box, 1.6)};
    shadow(cv, arrow, 1, 2.5, 2, kShadow, 0.35);
    fill(cv, halo, kWhite, 0.9);
    fill(cv, arrow, kBlueEdge);
    Shape arrowIn{[arrow](double x, double y) {
                      for (int k = 0; k < 8; ++k) {
                          double a = 2 * kPi * k / 8;
                          if (!inside(arrow, x + 1.1 * std::cos(a), y + 1.1 * std::sin(a))) return false;
                      }
                      return true;
                  },
                  arrow.box};
    fill(cv, arrowIn, linear({0, 12}, kBlueLight, {0, 60}, kBlue));
    return cv;
}

// Program icon: a green outline of a house, on a transparent background.
// The geometry is laid out on a 64-unit grid; horizontal and vertical strokes
// are snapped so that their edges fall on pixel boundaries at every size.
Canvas drawIcon(int size) {
    Canvas cv = canvas(size, size, {0, 0, 0}, 0.0);
    double s = size / 64.0;
    int w = size <= 16 ? 2 : size <= 32 ? 3 : size <= 48 ? 4 : 5;  // stroke width, pixels
    auto snap = [&](double v, int width) { return std::round(v * s - width / 2.0) + width / 2.0; };
    auto S = [&](double x, double y) { return P{x * s, y * s}; };
    double left = snap(13.5, w), right = snap(50.5, w), base = snap(56, w);
    std::vector<Shape> parts;
    // Roof: two slopes meeting at the ridge, overhanging the walls.
    double roofW = size <= 16 ? 1.9 : w;
    parts.push_back(stroke({S(4.5, 31.5), S(32, 7), S(59.5, 31.5)}, roofW));
    // Walls and floor.
    double wallTop = 24 * s;
    parts.push_back(stroke({{left, wallTop}, {left, base}, {right, base}, {right, wallTop}}, w));
    // Square bottom corners.
    parts.push_back(rect(left - w / 2.0, base - w / 2.0, right + w / 2.0, base + w / 2.0));
    if (size <= 16) {
        // A solid door reads better than an outline at this size.
        parts.push_back(rect(7, 10, 9, base));
    } else {
        int dw = std::max(2, w - 1);
        double dl = snap(26.5, dw), dr = snap(37.5, dw), dt = snap(40.5, dw);
        parts.push_back(stroke({{dl, base}, {dl, dt}, {dr, dt}, {dr, base}}, dw));
        double cl = snap(43.5, dw), cr = snap(49.5, dw), ct = snap(10.5, dw);
        parts.push_back(stroke({{cl, 17 * s}, {cl, ct}, {cr, ct}, {cr, 22.5 * s}}, dw));
    }
    Shape house = unite(parts);
    fill(cv, house, linear({0, 0}, kGreenLight, {0, double(size)}, kGreen));
    return cv;
}

// Download archive: a zipped folder with a down arrow.
Canvas drawZip() {
    const int N = 48;
    Canvas cv = canvas(N, N, {0, 0, 0}, 0.0);
    // Folder back with tab.
    Shape back = unite(rrect(3, 9, 45, 42, 2.5), rrect(3, 6, 19, 14, 2));
    fill(cv, back, rgb(0xB9831A));
    fill(cv, unite(rrect(4, 10, 44, 41, 1.8), rrect(4, 7, 18, 13, 1.4)), linear({0, 6}, rgb(0xE9B64A), {0, 40}, rgb(0xD49C2A)));
    // Front flap.
    Shape front = rrect(2, 15, 46, 43, 2.5);
    fill(cv, front, rgb(0xB9831A));
    fill(cv, rrect(3, 16, 45, 42, 1.8), linear({0, 15}, rgb(0xFFD978), {0, 43}, rgb(0xF2B83C)));
    fill(cv, rect(3, 16, 45, 17.2), kWhite, 0.45);
    // Zipper down the middle.
    double zx = 20;
    fill(cv, rect(zx - 2.5, 15.5, zx + 2.5, 42.5), rgb(0x6B5530));
    for (int k = 0; k < 13; ++k) {
        double y = 16 + k * 2.0;
        double xa = (k % 2 == 0) ? zx - 2.6 : zx;
        fill(cv, rect(xa, y + 0.2, xa + 2.6, y + 1.4), rgb(0xC9CED4));
    }
    // Pull tab.
    fill(cv, rrect(zx - 3.2, 17, zx + 3.2, 27, 1.6), rgb(0x4F5963));
    fill(cv, rrect(zx - 2.2, 18, zx + 2.2, 26, 1.0), linear({zx - 3, 0}, rgb(0xE7EBEF), {zx + 3, 0}, rgb(0x9AA4AE)));
    fill(cv, rrect(zx - 0.8, 21, zx + 0.8, 24.5, 0.8), rgb(0x4F5963));
    // Green badge with a white down arrow, lower right.
    P b{34.5, 33.5};
    double br = 11.5;
    shadow(cv, circle(b.x, b.y, br), 0, 1, 1, kShadow, 0.35);
    fill(cv, circle(b.x, b.y, br), kGreenDark);
    fill(cv, circle(b.x, b.y, br - 1), radial({b.x - 3, b.y - 4}, br * 1.4, kGreenLight, kGreen));
    Shape arrow = polygon({{b.x - 2.4, b.y - 7}, {b.x + 2.4, b.y - 7}, {b.x + 2.4, b.y},
                           {b.x + 6, b.y}, {b.x, b.y + 6.8}, {b.x - 6, b.y}, {b.x - 2.4, b.y}});
    fill(cv, arrow, kWhite);
    return cv;
}

// Site icon of a new project's index page: a globe of meridians and parallels.
Canvas drawSiteIcon() {
    const int N = 36;
    Canvas cv = canvas(N, N, {0, 0, 0}, 0.0);
    const P c{18, 18};
    const double r = 15.5;
    shadow(cv, circle(c.x, c.y, r), 0, 1, 1, kShadow, 0.35);
    fill(cv, circle(c.x, c.y, r), kBlueEdge);
    fill(cv, circle(c.x, c.y, r - 1), radial({c.x - 5, c.y - 6}, r * 1.6, kBlueLight, kBlueDark));
    const double w = 1.3;
    Shape grid = unite({
        minus(ellipse(c.x, c.y, 6.5, r - 1.5), ellipse(c.x, c.y, 6.5 - w, r - 1.5 - w)),
        minus(ellipse(c.x, c.y, 12, r - 1.5), ellipse(c.x, c.y, 12 - w, r - 1.5 - w)),
        rect(c.x - w / 2, c.y - r + 1.5, c.x + w / 2, c.y + r - 1.5),
        rect(c.x - r + 1.5, c.y - w / 2, c.x + r - 1.5, c.y + w / 2),
        intersect(rect(0, c.y - 8 - w / 2, N, c.y - 8 + w / 2), circle(c.x, c.y, r - 2)),
        intersect(rect(0, c.y + 8 - w / 2, N, c.y + 8 + w / 2), circle(c.x, c.y, r - 2)),
    });
    fill(cv, grid, kWhite, 0.85);
    // A highlight on the upper left, as on a glass ball.
    fill(cv, intersect(ellipse(c.x - 5, c.y - 8, 7, 4), circle(c.x, c.y, r - 1)), kWhite, 0.25);
    return cv;
}

// ---------------------------------------------------------------------------
// File writers
// ---------------------------------------------------------------------------

void put16(Bytes& v, uint32_t x) {
    v.push_back(x & 255);
    v.push_back((x >> 8) & 255);
}
void put32(Bytes& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}
void putInfoHeader(Bytes& v, int w, int h, int bpp, uint32_t imageSize) {
    put32(v, 40);
    put32(v, uint32_t(w));
    put32(v, uint32_t(h));
    put16(v, 1);
    put16(v, uint32_t(bpp));
    put32(v, 0);  // BI_RGB
    put32(v, imageSize);
    put32(v, 0);
    put32(v, 0);
    put32(v, 0);
    put32(v, 0);
}

Bytes bmp24(const Canvas& cv) {
    uint32_t stride = (uint32_t(cv.w) * 3 + 3) & ~3u;
    uint32_t imageSize = stride * uint32_t(cv.h);
    Bytes v;
    v.push_back('B');
    v.push_back('M');
    put32(v, 14 + 40 + imageSize);
    put32(v, 0);
    put32(v, 14 + 40);
    putInfoHeader(v, cv.w, cv.h, 24, imageSize);
    for (int j = cv.h - 1; j >= 0; --j) {
        size_t start = v.size();
        for (int i = 0; i < cv.w; ++i) {
            auto p = pixel(cv, size_t(j) * cv.w + i);
            v.push_back(p[2]);
            v.push_back(p[1]);
            v.push_back(p[0]);
        }
        while (v.size() - start < stride) v.push_back(0);
    }
    return v;
}

Bytes iconImage(const Canvas& cv) {
    int n = cv.w;
    uint32_t xorSize = uint32_t(n) * n * 4;
    uint32_t maskStride = ((uint32_t(n) + 31) / 32) * 4;
    Bytes v;
    putInfoHeader(v, n, 2 * n, 32, xorSize);
    for (int j = n - 1; j >= 0; --j)
        for (int i = 0; i < n; ++i) {
            auto p = pixel(cv, size_t(j) * n + i);
            v.push_back(p[2]);
            v.push_back(p[1]);
            v.push_back(p[0]);
            v.push_back(p[3]);
        }
    for (int j = n - 1; j >= 0; --j) {
        Bytes row(maskStride, 0);
        for (int i = 0; i < n; ++i)
            if (pixel(cv, size_t(j) * n + i)[3] == 0) row[i / 8] |= uint8_t(0x80 >> (i % 8));
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

Bytes ico(const std::vector<Canvas>& images) {
    std::vector<Bytes> data;
    for (auto& c : images) data.push_back(iconImage(c));
    Bytes v;
    put16(v, 0);
    put16(v, 1);
    put16(v, uint32_t(images.size()));
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t k = 0; k < images.size(); ++k) {
        v.push_back(uint8_t(images[k].w & 255));
        v.push_back(uint8_t(images[k].h & 255));
        v.push_back(0);  // colour count
        v.push_back(0);  // reserved
        put16(v, 1);     // planes
        put16(v, 32);    // bits per pixel
        put32(v, uint32_t(data[k].size()));
        put32(v, offset);
        offset += uint32_t(data[k].size());
    }
    for (auto& d : data) v.insert(v.end(), d.begin(), d.end());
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
    ok &= save(dir / "btn1.bmp", bmp24(drawHelp()));
    ok &= save(dir / "btn2.bmp", bmp24(drawNewProject()));
    ok &= save(dir / "btn3.bmp", bmp24(drawBuild()));
    ok &= save(dir / "app.ico", ico({drawIcon(16), drawIcon(32), drawIcon(48), drawIcon(64)}));
    ok &= save(dir / "zip.png", png(drawZip(), kEffort));
    ok &= save(dir / "site_icon.png", png(drawSiteIcon(), kEffort));
    return ok ? 0 : 1;
}
