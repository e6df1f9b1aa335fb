// The image decoders other than PNG (libtiff, libjpeg, libwebp), the audio
// file reader (libsndfile) and the audio output (OpenAL) load on the first
// call into them (platform/host/LoadOnUse.h), with their own dependencies
// (the codecs of TIFF and of the audio formats, the sound system's
// libraries). The sonames come from the build.
#include <cstdarg>
#include <cstdio>

#include <AL/al.h>
#include <AL/alc.h>
#include <jpeglib.h>
#include <sndfile.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "platform/host/LoadOnUse.h"

namespace {
// Each soname is what loadOnUse hands to dlopen. All forwards that name the same soname share one
// library handle.
constexpr const char* Tiff = KITE_SONAME_TIFF;
constexpr const char* Jpeg = KITE_SONAME_JPEG;
constexpr const char* Webp = KITE_SONAME_WEBP;
constexpr const char* Sndfile = KITE_SONAME_SNDFILE;
// This one soname serves both the al and the alc entry points below.
constexpr const char* OpenAL = KITE_SONAME_OPENAL;
}  // namespace

// Each forward's parameter list must agree with the header's prototype. The definition has C
// linkage, which allows no overload, so a differing list fails to compile, and decltype(&(name))
// gives the cast the header's exact function type. The static in each forward is initialised once
// even when threads make the first call together. So each function is looked up once, and its
// first call is where a missing library or symbol ends the process.
KITE_FORWARD(Tiff, TIFF*, TIFFClientOpen,
             (const char* name, const char* mode, thandle_t h, TIFFReadWriteProc read, TIFFReadWriteProc write,
              TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size, TIFFMapFileProc map,
              TIFFUnmapFileProc unmap),
             (name, mode, h, read, write, seek, close, size, map, unmap))
KITE_FORWARD(Tiff, void, TIFFClose, (TIFF * t), (t))
KITE_FORWARD(Tiff, void*, _TIFFmalloc, (tmsize_t n), (n))
KITE_FORWARD(Tiff, void, _TIFFfree, (void* p), (p))
KITE_FORWARD(Tiff, int, TIFFVGetField, (TIFF * t, uint32_t tag, va_list ap), (t, tag, ap))
KITE_FORWARD(Tiff, int, TIFFReadRGBAImageOriented,
             (TIFF * t, uint32_t w, uint32_t h, uint32_t* raster, int orientation, int stop),
             (t, w, h, raster, orientation, stop))
KITE_FORWARD(Tiff, TIFFErrorHandler, TIFFSetErrorHandler, (TIFFErrorHandler f), (f))
KITE_FORWARD(Tiff, TIFFErrorHandler, TIFFSetWarningHandler, (TIFFErrorHandler f), (f))

// A field's value arguments depend on its tag: they go on as the list.
extern "C" int TIFFGetField(TIFF* t, uint32_t tag, ...) {
  // TIFFGetField is variadic, so KITE_FORWARD cannot pass its fixed argument list on. It is
  // written here on top of the forwarded TIFFVGetField instead.
  va_list ap;
  va_start(ap, tag);
  // This first call into TIFFVGetField is what loads libtiff, like any other forward.
  int found = TIFFVGetField(t, tag, ap);
  va_end(ap);
  return found;
}

// jpeg_CreateCompress and jpeg_CreateDecompress are the functions behind jpeglib's
// jpeg_create_compress and jpeg_create_decompress macros, which add the library version and
// structure size. Likewise, the WebP names ending in Internal are what the header's inline
// WebPGetFeatures and WebPInitDecoderConfig call.
KITE_FORWARD(Jpeg, struct jpeg_error_mgr*, jpeg_std_error, (struct jpeg_error_mgr * e), (e))
KITE_FORWARD(Jpeg, void, jpeg_CreateCompress, (j_compress_ptr c, int version, size_t size), (c, version, size))
KITE_FORWARD(Jpeg, void, jpeg_CreateDecompress, (j_decompress_ptr c, int version, size_t size), (c, version, size))
KITE_FORWARD(Jpeg, void, jpeg_destroy_compress, (j_compress_ptr c), (c))
KITE_FORWARD(Jpeg, void, jpeg_destroy_decompress, (j_decompress_ptr c), (c))
KITE_FORWARD(Jpeg, void, jpeg_stdio_dest, (j_compress_ptr c, FILE* f), (c, f))
KITE_FORWARD(Jpeg, void, jpeg_mem_src, (j_decompress_ptr c, const unsigned char* in, unsigned long n), (c, in, n))
KITE_FORWARD(Jpeg, void, jpeg_set_defaults, (j_compress_ptr c), (c))
KITE_FORWARD(Jpeg, void, jpeg_set_quality, (j_compress_ptr c, int quality, boolean baseline), (c, quality, baseline))
KITE_FORWARD(Jpeg, void, jpeg_start_compress, (j_compress_ptr c, boolean all), (c, all))
KITE_FORWARD(Jpeg, JDIMENSION, jpeg_write_scanlines, (j_compress_ptr c, JSAMPARRAY rows, JDIMENSION n), (c, rows, n))
KITE_FORWARD(Jpeg, void, jpeg_finish_compress, (j_compress_ptr c), (c))
KITE_FORWARD(Jpeg, int, jpeg_read_header, (j_decompress_ptr c, boolean image), (c, image))
KITE_FORWARD(Jpeg, boolean, jpeg_start_decompress, (j_decompress_ptr c), (c))
KITE_FORWARD(Jpeg, JDIMENSION, jpeg_read_scanlines, (j_decompress_ptr c, JSAMPARRAY rows, JDIMENSION n), (c, rows, n))

KITE_FORWARD(Webp, VP8StatusCode, WebPGetFeaturesInternal,
             (const uint8_t* data, size_t n, WebPBitstreamFeatures* f, int version), (data, n, f, version))
KITE_FORWARD(Webp, int, WebPInitDecoderConfigInternal, (WebPDecoderConfig * c, int version), (c, version))
KITE_FORWARD(Webp, VP8StatusCode, WebPDecode, (const uint8_t* data, size_t n, WebPDecoderConfig* c), (data, n, c))

KITE_FORWARD(Sndfile, SNDFILE*, sf_open, (const char* path, int mode, SF_INFO* info), (path, mode, info))
KITE_FORWARD(Sndfile, int, sf_close, (SNDFILE * f), (f))
KITE_FORWARD(Sndfile, int, sf_command, (SNDFILE * f, int command, void* data, int size), (f, command, data, size))
KITE_FORWARD(Sndfile, int, sf_error, (SNDFILE * f), (f))
KITE_FORWARD(Sndfile, sf_count_t, sf_read_raw, (SNDFILE * f, void* out, sf_count_t n), (f, out, n))
KITE_FORWARD(Sndfile, sf_count_t, sf_readf_short, (SNDFILE * f, short* out, sf_count_t n), (f, out, n))
KITE_FORWARD(Sndfile, sf_count_t, sf_seek, (SNDFILE * f, sf_count_t frames, int whence), (f, frames, whence))

KITE_FORWARD(OpenAL, void, alBufferData, (ALuint b, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq),
             (b, format, data, size, freq))
KITE_FORWARD(OpenAL, void, alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers))
KITE_FORWARD(OpenAL, void, alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources))
KITE_FORWARD(OpenAL, void, alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers))
KITE_FORWARD(OpenAL, void, alGenSources, (ALsizei n, ALuint* sources), (n, sources))
KITE_FORWARD(OpenAL, ALenum, alGetError, (void), ())
KITE_FORWARD(OpenAL, void, alGetSource3f, (ALuint s, ALenum param, ALfloat* x, ALfloat* y, ALfloat* z),
             (s, param, x, y, z))
KITE_FORWARD(OpenAL, void, alGetSourcef, (ALuint s, ALenum param, ALfloat* value), (s, param, value))
KITE_FORWARD(OpenAL, void, alGetSourcei, (ALuint s, ALenum param, ALint* value), (s, param, value))
KITE_FORWARD(OpenAL, void, alSource3f, (ALuint s, ALenum param, ALfloat x, ALfloat y, ALfloat z), (s, param, x, y, z))
KITE_FORWARD(OpenAL, void, alSourcef, (ALuint s, ALenum param, ALfloat value), (s, param, value))
KITE_FORWARD(OpenAL, void, alSourcei, (ALuint s, ALenum param, ALint value), (s, param, value))
KITE_FORWARD(OpenAL, void, alSourcePlay, (ALuint s), (s))
KITE_FORWARD(OpenAL, void, alSourcePause, (ALuint s), (s))
KITE_FORWARD(OpenAL, void, alSourceStop, (ALuint s), (s))
KITE_FORWARD(OpenAL, void, alSourceRewind, (ALuint s), (s))
KITE_FORWARD(OpenAL, void, alSourceQueueBuffers, (ALuint s, ALsizei n, const ALuint* buffers), (s, n, buffers))
KITE_FORWARD(OpenAL, void, alSourceUnqueueBuffers, (ALuint s, ALsizei n, ALuint* buffers), (s, n, buffers))
KITE_FORWARD(OpenAL, ALCdevice*, alcOpenDevice, (const ALCchar* name), (name))
KITE_FORWARD(OpenAL, ALCboolean, alcCloseDevice, (ALCdevice * device), (device))
KITE_FORWARD(OpenAL, ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attributes), (device, attributes))
KITE_FORWARD(OpenAL, void, alcDestroyContext, (ALCcontext * context), (context))
KITE_FORWARD(OpenAL, ALCcontext*, alcGetCurrentContext, (void), ())
KITE_FORWARD(OpenAL, ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context))
