// Lets the OpenEXR library under FreeImage decode and encode on threads.
#pragma once

// Gives the OpenEXR library the program's thread count (WorkerThreadCount)
// the first time it is called; later calls do nothing. FreeImage has no call
// for it, so the library's own function is looked up in the running program;
// where it is not found, files are read and written on one thread as before.
// The pixels read or written are the same either way.
void UseThreadsForOpenExr();
