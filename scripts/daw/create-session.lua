-- Creates a session with one 8-in/2-out audio track carrying the plug-in under test.
-- Environment: ZD_SESSION_DIR, ZD_SESSION_NAME, ZD_RATE, ZD_BLOCK, ZD_PLUGIN_TYPE (VST3|LV2|Lua), ZD_PLUGIN_ID
-- (a Lua DSP plug-in goes by its name).
local function env(name) return (assert(os.getenv(name), name .. " is not set")) end

local rate = tonumber(env("ZD_RATE"))
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no dummy backend")
backend:set_sample_rate(rate)
backend:set_buffer_size(tonumber(env("ZD_BLOCK")))

assert(create_session(env("ZD_SESSION_DIR"), env("ZD_SESSION_NAME"), rate), "session not created")

-- Every reference to the session's objects lives in this function's locals (see the end).
local function add_track()
    local tracks = Session:new_audio_track(8, 2, nil, 1, "Surround", ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true)
    local track = tracks:front()

    local kinds = { VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2, Lua = ARDOUR.PluginType.Lua }
    local kind = assert(kinds[env("ZD_PLUGIN_TYPE")], "unknown plug-in type " .. env("ZD_PLUGIN_TYPE"))
    local plugin = ARDOUR.LuaAPI.new_plugin(Session, env("ZD_PLUGIN_ID"), kind, "")
    assert(not plugin:isnil(), "plug-in " .. env("ZD_PLUGIN_ID") .. " not found")
    assert(track:add_processor_by_index(plugin, 0, nil, true), "plug-in not inserted")

    -- The downmix leaves on two ports, fed to the master bus in order. A control plug-in of the
    -- DAW's own keeps its eight outputs (the track keeps a port for each); only the first two are wired.
    local out = track:output()
    while kind ~= ARDOUR.PluginType.Lua and out:n_ports():n_audio() > 2 do
        assert(out:remove_port(out:audio(out:n_ports():n_audio() - 1), nil) == 0, "output port not removed")
    end
    out:disconnect_all(nil)
    local master = Session:master_out():input()
    master:disconnect_all(nil)
    for i = 0, 1 do
        assert(out:connect(out:audio(i), master:audio(i):name(), nil) == 0, "output not connected")
    end

    print(string.format("ZD track %s: %d in, %d out", track:name(), track:n_inputs():n_audio(), track:n_outputs():n_audio()))
end

add_track()
Session:save_state("")
-- A session object that Lua still holds when the session closes is destroyed after it, by the
-- garbage collector, and reads (or frees) the closed session's memory: collect them first.
collectgarbage()
close_session()
