// Start-up and shut-down of the whole library. Windows builds only.
#pragma once

// The bodies of the public InitSystem and EndSystem.
int InitSystemBody();
int EndSystemBody();
// The body of the public SetSecondInstanceAllowed: with 1, start-up no longer ends the process
// when another program of the library runs.
int SetSecondInstanceAllowedBody(int flag);

// Puts the system floor's procedures into the hooks through which the floors below reach it
// (core/system_hooks.h). InitSystem does it first of all; they stay installed after EndSystem,
// where they behave as without a main window.
void InstallSystemHooks();
