// Image decoding of untrusted bytes: every container and wrapper through
// Image, then the block decoders and the TGA reader directly, with both GPU
// capability settings. The first byte picks the settings.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/BlockDecoders.h"
#include "foundation/ETC1.h"
#include "foundation/Image.h"
#include "foundation/PVRTC.h"
#include "foundation/RenderEnvironment.h"
#include "foundation/TGAlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  kite::TextureCapabilities caps;
  caps.pvrtc = settings & 1;
  caps.s3tc = settings & 2;
  caps.atitc = settings & 4;
  caps.npot = settings & 8;
  caps.bgra8888 = settings & 16;
  kite::setTextureCapabilities(caps);

  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  {
    auto* image = new kite::Image();
    if (image->initWithImageData(body, static_cast<ssize_t>(length))) {
      // Touch every level the table claims.
      volatile unsigned sum = 0;
      for (int i = 0; i < image->getNumberOfMipmaps(); ++i) {
        const kite::MipmapInfo& m = image->getMipmaps()[i];
        for (int k = 0; k < m.len; k += 61) sum = sum + m.address[k];
      }
      if (image->getDataLen() > 0) sum = sum + image->getData()[image->getDataLen() - 1];
    }
    image->release();
  }

  if (kite::sImageTGA* tga = kite::tgaLoadBuffer(body, static_cast<long>(length))) kite::tgaDestroy(tga);

  // Block decoders on small sizes taken from the settings byte.
  const int w = 4 + (settings & 0x1C), h = 4 + ((settings >> 3) & 0x1C);
  std::vector<uint8_t> out(size_t(w) * h * 4);
  kite::s3tc_decode(body, length, out.data(), w, h, kite::S3TCDecodeFlag::DXT5);
  kite::s3tc_decode(body, length, out.data(), w, h, kite::S3TCDecodeFlag::DXT1);
  kite::atitc_decode(body, length, out.data(), w, h, kite::ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
  kite::atitc_decode(body, length, out.data(), w, h, kite::ATITCDecodeFlag::ATC_RGB);
  kite::etc1_decode_image(body, length, out.data(), w, h, 3, w * 3);
  kite::PVRTDecompressPVRTC(body, length, w, h, out.data(), settings & 0x80);
  kite::setTextureCapabilities(kite::TextureCapabilities{});
  return 0;
}
