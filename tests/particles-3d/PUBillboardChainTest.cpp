#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Mat4.h"
#include "nodes/Camera.h"
#include "particles-3d/ParticleRenderFixture.h"
#include "particles-3d/PUBillboardChain.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"

namespace kite {
namespace {

using Element = PUBillboardChain::Element;
using test::expectVec3;

Element chainElement(const Vec3& at, float width, float texCoord = 0.0f,
                     const Vec4& colour = Vec4(1, 0, 0, 1)) {
  return Element(at, width, texCoord, colour, Quaternion());
}

class PUBillboardChainTest : public test::GLRenderTest {
 protected:
  void TearDown() override {
    Camera::setVisitingCamera(nullptr);
    test::clearPool();
  }
  // A visiting camera at `eye` looking down -z.
  static void cameraAt(const Vec3& eye) {
    auto* camera = Camera::create();
    camera->setPosition3D(eye);
    Camera::setVisitingCamera(camera);
  }
  // Builds the geometry without queueing a command.
  static void build(PUBillboardChain& chain) { chain.render(nullptr, Mat4::IDENTITY, nullptr); }
};

// Each chain is a ring: the head steps back from the end of its slice, a full chain drops its
// oldest element, and the tail goes first.
TEST_F(PUBillboardChainTest, ElementsRing) {
  PUBillboardChain chain("c", "", 3, 2);
  const struct {
    const char* op;
    size_t head, tail, count;
  } steps[] = {
      {"add", 2, 2, 1}, {"add", 1, 2, 2},    {"add", 0, 2, 3},    {"add", 2, 1, 3},
      {"remove", 2, 0, 2}, {"remove", 2, 2, 1}, {"remove", PUBillboardChain::SEGMENT_EMPTY,
                                                  PUBillboardChain::SEGMENT_EMPTY, 0},
      {"remove", PUBillboardChain::SEGMENT_EMPTY, PUBillboardChain::SEGMENT_EMPTY, 0},
  };
  float width = 0;
  for (const auto& s : steps) {
    if (std::string(s.op) == "add") {
      width += 1;
      chain.addChainElement(1, chainElement(Vec3(0, 0, 0), width));
      EXPECT_EQ(chain.getChainElement(1, 0).width, width) << "element 0 is the newest";
    } else {
      chain.removeChainElement(1);
    }
    EXPECT_EQ(chain.getChainSegment(1).head, s.head) << s.op << " " << width;
    EXPECT_EQ(chain.getChainSegment(1).tail, s.tail) << s.op << " " << width;
    EXPECT_EQ(chain.getNumChainElements(1), s.count) << s.op << " " << width;
  }
  EXPECT_EQ(chain.getChainSegment(1).start, 3u);
  EXPECT_EQ(chain.getChainSegment(0).head, PUBillboardChain::SEGMENT_EMPTY);

  // Outside input never reaches past the slices: bad chain numbers and sizes are refused.
  test::LogCapture log;
  chain.addChainElement(2, chainElement(Vec3(0, 0, 0), 1));
  chain.setMaxChainElements(0);
  chain.setNumberOfChains(PUBillboardChain::MAX_ELEMENT_SLOTS);
  EXPECT_EQ(chain.getMaxChainElements(), 3u);
  EXPECT_EQ(chain.getNumberOfChains(), 2u);
  EXPECT_TRUE(log.contains("no chain 2"));
  EXPECT_TRUE(log.contains("0 elements per chain refused"));
  EXPECT_TRUE(log.contains("chains of 3 elements refused"));
}

// Two elements make one band quad across the eye direction; the coordinate along the chain is v
// with TCD_V; vertex colours off leaves every vertex white; a camera move alone rebuilds nothing.
TEST_F(PUBillboardChainTest, BandGeometry) {
  PUBillboardChain chain("c", "", 4, 1, true, false);
  chain.setTextureCoordDirection(PUBillboardChain::TCD_V);
  chain.addChainElement(0, chainElement(Vec3(10, 0, 0), 2, 1));
  chain.addChainElement(0, chainElement(Vec3(0, 0, 0), 2, 0));
  cameraAt(Vec3(5, 0, 100));
  build(chain);
  ASSERT_EQ(chain.getIndexCount(), 6u);
  const size_t head = 2 * chain.getChainSegment(0).head;
  const size_t tail = 2 * chain.getChainSegment(0).tail;
  EXPECT_EQ((std::vector<unsigned int>{chain.getIndex(0), chain.getIndex(1), chain.getIndex(2), chain.getIndex(3),
                                       chain.getIndex(4), chain.getIndex(5)}),
            (std::vector<unsigned int>{unsigned(head), unsigned(head + 1), unsigned(tail), unsigned(head + 1),
                                       unsigned(tail + 1), unsigned(tail)}));
  const struct {
    size_t vertex;
    Vec3 position;
    Vec2 uv;
  } cases[] = {
      {head, Vec3(0, 1, 0), Vec2(0, 0)},
      {head + 1, Vec3(0, -1, 0), Vec2(1, 0)},
      {tail, Vec3(10, 1, 0), Vec2(0, 1)},
      {tail + 1, Vec3(10, -1, 0), Vec2(1, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertex);
    expectVec3(chain.getVertex(c.vertex).position, c.position);
    EXPECT_EQ(chain.getVertex(c.vertex).uv, c.uv);
    EXPECT_EQ(chain.getVertex(c.vertex).color, Vec4(1, 1, 1, 1));
  }

  cameraAt(Vec3(5, 100, 0));
  build(chain);
  expectVec3(chain.getVertex(head).position, Vec3(0, 1, 0));
  // An element change rebuilds towards the new eye, with the element colours when they are on.
  chain.setUseVertexColours(true);
  chain.updateChainElement(0, 1, chainElement(Vec3(10, 0, 0), 2, 1, Vec4(0, 0, 1, 1)));
  build(chain);
  expectVec3(chain.getVertex(head).position, Vec3(0, 0, -1));
  EXPECT_EQ(chain.getVertex(head).color, Vec4(1, 0, 0, 1));
  EXPECT_EQ(chain.getVertex(tail).color, Vec4(0, 0, 1, 1));

  // One element alone draws nothing.
  chain.removeChainElement(0);
  build(chain);
  EXPECT_EQ(chain.getIndexCount(), 0u);
}

}  // namespace
}  // namespace kite
