// Lets the OpenEXR library under FreeImage decode and encode on threads.
#pragma once

// Gives the OpenEXR library the program's thread count (WorkerThreadCount)
// the first time it is called; later calls do nothing. FreeImage has no call
// for it; it uses the same OpenEXR library the engine links, so the library's
// own setting reaches both readers. The pixels read or written are the same
// on any number of threads.
void UseThreadsForOpenExr();
