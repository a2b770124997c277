-- Ciphers and digests as scripts see them: Base64 texts in, Base64 texts out.
local check = require "test.check"
local C = CorvaneFramework.CodecUtil

check.eq(C.md5(""), "1B2M2Y8AsgTpgAmY7PhCfg==", "md5 of the empty text")
check.eq(C.md5("abc"), "kAFQmDzST7DWlj99KOF/cg==", "md5 of abc")
check.eq(C.sha1(""), "2jmj7l5rSw0yVb/vlWAYkK/YBwk=", "sha1 of the empty text")
check.eq(C.sha1("abc"), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=", "sha1 of abc")

for _, shift in ipairs({ true, false }) do
  local cipher = C.AESEncrypt("hello, 世界", "a key", shift)
  check.eq(C.AESDecrypt(cipher, "a key", shift), "hello, 世界", "round trip, key shift " .. tostring(shift))
end
check.eq(C.AESDecrypt(C.AESEncrypt("x", "k"), "k"), "x", "key shifting on by default")
check.raises(function() C.AESDecrypt("@@not base64@@", "k") end, "", "bad cipher text")

local key = C.getBaseKey(1234)
check.eq(#key, 16, "derived key length")
check.eq(C.getBaseKey(1234), key, "derivation is stable")

-- Digests of files, by plain path.
local path = Engine.Application.persistentPath .. "/digest.txt"
local f = assert(io.open(path, "wb"))
f:write("abc")
f:close()
check.eq(C.md5file(path), "kAFQmDzST7DWlj99KOF/cg==", "md5file")
check.eq(C.sha1file(path), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=", "sha1file")
check.raises(function() C.md5file(path .. ".missing") end, "md5file() fail", "md5file of a missing file")

-- A wrong argument names the member and what it expected.
check.raises(function() C.md5({}) end, "CorvaneFramework.CodecUtil.md5", "wrong type names the member")
check.raises(function() C.md5({}) end, "expected string", "wrong type says what was expected")
check.raises(function() C.getBaseKey("x") end, "expected number", "getBaseKey takes a number")

check.finish()
