-- The version label the game shows once the hot update is in use.
return "1.0.1"
