// The records that start-up fills and every floor reads: the window state and what is known of
// the machine. They live here, below the system floor, so that reading them reaches no higher.
#include "system_info.h"
#include "window_state.h"

WindowState g_window;
SystemInfo g_systemInfo;
