// Connections and HTTP requests over real sockets on 127.0.0.1, against peers the tests run on
// threads of their own: a framed peer that answers in pieces, and a small HTTP/1.0 server.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/handle.h"
#include "core/memory.h"
#include "frame_bytes.h"
#include "log_fixture.h"
#include "loopback_peers.h"
#include "network/http_steps.h"
#include "network/network.h"
#include "network/network_state.h"
#include "tracked_memory_mark.h"
#include "wait_for.h"

namespace {

// Starts the network for each test and checks afterwards that all tracked memory came back. The
// library works on the test's own thread and moves only while that thread pumps; the peers run
// beside it.
class NetWorkTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    // The mark is taken before StartNetWork, so memory that the start-up takes must be given back
    // as well.
    mark_ = TrackedMemoryMark{};
    ClearHttpRequests();
    // Both settings are library-wide and outlive a connection, so they are put back to 0 before
    // and after each test.
    SetNetWorkPlainStreamBody(0);
    SetNetWorkAutoCloseBody(0);
    ASSERT_EQ(StartNetWork(), 0);
  }
  void TearDown() override {
    // Requests go first, while the network they use is still up. The memory check comes last, once
    // everything that could hold a block has been ended.
    DeleteAllHttpRequests();
    EndNetWork();
    SetNetWorkPlainStreamBody(0);
    SetNetWorkAutoCloseBody(0);
    mark_.ExpectReturned();
    LogFileTest::TearDown();
  }

  // Pumps the network window until the condition holds (10 s at the most).
  template <typename Condition>
  static bool PumpUntil(Condition condition) {
    // The condition runs on the test's thread after each pump, so it may call the library itself.
    // It is checked before the next pump, which matters to tests that look at a record the next
    // pump will free.
    return WaitFor([&] {
      PumpNetWorkMessages(1);
      if (CountHttpRequests() > 0) ProcessHttpRequests();
      return condition();
    });
  }

  // ConnectNetWorkBody returns a handle before the connection stands. The accept state turns to 1
  // once the pump has seen it come up, so sending is left until after that.
  int Connect(int port) {
    const int handle = ConnectNetWorkBody(kLoopback, port);
    EXPECT_NE(handle, -1);
    EXPECT_TRUE(PumpUntil([&] { return GetNetWorkAcceptStateBody(handle) == 1; }));
    return handle;
  }

  // Takes exactly size bytes, which must already be stored, because a framed read of more than
  // that fails. The '#' fill makes bytes that were not written visible in the comparison.
  std::string Receive(int handle, int size, int peek = 0) {
    std::string out(static_cast<std::size_t>(size), '#');
    const int result = peek ? NetWorkRecvToPeekBody(handle, out.data(), size)
                            : NetWorkRecvBody(handle, out.data(), size);
    EXPECT_EQ(result, 0);
    return out;
  }

  TrackedMemoryMark mark_;
};

TEST_F(NetWorkTest, FramedMessagesSentInPiecesArriveWholeAndPeekingRemovesNothing) {
  // The peer echoes each message back as it came, cut into pieces that split the prefix too.
  Peer peer(1, [](SOCKET s, int) {
    // The peer answers only two messages. If the empty send went out as a message, it would use up
    // the second round and "second" would never come back.
    for (int i = 0; i < 2; ++i) {
      std::string payload;
      if (!RecvFrame(s, &payload)) return;
      const std::string echo = Frame(payload);
      for (std::size_t at = 0; at < echo.size(); at += 3) {
        SendAll(s, echo.substr(at, 3));
        Sleep(5);
      }
    }
    RecvUntilClosed(s);
  });
  const int handle = Connect(peer.port());
  ASSERT_EQ(NetWorkSendBody(handle, "hello, peer", 11), 0);
  ASSERT_EQ(NetWorkSendBody(handle, "", 0), 0);  // nothing queued: no message goes
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLengthBody(handle) == 11; }));
  EXPECT_EQ(Receive(handle, 11, 1), "hello, peer");
  EXPECT_EQ(GetNetWorkDataLengthBody(handle), 11);
  // Asking for more than is stored fails and leaves the bytes.
  char more[12];
  EXPECT_EQ(NetWorkRecvBody(handle, more, 12), -1);
  EXPECT_EQ(NetWorkRecvBody(handle, more, -1), -1);
  // Reading six of the eleven bytes leaves " peer". The next message is appended to it, giving 5 +
  // 6 = 11 bytes: message borders are not kept on the reading side.
  EXPECT_EQ(Receive(handle, 6), "hello,");
  EXPECT_EQ(GetNetWorkDataLengthBody(handle), 5);

  ASSERT_EQ(NetWorkSendBody(handle, "second", 6), 0);
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLengthBody(handle) == 11; }));
  EXPECT_EQ(Receive(handle, 11), " peersecond");
  EXPECT_EQ(CloseConnectionBody(handle), 0);
  // The first close ended the handle, so closing it a second time is refused.
  EXPECT_EQ(CloseConnectionBody(handle), -1);
}

TEST_F(NetWorkTest, RingsGrowAndWrapUnderLargeMessages) {
  // The peer sends the next message once the library has answered the one before, so the
  // ring's state between them is known.
  const std::size_t sizes[] = {300000, 200000, 400000};
  std::atomic<bool> gotBig{false};
  Peer peer(1, [&](SOCKET s, int) {
    std::string big;
    if (!RecvFrame(s, &big) || big != Pattern(1 << 20, 9)) return;
    gotBig = true;
    for (int i = 0; i < 3; ++i) {
      std::string ack;
      if (!SendAll(s, Frame(Pattern(sizes[i], i))) || !RecvFrame(s, &ack)) return;
    }
    RecvUntilClosed(s);
  });
  const int handle = Connect(peer.port());
  // A megabyte queued at once fills the socket's buffer; the rest goes out on FD_WRITE.
  const std::string big = Pattern(1 << 20, 9);
  // The call takes the whole megabyte although the socket does not, and what is left over waits in
  // the send ring. The ring must be empty once the peer has everything.
  ASSERT_EQ(NetWorkSendBody(handle, big.data(), static_cast<int>(big.size())), 0);
  ASSERT_TRUE(PumpUntil([&] { return gotBig.load(); }));
  EXPECT_EQ(GetNetWorkSocket(handle)->send.ring.count, 0);

  // The ring lives inside the connection's record, so this reference stays good while the ring
  // grows; only its storage is replaced.
  const RingBuffer& ring = GetNetWorkSocket(handle)->receive.ring;
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLengthBody(handle) == 300000; }));
  EXPECT_GE(ring.capacity, 300000);
  const int capacity = ring.capacity;
  std::string got = Receive(handle, 250000);
  ASSERT_EQ(NetWorkSendBody(handle, "next", 4), 0);
  // 50000 bytes stay at the end of the storage; the next 200000 fill its tail and go on at its
  // start, without growing.
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLengthBody(handle) == 250000; }));
  EXPECT_EQ(ring.capacity, capacity);
  // An end before the start is how wrapped contents show. Without this check the growth step below
  // might run on a ring that is not wrapped and prove nothing.
  EXPECT_LT(ring.end, ring.start);
  // The next message does not fit: the ring grows with its wrapped bytes in order.
  ASSERT_EQ(NetWorkSendBody(handle, "next", 4), 0);
  // 250000 stored bytes and 400000 new ones make 650000. Copying the old storage straight across
  // would leave the wrapped part out of order, which the pattern comparison would catch.
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLengthBody(handle) == 650000; }));
  EXPECT_GT(ring.capacity, capacity);
  got += Receive(handle, 650000);
  ASSERT_EQ(NetWorkSendBody(handle, "done", 4), 0);
  // The strings are compared outside the macro, so a failure does not print 900000 bytes.
  EXPECT_TRUE(got == Pattern(sizes[0], 0) + Pattern(sizes[1], 1) + Pattern(sizes[2], 2));
  CloseConnectionBody(handle);
}

TEST_F(NetWorkTest, APeerThatClosesIsSeenAndWhatItSentStaysReadable) {
  Peer peer(1, [](SOCKET s, int) { SendAll(s, Frame("last words")); });
  SetNetWorkAutoCloseBody(1);
  const int handle = Connect(peer.port());
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkAcceptStateBody(handle) == 2; }));
  EXPECT_EQ(GetNetWorkSocket(handle)->closedSeen, 1);
  EXPECT_EQ(Receive(handle, 10), "last words");
  // Once the close was reported, the next pump with the close flag frees the connection.
  PumpNetWorkMessages(1);
  EXPECT_EQ(GetNetWorkSocket(handle), nullptr);
  EXPECT_EQ(GetNetWorkAcceptStateBody(handle), -1);
}

TEST_F(NetWorkTest, InvalidHandlesAreRefusedWithTheirCallsLines) {
  Peer peer(1, [](SOCKET s, int) { RecvUntilClosed(s); });
  const int handle = Connect(peer.port());
  // Flipping the lowest bit of the check number keeps slot and type the same, so only the check
  // number can give this handle away.
  const int stale = handle ^ (1 << 16);  // another check number
  const int handles[] = {stale, -1, 0x48000000 | 300, 0x08000000};
  char buffer[4];
  for (const int bad : handles) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(NetWorkRecvBody(bad, buffer, 4), -1);
    EXPECT_EQ(NetWorkRecvToPeekBody(bad, buffer, 4), -1);
    EXPECT_EQ(NetWorkSendBody(bad, "x", 1), -1);
    EXPECT_EQ(RecvSocket(bad), -1);
    EXPECT_EQ(SendSocket(bad), -1);
    EXPECT_EQ(GetNetWorkDataLengthBody(bad), -1);
    EXPECT_EQ(GetNetWorkAcceptStateBody(bad), -1);
    EXPECT_EQ(CloseConnectionBody(bad), -1);
  }
  std::vector<std::string> expected;
  // Eight calls fail for each bad handle but only these five write a line. GetNetWorkDataLength,
  // GetNetWorkAcceptState and CloseConnection fail silently, so 4 handles give 20 lines.
  for (int i = 0; i < 4; ++i) {
    for (const char* call :
         {"NetWorkRecv", "NetWorkRecvToPeek", "NetWorkSend", "RecvSocket", "SendSocket"})
      expected.push_back(std::string("T:有効なネットワークハンドルではありません in ") + call);
  }
  EXPECT_EQ(ReadLogLines(), expected);
  CloseConnectionBody(handle);
}

TEST_F(NetWorkTest, ALengthPastTheLimitBreaksTheConnection) {
  Peer peer(1, [](SOCKET s, int) {
    SendAll(s, Frame("fine"));
    // The limit is 16777216 bytes and this prefix announces one more. The connection has to break
    // on the prefix alone, since the announced bytes never come.
    SendAll(s, LengthPrefix(kNetWorkMaxQueuedBytes + 1u) + "and some bytes");
    RecvUntilClosed(s);
  });
  const int handle = Connect(peer.port());
  // Taken once the connection stands, so that only the blocks used for receiving are counted
  // below.
  const std::int32_t blocks = g_tracker.blockCount;
  // The loop ends on the pump that sets the error. One more pump would free the record and leave
  // the checks below nothing to look at.
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkSocket(handle)->error == 1; }));
  EXPECT_LE(g_tracker.blockCount, blocks + 1);  // the small ring at most, no 16 MB block
  EXPECT_LT(GetNetWorkSocket(handle)->receive.ring.capacity, 1 << 20);
  char buffer[4];
  // The earlier message "fine" may already be stored, but a broken connection no longer hands out
  // anything: each call returns -1 and logs its own line.
  EXPECT_EQ(NetWorkRecvBody(handle, buffer, 4), -1);
  EXPECT_EQ(NetWorkRecvToPeekBody(handle, buffer, 4), -1);
  EXPECT_EQ(NetWorkSendBody(handle, "x", 1), -1);
  EXPECT_EQ(GetNetWorkDataLengthBody(handle), -1);
  EXPECT_EQ(GetNetWorkAcceptStateBody(handle), -1);
  EXPECT_EQ(RecvSocket(handle), -1);
  EXPECT_EQ(SendSocket(handle), -1);
  const std::string broken = "このネットワークハンドルにはエラーが発生しています in ";
  // Read events that came after the break may have added lines of their own; the calls' lines
  // follow.
  std::vector<std::string> lines = ReadLogLines();
  // Only repeats directly behind the first line are dropped. The test's own RecvSocket call comes
  // after four other calls, so its line stays in the list.
  while (lines.size() > 1 && lines[1] == "T:" + broken + "RecvSocket")
    lines.erase(lines.begin() + 1);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "T:受信データを保存するリングバッファのリサイズに失敗しました(データサイズ "
                       "16777217 byte)",
                       "T:" + broken + "NetWorkRecv", "T:" + broken + "NetWorkRecvToPeek",
                       "T:" + broken + "NetWorkSend", "T:" + broken + "GetNetWorkDataLength",
                       "T:" + broken + "GetNetWorkAcceptStateh", "T:" + broken + "RecvSocket",
                       "T:" + broken + "SendSocket"}));
  // A broken connection is closed by the next pump with the close flag.
  PumpNetWorkMessages(1);
  EXPECT_EQ(GetNetWorkSocket(handle), nullptr);
}

TEST_F(NetWorkTest, MoreThanTheReceiveLimitPassesBetweenTwoConnectionsOfThisLibrary) {
  // Port 0 lets the system choose a free port, which is then asked for. Both ends belong to this
  // library, so one pump has to serve sender and receiver.
  ASSERT_EQ(PreparationListenNetWorkBody(0, 1), 0);
  const int client = Connect(GetListenNetWorkPortBody());
  int server = -1;
  ASSERT_TRUE(PumpUntil([&] { return (server = TakeNewConnectionBody()) != -1; }));
  // One send past the limit, and one queued behind it while the socket is full.
  const std::string data = Pattern(kNetWorkMaxQueuedBytes + 1000000, 4);
  ASSERT_EQ(NetWorkSendBody(client, data.data(), static_cast<int>(data.size())), 0);
  ASSERT_EQ(NetWorkSendBody(client, "tail", 4), 0);
  // The receiver stores up to the limit; the rest waits in the socket until the reader takes some.
  ASSERT_TRUE(
      PumpUntil([&] { return GetNetWorkDataLengthBody(server) == kNetWorkMaxQueuedBytes; }));
  std::string got = Receive(server, 3000000);
  // 17777216 bytes and the 4 of "tail", less the 3000000 already taken, leave 14777220. That is
  // below the limit, so all of the rest fits at once.
  const int rest = static_cast<int>(data.size()) + 4 - 3000000;
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLengthBody(server) == rest; }));
  got += Receive(server, rest);
  EXPECT_TRUE(got == data + "tail");
  EXPECT_EQ(GetNetWorkSocket(server)->error, 0);
  EXPECT_EQ(GetNetWorkSocket(client)->error, 0);
  EXPECT_EQ(ReadLogLines(), std::vector<std::string>{});
}

TEST_F(NetWorkTest, AQueueThatCannotGrowKeepsWhatEarlierSendsQueued) {
  const std::string data = Pattern(12 << 20, 2);
  // The peer's thread uses these two, so they are declared before the peer and outlive it.
  std::atomic<bool> go{false};
  std::string got;
  Peer peer(1, [&](SOCKET s, int) {
    if (WaitFor([&] { return go.load(); })) RecvFrame(s, &got);
    RecvUntilClosed(s);
  });
  const int handle = Connect(peer.port());
  // The peer reads nothing yet, so most of the data stays queued.
  ASSERT_EQ(NetWorkSendBody(handle, data.data(), static_cast<int>(data.size())), 0);
  // Without queued bytes the failing send below would have nothing to damage.
  ASSERT_GT(GetNetWorkSocket(handle)->send.ring.count, 0);
  // The size given is far beyond the 12 MB that data holds, so the call must refuse before it
  // reads from the source. A partly queued message would also spoil the framing of the one before.
  EXPECT_EQ(NetWorkSendBody(handle, data.data(), INT32_MAX - 100), -1);
  go = true;
  // Bytes can wait in the ring or be counted in remaining, so both must be 0 before the connection
  // is closed.
  ASSERT_TRUE(PumpUntil([&] {
    const NetWorkSocketData* record = GetNetWorkSocket(handle);
    return record->send.ring.count == 0 && record->send.remaining == 0;
  }));
  CloseConnectionBody(handle);
  // got is a plain string filled on the peer's thread, so it may be read only after the join.
  peer.Join();
  EXPECT_TRUE(got == data);
}

// A peer that, once told to, sends a flood of empty messages and then the message "end", all in
// one go (its socket has room for all of it), and then waits for the close.
class EmptyMessageFlood {
 public:
  // The messages are empty, so 8000 of them leave nothing in the receiver's ring. The first bytes
  // that can be seen there are the three of "end".
  EmptyMessageFlood()
      : peer_(1, [this](SOCKET s, int) {
          GiveRoomToSend(s);
          std::string flood;
          for (int i = 0; i < 8000; ++i) flood += LengthPrefix(0);
          if (!WaitFor([&] { return go_.load(); })) return;
          sent_ = SendAll(s, flood + Frame("end"));
          RecvUntilClosed(s);
        }) {}
  int port() const { return peer_.port(); }
  // Lets the peer send, and waits until all of it is in the sockets.
  bool Send() {
    // Once this returns true, the library can be run one turn at a time with all the input already
    // waiting.
    go_ = true;
    return WaitFor([&] { return sent_.load(); });
  }

 private:
  std::atomic<bool> go_{false};
  std::atomic<bool> sent_{false};
  // Declared last, so go_ and sent_ are ready before the peer's function can use them, and the
  // peer is destroyed before they are.
  Peer peer_;
};

TEST_F(NetWorkTest, WhatWasQueuedStillGoesOutAfterCloseConnectionHasReturned) {
  const std::string data = Pattern(12 << 20, 7);
  std::atomic<bool> go{false};
  std::atomic<bool> done{false};
  std::string got;
  Peer peer(1, [&](SOCKET s, int) {
    // The peer starts reading only once the connection was closed on this side.
    if (WaitFor([&] { return go.load(); })) RecvFrame(s, &got);
    done = true;
    RecvUntilClosed(s);
  });
  const int handle = Connect(peer.port());
  ASSERT_EQ(NetWorkSendBody(handle, data.data(), static_cast<int>(data.size())), 0);
  // Makes sure that part of the data really is still queued when the connection is closed.
  ASSERT_GT(GetNetWorkSocket(handle)->send.ring.count, 0);
  EXPECT_EQ(CloseConnectionBody(handle), 0);
  // The handle ends at once, while the record stays in use behind it until the queue is empty.
  // That is why the last check looks at the slot instead of the handle.
  EXPECT_EQ(GetNetWorkSocket(handle), nullptr);
  EXPECT_EQ(CloseConnectionBody(handle), -1);
  // The peer reads only from here on, so the bytes that were queued at the close can go out only
  // through the pump that follows.
  go = true;
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  peer.Join();
  EXPECT_TRUE(got == data);
  // Once everything went out, the record is free again.
  EXPECT_TRUE(PumpUntil([&] { return !g_netWorkSockets[HandleSlot(handle)].inUse; }));
}

TEST_F(NetWorkTest, AFloodOfEmptyMessagesIsServedABoundedPartATurn) {
  EmptyMessageFlood flood;
  const int handle = Connect(flood.port());
  ASSERT_TRUE(flood.Send());
  // One turn of the receive side leaves most of the flood in the socket...
  EXPECT_EQ(RecvSocket(handle), 0);
  // A turn that had worked through the whole flood would have stored "end" and left 3 here.
  EXPECT_EQ(GetNetWorkSocket(handle)->receive.ring.count, 0);
  // ... and the socket's next read events bring the rest.
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLengthBody(handle) == 3; }));
  EXPECT_EQ(Receive(handle, 3), "end");
  CloseConnectionBody(handle);
}

TEST_F(NetWorkTest, NoEventOfAClosedSocketIsLeftForANewOneGivenItsValue) {
  EmptyMessageFlood flood;
  const int handle = Connect(flood.port());
  ASSERT_TRUE(flood.Send());
  // The value is saved first because the record cannot be reached through the handle after the
  // close.
  const SOCKET socket = GetNetWorkSocket(handle)->socket;
  // A turn that leaves bytes behind has the socket post another read event.
  EXPECT_EQ(RecvSocket(handle), 0);
  EXPECT_EQ(CloseConnectionBody(handle), 0);
  // Gives a read event that is still on its way time to reach the window's queue.
  Sleep(20);
  int stale = 0;
  MSG message;
  // The socket value is the wParam of each event message. The system may give the same value to a
  // later socket, and a message left over from the old one would then be taken for news about the
  // new one.
  while (PeekMessageA(&message, g_netWork.window, kSocketMessage, kSocketMessage, PM_REMOVE))
    stale += message.wParam == socket;
  EXPECT_EQ(stale, 0);
}

TEST_F(NetWorkTest, AcceptedConnectionsAreHandedOutAndAnswered) {
  ASSERT_EQ(PreparationListenNetWorkBody(0, 1), 0);
  const int port = GetListenNetWorkPortBody();
  ASSERT_GT(port, 0);
  std::string reply;
  std::thread client([&] {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // With a timeout of ten seconds on receiving, the join below cannot wait for ever if no reply
    // comes.
    const DWORD timeout = 10000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      SendAll(s, Frame("ping"));
      RecvFrame(s, &reply);
    }
    closesocket(s);
  });
  int handle = -1;
  EXPECT_TRUE(PumpUntil([&] { return (handle = TakeNewConnectionBody()) != -1; }));
  // A connection is handed out once; asking again gives -1 until another one arrives.
  EXPECT_EQ(TakeNewConnectionBody(), -1);
  // A plain if and no ASSERT: leaving the test here would destroy a thread that has not been
  // joined, which ends the whole program.
  if (handle != -1) {
    EXPECT_EQ(GetNetWorkAcceptStateBody(handle), 1);
    EXPECT_EQ(GetNetWorkSocket(handle)->address.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_TRUE(PumpUntil([&] { return GetNetWorkDataLengthBody(handle) == 4; }));
    EXPECT_EQ(Receive(handle, 4), "ping");
    EXPECT_EQ(NetWorkSendBody(handle, "pong", 4), 0);
  }
  client.join();
  EXPECT_EQ(reply, "pong");
}

TEST_F(NetWorkTest, PlainConnectionsPassBytesAsTheyAre) {
  // Set before connecting, so that the new connection is a plain one.
  SetNetWorkPlainStreamBody(1);
  Peer peer(1, [](SOCKET s, int) {
    std::string got;
    if (RecvExactly(s, 5, &got)) SendAll(s, got + "!");
    RecvUntilClosed(s);
  });
  const int handle = Connect(peer.port());
  // A plain send answers with the number of bytes, where a framed one answers 0.
  EXPECT_EQ(NetWorkSendBody(handle, "plain", 5), 5);
  // The expected value is 1 although the peer sends six bytes, so on a plain connection it is not
  // a byte count.
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLengthBody(handle) == 1; }));
  char buffer[16] = {};
  // The six bytes may come in more than one part. Peeking until all are there removes nothing, and
  // the read that follows takes them even though it asks for 16.
  ASSERT_TRUE(PumpUntil([&] { return NetWorkRecvToPeekBody(handle, buffer, 6) == 6; }));
  EXPECT_EQ(NetWorkRecvBody(handle, buffer, 16), 6);
  EXPECT_EQ(std::string(buffer, 6), "plain!");
  CloseConnectionBody(handle);
}

TEST_F(NetWorkTest, PlainConnectionsCloseThemselvesWhenThePeerGoesIfAskedTo) {
  SetNetWorkPlainStreamBody(1);
  SetNetWorkAutoCloseBody(1);
  std::atomic<bool> go{false};
  Peer peer(1, [&](SOCKET, int) { WaitFor([&] { return go.load(); }); });
  const int handle = Connect(peer.port());
  go = true;
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkAcceptStateBody(handle) == 2; }));
  PumpNetWorkMessages(1);
  EXPECT_EQ(GetNetWorkSocket(handle), nullptr);
}

TEST_F(NetWorkTest, AcceptingGoesOnOnceARecordIsFreedAfterTheTableWasFull) {
  ASSERT_EQ(PreparationListenNetWorkBody(0, 1), 0);
  const int port = GetListenNetWorkPortBody();
  // Half the table connects to the listener, the other half are the accepted ends.
  std::vector<int> clients;
  for (int i = 0; i < kNetWorkSocketCount / 2; ++i) {
    clients.push_back(ConnectNetWorkBody(kLoopback, port));
    ASSERT_NE(clients.back(), -1);
  }
  int accepted = 0;
  // Each client needs a second record for its accepted end, so clients and accepted ends together
  // fill the table exactly.
  ASSERT_TRUE(PumpUntil([&] {
    while (TakeNewConnectionBody() != -1) ++accepted;
    return accepted == kNetWorkSocketCount / 2;
  }));
  // One more connects while the table is full: it waits in the listener's queue.
  SOCKET extra = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  // This succeeds although no record is free, because the system completes connections for a
  // listener before the program accepts them.
  ASSERT_EQ(connect(extra, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  for (int i = 0; i < 20; ++i) {
    PumpNetWorkMessages(0);
    Sleep(5);
  }
  EXPECT_EQ(TakeNewConnectionBody(), -1);
  // Closing one client frees a record. The extra client does not connect a second time, so the
  // library has to come back to the waiting connection by itself.
  ASSERT_EQ(CloseConnectionBody(clients[0]), 0);
  int handle = -1;
  EXPECT_TRUE(PumpUntil([&] { return (handle = TakeNewConnectionBody()) != -1; }));
  closesocket(extra);
}

// Plain sockets of a client beside the library, to the listener's port.
SOCKET ConnectRaw(int port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

int RecordsInUse() {
  int count = 0;
  for (const NetWorkSocketData& record : g_netWorkSockets) count += record.inUse;
  return count;
}

TEST_F(NetWorkTest, ConnectionsGoneBeforeTheyWereTakenAreFreedByThePump) {
  ASSERT_EQ(PreparationListenNetWorkBody(0, 1), 0);
  const int port = GetListenNetWorkPortBody();
  const int firstCheck = g_netWork.nextCheck;
  for (int i = 0; i < 5; ++i) {
    SOCKET s = ConnectRaw(port);
    ASSERT_NE(s, INVALID_SOCKET);
    SendAll(s, Frame("gone"));
    closesocket(s);
  }
  // Each accepted connection takes the next check number.
  EXPECT_TRUE(
      PumpUntil([&] { return g_netWork.nextCheck == firstCheck + 5 && RecordsInUse() == 0; }));
  EXPECT_EQ(TakeNewConnectionBody(), -1);
}

// More peers than the table has records, gone at once or after the table was full: a program
// that takes one connection at a time and closes the one it took when it reads 2 (closed) gets
// to the honest client that came after them; those it never took were freed by the library.
TEST_F(NetWorkTest, ManyPeersThatGoLeaveTheListenerServingTheNextClient) {
  for (const bool dropAtOnce : {true, false}) {
    SCOPED_TRACE(dropAtOnce ? "dropped at once" : "held, then dropped");
    ASSERT_EQ(PreparationListenNetWorkBody(0, 1), 0);
    const int port = GetListenNetWorkPortBody();
    std::vector<SOCKET> crowd;
    for (int i = 0; i < 300; ++i) {
      crowd.push_back(ConnectRaw(port));
      ASSERT_NE(crowd.back(), INVALID_SOCKET);
      if (dropAtOnce) closesocket(crowd.back());
    }
    if (!dropAtOnce) {
      ASSERT_TRUE(PumpUntil([] { return RecordsInUse() == kNetWorkSocketCount; }));
    }
    SOCKET honest = ConnectRaw(port);
    ASSERT_NE(honest, INVALID_SOCKET);
    ASSERT_TRUE(SendAll(honest, Frame("honest")));
    if (!dropAtOnce)
      for (SOCKET s : crowd) closesocket(s);
    int taken = -1;
    bool served = false;
    EXPECT_TRUE(PumpUntil([&] {
      if (taken == -1) taken = TakeNewConnectionBody();
      if (taken == -1) return false;
      const int state = GetNetWorkAcceptStateBody(taken);
      if (state == 2) {
        CloseConnectionBody(taken);
        taken = -1;
      } else if (state == 1 && GetNetWorkDataLengthBody(taken) == 6) {
        served = Receive(taken, 6) == "honest";
        return true;
      }
      return false;
    }));
    EXPECT_TRUE(served);
    EXPECT_TRUE(PumpUntil([] { return RecordsInUse() == 1; }));
    closesocket(honest);
    CloseConnectionBody(taken);
    StopListeningBody();
  }
}

// Peers that send and are never taken or read hold no more than the bound all together: the
// connection holding the most is cut off (logged) and the others go on; a client that comes
// after them is read, and what the peers that closed had sent is freed with their records.
TEST_F(NetWorkTest, TheBytesOfAllConnectionsTogetherAreBounded) {
  ASSERT_EQ(PreparationListenNetWorkBody(0, 1), 0);
  const int port = GetListenNetWorkPortBody();
  constexpr int kFlooders = 4;
  const std::string message = Frame(Pattern(12 << 20, 1));
  std::atomic<int> finished{0};
  std::vector<std::thread> flooders;
  for (int i = 0; i < kFlooders; ++i) {
    flooders.emplace_back([&] {
      SOCKET s = ConnectRaw(port);
      if (s != INVALID_SOCKET) {
        SendAll(s, message);
        closesocket(s);
      }
      ++finished;
    });
  }
  std::int64_t most = 0;
  EXPECT_TRUE(PumpUntil([&] {
    most = std::max(most, NetWorkBytesHeld());
    return finished == kFlooders;
  }));
  for (std::thread& flooder : flooders) flooder.join();
  EXPECT_LE(most, kNetWorkMaxTotalQueuedBytes);
  EXPECT_GT(most, 0);
  std::vector<std::string> lines = ReadLogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("T:受信データの合計が上限を超えたので 127.0.0.1:", 0), 0u) << lines[0];

  SOCKET honest = ConnectRaw(port);
  ASSERT_NE(honest, INVALID_SOCKET);
  ASSERT_TRUE(SendAll(honest, Frame("hi")));
  int taken = -1;
  EXPECT_TRUE(PumpUntil([&] {
    if (taken == -1) taken = TakeNewConnectionBody();
    if (taken != -1 && GetNetWorkAcceptStateBody(taken) == 2) {
      CloseConnectionBody(taken);
      taken = -1;
    }
    return taken != -1 && GetNetWorkDataLengthBody(taken) == 2;
  }));
  EXPECT_EQ(Receive(taken, 2), "hi");
  // The flooders have all gone: nothing of theirs is held.
  EXPECT_TRUE(PumpUntil([] { return RecordsInUse() == 1 && NetWorkBytesHeld() == 0; }));
  closesocket(honest);
}

TEST_F(NetWorkTest, EndNetWorkClosesEverythingAndLogsItsTwoLines) {
  Peer peer(1, [](SOCKET s, int) { RecvUntilClosed(s); });
  const int handle = Connect(peer.port());
  ASSERT_EQ(NetWorkSendBody(handle, "bye", 3), 0);
  EXPECT_EQ(EndNetWork(), 0);
  EXPECT_EQ(ReadLogLines(),
            (std::vector<std::string>{"T:ネットワーク関連の終了処理を行います ",
                                      "T:ネットワーク関連の終了処理は完了しました"}));
  EXPECT_EQ(g_netWork.ready, 0);
  // The table is read by slot, since the handle can no longer be used to look the record up.
  EXPECT_EQ(g_netWorkSockets[HandleSlot(handle)].inUse, 0);
  // Down already: nothing more to say, and every call fails at once.
  EXPECT_EQ(EndNetWork(), 0);
  EXPECT_EQ(ReadLogLines().size(), 2u);
  EXPECT_EQ(GetNetWorkAcceptStateBody(handle), -1);
  EXPECT_EQ(PumpNetWorkMessages(1), -1);
}

// Adds helpers for requests. The result is -1 while a request runs, 0 when it succeeded and 2 when
// it failed; the detail says why.
class HttpTest : public NetWorkTest {
 protected:
  // A memory destination that holds the body; the block is freed.
  static void ExpectBodyAndFree(void* memory, const std::string& body) {
    // The caller of the library owns a finished body. It comes from the tracked memory, so it has
    // to go back through FreeTracked or the fixture's memory check fails.
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(std::string(static_cast<char*>(memory), body.size()) == body);
    FreeTracked(memory);
  }
  static std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Url(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
  // Waits with null outputs and asks once more for the details when the request is over. If the
  // wait runs out, the answer is still -1, which no caller expects.
  int Run(int request, int* detail = nullptr, int* contentLength = nullptr,
          int* received = nullptr) {
    EXPECT_NE(request, -1);
    EXPECT_TRUE(PumpUntil(
        [&] { return GetHttpRequestResultBody(request, nullptr, nullptr, nullptr) != -1; }));
    return GetHttpRequestResultBody(request, detail, contentLength, received);
  }
};

TEST_F(HttpTest, GetIntoMemoryAndIntoAFile) {
  const std::string body = Pattern(10000, 3);
  const std::string response =
      "HTTP/1.0 200 OK\r\nServer: test\r\nContent-Length: 10000\r\n\r\n" + body;
  HttpServer server({{response}, {response}});
  // A pointer value that is neither null nor a block, so the checks can tell that the library has
  // set it.
  void* memory = reinterpret_cast<void*>(1);
  int detail = 0, length = 0, received = 0;
  EXPECT_EQ(Run(HttpGetBody(Url(server.port(), "/data?x=1").c_str(), nullptr, &memory), &detail,
                &length, &received),
            0);
  EXPECT_EQ(detail, -1);
  EXPECT_EQ(length, 10000);
  EXPECT_EQ(received, 10000);
  ASSERT_NE(memory, nullptr);
  EXPECT_TRUE(std::string(static_cast<char*>(memory), 10000) == body);
  FreeTracked(memory);

  const std::string file = (folder_ / "got.bin").string();
  // A file name with a null memory pointer sends the body to disk; the request above did the
  // reverse.
  EXPECT_EQ(Run(HttpGetBody(Url(server.port(), "/f").c_str(), file.c_str(), nullptr)), 0);
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == body);

  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  EXPECT_EQ(server.requests,
            (std::vector<std::string>{
                "GET /data?x=1 HTTP/1.0\r\nHost: " + host + "\r\nConnection: close\r\n\r\n",
                "GET /f HTTP/1.0\r\nHost: " + host + "\r\nConnection: close\r\n\r\n"}));
  // Finished requests keep their records until they are deleted, so both still count.
  EXPECT_EQ(CountHttpRequests(), 2);
  EXPECT_EQ(ReadLogLines(), std::vector<std::string>{});
}

TEST_F(HttpTest, NotFoundFailsWithDetailOneAndTheLogLine) {
  HttpServer server({{"HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}});
  void* memory = nullptr;
  int detail = 0;
  // The body "not found" is not delivered: the pointer stays null, and the server's status shows
  // only in the log line.
  EXPECT_EQ(Run(HttpGetBody(Url(server.port(), "/none").c_str(), nullptr, &memory), &detail), 2);
  EXPECT_EQ(detail, 1);
  EXPECT_EQ(memory, nullptr);
  EXPECT_EQ(ReadLogLines(), std::vector<std::string>{"T:接続に失敗しました (戻り値:404)"});
}

TEST_F(HttpTest, WithoutContentLengthTheBodyRunsUntilTheServerCloses) {
  const std::string body = Pattern(20000, 5);
  // The second response ends its lines with a bare line feed, and its headers have to be
  // understood just the same.
  HttpServer server(
      {{"HTTP/1.0 200 OK\r\n\r\n" + body}, {"HTTP/1.0 200 OK\nServer: x\n\n" + body}});
  const std::string file = (folder_ / "unknown.bin").string();
  int length = 0, received = 0;
  EXPECT_EQ(Run(HttpGetBody(Url(server.port(), "/").c_str(), file.c_str(), nullptr), nullptr,
                &length, &received),
            0);
  // No length was announced, so it reads -1, while received still counts the 20000 bytes that
  // came.
  EXPECT_EQ(length, -1);
  EXPECT_EQ(received, 20000);
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == body);

  void* memory = nullptr;
  EXPECT_EQ(Run(HttpGetBody(Url(server.port(), "/").c_str(), nullptr, &memory), nullptr, nullptr,
                &received),
            0);
  EXPECT_EQ(received, 20000);
  ExpectBodyAndFree(memory, body);
}

TEST_F(HttpTest, BodiesOfUnknownLengthEndAtACloseThatComesAfterTheLastByte) {
  // The server closes a moment after its last byte: the client has read everything by the time
  // it sees the close.
  const std::string body = Pattern(5000, 8);
  // The server waits 300 ms before it closes. The client meanwhile has all 5000 bytes and no sign
  // of the end, so the request must go on running until the close is seen.
  const HttpExchange exchange{"HTTP/1.0 200 OK\r\nServer: test\r\n\r\n" + body, false, 300};
  HttpServer server({exchange, exchange});
  for (const bool post : {false, true}) {
    SCOPED_TRACE(post ? "POST" : "GET");
    const std::string url = Url(server.port(), "/u");
    void* memory = nullptr;
    int received = 0;
    const int request = post ? HttpPostBody(url.c_str(), "x=1", 3, nullptr, &memory)
                             : HttpGetBody(url.c_str(), nullptr, &memory);
    EXPECT_EQ(Run(request, nullptr, nullptr, &received), 0);
    EXPECT_EQ(received, 5000);
    ExpectBodyAndFree(memory, body);
  }
}

TEST_F(HttpTest, ABodyThatKeepsComingIsReadABoundedPartAPass) {
  const std::string body = Pattern(400000, 6);
  HttpServer server({{"HTTP/1.0 200 OK\r\n\r\n" + body}});
  const std::string file = (folder_ / "flood.bin").string();
  const int request = HttpGetBody(Url(server.port(), "/").c_str(), file.c_str(), nullptr);
  ASSERT_NE(request, -1);
  ASSERT_TRUE(PumpUntil([&] { return server.requestsRead == 1; }));
  // The whole response waits in the sockets before the next pass reads any of it.
  ASSERT_TRUE(WaitFor([&] { return server.responsesSent == 1; }));
  int received = 0;
  GetHttpRequestResultBody(request, nullptr, nullptr, &received);
  int passes = 0;
  // Each round makes a single processing pass, so the growth of received is the work of that one
  // pass. The counter keeps a stalled request from looping for ever.
  while (GetHttpRequestResultBody(request, nullptr, nullptr, nullptr) == -1 && passes++ < 10000) {
    const int before = received;
    PumpNetWorkMessages(1);
    ProcessHttpRequests();
    GetHttpRequestResultBody(request, nullptr, nullptr, &received);
    ASSERT_LE(received - before, kHttpBodyBytesPerStep);
    Sleep(1);
  }
  EXPECT_EQ(GetHttpRequestResultBody(request, nullptr, nullptr, &received), 0);
  EXPECT_EQ(received, 400000);
  EXPECT_TRUE(FileBytes(file) == body);
}

TEST_F(HttpTest, HeadStoresContentLengthAndPostSendsItsData) {
  HttpServer server({{"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n"},
                     {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
  int length = 0;
  EXPECT_EQ(Run(HttpHeadBody(Url(server.port(), "/h").c_str()), nullptr, &length), 0);
  // A HEAD response has no body, so the request is complete with the headers and only the length
  // is kept.
  EXPECT_EQ(length, 1234);

  void* memory = nullptr;
  // 10 + 1 + 2 + 2 = 15 bytes. The line end inside the data must be sent as it stands and counted
  // in Content-Length.
  const std::string data = "name=value&x=\r\n";
  EXPECT_EQ(Run(HttpPostBody(Url(server.port(), "/post").c_str(), data.data(),
                             static_cast<int>(data.size()), nullptr, &memory)),
            0);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(memory), 2), "ok");
  FreeTracked(memory);

  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  ASSERT_EQ(server.requests.size(), 2u);
  EXPECT_EQ(server.requests[0], "HEAD /h HTTP/1.0\n\n");
  EXPECT_EQ(server.requests[1],
            "POST /post HTTP/1.0\nHost: " + host + "\nContent-Length: 15\n\n" + data);
}

TEST_F(HttpTest, ResponsesThatCannotBeRightFailTheRequestAndGiveBackItsMemory) {
  struct Case {
    const char* name;
    HttpExchange exchange;
    int detail;
  };
  const std::vector<Case> cases = {
      {"negative length", {"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n"}, 0},
      {"absurd length", {"HTTP/1.0 200 OK\r\nContent-Length: 999999999999\r\n\r\n", true}, 2},
      {"length past the memory limit",
       {"HTTP/1.0 200 OK\r\nContent-Length: 1000000000\r\n\r\n", true},
       2},
      {"status line too long", {"HTTP/1.0 200 " + std::string(kHttpLineWindow, 'k'), true}, 0},
      {"header line too long",
       {"HTTP/1.0 200 OK\r\nX-Long: " + std::string(kHttpLineWindow + 1000, 'k') + "\r\n\r\nok",
        true},
       0},
      {"two lengths that differ",
       {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 20000\r\n\r\nhello", true},
       0},
      {"body cut short", {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly this"}, 3},
      {"status line cut short", {"HTTP/1.0 200"}, 3},
      {"no status at all", {""}, 3},
      {"malformed status line", {"garbage\r\n\r\n"}, 0},
      {"status without a number", {"HTTP/1.0 OK\r\n\r\n"}, 0},
  };
  std::vector<HttpExchange> exchanges;
  for (const Case& c : cases) exchanges.push_back(c.exchange);
  HttpServer server(exchanges);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* memory = reinterpret_cast<void*>(1);
    int detail = -9;
    const int request = HttpGetBody(Url(server.port(), "/").c_str(), nullptr, &memory);
    EXPECT_EQ(Run(request, &detail), 2);
    EXPECT_EQ(detail, c.detail);
    EXPECT_EQ(memory, nullptr);
    EXPECT_EQ(DeleteHttpRequestBody(request), 0);
  }
  EXPECT_EQ(CountHttpRequests(), 0);
}

// The timeout's rule is the steps' (http_steps_test.cpp); here the request's clock and setting.
TEST_F(HttpTest, ARequestTheServerNeverAnswersTimesOut) {
  HttpServer server({{"", true}});
  ASSERT_EQ(SetHttpTimeoutBody(-1), -1);
  ASSERT_EQ(SetHttpTimeoutBody(50), 0);
  void* memory = nullptr;
  int detail = 0;
  const int request = HttpGetBody(Url(server.port(), "/").c_str(), nullptr, &memory);
  SetHttpTimeoutBody(kHttpDefaultTimeoutMs);
  EXPECT_EQ(Run(request, &detail), 2);
  EXPECT_EQ(detail, kHttpTimedOut);
  EXPECT_EQ(memory, nullptr);
  EXPECT_EQ(DeleteHttpRequestBody(request), 0);
}

TEST_F(HttpTest, AFailedDownloadLeavesTheFileAsItWas) {
  HttpServer server({{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\ncut short"},
                     {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nnew"}});
  const std::string file = (folder_ / "kept.bin").string();
  std::ofstream(file, std::ios::binary) << "old content";
  int detail = 0;
  EXPECT_EQ(Run(HttpGetBody(Url(server.port(), "/").c_str(), file.c_str(), nullptr), &detail), 2);
  EXPECT_EQ(detail, 3);
  // Only 9 of the 100 bytes came. The old content is still whole, so a body may replace the target
  // only once it is complete.
  EXPECT_EQ(FileBytes(file), "old content");
  EXPECT_EQ(Run(HttpGetBody(Url(server.port(), "/").c_str(), file.c_str(), nullptr)), 0);
  EXPECT_EQ(FileBytes(file), "new");
  // Nothing else is left in the folder (the log aside).
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_TRUE(entry.path().filename() == "kept.bin" || entry.path().filename() == "AppLog.txt")
        << entry.path();
}

TEST_F(HttpTest, BadRequestsAreRefusedAtOnce) {
  void* memory = nullptr;
  // Refused here are a space in the path, another scheme, an address that is too long, and a size
  // of 5 without data. No server is needed, since each call fails before it connects.
  EXPECT_EQ(HttpGetBody("http://127.0.0.1:80/a b", nullptr, &memory), -1);
  EXPECT_EQ(HttpGetBody("ftp://127.0.0.1/", nullptr, &memory), -1);
  EXPECT_EQ(HttpGetBody(("http://127.0.0.1/" + std::string(200, 'p')).c_str(), nullptr, &memory),
            -1);
  EXPECT_EQ(HttpPostBody("http://127.0.0.1/", nullptr, 5, nullptr, &memory), -1);
  EXPECT_EQ(CountHttpRequests(), 0);
}

// A host name is looked up beside the program, so that HttpGet does not wait for a name server
// under the library lock: the answer comes through the pump, and a request deleted before it
// never connects.
TEST_F(HttpTest, HostNamesAreLookedUpWhileThePumpRuns) {
  HttpServer server({{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}});
  void* memory = nullptr;
  const std::string named = "http://localhost:" + std::to_string(server.port()) + "/";
  // The name takes a detour through the look-up, but the caller sees the same result as with a
  // numeric address.
  EXPECT_EQ(Run(HttpGetBody(named.c_str(), nullptr, &memory)), 0);
  ExpectBodyAndFree(memory, "ok");

  // A listener nobody accepts on: a connection shows as a readable socket.
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is 0, so the system picks one; getsockname reads it back for the URL.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  int length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  void* never = nullptr;
  const std::string deleted = "http://localhost:" + std::to_string(ntohs(address.sin_port)) + "/";
  const int request = HttpGetBody(deleted.c_str(), nullptr, &never);
  ASSERT_NE(request, -1);
  // Nothing has been pumped since the request was made, so it is deleted before its look-up can be
  // answered.
  EXPECT_EQ(DeleteHttpRequestBody(request), 0);
  // About 200 ms of pumping lets the late answer arrive while no request is left to take it.
  for (int i = 0; i < 20; ++i) {
    PumpNetWorkMessages(1);
    Sleep(10);
  }
  fd_set set;
  FD_ZERO(&set);
  FD_SET(listener, &set);
  timeval wait{0, 200000};
  // select answers 0 when its 0.2 seconds pass with nobody at the listener. The first argument is
  // ignored on Windows.
  EXPECT_EQ(select(0, &set, nullptr, nullptr, &wait), 0) << "the deleted request connected";
  closesocket(listener);
  EXPECT_EQ(never, nullptr);
}

TEST_F(HttpTest, DeleteAllFreesEveryRequestRunningOrDone) {
  HttpServer server({{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"},
                     {"HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\npart", true}});
  void* done = nullptr;
  EXPECT_EQ(Run(HttpGetBody(Url(server.port(), "/").c_str(), nullptr, &done)), 0);
  void* running = nullptr;
  const int request = HttpGetBody(Url(server.port(), "/").c_str(), nullptr, &running);
  // 50 bytes are announced but only the 4 of "part" are sent, and the server keeps the connection
  // open, so this request stays unfinished.
  ASSERT_TRUE(PumpUntil([&] {
    int received = 0;
    GetHttpRequestResultBody(request, nullptr, nullptr, &received);
    return received == 4;
  }));
  // The caller's pointer is already set while the body is still coming in, which makes the null
  // after the deletion meaningful.
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(CountHttpRequests(), 2);
  EXPECT_EQ(DeleteAllHttpRequests(), 0);
  EXPECT_EQ(CountHttpRequests(), 0);
  // -2 marks a request that no longer exists, as against -1 for one that is still running.
  EXPECT_EQ(GetHttpRequestResultBody(request, nullptr, nullptr, nullptr), -2);
  // The unfinished body went back with its request; the finished one is the caller's.
  EXPECT_EQ(running, nullptr);
  ASSERT_NE(done, nullptr);
  FreeTracked(done);
}

}  // namespace
