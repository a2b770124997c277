/*
 * Turns saved JSON trees into dormant scene objects in two steps: objects and their components are
 * built depth first, and references between objects are resolved once the roots exist. One
 * TreeBuild is passed through the whole recursion and then does the resolving, so the roots of a
 * scene must share it. A node that cannot be built destroys the roots made so far, and the
 * exception goes on to the caller.
 */
#include "engine/assets/bundles/template_builder.h"

#include <stdexcept>

namespace engine::assets {

namespace {

Vector3 ReadVector(const nlohmann::json& node, const char* key, Vector3 fallback) {
  auto it = node.find(key);
  // The fallback replaces the whole vector: [1, 2] or [1, "2", 3] is never read in part.
  if (it == node.end() || !it->is_array() || it->size() != 3) return fallback;
  for (const auto& v : *it) {
    if (!v.is_number()) return fallback;
  }
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

void Fill(SceneObject& obj, const nlohmann::json& node, TreeBuild& build) {
  if (!node.is_object()) throw std::runtime_error("a template node is not an object");
  // value() supplies its default only for a missing key; a tag or layer of an incompatible type
  // throws from the JSON library.
  obj.SetTag(node.value("tag", std::string("Untagged")));
  obj.SetLayer(node.value("layer", 0));
  Transform& t = obj.GetTransform();
  t.SetLocalPosition(ReadVector(node, "position", {0, 0, 0}));
  t.SetLocalEulerAngles(ReadVector(node, "rotation", {0, 0, 0}));
  t.SetLocalScale(ReadVector(node, "scale", {1, 1, 1}));
  if (auto it = node.find("components"); it != node.end() && it->is_array()) {
    for (const auto& settings : *it) {
      // An entry that is not an object is skipped here, while a bad entry in "children" ends the
      // whole build.
      if (settings.is_object()) ComponentFactory::Shared().Build(obj, settings, build);
    }
  }
  if (auto it = node.find("children"); it != node.end() && it->is_array()) {
    for (const auto& child : *it) {
      if (!child.is_object()) throw std::runtime_error("a template node is not an object");
      SceneObject* c = SceneObject::Create(child.value("name", std::string("SceneObject")), &t);
      Fill(*c, child, build);
    }
  }
  // Last, so a node saved inactive still had its components and children attached.
  obj.SetActive(node.value("active", true));
}

SceneObject* BuildRoot(Engine& engine, const nlohmann::json& tree, TreeBuild& build) {
  if (!tree.is_object()) throw std::runtime_error("a template node is not an object");
  SceneObject* root = SceneObject::CreateDormant(engine, tree.value("name", std::string("SceneObject")));
  try {
    Fill(*root, tree, build);
  } catch (...) {
    // The caller never receives a half-built root, so it has to be destroyed here.
    Object::DestroyImmediate(root);
    throw;
  }
  return root;
}

}  // namespace

SceneObject* BuildTemplate(Engine& engine, const nlohmann::json& tree, const AssetResolver& resolver,
                           const std::string& source) {
  TreeBuild build(source, resolver);
  SceneObject* root = BuildRoot(engine, tree, build);
  build.ResolveReferences({root});
  return root;
}

std::vector<SceneObject*> BuildSceneRoots(Engine& engine, const nlohmann::json& objects, const AssetResolver& resolver,
                                          const std::string& source) {
  if (!objects.is_array()) throw std::runtime_error("a scene's objects are not a list");
  TreeBuild build(source, resolver);
  std::vector<SceneObject*> roots;
  try {
    // A root that fails has already been destroyed in BuildRoot and never enters the list, so the
    // handler below frees only finished ones.
    for (const auto& tree : objects) roots.push_back(BuildRoot(engine, tree, build));
  } catch (...) {
    for (SceneObject* r : roots) Object::DestroyImmediate(r);
    throw;
  }
  build.ResolveReferences(roots);
  return roots;
}

void CollectAssetReferences(const nlohmann::json& tree, std::vector<std::string>& out) {
  if (tree.is_object()) {
    // The reference must be the object's only key: {"asset": "a", "x": 1} is searched as ordinary
    // data, and its plain string "a" adds nothing.
    if (auto it = tree.find("asset"); it != tree.end() && it->is_string() && tree.size() == 1) {
      out.push_back(it->get<std::string>());
      return;
    }
    for (const auto& [key, value] : tree.items()) CollectAssetReferences(value, out);
  } else if (tree.is_array()) {
    for (const auto& value : tree) CollectAssetReferences(value, out);
  }
}

}  // namespace engine::assets
