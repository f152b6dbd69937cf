// Every header of the platform's implementation includes this first. The
// system sees the platform only through include/: a system file that reaches
// for an implementation header, by any path, stops the build here. The
// platform library itself, and the tests and tools that look inside it
// (they link pelomira_platform_internals), define the macro.
#pragma once

#ifndef PELOMIRA_PLATFORM_INTERNALS
#error "a platform implementation header: system code uses the headers of src/platform/include only"
#endif
