/*
 * Exercises the legacy string, number-box, array and dictionary containers through their public
 * calls, checking values, element order and reference counts. Each test opens an AutoreleasePool
 * before any create factory runs. Stack objects such as Plain start at one reference, so a count
 * of 2 means a container holds one retain. Tests end with removeAllObjects so no container still
 * retains a stack object when it leaves scope. LogCapture collects log lines so a refused call can
 * be shown to have logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/AutoreleasePool.h"
#include "foundation/LegacyArray.h"
#include "foundation/LegacyDictionary.h"
#include "foundation/LegacyNumbers.h"
#include "foundation/LegacyString.h"
#include "support/LogCapture.h"

using namespace kite;

namespace {

// Adds nothing to Ref; the clone tests show containers skip it when copying.
class Plain : public Ref {
 public:
  Plain() = default;
};

// Collects string keys in KT_DICT_FOREACH order, which shows that replacing a key's object moves
// that key to the end; it reads getStrKey, so it suits string-keyed dictionaries only.
std::vector<std::string> keysInOrder(__Dictionary* dict) {
  std::vector<std::string> keys;
  DictElement* element = nullptr;
  KT_DICT_FOREACH(dict, element) { keys.push_back(element->getStrKey()); }
  return keys;
}

// Appends one word per overload called, so both the choice of overload and the call order can be
// checked in one string; __Array has no overload here and lands in visitObject.
class Recorder : public DataVisitor {
 public:
  std::string seen;
  void visitObject(const Ref*) override { seen += "object "; }
  void visit(const __String*) override { seen += "string "; }
  void visit(const __Integer*) override { seen += "integer "; }
};

}  // namespace

// Numeric and boolean readings of the text.
TEST(LegacyString, Conversions) {
  AutoreleasePool pool("test");
  // "FALSE" reads true while "false" reads false, so the boolean match is case-sensitive; "12abc"
  // reads only its leading digits; "1.123456789" must give exactly 1.1234567, so the double
  // reading does not keep every digit.
  struct Case {
    const char* text;
    int i;
    double d;
    bool b;
  } cases[] = {{"12abc", 12, 12.0, true}, {"", 0, 0.0, false},      {"false", 0, 0.0, false},
               {"0", 0, 0.0, false},      {"FALSE", 0, 0.0, true},   {"-3.25", -3, -3.25, true},
               {"1.123456789", 1, 1.1234567, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    __String* s = __String::create(c.text);
    EXPECT_EQ(s->intValue(), c.i);
    EXPECT_DOUBLE_EQ(s->doubleValue(), c.d);
    EXPECT_FLOAT_EQ(s->floatValue(), static_cast<float>(c.d));
    EXPECT_EQ(s->boolValue(), c.b);
  }
  // "-1" read as unsigned wraps to 2^32 - 1.
  EXPECT_EQ(__String::create("-1")->uintValue(), 4294967295u);
}

// Data stops at the first zero byte; formatting is cut to the buffer; equality is by text.
TEST(LegacyString, CreateFormatAndEquality) {
  AutoreleasePool pool("test");
  // The zero byte ends the text, so three bytes give "a"; null data yields null rather than an
  // empty string; the single byte at offset 2 is read without any terminator.
  const unsigned char bytes[] = {'a', 0, 'b'};
  EXPECT_STREQ(__String::createWithData(bytes, 3)->getCString(), "a");
  EXPECT_EQ(__String::createWithData(nullptr, 3), nullptr);
  EXPECT_STREQ(__String::createWithData(bytes + 2, 1)->getCString(), "b");

  // Formatting 200,000 characters yields 102,399, one less than 102,400.
  std::string big(200000, 'x');
  __String* s = __String::createWithFormat("%s", big.c_str());
  EXPECT_EQ(s->length(), 102399u);
  EXPECT_STREQ(__String::createWithFormat("%d-%s", 7, "z")->getCString(), "7-z");

  __String* a = __String::create("same");
  Plain other;
  // A trailing space breaks equality, and null or a non-string is never equal; compare is negative
  // because 'e' sorts before 'f'.
  EXPECT_TRUE(a->isEqual(__String::create("same")));
  EXPECT_FALSE(a->isEqual(__String::create("same ")));
  EXPECT_FALSE(a->isEqual(nullptr));
  EXPECT_FALSE(a->isEqual(&other));
  EXPECT_LT(a->compare("samf"), 0);
  __String* copy = a->clone();
  EXPECT_NE(copy, a);
  EXPECT_STREQ(copy->getCString(), "same");
}

// Boxes keep their value through a clone; visitors get the call for the right type.
TEST(LegacyString, BoxesAndVisitor) {
  AutoreleasePool pool("test");
  EXPECT_TRUE(__Bool::create(true)->getValue());
  EXPECT_EQ(__Integer::create(-4)->getValue(), -4);
  // clone returns a Ref, hence the cast.
  auto* d = static_cast<__Double*>(__Double::create(2.5)->clone());
  EXPECT_EQ(d->getValue(), 2.5);
  Recorder r;
  __String::create("x")->acceptVisitor(r);
  __Integer::create(1)->acceptVisitor(r);
  __Array::create()->acceptVisitor(r);
  EXPECT_EQ(r.seen, "string integer object ");
}

// Removal by object takes the first occurrence; removal by array takes one per listing.
TEST(LegacyArray, RemovalCounts) {
  AutoreleasePool pool("test");
  Plain a, b;
  __Array* arr = __Array::create();
  arr->addObject(&a);
  arr->addObject(&b);
  arr->addObject(&a);
  // a b a becomes b a: only the first a goes.
  arr->removeObject(&a);
  ASSERT_EQ(arr->count(), 2);
  EXPECT_EQ(arr->getObjectAtIndex(0), &b);
  EXPECT_EQ(arr->getObjectAtIndex(1), &a);

  // b a a minus the two listings of a leaves b; then dropping minus's own two retains brings a
  // back to 1.
  arr->addObject(&a);
  __Array* minus = __Array::createWithObject(&a);
  minus->addObject(&a);
  arr->removeObjectsInArray(minus);
  ASSERT_EQ(arr->count(), 1);
  EXPECT_EQ(arr->getLastObject(), &b);
  minus->removeAllObjects();
  EXPECT_EQ(a.getReferenceCount(), 1u);
  arr->removeLastObject();
  // On an empty array the last and random objects are null.
  EXPECT_EQ(arr->getLastObject(), nullptr);
  EXPECT_EQ(arr->getRandomObject(), nullptr);
}

// Replacing releases the old object even when asked not to; reverse and exchange reorder.
TEST(LegacyArray, ReplaceReverseExchange) {
  AutoreleasePool pool("test");
  Plain a, b, c;
  // A zero capacity becomes the default of 7.
  __Array* arr = __Array::createWithCapacity(0);
  EXPECT_EQ(arr->capacity(), 7);
  arr->addObject(&a);
  arr->addObject(&b);
  arr->replaceObjectAtIndex(0, &c, false);
  EXPECT_EQ(a.getReferenceCount(), 1u);
  EXPECT_EQ(arr->getObjectAtIndex(0), &c);
  // c b a reverses to a b c; swapping a and b gives b a c; swapping with an object not present
  // changes nothing.
  arr->addObject(&a);  // c b a
  arr->reverseObjects();
  EXPECT_EQ(arr->getObjectAtIndex(0), &a);
  EXPECT_EQ(arr->getObjectAtIndex(2), &c);
  arr->exchangeObject(&a, &b);  // b a c
  EXPECT_EQ(arr->getObjectAtIndex(0), &b);
  Plain absent;
  arr->exchangeObject(&a, &absent);
  EXPECT_EQ(arr->getObjectAtIndex(1), &a);
  Ref* r = arr->getRandomObject();
  EXPECT_TRUE(r == &a || r == &b || r == &c);
  arr->removeAllObjects();
}

// Equality looks at this array's indexes only; a shorter other array is not equal.
TEST(LegacyArray, IsEqualToArray) {
  AutoreleasePool pool("test");
  Plain a, b;
  __Array* empty = __Array::create();
  __Array* one = __Array::createWithObject(&a);
  __Array* two = __Array::createWithObject(&a);
  two->addObject(&b);
  // Only this array's indexes are compared, so [] and [a] both match [a b], but [a b] fails
  // against [a] at index 1.
  EXPECT_TRUE(empty->isEqualToArray(two));
  EXPECT_TRUE(one->isEqualToArray(two));
  EXPECT_FALSE(two->isEqualToArray(one));
  EXPECT_FALSE(one->isEqualToArray(nullptr));
  one->removeAllObjects();
  two->removeAllObjects();
}

// Out-of-range indexes are refused and leave the array as it was.
TEST(LegacyArray, OutOfRangeRefused) {
  AutoreleasePool pool("test");
  test::LogCapture log;
  Plain a;
  __Array* arr = __Array::createWithObject(&a);
  EXPECT_EQ(arr->getObjectAtIndex(1), nullptr);
  EXPECT_EQ(arr->getObjectAtIndex(-1), nullptr);
  arr->removeObjectAtIndex(3);
  arr->replaceObjectAtIndex(1, &a);
  arr->exchangeObjectAtIndex(0, 9);
  arr->insertObject(&a, 5);
  EXPECT_EQ(arr->count(), 1);
  // Still one retain from the array: none of the refused calls added or dropped one.
  EXPECT_EQ(a.getReferenceCount(), 2u);
  EXPECT_FALSE(log.lines().empty());
  arr->removeAllObjects();
}

// A clone copies clonable members and skips the rest; createWithArray is a clone.
TEST(LegacyArray, CloneCopiesClonables) {
  AutoreleasePool pool("test");
  Plain plain;
  __Array* arr = __Array::create();
  arr->addObject(__String::create("s"));
  arr->addObject(&plain);
  arr->addObject(__Integer::create(3));
  // The string is copied to a new object, plain is skipped, and the integer moves up to index 1.
  __Array* copy = __Array::createWithArray(arr);
  ASSERT_EQ(copy->count(), 2);
  EXPECT_NE(copy->getObjectAtIndex(0), arr->getObjectAtIndex(0));
  EXPECT_STREQ(static_cast<__String*>(copy->getObjectAtIndex(0))->getCString(), "s");
  EXPECT_EQ(static_cast<__Integer*>(copy->getObjectAtIndex(1))->getValue(), 3);
  // Cloning an empty array reports capacity 1.
  EXPECT_EQ(__Array::create()->clone()->capacity(), 1);
  arr->removeAllObjects();
}

// Setting the same object keeps one retain; a new object moves the key to the end.
TEST(LegacyDictionary, SetObjectReplaces) {
  AutoreleasePool pool("test");
  Plain a, b;
  __Dictionary* dict = __Dictionary::create();
  dict->setObject(&a, "k1");
  dict->setObject(&b, "k2");
  dict->setObject(&a, "k1");
  // Setting the same object again under k1 keeps its count at 2.
  EXPECT_EQ(a.getReferenceCount(), 2u);
  EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"k1", "k2"}));
  // a loses its only retain; b is now held under both k2 and k1, and k1 moves after k2.
  dict->setObject(&b, "k1");
  EXPECT_EQ(a.getReferenceCount(), 1u);
  EXPECT_EQ(b.getReferenceCount(), 3u);
  EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"k2", "k1"}));
  EXPECT_EQ(dict->objectForKey("k1"), &b);
  dict->removeObjectForKey("k2");
  EXPECT_EQ(dict->objectForKey("k2"), nullptr);
  EXPECT_EQ(b.getReferenceCount(), 2u);
  dict->removeAllObjects();
  EXPECT_EQ(b.getReferenceCount(), 1u);
  // Emptying the dictionary keeps the key kind it had.
  EXPECT_EQ(dict->getDictType(), __Dictionary::DictType::STRING);
}

// The key kind is fixed by the first insertion; keys of the other kind are refused.
TEST(LegacyDictionary, KeyKinds) {
  AutoreleasePool pool("test");
  test::LogCapture log;
  Plain a;
  __Dictionary* fresh = __Dictionary::create();
  // Before any insertion lookups of either kind return null and the kind is NONE.
  EXPECT_EQ(fresh->objectForKey("x"), nullptr);
  EXPECT_EQ(fresh->objectForKey(int64_t{1}), nullptr);
  EXPECT_EQ(fresh->getDictType(), __Dictionary::DictType::NONE);

  __Dictionary* ints = __Dictionary::create();
  ints->setObject(&a, int64_t{-5});
  EXPECT_EQ(ints->objectForKey(int64_t{-5}), &a);
  // The string key is refused and logged, so a keeps the single retain from the -5 entry.
  ints->setObject(&a, "text");
  EXPECT_EQ(ints->objectForKey("text"), nullptr);
  EXPECT_EQ(a.getReferenceCount(), 2u);
  EXPECT_FALSE(log.lines().empty());
  ints->removeAllObjects();
  // The kind stays INT after emptying.
  EXPECT_EQ(ints->getDictType(), __Dictionary::DictType::INT);
}

// Long keys are kept as their last 256 bytes and still found by the full key.
TEST(LegacyDictionary, LongKeys) {
  AutoreleasePool pool("test");
  Plain a;
  __Dictionary* dict = __Dictionary::create();
  // A 300-byte key: 44 'p' then 256 'q'.
  std::string key = std::string(44, 'p') + std::string(256, 'q');
  dict->setObject(&a, key);
  // The second set finds the same entry, so a is retained once.
  dict->setObject(&a, key);
  EXPECT_EQ(a.getReferenceCount(), 2u);
  EXPECT_EQ(dict->objectForKey(key), &a);
  // The 256-byte suffix alone finds the entry, so keys sharing their last 256 bytes share an
  // entry.
  EXPECT_EQ(dict->objectForKey(std::string(256, 'q')), &a);
  EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{std::string(256, 'q')}));
  dict->removeAllObjects();
}

// A clone copies clonable objects under the same keys.
TEST(LegacyDictionary, Clone) {
  AutoreleasePool pool("test");
  Plain plain;
  __Dictionary* dict = __Dictionary::create();
  dict->setObject(__String::create("v"), "s");
  dict->setObject(&plain, "p");
  __Dictionary* copy = dict->clone();
  // The non-clonable object is not copied, so its key is absent in the clone.
  EXPECT_EQ(copy->objectForKey("p"), nullptr);
  auto* s = static_cast<__String*>(copy->objectForKey("s"));
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->getCString(), "v");
  EXPECT_NE(s, dict->objectForKey("s"));

  __Dictionary* ints = __Dictionary::create();
  ints->setObject(__Integer::create(9), int64_t{4});
  EXPECT_EQ(static_cast<__Integer*>(ints->clone()->objectForKey(int64_t{4}))->getValue(), 9);
  // An empty dictionary clones to one with no element table.
  EXPECT_EQ(__Dictionary::create()->clone()->_elements, nullptr);
  dict->removeAllObjects();
}
