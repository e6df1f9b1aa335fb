/*
 * Reads typed values from RapidJSON values without changing them. Each public getter first goes
 * through file-local lookups that check object type, key presence and array bounds, and scalar
 * reads also check for null. Lookups that return references fall back to one shared null value, so
 * they can be chained and a failed step just yields null. Scalar getters instead return the
 * caller's default on a missing, null or mistyped value.
 */
#include "editor-support/studio/DictionaryHelper.h"

#include <cmath>
#include <limits>

#include "editor-support/studio/ReadingRules.h"

namespace kitestudio {

namespace {

DictionaryHelper* gDictionaryHelper = nullptr;

// A function-local static keeps handed-out references valid for the program's life, and every
// failed lookup returns this same object.
const rapidjson::Value& sharedNull() {
  static const rapidjson::Value null;
  return null;
}

// The member, or null when root is no object or lacks it.
const rapidjson::Value* member(const rapidjson::Value& root, const char* key) {
  // FindMember is called only on objects, and a null key finds nothing.
  if (!key || !root.IsObject()) return nullptr;
  auto it = root.FindMember(key);
  return it != root.MemberEnd() ? &it->value : nullptr;
}

// The member when it is there and not null.
const rapidjson::Value* present(const rapidjson::Value& root, const char* key) {
  const rapidjson::Value* v = member(root, key);
  return v && !v->IsNull() ? v : nullptr;
}

// Negatives are rejected before the unsigned cast: with three elements, index 3 or -1 gives null
// and index 2 gives the last.
const rapidjson::Value* element(const rapidjson::Value& array, int index) {
  if (!array.IsArray() || index < 0 || rapidjson::SizeType(index) >= array.Size()) return nullptr;
  return &array[rapidjson::SizeType(index)];
}

// Element idx of member key when both are there and not null.
const rapidjson::Value* presentElement(const rapidjson::Value& root, const char* key, int index) {
  const rapidjson::Value* array = present(root, key);
  const rapidjson::Value* v = array ? element(*array, index) : nullptr;
  return v && !v->IsNull() ? v : nullptr;
}

}  // namespace

DictionaryHelper* DictionaryHelper::getInstance() {
  // Created on first call; after destroyInstance the next call makes a fresh instance, so earlier
  // pointers to it must not be used.
  if (!gDictionaryHelper) gDictionaryHelper = new DictionaryHelper();
  return gDictionaryHelper;
}

void DictionaryHelper::destroyInstance() {
  delete gDictionaryHelper;
  gDictionaryHelper = nullptr;
}

const rapidjson::Value& DictionaryHelper::getSubDictionary_json(const rapidjson::Value& root,
                                                                const char* key) {
  const rapidjson::Value* v = member(root, key);
  return v ? *v : sharedNull();
}

const rapidjson::Value& DictionaryHelper::getSubDictionary_json(const rapidjson::Value& root,
                                                                const char* key, int index) {
  // A missing or non-array member falls through element, which returns null, so the shared null
  // comes back.
  const rapidjson::Value* array = member(root, key);
  const rapidjson::Value* v = array ? element(*array, index) : nullptr;
  return v ? *v : sharedNull();
}

const rapidjson::Value& DictionaryHelper::getSubDictionary_json(const rapidjson::Value& root,
                                                                int index) {
  const rapidjson::Value* v = element(root, index);
  return v ? *v : sharedNull();
}

int DictionaryHelper::getIntValue_json(const rapidjson::Value& root, const char* key, int def) {
  const rapidjson::Value* v = present(root, key);
  if (!v || !v->IsNumber()) return def;
  // Whole numbers that fit an int return directly. Others are truncated: 2.9 gives 2, -2.9 gives
  // -2, and 4e9 falls outside int and gives the default.
  if (v->IsInt()) return v->GetInt();
  const double d = std::trunc(v->GetDouble());
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) return def;
  return static_cast<int>(d);
}

float DictionaryHelper::getFloatValue_json(const rapidjson::Value& root, const char* key,
                                           float def) {
  const rapidjson::Value* v = present(root, key);
  return v && v->IsNumber() ? toFloat(v->GetDouble()) : def;
}

bool DictionaryHelper::getBooleanValue_json(const rapidjson::Value& root, const char* key,
                                            bool def) {
  const rapidjson::Value* v = present(root, key);
  // Only a missing or null member yields the default; false, 1 or the string "true" all give
  // false.
  return v ? v->IsTrue() : def;
}

const char* DictionaryHelper::getStringValue_json(const rapidjson::Value& root, const char* key,
                                                  const char* def) {
  const rapidjson::Value* v = present(root, key);
  // The returned pointer refers into the document and is valid only while the document is.
  return v && v->IsString() ? v->GetString() : def;
}

int DictionaryHelper::getArrayCount_json(const rapidjson::Value& root, const char* key, int def) {
  const rapidjson::Value* v = present(root, key);
  // Sizes beyond int range return the default instead of wrapping negative.
  if (!v || !v->IsArray() || v->Size() > rapidjson::SizeType(std::numeric_limits<int>::max()))
    return def;
  return static_cast<int>(v->Size());
}

float DictionaryHelper::getFloatValueFromArray_json(const rapidjson::Value& root,
                                                    const char* arrayKey, int idx, float def) {
  // A null array member and a null element both yield the default.
  const rapidjson::Value* v = presentElement(root, arrayKey, idx);
  return v && v->IsNumber() ? toFloat(v->GetDouble()) : def;
}

const char* DictionaryHelper::getStringValueFromArray_json(const rapidjson::Value& root,
                                                           const char* arrayKey, int idx,
                                                           const char* def) {
  const rapidjson::Value* v = presentElement(root, arrayKey, idx);
  return v && v->IsString() ? v->GetString() : def;
}

const rapidjson::Value& DictionaryHelper::getDictionaryFromArray_json(const rapidjson::Value& root,
                                                                      const char* key, int idx) {
  return getSubDictionary_json(root, key, idx);
}

bool DictionaryHelper::checkObjectExist_json(const rapidjson::Value& root) {
  // The shared null returned by a failed lookup therefore reads as absent.
  return !root.IsNull();
}

bool DictionaryHelper::checkObjectExist_json(const rapidjson::Value& root, const char* key) {
  // A member holding null counts as existing here, though the typed getters treat it as missing.
  return member(root, key) != nullptr;
}

bool DictionaryHelper::checkObjectExist_json(const rapidjson::Value& root, int index) {
  return element(root, index) != nullptr;
}

}  // namespace kitestudio
