// Allocation hooks and the engine glue of the skeletal animation runtime.
#pragma once

#include <cstddef>

struct spAtlasPage;

// The debug hook gets the size, source file and line; nothing installs one.
extern void* (*_spDebugMallocFunc)(size_t size, const char* file, int line);
extern void* (*_spMallocFunc)(size_t size);
extern void (*_spFreeFunc)(void* pointer);

void* _malloc(size_t size, const char* file, int line);
void* _calloc(size_t count, size_t size, const char* file, int line);
void _free(void* pointer);

#define SP_MALLOC(TYPE, COUNT) static_cast<TYPE*>(_malloc(sizeof(TYPE) * static_cast<size_t>(COUNT), __FILE__, __LINE__))
#define SP_CALLOC(TYPE, COUNT) static_cast<TYPE*>(_calloc(static_cast<size_t>(COUNT), sizeof(TYPE), __FILE__, __LINE__))
#define SP_NEW(TYPE) SP_CALLOC(TYPE, 1)
#define SP_FREE(VALUE) _free(const_cast<void*>(static_cast<const void*>(VALUE)))

// An owned copy of a zero-terminated text (null for null).
char* _spCopyString(const char* text);
// Replaces an owned string with a copy of another.
void _spSetString(char** field, const char* text);

// The whole file as an owned zero-terminated buffer (length without the zero); null when empty or missing.
char* _spUtil_readFile(const char* path, int* length);

void _spAtlasPage_createTexture(spAtlasPage* page, const char* path);
void _spAtlasPage_disposeTexture(spAtlasPage* page);
