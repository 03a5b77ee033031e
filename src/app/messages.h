#pragma once

// The message boxes moved below the windows, where every window can reach them; the main
// window's files still spell them here.
#include "widgets/messages.h"
