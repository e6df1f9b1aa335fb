/*
 * Checks the spine runtime's posing code: region corner offsets and texture coordinates,
 * attachment loading from an atlas, bone world transforms, the update cache built for IK chains,
 * IK solving, skin switching and mesh world vertices. Atlases and skeleton data come from the test
 * support helpers as owning pointers. Skeletons are made from that data with skeletonOf.
 * spSkeleton_updateWorldTransform runs before any world value is read. kBones and kSkins are
 * shared setups, and the tests address their bone and slot indices directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SpineTestSupport.h"

using namespace spine::test;

namespace {

// Lets unique_ptr dispose a region through its embedded spAttachment base.
struct RegionDeleter {
  void operator()(spRegionAttachment* region) const { spAttachment_dispose(&region->super); }
};

// Builds a region over a 100×50 original image with height 50, varying only width, rotation,
// packed width and x offset. updateOffset runs after every field is set because it derives the
// corner offsets from them.
std::unique_ptr<spRegionAttachment, RegionDeleter> region(float width, float height, float rotation,
                                                          int32_t regionWidth, int32_t offsetX) {
  std::unique_ptr<spRegionAttachment, RegionDeleter> self(spRegionAttachment_create("r"));
  self->width = width;
  self->height = height;
  self->rotation = rotation;
  self->regionOriginalWidth = 100;
  self->regionOriginalHeight = 50;
  self->regionWidth = regionWidth;
  self->regionHeight = 50;
  self->regionOffsetX = offsetX;
  spRegionAttachment_updateOffset(self.get());
  return self;
}

// Corner offsets of regions: plain, rotated and trimmed.
TEST(SpinePose, RegionCorners) {
  auto plain = region(100, 50, 0, 100, 0);
  // Corners are stored as x1,y1 through x4,y4. With the size equal to the original, they are half
  // of 100×50: bottom-left, top-left, top-right, bottom-right.
  const float expected[8] = {-50, -25, -50, 25, 50, 25, 50, -25};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(plain->offset[i], expected[i]) << i;

  auto turned = region(100, 50, 90, 100, 0);
  // Rotating the corner (-50,-25) by 90 degrees gives (25,-50).
  EXPECT_NEAR(turned->offset[SP_VERTEX_X1], 25, 1e-4);
  EXPECT_NEAR(turned->offset[SP_VERTEX_Y1], -50, 1e-4);

  auto trimmed = region(100, 50, 0, 80, 10);
  // A packed width of 80 at offset 10 inside a 100-wide original, with scale 100/100 = 1, gives x1
  // = -50 + 10 = -40 and x3 = -40 + 80 = 40.
  EXPECT_FLOAT_EQ(trimmed->offset[SP_VERTEX_X1], -40);
  EXPECT_FLOAT_EQ(trimmed->offset[SP_VERTEX_X3], 40);
}

// Texture coordinates from rotated atlas regions, for regions and meshes.
TEST(SpinePose, RotatedRegionCoordinates) {
  // One rotated 10×20 region at the origin of a 100×100 page.
  AtlasPtr atlas = atlasFromText(
      "p.png\nsize: 100,100\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nt\n rotate: true\n xy: 0, 0\n"
      " size: 10, 20\n orig: 10, 20\n offset: 0, 0\n index: -1\n");
  spAtlasAttachmentLoader* loader = spAtlasAttachmentLoader_create(atlas.get());
  auto* attachment = reinterpret_cast<spRegionAttachment*>(
      spAttachmentLoader_newAttachment(&loader->super, nullptr, SP_ATTACHMENT_REGION, "t", "t"));
  ASSERT_NE(attachment, nullptr);
  // 0.2 is 20/100 and 0.1 is 10/100. The rotated region spans its height along u and its width
  // along v.
  EXPECT_FLOAT_EQ(attachment->uvs[SP_VERTEX_X1], 0.2f);
  EXPECT_FLOAT_EQ(attachment->uvs[SP_VERTEX_Y1], 0.1f);
  spAttachment_dispose(&attachment->super);

  auto* mesh = reinterpret_cast<spMeshAttachment*>(
      spAttachmentLoader_newAttachment(&loader->super, nullptr, SP_ATTACHMENT_MESH, "t", "t"));
  ASSERT_NE(mesh, nullptr);
  // Builds one vertex whose calloc'd regionUVs are both zero. updateUVs maps it into the rotated
  // region as (0, 0.1).
  mesh->verticesCount = 2;
  mesh->regionUVs = static_cast<float*>(_calloc(2, sizeof(float), __FILE__, __LINE__));
  spMeshAttachment_updateUVs(mesh);
  EXPECT_FLOAT_EQ(mesh->uvs[0], 0);
  EXPECT_FLOAT_EQ(mesh->uvs[1], 0.1f);
  spAttachment_dispose(&mesh->super);

  // Loader errors.
  EXPECT_EQ(spAttachmentLoader_newAttachment(&loader->super, nullptr, static_cast<spAttachmentType>(7), "x", "x"),
            nullptr);
  // The error is split in two: error1 holds the fixed text and error2 holds the offending value,
  // here the type number.
  EXPECT_STREQ(loader->super.error1, "Unknown attachment type: ");
  EXPECT_STREQ(loader->super.error2, "7");
  EXPECT_EQ(spAttachmentLoader_newAttachment(&loader->super, nullptr, SP_ATTACHMENT_REGION, "x", "nope"), nullptr);
  EXPECT_STREQ(loader->super.error1, "Region not found: ");
  EXPECT_STREQ(loader->super.error2, "nope");
  spAttachmentLoader_dispose(&loader->super);
}

// Creates a skeleton from the loaded data and returns it in an owning pointer.
SkeletonPtr skeletonOf(const DataPtr& data) { return SkeletonPtr(spSkeleton_create(data.get())); }

// Bone indices used below: 0 root, 1 child, 2 a, 3 b, 4 c, 5 t. c hangs off b, and IK constraint k
// bends a and b toward t.
const char* kBones = R"({"bones":[
  {"name":"root","x":10},
  {"name":"child","parent":"root","x":5,"rotation":30,"scaleX":2,"inheritRotation":false,"inheritScale":false},
  {"name":"a","parent":"root","length":10},
  {"name":"b","parent":"a","x":10,"length":10},
  {"name":"c","parent":"b","x":10},
  {"name":"t","parent":"root","x":100}],
  "ik":[{"name":"k","bones":["a","b"],"target":"t"}]})";

// Root flips and the inherit flags.
TEST(SpinePose, BoneTransforms) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({}));
  DataPtr data = readSkeleton(atlas.get(), kBones);
  ASSERT_NE(data, nullptr);
  SkeletonPtr skeleton = skeletonOf(data);
  spBone* root = skeleton->bones[0];
  spBone* child = skeleton->bones[1];
  root->rotation = 45;
  root->scaleX = 3;
  // With flipX set, the root's x of 10 mirrors to -10 and its m00 changes sign.
  skeleton->flipX = 1;
  spSkeleton_updateWorldTransform(skeleton.get());
  EXPECT_FLOAT_EQ(root->worldX, -10);
  EXPECT_FLOAT_EQ(root->m00, -std::cos(45 * SP_DEG_RAD) * 3);
  // child has both inherit flags false. It ignores the root's rotation of 45 and scale of 3,
  // keeping its own 30 and 2.
  EXPECT_FLOAT_EQ(child->worldRotation, 30);
  EXPECT_FLOAT_EQ(child->worldScaleX, 2);

  // Without flips and with uniform scale the two conversions are inverse.
  skeleton->flipX = 0;
  // scaleY 3 now matches scaleX, so localToWorld followed by worldToLocal returns to (1,2).
  root->scaleY = 3;
  spSkeleton_updateWorldTransform(skeleton.get());
  float x, y;
  spBone_localToWorld(root, 1, 2, &x, &y);
  float lx, ly;
  spBone_worldToLocal(root, x, y, &lx, &ly);
  EXPECT_NEAR(lx, 1, 1e-4);
  EXPECT_NEAR(ly, 2, 1e-4);
  // The degree and radian factors as floats: pi/180 and 180/pi.
  EXPECT_FLOAT_EQ(SP_DEG_RAD, 0.017453292f);
  EXPECT_FLOAT_EQ(SP_RAD_DEG, 57.295776f);
}

// Update lists: the IK chain and its descendants are in lists 0 and 1, others in 0 only.
TEST(SpinePose, UpdateCache) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({}));
  DataPtr data = readSkeleton(atlas.get(), kBones);
  SkeletonPtr skeleton = skeletonOf(data);
  // One IK constraint gives two lists. List 0 holds all 6 bones. List 1 holds 3 bones: the chain
  // a, b (indices 2 and 3) and its descendant c (index 4).
  ASSERT_EQ(skeleton->boneCacheCount, 2);
  ASSERT_EQ(skeleton->boneCacheCounts[0], 6);
  ASSERT_EQ(skeleton->boneCacheCounts[1], 3);
  EXPECT_EQ(skeleton->boneCache[1][0], skeleton->bones[2]);
  EXPECT_EQ(skeleton->boneCache[1][2], skeleton->bones[4]);

  DataPtr plain = readSkeleton(atlas.get(), R"({"bones":[{"name":"r"},{"name":"s","parent":"r"}]})");
  SkeletonPtr simple = skeletonOf(plain);
  // Without IK there is a single list holding both bones.
  EXPECT_EQ(simple->boneCacheCount, 1);
  EXPECT_EQ(simple->boneCacheCounts[0], 2);
}

// IK: out of reach ends straight; mix 0 keeps the rotation; one bone aims.
TEST(SpinePose, IkConstraints) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({}));
  DataPtr data = readSkeleton(atlas.get(), kBones);
  SkeletonPtr skeleton = skeletonOf(data);
  spBone* a = skeleton->bones[2];
  spBone* b = skeleton->bones[3];
  spBone* t = skeleton->bones[5];
  // a sits at the root's world point (10,0), and t at (10+30, 30). The direction is 45 degrees and
  // the distance about 42.4, beyond the chain length 10 + 10 = 20, so the chain points straight at
  // t and b stays at 0.
  t->x = 30;
  t->y = 30;
  spSkeleton_updateWorldTransform(skeleton.get());
  EXPECT_NEAR(a->rotationIK, 45, 1e-3);
  EXPECT_NEAR(b->rotationIK, 0, 1e-3);
  // c lies 20 along the straight chain from a at x 10, so its world x is 10 + 20 cos 45.
  EXPECT_NEAR(skeleton->bones[4]->worldX, 10 + 20 * std::cos(45 * SP_DEG_RAD), 1e-3);

  // With mix 0 the constraint changes nothing, and rotationIK equals the local rotation.
  skeleton->ikConstraints[0]->mix = 0;
  spSkeleton_updateWorldTransform(skeleton.get());
  EXPECT_EQ(a->rotationIK, a->rotation);

  // a's world position must be current before apply1 reads it. The target is 5 straight above a,
  // which is 90 degrees. The last argument is the mix: 0 keeps 10 and 1 gives 90.
  spBone_updateWorldTransform(a);
  a->rotation = 10;
  spIkConstraint_apply1(a, a->worldX, a->worldY + 5, 0);
  EXPECT_EQ(a->rotationIK, 10);
  spIkConstraint_apply1(a, a->worldX, a->worldY + 5, 1);
  EXPECT_NEAR(a->rotationIK, 90, 1e-4);
}

// Slot s is index 0 and u is index 1. default has s:x, s:only and u:y. blue adds x2, whose
// attachment name is also x. green covers only s.
const char* kSkins = R"({"bones":[{"name":"root"}],
  "slots":[{"name":"s","bone":"root","attachment":"x"},{"name":"u","bone":"root","attachment":"y"}],
  "skins":{"default":{"s":{"x":{"path":"r"},"only":{"path":"r"}},"u":{"y":{"path":"r"}}},
           "blue":{"s":{"x":{"path":"r"},"x2":{"name":"x","path":"r"}},"u":{"y":{"path":"r"}}},
           "green":{"s":{"x":{"path":"r"}}}}})";

// A reachable target: both bend directions reach it, mirrored.
TEST(SpinePose, TwoBoneIkBendDirections) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({}));
  // Two bones of length 10 and a target at (10,10), which is within reach. Bend +1 gives a 0 and b
  // 90, running along x and then up. Bend -1 gives a 90 and b -90, running up and then along x.
  // Either way b's tip at local (10,0) lands on (10,10).
  for (int bend : {1, -1}) {
    DataPtr data = readSkeleton(atlas.get(), std::string(R"({"bones":[{"name":"root"},
        {"name":"a","parent":"root","length":10},{"name":"b","parent":"a","x":10,"length":10},
        {"name":"t","parent":"root","x":10,"y":10}],
        "ik":[{"name":"k","bones":["a","b"],"target":"t","bendPositive":)") + (bend > 0 ? "true" : "false") + "}]}");
    ASSERT_NE(data, nullptr);
    SkeletonPtr skeleton = skeletonOf(data);
    // bendPositive true reads as bendDirection 1, and false reads as -1.
    EXPECT_EQ(skeleton->ikConstraints[0]->bendDirection, bend);
    spSkeleton_updateWorldTransform(skeleton.get());
    spBone* a = skeleton->bones[1];
    spBone* b = skeleton->bones[2];
    EXPECT_NEAR(a->rotationIK, bend > 0 ? 0 : 90, 1e-3) << bend;
    EXPECT_NEAR(b->rotationIK, bend > 0 ? 90 : -90, 1e-3) << bend;
    float tipX, tipY;
    spBone_localToWorld(b, 10, 0, &tipX, &tipY);
    EXPECT_NEAR(tipX, 10, 1e-3);
    EXPECT_NEAR(tipY, 10, 1e-3);
  }
}

// Skin switching, lookups through the default skin and foreign attachments left alone.
TEST(SpinePose, Skins) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({"r"}));
  DataPtr data = readSkeleton(atlas.get(), kSkins);
  ASSERT_NE(data, nullptr);
  SkeletonPtr skeleton = skeletonOf(data);
  spSlot* s = skeleton->slots[0];
  spSlot* u = skeleton->slots[1];
  spSkin* blue = spSkeletonData_findSkin(data.get(), "blue");
  spSkin* green = spSkeletonData_findSkin(data.get(), "green");
  EXPECT_EQ(s->attachment, spSkin_getAttachment(data->defaultSkin, 0, "x"));

  // An unknown skin name returns 0 and leaves no skin set.
  EXPECT_EQ(spSkeleton_setSkinByName(skeleton.get(), "purple"), 0);
  EXPECT_EQ(skeleton->skin, nullptr);
  EXPECT_EQ(spSkeleton_setSkinByName(skeleton.get(), "blue"), 1);
  EXPECT_EQ(s->attachment, spSkin_getAttachment(blue, 0, "x"));
  // "only" exists only in the default skin, so the lookup falls back there when blue lacks it.
  EXPECT_EQ(spSkeleton_getAttachmentForSlotIndex(skeleton.get(), 0, "only"),
            spSkin_getAttachment(data->defaultSkin, 0, "only"));
  // A negative slot index finds nothing.
  EXPECT_EQ(spSkeleton_getAttachmentForSlotIndex(skeleton.get(), -1, "x"), nullptr);

  // Slot u shows an attachment from elsewhere: switching skins leaves it.
  spAttachment* foreign = spSkin_getAttachment(data->defaultSkin, 1, "y");
  // u now shows default's y, which is not blue's y. After switching to green, which has no entry
  // for u, u keeps it.
  spSlot_setAttachment(u, foreign);
  spSkeleton_setSkin(skeleton.get(), green);
  EXPECT_EQ(s->attachment, spSkin_getAttachment(green, 0, "x"));
  EXPECT_EQ(u->attachment, foreign);

  // A null name clears the skin and returns 1, but the attachments already on slots stay.
  EXPECT_EQ(spSkeleton_setSkinByName(skeleton.get(), nullptr), 1);
  EXPECT_EQ(skeleton->skin, nullptr);
  EXPECT_EQ(s->attachment, spSkin_getAttachment(green, 0, "x"));

  // The same key added twice: the later entry wins.
  spSkin* skin = spSkin_create("twice");
  spRegionAttachment* first = spRegionAttachment_create("first");
  spRegionAttachment* second = spRegionAttachment_create("second");
  // When the same slot and key are added twice, lookup returns the later attachment.
  spSkin_addAttachment(skin, 0, "k", &first->super);
  spSkin_addAttachment(skin, 0, "k", &second->super);
  EXPECT_EQ(spSkin_getAttachment(skin, 0, "k"), &second->super);
  spSkin_dispose(skin);

  // Setting a null attachment name stores null.
  spSlotData_setAttachmentName(data->slots[0], nullptr);
  EXPECT_EQ(data->slots[0]->attachmentName, nullptr);

  // Setting an attachment drops the slot's deform.
  s->attachmentVerticesCount = 4;
  // setAttachment resets the deform vertex count, even when the new attachment is null.
  spSlot_setAttachment(s, nullptr);
  EXPECT_EQ(s->attachmentVerticesCount, 0);
}

// World vertices of meshes: deform used only at the mesh's own count; skinned influences weighted.
TEST(SpinePose, MeshWorldVertices) {
  AtlasPtr atlas = atlasFromText(simpleAtlas({"r"}));
  // far sits 10 along x from root. w is one vertex weighted half to each bone at local (0,0). m is
  // one vertex at (1,2).
  DataPtr data = readSkeleton(atlas.get(), R"({"bones":[{"name":"root"},{"name":"far","parent":"root","x":10}],
      "slots":[{"name":"s","bone":"root","attachment":"w"}],
      "skins":{"default":{"s":{
        "m":{"type":"mesh","path":"r","vertices":[1,2],"uvs":[0,0],"triangles":[0,0,0]},
        "w":{"type":"skinnedmesh","path":"r","vertices":[2,0,0,0,0.5,1,0,0,0.5],"uvs":[0,0],"triangles":[0,0,0]}}}}})");
  ASSERT_NE(data, nullptr);
  SkeletonPtr skeleton = skeletonOf(data);
  skeleton->x = 100;
  skeleton->y = 7;
  // The skeleton at (100,7) puts root at (100,7) and far at (110,7). So w's x is 0.5*100 + 0.5*110
  // = 105, and its y is 7.
  spSkeleton_updateWorldTransform(skeleton.get());
  spSlot* slot = skeleton->slots[0];
  float out[2];
  spSkinnedMeshAttachment_computeWorldVertices(reinterpret_cast<spSkinnedMeshAttachment*>(slot->attachment), slot,
                                               out);
  EXPECT_FLOAT_EQ(out[0], 105);
  EXPECT_FLOAT_EQ(out[1], 7);

  auto* mesh = reinterpret_cast<spMeshAttachment*>(spSkin_getAttachment(data->defaultSkin, 0, "m"));
  spSlot_setAttachment(slot, &mesh->super);
  // Four deform floats against a mesh of two. With count 4 the deform is not used, and the setup
  // vertex gives 100 + 1 = 101. With count 2 the deform (50,60) is used, giving 150 and 67.
  float deform[4] = {50, 60, 0, 0};
  slot->attachmentVertices = static_cast<float*>(_malloc(sizeof(deform), __FILE__, __LINE__));
  std::memcpy(slot->attachmentVertices, deform, sizeof(deform));
  slot->attachmentVerticesCapacity = 4;
  slot->attachmentVerticesCount = 4;
  spMeshAttachment_computeWorldVertices(mesh, slot, out);
  EXPECT_FLOAT_EQ(out[0], 101);
  slot->attachmentVerticesCount = 2;
  spMeshAttachment_computeWorldVertices(mesh, slot, out);
  EXPECT_FLOAT_EQ(out[0], 150);
  EXPECT_FLOAT_EQ(out[1], 67);
}

}  // namespace
