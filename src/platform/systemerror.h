#pragma once

#include <QString>

// The system's text for an errno value, in Russian where the system has its Russian message
// catalogue (the interface is Russian whatever the desktop's language); otherwise in the
// user's locale, as strerror gives it there.
QString SystemErrorText(int code);
