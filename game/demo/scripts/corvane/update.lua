-- Crash-safe hot updates, as a module a game copies as it is.
--
--   local Update = require "corvane.update"
--   local boot = Update.Boot()            -- before any game module loads
--   Update.Check{ url = base .. "/version.json", onProgress = function(stage, done, total) end,
--                 onDone = function(result) end }   -- result.status: "updated" | "current" | "failed"
--   Update.MarkGood()                     -- once the game reached its lobby
--   Update.Version()                      -- the version in use
--
-- What the server offers (version.json): {"version": "1.0.1", "archive": "update-1.0.1.zip",
-- "diff": "diff.txt", "signature": "diff.txt.sig", "size": <archive bytes>}. The archive holds every file
-- that differs from the packaged folder, at its path in the folder, with the difference file (and its
-- signature) at its root, as `corvane-pack update PACKAGED NEW OUT --zip [--sign KEY]` writes it.
--
-- Under the persistent folder (`<write path>/update` unless Boot is given another `folder`):
--   download/<archive>   the archive while it downloads; a partial one is resumed at the next Check
--   staging/             the archive extracted, then verified against its difference file
--   ready/               the verified files only, about to become a version folder
--   versions/<version>/  installed versions
--   current              the pointer: which version folder runs, and the one before it
-- A version folder is only used once the pointer names it, and the pointer is replaced in one step (a
-- temporary file renamed over it), so a run stopped anywhere leaves either the old or the new version
-- in use, never half of one. Staging and ready folders left by such a run are discarded at the next Boot.
--
-- A version is on trial until the game calls MarkGood. Every Boot of a version on trial counts a start
-- in the stored settings before any game module loads, so a start that ends before MarkGood for any
-- reason (a script error, a crash, a kill, the player closing the game early) counts; a version that
-- started twice without reaching MarkGood is taken back at the next Boot (to the version before it) and
-- is not installed again. A version that once reached MarkGood is not on trial any more.
--
-- Without a public key in the build the difference file is trusted as downloaded; a build configured
-- with CORVANE_UPDATE_PUBLIC_KEY has the checksum task refuse one whose "<diff>.sig" does not check.
local json = require "json"

local F = CorvaneFramework
local FU = F.FileUtils
local Log = F.Log
local Settings = Engine.Settings

local Update = {}

-- How many starts a version on trial gets before it is taken back.
Update.MAX_FAILED_STARTS = 2

local KEY_TRYING = "ZOLK_UpdateTrying"   -- the version on trial ("" for none)
local KEY_BOOTS = "ZOLK_UpdateBoots"     -- its starts that have not reached MarkGood
local KEY_GOOD = "ZOLK_UpdateGood"       -- the last version that reached MarkGood
local KEY_FAILED = "ZOLK_UpdateFailed"   -- versions taken back, never installed again (" "-separated)

local state = {
  root = nil,       -- the update folder
  packaged = nil,   -- the version of the packaged folder
  active = nil,     -- {version = , folder = } of the version in use (folder "" for the packaged one)
  previous = nil,   -- the same for the version before it
  checking = false,
}

---------------------------------------------------------------------------------------------------------
-- Small helpers

local function info(text) Log.info("update: " .. text) end
local function warn(text) Log.warn("update: " .. text) end

local function trim(text)
  return (tostring(text):gsub("^%s+", ""):gsub("%s+$", ""))
end

-- A version or file name the server sent, used as a single path component: nothing that could climb out
-- of the update folder or name another one.
local function isPlainName(name)
  return type(name) == "string" and #name > 0 and #name <= 64 and name:match("^[%w%._%-]+$") ~= nil and
    name ~= "." and name ~= ".."
end

-- A relative path of the difference file: "/"-separated plain names, none of them "." or "..".
local function isSafeRelative(path)
  if type(path) ~= "string" or path == "" or path:sub(1, 1) == "/" or path:find("\\", 1, true) then return false end
  for part in (path .. "/"):gmatch("(.-)/") do
    if part == "" or part == "." or part == ".." then return false end
  end
  return true
end

local function join(...)
  return table.concat({ ... }, "/")
end

local function readFile(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local data = f:read("*a")
  f:close()
  return data
end

local function fileSize(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local size = f:seek("end")
  f:close()
  return size
end

-- Writes `text` to `path` through a temporary name, so the path holds the old or the new text, never a
-- part of either.
local function writeAtomically(path, text)
  local tmp = path .. ".tmp"
  local f, err = io.open(tmp, "wb")
  if not f then return false, err end
  local ok, werr = f:write(text)
  local closed, cerr = f:close()
  if not ok or not closed then
    FU.RemoveFile(tmp)
    return false, werr or cerr
  end
  if not FU.RenameFile(tmp, path) then return false, "cannot rename " .. tmp end
  return true
end

local function removeDir(path)
  if FU.IsDirectoryExists(path) then FU.RemoveDirectory(path, true) end
end

local function removeFile(path)
  if FU.IsFileExists(path) then FU.RemoveFile(path) end
end

-- "1.0.10" > "1.0.9": dot-separated parts compared as numbers where both are numbers.
local function compareVersions(a, b)
  local pa, pb = {}, {}
  for part in tostring(a):gmatch("[^%.]+") do pa[#pa + 1] = part end
  for part in tostring(b):gmatch("[^%.]+") do pb[#pb + 1] = part end
  for i = 1, math.max(#pa, #pb) do
    local x, y = pa[i] or "0", pb[i] or "0"
    local nx, ny = tonumber(x), tonumber(y)
    if nx and ny then
      if nx ~= ny then return nx < ny and -1 or 1 end
    elseif x ~= y then
      return x < y and -1 or 1
    end
  end
  return 0
end

local function failedVersions()
  local set = {}
  for v in Settings.GetString(KEY_FAILED, ""):gmatch("%S+") do set[v] = true end
  return set
end

local function addFailedVersion(version)
  local set = failedVersions()
  if set[version] then return end
  local list = trim(Settings.GetString(KEY_FAILED, "") .. " " .. version)
  Settings.SetString(KEY_FAILED, list)
end

-- The relative paths a difference file lists, read as the checksum task reads it.
local function listedPaths(diffText)
  local paths, seen = {}, {}
  for line in diffText:gmatch("[^\n]+") do
    line = line:gsub("\r$", "")
    if line:sub(1, 1) ~= "#" then
      local fields = {}
      for field in (line .. " "):gmatch("(.-) ") do fields[#fields + 1] = field end
      local path = fields[2]
      if path == "" and fields[3] then path = fields[3] end
      if fields[1] and fields[1] ~= "" and path and path ~= "" and not seen[path] then
        seen[path] = true
        paths[#paths + 1] = path
      end
    end
  end
  return paths
end

---------------------------------------------------------------------------------------------------------
-- The pointer and the version folders

local function pointerPath() return join(state.root, "current") end

local function folderPath(folder)
  if folder == nil or folder == "" then return nil end
  return join(state.root, folder)
end

local function readPointer()
  local text = readFile(pointerPath())
  if not text then return nil end
  local ok, pointer = pcall(json.decode, text)
  if not ok or type(pointer) ~= "table" or type(pointer.version) ~= "string" or type(pointer.folder) ~= "string" then
    warn("the pointer file " .. pointerPath() .. " does not read, starting on the packaged version")
    return nil
  end
  return pointer
end

local function writePointer(active, previous)
  local pointer = { version = active.version, folder = active.folder, package = state.packaged }
  if previous then pointer.previous = { version = previous.version, folder = previous.folder } end
  return writeAtomically(pointerPath(), json.encode(pointer))
end

local function packagedEntry() return { version = state.packaged, folder = "" } end

-- A pointer entry that names an update folder that is still there, or nil.
local function usable(entry)
  if type(entry) ~= "table" or type(entry.version) ~= "string" or type(entry.folder) ~= "string" then return nil end
  if entry.folder == "" then return entry end
  if not entry.folder:match("^versions/") or not isPlainName(entry.folder:sub(10)) then return nil end
  if not FU.IsDirectoryExists(folderPath(entry.folder)) then return nil end
  return entry
end

-- Puts the version folder in use first on both search lists (and takes the one before it off).
local function useFolder(entry, before)
  local old = before and folderPath(before.folder)
  if old then
    FU.RemoveLuaSearchPath(old)
    FU.RemoveSearchPath(old)
  end
  local path = folderPath(entry.folder)
  if path then
    FU.AddLuaSearchPath(path, true)
    FU.AddSearchPath(path, true)
  end
  FU.ClearPathCache()
end

local function readPackagedVersion()
  local ok, bytes = pcall(FU.getFileContent, join(FU.GetDataPath(), "client_version"))
  if ok and bytes and trim(bytes) ~= "" then return trim(bytes) end
  local builtin = F.LuaHelper.GetClientVersion()
  if builtin and trim(builtin) ~= "" then return trim(builtin) end
  return "0"
end

---------------------------------------------------------------------------------------------------------
-- Boot

local function discardLeftovers()
  for _, name in ipairs({ "staging", "ready" }) do
    local path = join(state.root, name)
    if FU.IsDirectoryExists(path) then
      info("discarding the " .. name .. " folder an earlier run left unfinished")
      FU.RemoveDirectory(path, true)
    end
  end
  removeFile(pointerPath() .. ".tmp")
end

local function resetTrial()
  Settings.SetString(KEY_TRYING, "")
  Settings.SetInt(KEY_BOOTS, 0)
end

-- Takes back the version in use: the pointer goes to the version before it.
local function rollBack(from, to)
  if not writePointer(to, nil) then
    Log.error("update: cannot rewrite the pointer to take back " .. from.version)
    return from
  end
  addFailedVersion(from.version)
  resetTrial()
  Settings.Save()
  Log.warn("update: version " .. from.version .. " failed to start twice, back to " .. to.version)
  removeDir(folderPath(from.folder))
  return to
end

-- Picks the version folder to run and puts it first on the search paths. Options: `folder`, the update
-- folder below the persistent path ("update"). Returns {version, packaged, folder (nil for the packaged
-- one), rolledBack = {from, to} when this start took a version back}.
function Update.Boot(options)
  options = options or {}
  local name = options.folder or "update"
  if not isSafeRelative(name) then error("Update.Boot: bad folder '" .. tostring(name) .. "'", 2) end
  state.root = join(FU.GetWritePath(), name)
  FU.CreateDirectory(state.root)
  state.packaged = readPackagedVersion()
  discardLeftovers()

  local active, previous = packagedEntry(), nil
  local pointer = readPointer()
  if pointer and pointer.package ~= state.packaged then
    -- A newer package was installed over the updates made for the old one.
    info("the package is now " .. state.packaged .. " (updates were for " .. tostring(pointer.package) ..
      "), starting on it")
    removeFile(pointerPath())
    removeDir(join(state.root, "versions"))
    resetTrial()
    Settings.SetString(KEY_FAILED, "")
    Settings.Save()
    pointer = nil
  end
  if pointer then
    active = usable(pointer)
    previous = usable(pointer.previous) or packagedEntry()
    if not active then
      warn("the version folder of " .. pointer.version .. " is gone, starting on " .. previous.version)
      active, previous = previous, nil
    end
  end

  local rolledBack
  if active.folder ~= "" and active.version ~= Settings.GetString(KEY_GOOD, "") then
    if Settings.GetString(KEY_TRYING, "") ~= active.version then
      Settings.SetString(KEY_TRYING, active.version)
      Settings.SetInt(KEY_BOOTS, 0)
    end
    local boots = Settings.GetInt(KEY_BOOTS, 0)
    if boots >= Update.MAX_FAILED_STARTS then
      local to = previous or packagedEntry()
      local now = rollBack(active, to)
      if now ~= active then
        rolledBack = { from = active.version, to = to.version }
        active, previous = to, nil
      end
    end
    if not rolledBack then
      Settings.SetInt(KEY_BOOTS, boots + 1)
      Settings.Save()
      info("starting " .. active.version .. " on trial (start " .. (boots + 1) .. ")")
    end
  end

  state.active, state.previous = active, previous
  useFolder(active, nil)
  info("running " .. active.version .. (active.folder == "" and " (packaged)" or " from " .. folderPath(active.folder)))
  return {
    version = active.version,
    packaged = state.packaged,
    folder = folderPath(active.folder),
    rolledBack = rolledBack,
  }
end

-- The version in use (after Boot).
function Update.Version()
  return state.active and state.active.version
end

-- The game reached its lobby: the version in use is kept for good.
function Update.MarkGood()
  if not state.active then return end
  local trying = Settings.GetString(KEY_TRYING, "")
  if trying ~= "" and trying == state.active.version then
    Settings.SetString(KEY_GOOD, trying)
    resetTrial()
    Settings.Save()
    info(trying .. " reached the lobby, kept")
  end
end

---------------------------------------------------------------------------------------------------------
-- Check: version.json, download, extract, verify, switch

local function netManager()
  return F.LuaHelper.GetNetManager()
end

-- One update attempt. Each step ends in `fail(text)` or hands over to the next one.
local function runCheck(args)
  local timeout = args.timeout or 10000
  local progress = args.onProgress or function() end
  local done = false
  local function finish(result)
    if done then return end
    done = true
    state.checking = false
    if args.onDone then args.onDone(result) end
  end
  local function fail(text)
    Log.warn("update: failed: " .. text)
    finish({ status = "failed", error = text, version = state.active.version })
  end
  -- A fault in a step (or in the game's onProgress) ends the check as a failure rather than leaving it
  -- waiting for a callback that will not come.
  local function guarded(fn)
    return function(...)
      if done then return end
      local ok, err = pcall(fn, ...)
      if not ok then fail(tostring(err)) end
    end
  end

  local staging = join(state.root, "staging")
  local ready = join(state.root, "ready")
  local offer, archive

  -- A refused update leaves nothing behind: the next Check starts it afresh.
  local function refuse(text)
    removeDir(staging)
    removeDir(ready)
    removeFile(archive)
    fail(text)
  end

  local function switch()
    local diffText = readFile(join(staging, offer.diff))
    local paths = listedPaths(diffText or "")
    local listed = {}
    for _, p in ipairs(paths) do
      if not isSafeRelative(p) then return refuse("the difference file lists a bad path '" .. p .. "'") end
      listed[p] = true
    end
    if not listed.client_version then return refuse("the update does not carry its client_version") end
    local carried = trim(readFile(join(staging, "client_version")) or "")
    if carried ~= offer.version then
      return refuse("the archive is version " .. carried .. ", version.json offers " .. offer.version)
    end
    -- Only the files the verified list names go on: anything else the archive held stays behind.
    removeDir(ready)
    if not FU.CreateDirectory(ready) then return refuse("cannot create " .. ready) end
    for _, p in ipairs(paths) do
      local parent = p:match("^(.*)/[^/]+$")
      if parent then FU.CreateDirectory(join(ready, parent)) end
      if not FU.RenameFile(join(staging, p), join(ready, p)) then return refuse("cannot move " .. p) end
    end
    FU.RenameFile(join(staging, offer.diff), join(ready, offer.diff))
    local entry = { version = offer.version, folder = "versions/" .. offer.version }
    local target = folderPath(entry.folder)
    FU.CreateDirectory(join(state.root, "versions"))
    removeDir(target)
    if not FU.RenameFile(ready, target) then return refuse("cannot move the update to " .. target) end
    -- The switch itself: from here on the next start runs the new version.
    local before = state.active
    if not writePointer(entry, before) then
      removeDir(target)
      return refuse("cannot write the pointer file")
    end
    -- This run goes on with the new version: it is its first start on trial.
    Settings.SetString(KEY_TRYING, entry.version)
    Settings.SetInt(KEY_BOOTS, 1)
    Settings.Save()
    local dropped = state.previous
    state.active, state.previous = entry, before
    useFolder(entry, before)
    removeDir(staging)
    removeFile(archive)
    -- The version two steps back is no longer reachable by a rollback.
    if dropped and dropped.folder ~= "" and dropped.folder ~= before.folder and dropped.folder ~= entry.folder then
      removeDir(folderPath(dropped.folder))
    end
    info("switched to " .. entry.version .. " (was " .. before.version .. ")")
    finish({ status = "updated", version = entry.version, previous = before.version })
  end

  local function verify()
    local diffPath = join(staging, offer.diff)
    info("verifying " .. offer.archive .. " against " .. offer.diff)
    progress("verify", 0, 0)
    if done then return end
    local task
    task = F.HotUpdateUtil.HotUpdateCheckSum(diffPath, staging, guarded(function()
      if task == nil then return end
      if task.Status == 0 then return progress("verify", task.Progress, task.TotalFileNum) end
      -- A damaged archive is not resumed: the next Check downloads it whole.
      if task.Status ~= 1 then return refuse("verify failed: " .. tostring(task.Error)) end
      progress("verify", task.TotalFileNum, task.TotalFileNum)
      info(task.TotalFileNum .. " files verified")
      switch()
    end))
  end

  local function extract()
    removeDir(staging)
    info("extracting " .. offer.archive .. " into " .. staging)
    progress("extract", 0, 1)
    if done then return end
    local task
    task = F.ZipUtil.UnCompress(archive, staging, guarded(function()
      if task == nil then return end
      local total = task.TotalFileNum
      if task.Status == 0 then return progress("extract", math.floor(task.Progress * total), total) end
      if task.Status ~= 1 then return refuse("extract failed: " .. tostring(task.Error)) end
      progress("extract", total, total)
      verify()
    end))
  end

  local function download()
    local dir = join(state.root, "download")
    FU.CreateDirectory(dir)
    archive = join(dir, offer.archive)
    local have = fileSize(archive) or 0
    if offer.size and have > offer.size then
      info("dropping a stale " .. offer.archive .. " of " .. have .. " bytes")
      FU.RemoveFile(archive)
      have = 0
    end
    local url = args.url:gsub("[^/]*$", "") .. offer.archive
    if have > 0 then
      info("resuming the download of " .. offer.archive .. " at byte " .. have)
    else
      info("downloading " .. url)
    end
    local total = offer.size or 0
    progress("download", have, total)
    if done then return end
    local task
    task = netManager():CreateDownLoadFileRequest(url, archive, guarded(function()
      if task == nil then return end
      local size = task.TotalLength > 0 and task.TotalLength or total
      if task.Status == 0 then return progress("download", math.floor(task.Progress * size), size) end
      if task.Status ~= 1 then
        -- The partial file stays: the next Check resumes it.
        return fail("download failed: " .. tostring(task.Error) .. " (HTTP " .. tostring(task.HttpStatusCode) .. ")")
      end
      local got = fileSize(archive) or 0
      if offer.size and got ~= offer.size then
        FU.RemoveFile(archive)
        return fail("the archive has " .. got .. " bytes, version.json says " .. offer.size)
      end
      progress("download", got, got)
      info("downloaded " .. offer.archive .. " (" .. got .. " bytes)")
      extract()
    end), timeout)
    task:Start()
  end

  local function onVersion(resp)
    if resp.StatusCode ~= 200 then
      return fail("version.json: HTTP " .. tostring(resp.StatusCode) .. " " .. tostring(resp.Error))
    end
    local ok, data = pcall(json.decode, resp:GetResponseText() or "")
    if not ok or type(data) ~= "table" then return fail("version.json does not parse") end
    if not isPlainName(data.version) then return fail("version.json names no usable version") end
    if not isPlainName(data.archive) then return fail("version.json names no usable archive") end
    if data.diff ~= nil and not isPlainName(data.diff) then return fail("version.json names no usable diff") end
    if data.size ~= nil and (type(data.size) ~= "number" or data.size <= 0) then
      return fail("version.json gives a bad size")
    end
    offer = { version = data.version, archive = data.archive, diff = data.diff or "diff.txt",
              size = data.size and math.floor(data.size) }
    local current = state.active.version
    if compareVersions(offer.version, current) <= 0 then
      info("version " .. current .. " is current (the server offers " .. offer.version .. ")")
      return finish({ status = "current", version = current })
    end
    if failedVersions()[offer.version] then
      info("version " .. offer.version .. " failed to start before, staying on " .. current)
      return finish({ status = "current", version = current, skipped = offer.version })
    end
    info("version " .. offer.version .. " is offered (running " .. current .. ")")
    download()
  end

  info("checking " .. args.url)
  local req = netManager():CreateHTTPRequest(args.url, "GET", guarded(onVersion), timeout)
  req:Start()
end

-- Asks the server for a newer version and installs it. Arguments: `url` of version.json, `onProgress`
-- (stage, done, total) with stage "download" (bytes), "extract" (archive bytes) or "verify" (files),
-- `onDone(result)`, `timeout` in milliseconds (10000). result.status is "updated" (the new version is in
-- use: the search paths name its folder first, and the game's modules must be loaded again), "current"
-- (nothing newer) or "failed" (result.error says why; the version in use is unchanged).
function Update.Check(args)
  if not state.active then error("Update.Check: call Update.Boot first", 2) end
  if type(args) ~= "table" or type(args.url) ~= "string" then error("Update.Check: needs {url = ...}", 2) end
  if state.checking then
    if args.onDone then
      args.onDone({ status = "failed", error = "a check is already running", version = state.active.version })
    end
    return
  end
  state.checking = true
  local ok, err = pcall(runCheck, args)
  if not ok then
    state.checking = false
    Log.warn("update: failed: " .. tostring(err))
    if args.onDone then args.onDone({ status = "failed", error = tostring(err), version = state.active.version }) end
  end
end

return Update
