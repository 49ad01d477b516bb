// A connection of the library to itself over 127.0.0.1, made through the public calls: it listens
// on a port the system picks, connects to it and takes the accepted end. Windows builds only.
#pragma once
#include "loopback_peers.h"
#include "pelto.h"
#include "wait_for.h"

// True once both ends are up: the connecting end in *client, the accepted one in *server.
inline bool ConnectLibraryPair(int* client, int* server) {
  if (PreparationListenNetWork(0, 1) != 0 || GetListenNetWorkPort() <= 0) return false;
  *client = ConnectNetWork(kLoopback, GetListenNetWorkPort());
  *server = -1;
  if (*client == -1) return false;
  return WaitFor([&] {
    ProcessMessage();
    if (*server == -1) *server = TakeNewConnection();
    return *server != -1 && GetNetWorkAcceptState(*client) == 1;
  });
}
