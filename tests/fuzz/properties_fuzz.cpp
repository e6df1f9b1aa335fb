// Properties reader: load a file of the input, then walk the tree and read
// every property in each of its typed forms.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "foundation/Mat4.h"
#include "foundation/Properties.h"
#include "foundation/Quaternion.h"
#include "foundation/Vec2.h"
#include "foundation/Vec3.h"
#include "foundation/Vec4.h"

namespace {

// Walking stops past depth 200, bounding recursion however deep the namespaces nest; a null tree
// returns at once.
void walk(kite::Properties* p, int depth) {
  if (!p || depth > 200) return;
  p->rewind();
  // Every getter runs on every name whatever its type, so each conversion meets text written for
  // another type.
  while (const char* name = p->getNextProperty()) {
    p->getType(name);
    p->getString(name);
    p->getInt(name);
    p->getLong(name);
    p->getFloat(name);
    p->getBool(name);
    kite::Vec2 v2;
    kite::Vec3 v3;
    kite::Vec4 v4;
    kite::Mat4 m;
    kite::Quaternion q;
    p->getVec2(name, &v2);
    p->getVec3(name, &v3);
    p->getVec4(name, &v4);
    p->getMat4(name, &m);
    p->getQuaternionFromAxisAngle(name, &q);
    p->getColor(name, &v3);
    p->getColor(name, &v4);
  }
  while (kite::Properties* child = p->getNextNamespace()) walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kite::fuzz::FuzzFolder scratch("kite-properties-fuzz");
  static const std::string path = scratch.file("input");
  // An input that cannot be written is skipped.
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  // The same file is loaded whole and with two fragment suffixes on its path.
  for (const char* fragment : {"", "#m", "#m/t"}) {
    kite::Properties* p = kite::Properties::createNonRefCounted(path + fragment);
    walk(p, 0);
    // A non-ref-counted tree belongs to the caller; deleting a null one does nothing.
    delete p;
  }
  return 0;
}
