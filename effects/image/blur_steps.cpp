/*
 * Runs blur materials over pooled render targets, with size helpers that keep those targets at one
 * pixel or more. Both blurs copy the source into a scratch target first and then bounce between
 * two targets, so no step reads the one it writes. The scratch target goes back to the pool, and
 * the returned one is the caller's to give back.
 */
#include "effects/image/blur_steps.h"

#include <algorithm>

namespace effects {

// The clamp keeps the shift defined for an int. Shifted(1080, 2) is 270; Shifted(3, 5) would be 0
// and becomes 1.
int Shifted(int size, int shift) { return std::max(1, size >> std::clamp(shift, 0, 30)); }

int Divided(int size, int divisor) { return std::max(1, size / std::max(1, divisor)); }

std::shared_ptr<engine::RenderTarget> SeparableBlur(engine::RenderContext& context, const engine::Texture& source,
                                                    int width, int height, engine::RenderTargetFormat format,
                                                    engine::Material& material, float radius, int iterations) {
  auto a = context.Pool().Take(width, height, 0, format);
  auto b = context.Pool().Take(width, height, 0, format);
  context.Blit(&source, *a);
  // Each round ends in a, so b is free afterwards; with no rounds a holds the plain scaled copy.
  for (int i = 0; i < iterations; ++i) {
    material.SetVector("_offsets", {0, radius, 0, 0});
    context.Blit(a.get(), *b, &material);
    material.SetVector("_offsets", {radius, 0, 0, 0});
    context.Blit(b.get(), *a, &material);
  }
  context.Pool().GiveBack(b);
  return a;
}

std::shared_ptr<engine::RenderTarget> TwoPassBlur(engine::RenderContext& context, const engine::Texture& source,
                                                  int downSample, engine::Material& material, float spread,
                                                  int iterations) {
  const int w = Divided(source.Width(), downSample);
  const int h = Divided(source.Height(), downSample);
  auto buffer = context.Pool().Take(w, h);
  context.Blit(&source, *buffer);
  for (int i = 0; i < iterations; ++i) {
    // A spread of 0.5 gives 1, 1.5, 2 over three rounds.
    material.SetFloat("_BlurSize", spread * static_cast<float>(i) + 1);
    auto next = context.Pool().Take(w, h);
    context.Blit(buffer.get(), *next, &material, 0);
    // Given back before the next Take, so no more than two targets are held at once.
    context.Pool().GiveBack(buffer);
    buffer = context.Pool().Take(w, h);
    context.Blit(next.get(), *buffer, &material, 1);
    context.Pool().GiveBack(next);
  }
  return buffer;
}

}  // namespace effects
