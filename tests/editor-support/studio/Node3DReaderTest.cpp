/*
 * Checks the Node3D reader: converting editor XML into a Node3DOption table, and applying a
 * finished table to an existing node. The XML test shows which fields land only in the 3D vectors
 * and which are also copied into the shared widget options. The node test starts from a node whose
 * camera mask, position, rotation and scale are known. That way each field the record leaves out
 * can be seen either to keep its old value or to be reset.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor-support/studio/ConvertedOptions.h"
#include "editor-support/studio/Node3DReader.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioReaders.h"
#include "nodes/NodeFixture.h"
#include "support/ClearPool.h"

namespace kitestudio {
namespace {

namespace sc = schema;
namespace fb = flatbuffers;
using kitestudio::test::Converted;

// There is no skip check here, so SetUp registers the readers and TearDown clears the pool on
// every run.
class Node3DReaderTest : public kite::test::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    registerStudioReaders();
  }
  void TearDown() override {
    kite::test::clearPool();
    NodeTest::TearDown();
  }
};

// Editor XML: the 3D vectors are always written (absent ones as 0), X and Y
// of position and scale also reach the common options.
TEST_F(Node3DReaderTest, XmlToOptions) {
  // CameraFlagMode becomes cameraMask, VisibleForFrame the visible flag, and Alpha the widget
  // alpha.
  Converted<sc::Node3DOption> full(Node3DReader::getInstance(),
                                   R"(<O Name="n" Tag="4" CameraFlagMode="2" VisibleForFrame="False" Alpha="128">
                                        <Position3D X="1" Y="2" Z="3"/><Rotation3D Y="90"/>
                                        <Scale3D X="2" Y="3" Z="4"/><CColor R="10" G="20" B="30"/></O>)");
  const sc::Node3DOption* o = full.table;
  EXPECT_EQ(o->cameraMask(), 2);
  EXPECT_EQ(field::vector3(o->position3D(), {}), kite::Vec3(1, 2, 3));
  EXPECT_EQ(field::vector3(o->rotation3D(), {}), kite::Vec3(0, 90, 0));
  EXPECT_EQ(field::vector3(o->scale3D(), {}), kite::Vec3(2, 3, 4));
  EXPECT_EQ(field::text(o->nodeOptions()->name()), "n");
  EXPECT_EQ(o->nodeOptions()->tag(), 4);
  EXPECT_FALSE(o->nodeOptions()->visible());
  EXPECT_EQ(o->nodeOptions()->alpha(), 128);
  EXPECT_EQ(field::position(o->nodeOptions()->position()), kite::Vec2(1, 2));
  EXPECT_EQ(field::scale(o->nodeOptions()->scale()), kite::Vec2(2, 3));
  const kite::Color4B color = field::color(o->nodeOptions()->color());
  EXPECT_EQ(color.r, 10);
  EXPECT_EQ(color.g, 20);
  EXPECT_EQ(color.b, 30);
  // The colour's own alpha stays 255; Alpha only reaches the widget alpha.
  EXPECT_EQ(color.a, 255);
  ASSERT_NE(o->nodeOptions()->layoutComponent(), nullptr);
  // A layout component is always written, with empty edge text when the XML gives none.
  EXPECT_EQ(field::text(o->nodeOptions()->layoutComponent()->horizontalEdge()), "");

  // A bare element shows the defaults. The mask is 0, and scale3D is present but zero, so the {1,
  // 1, 1} fallback passed to field::vector3 is not used. The 2D widget scale is still 1.
  Converted<sc::Node3DOption> bare(Node3DReader::getInstance(), R"(<O Name="b"/>)");
  EXPECT_EQ(bare.table->cameraMask(), 0);
  ASSERT_NE(bare.table->scale3D(), nullptr);
  EXPECT_EQ(field::vector3(bare.table->scale3D(), {1, 1, 1}), kite::Vec3(0, 0, 0));
  EXPECT_EQ(field::scale(bare.table->nodeOptions()->scale()), kite::Vec2(1, 1));
  // A null attribute gives the zero vector.
  EXPECT_EQ(Node3DReader::getVec3Attribute(nullptr), kite::Vec3(0, 0, 0));
}

// Vectors present are applied, absent ones are not; the camera mask reaches
// the node and its current children (0 when absent).
TEST_F(Node3DReaderTest, SettingsOnTheNode) {
  struct Case {
    const char* what;
    bool vectors;
    int mask;
  };
  for (const Case& c : {Case{"all fields", true, 2}, Case{"no vectors, no mask", false, 0}}) {
    SCOPED_TRACE(c.what);
    fb::FlatBufferBuilder b;
    const sc::Vector3 p(1, 2, 3), r(10, 20, 30), s(0, 0, 0);
    // The common options carry the 2D position, as the converter writes them.
    const sc::Scale scale(1, 1);
    const sc::Position position(1, 2);
    auto nodeOptions = sc::CreateWidgetOptions(b, b.CreateString("n"), 0, nullptr, 0, true, 255, 0, &position, &scale);
    // Without vectors only the widget options are written, so position, rotation, scale and mask
    // are all absent from the table.
    if (c.vectors)
      b.Finish(sc::CreateNode3DOption(b, nodeOptions, &p, &r, &s, c.mask));
    else
      b.Finish(sc::CreateNode3DOption(b, nodeOptions));
    kite::Node* node = kite::Node::create();
    kite::Node* child = kite::Node::create();
    node->addChild(child);
    // Mask 5 is set on the node and its child first, so a record without a mask visibly resets
    // both to 0.
    node->setCameraMask(5, true);
    node->setPosition3D(kite::Vec3(7, 8, 9));
    node->setScale(3);
    Node3DReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const fb::Table*>(fb::GetRoot<sc::Node3DOption>(b.GetBufferPointer())));
    EXPECT_EQ(node->getCameraMask(), c.mask);
    EXPECT_EQ(child->getCameraMask(), c.mask);
    // Without a 3D position, the widget position (1, 2) is applied and Z keeps its old 9. A record
    // without rotation leaves the fresh node's zero rotation.
    EXPECT_EQ(node->getPosition3D(), c.vectors ? kite::Vec3(1, 2, 3) : kite::Vec3(1, 2, 9));
    EXPECT_EQ(node->getRotation3D(), c.vectors ? kite::Vec3(10, 20, 30) : kite::Vec3(0, 0, 0));
    // Scale 0 from the record stays: the common scale of 1 is not applied.
    EXPECT_EQ(node->getScaleZ(), c.vectors ? 0.0f : 3.0f);
    EXPECT_EQ(node->getScaleX(), c.vectors ? 0.0f : 3.0f);
  }
  EXPECT_NE(findLayoutReader("Node3D"), nullptr);
  // A null node and a null table must both be accepted.
  Node3DReader::getInstance()->setPropsWithFlatBuffers(nullptr, nullptr);
}

}  // namespace
}  // namespace kitestudio
