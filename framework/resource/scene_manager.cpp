#include "framework/resource/scene_manager.h"
