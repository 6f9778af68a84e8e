// Starting the program with Windows: the Run value "zunpa" under HKEY_LOCAL_MACHINE.
#pragma once

// At start-up: sets g_bAutoStart when the Run value exists.
void CheckAutoStart();
// Writes (flag set) or deletes the Run value; false on failure.
bool WriteAutoStart(bool enable);
