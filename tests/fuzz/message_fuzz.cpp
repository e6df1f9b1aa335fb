// Socket message reader: the first byte gives the count of read kinds that
// follow (one byte each), the rest is a received payload. Every read must
// stay within the payload, whatever its bytes say.
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "classes/net/BaseMessage.h"
#include "foundation/AutoreleasePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t kinds = std::min<size_t>(data[0] % 32, size - 1);
  const uint8_t* plan = data + 1;
  const char* payload = reinterpret_cast<const char*>(data + 1 + kinds);
  const int length = static_cast<int>(std::min<size_t>(size - 1 - kinds, 40000));
  BaseMessage* m = BaseMessage::createReceiveMessage(payload, length);
  if (!m) return 0;
  for (int round = 0; round < 64 && kinds > 0; ++round) {
    const int before = m->getSendMsgCurIndex();
    switch (plan[round % kinds] % 8) {
      case 0: m->readBoolean(); break;
      case 1: m->readByte(); break;
      case 2: m->readShort(); break;
      case 3: m->readInt(); break;
      case 4: m->readLong(); break;
      case 5: m->readFloat(); break;
      case 6: m->readMutableInt(); break;
      default: m->readString(); break;
    }
    const int after = m->getSendMsgCurIndex();
    if (after < before || after > m->getDataLength()) abort();
  }
  m->release();
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return 0;
}
