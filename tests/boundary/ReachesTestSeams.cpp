// A file of the system that reaches for the test seams.
#include "platform/seams/TestSeams.h"
