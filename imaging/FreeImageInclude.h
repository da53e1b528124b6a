// The one way the program includes FreeImage. FreeImage.h guards its copies of
// the Windows types with _WINDOWS_, the guard of windows.h itself, so toolkit
// headers read after it would go looking for Windows headers; FreeImage's own
// include guard keeps its definitions from coming twice, so the macro can go.
#pragma once
#include <FreeImage.h>
#undef _WINDOWS_
