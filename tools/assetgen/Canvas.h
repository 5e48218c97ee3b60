// A small raster to draw the setup's artwork on: colours with alpha, shapes given as inside tests
// and filled with 4 x 4 supersampling so that edges are smooth.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;  // 0..1, not premultiplied
};

Color Rgb(int r, int g, int b, double a = 1.0);
Color Mix(const Color& from, const Color& to, double t);

struct Box {
  double left, top, right, bottom;
};

// An inside test in pixel coordinates (pixel centres lie at i + 0.5).
using Shape = std::function<bool(double x, double y)>;
// A colour that depends on the position, for gradients inside shapes.
using Paint = std::function<Color(double x, double y)>;

Shape Circle(double cx, double cy, double radius);
Shape Ring(double cx, double cy, double inner, double outer);
Shape Rect(double left, double top, double right, double bottom);
Shape RoundRect(double left, double top, double right, double bottom, double radius);
Shape Polygon(std::vector<std::pair<double, double>> points);  // even-odd rule
Shape Segment(double x0, double y0, double x1, double y1, double halfWidth);
Shape Union(Shape a, Shape b);
Shape Minus(Shape a, Shape b);

class CCanvas {
 public:
  CCanvas(int width, int height, Color background);

  int Width() const { return width; }
  int Height() const { return height; }
  const Color& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

  void Fill(const Box& box, const Shape& shape, const Color& color);
  void Fill(const Box& box, const Shape& shape, const Paint& paint);
  void FillAll(const Paint& paint);

  // 8-bit BGR rows, bottom-up, each padded to four bytes: the pixel data of a 24-bit DIB.
  std::vector<uint8_t> ToBgr24() const;

 private:
  void Blend(int x, int y, const Color& color, double coverage);

  int width;
  int height;
  std::vector<Color> pixels;
};

}  // namespace assetgen
