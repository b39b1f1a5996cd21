-- wrk: syncs as the game sends them, one account per thread and one connection per thread, so each
-- answer belongs to the request before it. Every thread keeps the device's side (unsynced change,
-- transaction id, the server's confirmations); done() prints it so the run can be checked.
local accounts = {}
for line in io.lines(os.getenv("QUORVIN_ACCOUNTS")) do
  local id, secret, txn = line:match("(%d+) (%x+) (%d+)")
  accounts[#accounts + 1] = { id = id, secret = secret, txn = txn }
end

local threads = {}
local next_account = 1

function setup(thread)
  local account = accounts[next_account]
  next_account = next_account + 1
  thread:set("userid", account.id)
  thread:set("secret", account.secret)
  thread:set("txn", account.txn)
  threads[#threads + 1] = thread
end

function init(args)
  unsynced = 0
  confirmed = 0
  sent = 0
  step = 0
  failures = 0
end

local function encode(n)
  if n < 0 then return "%2D" .. tostring(-n) end
  return tostring(n)
end

function request()
  step = step + 1
  -- Wins and losses alternate; the wallet drifts slowly.
  if step % 2 == 0 then unsynced = unsynced + 7 else unsynced = unsynced - 3 end
  sent = unsynced
  local body = "userid=" .. userid .. "&secret=" .. secret .. "&txn_id=" .. txn
  if sent ~= 0 then body = body .. "&coins=" .. encode(sent) end
  return wrk.format("POST", "/users/sync", { ["Content-Type"] = "application/x-www-form-urlencoded" }, body)
end

function response(status, headers, body)
  if status ~= 200 then
    failures = failures + 1
    return
  end
  unsynced = unsynced - sent
  confirmed = confirmed + tonumber(body:match('"server_coins":(%-?%d+)'))
  txn = body:match('"txn_id":(%d+)')
end

function done(summary, latency, requests)
  for _, thread in ipairs(threads) do
    io.write(string.format("device %s %s %s %d %d %d\n", thread:get("userid"), thread:get("secret"),
      thread:get("txn"), thread:get("unsynced"), thread:get("confirmed"), thread:get("failures")))
  end
end
