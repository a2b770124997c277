#include "framework/resource/resource_loader.h"

namespace CorvaneFramework {

void ResourceLoader::InitHashSetPool() {
  while (hashSetPoolStack.size() < kPrimedSetCount)
    hashSetPoolStack.push(std::make_unique<std::set<std::string>>());
}

}  // namespace CorvaneFramework
