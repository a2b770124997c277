// Templates: trees of scene objects read from saved JSON and kept dormant (no component lifecycle, not
// found by Find) until they are cloned.
//
//   {"name": "Panel", "tag": "Untagged", "layer": 5, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//    "components": [{"type": "Camera", "orthographic": true}],
//    "children": [ ...the same shape... ]}
//
// Components are built in document order; settings that name another object of the tree
// ({"ref": "Child/Grandchild"}) are applied after the whole tree (or every root of a scene) is built.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/bundles/component_factory.h"
#include "engine/core/engine.h"

namespace engine::assets {

// The dormant root of a tree. Throws std::runtime_error when a node is not a JSON object. `source` (the
// asset's path) names the tree in warnings.
SceneObject* BuildTemplate(Engine& engine, const nlohmann::json& tree, const AssetResolver& resolver,
                           const std::string& source = {});
// The dormant roots of a scene's "objects", whose references may cross from one root to another.
std::vector<SceneObject*> BuildSceneRoots(Engine& engine, const nlohmann::json& objects, const AssetResolver& resolver,
                                          const std::string& source = {});

// Every asset reference ({"asset": "..."}) in a tree, in document order (the packer checks them); object
// references ({"ref": "..."}) are not assets.
void CollectAssetReferences(const nlohmann::json& tree, std::vector<std::string>& out);

}  // namespace engine::assets
