// Draws the setup's pictures, icons and animation clip and writes them where setup.rc takes
// them from, and the demo's brand icons. The output is committed, so the build never needs to run
// this; run it (target regenerate-assets) after changing the artwork.
// Usage: assetgen OUTPUT_FOLDER [BRAND_FOLDER]
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "FileFormats.h"

namespace assetgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

const Color kWhite = Rgb(255, 255, 255);
const Color kNavy = Rgb(18, 44, 92);
const Color kBlue = Rgb(34, 94, 168);
const Color kSky = Rgb(86, 160, 222);
const Color kTeal = Rgb(18, 130, 130);
const Color kGreen = Rgb(46, 160, 67);
const Color kAmber = Rgb(245, 176, 44);
const Color kGraphite = Rgb(52, 58, 66);
const Color kSilver = Rgb(206, 212, 220);

Box Around(double cx, double cy, double r) {
  return {cx - r, cy - r, cx + r, cy + r};
}

// An optical disc: silver with a soft sheen, a clear hub and a hole.
void DrawDisc(CCanvas& c, double cx, double cy, double r, const Color& hole) {
  Box box = Around(cx, cy, r);
  c.Fill(box, Circle(cx + r * 0.04, cy + r * 0.06, r), Rgb(0, 0, 0, 0.18));
  c.Fill(box, Circle(cx, cy, r), [=](double x, double y) {
    double angle = std::atan2(y - cy, x - cx);
    double sheen = 0.5 + 0.5 * std::cos(2 * angle - 0.8);
    return Mix(Rgb(168, 178, 192), Rgb(244, 247, 252), sheen);
  });
  c.Fill(box, Ring(cx, cy, r * 0.55, r * 0.62), Rgb(120, 170, 230, 0.35));
  c.Fill(box, Ring(cx, cy, r * 0.97, r), Rgb(120, 130, 145));
  c.Fill(box, Circle(cx, cy, r * 0.32), Rgb(226, 232, 240));
  c.Fill(box, Ring(cx, cy, r * 0.30, r * 0.33), Rgb(150, 160, 175));
  c.Fill(box, Circle(cx, cy, r * 0.13), hole);
  c.Fill(box, Ring(cx, cy, r * 0.12, r * 0.14), Rgb(150, 160, 175));
}

// A flat monitor with a blue screen and a green arrow pointing down into it.
void DrawScreenWithArrow(CCanvas& c, double left, double top, double size) {
  double s = size / 48.0;
  auto X = [&](double v) { return left + v * s; };
  auto Y = [&](double v) { return top + v * s; };
  Box all{left, top, left + size, top + size};
  c.Fill(all, RoundRect(X(3), Y(10), X(45), Y(38), 3 * s), kGraphite);
  c.Fill(all, Rect(X(6), Y(13), X(42), Y(34)),
         [&](double, double y) { return Mix(kSky, kBlue, (y - Y(13)) / (21 * s)); });
  c.Fill(all, Polygon({{X(6), Y(13)}, {X(24), Y(13)}, {X(6), Y(26)}}), Rgb(255, 255, 255, 0.18));
  c.Fill(all, Polygon({{X(19), Y(38)}, {X(29), Y(38)}, {X(31), Y(43)}, {X(17), Y(43)}}),
         Rgb(90, 98, 108));
  c.Fill(all, RoundRect(X(12), Y(43), X(36), Y(46), 1.5 * s), kGraphite);
  // The arrow: a shaft and a head, with a white outline so it reads on the dark frame.
  Shape arrow = Union(Rect(X(29), Y(1), X(37), Y(15)),
                      Polygon({{X(24), Y(14)}, {X(42), Y(14)}, {X(33), Y(25)}}));
  Shape outline = Union(Rect(X(27.5), Y(0), X(38.5), Y(14)),
                        Polygon({{X(21), Y(12.5)}, {X(45), Y(12.5)}, {X(33), Y(27)}}));
  c.Fill(all, outline, kWhite);
  c.Fill(all, arrow,
         [&](double, double y) { return Mix(Rgb(96, 200, 96), kGreen, (y - Y(1)) / (24 * s)); });
}

CCanvas HeaderPicture(bool disc) {
  CCanvas c(533, 63, kWhite);
  double size = 48;
  double left = 533 - size - 10;
  double top = (63 - size) / 2;
  if (disc) {
    DrawDisc(c, left + size / 2, top + size / 2, size / 2 - 1, kWhite);
  } else {
    DrawScreenWithArrow(c, left, top, size);
  }
  return c;
}

// The tall pictures at the left of the welcome, preparing and completion windows: a deep
// gradient with soft circles, a large emblem and a row of small squares.
CCanvas SidePicture(int width, bool finished) {
  const int height = 315;
  Color top = finished ? Rgb(16, 96, 104) : kNavy;
  Color bottom = finished ? Rgb(10, 48, 66) : Rgb(10, 26, 58);
  Color glow = finished ? Rgb(60, 190, 160) : kSky;
  CCanvas c(width, height, kWhite);
  c.FillAll([&](double x, double y) {
    double t = y / height + 0.15 * (x / width);
    return Mix(top, bottom, t);
  });
  // A diagonal band of light.
  c.Fill({0, 0, double(width), double(height)},
         Polygon({{0, 120}, {double(width), 40}, {double(width), 110}, {0, 190}}),
         Color{glow.r, glow.g, glow.b, 0.12});
  c.FillAll([&](double x, double y) {
    double d = std::hypot(x - width * 0.8, y - 60) / 160.0;
    Color light = glow;
    light.a = std::max(0.0, 0.35 - d * 0.35);
    return light;
  });
  struct Bubble {
    double x, y, r, a;
  };
  const Bubble bubbles[] = {{0.15, 40, 26, 0.10},
                            {0.85, 150, 40, 0.08},
                            {0.30, 250, 34, 0.07},
                            {0.70, 290, 18, 0.12},
                            {0.55, 20, 12, 0.14}};
  for (const Bubble& b : bubbles) {
    double cx = b.x * width;
    c.Fill(Around(cx, b.y, b.r), Circle(cx, b.y, b.r), Rgb(255, 255, 255, b.a));
  }
  // The emblem in a light circle.
  double cx = width / 2.0, cy = 128, r = 50;
  c.Fill(Around(cx, cy, r + 6), Circle(cx, cy, r + 6), Rgb(255, 255, 255, 0.12));
  if (finished) {
    c.Fill(Around(cx, cy, r), Circle(cx, cy, r), [&](double, double y) {
      return Mix(Rgb(110, 214, 120), kGreen, (y - (cy - r)) / (2 * r));
    });
    Shape tick = Union(Segment(cx - 24, cy + 2, cx - 7, cy + 19, 7),
                       Segment(cx - 7, cy + 19, cx + 25, cy - 17, 7));
    c.Fill(Around(cx, cy, r), tick, kWhite);
  } else {
    DrawDisc(c, cx, cy, r, Mix(top, bottom, cy / height + 0.075));
    // Three small files leaving the disc towards the top right.
    for (int i = 0; i < 3; ++i) {
      double fx = cx + 20 + i * 14, fy = cy - 44 - i * 16;
      double a = 0.55 + 0.15 * i;
      c.Fill(
          {fx, fy, fx + 14, fy + 18},
          Polygon({{fx, fy}, {fx + 9, fy}, {fx + 13, fy + 4}, {fx + 13, fy + 17}, {fx, fy + 17}}),
          Rgb(255, 255, 255, a));
    }
  }
  // A row of squares near the foot, fading out.
  for (int i = 0; i < 6; ++i) {
    double size = 9, gap = 6;
    double x = 14 + i * (size + gap), y = height - 34;
    if (x + size > width - 8) break;
    Color sq = Mix(glow, kWhite, 0.2);
    sq.a = 0.75 - i * 0.11;
    c.Fill({x, y, x + size, y + size}, Rect(x, y, x + size, y + size), sq);
  }
  return c;
}

// The application icon: a chip on a programmer's socket, with a green arrow into it.
CCanvas AppIcon(int n) {
  double s = n / 32.0;
  CCanvas c(n, n, Rgb(0, 0, 0, 0));
  Box all{0, 0, double(n), double(n)};
  c.Fill(all, RoundRect(1 * s, 4 * s, 31 * s, 31 * s, 4 * s),
         [&](double, double y) { return Mix(kSky, kBlue, y / n); });
  c.Fill(all, RoundRect(6 * s, 12 * s, 26 * s, 27 * s, 1.5 * s), kGraphite);
  for (int i = 0; i < 4; ++i) {
    double y = (13.5 + i * 3.5) * s;
    c.Fill(all, Rect(3 * s, y, 6 * s, y + 1.6 * s), kSilver);
    c.Fill(all, Rect(26 * s, y, 29 * s, y + 1.6 * s), kSilver);
  }
  c.Fill(all, Circle(9 * s, 15 * s, 1.3 * s), Rgb(160, 170, 180));
  Shape arrow = Union(Rect(13 * s, 0, 19 * s, 8 * s),
                      Polygon({{9 * s, 7 * s}, {23 * s, 7 * s}, {16 * s, 15 * s}}));
  c.Fill(all, arrow, kAmber);
  return c;
}

// The language dialog's icon: a globe.
CCanvas GlobeIcon(int n) {
  double s = n / 32.0, cx = 16 * s, cy = 16 * s, r = 14.5 * s;
  CCanvas c(n, n, Rgb(0, 0, 0, 0));
  Box all{0, 0, double(n), double(n)};
  c.Fill(all, Circle(cx, cy, r), [&](double x, double y) {
    return Mix(kSky, kBlue, std::hypot(x - cx * 0.7, y - cy * 0.7) / (1.6 * r));
  });
  double line = std::max(0.7, 0.9 * s);
  Shape grid = Ring(cx, cy, r - line, r);
  grid = Union(grid, Rect(cx - line / 2, cy - r, cx + line / 2, cy + r));
  grid = Union(grid, Rect(cx - r, cy - line / 2, cx + r, cy + line / 2));
  for (double k : {0.5, -0.5}) {
    double yy = cy + k * r;
    grid = Union(grid, Rect(cx - r, yy - line / 2, cx + r, yy + line / 2));
  }
  grid = Union(grid, [=](double x, double y) {
    double ex = (x - cx) / (r * 0.5), ey = (y - cy) / r;
    double d = ex * ex + ey * ey;
    return d <= 1.0 && d >= std::pow(1 - line / (r * 0.5), 2);
  });
  c.Fill(
      all, [=](double x, double y) { return Circle(cx, cy, r)(x, y) && grid(x, y); },
      Rgb(255, 255, 255, 0.85));
  return c;
}

// The tasks page's icon: a sheet with two ticked lines.
CCanvas TasksIcon(int n) {
  double s = n / 32.0;
  CCanvas c(n, n, Rgb(0, 0, 0, 0));
  Box all{0, 0, double(n), double(n)};
  c.Fill(all, RoundRect(4 * s, 2 * s, 28 * s, 31 * s, 2 * s), Rgb(120, 130, 145));
  c.Fill(all, RoundRect(5 * s, 3 * s, 27 * s, 30 * s, 1.5 * s), kWhite);
  for (int i = 0; i < 2; ++i) {
    double y = (9 + i * 11) * s;
    c.Fill(all, RoundRect(7 * s, y, 13 * s, y + 6 * s, 1 * s), Rgb(220, 235, 250));
    Shape tick = Union(Segment(8 * s, y + 3 * s, 10 * s, y + 5 * s, 1.1 * s),
                       Segment(10 * s, y + 5 * s, 14.5 * s, y - 0.5 * s, 1.1 * s));
    c.Fill(all, tick, kGreen);
    c.Fill(all, Rect(16 * s, y + 2 * s, 25 * s, y + 3.5 * s), kBlue);
  }
  return c;
}

// A branded edition's program icon, for the demo's branded medium: a white star on a purple
// shield. Drawn at five sizes, so that a medium carries more images than the setup keeps.
CCanvas BrandIcon(int n) {
  double s = n / 32.0;
  CCanvas c(n, n, Rgb(0, 0, 0, 0));
  Box all{0, 0, double(n), double(n)};
  Shape shield = Polygon({{3 * s, 3 * s},
                          {29 * s, 3 * s},
                          {29 * s, 16 * s},
                          {23 * s, 26 * s},
                          {16 * s, 31 * s},
                          {9 * s, 26 * s},
                          {3 * s, 16 * s}});
  c.Fill(all, shield,
         [&](double, double y) { return Mix(Rgb(150, 80, 200), Rgb(70, 24, 120), y / n); });
  std::vector<std::pair<double, double>> star;
  for (int i = 0; i < 10; ++i) {
    double r = (i % 2 == 0 ? 9.5 : 4.0) * s;
    double angle = -kPi / 2 + i * kPi / 5;
    star.push_back({16 * s + r * std::cos(angle), 15 * s + r * std::sin(angle)});
  }
  c.Fill(all, Polygon(star), kWhite);
  return c;
}

// The branded edition's tool icon: a gold ring on the same purple, at two sizes (fewer than
// the setup keeps).
CCanvas BrandToolIcon(int n) {
  double s = n / 32.0, cx = 16 * s, cy = 16 * s;
  CCanvas c(n, n, Rgb(0, 0, 0, 0));
  Box all{0, 0, double(n), double(n)};
  c.Fill(all, RoundRect(2 * s, 2 * s, 30 * s, 30 * s, 5 * s), Rgb(96, 40, 150));
  c.Fill(all, Ring(cx, cy, 5 * s, 10 * s), kAmber);
  c.Fill(all, Rect(cx - 1.5 * s, 3 * s, cx + 1.5 * s, 8 * s), kAmber);
  return c;
}

// The installing page's clip: a sheet flies in an arc from a disc into an open folder. Flat
// colours, so that RLE8 keeps the clip small.
AviClip InstallClip() {
  enum : uint8_t {
    kBack,
    kDiscEdge,
    kDisc,
    kDiscLight,
    kHub,
    kFolderBack,
    kFolder,
    kPaper,
    kPaperEdge,
    kInk,
    kColours
  };
  AviClip clip;
  clip.width = 272;
  clip.height = 60;
  clip.framesPerSecond = 8;
  clip.palette.resize(kColours);
  clip.palette[kBack] = {255, 255, 255};
  clip.palette[kDiscEdge] = {110, 120, 136};
  clip.palette[kDisc] = {186, 196, 210};
  clip.palette[kDiscLight] = {228, 234, 244};
  clip.palette[kHub] = {255, 255, 255};
  clip.palette[kFolderBack] = {214, 150, 30};
  clip.palette[kFolder] = {245, 190, 70};
  clip.palette[kPaper] = {252, 252, 252};
  clip.palette[kPaperEdge] = {90, 100, 115};
  clip.palette[kInk] = {34, 94, 168};

  const int kFrames = 10;
  for (int f = 0; f < kFrames; ++f) {
    IndexedFrame frame;
    frame.indices.assign(static_cast<size_t>(clip.width) * clip.height, kBack);
    auto put = [&](const Shape& shape, uint8_t colour, int x0, int y0, int x1, int y1) {
      for (int y = std::max(0, y0); y < std::min(clip.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(clip.width, x1); ++x) {
          if (shape(x + 0.5, y + 0.5))
            frame.indices[static_cast<size_t>(y) * clip.width + x] = colour;
        }
      }
    };
    // The disc on the left.
    double dx = 34, dy = 36, dr = 20;
    put(Circle(dx, dy, dr), kDiscEdge, 0, 0, 80, 60);
    put(Circle(dx, dy, dr - 1.5), kDisc, 0, 0, 80, 60);
    put(Polygon({{dx - 14, dy - 14}, {dx, dy - 19}, {dx, dy}}), kDiscLight, 0, 0, 80, 60);
    put(Circle(dx, dy, 6), kDiscEdge, 0, 0, 80, 60);
    put(Circle(dx, dy, 4.5), kHub, 0, 0, 80, 60);
    // The folder on the right: back, then the sheet, then the front flap.
    double fx = 214;
    put(Union(Rect(fx, 24, fx + 44, 54), Rect(fx, 20, fx + 16, 26)), kFolderBack, 200, 0, 272, 60);
    // The sheet: from above the disc up through an arc and down into the folder.
    double t = f / double(kFrames - 1);
    double px = dx - 6 + t * (fx + 14 - (dx - 6));
    double py = 16 - std::sin(t * kPi) * 12 + (t > 0.8 ? (t - 0.8) * 60 : 0);
    double pw = 16, ph = 20;
    Shape sheet = Polygon(
        {{px, py}, {px + pw - 5, py}, {px + pw, py + 5}, {px + pw, py + ph}, {px, py + ph}});
    int bx0 = int(px) - 1, by0 = int(py) - 1, bx1 = int(px + pw) + 2, by1 = int(py + ph) + 2;
    put(sheet, kPaperEdge, bx0, by0, bx1, by1);
    Shape inner = Polygon({{px + 1, py + 1},
                           {px + pw - 5.5, py + 1},
                           {px + pw - 1, py + 5.5},
                           {px + pw - 1, py + ph - 1},
                           {px + 1, py + ph - 1}});
    put(inner, kPaper, bx0, by0, bx1, by1);
    for (int line = 0; line < 3; ++line) {
      double ly = py + 8 + line * 4;
      put(Rect(px + 3, ly, px + pw - 3, ly + 1.5), kInk, bx0, by0, bx1, by1);
    }
    put(Polygon({{fx - 2, 30}, {fx + 46, 30}, {fx + 44, 54}, {fx, 54}}), kFolder, 200, 0, 272, 60);
    clip.frames.push_back(std::move(frame));
  }
  return clip;
}

bool Write(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes) {
  std::string path = folder + "/" + name;
  if (!WriteFile(path, bytes)) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return true;
}

}  // namespace
}  // namespace assetgen

int main(int argc, char** argv) {
  using namespace assetgen;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: assetgen OUTPUT_FOLDER [BRAND_FOLDER]\n");
    return 2;
  }
  std::string out = argv[1];
  bool ok = true;
  ok &= Write(out, "welcome-side.bmp", EncodeBmp24(SidePicture(162, false)));
  ok &= Write(out, "finish-side.bmp", EncodeBmp24(SidePicture(164, true)));
  ok &= Write(out, "header-disc.bmp", EncodeBmp24(HeaderPicture(true)));
  ok &= Write(out, "header-screen.bmp", EncodeBmp24(HeaderPicture(false)));
  ok &= Write(out, "app.ico", EncodeIco({AppIcon(48), AppIcon(32), AppIcon(16)}));
  ok &= Write(out, "language.ico", EncodeIco({GlobeIcon(32), GlobeIcon(16)}));
  ok &= Write(out, "tasks.ico", EncodeIco({TasksIcon(32)}));
  ok &= Write(out, "install.avi", EncodeAvi(InstallClip()));
  if (argc == 3) {
    // The demo's branded edition: its icons lie beside its Setup.ini templates.
    std::string brand = argv[2];
    ok &= Write(
        brand, "brand.ico",
        EncodeIco({BrandIcon(48), BrandIcon(32), BrandIcon(24), BrandIcon(20), BrandIcon(16)}));
    ok &= Write(brand, "brand-tool.ico", EncodeIco({BrandToolIcon(32), BrandToolIcon(16)}));
  }
  return ok ? 0 : 1;
}
