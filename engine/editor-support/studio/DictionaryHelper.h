// Typed reads of members and array elements of a parsed JSON document, each
// with the value to use when the member is missing, null or of another type.
// Never changes the document and never trips one of RapidJSON's assertions.
#pragma once

#include <rapidjson/document.h>

namespace kitestudio {

class DictionaryHelper {
 public:
  static DictionaryHelper* getInstance();
  static void destroyInstance();

  // The member (the shared null value when missing or root is no object).
  const rapidjson::Value& getSubDictionary_json(const rapidjson::Value& root, const char* key);
  // Element `index` of member `key`, or of root (the shared null value
  // when out of range or not an array).
  const rapidjson::Value& getSubDictionary_json(const rapidjson::Value& root, const char* key,
                                                int index);
  const rapidjson::Value& getSubDictionary_json(const rapidjson::Value& root, int index);

  // A number, truncated toward zero; the default outside 32 bits.
  int getIntValue_json(const rapidjson::Value& root, const char* key, int def = 0);
  float getFloatValue_json(const rapidjson::Value& root, const char* key, float def = 0.0f);
  // True only for JSON true.
  bool getBooleanValue_json(const rapidjson::Value& root, const char* key, bool def = false);
  const char* getStringValue_json(const rapidjson::Value& root, const char* key,
                                  const char* def = nullptr);
  int getArrayCount_json(const rapidjson::Value& root, const char* key, int def = 0);

  float getFloatValueFromArray_json(const rapidjson::Value& root, const char* arrayKey, int idx,
                                    float def = 0.0f);
  const char* getStringValueFromArray_json(const rapidjson::Value& root, const char* arrayKey,
                                           int idx, const char* def = nullptr);
  const rapidjson::Value& getDictionaryFromArray_json(const rapidjson::Value& root,
                                                      const char* key, int idx);

  // root is not null.
  bool checkObjectExist_json(const rapidjson::Value& root);
  // root has the member (which may itself be null).
  bool checkObjectExist_json(const rapidjson::Value& root, const char* key);
  // root is an array with an element at index.
  bool checkObjectExist_json(const rapidjson::Value& root, int index);
};

}  // namespace kitestudio
