// A small tree-building JSON parser for skeleton files.
#pragma once

#include <cstdint>

enum : int32_t {
  Json_False = 0,
  Json_True = 1,
  Json_NULL = 2,
  Json_Number = 3,
  Json_String = 4,
  Json_Array = 5,
  Json_Object = 6,
};

struct Json {
  Json* next;
  Json* child;
  int32_t type;
  int32_t size;
  char* valueString;
  int32_t valueInt;
  float valueFloat;
  char* name;
};

// The root of the parsed text, or null (Json_getError then points at the failure).
Json* Json_create(const char* text);
void Json_dispose(Json* node);
// First member named so, ignoring ASCII letter case.
Json* Json_getItem(Json* object, const char* name);
const char* Json_getString(Json* object, const char* name, const char* defaultValue);
float Json_getFloat(Json* object, const char* name, float defaultValue);
int32_t Json_getInt(Json* object, const char* name, int32_t defaultValue);
const char* Json_getError();
