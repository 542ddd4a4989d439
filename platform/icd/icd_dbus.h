#pragma once

// The connectivity daemon's D-Bus names, as the platform publishes them.

#define ICD_DBUS_SERVICE "com.sivra.icd"
#define ICD_DBUS_PATH "/com/sivra/icd"
#define ICD_DBUS_INTERFACE "com.sivra.icd"

// Methods and the signal.
#define ICD_ACTIVATE_REQ "activate"
#define ICD_GET_IPINFO_REQ "get_ipinfo"
#define ICD_STATUS_CHANGED_SIG "status_changed"

// "activate" with this access point name connects to any known network.
#define ICD_ANY_IAP "[ANY]"

// The states carried third by "status_changed".
#define ICD_STATE_IDLE "IDLE"
#define ICD_STATE_CONNECTING "CONNECTING"
#define ICD_STATE_CONNECTED "CONNECTED"
#define ICD_STATE_DISCONNECTING "DISCONNECTING"
