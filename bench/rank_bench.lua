-- wrk script for bench/rank_bench: the board's two requests, sent as the game sends
-- them (POST, empty body). RANK_MODE=list repeats the listing; RANK_MODE=record sends
-- recordings of players that never repeat, so that each one is a real insert.
local mode = os.getenv("RANK_MODE") or "list"
local prefix = os.getenv("RANK_PREFIX") or "B"
local threads = 0

function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end

local counter = 0

request = function()
  if mode == "list" then
    return wrk.format("POST", "/multi/rank.aspx?comando=lista_golvix&tt=295220137")
  end
  counter = counter + 1
  local path = "/multi/rank.aspx?comando=grav_golvix&nome=" .. prefix .. id .. "-" .. counter ..
      "&pontos=" .. (counter % 2400 + 1) .. "&email=bench%40escola.br&numero=12345&tt=295220137"
  return wrk.format("POST", path)
end

-- errors.status counts replies that were not 2xx or 3xx: a refused run cannot pass
-- for a fast one.
done = function(summary, latency, requests)
  io.write(string.format("RESULT requests=%d seconds=%.3f p50_us=%d p99_us=%d errors=%d non200=%d\n",
    summary.requests, summary.duration / 1e6, latency:percentile(50), latency:percentile(99),
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout,
    summary.errors.status))
end
