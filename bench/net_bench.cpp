// The network client on loopback against the fake game server: frames per second and MB/s
// received and sent for payloads of 64 B, 1 KiB and 8 KiB, against the ceiling its threads set
// (one 8192-byte read per 3 ms job pass receiving, one 8192-byte write per 10 ms send pass)
// and against a plain blocking socket moving the same bytes; and the round trip of one request
// and reply on an idle connection against the same plain socket.
//
// Counters: frames_per_s, MB_per_s, vs_plain (1 = as fast as the plain socket), vs_ceiling.

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "net/message_handle.h"
#include "platform/engine/console_log.h"
#include "support/fake_game_server.h"

namespace harbor {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using testing::FakeGameServer;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A plain blocking connection to the loopback server. The caller owns the returned descriptor and
// closes it.
int plainConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // Without TCP_NODELAY a small write could be held back until earlier data is acknowledged, which
  // would make the plain socket look slower than it is.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Counts bytes and throws them away, reusing one buffer. It returns early when the peer closes or
// recv fails, and a single recv may take more than what is left of total.
void plainRead(int fd, size_t total) {
  std::vector<std::uint8_t> buf(8192);
  for (size_t got = 0; got < total;) {
    const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) return;
    got += static_cast<size_t>(n);
  }
}

// Pumps Update on the calling thread until its callback reports the pair 101 and -222, for at most
// ten seconds; the handle is returned either way. The server's side is awaited last, which keeps
// connection setup out of the timed parts.
std::shared_ptr<MessageHandle> connected(FakeGameServer& server) {
  auto handle = std::make_shared<MessageHandle>(1);
  handle->BeginConnect("127.0.0.1", server.port());
  bool up = false;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (!up && Clock::now() < end) {
    handle->Update([&](std::int32_t id, std::int32_t code) { up = id == 101 && code == -222; });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server.waitForConnections(1);
  return handle;
}

// Fewer frames for larger payloads keep the paced receive short: 8192 bytes gives 150 frames, so
// 1,228,800 payload bytes, which is 150 full reads or about 0.45 s at one read per 3 ms.
int framesFor(int payload) { return payload <= 64 ? 4000 : payload <= 1024 ? 1000 : 150; }

void BM_Receive(benchmark::State& state) {
  engine::LogCapture quiet;
  const int payload = static_cast<int>(state.range(0));
  const int frames = framesFor(payload);
  Bytes burst;
  for (int i = 0; i < frames; ++i) {
    Bytes f = FakeGameServer::serverFrame(i, Bytes(static_cast<size_t>(payload), 7));
    burst.insert(burst.end(), f.begin(), f.end());
  }
  // Both are overwritten in each iteration, so the counters after the loop describe the last one.
  double ours = 0, plain = 0;
  for (auto _ : state) {
    {
      FakeGameServer server;
      auto handle = connected(server);
      int got = 0;
      const auto start = Clock::now();
      // The burst may be larger than the socket buffers hold, so a second thread sends it while
      // this one keeps reading. That thread uses server and burst by reference and must be joined
      // before server goes away.
      std::thread sender([&] { server.sendRaw(burst); });
      // Each callback counts as one frame, whatever its id or code. The clock stops once the last
      // frame has been handed out, not when its bytes reach the socket.
      while (got < frames) {
        handle->Update([&](std::int32_t, std::int32_t) { ++got; });
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      ours = seconds(start, Clock::now());
      sender.join();
      handle->CloseSocket();
    }
    {
      FakeGameServer server;
      const int fd = plainConnect(server.port());
      server.waitForConnections(1);
      const auto start = Clock::now();
      std::thread sender([&] { server.sendRaw(burst); });
      plainRead(fd, burst.size());
      plain = seconds(start, Clock::now());
      sender.join();
      ::close(fd);
    }
    state.SetIterationTime(ours);
  }
  const double bytes = double(burst.size());
  state.counters["frames_per_s"] = frames / ours;
  state.counters["MB_per_s"] = bytes / ours / 1e6;
  state.counters["vs_plain"] = plain / ours;
  // The ceiling is 8192 / 0.003, about 2.73 million bytes per second; a value of 1 means that each
  // job pass brought in a full read.
  state.counters["vs_ceiling"] = (bytes / ours) / (8192.0 / 0.003);
}

void BM_Send(benchmark::State& state) {
  engine::LogCapture quiet;
  const int payload = static_cast<int>(state.range(0));
  // Sending is paced more slowly than receiving: 600 payloads of 1024 bytes need at least 75
  // writes of 8192 bytes, about 0.75 s at one write per 10 ms.
  const int frames = payload <= 64 ? 4000 : payload <= 1024 ? 600 : 60;
  const Bytes body(static_cast<size_t>(payload), 3);
  double ours = 0, plain = 0;
  size_t wire = 0;
  for (auto _ : state) {
    {
      FakeGameServer server;
      auto handle = connected(server);
      const auto start = Clock::now();
      for (int i = 0; i < frames; ++i) {
        NetBytes b = GlobalNetBytesCache::Alloc(payload);
        std::copy(body.begin(), body.end(), b->data.begin());
        handle->Send(i, std::move(b), payload);
      }
      // The clock runs until the server has counted the frames, so the time they spend waiting for
      // send passes is included.
      server.waitForFrames(static_cast<size_t>(frames), std::chrono::seconds(60));
      ours = seconds(start, Clock::now());
      handle->CloseSocket();
    }
    {
      FakeGameServer server;
      const int fd = plainConnect(server.port());
      server.waitForConnections(1);
      // The frames are encoded before this clock starts, so the plain figure covers only the
      // writes and the server's receipt. The size filled in by encodePackage bounds each copy, not
      // the buffer's own length.
      Bytes all;
      for (int i = 0; i < frames; ++i) {
        int size = 0;
        NetBytes f = NetPackageHandler::encodePackage(i, body.data(), payload, size);
        all.insert(all.end(), f->data.begin(), f->data.begin() + size);
      }
      wire = all.size();
      const auto start = Clock::now();
      // send may accept only part of the data, so the loop goes on from where it stopped.
      // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE that ends
      // the process.
      for (size_t at = 0; at < all.size();) {
        const ssize_t n = ::send(fd, all.data() + at, all.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      server.waitForFrames(static_cast<size_t>(frames), std::chrono::seconds(60));
      plain = seconds(start, Clock::now());
      ::close(fd);
    }
    state.SetIterationTime(ours);
  }
  state.counters["frames_per_s"] = frames / ours;
  state.counters["MB_per_s"] = double(wire) / ours / 1e6;
  state.counters["vs_plain"] = plain / ours;
  state.counters["vs_ceiling"] = (double(wire) / ours) / (8192.0 / 0.010);
}

// Both connections are opened once and kept for all iterations. The two requests take turns, so
// neither competes with the other while it is timed.
void BM_RoundTrip(benchmark::State& state) {
  engine::LogCapture quiet;
  FakeGameServer server({.echo = true});
  auto handle = connected(server);
  FakeGameServer plainServer({.echo = true});
  const int fd = plainConnect(plainServer.port());
  plainServer.waitForConnections(1);
  double ours = 0, plain = 0;
  int n = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    handle->Send(1, GlobalNetBytesCache::Alloc(16), 16);
    bool back = false;
    while (!back) {
      handle->Update([&](std::int32_t, std::int32_t) { back = true; });
      if (!back) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const double t = seconds(start, Clock::now());
    ours += t;
    state.SetIterationTime(t);

    int size = 0;
    const Bytes body(16, 0);
    NetBytes f = NetPackageHandler::encodePackage(1, body.data(), 16, size);
    const auto p0 = Clock::now();
    ::send(fd, f->data.data(), static_cast<size_t>(size), MSG_NOSIGNAL);
    plainRead(fd, 24);
    plain += seconds(p0, Clock::now());
    ++n;
  }
  handle->CloseSocket();
  ::close(fd);
  state.counters["ms"] = ours / n * 1e3;
  state.counters["plain_ms"] = plain / n * 1e3;
  // Both are sums over the same n round trips, so the ratio needs no division by n.
  state.counters["vs_plain"] = plain / ours;
}

BENCHMARK(BM_Receive)->Arg(64)->Arg(1024)->Arg(8192)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Send)->Arg(64)->Arg(1024)->Arg(8192)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace harbor

BENCHMARK_MAIN();
