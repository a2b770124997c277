// Templates: trees of scene objects read from saved JSON and kept dormant (no component lifecycle, not
// found by Find) until they are cloned.
//
//   {"name": "Panel", "tag": "Untagged", "layer": 5, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//    "components": [{"type": "Camera", "orthographic": true}],
//    "children": [ ...the same shape... ]}
#pragma once

#include <nlohmann/json.hpp>

#include "engine/assets/bundles/component_factory.h"
#include "engine/core/engine.h"

namespace engine::assets {

// The dormant root of a tree. Throws std::runtime_error when a node is not a JSON object.
SceneObject* BuildTemplate(Engine& engine, const nlohmann::json& tree, const AssetResolver& resolver);

// Every asset reference ({"asset": "..."}) in a tree, in document order (the packer checks them).
void CollectAssetReferences(const nlohmann::json& tree, std::vector<std::string>& out);

}  // namespace engine::assets
