#pragma once

// A public include path of the library, kept for callers: the header now lives in its layer.
#include "platform/pst/messaging/tags.h"
