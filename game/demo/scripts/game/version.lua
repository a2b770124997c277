-- The version label the game shows; the update overlay (game/demo/update) ships the next one.
return "1.0.0"
