// One armature ("Hero") written as armature data files: XML (plain or kite_
// attribute names), JSON at a chosen data version, and the binary form
// through the test writer. Three bones (arm a child of body), a sprite, an
// armature and a particle display, one movement whose arm track has three
// key frames (dr 2, 3, 4) under a body track, one texture with a contour.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kite::test::armature {

struct Frame {
  float x, y, kX, kY;  // kX, kY in radians
  int dr, fi;
  const char* evt;
};

inline const std::vector<Frame>& armFrames() {
  static const std::vector<Frame> frames = {
      {1, 2, 0.5f, 0.25f, 2, 0, ""}, {3, 4, 1.0f, 0.5f, 3, 2, "hit"}, {5, 6, 1.5f, -0.5f, 4, 5, ""}};
  return frames;
}

inline std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// kiteNames: the names of data version 2.0 ("kite_x", "kite_pX", ...).
inline std::string heroXml(bool kiteNames) {
  constexpr double toDegrees = 1 / 0.017453292;
  const std::string x = kiteNames ? "kite_x" : "x";
  const std::string y = kiteNames ? "kite_y" : "y";
  const std::string p = kiteNames ? "kite_p" : "p";
  std::string out = "<?xml version=\"1.0\"?>\n<skeleton name=\"Hero\"";
  if (kiteNames) out += " version=\"2.0\"";
  out +=
      ">\n<armatures><armature name=\"Hero\">"
      "<b name=\"body\" z=\"1\"><d name=\"body.png\"/></b>"
      "<b name=\"arm\" parent=\"body\" z=\"2\"><d name=\"Weapon\" isArmature=\"1\"/></b>"
      "<b name=\"fx\" z=\"3\"><d name=\"fire.png\" isArmature=\"0\"/></b>"
      "</armature></armatures>\n<animations><animation name=\"Hero\">"
      "<mov name=\"walk\" dr=\"9\" to=\"2\" drTW=\"9\" lp=\"1\" twE=\"0\">"
      "<b name=\"body\"><f " + x + "=\"0\" " + y + "=\"0\" dr=\"9\"/></b><b name=\"arm\">";
  for (const Frame& f : armFrames()) {
    out += "<f " + x + "=\"" + num(f.x) + "\" " + y + "=\"" + num(-f.y) + "\" kX=\"" +
           num(f.kX * toDegrees) + "\" kY=\"" + num(-f.kY * toDegrees) + "\" dr=\"" +
           std::to_string(f.dr) + "\"" + (*f.evt ? std::string(" evt=\"") + f.evt + "\"" : "") +
           "/>";
  }
  out += "</b></mov></animation></animations>\n<TextureAtlas>"
         "<SubTexture name=\"body\" width=\"40\" height=\"80\" " + p + "X=\"10\" " + p +
         "Y=\"20\"><con><con_vt x=\"3\" y=\"-4\"/><con_vt x=\"1\" y=\"-2\"/></con></SubTexture>"
         "</TextureAtlas>\n</skeleton>\n";
  return out;
}

inline std::string jsonPose(float x, float y, float kX, float kY) {
  return "\"x\":" + num(x) + ",\"y\":" + num(y) + ",\"z\":0,\"kX\":" + num(kX) +
         ",\"kY\":" + num(kY) + ",\"cX\":1,\"cY\":1";
}

// Members in the order the binary form reads by position.
inline std::string heroJson(double version, const std::string& extraRoot = "") {
  const std::string color = ",\"color\":{\"a\":200,\"r\":10,\"g\":20,\"b\":30}";
  std::string out = "{" + extraRoot + "\"armature_data\":[{\"strVersion\":\"" + num(version) +
                    "\",\"version\":" + num(version) +
                    ",\"name\":\"Hero\",\"bone_data\":["
                    "{\"name\":\"body\",\"parent\":\"\"," + jsonPose(10, 20, 0.1f, 0.2f) + color +
                    ",\"display_data\":[{\"name\":\"body.png\",\"displayType\":0,\"skin_data\":[{" +
                    jsonPose(1, 2, 0.3f, 0.4f) + "}]}]},"
                    "{\"name\":\"arm\",\"parent\":\"body\"," + jsonPose(0, 5, 0, 0) +
                    ",\"display_data\":[{\"name\":\"Weapon\",\"displayType\":1}]},"
                    "{\"name\":\"fx\",\"parent\":\"\"," + jsonPose(0, 0, 0, 0) +
                    ",\"display_data\":[{\"name\":\"fire\",\"displayType\":2,\"plist\":\"fx/fire.plist\"}]}"
                    "]}],\"animation_data\":[{\"name\":\"Hero\",\"mov_data\":[{\"name\":\"walk\","
                    "\"dr\":9,\"to\":2,\"drTW\":9,\"lp\":true,\"sc\":1,\"twE\":0,\"mov_bone_data\":["
                    "{\"name\":\"body\",\"dl\":0,\"frame_data\":[{" + jsonPose(0, 0, 0, 0) +
                    ",\"dr\":9,\"fi\":0,\"twE\":0,\"dI\":0,\"tweenFrame\":true}]},"
                    "{\"name\":\"arm\",\"dl\":0,\"frame_data\":[";
  bool first = true;
  for (const Frame& f : armFrames()) {
    if (!first) out += ",";
    first = false;
    out += "{" + jsonPose(f.x, f.y, f.kX, f.kY) + ",\"dr\":" + std::to_string(f.dr) +
           ",\"fi\":" + std::to_string(f.fi) + ",\"twE\":0,\"dI\":0,\"tweenFrame\":true" +
           (*f.evt ? std::string(",\"evt\":\"") + f.evt + "\"" : "") + "}";
  }
  out += "]}]}]}],\"texture_data\":[{\"name\":\"body\",\"width\":40,\"height\":80,"
         "\"pX\":0.25,\"pY\":0.75,\"contour_data\":[{\"vertex\":[{\"x\":1,\"y\":2},"
         "{\"x\":3,\"y\":4}]}]}]}";
  return out;
}

}  // namespace kite::test::armature
