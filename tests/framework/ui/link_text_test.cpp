// The link and reveal text from game scripts on the real boot: links tapped through pointer routing, the
// timed reveal step by step, pause markers, broken markup, and the blank and tag counts.
#include <gtest/gtest.h>

#include <string>

#include "framework/ui/link_image_text.h"
#include "tests/framework/ui/widgets_fixture.h"

namespace CorvaneFramework::testing {
namespace {

class LinkTextTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    Eval(R"(
      local o, at = Box('Chat', Engine.Vector2(0, 0), Engine.Vector2(600, 100))
      chat = o:AddComponent(LinkImageText)
      chatAt = at
      shown = {}
      function watch() shown[#shown + 1] = chat.text end
    )");
  }
  LinkImageText& Chat() { return *Obj("Chat").GetComponent<LinkImageText>(); }
};

TEST_F(LinkTextTest, CountsBlanksAndTags) {
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"chat:GetBSNum('a b\\tc\\nd')", "3"},
      {"chat:GetBSNum('')", "0"},
      {"chat:GetHTMLLen('<color=#fff>x</color>')", "20"},
      {"chat:GetHTMLLen('a<>b<')", "0"},
      {"chat:GetHTMLLen('<b>中</b>')", "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(std::string("return ") + c.call), c.result) << c.call;
}

TEST_F(LinkTextTest, ATapInsideALinkReachesTheScriptWithItsHref) {
  Eval(R"(
    chat:AddLinkClickListener(function(name) calls[#calls + 1] = 'func ' .. name end)
    chat.onHrefClick:AddListener(function(name) calls[#calls + 1] = 'event ' .. name end)
    chat:UpdateText('go <a href=shop>to shop</a> now')
  )");
  Frames();
  LinkImageText& chat = Chat();
  chat.GetMesh();
  ASSERT_EQ(chat.HrefInfos().size(), 1u);
  EXPECT_EQ(chat.GetText(), "go to shop now");
  const HrefInfo& link = chat.HrefInfos()[0];
  EXPECT_EQ(link.name, "shop");
  EXPECT_EQ(link.startIndex, 8);  // "go" draws two quads, the blank none
  EXPECT_EQ(link.endIndex, 8 + 4 * 6 - 1);
  ASSERT_EQ(link.boxes.size(), 1u);
  const engine::Rect box = link.boxes[0];
  // The centre of the link's box, in screen coordinates, tapped through the pointer routing.
  const auto* rect = Obj("Chat").GetComponent<engine::LayoutRect>();
  const engine::Vector2 centre = rect->LocalToScreen(box.Center());
  Eval("tap = Engine.Vector2(" + std::to_string(centre.x) + ", " + std::to_string(centre.y) + ")");
  Eval("Engine.Input.PointerDown(tap); Engine.Input.PointerUp(tap)");
  Frames();
  EXPECT_EQ(Get("return joined()"), "event shop,func shop");
  // Assigning a function to the event makes it the only run-time listener.
  Eval("chat.onHrefClick = function(name) calls[#calls + 1] = 'only ' .. name end");
  Eval("Engine.Input.PointerDown(tap); Engine.Input.PointerUp(tap)");
  Frames();
  EXPECT_EQ(Get("return joined()"), "only shop,func shop");
  Eval("d = Engine.UI.PointerEventData(); d.position = tap; name = chat:GetClickTextName(d)");
  EXPECT_EQ(Get("return name"), "shop");
  // A tap beside the link calls nothing.
  const engine::Vector2 beside = rect->LocalToScreen({box.x - 40, box.Center().y});
  Eval("d.position = Engine.Vector2(" + std::to_string(beside.x) + ", " + std::to_string(beside.y) +
       "); chat:OnPointerClick(d); other = chat:GetClickTextName(d)");
  EXPECT_EQ(Get("return other"), "");
  EXPECT_EQ(Get("return joined()"), "");
  // The underline adds quads beyond the text's own.
  EXPECT_GT(chat.GetMesh().VertexCount(), 4 * 12);
}

TEST_F(LinkTextTest, TheRevealShowsOneStepAtATimeAndCompletesOnce) {
  Eval("chat:DOText('ab', 0, function() calls[#calls + 1] = 'done' end)");
  std::string seen;
  for (int i = 0; i < 6; ++i) {
    Frames();
    seen += Get("return chat.text") + (Get("return tostring(chat.isDOTextComplete)") == "true" ? "!" : "") + " ";
  }
  EXPECT_EQ(seen, "a ab ab! ab! ab! ab! ");
  EXPECT_EQ(Get("return joined()"), "done");
  // A negative, infinite or not-a-number speed waits nothing.
  for (const char* speed : {"-1", "0/0", "1/0"}) {
    Eval(std::string("chat:DOText('xy', ") + speed + ", nil)");
    Frames(3);
    EXPECT_EQ(Get("return chat.text .. tostring(chat.isDOTextComplete)"), "xytrue") << speed;
  }
}

TEST_F(LinkTextTest, TagPairsGrowInsideWholeTagsAndQuadsComeAtOnce) {
  Eval("chat:DOText('x<b>yz</b><quad name=a size=10 width=1 frameCount=0 col=0 row=0 />w', 0, nil)");
  std::string seen;
  for (int i = 0; i < 7; ++i) {
    Frames();
    seen += "[" + Chat().GetText() + "]";
  }
  EXPECT_EQ(seen,
            "[x][x<b>y</b>][x<b>yz</b>][x<b>yz</b>]"
            "[x<b>yz</b><quad name=a size=10 width=1 frameCount=0 col=0 row=0 />]"
            "[x<b>yz</b><quad name=a size=10 width=1 frameCount=0 col=0 row=0 />w]"
            "[x<b>yz</b><quad name=a size=10 width=1 frameCount=0 col=0 row=0 />w]");
  EXPECT_EQ(Get("return tostring(chat.isDOTextComplete)"), "true");
}

TEST_F(LinkTextTest, PauseMarkersWaitAndAreNeverShown) {
  Eval("chat:DOText('a{0.5}b', 0, nil)");
  std::string seen;
  for (int i = 0; i < 8; ++i) {
    Frames();  // 0.125 s each
    seen += Chat().GetText() + " ";
  }
  // The marker starts its wait on the second frame, ends it on the sixth, and "b" comes on the next.
  EXPECT_EQ(seen, "a a a a a a ab ab ");
  Eval("chat:UpdateTextWithInter('x{1.0}y<b>z</b>')");
  EXPECT_EQ(Get("return chat.text"), "xy<b>z</b>");
  for (const char* bad : {"a{0.", "{abc}"}) {
    Eval(std::string("ok, err = pcall(function() chat:DOText('") + bad + "', 0, nil) end)");
    EXPECT_EQ(Get("return tostring(ok)"), "false") << bad;
    EXPECT_NE(Get("return tostring(err)").find("pause marker"), std::string::npos) << bad;
    Eval(std::string("ok = pcall(function() chat:UpdateTextWithInter('") + bad + "') end)");
    EXPECT_EQ(Get("return tostring(ok)"), "false") << bad;
  }
}

TEST_F(LinkTextTest, BrokenMarkupIsLoggedOnceAndShownLiterally) {
  Eval("chat:DOText('a<b', 0, function() calls[#calls + 1] = 'done' end)");
  Frames(6);
  EXPECT_EQ(ConsoleCount("富文本不合法 a<b"), 1);
  EXPECT_EQ(Get("return chat.text"), "a<b");
  EXPECT_EQ(Get("return joined()"), "done");
}

TEST_F(LinkTextTest, CompleteShowsEverythingAndTheRevealStaysDone) {
  Eval(R"(
    chat:DOText('hello', 0.25, function() calls[#calls + 1] = 'done' end)
    chat.doTextSpeed = 0.25
  )");
  Frames(2);
  EXPECT_EQ(Get("return chat.text"), "h");
  Eval("chat:Pause()");
  Frames(4);
  EXPECT_EQ(Get("return chat.text"), "h");
  Eval("chat:Resume(); chat:Complete(true)");
  EXPECT_EQ(Get("return chat.text .. ' ' .. tostring(chat.isDOTextComplete)"), "hello true");
  Frames(6);
  EXPECT_EQ(Get("return chat.text"), "hello");
  EXPECT_EQ(Get("return joined()"), "done");
  Eval("chat:DOText('abc', 0, nil)");
  Frames();
  Eval("chat:CancelDOText()");
  Frames(4);
  EXPECT_EQ(Get("return chat.text .. ' ' .. tostring(chat.isDOTextComplete)"), "a false");
  // The script-visible settings.
  Eval("chat.resGroup = 'Hall'; chat.imageOffset = Engine.Vector2(1, 2); chat:SetVerticesDirty()");
  EXPECT_EQ(Get("return chat.resGroup .. ' ' .. chat.imageOffset.y"), "Hall 2");
  EXPECT_NE(Get("return tostring(pcall(function() chat.isDOTextComplete = true end))"), "true");
  // The sprite loader slot is shared by every link text; the component never calls it.
  Eval("LinkImageText.funLoadSprite = function(name) return nil end");
  EXPECT_EQ(Get("return type(LinkImageText.funLoadSprite)"), "function");
  EXPECT_TRUE(LinkImageText::funLoadSprite.IsAlive());
  Eval("LinkImageText.funLoadSprite = nil");
}

TEST_F(LinkTextTest, QuadTagsGetAnImageEachAtTheirOwnVertex) {
  const std::string quad = "<quad name=star size=20 width=1.5 frameCount=0 col=0 row=0 />";
  Eval("chat:UpdateText('a " + quad + "b" + quad + "')");
  LinkImageText& chat = Chat();
  // "a" draws one quad, the blank none; the repeated tag gets its own index.
  EXPECT_EQ(chat.ImagesVertexIndex(), (std::vector<int>{7, 15}));
  ASSERT_EQ(chat.ImagesPool().size(), 2u);
  const engine::Image* first = chat.ImagesPool()[0].Get();
  EXPECT_TRUE(first->IsEnabled());
  chat.GetMesh();
  EXPECT_TRUE(chat.ImagesVertexIndex().empty());  // consumed by the mesh build
  EXPECT_EQ(&first->Owner().GetTransform().Parent()->Owner(), &Obj("Chat"));
  // Fewer tags: the pool is kept, the spare image disabled.
  Eval("chat:UpdateText('" + quad + "')");
  EXPECT_EQ(chat.ImagesPool().size(), 2u);
  EXPECT_FALSE(chat.ImagesPool()[1]->IsEnabled());
  // A size with a percent sign is refused to the script.
  Eval("ok, err = pcall(function() chat:UpdateText('<quad name=x size=20% width=1 frameCount=0 col=0 row=0 />') end)");
  EXPECT_EQ(Get("return tostring(ok)"), "false");
  EXPECT_NE(Get("return tostring(err)").find("plain decimal"), std::string::npos);
  // Many tags grow the pool one image per tag.
  std::string many;
  for (int i = 0; i < 300; ++i) many += quad;
  chat.UpdateText(many);
  EXPECT_EQ(chat.ImagesPool().size(), 300u);
  EXPECT_EQ(chat.ImagesVertexIndex().back(), 4 * 299 + 3);
}

}  // namespace
}  // namespace CorvaneFramework::testing
