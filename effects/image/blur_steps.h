// The blur steps the image effects (and the frosted backdrop) share: a separable blur through a one-pass
// material stepped by "_offsets", and the two-pass blur stepped by "_BlurSize". Scratch targets come from
// the render context's pool; sizes are guarded so no shift or divisor from a scene makes a target of
// zero (or negative) pixels.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/render/render_context.h"
#include "engine/render/render_target.h"

namespace effects {

// Size after a right shift clamped to 0..30, never below one pixel.
int Shifted(int size, int shift);
// Size after a division by at least 1, never below one pixel.
int Divided(int size, int divisor);

// Copies `source` into a pooled target of `width` x `height` and blurs it `iterations` times: vertical
// step (0, radius) A to B, then horizontal (radius, 0) B to A. Returns A, taken from the pool: the caller
// gives it back (or keeps it).
std::shared_ptr<engine::RenderTarget> SeparableBlur(engine::RenderContext& context, const engine::Texture& source,
                                                    int width, int height, engine::RenderTargetFormat format,
                                                    engine::Material& material, float radius, int iterations);

// Copies `source` into a pooled target of the source size divided by `downSample`, then `iterations`
// rounds of pass 0 and pass 1 with "_BlurSize" := spread * i + 1. Returns the pooled result.
std::shared_ptr<engine::RenderTarget> TwoPassBlur(engine::RenderContext& context, const engine::Texture& source,
                                                  int downSample, engine::Material& material, float spread,
                                                  int iterations);

}  // namespace effects
