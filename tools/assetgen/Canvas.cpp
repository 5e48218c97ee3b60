/*
 * Turns geometric shapes into smooth-edged pixels stored as colours with separate alpha. The shape
 * functions return inside tests that hold their own copies of the parameters, so they can be
 * stored, and nested through Union and Minus. Fill samples such a test at several points of each
 * pixel and hands the share of hits to Blend, which lays the colour over what is there; FillAll
 * blends every pixel without a shape. Each fill covers the earlier ones, so the order of calls is
 * the order of the layers. ToBgr24 flattens the result for a bitmap.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Color Rgb(int r, int g, int b, double a) {
  return {r / 255.0, g / 255.0, b / 255.0, a};
}

// Clamping t lets a gradient run past its ends, where it keeps the end colour.
Color Mix(const Color& from, const Color& to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Shape Circle(double cx, double cy, double radius) {
  return [=](double x, double y) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
}

Shape Ring(double cx, double cy, double inner, double outer) {
  return [=](double x, double y) {
    double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d <= outer * outer && d >= inner * inner;
  };
}

// The right and bottom edges are excluded, so two rectangles that share an edge never both claim a
// sample on it.
Shape Rect(double left, double top, double right, double bottom) {
  return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

Shape RoundRect(double left, double top, double right, double bottom, double radius) {
  return [=](double x, double y) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    // (nx, ny) is the nearest point of the rectangle shrunk by the radius; only in a corner do
    // both coordinates differ from the sample. With left 0 and radius 2, x = 1 moves to 2. The
    // radius must not exceed half the width or height, because std::clamp needs its bounds in
    // order.
    double nx = std::clamp(x, left + radius, right - radius);
    double ny = std::clamp(y, top + radius, bottom - radius);
    return (x - nx) * (x - nx) + (y - ny) * (y - ny) <= radius * radius;
  };
}

Shape Polygon(std::vector<std::pair<double, double>> points) {
  return [points = std::move(points)](double x, double y) {
    bool inside = false;
    // For an empty list j wraps around, but the body never runs and no point is inside.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      auto [xi, yi] = points[i];
      auto [xj, yj] = points[j];
      // Counts the edges crossed by a ray to the right; an odd number means inside. The first test
      // takes one end of an edge as open, so a shared corner is not counted twice, and it rules
      // out yi == yj before the division.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  };
}

Shape Segment(double x0, double y0, double x1, double y1, double halfWidth) {
  return [=](double x, double y) {
    double dx = x1 - x0, dy = y1 - y0;
    double len2 = dx * dx + dy * dy;
    // Projects the point onto the line and clamps it to the ends, which rounds them off. A segment
    // of no length becomes a disc.
    double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0.0;
    double px = x0 + t * dx - x, py = y0 + t * dy - y;
    return px * px + py * py <= halfWidth * halfWidth;
  };
}

Shape Union(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) || b(x, y); };
}

Shape Minus(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

CCanvas::CCanvas(int width, int height, Color background)
    : width(width), height(height), pixels(static_cast<size_t>(width) * height, background) {}

// The caller must keep x and y inside the canvas. Dividing by outA keeps the colour free of alpha:
// half coverage of opaque red on a clear pixel gives full red with alpha 0.5, not dark red.
void CCanvas::Blend(int x, int y, const Color& color, double coverage) {
  Color& dst = pixels[static_cast<size_t>(y) * width + x];
  double a = color.a * coverage;
  double outA = a + dst.a * (1 - a);
  if (outA <= 0) {
    dst = {0, 0, 0, 0};
    return;
  }
  dst.r = (color.r * a + dst.r * dst.a * (1 - a)) / outA;
  dst.g = (color.g * a + dst.g * dst.a * (1 - a)) / outA;
  dst.b = (color.b * a + dst.b * dst.a * (1 - a)) / outA;
  dst.a = outA;
}

void CCanvas::Fill(const Box& box, const Shape& shape, const Color& color) {
  Fill(box, shape, [&](double, double) { return color; });
}

void CCanvas::Fill(const Box& box, const Shape& shape, const Paint& paint) {
  // The box only limits the pixels tested, so any part of the shape outside it is cut off. The
  // extra column and row cost some tests but add nothing where the shape has no hits.
  int x0 = std::max(0, static_cast<int>(std::floor(box.left)));
  int y0 = std::max(0, static_cast<int>(std::floor(box.top)));
  int x1 = std::min(width, static_cast<int>(std::ceil(box.right)) + 1);
  int y1 = std::min(height, static_cast<int>(std::ceil(box.bottom)) + 1);
  constexpr int kSamples = 4;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          if (shape(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
        }
      }
      // The paint is asked once, at the pixel's centre, while the hits set the coverage: 6 of 16
      // give 0.375.
      if (hits > 0) Blend(x, y, paint(x + 0.5, y + 0.5), hits / double(kSamples * kSamples));
    }
  }
}

void CCanvas::FillAll(const Paint& paint) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Blend(x, y, paint(x + 0.5, y + 0.5), 1.0);
  }
}

std::vector<uint8_t> CCanvas::ToBgr24() const {
  // Rounds up to a multiple of four: a width of 533 needs 1599 bytes and gets 1600.
  size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> out(stride * height, 0);
  auto channel = [](double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.data() + stride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      // Flatten onto white: a DIB has no alpha.
      const Color& p = At(x, y);
      Color c{p.r * p.a + (1 - p.a), p.g * p.a + (1 - p.a), p.b * p.a + (1 - p.a), 1};
      row[x * 3 + 0] = channel(c.b);
      row[x * 3 + 1] = channel(c.g);
      row[x * 3 + 2] = channel(c.r);
    }
  }
  return out;
}

}  // namespace assetgen
