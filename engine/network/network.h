// What the rest of the library asks of the network side. Windows builds only.
#pragma once
#include <windows.h>

// The socket notification message the network side registers with its sockets.
constexpr UINT kSocketMessage = WM_USER + 5;

// Empties the table of HTTP transfers; part of start-up.
void ClearHttpRequests();
// Dispatches the network window's messages; with closeFlag 1, first closes broken connections.
int PumpNetWorkMessages(int closeFlag);
// Number of HTTP transfers in progress, and one step of each.
int CountHttpRequests();
int ProcessHttpRequests();
int DeleteAllHttpRequests();
int EndNetWork();
// The window procedure's handler of the socket notification.
int HandleSocketMessage(int eventWord, WPARAM socket, int error);
