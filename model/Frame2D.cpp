/*
 * Operations on frames. Only Set calls cos and sin. The rest update the stored cosine and sine by
 * products and sums, so repeated quarter turns keep exact values.
 */
#include "Frame2D.h"

#include <cmath>

void Frame2D::Set(double xx, double yy, double a) { SetValues(xx, yy, a, std::cos(a), std::sin(a)); }

Frame2D Frame2D::OffsetBy(double dx, double dy, double dangle) {
  Set(x + dx, y + dy, angle + dangle);
  // The frame itself changes, and a copy of the new frame is returned.
  return *this;
}

Frame2D Frame2D::Translate(double dx, double dy) {
  x += dx, y += dy;
  return *this;
}

Frame2D Frame2D::TranslateLocal(double dx, double dy) {
  // The local offset is rotated into the parent: at a quarter turn (cos 0, sin 1), a local (1, 0)
  // moves the frame by (0, 1).
  return Translate(cos * dx - sin * dy, sin * dx + cos * dy);
}

void Frame2D::RotateByCosSin(double dangle, double dc, double ds) {
  // The old cosine and sine are kept, because both new values need them.
  const double c = cos, s = sin;
  angle += dangle;
  cos = c * dc - s * ds;
  sin = c * ds + s * dc;
}

namespace {
// Zero, including -0, counts as positive.
double SignOf(double v) { return v < 0 ? -1.0 : 1.0; }
}  // namespace

// An exact zero sine or cosine takes the other as +-1, so exact turns invert
// without rounding.
Frame2D Frame2D::Inverse() const {
  Frame2D r;
  if (sin == 0) {
    // A half turn (cos -1) at (2, 3) gives (2, 3), the same as the general formula.
    r.x = -SignOf(cos) * x;
    r.y = -SignOf(cos) * y;
  } else if (cos == 0) {
    r.x = -SignOf(sin) * y;
    r.y = SignOf(sin) * x;
  } else {
    r.x = -(cos * x + sin * y);
    r.y = sin * x - cos * y;
  }
  r.angle = -angle;
  r.cos = cos;
  r.sin = -sin;
  return r;
}

bool Frame2D::IsFinite() const {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(angle) && std::isfinite(cos) && std::isfinite(sin);
}

Frame2D ComposeFrames(const Frame2D& p, const Frame2D& c) {
  Frame2D r;
  r.SetValues(p.cos * c.x - p.sin * c.y + p.x, p.sin * c.x + p.cos * c.y + p.y, p.angle + c.angle,
              p.cos * c.cos - p.sin * c.sin, p.sin * c.cos + p.cos * c.sin);
  return r;
}

Frame2D FrameFromTwoPoints(const Vector2D& p, const Vector2D& q) {
  Vector2D u = q - p;
  u.Normalize();
  Frame2D f;
  // The frame has origin p and x axis along u; its inverse takes world points into that frame.
  f.SetValues(p.x, p.y, 0, u.x, u.y);
  return f.Inverse();
}

bool PointsDiffer(const Frame2D& f, const Frame2D& g) {
  // Both comparisons are false for NaN, so a NaN never counts as a difference.
  const auto differ = [](double a, double b) { return a < b || a > b; };
  return differ(f.x, g.x) || differ(f.y, g.y) || differ(f.angle, g.angle);
}
