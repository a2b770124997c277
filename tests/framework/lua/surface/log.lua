-- The logger's script forms; the C++ side checks what reached the log.
local check = require "test.check"
local Log = CorvaneFramework.Log

check.eq(Log.INIT, true, "INIT once the logger exists")
Log.info("plain info line")
Log.infoFormat("format {0} and {1:F2}", "text", 3.14159)
Log.info({})
Log.warn("warned", "the track")
Log.warnFormat("warn {0} of {1}", 1, 2)
Log.errorFormatWithTrack("err {0}", "trk", 7)
Log.fatalFormat("fatal {0}{1}{2}", 1, true, nil)
Log.debug("debug hidden")
check.raises(function() Log.infoFormat("{1}", "only one") end, "", "a placeholder without its argument")
check.eq(Log.ExtractAllStackTrace("boom", "", 0), "boom", "ExtractAllStackTrace")

local level = Log.Instance.LogLevel
Log.Instance.LogLevel = 0
Log.debug("debug shown")
Log.Instance.LogLevel = 4
Log.error("dropped at level 4")
Log.Instance.LogLevel = level

-- The interceptor is called on the main thread at the next drain of the main-thread queue.
local intercepted = {}
Log.SetErrorLogCallFunc(function(text) table.insert(intercepted, text) end)
Log.error("to the interceptor")
check.eq(#intercepted, 0, "not called inside the error call")
local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == 3 then
    check.eq(#intercepted, 1, "one interceptor call")
    check.eq(intercepted[1], "to the interceptor", "with the record's text")
    Log.SetErrorLogCallFunc(nil)
    check.finish()
  end
end)
