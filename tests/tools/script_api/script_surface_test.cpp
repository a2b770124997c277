// The script surface as a contract: the booted framework's registered classes against the table of what
// game scripts are written for. Every difference fails with the class and member named.
#include "bridge/script_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/lua_error.h"
#include "bridge/lua_state.h"
#include "engine/core/engine.h"
#include "tools/script_api/surface/booted_surface.h"

namespace {

using bridge::ClassSurface;
using bridge::MemberSurface;

// What scripts are promised, one class a paragraph in registration order: the class's Lua name, "new"
// when scripts construct it, then "m:" its methods (called with ':' or '.') and "p:" its properties
// (":ro" read-only, ":wo" write-only, else read/write). Members inherited from a listed base count.
constexpr const char* kSurface = R"(
Base
ButtonExtension
    m: SetOnPressLuaFunc SetOnEndPressLuaFunc SetPressDurationTime OnPointerDown OnPointerUp OnPointerExit
      OnPointerClick OnDestroy
    p: pressDurationTime onPress onEndPress
CameraRenderColor
    p: color colorMat
CameraScale
    m: ChangeSize SetSize SetFOV
    p: SIZEMAX
DimCaptureImage
    m: Redim StartReDim CaptureScreen DimScreenTexture GaussianSmooth
    p: rawImage blurMat downSimple BlurRadius iteration color
DrawPolygon
    m: SetVertexs InitVertexs GetVertexAt InitHexagnal SetHexagnalVerValue Refresh
EyesOpen
    p: eyesOpenShader mask Delta iterations blurSpread downSample textureTilingY threshod material:ro
GaussianBlur
    p: _Material BlurRadius downSample iteration
LinkImageText
    m: AddLinkClickListener UpdateText DOText CancelDOText Complete Pause Resume SetVerticesDirty GetBSNum
      GetHTMLLen UpdateTextWithInter GetClickTextName OnPointerClick
    p: imageOffset funLoadSprite onHrefClick isDOTextComplete:ro resGroup doTextSpeed
Manager
MaskGameObject
    m: ShowMask
    p: material maskChild
PerformanceTest
    m: StartTest
    p: mesh mat finishCallBack TestScore _TotalDrawTimes _TotalDrawMillisecods sampleFrameNum
PostEffectsBase
CorvaneFramework.AnimationEvent
    m: AddEventListener AddEventListeners OnEvent
CorvaneFramework.AppConst new
    p: LogConsole ResourcesPath:ro LuaPath:ro ABOutputPath:ro ABExtName:ro FrameworkName:ro AppName:ro
      LuaTempDir:ro AppPrefix:ro ExtName:ro AssetDir:ro LuaStaticDataPath:ro FrameworkRoot:ro DataPath:ro
      ByteBufPool
CorvaneFramework.AsyncTask
    m: Execute Close Run
CorvaneFramework.ButtonDown
    m: AddCallBack OnPointerDown OnPointerUp
CorvaneFramework.CaptureImage
    m: CaptureScreen CaptureScreenWithView CaptureScreenWithRect CaptureScreenWithCamera CapturePlayerHead
      CaptureScreenWithRect3 OnDestroy
CorvaneFramework.CodecUtil new
    m: AESEncrypt AESDecrypt md5 md5file sha1 sha1file getBaseKey
CorvaneFramework.Delay
    p: delayTime
CorvaneFramework.DifferentHeightsTableViewItem
    p: index Index
CorvaneFramework.DifferentHeightsTableView
    m: SetHeightList SetUpdateRectItem GetCurScrollPerLineIndex SetCoroutineEndFunc AddItem DelItem
      GetLocalPositionByIndex GetItemHeightByIndex GetScrollPosition ScrollToPosition IndexOf InitTableView
      ReLoad InitList ReloadData UpdateContentHeight GetItem
    p: arrangement SetItemCall maxPerLine cellWidthSpace cellHeightSpace viewCount extraViewCount marginLeft
      marginRight marginTop marginBottom scroller content itemPrefab
CorvaneFramework.DoubleClick
    m: AddCallback
CorvaneFramework.FileUtils
    m: GetFilePath GetFileName GetLuaFilePath AddSearchPath RemoveSearchPath AddLuaSearchPath GetDirFiles
      RemoveLuaSearchPath ClearPathCache GetDataPath GetWritePath ReadAllText ReadAllBytes TailRead HeadRead
      ReadLuaFileText ReadLuaFileBytes getFileContent IsFileExists IsDirectoryExists CreateDirectory
      CopyDirectory RemoveFile RemoveDirectory RemoveDirectoryManual Md5Path AddFileNameAlias GetFileNameAlias
      ClearFileNameAliasCache GetExternalPic IsCorrectCasedPath
CorvaneFramework.KiteCreator
    m: getResource OnComplete
    p: AssetGroup
CorvaneFramework.GameManager
    m: InitRes ShowFPS GetFPS setDesignResolution SetResolution
    p: statisticsPanel
CorvaneFramework.HallInputCtrl
    p: uiConfigs start sensitivity
CorvaneFramework.HotUpdateCheckSumTask new
    m: Start Close Run
    p: Progress:ro Status:ro Error TotalFileNum:ro
CorvaneFramework.HotUpdateUtil
    m: HotUpdateCheckSum
CorvaneFramework.HTTPDownLoad new
    m: SetProxy Start GetDownLoadFileSize Close Run
    p: Progress:ro Status:ro HttpStatusCode:ro Error TotalLengthString:ro TotalLength
CorvaneFramework.HTTPRequest new
    m: SetPostData AddPostData SetProxy Start Run RunHttpsProxy Close
    p: ContentType:wo
CorvaneFramework.HTTPResponse new
    m: GetResponseText SaveResponseToFile
    p: StatusCode Error
CorvaneFramework.HTTPUpload new
    m: AddPostData SetProxy Close Start Run
    p: Progress:ro Status:ro HttpStatusCode:ro Error TotalLengthString:ro TotalLength ResponseText
CorvaneFramework.ListView
    m: ChangeWidth InitList AddItem AddTextItem RemoveItem ReleaseItem ResetList ScrollToTop ScrollToBottom
      ScrollToIndex GetScrollPosition ScrollToPosition OnBeginDrag OnEndDrag
    p: smooting paddingTop paddingLeft
CorvaneFramework.LoadAssetRequest new
    m: GetLoadedSize
    p: m_AssetType m_AssetName m_LuaFunc m_SharpFunc m_GroupName m_ABName m_AssetBundleInfo totalSize
      loadedSize AssetName:ro TotalSize:ro
CorvaneFramework.Log
    m: SetErrorLogCallFunc debug debugFormat info infoFormat warn warnFormat warnFormatWithTrack error
      errorFormat errorFormatWithTrack fatal fatalFormat fatalFormatWithTrack ExtractAllStackTrace
    p: INIT Instance:ro LogLevel LogConsole
CorvaneFramework.LongPressButton
    m: OnPointerDown OnPointerUp AddCallback
CorvaneFramework.LuaBehaviour
    m: SetLuaBehaviourFunc OnAwake ManagerFixedUpdate ManagerUpdate ManagerLateUpdate
    p: displayName DisplayName:ro
CorvaneFramework.LuaDragHandler
    m: SetLuaDragHandlerFunc AddDragHandlerDelegate ClearDragHandlerDelegate OnBeginDrag OnDrag OnEndDrag
    p: displayName DisplayName:ro
CorvaneFramework.LuaHelper
    m: GetType GetResManager GetNetManager GetSoundManager GetSceneManager GetGameManager GetNativeManager
      GetClientVersion OnCallLuaFunc OnJsonCallFunc AddClick AddInputFieldChanged AddToggleEvent
      AddSliderEvent AddDropdownEvent AddEndEditEvent AddInputValueEvent AddVideoLoopPointReached
      AddMediaPlayerEndEvent RigelCompleteAddEvent AddDropdownItem CheckRayOverObject Raycast RaycastAll
      Raycast2D GetTouchPressure GetTouchMaxPressure GetChildren GetChildrenAsArray GetChildByName
      GetRootObject ObjectIsNull Instantiate SetActive WorldToScreenPoint ScreenToWorldPoint
      WorldToCanvasPoint SetHUDPos ScreenToCanvasPoint SetScale GetScaleX GetScaleY GetScaleZ SetPos
      SetLocalPos SetRectTransformPos GetPosition GetPositionX GetPositionY GetPositionZ GetLocalPosition
      GetLocalPositionX GetLocalPositionY GetLocalPositionZ GetAnchoredPosition GetAnchoredPositionX
      GetAnchoredPositionY SetChildrenImageMaterial SetChildrenTextMaterial SetChildrenSpriteRendererMaterial
      MaterialSetTexture MaterialSetInt MaterialSetFloat CreateRenderTexture GetTexture GetSprite
      AddCaptureImage ClearrailRender Warmup LoadGlyphSetting ParticleSystemLength GetAllParticleSystem
      SetParticleColor SpeedAnimation SetRigelColor DORigelColor NumJumpTextSwoop NumJumpTextSwoopReturn
      GetGenericBindings SetAutoRotationLandscape SetAutoRotationPortrait OpenUrl StringRelaceAll
      SetRigidBodyConstraints SetAutoLocationTextAction SetAutoAudioConfig AddLuaBehaviour GetLuaBehaviour
      AddPhysicsBehaviour AddLuaDragHandlers AddLuaDragHandler GetLuaDragHandler AddLuaPointerHandler
      GetLuaPointerHandler
    p: autoTextLocationAction autoAudioAction
CorvaneFramework.LuaManager
    m: GetLuaState InitStart
CorvaneFramework.LuaPointerHandler
    m: SetLuaPointerHandlerFunc OnPointerClick OnPointerDown OnPointerEnter OnPointerExit OnPointerUp
    p: DisplayName:ro
CorvaneFramework.NativeManager
    m: GetIPv6 callNative callNativeWithReturn SetAppStateCallFunc SetNativeCallFunc GetAndroidJavaObject
    p: DeviceId:ro AstId:ro CustomId:ro DeviceSSID:ro NetworkName:ro DeviceInfo:ro AppStateReceived
CorvaneFramework.Network.Cluster.Request new
    m: Initialize Reset Destroy GetRequestId GetCommand GetBuffer
    p: RequestId:ro Command:ro Length:ro
CorvaneFramework.Network.Cluster.Response new
    m: GetRequestId GetCommand GetContent GetUnCompressContent UnCompress Initialize Reset Destroy Print
    p: RequestId:ro Content:ro Command:ro
CorvaneFramework.Network.Standard.Request new
    m: Initialize Reset Destroy GetRequestId GetCommand GetBuffer
    p: RequestId:ro Command:ro Length:ro
CorvaneFramework.Network.Standard.Response new
    m: GetRequestId GetCommand GetContent GetUnCompressContent UnCompress Initialize Reset Destroy Print
    p: RequestId:ro Content:ro Command:ro
CorvaneFramework.NetworkManager
    m: AddSocketClient RemoveSocketClient CreateHTTPRequest DownLoadFile CreateDownLoadFileRequest UploadFile
      CreateUploadFileRequest OnDestroy startHttpDNS
CorvaneFramework.PageViewEnhance
    m: OnBeginDrag OnEndDrag LayoutNorPage InitPage GetPageCount ChangePage
    p: defPage OnPageChanged OnPageInit CreateItemCall updateFunc smooting needSmooth sensitivity
CorvaneFramework.PageViewMark
    p: toggleGroup togglePrefab pageView pageViewEnhance transform
CorvaneFramework.PageView
    m: OnBeginDrag OnEndDrag LayoutNorPage InitPage GetPageCount
    p: defPage OnPageChanged OnPageInit CreateItemCall updateFunc smooting content
CorvaneFramework.PhysicsBehaviour
    m: SetLuaBehaviourFunc
CorvaneFramework.CorvaneManager
CorvaneFramework.CorvaneUtil new
    m: GetDate GetPlatformFlag
CorvaneFramework.ResourceManager
    m: Initialize InitResources SetAsyncPriority SetAsyncUploadBufferSize SetAsyncUploadTimeSlice
      CalcAssetsSize LoadPrefab LoadSprite LoadAllAsset LoadAtlasAsset LoadGlyphSettings LoadGlyphSpriteAsset
      GetSpriteFromAtlas LoadTexture LoadAudioClip LoadVideoClip LoadMaterial LoadShader LoadScene
      LoadKiteAnimationAsset LoadKiteTexturesResourceInternal LoadText LoadSkeletonDataAsset LoadSVC
      LoadTextAsset LoadPrefabAsync LoadSpriteAsync LoadTextureAsync LoadMaterialAsync LoadShaderAsync
      LoadSceneAsync LoadSkeletonDataAssetAsync LoadTextAssetAsync LoadSVCAsync LoadAudioClipAsync
      UnloadAssetBundleByGroup UnloadAssetBundle UnloadUnusedAssets GetABName
    p: MaxAsyncLoadNum MaxAsyncUnloadNum
CorvaneFramework.SceneManager
    m: LoadSceneAsync GetActiveScene
CorvaneFramework.ScrollViewCtrl
    m: SetViewSize GetViewSize AddItem RemoveItem GetSortMap RefreshScrollView ScrollToIndex RemoveAllItems
      RemoveLastItem
CorvaneFramework.SocketClient new
    m: Update OnDestroy SetPoolSize SetPoolExpireTime Connect SendConnect SendMessage Decode CloseSocket
      AddEvent CheckNetwork SetOnSocketCallFunc Release SetMaxPackPerFrame
    p: Version:ro
CorvaneFramework.SoundManager
    m: LoadAudioClip CanPlayBackSound PlayBacksound CanPlaySoundEffect Play
CorvaneFramework.SpriteAnimation
    m: OnComplete GetCurFrame GetDelta SetCurFrame Play PlayReverse Pause Resume Stop Rewind
    p: FPS SpriteFrames IsPlaying Foward AutoPlay Loop ReturnStartFrame FadeInTime FadeOutTime FrameCount:ro
CorvaneFramework.SpriteRendererAnimation
    m: OnComplete Play PlayReverse Pause Resume Stop Rewind
    p: FPS SpriteFrames IsPlaying Foward AutoPlay Loop ReturnStartFrame FadeInTime FadeOutTime FrameCount:ro
CorvaneFramework.TableViewCtrl
    m: Init Update GetContentOffset SetCellGameObjec SetCellUpdateFunc SetNumberOfCellsInTableView ReloadData
      GetItemOfIndex ScrollToIndex
CorvaneFramework.TableViewExtend
    m: SetUpdateRectItem GetCurScrollPerLineIndex AddItem DelItem GetLocalPositionByIndex GetScrollPosition
      IndexOf InitTableView ReLoad InitList ReloadData GetItem
    p: arrangement SetItemCall maxPerLine cellWidthSpace cellHeightSpace viewCount extraViewCount marginLeft
      marginRight marginTop marginBottom isScrollRefresh scroller content itemPrefab
CorvaneFramework.TableView
    m: SetUpdateRectItem GetCurScrollPerLineIndex AddItem DelItem GetLocalPositionByIndex GetScrollPosition
      ScrollToPosition IndexOf InitTableView ReLoad InitList ReloadData GetItem
    p: arrangement SetItemCall maxPerLine cellWidthSpace cellHeightSpace viewCount extraViewCount marginLeft
      marginRight marginTop marginBottom isScrollRefresh scroller content itemPrefab
CorvaneFramework.TimerManager
    m: StartTimer StopTimer AddTask AddRepeatTask RemoveTask PauseTask ResumeTask
    p: Interval
CorvaneFramework.UIPermeate
    m: SetClickCallBack OnPointerUp PressEvent PressEventByName OnSubmit OnPointerDown OnDestroy
      SubmitButtonEvent
CorvaneFramework.Util new
    m: Int Float Long Random GetTime GetTimeStamp Child Peer md5 md5file ClearChild ClearMemory
      GetRelativePath GetFileText AppContentPath CheckRuntimeFile CheckEnvironment
    p: DataPath:ro NetAvailable:ro IsWifi:ro
CorvaneFramework.WebImage
    m: SetWebTextureByUrl
CorvaneFramework.ZipFile new
    m: UnCompress Close Run
    p: Progress:ro Status:ro Error TotalFileNum:ro
CorvaneFramework.ZipUtil
    m: Compress UnCompress
ScrollViewModelAndEffectsClip
    m: SetCameraAndCalcArea
    p: camera minX maxX minY maxY leftTop rightTop leftBot rightBot
SwitchCamera
    m: onSwtichCamera swtichCamera2
    p: shader downSample
UISkewImage
    m: ResetOffset
    p: OffsetLeftButtom OffsetRightButtom OffsetLeftTop OffsetRightTop
View
    m: OnMessage
)";

// Registered on purpose though no script is promised them; each is a name a later release must keep.
// "Class" for a whole class, "Class.member" for one member.
const std::map<std::string, std::string> kDeliberateExtras = {
    {"StatisticsPanel", "the type of GameManager.statisticsPanel, reachable as a global"},
    {"CorvaneFramework.AssetBundleInfo", "the bundle record LoadAssetRequest.m_AssetBundleInfo hands out"},
    {"CorvaneFramework.AppConst.SoundBankPath", "the sound middleware's bank path constant, read-only"},
    {"CorvaneFramework.ByteBufPool", "the type of AppConst.ByteBufPool"},
    {"CorvaneFramework.UIConfig", "the element type of HallInputCtrl.uiConfigs"},
    {"CorvaneFramework.NativeManager.AppStateEvent",
     "the type of NativeManager.AppStateReceived (ev + f, ev - f)"},
    {"CorvaneFramework.NativeManager.HostActivity", "what NativeManager.GetAndroidJavaObject returns"},
    {"CorvaneFramework.TableViewItem", "the cell component of TableView (index, Index like its siblings)"},
    {"CorvaneFramework.TableViewExtendItem", "the cell component of TableViewExtend"},
    {"CorvaneFramework.ScrollRectExtend", "the scroll container the extended table view drives"},
    {"CorvaneFramework.ScrollSortMap", "what ScrollViewCtrl.GetSortMap returns (item -> position)"},
    {"CorvaneFramework.NumberTween",
     "the running tween LuaHelper.NumJumpTextSwoopReturn returns (isActive, Kill)"},
    {"CorvaneFramework.TextLocation",
     "the localising component (textKey) whose text autoTextLocationAction fills"},
    {"CorvaneFramework.NativeManager.HandleNativeMessage",
     "hands the manager a host message, as the host does"},
    {"CorvaneFramework.FileUtils.RenameFile",
     "the one-step replace a crash-safe update needs to switch its pointer file (written to a temporary name)"},
};

// Registered differently from the table on purpose: the difference is not reported.
const std::map<std::string, std::string> kDeliberateDifferences = {
    {"CorvaneFramework.LoadAssetRequest.m_SharpFunc",
     "write-only: a native callback has no Lua value to read"},
};

// Promised but not on this branch yet, each with the reason. The test fails when one of them is
// registered after all, so an entry must go as soon as what it names lands.
const std::map<std::string, std::string> kNotBuiltYet = {
};

// Engine types and what every engine object or component carries are the platform's.
bool IsEngineName(const std::string& name) {
  // Compare uses this twice: to pass over registered classes that are the engine's, and to pass
  // over members that a framework class inherits from an engine class.
  return corvane_script_api::IsEngineClass(name);
}

// The defaults describe a method or a read/write property; a suffix in the table clears one of the
// flags. For methods the two flags are not compared.
struct ExpectedMember {
  bool property = false;
  bool readable = true;
  bool writable = true;
};

// Members are keyed by their bare name, without suffix, so a name can stand only once in a class.
// Were it listed both as method and as property, the later entry would win.
struct ExpectedClass {
  std::string name;
  bool constructible = false;
  std::map<std::string, ExpectedMember> members;
};

// Reads the table line by line. A line that starts in the first column opens a class, and an
// indented one adds members to the class opened last. "CorvaneFramework.ZipUtil" followed by "
// m: Compress UnCompress" gives one class that scripts cannot construct, with two methods.
std::vector<ExpectedClass> ParseSurface(const std::string& text) {
  std::vector<ExpectedClass> classes;
  std::istringstream lines(text);
  std::string line;
  // Declared outside the loop because a long list wraps: a continuation line has no "m:" or "p:"
  // of its own and keeps the kind of the line before. It is not reset at a new class either, so
  // the first member line of a class must begin with one of the two.
  bool inProperties = false;
  while (std::getline(lines, line)) {
    // The raw string begins with a line break, so its first line is empty; line[0] below also
    // needs at least one character.
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string word;
    // Indentation alone tells members from classes. A member line moved to the first column would
    // be read as a new class, and the count of classes in the test would no longer hold.
    if (line[0] != ' ') {
      ExpectedClass cls;
      words >> cls.name;
      while (words >> word) cls.constructible = cls.constructible || word == "new";
      classes.push_back(std::move(cls));
      continue;
    }
    while (words >> word) {
      // A marker may stand anywhere in a line and applies to the words after it. It has to be
      // handled before the suffixes, or it would be stored as a member.
      if (word == "m:" || word == "p:") {
        inProperties = word == "p:";
        continue;
      }
      ExpectedMember member;
      member.property = inProperties;
      // "Progress:ro" becomes the member Progress with writable false, and "ContentType:wo"
      // becomes ContentType with readable false. Both suffixes are three characters long, which is
      // what the resize below cuts off.
      if (word.ends_with(":ro")) member.writable = false;
      if (word.ends_with(":wo")) member.readable = false;
      if (word.ends_with(":ro") || word.ends_with(":wo")) word.resize(word.size() - 3);
      // Needs a class opened by an earlier line, since back() on an empty vector is undefined. The
      // table therefore has to start with a class name.
      classes.back().members[word] = member;
    }
  }
  return classes;
}

// Static and instance properties count alike, because the table has no mark that tells them apart.
bool IsProperty(const MemberSurface& m) {
  return m.kind == MemberSurface::Kind::kProperty || m.kind == MemberSurface::Kind::kStaticProperty;
}

// The wording becomes part of the fault lines, which the test of the comparison checks letter by
// letter.
std::string Access(bool readable, bool writable) {
  if (readable && writable) return "read/write";
  return readable ? "read-only" : "write-only";
}

// The exceptions Compare accepts, handed in as a parameter so that the made-up surfaces can be
// compared without the real lists. It holds references only, so the maps must outlive it.
struct Allowances {
  const std::map<std::string, std::string>& extras;
  const std::map<std::string, std::string>& differences;
  const std::map<std::string, std::string>& notBuiltYet;
};
// The three maps are defined above at namespace scope and last as long as the program, so these
// references stay valid.
const Allowances kAllowances{kDeliberateExtras, kDeliberateDifferences, kNotBuiltYet};

// Every difference between the registered classes and the table, one line each.
std::vector<std::string> Compare(const std::vector<ClassSurface>& registered,
                                 const std::vector<ExpectedClass>& expected, const Allowances& allowed) {
  // These three names hide the real lists of the same name on purpose of scope: the rest of the
  // function sees only what the caller passed in.
  const auto& kDeliberateExtras = allowed.extras;
  const auto& kDeliberateDifferences = allowed.differences;
  const auto& kNotBuiltYet = allowed.notBuiltYet;
  std::vector<std::string> faults;
  std::map<std::string, const ClassSurface*> byName;
  // The map points into the caller's vector, which stays unchanged during the call. If a class
  // name occurred twice, the later entry would be the one compared.
  for (const ClassSurface& cls : registered) byName[cls.name] = &cls;
  std::map<std::string, const ExpectedClass*> expectedByName;
  for (const ExpectedClass& cls : expected) expectedByName[cls.name] = &cls;
  // Only the key matters; the text stored with it is the reason for a reader.
  const auto listed = [](const std::map<std::string, std::string>& list, const std::string& key) {
    return list.count(key) != 0;
  };

  // First pass, from the table to the registration: what is promised must be there in the promised
  // form. The extra members of each listed class are collected in the same round, and extra
  // classes follow in a second pass.
  for (const ExpectedClass& want : expected) {
    auto found = byName.find(want.name);
    if (found == byName.end()) {
      // An absent class gives a single fault. Going on to the next class keeps its members from
      // being reported one by one as well.
      if (!listed(kNotBuiltYet, want.name)) faults.push_back(want.name + ": class not registered");
      continue;
    }
    const ClassSurface& got = *found->second;
    // A promised constructor that is absent has no exemption. The opposite case can be allowed by
    // listing the class name with ".New" among the extras.
    if (want.constructible && !got.constructible) {
      faults.push_back(want.name + ": not constructible by scripts, but should be");
    } else if (!want.constructible && got.constructible && !listed(kDeliberateExtras, want.name + ".New")) {
      faults.push_back(want.name + ": unexpectedly constructible by scripts");
    }
    std::map<std::string, const MemberSurface*> members;
    // emplace keeps the first entry of a name. Where a class redeclares an inherited member, its
    // own version is thus the one compared, provided the surface lists own members first.
    for (const MemberSurface& m : got.members) members.emplace(m.name, &m);  // own before inherited
    for (const auto& [name, member] : want.members) {
      // Members are looked up in the exception lists under the class being compared, for example
      // "CorvaneFramework.LoadAssetRequest.m_SharpFunc".
      const std::string qualified = want.name + "." + name;
      auto it = members.find(name);
      if (it == members.end()) {
        // A promised member may also come from a base class, since got.members includes inherited
        // ones. It counts as missing only if neither the class nor a base has it.
        if (!listed(kNotBuiltYet, qualified)) faults.push_back(qualified + ": missing");
        continue;
      }
      const MemberSurface& m = *it->second;
      // Comes after the check for absence and before those for kind and access: a listed member
      // may differ in both, but it still has to exist.
      if (listed(kDeliberateDifferences, qualified)) continue;
      // Kind is tested before access, so a property registered as a method gives one fault and not
      // a second one about reading or writing.
      if (member.property != IsProperty(m)) {
        faults.push_back(qualified + ": registered as a " + bridge::KindName(m.kind) + ", expected a " +
                         (member.property ? "property" : "method"));
      } else if (member.property && (member.readable != m.readable || member.writable != m.writable)) {
        faults.push_back(qualified + ": " + Access(m.readable, m.writable) + ", expected " +
                         Access(member.readable, member.writable));
      }
    }
    // Extras: members declared by the class itself, or by a framework base that does not promise them.
    for (const MemberSurface& m : got.members) {
      // Promised members were dealt with above, and those declared by an engine class belong to
      // the platform whichever class inherits them.
      if (want.members.count(m.name) || IsEngineName(m.declaredBy)) continue;
      // An inherited member is accepted when the table promises it for the base that declares it,
      // since the base's own entry already covers it. If the base promises nothing of that name,
      // the member is reported for this class too.
      if (m.declaredBy != got.name) {
        auto base = expectedByName.find(m.declaredBy);
        if (base != expectedByName.end() && base->second->members.count(m.name)) continue;
      }
      // The name is built from the inheriting class, not from the declaring one. An unlisted
      // member of a base can therefore appear several times, once for each listed class that
      // carries it, and each needs its own entry to be allowed.
      const std::string qualified = want.name + "." + m.name;
      if (!listed(kDeliberateExtras, qualified)) {
        faults.push_back(qualified + ": registered (" + bridge::AccessText(m) +
                         (m.declaredBy != got.name ? ", from " + m.declaredBy : "") +
                         ") but not in the table; list it as a deliberate extra with its reason");
      }
    }
  }
  // Second pass, from the registration to the table. It finds whole classes nobody listed, which
  // the first pass cannot see because it walks the table only.
  for (const ClassSurface& cls : registered) {
    if (IsEngineName(cls.name) || expectedByName.count(cls.name) || listed(kDeliberateExtras, cls.name))
      continue;
    faults.push_back(
        cls.name + ": class registered but not in the table; list it as a deliberate extra with its reason");
  }

  // The two lists cannot go stale.
  const auto present = [&](const std::string& key) {
    // The whole key is tried as a class first, because class names contain dots themselves:
    // "CorvaneFramework.NativeManager.AppStateEvent" names a class, not a member of NativeManager.
    if (byName.count(key)) return true;
    // Otherwise the last dot divides class and member: "CorvaneFramework.FileUtils.RenameFile"
    // splits into "CorvaneFramework.FileUtils" and "RenameFile". A key without a dot that is no
    // class cannot be present.
    const auto dot = key.rfind('.');
    if (dot == std::string::npos) return false;
    auto it = byName.find(key.substr(0, dot));
    if (it == byName.end()) return false;
    const std::string member = key.substr(dot + 1);
    // "New" is not looked up among the members; it stands for the constructor, matching the ".New"
    // key that allows an unexpected one.
    if (member == "New") return it->second->constructible;
    return std::any_of(it->second->members.begin(), it->second->members.end(),
                       [&](const MemberSurface& m) { return m.name == member; });
  };
  // This list is checked the other way round from the next two: an entry here is stale once its
  // name exists, an entry there once its name is gone.
  for (const auto& [key, reason] : kNotBuiltYet) {
    if (present(key))
      faults.push_back(key + ": listed as not built yet but registered; remove it from kNotBuiltYet");
  }
  for (const auto& [key, reason] : kDeliberateDifferences) {
    if (!present(key))
      faults.push_back(key + ": listed as a deliberate difference but not registered; remove it");
  }
  for (const auto& [key, reason] : kDeliberateExtras) {
    if (!present(key)) faults.push_back(key + ": listed as a deliberate extra but not registered; remove it");
  }
  // The order is fixed: classes in table order, each with its missing or differing members before
  // its extra ones, then unlisted classes, then stale list entries. The test of the comparison
  // compares whole vectors and so depends on it.
  return faults;
}

// Indents each fault and puts it on a line of its own, so that a failing test shows all
// differences at once.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

TEST(ScriptSurface, TheBootedFrameworkRegistersExactlyTheTable) {
  const std::vector<ExpectedClass> expected = ParseSurface(kSurface);
  // Checked before the framework boots, so a damaged table stops the test at once. A class
  // deliberately added to the table or taken out of it needs this number changed too.
  ASSERT_EQ(expected.size(), 74u) << "the table lost or gained a class";
  const std::vector<ClassSurface> registered = corvane_script_api::BootAndListSurface();
  const std::vector<std::string> faults = Compare(registered, expected, kAllowances);
  // Expected rather than asserted on single faults: one run lists everything that differs.
  EXPECT_TRUE(faults.empty()) << faults.size() << " differences:\n" << Lines(faults);
}

// The comparison itself, on small made-up surfaces: each kind of fault is reported, naming the member.
TEST(ScriptSurface, EachKindOfDifferenceIsNamed) {
  using Kind = MemberSurface::Kind;
  // The defaults give a readable and writable member declared by T itself, so a row spells out
  // only what it changes.
  const auto member = [](std::string name, Kind kind, bool r = true, bool w = true, std::string by = "T") {
    MemberSurface m;
    m.name = std::move(name);
    m.kind = kind;
    m.readable = r;
    m.writable = w;
    m.declaredBy = std::move(by);
    return m;
  };
  // T promises two methods, a read-only Count and a read/write Name, and may not be constructed; U
  // has no members and must be constructible. SetPostion is misspelt on purpose: the table keeps
  // the spelling scripts use.
  const std::string table = "T\n    m: Play SetPostion\n    p: Count:ro Name\nU new\n";
  struct Case {
    const char* name;
    std::vector<ClassSurface> registered;
    // Serves as the not-built-yet list of the row; the other two lists are empty in every row.
    std::map<std::string, std::string> notBuilt;
    std::vector<std::string> expected;
  };
  // The fourth value is the constructible flag, which the table demands for U.
  const ClassSurface u{"U", "", false, true, {}, {}};
  // The order matters, because replaced() picks by position: 0 is Play, 1 is SetPostion, 2 is
  // Count and 3 is Name.
  const std::vector<MemberSurface> good = {member("Play", Kind::kMethod), member("SetPostion", Kind::kMethod),
                                           member("Count", Kind::kProperty, true, false),
                                           member("Name", Kind::kProperty)};
  // Builds a surface of T with the given members plus a correct U, so that a fault in the result
  // can only come from T.
  auto with = [&](std::vector<MemberSurface> members, bool constructible = false) {
    return std::vector<ClassSurface>{
        {"T", "", false, constructible, {"Engine.Component"}, std::move(members)}, u};
  };
  // Changes a copy, so good stays complete for the rows that follow.
  auto replaced = [&](std::size_t at, MemberSurface m) {
    std::vector<MemberSurface> members = good;
    members[at] = std::move(m);
    return members;
  };
  const Case cases[] = {
      {"all as promised, engine members allowed",
       with([&] {
         // Adds a member that the table does not name but that an engine class declares. The
         // expected list stays empty because such members are passed over.
         auto m = good;
         m.push_back(member("enabled", Kind::kProperty, true, true, "Engine.Component"));
         return m;
       }()),
       {},
       {}},
      {"missing",
       with(replaced(0, member("Stop", Kind::kMethod))),
       {},
       {"T.Play: missing",
        "T.Stop: registered (method) but not in the table; list it as a deliberate extra with its reason"}},
      {"misspelt (the table keeps the scripts' spelling)",
       with(replaced(1, member("SetPosition", Kind::kMethod))),
       {},
       {"T.SetPostion: missing",
        "T.SetPosition: registered (method) but not in the table; list it as a deliberate extra with its "
        "reason"}},
      {"wrongly writable",
       with(replaced(2, member("Count", Kind::kProperty))),
       {},
       {"T.Count: read/write, expected read-only"}},
      {"a property as a method",
       with(replaced(3, member("Name", Kind::kMethod))),
       {},
       {"T.Name: registered as a method, expected a property"}},
      {"unexpectedly constructible", with(good, true), {}, {"T: unexpectedly constructible by scripts"}},
      {"not constructible",
       {{"T", "", false, false, {}, good}, {"U", "", false, false, {}, {}}},
       {},
       {"U: not constructible by scripts, but should be"}},
      {"missing class", {{"T", "", false, false, {}, good}}, {}, {"U: class not registered"}},
      {"missing class, listed as not built", {{"T", "", false, false, {}, good}}, {{"U", "later"}}, {}},
      {"listed as not built but present",
       with(good),
       {{"T.Play", "later"}},
       {"T.Play: listed as not built yet but registered; remove it from kNotBuiltYet"}},
      {"extra class",
       [&] {
         // Adds an otherwise correct surface's third class, V, that neither the table nor a list
         // knows; the second pass of Compare has to find it.
         auto r = with(good);
         r.push_back({"V", "", false, false, {}, {}});
         return r;
       }(),
       {},
       {"V: class registered but not in the table; list it as a deliberate extra with its reason"}},
  };
  // Empty lists keep the real exceptions out. With them, every real entry among the extras would
  // be reported as not registered on these small surfaces.
  const std::map<std::string, std::string> none;
  for (const Case& c : cases) {
    // Holds references to none and to the row, which both live longer than the call below.
    const Allowances allowed{none, none, c.notBuilt};
    // Exact equality also catches faults too many. With Play replaced by Stop, the table side
    // reports "T.Play: missing" first and the registered side then reports T.Stop, so precisely
    // these two lines are expected, in this order.
    EXPECT_EQ(Compare(c.registered, ParseSurface(table), allowed), c.expected) << c.name;
  }
}

// Scripts against the booted framework's own state, the way a game calls it.
class BootedScripts : public ::testing::Test {
 protected:
  // Turns every outcome into one string, so a test can compare results and errors alike: "ok" for
  // a returned text, "nil" for no result, "error: ..." for a raised Lua error. A failed assert in
  // a script therefore shows its message in the mismatch.
  std::string Run(const std::string& code) {
    try {
      // The @ marks the chunk name as a file name, so errors from the first line start with
      // "case.lua:1:", which the expected texts below rely on.
      auto results = framework_.State().DoString(code, "@case.lua");
      // A script without a return statement gives no results at all, and front() may not be called
      // on an empty list.
      if (results.empty() || results.front().IsNil()) return "nil";
      // Only the first result is read, and as a string. That is why the scripts wrap booleans and
      // numbers in tostring.
      return results.front().String();
    } catch (const bridge::LuaError& e) {
      return "error: " + e.Message();
    }
  }
  // Skips what needs a member the table lists as not built yet.
  bool Built(const std::string& member) { return kNotBuiltYet.count(member) == 0; }

  // A member of the fixture, and the test framework creates a new fixture for each test. Lua
  // globals and scene objects thus last from one Run to the next within a test but do not reach
  // another test.
  corvane_script_api::BootedFramework framework_;
};

TEST_F(BootedScripts, ClassesWithoutAConstructorSayScriptsCannotConstructThem) {
  struct Case {
    const char* code;
    const char* expected;
  };
  // A class can be constructed by calling it or through New, and the refusal must read the same
  // for both. The last two rows use each form once on a class that may be constructed, which shows
  // that the refusal is not general.
  const Case cases[] = {
      {"CorvaneFramework.LuaHelper()",
       "error: case.lua:1: CorvaneFramework.LuaHelper cannot be constructed from scripts"},
      {"CorvaneFramework.LuaHelper.New()",
       "error: case.lua:1: CorvaneFramework.LuaHelper cannot be constructed from scripts"},
      {"CorvaneFramework.LuaBehaviour()",
       "error: case.lua:1: CorvaneFramework.LuaBehaviour cannot be constructed from scripts"},
      {"CorvaneFramework.NetworkManager.New()",
       "error: case.lua:1: CorvaneFramework.NetworkManager cannot be constructed from scripts"},
      {"SwitchCamera()", "error: case.lua:1: SwitchCamera cannot be constructed from scripts"},
      // Those marked constructible construct.
      {"return tostring(CorvaneFramework.AppConst() ~= nil)", "true"},
      {"return tostring(CorvaneFramework.SocketClient.New() ~= nil)", "true"},
  };
  // The code is printed with a mismatch because the rows have no names of their own.
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.expected) << c.code;
}

TEST_F(BootedScripts, LuaHelperOperationsWorkThroughTheClass) {
  // The counter is checked directly after the call, so OnAwake has to run while the behaviour is
  // being attached, and exactly once. Looking up "card" must give the same component back, and an
  // unknown name must give nil and not raise an error.
  EXPECT_EQ(Run(R"(
    local H = CorvaneFramework.LuaHelper
    local go = Engine.SceneObject('Card')
    local awoken = 0
    local b = H.AddLuaBehaviour(go, 'card', {'OnAwake'}, {function() awoken = awoken + 1 end})
    assert(b ~= nil and b.displayName == 'card', 'attached')
    assert(awoken == 1, 'OnAwake ran ' .. awoken)
    assert(H.GetLuaBehaviour(go, 'card') == b, 'found again')
    assert(H.GetLuaBehaviour(go, 'other') == nil, 'no other')
    local p = H.AddLuaPointerHandler(go, 'btn', function() end)
    assert(p ~= nil and H.GetLuaPointerHandler(go, 'btn') == p)
    return 'ok')"),
            "ok");
}

TEST_F(BootedScripts, WritingAReadOnlyPropertyRaisesALuaError) {
  struct Case {
    const char* code;
    const char* expected;
  };
  // The rows cover static properties as well as properties of an object. Adjacent literals join
  // without a line break, so each script has one line and its error carries the number 1. The
  // download object is constructed but Start is not called on it.
  const Case cases[] = {
      {"CorvaneFramework.AppConst.ResourcesPath = 'x'",
       "CorvaneFramework.AppConst.ResourcesPath is read-only"},
      {"CorvaneFramework.Log.Instance = nil", "CorvaneFramework.Log.Instance is read-only"},
      {"local b = CorvaneFramework.LuaHelper.AddLuaBehaviour(Engine.SceneObject('o'), 'n', {'OnAwake'}, "
       "{function() end}) b.DisplayName = 'm'",
       "CorvaneFramework.LuaBehaviour.DisplayName is read-only"},
      {"CorvaneFramework.SocketClient().Version = 2", "CorvaneFramework.SocketClient.Version is read-only"},
      {"CorvaneFramework.HTTPDownLoad('http://127.0.0.1:1/f', 'f', 5, function() end).Status = 1",
       "CorvaneFramework.HTTPDownLoad.Status is read-only"},
  };
  for (const Case& c : cases) {
    // Shared prefix of all rows: what Run puts in front of an error, then the place in the script.
    EXPECT_EQ(Run(c.code), std::string("error: case.lua:1: ") + c.expected) << c.code;
  }
  // The value did not change.
  EXPECT_EQ(Run("local A = CorvaneFramework.AppConst pcall(function() A.ResourcesPath = 'x' end) "
                "return tostring(A.ResourcesPath ~= 'x')"),
            "true");
}

TEST_F(BootedScripts, GetScaleXReturnsTheScaleAsItsResult) {
  // at() throws on an absent key, but it is reached only when Built found the key in the list.
  // While the list is empty the test always runs.
  if (!Built("CorvaneFramework.LuaHelper.GetScaleX"))
    GTEST_SKIP() << kNotBuiltYet.at("CorvaneFramework.LuaHelper.GetScaleX");
  // The braces gather everything the call returns, so a second result would be counted and fail
  // the assert. The three scales differ in x only, which tells the x value from the others, and
  // 2.5 is exact in binary, so it prints without rounding digits.
  EXPECT_EQ(Run(R"(
    local go = Engine.SceneObject('Scaled')
    CorvaneFramework.LuaHelper.SetScale(go, 2.5, 1, 1)
    local results = {CorvaneFramework.LuaHelper.GetScaleX(go)}
    assert(#results == 1, 'one result, got ' .. #results)
    return tostring(results[1]))"),
            "2.5");
}

TEST_F(BootedScripts, ComponentsCompareEqualWhenTheSameComponent) {
  // Both handlers sit on one object under different names, so equality must follow the component
  // and not its owner. The last assert fetches by type, which must yield the handler added first,
  // as the same value that the lookup by name gives.
  EXPECT_EQ(Run(R"(
    local H = CorvaneFramework.LuaHelper
    local go = Engine.SceneObject('Pair')
    local a = H.AddLuaDragHandler(go, 'a', function() end)
    local b = H.AddLuaDragHandler(go, 'b', function() end)
    assert(a == H.GetLuaDragHandler(go, 'a'), 'same component, same value')
    assert(a ~= b, 'two components differ')
    assert(go:GetComponent(CorvaneFramework.LuaDragHandler) == a, 'found through the engine')
    return 'ok')"),
            "ok");
}

TEST_F(BootedScripts, ADestroyedComponentIsNullThroughObjectIsNull) {
  if (!Built("CorvaneFramework.LuaHelper.ObjectIsNull")) {
    // Skips with the reason stored in the list, so the test output tells what is still awaited.
    GTEST_SKIP() << kNotBuiltYet.at("CorvaneFramework.LuaHelper.ObjectIsNull");
  }
  // gone is a global on purpose: a local would end with this script, and the second one below has
  // to look at the same value. Asserted because the rest means nothing if the component was never
  // created.
  ASSERT_EQ(Run(R"(
    local H = CorvaneFramework.LuaHelper
    gone = H.AddLuaDragHandler(Engine.SceneObject('Gone'), 'a', function() end)
    assert(not H.ObjectIsNull(gone), 'alive')
    Engine.Object.Destroy(gone)
    return 'ok')"),
            "ok");
  // Runs one frame of 16 ms between the scripts; the destroyed component is examined only after
  // the engine has had that frame.
  framework_.Engine().GetLoop().Step(0.016f);
  // The Lua variable still holds a value after the component is gone, so comparing it with nil is
  // not the question here; ObjectIsNull has to report it as null, and plain nil likewise.
  EXPECT_EQ(Run(R"(
    local H = CorvaneFramework.LuaHelper
    assert(H.ObjectIsNull(gone), 'destroyed equals null')
    assert(H.ObjectIsNull(nil), 'nil is null')
    return 'ok')"),
            "ok");
}

}  // namespace
