/*
 * Exposes tables, lists and page views to scripts, turning script arguments into the forms the C++
 * widgets take. Object arguments mostly arrive as handles and are passed on as pointers, and an
 * absent optional function becomes an empty LuaFunction, so one script call can both set and clear
 * a callback. Members shared by several widget kinds are bound by templates, once for each
 * concrete class, because the classes are registered with engine::Component as their base and not
 * with the C++ class that declares the members. Registration itself keeps no state here; the
 * lambdas work on the object they are given.
 */
#include "framework/ui/ui_bindings.h"

#include <optional>
#include <utility>
#include <vector>

#include "bridge/binder.h"
#include "bridge/lua_function.h"
#include "engine/core/scene_object.h"
#include "engine/ui/pointer_event_data.h"
#include "framework/ui/base_member_bindings.h"
#include "framework/ui/list/list_view.h"
#include "framework/ui/list/scroll_view_ctrl.h"
#include "framework/ui/list/table_view_ctrl.h"
#include "framework/ui/page/page_view.h"
#include "framework/ui/page/page_view_enhance.h"
#include "framework/ui/page/page_view_mark.h"
#include "framework/ui/table/different_heights_table_view.h"
#include "framework/ui/table/table_view.h"

namespace CorvaneFramework {

namespace {

using engine::Handle;
using engine::LayoutRect;
using engine::SceneObject;
using bridge::LuaFunction;

using base_member::Member;

// Binds the index for one concrete cell class. The field is declared in TableCell, which is not
// named as a base to the binder, so each cell kind has to go through here to show it.
template <class Cell>
void BindCell(bridge::Binder& binder, const char* name) {
  auto b = binder.Class<Cell, engine::Component>(name);
  // Both names reach the same field, so a value stored as 4 reads as 4 under either. For scripts
  // Index is thus a second field name and not the C++ method Index().
  Member<Cell>(b, "index", &TableCell::index);
  Member<Cell>(b, "Index", &TableCell::index);
}

// The members every table kind shows; `Container` is the scroll container its `scroller` holds.
template <class T, class Container, class Builder>
Builder& BindTable(Builder& b) {
  // T and Container are given by the caller and Builder is deduced. InitTableView, ReLoad,
  // InitList and ReloadData are each registered twice, told apart by argument count, because the
  // C++ default argument is not visible through a lambda. The scroller getter casts the held
  // engine::Scroller to Container, so a table holding another kind of scroller reads as null; the
  // setter takes a Container handle only. SetItemCall turns an absent function into an empty one.
  b.Method("SetUpdateRectItem", [](T& t, int line) { t.SetUpdateRectItem(line); })
      .Method("GetCurScrollPerLineIndex", [](const T& t) { return t.GetCurScrollPerLineIndex(); })
      .Method("AddItem", [](T& t, int i) { t.AddItem(i); })
      .Method("DelItem", [](T& t, int i) { t.DelItem(i); })
      .Method("GetLocalPositionByIndex", [](const T& t, int i) { return t.GetLocalPositionByIndex(i); })
      .Method("GetScrollPosition", [](const T& t) { return t.GetScrollPosition(); })
      .Method("IndexOf", [](T& t, Handle<SceneObject> cell) { return t.IndexOf(cell.Get()); })
      .Method("InitTableView",
              [](T& t, Handle<SceneObject> prefab, int count, LuaFunction fn) {
                // Without a start argument the C++ default std::nullopt applies, which means no
                // start line was asked for.
                t.InitTableView(prefab.Get(), count, std::move(fn));
              })
      .Method("InitTableView",
              [](T& t, Handle<SceneObject> prefab, int count, LuaFunction fn, int start) {
                // The number becomes an optional that holds a value, so a start of 0 is an
                // explicit request for 0 and differs from leaving the argument out.
                t.InitTableView(prefab.Get(), count, std::move(fn), start);
              })
      .Method("ReLoad", [](T& t, int count) { t.ReLoad(count); })
      .Method("ReLoad", [](T& t, int count, int start) { t.ReLoad(count, start); })
      .Method("InitList", [](T& t, int count) { t.InitList(count); })
      .Method("InitList", [](T& t, int count, int start) { t.InitList(count, start); })
      .Method("ReloadData", [](T& t) { t.ReloadData(); })
      .Method("ReloadData", [](T& t, int position) { t.ReloadData(position); })
      .Method("GetItem", [](T& t, int position) { return t.GetItem(position); })
      .Property(
          "arrangement", [](const T& t) { return static_cast<int>(t.arrangement); },
          [](T& t, int a) {
            // The check comes before the cast because an enum class can hold values it does not
            // name: a 2 would make Vertical() return false and pass for horizontal. When this
            // throws, the table keeps its former arrangement.
            if (a != 0 && a != 1) throw std::invalid_argument("arrangement failed for 'arrangement': 0 or 1");
            t.arrangement = static_cast<Arrangement>(a);
          })
      .Property(
          "SetItemCall", [](const T& t) { return t.SetItemCall; },
          [](T& t, std::optional<LuaFunction> fn) { t.SetItemCall = fn ? std::move(*fn) : LuaFunction(); })
      .Property(
          "scroller", [](const T& t) { return dynamic_cast<Container*>(t.scroller.Get()); },
          [](T& t, Handle<Container> s) { t.scroller = s.Get(); })
      .Property(
          "content", [](const T& t) { return t.content.Get(); },
          [](T& t, Handle<LayoutRect> r) { t.content = r; })
      .Property(
          "itemPrefab", [](const T& t) { return t.itemPrefab.Get(); },
          [](T& t, Handle<SceneObject> o) { t.itemPrefab = o; });
  // These fields belong to RecyclingTable, so their member pointers have that class's type; naming
  // T ties them to the concrete table. isScrollRefresh is left out because only TableView and
  // TableViewExtend show it, and RegisterTables adds it there.
  Member<T>(b, "maxPerLine", &RecyclingTable::maxPerLine);
  Member<T>(b, "cellWidthSpace", &RecyclingTable::cellWidthSpace);
  Member<T>(b, "cellHeightSpace", &RecyclingTable::cellHeightSpace);
  Member<T>(b, "viewCount", &RecyclingTable::viewCount);
  Member<T>(b, "extraViewCount", &RecyclingTable::extraViewCount);
  Member<T>(b, "marginLeft", &RecyclingTable::marginLeft);
  Member<T>(b, "marginRight", &RecyclingTable::marginRight);
  Member<T>(b, "marginTop", &RecyclingTable::marginTop);
  Member<T>(b, "marginBottom", &RecyclingTable::marginBottom);
  // Handing the builder back lets a caller chain the members that only its own table kind has.
  return b;
}

// Registers the cell classes, the scaled-drag container and the three table kinds. Each table gets
// the shared members from BindTable first and then its own extras. A setting added to
// RecyclingTable reaches scripts only when it is bound in BindTable or beside the single kind that
// should show it.
void RegisterTables(bridge::Binder& binder) {
  BindCell<TableViewItem>(binder, "CorvaneFramework.TableViewItem");
  BindCell<TableViewExtendItem>(binder, "CorvaneFramework.TableViewExtendItem");
  BindCell<DifferentHeightsTableViewItem>(binder, "CorvaneFramework.DifferentHeightsTableViewItem");

  binder.Class<ScrollRectExtend, engine::Scroller>("CorvaneFramework.ScrollRectExtend")
      .Field("dragSensitivity", &ScrollRectExtend::dragSensitivity);

  {
    auto b = binder.Class<TableView, engine::Component>("CorvaneFramework.TableView");
    BindTable<TableView, engine::Scroller>(b)
        .Method("ScrollToPosition", [](TableView& t, float pos, float time) { t.ScrollToPosition(pos, time); })
        ;
    Member<TableView>(b, "isScrollRefresh", &RecyclingTable::isScrollRefresh);
  }
  {
    auto b = binder.Class<TableViewExtend, engine::Component>("CorvaneFramework.TableViewExtend");
    // The container here is ScrollRectExtend, matching the type TableViewExtend looks for in
    // FindScroller, so scripts that read scroller can reach dragSensitivity on it.
    BindTable<TableViewExtend, ScrollRectExtend>(b);
    Member<TableViewExtend>(b, "isScrollRefresh", &RecyclingTable::isScrollRefresh);
  }
  {
    using D = DifferentHeightsTableView;
    auto b = binder.Class<D, engine::Component>("CorvaneFramework.DifferentHeightsTableView");
    // The height list and the end function are optional: an absent list is passed as an empty
    // vector and an absent function as an empty LuaFunction, so the table's setters run in either
    // case.
    BindTable<D, engine::Scroller>(b)
        .Method("ScrollToPosition", [](D& t, float pos, float time) { t.ScrollToPosition(pos, time); })
        .Method("SetHeightList",
                [](D& t, std::optional<std::vector<float>> list) { t.SetHeightList(list ? std::move(*list) : std::vector<float>()); })
        .Method("GetItemHeightByIndex", [](const D& t, int i) { return t.GetItemHeightByIndex(i); })
        .Method("UpdateContentHeight", [](D& t) { t.UpdateContentHeight(); })
        .Method("SetCoroutineEndFunc",
                [](D& t, std::optional<LuaFunction> fn) { t.SetCoroutineEndFunc(fn ? std::move(*fn) : LuaFunction()); });
  }
}

void RegisterLists(bridge::Binder& binder) {
  using engine::PointerEventData;
  using engine::Vector2;
  // Lambdas stand in where the script form differs from the C++ one. AddItem treats an absent keep
  // as false and ScrollToBottom an absent time as 0. The drag handlers accept the pointer event
  // but ignore it, since BeginDrag and EndDrag take no arguments.
  binder.Class<ListView, engine::Component>("CorvaneFramework.ListView")
      .Method("ChangeWidth", &ListView::ChangeWidth)
      .Method("InitList", &ListView::InitList)
      .Method("AddItem", [](ListView& l, SceneObject& o, std::optional<bool> keep) { l.AddItem(o, keep.value_or(false)); })
      .Method("AddTextItem", [](ListView& l, SceneObject& o) { l.AddTextItem(o); })
      .Method("RemoveItem", &ListView::RemoveItem)
      .Method("ReleaseItem", [](ListView& l, int i) { return Handle<SceneObject>(l.ReleaseItem(i)); })
      .Method("ResetList", &ListView::ResetList)
      .Method("ScrollToTop", &ListView::ScrollToTop)
      .Method("ScrollToBottom", [](ListView& l, std::optional<float> t) { l.ScrollToBottom(t.value_or(0)); })
      .Method("ScrollToIndex", &ListView::ScrollToIndex)
      .Method("GetScrollPosition", &ListView::GetScrollPosition)
      .Method("ScrollToPosition", &ListView::ScrollToPosition)
      .Method("OnBeginDrag", [](ListView& l, PointerEventData*) { l.BeginDrag(); })
      .Method("OnEndDrag", [](ListView& l, PointerEventData*) { l.EndDrag(); })
      .Field("smooting", &ListView::smooting)
      .Field("paddingTop", &ListView::paddingTop)
      .Field("paddingLeft", &ListView::paddingLeft);

  // The map object holds no numbers of its own as seen from here: both operators go to its owner's
  // SortValues, keyed by the object's id. A script may keep the map longer than the list lives, so
  // each access asks for the owner again.
  binder.Class<ScrollSortMap>("CorvaneFramework.ScrollSortMap")
      .Operator("__index",
                [](const ScrollSortMap& m, Handle<SceneObject> o) -> std::optional<int> {
                  // A read after the owner is gone yields no value, the same answer as for an
                  // object without an entry; only a write treats the missing owner as an error.
                  ScrollViewCtrl* c = m.Owner();
                  if (!c) return std::nullopt;
                  // Looking the id up with find keeps a read from changing the map, whereas
                  // indexing would add an entry for an object that was merely asked about.
                  auto it = c->SortValues().find(o.Id());
                  if (it == c->SortValues().end()) return std::nullopt;
                  return it->second;
                })
      .Operator("__newindex", [](const ScrollSortMap& m, Handle<SceneObject> o, int v) {
        ScrollViewCtrl* c = m.Owner();
        // There is nowhere left to store the number, so the write fails loudly instead of losing
        // it.
        if (!c) throw std::invalid_argument("GetSortMap failed for 'map': the list was destroyed");
        // Adds the entry or replaces it: writing 5 and then 7 for one object leaves 7. No refresh
        // is called here; RefreshScrollView is a separate call for scripts.
        c->SortValues()[o.Id()] = v;
      });

  // AddItem has two forms, told apart by whether an index is given. It takes a reference and so
  // needs a real object, while RemoveItem receives the pointer its handle yields.
  binder.Class<ScrollViewCtrl, engine::Component>("CorvaneFramework.ScrollViewCtrl")
      .Method("SetViewSize", &ScrollViewCtrl::SetViewSize)
      .Method("GetViewSize", &ScrollViewCtrl::GetViewSize)
      .Method("AddItem", [](ScrollViewCtrl& s, SceneObject& o) { s.AddItem(o); })
      .Method("AddItem", [](ScrollViewCtrl& s, SceneObject& o, int index) { s.AddItem(o, index); })
      .Method("RemoveItem", [](ScrollViewCtrl& s, Handle<SceneObject> o) { s.RemoveItem(o.Get()); })
      .Method("GetSortMap", &ScrollViewCtrl::GetSortMap)
      .Method("RefreshScrollView", &ScrollViewCtrl::RefreshScrollView)
      .Method("ScrollToIndex", &ScrollViewCtrl::ScrollToIndex)
      .Method("RemoveAllItems", &ScrollViewCtrl::RemoveAllItems)
      .Method("RemoveLastItem", &ScrollViewCtrl::RemoveLastItem);

  // The method names are what scripts call, SetCellGameObjec included, so changing the spelling of
  // one breaks the scripts using it.
  binder.Class<TableViewCtrl, engine::Component>("CorvaneFramework.TableViewCtrl")
      .Method("Init", &TableViewCtrl::Init)
      .Method("Update", &TableViewCtrl::Update)
      .Method("GetContentOffset", &TableViewCtrl::GetContentOffset)
      .Method("SetCellGameObjec", [](TableViewCtrl& t, Handle<SceneObject> o) { t.SetCellGameObjec(o.Get()); })
      .Method("SetCellUpdateFunc",
              [](TableViewCtrl& t, std::optional<LuaFunction> fn) { t.SetCellUpdateFunc(fn ? std::move(*fn) : LuaFunction()); })
      .Method("SetNumberOfCellsInTableView", &TableViewCtrl::SetNumberOfCellsInTableView)
      .Method("ReloadData", &TableViewCtrl::ReloadData)
      .Method("GetItemOfIndex", [](const TableViewCtrl& t, Handle<SceneObject> o) { return t.GetItemOfIndex(o.Get()); })
      .Method("ScrollToIndex", [](TableViewCtrl& t, int index, float time, std::optional<LuaFunction> fn) {
        // Scripts may leave the function out; ScrollToIndex still gets its third argument, then as
        // an empty LuaFunction.
        t.ScrollToIndex(index, time, fn ? std::move(*fn) : LuaFunction());
      });
}

// A page callback set from a script: the view calls it natively, scripts read back their function.
void SetPageCallback(std::function<void(int)>& callback, LuaFunction& script, const std::optional<LuaFunction>& fn) {
  // The native callback is a std::function, from which the script's function cannot simply be read
  // back, so a copy is kept for the property getter. The two agree only when set together here:
  // assigning the native callback from C++ leaves this copy as it was.
  script = fn ? *fn : LuaFunction();
  // Clearing first makes an absent function remove the old callback; otherwise the former wrapper
  // would go on being called while the getter already showed an empty function.
  callback = nullptr;
  // The wrapper captures its own copy of the function, so it does not depend on the script slot
  // later. A call with page 3 runs the script function with 3.
  if (fn) callback = [f = *fn](int i) { f.Call(i); };
}

// The members both page views show.
template <class T, class Builder>
Builder& BindPages(Builder& b) {
  using engine::PointerEventData;
  // CreateItemCall and updateFunc are stored as script functions, so their properties read and
  // write the field directly. OnPageChanged and OnPageInit are native callbacks and go through
  // SetPageCallback, which keeps two fields in step. As in ListView, the drag handlers drop the
  // event they receive.
  b.Method("OnBeginDrag", [](T& v, PointerEventData*) { v.BeginDrag(); })
      .Method("OnEndDrag", [](T& v, PointerEventData*) { v.EndDrag(); })
      .Method("LayoutNorPage", [](T& v, int page) { v.LayoutNorPage(page); })
      .Method("InitPage",
              [](T& v, Handle<SceneObject> page, int maxPage, int currPage, std::optional<LuaFunction> fn) {
                v.InitPage(page.Get(), maxPage, currPage, fn ? std::move(*fn) : LuaFunction());
              })
      .Method("GetPageCount", [](const T& v) { return v.GetPageCount(); })
      .Property(
          "defPage", [](const T& v) { return v.defPage.Get(); },
          [](T& v, Handle<SceneObject> o) { v.defPage = o; })
      .Property(
          "CreateItemCall", [](const T& v) { return v.CreateItemCall; },
          [](T& v, std::optional<LuaFunction> fn) { v.CreateItemCall = fn ? std::move(*fn) : LuaFunction(); })
      .Property(
          "updateFunc", [](const T& v) { return v.updateFunc; },
          [](T& v, std::optional<LuaFunction> fn) { v.updateFunc = fn ? std::move(*fn) : LuaFunction(); })
      // Scripts set these; a page mark may take them over from C++.
      .Property(
          "OnPageChanged", [](const T& v) { return v.onPageChangedScript; },
          [](T& v, std::optional<LuaFunction> fn) { SetPageCallback(v.OnPageChanged, v.onPageChangedScript, fn); })
      .Property(
          "OnPageInit", [](const T& v) { return v.onPageInitScript; },
          [](T& v, std::optional<LuaFunction> fn) { SetPageCallback(v.OnPageInit, v.onPageInitScript, fn); });
  // The field is declared in PageViewBase, so it is bound for T in the same way as the inherited
  // table settings.
  Member<T>(b, "smooting", &PageViewBase::smooting);
  return b;
}

void RegisterPages(bridge::Binder& binder) {
  {
    auto b = binder.Class<PageViewEnhance, engine::Component>("CorvaneFramework.PageViewEnhance");
    // BindPages returns the builder, so the members special to this view follow in the same chain.
    BindPages<PageViewEnhance>(b)
        .Method("ChangePage", &PageViewEnhance::ChangePage)
        .Field("needSmooth", &PageViewEnhance::needSmooth)
        .Field("sensitivity", &PageViewEnhance::sensitivity);
  }
  {
    auto b = binder.Class<PageView, engine::Component>("CorvaneFramework.PageView");
    // Only this page view shows content; the enhanced one has ChangePage and its smoothing and
    // sensitivity settings instead.
    BindPages<PageView>(b).Property(
        "content", [](const PageView& v) { return v.content.Get(); },
        [](PageView& v, Handle<LayoutRect> r) { v.content = r; });
  }
  // Assigning pageView or pageViewEnhance goes through the mark's setter methods, not straight
  // into the handle, so whatever the mark does on taking a view also happens for scripts. The
  // other three properties only replace a handle. Keep this difference when adding properties.
  binder.Class<PageViewMark, engine::Component>("CorvaneFramework.PageViewMark")
      .Property(
          "toggleGroup", [](const PageViewMark& m) { return m.toggleGroup.Get(); },
          [](PageViewMark& m, Handle<engine::ToggleSet> g) { m.toggleGroup = g; })
      .Property(
          "togglePrefab", [](const PageViewMark& m) { return m.togglePrefab.Get(); },
          [](PageViewMark& m, Handle<engine::Toggle> t) { m.togglePrefab = t; })
      .Property(
          "pageView", [](const PageViewMark& m) { return m.pageView.Get(); },
          [](PageViewMark& m, Handle<PageView> v) { m.SetPageView(v.Get()); })
      .Property(
          "pageViewEnhance", [](const PageViewMark& m) { return m.pageViewEnhance.Get(); },
          [](PageViewMark& m, Handle<PageViewEnhance> v) { m.SetPageViewEnhance(v.Get()); })
      .Property(
          "transform", [](const PageViewMark& m) { return m.transform.Get(); },
          [](PageViewMark& m, Handle<LayoutRect> r) { m.transform = r; });
}

}  // namespace

// The helpers above are in an unnamed namespace, so this is the way in from other source files. A
// new group of widgets needs its own call here before scripts can see it.
void RegisterUiBindings(bridge::Binder& binder) {
  RegisterTables(binder);
  RegisterLists(binder);
  RegisterPages(binder);
}

}  // namespace CorvaneFramework
