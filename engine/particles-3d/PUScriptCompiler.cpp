/*
 * Turns a particle script file into a tree of abstract nodes and keeps it in a per-path cache held
 * by one shared compiler. compile(path) answers from the cache or reads the file, lexes it into
 * tokens, parses those into a concrete node forest and hands that forest to compile(nodes, path),
 * which walks it with visit. During that walk _current is the object or property that new nodes
 * attach to, and _nodes is the list that takes top-level nodes; both are null outside it. Objects
 * and properties own their children and values and delete them, so freeing a top-level node frees
 * its subtree.
 */
#include "particles-3d/PUScriptCompiler.h"

#include <utility>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace kite {

// Translators look a keyword up by its slot: the slot is the row marker plus the word's position
// after it. For example, TOKEN_EMITTER at 85 is "emitter", the sixth word after the 80 marker.
const std::string token[PU_TOKEN_COUNT] = {
    // 0
    "group_mask", "acceleration", "max_increment", "min_increment", "number_of_iterations",
    "colour_change", "initial_colour", "random_initial_colour", "use_vertex_colours", "use_own_rotation",
    // 10
    "max_deviation", "time_step", "box_width", "box_height", "box_depth",
    "velocity", "speed", "rotation_speed", "rotation", "rotation_axis",
    // 20
    "normal", "step", "number_of_segments", "max_elements", "update_interval",
    "distance_threshold", "material", "mesh_name", "radius", "enabled",
    // 30
    "position", "keep_local", "less_than", "greater_than", "equals",
    "visual_particle", "emitter_particle", "affector_particle", "technique_particle", "system_particle",
    // 40
    "point", "vertex", "increase", "alias", "use_alias",
    "since_start_system", "system", "iteration_interval", "nonvisible_update_timeout", "fixed_timeout",
    // 50
    "lod_distances", "main_camera_name", "smooth_lod", "fast_forward", "scale",
    "scale_velocity", "scale_time", "tight_bounding_box", "category", "technique",
    // 60
    "visual_particle_quota", "emitted_emitter_quota", "emitted_affector_quota", "emitted_technique_quota", "emitted_system_quota",
    "lod_index", "default_particle_width", "default_particle_height", "default_particle_depth", "spatial_hashing_cell_dimension",
    // 70
    "spatial_hashing_cell_overlap", "spatial_hashtable_size", "spatial_hashing_update_interval", "max_velocity", "renderer",
    "render_queue_group", "sorting", "texture_coords_define", "texture_coords_rows", "texture_coords_set",
    // 80
    "texture_coords_columns", "use_soft_particles", "soft_particles_contrast_power", "soft_particles_scale", "soft_particles_delta",
    "emitter", "direction", "orientation", "range_start_orientation", "range_end_orientation",
    // 90
    "start_orientation_range", "end_orientation_range", "duration", "repeat_delay", "emits",
    "angle", "emission_rate", "time_to_live", "mass", "start_texture_coords",
    // 100
    "end_texture_coords", "start_texture_coords_range", "end_texture_coords_range", "texture_coords", "start_colour_range",
    "end_colour_range", "colour", "all_particle_dimensions", "particle_width", "particle_height",
    // 110
    "particle_depth", "auto_direction", "force_emission", "affector", "mass_affector",
    "exclude_emitter", "affect_specialisation", "special_default", "special_ttl_increase", "special_ttl_decrease",
    // 120
    "observer", "observe_particle_type", "observe_interval", "observe_until_event", "handler",
    "behaviour", "extern", "attachable_distance_threshold", "control_point", "min",
    // 130
    "max", "oscillate_frequency", "oscillate_phase", "oscillate_base", "oscillate_amplitude",
    "oscillate_type", "dyn_oscillate", "dyn_random", "dyn_curved_linear", "dyn_curved_spline",
    // 140
    "sine", "square", "camera_dependency", "beam_update_interval", "beam_max_elements",
    "beam_deviation", "beam_number_segments", "beam_jump_segments", "beam_texcoord_direction", "beam_vertex_colours",
    // 150
    "tcd_u", "tcd_v", "billboard_type", "billboard_origin", "billboard_rotation_type",
    "common_direction", "common_up_vector", "point_rendering", "accurate_facing", "oriented_common",
    // 160
    "oriented_self", "oriented_shape", "perpendicular_common", "perpendicular_self", "top_left",
    "top_center", "top_right", "center_left", "center_right", "center",
    // 170
    "bottom_left", "bottom_center", "bottom_right", "texcoord", "entity_renderer_mesh_name",
    "entity_orientation_type", "ent_oriented_self", "ent_oriented_self_mirrored", "ent_oriented_shape", "light_renderer_light_type",
    // 180
    "light_renderer_queue_group", "light_renderer_specular", "light_renderer_att_range", "light_renderer_att_constant", "light_renderer_att_linear",
    "light_renderer_att_quadratic", "light_renderer_spot_inner", "light_renderer_spot_outer", "light_renderer_falloff", "light_renderer_powerscale",
    // 190
    "spot", "flash_frequency", "flash_length", "flash_random", "ribbontrail_vertex_colours",
    "ribbontrail_max_elements", "ribbontrail_length", "ribbontrail_width", "ribbontrail_random_initial_colour", "ribbontrail_initial_colour",
    // 200
    "ribbontrail_colour_change", "box_em_width", "box_em_height", "box_em_depth", "circle_em_radius",
    "circle_em_step", "circle_em_angle", "circle_em_random", "emit_random", "circle_em_normal",
    // 210
    "line_em_end", "line_em_max_increment", "line_em_min_increment", "line_em_max_deviation", "mesh_surface_mesh_name",
    "mesh_surface_distribution", "mesh_surface_scale", "edge", "heterogeneous_1", "heterogeneous_2",
    // 220
    "homogeneous", "add_position", "random_position", "master_technique_name", "master_emitter_name",
    "sphere_surface_em_radius", "vertex_em_step", "vertex_em_segments", "vertex_em_iterations", "vertex_em_mesh_name",
    // 230
    "align_aff_resize", "resize", "box_collider_width", "box_collider_height", "box_collider_depth",
    "friction", "bouncyness", "intersection", "collision_friction", "collision_bouncyness",
    // 240
    "collision_intersection", "collision_type", "bounce", "flow", "none",
    "point", "box", "inner_collision", "avoidance_radius", "time_colour",
    // 250
    "colour_aff_time_colour", "colour_operation", "multiply", "set", "force_vector",
    "force_application", "force_aff_vector", "force_aff_application", "add", "average",
    // 260
    "forcefield_type", "realtime", "matrix", "delta", "force",
    "octaves", "frequency", "amplitude", "persistence", "forcefield_size",
    // 270
    "worldsize", "ignore_negative_x", "ignore_negative_y", "ignore_negative_z", "movement",
    "movement_frequency", "geom_rot_use_own_rotation", "geom_rot_rotation_speed", "geom_rot_axis", "gravity",
    // 280
    "adjustment", "collision_response", "ip_adjustment", "ip_collision_response", "average_velocity",
    "angle_based_velocity", "jet_aff_accel", "end", "drift", "line_aff_max_deviation",
    // 290
    "line_aff_time_step", "line_aff_end", "line_aff_drift", "follower_max_distance", "follower_min_distance",
    "max_distance", "min_distance", "path_follower_point", "plane_collider_normal", "rand_aff_max_deviation_x",
    // 300
    "rand_aff_max_deviation_y", "rand_aff_max_deviation_z", "max_deviation_x", "max_deviation_y", "max_deviation_z",
    "rand_aff_time_step", "rand_aff_direction", "use_direction", "xyz_scale", "x_scale",
    // 310
    "y_scale", "z_scale", "velocity_scale", "stop_at_flip", "sinef_aff_frequency_min",
    "sinef_aff_frequency_max", "min_frequency", "max_frequency", "sphere_collider_radius", "time_step_animation",
    // 320
    "texture_coords_start", "texture_coords_end", "start_texture_coords_range", "end_texture_coords_range", "texture_animation_type",
    "texture_start_random", "loop", "up_down", "random", "tex_rot_use_own_rotation",
    // 330
    "tex_rot_speed", "tex_rot_rotation", "velocity_matching_radius", "vortex_aff_vector", "vortex_aff_speed",
    "count_threshold", "event_flag", "position_x", "position_y", "position_z",
    // 340
    "random_threshold", "on_time", "velocity_threshold", "force_affector", "pre_post",
    "enable_component", "emitter_component", "affector_component", "technique_component", "observer_component",
    // 350
    "force_emitter", "number_of_particles", "inherit_position", "inherit_direction", "inherit_orientation",
    "inherit_time_to_live", "inherit_mass", "inherit_texture_coord", "inherit_colour", "inherit_width",
    // 360
    "inherit_height", "inherit_depth", "scale_fraction", "scale_type", "st_time_to_live",
    "st_velocity", "physx_shape", "physx_actor_group", "physx_shape_group", "physx_group_mask",
    // 370
    "physx_angular_velocity", "physx_angular_damping", "physx_material_index", "shape", "actor_group",
    "shape_group", "angular_velocity", "angular_damping", "material_index", "Box",
    // 380
    "Sphere", "Capsule", "rest_particles_per_meter", "rest_density", "kernel_radius_multiplier",
    "motion_limit_multiplier", "collision_distance_multiplier", "packet_size_multiplier", "stiffness", "viscosity",
    // 390
    "surface_tension", "damping", "external_acceleration", "restitution_for_static_shapes", "dynamic_friction_for_static_shapes",
    "static_friction_for_static_shapes", "attraction_for_static_shapes", "restitution_for_dynamic_shapes", "dynamic_friction_for_dynamic_shapes", "static_friction_for_dynamic_shapes",
    // 400
    "attraction_for_dynamic_shapes", "collision_response_coefficient", "collision_group", "simulation_method", "collision_method",
    "flags", "visualization", "disable_gravity", "collision_twoway", "fluid_enabled",
    // 410
    "hardware", "priority_mode", "project_to_plane", "strict_cooking_format", "intercollision",
    "no_intercollision", "mix_intercollision", "static", "dynamic", "scene_mesh_name",
    // 420
    "scene_material_name", "scene_node_scale", "scene_node_position",
};

namespace {

// Clones of the nodes, hung under owner.
void compilerCloneList(const PUAbstractNodeList& from, PUAbstractNode* owner, PUAbstractNodeList* to) {
  for (const PUAbstractNode* node : from) {
    PUAbstractNode* copy = node->clone();
    // clone() builds the copy with the source node's parent, so the parent is reset here to point
    // the copy into the new tree; the list "to" is appended to, not cleared.
    copy->parent = owner;
    to->push_back(copy);
  }
}

// Copies the source position and kind; parent is set by the constructor, and context is left to
// each clone().
void compilerCopyBase(const PUAbstractNode& from, PUAbstractNode* to) {
  to->sourceName = from.sourceName;
  to->lineNumber = from.lineNumber;
  to->kind = from.kind;
}

}  // namespace

PUObjectAbstractNode::PUObjectAbstractNode(PUAbstractNode* ptr) : PUAbstractNode(ptr) { kind = ANT_OBJECT; }

// Each child and value is deleted in turn and their own destructors recurse, so one delete of an
// object frees its whole subtree.
PUObjectAbstractNode::~PUObjectAbstractNode() {
  for (PUAbstractNode* child : children) delete child;
  for (PUAbstractNode* value : values) delete value;
}

// Deep copy: children and values are cloned and reparented to the new node. The node itself keeps
// the original's parent and shares the same context pointer, which neither node owns.
PUAbstractNode* PUObjectAbstractNode::clone() const {
  auto* node = new PUObjectAbstractNode(parent);
  compilerCopyBase(*this, node);
  node->name = name;
  node->className = className;
  node->isAbstract = isAbstract;
  node->context = context;
  compilerCloneList(children, node, &node->children);
  compilerCloneList(values, node, &node->values);
  return node;
}

PUPropertyAbstractNode::PUPropertyAbstractNode(PUAbstractNode* ptr) : PUAbstractNode(ptr) { kind = ANT_PROPERTY; }

PUPropertyAbstractNode::~PUPropertyAbstractNode() {
  for (PUAbstractNode* value : values) delete value;
}

// Values are cloned deeply; context is not copied and stays null on the copy.
PUAbstractNode* PUPropertyAbstractNode::clone() const {
  auto* node = new PUPropertyAbstractNode(parent);
  compilerCopyBase(*this, node);
  node->name = name;
  compilerCloneList(values, node, &node->values);
  return node;
}

PUAtomAbstractNode::PUAtomAbstractNode(PUAbstractNode* ptr) : PUAbstractNode(ptr) { kind = ANT_ATOM; }

PUAbstractNode* PUAtomAbstractNode::clone() const {
  auto* node = new PUAtomAbstractNode(parent);
  compilerCopyBase(*this, node);
  node->value = value;
  return node;
}

// Function-local static: built on the first call and destroyed at program exit, when its
// destructor frees every cached tree.
PUScriptCompiler* PUScriptCompiler::Instance() {
  static PUScriptCompiler compiler;
  return &compiler;
}

PUScriptCompiler::~PUScriptCompiler() {
  for (auto& entry : _compiledScripts) deleteNodes(entry.second);
}

// Each delete frees a whole subtree; clearing leaves the list empty so a cache entry can be
// refilled.
void PUScriptCompiler::deleteNodes(PUAbstractNodeList& nodes) {
  for (PUAbstractNode* node : nodes) delete node;
  nodes.clear();
}

// A hit returns the stored list with isFirstCompile false; a miss sets it true even when the
// compile then fails. A failed or empty script is never cached, so the next call for the same path
// reads the file again. The returned pointer refers to a map element, which stays valid when other
// paths are added, since unordered_map keeps element addresses across rehashing.
const PUAbstractNodeList* PUScriptCompiler::compile(const std::string& path, bool& isFirstCompile) {
  auto cached = _compiledScripts.find(path);
  if (cached != _compiledScripts.end()) {
    isFirstCompile = false;
    return &cached->second;
  }
  isFirstCompile = true;

  FileUtils* files = FileUtils::getInstance();
  // The size is checked before reading and again on the text actually read, both times against 4 *
  // 1024 * 1024 = 4194304 bytes. A larger file yields null with isFirstCompile already true.
  if (files->getFileSize(path) > MAX_FILE_SIZE) {
    KTLOG("particle script %s is larger than %lld bytes, not read", path.c_str(), MAX_FILE_SIZE);
    return nullptr;
  }
  std::string text = files->getStringFromFile(path);
  if (static_cast<long long>(text.size()) > MAX_FILE_SIZE) {
    KTLOG("particle script %s is larger than %lld bytes, not read", path.c_str(), MAX_FILE_SIZE);
    return nullptr;
  }

  PUScriptTokenList tokens;
  PUScriptLexer lexer;
  lexer.openLexer(text, path, &tokens);
  PUConcreteNodeList concreteNodes;
  PUScriptParser parser;
  // The parser builds the concrete forest from the whole token list; each concrete node owns its
  // children.
  parser.parse(concreteNodes, tokens);
  // The tokens go before the compile: a smaller heap for the nodes it makes.
  for (PUScriptToken* token : tokens) delete token;
  tokens.clear();

  // The abstract nodes copy text and positions rather than pointing into the concrete nodes, so
  // the concrete forest can be freed right after; deleting each top-level node frees the rest.
  bool compiled = compile(concreteNodes, path);
  for (PUConcreteNode* node : concreteNodes) delete node;

  // On success the inner compile has made the entry for path; on failure no entry exists.
  return compiled ? &_compiledScripts[path] : nullptr;
}

// An empty forest returns false before touching the cache. With _current null, each top-level
// concrete node attaches to the local list that _nodes points at; both members are cleared once
// the walk ends.
bool PUScriptCompiler::compile(const PUConcreteNodeList& nodes, const std::string& path) {
  if (nodes.empty()) return false;
  PUAbstractNodeList compiled;
  _current = nullptr;
  _nodes = &compiled;
  visitList(nodes);
  _nodes = nullptr;
  _current = nullptr;

  // The tree is built in a local list and only then moved in. operator[] makes an empty entry for
  // a new path, and an existing entry has its old nodes deleted first. Since the map element
  // itself stays the same, a pointer handed out earlier for this path now sees the new list.
  PUAbstractNodeList& entry = _compiledScripts[path];
  deleteNodes(entry);  // a replaced entry
  entry = std::move(compiled);
  return true;
}

void PUScriptCompiler::visitList(const PUConcreteNodeList& nodes) {
  for (PUConcreteNode* node : nodes) visit(node);
}

// The shape of the concrete node decides the result: no children makes an atom, a last pair of "{"
// then "}" makes an object, and anything else makes a property. For example, "velocity" with the
// one child "3" becomes a property named velocity whose only value is the atom "3".
void PUScriptCompiler::visit(PUConcreteNode* node) {
  PUAbstractNode* made = nullptr;
  PUAbstractNode* const enclosing = _current;
  const size_t count = node->children.size();

  if (count == 0) {
    auto* atom = new PUAtomAbstractNode(enclosing);
    atom->value = node->text;
    made = atom;
  } else if (count >= 2 && node->children[count - 1]->kind == CNT_RBRACE &&
             node->children[count - 2]->kind == CNT_LBRACE) {
    // For example, "emitter" with children Box, "{", "}" (count 3) gives className emitter and
    // name Box; the header loop runs while i < 1 starting at 1, so there are no header atoms. With
    // only "{" and "}" as children, children[0] is the brace, so the object has no name.
    auto* object = new PUObjectAbstractNode(enclosing);
    object->className = node->text;
    size_t i = 0;
    if (node->children[0]->kind == CNT_WORD) {
      object->name = node->children[0]->text;
      i = 1;
    }
    // The remaining header children up to the "{" become atoms holding only their own text. A
    // colon node becomes the atom ":", and the words hung under it are not carried over.
    for (; i < count - 2; ++i) {
      const PUConcreteNode* header = node->children[i];
      auto* atom = new PUAtomAbstractNode(object);
      atom->sourceName = header->sourceName;
      atom->lineNumber = header->lineNumber;
      atom->value = header->text;
      object->values.push_back(atom);
    }
    made = object;
  } else {
    auto* property = new PUPropertyAbstractNode(enclosing);
    property->name = node->text;
    made = property;
  }
  // Header atoms took the position of their own token above; here the node takes the position of
  // the word that started it.
  made->sourceName = node->sourceName;
  made->lineNumber = node->lineNumber;

  // The node is attached before its contents are visited, so it is already owned by its enclosing
  // node or the top-level list while being filled.
  if (enclosing == nullptr) {
    _nodes->push_back(made);
  } else if (enclosing->kind == ANT_PROPERTY) {
    static_cast<PUPropertyAbstractNode*>(enclosing)->values.push_back(made);
  } else if (enclosing->kind == ANT_OBJECT) {
    static_cast<PUObjectAbstractNode*>(enclosing)->children.push_back(made);
  } else {
    delete made;  // atoms hold nothing
    return;
  }

  // An object descends into the children of its "{" node and skips the header; a property descends
  // into all its children, turning each into a value. _current is restored afterwards so the next
  // sibling attaches to the same enclosing node.
  if (made->kind == ANT_OBJECT) {
    _current = made;
    visitList(node->children[count - 2]->children);
    _current = enclosing;
  } else if (made->kind == ANT_PROPERTY) {
    _current = made;
    visitList(node->children);
    _current = enclosing;
  }
}

}  // namespace kite
