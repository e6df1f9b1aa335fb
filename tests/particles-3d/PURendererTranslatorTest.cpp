/*
 * Loads one script of nine techniques and checks the renderer each one ends up with. Each renderer
 * is identified by its concrete type and checked against its settings, including the defaults that
 * stay when a value is refused and the log line for a clamped segment count. The last check is
 * that a clone carries the settings over. Renderers are reached by child index, so each
 * technique's position in the script fixes which index the checks use.
 */
#include <string>

#include <gtest/gtest.h>

#include "particles-3d/PUBeamRender.h"
#include "particles-3d/PUParticle3DBoxRender.h"
#include "particles-3d/PUParticle3DModelRender.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "particles-3d/PURibbonTrailRender.h"
#include "particles-3d/PUSphereRender.h"
#include "support/ClearPool.h"
#include "support/GLTestContext.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// Some techniques spell a property two ways, such as ribbontrail_max_elements and max_elements, or
// beam_number_segments and number_of_segments, and the test expects both spellings to be read. A
// colour given with three numbers is expected to be ignored, and one with four to be taken.
const char* const kRenderKindsScript = R"(system kinds
{
    technique box
    {
        renderer Box
        {
            billboard_type oriented_self
        }
    }
    technique sphere
    {
        renderer Sphere
        {
        }
    }
    technique model
    {
        renderer Entity
        {
            mesh_name first.mesh
            mesh_name models/ship.v2.mesh
        }
    }
    technique bare
    {
        renderer Entity
        {
            mesh_name ship
        }
    }
    technique nomesh
    {
        renderer Entity
        {
            ribbontrail_length 5
        }
    }
    technique trail
    {
        renderer RibbonTrail
        {
            use_vertex_colours false
            ribbontrail_max_elements 12
            ribbontrail_length 50
            ribbontrail_width 3
            random_initial_colour false
            initial_colour 1 0 0 1
            colour_change 0.1 0.2 0.3
        }
    }
    technique trail_defaults
    {
        renderer RibbonTrail
        {
            max_elements 0
            ribbontrail_initial_colour 0 0 1
            ribbontrail_colour_change 0.1 0.2 0.3 0.4
        }
    }
    technique beam
    {
        renderer Beam
        {
            beam_update_interval 0.25
            beam_deviation 20
            number_of_segments 200
            beam_jump_segments true
            beam_texcoord_direction tcd_u
            beam_vertex_colours true
            beam_max_elements 0
        }
    }
    technique beam_short
    {
        renderer Beam
        {
            update_interval 0.5
            beam_number_segments 4
            max_elements 6
            beam_texcoord_direction TCD_U
        }
    }
}
)";

class PURendererTranslatorTest : public test::GLRenderTest {
 protected:
  // Empties the autorelease pool after each test, so objects created by one test are not still
  // pending in the next.
  void TearDown() override { test::clearPool(); }
};

// Each renderer kind with its properties: boxes and spheres read none, an Entity needs a mesh name
// (the last wins, its extension becomes k3b), colours need four numbers, zero element counts and
// too many segments are refused or clamped.
TEST_F(PURendererTranslatorTest, RendererKinds) {
  test::TempDir dir;
  test::LogCapture log;
  PUParticleSystem3D* fx = PUParticleSystem3D::create(dir.write("fx/scripts/kinds.pu", kRenderKindsScript));
  ASSERT_NE(fx, nullptr);
  ASSERT_EQ(fx->getChildrenCount(), 9);
  // Child i is the i-th technique in script order, cast to a system so its renderer can be read.
  auto render = [&](int i) { return static_cast<PUParticleSystem3D*>(fx->getChildren().at(i))->getRender(); };

  auto* box = dynamic_cast<PUParticle3DBoxRender*>(render(0));
  ASSERT_NE(box, nullptr);
  // Only the box, with billboard_type oriented_self, is expected to have rotateWithSystem off; the
  // model and beam renderers have it on.
  EXPECT_FALSE(box->rotateWithSystem);
  EXPECT_NE(dynamic_cast<PUSphereRender*>(render(1)), nullptr);

  auto* model = dynamic_cast<PUParticle3DModelRender*>(render(2));
  ASSERT_NE(model, nullptr);
  // Two mesh_name lines: the second wins, and only its final extension is swapped, so
  // models/ship.v2.mesh becomes models/ship.v2.k3b with the .v2 kept.
  EXPECT_EQ(model->getModelFile(), "models/ship.v2.k3b");
  EXPECT_TRUE(model->rotateWithSystem);
  auto* bare = dynamic_cast<PUParticle3DModelRender*>(render(3));
  ASSERT_NE(bare, nullptr);
  // A name with no extension gets .k3b appended: ship becomes ship.k3b.
  EXPECT_EQ(bare->getModelFile(), "ship.k3b");
  // An Entity with no mesh name produces no renderer, and the unrelated ribbontrail_length line in
  // it does not change that.
  EXPECT_EQ(render(4), nullptr);

  auto* trail = dynamic_cast<PURibbonTrailRender*>(render(5));
  ASSERT_NE(trail, nullptr);
  EXPECT_FALSE(trail->isUseVertexColors());
  EXPECT_EQ(trail->getMaxChainElements(), 12u);
  EXPECT_EQ(trail->getTrailLength(), 50.0f);
  EXPECT_EQ(trail->getTrailWidth(), 3.0f);
  EXPECT_FALSE(trail->isRandomInitialColor());
  EXPECT_EQ(trail->getInitialColor(), Vec4(1, 0, 0, 1));
  // colour_change has only three numbers here, so the default colour change stays.
  EXPECT_EQ(trail->getColorChange(), PURibbonTrailRender::DEFAULT_COLOUR_CHANGE);
  auto* defaults = dynamic_cast<PURibbonTrailRender*>(render(6));
  ASSERT_NE(defaults, nullptr);
  // A max_elements of 0 is refused and the count stays at 10.
  EXPECT_EQ(defaults->getMaxChainElements(), 10u);
  // ribbontrail_initial_colour with three numbers is refused, while the four-number
  // ribbontrail_colour_change on the next check is taken.
  EXPECT_EQ(defaults->getInitialColor(), PURibbonTrailRender::DEFAULT_INITIAL_COLOUR);
  EXPECT_EQ(defaults->getColorChange(), Vec4(0.1f, 0.2f, 0.3f, 0.4f));

  auto* beam = dynamic_cast<PUBeamRender*>(render(7));
  ASSERT_NE(beam, nullptr);
  EXPECT_TRUE(beam->rotateWithSystem);
  EXPECT_EQ(beam->getUpdateInterval(), 0.25f);
  EXPECT_EQ(beam->getDeviation(), 20.0f);
  // 200 segments are cut to 100, which is the clamp reported in the log checked below.
  EXPECT_EQ(beam->getNumberOfSegments(), 100u);
  EXPECT_TRUE(beam->isJump());
  EXPECT_EQ(beam->getTexCoordDirection(), PUBillboardChain::TCD_U);
  EXPECT_TRUE(beam->isUseVertexColours());
  EXPECT_EQ(beam->getMaxChainElements(), 10u);
  auto* shortBeam = dynamic_cast<PUBeamRender*>(render(8));
  ASSERT_NE(shortBeam, nullptr);
  EXPECT_EQ(shortBeam->getUpdateInterval(), 0.5f);
  EXPECT_EQ(shortBeam->getNumberOfSegments(), 4u);
  EXPECT_EQ(shortBeam->getMaxChainElements(), 6u);
  // The upper-case TCD_U does not select TCD_U; the renderer is expected to report TCD_V.
  EXPECT_EQ(shortBeam->getTexCoordDirection(), PUBillboardChain::TCD_V);
  EXPECT_TRUE(log.contains("200 segments clamped to 100"));

  // A clone keeps the settings.
  auto* copy = static_cast<PUBeamRender*>(beam->clone());
  EXPECT_EQ(copy->getDeviation(), 20.0f);
  EXPECT_TRUE(copy->isUseVertexColours());
  auto* trailCopy = static_cast<PURibbonTrailRender*>(trail->clone());
  EXPECT_EQ(trailCopy->getTrailWidth(), 3.0f);
  EXPECT_EQ(trailCopy->getInitialColor(), Vec4(1, 0, 0, 1));
}

}  // namespace
}  // namespace kite
