#pragma once

// The connectivity stand-in's own control interface, on the daemon's object: tests and the demo
// take the network down and bring it up through it.

#define ICD_STANDIN_CONTROL_INTERFACE "com.sivra.icd.standin"

// "up": CONNECTING, then CONNECTED (as "activate" does). "down": DISCONNECTING, then IDLE.
#define ICD_STANDIN_UP "up"
#define ICD_STANDIN_DOWN "down"
// "state" answers the current state as a string.
#define ICD_STANDIN_STATE "state"
// "emit" (string) sends one "status_changed" carrying that state and changes nothing else.
#define ICD_STANDIN_EMIT "emit"
