// A file of the system that reaches into the platform's implementation.
#include "platform/impl/QtDialogs.h"
