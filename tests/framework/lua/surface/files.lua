-- FileUtils from scripts: search paths, hashed names, reads and the file system, omitted flags as false.
local check = require "test.check"
local FU = CorvaneFramework.FileUtils

check.eq(FU.GetDataPath(), Engine.Application.packagedPath, "the packaged folder")
check.eq(FU.Md5Path("Main.lua"), FU.Md5Path("Main.lua", ".ast"), "Md5Path's default extension")
check.truthy(FU.Md5Path("Main.lua"):match("^%x+%.ast$"), "Md5Path is hex + .ast")
check.eq(FU.GetLuaFilePath("Main.lua"), FU.GetDataPath() .. "/" .. FU.Md5Path("Main.lua"),
  "the entry script is found on the Lua search path")
check.eq(FU.GetLuaFilePath("no/such.lua"), nil, "a missing script")
check.eq(type(FU.ReadLuaFileBytes("Main.lua")), "string", "bytes cross as a string")

local root = FU.GetWritePath() .. "/files-test"
check.eq(FU.CreateDirectory(root .. "/sub"), true, "CreateDirectory")
check.eq(FU.IsDirectoryExists(root .. "/sub"), true, "IsDirectoryExists")
local f = assert(io.open(root .. "/sub/one.txt", "wb"))
f:write("first\nsecond\nthird\n")
f:close()
check.eq(FU.IsFileExists(root .. "/sub/one.txt"), true, "IsFileExists")
local files = FU.GetDirFiles(root .. "/sub")
check.eq(type(files), "table", "GetDirFiles gives a list")
check.eq(#files, 1, "one file listed")
check.eq(FU.getFileContent(root .. "/sub/one.txt"), "first\nsecond\nthird\n", "getFileContent")

-- Reads by logical name through the resource search paths.
FU.AddSearchPath(root .. "/sub", true)
check.eq(FU.ReadAllText("one.txt", true), "first\nsecond\nthird\n", "ReadAllText without hashing")
check.eq(FU.ReadAllText("none.txt"), nil, "ReadAllText of a missing file")
local head = FU.HeadRead("one.txt", 2, true)
check.eq(head and #head, 2, "HeadRead line count")
check.eq(head and head[1], "first", "HeadRead first line")
local tail = FU.TailRead("one.txt", 1, true)
check.eq(tail and tail[1], "third", "TailRead last line")
FU.RemoveSearchPath(root .. "/sub")

-- The pointer-file pattern: a new text under a temporary name, renamed over the old one.
local tmp = assert(io.open(root .. "/sub/one.tmp", "wb"))
tmp:write("first\nsecond\nthird\n")
tmp:close()
check.eq(FU.RenameFile(root .. "/sub/one.tmp", root .. "/sub/one.txt"), true, "RenameFile over a file")
check.eq(FU.IsFileExists(root .. "/sub/one.tmp"), false, "the temporary name is gone")
check.eq(FU.RenameFile(root .. "/sub/none", root .. "/sub/one.txt"), false, "RenameFile of a missing file")
check.eq(FU.getFileContent(root .. "/sub/one.txt"), "first\nsecond\nthird\n", "the old file stays")

check.eq(FU.RemoveFile(root .. "/sub/one.txt"), true, "RemoveFile")
check.eq(FU.RemoveDirectory(root, true), true, "RemoveDirectory recursive")
check.eq(FU.IsDirectoryExists(root), false, "the directory is gone")

FU.AddFileNameAlias("a.txt", "b.txt")
check.eq(FU.GetFileNameAlias("a.txt"), "b.txt", "aliases")
FU.ClearFileNameAliasCache()
check.eq(FU.GetFileNameAlias("a.txt"), "a.txt", "aliases cleared")
check.raises(function() FU.IsFileExists() end, "CorvaneFramework.FileUtils.IsFileExists", "a missing argument")

check.finish()
