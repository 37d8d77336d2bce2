/*
 * Runs a Lua script that connects to an echo server, sends one int from inside its Update callback
 * and records what comes back. The C++ side calls the script's pump function until the echo
 * appears in the recorded text, then checks that an oversized send is refused. Connecting, sending
 * and reading all pass through the bound host objects.
 */
#include "net/net_bindings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/core_bindings.h"
#include "core/thread_handler.h"
#include "net/message_handle.h"
#include "platform/engine/console_log.h"
#include "support/fake_game_server.h"
#include "support/virtual_world.h"

namespace harbor {
namespace {

TEST(NetBindings, ScriptsConnectSendAndReadTheirMessagesOnTheMainThread) {
  testing::VirtualWorld world;
  testing::FakeGameServer server({.echo = true});
  script::Domain domain;
  bindCoreServices(domain);
  bindNet(domain);
  ASSERT_TRUE(domain.run(
      "handle = host.MessageHandle.GetInstance(7)\n"
      "got = {}\n"
      "handle:BeginConnect('127.0.0.1', " + std::to_string(server.port()) + ")\n"
      "function pump()\n"
      "  handle:Update(function(id, code)\n"
      "    local cur = handle:GetCurMsg()\n"
      "    if id == host.MessageHandle.ConnectSucceedEvt then\n"
      "      got[#got + 1] = 'connected ' .. code\n"
      "      local bytes = host.ByteArray.new(8)\n"
      "      host.BytesUtils.IntToBytes(bytes, 0x01020304)\n"
      "      handle:Send(321, bytes, 4)\n"
      "    else\n"
      "      got[#got + 1] = cur.MsgId .. ' ' .. host.BytesUtils.BytesToInt(cur.ByteContent, 0)\n"
      "    end\n"
      "  end)\n"
      "end\n"));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string seen;
  while (std::chrono::steady_clock::now() < end) {
    ASSERT_TRUE(domain.run("pump()"));
    ASSERT_TRUE(domain.run("result = table.concat(got, ';')"));
    lua_getglobal(domain.state(), "result");
    // The pointer belongs to Lua, so the text is copied into seen before the value is popped.
    seen = lua_tostring(domain.state(), -1);
    lua_pop(domain.state(), 1);
    if (seen.find("321") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // 0x01020304 is 16909060; it survives the round trip because both byte helpers use the same
  // order.
  EXPECT_EQ(seen, "connected -222;321 16909060");
  engine::LogCapture log;
  EXPECT_FALSE(domain.run("handle:Send(1, host.ByteArray.new(2), 3)")) << "a size past the array is refused";
  EXPECT_TRUE(domain.run("assert(host.BigEndian.ToBigEndian32(1) == 16777216)"));
  // The handle is found by its id, so C++ can close the connection the script opened.
  MessageHandle::GetInstance(7)->CloseSocket();
  ThreadHandler::StopAll();  // what the executable does at shutdown
}

}  // namespace
}  // namespace harbor
