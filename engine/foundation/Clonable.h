// Interface of objects that can copy themselves, and the visitor the legacy
// value types accept.
#pragma once

namespace kite {

class Ref;
class __Bool;
class __Integer;
class __Double;
class __String;
class __Array;
class __Dictionary;

class Clonable {
 public:
  // A new autoreleased copy.
  virtual Clonable* clone() const = 0;
  virtual ~Clonable() = default;
};

class DataVisitor {
 public:
  virtual ~DataVisitor() = default;
  virtual void visitObject(const Ref* p) = 0;
  // Each defaults to visitObject.
  virtual void visit(const __Bool* p);
  virtual void visit(const __Integer* p);
  virtual void visit(const __Double* p);
  virtual void visit(const __String* p);
  virtual void visit(const __Array* p);
  virtual void visit(const __Dictionary* p);
};

}  // namespace kite
