// A file of the system that reaches into the implementation by a relative path.
#include "../../src/platform/impl/Handles.h"
