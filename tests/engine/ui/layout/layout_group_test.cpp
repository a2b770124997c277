// Rows, columns and fit-to-content, laid out by the dirty-driven pass.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/layout/layout_group.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

class LayoutGroupTest : public UiTest {
 protected:
  LayoutGroupTest() {
    panel = MakeRect("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 400});
    column = panel->Owner().AddComponent<Column>();
    column->SetPadding({10, 20, 30, 40});
    column->SetSpacing(5);
    for (int i = 0; i < 3; ++i) {
      items[i] = MakeRect("Item" + std::to_string(i), panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                          {100.0f + 20 * i, 50});
    }
  }
  // Top-left corner of an item, relative to the panel's top-left corner (y down).
  Vector2 Offset(const LayoutRect* r) const {
    const Vector3 tl = r->WorldCorners()[1];
    const Vector3 ptl = panel->WorldCorners()[1];
    return {tl.x - ptl.x, ptl.y - tl.y};
  }
  LayoutRect* panel;
  Column* column;
  LayoutRect* items[3];
};

TEST_F(LayoutGroupTest, ColumnPlacesChildrenBySiblingOrderWithPaddingSpacingAndAlignment) {
  struct Case {
    Alignment alignment;
    float firstTop;           // free height is 400 - 70 - 160 = 170
    float lefts[3];           // inner width is 270
  } cases[] = {
      {Alignment::kTopLeft, 30, {10, 10, 10}},
      {Alignment::kCenter, 30 + 85, {10 + 85, 10 + 75, 10 + 65}},
      {Alignment::kBottomRight, 30 + 170, {10 + 170, 10 + 150, 10 + 130}},
  };
  for (const Case& c : cases) {
    column->SetAlignment(c.alignment);
    Frame();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Offset(items[i]), (Vector2{c.lefts[i], c.firstTop + 55.0f * i}))
          << static_cast<int>(c.alignment) << " item " << i;
    }
  }
  // Sibling order decides, and an inactive child takes no room.
  items[2]->GetTransform().SetAsFirstSibling();
  items[0]->Owner().SetActive(false);
  column->SetAlignment(Alignment::kTopLeft);
  Frame();
  EXPECT_EQ(Offset(items[2]), (Vector2{10, 30}));
  EXPECT_EQ(Offset(items[1]), (Vector2{10, 85}));
}

TEST_F(LayoutGroupTest, FitToContentTakesTheGroupsPreferredSize) {
  auto* fit = panel->Owner().AddComponent<FitToContent>();
  fit->SetFitsHeight(true);
  Frame();
  EXPECT_EQ(panel->Size(), (Vector2{300, 70 + 3 * 50 + 2 * 5}));
  EXPECT_EQ(column->PreferredWidth(), 30 + 140);
  // A child growing re-lays the column and refits its parent in the same pass, children first.
  items[1]->SetSize({120, 100});
  Frame();
  EXPECT_EQ(panel->Size().y, 70 + 200 + 10);
  EXPECT_EQ(Offset(items[2]), (Vector2{10, 30 + 50 + 5 + 100 + 5}));
}

TEST_F(LayoutGroupTest, ControlledAndExpandedChildrenTakeTheirSizesFromTheGroup) {
  SceneObject* rowObject = SceneObject::Create("Row", &panel->GetTransform());
  auto* rowRect = rowObject->AddComponent<LayoutRect>();
  rowRect->SetSize({300, 80});
  auto* row = rowObject->AddComponent<Row>();
  row->SetExpandsChildren(true);
  row->SetSpacing(10);
  LayoutRect* a = MakeRect("A", rowRect, {0, 0}, {0, 0}, {0.5f, 0.5f}, {40, 10});
  LayoutRect* b = MakeRect("B", rowRect, {0, 0}, {0, 0}, {0, 0}, {60, 10});
  Frame();
  EXPECT_EQ(a->Size(), (Vector2{40, 80}));
  EXPECT_EQ(b->Size(), (Vector2{60, 80}));
  EXPECT_EQ(b->WorldCorners()[0].x - a->WorldCorners()[0].x, 50);
  // The row is the column's fourth child now, expanded to nothing across because the column does not.
  EXPECT_EQ(row->PreferredWidth(), 110);
  EXPECT_EQ(row->PreferredHeight(), 80);
}

TEST_F(LayoutGroupTest, AnIdlePassRunsNoControllerAndRebuildNowRunsAtOnce) {
  Frame();
  LayoutSystem& layout = LayoutSystem::Of(*engine_);
  const auto runs = layout.ControllerRuns();
  Frame(3);
  EXPECT_EQ(layout.ControllerRuns(), runs);
  column->SetSpacing(15);
  EXPECT_TRUE(layout.HasDirty());
  layout.Run();
  EXPECT_FALSE(layout.HasDirty());
  EXPECT_GT(layout.ControllerRuns(), runs);
  EXPECT_EQ(Offset(items[1]), (Vector2{10, 30 + 50 + 15}));
}

// Two fitters that keep resizing each other would hang a frame; the pass gives up with an error.
class Restless : public Component, public LayoutController {
 public:
  void ApplyLayout() override {
    auto* r = GetComponent<LayoutRect>();
    r->SetSize(r->Size() + Vector2{1, 0});
    LayoutSystem::Of(GetEngine()).MarkDirty(*r);
  }
};

TEST_F(LayoutGroupTest, ALayoutThatNeverSettlesIsStoppedWithAnError) {
  panel->Owner().AddComponent<Restless>();
  Frame();
  EXPECT_EQ(Count(MessageType::kError), 1);
  EXPECT_NE(Texts(MessageType::kError)[0].find("the layout does not settle"), std::string::npos);
  EXPECT_FALSE(LayoutSystem::Of(*engine_).HasDirty());
}

}  // namespace
}  // namespace engine::testing
