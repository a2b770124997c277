// Transforms, readers and scene-tree walks as scripts call them on the real boot.
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/lua/components/components_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using HelperTest = ComponentsTest;

// The parent is moved along x alone, so local and world values differ by 10 in x and agree in y
// and z.
TEST_F(HelperTest, LocalAndWorldPositionsFollowTheParent) {
  Eval(R"(
    parent = Engine.SceneObject('Parent')
    parent.transform.position = Engine.Vector3(10, 0, 0)
    child = Engine.SceneObject('Child')
    child.transform:SetParent(parent.transform, false)
  )");
  // The getter returns three separate numbers, not a vector, and the table constructor collects
  // them. Local x 1 under a parent at 10 gives world x 11.
  EXPECT_EQ(Get("H.SetLocalPos(child, 1, 2, 3); return table.concat({H.GetPosition(child)}, ',')"), "11,2,3");
  EXPECT_EQ(Get("return table.concat({H.GetPositionX(child), H.GetPositionY(child), H.GetPositionZ(child)}, ',')"),
            "11,2,3");
  // Setting the world position has to solve for the local one: 1 - 10 = -9 in x.
  EXPECT_EQ(Get("H.SetPos(child, 1, 2, 3); return table.concat({H.GetLocalPosition(child)}, ',')"), "-9,2,3");
  EXPECT_EQ(Get("return table.concat({H.GetLocalPositionX(child), H.GetLocalPositionY(child), "
                "H.GetLocalPositionZ(child)}, ',')"),
            "-9,2,3");
  // A transform or a component stands for its object.
  EXPECT_EQ(Get("H.SetScale(child.transform, 2, 3, 4); return table.concat({H.GetScaleX(child), "
                "H.GetScaleY(child), H.GetScaleZ(child.transform)}, ',')"),
            "2,3,4");
}

// Scripts get -9999 in place of an error when the object is missing, so a position that really is
// -9999 cannot be told apart from a missing object.
TEST_F(HelperTest, EveryReaderGivesTheMarkerForNullAndDestroyedObjects) {
  Eval(R"(
    gone = Engine.SceneObject('Gone')
    gone:AddComponent(Engine.UI.LayoutRect)
    Engine.Object.Destroy(gone)
  )");
  // Destruction takes effect with the frame. Without this step, gone would still be a live object
  // and the readers would return its real values.
  Step();
  const char* readers[] = {"GetScaleX",         "GetScaleY",           "GetScaleZ",          "GetPositionX",
                           "GetPositionY",      "GetPositionZ",        "GetLocalPositionX",  "GetLocalPositionY",
                           "GetLocalPositionZ", "GetAnchoredPositionX", "GetAnchoredPositionY"};
  // The target is spliced into the script as text: gone names the global that still refers to the
  // destroyed object, and nil is the literal. Both must behave alike.
  for (const std::string target : {"gone", "nil"}) {
    for (const char* reader : readers) {
      EXPECT_EQ(Get("return H." + std::string(reader) + "(" + target + ")"), "-9999") << reader << " " << target;
    }
    EXPECT_EQ(Get("return table.concat({H.GetPosition(" + target + ")}, ',')"), "-9999,-9999,-9999");
    EXPECT_EQ(Get("return table.concat({H.GetLocalPosition(" + target + ")}, ',')"), "-9999,-9999,-9999");
    // The anchored reader returns two numbers, so it gives two markers where the other position
    // readers give three.
    EXPECT_EQ(Get("return table.concat({H.GetAnchoredPosition(" + target + ")}, ',')"), "-9999,-9999");
    // Setters on them do nothing and raise nothing.
    EXPECT_EQ(Get("H.SetPos(" + target + ", 1, 1, 1); H.SetLocalPos(" + target + ", 1, 1, 1); H.SetScale(" +
                  target + ", 1, 1, 1); H.SetRectTransformPos(" + target + ", 1, 1); return 'ok'"),
              "ok");
  }
}

// A live object without the component is treated differently from a null one: the call raises an
// error instead of returning the marker or doing nothing.
TEST_F(HelperTest, AnchoredPositionsNeedALayoutRect) {
  Eval(R"(
    box = Engine.SceneObject('Box')
    box:AddComponent(Engine.UI.LayoutRect)
    plain = Engine.SceneObject('Plain')
  )");
  EXPECT_EQ(Get("H.SetRectTransformPos(box, 5, -6); return table.concat({H.GetAnchoredPosition(box)}, ',')"),
            "5,-6");
  EXPECT_EQ(Get("return H.GetAnchoredPositionY(box)"), "-6");
  // The message names both the called function and the object, so a script's log shows which call
  // and which object were at fault.
  EXPECT_EQ(Get("local ok, e = pcall(H.SetRectTransformPos, plain, 1, 2); return e"),
            "SetRectTransformPos failed for 'Plain': no LayoutRect");
  // The single-axis reader reports its own name, not that of the two-value reader.
  EXPECT_EQ(Get("local ok, e = pcall(H.GetAnchoredPositionX, plain); return e"),
            "GetAnchoredPositionX failed for 'Plain': no LayoutRect");
  EXPECT_EQ(Get("local ok, e = pcall(H.GetAnchoredPosition, plain); return e"),
            "GetAnchoredPosition failed for 'Plain': no LayoutRect");
}

// The tree under Item is A with a second Item and an X, then the inactive Hidden with Y, then B
// with another X. Repeated names make the visiting order visible in the result.
TEST_F(HelperTest, ChildByNameFindsTheObjectItselfFirstThenWalksInPreOrder) {
  Eval(R"(
    local function Make(name, parent)
      local o = Engine.SceneObject(name)
      if parent then o.transform:SetParent(parent.transform, false) end
      return o
    end
    root = Make('Item')
    a = Make('A', root)
    deep = Make('Item', a)      -- a grandchild named like the root
    hidden = Make('Hidden', root)
    hidden:SetActive(false)
    b = Make('B', root)
    firstX = Make('X', a)
    secondX = Make('X', b)
    underHidden = Make('Y', hidden)
  )");
  // The root matches before its descendants are looked at, so the grandchild of the same name is
  // not reached from here.
  EXPECT_EQ(Get("return rawequal(H.GetChildByName(root, 'Item', false), root)"), "true");
  // Started from A, whose own name does not match, the same search goes on to the grandchild.
  EXPECT_EQ(Get("return rawequal(H.GetChildByName(a, 'Item', false), deep)"), "true");
  // Depth first: the X under A comes before the X under the later sibling B.
  EXPECT_EQ(Get("return rawequal(H.GetChildByName(root, 'X', false), firstX)"), "true");
  // With false, an inactive object is passed over even though its name matches.
  EXPECT_EQ(Get("return tostring(H.GetChildByName(root, 'Hidden', false))"), "nil");
  EXPECT_EQ(Get("return rawequal(H.GetChildByName(root, 'Hidden', true), hidden)"), "true");
  // Y was not deactivated itself. It is missed because the walk does not enter the subtree of the
  // inactive Hidden.
  EXPECT_EQ(Get("return tostring(H.GetChildByName(root, 'Y', false))"), "nil");
  EXPECT_EQ(Get("return rawequal(H.GetChildByName(root, 'Y', true), underHidden)"), "true");
  // A name that is nowhere in the tree gives nil without an error, and tostring turns that nil
  // into comparable text.
  EXPECT_EQ(Get("return tostring(H.GetChildByName(root, 'None', true))"), "nil");
  EXPECT_EQ(Get("return tostring(H.GetChildByName(nil, 'Item', true))"), "nil");
}

TEST_F(HelperTest, ChildrenRootsNullChecksClonesAndActiveFlags) {
  Eval(R"(
    holder = Engine.SceneObject('HelperHolder')
    for _, n in ipairs({'one', 'two', 'three'}) do
      Engine.SceneObject(n).transform:SetParent(holder.transform, false)
    end
  )");
  // Children come back in the order in which they were attached, which ipairs over the setup list
  // fixes as one, two, three.
  EXPECT_EQ(Get("local t = {}; for _, c in ipairs(H.GetChildren(holder)) do t[#t + 1] = c.name end; "
                "return table.concat(t, ',')"),
            "one,two,three");
  EXPECT_EQ(Get("return #H.GetChildrenAsArray(holder)"), "3");
  EXPECT_EQ(Get("return rawequal(H.GetRootObject('HelperHolder'), holder)"), "true");
  // Root lookup compares the whole name: a name short of its last letter finds nothing.
  EXPECT_EQ(Get("return tostring(H.GetRootObject('HelperHolde'))"), "nil");
  EXPECT_EQ(Get("return tostring(H.GetRootObject(nil))"), "nil");
  // The clone is placed under the object it was copied from, yet it holds three children, so it
  // does not contain a copy of itself. The and expression yields the count once the parent
  // matches.
  EXPECT_EQ(Get("local c = H.Instantiate(holder, holder.transform); "
                "return c.transform.parent == holder.transform and #H.GetChildren(c)"),
            "3");
  // Get hands back the first returned value, so this covers the nil argument. The live object is
  // checked on its own in the next line.
  EXPECT_EQ(Get("return H.ObjectIsNull(nil), H.ObjectIsNull(holder)")[0], 't');
  EXPECT_EQ(Eval("return H.ObjectIsNull(holder)")[0], "false");
  Eval("Engine.Object.Destroy(holder)");
  // Destroy does not make the object null at once. Within the same frame scripts can still use it,
  // and after the step below it counts as null.
  EXPECT_EQ(Get("return H.ObjectIsNull(holder)"), "false");
  Step();
  EXPECT_EQ(Get("return H.ObjectIsNull(holder)"), "true");
  Eval("flag = Engine.SceneObject('Flag')");
  EXPECT_EQ(Get("H.SetActive(flag, false); return flag.isActive"), "false");
  // Activating an object that is already active is harmless and leaves the flag set.
  EXPECT_EQ(Get("H.SetActive(flag, true); H.SetActive(flag, true); return flag.isActive"), "true");
  EXPECT_EQ(Get("H.SetActive(nil, true); return 'ok'"), "ok");
}

}  // namespace
}  // namespace CorvaneFramework::testing
