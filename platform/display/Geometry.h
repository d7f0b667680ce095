/*
 * Value types for layout and hit testing. A rectangle with a side of zero or less is empty,
 * contains no point and drops out of unions and intersections. An Affine leads from inner to outer
 * coordinates: products chain such steps, inverse() goes back, and mapRect() boxes the result.
 */
#pragma once
// Points, rectangles and 2-D affine transforms in stage units.

#include <algorithm>
#include <cmath>

namespace platform {

struct Point {
  double x = 0, y = 0;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;

  bool empty() const { return w <= 0 || h <= 0; }
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  // The right and bottom edges are outside, so a point on the border of two adjacent rectangles
  // belongs to one: with x 0 and w 10, 0 is inside and 10 is not.
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  bool intersects(const Rect& o) const {
    return !empty() && !o.empty() && x < o.right() && o.x < right() && y < o.bottom() &&
           o.y < bottom();
  }
  Rect intersect(const Rect& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  Rect unite(const Rect& o) const {
    // Without this check a default rectangle would pull the union to the origin: with {50, 50, 10,
    // 10} it would give {0, 0, 60, 60}.
    if (empty()) return o;
    if (o.empty()) return *this;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
    return {l, t, r - l, b - t};
  }
  Point center() const { return {x + w / 2, y + h / 2}; }
};

/// x' = a·x + c·y + tx ; y' = b·x + d·y + ty
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  /// Element placement: scale, then rotate (degrees, clockwise on screen), then move.
  static Affine place(double x, double y, double sx, double sy, double rotationDeg) {
    // Keeps b and c exactly 0, which axisAligned() tests for; sin() of a full turn is not exactly
    // 0.
    if (rotationDeg == 0) return {sx, 0, 0, sy, x, y};
    double r = rotationDeg * 3.14159265358979323846 / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  /// this ∘ o : apply o first, then this.
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  double determinant() const { return a * d - b * c; }
  bool invertible() const { return std::fabs(determinant()) > 1e-12; }
  Affine inverse() const {
    double det = determinant();
    if (std::fabs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The move is undone in inverted units: scale 2 and tx 100 give 0.5 and -50, so 120 goes back
    // to 10.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  bool axisAligned() const { return b == 0 && c == 0; }
  /// Bounding box of a transformed rectangle.
  Rect mapRect(const Rect& r) const {
    Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                  apply({r.right(), r.bottom()})};
    // All four corners are compared, since rotation or a negative scale can make a different one
    // the extreme. Scale -1 turns {0, 0, 10, 5} into {-10, -5, 10, 5}.
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (auto& q : p) {
      l = std::min(l, q.x);
      t = std::min(t, q.y);
      rr = std::max(rr, q.x);
      bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }
};

}  // namespace platform
