// A file of the system that asks the file system itself.
#include <sys/stat.h>
