/*
 * Covers the drawing data that does more than store values: a box distance, property lookups that
 * fall back to a default without adding an entry, a surface copied on demand, and the single
 * lighting object.
 */
#include "platform/engine/render_data.h"

#include <algorithm>
#include <cmath>

namespace harbor::engine {

float Box::sqrDistance(const Vec3& p) const {
  // Per axis, the gap between v and the nearer face, 0 between the faces; a negative size counts
  // as its positive. With center 0, size 2 and p.x 4, the gap is 4 - 1 = 3 and adds 9.
  auto axis = [](float v, float c, float half) {
    const float d = std::max(std::abs(v - c) - std::abs(half), 0.0f);
    return d * d;
  };
  return axis(p.x, center.x, size.x / 2) + axis(p.y, center.y, size.y / 2) + axis(p.z, center.z, size.z / 2);
}

float Surface::getFloat(const std::string& name) const {
  auto found = m_floats.find(name);
  return found == m_floats.end() ? 0 : found->second;
}

Color Surface::getColor(const std::string& name) const {
  auto found = m_colors.find(name);
  return found == m_colors.end() ? Color{0, 0, 0, 0} : found->second;
}

std::shared_ptr<Texture> Surface::getTexture(const std::string& name) const {
  auto found = m_textures.find(name);
  return found == m_textures.end() ? nullptr : found->second;
}

Vec4 Surface::getVector(const std::string& name) const {
  auto found = m_vectors.find(name);
  return found == m_vectors.end() ? Vec4{} : found->second;
}

Mat4 Surface::getMatrix(const std::string& name) const {
  auto found = m_matrices.find(name);
  return found == m_matrices.end() ? Mat4::identity() : found->second;
}

std::shared_ptr<RenderImage> Surface::getImage(const std::string& name) const {
  auto found = m_images.find(name);
  return found == m_images.end() ? nullptr : found->second;
}

Surface* Drawable::surface() {
  // Later changes to sharedSurface do not reach a copy already made, though both still point at
  // the same textures and images.
  if (!m_own && sharedSurface) m_own = std::make_shared<Surface>(*sharedSurface);
  return m_own.get();
}

GlobalLighting& GlobalLighting::current() {
  static GlobalLighting lighting;
  return lighting;
}

}  // namespace harbor::engine
