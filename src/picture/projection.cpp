#include "picture/projection.hpp"

#include <cmath>

#include "core/basics/table_index.hpp"
#include "picture/drawing_style.hpp"

namespace lf::picture {
namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

double dot(const Vector& u, const Vector& v) {
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

Vector cross(const Vector& u, const Vector& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

Vector scaled(const Vector& u, double s) {
  return {u[0] * s, u[1] * s, u[2] * s};
}

Vector minus(const Vector& u, const Vector& v) {
  return {u[0] - v[0], u[1] - v[1], u[2] - v[2]};
}

Vector plus(const Vector& u, const Vector& v) {
  return {u[0] + v[0], u[1] + v[1], u[2] + v[2]};
}

// The unit vector along `u`; false for a vector of no length (or none that is a number).
bool unit(const Vector& u, Vector& direction) {
  const double length = std::sqrt(dot(u, u));
  if (!(length > 1e-12) || !std::isfinite(length)) return false;
  direction = scaled(u, 1 / length);
  return true;
}

using Frame = std::array<Vector, 3>;

constexpr Frame kUnturned = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Looking along `axis` (it points at the viewer), with `across`, made perpendicular to it, to
// the right. A cell too flat for that is drawn in its own frame.
Frame frame_along(const Vector& axis, const Vector& across) {
  Vector z, x;
  if (!unit(axis, z) || !unit(minus(across, scaled(z, dot(across, z))), x)) return kUnturned;
  return {x, cross(z, x), z};
}

Frame times(const Frame& m, const Frame& n) {
  Frame product{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      product[at(r)][at(c)] =
          m[at(r)][0] * n[0][at(c)] + m[at(r)][1] * n[1][at(c)] + m[at(r)][2] * n[2][at(c)];
  return product;
}

// The frame turned by `yaw` about the screen's upward axis, then by `pitch` about its
// rightward one (radians).
Frame turned(const Frame& frame, double yaw, double pitch) {
  const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  const Frame about_up = {{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
  const Frame about_right = {{{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}}};
  return times(about_right, times(about_up, frame));
}

Frame frame_of(const CellPicture& picture, View view) {
  const auto& [a, b, c] = picture.vectors;
  switch (view) {
    case View::kAlongA:
      return frame_along(a, b);
    case View::kAlongB:
      return frame_along(b, c);
    case View::kAlongC:
      return frame_along(c, a);
    case View::kPerspective:
      break;
  }
  return turned(frame_along(a, b), kPerspectiveYaw * kDegree, kPerspectivePitch * kDegree);
}

Vector corner(const CellPicture& picture, int i) {
  const auto& [a, b, c] = picture.vectors;
  return plus(plus(scaled(a, i & 1), scaled(b, (i >> 1) & 1)), scaled(c, (i >> 2) & 1));
}

}  // namespace

Vector cartesian_in(const CellPicture& picture, const std::array<double, 3>& frac) {
  const auto& [a, b, c] = picture.vectors;
  return plus(plus(scaled(a, frac[0]), scaled(b, frac[1])), scaled(c, frac[2]));
}

Projection projection_for(const CellPicture& picture, View view) {
  Projection projection;
  projection.frame = frame_of(picture, view);
  projection.perspective = view == View::kPerspective;
  projection.centre = scaled(corner(picture, 7), 0.5);
  double radius = 0;
  auto reach = [&](const Vector& p) {
    const Vector d = minus(p, projection.centre);
    const double r = std::sqrt(dot(d, d));
    if (std::isfinite(r) && r > radius) radius = r;
  };
  for (int i = 0; i < 8; ++i) reach(corner(picture, i));
  for (const PictureAtom& atom : picture.atoms) reach(cartesian_in(picture, atom.frac));
  for (const PictureAtom& atom : picture.reading) reach(cartesian_in(picture, atom.frac));
  projection.radius = radius > 0 ? radius : 1;
  return projection;
}

ScreenPoint project(const Projection& projection, const Vector& point) {
  const Vector d = minus(point, projection.centre);
  const Frame& frame = projection.frame;
  const double qx = dot(frame[0], d), qy = dot(frame[1], d), qz = dot(frame[2], d);
  const double camera = kCameraDistance * projection.radius;
  // Perspective: nearer points larger, by the camera's distance over theirs; the nearest
  // possible point sets the scale, so that it too stays inside.
  const double enlarged = projection.perspective ? camera / (camera - qz) : 1;
  const double most = projection.perspective ? camera / (camera - projection.radius) : 1;
  const double half = kDrawingSize / 2;
  const double scale = (half - kDrawingMargin) / (projection.radius * most) * enlarged;
  return {half + qx * scale, half - qy * scale, qz, scale};
}

}  // namespace lf::picture
