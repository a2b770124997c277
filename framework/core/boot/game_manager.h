#pragma once

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "framework/core/corvane_manager.h"
#include "framework/core/statistics_panel.h"

namespace CorvaneFramework {

// Created last at start-up: initialises resources, then starts the Lua host one end-of-frame later.
class GameManager : public CorvaneManager {
 public:
  // False until the Lua host has been started; makes Init a one-time action per process.
  static inline bool initialize = false;

  // Sets the native screen size, keeps the manager host across scenes, initialises resources and keeps
  // the screen awake. Does nothing once the Lua host has been started.
  void Init();
  void InitRes();
  void ShowFPS(bool visible);
  // The panel's frame rate, or -1 without a panel.
  int GetFPS();
  void setDesignResolution(int width, int height, int matchMode);
  // Renders at targetPixel wide and the native aspect's height, rounded to a multiple of 10.
  void SetResolution(int targetPixel);

  // The height SetResolution picks for a native size: targetPixel / ceil(W) * ceil(H) / 10, rounded half
  // to even, times 10.
  static int ResolutionHeight(float standardWidth, float standardHeight, int targetPixel);

  StatisticsPanel* statisticsPanel() const { return statisticsPanel_.Get(); }
  void statisticsPanel(StatisticsPanel* panel) { statisticsPanel_ = engine::Handle<StatisticsPanel>(panel); }

  float standardWidth = 0;
  float standardHeight = 0;
  float designWidth = 9;
  float designHeight = 16;
  int matchMode = 0;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Routine StartLuaAtEndOfFrame();

  engine::Handle<StatisticsPanel> statisticsPanel_;
};

}  // namespace CorvaneFramework
