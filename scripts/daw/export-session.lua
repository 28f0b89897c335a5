-- Opens a session made by create-session.lua and runs one step on it.
-- Environment: ZD_SESSION_DIR, ZD_SESSION_NAME, ZD_RATE, ZD_BLOCK, ZD_STEP and
--   ZD_STEP=export:  ZD_EXPORT_DIR, ZD_EXPORT_NAME (float WAV of the session range)
--   ZD_STEP=set:     ZD_PARAM, ZD_VALUE (set one plug-in parameter and save the session)
--   ZD_STEP=get:     ZD_PARAM (print the stored value)
local function env(name) return (assert(os.getenv(name), name .. " is not set")) end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no dummy backend")
backend:set_sample_rate(tonumber(env("ZD_RATE")))
backend:set_buffer_size(tonumber(env("ZD_BLOCK")))

assert(load_session(env("ZD_SESSION_DIR"), env("ZD_SESSION_NAME")), "session not loaded")

-- Every reference to the session's objects lives in this function's locals (see the end).
local function run_step()
    local track = Session:route_by_name("Surround")
    assert(not track:isnil(), "no track")
    local insert = track:nth_plugin(0):to_insert()
    assert(not insert:isnil(), "no plug-in on the track")
    local plugin = insert:plugin(0)
    print(string.format("ZD plugin '%s' latency %d", plugin:name(), insert:signal_latency()))

    local step = env("ZD_STEP")
    if step == "export" then
        local export = Session:simple_export()
        assert(export:set_preset("c3b1e1f4-5a2d-4a52-9d7e-2a8f3c6b9d10"), "export preset missing")
        export:set_folder(env("ZD_EXPORT_DIR"))
        export:set_name(env("ZD_EXPORT_NAME"))
        assert(export:run_export(), "export failed")
        print("ZD exported")
    elseif step == "set" then
        local index, value = tonumber(env("ZD_PARAM")), tonumber(env("ZD_VALUE"))
        assert(ARDOUR.LuaAPI.set_processor_param(insert, index, value), "parameter not set")
        Session:save_state("")
        print(string.format("ZD set %d %.6f", index, ARDOUR.LuaAPI.get_processor_param(insert, index)))
    elseif step == "get" then
        local index = tonumber(env("ZD_PARAM"))
        print(string.format("ZD get %d %.6f", index, ARDOUR.LuaAPI.get_processor_param(insert, index)))
    else
        error("unknown step " .. step)
    end
end

run_step()
-- A session object that Lua still holds when the session closes (the export, the track) is
-- destroyed after it, by the garbage collector, and reads or frees the closed session's memory:
-- collect them first.
collectgarbage()
close_session()
