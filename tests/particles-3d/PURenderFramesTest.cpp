#include <string>

#include <gtest/gtest.h>

#include "app/Director.h"
#include "nodes/RenderFixture.h"
#include "particles-3d/PUParticleSystem3D.h"
#include "support/ModelWriter.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

namespace kite {
namespace {

// One technique whose emitter puts a single still or rising particle at `at`.
std::string renderScript(const std::string& renderer, const std::string& at, const std::string& extra = "") {
  return "system frame\n{\n    technique t\n    {\n        visual_particle_quota 1\n"
         "        default_particle_width 6\n        renderer " +
         renderer +
         "\n        emitter Point\n        {\n            emission_rate 1000\n            time_to_live 100\n"
         "            angle 0\n            direction 0 1 0\n            position " +
         at + "\n" + extra + "        }\n    }\n}\n";
}

class PURenderFramesTest : public test::FrameTest {
 protected:
  // Loads the script, runs it `frames` updates of 1/20 s, drawing a frame after each.
  void run(const std::string& script, int frames) {
    // Compiled scripts are kept per path: each run has its own.
    const std::string path = "fx/scripts/frame" + std::to_string(++runs) + ".pu";
    PUParticleSystem3D* fx = PUParticleSystem3D::create(dir.write(path, script));
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->getChildrenCount(), 1);
    drawFrame(fx);
    fx->startParticleSystem();
    auto* technique = static_cast<PUParticleSystem3D*>(fx->getChildren().at(0));
    for (int i = 0; i < frames; ++i) {
      technique->update(0.05f);
      // The frames themselves move nothing: only the updates above do.
      Director::getInstance()->setNextDeltaTimeZero(true);
      nextFrame();
    }
    ASSERT_EQ(technique->getAliveParticleCount(), 1);
  }
  test::TempDir dir;
  int runs = 0;
};

const test::Pixel kGreen{0, 255, 0, 255};
const test::Pixel kWhite{255, 255, 255, 255};

// A 16-unit red box and a blue sphere 16 units across, each at the middle of the view.
TEST_F(PURenderFramesTest, BoxAndSphere) {
  const struct {
    const char* renderer;
    const char* colour;
    PixelProbe probes[3];
  } cases[] = {
      {"Box", "1 0 0 1",
       {{32, 32, test::kRed, "the box's front face"},
        {26, 38, test::kRed, "inside the box, near its corner"},
        {32, 52, test::kBlack, "above the box"}}},
      {"Sphere", "0 0 1 1",
       {{32, 32, test::kBlue, "the sphere's middle"},
        {8, 8, test::kBlack, "outside the sphere"},
        {22, 22, test::kBlack, "off the sphere at its bounding square's corner"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.renderer);
    run(renderScript(std::string(c.renderer) + "\n        {\n        }", "32 32 0",
                     std::string("            all_particle_dimensions 16\n            colour ") + c.colour +
                         "\n            velocity 0\n"),
        2);
    for (const PixelProbe& p : c.probes) EXPECT_TRUE(pixelIs(p.x, p.y, p.want)) << p.what;
  }
}

// A green ribbon 6 units wide behind a particle rising from y 10 at 40 units a second.
TEST_F(PURenderFramesTest, RibbonTrail) {
  run(renderScript("RibbonTrail\n        {\n            random_initial_colour false\n"
                   "            initial_colour 0 1 0 1\n            colour_change 0 0 0 0\n"
                   "            ribbontrail_length 100\n            ribbontrail_width 6\n        }",
                   "32 10 0", "            velocity 40\n"),
      20);
  expectPixels({{32, 30, kGreen, "the ribbon halfway along the path"},
                {32, 14, kGreen, "the ribbon near the start"},
                {44, 30, test::kBlack, "beside the ribbon"},
                {32, 4, test::kBlack, "below where the particle started"}});
}

// A straight white beam 6 units wide from the technique's origin to 9/10 of the way to a particle
// at (60, 60).
TEST_F(PURenderFramesTest, Beam) {
  run(renderScript("Beam\n        {\n            beam_deviation 0\n            beam_jump_segments true\n        }",
                   "60 60 0", "            velocity 0\n"),
      3);
  expectPixels({{32, 32, kWhite, "the beam's middle"},
                {12, 12, kWhite, "the beam near the origin"},
                {12, 50, test::kBlack, "off the beam, above it"},
                {50, 12, test::kBlack, "off the beam, below it"},
                {60, 60, test::kBlack, "the particle, beyond the last element"}});
}

// The red cube model scaled to a 16-unit particle at the middle of the view.
TEST_F(PURenderFramesTest, Model) {
  test::Bytes rows;
  for (int i = 0; i < 4; ++i) rows.insert(rows.end(), {255, 0, 0});
  const test::Bytes png = test::encodePng(2, 2, 2, 8, rows);
  dir.write("red.png", std::string(png.begin(), png.end()));
  const test::Bytes model = test::writeK3b(test::cubeModel("red.png", false), 0, 9);
  const std::string path = dir.write("cube.k3b", std::string(model.begin(), model.end()));
  const std::string mesh = path.substr(0, path.size() - 3) + "mesh";
  run(renderScript("Entity\n        {\n            mesh_name " + mesh + "\n        }", "32 32 0",
                   "            all_particle_dimensions 16\n            velocity 0\n"),
      2);
  expectPixels({{32, 32, test::kRed, "the cube's front face"},
                {8, 8, test::kBlack, "outside the cube"},
                {32, 54, test::kBlack, "above the cube"}});
}

}  // namespace
}  // namespace kite
