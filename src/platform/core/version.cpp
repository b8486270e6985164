#include "platform/core/version.h"
