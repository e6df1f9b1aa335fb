/*
 * Tests for the position, slave and mesh-surface emitters and the triangle sampling helpers. Each
 * script is loaded through the script-effect fixture, stepped with its step helper, and checked
 * through its technique, alive and fx accessors. The slave tests follow particles from a master
 * technique to the slaves listening to it, including listener loops and what happens when the
 * master is removed. The triangle test checks sampling only, seeded for repeatable draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PUScriptEffect.h"
#include "particles-3d/PUBehaviour.h"
#include "particles-3d/PUDataEmitters.h"

namespace kite {
namespace {

using PUDataEmittersTest = test::PUScriptEffectTest;

// Positions of the technique's active particles, in pool order.
std::vector<Vec3> puDataPositions(PUParticleSystem3D* technique) {
  std::vector<Vec3> out;
  for (Particle3D* record : technique->getParticlePool().getActiveDataList()) out.push_back(record->position);
  return out;
}

// Position emitters: in order each point once per start, randomized with two points always the
// first, and nothing without points.
TEST_F(PUDataEmittersTest, PositionEmitter) {
  const std::string script = R"(system fx
{
    technique ordered
    {
        emitter Position
        {
            emission_rate 100
            velocity 0
            time_to_live 100
            random_position false
            add_position 1 0 0
            add_position 0 2 0
            add_position 0 0 3
        }
    }
    technique randomized
    {
        emitter Position
        {
            emission_rate 100
            velocity 0
            time_to_live 100
            add_position 5 5 5
            add_position -5 -5 -5
        }
    }
    technique empty
    {
        emitter Position
        {
            emission_rate 100
        }
    }
}
)";
  ASSERT_NE(load(script), nullptr);
  step(0.1f, 3);
  // Three points at rate 100 give only three particles, in the order the points were added.
  EXPECT_EQ(puDataPositions(technique("ordered")), (std::vector<Vec3>{Vec3(1, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 3)}));
  EXPECT_EQ(alive(technique("empty")), 0);
  // Rate 100 × 0.1 × 3 steps = 30 particles, all on the first point.
  const std::vector<Vec3> randomized = puDataPositions(technique("randomized"));
  ASSERT_EQ(randomized.size(), 30u);
  for (const Vec3& p : randomized) EXPECT_EQ(p, Vec3(5, 5, 5));

  // After a restart the ordered technique again holds three particles, not six.
  fx->startParticleSystem();
  step(0.1f, 2);
  EXPECT_EQ(alive(technique("ordered")), 3);
}

// A slave emitter answers each particle its master technique emits (or only its master emitter's),
// at the master particle's place and direction; it is off after prepare and start, so its rate does nothing.
TEST_F(PUDataEmittersTest, SlaveEmitter) {
  const std::string script = R"(system fx
{
    technique all
    {
        emitter Slave
        {
            emission_rate 100
            master_technique_name m
            velocity 1
        }
    }
    technique onlyB
    {
        emitter Slave
        {
            master_technique_name m
            master_emitter_name b
            velocity 1
        }
    }
    technique m
    {
        emitter Point a
        {
            emission_rate 2
            force_emission true
            direction 1 0 0
            angle 0
            velocity 3
        }
        emitter Point b
        {
            emission_rate 1
            force_emission true
            direction 0 0 1
            angle 0
            velocity 4
            position 0 7 0
        }
    }
}
)";
  ASSERT_NE(load(script), nullptr);
  // The only emitter of technique "all".
  auto* slave = static_cast<PUSlaveEmitter*>(technique("all")->getEmitters().front());
  step(0.1f);
  // Disabled after the first step, so its emission rate of 100 adds nothing.
  EXPECT_FALSE(slave->isEnabled());
  step(0.1f, 3);
  // Three answers, matching a's two master particles plus b's one. onlyB answers b alone.
  EXPECT_EQ(alive(technique("all")), 3);
  ASSERT_EQ(alive(technique("onlyB")), 1);
  auto* answered = static_cast<PUParticle3D*>(technique("onlyB")->getParticlePool().getActiveDataList().front());
  // The answer copies b's position. Its direction is b's (0, 0, 1) times velocity 4.
  EXPECT_EQ(answered->originalPosition, Vec3(0, 7, 0));
  EXPECT_EQ(answered->originalDirection, Vec3(0, 0, 4));
  EXPECT_FLOAT_EQ(answered->originalDirectionLength, 4.0f);
  EXPECT_EQ(slave->getMasterTechniqueName(), "m");
}

// Slaves that answer each other, or themselves, answer one emission each instead of recursing.
TEST_F(PUDataEmittersTest, SlaveLoopsAnswerOnce) {
  const std::string script = R"(system fx
{
    technique p
    {
        emitter Slave
        {
            master_technique_name q
        }
    }
    technique q
    {
        emitter Slave
        {
            master_technique_name p
        }
        emitter Point
        {
            emission_rate 1
            force_emission true
        }
    }
    technique self
    {
        emitter Slave
        {
            master_technique_name self
        }
        emitter Point
        {
            emission_rate 1
            force_emission true
        }
    }
}
)";
  ASSERT_NE(load(script), nullptr);
  step(0.1f);
  // q's Point emits 1, p answers it once, q answers that answer once and p stops: q 2, p 1. self
  // answers its own Point once, giving 2.
  EXPECT_EQ(alive(technique("q")), 2);
  EXPECT_EQ(alive(technique("p")), 1);
  EXPECT_EQ(alive(technique("self")), 2);
}

// A slave emitter leaves its master's listeners when it goes, and its particles forget their
// masters when the master technique goes first.
TEST_F(PUDataEmittersTest, SlaveListenerLifetime) {
  const std::string script = R"(system fx
{
    technique s
    {
        emitter Slave
        {
            master_technique_name m
        }
        behaviour Slave
        {
        }
    }
    technique m
    {
        emitter Point
        {
            emission_rate 10
        }
    }
}
)";
  ASSERT_NE(load(script), nullptr);
  step(0.1f, 3);
  PUParticleSystem3D* master = technique("m");
  PUParticleSystem3D* slaves = technique("s");
  // The slave emitter is the master's one listener.
  ASSERT_EQ(master->getListeners().size(), 1u);
  ASSERT_GT(alive(slaves), 0);
  // Removing the master technique clears every slave particle's master pointer.
  fx->removeChild(master);
  for (Particle3D* record : slaves->getParticlePool().getActiveDataList()) {
    auto* behaviour = static_cast<PUSlaveBehaviour*>(static_cast<PUParticle3D*>(record)->behaviours.front());
    EXPECT_EQ(behaviour->getMasterParticle(), nullptr);
  }
  // Stepping without the master must still run.
  step(0.1f, 2);

  PUParticleSystem3D* other = PUParticleSystem3D::create();
  other->retain();
  PUSlaveEmitter* slave = PUSlaveEmitter::create();
  other->addListener(slave);
  slaves->removeAllEmitter();
  slaves->addEmitter(slave);
  // Draining the pool leaves the slave technique's reference as the only one that keeps the
  // emitter.
  test::clearPool();
  EXPECT_EQ(other->getListeners().size(), 1u);
  slaves->removeAllEmitter();
  // Removing the emitter destroys it, and it leaves the other technique's listeners on the way.
  EXPECT_TRUE(other->getListeners().empty());
  other->release();
}

// A mesh surface emitter has an empty triangle list: it writes no position and uses the base direction.
TEST_F(PUDataEmittersTest, MeshSurfaceEmitter) {
  const std::string script = R"(system fx
{
    technique t
    {
        emitter MeshSurface
        {
            mesh_name rock.obj
            mesh_surface_distribution edge
            mesh_surface_distribution vertex
            mesh_surface_scale 1 2 3
            angle 0
            direction 1 0 0
            velocity 2
        }
    }
}
)";
  ASSERT_NE(load(script), nullptr);
  auto* emitter = static_cast<PUMeshSurfaceEmitter*>(technique("t")->getEmitters().front());
  EXPECT_EQ(emitter->getMeshName(), "rock.obj");
  // Edge is expected even though a later line names vertex.
  EXPECT_EQ(emitter->getDistribution(), MeshInfo::EDGE);
  EXPECT_EQ(emitter->getScale(), Vec3(1, 2, 3));
  ASSERT_NE(emitter->getMeshInfo(), nullptr);
  EXPECT_TRUE(emitter->getMeshInfo()->triangles.empty());
  // Ten particles per second while mesh info exists; the bare emitter, without it, requests none.
  EXPECT_EQ(emitter->calculateRequestedParticles(1.0f), 10);
  PUParticle3D particle;
  particle.position = Vec3(5, 5, 5);
  emitter->initParticleForEmission(&particle);
  EXPECT_EQ(particle.position, Vec3(5, 5, 5));
  // Direction (1, 0, 0) times velocity 2, with angle 0.
  EXPECT_EQ(particle.direction, Vec3(2, 0, 0));

  PUMeshSurfaceEmitter* bare = PUMeshSurfaceEmitter::create();
  EXPECT_EQ(bare->calculateRequestedParticles(1.0f), 0);
  auto* copy = static_cast<PUMeshSurfaceEmitter*>(emitter->clone());
  EXPECT_EQ(copy->getMeshName(), "rock.obj");
  EXPECT_EQ(copy->getScale(), Vec3(1, 2, 3));
  // The clone keeps the name and scale but gets no mesh info.
  EXPECT_EQ(copy->getMeshInfo(), nullptr);
}

// The triangle helpers: uniform points inside, points on the edges, vertices, and the index draw
// that favours the front of the list.
TEST(PUTriangleTest, RandomSamples) {
  // A fixed seed makes every draw below repeat.
  std::srand(11);
  PUTriangle triangle;
  triangle.vertex1 = Vec3(0, 0, 0);
  triangle.vertex2 = Vec3(4, 0, 0);
  triangle.vertex3 = Vec3(0, 2, 0);
  triangle.surfaceNormal = Vec3(0, 0, 1);
  triangle.edgeNormal1 = Vec3(0, -1, 0);
  triangle.edgeNormal2 = Vec3(1, 1, 0);
  triangle.edgeNormal3 = Vec3(-1, 0, 0);
  triangle.vertexNormal1 = Vec3(1, 0, 0);
  triangle.vertexNormal2 = Vec3(0, 1, 0);
  triangle.vertexNormal3 = Vec3(0, 0, 1);
  for (int i = 0; i < 1000; ++i) {
    const Vec3 p = triangle.getRandomTrianglePosition();
    EXPECT_GE(p.x, -1e-5f);
    EXPECT_GE(p.y, -1e-5f);
    // x / 4 + y / 2 ≤ 1 is the side of the hypotenuse from (4, 0) to (0, 2) that holds the
    // triangle.
    EXPECT_LE(p.x / 4 + p.y / 2, 1.0f + 1e-5f);
    const auto edge = triangle.getRandomEdgePositionAndNormal();
    // Each edge normal must come with a point on its own edge: normal1 with y = 0, normal2 with
    // the hypotenuse, normal3 with x = 0.
    const bool onEdge =
        (edge.second == triangle.edgeNormal1 && edge.first.y == 0) ||
        (edge.second == triangle.edgeNormal2 && std::fabs(edge.first.x / 4 + edge.first.y / 2 - 1) < 1e-5f) ||
        (edge.second == triangle.edgeNormal3 && edge.first.x == 0);
    EXPECT_TRUE(onEdge);
    const auto vertex = triangle.getRandomVertexAndNormal();
    EXPECT_TRUE((vertex.first == triangle.vertex1 && vertex.second == triangle.vertexNormal1) ||
                (vertex.first == triangle.vertex2 && vertex.second == triangle.vertexNormal2) ||
                (vertex.first == triangle.vertex3 && vertex.second == triangle.vertexNormal3));
  }

  MeshInfo mesh(MeshInfo::HOMOGENEOUS);
  mesh.triangles.assign(100, triangle);
  int low = 0, last = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) {
    const size_t index = mesh.getRandomTriangleIndex();
    ASSERT_LT(index, 100u);
    // Indices 0 to 16 are 17 of 100, yet about half of the draws land there.
    if (index <= 16) ++low;
    if (index == 99) ++last;
  }
  EXPECT_NEAR(static_cast<double>(low) / draws, 0.5, 0.05);
  // The last index gets under one draw in a thousand, fewer than 20.
  EXPECT_LT(last, draws / 1000);

  struct Case {
    int32_t distribution;
    Vec3 normalIfFixed;
  };
  const Case cases[] = {
      {MeshInfo::HOMOGENEOUS, Vec3(0, 0, 1)}, {MeshInfo::HETEROGENEOUS_2, Vec3(0, 0, 1)}, {9, Vec3::ZERO}};
  for (const Case& c : cases) {
    mesh.distribution = c.distribution;
    EXPECT_EQ(mesh.getRandomPositionAndNormal(3).second, c.normalIfFixed) << c.distribution;
  }
}

}  // namespace
}  // namespace kite
