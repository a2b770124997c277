#pragma once

#include <memory>
#include <set>
#include <stack>
#include <string>

namespace CorvaneFramework {

class ResourceManager;

// The load queue behind the resource manager's loads and unloads. So far it holds only its pool of
// reusable string sets; the queue, the groups and the unloads join it with asset loading.
class ResourceLoader {
 public:
  static constexpr int kPrimedSetCount = 8;

  explicit ResourceLoader(ResourceManager& resourceManager) : m_ResourceManager(resourceManager) {}

  // Fills the set pool so the first graph walks do not allocate.
  void InitHashSetPool();
  std::size_t HashSetPoolSize() const { return hashSetPoolStack.size(); }

 private:
  std::stack<std::unique_ptr<std::set<std::string>>> hashSetPoolStack;
  ResourceManager& m_ResourceManager;
};

}  // namespace CorvaneFramework
