#include "effects/camera/camera_scale.h"
