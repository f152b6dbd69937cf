// A file of the system that calls POSIX itself, after the platform's headers
// (which bring the C++ library's own use of <unistd.h> with them).
#include "Classes.h"
#include <unistd.h>
