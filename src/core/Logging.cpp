#include "Logging.h"

// Debug lines are off unless switched on: the coordinator writes the dictated
// text in clear only at the debug level.
Q_LOGGING_CATEGORY(lcAppState, "com.talvinko.app.AppState", QtInfoMsg)
Q_LOGGING_CATEGORY(lcVAD, "com.talvinko.app.VAD")
Q_LOGGING_CATEGORY(lcSettings, "com.talvinko.app.Settings")
Q_LOGGING_CATEGORY(lcDesktop, "com.talvinko.app.Desktop")
