-- HTTP requests, downloads, uploads and zip extraction as a game script uses them, against the loopback
-- servers the test started (their addresses are in CONFIG, prepended by the test). Scenarios run one after
-- another; each ends by calling `done`. Failures are collected by test.check and the run quits with 0 only
-- when every check passed.
local check = require "test.check"
local F = CorvaneFramework

local mgr = Engine.SceneObject.Find("GameManager"):GetComponent(F.NetworkManager)
local watchers = {}

local function readFile(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local data = f:read("*a")
  f:close()
  return data
end

-- A task callback that checks the pump's contract: one call in every frame, and only the last one sees a
-- Status other than 0. `onEnd` gets the task at that last call.
local function watch(label, getTask, onEnd)
  local w = { label = label, frames = {}, statuses = {}, after = 0, ended = false }
  table.insert(watchers, w)
  return function()
    if w.ended then
      w.after = w.after + 1
      return
    end
    local task = getTask()
    table.insert(w.frames, Engine.Time.frame)
    table.insert(w.statuses, task.Status)
    if task.Status ~= 0 then
      w.ended = true
      for i = 2, #w.frames do
        check.eq(w.frames[i] - w.frames[i - 1], 1, label .. ": calls come in consecutive frames")
      end
      for i = 1, #w.statuses - 1 do
        check.eq(w.statuses[i], 0, label .. ": only the last call sees the end")
      end
      onEnd(task)
    end
  end
end

local function request(url, method, configure, onResponse)
  local req = mgr:CreateHTTPRequest(url, method, function(resp)
    onResponse(resp.StatusCode, resp.Error, resp:GetResponseText())
  end, 5000)
  if configure then configure(req) end
  req:Start()
end

local scenarios = {}
local function scenario(fn) table.insert(scenarios, fn) end

scenario(function(done)
  request(CONFIG.files .. "/res.bin", "head", nil, function(code, err, text)
    check.eq(code, 200, "head: status")
    check.eq(err, "1234", "head: the length in Error")
    check.eq(text, nil, "head: no text")
    done()
  end)
end)

scenario(function(done)
  request(CONFIG.files .. "/missing.txt", "GET", nil, function(code, err, text)
    check.eq(code, 404, "404: status")
    check.eq(err, "ProtocolError", "404: error name")
    check.eq(text, nil, "404: no text")
    done()
  end)
end)

scenario(function(done)
  request(CONFIG.closed .. "/x", "GET", nil, function(code, err)
    check.eq(code, -1, "closed port: status")
    check.eq(err, "ConnectFailure", "closed port: error name")
    done()
  end)
end)

scenario(function(done)
  request(CONFIG.echo .. "/form", "POST", function(req)
    req:AddPostData("user", "a b")
    req:SetPostData("x=1")
    req.ContentType = "application/x-www-form-urlencoded"
  end, function(code, err, text)
    check.eq(code, 200, "post: status")
    check.eq(text, "user=%61%20%62&x=1", "post: the body as sent")
    done()
  end)
end)

scenario(function(done)
  for _, url in ipairs({ "", "127.0.0.1/x", "ftp://h/x", "file:///etc/passwd" }) do
    local req = mgr:CreateHTTPRequest(url, "GET", function() check.truthy(false, "no callback for " .. url) end, 1000)
    check.raises(function() req:Start() end, "Start failed for '" .. url .. "': ", "bad URL " .. url)
  end
  done()
end)

scenario(function(done)
  local ip = F.NetworkManager.startHttpDNS("http://game.example:8080/x", CONFIG.files .. "/dns?host=")
  check.eq(ip, "127.0.0.1", "name service answer")
  check.eq(F.NetworkManager.startHttpDNS("http://game.example:8080/y", ""), "", "no service, no answer")
  done()
end)

scenario(function(done)
  -- A service that knows no address: the request goes out as it is, through ordinary name resolution.
  local req = mgr:CreateHTTPRequest(CONFIG.files .. "/hello.txt", "GET", function(resp)
    check.eq(resp.StatusCode, 200, "no address from the service: status")
    check.eq(resp:GetResponseText(), "hello", "no address from the service: body")
    done()
  end, true, CONFIG.nodns .. "/d?host=", 5000)
  req:Start()
end)

scenario(function(done)
  local task
  task = mgr:DownLoadFile(CONFIG.resume .. "/res", CONFIG.dir .. "/resume.bin", watch("resume", function() return task end,
    function(t)
      check.eq(t.Status, 1, "resume: status")
      check.eq(t.Progress, 1, "resume: progress")
      check.eq(t.HttpStatusCode, 200, "resume: http status")
      check.eq(t.TotalLengthString, "1000", "resume: total")
      check.eq(readFile(CONFIG.dir .. "/resume.bin"), CONFIG.resource, "resume: the whole file")
      done()
    end), 5000)
end)

scenario(function(done)
  local probe = F.HTTPDownLoad(CONFIG.resume .. "/res", CONFIG.dir .. "/probe.bin", 2000, nil)
  check.eq(probe:GetDownLoadFileSize(), 1000, "size query")
  check.eq(probe.Status, 0, "a task not started is at 0")
  probe.TotalLength = 5
  check.eq(probe.TotalLengthString, "5", "TotalLength is settable")
  check.raises(function() F.HTTPDownLoad(CONFIG.closed .. "/res", "x", 2000, nil):GetDownLoadFileSize() end,
    "GetDownLoadFileSize failed for", "a size query that cannot connect")
  done()
end)

scenario(function(done)
  local task = mgr:CreateDownLoadFileRequest(CONFIG.whole .. "/res", CONFIG.dir .. "/whole.bin", nil, 5000)
  task:Start()
  -- No callback: the script polls the task itself, as some screens do.
  local function poll()
    if task.Status == 0 then return end
    check.eq(task.Status, 1, "200 to a range: status")
    check.eq(readFile(CONFIG.dir .. "/whole.bin"), CONFIG.resource, "200 to a range: exactly the right bytes")
    FrameEvents.Update:Remove(poll)
    done()
  end
  FrameEvents.Update:Add(poll)
end)

scenario(function(done)
  local task
  task = mgr:CreateUploadFileRequest(CONFIG.echo .. "/up", "a.bin", CONFIG.dir .. "/upload.bin",
    watch("upload", function() return task end, function(t)
      check.eq(t.Status, 1, "upload: status")
      check.eq(t.HttpStatusCode, 200, "upload: http status")
      check.eq(t.Progress, 1, "upload: progress")
      local body = t.ResponseText
      local boundary = body:match("^%-%-(.-)\r\n")
      check.truthy(boundary and boundary:match("^%-%-%-%-[0-9a-f]+$"), "upload: boundary " .. tostring(boundary))
      local b = boundary or ""
      check.eq(body, "--" .. b .. "\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n--" .. b ..
        "\r\nContent-Disposition: form-data; name=\"fileName\"; filename=\"a.bin\"\r\n" ..
        "Content-Type: application/octet-stream\r\n\r\nfile bytes\r\n--" .. b .. "--\r\n", "upload: the body")
      done()
    end), 5000)
  task:AddPostData("k", "v")
  check.raises(function() task:AddPostData("k", "again") end, "already present", "upload: a repeated key")
  task:Start()
end)

scenario(function(done)
  local task
  task = F.ZipUtil.UnCompress(CONFIG.dir .. "/good.zip", CONFIG.dir .. "/out", watch("zip", function() return task end,
    function(t)
      check.eq(t.Status, 1, "zip: status")
      check.eq(t.Progress, 1, "zip: progress")
      check.eq(readFile(CONFIG.dir .. "/out/d/a.txt"), "hello", "zip: the file")
      done()
    end))
end)

scenario(function(done)
  local task
  task = F.ZipUtil.UnCompress(CONFIG.dir .. "/evil.zip", CONFIG.dir .. "/out2", watch("evil zip", function() return task end,
    function(t)
      check.eq(t.Status, -1, "evil zip: status")
      check.eq(t.Error, "UnCompress failed for '../evil.txt': entry lies outside the output directory", "evil zip: error")
      check.eq(readFile(CONFIG.dir .. "/evil.txt"), nil, "evil zip: nothing outside")
      done()
    end))
end)

scenario(function(done)
  request(CONFIG.tls .. "/hello.txt", "GET", nil, function(code, err, text)
    check.eq(code, 200, "https through the trust override: status")
    check.eq(text, "hello", "https: body")
    -- The body goes below the data folder's StreamingAssets, and nowhere else.
    local resp = F.HTTPResponse()
    check.eq(resp:GetResponseText(), nil, "a new response has no text")
    done()
  end)
end)

scenario(function(done)
  local req = mgr:CreateHTTPRequest(CONFIG.files .. "/hello.txt", "GET", function(resp)
    resp:SaveResponseToFile("saved/hello.txt")
    check.eq(readFile(Engine.Application.dataPath .. "/StreamingAssets/saved/hello.txt"), "hello", "saved body")
    check.raises(function() resp:SaveResponseToFile("../escape.txt") end, "SaveResponseToFile failed for '../escape.txt'",
      "a name that climbs out")
    check.raises(function() resp:SaveResponseToFile("/tmp/escape.txt") end, "absolute file name", "an absolute name")
    resp.StatusCode = 7
    check.eq(resp.StatusCode, 7, "StatusCode is settable")
    done()
  end, 5000)
  req:Start()
end)

scenario(function(done)
  local task = F.HTTPDownLoad(CONFIG.stall .. "/res", CONFIG.dir .. "/stalled.bin", 0, nil)
  check.raises(function() task.Status = 1 end, "Status", "Status is read-only")
  task:Start()
  local closed = false
  local function poll()
    -- Closed once the stalled server's first bytes are in the file, in the middle of the body.
    if not closed and #(readFile(CONFIG.dir .. "/stalled.bin") or "") >= 400 then
      closed = true
      task:Close()
    end
    if task.Status == 0 then return end
    check.eq(task.Status, -1, "closed download: status")
    check.eq(task.HttpStatusCode, -1, "closed download: http status")
    check.eq(task.Error, "file not download compelete", "closed download: error")
    FrameEvents.Update:Remove(poll)
    done()
  end
  FrameEvents.Update:Add(poll)
end)

scenario(function(done)
  F.ZipUtil.Compress(CONFIG.dir .. "/pack", CONFIG.dir .. "/packed.zip", { ".meta" })
  local task
  task = F.ZipUtil.UnCompress(CONFIG.dir .. "/packed.zip", CONFIG.dir .. "/unpacked", function()
    if task.Status == 0 then return end
    check.eq(task.Status, 1, "compressed then extracted: status")
    check.eq(readFile(CONFIG.dir .. "/unpacked/a.txt"), "aaa", "compressed then extracted: file")
    check.eq(readFile(CONFIG.dir .. "/unpacked/b.meta"), nil, "an excluded extension stays out")
    check.truthy(task.TotalFileNum > 0, "TotalFileNum is the archive's length")
    done()
  end)
end)

-- Runs the scenarios in order, then lets a few frames pass to catch calls after a task's last one.
local index, waiting, tail = 0, false, 0
local function nextScenario()
  waiting = false
end
FrameEvents.Update:Add(function()
  if waiting then return end
  if index < #scenarios then
    index = index + 1
    waiting = true
    scenarios[index](nextScenario)
    return
  end
  tail = tail + 1
  if tail < 5 then return end
  for _, w in ipairs(watchers) do
    check.eq(w.ended, true, w.label .. ": ended")
    check.eq(w.after, 0, w.label .. ": no call after the last")
  end
  for _, failure in ipairs(TestResults.failures) do F.Log.error("check failed: " .. failure) end
  F.Log.info("web checks passed: " .. TestResults.passed .. ", failed: " .. #TestResults.failures)
  Engine.Application.Quit(#TestResults.failures == 0 and 0 or 1)
end)
