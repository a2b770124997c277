/*
 * Keeps one global pointer to the last constructed loader; destroying an earlier loader leaves it
 * alone.
 */
#include "bridge/script_loader.h"

namespace bridge {

namespace {
ScriptLoader* g_installed = nullptr;
}

ScriptLoader::ScriptLoader() {
  g_installed = this;
}

ScriptLoader::~ScriptLoader() {
  if (g_installed == this) g_installed = nullptr;
}

ScriptLoader* ScriptLoader::Installed() {
  return g_installed;
}

}  // namespace bridge
