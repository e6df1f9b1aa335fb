/*
 * Gives each typed visit overload a default that forwards to visitObject, so a visitor that
 * overrides only visitObject still receives every legacy value type.
 */
#include "foundation/Clonable.h"

#include "foundation/LegacyArray.h"
#include "foundation/LegacyDictionary.h"
#include "foundation/LegacyNumbers.h"
#include "foundation/LegacyString.h"

namespace kite {

void DataVisitor::visit(const __Bool* p) { visitObject(p); }
void DataVisitor::visit(const __Integer* p) { visitObject(p); }
void DataVisitor::visit(const __Double* p) { visitObject(p); }
void DataVisitor::visit(const __String* p) { visitObject(p); }
void DataVisitor::visit(const __Array* p) { visitObject(p); }
void DataVisitor::visit(const __Dictionary* p) { visitObject(p); }

}  // namespace kite
