// Field reads shared by every layout reader. A string that is absent reads as
// empty; a struct that is absent reads as the value the editor converter
// starts from: position, size, rotation skew and anchor 0, scale 1, colour
// opaque white, cap insets 0, gradient vector (0, -0.5), 3D scale 1.
#pragma once

#include <string>

#include "editor-support/studio/StudioLayout_generated.h"
#include "foundation/Geometry.h"
#include "foundation/Types.h"

namespace kitestudio::field {

inline std::string text(const flatbuffers::String* value) { return value ? value->str() : std::string(); }

inline kite::Vec2 position(const schema::Position* p) { return p ? kite::Vec2(p->x(), p->y()) : kite::Vec2(0, 0); }
inline kite::Vec2 scale(const schema::Scale* s) { return s ? kite::Vec2(s->x(), s->y()) : kite::Vec2(1, 1); }
inline kite::Vec2 rotationSkew(const schema::RotationSkew* r) {
  return r ? kite::Vec2(r->x(), r->y()) : kite::Vec2(0, 0);
}
inline kite::Vec2 anchorPoint(const schema::AnchorPoint* a) {
  return a ? kite::Vec2(a->x(), a->y()) : kite::Vec2(0, 0);
}
inline kite::Color4B color(const schema::Color* c) {
  return c ? kite::Color4B(c->r(), c->g(), c->b(), c->a()) : kite::Color4B(255, 255, 255, 255);
}
inline kite::Vec2 colorVector(const schema::ColorVector* v) {
  return v ? kite::Vec2(v->x(), v->y()) : kite::Vec2(0, -0.5f);
}
inline kite::Size size(const schema::FlatSize* s) { return s ? kite::Size(s->width(), s->height()) : kite::Size(0, 0); }
inline kite::Rect capInsets(const schema::CapInsets* c) {
  return c ? kite::Rect(c->x(), c->y(), c->width(), c->height()) : kite::Rect(0, 0, 0, 0);
}
// Absent: the fallback the calling reader gives.
inline kite::BlendFunc blendFunc(const schema::BlendFunc* b, const kite::BlendFunc& fallback) {
  return b ? kite::BlendFunc{static_cast<uint32_t>(b->src()), static_cast<uint32_t>(b->dst())} : fallback;
}
inline kite::Vec3 vector3(const schema::Vector3* v, const kite::Vec3& fallback) {
  return v ? kite::Vec3(v->x(), v->y(), v->z()) : fallback;
}

}  // namespace kitestudio::field
