// Reference-counted boxes holding one bool, int or double.
#pragma once

#include "foundation/Clonable.h"
#include "foundation/Ref.h"

namespace kite {

// Box is the derived class itself, so create returns that exact type and acceptVisitor hands the
// visitor a pointer of that type, picking the matching overload.
template <class T, class Box>
class LegacyBox : public Ref, public Clonable {
 public:
  // Autoreleased; never null.
  static Box* create(T v) {
    Box* ret = new Box(v);
    ret->autorelease();
    return ret;
  }
  T getValue() const { return _value; }
  // The copy is a new autoreleased box with the same value; the caller keeps it only by retaining
  // it.
  Clonable* clone() const override { return create(_value); }
  virtual void acceptVisitor(DataVisitor& visitor) { visitor.visit(static_cast<const Box*>(this)); }

 protected:
  explicit LegacyBox(T v) : _value(v) {}
  T _value;
};

class __Bool : public LegacyBox<bool, __Bool> {
 public:
  explicit __Bool(bool v) : LegacyBox(v) {}
};

class __Integer : public LegacyBox<int, __Integer> {
 public:
  explicit __Integer(int v) : LegacyBox(v) {}
};

class __Double : public LegacyBox<double, __Double> {
 public:
  explicit __Double(double v) : LegacyBox(v) {}
};

}  // namespace kite
